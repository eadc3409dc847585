// USFM books, as the Bible-file import reads them.
#include "fuzz_support.h"
#include "modules/import/usfm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene::bibleimport;
  tarvene::fuzz::refusalsAreFine([&] {
    ParsedBible bible{QStringLiteral("USFM"), {}, 0};
    parseUsfm(bible, tarvene::fuzz::textOf(data, size));
  });
  return 0;
}
