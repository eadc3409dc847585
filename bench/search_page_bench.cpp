// The search screen as a user meets it: the real SearchPage over the bundled
// King James Version, offscreen. Each run types a query, presses Enter and
// waits until the result rows are laid out and painted; printed beside the
// SWORD command-line search (diatheke) of the same query in the same run.
//   bench_search_page   (the library: $TARVENE_MODULE_LIBRARY, else the build's)
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "bundled_library.h"
#include "program_look.h"
#include "targets.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "search/ui/search_page.h"
#include "search/ui/search_result_list.h"
#include "sword_search.h"
#include "core/memory_reuse.h"

using namespace tarvene;

namespace {

constexpr double kFrameBudgetMs = 33.0;  // two frames at 60 Hz

// Runs what the event loop has queued, including deletions of replaced views.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// Notes when the result list's viewport has painted rows: the frame a user sees.
class FirstRowsPaint : public QObject {
 public:
  explicit FirstRowsPaint(const QElapsedTimer& timer) : timer_(timer) { qApp->installEventFilter(this); }
  ~FirstRowsPaint() override { qApp->removeEventFilter(this); }
  double paintedMs = -1;
  int rows = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || inside_ || paintedMs >= 0) return false;
    auto* view = qobject_cast<SearchResultView*>(object->parent());
    if (!view || object != view->viewport()) return false;
    // Paint now, inside this paint event, and stop the clock when it is done.
    inside_ = true;
    QCoreApplication::sendEvent(object, event);
    inside_ = false;
    const QModelIndex first = view->indexAt(QPoint(view->viewport()->width() / 2, 12));
    if (first.isValid() && view->model()) {
      paintedMs = timer_.nsecsElapsed() / 1e6;
      rows = static_cast<int>(view->resultModel()->hitCount());
    }
    return true;
  }

 private:
  const QElapsedTimer& timer_;
  bool inside_ = false;
};

struct ScreenRun {
  double ms = -1;
  double typedMs = 0;   // the text in the field and the page rebuilt for it
  double resultMs = 0;  // until the session holds the result
  int rows = 0;         // verses in the result (the list hands the view a screenful at a time)
};

// Typed text to rows on screen: the text goes in as one edit (an input method
// does so; each keystroke would rebuild the start panel the same way), Enter
// starts the search, and the clock stops when the result list has painted
// its first rows.
ScreenRun typeAndShow(SearchPage& page, const QString& query) {
  auto* field = page.findChild<QLineEdit*>(QStringLiteral("search-field"));
  field->clear();
  page.session().onQueryChanged(QString());
  settle();
  QElapsedTimer timer;
  timer.start();
  FirstRowsPaint paint(timer);
  field->setText(query);
  Q_EMIT field->textEdited(query);
  QCoreApplication::processEvents();
  const double typed = timer.nsecsElapsed() / 1e6;
  QTest::keyClick(field, Qt::Key_Return);
  double result = -1;
  while (paint.paintedMs < 0) {
    if (result < 0 && page.session().searched()) result = timer.nsecsElapsed() / 1e6;
    if (timer.elapsed() > 60000) return {};
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (result < 0) result = paint.paintedMs;
  return {paint.paintedMs, typed, result, paint.rows};
}

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    qputenv(var, (home.path() + QLatin1Char('/') + QString::fromLatin1(var)).toUtf8());
  }
  QApplication app(argc, argv);
  // The offscreen platform notes every window it cannot size; that is no news here.
  static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.contains(QLatin1String("propagateSizeHints"))) previous(type, context, message);
  });
  setUiLang(UiLang::en);
  bench::applyProgramLook();

  const bench::BundledLibrary library;
  QTemporaryDir support;
  auto manager = library.managerWith(support.path() + QStringLiteral("/modules"), {"core", "en-kjv"});
  AppController controller;
  controller.settingsStore = SettingsStore::inMemory();
  controller.supportDir = support.path();
  controller.moduleManager = manager;
  attachReader(controller);
  openCoreModule(controller);
  openBibleVersion(controller, QStringLiteral("en-kjv"));
  reloadBookList(controller);
  if (!controller.state<ReaderState>().currentVersion)
    bench::missingData(QStringLiteral("the bundled KJV did not open"));
  std::printf("search screen over the bundled King James Version (%s), offscreen 560x780\n",
              qPrintable(manager->moduleFilePath(library.module(QStringLiteral("en-kjv")).file)));

  SearchPage page(controller);
  page.resize(560, 780);
  page.show();
  settle();
  typeAndShow(page, QStringLiteral("warm up"));

  std::printf("%-24s %10s %9s %9s %9s %6s %12s %8s %8s  %s\n", "search", "screen ms", "worst", "typed", "result",
              "rows", "diatheke ms", "verses", "ratio", "within 33 ms");
  bool ok = true;
  bench::Verdicts verdicts;
  for (const bench::SwordQuery& q : bench::swordQueries()) {
    std::vector<double> runs, typed, results;
    int rows = 0;
    for (int i = 0; i < 15; ++i) {
      const ScreenRun run = typeAndShow(page, q.engine);
      if (run.ms < 0) {
        std::fprintf(stderr, "%s: the rows never appeared\n", q.label);
        return 1;
      }
      runs.push_back(run.ms);
      typed.push_back(run.typedMs);
      results.push_back(run.resultMs);
      rows = run.rows;
    }
    for (auto* v : {&runs, &typed, &results}) std::sort(v->begin(), v->end());
    const double median = runs[runs.size() / 2];
    const double worst = runs.back();
    const bool within = median <= kFrameBudgetMs;
    verdicts.check(std::string(q.label) + " screen (median of 15)", median, kFrameBudgetMs);
    const bench::SwordTiming sword = bench::timeSword(q);
    if (sword.ms < 0) {
      ok = false;
      std::printf("%-24s %10.2f %9.2f %9.2f %9.2f %6d %12s\n", q.label, median, worst, typed[typed.size() / 2],
                  results[results.size() / 2], rows, "failed");
      continue;
    }
    std::printf("%-24s %10.2f %9.2f %9.2f %9.2f %6d %12.1f %8d %7.0fx  %s\n", q.label, median, worst,
                typed[typed.size() / 2], results[results.size() / 2], rows, sword.ms, sword.count,
                sword.ms / std::max(median, 0.001), within ? "yes" : "NO");
  }
  std::printf(
      "screen: typed text to rows painted (median of 15); typed: the field and page rebuilt for the text;\n"
      "result: Enter to the result in the session\n");
  if (!ok) verdicts.fail("diatheke did not answer: scripts/setup.sh installs it with the SWORD King James Version");
  return verdicts.exitCode();
}
