#pragma once
// The pages the root view shows that the home screens provide, which build on
// it: the home's set-up (linkHome) fills them; the root view shows a
// placeholder while one is empty (the forced-update page is not built yet).
#include <QWidget>
#include <functional>
#include <memory>

#include "core/app_update_info.h"

namespace tarvene {

class AppController;

struct RootViewLinks {
  // Made inside the root view, so it sees the window's width from its first build.
  std::function<QWidget*(std::shared_ptr<AppController>, QWidget* parent)> makeHomeFrame;
  std::function<QWidget*(std::shared_ptr<AppController>, const AppUpdateInfo& release)> makeForcedUpdatePage;
};
inline RootViewLinks& rootViewLinks() {
  static RootViewLinks links;
  return links;
}

}  // namespace tarvene
