#pragma once
// What the module screens use of the screens that build on them: the reader
// opens a version and the language table names a code. The home's set-up
// (linkHome) fills both; an empty one leaves the action out.
#include <QString>
#include <QWidget>
#include <functional>

#include "modules/manager/catalogue_list.h"

namespace tarvene {

class AppController;

struct ModuleManagerLinks {
  // Shows the installed Bible version in the reader.
  std::function<void(AppController&, const QString& id)> openVersion;
  LanguageNamer languageName;
};
inline ModuleManagerLinks& moduleManagerLinks() {
  static ModuleManagerLinks links;
  return links;
}

}  // namespace tarvene
