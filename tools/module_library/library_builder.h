#pragma once
// Lays out a module server folder: each writer's module gzip-compressed at
// "<kind>/<id>.sqlite.gz", then manifest.json listing them and, given a key,
// manifest.json.sig.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

struct BuiltModule {
  ModuleDescription description;
  std::string file;  // relative path of the uncompressed module ("bible/en-kjv.sqlite")
  int64_t size = 0;
  int64_t gzSize = 0;
  std::string sha256;
  double seconds = 0;
};

struct LibraryOptions {
  QString outDir;
  QByteArray signingSeed;  // empty: no signature (a stale one is removed)
  int threads = 2;
};

// The catalogue document; its bytes are what the signature covers.
QByteArray manifestJson(const std::vector<BuiltModule>& modules);

// Writes every module and the catalogue; throws std::runtime_error on the first failure.
std::vector<BuiltModule> buildLibrary(const std::vector<std::unique_ptr<ModuleWriter>>& writers,
                                      const LibraryOptions& options);

}  // namespace tarvene::library
