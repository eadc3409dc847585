/*
 * Keeps one module of a kind open for a screen and gives it up while a job works on its file. A
 * module announcement moves the id from openId_ to pendingId_, and a later controller change, once
 * no job is busy, moves it back through openModule. The screen's two callbacks do the real opening
 * and closing; only the ids are kept here.
 */
#include "modules/module_choice.h"

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"

namespace tarvene {
namespace {

std::vector<InstalledModule> installedOfKind(AppController& controller, const QString& kind) {
  if (!controller.moduleManager) return {};
  return controller.moduleManager->installedModulesOfKind(kind);
}

bool installedWithKind(AppController& controller, const QString& id, const QString& kind) {
  if (!controller.moduleManager) return false;
  const InstalledModule* record = controller.moduleManager->installedRecord(id);
  return record && record->type == kind;
}

}  // namespace

ModuleChoice::ModuleChoice(AppController& controller, QString kind, std::function<bool(const QString&)> open,
                           std::function<void()> close)
    : controller_(&controller), kind_(std::move(kind)), open_(std::move(open)), close_(std::move(close)) {}

// Ending here can still call the close callback, so whatever that callback uses must outlive this
// object.
ModuleChoice::~ModuleChoice() { end(); }

ModuleChoice::State ModuleChoice::state() const {
  if (openId_) return State::open;
  return pendingId_ ? State::released : State::empty;
}

void ModuleChoice::start(const std::optional<QString>& preferredId, bool fallbackToFirst) {
  if (!controller_ || started_) return;
  started_ = true;
  AppController& c = *controller_;
  // Both listeners are registered before the early returns below, so a screen that starts with
  // nothing installed still picks up a later install.
  moduleListener_ = c.addModuleListener([this](const QString& id) { onModuleChanged(id); });
  changed_ =
      QObject::connect(&c, &AppController::changed, &c, [this] { runGuarded([this] { onControllerChanged(); }); });
  const auto installed = installedOfKind(c, kind_);
  if (installed.empty()) return;
  if (preferredId) {
    for (const InstalledModule& m : installed)
      if (m.id == *preferredId) {
        // A preferred module that is installed but fails to open does not fall back to the first
        // one here.
        openModule(m.id);
        return;
      }
  }
  if (fallbackToFirst || !preferredId) openModule(installed.front().id);
}

bool ModuleChoice::choose(const QString& id) {
  if (!controller_ || !installedWithKind(*controller_, id, kind_)) return false;
  pendingId_.reset();
  return openModule(id);
}

void ModuleChoice::end() {
  if (!started_) return;
  started_ = false;
  closeModule();
  if (controller_) controller_->removeModuleListener(moduleListener_);
  QObject::disconnect(changed_);
  moduleListener_ = -1;
}

void ModuleChoice::onModuleChanged(const QString& id) {
  if (!openId_ || *openId_ != id) return;
  // The handle must be closed before this returns, as the job is about to change the file.
  closeModule();
  pendingId_ = id;
}

void ModuleChoice::onControllerChanged() {
  if (!started_ || !controller_) return;
  AppController& c = *controller_;
  // Between the steps of a module action the files may be half in place.
  if (c.state<ModuleJobState>().moduleBusy) return;
  std::optional<QString> target = pendingId_;
  if (!target && !openId_) {
    const auto installed = installedOfKind(c, kind_);
    if (!installed.empty()) target = installed.front().id;
  }
  if (!target) return;
  // A module of another kind that took the released id is not this screen's.
  if (!installedWithKind(c, *target, kind_)) return;
  // Cleared before opening: if the open fails, the state is empty, and the next change tries the
  // first installed module instead of this id again.
  pendingId_.reset();
  openModule(*target);
}

bool ModuleChoice::openModule(const QString& id) {
  // The screen's open operation lets its previous module go only once the new
  // one is open: a module that fails to open leaves the screen as it was.
  const bool opened = open_ && open_(id);
  if (opened) openId_ = id;
  return opened;
}

void ModuleChoice::closeModule() {
  if (!openId_) return;
  openId_.reset();
  if (close_) close_();
}

}  // namespace tarvene
