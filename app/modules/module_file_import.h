#pragma once
// Installing a module from a file of the user's own (".sqlite" or
// ".sqlite.gz"): checked in a worker, moved into the modules folder and
// recorded as a personal module.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "modules/module_manager.h"
#include "modules/title_map.h"

namespace tarvene {

class AppController;
class ModuleJob;
struct ModuleJobItem;

// Every expected failure of an import; the message is already localised.
class ModuleImportError : public std::runtime_error {
 public:
  explicit ModuleImportError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Picked files, gzip content and zip members alike.
inline constexpr qint64 kMaxImportBytes = 1024LL * 1024 * 1024;
inline constexpr int kModuleSchemaVersion = 1;

bool isImportableKind(const QString& type);
bool isValidModuleId(const QString& id);

struct ModuleFileCheck {
  QString sha256;                     // of the plain bytes, 64 lower-case hex digits
  std::map<QString, QString> values;  // module_info
  std::optional<QString> error;       // the localised failure, when there was one
};

// Runs in the worker: plain values in and out, nothing shared.
ModuleFileCheck validateModuleFile(const QString& sourcePath, const QString& stagingPath, const QString& uiLanguage);
TitleMap titleFromModuleInfo(const std::optional<QString>& titleText, const TitleMap& fallbackTitles);

// Throws ModuleImportError for what the user can mend; other failures unchanged.
QCoro::Task<InstalledModule> importModuleFile(ModuleManager& manager, QString path,
                                              std::function<void(const QString& id)> onReplacing,
                                              std::optional<QString> expectedId = std::nullopt,
                                              std::optional<QString> expectedType = std::nullopt,
                                              std::optional<TitleMap> fallbackTitles = std::nullopt);

// The controller's side: one file as an import job of one item.
QCoro::Task<InstalledModule> importModuleFileJob(AppController& controller, QString path,
                                                 std::optional<QString> displayTitle = std::nullopt,
                                                 std::optional<QString> expectedId = std::nullopt,
                                                 std::optional<QString> expectedType = std::nullopt,
                                                 std::optional<TitleMap> fallbackTitles = std::nullopt);
std::map<QString, QString> installedVersions(const ModuleManager& manager);
// Closes every handle that a change of this module's file touches.
void closeModuleHandles(AppController& controller, const QString& id, const QStringList& previousParallelIds);
void restoreOpenVersions(AppController& controller, const std::optional<QString>& previousCurrentId,
                         const QStringList& previousParallelIds);
QCoro::Task<> afterModulesImported(AppController& controller, std::vector<InstalledModule> modules,
                                   std::optional<QString> previousCurrentId);
void fillImportedItem(AppController& controller, ModuleJob& job, ModuleJobItem& item, const InstalledModule& module,
                      const std::map<QString, QString>& versionsBefore);

}  // namespace tarvene
