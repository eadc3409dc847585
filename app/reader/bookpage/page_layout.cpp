/*
 * Turns the space a view has into a page size and text styles, breaks verse rows into pieces in
 * two columns per page, and then answers questions about those pieces. The order matters:
 * pageGeometryFor gives the page height from which pageTextStyles derives its font size, and
 * paginateChapter needs both the text area and the styles. Hit-testing and ink work in the
 * coordinates of the pieces, measured from the text area's corner. storedInkPoints and
 * strokePointsOnPage are inverse steps and must agree on how kContinuationBand is folded into y.
 */
#include "reader/bookpage/page_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/l10n/localize.h"

namespace tarvene {

namespace {

// Whole pixels, forgiving the last bit of floating error (425.6 / 0.7 is 608).
int wholePixels(double v) { return static_cast<int>(std::floor(v + 1e-7)); }

}  // namespace

QRectF pageTextRect(QSize pageSize) {
  const double w = pageSize.width(), h = pageSize.height();
  return QRectF(QPointF(0.08 * w, 0.075 * h), QPointF(0.92 * w, 0.93 * h));
}

// Two pages need a body at least 820 wide and clearly wider than it is high. For 1280 × 800, 1280
// exceeds 1.15 × 736 = 846.4, so each page may be min(624, 495.6) wide, and the result is 495 ×
// 708.
PageGeometry pageGeometryFor(double a, double b) {
  PageGeometry g;
  g.twoPage = a >= 820 && a > 1.15 * (b - 64);
  const double w = std::min((a - 32) / (g.twoPage ? 2 : 1), (b - 92) * 0.7);
  double pw, ph;
  if (g.twoPage || a >= 600) {
    pw = w;
    ph = w / 0.7;
  } else {
    // A narrow body gives the page its full width less 16, and the height follows unless the body
    // is too low: 400 × 800 gives 384 × 619.
    pw = a - 16;
    ph = std::min(b - 92, (a - 16) / 0.62);
  }
  // A body smaller than the margins would give negative sizes; they become 0, and paginateChapter
  // answers such a page with a blank one.
  g.pageSize = QSize(std::max(0, wholePixels(pw)), std::max(0, wholePixels(ph)));
  g.textRect = pageTextRect(g.pageSize);
  return g;
}

double pageFontSize(const PageGeometry& geometry, double textScale) {
  // The clamp comes before the scale, so the reader's text scale can pass the limits: height 708
  // gives 15.39, and at scale 1.5 about 23.09.
  return std::clamp(geometry.pageSize.height() / 46.0, 10.5, 22.0) * textScale;
}

PageTextStyles pageTextStyles(const PageGeometry& geometry, double textScale, bool dark, const QString& family) {
  const double fs = pageFontSize(geometry, textScale);
  PageTextStyles s;
  QStringList families;
  if (!family.isEmpty()) families << family;
  families << QStringLiteral("Batang") << QStringLiteral("BatangChe") << QStringLiteral("Noto Serif KR")
           << QStringLiteral("Noto Serif CJK KR") << QStringLiteral("serif");
  s.base.size = fs;
  s.base.lineHeight = 1.55;
  s.base.color = dark ? QColor(0xE9, 0xE2, 0xD2) : QColor(0x1D, 0x1A, 0x16);
  s.base.families = families;
  // Number and heading styles start as copies, so the base must be complete before this point.
  s.verseNumber = s.base;
  s.verseNumber.weight = 600;
  s.verseNumber.color = QColor(0xA0, 0x30, 0x2A);
  s.verseNumber.size = 0.68 * fs;
  s.heading = s.base;
  s.heading.lineHeight = 1.3;
  s.heading.weight = 700;
  s.heading.size = 1.5 * fs;
  s.columnGap = 1.3 * fs;
  s.paragraphGap = 0.12 * fs;
  return s;
}

const VerseRow* ChapterPages::row(int verse) const {
  const auto it = rowsByVerse.find(verse);
  return it == rowsByVerse.end() ? nullptr : &it->second;
}

const VerseMark* ChapterPages::mark(int verse) const {
  const auto it = marks.find(verse);
  return it == marks.end() ? nullptr : &it->second;
}

QString chapterHeading(const QString& bookName, int chapter) {
  if (chapter == 1) return localize("{0}\n제 {1} 장", {bookName, QString::number(chapter)});
  return localize("제 {0} 장", {QString::number(chapter)});
}

// Fills columns greedily: a verse goes in whole if it fits, else it is cut after the last line
// that fits and the rest continues in the next column. Each round places text or moves to a fresh
// column, and a fresh column always takes something, so the loop ends.
std::vector<BookPage> paginateChapter(const std::vector<VerseRow>& rows, QSizeF textArea, const PageTextStyles& styles,
                                      const QString& heading) {
  const double W = textArea.width(), H = textArea.height();
  const double g = styles.columnGap, fs = styles.fs();
  const double c = std::floor((W - g) / 2);
  if (c < 40 || H < 40) return {BookPage{}};

  // The heading takes room only at the top of the first column; nextColumn resets y to 0, so the
  // second column starts at the top edge.
  const double headingHeight = [&] {
    const PageTextLayout layout(plainPageSpan(heading, styles.heading), c, Qt::AlignHCenter);
    return layout.height() + 0.6 * fs;
  }();

  std::vector<BookPage> pages;
  std::vector<PagePiece> pieces;
  int column = 0;
  double y = headingHeight;
  const auto closePage = [&] {
    // Index and heading height are read before the page is added, so the first page gets index 0
    // and is the only one with a heading.
    pages.push_back(BookPage{static_cast<int>(pages.size()), pages.empty() ? headingHeight : 0, std::move(pieces)});
    pieces.clear();
  };
  const auto nextColumn = [&] {
    if (column == 0) {
      column = 1;
    } else {
      closePage();
      column = 0;
    }
    y = 0;
  };

  for (const VerseRow& row : rows) {
    const int n = static_cast<int>(row.text.size());
    int s = 0;
    // The verse is laid out once: what is left of it after a break is the
    // rest of its lines, which a layout of the rest alone would break the
    // same way. `base` is where the layout's text starts in the verse,
    // `first` the line the rest starts at.
    auto layout = std::make_unique<PageTextLayout>(pageVerseSpan(row, 0, n, true, styles), c, Qt::AlignLeft,
                                                   PageTextLayout::Use::measure);
    int base = 0;
    size_t first = 0;
    for (;;) {
      const auto& lines = layout->lines();
      const double top = first < lines.size() ? lines[first].top : layout->height();
      const double h = layout->height() - top;
      const double room = H - y;
      const double x = column * (c + g);
      if (h <= room) {
        pieces.push_back({row.verse, s, n, s == 0, true, QRectF(QPointF(x, y), QPointF(x + c, y + h))});
        // The gap is not part of the fit test, so y may pass H; room is then negative and the next
        // verse moves on to a new column.
        y += h + styles.paragraphGap;
        break;
      }
      size_t k = first;
      while (k < lines.size() && lines[k].bottom() - top <= room) ++k;
      if (k == first && y > 0) {
        nextColumn();
        continue;
      }
      // In an empty column where not even one line fits, that line is taken anyway, since moving
      // on would never help.
      const size_t taken = k == first ? first : k - 1;
      const PageTextLayout::Line& line = lines[taken];
      const int label = layout->span().labelLength;
      // Turns a layout position into a verse offset. With the label "12 " (3 characters) a line
      // ending at 23 gives 20; in a later layout without label and with base 50, one ending at 18
      // gives 68.
      const int e = line.textEnd - label + base;
      if (e > s || y == 0) {
        // At least one character is taken, so s always advances. Empty text is handled apart
        // because std::clamp needs its lower bound not above the upper one.
        const int end = n == 0 ? 0 : std::clamp(e, s + 1, n);
        pieces.push_back(
            {row.verse, s, end, s == 0, end >= n, QRectF(QPointF(x, y), QPointF(x + c, y + line.bottom() - top))});
        s = end;
        while (s < n && row.text[s] == QLatin1Char(' ')) ++s;
        nextColumn();
        if (s >= n) break;
        first = taken + 1;
        // A break inside a line (a column lower than one line) starts the rest anew.
        if (first >= lines.size() || lines[first].textStart - label + base != s) {
          layout = std::make_unique<PageTextLayout>(pageVerseSpan(row, s, n, false, styles), c, Qt::AlignLeft,
                                                  PageTextLayout::Use::measure);
          base = s;
          first = 0;
        }
        continue;
      }
      // Only the number would fit below the text above: the verse starts afresh.
      nextColumn();
    }
  }
  // A last cut may have just closed a page, and no blank one should follow it. A chapter without
  // rows has no pages yet and still gets its heading page.
  if (pieces.empty() && !pages.empty()) return pages;
  closePage();
  return pages;
}

double distanceToRect(QPointF p, const QRectF& r) {
  const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
  const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
  return std::sqrt(dx * dx + dy * dy);
}

namespace {

// Leaves out the square root, which does not change which piece is nearest.
double squaredGap(QPointF p, const QRectF& r) {
  const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
  const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
  return dx * dx + dy * dy;
}

}  // namespace

const PagePiece* verseBoxAt(const BookPage& page, QPointF p) {
  for (const PagePiece& piece : page.pieces) {
    const QRectF& r = piece.rect;
    if (r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom()) return &piece;
  }
  const PagePiece* best = nullptr;
  double bestGap = std::numeric_limits<double>::infinity();
  for (const PagePiece& piece : page.pieces) {
    const double gap = squaredGap(p, piece.rect);
    if (gap < bestGap) {
      bestGap = gap;
      best = &piece;
    }
  }
  return best;
}

int pageOfVerse(const ChapterPages& chapter, std::optional<int> focusedVerse) {
  if (!focusedVerse) return 0;
  for (const BookPage& page : chapter.pages)
    for (const PagePiece& piece : page.pieces)
      if (piece.verse == *focusedVerse) return page.index;
  return 0;
}

int lastSpreadIndex(const ChapterPages& chapter, bool twoPage) {
  const int last = std::max(0, static_cast<int>(chapter.pages.size()) - 1);
  // Spreads begin at even indexes: five pages end at index 4, four pages at 3 and so at spread 2.
  return twoPage ? last - last % 2 : last;
}

const PagePiece* findVerseStartPiece(const BookPage& page, int verse) {
  for (const PagePiece& piece : page.pieces)
    if (piece.verse == verse && piece.startsVerse) return &piece;
  return nullptr;
}

std::optional<InkAnchor> inkAnchorFor(const BookPage& page, QPointF firstPoint) {
  if (page.pieces.empty()) return std::nullopt;
  const PagePiece* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const PagePiece& piece : page.pieces) {
    // Continuations are passed over while the page has any verse start, even if the stroke lies on
    // one. Its y relative to the chosen piece can then be negative.
    if (!piece.startsVerse) continue;
    const double d = distanceToRect(firstPoint, piece.rect);
    if (d < bestDistance) {
      bestDistance = d;
      best = &piece;
    }
  }
  if (best) return InkAnchor{*best, false};
  return InkAnchor{page.pieces.front(), true};
}

std::vector<InkPoint> storedInkPoints(const InkAnchor& anchor, const std::vector<QPointF>& points, double unit) {
  // The band records where the continuation starts: start 240 gives 241000, so a point 2.5 units
  // below its top is stored as y 241002.5.
  const double band = anchor.continuation ? kContinuationBand * (anchor.piece.start + 1) : 0.0;
  std::vector<InkPoint> stored;
  stored.reserve(points.size());
  for (const QPointF& p : points)
    stored.emplace_back((p.x() - anchor.piece.rect.left()) / unit, (p.y() - anchor.piece.rect.top()) / unit + band);
  return stored;
}

std::optional<std::vector<QPointF>> strokePointsOnPage(const InkStroke& stroke, const BookPage& page, double unit) {
  // Which band the stroke's first point lies in tells where it was anchored.
  const double firstY = stroke.points.empty() ? 0.0 : stroke.points.front().second;
  // Rounding to the nearest band, not down, keeps a stroke that begins a little above its verse in
  // band 0: y -30 gives 0, and 241002.5 gives 241.
  const long long band = std::llround(firstY / kContinuationBand);
  const PagePiece* anchor = nullptr;
  if (band >= 1) {
    const long long offset = band - 1;
    for (const PagePiece& piece : page.pieces) {
      if (piece.verse != stroke.verse || piece.start > offset) continue;
      // After a new layout the piece holding the offset may start earlier than the one drawn on,
      // so the test is containment. The verse's last piece also takes offsets at or past its end.
      if (offset < piece.end || piece.endsVerse) {
        anchor = &piece;
        break;
      }
    }
  } else {
    anchor = findVerseStartPiece(page, stroke.verse);
  }
  if (!anchor) return std::nullopt;
  // One shift, from the first point's band, serves all points, so a stroke reaching far up or down
  // keeps its shape.
  const double shift = band >= 1 ? kContinuationBand * static_cast<double>(band) : 0.0;
  std::vector<QPointF> placed;
  placed.reserve(stroke.points.size());
  for (const auto& [x, y] : stroke.points)
    placed.emplace_back(x * unit + anchor->rect.left(), (y - shift) * unit + anchor->rect.top());
  return placed;
}

}  // namespace tarvene
