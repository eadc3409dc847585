/*
 * Holds the settings as a JSON object in memory and rewrites the whole file after a change.
 * Setters pass through set() to persist(), which turns the object into text on the calling thread
 * and queues the write on one writer thread shared by the stores. A counter in each store lets a
 * queued text that is already out of date be skipped. Opening a store through openSettingsStore()
 * and moving a file aside first wait for that queue to empty, so no earlier write lands on the
 * file afterwards.
 */
#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent>
#include <atomic>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/file_write.h"
#include "core/json_depth.h"

namespace tarvene {

namespace {

// One writer thread for every store: writes reach the disk in the order they were made.
QThreadPool& writerPool() {
  // Made on first use and never deleted, so no destructor waits for queued work at exit; code that
  // needs the last write on disk calls waitForWrites().
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1);
    // A negative timeout keeps the idle thread alive between writes.
    p->setExpiryTimeout(-1);
    return p;
  }();
  return *pool;
}

std::shared_ptr<SettingsStore>& processStore() {
  static std::shared_ptr<SettingsStore> store;
  return store;
}

std::string utf8(const QString& s) { return s.toStdString(); }
QString fromUtf8(const std::string& s) { return QString::fromStdString(s); }

// Runs on the writer thread. Text from saveWholeFile means failure: it is logged and becomes the
// false that persist()'s future delivers.
bool writeSettingsFile(const QString& path, const QByteArray& bytes) {
  makePrivateFolder(QFileInfo(path).absolutePath());
  if (const QString failure = saveWholeFile(path, bytes); !failure.isEmpty()) {
    debugLog(QStringLiteral("설정 파일을 저장하지 못함: ") + path + QStringLiteral(": ") + failure);
    return false;
  }
  return true;
}

}  // namespace

struct SettingsStore::Writer {
  // Number of the newest text queued. The jobs share its ownership, so one still waiting can read
  // it after the store is gone.
  std::shared_ptr<std::atomic<quint64>> latest = std::make_shared<std::atomic<quint64>>(0);
  // The newest job. Jobs run in order on one thread, so when this one is done the earlier ones are
  // too, which is what flush() relies on.
  QFuture<void> last;
};

SettingsStore::SettingsStore(QString path, nlohmann::json values)
    : path_(std::move(path)),
      values_(std::make_unique<nlohmann::json>(std::move(values))),
      writer_(std::make_shared<Writer>()) {}

// Defined here because the header knows nlohmann::json only by a forward declaration, and the
// unique_ptr needs the complete type to delete it.
SettingsStore::~SettingsStore() = default;

std::shared_ptr<SettingsStore> SettingsStore::load(const QString& filePath) {
  QFile file(filePath);
  if (!file.exists()) return std::shared_ptr<SettingsStore>(new SettingsStore(filePath, nlohmann::json::object()));
  // The kind of exception decides the file's fate in openSettingsStore(): a folder or a failed
  // open or read leaves it in place, while text that does not parse or is not an object gets it
  // moved aside.
  if (QFileInfo(filePath).isDir() || !file.open(QIODevice::ReadOnly))
    throw SettingsUnreadableError(
        utf8(filePath + QStringLiteral(": ") +
             (QFileInfo(filePath).isDir() ? QStringLiteral("is a folder") : file.errorString())));
  const QByteArray bytes = file.readAll();
  // readAll() returns whatever it got even when reading fails. Without this check a partial read
  // would look like broken JSON, and a good file would be renamed.
  if (file.error() != QFileDevice::NoError)
    throw SettingsUnreadableError(utf8(filePath + QStringLiteral(": ") + file.errorString()));
  nlohmann::json values;
  try {
    values = parseJsonWithin(bytes);
  } catch (const nlohmann::json::exception& e) {
    throw SettingsLoadError(e.what());
  }
  if (!values.is_object()) throw SettingsLoadError("the settings file does not hold a JSON object");
  return std::shared_ptr<SettingsStore>(new SettingsStore(filePath, std::move(values)));
}

std::shared_ptr<SettingsStore> SettingsStore::inMemory() {
  return std::shared_ptr<SettingsStore>(new SettingsStore(QString(), nlohmann::json::object()));
}

std::shared_ptr<SettingsStore> SettingsStore::standInFor(const QString& unreadableReason) {
  auto store = inMemory();
  store->unreadableReason_ = unreadableReason;
  return store;
}

std::shared_ptr<SettingsStore> SettingsStore::instance() {
  auto& store = processStore();
  if (!store) {
    try {
      store = load(settingsFilePath());
    } catch (const std::exception&) {
      // Readers before the start (error reports) must not fail; the start repairs the file.
      store = inMemory();
    }
  }
  return store;
}

void SettingsStore::setInstance(std::shared_ptr<SettingsStore> store) { processStore() = std::move(store); }

std::optional<QString> SettingsStore::getString(const QString& key) const {
  auto it = values_->find(utf8(key));
  if (it == values_->end() || !it->is_string()) return std::nullopt;
  return fromUtf8(it->get<std::string>());
}

std::optional<bool> SettingsStore::getBool(const QString& key) const {
  auto it = values_->find(utf8(key));
  if (it == values_->end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<qint64> SettingsStore::getInt(const QString& key) const {
  auto it = values_->find(utf8(key));
  if (it == values_->end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<qint64>();
  if (it->is_number_float()) {
    const double d = it->get<double>();
    // A whole number stored as a float counts: 3.0 gives 3, while 3.5 gives none. The bound lies
    // just under 2^53 (about 9.007e15), up to which a double holds integers exactly, and it keeps
    // the cast within range.
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15) return static_cast<qint64>(d);
  }
  return std::nullopt;
}

std::optional<double> SettingsStore::getDouble(const QString& key) const {
  auto it = values_->find(utf8(key));
  if (it == values_->end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<QStringList> SettingsStore::getStringList(const QString& key) const {
  auto it = values_->find(utf8(key));
  if (it == values_->end() || !it->is_array()) return std::nullopt;
  QStringList out;
  for (const auto& v : *it) {
    // One element of another type voids the whole list instead of shortening it. An empty array
    // gives an empty list, not none, so textList() does not use its fallback for it.
    if (!v.is_string()) return std::nullopt;
    out << fromUtf8(v.get<std::string>());
  }
  return out;
}

bool SettingsStore::contains(const QString& key) const { return values_->contains(utf8(key)); }

QStringList SettingsStore::keys() const {
  QStringList out;
  for (auto it = values_->begin(); it != values_->end(); ++it) out << fromUtf8(it.key());
  return out;
}

QFuture<bool> SettingsStore::setString(const QString& key, const QString& value) { return set(key, utf8(value)); }
void SettingsStore::setBool(const QString& key, bool value) { set(key, value); }
void SettingsStore::setInt(const QString& key, qint64 value) { set(key, value); }
void SettingsStore::setDouble(const QString& key, double value) { set(key, value); }

void SettingsStore::setStringList(const QString& key, const QStringList& values) {
  auto list = nlohmann::json::array();
  for (const auto& v : values) list.push_back(utf8(v));
  set(key, std::move(list));
}

void SettingsStore::remove(const QString& key) {
  // Removing an absent key queues no write, whereas set() writes even when the value is unchanged.
  if (values_->erase(utf8(key)) > 0) persist();
}

QFuture<bool> SettingsStore::set(const QString& key, nlohmann::json value) {
  (*values_)[utf8(key)] = std::move(value);
  return persist();
}

QFuture<bool> SettingsStore::persist() {
  if (path_.isEmpty()) return QtFuture::makeReadyFuture(true);
  // The text is made before the job is queued, so the writer thread never touches values_, which
  // has no lock.
  const std::string text = values_->dump(2);
  QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  // If changes 1, 2 and 3 are queued while the writer is busy, jobs 1 and 2 find `latest` at 3 and
  // return true without writing, and job 3 writes all three changes.
  const quint64 generation = ++*writer_->latest;
  // A write that a newer one has overtaken in the queue is skipped: the newer holds all of it.
  QFuture<bool> written =
      QtConcurrent::run(&writerPool(), [latest = writer_->latest, generation, path = path_, bytes = std::move(bytes)] {
        if (latest->load() != generation) return true;
        return writeSettingsFile(path, bytes);
      });
  writer_->last = QFuture<void>(written);
  return written;
}

QFuture<void> SettingsStore::flush() const { return writer_->last; }

// The pool is shared, so this also waits for the writes of other stores.
void SettingsStore::waitForWrites() const { writerPool().waitForDone(); }

QString settingsFileName() { return QStringLiteral("settings.json"); }

QString applicationSupportFolder() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Asking for the path has a side effect: the folder is made if need be. The result is empty when
  // the platform names no location.
  if (!dir.isEmpty()) makePrivateFolder(dir);
  return dir;
}

QString settingsFilePath() { return applicationSupportFolder() + QLatin1Char('/') + settingsFileName(); }

std::shared_ptr<SettingsStore> openSettingsStore() { return openSettingsStore(settingsFilePath()); }

std::shared_ptr<SettingsStore> openSettingsStore(const QString& filePath) {
  // A write of the store this one replaces must not land on the file after it.
  writerPool().waitForDone();
  std::shared_ptr<SettingsStore> store;
  // SettingsUnreadableError derives from the error for broken files, so its handler must come
  // first; otherwise an unreadable file would be moved aside.
  try {
    store = SettingsStore::load(filePath);
  } catch (const SettingsUnreadableError& e) {
    // Not known to be broken: renaming it could lose good settings. This run
    // keeps its changes in memory and never writes over the file.
    debugLog(QStringLiteral("설정 파일을 읽을 수 없음: ") + QString::fromUtf8(e.what()));
    store = SettingsStore::standInFor(QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("설정 파일을 열지 못함: ") + QString::fromUtf8(e.what()));
    const auto moved = moveFileAside(filePath);
    // The rethrow passes on the load error, not the failed rename. After a successful move the
    // second load finds no file and gives an empty store that writes to the same path.
    if (!moved) throw;
    debugLog(QStringLiteral("깨진 설정 파일을 옮김: ") + *moved);
    store = SettingsStore::load(filePath);
  }
  SettingsStore::setInstance(store);
  return store;
}

std::optional<QString> moveFileAside(const QString& file, const QString& tag) {
  if (!QFileInfo::exists(file)) return std::nullopt;
  // The settings writer must not recreate a file that is being moved away.
  writerPool().waitForDone();
  // With the tag "broken" at 1700000000000 ms, "settings.json" becomes
  // "settings.json.broken-1700000000000". QFile::rename does not overwrite an existing target; it
  // fails, and the file keeps its name.
  const QString target = file + QLatin1Char('.') + tag + QLatin1Char('-') + QString::number(Clock::instance().nowMs());
  QFile f(file);
  if (!f.rename(target)) {
    debugLog(QStringLiteral("옮기지 못함 ") + file + QStringLiteral(": ") + f.errorString());
    return std::nullopt;
  }
  return target;
}

}  // namespace tarvene
