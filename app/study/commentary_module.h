#pragma once
// Commentary modules (kind "commentary"): notes on verses and verse ranges of
// a chapter, verse 0 for a note on the whole chapter.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/compact_columns.h"
#include "core/db/sqlite.h"

namespace tarvene {

struct CommentaryEntry {
  int verse = 0;                // 0: on the whole chapter
  std::optional<int> verseEnd;  // last verse of a range
  QString subject;              // trimmed; empty when the note has none
  QString body;                 // lines separated by "\n"
  bool operator==(const CommentaryEntry&) const = default;
};

class CommentaryModule {
 public:
  const QString& id() const { return id_; }
  const std::map<QString, QString>& titles() const { return titles_; }
  // The title in that language, else the module id.
  QString titleIn(const QString& lang) const;
  bool isOpen() const { return db_.isOpen(); }
  // A second close does nothing.
  void close() { db_.close(); }
  db::Database& database() { return db_; }

 private:
  friend std::unique_ptr<CommentaryModule> openCommentaryModule(const QString& path);
  friend std::vector<CommentaryEntry> commentaryEntriesForChapter(CommentaryModule& module, int book, int chapter);
  db::Database db_;
  std::unique_ptr<db::TextCodec> bodies_;  // set when the bodies are stored compressed
  QString id_;
  std::map<QString, QString> titles_;
};

// Opens the file read-only; throws when it cannot be opened or its module_info
// lacks "id" or a "title" that is a JSON object. Bodies are plain text, or
// compressed against the file's body_dictionary.
std::unique_ptr<CommentaryModule> openCommentaryModule(const QString& path);

// The chapter's entries ordered by verse, then entry id (NULL verses as 0, first).
// Throws when a compressed body does not read back (a damaged file).
std::vector<CommentaryEntry> commentaryEntriesForChapter(CommentaryModule& module, int book, int chapter);

// "{0}절", or "{0}-{1}절" when the entry ends after its first verse.
QString commentaryVerseLabel(const CommentaryEntry& entry);

// Whether the entry belongs at verse v of a chapter whose first verse is
// firstVerse: a range or single verse that covers v, or a whole-chapter note
// at the chapter's first verse. One test, so an entry of verse 0 with an end
// (a note on verses 1-5 written as 0-5) is listed once at the first verse.
bool commentaryEntryCovers(const CommentaryEntry& entry, int verse, int firstVerse);

// The entries of the chapter that belong at verse v, in the chapter's order, at most limit.
std::vector<CommentaryEntry> commentaryEntriesOfVerse(const std::vector<CommentaryEntry>& chapter, int verse,
                                                      int firstVerse, size_t limit = 3);

}  // namespace tarvene
