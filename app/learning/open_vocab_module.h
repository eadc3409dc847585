#pragma once
// The vocab module a screen holds open, known to the module jobs: before a job
// replaces or removes module files it closes the file, and once the files have
// changed it opens the same module again (or, when that one is gone, the first
// installed vocab module) and tells its owner.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "learning/vocab_module.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"

namespace tarvene {

class AppController;

std::vector<InstalledModule> installedVocabModules(AppController& controller);

// The module a page opens with: the given id; else, without a language, the
// setting "vocab"; else the first installed vocab module of that language (the
// part before "-" compared); an id that is not installed gives way to the first
// installed vocab module when no language was asked for, to none when one was.
std::optional<QString> chooseVocabModuleId(AppController& controller, const std::optional<QString>& moduleId,
                                           const std::optional<QString>& language);

class OpenVocabModule {
 public:
  explicit OpenVocabModule(AppController& controller);
  ~OpenVocabModule();
  OpenVocabModule(const OpenVocabModule&) = delete;
  OpenVocabModule& operator=(const OpenVocabModule&) = delete;

  // Opens the installed module (closing the one open before, forgetting a
  // pending one) and stores its id in the setting "vocab". Throws
  // VocabModuleError or LocalizedError; then no module is open.
  void open(const QString& moduleId);
  void close();
  // Null while none is open (also while a module job has it closed).
  VocabModule* module() { return module_.get(); }
  std::optional<QString> moduleId() const;

  // Called once a module job that closed this handle, or after which it
  // opened a module, has changed the files: the module it held is open again,
  // or a first one is, or none is while the one it held is not installed
  // (pendingId() names it; a later install opens it).
  std::function<void()> onReopened;
  const std::optional<QString>& pendingId() const { return pending_; }

 private:
  void openFile(const QString& moduleId);
  void closeForJob();
  void reopenAfterJob();

  AppController& controller_;
  std::unique_ptr<VocabModule> module_;
  QString openedId_;  // the installed record's id
  std::optional<QString> pending_;
  ModuleHandleRegistry::Token token_ = 0;
  bool changedByJob_ = false;
};

}  // namespace tarvene
