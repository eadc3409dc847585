#include "modules/module_manager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/build_config.h"
#include "core/db/sqlite.h"
#include "core/debug_log.h"
#include "core/versions.h"
#include "modules/catalogue_json.h"
#include "modules/module_errors.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tarvene {

namespace {

using ojson = nlohmann::ordered_json;

const QString kInstalledName = QStringLiteral("installed.json");

// Thrown inside the guarded read: anything malformed moves the file aside.
struct BadRegistry {};

QString requiredText(const ojson& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) throw BadRegistry{};
  return QString::fromStdString(it->get<std::string>());
}

InstalledModule readRecord(const ojson& v) {
  if (!v.is_object()) throw BadRegistry{};
  InstalledModule r;
  r.id = requiredText(v, "id");
  r.version = requiredText(v, "version");
  r.type = requiredText(v, "type");
  r.file = requiredText(v, "file");
  r.sha256 = requiredText(v, "sha256");
  if (auto it = v.find("language"); it != v.end() && !it->is_null()) {
    if (!it->is_string()) throw BadRegistry{};
    r.language = QString::fromStdString(it->get<std::string>());
  }
  if (auto it = v.find("personal"); it != v.end()) r.personal = it->is_boolean() && it->get<bool>();
  if (auto it = v.find("title"); it != v.end() && !it->is_null()) {
    if (!it->is_object()) throw BadRegistry{};
    TitleMap title;
    for (const auto& [lang, text] : it->items()) {
      if (!text.is_string()) throw BadRegistry{};
      title.set(QString::fromStdString(lang), QString::fromStdString(text.get<std::string>()));
    }
    r.title = title;
  }
  return r;
}

ojson writeRecord(const InstalledModule& r) {
  ojson o = ojson::object();
  o["id"] = r.id.toStdString();
  o["version"] = r.version.toStdString();
  o["type"] = r.type.toStdString();
  o["file"] = r.file.toStdString();
  o["sha256"] = r.sha256.toStdString();
  if (r.language) o["language"] = r.language->toStdString();
  if (r.personal) o["personal"] = true;
  if (r.title) {
    ojson t = ojson::object();
    for (const auto& [lang, text] : r.title->entries()) t[lang.toStdString()] = text.toStdString();
    o["title"] = t;
  }
  return o;
}

void sweepPartFiles(const QString& dir) {
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(QStringLiteral(".part")) && QFileInfo(path).isFile()) QFile::remove(path);
  }
}

}  // namespace

ModuleManager::ModuleManager(const QUrl& baseUrl, QNetworkAccessManager* client, const QString& modulesDir)
    : ModuleManager(baseUrl, client, modulesDir, buildCataloguePublicKey()) {}

ModuleManager::ModuleManager(const QUrl& baseUrl, QNetworkAccessManager* client, const QString& modulesDir,
                             QByteArray publicKey)
    : modulesDir_(QDir::cleanPath(modulesDir)),
      baseUrl_(withTrailingSlash(baseUrl)),
      client_(client),
      publicKey_(std::move(publicKey)) {}

QByteArray ModuleManager::buildCataloguePublicKey() {
  return decodeBase64Url(QString::fromUtf8(build::cataloguePublicKey)).value_or(QByteArray());
}

QString ModuleManager::installedFilePath() const { return QDir(modulesDir_).filePath(kInstalledName); }

QCoro::Task<> ModuleManager::loadInstalledModules() {
  loadInstalledModulesNow();
  co_return;
}

void ModuleManager::loadInstalledModulesNow() {
  if (!QDir().mkpath(modulesDir_))
    throw ModuleFileError(modulesDir_ + QStringLiteral(": cannot create the modules folder"));
  sweepPartFiles(modulesDir_);
  installed_.clear();
  const QString path = installedFilePath();
  if (!QFileInfo::exists(path)) return;

  std::vector<InstalledModule> records;
  bool broken = false;
  try {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw BadRegistry{};
    const QByteArray bytes = file.readAll();
    const ojson json = ojson::parse(bytes.constData(), bytes.constData() + bytes.size());
    if (!json.is_array()) throw BadRegistry{};
    for (const ojson& v : json) {
      InstalledModule r = readRecord(v);
      if (!isSafeModuleFile(r.file)) continue;
      auto same = std::find_if(records.begin(), records.end(), [&](const auto& o) { return o.id == r.id; });
      if (same != records.end()) {
        *same = r;
        continue;
      }
      // Two modules in one file would overwrite each other; the first keeps it.
      if (std::any_of(records.begin(), records.end(), [&](const auto& o) { return o.file == r.file; })) continue;
      records.push_back(std::move(r));
    }
  } catch (const BadRegistry&) {
    broken = true;
  } catch (const nlohmann::json::exception&) {
    broken = true;
  }
  if (broken) {
    const QString bak = path + QStringLiteral(".bak");
    if (QFileInfo::exists(bak)) QFile::remove(bak);
    if (!QFile::rename(path, bak)) throw ModuleFileError(path + QStringLiteral(": cannot move aside"));
    debugLog(QStringLiteral("자료 목록 파일을 읽지 못해 옮겨 둠: ") + bak);
    return;
  }
  for (auto& r : records)
    if (QFileInfo(moduleFilePath(r)).isFile()) installed_.push_back(std::move(r));
}

bool ModuleManager::isSafeModuleFile(const QString& file) {
  if (file.isEmpty() || file.contains(QLatin1Char('\\')) || file.contains(QLatin1Char(':'))) return false;
  if (file.startsWith(QLatin1Char('/'))) return false;
  for (const QString& part : file.split(QLatin1Char('/')))
    if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..")) return false;
  return file.endsWith(QStringLiteral(".sqlite"));
}

QString ModuleManager::moduleFilePath(const QString& relativeFile) const {
  QString path = modulesDir_;
  for (const QString& part : relativeFile.split(QLatin1Char('/'))) path += QLatin1Char('/') + part;
  return path;
}

const InstalledModule* ModuleManager::installedRecord(const QString& id) const {
  for (const auto& r : installed_)
    if (r.id == id) return &r;
  return nullptr;
}

std::vector<InstalledModule> ModuleManager::installedModulesOfKind(const QString& kind) const {
  std::vector<InstalledModule> out;
  for (const auto& r : installed_)
    if (r.type == kind) out.push_back(r);
  return out;
}

void ModuleManager::putInstalled(const InstalledModule& record) {
  for (auto& r : installed_)
    if (r.id == record.id) {
      r = record;
      return;
    }
  installed_.push_back(record);
}

QString ModuleManager::sharedFileOwner(const QString& file, const QString& id) const {
  for (const auto& r : installed_)
    if (r.file == file && r.id != id) return r.id;
  return {};
}

ModuleStatus ModuleManager::moduleStatusOf(const CatalogueEntry& entry) const {
  const InstalledModule* r = installedRecord(entry.id);
  if (!r) return ModuleStatus::notInstalled;
  return compareVersions(entry.version, r->version) < 1 ? ModuleStatus::installed : ModuleStatus::updateAvailable;
}

std::vector<CatalogueEntry> ModuleManager::updatableModules() const {
  std::vector<CatalogueEntry> out;
  if (!catalogue_ || catalogue_->minAppSchema > 1) return out;
  for (const auto& e : catalogue_->modules) {
    const InstalledModule* r = installedRecord(e.id);
    if (r && !r->personal && compareVersions(e.version, r->version) > 0) out.push_back(e);
  }
  return out;
}

std::optional<QString> ModuleManager::moduleLanguage(const QString& id) {
  if (catalogue_)
    if (const CatalogueEntry* e = catalogueEntryById(*catalogue_, id)) return e->language;
  const InstalledModule* r = installedRecord(id);
  if (r && r->language) return r->language;
  if (auto it = languageCache_.find(id); it != languageCache_.end()) return it->second;
  std::optional<QString> language;
  if (r) {
    try {
      auto db = db::Database::open(moduleFilePath(*r), db::OpenMode::Untrusted);
      auto st = db.prepare("SELECT value FROM module_info WHERE key = 'language'");
      if (st.step()) language = st.optText(0);
    } catch (const std::exception&) {
      language.reset();
    }
  }
  languageCache_[id] = language;
  return language;
}

void ModuleManager::saveInstalled() {
  ojson list = ojson::array();
  for (const auto& r : installed_) list.push_back(writeRecord(r));
  const QByteArray text = QByteArray::fromStdString(list.dump(2));
  const QString target = installedFilePath();
  const QString tmp = target + QStringLiteral(".tmp");
  QFile file(tmp);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
    throw ModuleFileError(tmp + QStringLiteral(": ") + file.errorString());
#ifdef Q_OS_UNIX
  ::fsync(file.handle());
#endif
  file.close();
  std::error_code ec;
  std::filesystem::rename(tmp.toStdString(), target.toStdString(), ec);
  if (ec) throw ModuleFileError(target + QStringLiteral(": ") + QString::fromStdString(ec.message()));
}

void ModuleManager::addLocal(const InstalledModule& record) {
  if (!record.personal) throw std::invalid_argument("addLocal: personal modules only");
  if (!isSafeModuleFile(record.file) || !QFileInfo(moduleFilePath(record)).isFile() ||
      !sharedFileOwner(record.file, record.id).isEmpty())
    throw ModuleStateError("{0}: 자료 파일 이름이 올바르지 않습니다 ({1})", {record.id, record.file});
  putInstalled(record);
  saveInstalled();
}

QCoro::Task<ModuleCatalogue> ModuleManager::refreshCatalogue() {
  auto fetching = fetchSignedManifest(client_, baseUrl_, publicKey_);
  SignedManifest manifest = co_await std::move(fetching);
  // The "app" object leads to installers: only a verified manifest may speak for it.
  appUpdateInfo_ = manifest.verified ? appUpdateInfoFromManifest(nlohmann::json(manifest.json)) : std::nullopt;
  ModuleCatalogue parsed = parseCatalogue(manifest.json);
  parsed.verified = manifest.verified;
  if (!parsed.verified) parsed.appUpdateInfo.reset();
  catalogue_ = parsed;
  co_return parsed;
}

}  // namespace tarvene
