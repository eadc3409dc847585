#include "reader/bookpage/page_verse_span.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStringView>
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

QTextCharFormat charFormat(const PageTextStyle& style, bool shaped) {
  static thread_local std::vector<std::pair<PageTextStyle, QTextCharFormat>> caches[2];
  return madeOncePerStyle(caches[shaped ? 1 : 0], style, [&style, shaped] {
    QTextCharFormat format;
    format.setFont(style.font(shaped));
    if (style.color.isValid()) format.setForeground(style.color);
    return format;
  });
}

// Whether a text has a character that shaping places or joins (combining
// marks, jamo to compose, Hebrew, Arabic and the scripts of India, joiners,
// direction marks, surrogates...). A text of only Latin, Greek, Cyrillic,
// Hangul syllables, Han and their punctuation reads the same from the font's
// character map, and a verse of it lays out in half the time.
bool needsShaping(QStringView text) {
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    const bool plain = c < 0x0300 || (c >= 0x0370 && c < 0x0483) || (c >= 0x048A && c < 0x0530) ||
                       (c >= 0x1E00 && c < 0x2000) || (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x2060) ||
                       (c >= 0x2070 && c < 0x20D0) || (c >= 0x2100 && c < 0x2C00) || (c >= 0x3000 && c < 0x302A) ||
                       (c >= 0x3030 && c < 0x3099) || (c >= 0x309B && c < 0x3100) || (c >= 0x3130 && c < 0x3190) ||
                       (c >= 0x3200 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4) || (c >= 0xFF01 && c < 0xFFF0);
    if (!plain) return true;
  }
  return false;
}

}  // namespace

QFont PageTextStyle::font(bool shaped) const {
  static thread_local std::vector<std::pair<PageTextStyle, QFont>> caches[2];
  return madeOncePerStyle(caches[shaped ? 1 : 0], *this, [this, shaped] {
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
    if (!shaped) f.setStyleStrategy(QFont::PreferNoShaping);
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
  // Measured and drawn alike: the choice follows the text alone.
  const bool shaped = needsShaping(text);
  layout_ = std::make_unique<QTextLayout>(text, span_.textStyle.font(shaped));
  QTextOption option(alignment);
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_->setTextOption(option);
  // Both runs carry their format: a run without one would be drawn in the
  // painter's resolution of the layout font rather than the measured one.
  QList<QTextLayout::FormatRange> formats;
  if (span_.labelLength > 0) formats.append({0, span_.labelLength, charFormat(span_.numberStyle, shaped)});
  if (use == Use::draw && span_.text.size() > span_.labelLength)
    formats.append(
        {span_.labelLength, static_cast<int>(span_.text.size()) - span_.labelLength, charFormat(span_.textStyle, shaped)});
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
