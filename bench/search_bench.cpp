// Word and phrase searches over the bundled King James Version: this engine
// against the SWORD command-line search over the same text, in one run.
//   bench_search [module-library-dir]
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "core/db/sqlite.h"
#include "search/verse_search.h"

using namespace tarvene;

namespace {

QString findKingJames(const QString& library, const QString& tempDir) {
  QDirIterator it(library, {QStringLiteral("kjv.sqlite"), QStringLiteral("kjv.sqlite.gz")}, QDir::Files,
                  QDirIterator::Subdirectories);
  if (!it.hasNext()) return {};
  const QString file = it.next();
  if (!file.endsWith(QLatin1String(".gz"))) return file;
  QProcess gzip;
  const QString plain = tempDir + QStringLiteral("/kjv.sqlite");
  gzip.setStandardOutputFile(plain);
  gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), file});
  return gzip.waitForFinished(120000) && gzip.exitCode() == 0 ? plain : QString();
}

struct Timing {
  double ms = -1;
  int count = -1;
};

Timing timeEngine(const SearchBible& bible, const QString& query) {
  std::vector<double> runs;
  int count = 0;
  for (int i = 0; i < 15; ++i) {
    QElapsedTimer timer;
    timer.start();
    count = static_cast<int>(searchVerseText(bible, query, 1, 66, 1000000).size());
    runs.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::sort(runs.begin(), runs.end());
  return {runs[runs.size() / 2], count};
}

Timing timeSword(const QString& module, const QString& type, const QString& key) {
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(QStringLiteral("diatheke"), {QStringLiteral("-b"), module, QStringLiteral("-s"), type,
                                             QStringLiteral("-k"), key});
  if (!process.waitForStarted(5000) || !process.waitForFinished(600000)) return {};
  const double ms = timer.nsecsElapsed() / 1e6;
  static const QRegularExpression total(QStringLiteral("(\\d+) matches total"));
  const auto m = total.match(QString::fromUtf8(process.readAllStandardOutput()));
  return {ms, m.hasMatch() ? m.captured(1).toInt() : -1};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString library = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/module-library");
  QTemporaryDir temp;
  const QString path = findKingJames(library, temp.path());
  if (path.isEmpty()) {
    std::printf("no King James Version module under %s: build the module library first\n", qPrintable(library));
    return 0;
  }
  auto database = db::Database::open(path, db::OpenMode::Untrusted);
  const SearchBible bible{&database, QStringLiteral("en"), false, false};
  const QString swordModule = qEnvironmentVariable("TARVENE_SWORD_KJV", QStringLiteral("engKJV2006eb"));

  struct Query {
    const char* label;
    QString engine;
    QString swordType;
    QString swordKey;
  };
  const Query queries[] = {
      {"word love", QStringLiteral("love"), QStringLiteral("multiword"), QStringLiteral("love")},
      {"word Jerusalem", QStringLiteral("Jerusalem"), QStringLiteral("multiword"), QStringLiteral("Jerusalem")},
      {"two words faith hope", QStringLiteral("faith hope"), QStringLiteral("multiword"), QStringLiteral("faith hope")},
      {"phrase only begotten", QStringLiteral("\"only begotten\""), QStringLiteral("phrase"),
       QStringLiteral("only begotten")},
  };
  std::printf("%-24s %12s %8s %12s %8s %10s\n", "search", "engine ms", "verses", "sword ms", "verses", "ratio");
  for (const Query& q : queries) {
    const Timing engine = timeEngine(bible, q.engine);
    const Timing sword = timeSword(swordModule, q.swordType, q.swordKey);
    // SWORD's multiword search matches inside words ("beloved"); the engine
    // matches word beginnings, so the counts differ a little by design.
    if (sword.ms < 0) {
      std::printf("%-24s %12.2f %8d %12s %8s %10s\n", q.label, engine.ms, engine.count, "n/a", "-", "-");
    } else {
      std::printf("%-24s %12.2f %8d %12.1f %8d %9.0fx\n", q.label, engine.ms, engine.count, sword.ms, sword.count,
                  sword.ms / std::max(engine.ms, 0.001));
    }
  }
  return 0;
}
