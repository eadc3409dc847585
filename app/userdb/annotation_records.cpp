/*
 * Converts verse marks, stickies and ink strokes from database rows into records, and stickies and
 * strokes on into JSON. The row parsers read columns by name through the rows helpers. Highlight
 * colors are stored as an index, sticky colors as a name and ink colors as a plain number. Ink
 * points travel as one text list, which encodeInkPoints writes and decodeInkPoints reads back for
 * a row.
 */
#include "userdb/annotation_records.h"

#include <cmath>

#include "userdb/record_time.h"
#include "userdb/records_json.h"
#include "userdb/row_values.h"
#include "userdb/user_errors.h"
#include "core/json_depth.h"

namespace tarvene {

// highlightColorAt uses this number as a position in kHighlightColors, so the order of the enum
// and of that list must agree.
int highlightColorIndex(HighlightColor color) { return static_cast<int>(color); }

std::optional<HighlightColor> highlightColorAt(std::optional<qint64> index) {
  // The range is tested on the full 64-bit value before the cast, so -1 gives none instead of
  // wrapping to a huge position.
  if (!index || *index < 0 || *index >= static_cast<qint64>(kHighlightColors.size())) return std::nullopt;
  return kHighlightColors[static_cast<size_t>(*index)];
}

QString highlightColorName(HighlightColor color) {
  switch (color) {
    case HighlightColor::yellow: return QStringLiteral("yellow");
    case HighlightColor::green: return QStringLiteral("green");
    case HighlightColor::blue: return QStringLiteral("blue");
    case HighlightColor::pink: return QStringLiteral("pink");
  }
  return {};
}

// The match is exact and case-sensitive: "Yellow" gives none.
std::optional<HighlightColor> highlightColorByName(const QString& name) {
  for (const auto c : kHighlightColors)
    if (highlightColorName(c) == name) return c;
  return std::nullopt;
}

QString stickyColorName(StickyColor color) {
  switch (color) {
    case StickyColor::yellow: return QStringLiteral("yellow");
    case StickyColor::pink: return QStringLiteral("pink");
    case StickyColor::green: return QStringLiteral("green");
    case StickyColor::blue: return QStringLiteral("blue");
    case StickyColor::orange: return QStringLiteral("orange");
  }
  return {};
}

std::optional<StickyColor> findStickyColor(const QString& name) {
  for (const auto c : kStickyColors)
    if (stickyColorName(c) == name) return c;
  return std::nullopt;
}

// A note of nothing but spaces counts as empty, while a single star is enough to keep the mark.
bool isEmptyMark(const VerseMark& mark) {
  return !mark.bookmark && !mark.highlight && !mark.underline && mark.stars == 0 &&
         (!mark.note || mark.note->trimmed().isEmpty());
}

// The colons keep places apart that bare digits would mix up: 1, 12, 3 gives "1:12:3" and 11, 2, 3
// gives "11:2:3".
QString markKey(int book, int chapter, int verse) {
  return QStringLiteral("%1:%2:%3").arg(book).arg(chapter).arg(verse);
}

VerseMark parseVerseMark(const db::Statement& row) {
  VerseMark m;
  m.book = static_cast<int>(rows::integer(row, "book"));
  m.chapter = static_cast<int>(rows::integer(row, "chapter"));
  m.verse = static_cast<int>(rows::integer(row, "verse"));
  m.bookmark = rows::flag(row, "bookmark");
  // Anything but an index 0–3 (a text, a real, 7) is no highlight.
  std::optional<qint64> color;
  // Only this column's TypeError is swallowed, so a bad color costs the highlight and not the
  // whole mark; errors from the other columns reach the caller.
  try {
    color = rows::optInt(row, "color");
  } catch (const TypeError&) {
  }
  m.highlight = highlightColorAt(color);
  m.underline = rows::flag(row, "underline");
  m.note = rows::optText(row, "note");
  m.stars = static_cast<int>(rows::optInt(row, "stars").value_or(0));
  m.updated = rows::time(row, "updated");
  return m;
}

// Missing values are filled as for a new sticky. To rebuild an existing one, pass its uid and
// times, or it becomes a different record dated now.
Sticky initSticky(int book, int chapter, int verse, StickyColor color, QString text, std::optional<qint64> id,
                  std::optional<QString> uid, std::optional<QDateTime> created, std::optional<QDateTime> updated) {
  Sticky s;
  s.id = id;
  s.uid = uid ? *uid : newRecordUid();
  s.book = book;
  s.chapter = chapter;
  s.verse = verse;
  s.color = color;
  s.text = std::move(text);
  s.created = created ? *created : recordNow();
  s.updated = updated ? *updated : recordNow();
  return s;
}

Sticky parseStickyRow(const db::Statement& row) {
  Sticky s;
  s.id = rows::optInt(row, "id");
  s.uid = rows::text(row, "uid");
  s.book = static_cast<int>(rows::integer(row, "book"));
  s.chapter = static_cast<int>(rows::integer(row, "chapter"));
  s.verse = static_cast<int>(rows::integer(row, "verse"));
  s.color = stickyColorByName(rows::optText(row, "color").value_or(QString()));
  s.text = rows::text(row, "text");
  s.created = rows::time(row, "created");
  s.updated = rows::time(row, "updated");
  return s;
}

// The database id is left out, so the uid is what identifies the sticky in the JSON. ordered_json
// keeps the keys in the order they are added here.
nlohmann::ordered_json stickyToJson(const Sticky& s) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["uid"] = s.uid.toStdString();
  o["b"] = s.book;
  o["c"] = s.chapter;
  o["v"] = s.verse;
  o["color"] = stickyColorName(s.color).toStdString();
  o["text"] = s.text.toStdString();
  o["created"] = formatDateTime(s.created).toStdString();
  o["updated"] = formatDateTime(s.updated).toStdString();
  return o;
}

InkStroke parseInkRow(const db::Statement& row) {
  InkStroke k;
  k.uid = rows::text(row, "uid");
  k.book = static_cast<int>(rows::integer(row, "book"));
  k.chapter = static_cast<int>(rows::integer(row, "chapter"));
  k.verse = static_cast<int>(rows::integer(row, "verse"));
  // Keeps the low 32 bits as an unsigned number, so a stored -1 becomes 4294967295.
  k.color = static_cast<quint32>(rows::integer(row, "color"));
  k.width = rows::number(row, "width");
  k.marker = rows::flag(row, "marker");
  k.points = decodeInkPoints(rows::text(row, "points"));
  k.created = rows::time(row, "created");
  return k;
}

nlohmann::ordered_json inkStrokeToJson(const InkStroke& k) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["uid"] = k.uid.toStdString();
  o["b"] = k.book;
  o["c"] = k.chapter;
  o["v"] = k.verse;
  o["color"] = k.color;
  o["width"] = k.width;
  // Written only when true, so a reader has to take a missing "marker" as false.
  if (k.marker) o["marker"] = true;
  o["points"] = encodeInkPoints(k.points).toStdString();
  o["created"] = formatDateTime(k.created).toStdString();
  return o;
}

namespace {
// Halves away from zero, as std::round does.
double roundMilli(double v) { return std::round(v * 1000.0) / 1000.0; }
}  // namespace

// Writes a flat list of x and y in turn, rounded to three decimals: the point (0.12345, 2) becomes
// [0.123,2.0]. Coordinates must be finite, since NaN or infinity is written as null, which
// decodeInkPoints rejects.
QString encodeInkPoints(const std::vector<InkPoint>& points) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [x, y] : points) {
    list.push_back(roundMilli(x));
    list.push_back(roundMilli(y));
  }
  return QString::fromStdString(list.dump());
}

std::vector<InkPoint> decodeInkPoints(const QString& text) {
  nlohmann::json list;
  try {
    list = parseJsonWithin(text.toStdString());
  } catch (const nlohmann::json::parse_error& e) {
    // Text that is not JSON becomes a FormatError, while valid JSON of the wrong shape gives a
    // TypeError below.
    throw FormatError(std::string("ink points: ") + e.what());
  }
  if (!list.is_array()) throw TypeError("ink points are not a list");
  std::vector<InkPoint> points;
  // Takes only whole pairs and ignores an odd last number: with five numbers, k = 0 and 1 pass (1
  // and 3 are below 5) and k = 2 stops, giving two points.
  for (size_t k = 0; 2 * k + 1 < list.size(); ++k) {
    const auto& x = list[2 * k];
    const auto& y = list[2 * k + 1];
    if (!x.is_number() || !y.is_number()) throw TypeError("ink point is not a number");
    points.emplace_back(x.get<double>(), y.get<double>());
  }
  return points;
}

}  // namespace tarvene
