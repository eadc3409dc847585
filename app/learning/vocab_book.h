#pragma once
// Learning items into the user's vocabulary book, and the best quiz score of
// a module chapter, through the user database's vocabulary store.
#include <QString>
#include <optional>

#include "learning/vocab_module.h"
#include "userdb/learning_records.h"

namespace tarvene {

class AppController;

// The book entry for an item met in a chapter: language, term as the word,
// pronunciation as stored, Korean meaning, place and example; box 0, due now.
VocabEntry vocabEntryFromItem(const ChapterVocabItem& item, int book, int chapter);
// Stores the entry, keeping the review state of a word already in the book.
void addToVocabulary(AppController& controller, const VocabEntry& entry);
// Adds the items not yet in the book (in order); returns how many were added.
int addItemsToVocabulary(AppController& controller, const std::vector<ChapterVocabItem>& items, int book,
                         int chapter);
bool isInVocabulary(AppController& controller, const ChapterVocabItem& item);
// Whether each item is in the book, in the items' order: one query per language.
std::vector<bool> areInVocabulary(AppController& controller, const std::vector<ChapterVocabItem>& items);

std::optional<int> vocabQuizBestScore(AppController& controller, const QString& moduleId, int book, int chapter);
int countQuizzedChapters(AppController& controller, const QString& moduleId);
// Keeps the percentage when it beats the best so far; true when stored.
bool saveQuizBestScore(AppController& controller, const QString& moduleId, int book, int chapter, int percent);

}  // namespace tarvene
