// The module readers over a module file of their kind, whatever it holds:
// topical index, facts, summaries, commentaries, article library, dictionary,
// original text and lexicon, the English and Chinese word help, the core
// module, a Bible and its search. Each opens the file and reads a few places,
// as the screens do. The first byte picks the reader.
#include "atlas/facts_module.h"
#include "fuzz_support.h"
#include "original/chinese_word_help.h"
#include "original/dictionary_module.h"
#include "original/english_word_help.h"
#include "original/original_modules.h"
#include "reader/data/bible_version.h"
#include "reader/data/core_module.h"
#include "search/search_version.h"
#include "search/topical_index.h"
#include "study/article_library.h"
#include "study/commentary_module.h"
#include "study/summary_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  if (size == 0) return 0;
  const QString path = fuzz::fileOf(data + 1, size - 1, "module.sqlite");
  fuzz::refusalsAreFine([&] {
    switch (data[0] % 13) {
      case 0: {
        auto index = TopicalIndex::open(path);
        (void)topicById(*index, 1);
        (void)topicLines(*index, 1);
        (void)topicsOfVerse(*index, 43, 3, 16);
        (void)searchTopics(*index, QStringLiteral("love"), 20);
        break;
      }
      case 1: (void)FactsModule::open(path); break;
      case 2: (void)SummaryModule::open(path); break;
      case 3: (void)openCommentaryModule(path); break;
      case 4: (void)ArticleLibrary::open(path); break;
      case 5: { DictionaryModule module(path); break; }
      case 6: { OriginalModule module(path); break; }
      case 7: { LexiconModule module(path); break; }
      case 8: (void)EnglishWordHelp::open(path); break;
      case 9: (void)ChineseWordHelp::open(path); break;
      case 10: (void)CoreModule::open(path); break;
      case 11: (void)SearchVersion::open(path); break;
      default: (void)BibleVersion::open(path); break;
    }
  });
  return 0;
}
