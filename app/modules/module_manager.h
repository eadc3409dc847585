#pragma once
// The registry of installed modules ("installed.json" in the modules folder)
// and the client of the module server: it knows what is installed where, holds
// the last verified catalogue, and stages and commits downloads. It hands out
// file paths only; opening module databases is the callers' business.
#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/app_update_info.h"
#include "core/background_work.h"
#include "modules/module_catalogue.h"
#include "modules/module_source.h"
#include "modules/title_map.h"
#include "modules/update_step.h"

class QNetworkAccessManager;

namespace tarvene {

struct InstalledModule {
  QString id;
  QString version;
  QString type;
  QString file;  // relative to the modules folder, "/"-separated, ends in ".sqlite"
  QString sha256;
  std::optional<QString> language;
  bool personal = false;
  std::optional<TitleMap> title;
  bool operator==(const InstalledModule&) const = default;
};

enum class ModuleStatus { notInstalled, installed, updateAvailable };

// The file's SHA-256 as 64 lower-case hex digits; empty when it cannot be read.
QString sha256OfFile(const QString& path);

// Starts reading the version and title of every module file in `modulesDir`
// on a worker, while the window is made: the registry's check of the files at
// start takes what it finds read (of a file unchanged since) instead of
// opening each file itself, and reads the rest as before. `run` is where the
// reading runs (the start's read-ahead workers).
void readModuleInfoAhead(const QString& modulesDir,
                         const std::function<void(std::function<void()>)>& run = runStartReadAhead);

// One downloaded and verified module waiting beside its target.
struct StagedDownload {
  CatalogueEntry entry;
  QString partFile;
  QString targetFile;
};

// Limits of one download.
inline constexpr qint64 kMaxModuleBytes = 1024LL * 1024 * 1024;
inline constexpr qint64 kCompressedSlackBytes = 65536;

class ModuleManager {
 public:
  // publicKey: the raw 32-byte Ed25519 key catalogues are verified with; by
  // default the build's key (none when the build has none).
  ModuleManager(const QUrl& baseUrl, QNetworkAccessManager* client, const QString& modulesDir);
  ModuleManager(const QUrl& baseUrl, QNetworkAccessManager* client, const QString& modulesDir, QByteArray publicKey);
  static QByteArray buildCataloguePublicKey();

  // Makes the folder, sweeps ".part" files and reads "installed.json". A broken
  // or unreadable file is kept as "installed.json.broken-<ms>" and the registry
  // is recovered from "installed.json.bak" and the module files present, with
  // a notice. Throws ModuleFileError when the folder cannot be made or the file
  // not moved.
  QCoro::Task<> loadInstalledModules();
  void loadInstalledModulesNow();

  // The notice of a recovered registry, once.
  std::optional<QString> takeRecoveryNotice() { return std::exchange(recoveryNotice_, std::nullopt); }
  // A record made from a module file's own module_info; none when the file is
  // no module or does not lie at "<kind>/<id>.sqlite".
  static std::optional<InstalledModule> recordFromModuleFile(const QString& path, const QString& relativeFile);

  static bool isSafeModuleFile(const QString& file);
  QString moduleFilePath(const InstalledModule& record) const { return moduleFilePath(record.file); }
  QString moduleFilePath(const QString& relativeFile) const;
  const QString& modulesDir() const { return modulesDir_; }
  QString installedFilePath() const;

  // Registry order: the file's order, new ids appended, a replaced id in its place.
  const std::vector<InstalledModule>& installed() const { return installed_; }
  const InstalledModule* installedRecord(const QString& id) const;
  std::vector<InstalledModule> installedModulesOfKind(const QString& kind) const;
  // Puts a record in its place (or at the end) without saving.
  void putInstalled(const InstalledModule& record);

  ModuleStatus moduleStatusOf(const CatalogueEntry& entry) const;
  std::vector<CatalogueEntry> updatableModules() const;
  // Catalogue, then the record, then the module file's own module_info (cached).
  std::optional<QString> moduleLanguage(const QString& id);
  // The installed module file's own titles (module_info "title"); empty when
  // the file has none or cannot be read. Read for every module at load, and
  // again after the module's record changes.
  const TitleMap& moduleOwnTitles(const QString& id) const;
  void clearLanguageCache() { languageCache_.clear(); }

  // Writes the registry through "installed.json.tmp"; the file it replaces
  // becomes "installed.json.bak". Throws ModuleFileError.
  void saveInstalled();
  // Records a personal module whose file is already in place.
  void addLocal(const InstalledModule& record);

  // The catalogue: fetched, verified and parsed; kept only when all of that held.
  QCoro::Task<ModuleCatalogue> refreshCatalogue();
  const std::optional<ModuleCatalogue>& catalogue() const { return catalogue_; }
  void setCatalogue(std::optional<ModuleCatalogue> catalogue) { catalogue_ = std::move(catalogue); }
  // The "app" object of the last verified catalogue manifest.
  const std::optional<AppUpdateInfo>& appUpdateInfo() const { return appUpdateInfo_; }

  const QUrl& baseUrl() const { return baseUrl_; }
  void setBaseUrl(const QUrl& url) { baseUrl_ = withTrailingSlash(url); }
  ModuleServerClient& serverClient() { return client_; }
  const QByteArray& cataloguePublicKey() const { return publicKey_; }
  // The build fixes the key; tests that sign catalogues of their own put theirs in place.
  void setCataloguePublicKey(QByteArray key) { publicKey_ = std::move(key); }

  // Staged downloads: the entry and the requirements it lacks, requirements first.
  QUrl moduleDownloadUrl(const CatalogueEntry& entry) const;
  QCoro::Task<std::vector<StagedDownload>> prepareDownloads(CatalogueEntry entry, ProgressCallback onProgress,
                                                            StepCallback onStep);
  QCoro::Task<StagedDownload> downloadEntry(CatalogueEntry entry, ProgressCallback onProgress, StepCallback onStep);
  void discardStagedDownloads(const std::vector<StagedDownload>& staged);
  // Moves the part files into place and records them; then saves. What was
  // moved before a failure stays installed; part files left are deleted.
  void commitDownloads(const std::vector<StagedDownload>& staged);
  void removeInstalledModule(const QString& id);

 private:
  void readRegistry();
  void recoverRegistry();
  void sweepUnrecordedModuleFiles();
  void healRecordsFromFiles(const QDateTime& registryWritten);
  void releasePartFile(const QString& partFile);
  QString sharedFileOwner(const QString& file, const QString& id) const;

  QString modulesDir_;
  QUrl baseUrl_;
  ModuleServerClient client_;
  QByteArray publicKey_;
  std::vector<InstalledModule> installed_;
  std::optional<ModuleCatalogue> catalogue_;
  std::optional<AppUpdateInfo> appUpdateInfo_;
  std::map<QString, std::optional<QString>> languageCache_;
  mutable std::map<QString, TitleMap> ownTitles_;
  QSet<QString> activePartFiles_;
  std::optional<QString> recoveryNotice_;  // part files owned by a download or a staged module
};

}  // namespace tarvene
