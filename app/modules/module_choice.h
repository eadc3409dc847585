#pragma once
// Which module of a kind a resource screen (commentary, dictionary, plans,
// vocabulary, article library) holds open, and how it follows module jobs: the
// job announces a module id before it replaces or deletes that module's file,
// the screen lets its handle go and remembers the id, and once the job has
// ended the screen takes the module up again. The screen owns its handle; this
// class only calls the screen's open and close operations.
//
// States: empty (nothing open, nothing pending), open, released (nothing open,
// an id pending). A deleted module stays released until a module of the
// screen's kind with that id is installed again or the user picks another one.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace tarvene {

class AppController;

class ModuleChoice {
 public:
  // open: opens the installed module with this id and, once it is open,
  // closes the screen's previous module and stores the choice; false when it
  // could not be opened, the previous module still open.
  // close: closes the screen's module.
  ModuleChoice(AppController& controller, QString kind, std::function<bool(const QString& id)> open,
               std::function<void()> close);
  ~ModuleChoice();
  ModuleChoice(const ModuleChoice&) = delete;
  ModuleChoice& operator=(const ModuleChoice&) = delete;

  enum class State { empty, open, released };

  // Registers both listeners, then opens the preferred module when it is
  // installed with this kind, else the first installed module of the kind.
  // With fallbackToFirst false a missing preferred id opens nothing.
  void start(const std::optional<QString>& preferredId, bool fallbackToFirst = true);
  // The screen's own chooser: opens that module and forgets a pending id, so a
  // later install of a released module does not override the user's pick.
  bool choose(const QString& id);
  // Closes the open module and removes both listeners; a second call does nothing.
  void end();

  // The module listener: a job is about to change this module's file.
  void onModuleChanged(const QString& id);
  // The controller listener: after a job, reopens the pending id or, with
  // nothing open and nothing pending, the first installed module of the kind.
  void onControllerChanged();

  const QString& kind() const { return kind_; }
  State state() const;
  const std::optional<QString>& openId() const { return openId_; }
  const std::optional<QString>& pendingId() const { return pendingId_; }

 private:
  bool openModule(const QString& id);
  void closeModule();

  QPointer<AppController> controller_;
  QString kind_;
  std::function<bool(const QString&)> open_;
  std::function<void()> close_;
  std::optional<QString> openId_;
  std::optional<QString> pendingId_;
  int moduleListener_ = -1;
  QMetaObject::Connection changed_;
  bool started_ = false;
};

}  // namespace tarvene
