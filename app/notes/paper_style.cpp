/*
 * Gives each note paper its colours, ruling and label, and paints the ruling behind a page. Styles
 * are shared constants, so a painter keeps a plain pointer to one. Painting counts positions from
 * the page's origin, starts near the top or left edge of the area asked for and stops past the
 * opposite one, so stretches painted separately line up.
 */
#include "notes/paper_style.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "core/l10n/localize.h"

namespace tarvene {

// The styles are built on the first call and kept until the program ends, so the returned
// reference may be stored.
const PaperStyle& paperStyleOf(NotePaper paper) {
  static const PaperStyle plain{QColor(0xFFFFFC), QColor(0x222222), QColor(0xDDDDDD), PaperPattern::none, false};
  static const PaperStyle lined{QColor(0xFFFEFA), QColor(0x1F2430), QColor(0xB9CDE5), PaperPattern::lines, false};
  static const PaperStyle legal{QColor(0xFFF8C4), QColor(0x1B1F2A), QColor(0x9DB7D8), PaperPattern::lines, true};
  static const PaperStyle grid{QColor(0xFFFFFE), QColor(0x1F2430), QColor(0xCFE0D6), PaperPattern::grid, false};
  static const PaperStyle dots{QColor(0xFDFDFB), QColor(0x222222), QColor(0xB8B8B8), PaperPattern::dots, false};
  static const PaperStyle kraft{QColor(0xE9D8B4), QColor(0x3B2A17), QColor(0xC9AF83), PaperPattern::lines, false};
  static const PaperStyle blackboard{QColor(0x23392E), QColor(0xF1F3EC), QColor(0x3D5A4A), PaperPattern::lines, false};
  switch (paper) {
    case NotePaper::plain: return plain;
    case NotePaper::lined: return lined;
    case NotePaper::legal: return legal;
    case NotePaper::grid: return grid;
    case NotePaper::dots: return dots;
    case NotePaper::kraft: return kraft;
    case NotePaper::blackboard: return blackboard;
  }
  return lined;
}

QString paperLabelSource(NotePaper paper) {
  switch (paper) {
    case NotePaper::plain: return QStringLiteral("무지");
    case NotePaper::lined: return QStringLiteral("줄 노트");
    case NotePaper::legal: return QStringLiteral("노란 리갈 패드");
    case NotePaper::grid: return QStringLiteral("모눈 종이");
    case NotePaper::dots: return QStringLiteral("점 종이");
    case NotePaper::kraft: return QStringLiteral("누런 종이");
    case NotePaper::blackboard: return QStringLiteral("칠판");
  }
  return {};
}

QString paperLabel(NotePaper paper) { return localizeIn("note-paper", paperLabelSource(paper)); }

void PaperPainter::paint(QPainter& p, double w, double h) const { paint(p, w, h, QRectF(0, 0, w, h)); }

namespace {
// The first k for which start + k × step reaches `from` less a pen's reach: a
// line just outside the area still paints its edge. Positions are computed as
// start + k × step, the same for a stretch as for the whole page.
int paperFirstStep(double start, double step, double from) {
  // Rounding down may pick a line just before the area. With start 24, step 12 and from 100, reach
  // is 98 and 74 / 12 gives k = 6, the line at 96.
  const double reach = from - 2;
  return reach <= start ? 0 : static_cast<int>(std::floor((reach - start) / step));
}
}  // namespace

void PaperPainter::paint(QPainter& p, double w, double h, const QRectF& area) const {
  const PaperStyle& s = style ? *style : paperStyleOf(NotePaper::lined);
  // The two extra pixels at the bottom and right catch a line or dot whose edge reaches back into
  // the area; the page's own size still limits both.
  const double top = std::max(0.0, area.top()), bottom = std::min(h, area.bottom() + 2);
  const double left = std::max(0.0, area.left()), right = std::min(w, area.right() + 2);
  p.save();
  if (fillBackground) p.fillRect(QRectF(0, 0, w, h).intersected(area), s.background);
  QPen pen(s.line, 1.0);
  p.setPen(pen);
  // A zero or negative pitch would never end.
  const double spacing = lineSpacing > 0 ? lineSpacing : 12;
  // The loops count k from 0, so with offset 0 and spacing 12 the rules lie at 12, 24, 36.
  const double firstRule = firstRuleOffset + spacing;
  switch (s.pattern) {
    case PaperPattern::none: break;
    case PaperPattern::lines:
      for (int k = paperFirstStep(firstRule, spacing, top);; ++k) {
        const double y = firstRule + k * spacing;
        if (y >= bottom) break;
        p.drawLine(QPointF(0, y), QPointF(w, y));
      }
      break;
    case PaperPattern::grid: {
      const double step = spacing / 2;
      pen.setWidthF(0.7);
      p.setPen(pen);
      // Brings the offset back to the first step so that grid lines still meet the rules: offset
      // 20 and spacing 12 give step 6 and start 2, and 2 + 5 × 6 = 32 is the first rule. fmod
      // keeps the sign, so offset -2 gives -2, which the next line turns into 4.
      double start = std::fmod(firstRuleOffset, step);
      if (start < 0) start += step;
      for (int k = paperFirstStep(start, step, top);; ++k) {
        const double y = start + k * step;
        if (y >= bottom) break;
        p.drawLine(QPointF(0, y), QPointF(w, y));
      }
      for (int k = paperFirstStep(0, step, left);; ++k) {
        const double x = k * step;
        if (x >= right) break;
        p.drawLine(QPointF(x, 0), QPointF(x, h));
      }
      break;
    }
    case PaperPattern::dots: {
      p.setPen(Qt::NoPen);
      p.setBrush(s.line);
      p.setRenderHint(QPainter::Antialiasing);
      // Spacing 12 puts the dots 8 apart across and 12 apart down, the first at x = 6.
      const double across = spacing / 1.5;
      for (int k = paperFirstStep(firstRule, spacing, top);; ++k) {
        const double y = firstRule + k * spacing;
        if (y >= bottom) break;
        for (int j = paperFirstStep(spacing / 2, across, left);; ++j) {
          const double x = spacing / 2 + j * across;
          if (x >= right) break;
          p.drawEllipse(QPointF(x, y), 1.2, 1.2);
        }
      }
      break;
    }
  }
  if (s.marginLine) {
    p.setPen(QPen(kMarginLineColor, 1.5));
    p.drawLine(QPointF(marginX, 0), QPointF(marginX, h));
  }
  p.restore();
}

// Styles are compared by address, which works because paperStyleOf returns the same constant for a
// paper each time.
bool PaperPainter::shouldRepaint(const PaperPainter& old) const {
  // NaN never equals itself, so it counts as a change.
  return old.style != style || !(old.lineSpacing == lineSpacing) || !(old.firstRuleOffset == firstRuleOffset) ||
         !(old.marginX == marginX);
}

}  // namespace tarvene
