#pragma once
// What the settings page opens beyond its own pages (which it pushes through the
// shell's page API): the program's from programSettingsActions(), a test's
// fakes through the constructor.
#include <QString>
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct SettingsActions {
  // The module manager; empty leaves its row out.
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
SettingsActions programSettingsActions();

}  // namespace tarvene
