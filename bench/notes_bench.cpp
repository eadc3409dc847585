// Times a long note's two directions: storing it from the editor's document
// (operations, plain text, verse links, the row and the picture prune) and
// reloading it (the row, the document and its pictures' bytes). The note has
// 1,000 formatted paragraphs and 20 pictures of 200 KB; the book names are the
// bundled core module's, so the link scan runs over the real index. Then the
// editor opened on a note of over 1 MB of text, until its page is laid out,
// and a key typed in the middle of that note.
#include <benchmark/benchmark.h>

#include <zlib.h>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/settings_store.h"
#include "notes/note_document.h"
#include "notes/note_embeds.h"
#include "notes/note_images.h"
#include "notes/note_store.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editor_page.h"
#include "reader/data/core_module.h"
#include "program_look.h"
#include "targets.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<UserDatabase> userDb;
  BookNameIndex names;
  ChapterCounts chapters;
  Note note;
  std::unique_ptr<QTextDocument> document;
};

Fixture* fixture = nullptr;

// The core module travels compressed in the module library.
bool unpackCore(const QString& gz, const QString& to) {
  gzFile in = gzopen(gz.toLocal8Bit().constData(), "rb");
  if (!in) return false;
  QFile out(to);
  if (!out.open(QIODevice::WriteOnly)) return false;
  char buffer[1 << 16];
  int n = 0;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) out.write(buffer, n);
  gzclose(in);
  return n == 0;
}

bool setUp() {
  fixture = new Fixture;
  const QString core = fixture->dir.filePath(QStringLiteral("core.sqlite"));
  if (!unpackCore(QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/module-library/core/core.sqlite.gz"), core))
    return false;
  auto module = CoreModule::open(core);
  for (const char* lang : {"en", "ko"}) fixture->names.merge(module->bookNamesForLanguage(QString::fromLatin1(lang)));
  for (const BookInfo& book : module->readBookList(QStringLiteral("en"))) fixture->chapters[book.id] = book.chapters;
  if (fixture->names.isEmpty() || fixture->chapters.size() != 66) return false;

  fixture->userDb = UserDatabase::init(
      db::Database::open(fixture->dir.filePath(QStringLiteral("user.sqlite")), db::OpenMode::ReadWriteCreate));
  fixture->note = initNote();
  fixture->note.title = QStringLiteral("로마서 강해 노트");
  fixture->document = std::make_unique<QTextDocument>();
  QTextDocument& document = *fixture->document;
  const QString picture(200 * 1024 / 2, QLatin1Char('p'));
  const QString text = QStringLiteral(
      "하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 (John 3:16) 이는 그를 믿는 자마다 멸망하지 않고 영생을 "
      "얻게 하려 하심이라. We know that all things work together for good, Romans 8:28-30. ");
  QTextCursor cursor(&document);
  for (int p = 0; p < 1000; ++p) {
    if (p > 0) cursor.insertBlock();
    cursor.insertText(QString::number(p + 1) + QStringLiteral(". ") + text);
    QTextCursor run(cursor.block());
    run.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor, 3);
    setInlineAttribute(run, "bold", true);
    if (p % 50 == 0)
      setLineAttribute(cursor, "header", 2);
    else if (p % 7 == 0)
      setLineAttribute(cursor, "list", "bullet");
    if (p % 50 == 25) {
      const QString source = addNoteImage(*fixture->userDb, fixture->note.uid, picture.toUtf8());
      cursor.movePosition(QTextCursor::EndOfBlock);
      const int after = insertImageEmbed(document, {cursor.position(), cursor.position()}, source);
      cursor.setPosition(after);
    }
  }
  return referencedImageSources(noteRichText(document)).size() == 20;
}

// Everything the editor's store does with the document, then the store itself.
std::optional<Note> storeFromDocument() {
  const NoteBodies bodies = noteBodiesOf(*fixture->document);
  NoteChanges changes;
  changes.rich = bodies.rich;
  changes.body = bodies.body;
  const Note note = copyNoteWith(fixture->note, changes, QDateTime::currentDateTime());
  const auto links = noteLinksInText(note.title + QLatin1Char('\n') + note.body, fixture->names, fixture->chapters);
  auto stored = fixture->userDb->storeNote(note, links);
  pruneNoteImages(*fixture->userDb, note.uid, referencedImageSources(note.rich));
  return stored;
}

void StoreLongNote(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(storeFromDocument());
}
BENCHMARK(StoreLongNote)->Unit(benchmark::kMillisecond);

void ReloadLongNote(benchmark::State& state) {
  storeFromDocument();
  qint64 bytes = 0;
  for (auto _ : state) {
    const auto note = fixture->userDb->findNoteByUid(fixture->note.uid);
    auto document = documentFromNote(*note);
    for (const QString& source : referencedImageSources(note->rich))
      if (const auto data = loadNoteImage(*fixture->userDb, source)) bytes += data->size();
    benchmark::DoNotOptimize(document->characterCount());
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(ReloadLongNote)->Unit(benchmark::kMillisecond);

// Paragraphs of a long study note (over 200 bytes each): verse references, a
// bold run each, headings and list lines.
void writeStudyParagraphs(QTextDocument& document, int paragraphs) {
  QTextCursor cursor(&document);
  const QString text = QStringLiteral(
      "하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 (John 3:16) 이는 그를 믿는 자마다 멸망하지 않고 영생을 "
      "얻게 하려 하심이라. We know that all things work together for good, Romans 8:28-30. ");
  for (int p = 0; p < paragraphs; ++p) {
    if (p > 0) cursor.insertBlock();
    cursor.insertText(QString::number(p + 1) + QStringLiteral(". ") + text + text);
    QTextCursor run(cursor.block());
    run.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor, 3);
    setInlineAttribute(run, "bold", true);
    if (p % 50 == 0)
      setLineAttribute(cursor, "header", 2);
    else if (p % 7 == 0)
      setLineAttribute(cursor, "list", "bullet");
  }
}

// A note of over 1 MB of text: 5,000 such paragraphs, stored as the editor stores it.
Note megabyteNote() {
  QTextDocument document;
  writeStudyParagraphs(document, 5000);
  const NoteBodies bodies = noteBodiesOf(document);
  NoteChanges changes;
  changes.rich = bodies.rich;
  changes.body = bodies.body;
  Note note = initNote();
  note.title = QStringLiteral("긴 노트");
  note = copyNoteWith(note, changes, QDateTime::currentDateTime());
  return *fixture->userDb->storeNote(note, {});
}

// From the tap on the note to its first page laid out and painted.
void OpenMegabyteNoteEditor(benchmark::State& state) {
  const Note note = megabyteNote();
  if (note.body.toUtf8().size() < 1024 * 1024) {
    state.SkipWithError("the note is under 1 MB");
    return;
  }
  AppController controller;
  controller.settingsStore = SettingsStore::inMemory();
  controller.userDatabase = fixture->userDb;
  for (auto _ : state) {
    const auto stored = fixture->userDb->findNoteByUid(note.uid);
    NoteEditorPage page(controller, *stored);
    page.resize(1280, 800);
    page.show();
    page.grab();
    QApplication::processEvents();
    benchmark::DoNotOptimize(page.body()->document()->characterCount());
  }
}
BENCHMARK(OpenMegabyteNoteEditor)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke in the middle of the megabyte note, from the key to the page
// painted again: the edit, the restyle of its line on the next turn, the page's
// new height and the paint of what changed. The clock stands still, so the
// save timers never fire inside a keystroke (storing is StoreLongNote's).
void TypeInMegabyteNote(benchmark::State& state) {
  const Note note = megabyteNote();
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  {
    AppController controller;
    controller.settingsStore = SettingsStore::inMemory();
    controller.userDatabase = fixture->userDb;
    const auto stored = fixture->userDb->findNoteByUid(note.uid);
    NoteEditorPage page(controller, *stored);
    page.resize(1280, 800);
    page.show();
    QApplication::processEvents();
    // The cursor half-way down, at the end of a line, the page scrolled to it.
    QTextDocument* document = page.body()->document();
    QTextCursor cursor(document->findBlockByNumber(document->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    page.body()->setTextCursor(cursor);
    page.body()->setFocus();
    auto type = [&page] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QApplication::sendEvent(page.body(), &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QApplication::sendEvent(page.body(), &release);
      QApplication::processEvents();
    };
    // The first change of a clean note rebuilds the screen once (its title bar,
    // date line and verse chips over the whole text): that is the note turning
    // dirty, not typing, and is shown apart as first_ms.
    const auto first = std::chrono::steady_clock::now();
    type();
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    double worst = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      type();
      worst =
          std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The slowest keystroke (wall time): a step of the toolkit's background
    // layout of the rest of the note lands in some, until laid_out says it reached the end.
    state.counters["worst_ms"] = worst;
    state.counters["laid_out"] = document->lastBlock().layout()->lineCount() > 0;
    benchmark::DoNotOptimize(document->characterCount());
  }
  Clock::setInstance(nullptr);
}
BENCHMARK(TypeInMegabyteNote)->Unit(benchmark::kMillisecond)->Iterations(50);

// A note of over 5 MB of the same paragraphs.
std::unique_ptr<QTextDocument> fiveMegabyteDocument() {
  auto document = std::make_unique<QTextDocument>();
  writeStudyParagraphs(*document, 25000);
  document->setUndoRedoEnabled(true);
  return document;
}

// What a save of a 5 MB note does on the UI thread after a key typed in its
// middle: the editor's kept walk of the document (the operations, the bodies,
// the link scan and the write follow on a worker). whole_walk_ms is the walk
// of every line, as each save did before the walk was kept.
void SaveFiveMegabyteNoteUiShare(benchmark::State& state) {
  auto document = fiveMegabyteDocument();
  if (noteRichText(*document).toUtf8().size() < 5 * 1024 * 1024) {
    state.SkipWithError("the note is under 5 MB");
    return;
  }
  NoteRunCache cache(*document);
  benchmark::DoNotOptimize(cache.runs().size());  // the walk when the editor first saves
  const auto whole = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(noteOpsFromDocument(*document).size());
  state.counters["whole_walk_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - whole).count();
  QTextCursor cursor(document->findBlockByNumber(document->blockCount() / 2));
  cursor.movePosition(QTextCursor::EndOfBlock);
  size_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cursor.insertText(QStringLiteral("a"));
    state.ResumeTiming();
    runs = cache.runs().size();
  }
  state.counters["runs"] = double(runs);
}
BENCHMARK(SaveFiveMegabyteNoteUiShare)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  if (!setUp()) {
    std::fprintf(stderr, "notes benchmark: the bundled core module was not found (build the module-library target)\n");
    return 1;
  }
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Opening the note and its quiet-time save both run on the UI thread: each
  // within the tenth of a second a user still takes as instant. The editor on
  // a note of a megabyte opens within a fifth of a second, and a key typed in it is on
  // the page within a frame; what a 5 MB note's save leaves on the UI thread
  // fits in a frame too.
  const int code = tarvene::bench::runAgainstTargets({{"StoreLongNote", "", 100},
                                                      {"ReloadLongNote", "", 100},
                                                      {"OpenMegabyteNoteEditor", "", 200},
                                                      {"TypeInMegabyteNote", "", 16},
                                                      {"SaveFiveMegabyteNoteUiShare", "", 16}},
                                                     filtered);
  delete fixture;
  return code;
}
