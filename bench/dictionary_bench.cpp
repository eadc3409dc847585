// Times the dictionary screen's search as it runs on every keystroke: the
// headwords that begin with the text and, when none does, the explanations
// that hold it, over Brown-Driver-Briggs and Abbott-Smith as the build bundles
// them. Each typed text, marked or without its marks, is held to 5 ms.
//   bench_dictionary [benchmark options]
// Exits non-zero when the library lacks the dictionaries, when a text finds
// nothing it should, and in a release build when a keystroke takes longer.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

#include "bundled_library.h"
#include "original/dictionary_module.h"
#include "targets.h"
#include "core/memory_reuse.h"

namespace {

std::map<std::string, std::unique_ptr<tarvene::DictionaryModule>> gModules;

struct Keystroke {
  const char* module;
  const char* text;
};
// Words as they are typed, a letter at a time, with and without their marks,
// and texts that are no headword (the explanations answer).
const Keystroke kKeystrokes[] = {
    {"dict-bdb", "א"},          {"dict-bdb", "אָ"},         {"dict-bdb", "אָב"},     {"dict-bdb", "אב"},
    {"dict-bdb", "ברא"},        {"dict-bdb", "c"},          {"dict-bdb", "create"},  {"dict-bdb", "shepherd"},
    {"dict-abbott-smith", "α"}, {"dict-abbott-smith", "ἀγ"}, {"dict-abbott-smith", "ἀγάπη"},
    {"dict-abbott-smith", "αγαπη"}, {"dict-abbott-smith", "λογ"}, {"dict-abbott-smith", "A"},
    {"dict-abbott-smith", "Aaron"}, {"dict-abbott-smith", "love"}};

void DictionaryKeystroke(benchmark::State& state) {
  const Keystroke& k = kKeystrokes[state.range(0)];
  const QString text = QString::fromUtf8(k.text);
  state.SetLabel(std::string(k.module) + " " + k.text);
  tarvene::DictionaryModule& module = *gModules.at(k.module);
  size_t found = 0;
  for (auto _ : state) {
    auto results = tarvene::searchDictionaryHeadwords(module, text);
    if (results.empty()) results = tarvene::searchDictionaryBodies(module, text);
    found = results.size();
    benchmark::DoNotOptimize(results.data());
  }
  if (found == 0) state.SkipWithError("the text finds nothing");
  state.counters["found"] = double(found);
}
BENCHMARK(DictionaryKeystroke)->DenseRange(0, int(std::size(kKeystrokes)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  QCoreApplication app(argc, argv);
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  QNetworkAccessManager http;
  auto manager = std::make_shared<tarvene::ModuleManager>(QUrl(QStringLiteral("http://127.0.0.1:9/")), &http,
                                                          dir.path() + QStringLiteral("/modules"));
  manager->loadInstalledModulesNow();
  tarvene::bench::BundledLibrary library;
  library.install(*manager, {"dict-bdb", "dict-abbott-smith"});
  for (const char* id : {"dict-bdb", "dict-abbott-smith"}) {
    const tarvene::InstalledModule* record = manager->installedRecord(QString::fromLatin1(id));
    if (!record) tarvene::bench::missingData(QStringLiteral("%1 is not in the library").arg(QLatin1String(id)));
    gModules[id] = std::make_unique<tarvene::DictionaryModule>(manager->moduleFilePath(*record));
    if (!gModules[id]->hasFolded()) tarvene::bench::missingData(QStringLiteral("%1 has no folded headwords").arg(id));
  }
  const int code = tarvene::bench::runAgainstTargets({{"DictionaryKeystroke/", "", 5.0}}, filtered);
  gModules.clear();
  return code;
}
