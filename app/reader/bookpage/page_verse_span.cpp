#include "reader/bookpage/page_verse_span.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tarvene {

namespace {

// Point sizes for fractional pixel sizes: the layout resolves fonts at the
// screen's logical resolution.
double pointsPerPixel() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  return 72.0 / (dpi > 0 ? dpi : 96.0);
}

// Pagination asks for the same few fonts and formats at every verse: each is
// made once per style (the last sixteen styles kept).
template <typename T, typename Make>
T madeOncePerStyle(std::vector<std::pair<PageTextStyle, T>>& cache, const PageTextStyle& style, Make make) {
  for (const auto& [key, made] : cache)
    if (key == style) return made;
  if (cache.size() >= 16) cache.erase(cache.begin());
  cache.emplace_back(style, make());
  return cache.back().second;
}

QTextCharFormat charFormat(const PageTextStyle& style) {
  static thread_local std::vector<std::pair<PageTextStyle, QTextCharFormat>> cache;
  return madeOncePerStyle(cache, style, [&style] {
    QTextCharFormat format;
    format.setFont(style.font());
    if (style.color.isValid()) format.setForeground(style.color);
    return format;
  });
}

}  // namespace

QFont PageTextStyle::font() const {
  static thread_local std::vector<std::pair<PageTextStyle, QFont>> cache;
  return madeOncePerStyle(cache, *this, [this] {
    // Every property set here: an unset one would follow the application's
    // font (the theme's letter spacing) and lines would break differently.
    QFont f;
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    f.setWordSpacing(0);
    f.setStretch(QFont::Unstretched);
    f.setCapitalization(QFont::MixedCase);
    f.setItalic(false);
    f.setUnderline(false);
    if (!families.isEmpty()) f.setFamilies(families);
    f.setPointSizeF(std::max(1.0, size) * pointsPerPixel());
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    f.setKerning(true);
    return f;
  });
}

PageVerseSpan pageVerseSpan(const VerseRow& row, int start, int end, bool startsVerse, const PageTextStyles& styles,
                            const std::optional<PageTextStyle>& textStyle,
                            const std::optional<PageTextStyle>& numberStyle) {
  PageVerseSpan span;
  span.textStyle = textStyle.value_or(styles.base);
  span.numberStyle = numberStyle.value_or(styles.verseNumber);
  const int n = static_cast<int>(row.text.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  if (startsVerse) {
    span.text = QString::number(row.verse) + QLatin1Char(' ');
    span.labelLength = static_cast<int>(span.text.size());
  }
  span.text += QStringView(row.text).mid(start, end - start);
  return span;
}

PageVerseSpan plainPageSpan(const QString& text, const PageTextStyle& style) {
  PageVerseSpan span;
  span.text = text;
  span.textStyle = style;
  span.numberStyle = style;
  return span;
}

PageTextLayout::PageTextLayout(const PageVerseSpan& span, double width, Qt::Alignment alignment, Use use)
    : span_(span) {
  // A line break in the text (the two-line heading) is a forced break; the
  // replacement keeps every offset.
  QString text = span_.text;
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  layout_ = std::make_unique<QTextLayout>(text, span_.textStyle.font());
  QTextOption option(alignment);
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_->setTextOption(option);
  // Both runs carry their format: a run without one would be drawn in the
  // painter's resolution of the layout font rather than the measured one.
  QList<QTextLayout::FormatRange> formats;
  if (span_.labelLength > 0) formats.append({0, span_.labelLength, charFormat(span_.numberStyle)});
  if (use == Use::draw && span_.text.size() > span_.labelLength)
    formats.append(
        {span_.labelLength, static_cast<int>(span_.text.size()) - span_.labelLength, charFormat(span_.textStyle)});
  layout_->setFormats(formats);
  layout_->setCacheEnabled(true);

  const double box = span_.textStyle.size * span_.textStyle.lineHeight;
  double y = 0;
  layout_->beginLayout();
  for (;;) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    // Without a limit the line is as wide as the toolkit allows.
    line.setLineWidth(width >= 0 ? width : 1.0e6);
    const double a = line.ascent(), d = line.descent();
    const double lineBox = std::max(box, 0.0);
    // Leading shared in proportion to ascent and descent, so a taller box
    // moves the baseline down as much as the descent down.
    const double scaledAscent = (a + d) > 0 ? a * lineBox / (a + d) : a;
    line.setPosition(QPointF(0, y + scaledAscent - a));
    Line info;
    info.top = y;
    info.ascent = a;
    info.descent = d;
    info.baseline = y + scaledAscent;
    info.left = line.naturalTextRect().left();
    info.naturalWidth = line.naturalTextWidth();
    info.textStart = line.textStart();
    info.textEnd = line.textStart() + line.textLength();
    lines_.push_back(info);
    width_ = std::max(width_, info.naturalWidth);
    y += lineBox;
  }
  layout_->endLayout();
  height_ = y;
}

PageTextLayout::~PageTextLayout() = default;

std::vector<QRectF> PageTextLayout::lineBoxes() const {
  std::vector<QRectF> boxes;
  boxes.reserve(lines_.size());
  for (const Line& line : lines_) {
    if (line.naturalWidth <= 0) continue;
    boxes.emplace_back(line.left, line.baseline - line.ascent, line.naturalWidth, line.ascent + line.descent);
  }
  return boxes;
}

void PageTextLayout::draw(QPainter& painter, QPointF origin) const {
  painter.save();
  painter.setPen(span_.textStyle.color.isValid() ? span_.textStyle.color : QColor(Qt::black));
  layout_->draw(&painter, origin);
  if (span_.textStyle.underline) {
    // Drawn by hand: the toolkit's underline has no thickness of its own.
    QPen pen(span_.textStyle.underlineColor.isValid() ? span_.textStyle.underlineColor : painter.pen().color(),
             span_.textStyle.underlineThickness);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const Line& line : lines_) {
      if (line.naturalWidth <= 0) continue;
      const double y = origin.y() + line.baseline + std::max(1.5, 0.35 * line.descent);
      painter.drawLine(QPointF(origin.x() + line.left, y), QPointF(origin.x() + line.left + line.naturalWidth, y));
    }
  }
  painter.restore();
}

}  // namespace tarvene
