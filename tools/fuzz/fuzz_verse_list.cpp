// Verse lists: reference lines, tab- and comma-separated tables, and the
// text decoding in front of them (the first byte chooses CSV or not).
#include "fuzz_support.h"
#include "modules/import/markup_text.h"
#include "modules/import/text_bible_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene::bibleimport;
  if (size == 0) return 0;
  const bool csv = data[0] & 1;
  tarvene::fuzz::refusalsAreFine([&] {
    const QString text = decodeBibleText(tarvene::fuzz::bytesOf(data + 1, size - 1));
    ParsedBible bible{QStringLiteral("Text"), {}, 0};
    parseTextBible(bible, text, {{QStringLiteral("창세기"), 1}}, csv);
  });
  return 0;
}
