#pragma once
// The vocabulary book and the chapter quiz scores as the learning screens use
// them: words come in from learning items keeping the review progress a word
// already has, and a chapter keeps its best quiz score in the settings. The
// store announces what changed; it never schedules a sync (the words travel
// with the next one).
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

#include "userdb/learning_records.h"

namespace tarvene {

class AppController;

class VocabStore : public QObject {
  Q_OBJECT
 public:
  // Reads the controller's user database and settings at each use, so a
  // restore or reset that replaces them needs no new store.
  explicit VocabStore(AppController& controller);

  std::optional<VocabEntry> find(const QString& language, const QString& word) const;
  bool contains(const QString& language, const QString& word) const { return find(language, word).has_value(); }
  // Which of the words of one language are in the book, in one query (a page of cards asks for all of them).
  std::set<QString> containedWords(const QString& language, const QStringList& words) const;

  // Stores the entry; a word already in the book keeps its uid, created time,
  // review box and due time, and takes the new reading, meaning, place,
  // sentence and updated time.
  void add(const VocabEntry& entry);
  // Stores only the entries whose word is not in the book yet, in one
  // transaction; returns how many it stored.
  int addMissing(const std::vector<VocabEntry>& entries);
  // Stores a reviewed entry as it is (its box and due time included).
  void update(const VocabEntry& entry);
  // Takes the entry out of the book; a uid that is already gone changes
  // nothing and announces nothing. Returns whether an entry went.
  bool remove(const QString& uid);

  // The best quiz score of a module's chapter (a percentage), none before the
  // first finished quiz. Scores of "vocab-bsb" may also stand under the older
  // key "vocabQuiz:<book>:<chapter>", read when the module key has none.
  std::optional<int> bestQuizScore(const QString& moduleId, int book, int chapter) const;
  // Keeps the score when it beats the stored best (or there is none); returns
  // true when it was stored.
  bool recordQuizScore(const QString& moduleId, int book, int chapter, int percent);
  // How many chapters of the module have a score (one counted once under both key forms).
  int quizzedChapters(const QString& moduleId) const;

  static QString quizScoreKey(const QString& moduleId, int book, int chapter);

 Q_SIGNALS:
  // Words of one language entered the book or changed there.
  void vocabChanged(const QString& language, const QStringList& words);
  void quizScoreChanged(const QString& moduleId, int book, int chapter, int percent);

 private:
  AppController& controller_;
};

// The controller's one store, made on first use.
VocabStore& vocabStore(AppController& controller);

}  // namespace tarvene
