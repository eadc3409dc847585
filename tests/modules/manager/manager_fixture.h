#pragma once
// A controller and registry for the module manager tests, with catalogues made
// of plain entries and the job and history states the page reads.
#include <QString>
#include <memory>

#include "core/l10n/localize.h"
#include "module_fixtures.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"

namespace tarvene::test {

CatalogueEntry bibleEntry(const QString& id, const QString& language, const QString& enTitle,
                          const QString& version = QStringLiteral("2024.01.01"), bool distributable = true);
CatalogueEntry kindEntry(const QString& id, const QString& type, const QString& version = QStringLiteral("2024.01.01"));
RightsRequiredEntry rightsEntry(const QString& id, const QString& type, const QString& enTitle,
                                const QString& holder = {}, const QString& note = {});

class ManagerFixture : public ModuleFixture {
 public:
  ManagerFixture();
  ~ManagerFixture();
  // Lists the entries (and packs, rights-required works) as the loaded catalogue.
  void setCatalogue(std::vector<CatalogueEntry> entries, std::vector<RightsRequiredEntry> rights = {},
                    std::vector<LanguagePack> languagePacks = {});
  // A personal module with its own title.
  void installPersonal(const QString& id, const QString& type, const QString& title,
                       const std::optional<QString>& language = std::nullopt);
  // A job that has started and not finished, with one item downloading.
  std::shared_ptr<ModuleJob> startRunningJob(const QString& itemId = QStringLiteral("en-web"));
  void addHistory(const QString& id, const QString& title, const QString& result = QStringLiteral("installed"));
  ModuleJobState& jobs() { return controller->state<ModuleJobState>(); }
};

}  // namespace tarvene::test
