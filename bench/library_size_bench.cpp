// The installed size of the bundled modules that have a SWORD module of the
// same text (Bibles, commentaries, Nave's topics, Strong's dictionaries),
// beside the SWORD modules installed from Debian (scripts/setup.sh), read from
// their .conf files' DataPath. Installed means unpacked, as the program keeps
// them in the user's module folder.
//   bench_library_size   (the library: $TARVENE_MODULE_LIBRARY, else the build's;
//                         SWORD: $SWORD_PATH, else /usr/share/sword)
// Target: the modules together at most twice the SWORD modules.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>
#include <vector>

#include "bundled_library.h"
#include "targets.h"

using namespace tarvene;

namespace {

// The SWORD module's files: the DataPath folder, or the folder of a path prefix ("…/nave/nave").
qint64 swordModuleBytes(const QString& root, const QString& name) {
  // Packages name the file as the module, or in lower case.
  QFile conf(root + QStringLiteral("/mods.d/") + name + QStringLiteral(".conf"));
  if (!conf.exists()) conf.setFileName(root + QStringLiteral("/mods.d/") + name.toLower() + QStringLiteral(".conf"));
  if (!conf.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
  QString dataPath;
  while (!conf.atEnd()) {
    const QString line = QString::fromUtf8(conf.readLine()).trimmed();
    if (line.startsWith(QLatin1String("DataPath="))) dataPath = line.mid(9);
  }
  if (dataPath.isEmpty()) return -1;
  QString dir = root + QLatin1Char('/') + dataPath;
  if (!dir.endsWith(QLatin1Char('/'))) dir = QFileInfo(dir).path();
  qint64 bytes = 0;
  const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files);
  for (const QFileInfo& f : files) bytes += f.size();
  return files.isEmpty() ? -1 : bytes;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bench::BundledLibrary library;
  const QString sword = qEnvironmentVariable("SWORD_PATH", QStringLiteral("/usr/share/sword"));
  const std::vector<std::pair<const char*, std::vector<const char*>>> pairs = {
      {"en-kjv", {"engKJV2006eb"}},
      {"en-web", {"engWEB2015eb"}},
      {"es-rv1909", {"spaRV1909eb"}},
      {"commentary-mhcc", {"MHCC"}},
      {"commentary-tdavid", {"TDavid"}},
      {"topics-nave", {"Nave"}},
      {"lexicon-strongs", {"StrongsGreek", "StrongsHebrew"}},
  };
  bench::Verdicts verdicts;
  QTemporaryDir temp;
  qint64 ours = 0, theirs = 0;
  std::printf("%-20s %12s %12s %8s  %s\n", "module", "installed", "SWORD", "ratio", "SWORD modules");
  for (const auto& [id, swordNames] : pairs) {
    const QString path = library.unpack(QString::fromLatin1(id), temp.path());
    const qint64 installed = QFileInfo(path).size();
    QFile::remove(path);
    qint64 swordBytes = 0;
    QStringList names;
    for (const char* name : swordNames) {
      const qint64 b = swordModuleBytes(sword, QString::fromLatin1(name));
      if (b < 0) {
        verdicts.fail(std::string("no SWORD module ") + name + " in " + sword.toStdString() +
                      " (scripts/setup.sh installs it)");
        return verdicts.exitCode();
      }
      swordBytes += b;
      names << QString::fromLatin1(name);
    }
    std::printf("%-20s %12lld %12lld %7.2fx  %s\n", id, static_cast<long long>(installed),
                static_cast<long long>(swordBytes), double(installed) / double(swordBytes),
                qPrintable(names.join(QStringLiteral(", "))));
    ours += installed;
    theirs += swordBytes;
  }
  std::printf("%-20s %12lld %12lld %7.2fx\n", "together", static_cast<long long>(ours),
              static_cast<long long>(theirs), double(ours) / double(theirs));
  verdicts.check("installed modules beside SWORD's", double(ours) / double(theirs), 2.0, "x");
  return verdicts.exitCode();
}
