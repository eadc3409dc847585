#pragma once
// The lesson bank of the word and sentence of the day
// (assets/learning/daily_bank.json beside the program):
//   "en"  the words of the KJV vocabulary's table with their Korean meanings
//         (tables/vocab_en_meanings.tsv, in its order of frequency) and their
//         IPA from the CMU Pronouncing Dictionary; sentences are verses of the
//         King James Version, their words taken from the text itself, with the
//         Korean and Chinese renderings of tables/daily_en_sentences.tsv;
//         the words' Chinese meanings from tables/daily_en_words_zh.tsv
//   "zh"  the words of tables/daily_zh_words.tsv, each checked against the
//         CC-CEDICT entry of its form and pinyin (pinyin with tone marks and
//         the first English senses from there), and the short sentences of
//         tables/daily_zh_sentences.tsv, written for this program
// Each word and sentence has its "meaning" (Korean first, what a lesson
// stores) and "meanings" by interface language ("ko", "en", "zh"), the
// one each interface shows; a lesson in the interface's own language has none.
#include <QString>
#include <memory>

namespace tarvene::library {

class SwordSource;

struct DailyBankSources {
  std::shared_ptr<const SwordSource> sword;  // holds engKJV2006eb
  QString meaningsTable;                     // tables/vocab_en_meanings.tsv
  QString englishChinese;                    // tables/daily_en_words_zh.tsv
  QString englishSentences;                  // tables/daily_en_sentences.tsv
  QString chineseWords;                      // tables/daily_zh_words.tsv
  QString chineseSentences;                  // tables/daily_zh_sentences.tsv
  QString cmuDictionary;                     // index.js of cmu-pronouncing-dictionary
  QString cedict;                            // all.js of cc-cedict
};

inline QString dailyTable(const char* name) { return QStringLiteral(TARVENE_LIBRARY_TABLES "/") + QLatin1String(name); }

// Writes the bank as JSON to `path` (through a ".tmp" sibling). Throws
// std::runtime_error for a table line that does not read, a verse the KJV
// lacks, or a Chinese word CC-CEDICT does not have with that pinyin.
void writeDailyBank(const DailyBankSources& sources, const QString& path);

}  // namespace tarvene::library
