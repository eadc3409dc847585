/*
 * Keeps the screens in a vector that is searched by id from front to back, and builds a screen on
 * request. make() repeats the test of has(), so a caller that did not ask first still gets null
 * for a route without a factory or one whose availability check fails. sectionRoute() spells the
 * ids of section pages from the names in sectionName().
 */
#include "routes.h"

#include <algorithm>

namespace tarvene {

void RouteTable::add(Route route) {
  // Replacing in place keeps the route's position in ids() and leaves one entry per id.
  for (Route& existing : routes_)
    if (existing.id == route.id) {
      existing = std::move(route);
      return;
    }
  routes_.push_back(std::move(route));
}

void RouteTable::remove(const QString& id) {
  std::erase_if(routes_, [&id](const Route& route) { return route.id == id; });
}

const Route* RouteTable::find(const QString& id) const {
  // The pointer leads into the vector, so it holds only until the table next changes.
  for (const Route& route : routes_)
    if (route.id == id) return &route;
  return nullptr;
}

bool RouteTable::registered(const QString& id) const {
  const Route* route = find(id);
  return route && route->make;
}

bool RouteTable::has(const QString& id, const AppController& controller) const {
  const Route* route = find(id);
  // An empty std::function throws when called, so `available` is tested before it is asked.
  return route && route->make && (!route->available || route->available(controller));
}

QWidget* RouteTable::make(const QString& id, const std::shared_ptr<AppController>& controller,
                          const RouteArgs& args) const {
  if (!controller || !has(id, *controller)) return nullptr;
  // Copied: a factory may register routes (and so move the table's storage).
  const RouteFactory factory = find(id)->make;
  return factory(controller, args);
}

QStringList RouteTable::ids() const {
  QStringList out;
  for (const Route& route : routes_) out << route.id;
  return out;
}

void RouteTable::clear() { routes_.clear(); }

RouteTable& routeTable() {
  static RouteTable table;
  return table;
}

QString sectionName(Section section) {
  switch (section) {
    case Section::home: return QStringLiteral("home");
    case Section::bible: return QStringLiteral("bible");
    case Section::search: return QStringLiteral("search");
    case Section::notes: return QStringLiteral("notes");
    case Section::stickies: return QStringLiteral("stickies");
    case Section::plan: return QStringLiteral("plan");
    case Section::sermons: return QStringLiteral("sermons");
    case Section::prayers: return QStringLiteral("prayers");
    case Section::language: return QStringLiteral("language");
    case Section::library: return QStringLiteral("library");
    case Section::dictionaries: return QStringLiteral("dictionaries");
  }
  // Reached only by a value outside the enumeration; sectionRoute() then gives "section/" alone.
  return {};
}

QString sectionRoute(Section section) { return QStringLiteral("section/") + sectionName(section); }

}  // namespace tarvene
