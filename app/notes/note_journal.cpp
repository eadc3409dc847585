#include "notes/note_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/db/sqlite.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

using nlohmann::json;

// A journal is a recovery aid: one line past this is not read back, so a
// hostile or broken file cannot take the editor's memory.
constexpr qint64 kLongestJournal = 64LL << 20;

std::string lineOf(const json& value) { return value.dump() + '\n'; }

std::string markLine(const QString& revision) { return lineOf(json{{"base", revision.toStdString()}}); }

std::string changeLine(const NoteJournalChange& change) {
  if (change.title) return lineOf(json{{"title", change.title->toStdString()}});
  return lineOf(json{{"at", change.at}, {"removed", change.removed}, {"text", change.text.toStdString()}});
}

void writeAll(int fd, const std::string& bytes, const QString& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot write the note journal " + path.toStdString());
    done += static_cast<size_t>(n);
  }
}

int openOwnerOnly(const QString& path, int flags) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("cannot open the note journal " + path.toStdString());
  return fd;
}

void syncAndClose(int fd, const QString& path) {
  const bool ok = ::fdatasync(fd) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot sync the note journal " + path.toStdString());
}

}  // namespace

QString noteJournalRevision(const QDateTime& updated) { return formatDateTime(updated); }

std::vector<NoteJournalChange> replayNoteJournal(QTextDocument& document, const std::vector<NoteJournalChange>& changes,
                                                 QString& title) {
  std::vector<NoteJournalChange> replayed;
  for (const NoteJournalChange& change : changes) {
    if (change.title) {
      title = *change.title;
      replayed.push_back(change);
      continue;
    }
    const int last = std::max(0, document.characterCount() - 1);
    if (change.at > last) break;
    QTextCursor cursor(&document);
    cursor.setPosition(change.at);
    cursor.setPosition(std::min(change.at + change.removed, last), QTextCursor::KeepAnchor);
    QString text = change.text;
    // A picture's place holder comes back as a space: the picture itself was not journaled.
    text.replace(QChar::ObjectReplacementCharacter, QLatin1Char(' '));
    cursor.insertText(text);
    replayed.push_back(change);
  }
  return replayed;
}

NoteJournal::NoteJournal(QString path) : path_(std::move(path)) {}

QString NoteJournal::pathFor(UserDatabase& database, const QString& noteUid) {
  if (database.inMemory()) return {};
  // A uid is the note's own hex; anything else gets no journal rather than a path of its making.
  for (QChar ch : noteUid)
    if (!ch.isLetterOrNumber() && ch != QLatin1Char('-')) return {};
  if (noteUid.isEmpty()) return {};
  const QDir dir = QFileInfo(database.connection().path()).dir();
  return dir.filePath(QStringLiteral("note-journal-%1").arg(noteUid));
}

std::vector<NoteJournalChange> NoteJournal::pending(const QString& path, const QString& revision) {
  std::vector<NoteJournalChange> changes;
  if (path.isEmpty()) return changes;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLongestJournal) return changes;
  bool applies = false;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine();
    // A line the kill cut short ends the journal.
    if (!line.endsWith('\n')) break;
    const json value = json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
    if (!value.is_object()) break;
    if (value.contains("base")) {
      if (!value["base"].is_string()) break;
      // The last mark of the stored revision: the changes before it are in the store.
      if (QString::fromStdString(value["base"].get<std::string>()) == revision) {
        applies = true;
        changes.clear();
      }
      continue;
    }
    if (!applies) continue;
    NoteJournalChange change;
    if (value.contains("title") && value["title"].is_string()) {
      change.title = QString::fromStdString(value["title"].get<std::string>());
    } else if (value.contains("at") && value["at"].is_number_integer() && value.contains("removed") &&
               value["removed"].is_number_integer() && value.contains("text") && value["text"].is_string()) {
      change.at = value["at"].get<int>();
      change.removed = value["removed"].get<int>();
      change.text = QString::fromStdString(value["text"].get<std::string>());
      if (change.at < 0 || change.removed < 0) break;
    } else {
      break;
    }
    changes.push_back(std::move(change));
  }
  return changes;
}

void NoteJournal::mark(const QString& revision) {
  if (!active()) return;
  lines_.push_back(markLine(revision));
  marked_ = true;
}

void NoteJournal::add(const NoteJournalChange& change) {
  if (!active() || !marked_) return;
  lines_.push_back(changeLine(change));
}

void NoteJournal::flush() {
  if (!active() || !hasUnflushed()) return;
  // A file that is not there yet starts with its mark.
  if (written_ == 0) {
    rewrite();
    return;
  }
  std::string bytes;
  for (size_t i = written_; i < lines_.size(); ++i) bytes += lines_[i];
  const int fd = openOwnerOnly(path_, O_APPEND);
  try {
    writeAll(fd, bytes, path_);
  } catch (...) {
    ::close(fd);
    throw;
  }
  syncAndClose(fd, path_);
  written_ = lines_.size();
}

void NoteJournal::landed(const QString& revision, const QString& stored) {
  if (!active()) return;
  const std::string mark = markLine(revision);
  size_t at = lines_.size();
  for (size_t i = lines_.size(); i-- > 0;)
    if (lines_[i] == mark) {
      at = i;
      break;
    }
  if (at == lines_.size()) return;
  lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(at));
  lines_.front() = markLine(stored);
  rewrite();
}

void NoteJournal::clear() {
  if (!active()) return;
  lines_.clear();
  written_ = 0;
  marked_ = false;
  QFile::remove(path_);
}

void NoteJournal::restart(const QString& revision, const std::vector<NoteJournalChange>& changes) {
  if (!active()) return;
  lines_.clear();
  lines_.push_back(markLine(revision));
  for (const NoteJournalChange& change : changes) lines_.push_back(changeLine(change));
  marked_ = true;
  rewrite();
}

void NoteJournal::rewrite() {
  // Only a mark left: nothing to replay, the file goes.
  if (lines_.size() <= 1) {
    QFile::remove(path_);
    written_ = 0;
    return;
  }
  std::string bytes;
  for (const std::string& line : lines_) bytes += line;
  // Whole or not at all: a new file renamed over the old one.
  const QString fresh = path_ + QStringLiteral(".new");
  QFile::remove(fresh);
  const int fd = openOwnerOnly(fresh, O_TRUNC | O_EXCL);
  try {
    writeAll(fd, bytes, fresh);
  } catch (...) {
    ::close(fd);
    throw;
  }
  syncAndClose(fd, fresh);
  if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path_).constData()) != 0)
    throw std::runtime_error("cannot replace the note journal " + path_.toStdString());
  written_ = lines_.size();
}

}  // namespace tarvene
