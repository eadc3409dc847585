#pragma once
// The bundled module library as the benchmarks read it: the build's folder
// (or the one given), its manifest.json, and module files unpacked from their
// ".gz" into a temporary folder. A benchmark without its data stops with a
// message and a non-zero exit instead of timing something else.
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "modules/module_manager.h"

namespace tarvene::bench {

[[noreturn]] inline void missingData(const QString& what) {
  std::fprintf(stderr, "%s\n", qPrintable(what));
  std::fflush(stdout);
  std::exit(2);
}

struct LibraryModule {
  QString id;
  QString type;
  QString version;
  QString language;
  QString file;  // relative to the library, as installed (".sqlite"); stored with ".gz"
};

class BundledLibrary {
 public:
  // The folder: the environment's TARVENE_MODULE_LIBRARY, else the build's.
  static QString defaultDir() {
    return qEnvironmentVariable("TARVENE_MODULE_LIBRARY",
                                QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/module-library"));
  }

  explicit BundledLibrary(const QString& dir = defaultDir()) : dir_(dir) {
    QFile manifest(dir_ + QStringLiteral("/manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly)) {
      missingData(
          QStringLiteral("no module library at %1 (no manifest.json): build the target module-library").arg(dir_));
    }
    const QByteArray bytes = manifest.readAll();
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.contains("modules") || !json["modules"].is_array()) {
      missingData(QStringLiteral("%1/manifest.json is not a module list").arg(dir_));
    }
    for (const auto& m : json["modules"]) {
      const auto text = [&](const char* key) {
        return m.contains(key) && m[key].is_string() ? QString::fromStdString(m[key].get<std::string>()) : QString();
      };
      LibraryModule module{text("id"), text("type"), text("version"), text("language"), text("file")};
      if (!module.id.isEmpty() && !module.file.isEmpty()) modules_[module.id] = module;
    }
  }

  const QString& dir() const { return dir_; }

  const LibraryModule& module(const QString& id) const {
    const auto it = modules_.find(id);
    if (it == modules_.end()) missingData(QStringLiteral("the module library at %1 has no module %2").arg(dir_, id));
    return it->second;
  }

  // The module's file decompressed to <targetDir>/<its file>; exits when it cannot.
  QString unpack(const QString& id, const QString& targetDir) const {
    return unpackTo(id, targetDir + QLatin1Char('/') + module(id).file);
  }

  QString unpackTo(const QString& id, const QString& target) const {
    const LibraryModule& m = module(id);
    QDir().mkpath(QFileInfo(target).path());
    const QString packed = dir_ + QLatin1Char('/') + m.file + QStringLiteral(".gz");
    if (!QFileInfo::exists(packed)) {
      // A library laid out without compression holds the file itself.
      const QString plain = dir_ + QLatin1Char('/') + m.file;
      if (QFileInfo::exists(plain) && QFile::copy(plain, target)) return target;
      missingData(QStringLiteral("%1: the file of %2 is missing").arg(packed, id));
    }
    gzFile in = gzopen(QFile::encodeName(packed).constData(), "rb");
    QFile out(target);
    if (!in || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      if (in) gzclose(in);
      missingData(QStringLiteral("cannot unpack %1 to %2").arg(packed, target));
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    int n = 0;
    while ((n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      if (out.write(buffer.constData(), n) != n) break;
    }
    const bool ok = n == 0 && gzclose(in) == Z_OK;
    out.close();
    if (!ok) missingData(QStringLiteral("%1 is not a complete gzip file").arg(packed));
    return target;
  }

  // Unpacks the modules into the manager's folder and records them as installed.
  // A module manager over the fresh folder `modules`, with these modules installed.
  std::shared_ptr<ModuleManager> managerWith(const QString& modules, std::initializer_list<const char*> ids) const {
    auto manager =
        std::make_shared<ModuleManager>(QUrl::fromLocalFile(dir_ + QLatin1Char('/')), nullptr, modules, QByteArray());
    manager->loadInstalledModulesNow();
    install(*manager, ids);
    return manager;
  }

  void install(ModuleManager& manager, std::initializer_list<const char*> ids) const {
    for (const char* raw : ids) installOne(manager, module(QString::fromLatin1(raw)));
  }

  // Every module the library holds.
  void installAll(ModuleManager& manager) const {
    for (const auto& [id, m] : modules_) installOne(manager, m);
  }

 private:
  void installOne(ModuleManager& manager, const LibraryModule& m) const {
    unpackTo(m.id, manager.moduleFilePath(m.file));
    InstalledModule record;
    record.id = m.id;
    record.version = m.version;
    record.type = m.type;
    record.file = m.file;
    if (!m.language.isEmpty()) record.language = m.language;
    manager.putInstalled(record);
  }

  QString dir_;
  std::map<QString, LibraryModule> modules_;
};

}  // namespace tarvene::bench
