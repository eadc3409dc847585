#include "reader/bookpage/book_page_painters.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

#include "core/l10n/localize.h"
#include "core/ui/bookmark_ribbon.h"
#include "reader/annotations/annotation_colors.h"

namespace tarvene {

namespace {

QColor withAlpha(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

}  // namespace

namespace {

void paintPaper(const BookPageBackgroundPainter& paper, QPainter& p, const QSizeF& size);

}  // namespace

void BookPageBackgroundPainter::paint(QPainter& p, const QSizeF& size) const {
  // The paper's gradients cost more than the page's text; the few papers a
  // view shows are drawn once and blitted after.
  struct Entry {
    QColor colour;
    bool left, two;
    QSizeF size;
    qreal dpr;
    QImage image;
  };
  static thread_local std::vector<Entry> cache;
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  for (const Entry& e : cache) {
    if (e.colour == paperColour && e.left == isLeftPage && e.two == twoPage && e.size == size && e.dpr == dpr) {
      p.drawImage(QRectF(QPointF(), size), e.image);
      return;
    }
  }
  QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  {
    QPainter ip(&image);
    paintPaper(*this, ip, size);
  }
  p.drawImage(QRectF(QPointF(), size), image);
  if (cache.size() >= 6) cache.erase(cache.begin());
  cache.push_back({paperColour, isLeftPage, twoPage, size, dpr, std::move(image)});
}

namespace {

void paintPaper(const BookPageBackgroundPainter& paper, QPainter& p, const QSizeF& size) {
  const QColor& paperColour = paper.paperColour;
  const bool isLeftPage = paper.isLeftPage, twoPage = paper.twoPage;
  const double w = size.width(), h = size.height();
  const QRectF page(0, 0, w, h);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(page, paperColour);

  QRadialGradient vignette(page.center(), std::min(w, h));
  vignette.setColorAt(0, QColor(0, 0, 0, 0));
  vignette.setColorAt(1, withAlpha(kPageBrown, 0.10));
  vignette.setSpread(QGradient::PadSpread);
  p.fillRect(page, vignette);

  if (twoPage) {
    const double band = 0.07 * w;
    const bool spineRight = isLeftPage;
    const QRectF spine = spineRight ? QRectF(w - band, 0, band, h) : QRectF(0, 0, band, h);
    QLinearGradient shade(spineRight ? QPointF(w, 0) : QPointF(0, 0),
                          spineRight ? QPointF(w - band, 0) : QPointF(band, 0));
    shade.setColorAt(0, QColor(0, 0, 0, qRound(0.28 * 255)));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(spine, shade);
  }

  // The edge of the page block, always on the page's outer side.
  p.setPen(QPen(withAlpha(kPageBrown, 0.25), 1.0));
  const bool leftEdge = twoPage && isLeftPage;
  const double x0 = leftEdge ? 1.5 : w - 1.5;
  for (int i = 0; i < 3; ++i) {
    const double x = leftEdge ? x0 + 2 * i : x0 - 2 * i;
    p.drawLine(QPointF(x, 4), QPointF(x, h - 4));
  }
  p.restore();
}

}  // namespace

QString runningHeadText(const QString& bookName, int chapter) {
  return localize("{0} {1}장", {bookName, QString::number(chapter)});
}

PieceLook pieceLook(const PagePiece& piece, const VerseMark* mark, bool swept,
                    std::optional<HighlightColor> sweepHighlight) {
  PieceLook look;
  look.highlight = swept && sweepHighlight ? sweepHighlight : (mark ? mark->highlight : std::nullopt);
  look.underline = (mark && mark->underline) || (swept && !sweepHighlight);
  look.bookmarkedNumber = mark && mark->bookmark && piece.startsVerse;
  return look;
}

void BookPagePainter::paint(QPainter& p, const QSizeF& size) const {
  if (!page) return;
  const double w = size.width(), h = size.height();
  const QRectF text = geometry.textRect;
  const double L = text.left(), T = text.top(), R = text.right(), B = text.bottom();
  const double fs = styles.fs();
  const QColor ink = styles.base.color.isValid() ? styles.base.color : QColor(Qt::black);
  const int chapterNumber = chapter ? chapter->chapter : 0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // Running head, at the outer side.
  {
    PageTextStyle style = styles.base;
    style.weight = 700;
    style.size = 0.78 * fs;
    const PageTextLayout head(plainPageSpan(runningHeadText(bookName, chapterNumber), style), R - L);
    const double x = geometry.twoPage && isLeftPage ? L : R - head.width();
    head.draw(p, QPointF(x, T - head.height() - 0.45 * fs));
  }
  // Header and column rules.
  p.setPen(QPen(withAlpha(ink, 0.85), 1.2));
  p.drawLine(QPointF(L, T - 0.25 * fs), QPointF(R, T - 0.25 * fs));
  const double ruleX = L + (R - L - styles.columnGap) / 2 + styles.columnGap / 2;
  p.setPen(QPen(withAlpha(ink, 0.35), 0.8));
  p.drawLine(QPointF(ruleX, T + page->headingHeight), QPointF(ruleX, B));

  if (page->headingHeight > 0) {
    const PageTextLayout heading(plainPageSpan(chapterHeading(bookName, chapterNumber), styles.heading),
                                 (R - L - styles.columnGap) / 2, Qt::AlignHCenter);
    heading.draw(p, QPointF(L, T + 0.2 * fs));
  }

  for (const PagePiece& piece : page->pieces) {
    const VerseRow* row = chapter ? chapter->row(piece.verse) : nullptr;
    if (!row) continue;
    const VerseMark* mark = chapter->mark(piece.verse);
    const PieceLook look = pieceLook(piece, mark, sweptVerses.count(piece.verse) > 0, sweepHighlight);
    std::optional<PageTextStyle> textStyle, numberStyle;
    if (look.underline) {
      textStyle = styles.base;
      textStyle->underline = true;
      textStyle->underlineColor = kUnderlineRed;
      textStyle->underlineThickness = 1.4;
    }
    if (look.bookmarkedNumber) {
      numberStyle = styles.verseNumber;
      numberStyle->weight = 900;
      numberStyle->color = kRibbonRed;
    }
    const PageTextLayout layout(
        pageVerseSpan(*row, piece.start, piece.end, piece.startsVerse, styles, textStyle, numberStyle),
        piece.rect.width());
    const QPointF origin(L + piece.rect.left(), T + piece.rect.top());
    if (look.highlight) {
      // A marker stroke over the lower part of each line, under the text.
      p.setPen(Qt::NoPen);
      p.setBrush(highlightBandColour(*look.highlight, dark));
      for (const QRectF& box : layout.lineBoxes()) {
        const double bh = box.height();
        const QRectF band(QPointF(box.left() - 1, box.top() + 0.3 * bh),
                          QPointF(box.right() + 1, box.bottom() - 0.08 * bh));
        p.drawRoundedRect(band.translated(origin), 2, 2);
      }
    }
    layout.draw(p, origin);
  }

  {
    PageTextStyle style = styles.base;
    style.size = 0.7 * fs;
    const PageTextLayout number(plainPageSpan(QStringLiteral("— %1 —").arg(page->index + 1), style), -1);
    number.draw(p, QPointF((w - number.width()) / 2, B + (h - B - number.height()) / 2));
  }

  if (chapter) {
    for (const InkStroke& stroke : chapter->ink) {
      auto points = strokePointsOnPage(stroke, *page, fs);
      if (!points) continue;
      for (QPointF& point : *points) point += QPointF(L, T);
      drawInkStroke(p, *points, QColor::fromRgba(stroke.color), stroke.marker, fs * stroke.width);
    }
  }
  if (livePoints) {
    std::vector<QPointF> points = *livePoints;
    for (QPointF& point : points) point += QPointF(L, T);
    drawInkStroke(p, points, liveColour, false, fs * 0.12);
  }
  p.restore();
}

void PageRibbonPainter::paint(QPainter& p, const QSizeF& size) const {
  p.save();
  BookRibbonPainter::paint(p, size);
  p.restore();
}

void RibbonPainter::paint(QPainter& p, const QSizeF& size) const {
  p.save();
  BookmarkRibbonPainter::paint(p, size, colour);
  p.restore();
}

QColor highlightBandColour(HighlightColor colour, bool dark) {
  return withAlpha(highlightColorValue(colour), dark ? 0.32 : 0.55);
}

QPainterPath inkStrokePath(const std::vector<QPointF>& points) {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points.front());
  const size_t n = points.size();
  for (size_t i = 1; i + 1 < n; ++i) path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
  if (n >= 2) path.lineTo(points.back());
  return path;
}

void drawInkStroke(QPainter& p, const std::vector<QPointF>& points, QColor colour, bool marker, double width) {
  if (points.empty()) return;
  if (marker) colour.setAlphaF(0.35f);
  const double strokeWidth = std::max(width, 1.2);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (points.size() == 1) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(points.front(), strokeWidth / 2, strokeWidth / 2);
  } else {
    QPen pen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(inkStrokePath(points));
  }
  p.restore();
}

}  // namespace tarvene
