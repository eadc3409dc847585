/*
 * Lists the installed Bible modules for a picker, opening their files once to read titles and
 * language and keeping those in a cache on the controller. The cache holds every title of a
 * module, so after a UI language change the next call picks another title without opening a file.
 * The list is dropped on a module announcement or when the controller holds a different registry
 * object, and the next call reads it again.
 */
#include "reader/data/bible_choices.h"

#include <map>
#include <optional>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "modules/module_manager.h"
#include "reader/data/bible_version.h"
#include "reader/data/book_list.h"

namespace tarvene {

namespace {

struct ReadBibleChoice {
  QString id;
  std::map<QString, QString> titles;
  QString language;
};

struct BibleChoicesCache {
  std::optional<std::vector<ReadBibleChoice>> list;
  const ModuleManager* manager = nullptr;  // the registry the list was read from
  int listener = 0;
};

std::vector<ReadBibleChoice> readBibleChoices(const ModuleManager& manager) {
  std::vector<ReadBibleChoice> list;
  for (const InstalledModule& record : manager.installedModulesOfKind(QStringLiteral("bible"))) {
    try {
      std::shared_ptr<BibleVersion> version = BibleVersion::open(manager.moduleFilePath(record));
      list.push_back({record.id, version->titles, version->language});
      version->close();
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("성경 선택 목록에서 뺌: %1 %2").arg(record.id, QString::fromUtf8(error.what())));
    }
  }
  return list;
}

}  // namespace

std::vector<BibleChoice> installedBibleChoices(AppController& controller) {
  if (!controller.moduleManager) return {};
  BibleChoicesCache& cache = controller.state<BibleChoicesCache>();
  // The nonzero listener number marks the registration as done, so repeated calls add no second
  // one. The callback keeps a reference to the cache, which must therefore stay at its address.
  if (!cache.listener) cache.listener = controller.addModuleListener([&cache](const QString&) { cache.list.reset(); });
  if (cache.manager != controller.moduleManager.get()) cache.list.reset();
  if (!cache.list) {
    cache.list = readBibleChoices(*controller.moduleManager);
    cache.manager = controller.moduleManager.get();
  }
  const QString language = contentLanguageCode(controller);
  std::vector<BibleChoice> choices;
  choices.reserve(cache.list->size());
  for (const ReadBibleChoice& read : *cache.list) {
    QString title;
    // A title stored empty counts as missing: with "ko" empty and "en" filled, the English one is
    // shown.
    for (const QString& code : {language, QStringLiteral("en")}) {
      const auto it = read.titles.find(code);
      if (it != read.titles.end() && !it->second.isEmpty()) {
        title = it->second;
        break;
      }
    }
    choices.push_back({read.id, title.isEmpty() ? read.id : title, read.language});
  }
  return choices;
}

}  // namespace tarvene
