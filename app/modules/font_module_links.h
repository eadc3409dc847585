#pragma once
// What the fonts ask of the module registry, which builds on them: the
// registry's set-up (linkModules) fills it.
#include <QList>
#include <QString>
#include <functional>

namespace tarvene {

class AppController;

// What the module registry tells about installed font modules, in registry order.
struct FontModuleRef {
  QString id;
  QString path;  // absolute
};

struct FontModuleLinks {
  std::function<QList<FontModuleRef>(AppController&)> installedFontModules;
};
inline FontModuleLinks& fontModuleLinks() {
  static FontModuleLinks links;
  return links;
}

}  // namespace tarvene
