#pragma once
// A verse of a Chinese or Japanese version with its readings (pinyin or
// furigana) set small above the base text. Laid out and painted without
// widgets, so a chapter of such verses costs no more than plain text. Marks
// stay with their word when lines wrap; with pinyin every word holding Han
// characters answers a tap.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/ruby_segment.h"

class QPainter;

namespace tarvene {

class ChineseWordHelp;

// Which units form each word: the pieces of the joined bases (the word help's
// segmentation) each take the units that start inside them, by their offsets
// in the joined text, so a unit longer than its piece cannot shift the words
// after it. Returns (first unit, unit count) per word.
std::vector<std::pair<int, int>> rubyWordGroups(const QStringList& bases, const QStringList& pieces);

class RubyVerseText {
 public:
  struct Unit {
    QString base;
    QString reading;
    QRectF rect;  // in the text's own coordinates once laid out
  };
  struct Word {
    QString text;  // the bases joined
    bool interactive = false;
    int firstUnit = 0;
    int unitCount = 0;
    QRectF rect;
  };

  // A verse number, when given, leads the first line. With pinyin and the
  // Chinese word help the characters are grouped into its words; without it
  // every segment is a word of its own.
  RubyVerseText(const std::vector<RubySegment>& segments, RubyKind kind, const QFont& baseFont,
                std::optional<QString> verseNumber = std::nullopt, const QFont& numberFont = {},
                const ChineseWordHelp* help = nullptr);

  void layout(qreal width);
  qreal height() const { return height_; }
  int lineCount() const { return lineCount_; }
  void draw(QPainter& painter, QPointF origin, const QColor& base, const QColor& reading, const QColor& number) const;

  // The word under a point of the text's coordinates.
  const Word* wordAt(QPointF point) const;
  const std::vector<Unit>& units() const { return units_; }
  const std::vector<Word>& words() const { return words_; }
  QRectF verseNumberRect() const { return numberRect_; }
  // The verse as plain text, for the accessibility label and copying.
  QString plainText() const;

 private:
  struct Token {
    std::vector<int> words;  // empty: a place where the line may break
  };
  qreal unitWidth(const Unit& unit) const;
  RubyKind kind_;
  QFont baseFont_, readingFont_, numberFont_;
  std::optional<QString> number_;
  std::vector<Unit> units_;
  std::vector<Word> words_;
  std::vector<Token> tokens_;
  QRectF numberRect_;
  qreal height_ = 0;
  int lineCount_ = 0;
};

// Han characters: U+4E00–U+9FFF, U+3400–U+4DBF, U+F900–U+FAFF.
bool isCjkCharacter(char32_t c);
bool containsCjk(const QString& text);

}  // namespace tarvene
