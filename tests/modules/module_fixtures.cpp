/*
 * Builds the world the module tests run in: a controller and a manager over a temporary folder,
 * fed by a loopback server. An offered module starts as generated bytes with a matching catalogue
 * entry; offer serves it compressed and sets the catalogue directly, while publishCatalogue puts
 * the same entries on the server as a signed manifest. The manager is given the public half of the
 * key pair that signs it. install skips the download and writes a file and its record straight
 * into the modules folder.
 */
#include "module_fixtures.h"

#include <QFile>

#include "core/crypto/crypto.h"
#include "modules/catalogue_json.h"
#include "support/test_support.h"

namespace tarvene::test {

// The pair is made once per process, so a signature made in one place fits the public key handed
// to a manager in another.
const TestKeys& TestKeys::get() {
  static const TestKeys keys = [] {
    auto pair = crypto::ed25519GenerateKeyPair();
    return TestKeys{pair.publicKey, pair.privateSeed};
  }();
  return keys;
}

QByteArray TestKeys::sign(const QByteArray& bytes) const {
  return crypto::base64UrlEncode(crypto::ed25519Sign(seed, bytes));
}

OfferedModule offeredModule(const QString& id, const QString& type, const QString& version, const QStringList& required,
                            qsizetype size) {
  QByteArray bytes;
  bytes.reserve(size);
  // The content depends on id, version and position, so two versions of a module differ. For
  // "kjv@1" it begins "kjv@10 kjv@17 kjv@114 ", each number being the length reached so far.
  const QByteArray seed = (id + QLatin1Char('@') + version).toUtf8();
  while (bytes.size() < size) bytes += seed + QByteArray::number(bytes.size()) + ' ';
  // The last piece usually runs past the requested size.
  bytes.truncate(size);
  CatalogueEntry e;
  e.id = id;
  e.type = type;
  e.version = version;
  e.title.set(QStringLiteral("ko"), id + QStringLiteral(" 제목"));
  e.title.set(QStringLiteral("en"), id + QStringLiteral(" title"));
  e.file = type + QLatin1Char('/') + id + QStringLiteral(".sqlite");
  e.size = bytes.size();
  e.gzSize = gzip(bytes).size();
  e.sha256 = crypto::sha256Hex(bytes);
  e.requirements = required;
  return {e, bytes};
}

nlohmann::ordered_json entryJson(const CatalogueEntry& e) {
  nlohmann::ordered_json title = nlohmann::ordered_json::object();
  for (const auto& [lang, text] : e.title.entries()) title[lang.toStdString()] = text.toStdString();
  // Created as an array, so that a module without requirements is written as [] and not as null.
  nlohmann::ordered_json needs = nlohmann::ordered_json::array();
  for (const auto& r : e.requirements) needs.push_back(r.toStdString());
  return {{"id", e.id.toStdString()}, {"type", e.type.toStdString()},     {"version", e.version.toStdString()},
          {"title", title},           {"file", e.file.toStdString()},     {"size", e.size},
          {"gz_size", e.gzSize},      {"sha256", e.sha256.toStdString()}, {"requires", needs}};
}

nlohmann::ordered_json manifestJson(const std::vector<CatalogueEntry>& entries) {
  nlohmann::ordered_json modules = nlohmann::ordered_json::array();
  for (const auto& e : entries) modules.push_back(entryJson(e));
  return {{"format", "tarvene-modules"}, {"modules", modules}};
}

ModuleFixture::ModuleFixture() {
  controller = std::make_shared<AppController>();
  controller->settingsStore = SettingsStore::inMemory();
  controller->httpClient = &http;
  manager = std::make_shared<ModuleManager>(server.base(), &http, modulesDir(), TestKeys::get().publicKey);
  manager->loadInstalledModulesNow();
  controller->moduleManager = manager;
}

// Drops the controller's reference. The fixture's own goes next, as manager is declared after http
// and controller and is destroyed before both.
ModuleFixture::~ModuleFixture() { controller->moduleManager.reset(); }

void ModuleFixture::offer(const OfferedModule& m) {
  // Offering an id again replaces its entry, so the catalogue holds one version of each module.
  std::erase_if(offered, [&](const auto& e) { return e.id == m.entry.id; });
  offered.push_back(m.entry);
  server.serve(QStringLiteral("/") + m.entry.file + QStringLiteral(".gz"), Answer{200, gzip(m.bytes)});
  ModuleCatalogue catalogue = parseCatalogue(manifestJson(offered));
  // Set by hand because this path checks no signature.
  catalogue.verified = true;
  manager->setCatalogue(catalogue);
}

void ModuleFixture::publishCatalogue() {
  // Serialised once: the signature must cover exactly the bytes that are served.
  const QByteArray bytes = QByteArray::fromStdString(manifestJson(offered).dump());
  server.serve(QStringLiteral("/manifest.json"), Answer{200, bytes});
  server.serve(QStringLiteral("/manifest.json.sig"), Answer{200, TestKeys::get().sign(bytes)});
}

void ModuleFixture::install(const QString& id, const QString& type, const QString& version, bool personal) {
  InstalledModule r{id,
                    version,
                    type,
                    type + QLatin1Char('/') + id + QStringLiteral(".sqlite"),
                    QString(64, QLatin1Char('0')),
                    std::nullopt,
                    personal,
                    std::nullopt};
  // The file holds a short text and is no database: "installed kjv 3" for version 3 of kjv.
  writeFile(manager->moduleFilePath(r), "installed " + id.toUtf8() + ' ' + version.toUtf8());
  manager->putInstalled(r);
  manager->saveInstalled();
}

}  // namespace tarvene::test
