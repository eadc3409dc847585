// The module readers' peak memory over hostile files, as a multiple of the
// file: each case takes a real module of the bundled library, swells one table
// the way a crafted file would (one topic of a million lines, a value
// of tens of megabytes, chapters of small compressed bodies that inflate to
// megabytes each, a dictionary of one headword, a word list of a million
// words, a map of endless points, a category of many articles) and reads it
// as the screens do. Each read runs in a child process of its own, so memory a
// case freed never serves the next; the peak is the child's resident
// high-water mark, reset before the read (Linux).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "atlas/facts_module.h"
#include "bundled_library.h"
#include "core/db/compact_columns.h"
#include "core/db/sqlite.h"
#include "original/chinese_word_help.h"
#include "original/dictionary_module.h"
#include "search/topical_index.h"
#include "study/article_library.h"
#include "study/commentary_module.h"
#include "targets.h"

using namespace tarvene;

namespace {

qint64 statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// What reading costs above what the process held before, in bytes; -1 when
// the child could not tell. A refusal is an answer too: what it cost counts.
double childPeakBytes(const std::function<void()>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
      clear.write("5");
      clear.close();
    }
    const qint64 before = statusKb("VmRSS:");
    try {
      work();
    } catch (const std::exception&) {
    }
    const qint64 peak = statusKb("VmHWM:");
    const double grown = before < 0 || peak < 0 ? -1.0 : double(peak - before) * 1024.0;
    (void)!write(pipeFds[1], &grown, sizeof grown);
    _exit(0);
  }
  close(pipeFds[1]);
  double grown = -1;
  if (pid < 0 || read(pipeFds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  close(pipeFds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return grown;
}

const bench::BundledLibrary& library() {
  static const bench::BundledLibrary lib;
  return lib;
}

// The module copied and swollen by `swell` (SQL on the copy), then read by `read`.
void peakOf(benchmark::State& state, const char* moduleId, const std::function<void(db::Database&)>& swell,
            const std::function<void(const QString&)>& read) {
  QTemporaryDir dir;
  const QString path = library().unpackTo(QString::fromLatin1(moduleId), dir.filePath(QStringLiteral("m.sqlite")));
  {
    auto db = db::Database::open(path, db::OpenMode::ReadWrite);
    db.exec("PRAGMA journal_mode=OFF");
    db.exec("BEGIN");
    swell(db);
    db.exec("COMMIT");
  }
  const double size = double(QFile(path).size());
  double ratio = 0;
  for (auto _ : state) {
    const double grown = childPeakBytes([&] { read(path); });
    if (grown < 0) {
      state.SkipWithError("the child could not measure (no /proc/self/status?)");
      return;
    }
    ratio = grown / size;
  }
  state.counters["file_mb"] = size / 1e6;
  state.counters["peak_per_file_byte"] = ratio;
}

// Rows made by a recursive count from 1 to n, as "x" in `select`.
std::string counted(int n, const std::string& insert) {
  return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(n) + ") " +
         insert;
}

void BM_TopicOfManyLines(benchmark::State& state) {
  peakOf(
      state, "topics-nave",
      [](db::Database& db) {
        db.exec(counted(1000000, "INSERT INTO lines (topic, depth, text, rank) SELECT 1, 0, 'a line', x FROM c"));
      },
      [](const QString& path) { benchmark::DoNotOptimize(topicLines(*TopicalIndex::open(path), 1).size()); });
}
BENCHMARK(BM_TopicOfManyLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TopicLineOfHugeText(benchmark::State& state) {
  peakOf(
      state, "topics-nave",
      [](db::Database& db) {
        db.exec("INSERT INTO lines (topic, depth, text, rank) VALUES (1, 0, printf('%.40000000c', 'a'), -1)");
      },
      [](const QString& path) { benchmark::DoNotOptimize(topicLines(*TopicalIndex::open(path), 1).size()); });
}
BENCHMARK(BM_TopicLineOfHugeText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TopicSeeLists(benchmark::State& state) {
  peakOf(
      state, "topics-nave",
      [](db::Database& db) {
        db.exec(counted(20, "INSERT INTO lines (topic, depth, text, see, rank) SELECT 1, 0, 'see', "
                            "'[' || replace(printf('%.999999c', 'x'), 'x', '1,') || '1]', -x FROM c"));
      },
      [](const QString& path) { benchmark::DoNotOptimize(topicLines(*TopicalIndex::open(path), 1).size()); });
}
BENCHMARK(BM_TopicSeeLists)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CommentaryBombs(benchmark::State& state) {
  peakOf(
      state, "commentary-tdavid",
      [](db::Database& db) {
        auto st = db.prepare("SELECT bytes FROM body_dictionary LIMIT 1");
        st.step();
        db::TextCodec codec(st.blob(0));
        // Each body inflates to 15 MB from a few kilobytes.
        const QByteArray bomb = codec.compress(QString(15 * 1000 * 1000, QLatin1Char('a')), 1);
        auto insert = db.prepare("INSERT INTO entries (book, chapter, verse, subject, body) VALUES (43, 3, ?, 's', ?)");
        for (int i = 0; i < 24; ++i) {
          insert.reset();
          insert.bindAll(i, bomb);
          insert.run();
        }
      },
      [](const QString& path) {
        benchmark::DoNotOptimize(commentaryEntriesForChapter(*openCommentaryModule(path), 43, 3).size());
      });
}
BENCHMARK(BM_CommentaryBombs)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DictionaryOfOneHeadword(benchmark::State& state) {
  peakOf(
      state, "dict-bdb",
      [](db::Database& db) {
        db.exec(counted(300000, "INSERT INTO entries (headword, body, fold) SELECT 'love', printf('%.100c', 'b'), 'love' FROM c"));
      },
      [](const QString& path) {
        DictionaryModule module(path);
        benchmark::DoNotOptimize(findDictionaryHeadword(module, QStringLiteral("love")).size());
      });
}
BENCHMARK(BM_DictionaryOfOneHeadword)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChineseWordList(benchmark::State& state) {
  peakOf(
      state, "wordhelp-zh",
      [](db::Database& db) {
        db.exec(counted(2000000, "INSERT INTO words (word, simp, trad, pinyin, defs) SELECT printf('w%d', x), '', '', '', '' FROM c"));
      },
      [](const QString& path) { benchmark::DoNotOptimize(ChineseWordHelp::open(path).get()); });
}
BENCHMARK(BM_ChineseWordList)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MapOfEndlessPoints(benchmark::State& state) {
  peakOf(
      state, "facts-strongs",
      [](db::Database& db) {
        db.exec(counted(40, "INSERT INTO geo (kind, points) SELECT 'line', "
                            "'[' || replace(printf('%.150000c', 'x'), 'x', '[1,2],') || '[1,2]]' FROM c"));
      },
      [](const QString& path) { benchmark::DoNotOptimize(mapShapes(*FactsModule::open(path)).value.size()); });
}
BENCHMARK(BM_MapOfEndlessPoints)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CategoryOfManyArticles(benchmark::State& state) {
  peakOf(
      state, "library-mhcc-introductions",
      [](db::Database& db) {
        db.exec(counted(300000, "INSERT INTO articles (category, title, date, url, summary, body) "
                                "SELECT 1, 't', '2000-01-01', 'u', 's', 'b' FROM c"));
      },
      [](const QString& path) {
        auto library = ArticleLibrary::open(path);
        benchmark::DoNotOptimize(libraryCategories(*library).size());
        benchmark::DoNotOptimize(articlesInCategory(*library, 1).size());
      });
}
BENCHMARK(BM_CategoryOfManyArticles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  (void)library();  // stops here when the library is missing
  const bool filtered = bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  // A reader may hold at most three times the file it reads, whatever the file holds.
  return bench::runAgainstTargets({{"BM_", "peak_per_file_byte", 3, "x"}}, filtered);
}
