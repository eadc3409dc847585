/*
 * Draws a row of three star buttons and turns a click into a new number without applying it. A
 * click works out the choice from stars_ and passes it to the callback, then to the signal; the
 * picture changes once the caller answers through setStars. Both setStars and a theme change end
 * in refresh, which redraws the buttons from stars_.
 */
#include "reader/ui/star_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "reader/ui/block_icons.h"

namespace tarvene {

// With 2 stars set, pressing star 2 gives 0, star 1 gives 1 and star 3 gives 3.
int starPickerChoice(int stars, int d) { return d == stars ? 0 : d; }

QString starPickerTooltip(int stars, int d) {
  return d == stars ? localize("별 지우기") : localize("별 {0}개", {QString::number(d)});
}

StarPicker::StarPicker(int stars, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), stars_(std::clamp(stars, 0, 3)), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("star-picker"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  auto* label = new QLabel(localize("중요도"), this);
  setTextRole(label, TextRole::labelLarge);
  row->addWidget(label, 0, Qt::AlignVCenter);
  row->addSpacing(4);
  for (int d = 1; d <= 3; ++d) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("star-%1").arg(d));
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(32, 32);
    connect(button, &QToolButton::clicked, this, guarded([this, d] {
              // stars_ is read at the click, not captured, so the choice follows the latest
              // setStars.
              const int chosen = starPickerChoice(stars_, d);
              if (onChanged_) onChanged_(chosen);
              Q_EMIT changed(chosen);
            }));
    buttons_[d - 1] = button;
    row->addWidget(button, 0, Qt::AlignVCenter);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Must come after the loop, since refresh uses the three button pointers without a check.
  refresh();
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, &StarPicker::refresh);
}

// Emits nothing, so a changed handler can call it without starting a loop. A 5 is shown as 3 and a
// -1 as 0.
void StarPicker::setStars(int stars) {
  stars_ = std::clamp(stars, 0, 3);
  refresh();
}

QToolButton* StarPicker::starButton(int d) const { return d >= 1 && d <= 3 ? buttons_[d - 1] : nullptr; }

void StarPicker::refresh() {
  const QColor normal = currentTheme().scheme.onSurfaceVariant;
  for (int d = 1; d <= 3; ++d) {
    const bool filled = d <= stars_;
    buttons_[d - 1]->setIcon(filled ? blockIcon(BlockIcon::starFilled, QColor(kStarAmber))
                                    : blockIcon(BlockIcon::starOutlined, normal));
    buttons_[d - 1]->setToolTip(starPickerTooltip(stars_, d));
    buttons_[d - 1]->setProperty("filled", filled);
  }
}

}  // namespace tarvene
