// Times the chapter word extraction on the bundled King James Version with
// the English word help and the learning bank the build lays out: Psalm 119
// (the longest chapter) extracted within a frame (16 ms) once the word help's
// lookups are warm, its first extraction printed apart; and the installed
// Bible choices, read by opening every Bible file after a module change and
// from the list kept since then (at most 0.05 ms). Stops with a non-zero exit
// when the library or the bank is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/memory_reuse.h"
#include "core/settings_store.h"
#include "learning_ui/chapter_word_extraction.h"
#include "original/english_word_help.h"
#include "reader/data/bible_choices.h"
#include "reader/data/bible_version.h"
#include "program_look.h"
#include "targets.h"

namespace {

using namespace tarvene;

bool failed = false;

struct WordsLibrary {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  WordBankIndex index;
  std::vector<VerseRow> psalm;
};

QString bankFolder() {
  return qEnvironmentVariable("TARVENE_LEARNING_ASSETS", QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/assets/learning"));
}

WordsLibrary& wordsLibrary() {
  static WordsLibrary* lib = [] {
    static const bench::BundledLibrary source;
    auto* l = new WordsLibrary;
    l->manager = std::make_shared<ModuleManager>(QUrl::fromLocalFile(source.dir() + QLatin1Char('/')), nullptr,
                                                 l->dir.filePath(QStringLiteral("modules")), QByteArray());
    l->manager->loadInstalledModulesNow();
    source.install(*l->manager, {"core", "en-kjv", "en-web", "es-rv1909", "wordhelp-en"});
    l->controller->settingsStore = SettingsStore::inMemory();
    l->controller->moduleManager = l->manager;
    if (!QFileInfo::exists(bankFolder() + QStringLiteral("/daily_bank.json")))
      bench::missingData(QStringLiteral("no learning bank in %1: build the target learning-assets").arg(bankFolder()));
    l->index = loadWordBankIndex(bankFolder());
    const auto kjv = BibleVersion::open(l->manager->moduleFilePath(*l->manager->installedRecord("en-kjv")));
    l->psalm = kjv->readChapterVerses(19, 119);
    return l;
  }();
  return *lib;
}

size_t extractPsalm(WordsLibrary& lib) {
  return extractChapterWords(lib.index, lib.psalm, QStringLiteral("en"), nullptr, openEnglishWordHelp(*lib.controller))
      .size();
}

void ExtractPsalm119(benchmark::State& state) {
  WordsLibrary& lib = wordsLibrary();
  size_t words = 0;
  for (auto _ : state) words = extractPsalm(lib);
  if (words == 0) {
    failed = true;
    state.SkipWithError("no word of Psalm 119 found in the bank");
  }
  state.SetLabel(std::to_string(lib.psalm.size()) + " verses, " + std::to_string(words) + " words");
}
BENCHMARK(ExtractPsalm119)->Unit(benchmark::kMillisecond);

// What every call cost before the list was kept: every installed Bible opened and closed.
void BibleChoicesAfterAModuleChange(benchmark::State& state) {
  WordsLibrary& lib = wordsLibrary();
  for (auto _ : state) {
    lib.controller->notifyModuleChanged(QStringLiteral("en-web"));
    if (installedBibleChoices(*lib.controller).size() != 3) {
      failed = true;
      state.SkipWithError("not three Bibles");
      return;
    }
  }
}
BENCHMARK(BibleChoicesAfterAModuleChange)->Unit(benchmark::kMillisecond);

void BibleChoicesKept(benchmark::State& state) {
  WordsLibrary& lib = wordsLibrary();
  installedBibleChoices(*lib.controller);
  for (auto _ : state) benchmark::DoNotOptimize(installedBibleChoices(*lib.controller));
}
BENCHMARK(BibleChoicesKept)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  WordsLibrary& lib = wordsLibrary();
  // The first extraction, apart: every word of the psalm looked up in the word help.
  QElapsedTimer wall;
  wall.start();
  const double cpu = tarvene::bench::threadCpuMs();
  const size_t words = extractPsalm(lib);
  std::printf("first extraction of Psalm 119 (%zu words): %.1f ms wall, %.1f ms processor time\n", words,
              double(wall.nsecsElapsed()) / 1e6, tarvene::bench::threadCpuMs() - cpu);
  std::fflush(stdout);
  const int code = tarvene::bench::runAgainstTargets(
      {{"ExtractPsalm119", "", 16}, {"BibleChoicesKept", "", 0.05}}, filtered);
  return failed ? 1 : code;
}
