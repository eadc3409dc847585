#pragma once
// The style rule for a tool button whose menu needs no arrow from the style:
// its own icon is the chevron, or the button is an icon that opens a menu.
#include <QString>

namespace tarvene {

inline QString noMenuIndicatorStyle() {
  return QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }");
}

}  // namespace tarvene
