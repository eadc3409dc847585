// The learning courses' JSON: the ancient- and modern-language course files,
// their outside resources and the stored progress of each. The first byte
// picks the reader.
#include "fuzz_support.h"
#include "learning/ancient_course.h"
#include "learning/course_resources.h"
#include "learning/modern_course.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  if (size == 0) return 0;
  const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
  fuzz::refusalsAreFine([&] {
    switch (data[0] % 5) {
      case 0: (void)parseAncientCourse(bytes, QStringLiteral("grc")); break;
      case 1: (void)parseModernCourse(bytes, QStringLiteral("en")); break;
      case 2: (void)parseCourseResources(bytes, QStringLiteral("he")); break;
      case 3: (void)parseCourseProgress(QString::fromUtf8(bytes), 30); break;
      default: (void)parseModernProgress(QString::fromUtf8(bytes), 30); break;
    }
  });
  return 0;
}
