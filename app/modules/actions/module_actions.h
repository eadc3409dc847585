#pragma once
// The module actions the screens start: refreshing the catalogue with the
// update feed, the update check, the server address, and imports of the
// user's own files as jobs. No widgets here: what an action needs of the
// screen that started it (notices, dialogs, the file picker) comes through
// ModulePageLink, so tests drive the actions without a window.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "modules/import/bible_import.h"
#include "modules/module_catalogue.h"

namespace tarvene {

class AppController;

// What the import dialog answered.
struct BibleImportAnswer {
  QString name;      // trimmed; may be empty
  QString language;  // one of bibleTextLanguages' codes
};

// A file the picker handed over. The picker may copy the file somewhere of
// its own first; copyDir is then the folder to delete afterwards.
struct PickedModuleFile {
  QString path;
  QString copyDir;
};

// The screen side of the actions. Every member may be empty: an action then
// does without it (no notice, no dialog: nothing is imported).
struct ModulePageLink {
  std::function<bool()> isShown;  // the page is still on screen
  std::function<void(const QString& text)> showPageNotice;
  std::function<QCoro::Task<std::optional<PickedModuleFile>>(QString label, QStringList extensions)> pickModuleFile;
  std::function<QCoro::Task<std::optional<BibleImportAnswer>>(QString suggestedName, QString language)> askBibleImport;
  std::function<QCoro::Task<bool>(QString title)> askImportConsent;
  std::function<QCoro::Task<std::optional<QString>>(QString current)> askServerAddress;
  // Opens the job view for the controller's job; completes when it closes.
  std::function<QCoro::Task<>()> showJobDialog;
};

// What the actions need of the reader, wired at start.
struct ModuleActionLinks {
  std::function<void(AppController&)> refreshInstalledBibles;
  // The core module's book names, "en" then "zh" then "ko"; empty without it.
  std::function<bibleimport::ExtraBookNames(AppController&)> bookNames;
  // Opens an imported Bible when the core module is open; runs the change hook.
  std::function<void(AppController&, const QString& id)> openBibleVersion;
};
ModuleActionLinks& moduleActionLinks();

// The setting "modulesUrl", else the default server address.
QString moduleServerAddress(AppController& controller);

QCoro::Task<> refreshUpdateInfo(AppController& controller);
QCoro::Task<> checkModuleUpdates(AppController& controller, ModulePageLink page);
QCoro::Task<> editModuleServer(AppController& controller, ModulePageLink page);
// Refuses a plain-http address whose catalogue is not signed (see the .cpp).
QCoro::Task<> setModuleServer(AppController& controller, QString text, ModulePageLink page = {});

QCoro::Task<> importFileForRightsEntry(AppController& controller, RightsRequiredEntry entry, ModulePageLink page);
QCoro::Task<> pickBibleFileToImport(AppController& controller, ModulePageLink page);
// An empty suggested language proposes the content language of the UI.
QCoro::Task<> askAndImportBibleFile(AppController& controller, QString path, QString suggestedName,
                                    std::optional<QString> id, ModulePageLink page, QString suggestedLanguage = {});
QCoro::Task<bibleimport::BibleImportResult> runBibleImportJob(AppController& controller, QString path, QString language,
                                                              QString name = {},
                                                              std::optional<QString> id = std::nullopt);

// The module-file and zip imports behind the rights confirmation.
QCoro::Task<> confirmAndImportModuleFile(AppController& controller, QString path,
                                         std::optional<RightsRequiredEntry> entry, ModulePageLink page);
QCoro::Task<> confirmAndImportZip(AppController& controller, QString zipPath, ModulePageLink page);
// Starts a job action from a page: refused with a notice while a job runs.
QCoro::Task<> runPageJobAction(AppController& controller, ModulePageLink page, std::function<QCoro::Task<>()> action);

bool isZipFile(const QString& path);
void deleteTemporaryCopy(const PickedModuleFile& picked);

}  // namespace tarvene
