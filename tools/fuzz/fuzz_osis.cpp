// OSIS XML, as the Bible-file import reads it.
#include "fuzz_support.h"
#include "modules/import/osis_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene::bibleimport;
  tarvene::fuzz::refusalsAreFine([&] {
    ParsedBible bible{QStringLiteral("OSIS"), {}, 0};
    parseOsis(bible, tarvene::fuzz::textOf(data, size));
  });
  return 0;
}
