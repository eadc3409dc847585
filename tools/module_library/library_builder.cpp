/*
 * Turns a list of module writers into a server folder. Worker threads draw writer indices from a
 * shared counter; for each one, buildOne has the writer produce a plain SQLite file, compacts,
 * measures and hashes it, and moves its compressed form into place. Results and exceptions land in
 * slots with the writer's own index, so the manifest follows the order of the writers and not
 * their timing. The manifest and its optional signature come last, after the threads have joined
 * and no slot holds an error.
 */
#include "module_library/library_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "core/db/sqlite.h"
#include "module_library/library_files.h"

namespace tarvene::library {
namespace {

void removeIfExists(const QString& path) {
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    throw std::runtime_error("cannot remove " + path.toStdString());
  }
}

// QSaveFile writes to a temporary file and replaces the target at commit, so a failed write leaves
// the previous file as it was.
void writeWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

// For kind "bible" and id "en-kjv" the writer fills bible/en-kjv.sqlite.tmp, gzip writes
// bible/en-kjv.sqlite.gz.part, and the rename gives bible/en-kjv.sqlite.gz. The recorded file name
// stays bible/en-kjv.sqlite, without the .gz.
BuiltModule buildOne(const ModuleWriter& writer, const QString& outDir) {
  QElapsedTimer timer;
  timer.start();
  BuiltModule m;
  m.file = writer.kind() + "/" + writer.id() + ".sqlite";
  const QString target = outDir + QLatin1Char('/') + QString::fromStdString(m.file);
  QDir().mkpath(QFileInfo(target).absolutePath());
  // The plain database is only a step on the way; the server folder holds the .gz.
  const QString plain = target + QStringLiteral(".tmp");
  const QString gzPart = target + QStringLiteral(".gz.part");
  removeIfExists(plain);
  try {
    m.description = writer.write(plain.toStdString());
    {
      // Pages freed while a writer built its indexes would ship as dead weight.
      db::Database db = db::Database::open(plain, db::OpenMode::ReadWrite);
      db.exec("VACUUM");
    }
    // Size and digest describe the uncompressed database as it is after VACUUM, so both must be
    // taken after that block and before the plain file is removed.
    m.size = QFileInfo(plain).size();
    m.sha256 = sha256FileHex(plain).toStdString();
    m.gzSize = gzipFile(plain, gzPart);
    // QFile::rename does not replace an existing file, so the archive of an earlier build has to
    // go first.
    removeIfExists(target + QStringLiteral(".gz"));
    if (!QFile::rename(gzPart, target + QStringLiteral(".gz"))) {
      throw std::runtime_error("cannot move " + gzPart.toStdString());
    }
    removeIfExists(plain);
  } catch (...) {
    // These removals ignore their result, so that the first exception is the one that reaches the
    // caller.
    QFile::remove(plain);
    QFile::remove(gzPart);
    throw;
  }
  // The path comes from the writer but the manifest's id and type come from the description, so
  // the two must agree.
  if (m.description.id != writer.id() || m.description.type != writer.kind()) {
    throw std::runtime_error("writer " + writer.id() + " described another module");
  }
  m.seconds = timer.elapsed() / 1000.0;
  return m;
}

}  // namespace

// The ordered JSON type keeps keys in the order they are set here, so moving a line changes the
// bytes and with them the signature. The build time stays out, as it differs from run to run.
QByteArray manifestJson(const std::vector<BuiltModule>& modules) {
  nlohmann::ordered_json doc;
  doc["format"] = "tarvene-modules";
  doc["format_version"] = 1;
  doc["min_app_schema"] = 1;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const BuiltModule& m : modules) {
    const ModuleDescription& d = m.description;
    nlohmann::ordered_json e;
    e["id"] = d.id;
    e["type"] = d.type;
    e["version"] = d.version;
    nlohmann::ordered_json title = nlohmann::ordered_json::object();
    for (const auto& [lang, text] : d.titles) title[lang] = text;
    e["title"] = title;
    e["language"] = d.language;
    e["license"] = d.license;
    e["distributable"] = d.distributable;
    e["file"] = m.file;
    e["size"] = m.size;
    e["gz_size"] = m.gzSize;
    e["sha256"] = m.sha256;
    // Optional fields are left out when empty; a reader finds no key rather than an empty value.
    if (!d.attribution.empty()) e["attribution"] = d.attribution;
    if (!d.requiredModules.empty()) e["requires"] = d.requiredModules;
    if (!d.versification.empty()) e["versification"] = d.versification;
    if (!d.direction.empty()) e["direction"] = d.direction;
    list.push_back(std::move(e));
  }
  doc["modules"] = std::move(list);
  return QByteArray::fromStdString(doc.dump(2) + "\n");
}

std::vector<BuiltModule> buildLibrary(const std::vector<std::unique_ptr<ModuleWriter>>& writers,
                                      const LibraryOptions& options) {
  QDir().mkpath(options.outDir);
  std::vector<BuiltModule> built(writers.size());
  std::vector<std::exception_ptr> errors(writers.size());
  // Writers share nothing but read-only sources, so they run side by side.
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic increment hands each index to one thread, so the slots in built and errors need
    // no lock.
    for (size_t i = next++; i < writers.size(); i = next++) {
      try {
        built[i] = buildOne(*writers[i], options.outDir);
      } catch (...) {
        // An exception that left a thread's function would end the program; it is kept here and
        // rethrown after the join.
        errors[i] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  // The calling thread works too, so the pool holds one less than this number. Eight threads for
  // three writers become three; with no writers one remains, and its loop ends at once.
  const size_t threads = std::max<size_t>(1, std::min<size_t>(options.threads, writers.size()));
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // A failure does not stop the other writers. The error of the earliest writer in the list is
  // thrown, whichever failed first in time, and no manifest is written.
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }

  const QByteArray manifest = manifestJson(built);
  const QString sigPath = options.outDir + QStringLiteral("/manifest.json.sig");
  // A signature that no longer matches must not stay beside a new manifest.
  removeIfExists(sigPath);
  writeWhole(options.outDir + QStringLiteral("/manifest.json"), manifest);
  if (!options.signingSeed.isEmpty()) {
    // The signature covers the exact manifest bytes, final newline included; the newline added
    // here belongs to the signature file alone.
    writeWhole(sigPath, base64Url(ed25519Signature(options.signingSeed, manifest)) + "\n");
  }
  return built;
}

}  // namespace tarvene::library
