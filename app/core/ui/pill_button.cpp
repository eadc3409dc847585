/*
 * Ties the button's enabled state to whether it holds an action, and rebuilds its style sheet from
 * the current theme at construction and again on each theme change.
 */
#include "core/ui/pill_button.h"

#include "core/error_hooks.h"
#include "core/ui/theme.h"

namespace tarvene {

PillButton::PillButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(literalAmpersands(label), parent) {
  setObjectName(QStringLiteral("pill-button"));
  setMinimumSize(72, 32);
  setCursor(Qt::PointingHandCursor);
  // The click reads action_ when it fires, so this one connection serves whatever setAction()
  // stored last.
  connect(this, &QPushButton::clicked, this, guarded([this] {
            if (action_) action_();
          }));
  setAction(std::move(onPressed));
  restyle();
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, guarded([this] { restyle(); }));
}

void PillButton::setAction(std::function<void()> onPressed) {
  action_ = std::move(onPressed);
  // An empty function counts as false, which disables the button and brings in the :disabled text
  // colour.
  setEnabled(static_cast<bool>(action_));
}

void PillButton::restyle() {
  const AppTheme& t = currentTheme();
  const QColor fill = opaqueFillColor(t);
  // The hover colour is ink at 6% blended over the fill.
  setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:16px;padding:0 16px;"
                               "min-height:32px;min-width:40px;font-size:15px;font-weight:700;}"
                               "QPushButton:hover{background:%3;}"
                               "QPushButton:disabled{color:%4;}")
                    .arg(cssRgba(fill), cssRgba(t.scheme.primary), cssRgba(blendOver(withOpacity(t.ink(), 0.06), fill)),
                         cssRgba(withOpacity(t.secondaryInk(), 0.5))));
}

}  // namespace tarvene
