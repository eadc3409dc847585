#pragma once
// The module manager's version finder behind the reader's version menus: it
// takes the frame's shared controller, which only the home frame holds, so the
// home's set-up (linkHome) fills it.
#include <QString>
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct VersionSwitchingLinks {
  std::function<void(QWidget* context, AppController&, std::function<void(const QString& id)> picked)> findVersion;
};
inline VersionSwitchingLinks& versionSwitchingLinks() {
  static VersionSwitchingLinks links;
  return links;
}

}  // namespace tarvene
