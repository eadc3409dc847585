#pragma once
// The module manager page as plain values: which blocks it shows under the
// controller's state and its own, the two locks of its buttons, the banners'
// texts, and the rows of the personal and rights-required sections. The page
// widgets only draw what these give, so tests drive them without a window.
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "modules/manager/catalogue_list.h"
#include "modules/module_catalogue.h"
#include "modules/module_manager.h"

namespace tarvene {

class AppController;

// The page's own state; everything else is read from the controller.
struct ModulePageState {
  QString query;
  std::optional<QString> busyId;   // a catalogue row downloading, or a pack opening
  std::optional<double> progress;  // of busyId's download; none turns without a value
};

bool catalogueActionsLocked(AppController& controller, const ModulePageState& state);
bool personalActionsLocked(AppController& controller, const ModulePageState& state);

// What the page shows, top to bottom.
struct ModulePageBlocks {
  bool progressLine = false;  // thin line under the app bar
  bool refreshEnabled = true;
  bool errorBanner = false;
  bool failedBanner = false;
  bool failedRetry = false;  // "다시 받기" is offered
  bool failedRetryEnabled = false;
  bool updatesSection = false;
  bool updatesRow = false;  // "업데이트 {0}개" with "모두 업데이트"
  bool updateAllEnabled = false;
  bool progressTile = false;  // the running job in place of the updates row
  bool recentRow = false;
  bool noMatch = false;
  bool waitingText = false;
  bool bilingualPacks = false;
  bool languagePacks = false;
  bool rightsRequired = false;
  bool importedResources = false;
};
ModulePageBlocks modulePageBlocks(AppController& controller, const ModulePageState& state,
                                  const LanguageNamer& languageName = {});

// "받지 못한 자료 {0}개\n{1}", one "· title: error" line per entry in map order.
QString failedDownloadsText(const std::map<QString, QString>& failed);
// Empties the failed downloads for every screen and notifies.
void dismissFailedDownloads(AppController& controller);

// The installed records marked personal, in registry order.
std::vector<InstalledModule> personalModules(const ModuleManager& manager);
// The catalogue's rights-required works without an installed record, of one type when given.
std::vector<RightsRequiredEntry> uninstalledRightsRequired(const ModuleManager& manager,
                                                           const std::optional<QString>& type = std::nullopt);
// The title in the language, else "en", else "ko", else the id.
QString localizedModuleTitle(const QString& id, const TitleMap& titles, const QString& language);

// One row of "내 성경" or "가져온 자료".
struct PersonalRowState {
  InstalledModule record;
  QString title;
  QString subtitle;
  bool deleteEnabled = true;
};
std::vector<PersonalRowState> myBibleRows(AppController& controller, const ModulePageState& state,
                                          const LanguageNamer& languageName = {});
std::vector<PersonalRowState> importedResourceRows(AppController& controller, const ModulePageState& state);

// One row of "저작권 허락이 필요한 자료".
struct RightsRowState {
  RightsRequiredEntry entry;
  QString key;
  std::optional<InstalledModule> record;  // set: the installed form with a delete button
  QString title;
  QString subtitle;
  bool actionEnabled = true;
};
std::vector<RightsRowState> rightsRequiredRows(AppController& controller, const ModulePageState& state,
                                               const LanguageNamer& languageName = {});

// The page state a catalogue or pack row needs, with the running job's current item.
RowContext catalogueRowContext(AppController& controller, const ModulePageState& state);

// The title of the delete confirmation of a personal record.
QString deletePersonalModuleTitle(const InstalledModule& record);

}  // namespace tarvene
