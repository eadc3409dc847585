// Times the topical index on the bundled Nave's index: the topics of single
// verses (the verse sheet and the study pane ask at every verse) and the topic
// search (the index screen asks at every keystroke). The module is found
// through the module library's catalogue and unpacked to a temporary file.
//   bench_topics [module-library-dir] [benchmark options]
// Exits non-zero when the module is missing, and in a release build when a
// lookup takes more than 5 ms on average.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "search/topical_index.h"
#include "targets.h"
#include "core/memory_reuse.h"

namespace {

std::shared_ptr<tarvene::TopicalIndex> gIndex;

QString unpackTopics(const QString& library, const QString& tempDir) {
  QFile manifestFile(library + QStringLiteral("/manifest.json"));
  if (!manifestFile.open(QIODevice::ReadOnly)) return {};
  const auto manifest = nlohmann::json::parse(manifestFile.readAll().toStdString(), nullptr, false);
  if (!manifest.is_object() || !manifest.contains("modules")) return {};
  for (const auto& m : manifest["modules"]) {
    if (m.value("type", "") != "topics") continue;
    const QString gz = library + QLatin1Char('/') + QString::fromStdString(m.value("file", "")) + QStringLiteral(".gz");
    const QString plain = tempDir + QStringLiteral("/topics.sqlite");
    gzFile in = gzopen(QFile::encodeName(gz).constData(), "rb");
    if (!in) return {};
    QFile out(plain);
    if (!out.open(QIODevice::WriteOnly)) {
      gzclose(in);
      return {};
    }
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) out.write(buffer, n);
    gzclose(in);
    return n == 0 ? plain : QString();
  }
  return {};
}

struct Place {
  int book, chapter, verse;
};

// A verse with many topics, a psalm, a whole-chapter-heavy place and a quiet one.
constexpr Place kPlaces[] = {{43, 3, 16}, {19, 23, 1}, {45, 8, 28}, {1, 1, 1}, {40, 5, 3}, {13, 4, 10}};

void TopicsOfVerse(benchmark::State& state) {
  const Place p = kPlaces[state.range(0)];
  size_t hits = 0;
  for (auto _ : state) {
    const auto found = tarvene::topicsOfVerse(*gIndex, p.book, p.chapter, p.verse);
    hits = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(TopicsOfVerse)->DenseRange(0, std::size(kPlaces) - 1)->Unit(benchmark::kMillisecond);

const char* const kQueries[] = {"", "prayer", "faith", "p", "JESUS, THE CHRIST", "no such topic"};

void SearchTopics(benchmark::State& state) {
  const QString query = QString::fromUtf8(kQueries[state.range(0)]);
  const int limit = query.isEmpty() ? 100 : 200;  // as the index screen asks
  size_t found = 0;
  for (auto _ : state) {
    const auto topics = tarvene::searchTopics(*gIndex, query, limit);
    found = topics.size();
    benchmark::DoNotOptimize(topics.data());
  }
  state.counters["topics"] = static_cast<double>(found);
}
BENCHMARK(SearchTopics)->DenseRange(0, std::size(kQueries) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  QCoreApplication app(argc, argv);
  QString library = QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/module-library");
  if (argc > 1 && argv[1][0] != '-') {
    library = QString::fromLocal8Bit(argv[1]);
    --argc;
    ++argv;
  }
  QTemporaryDir temp;
  const QString path = unpackTopics(library, temp.path());
  if (path.isEmpty()) {
    std::fprintf(stderr, "no topical index in the catalogue of %s: build the module library first\n",
                 qPrintable(library));
    return 2;
  }
  gIndex = tarvene::TopicalIndex::open(path);
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  return tarvene::bench::runAgainstTargets({{"TopicsOfVerse", "", 5}, {"SearchTopics", "", 5}}, filtered);
}
