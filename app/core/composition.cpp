/*
 * Empties the seams and tables before a composition and checks the needed entries after it.
 * resetSeams() has to run before the set-ups, or it would wipe what they registered.
 */
#include "core/composition.h"

#include <QtGlobal>

#include "core/app_actions.h"
#include "core/routes.h"

namespace tarvene {

void AppComposition::resetSeams() const {
  for (const auto& reset : resets_) reset();
  // The set-ups register every screen and action again.
  routeTable().clear();
  actionTable().clear();
}

QStringList AppComposition::missing() const {
  QStringList names;
  for (const Need& need : needs_)
    if (!need.filled()) names.append(need.name);
  return names;
}

bool AppComposition::report() const {
  const QStringList names = missing();
  for (const QString& name : names) qCritical("Seam left empty after composition: %s", qPrintable(name));
  // Compiled out of release builds, where the log and the returned value remain.
  Q_ASSERT_X(names.isEmpty(), "AppComposition::report", "a seam the program needs was left empty");
  return names.isEmpty();
}

}  // namespace tarvene
