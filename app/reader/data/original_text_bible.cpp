/*
 * Finds an installed Bible that qualifies by module id and word data and that contains a given
 * book. The first request hooks the cache into the module-handle registry. Each module examined
 * gets one cache entry, positive or negative, and the search stops at the first match, so later
 * modules are opened only when needed.
 */
#include "reader/data/original_text_bible.h"

#include <exception>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "modules/module_handles.h"
#include "reader/data/reader_modules.h"

namespace tarvene {

namespace {

bool originalLanguageId(const QString& id) {
  // Only the part before the first hyphen is compared, as a whole: "grc-abc" passes, "heb-abc"
  // does not.
  const QString head = id.section(QLatin1Char('-'), 0, 0);
  return head == QLatin1String("hbo") || head == QLatin1String("he") || head == QLatin1String("grc");
}

std::optional<OriginalTextBibleCache::Entry> lookUp(AppController& controller, const InstalledModule& record) {
  if (!originalLanguageId(record.id)) return std::nullopt;
  // Declared outside the try block so that the handler can close a version that opened but then
  // failed while its books were read.
  std::shared_ptr<BibleVersion> version;
  try {
    version = openBibleModule(installedModuleFile(controller, record));
    if (!version->hasWords) {
      version->close();
      return std::nullopt;
    }
    return OriginalTextBibleCache::Entry{version, version->readBookNumbers()};
  } catch (const std::exception& e) {
    // A damaged file is not offered; no handle stays half open.
    if (version) version->close();
    debugLog(QStringLiteral("원어 성경을 열지 못함: ") + record.id + QStringLiteral(" ") + QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

}  // namespace

std::shared_ptr<BibleVersion> originalTextBibleForBook(AppController& controller, int book) {
  auto& cache = controller.state<OriginalTextBibleCache>();
  if (!cache.attached) {
    // Installs and removals close the cached versions with the other feature modules.
    cache.attached = true;
    // The callback keeps a plain pointer, so the controller must outlive every call the registry
    // makes.
    AppController* c = &controller;
    controller.state<ModuleHandleRegistry>().addCached({.name = QStringLiteral("original-text Bibles"),
                                                        .close = [c] { closeOriginalTextBibles(*c); },
                                                        .afterChange = {}});
  }
  for (const InstalledModule& record : installedModulesOfKind(controller, QStringLiteral("bible"))) {
    auto it = cache.byModule.find(record.id);
    // A failed lookup is stored too, which keeps a rejected file from being opened again on every
    // request.
    if (it == cache.byModule.end()) it = cache.byModule.emplace(record.id, lookUp(controller, record)).first;
    if (it->second && it->second->books.contains(book)) return it->second->version;
  }
  return nullptr;
}

void closeOriginalTextBibles(AppController& controller) {
  auto& cache = controller.state<OriginalTextBibleCache>();
  // Callers may still hold a returned pointer; the object then lives on, but its file is closed.
  for (auto& [id, entry] : cache.byModule)
    if (entry && entry->version) entry->version->close();
  cache.byModule.clear();
}

}  // namespace tarvene
