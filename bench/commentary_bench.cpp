// Times the commentary pane on the longest chapter, Psalm 119, in Matthew
// Henry's commentary and in the Treasury of David (which has notes on nearly
// each of its 176 verses): the chapter read, the pane built, laid out and its
// first screen painted, as the reader's "주석" opens it; the pane opened at
// the last verse; and the scroll bar of an open pane pulled to the end. Each is
// meant to stay within one frame (16 ms): the list builds only the rows it
// shows. Stops with a non-zero exit when the library is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "bundled_library.h"
#include "program_look.h"
#include "targets.h"
#include "core/app_controller.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "study/ui/commentary_entry_list.h"
#include "study/ui/commentary_pane.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

bool failed = false;

const bench::BundledLibrary& library() {
  static const bench::BundledLibrary lib;
  return lib;
}

struct Library {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
};

Library& bundled() {
  static Library* lib = [] {
    auto* l = new Library;
    const auto& source = library();
    l->manager = source.managerWith(l->dir.filePath(QStringLiteral("modules")),
                                    {"core", "commentary-mhcc", "commentary-tdavid"});
    l->controller->settingsStore = SettingsStore::inMemory();
    l->controller->moduleManager = l->manager;
    openCoreModule(*l->controller);
    auto& reader = l->controller->state<ReaderState>();
    reader.book = 19;
    reader.chapter = 119;
    return l;
  }();
  return *lib;
}

// Whether the pane's viewport shows a note on the verse.
bool showsVerse(const CommentaryPane& pane, int verse) {
  if (!pane.list()) return false;
  for (const int e : pane.list()->shownEntries()) {
    const CommentaryEntry& entry = pane.list()->entries()[e];
    if (entry.verse <= verse && verse <= entry.verseEnd.value_or(entry.verse)) return true;
  }
  return false;
}

void paneOnPsalm119(benchmark::State& state, const char* commentary, size_t atLeast) {
  Library& lib = bundled();
  lib.controller->settings().setString(QStringLiteral("commentary"), QString::fromLatin1(commentary));
  for (auto _ : state) {
    CommentaryPane pane(lib.controller);
    pane.resize(820, 900);
    pane.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    pane.layout()->activate();
    const QPixmap shot = pane.grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    state.PauseTiming();
    if (!pane.module() || pane.module()->id() != QLatin1String(commentary) || pane.entries().size() < atLeast ||
        !pane.list() || pane.list()->shownEntries().empty() || pane.list()->shownEntries().front() != 0) {
      failed = true;
      state.SkipWithError("the pane does not show the chapter's notes");
      return;
    }
    state.counters["notes"] = static_cast<double>(pane.entries().size());
    state.ResumeTiming();
  }
}

void MatthewHenryOnPsalm119(benchmark::State& state) { paneOnPsalm119(state, "commentary-mhcc", 10); }
BENCHMARK(MatthewHenryOnPsalm119)->Unit(benchmark::kMillisecond);

void TreasuryOfDavidOnPsalm119(benchmark::State& state) { paneOnPsalm119(state, "commentary-tdavid", 176); }
BENCHMARK(TreasuryOfDavidOnPsalm119)->Unit(benchmark::kMillisecond);

// The pane opened at the chapter's last verse (the study pane's "장 전체" on
// verse 176): the rows above it are never built, the jump lands at once.
void TreasuryOfDavidAtVerse176(benchmark::State& state) {
  Library& lib = bundled();
  lib.controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-tdavid"));
  for (auto _ : state) {
    CommentaryPane pane(lib.controller, 176);
    pane.resize(820, 900);
    pane.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    pane.layout()->activate();
    const QPixmap shot = pane.grab();
    benchmark::DoNotOptimize(shot.cacheKey());
    state.PauseTiming();
    if (!showsVerse(pane, 176)) {
      failed = true;
      state.SkipWithError("the pane does not show the notes on verse 176");
      return;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(TreasuryOfDavidAtVerse176)->Unit(benchmark::kMillisecond);

// The scroll bar of an open pane dragged to the end at once: the end built,
// measured and painted.
void TreasuryOfDavidScrolledToTheEnd(benchmark::State& state) {
  Library& lib = bundled();
  lib.controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-tdavid"));
  for (auto _ : state) {
    state.PauseTiming();
    auto pane = std::make_unique<CommentaryPane>(lib.controller);
    pane->resize(820, 900);
    pane->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    pane->layout()->activate();
    CommentaryEntryList* list = pane->list();
    if (!list) {
      failed = true;
      state.SkipWithError("the pane shows no notes");
      return;
    }
    state.ResumeTiming();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    benchmark::DoNotOptimize(pane->grab().cacheKey());
    state.PauseTiming();
    const auto shown = list->shownEntries();
    if (shown.empty() || shown.back() + 1 != static_cast<int>(list->entries().size())) {
      failed = true;
      state.SkipWithError("the end of the list does not show the last note");
      return;
    }
    pane.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(TreasuryOfDavidScrolledToTheEnd)->Unit(benchmark::kMillisecond);

// Every note of the chapter laid out, for the record (the user scrolls on meanwhile).
void WholeTreasuryOfDavidOnPsalm119(benchmark::State& state) {
  Library& lib = bundled();
  lib.controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-tdavid"));
  for (auto _ : state) {
    CommentaryPane pane(lib.controller);
    pane.resize(820, 900);
    pane.show();
    pane.layOutAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    pane.layout()->activate();
    benchmark::DoNotOptimize(pane.grab().cacheKey());
  }
}
BENCHMARK(WholeTreasuryOfDavidOnPsalm119)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("commentary pane benchmarks on the bundled module library at %s\n", qPrintable(library().dir()));
  std::fflush(stdout);
  bundled();
  const int code = tarvene::bench::runAgainstTargets(
      {{"MatthewHenryOnPsalm119", "", 16}, {"TreasuryOfDavidOnPsalm119", "", 16},
       {"TreasuryOfDavidAtVerse176", "", 16}, {"TreasuryOfDavidScrolledToTheEnd", "", 16},
       {"WholeTreasuryOfDavidOnPsalm119", "", 2000}},
      filtered);
  return failed ? 1 : code;
}
