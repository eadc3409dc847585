#pragma once
// The program's one table of screens. Each library registers the screens it
// builds in its set-up, under an id "<library>/<screen>" (a section's page is
// "section/<name>"); every entry point asks the table whether its screen
// exists before it shows, so nothing opens a screen that is not part of the
// build.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

#include "core/section.h"

class QWidget;

namespace tarvene {

class AppController;

// What an entry point hands the screen it opens: a text (a search query, a
// note's uid) and any named values.
struct RouteArgs {
  QString text;
  QVariantMap values;
};
using RouteFactory = std::function<QWidget*(const std::shared_ptr<AppController>&, const RouteArgs&)>;
struct Route {
  QString id;
  RouteFactory make;
  // Empty: always available while registered.
  std::function<bool(const AppController&)> available;
};

class RouteTable {
 public:
  // Registers the route; one already registered under its id is replaced.
  void add(Route route);
  void remove(const QString& id);
  // Registered, and available for the controller's state.
  bool has(const QString& id, const AppController& controller) const;
  // Registered at all (whatever the state).
  bool registered(const QString& id) const;
  // The screen, or null when the route is missing or unavailable.
  QWidget* make(const QString& id, const std::shared_ptr<AppController>& controller, const RouteArgs& args = {}) const;
  // Makes the screen and pushes it as a page over `context`'s stack; null when
  // the route is missing or unavailable (or no stack holds the page). Pages
  // belong to the shell, so this one is defined beside the page API (core/ui).
  QWidget* open(QWidget* context, const QString& id, const std::shared_ptr<AppController>& controller,
                const RouteArgs& args = {}) const;
  QStringList ids() const;
  void clear();

 private:
  const Route* find(const QString& id) const;
  std::vector<Route> routes_;
};

// The program's one table; the composition empties it before the set-ups run.
RouteTable& routeTable();

// "section/<name>", the route of a section's page ("section/plan").
QString sectionRoute(Section section);
QString sectionName(Section section);

}  // namespace tarvene
