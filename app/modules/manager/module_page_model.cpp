/*
 * Turns the controller's state and the page's own into values to draw: which blocks show, which
 * buttons are locked, and the rows of the personal and rights-required sections. The functions
 * keep nothing between calls, so their results describe one moment and must be asked for again
 * after a change. Blocks and rows share the same matching helpers, so a search judges a work alike
 * in both. The row builders take their locks from the two lock functions near the top, and
 * dismissing the failed downloads is the one direct write to the job state.
 */
#include "modules/manager/module_page_model.h"

#include <algorithm>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "modules/ui/page_functions.h"

namespace tarvene {

namespace {

const QString kPageBible = QStringLiteral("bible");
const QString kPageDot = QStringLiteral(" · ");

bool jobRunningNow(AppController& controller) { return isModuleJobRunning(controller); }

// A rights-required work's language is its id's first piece ("ko-rnksv" → "ko").
QString rightsLanguage(const RightsRequiredEntry& entry) { return entry.id.section(QLatin1Char('-'), 0, 0); }

// Wraps one resolved title, because matchesBibleQuery takes a whole TitleMap while an installed
// record is looked up in one language at a time.
TitleMap singleTitle(const QString& language, const QString& title) {
  TitleMap map;
  map.set(language, title);
  return map;
}

// A personal Bible is matched by its title in the current title language only, not by its titles
// in other languages. A record without a known language is passed on with an empty code.
bool personalBibleMatches(AppController& controller, const InstalledModule& record, const QString& query,
                          const LanguageNamer& languageName) {
  const QString language = titleLanguageOf(controller);
  const QString title = moduleTitleIn(*controller.moduleManager, record.id, language);
  return matchesBibleQuery(query, record.id, controller.moduleManager->moduleLanguage(record.id).value_or(QString()),
                           singleTitle(language, title), languageName);
}

// With a blank query works of every type are listed; once something is typed, only Bibles can
// stay.
bool rightsEntryListed(const RightsRequiredEntry& entry, const QString& query, const LanguageNamer& languageName) {
  if (query.trimmed().isEmpty()) return true;
  return entry.type == kPageBible &&
         matchesBibleQuery(query, entry.id, rightsLanguage(entry), entry.title, languageName);
}

}  // namespace

bool catalogueActionsLocked(AppController& controller, const ModulePageState& state) {
  return state.busyId.has_value() || jobRunningNow(controller);
}

// Stricter than the catalogue lock, as it also holds while moduleBusy is set. With moduleBusy on,
// no busyId and no running job, catalogue actions stay open but personal and rights-required ones
// are locked.
bool personalActionsLocked(AppController& controller, const ModulePageState& state) {
  return state.busyId.has_value() || controller.state<ModuleJobState>().moduleBusy || jobRunningNow(controller);
}

ModulePageBlocks modulePageBlocks(AppController& controller, const ModulePageState& state,
                                  const LanguageNamer& languageName) {
  const auto& jobs = controller.state<ModuleJobState>();
  const ModuleManager& manager = *controller.moduleManager;
  const auto& catalogue = manager.catalogue();
  const bool running = jobRunningNow(controller);
  const bool noQuery = state.query.trimmed().isEmpty();
  const auto updatable = manager.updatableModules();

  ModulePageBlocks blocks;
  // The thin line is left out while busyId is set, since the page then has a busy row or pack of
  // its own.
  blocks.progressLine = jobs.moduleBusy && !state.busyId;
  blocks.refreshEnabled = !jobs.moduleBusy;
  blocks.errorBanner = controller.pendingNotice.has_value();
  blocks.failedBanner = !jobs.failedDownloads.empty();
  // Retry needs something updatable as well as a failure, so a failed title with no update pending
  // shows the banner without the button.
  blocks.failedRetry = blocks.failedBanner && !updatable.empty();
  blocks.failedRetryEnabled = !state.busyId && !running;

  const bool hasHistory = !loadUpdateHistory(controller).empty();
  // The tile and the updates row exclude each other through running, which is why updateAllEnabled
  // below needs to test only busyId.
  blocks.progressTile = running;
  blocks.updatesRow = !running && !updatable.empty();
  blocks.updateAllEnabled = !state.busyId;
  blocks.recentRow = hasHistory;
  blocks.updatesSection = running || !updatable.empty() || hasHistory;

  // Looks for a first hit in the catalogue, then the personal Bibles, then the uninstalled
  // rights-required Bibles, and stops as soon as one is found. Without a catalogue the personal
  // Bibles are still searched.
  if (!noQuery) {
    bool any = false;
    if (catalogue)
      any = std::any_of(catalogue->modules.begin(), catalogue->modules.end(), [&](const CatalogueEntry& e) {
        return e.type == kPageBible && matchesBibleQuery(state.query, e.id, e.language, e.title, languageName);
      });
    if (!any)
      for (const auto& record : personalModules(manager))
        if (record.type == kPageBible && personalBibleMatches(controller, record, state.query, languageName)) {
          any = true;
          break;
        }
    if (!any)
      for (const auto& entry : uninstalledRightsRequired(manager, kPageBible))
        if (rightsEntryListed(entry, state.query, languageName)) {
          any = true;
          break;
        }
    blocks.noMatch = !any;
  }

  // Shown only when nothing else explains the missing catalogue: no work under way and no notice
  // pending.
  blocks.waitingText = !catalogue && !jobs.moduleBusy && !controller.pendingNotice;
  blocks.bilingualPacks = catalogue && noQuery;
  blocks.languagePacks = catalogue && !catalogue->languagePacks.empty() && noQuery;
  // Unlike the packs, this block does not depend on the query; rightsRequiredRows does the
  // filtering, so a search can leave it without rows.
  blocks.rightsRequired = catalogue && !catalogue->rightsRequired.empty();
  blocks.importedResources = noQuery;
  return blocks;
}

QString failedDownloadsText(const std::map<QString, QString>& failed) {
  QStringList lines;
  for (const auto& [title, error] : failed) lines << QStringLiteral("· ") + title + QStringLiteral(": ") + error;
  return localize("받지 못한 자료 {0}개\n{1}", {QString::number(failed.size()), lines.join(QLatin1Char('\n'))});
}

// The map is emptied before notifying, so listeners that rebuild at once already see no failures.
void dismissFailedDownloads(AppController& controller) {
  controller.state<ModuleJobState>().failedDownloads.clear();
  controller.notifyListeners();
}

std::vector<InstalledModule> personalModules(const ModuleManager& manager) {
  std::vector<InstalledModule> personal;
  for (const auto& record : manager.installed())
    if (record.personal) personal.push_back(record);
  return personal;
}

std::vector<RightsRequiredEntry> uninstalledRightsRequired(const ModuleManager& manager,
                                                           const std::optional<QString>& type) {
  return uninstalledRightsRequiredEntries(manager, type);
}

QString localizedModuleTitle(const QString& id, const TitleMap& titles, const QString& language) {
  // Tried in order: for "de" with titles in "en" and "ko", the "en" title wins. Asking for "ko"
  // only repeats a lookup at the end.
  for (const QString& lang : {language, QStringLiteral("en"), QStringLiteral("ko")})
    if (auto title = titles.get(lang)) return *title;
  return id;
}

std::vector<PersonalRowState> myBibleRows(AppController& controller, const ModulePageState& state,
                                          const LanguageNamer& languageName) {
  std::vector<PersonalRowState> rows;
  const bool locked = personalActionsLocked(controller, state);
  const QString language = titleLanguageOf(controller);
  for (const auto& record : personalModules(*controller.moduleManager)) {
    if (record.type != kPageBible || !personalBibleMatches(controller, record, state.query, languageName)) continue;
    PersonalRowState row;
    row.record = record;
    row.title = moduleTitleIn(*controller.moduleManager, record.id, language);
    const QString code = controller.moduleManager->moduleLanguage(record.id).value_or(QString());
    // Without a namer the raw code, such as "ko", takes the place of the language name.
    row.subtitle = QStringList{localize("설치 완료"), localize("정상 사용 가능"),
                               languageName && !code.isEmpty() ? languageName(code) : code, record.version}
                       .join(kPageDot);
    row.deleteEnabled = !locked;
    rows.push_back(row);
  }
  return rows;
}

// Takes every personal record that is not a Bible, so together with myBibleRows each record has
// one place. The query is not applied here; modulePageBlocks turns the whole block off during a
// search.
std::vector<PersonalRowState> importedResourceRows(AppController& controller, const ModulePageState& state) {
  std::vector<PersonalRowState> rows;
  const bool locked = personalActionsLocked(controller, state);
  const QString language = titleLanguageOf(controller);
  for (const auto& record : personalModules(*controller.moduleManager)) {
    if (record.type == kPageBible) continue;
    PersonalRowState row;
    row.record = record;
    row.title = moduleTitleIn(*controller.moduleManager, record.id, language);
    row.subtitle = moduleKindLabel(record.type) + kPageDot + record.version;
    row.deleteEnabled = !locked;
    rows.push_back(row);
  }
  return rows;
}

std::vector<RightsRowState> rightsRequiredRows(AppController& controller, const ModulePageState& state,
                                               const LanguageNamer& languageName) {
  std::vector<RightsRowState> rows;
  const ModuleManager& manager = *controller.moduleManager;
  // The loop below dereferences the catalogue, so this check must come first.
  if (!manager.catalogue()) return rows;
  const bool locked = personalActionsLocked(controller, state);
  const QString language = titleLanguageOf(controller);
  for (const auto& entry : manager.catalogue()->rightsRequired) {
    if (!rightsEntryListed(entry, state.query, languageName)) continue;
    RightsRowState row;
    row.entry = entry;
    row.key = QStringLiteral("rights-") + entry.id;
    // An installed work keeps its row, and the copied record is what switches the subtitle below
    // to its installed form.
    if (const InstalledModule* record = manager.installedRecord(entry.id)) row.record = *record;
    row.title = localizedModuleTitle(entry.id, entry.title, language) + kPageDot + moduleKindLabel(entry.type);
    QStringList lines;
    if (row.record) {
      lines << QStringList{localize("설치 완료"), localize("정상 사용 가능"), localize("개인 파일")}.join(kPageDot);
    } else {
      lines << localize("유료/저작권 자료") + kPageDot + localize("미설치");
      lines << localize("권리자 허락 또는 적법한 구입 파일이 필요합니다");
    }
    if (!entry.holder.isEmpty()) lines << localize("권리자: {0}", {entry.holder});
    row.subtitle = lines.join(QLatin1Char('\n'));
    row.actionEnabled = !locked;
    rows.push_back(row);
  }
  return rows;
}

RowContext catalogueRowContext(AppController& controller, const ModulePageState& state) {
  RowContext context;
  context.busyId = state.busyId;
  context.progress = state.progress;
  context.catalogueActionsLocked = catalogueActionsLocked(controller, state);
  context.moduleBusy = controller.state<ModuleJobState>().moduleBusy;
  context.contentLanguage = titleLanguageOf(controller);
  const auto& job = controller.state<ModuleJobState>().moduleJob;
  // A finished job, or an index outside the items, leaves the job fields of the context at their
  // defaults.
  if (job && !job->finished && job->currentIndex >= 0 && job->currentIndex < static_cast<int>(job->items.size())) {
    const ModuleJobItem& item = *job->items[static_cast<size_t>(job->currentIndex)];
    context.jobItemId = item.id;
    // A total of zero gives no progress value and avoids dividing by zero. The cast keeps the
    // fraction: 512 of 2048 bytes gives 0.25, and receiving more than the stated total stays at
    // 1.0.
    if (item.step == UpdateStep::downloading && item.totalBytes > 0)
      context.jobItemProgress = std::clamp(static_cast<double>(item.receivedBytes) / item.totalBytes, 0.0, 1.0);
  }
  return context;
}

QString deletePersonalModuleTitle(const InstalledModule& record) {
  return record.type == kPageBible ? localize("내 성경 지우기") : localize("가져온 자료 지우기");
}

}  // namespace tarvene
