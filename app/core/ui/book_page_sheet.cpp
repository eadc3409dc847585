/*
 * Stacks painted layers into one page widget and hangs small turned notes beside it. setLayers()
 * drops the rendered pixmap, rebuilds the note tiles and then resizes the sheet to the page plus
 * overhang(). The overhang is derived from tileTops_, so the tops must be worked out before
 * anything asks for it. Painting happens in page coordinates, shifted by pageRect(). renderPage()
 * sends the same paintPage() into an image, and paintEvent() can show such a picture in place of
 * the layers while its size and pixel ratio fit.
 */
#include "core/ui/book_page_sheet.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/ui/bookmark_ribbon.h"
#include "core/ui/theme.h"

namespace tarvene {

QColor pagePaperColor(Brightness brightness) {
  return brightness == Brightness::dark ? QColor(0x2B, 0x27, 0x22) : QColor(0xFB, 0xF6, 0xEA);
}

// g carries the lowest top the next note may have, in two parts: 46 after a note and 4 before the
// next. Anchors 0, 10 and 200 give 0, 50 and 200: the second is pushed down to 46 + 4, the third
// is already clear. Notes 42 high thus keep 8 between them.
std::vector<double> marginStickyTops(const std::vector<double>& anchorTops) {
  std::vector<double> tops;
  tops.reserve(anchorTops.size());
  double g = -1e9;
  for (const double anchor : anchorTops) {
    g += 4;
    // A NaN anchor comes out as NaN, and the note after it starts again from its own anchor, since
    // NaN would otherwise spoil the comparison.
    g = (std::isnan(g) || std::isnan(anchor)) ? anchor : std::max(g, anchor);
    tops.push_back(g);
    g += 46;
  }
  return tops;
}

// ---- MarginStickyTile --------------------------------------------------------

namespace {

constexpr double kTextSize = 9.5, kLineHeight = 1.25;
constexpr double kInsetX = 5, kInsetTop = 4;

// The size is meant in pixels, but QFont's pixel size takes whole numbers only, so it is turned
// into points: 9.5 px at 96 dpi is 7.125 pt. Without a screen 96 dpi is assumed.
QFont noteFont() {
  QFont f;
  f.setFamilies(themeFontFamilies());
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
  f.setPointSizeF(kTextSize * 72.0 / dpi);
  return f;
}

// Up to two lines of the text at the width, the second elided when more follows.
QStringList noteLines(const QString& text, const QFont& font, double width) {
  QString flat = text;
  flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
  QTextLayout layout(flat, font);
  QTextOption option;
  // A word wider than the note is broken inside rather than running over the edge.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (int i = 0; i < 2; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (i == 1) {
      // The second line is handed all the remaining text, not just what the layout put there, so
      // that elidedText() can tell whether anything is cut and add the ellipsis only then.
      const QString rest = flat.mid(line.textStart());
      lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    } else {
      lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
  }
  layout.endLayout();
  return lines;
}

// Turns about the box's centre: a point is moved so that the centre is the origin, rotated, and
// moved back. Painting and hit testing share this transform, so taps match what is drawn.
QTransform noteTransform(const QRectF& box, double angle) {
  QTransform t;
  t.translate(box.center().x(), box.center().y());
  t.rotateRadians(angle);
  t.translate(-box.center().x(), -box.center().y());
  return t;
}

}  // namespace

MarginStickyTile::MarginStickyTile(QString text, QColor paper, Brightness brightness, bool leftSide,
                                   std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      paper_(paper),
      brightness_(brightness),
      leftSide_(leftSide),
      onTap_(std::move(onTap)) {
  // 70 + 14 by 42 + 16, so 84 by 58. A turn of 0.05 pushes the corners about 1 px out sideways and
  // 1.7 px up and down; the shadow needs the rest.
  setFixedSize(static_cast<int>(kWidth) + 2 * kPadX, static_cast<int>(kHeight) + 2 * kPadY);
  setAttribute(Qt::WA_NoSystemBackground);
  setToolTip(text_);
  if (onTap_) setCursor(Qt::PointingHandCursor);
  // Laid out once, as neither text nor width changes later; new texts come as new tiles from
  // rebuildTiles().
  lines_ = noteLines(text_, noteFont(), kWidth - 2 * kInsetX);
}

QRectF MarginStickyTile::boxRect() const { return QRectF(kPadX, kPadY, kWidth, kHeight); }

bool MarginStickyTile::hitsNote(QPointF point) const {
  const QRectF box = boxRect();
  // Mapping the point back through the turn lets a plain rectangle test decide.
  return box.contains(noteTransform(box, angle()).inverted().map(point));
}

void MarginStickyTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = boxRect();
  p.setTransform(noteTransform(box, angle()));
  // One soft shadow: black at 0x61, 1 right and 2 down, blurred about 3 px.
  p.setPen(Qt::NoPen);
  // Three rectangles, 1.5, 1 and 0.5 px larger than the box on each side, each with alpha 97 / 4 =
  // 24. They overlap most in the middle, so the shadow thins out towards its edge.
  for (int i = 3; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, 0x61 / 4));
    p.drawRoundedRect(box.translated(1, 2).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), i, i);
  }
  p.setBrush(paper_);
  p.drawRect(box);
  p.setFont(noteFont());
  p.setPen(brightness_ == Brightness::dark ? QColor(Qt::white) : QColor(0, 0, 0, 0xDD));
  const double lineBox = kTextSize * kLineHeight;
  const QFontMetricsF metrics(p.font());
  // The line box is 9.5 × 1.25 = 11.875 high. What the font leaves of it is split above and below;
  // a taller font makes this negative and the lines still keep their distance.
  const double lead = (lineBox - metrics.height()) / 2;
  for (int i = 0; i < lines_.size(); ++i) {
    const double baseline = box.top() + kInsetTop + i * lineBox + lead + metrics.ascent();
    p.drawText(QPointF(box.left() + kInsetX, baseline), lines_[i]);
  }
}

void MarginStickyTile::mousePressEvent(QMouseEvent* event) {
  // Presses in the corners around the turned note go on to the sheet behind it.
  if (!onTap_ || event->button() != Qt::LeftButton || !hitsNote(event->position())) {
    event->ignore();
    return;
  }
  pressed_ = true;
  event->accept();
}

void MarginStickyTile::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) {
    event->ignore();
    return;
  }
  pressed_ = false;
  // A tap counts only when both press and release lie on the note, so sliding off cancels it.
  if (hitsNote(event->position()) && onTap_) onTap_();
}

// ---- BookPageSheet -----------------------------------------------------------

namespace {

// 34 + 7 + 1 = 42: the reach of the note, the tile's own padding and a pixel for rounding.
constexpr int kSideOverhang = static_cast<int>(BookPageSheet::kStickyReach) + MarginStickyTile::kPadX + 1;
constexpr int kTopOverhang = BookPageSheet::kRibbonRise + 2;

}  // namespace

BookPageSheet::BookPageSheet(Layers layers, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground);
  setLayers(std::move(layers));
}

void BookPageSheet::setLayers(Layers layers) {
  layers_ = std::move(layers);
  rendered_ = {};
  // Must come before resize(), because overhang() reads the tops computed here. resize() keeps the
  // sheet's corner in place, so when the left overhang changes, the page shifts in the parent
  // until placePage() is called again.
  rebuildTiles();
  resize(layers_.pageSize.grownBy(overhang()));
  update();
}

void BookPageSheet::setContentPainter(PageLayerPainter content) {
  layers_.content = std::move(content);
  // The pixmap holds the old content. Tiles and size do not depend on the content, so only the
  // page area is repainted.
  rendered_ = {};
  update(pageRect());
}

QMargins BookPageSheet::overhang() const {
  int bottom = 0;
  // On a page 600 high, a note at 580 ends at 580 + 42 + 8 = 630 and needs 30 below. Notes that
  // end within the page leave the bottom at 0.
  for (const double top : tileTops_)
    bottom = std::max(bottom, static_cast<int>(std::ceil(top + MarginStickyTile::kHeight + MarginStickyTile::kPadY)) -
                                  layers_.pageSize.height());
  // Room beside the page only for notes that hang there: a page without them
  // is no wider than its paper (a narrow window's one page nearly fills it).
  const int side = tileTops_.empty() ? 0 : kSideOverhang;
  const bool left = stickiesOnLeft();
  return QMargins(left ? side : 0, kTopOverhang, left ? 0 : side, bottom);
}

QRect BookPageSheet::pageRect() const {
  const QMargins m = overhang();
  return QRect(QPoint(m.left(), m.top()), layers_.pageSize);
}

// With margins of 42 left and 8 above, a page wanted at (100, 50) puts the sheet at (58, 42).
void BookPageSheet::placePage(QPoint pageTopLeft) { move(pageTopLeft - pageRect().topLeft()); }

QRectF BookPageSheet::ribbonRect() const {
  const double w = layers_.pageSize.width();
  // The ribbon keeps the same distance from the outer edge on both sides: on a page 400 wide it
  // starts at 128 on a left page and at 400 − 128 − 14 = 258 otherwise.
  const double x = stickiesOnLeft() ? 0.32 * w : w - 0.32 * w - kRibbonWidth;
  return QRectF(x, -kRibbonRise, kRibbonWidth, kRibbonHeight);
}

void BookPageSheet::rebuildTiles() {
  // Deletion waits for the event loop, so until then the old tiles are still children of the sheet
  // although tiles_ no longer lists them.
  for (MarginStickyTile* tile : tiles_) tile->deleteLater();
  tiles_.clear();
  std::vector<double> anchors;
  anchors.reserve(layers_.stickies.size());
  for (const MarginNote& note : layers_.stickies) anchors.push_back(note.anchorTop);
  tileTops_ = marginStickyTops(anchors);
  const QMargins m = overhang();
  const bool left = stickiesOnLeft();
  for (size_t i = 0; i < layers_.stickies.size(); ++i) {
    const MarginNote& note = layers_.stickies[i];
    std::function<void()> onTap;
    // Captures the note's index and looks the handler up at the tap. Without a handler onTap stays
    // empty, which makes the tile ignore presses.
    if (layers_.onStickyTap) onTap = [this, i] { layers_.onStickyTap(static_cast<int>(i)); };
    auto* tile = new MarginStickyTile(note.text, note.paper, layers_.brightness, left, std::move(onTap), this);
    tile->setObjectName(QStringLiteral("margin-sticky-%1").arg(i));
    // The note's outer edge 34 px beyond the page's outer edge.
    const double boxLeft = left ? -kStickyReach : layers_.pageSize.width() + kStickyReach - MarginStickyTile::kWidth;
    // The tile is larger than its box, hence the padding taken off. On a right page 400 wide the
    // box starts at 400 + 34 − 70 = 364 and the tile at 357.
    tile->move(static_cast<int>(std::lround(m.left() + boxLeft - MarginStickyTile::kPadX)),
               static_cast<int>(std::lround(m.top() + tileTops_[i] - MarginStickyTile::kPadY)));
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
    tiles_.push_back(tile);
  }
}

void BookPageSheet::paintPage(QPainter& p) const {
  const QSizeF size = layers_.pageSize;
  if (layers_.paper) {
    // The layer painters come from the owner and may leave a transform, clip or pen behind; each
    // layer starts from the same state.
    p.save();
    layers_.paper(p, size);
    p.restore();
  }
  if (layers_.content) {
    p.save();
    layers_.content(p, size);
    p.restore();
  }
  paintRibbon(p);
}

void BookPageSheet::paintRibbon(QPainter& p) const {
  if (!layers_.ribbon) return;
  const QRectF r = ribbonRect();
  p.save();
  p.translate(r.topLeft());
  if (layers_.ribbonPainter) {
    layers_.ribbonPainter(p, r.size());
  } else {
    BookRibbonPainter::paint(p, r.size());
  }
  p.restore();
}

void BookPageSheet::setRenderedPage(QPixmap page) {
  rendered_ = std::move(page);
  update(pageRect());
}

void BookPageSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.translate(pageRect().topLeft());
  const qreal dpr = devicePixelRatioF();
  // A page of 400 × 600 at ratio 1.5 needs a pixmap of 600 × 900. After a move to a screen with
  // another ratio the test fails and the layers are painted instead.
  if (!rendered_.isNull() && rendered_.devicePixelRatio() == dpr && rendered_.size() == layers_.pageSize * dpr) {
    p.drawPixmap(QPointF(0, 0), rendered_);
    // The ribbon's rise above the page is not in the rendered page.
    const QRectF r = ribbonRect();
    if (layers_.ribbon && r.top() < 0) {
      // Clipped to the strip above the page, or the ribbon's translucent parts would be laid a
      // second time over those in the pixmap.
      p.setClipRect(QRectF(r.left(), r.top(), r.width(), -r.top()));
      paintRibbon(p);
    }
    return;
  }
  paintPage(p);
}

QImage BookPageSheet::renderPage(qreal devicePixelRatio) const {
  QImage image(layers_.pageSize * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  // A new QImage holds undefined pixels, which would show wherever the layers leave gaps.
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintPage(p);
  return image;
}

BlankBookPage::BlankBookPage(QSize pageSize, bool twoPage, bool leftPage, PageLayerPainter paper, QWidget* parent)
    : BookPageSheet(Layers{pageSize, twoPage, leftPage, std::move(paper), {}, false, {}, Brightness::light, {}, {}},
                    parent) {}

}  // namespace tarvene
