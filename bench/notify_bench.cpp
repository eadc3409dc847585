// What one change of the user's data costs the screen that shows it, on the
// bundled module library: the reader at John 3 in a 1600 px window, the study
// pane beside the text (its commentary and topics from the bundled modules).
// Each run changes a mark through the store, as the reader's controls do, and
// lets the event loop settle (every deferred update and repaint done); it
// counts the widgets the change made and the paint events it caused.
//   - Toggling the bookmark of 3:16 (the study pane's verse) settles in 8 ms and
//     makes no widget: the verse's paragraph and the pane's mark controls change
//     where they are.
//   - A mark in another chapter (Genesis 1:1) settles in 1 ms and paints nothing.
// Stops with a non-zero exit when the library is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <memory>

#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/composition.h"
#include "core/settings_store.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/annotations/annotation_records_ops.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "study/study_setup.h"
#include "program_look.h"
#include "targets.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

// Counts what the event loop delivers: every event (to tell when it has
// settled) and the paint events among them.
class EventCounter : public QObject {
 public:
  int events = 0;
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    ++events;
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Reader {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  std::unique_ptr<ReaderPage> page;
  EventCounter counter;
};

// Turns the event loop until a turn delivers nothing: every deferred update,
// layout and repaint the change asked for has run.
void settle(Reader& r) {
  for (int turn = 0; turn < 100; ++turn) {
    const int before = r.counter.events;
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    if (r.counter.events == before) return;
  }
}

Reader& reader() {
  static Reader* made = [] {
    static const bench::BundledLibrary library;
    auto* r = new Reader;
    r->manager = library.managerWith(r->dir.filePath(QStringLiteral("modules")),
                                     {"core", "en-kjv", "commentary-mhcc", "topics-nave"});
    AppComposition app;
    linkStudy(app);  // the study pane beside the text, as the program has it
    AppController& c = *r->controller;
    c.settingsStore = SettingsStore::inMemory();
    c.moduleManager = r->manager;
    c.userDatabase = UserDatabase::init(db::Database::openMemory());
    openCoreModule(c);
    openBibleVersion(c, QStringLiteral("en-kjv"));
    goToChapter(c, 43, 3, 16);
    r->page = std::make_unique<ReaderPage>(r->controller);
    r->page->resize(1600, 1000);
    r->page->show();
    // The jump's two-second tint of 3:16 runs out before any timing starts.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 2500) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    settle(*r);
    if (!r->page->studyPane()) bench::missingData(QStringLiteral("the reader shows no study pane at 1600 px"));
    qApp->installEventFilter(&r->counter);
    return r;
  }();
  return *made;
}

QSet<QWidget*> liveWidgets() {
  const QWidgetList all = QApplication::allWidgets();
  return QSet<QWidget*>(all.begin(), all.end());
}

// One change of the mark of (book, chapter, verse): the bookmark turned over.
void toggleBookmark(AppController& c, int book, int chapter, int verse) {
  VerseMark mark;
  if (const auto stored = c.userDatabase->findVerseMark(book, chapter, verse)) mark = *stored;
  mark.book = book;
  mark.chapter = chapter;
  mark.verse = verse;
  VerseMarkChange change;
  change.bookmark = !mark.bookmark;
  saveVerseMark(c, copyVerseMarkWith(mark, change));
}

void timeChange(benchmark::State& state, int book, int chapter, int verse) {
  Reader& r = reader();
  double widgets = 0, paints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QSet<QWidget*> before = liveWidgets();
    const int paintsBefore = r.counter.paints;
    state.ResumeTiming();
    toggleBookmark(*r.controller, book, chapter, verse);
    settle(r);
    state.PauseTiming();
    for (QWidget* w : liveWidgets())
      if (!before.contains(w)) ++widgets;
    paints += r.counter.paints - paintsBefore;
    state.ResumeTiming();
  }
  state.counters["widgets"] = widgets / static_cast<double>(state.iterations());
  state.counters["paints"] = paints / static_cast<double>(state.iterations());
}

void BookmarkOfShownVerse(benchmark::State& state) { timeChange(state, 43, 3, 16); }
BENCHMARK(BookmarkOfShownVerse)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void MarkInAnotherChapter(benchmark::State& state) { timeChange(state, 1, 1, 1); }
BENCHMARK(MarkInAnotherChapter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  reader();
  return tarvene::bench::runAgainstTargets({{"BookmarkOfShownVerse", "", 8.0},
                                            {"BookmarkOfShownVerse", "widgets", 0.0, "widgets"},
                                            {"MarkInAnotherChapter", "", 1.0},
                                            {"MarkInAnotherChapter", "widgets", 0.0, "widgets"},
                                            {"MarkInAnotherChapter", "paints", 0.0, "paints"}},
                                           filtered);
}
