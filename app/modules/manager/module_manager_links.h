#pragma once
// What the module screens use of the screens that depend on them: the reader
// opens a version, the home frame pushes and pops pages, the language table
// names a code. Each entry is filled by the library that provides it; an empty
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
  // Pushes a full page over the screen holding context; pops the page holding
  // context; pops every pushed page so that the section's own page shows.
  std::function<void(QWidget* context, QWidget* page)> pushPage;
  std::function<void(QWidget* context)> popPage;
  std::function<void(QWidget* context)> popToFirst;
  LanguageNamer languageName;
};
ModuleManagerLinks& moduleManagerLinks();

}  // namespace tarvene
