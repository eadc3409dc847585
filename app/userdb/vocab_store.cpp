/*
 * Reads and writes vocabulary rows in the user database and quiz scores in the controller's
 * settings, then emits a signal naming what changed. Each database method goes through
 * userDatabaseOf, which throws when no database is open; the score methods need only the settings.
 * Signals follow the write, so a write that throws announces nothing. Callers get the store from
 * vocabStore, which keeps one per controller.
 */
#include "userdb/vocab_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <set>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"
#include "userdb/write_scope.h"

namespace tarvene {

namespace {

// The store can't be built without its controller, so the slot starts empty and vocabStore fills
// it.
struct VocabStoreSlot {
  std::unique_ptr<VocabStore> store;
};

constexpr const char* kOldScoresModule = "vocab-bsb";

UserDatabase& userDatabaseOf(AppController& controller) {
  if (!controller.userDatabase) throw StateError("The user database is not open");
  return *controller.userDatabase;
}

// On a (lang, word) conflict the stored uid, created time, box and due time stay.
constexpr const char* kAddOrRefresh =
    "INSERT INTO vocab (uid, lang, word, reading, meaning, book, chapter, verse, sentence, box, due, created, updated) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(lang, word) DO UPDATE SET "
    "reading = excluded.reading, meaning = excluded.meaning, book = excluded.book, chapter = excluded.chapter, "
    "verse = excluded.verse, sentence = excluded.sentence, updated = excluded.updated";
// A word already in the book leaves its whole row untouched, and the insert then counts 0 rows,
// which addMissing relies on.
constexpr const char* kAddIfMissing =
    "INSERT INTO vocab (uid, lang, word, reading, meaning, book, chapter, verse, sentence, box, due, created, updated) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(lang, word) DO NOTHING";

// The values are bound in the column order shared by both statements above, so a new column has to
// be added to both and here at the same position.
int64_t runVocabInsert(UserDatabase& db, const char* sql, const VocabEntry& e) {
  return db.execute(sql, e.uid, e.lang, e.word, e.reading, e.meaning, e.book, e.chapter, e.verse, e.sentence, e.box,
                    formatDateTime(e.due), formatDateTime(e.created), formatDateTime(e.updated));
}

}  // namespace

VocabStore::VocabStore(AppController& controller) : controller_(controller) {}

std::optional<VocabEntry> VocabStore::find(const QString& language, const QString& word) const {
  return userDatabaseOf(controller_).findVocab(language, word);
}

std::set<QString> VocabStore::containedWords(const QString& language, const QStringList& words) const {
  std::set<QString> found;
  if (words.isEmpty()) return found;
  // The words travel as one JSON array in a single parameter, so the statement stays the same for
  // any number of words.
  QJsonArray list;
  for (const QString& word : words) list.append(word);
  auto st = userDatabaseOf(controller_).connection().prepare(
      "SELECT word FROM vocab WHERE lang = ? AND word IN (SELECT value FROM json_each(?))");
  st.bindAll(language, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
  while (st.step()) found.insert(st.text(0));
  return found;
}

void VocabStore::add(const VocabEntry& entry) {
  runVocabInsert(userDatabaseOf(controller_), kAddOrRefresh, entry);
  Q_EMIT vocabChanged(entry.lang, {entry.word});
}

void VocabStore::update(const VocabEntry& entry) {
  userDatabaseOf(controller_).upsertVocab(entry);
  Q_EMIT vocabChanged(entry.lang, {entry.word});
}

bool VocabStore::remove(const QString& uid) {
  UserDatabase& db = userDatabaseOf(controller_);
  std::optional<VocabEntry> gone;
  // The signal needs the language and word, which the uid alone doesn't give, so the entry is
  // looked up before its row is deleted.
  for (const VocabEntry& e : db.listVocab())
    if (e.uid == uid) gone = e;
  if (!gone) return false;
  db.deleteVocabEntry(uid);
  Q_EMIT vocabChanged(gone->lang, {gone->word});
  return true;
}

int VocabStore::addMissing(const std::vector<VocabEntry>& entries) {
  UserDatabase& db = userDatabaseOf(controller_);
  std::map<QString, QStringList> added;
  int count = 0;
  writeAtomically(db.connection(), [&] {
    for (const VocabEntry& e : entries) {
      // Also skips a word that occurs twice in the batch: the second insert meets the row of the
      // first and counts 0.
      if (runVocabInsert(db, kAddIfMissing, e) == 0) continue;
      added[e.lang] << e.word;
      ++count;
    }
  });
  // Sent only after the savepoint is released, one signal per language, so a failed batch, which
  // throws above, announces no words.
  for (const auto& [language, words] : added) Q_EMIT vocabChanged(language, words);
  return count;
}

QString VocabStore::quizScoreKey(const QString& moduleId, int book, int chapter) {
  return QStringLiteral("vocabQuiz:%1:%2:%3").arg(moduleId).arg(book).arg(chapter);
}

std::optional<int> VocabStore::bestQuizScore(const QString& moduleId, int book, int chapter) const {
  const SettingsStore& settings = controller_.settings();
  if (const auto score = settings.getInt(quizScoreKey(moduleId, book, chapter))) return static_cast<int>(*score);
  if (moduleId == QLatin1String(kOldScoresModule)) {
    if (const auto score = settings.getInt(QStringLiteral("vocabQuiz:%1:%2").arg(book).arg(chapter)))
      return static_cast<int>(*score);
  }
  return std::nullopt;
}

bool VocabStore::recordQuizScore(const QString& moduleId, int book, int chapter, int percent) {
  const auto best = bestQuizScore(moduleId, book, chapter);
  // The best may come from the older key: with 80 there, a new 80 is refused, while 90 is stored
  // under the module key, which is read first from then on.
  if (best && *best >= percent) return false;
  controller_.settings().setInt(quizScoreKey(moduleId, book, chapter), percent);
  Q_EMIT quizScoreChanged(moduleId, book, chapter, percent);
  return true;
}

int VocabStore::quizzedChapters(const QString& moduleId) const {
  const QString prefix = QStringLiteral("vocabQuiz:") + moduleId + QLatin1Char(':');
  const bool oldKeys = moduleId == QLatin1String(kOldScoresModule);
  std::set<QString> chapters;
  for (const QString& key : controller_.settings().keys()) {
    if (key.startsWith(prefix)) chapters.insert(key.mid(prefix.size()));
    if (!oldKeys) continue;
    const QStringList parts = key.split(QLatin1Char(':'));
    // An older key "vocabQuiz:1:3" has three parts and gives "1:3", the same text the prefix cut
    // leaves of "vocabQuiz:vocab-bsb:1:3", so the set holds that chapter once. The newer key has
    // four parts and doesn't pass this test.
    if (parts.size() == 3 && parts[0] == QLatin1String("vocabQuiz"))
      chapters.insert(parts[1] + QLatin1Char(':') + parts[2]);
  }
  return static_cast<int>(chapters.size());
}

VocabStore& vocabStore(AppController& controller) {
  auto& slot = controller.state<VocabStoreSlot>();
  if (!slot.store) slot.store = std::make_unique<VocabStore>(controller);
  return *slot.store;
}

}  // namespace tarvene
