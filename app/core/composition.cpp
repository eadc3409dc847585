#include "core/composition.h"

#include <QtGlobal>

namespace tarvene {

void AppComposition::resetSeams() const {
  for (const auto& reset : resets_) reset();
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
  Q_ASSERT_X(names.isEmpty(), "AppComposition::report", "a seam the program needs was left empty");
  return names.isEmpty();
}

}  // namespace tarvene
