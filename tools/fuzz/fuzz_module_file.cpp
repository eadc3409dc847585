// Module files (.sqlite, .sqlite.gz): the check that runs before a module is installed.
#include "fuzz_support.h"
#include "modules/module_file_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = tarvene::fuzz::fileOf(data, size, "picked.sqlite");
  const QString staging = path + QStringLiteral(".part");
  tarvene::fuzz::refusalsAreFine([&] { tarvene::validateModuleFile(path, staging, QStringLiteral("en")); });
  QFile::remove(staging);
  return 0;
}
