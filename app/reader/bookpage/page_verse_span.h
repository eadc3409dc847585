#pragma once
// The one styled text of a book-page piece and its line layout. Pagination
// measures with it and the painters draw with it, so measured and drawn lines
// break alike. Text is always laid out left to right.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

#include "reader/data/bible_version.h"

class QPainter;

namespace tarvene {

struct PageTextStyle {
  double size = 14;          // px
  double lineHeight = 1.55;  // a multiple of the size
  int weight = 400;
  QColor color;
  QStringList families;  // empty: the toolkit's default
  bool underline = false;
  QColor underlineColor;
  double underlineThickness = 1.0;
  // `shaped` false: glyphs straight from the font's character map, for a text
  // whose characters need no shaping (see PageTextLayout).
  QFont font(bool shaped = true) const;
  bool operator==(const PageTextStyle&) const = default;
};

struct PageTextStyles {
  PageTextStyle base, verseNumber, heading;
  double textScaling = 1.0;  // sizes are not scaled further
  double columnGap = 0;
  double paragraphGap = 0;
  // The font size of the base style: one font-size unit of the page.
  double fs() const { return base.size > 0 ? base.size : 14; }
  bool operator==(const PageTextStyles&) const = default;
};

// A parent span in textStyle whose children are the verse number and a space
// (in numberStyle; only when the piece starts its verse) and the text.
struct PageVerseSpan {
  QString text;  // label + the verse's text[start, end)
  int labelLength = 0;
  PageTextStyle textStyle;
  PageTextStyle numberStyle;
};

PageVerseSpan pageVerseSpan(const VerseRow& row, int start, int end, bool startsVerse, const PageTextStyles& styles,
                            const std::optional<PageTextStyle>& textStyle = std::nullopt,
                            const std::optional<PageTextStyle>& numberStyle = std::nullopt);
// A span of plain text in one style (the heading, the running head).
PageVerseSpan plainPageSpan(const QString& text, const PageTextStyle& style);

// A span laid out to a width: lines stacked at the style's line height, with
// the leading shared above and below each line in proportion to its ascent
// and descent.
class PageTextLayout {
 public:
  struct Line {
    double top = 0;  // of the line box
    double baseline = 0;
    double ascent = 0, descent = 0;
    double left = 0, naturalWidth = 0;
    int textStart = 0, textEnd = 0;  // into the span's text; end includes trailing blanks
    double bottom() const { return baseline + descent; }
  };

  // width < 0 lays out without a limit. A layout only measured (pagination)
  // leaves the text's run in the layout's font without a format of its own:
  // it breaks the same, and saves resolving that font again for every verse.
  enum class Use { draw, measure };
  PageTextLayout(const PageVerseSpan& span, double width, Qt::Alignment alignment = Qt::AlignLeft, Use use = Use::draw);
  ~PageTextLayout();
  PageTextLayout(const PageTextLayout&) = delete;
  PageTextLayout& operator=(const PageTextLayout&) = delete;

  double height() const { return height_; }
  // The widest line's natural width.
  double width() const { return width_; }
  const std::vector<Line>& lines() const { return lines_; }
  const PageVerseSpan& span() const { return span_; }
  // Line boxes tight around the glyphs' ascent and descent, one per line.
  std::vector<QRectF> lineBoxes() const;
  // Draws the text, and the span's underline under every line, at origin.
  void draw(QPainter& painter, QPointF origin) const;

 private:
  PageVerseSpan span_;
  std::unique_ptr<QTextLayout> layout_;
  std::vector<Line> lines_;
  double height_ = 0, width_ = 0;
};

}  // namespace tarvene
