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
#include <optional>
#include <vector>

#include "core/ruby_segment.h"

class QPainter;

namespace tarvene {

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

  // A verse number, when given, leads the first line.
  RubyVerseText(const std::vector<RubySegment>& segments, RubyKind kind, const QFont& baseFont,
                std::optional<QString> verseNumber = std::nullopt, const QFont& numberFont = {});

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
