#pragma once
// The typed key/value settings: one JSON object file in the support folder,
// held in memory and written through on every change. Reads never touch the
// disk; writes go to one background writer in order, through QSaveFile, so the
// file is never torn and a later value never loses to an earlier one.
#include <QFuture>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>

namespace tarvene {

// The settings file could not be read or is not a JSON object.
class SettingsLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings file is there but cannot be read (permissions, a folder in its
// place): nothing about its content is known, so it is not "broken".
class SettingsUnreadableError : public SettingsLoadError {
 public:
  using SettingsLoadError::SettingsLoadError;
};

class SettingsStore {
 public:
  // Reads the file; a missing file is an empty store. Throws SettingsLoadError.
  static std::shared_ptr<SettingsStore> load(const QString& filePath);
  // A store that keeps its values in memory only (tests, fallbacks).
  static std::shared_ptr<SettingsStore> inMemory();
  // The in-memory store of a run whose settings file could not be read.
  static std::shared_ptr<SettingsStore> standInFor(const QString& unreadableReason);
  ~SettingsStore();

  // The process-wide instance: the one openSettingsStore() loaded last, else the
  // file in the support folder loaded on first use (an empty in-memory store when
  // that fails). Readers that run before the AppController exists use it.
  static std::shared_ptr<SettingsStore> instance();
  static void setInstance(std::shared_ptr<SettingsStore> store);

  // Typed reads: none when absent or of another type.
  std::optional<QString> getString(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<double> getDouble(const QString& key) const;  // integers read as doubles too
  std::optional<QStringList> getStringList(const QString& key) const;

  // The same with the caller's default.
  QString text(const QString& key, const QString& fallback = {}) const { return getString(key).value_or(fallback); }
  bool flag(const QString& key, bool fallback) const { return getBool(key).value_or(fallback); }
  qint64 integer(const QString& key, qint64 fallback) const { return getInt(key).value_or(fallback); }
  double real(const QString& key, double fallback) const { return getDouble(key).value_or(fallback); }
  QStringList textList(const QString& key, const QStringList& fallback = {}) const {
    return getStringList(key).value_or(fallback);
  }

  bool contains(const QString& key) const;
  QStringList keys() const;

  // Each change is written in the background; the future answers whether the
  // file holding it was written (true for a store in memory, and for a change a
  // later one overtook: the later write answers for both).
  QFuture<bool> setString(const QString& key, const QString& value);
  void setBool(const QString& key, bool value);
  void setInt(const QString& key, qint64 value);
  void setDouble(const QString& key, double value);
  void setStringList(const QString& key, const QStringList& values);
  void remove(const QString& key);

  // Completes when every change made so far is on disk.
  QFuture<void> flush() const;
  // Blocks until then (tests and the reset, which moves the file).
  void waitForWrites() const;

  const QString& filePath() const { return path_; }
  // Set on the in-memory store that stands in for a file that could not be
  // read: the reason, for the start's notice.
  const std::optional<QString>& unreadableReason() const { return unreadableReason_; }

 private:
  struct Writer;
  SettingsStore(QString path, nlohmann::json values);
  QFuture<bool> set(const QString& key, nlohmann::json value);
  QFuture<bool> persist();
  QString path_;
  std::unique_ptr<nlohmann::json> values_;  // behind a pointer: users of the store never parse JSON
  std::shared_ptr<Writer> writer_;
  std::optional<QString> unreadableReason_;
};

// The settings file's name in the support folder.
QString settingsFileName();
// <support folder>/<settings file name>.
QString settingsFilePath();
// The per-user application-support folder (made when missing).
QString applicationSupportFolder();

// Loads the store for a run of the start sequence; a broken file is moved aside
// once and the store loaded again. A file that cannot be read stays where it is
// and the run uses defaults in memory (`unreadableReason` says why). Throws
// when a broken file cannot be moved.
std::shared_ptr<SettingsStore> openSettingsStore();
std::shared_ptr<SettingsStore> openSettingsStore(const QString& filePath);

// Renames a state file to "<name>.<tag>-<ms since epoch>"; never deletes. None
// when the file does not exist or the rename fails (logged).
std::optional<QString> moveFileAside(const QString& file, const QString& tag = QStringLiteral("broken"));

}  // namespace tarvene
