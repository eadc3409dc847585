// Times what the verse word sheet and the study pane's word buttons read each
// time they are built: the words of a verse from the bundled Hebrew Bible, the
// lexicon entry of every word, its short meaning and its decoded morphology.
// Genesis 1:1 and the longest verse (Esther 8:9, 43 words) are each held to 2 ms.
//   bench_original_words [benchmark options]
// Exits non-zero when the library lacks the modules, and in a release build
// when a verse takes longer than its target.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"
#include "original_ui/verse_words.h"
#include "program_look.h"
#include "targets.h"
#include "core/memory_reuse.h"

namespace {

std::shared_ptr<tarvene::AppController> gController;

struct Place {
  const char* name;
  int book, chapter, verse;
  size_t words;
};
constexpr Place kPlaces[] = {{"Gen1:1", 1, 1, 1, 7}, {"Esth8:9", 17, 8, 9, 43}};

void VerseWordSheetData(benchmark::State& state) {
  const Place& p = kPlaces[state.range(0)];
  state.SetLabel(p.name);
  size_t glossed = 0, rows = 0;
  for (auto _ : state) {
    const tarvene::VerseWords words = tarvene::loadVerseWordSheet(*gController, p.book, p.chapter, p.verse);
    rows = words.rows.size();
    glossed = 0;
    for (const auto& row : words.rows) glossed += row.gloss.isEmpty() ? 0 : 1;
    benchmark::DoNotOptimize(words.rows.data());
  }
  if (rows != p.words) state.SkipWithError("the verse does not have its words");
  if (glossed * 10 < rows * 9) state.SkipWithError("fewer than nine words in ten have a meaning");
  state.counters["words"] = double(rows);
}
BENCHMARK(VerseWordSheetData)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  QNetworkAccessManager http;
  auto manager = std::make_shared<tarvene::ModuleManager>(QUrl(QStringLiteral("http://127.0.0.1:9/")), &http,
                                                          dir.path() + QStringLiteral("/modules"));
  manager->loadInstalledModulesNow();
  tarvene::bench::BundledLibrary library;
  library.install(*manager, {"hbo-oshb", "lexicon-strongs"});
  gController = std::make_shared<tarvene::AppController>();
  gController->settingsStore = tarvene::SettingsStore::inMemory();
  gController->moduleManager = manager;
  // The first build opens the Bible and the lexicon; the figures are of every build after it.
  tarvene::loadVerseWordSheet(*gController, 1, 1, 1);
  const int code = tarvene::bench::runAgainstTargets(
      {{"VerseWordSheetData/0", "", 2.0}, {"VerseWordSheetData/1", "", 2.0}}, filtered);
  gController.reset();
  return code;
}
