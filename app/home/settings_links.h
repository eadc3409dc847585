#pragma once
// What the settings, about and Bible-font pages use of the screens around them.
// The pages take these in their constructors; settings_link.cpp fills them from
// the frame, the reader and the module manager (linkSettingsPages).
#include <QString>
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct SettingsPageLinks {
  // Pushes a full page over the screen of context; pops the page holding context.
  std::function<void(QWidget* context, QWidget* page)> pushPage;
  std::function<void(QWidget* context)> popPage;
  std::function<void(QWidget* context)> openModuleManager;
  // The reader's sheet of text size, colours and stickies; empty leaves its row out.
  std::function<void(QWidget* context)> openDisplaySettings;
  // The screen-set sheet and the number of saved sets; empty leaves its row out.
  std::function<void(QWidget* context)> openScreenSets;
  std::function<int(AppController&)> screenSetCount;
  // The help page; empty leaves the help section out.
  std::function<void(QWidget* context)> openHelp;
};

// The one place that hands the first-run and settings pages to the frame; a
// test that links only part of the program calls it.
void linkSettingsPages();
SettingsPageLinks settingsPageLinks();

}  // namespace tarvene
