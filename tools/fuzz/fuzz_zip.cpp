// Zips: of Bible files (read in memory) and of module files (directory and
// member extraction from a file).
#include <QFile>

#include "fuzz_support.h"
#include "modules/import/bible_zip_reader.h"
#include "modules/zip_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  fuzz::refusalsAreFine([&] { bibleimport::readBibleZip(fuzz::bytesOf(data, size)); });
  const QString path = fuzz::fileOf(data, size, "picked.zip");
  fuzz::refusalsAreFine([&] {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const auto members = readZipDirectory(file);
    for (size_t i = 0; i < members.size() && i < 4; ++i) {
      const QString out = path + QStringLiteral(".member");
      extractZipMember(path, members[i], out, QStringLiteral("en"));
      QFile::remove(out);
    }
  });
  return 0;
}
