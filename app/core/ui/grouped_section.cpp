/*
 * Builds and paints rounded list panels in two ways that share one path builder, corner radius and
 * hairline width. A section stacks an optional header, a panel and an optional footer; the panel
 * paints one surface behind its items and takes the divider positions from their laid-out
 * geometry. A standalone row knows only whether it is first or last, and from that picks its
 * rounded corners and its divider. Both read the current theme on each paint.
 */
#include "core/ui/grouped_section.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace tarvene {

namespace {

constexpr double kRadius = 12;
constexpr double kHairline = 0.5;

// Runs clockwise from the end of the top-left corner. Qt counts arc angles counter-clockwise,
// hence the -90 sweeps. With a radius of 0 the arc is skipped and the line already ends in the
// square corner.
QPainterPath roundedPath(const QRectF& r, double tl, double tr, double br, double bl) {
  QPainterPath path;
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.left() + bl, r.bottom());
  if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.left(), r.top() + tl);
  if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

QLabel* smallBody(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  setTextRole(l, TextRole::bodySmall);
  return l;
}

}  // namespace

GroupedPanel::GroupedPanel(int dividerIndent, QWidget* parent) : QWidget(parent), indent_(dividerIndent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
}

void GroupedPanel::addItem(QWidget* item) {
  items_ << item;
  column_->addWidget(item);
}

// Each hairline is centred on the top edge of an item after the first: an item at y 44 gives a
// strip from 43.75 to 44.25. Positions are valid only once the layout has run.
QList<QRectF> GroupedPanel::dividerRects() const {
  QList<QRectF> out;
  for (int i = 1; i < items_.size(); ++i) {
    const double y = items_[i]->geometry().top();
    out << QRectF(indent_, y - kHairline / 2, width() - indent_, kHairline);
  }
  return out;
}

void GroupedPanel::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = roundedPath(QRectF(rect()), kRadius, kRadius, kRadius, kRadius);
  p.fillPath(shape, panelSurfaceColor(t));
  p.setClipPath(shape);
  for (const QRectF& r : dividerRects()) p.fillRect(r, t.scheme.outlineVariant);
}

GroupedSection::GroupedSection(const QString& header, QList<QWidget*> items, int dividerIndent, const QString& footer,
                               QMargins margin, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("grouped-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(margin);
  column->setSpacing(0);
  // An empty header or footer creates no label, so its pointer stays null and callers of the
  // accessor must check it.
  if (!header.isEmpty()) {
    header_ = smallBody(header, this);
    header_->setContentsMargins(16, 0, 16, 7);
    column->addWidget(header_);
  }
  panel_ = new GroupedPanel(dividerIndent, this);
  for (QWidget* item : items) panel_->addItem(item);
  column->addWidget(panel_);
  if (!footer.isEmpty()) {
    footer_ = smallBody(footer, this);
    footer_->setContentsMargins(16, 7, 16, 0);
    column->addWidget(footer_);
  }
}

GroupedRow::GroupedRow(bool isFirst, bool isLast, QWidget* child, int dividerIndent, QWidget* parent)
    : QWidget(parent), first_(isFirst), last_(isLast), indent_(dividerIndent) {
  auto* column = new QVBoxLayout(this);
  // 16 from the sides; the divider's hairline sits at the top of every row but the first.
  column->setContentsMargins(16, 0, 16, 0);
  column->setSpacing(0);
  if (child) column->addWidget(child);
}

// The order must match the parameters of roundedPath. A first row that is not last gives 12, 12,
// 0, 0; a lone row rounds all four.
QList<double> GroupedRow::cornerRadii() const {
  const double top = first_ ? kRadius : 0, bottom = last_ ? kRadius : 0;
  return {top, top, bottom, bottom};
}

void GroupedRow::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 16 at each side must equal the layout's side margins, or the child would no longer line up
  // with the painted surface.
  const QRectF surface = QRectF(rect()).adjusted(16, 0, -16, 0);
  const auto r = cornerRadii();
  p.fillPath(roundedPath(surface, r[0], r[1], r[2], r[3]), panelSurfaceColor(t));
  if (hasDivider())
    p.fillRect(QRectF(surface.left() + indent_, 0, surface.width() - indent_, kHairline), t.scheme.outlineVariant);
}

}  // namespace tarvene
