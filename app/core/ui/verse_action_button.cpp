/*
 * Paints a fixed-size tile from top to bottom: padding, the icon's square, a gap and one line of
 * label. sizeHint() and paintEvent() add up the same constants and font height, so a change to one
 * layout must be made in the other. Colours are read from the theme at each paint, while the
 * constructor sets the font and the size.
 */
#include "core/ui/verse_action_button.h"

#include <QPainter>
#include <QPainterPath>

#include "core/ui/fit_text.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {
constexpr int kActionPadY = 8, kActionGap = 6;
}

VerseActionButton::VerseActionButton(QIcon icon, QString label, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), glyph_(std::move(icon)) {
  setText(label);
  setToolTip(label);
  setAccessibleName(label);
  setFont(currentTheme().text.labelMedium.font());
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  // An empty onTap is left unconnected, since calling an empty std::function throws.
  if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

QSize VerseActionButton::sizeHint() const {
  return {kWidth, kActionPadY + kSquare + kActionGap + fontMetrics().height() + kActionPadY};
}

namespace {
// A pixel of air on each side, so that a label as wide as the tile is never
// clipped by rounding between measuring and drawing.
constexpr int kLabelRoom = VerseActionButton::kWidth - 2;
// Painting, shownLabel() and labelFont() share this fit, so the two getters report what is drawn.
FittedText fittedLabel(const QString& text, const QFont& font) { return fitTextInWidth(text, font, kLabelRoom, 0.85); }
}  // namespace

QString VerseActionButton::shownLabel() const { return fittedLabel(text(), font()).text; }

QFont VerseActionButton::labelFont() const { return fittedLabel(text(), font()).font; }

void VerseActionButton::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A press wins over focus: 10 % ink while down, 5 % for focus alone.
  if (isDown() || hasFocus()) {
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 12, 12);
    QColor press = t.ink();
    press.setAlphaF(isDown() ? 0.10f : 0.05f);
    p.fillPath(tile, press);
  }
  const QRectF square((kWidth - kSquare) / 2.0, kActionPadY, kSquare, kSquare);
  p.setPen(Qt::NoPen);
  p.setBrush(opaqueFillColor(t));
  p.drawRoundedRect(square, 13, 13);
  const QPixmap icon = tintedPixmap(glyph_, t.scheme.onSurface, kIconSize);
  p.drawPixmap(QPointF(square.center().x() - kIconSize / 2.0, square.center().y() - kIconSize / 2.0), icon);
  p.setPen(t.ink());
  const FittedText fit = fittedLabel(text(), font());
  p.setFont(fit.font);
  // The row takes its height from the widget's font, not from the fitted one, to match the room
  // sizeHint() reserved.
  const QRect label(0, kActionPadY + kSquare + kActionGap, kWidth, fontMetrics().height());
  p.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, fit.text);
}

}  // namespace tarvene
