/*
 * Builds the data the module manager tests start from: catalogue and rights entries made from a
 * few arguments, and fixture methods that place catalogues, installed records, a running job and
 * update history in one controller. The free functions return plain values and touch no shared
 * state; setCatalogue hands lists of them to the manager. The fixture methods write into the
 * controller and manager that the tests then read.
 */
#include "manager_fixture.h"

#include <QDateTime>

#include "modules/module_manager.h"

namespace tarvene::test {

CatalogueEntry bibleEntry(const QString& id, const QString& language, const QString& enTitle, const QString& version,
                          bool distributable) {
  CatalogueEntry e = kindEntry(id, QStringLiteral("bible"), version);
  e.language = language;
  e.distributable = distributable;
  // kindEntry has already set the upper-cased id as the English title; starting from an empty map
  // leaves enTitle as the sole title.
  e.title = TitleMap{};
  e.title.set(QStringLiteral("en"), enTitle);
  return e;
}

CatalogueEntry kindEntry(const QString& id, const QString& type, const QString& version) {
  CatalogueEntry e;
  e.id = id;
  e.type = type;
  e.version = version;
  e.distributable = true;
  // Type bible and id en-kjv give bible/en-kjv.sqlite.
  e.file = type + QLatin1Char('/') + id + QStringLiteral(".sqlite");
  e.gzSize = 1572864;
  e.size = 3000000;
  e.title.set(QStringLiteral("en"), id.toUpper());
  return e;
}

RightsRequiredEntry rightsEntry(const QString& id, const QString& type, const QString& enTitle, const QString& holder,
                                const QString& note) {
  RightsRequiredEntry e;
  e.id = id;
  e.type = type;
  e.title.set(QStringLiteral("en"), enTitle);
  e.holder = holder;
  e.note = note;
  return e;
}

// The UI language is global, so both ends set it to Korean: the tests compare Korean texts, and
// one that switches to English must not pass that on.
ManagerFixture::ManagerFixture() { setUiLang(UiLang::ko); }
ManagerFixture::~ManagerFixture() { setUiLang(UiLang::ko); }

void ManagerFixture::setCatalogue(std::vector<CatalogueEntry> entries, std::vector<RightsRequiredEntry> rights,
                                  std::vector<LanguagePack> languagePacks) {
  ModuleCatalogue catalogue;
  catalogue.modules = std::move(entries);
  catalogue.rightsRequired = std::move(rights);
  catalogue.languagePacks = std::move(languagePacks);
  // Marked verified, so the page shows its unsigned notice only after a test clears this flag.
  catalogue.verified = true;
  manager->setCatalogue(catalogue);
}

void ManagerFixture::installPersonal(const QString& id, const QString& type, const QString& title,
                                     const std::optional<QString>& language) {
  install(id, type, QStringLiteral("2025.03.01"), true);
  // Edits a copy and puts it back; the dereference relies on the install above having made the
  // record.
  InstalledModule record = *manager->installedRecord(id);
  TitleMap titles;
  titles.set(QStringLiteral("ko"), title);
  record.title = titles;
  record.language = language;
  manager->putInstalled(record);
  manager->saveInstalled();
}

std::shared_ptr<ModuleJob> ManagerFixture::startRunningJob(const QString& itemId) {
  auto job = std::make_shared<ModuleJob>(UpdateKind::update, QDateTime::currentDateTime());
  auto item = std::make_shared<ModuleJobItem>();
  item->id = itemId;
  item->title = itemId.toUpper();
  job->addJobItem(item);
  // The item joins the job before it starts, then gets its step and progress; 500 of 1000 reads
  // back as 0.5.
  job->startJobItem(*item);
  job->setItemStep(*item, UpdateStep::downloading);
  job->reportItemProgress(*item, 500, 1000);
  // The state and the caller share one job, so setting finished on the returned pointer changes
  // what the page sees.
  jobs().moduleJob = job;
  return job;
}

void ManagerFixture::addHistory(const QString& id, const QString& title, const QString& result) {
  UpdateHistoryRecord record;
  record.date = QDateTime::currentDateTime();
  record.id = id;
  record.title = title;
  record.to = QStringLiteral("2024.01.01");
  record.result = result;
  std::vector<UpdateHistoryRecord> records;
  records.push_back(record);
  appendUpdateHistory(*controller, records);
}

}  // namespace tarvene::test
