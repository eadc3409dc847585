/*
 * Keeps the registered actions in one vector, where lookups by id are linear searches. Both
 * available() and trigger() refuse an action whose test fails or that has nothing to run.
 */
#include "app_actions.h"

#include <algorithm>

namespace tarvene {

void ActionTable::add(AppAction action) {
  for (AppAction& existing : actions_)
    if (existing.id == action.id) {
      // Overwriting in place keeps the action's position in the list.
      existing = std::move(action);
      return;
    }
  actions_.push_back(std::move(action));
}

void ActionTable::remove(const QString& id) {
  std::erase_if(actions_, [&id](const AppAction& action) { return action.id == id; });
}

std::vector<const AppAction*> ActionTable::available(const AppController& controller) const {
  std::vector<const AppAction*> out;
  // The pointers lead into actions_, so add, remove or clear may leave them dangling; use them
  // before the table changes.
  for (const AppAction& action : actions_)
    if (action.trigger && (!action.available || action.available(controller))) out.push_back(&action);
  return out;
}

const AppAction* ActionTable::find(const QString& id) const {
  for (const AppAction& action : actions_)
    if (action.id == id) return &action;
  return nullptr;
}

bool ActionTable::trigger(const QString& id, QWidget* context, const std::shared_ptr<AppController>& controller) const {
  const AppAction* action = find(id);
  // The controller is checked first because the availability test dereferences it.
  if (!action || !action->trigger || !controller) return false;
  if (action->available && !action->available(*controller)) return false;
  // Copied: the action may change the table (a composition in a test, say).
  const auto run = action->trigger;
  run(context, controller);
  return true;
}

void ActionTable::clear() { actions_.clear(); }

ActionTable& actionTable() {
  static ActionTable table;
  return table;
}

}  // namespace tarvene
