#pragma once
// What the module screens use of the screens that depend on them: the reader
// opens a version and the language table names a code. Pages go onto the
// shell's page stack (core/ui/page_stack.h). Each entry is filled by the library that provides it; an empty
// one leaves the action out.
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
ModuleManagerLinks& moduleManagerLinks();

}  // namespace tarvene
