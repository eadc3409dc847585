/*
 * Turns a verse's segments into text with small readings above it. The constructor cuts the
 * segments into units, groups the units into words and the words into tokens, which are kept whole
 * when lines wrap; words and tokens refer to the level below by index. layout() then places the
 * tokens for a given width and stores the rectangles in units and words. Both draw() and wordAt()
 * read those rectangles, so layout() has to run first, and again when the width changes.
 */
#include "original/ruby_verse_text.h"

#include "original/chinese_word_help.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace tarvene {

namespace {

constexpr qreal kLineGap = 6;
constexpr qreal kBreakGap = 6;
constexpr qreal kNumberGap = 6;
constexpr qreal kNumberLift = 4;

bool isClosingMark(const QString& s) {
  static const QStringList marks{QStringLiteral("。"), QStringLiteral("，"), QStringLiteral("、"), QStringLiteral("；"),
                                 QStringLiteral("："), QStringLiteral("！"), QStringLiteral("？"), QStringLiteral("」"),
                                 QStringLiteral("』"), QStringLiteral("）"), QStringLiteral("》"), QStringLiteral("〉"),
                                 QStringLiteral("”"),  QStringLiteral("’"),  QStringLiteral("…"),  QStringLiteral("."),
                                 QStringLiteral(","),  QStringLiteral(";"),  QStringLiteral(":"),  QStringLiteral("!"),
                                 QStringLiteral("?"),  QStringLiteral(")")};
  return marks.contains(s);
}

bool isOpeningMark(const QString& s) {
  static const QStringList marks{QStringLiteral("「"), QStringLiteral("『"), QStringLiteral("（"), QStringLiteral("《"),
                                 QStringLiteral("〈"), QStringLiteral("“"),  QStringLiteral("‘"),  QStringLiteral("(")};
  return marks.contains(s);
}

bool isSpace(const QString& s) { return s == QLatin1String(" ") || s == QStringLiteral("　"); }

}  // namespace

bool isCjkCharacter(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool containsCjk(const QString& text) {
  const auto codes = text.toUcs4();
  return std::any_of(codes.begin(), codes.end(), [](char32_t c) { return isCjkCharacter(c); });
}

std::vector<std::pair<int, int>> rubyWordGroups(const QStringList& bases, const QStringList& pieces) {
  std::vector<std::pair<int, int>> groups;
  const int units = static_cast<int>(bases.size());
  int next = 0;      // the first unit not taken yet
  qsizetype at = 0;  // where that unit starts in the joined text
  qsizetype pieceEnd = 0;
  // With bases of lengths 1, 2, 1 and pieces of lengths 2, 2, the first piece ends at 2 and takes
  // the units starting at 0 and 1; the second ends at 4 and takes the one starting at 3. That
  // gives (0, 2) and (2, 1). A piece lying wholly inside a unit already taken yields no word.
  for (const QString& piece : pieces) {
    pieceEnd += piece.size();
    const int first = next;
    while (next < units && at < pieceEnd) at += bases[next++].size();
    if (next > first) groups.emplace_back(first, next - first);
  }
  // Units past the end of the pieces become words of their own, so each unit belongs to exactly
  // one word.
  for (; next < units; ++next) groups.emplace_back(next, 1);
  return groups;
}

RubyVerseText::RubyVerseText(const std::vector<RubySegment>& segments, RubyKind kind, const QFont& baseFont,
                             std::optional<QString> verseNumber, const QFont& numberFont,
                             const ChineseWordHelp* help)
    : kind_(kind),
      baseFont_(baseFont),
      readingFont_(baseFont),
      numberFont_(numberFont),
      number_(std::move(verseNumber)) {
  // pixelSize() is -1 for a font sized in points, hence the fallback. A base of 20 gives pinyin of
  // 11 and otherwise 10; no reading goes below 6.
  const qreal baseSize = baseFont.pixelSize() > 0 ? baseFont.pixelSize() : 18;
  readingFont_.setPixelSize(std::max(6, qRound(baseSize * (kind == RubyKind::pinyin ? 0.55 : 0.5))));

  // A segment without reading stands for its characters one by one.
  for (const RubySegment& s : segments) {
    if (!s.reading.isEmpty()) {
      units_.push_back({s.base, s.reading, {}});
      continue;
    }
    // Going by code points keeps a character stored as a surrogate pair in one unit.
    for (char32_t c : s.base.toUcs4()) units_.push_back({QString::fromUcs4(&c, 1), QString(), {}});
  }
  // Without the Chinese word list every segment is a word of its own.
  std::vector<std::pair<int, int>> groups;
  if (kind == RubyKind::pinyin && help) {
    QStringList bases;
    QString joined;
    for (const Unit& u : units_) {
      bases << u.base;
      joined += u.base;
    }
    groups = rubyWordGroups(bases, help->segment(joined));
  } else {
    for (int i = 0; i < static_cast<int>(units_.size()); ++i) groups.emplace_back(i, 1);
  }
  for (const auto& [first, count] : groups) {
    Word w;
    for (int u = first; u < first + count; ++u) w.text += units_[static_cast<size_t>(u)].base;
    w.interactive = kind == RubyKind::pinyin && containsCjk(w.text);
    w.firstUnit = first;
    w.unitCount = count;
    words_.push_back(w);
  }
  // Tokens keep marks with their word: a closing mark joins the word before,
  // an opening mark the word after; a space is a place to break.
  bool afterOpening = false;
  for (int i = 0; i < static_cast<int>(words_.size()); ++i) {
    const Unit& only = units_[static_cast<size_t>(words_[static_cast<size_t>(i)].firstUnit)];
    // Only a lone unit without a reading is tested as a mark or a space; a longer word is not,
    // even when it ends in one.
    const bool single = words_[static_cast<size_t>(i)].unitCount == 1 && only.reading.isEmpty();
    if (single && isSpace(only.base)) {
      tokens_.push_back({});
      afterOpening = false;
      continue;
    }
    // For 「, 好, 。 the opening mark starts a token, 好 joins it through afterOpening, and 。 joins as
    // a closing mark, so the three wrap together. At the start of the verse or straight after a
    // space there is no word to join, and the mark opens a token itself.
    const bool join = (single && isClosingMark(only.base)) || afterOpening;
    if (join && !tokens_.empty() && !tokens_.back().words.empty()) {
      tokens_.back().words.push_back(i);
    } else {
      tokens_.push_back({{i}});
    }
    afterOpening = single && isOpeningMark(only.base);
  }
}

qreal RubyVerseText::unitWidth(const Unit& unit) const {
  const qreal pad = kind_ == RubyKind::pinyin ? 1 : 0;
  const qreal base = QFontMetricsF(baseFont_).horizontalAdvance(unit.base);
  const qreal reading = unit.reading.isEmpty() ? 0 : QFontMetricsF(readingFont_).horizontalAdvance(unit.reading);
  // A reading wider than its base widens the unit, so neighbouring readings do not run into each
  // other.
  return std::max(base, reading) + 2 * pad;
}

void RubyVerseText::layout(qreal width) {
  const QFontMetricsF readingMetrics(readingFont_);
  const qreal baseSize = baseFont_.pixelSize() > 0 ? baseFont_.pixelSize() : 18;
  const qreal unitHeight = readingMetrics.height() + baseSize * 1.2;
  qreal x = 0;
  qreal y = 0;
  int lines = 1;
  if (number_) {
    const QFontMetricsF m(numberFont_);
    const qreal w = m.horizontalAdvance(*number_);
    numberRect_ = QRectF(0, unitHeight - kNumberLift - m.height(), w, m.height());
    x = w + kNumberGap;
  }
  auto newLine = [&] {
    x = 0;
    y += unitHeight + kLineGap;
    ++lines;
  };
  for (const Token& token : tokens_) {
    if (token.words.empty()) {
      // A space at the start of a line adds nothing, so wrapped lines begin flush left.
      if (x > 0) x += kBreakGap;
      continue;
    }
    qreal tokenWidth = 0;
    for (int w : token.words) {
      const Word& word = words_[static_cast<size_t>(w)];
      for (int u = 0; u < word.unitCount; ++u) tokenWidth += unitWidth(units_[static_cast<size_t>(word.firstUnit + u)]);
    }
    // With x at 90, a token of 20 and a width of 100, the token would end at 110 and moves down.
    // At x = 0 it is placed anyway, since a fresh line would be no wider; a token broader than the
    // width sticks out on the right.
    if (x > 0 && x + tokenWidth > width) newLine();
    for (int w : token.words) {
      Word& word = words_[static_cast<size_t>(w)];
      const qreal start = x;
      for (int u = 0; u < word.unitCount; ++u) {
        Unit& unit = units_[static_cast<size_t>(word.firstUnit + u)];
        const qreal uw = unitWidth(unit);
        unit.rect = QRectF(x, y, uw, unitHeight);
        x += uw;
      }
      word.rect = QRectF(start, y, x - start, unitHeight);
    }
  }
  lineCount_ = lines;
  // No gap follows the last line: three lines of unit height 30 give 2 * 36 + 30 = 102.
  height_ = y + unitHeight;
}

void RubyVerseText::draw(QPainter& painter, QPointF origin, const QColor& base, const QColor& reading,
                         const QColor& number) const {
  const QFontMetricsF readingMetrics(readingFont_);
  const qreal readingHeight = readingMetrics.height();
  if (number_) {
    painter.setFont(numberFont_);
    painter.setPen(number);
    painter.drawText(numberRect_.translated(origin), Qt::AlignLeft | Qt::AlignBottom, *number_);
  }
  for (const Unit& unit : units_) {
    const QRectF r = unit.rect.translated(origin);
    if (!unit.reading.isEmpty()) {
      painter.setFont(readingFont_);
      painter.setPen(reading);
      painter.drawText(QRectF(r.left() - 8, r.top(), r.width() + 16, readingHeight), Qt::AlignHCenter | Qt::AlignBottom,
                       unit.reading);
    }
    painter.setFont(baseFont_);
    painter.setPen(base);
    painter.drawText(QRectF(r.left(), r.top() + readingHeight, r.width(), r.height() - readingHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter, unit.base);
  }
}

// Words that are spaces get no rectangle from layout(), so a point there finds nothing, as does
// one between two lines. Marks are found like other words; interactive tells them apart. The
// pointer refers into words_ and must not outlive this object.
const RubyVerseText::Word* RubyVerseText::wordAt(QPointF point) const {
  for (const Word& w : words_)
    if (w.rect.contains(point)) return &w;
  return nullptr;
}

QString RubyVerseText::plainText() const {
  QString text;
  for (const Unit& u : units_) text += u.base;
  return text;
}

}  // namespace tarvene
