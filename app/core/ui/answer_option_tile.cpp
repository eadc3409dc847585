/*
 * Draws one answer as a rounded, word-wrapped button whose fill fades when its verdict changes.
 * setVerdict() runs fill_ from the colour now held to fillFor() of the new verdict, and the steps
 * of that animation repaint the tile. An empty onTap_ makes the tile inert: it takes no focus and
 * leaves mouse presses to its parent. textWidth() serves both heightForWidth() and paintEvent(),
 * so the measured and the painted wrapping agree.
 */
#include "core/ui/answer_option_tile.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

const QColor kRight(0x34, 0xC7, 0x59);
const QColor kWrong(0xFF, 0x3B, 0x30);

}  // namespace

AnswerOptionTile::AnswerOptionTile(QString text, std::optional<QString> fontFamily, std::optional<bool> verdict,
                                   std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), text_(std::move(text)), verdict_(verdict), onTap_(std::move(onTap)) {
  setText(text_);
  QFont f = currentTheme().text.bodyLarge.font();
  if (fontFamily && !fontFamily->isEmpty()) f.setFamilies({*fontFamily});
  setFont(f);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
  if (onTap_) setCursor(Qt::PointingHandCursor);
  fill_.setDuration(200);
  // Equal ends give fill_ a colour to hold before any fade, which setVerdict() then starts from.
  fill_.setStartValue(fillFor(verdict_));
  fill_.setEndValue(fillFor(verdict_));
  connect(&fill_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  if (onTap_) connect(this, &QAbstractButton::clicked, this, [this] { onTap_(); });
}

QColor AnswerOptionTile::fillFor(std::optional<bool> verdict) {
  if (!verdict) return panelSurfaceColor(currentTheme());
  return withOpacity(*verdict ? kRight : kWrong, 0.16);
}

void AnswerOptionTile::setVerdict(std::optional<bool> verdict) {
  if (verdict == verdict_) return;
  // Read before the ends are replaced, so a change in mid-fade goes on from the colour on screen
  // instead of jumping.
  const QColor from = fill_.currentValue().value<QColor>();
  verdict_ = verdict;
  fill_.stop();
  fill_.setStartValue(from.isValid() ? from : fillFor(verdict_));
  fill_.setEndValue(fillFor(verdict_));
  fill_.start();
  update();
}

int AnswerOptionTile::textWidth(int width) const {
  // At width 320 the text gets 320 − 32 = 288, or 258 once a verdict reserves 22 + 8 for its icon.
  // The floor of 10 keeps the rectangle usable in a very narrow tile.
  return std::max(10, width - 2 * kPadX - (verdict_ ? kIcon + 8 : 0));
}

int AnswerOptionTile::heightForWidth(int width) const {
  // The height of 10000 leaves the wrapping bound by the width alone. A single short line still
  // gives at least 22 + 28 = 50, room for the icon.
  const QRect r = fontMetrics().boundingRect(QRect(0, 0, textWidth(width), 10000), Qt::TextWordWrap, text_);
  return std::max(r.height(), kIcon) + 2 * kPadY;
}

QSize AnswerOptionTile::sizeHint() const { return {320, heightForWidth(320)}; }

void AnswerOptionTile::mousePressEvent(QMouseEvent* event) {
  if (!onTap_) {
    // The base class would take the press; ignoring it lets the parent have it.
    event->ignore();
    return;
  }
  QAbstractButton::mousePressEvent(event);
}

void AnswerOptionTile::keyPressEvent(QKeyEvent* event) {
  // Auto-repeat is left out so that a held key chooses once. click() emits clicked, which runs
  // onTap_.
  if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void AnswerOptionTile::mouseReleaseEvent(QMouseEvent* event) {
  if (!onTap_) {
    event->ignore();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void AnswerOptionTile::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  // Outside a fade the colour is worked out afresh, so a changed theme shows at the next repaint.
  const QColor fill =
      fill_.state() == QAbstractAnimation::Running ? fill_.currentValue().value<QColor>() : fillFor(verdict_);
  p.fillPath(shape, fill);
  if (onTap_ && isDown()) p.fillPath(shape, withOpacity(t.ink(), 0.08));
  if (hasFocus()) {
    p.setPen(QPen(t.scheme.primary, 2));
    p.drawPath(shape);
  }
  p.setPen(t.ink());
  p.setFont(font());
  const QRect textRect(kPadX, kPadY, textWidth(width()), height() - 2 * kPadY);
  p.drawText(textRect, Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, text_);
  if (verdict_) {
    const QColor c = *verdict_ ? kRight : kWrong;
    const QRectF icon(width() - kPadX - kIcon, (height() - kIcon) / 2.0, kIcon, kIcon);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(icon);
    const QRectF mark = icon.adjusted(kIcon * 0.15, kIcon * 0.15, -kIcon * 0.15, -kIcon * 0.15);
    paintSymbol(p, symbolOf(*verdict_ ? IconKind::check : IconKind::close), mark, Qt::white);
  }
}

}  // namespace tarvene
