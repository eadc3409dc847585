#pragma once
// The program's named actions: what a shortcut or a menu runs, registered by
// the library that owns the behaviour. The frame binds a window action for
// each available one (its object name is the id) and the help page lists them,
// so a screen brings its own shortcut with its route.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tarvene {

class AppController;

struct AppAction {
  QString id;     // "action-search"; the window action's object name
  QString title;  // Korean source text, localized when shown
  QString icon;   // the icon's symbol name, empty for none
  // The first is the one the help page shows; the others type the same on
  // other layouts or the keypad.
  QList<QKeySequence> shortcuts;
  // Empty: always available. An unavailable action is neither bound nor listed.
  std::function<bool(const AppController&)> available;
  // `context` is the frame (or the widget) the action runs for.
  std::function<void(QWidget* context, const std::shared_ptr<AppController>&)> trigger;
  // Also runs over pushed pages (a new note can be started from any page).
  bool overPages = false;
};

class ActionTable {
 public:
  // Registers the action; one already registered under its id is replaced.
  void add(AppAction action);
  void remove(const QString& id);
  // Every registered action, in the order registered.
  const std::vector<AppAction>& list() const { return actions_; }
  // The actions available for the controller's state, in the order registered.
  std::vector<const AppAction*> available(const AppController& controller) const;
  const AppAction* find(const QString& id) const;
  // Runs the action when it is registered and available; whether it ran.
  bool trigger(const QString& id, QWidget* context, const std::shared_ptr<AppController>& controller) const;
  void clear();

 private:
  std::vector<AppAction> actions_;
};

// The program's one table; the composition empties it before the set-ups run.
ActionTable& actionTable();

}  // namespace tarvene
