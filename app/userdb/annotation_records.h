#pragma once
// The verse annotations: marks, sticky notes and handwriting ink. The reader
// makes and shows them; the user database stores, exports and merges them.
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tarvene {

namespace db {
class Statement;
}

// Stored as its index 0–3.
enum class HighlightColor { yellow, green, blue, pink };
inline constexpr std::array kHighlightColors{HighlightColor::yellow, HighlightColor::green, HighlightColor::blue,
                                             HighlightColor::pink};
int highlightColorIndex(HighlightColor color);
// None for anything but 0–3.
std::optional<HighlightColor> highlightColorAt(std::optional<qint64> index);
QString highlightColorName(HighlightColor color);
std::optional<HighlightColor> highlightColorByName(const QString& name);

// Stored by name; an unknown or missing name reads as yellow.
enum class StickyColor { yellow, pink, green, blue, orange };
inline constexpr std::array kStickyColors{StickyColor::yellow, StickyColor::pink, StickyColor::green, StickyColor::blue,
                                          StickyColor::orange};
QString stickyColorName(StickyColor color);
std::optional<StickyColor> findStickyColor(const QString& name);
inline StickyColor stickyColorByName(const QString& name) {
  return findStickyColor(name).value_or(StickyColor::yellow);
}

// The mark of one verse; (book, chapter, verse) is its key.
struct VerseMark {
  int book = 0, chapter = 0, verse = 0;
  bool bookmark = false;
  std::optional<HighlightColor> highlight;  // column "color"
  bool underline = false;
  std::optional<QString> note;  // the memo
  int stars = 0;                // 0–3
  QDateTime updated;
  bool operator==(const VerseMark&) const = default;
};

// Nothing set: no bookmark, colour, underline or stars, and a blank memo. Never stored.
bool isEmptyMark(const VerseMark& mark);
// "book:chapter:verse", the key of a mark's tombstone.
QString markKey(int book, int chapter, int verse);
// A row of `marks`; throws FormatError for an unreadable time.
VerseMark parseVerseMark(const db::Statement& row);

// A sticky note on a verse; the uid is its identity everywhere.
struct Sticky {
  std::optional<qint64> id;  // row id once stored
  QString uid;
  int book = 0, chapter = 0, verse = 0;
  StickyColor color = StickyColor::yellow;
  QString text;
  QDateTime created, updated;
  bool operator==(const Sticky&) const = default;
};

// A new sticky: a fresh uid and created = updated = now unless given.
Sticky initSticky(int book, int chapter, int verse, StickyColor color, QString text,
                  std::optional<qint64> id = std::nullopt, std::optional<QString> uid = std::nullopt,
                  std::optional<QDateTime> created = std::nullopt, std::optional<QDateTime> updated = std::nullopt);
Sticky parseStickyRow(const db::Statement& row);

using InkPoint = std::pair<double, double>;

// One handwriting or highlighter stroke; never edited once stored.
struct InkStroke {
  QString uid;
  int book = 0, chapter = 0, verse = 0;
  quint32 color = 0;  // ARGB
  double width = 0.12;
  bool marker = false;
  std::vector<InkPoint> points;
  QDateTime created;
  bool operator==(const InkStroke&) const = default;
};

InkStroke parseInkRow(const db::Statement& row);

// Compact JSON list x0,y0,x1,y1,… with every coordinate rounded to 1/1000, so
// storing and exporting a stroke keeps its stored coordinates exactly.
QString encodeInkPoints(const std::vector<InkPoint>& points);
// Pairs the numbers of a JSON list; an odd last element is ignored. Throws
// FormatError for text that is not a JSON list and TypeError for a non-number.
std::vector<InkPoint> decodeInkPoints(const QString& text);

}  // namespace tarvene
