#pragma once
// What the fonts ask of the module registry, which builds on them: the
// registry's set-up (linkModules) fills it.
#include <QList>
#include <functional>

#include "core/ui/fonts.h"  // FontModuleRef

namespace tarvene {

class AppController;

struct FontModuleLinks {
  std::function<QList<FontModuleRef>(AppController&)> installedFontModules;
};
inline FontModuleLinks& fontModuleLinks() {
  static FontModuleLinks links;
  return links;
}

}  // namespace tarvene
