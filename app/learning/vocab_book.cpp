/*
 * Turns chapter items into vocabulary book entries and passes quiz scores on, with the user
 * database's vocabulary store doing all the keeping. No state is held here; every call asks the
 * controller for the store. A word is looked up by language and term together, so the same
 * spelling in two languages counts as two words.
 */
#include "learning/vocab_book.h"

#include <map>
#include <set>

#include "userdb/vocab_store.h"

namespace tarvene {

VocabEntry vocabEntryFromItem(const ChapterVocabItem& item, int book, int chapter) {
  VocabOptions options;
  options.book = book;
  options.chapter = chapter;
  options.verse = item.verse;
  options.sentence = item.text;
  return initVocabEntry(item.language, item.term, item.ipa, item.ko, options);
}

void addToVocabulary(AppController& controller, const VocabEntry& entry) { vocabStore(controller).add(entry); }

int addItemsToVocabulary(AppController& controller, const std::vector<ChapterVocabItem>& items, int book,
                         int chapter) {
  // The entries are converted first and handed over in one call, so the store decides for the
  // whole list which words are missing.
  std::vector<VocabEntry> entries;
  entries.reserve(items.size());
  for (const ChapterVocabItem& item : items) entries.push_back(vocabEntryFromItem(item, book, chapter));
  return vocabStore(controller).addMissing(entries);
}

bool isInVocabulary(AppController& controller, const ChapterVocabItem& item) {
  return vocabStore(controller).contains(item.language, item.term);
}

std::vector<bool> areInVocabulary(AppController& controller, const std::vector<ChapterVocabItem>& items) {
  // Terms are grouped by language: items in en, grc, en lead to two queries, and an empty list to
  // none.
  std::map<QString, QStringList> byLanguage;
  for (const ChapterVocabItem& item : items) byLanguage[item.language] << item.term;
  std::map<QString, std::set<QString>> stored;
  for (const auto& [language, terms] : byLanguage) stored[language] = vocabStore(controller).containedWords(language, terms);
  std::vector<bool> in;
  in.reserve(items.size());
  // The answers are read back in the order of the items, so position i belongs to items[i] even
  // when a term occurs twice.
  for (const ChapterVocabItem& item : items) in.push_back(stored[item.language].count(item.term) > 0);
  return in;
}

std::optional<int> vocabQuizBestScore(AppController& controller, const QString& moduleId, int book, int chapter) {
  return vocabStore(controller).bestQuizScore(moduleId, book, chapter);
}

int countQuizzedChapters(AppController& controller, const QString& moduleId) {
  return vocabStore(controller).quizzedChapters(moduleId);
}

bool saveQuizBestScore(AppController& controller, const QString& moduleId, int book, int chapter, int percent) {
  return vocabStore(controller).recordQuizScore(moduleId, book, chapter, percent);
}

}  // namespace tarvene
