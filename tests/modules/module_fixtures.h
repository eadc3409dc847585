#pragma once
// Shared fixtures of the module tests: a modules folder, a controller over a
// registry that talks to a loopback server, catalogue entries made from bytes,
// and a signing key pair of the tests' own.
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "support/loopback_server.h"
#include "modules/module_catalogue.h"
#include "modules/module_manager.h"
#include "support/test_support.h"

namespace tarvene::test {

// The shared await rethrows what a task threw; the module tests know it by this name.
template <typename T>
T awaitTask(QCoro::Task<T>&& task) {
  return await(std::move(task));
}
inline void awaitTask(QCoro::Task<>&& task) { await(std::move(task)); }

struct TestKeys {
  QByteArray publicKey;
  QByteArray seed;
  static const TestKeys& get();
  QByteArray sign(const QByteArray& bytes) const;  // base64url text
};

// A module as the server offers it: the entry and its uncompressed bytes.
struct OfferedModule {
  CatalogueEntry entry;
  QByteArray bytes;
};
OfferedModule offeredModule(const QString& id, const QString& type, const QString& version,
                            const QStringList& required = {}, qsizetype size = 3000);
nlohmann::ordered_json entryJson(const CatalogueEntry& e);
nlohmann::ordered_json manifestJson(const std::vector<CatalogueEntry>& entries);

class ModuleFixture {
 public:
  ModuleFixture();
  ~ModuleFixture();
  QString modulesDir() const { return dir.path() + QStringLiteral("/modules"); }
  // Serves the module's gzip file and lists it in the loaded catalogue.
  void offer(const OfferedModule& m);
  void publishCatalogue();  // signs and serves manifest.json with every offered entry
  // Writes an installed record and its file.
  void install(const QString& id, const QString& type, const QString& version, bool personal = false);

  QTemporaryDir dir;
  LoopbackServer server;
  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;
  std::shared_ptr<ModuleManager> manager;
  std::vector<CatalogueEntry> offered;
};

}  // namespace tarvene::test
