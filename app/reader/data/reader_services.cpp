/*
 * Connects the reader to the module subsystem by handing over callbacks for closing, reopening and
 * reloading what the reader holds. Nothing is opened here; the callbacks act on the controller's
 * ReaderState at the time they are called.
 */
#include "reader/data/reader_services.h"

#include "core/app_controller.h"
#include "modules/module_handles.h"
#include "modules/module_jobs.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"

namespace tarvene {

void attachReader(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  // A second call returns at once, so no handle or cache is registered twice.
  if (state.attached) return;
  state.attached = true;

  auto& handles = controller.state<ModuleHandleRegistry>();
  // The callbacks capture this pointer by value, so the controller has to stay alive as long as
  // any of them can run.
  AppController* c = &controller;
  handles.registerCore({
      .isOpen = [c] { return c->state<ReaderState>().coreModule != nullptr; },
      .close = [c] { closeCoreModule(*c); },
      .open = [c] { openCoreModule(*c); },
  });
  handles.registerCurrentBible({
      .openId = [c]() -> std::optional<QString> {
        const auto& version = c->state<ReaderState>().currentVersion;
        // The id is copied out, so it stays usable after the version has been closed and can be
        // passed back to open.
        return version ? std::optional<QString>(version->id) : std::nullopt;
      },
      .close = [c] { closeCurrentVersion(*c); },
      .open = [c](const QString& id) { openBibleVersion(*c, id); },
      .clearRows = [c] { c->state<ReaderState>().rows.clear(); },
  });
  handles.registerParallels({
      .openIds = [c] { return parallelIds(*c); },
      .closeAll = [c] { closeParallelVersions(*c); },
      .set = [c](const QStringList& ids) { setParallelVersions(*c, ids); },
      .loadRows = [c] { loadParallelRows(*c); },
  });
  handles.addCached(
      {.name = QStringLiteral("substitute Bibles"), .close = [c] { closeSubstituteBibles(*c); }, .afterChange = {}});

  auto& jobs = controller.state<ModuleJobState>();
  jobs.contentLanguageCode = [c] { return contentLanguageCode(*c); };
  jobs.applyVersionSet = [c](const QString& currentId, const QStringList& ids) { applyVersionSet(*c, currentId, ids); };
}

}  // namespace tarvene
