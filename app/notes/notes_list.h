#pragma once
// What the notes page shows: the #tags of the notes, the chips with their
// counts over all notes and the notes the search and the chosen tag leave.
#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "userdb/note_records.h"

namespace tarvene {

class UserDatabase;

// The tags written in the text, each once, in order of first appearance: a "#"
// not right after a letter, digit, "_", "#" or "&", followed by letters, digits
// or "_"; a "#" followed by digits only (a number) is no tag.
QStringList extractNoteTags(const QString& text);
// The same over UTF-8 text where it lies (a note's body in SQLite), copying
// only the tags.
QStringList extractNoteTagsUtf8(std::string_view text);
QStringList noteTags(const Note& note);

// The notes list: every note's summary, tags and verse-link count read once,
// newest first; the tag counts kept up as notes change; the rows the search
// and the chosen tag leave. A note notice changes, moves, inserts or removes
// its one row; a search asks SQLite which notes hold the text, and never
// reads a body into the list.
class NotesListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { uidRole = Qt::UserRole + 1 };

  explicit NotesListModel(QObject* parent = nullptr);

  // Reads every note of `db` afresh (none: an empty list) and filters again.
  void reload(UserDatabase* db);
  // The search text (trimmed; blank shows every note) and the chosen tag; a
  // tag no note carries is cleared.
  void setFilter(const QString& search, const std::optional<QString>& tag);
  // A note stored, edited or deleted elsewhere: its row, and the tag counts.
  void noteChanged(const QString& uid);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const NoteSummary& summaryAt(int row) const { return *shown_.at(size_t(row)); }
  int rowOf(const QString& uid) const;
  // Tag and number of notes carrying it, most used first; equal counts keep
  // the order in which the newest notes first name them.
  const std::vector<std::pair<QString, int>>& tags() const;
  const std::optional<QString>& selectedTag() const { return tag_; }
  const QString& search() const { return search_; }
  size_t noteCount() const { return all_.size(); }

 Q_SIGNALS:
  // The chips' tags or counts changed (not on a search or a tag pick).
  void tagsChanged();

 private:
  using Entry = std::shared_ptr<const NoteSummary>;
  bool holdsSearch(const NoteSummary& note) const;
  bool passes(const NoteSummary& note) const;
  void refilter();
  void count(const NoteSummary& note, int by);
  void keepText(qint64 id, std::string_view title, std::string_view body);

  UserDatabase* db_ = nullptr;
  std::vector<Entry> all_;    // newest first
  std::vector<Entry> shown_;  // newest first
  QString search_;
  std::string searchUtf8_;
  // Every note's title and body as UTF-8, by id: a keystroke's search runs
  // over these instead of reading ten thousand rows from SQLite again.
  struct Text {
    std::string title, body;
  };
  std::unordered_map<qint64, Text> texts_;
  std::optional<QString> tag_;
  std::unordered_map<QString, int> counts_;
  mutable std::optional<std::vector<std::pair<QString, int>>> tagOrder_;
};

// The card's preview: the body after the title (or after its first line when
// the note has no title) on one line, at most kExcerptChars long; empty when
// there is nothing more.
QString notePreview(const Note& note);
QString notePreview(const NoteSummary& note);

}  // namespace tarvene
