#include "notes/note_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QThreadPool>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/db/sqlite.h"
#include "core/serial_pool.h"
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

// Writes `bytes` to the file (made owner-only) and syncs them before returning.
void writeSynced(const QString& path, int flags, const std::string& bytes) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("cannot open the note journal " + path.toStdString());
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fdatasync(fd) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write the note journal " + path.toStdString());
}

// The journal's writes and syncs: one worker of their own, so they land in the
// order asked and neither the UI thread nor a long note's store waits on a sync.
QThreadPool& journalPool() {
  static SerialPool pool;
  return pool;
}

void onJournalWorker(std::function<void()> work) {
  journalPool().start([work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& error) {
      // A journal not written costs only the recovery it would have given.
      qWarning("%s", error.what());
    }
  });
}

}  // namespace

void waitForNoteJournals() { journalPool().waitForDone(); }

QString noteJournalRevision(const QDateTime& updated) { return formatDateTime(updated); }

QString noteDocumentText(const QTextDocument& document, int from, int to) {
  QString text;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
    const QString line = block.text();
    const int start = std::max(from, block.position()) - block.position();
    const int end = std::min(to, block.position() + block.length()) - block.position();
    text += QStringView(line).mid(start, std::max(0, std::min(end, int(line.size())) - start));
    // The line's end is in the stretch.
    if (end > line.size()) text += QChar::ParagraphSeparator;
  }
  return text;
}

std::vector<NoteJournalChange> replayNoteJournal(QTextDocument& document, const std::vector<NoteJournalChange>& changes,
                                                 QString& title) {
  std::vector<NoteJournalChange> replayed;
  // One edit block: the cursor then never lays the document out to find its
  // place (seconds for a long note), and the changes are one change.
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (const NoteJournalChange& change : changes) {
    if (change.title) {
      title = *change.title;
      replayed.push_back(change);
      continue;
    }
    const int last = std::max(0, document.characterCount() - 1);
    if (change.at > last) break;
    cursor.setPosition(change.at);
    cursor.setPosition(std::min(change.at + change.removed, last), QTextCursor::KeepAnchor);
    QString text = change.text;
    // A picture's place holder comes back as a space: the picture itself was not journaled.
    text.replace(QChar::ObjectReplacementCharacter, QLatin1Char(' '));
    cursor.insertText(text);
    replayed.push_back(change);
  }
  cursor.endEditBlock();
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
  waitForNoteJournals();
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
  onJournalWorker([path = path_, bytes = std::move(bytes)] { writeSynced(path, O_APPEND, bytes); });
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
  onJournalWorker([path = path_] { QFile::remove(path); });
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
    onJournalWorker([path = path_] { QFile::remove(path); });
    written_ = 0;
    return;
  }
  std::string bytes;
  for (const std::string& line : lines_) bytes += line;
  // Whole or not at all: a new file renamed over the old one.
  onJournalWorker([path = path_, bytes = std::move(bytes)] {
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    writeSynced(fresh, O_TRUNC | O_EXCL, bytes);
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
      throw std::runtime_error("cannot replace the note journal " + path.toStdString());
  });
  written_ = lines_.size();
}

}  // namespace tarvene
