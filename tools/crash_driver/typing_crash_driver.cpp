// The typing case of the crash test (tools/crash-test.sh): "type DIR" starts
// the program's own composition on the folders the script points XDG_* at,
// gets a first Bible from the welcome page on a first start, opens a new note
// from the notes section and types into its body at a typist's pace, noting
// in DIR/typing.txt how much it had typed and when; the script kills it with
// SIGKILL. "type DIR MB" instead opens a note of MB megabytes (made on the
// first run, through the notes section as a long note is kept) and types at
// its end. "check DIR" then reads the note as the next start would and fails
// (with the note's journal replayed, as the editor does on opening it)
// when more than the last two seconds of typing are missing, or the stored
// text is not what was typed; it prints the longest the window stood still
// between two keys.
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/error_hooks.h"
#include "core/section.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "main_window.h"
#include "modules/module_manager.h"
#include "notes/ui/new_note_dialog.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editor_page.h"
#include "notes/note_document.h"
#include "notes/note_journal.h"
#include "notes/note_store.h"
#include "notes/ui/notes_page.h"
#include "userdb/user_database.h"

using namespace tarvene;

namespace {

// What is typed: words of some length, so the editor's text grows steadily.
QString typedText(int length) {
  static const QString words = QStringLiteral("in the beginning was the word and the word was with god ");
  QString text;
  while (text.size() < length) text += words;
  return text.left(length);
}

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void journal(const QString& dir, const QByteArray& line) {
  QFile file(dir + QStringLiteral("/typing.txt"));
  if (!file.open(QIODevice::Append)) std::abort();
  file.write(line + '\n');
  file.flush();
  ::fsync(file.handle());
}

template <typename T>
T* shown(QWidget& root, const QString& name = {}) {
  for (T* w : root.findChildren<T*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

const QString kLargeNote = QStringLiteral("crash-large-note");

// The note's body as stored, without the line break the store ends it with.
QString storedBody(const std::optional<Note>& note) {
  QString body = note ? note->body : QString();
  while (body.endsWith(QLatin1Char('\n'))) body.chop(1);
  return body;
}

// A long note of some megabytes: lines of study text, a verse address in every hundredth.
QString largeBody(int megabytes) {
  const QString line = QStringLiteral("%1. 태초에 말씀이 계시니라 — in the beginning was the word%2.\n");
  QString body;
  qint64 bytes = 0;
  for (int n = 1; bytes < qint64(megabytes) * 1024 * 1024; ++n) {
    const QString next = line.arg(n).arg(n % 100 == 0 ? QStringLiteral(" (John 1:%1)").arg(1 + n / 100 % 51) : QString());
    bytes += next.toUtf8().size();
    body += next;
  }
  return body;
}

// A steady typist at the editor's cursor: one key every 120 ms, never a pause
// long enough for the quiet-time save alone.
void typeSteadily(const QString& dir, NoteEditorPage& editor) {
  editor.body()->setFocus();
  const QString text = typedText(100000);
  for (int i = 0; i < text.size(); ++i) {
    QTest::keyClick(editor.body(), text[i].toLatin1());
    journal(dir, "typed " + QByteArray::number(i + 1) + " " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 120) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

int type(const QString& dir, int megabytes) {
  MainWindow window;
  window.resize(1280, 800);
  appMain(window, {});
  window.show();
  HomeFrame* frame = nullptr;
  if (!waitFor([&] { return (frame = window.findChild<HomeFrame*>()) != nullptr; }, 30000)) return 3;
  AppController& c = frame->controller();
  // A first start: a Bible from the welcome page, as a newcomer gets one.
  if (!waitFor([&] { return c.moduleManager && c.moduleManager->catalogue().has_value(); }, 30000)) return 3;
  if (c.moduleManager->installed().size() < 2) {
    QPushButton* choose = nullptr;
    if (!waitFor([&] { return (choose = shown<QPushButton>(window, QStringLiteral("welcome-choose-bibles"))); }, 30000))
      return 3;
    choose->click();
    QAbstractButton* download = nullptr;
    if (!waitFor(
            [&] {
              QWidget* row = window.findChild<QWidget*>(QStringLiteral("catalogue-en-kjv"));
              download = row ? row->findChild<QAbstractButton*>(QStringLiteral("catalogue-download")) : nullptr;
              return download && download->isEnabled();
            },
            30000))
      return 3;
    download->click();
    if (!waitFor([&] { return c.moduleManager->installedRecord(QStringLiteral("en-kjv")) != nullptr; }, 60000)) return 3;
    if (!waitFor([&] { return !frame->readerOnly() && frame->pushedCount() == 0; }, 60000)) return 3;
  }
  frame->rail()->entry(Section::notes)->click();
  NotesPage* notes = nullptr;
  if (!waitFor([&] { return (notes = shown<NotesPage>(window)); }, 30000)) return 3;
  if (megabytes > 0) {
    std::optional<Note> note = c.userDatabase->findNoteByUid(kLargeNote);
    if (!note) {
      Note n = initNote();
      n.uid = kLargeNote;
      n.title = QStringLiteral("긴 노트");
      n.body = largeBody(megabytes);
      note = saveNoteWithRefs(c, n);
    }
    spawn(openNoteEditor(notes, c, *note));
    NoteEditorPage* editor = nullptr;
    if (!waitFor([&] { return (editor = shown<NoteEditorPage>(window)); }, 120000)) return 3;
    // The note as the editor opened it: the last run's journal replayed over the stored one.
    note->body = editor->body()->document()->toPlainText();
    const QString base = storedBody(note);
    journal(dir, "note " + kLargeNote.toUtf8());
    journal(dir, "base " + QByteArray::number(base.size()));
    editor->body()->moveCursor(QTextCursor::End);
    typeSteadily(dir, *editor);
    return 0;
  }
  notes->findChild<QAbstractButton*>(QStringLiteral("new-note"))->click();
  NewNoteDialog* dialog = nullptr;
  if (!waitFor(
          [&] {
            for (QWidget* w : QApplication::allWidgets())
              if ((dialog = qobject_cast<NewNoteDialog*>(w)) && dialog->isVisible()) return true;
            return false;
          },
          30000))
    return 3;
  QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("create-note")), Qt::LeftButton);
  NoteEditorPage* editor = nullptr;
  if (!waitFor([&] { return (editor = shown<NoteEditorPage>(window)); }, 30000)) return 3;
  journal(dir, "note " + editor->note().uid.toUtf8());
  typeSteadily(dir, *editor);
  return 0;
}

int check(const QString& dir, const QString& database) {
  QFile file(dir + QStringLiteral("/typing.txt"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  QString uid;
  qsizetype base = -1;                         // the large note's length when the typing began
  std::vector<std::pair<int, qint64>> typed;  // of the last note
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QList<QByteArray> f = raw.trimmed().split(' ');
    if (f.size() == 2 && f[0] == "note") {
      uid = QString::fromUtf8(f[1]);
      typed.clear();
      base = -1;
    } else if (f.size() == 2 && f[0] == "base") {
      base = f[1].toLongLong();
    } else if (f.size() == 3 && f[0] == "typed") {
      typed.emplace_back(f[1].toInt(), f[2].toLongLong());
    }
  }
  if (uid.isEmpty() || typed.empty()) return 0;
  // The kill came at most one key after the last line; what was typed two
  // seconds before it must be stored.
  const qint64 killed = typed.back().second + 120;
  int required = 0;
  for (const auto& [count, at] : typed)
    if (at <= killed - 2000) required = count;
  // The longest the window stood still: the gap between two keys beyond the pace.
  qint64 stall = 0;
  for (size_t i = 1; i < typed.size(); ++i) stall = std::max(stall, typed[i].second - typed[i - 1].second - 120);
  auto user = UserDatabase::init(db::Database::open(database, db::OpenMode::ReadWriteCreate));
  auto stored = user->findNoteByUid(uid);
  // The editor replays the note's journal over the stored revision on opening it.
  std::size_t replayed = 0;
  if (stored) {
    const auto changes =
        NoteJournal::pending(NoteJournal::pathFor(*user, uid), noteJournalRevision(stored->updated));
    if (!changes.empty()) {
      const std::unique_ptr<QTextDocument> document = documentFromNote(*stored);
      replayed = replayNoteJournal(*document, changes, stored->title).size();
      stored->body = document->toPlainText();
    }
  }
  if (base >= 0) {
    // The long note: what it held before, then what was typed at its end.
    const QString body = storedBody(stored);
    const QString text = typedText(typed.back().first);
    const QString added = body.mid(base);
    // How much of the typing the kill took, in seconds of it.
    qint64 lostFrom = killed;
    for (const auto& [count, at] : typed)
      if (count > added.size()) {
        lostFrom = at;
        break;
      }
    const bool whole = body.size() >= base && text.startsWith(added);
    const bool kept = whole && static_cast<int>(added.size()) >= required;
    std::printf(
        "%slarge note of %lld characters: typed %d, stored %d (%zu journal changes), needed %d, lost %.1f s, longest "
        "stall %lld ms\n",
        kept ? "" : whole ? "LOST: " : "CHANGED: ", static_cast<long long>(base), typed.back().first,
        static_cast<int>(added.size()), replayed, required, std::max<qint64>(0, killed - lostFrom) / 1000.0,
        static_cast<long long>(stall));
    return kept ? 0 : 1;
  }
  const QString body = stored ? stored->body.trimmed() : QString();
  const QString text = typedText(typed.back().first);
  if (!text.startsWith(body)) {
    std::fprintf(stderr, "LOST: the stored note is not what was typed: \"%s\"\n", qPrintable(body.left(80)));
    return 1;
  }
  if (body.size() < required) {
    std::fprintf(stderr, "LOST: %d of %d characters typed more than 2 s before the kill are stored (%d typed)\n",
                 static_cast<int>(body.size()), required, typed.back().first);
    return 1;
  }
  std::printf("typed %d, stored %d (%zu journal changes), needed %d, longest stall %lld ms\n", typed.back().first,
              static_cast<int>(body.size()), replayed, required, static_cast<long long>(stall));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const QStringList args = [&] {
    QStringList a;
    for (int i = 0; i < argc; ++i) a << QString::fromLocal8Bit(argv[i]);
    return a;
  }();
  if (args.size() >= 3 && args[1] == QStringLiteral("type")) {
    QApplication app(argc, argv);
    return type(args[2], args.size() >= 4 ? args[3].toInt() : 0);
  }
  if (args.size() >= 4 && args[1] == QStringLiteral("check")) {
    // The journal's replay lays out a document: a GUI application (offscreen).
    QApplication app(argc, argv);
    return check(args[2], args[3]);
  }
  std::fprintf(stderr, "usage: typing_crash_driver type DIR [MB] | typing_crash_driver check DIR USER_DATABASE\n");
  return 2;
}
