/*
 * Reads a commentary database and picks the entries that belong at a verse. Opening checks the
 * module's id and title and loads the dictionary when the file has one; the chapter read later
 * uses that dictionary to inflate bodies stored as blobs. The verse helpers work on entries
 * already in memory and run no query, so a caller reads a chapter once and filters it for one
 * verse after another.
 */
#include "study/commentary_module.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include "core/l10n/localize.h"

namespace tarvene {

namespace {

// A chapter's entries and their inflated bodies, bounded by many times what a
// real commentary has (Psalm 119 of the longest: 400 entries, 2 MB of text),
// so that a file of small compressed bodies cannot inflate without end.
constexpr int kMaxChapterEntries = 5000;
// The cap handed to the decompressor for one body, so a single huge entry is refused before the
// chapter total is even counted.
constexpr qsizetype kMaxEntryBytes = 4 * 1024 * 1024;
// Counted in QString units (UTF-16, two bytes each) over bodies and subjects together, so the text
// of a chapter stays near 32 MB of memory.
constexpr qsizetype kMaxChapterChars = 16 * 1024 * 1024;

}  // namespace

QString CommentaryModule::titleIn(const QString& lang) const {
  // An empty title counts as missing, because a JSON value that is not a string is stored as an
  // empty string when the module is opened.
  auto it = titles_.find(lang);
  return it != titles_.end() && !it->second.isEmpty() ? it->second : id_;
}

std::unique_ptr<CommentaryModule> openCommentaryModule(const QString& path) {
  auto module = std::make_unique<CommentaryModule>();
  module->db_ = db::Database::open(path, db::OpenMode::Untrusted);
  std::map<QString, QString> info;
  // The row limit bounds the work on an odd file. If a key is repeated, the row read last wins.
  auto st = module->db_.prepare("SELECT key, value FROM module_info LIMIT 256");
  while (st.step()) {
    if (st.isNull(0) || st.isNull(1)) continue;
    info[st.text(0)] = st.text(1);
  }
  const auto id = info.find(QStringLiteral("id"));
  const auto title = info.find(QStringLiteral("title"));
  if (id == info.end() || title == info.end()) {
    throw LocalizedError(QStringLiteral("주석 파일이 올바르지 않습니다: {0}"), {path});
  }
  const QJsonDocument doc = QJsonDocument::fromJson(title->second.toUtf8());
  if (!doc.isObject()) throw LocalizedError(QStringLiteral("주석 파일이 올바르지 않습니다: {0}"), {path});
  module->id_ = id->second;
  // The table is looked up first because preparing a SELECT on a missing table is an error in
  // SQLite. Without the table bodies_ stays null and bodies are read as text; a table with no row
  // is rejected.
  if (module->db_.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'body_dictionary'").step()) {
    auto dictionary = module->db_.prepare("SELECT bytes FROM body_dictionary LIMIT 1");
    if (!dictionary.step()) throw LocalizedError(QStringLiteral("주석 파일이 올바르지 않습니다: {0}"), {path});
    module->bodies_ = std::make_unique<db::TextCodec>(dictionary.blob(0));
  }
  const QJsonObject titles = doc.object();
  for (auto it = titles.begin(); it != titles.end(); ++it) module->titles_[it.key()] = it.value().toString();
  return module;
}

std::vector<CommentaryEntry> commentaryEntriesForChapter(CommentaryModule& module, int book, int chapter) {
  auto st = module.database().prepare(
      "SELECT verse, verse_end, subject, body FROM entries WHERE book = ? AND chapter = ? ORDER BY verse, id LIMIT ?");
  // One row more than the limit is requested so that an excess can be noticed: 5000 entries are
  // returned, while a 5001st row makes the loop throw instead of cutting the chapter short.
  st.bindAll(book, chapter, kMaxChapterEntries + 1);
  std::vector<CommentaryEntry> entries;
  qsizetype chars = 0;
  while (st.step()) {
    if (entries.size() == kMaxChapterEntries)
      throw LocalizedError(QStringLiteral("주석 파일이 올바르지 않습니다: {0}"), {module.id()});
    CommentaryEntry e;
    e.verse = st.isNull(0) ? 0 : st.integer(0);
    if (!st.isNull(1)) e.verseEnd = st.integer(1);
    e.subject = st.isNull(2) ? QString() : st.text(2).trimmed();
    // Decided row by row from the stored type, so a file with a dictionary may still hold some
    // bodies as plain text.
    if (module.bodies_ && sqlite3_column_type(st.handle(), 3) == SQLITE_BLOB) {
      std::optional<QString> body = module.bodies_->decompress(st.blob(3), kMaxEntryBytes);
      if (!body) throw LocalizedError(QStringLiteral("주석 파일이 올바르지 않습니다: {0}"), {module.id()});
      e.body = std::move(*body);
    } else {
      e.body = st.text(3);
    }
    chars += e.body.size() + e.subject.size();
    if (chars > kMaxChapterChars)
      throw LocalizedError(QStringLiteral("주석 파일이 올바르지 않습니다: {0}"), {module.id()});
    entries.push_back(std::move(e));
  }
  return entries;
}

QString commentaryVerseLabel(const CommentaryEntry& entry) {
  // Verse 3 with end 5 gives "3-5절"; with no end, or an end of 3 or less, it gives "3절".
  if (entry.verseEnd && *entry.verseEnd > entry.verse) {
    return localizeIn(QStringLiteral("commentary-verse"), QStringLiteral("{0}-{1}절"),
                      {QString::number(entry.verse), QString::number(*entry.verseEnd)});
  }
  return localizeIn(QStringLiteral("commentary-verse"), QStringLiteral("{0}절"), {QString::number(entry.verse)});
}

bool commentaryEntryCovers(const CommentaryEntry& entry, int verse, int firstVerse) {
  // An entry 4-6 covers verse 5. An entry of verse 0 without an end has end 0, so it fails the
  // range test for verse 1 and matches through the second test, at the first verse.
  const int end = entry.verseEnd.value_or(entry.verse);
  return (entry.verse <= verse && verse <= end) || (entry.verse == 0 && verse == firstVerse);
}

std::vector<CommentaryEntry> commentaryEntriesOfVerse(const std::vector<CommentaryEntry>& chapter, int verse,
                                                      int firstVerse, size_t limit) {
  std::vector<CommentaryEntry> matching;
  for (const CommentaryEntry& e : chapter) {
    // Tested before adding, so a limit of 0 gives an empty list.
    if (matching.size() >= limit) break;
    if (commentaryEntryCovers(e, verse, firstVerse)) matching.push_back(e);
  }
  return matching;
}

}  // namespace tarvene
