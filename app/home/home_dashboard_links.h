#pragma once
// The dashboard's header and cards, which the home screens build on top of
// it: the home's set-up (linkHome) fills them; an empty factory leaves its
// card out.
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <map>

#include "home/home_dashboard.h"  // HomeCardId

namespace tarvene {

class AppController;

struct HomeDashboardLinks {
  using CardFactory = std::function<QWidget*(AppController&, const QDateTime& now)>;
  std::function<QWidget*(AppController&, const QDateTime& now)> header;
  std::map<HomeCardId, CardFactory> cards;
};
inline HomeDashboardLinks& homeDashboardLinks() {
  static HomeDashboardLinks links;
  return links;
}

}  // namespace tarvene
