#include "reader/bookpage/book_page_tools.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "core/l10n/localize.h"
#include "reader/ui/display_settings.h"

namespace tarvene {

const char* bookToolTooltipSource(BookTool tool) {
  switch (tool) {
    case BookTool::hand: return "넘기기 (절을 누르면 절 메뉴)";
    case BookTool::pen: return "손글씨 펜";
    case BookTool::highlight: return "형광펜 (절을 누르거나 끌기)";
    case BookTool::underline: return "밑줄 (절을 누르거나 끌기)";
    case BookTool::bookmark: return "책갈피 (절을 누르기)";
    case BookTool::sticky: return "포스트잇 붙이기 (절을 누르기)";
    case BookTool::eraser: return "손글씨 지우개";
  }
  return "";
}

const char* bookToolName(BookTool tool) {
  switch (tool) {
    case BookTool::hand: return "hand";
    case BookTool::pen: return "pen";
    case BookTool::highlight: return "highlight";
    case BookTool::underline: return "underline";
    case BookTool::bookmark: return "bookmark";
    case BookTool::sticky: return "sticky";
    case BookTool::eraser: return "eraser";
  }
  return "";
}

double steppedFontScale(double current, int delta) {
  int at = 1;
  for (int i = 0; i < kTextScaleStepCount; ++i) {
    if (std::abs(kTextScaleSteps[i] - current) <= 0.01 + 1e-9) {
      at = i;
      break;
    }
  }
  return kTextScaleSteps[std::clamp(at + delta, 0, kTextScaleStepCount - 1)];
}

QString pageCounterText(int pageIndex, int pageCount, bool twoPage) {
  if (!twoPage) return localize("{0} / {1}쪽", {QString::number(pageIndex + 1), QString::number(pageCount)});
  const QString second = pageIndex + 1 < pageCount ? QStringLiteral("–") + QString::number(pageIndex + 2) : QString();
  return localize("{0}{1} / {2}쪽", {QString::number(pageIndex + 1), second, QString::number(pageCount)});
}

bool nextPageInChapter(int pageIndex, int pageCount, bool twoPage) {
  return pageIndex + (twoPage ? 1 : 0) + 1 < pageCount;
}

int clampedPageIndex(int pageIndex, int pageCount, bool twoPage) {
  int i = std::clamp(pageIndex, 0, std::max(0, pageCount - 1));
  if (twoPage) i -= i % 2;
  return i;
}

std::optional<PageTurn> planPageTurn(bool forward, const std::shared_ptr<const ChapterPages>& current, int pageIndex,
                                     bool twoPage, const NeighbourPages& neighbour) {
  if (!current) return std::nullopt;
  const int step = twoPage ? 2 : 1;
  const int n = static_cast<int>(current->pages.size());
  PageTurn turn{forward, current, pageIndex, current, 0};
  if (forward) {
    if (pageIndex + step < n) {
      turn.toIndex = pageIndex + step;
      return turn;
    }
    auto next = neighbour ? neighbour(ChapterStep::next) : nullptr;
    if (!next) return std::nullopt;
    turn.to = std::move(next);
    turn.toIndex = 0;
    return turn;
  }
  if (pageIndex - step >= 0) {
    turn.toIndex = pageIndex - step;
    return turn;
  }
  auto previous = neighbour ? neighbour(ChapterStep::previous) : nullptr;
  if (!previous) return std::nullopt;
  turn.toIndex = lastSpreadIndex(*previous, twoPage);
  turn.to = std::move(previous);
  return turn;
}

std::vector<TurnPageSlot> turnPageSlots(const PageTurn& turn, bool twoPage) {
  const ChapterPages* from = turn.from.get();
  const ChapterPages* to = turn.to.get();
  if (!twoPage) {
    if (turn.forward) return {{to, turn.toIndex, false}, {from, turn.fromIndex, false}};
    return {{from, turn.fromIndex, false}, {to, turn.toIndex, false}};
  }
  if (turn.forward) {
    return {{from, turn.fromIndex, true},
            {to, turn.toIndex + 1, false},
            {from, turn.fromIndex + 1, false},
            {to, turn.toIndex, true}};
  }
  return {{to, turn.toIndex, true},
          {from, turn.fromIndex + 1, false},
          {from, turn.fromIndex, true},
          {to, turn.toIndex + 1, false}};
}

namespace {

// A rotation about the vertical line x = hingeX (page coordinates) seen with
// a perspective: points nearer the viewer grow. `perspective` is the matrix
// entry that divides by 1 + perspective × depth.
QTransform leafTransform(double hingeX, double height, double angle, double perspective) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Around the hinge's middle: x' = x·c / w, y' = y / w with w = 1 − p·s·x.
  const QTransform rotate(c, 0, -perspective * s, 0, 1, 0, 0, 0, 1);
  return QTransform::fromTranslate(-hingeX, -height / 2) * rotate * QTransform::fromTranslate(hingeX, height / 2);
}

void drawPixmap(QPainter& p, QPointF at, const QPixmap& pixmap, QSize pageSize) {
  if (!pixmap.isNull()) p.drawPixmap(QRectF(at, QSizeF(pageSize)), pixmap, QRectF(pixmap.rect()));
}

}  // namespace

void paintPageTurn(QPainter& p, const PageTurn& turn, double x, QSize pageSize, bool twoPage,
                   const std::vector<QPixmap>& pages) {
  x = std::clamp(x, 0.0, 1.0);
  const double w = pageSize.width(), h = pageSize.height();
  const QRectF page(0, 0, w, h);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  if (!twoPage) {
    if (pages.size() < 2) return p.restore();
    const double t = turn.forward ? x : 1 - x;
    drawPixmap(p, {0, 0}, pages[0], pageSize);
    p.fillRect(page, QColor(0, 0, 0, static_cast<int>(std::lround(255 * (1 - t) * 0.22))));
    p.save();
    p.setTransform(leafTransform(0, h, 0.98 * (M_PI / 2) * t, 0.0006), true);
    drawPixmap(p, {0, 0}, pages[1], pageSize);
    QLinearGradient shade(0, 0, w, 0);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, static_cast<int>(std::lround(255 * 0.35 * std::sin(M_PI * t / 2)))));
    p.fillRect(page, shade);
    p.restore();
    return p.restore();
  }
  if (pages.size() < 4) return p.restore();
  drawPixmap(p, {0, 0}, pages[0], pageSize);
  drawPixmap(p, {w, 0}, pages[1], pageSize);
  const bool firstHalf = x < 0.5;
  // Which half the leaf covers, and its hinge and angle.
  bool overRight;
  double angle;
  if (turn.forward) {
    overRight = firstHalf;
    angle = firstHalf ? x * M_PI : -(1 - x) * M_PI;
  } else {
    overRight = !firstHalf;
    angle = firstHalf ? -x * M_PI : (1 - x) * M_PI;
  }
  const double left = overRight ? w : 0;
  const double hinge = w;  // the spine, on either side
  const double sx = std::sin(x * M_PI);
  p.save();
  p.setTransform(leafTransform(hinge, h, angle, 0.0007), true);
  drawPixmap(p, {left, 0}, pages[firstHalf ? 2 : 3], pageSize);
  p.fillRect(QRectF(left, 0, w, h), QColor(0, 0, 0, static_cast<int>(std::lround(255 * 0.18 * sx))));
  p.restore();
  // The spine's shadow on the half the leaf covers.
  const double band = 0.5 * sx * w;
  if (band > 0.5) {
    const QRectF shadow = overRight ? QRectF(w, 0, band, h) : QRectF(w - band, 0, band, h);
    QLinearGradient g(w, 0, overRight ? w + band : w - band, 0);
    g.setColorAt(0, QColor(0, 0, 0, static_cast<int>(std::lround(255 * 0.35 * sx))));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(shadow, g);
  }
  p.restore();
}

HandTap handTapAt(double x, double pageWidth, bool twoPage, bool leftPage) {
  const double m = 0.12 * pageWidth;
  if (!twoPage) {
    if (x < m) return HandTap::backward;
    if (x > pageWidth - m) return HandTap::forward;
    return HandTap::verse;
  }
  if (leftPage && x < m) return HandTap::backward;
  if (!leftPage && x > pageWidth - m) return HandTap::forward;
  return HandTap::verse;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF v = b - a;
  const double len2 = QPointF::dotProduct(v, v);
  QPointF nearest = a;
  if (len2 > 0) nearest = a + v * std::clamp(QPointF::dotProduct(p - a, v) / len2, 0.0, 1.0);
  const QPointF d = p - nearest;
  return std::sqrt(QPointF::dotProduct(d, d));
}

std::optional<std::size_t> strokeToErase(const std::vector<InkStroke>& ink, const BookPage& page, QPointF p,
                                         double fs) {
  for (std::size_t s = 0; s < ink.size(); ++s) {
    const auto placed = strokePointsOnPage(ink[s], page, fs);
    if (!placed || placed->empty()) continue;
    const auto& pts = *placed;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const QPointF b = i + 1 < pts.size() ? pts[i + 1] : pts[i];
      if (distanceToSegment(p, pts[i], b) < kEraseReach) return s;
    }
  }
  return std::nullopt;
}

std::optional<InkStroke> inkStrokeFor(const BookPage& page, std::vector<QPointF> points, int book, int chapter,
                                      QColor colour, double fs) {
  if (points.empty()) return std::nullopt;
  const auto anchor = inkAnchorFor(page, points.front());
  if (!anchor) return std::nullopt;
  if (points.size() == 1) points.push_back(points.front() + QPointF(0.5, 0.5));
  colour.setAlpha(255);
  return initInkStroke(book, chapter, anchor->piece.verse, colour.rgba(), 0.12, storedInkPoints(*anchor, points, fs));
}

VerseMarkChange sweepChange(BookTool tool, std::size_t verseCount, HighlightColor highlighter,
                            const VerseMark& firstMark) {
  VerseMarkChange change;
  if (tool == BookTool::highlight) {
    if (verseCount >= 2 || firstMark.highlight != highlighter)
      change.highlight = highlighter;
    else
      change.clearHighlight = true;
  } else {
    change.underline = verseCount >= 2 || !firstMark.underline;
  }
  return change;
}

}  // namespace tarvene
