#include "modules/module_manager.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/bounded_file.h"
#include "core/build_config.h"
#include "core/db/sqlite.h"
#include "core/debug_log.h"
#include "core/file_write.h"
#include "core/json_depth.h"
#include "core/l10n/localize.h"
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

// A module_info title: a JSON object of titles by language, or one plain text
// that stands for every language.
TitleMap moduleInfoTitles(const QString& value) {
  TitleMap titles;
  const auto json = parseJsonWithinOrDiscarded<ojson>(value.toStdString());
  if (json.is_object()) {
    for (const auto& [lang, text] : json.items())
      if (text.is_string() && !text.get<std::string>().empty())
        titles.set(QString::fromStdString(lang), QString::fromStdString(text.get<std::string>()));
  } else if (!value.trimmed().isEmpty()) {
    titles.set(QStringLiteral("ko"), value.trimmed());
    titles.set(QStringLiteral("en"), value.trimmed());
  }
  return titles;
}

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

// Names the program itself writes inside the modules folder: staged downloads
// and imports (".part"), the journal SQLite keeps beside a part file while a
// Bible import writes it, and the registry's own temporary files. A kill
// leaves them behind; nothing else is touched.
bool isLeftoverName(const QString& name) {
  return name.endsWith(QStringLiteral(".part")) || name.endsWith(QStringLiteral(".sqlite.part-journal")) ||
         name == QStringLiteral("installed.json.tmp") || name == QStringLiteral("installed.json.bak.tmp");
}

void sweepPartFiles(const QString& dir) {
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (isLeftoverName(QFileInfo(path).fileName()) && QFileInfo(path).isFile()) QFile::remove(path);
  }
}

// The records of one registry file, or none when it cannot be read or parsed.
std::optional<std::vector<InstalledModule>> readRegistryFile(const QString& path) {
  // A registry this large or this deep is none the program wrote.
  constexpr qint64 kMaxRegistryBytes = 64 << 20;
  const BoundedRead read = readBoundedFile(path, kMaxRegistryBytes);
  if (!read.ok() || jsonNestsDeeperThan(read.bytes, 16)) return std::nullopt;
  const QByteArray& bytes = read.bytes;
  std::vector<InstalledModule> records;
  try {
    const ojson json = ojson::parse(bytes.constData(), bytes.constData() + bytes.size());
    if (!json.is_array()) return std::nullopt;
    for (const ojson& v : json) {
      InstalledModule r = readRecord(v);
      if (!ModuleManager::isSafeModuleFile(r.file)) continue;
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
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return records;
}

// The module files below the folder at "<kind>/<id>.sqlite", as relative paths.
QStringList moduleFilesIn(const QString& dir) {
  QStringList files;
  QDirIterator it(dir, {QStringLiteral("*.sqlite")}, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = QDir(dir).relativeFilePath(it.next());
    if (relative.count(QLatin1Char('/')) == 1 && ModuleManager::isSafeModuleFile(relative)) files << relative;
  }
  files.sort();
  return files;
}

// A module file's version and title as one query reads them.
struct ModuleInfoRead {
  std::optional<QString> version, title;
};

ModuleInfoRead readModuleInfo(const QString& file) {
  auto db = db::Database::open(file, db::OpenMode::Untrusted);
  auto st = db.prepare("SELECT key, value FROM module_info WHERE key IN ('version', 'title')");
  ModuleInfoRead read;
  while (st.step()) {
    std::optional<QString>& value = st.text(0) == QLatin1String("version") ? read.version : read.title;
    if (!value) value = st.isNull(1) ? QString() : st.text(1);
  }
  return read;
}

// What the start's worker read, by path, with the file's size and time of
// change when it was read: a file written since is read again by its user.
struct ModuleInfoAhead {
  struct Entry {
    ModuleInfoRead read;
    qint64 size = -1;
    QDateTime modified;
  };
  std::mutex mutex;
  std::map<QString, Entry> entries;
};

ModuleInfoAhead& moduleInfoAhead() {
  static ModuleInfoAhead ahead;
  return ahead;
}

std::optional<ModuleInfoRead> takeModuleInfoAhead(const QString& file) {
  ModuleInfoAhead& ahead = moduleInfoAhead();
  ModuleInfoAhead::Entry entry;
  {
    const std::lock_guard lock(ahead.mutex);
    const auto it = ahead.entries.find(file);
    if (it == ahead.entries.end()) return std::nullopt;
    entry = std::move(it->second);
    ahead.entries.erase(it);
  }
  const QFileInfo now(file);
  if (now.size() != entry.size || now.lastModified() != entry.modified) return std::nullopt;
  return std::move(entry.read);
}

}  // namespace

void readModuleInfoAhead(const QString& modulesDir, const std::function<void(std::function<void()>)>& run) {
  run([modulesDir] {
    for (const QString& relative : moduleFilesIn(modulesDir)) {
      const QString file = modulesDir + QLatin1Char('/') + relative;
      ModuleInfoAhead::Entry entry;
      const QFileInfo before(file);
      entry.size = before.size();
      entry.modified = before.lastModified();
      try {
        entry.read = readModuleInfo(file);
      } catch (const std::exception&) {
        continue;  // its user opens it and meets the same failure
      }
      ModuleInfoAhead& ahead = moduleInfoAhead();
      const std::lock_guard lock(ahead.mutex);
      ahead.entries[file] = std::move(entry);
    }
  });
}

QString sha256OfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return QString::fromLatin1(hash.result().toHex());
}

std::optional<InstalledModule> ModuleManager::recordFromModuleFile(const QString& path, const QString& relativeFile) {
  InstalledModule r;
  r.file = relativeFile;
  std::optional<QString> title;
  bool personal = false;
  try {
    auto db = db::Database::open(path, db::OpenMode::Untrusted);
    auto st = db.prepare("SELECT key, value FROM module_info LIMIT 256");
    while (st.step()) {
      if (st.isNull(0) || st.isNull(1)) continue;
      const QString key = st.text(0);
      const QString value = st.text(1);
      if (key == QStringLiteral("id"))
        r.id = value;
      else if (key == QStringLiteral("type"))
        r.type = value;
      else if (key == QStringLiteral("version"))
        r.version = value.trimmed();
      else if (key == QStringLiteral("title"))
        title = value;
      else if (key == QStringLiteral("personal"))
        personal = value == QStringLiteral("true");
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Only a file that lies where its own id and kind put it is taken back.
  if (r.id.isEmpty() || r.type.isEmpty() ||
      relativeFile != r.type + QLatin1Char('/') + r.id + QStringLiteral(".sqlite"))
    return std::nullopt;
  if (r.version.isEmpty()) r.version = QStringLiteral("0");
  r.personal = personal;
  r.sha256 = sha256OfFile(path);
  if (title) {
    TitleMap titles = moduleInfoTitles(*title);
    if (!titles.isEmpty()) r.title = titles;
  }
  return r;
}

const TitleMap& ModuleManager::moduleOwnTitles(const QString& id) const {
  if (auto it = ownTitles_.find(id); it != ownTitles_.end()) return it->second;
  TitleMap titles;
  if (const InstalledModule* r = installedRecord(id)) {
    try {
      auto db = db::Database::open(moduleFilePath(*r), db::OpenMode::Untrusted);
      auto st = db.prepare("SELECT value FROM module_info WHERE key = 'title'");
      if (st.step() && !st.isNull(0)) titles = moduleInfoTitles(st.text(0));
    } catch (const std::exception&) {
      titles = {};  // an unreadable file has no title of its own
    }
  }
  return ownTitles_[id] = titles;
}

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
  ownTitles_.clear();
  // The registry's check of the files reads their own titles with their
  // versions (one opening of each file); any it did not read are read here.
  readRegistry();
  // Read now, so that the first screens name the modules before any catalogue arrives.
  for (const auto& r : installed_) moduleOwnTitles(r.id);
}

void ModuleManager::readRegistry() {
  if (!QDir().mkpath(modulesDir_))
    throw ModuleFileError(modulesDir_ + QStringLiteral(": cannot create the modules folder"));
  sweepPartFiles(modulesDir_);
  installed_.clear();
  recoveryNotice_.reset();
  const QString path = installedFilePath();
  if (!QFileInfo::exists(path)) {
    // A first start has no module files; files without any registry were
    // recorded once and lost their file (or it never reached the disk).
    if (QFileInfo::exists(path + QStringLiteral(".bak")) || !moduleFilesIn(modulesDir_).isEmpty()) recoverRegistry();
    return;
  }
  if (auto records = readRegistryFile(path)) {
    for (auto& r : *records)
      if (QFileInfo(moduleFilePath(r)).isFile()) installed_.push_back(std::move(r));
    sweepUnrecordedModuleFiles();
    healRecordsFromFiles(QFileInfo(path).lastModified());
    return;
  }
  // Keep the broken file for whoever looks into it, and never over an older one.
  const QString broken = path + QStringLiteral(".broken-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  if (!QFile::rename(path, broken)) throw ModuleFileError(path + QStringLiteral(": cannot move aside"));
  debugLog(QStringLiteral("자료 목록 파일을 읽지 못해 옮겨 둠: ") + broken);
  recoverRegistry();
}

void ModuleManager::recoverRegistry() {
  // The last good copy first; then every module file present that names
  // itself, so that imported Bibles, whose source may be gone, stay installed.
  std::vector<InstalledModule> records =
      readRegistryFile(installedFilePath() + QStringLiteral(".bak")).value_or(std::vector<InstalledModule>{});
  std::erase_if(records, [this](const InstalledModule& r) { return !QFileInfo(moduleFilePath(r)).isFile(); });
  for (const QString& file : moduleFilesIn(modulesDir_)) {
    if (std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.file == file; })) continue;
    auto record = recordFromModuleFile(moduleFilePath(file), file);
    if (!record) continue;
    if (std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.id == record->id; })) continue;
    records.push_back(std::move(*record));
  }
  installed_ = std::move(records);
  recoveryNotice_ = localize("모듈 목록 파일이 손상되어 설치된 모듈 {0}개를 다시 찾아 등록했습니다.",
                             {QString::number(installed_.size())});
  // Written now, so that the next start reads the recovered list. The ".bak"
  // stays as it was: saving over a missing registry links nothing over it.
  try {
    saveInstalled();
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("되찾은 자료 목록을 쓰지 못함: ") + QString::fromUtf8(e.what()));
  }
}

void ModuleManager::sweepUnrecordedModuleFiles() {
  // A kill between moving a module file into place and saving the registry
  // leaves a file no record names, and its id would count as taken. Only the
  // layout the program writes ("<kind>/<id>.sqlite" of a known kind) is swept.
  static const QStringList kinds = {
      QStringLiteral("core"),       QStringLiteral("bible"),    QStringLiteral("commentary"), QStringLiteral("lexicon"),
      QStringLiteral("dictionary"), QStringLiteral("crossref"), QStringLiteral("facts"),      QStringLiteral("topics"),
      QStringLiteral("summary"),    QStringLiteral("font"),     QStringLiteral("wordhelp"),   QStringLiteral("library"),
      QStringLiteral("vocab"),      QStringLiteral("plan"),     QStringLiteral("voice")};
  for (const QString& file : moduleFilesIn(modulesDir_)) {
    if (!kinds.contains(file.section(QLatin1Char('/'), 0, 0))) continue;
    if (std::any_of(installed_.begin(), installed_.end(), [&](const auto& r) { return r.file == file; })) continue;
    if (activePartFiles_.contains(moduleFilePath(file))) continue;
    debugLog(QStringLiteral("목록에 없는 자료 파일 지움: ") + file);
    QFile::remove(moduleFilePath(file));
  }
}

void ModuleManager::healRecordsFromFiles(const QDateTime& registryWritten) {
  // A kill between moving a new module file into place and saving the registry
  // leaves the old record over the new file. Each file's version is one small
  // query; the file is hashed only when its version differs from the record or
  // it was written after the registry.
  bool healed = false;
  for (InstalledModule& r : installed_) {
    const QString file = moduleFilePath(r);
    std::optional<QString> version;
    try {
      // The file's own title comes in the same query, for moduleOwnTitles:
      // a start opens each module file once for both (or reads it ahead).
      std::optional<ModuleInfoRead> ahead = takeModuleInfoAhead(file);
      ModuleInfoRead read = ahead ? std::move(*ahead) : readModuleInfo(file);
      version = read.version ? read.version->trimmed() : QString();
      const std::optional<QString>& title = read.title;
      TitleMap titles;
      try {
        if (title && !title->isEmpty()) titles = moduleInfoTitles(*title);
      } catch (const std::exception&) {
        titles = {};  // as moduleOwnTitles takes an unreadable title
      }
      ownTitles_[r.id] = titles;
    } catch (const std::exception&) {
      continue;  // not readable as a module: whoever opens it reports that
    }
    if (version->isEmpty()) version = QStringLiteral("0");
    if (*version == r.version && !(QFileInfo(file).lastModified() > registryWritten)) continue;
    const QString sha = sha256OfFile(file);
    if (*version == r.version && sha == r.sha256) continue;
    debugLog(QStringLiteral("자료 목록을 파일에 맞춤: ") + r.id + QStringLiteral(" ") + r.version +
             QStringLiteral(" → ") + *version);
    r.version = *version;
    r.sha256 = sha;
    healed = true;
  }
  if (!healed) return;
  try {
    saveInstalled();
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("맞춘 자료 목록을 쓰지 못함: ") + QString::fromUtf8(e.what()));
  }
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
  ownTitles_.erase(record.id);  // the file may be another one now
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
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kPrivateFile))
    throw ModuleFileError(tmp + QStringLiteral(": ") + fileErrorText(file));
  // A ".tmp" a crash left keeps the mode it was made with.
  file.setPermissions(kPrivateFile);
  QString failure = writeAll(file, text);
  if (failure.isEmpty()) failure = flushFile(file);
  if (!failure.isEmpty()) throw ModuleFileError(tmp + QStringLiteral(": ") + failure);
#ifdef Q_OS_UNIX
  ::fsync(file.handle());
#endif
  file.close();
  std::error_code ec;
#ifdef Q_OS_UNIX
  // The file being replaced was read or written whole by this program: it
  // becomes the ".bak" the next start recovers from, by a link so that there
  // is never a moment without a registry file.
  if (QFileInfo(target).isFile()) {
    makePrivateFile(target);  // an earlier version's registry, and so its ".bak"
    const QByteArray bakTmp = QFile::encodeName(target + QStringLiteral(".bak.tmp"));
    ::unlink(bakTmp.constData());
    if (::link(QFile::encodeName(target).constData(), bakTmp.constData()) == 0)
      std::filesystem::rename(bakTmp.toStdString(), (target + QStringLiteral(".bak")).toStdString(), ec);
    ec.clear();
  }
#endif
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
