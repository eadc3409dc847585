#include "reader/bookpage/book_page_painters.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>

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
    // The same pixels marked opaque, for an opaque paper: blitted to whole
    // device pixels it is copied rather than blended. (At a fraction of a
    // pixel the edges are blended as the image's.)
    QImage opaque;
  };
  static thread_local std::vector<Entry> cache;
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const auto blit = [&](const Entry& e) {
    const QTransform device = p.deviceTransform();
    const QRectF onDevice = device.mapRect(QRectF(QPointF(), size));
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    const bool aligned = device.type() <= QTransform::TxScale && whole(onDevice.left()) && whole(onDevice.top()) &&
                         whole(onDevice.right()) && whole(onDevice.bottom());
    p.drawImage(QRectF(QPointF(), size), aligned && !e.opaque.isNull() ? e.opaque : e.image);
  };
  for (const Entry& e : cache) {
    if (e.colour == paperColour && e.left == isLeftPage && e.two == twoPage && e.size == size && e.dpr == dpr) {
      blit(e);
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
  QImage opaque;
  if (paperColour.alpha() == 255) {
    // Shares the image's pixels, which the entry keeps.
    opaque = QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
    opaque.setDevicePixelRatio(dpr);
  }
  if (cache.size() >= 6) cache.erase(cache.begin());
  cache.push_back({paperColour, isLeftPage, twoPage, size, dpr, std::move(image), std::move(opaque)});
  blit(cache.back());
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

namespace {

// The laid-out texts of the pages painted lately, shared by every painter of
// the thread. A page is painted again and again while it is shown: at every
// step of the stroke being drawn on it, at every verse a sweep reaches, after
// a turn has rendered it; shaping its text cost more than drawing it. The key
// is everything a layout is made from, so a changed mark, style or page makes
// another entry; the oldest are dropped past a few spreads' worth.
struct LayoutKey {
  QString text;
  int labelLength = 0;
  PageTextStyle textStyle, numberStyle;
  double width = 0;
  int alignment = 0;
  bool operator==(const LayoutKey&) const = default;
};

std::shared_ptr<const PageTextLayout> pageTextLayout(const PageVerseSpan& span, double width,
                                                     Qt::Alignment alignment = Qt::AlignLeft) {
  struct Entry {
    LayoutKey key;
    std::shared_ptr<const PageTextLayout> layout;
    quint64 used = 0;
  };
  constexpr size_t kKept = 400;
  static thread_local std::unordered_multimap<QString, Entry> cache;
  static thread_local quint64 clock = 0;
  LayoutKey key{span.text, span.labelLength, span.textStyle, span.numberStyle, width, static_cast<int>(alignment)};
  const auto [from, to] = cache.equal_range(key.text);
  for (auto it = from; it != to; ++it) {
    if (it->second.key == key) {
      it->second.used = ++clock;
      return it->second.layout;
    }
  }
  if (cache.size() >= kKept) {
    // Drop the older half at once rather than one entry per miss.
    std::vector<quint64> stamps;
    stamps.reserve(cache.size());
    for (const auto& [text, entry] : cache) stamps.push_back(entry.used);
    std::nth_element(stamps.begin(), stamps.begin() + stamps.size() / 2, stamps.end());
    const quint64 cut = stamps[stamps.size() / 2];
    for (auto it = cache.begin(); it != cache.end();) it = it->second.used < cut ? cache.erase(it) : std::next(it);
  }
  auto layout = std::make_shared<const PageTextLayout>(span, width, alignment);
  QString text = key.text;
  cache.emplace(std::move(text), Entry{std::move(key), layout, ++clock});
  return layout;
}

// Strokes rasterised once into images of their own and blitted after: the
// stored ink, whose wide outlines of curves, round caps and joins cost more
// to fill than the rest of the page, and the column rule, a thousand short
// spans at a device pixel ratio of 2. The key is all that sets a stroke's
// pixels: its points, colour, kind and width, and the painter's scale and
// position within a device pixel; an edited, erased or moved stroke, another
// theme's colour or another size misses and is drawn afresh. The least
// recently drawn go past a memory budget.
struct StrokeKey {
  enum Kind { ink, marker, line } kind = ink;  // line: a straight line in a plain pen
  std::vector<QPointF> points;
  QRgba64 colour;  // as the pen has it: 8 bits would round a translucent colour otherwise
  double width = 0;
  double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
  bool operator==(const StrokeKey&) const = default;
};

size_t hashOf(const StrokeKey& key) {
  size_t h = size_t(key.kind) ^ (size_t(quint64(key.colour)) << 2);
  const auto mix = [&h](double v) { h = h * 1099511628211ULL ^ std::hash<double>()(v); };
  for (const QPointF& point : key.points) {
    mix(point.x());
    mix(point.y());
  }
  for (const double v : {key.width, key.scaleX, key.scaleY, key.offsetX, key.offsetY}) mix(v);
  return h;
}

void drawStroke(QPainter& p, const StrokeKey& key) {
  const QColor colour = QColor::fromRgba64(key.colour);
  if (key.kind == StrokeKey::line) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, key.width));
    p.drawLine(key.points.front(), key.points.back());
  } else {
    drawInkStroke(p, key.points, colour, key.kind == StrokeKey::marker, key.width);
  }
}

// Draws the stroke as drawStroke would (antialiased), from the cache.
void drawCachedStroke(QPainter& p, StrokeKey key) {
  const QTransform device = p.deviceTransform();
  // Blitting equals drawing only for an upright scale, plain source-over and full opacity.
  if (key.points.size() < 2 || device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0) {
    p.save();
    drawStroke(p, key);
    p.restore();
    return;
  }
  // The image is drawn at whole device pixels, so the stroke is rasterised in
  // it at the fraction of a pixel it has on the device.
  const double wholeX = std::floor(device.dx()), wholeY = std::floor(device.dy());
  key.scaleX = device.m11();
  key.scaleY = device.m22();
  key.offsetX = device.dx() - wholeX;
  key.offsetY = device.dy() - wholeY;
  struct Entry {
    size_t hash = 0;
    StrokeKey key;
    QImage image;
    QPoint origin;  // of the image, in device pixels less the whole-pixel offset
    quint64 used = 0;
  };
  constexpr qsizetype kBudget = 32 << 20;  // bytes of images kept
  static thread_local std::vector<Entry> cache;
  static thread_local qsizetype bytes = 0;
  static thread_local quint64 clock = 0;
  const size_t hash = hashOf(key);
  const Entry* hit = nullptr;
  for (Entry& e : cache) {
    if (e.hash == hash && e.key == key) {
      e.used = ++clock;
      hit = &e;
      break;
    }
  }
  if (!hit) {
    const QTransform local(key.scaleX, 0, 0, key.scaleY, key.offsetX, key.offsetY);
    QRectF bounds(key.points.front(), QSizeF());
    for (const QPointF& point : key.points) bounds |= QRectF(point, QSizeF());
    const double reach = std::max(key.width, 1.2);
    const QRect box =
        local.mapRect(bounds.adjusted(-reach, -reach, reach, reach)).toAlignedRect().adjusted(-2, -2, 2, 2);
    // A stroke reaching far beyond any page (points from a damaged row) is
    // drawn as it is, clipped by the device, rather than into a huge image.
    constexpr qint64 kLargest = 4'000'000;  // pixels: a whole page at a ratio of 3
    QImage image;
    if (qint64(box.width()) * box.height() <= kLargest) image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
      p.save();
      drawStroke(p, key);
      p.restore();
      return;
    }
    image.fill(Qt::transparent);
    {
      QPainter ip(&image);
      ip.setTransform(local * QTransform::fromTranslate(-box.left(), -box.top()));
      drawStroke(ip, key);
    }
    while (!cache.empty() && bytes + image.sizeInBytes() > kBudget) {
      const auto oldest =
          std::min_element(cache.begin(), cache.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
      bytes -= oldest->image.sizeInBytes();
      cache.erase(oldest);
    }
    bytes += image.sizeInBytes();
    cache.push_back({hash, std::move(key), std::move(image), box.topLeft(), ++clock});
    hit = &cache.back();
  }
  const QRectF target(QPointF(hit->origin) + QPointF(wholeX, wholeY), QSizeF(hit->image.size()));
  p.drawImage(device.inverted().mapRect(target), hit->image);
}

}  // namespace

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
    const auto head = pageTextLayout(plainPageSpan(runningHeadText(bookName, chapterNumber), style), R - L);
    const double x = geometry.twoPage && isLeftPage ? L : R - head->width();
    head->draw(p, QPointF(x, T - head->height() - 0.45 * fs));
  }
  // Header and column rules.
  p.setPen(QPen(withAlpha(ink, 0.85), 1.2));
  p.drawLine(QPointF(L, T - 0.25 * fs), QPointF(R, T - 0.25 * fs));
  const double ruleX = L + (R - L - styles.columnGap) / 2 + styles.columnGap / 2;
  drawCachedStroke(p, {StrokeKey::line,
                       {QPointF(ruleX, T + page->headingHeight), QPointF(ruleX, B)},
                       withAlpha(ink, 0.35).rgba64(),
                       0.8});

  if (page->headingHeight > 0) {
    const auto heading = pageTextLayout(plainPageSpan(chapterHeading(bookName, chapterNumber), styles.heading),
                                        (R - L - styles.columnGap) / 2, Qt::AlignHCenter);
    heading->draw(p, QPointF(L, T + 0.2 * fs));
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
    const auto layout =
        pageTextLayout(pageVerseSpan(*row, piece.start, piece.end, piece.startsVerse, styles, textStyle, numberStyle),
                       piece.rect.width());
    const QPointF origin(L + piece.rect.left(), T + piece.rect.top());
    if (look.highlight) {
      // A marker stroke over the lower part of each line, under the text.
      p.setPen(Qt::NoPen);
      p.setBrush(highlightBandColour(*look.highlight, dark));
      for (const QRectF& box : layout->lineBoxes()) {
        const double bh = box.height();
        const QRectF band(QPointF(box.left() - 1, box.top() + 0.3 * bh),
                          QPointF(box.right() + 1, box.bottom() - 0.08 * bh));
        p.drawRoundedRect(band.translated(origin), 2, 2);
      }
    }
    layout->draw(p, origin);
  }

  {
    PageTextStyle style = styles.base;
    style.size = 0.7 * fs;
    const auto number = pageTextLayout(plainPageSpan(QStringLiteral("— %1 —").arg(page->index + 1), style), -1);
    number->draw(p, QPointF((w - number->width()) / 2, B + (h - B - number->height()) / 2));
  }

  if (chapter) {
    for (const InkStroke& stroke : chapter->ink) {
      auto points = strokePointsOnPage(stroke, *page, fs);
      if (!points) continue;
      for (QPointF& point : *points) point += QPointF(L, T);
      drawCachedStroke(p, {stroke.marker ? StrokeKey::marker : StrokeKey::ink, std::move(*points),
                           QColor::fromRgba(stroke.color).rgba64(), fs * stroke.width});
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
