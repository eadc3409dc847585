#pragma once
// The SWORD command-line search (diatheke, with the sword-text-kjv module
// scripts/setup.sh installs) over the queries the search benchmarks time.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace tarvene::bench {

struct SwordQuery {
  const char* label;
  QString engine;     // as typed into the search field
  QString swordType;  // diatheke -s
  QString swordKey;   // diatheke -k
};

inline const std::vector<SwordQuery>& swordQueries() {
  static const std::vector<SwordQuery> queries = {
      {"word love", QStringLiteral("love"), QStringLiteral("multiword"), QStringLiteral("love")},
      {"word Jerusalem", QStringLiteral("Jerusalem"), QStringLiteral("multiword"), QStringLiteral("Jerusalem")},
      {"word the", QStringLiteral("the"), QStringLiteral("multiword"), QStringLiteral("the")},
      {"two words faith hope", QStringLiteral("faith hope"), QStringLiteral("multiword"), QStringLiteral("faith hope")},
      {"phrase only begotten", QStringLiteral("\"only begotten\""), QStringLiteral("phrase"),
       QStringLiteral("only begotten")},
  };
  return queries;
}

struct SwordTiming {
  double ms = -1;
  int count = -1;
};

// One run of diatheke; ms < 0 when it could not run or found nothing countable.
inline SwordTiming timeSword(const SwordQuery& q) {
  const QString module = qEnvironmentVariable("TARVENE_SWORD_KJV", QStringLiteral("engKJV2006eb"));
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(QStringLiteral("diatheke"),
                {QStringLiteral("-b"), module, QStringLiteral("-s"), q.swordType, QStringLiteral("-k"), q.swordKey});
  if (!process.waitForStarted(5000) || !process.waitForFinished(600000) || process.exitCode() != 0) return {};
  const double ms = timer.nsecsElapsed() / 1e6;
  static const QRegularExpression total(QStringLiteral("(\\d+) matches total"));
  const auto m = total.match(QString::fromUtf8(process.readAllStandardOutput()));
  if (!m.hasMatch()) return {};
  return {ms, m.captured(1).toInt()};
}

}  // namespace tarvene::bench
