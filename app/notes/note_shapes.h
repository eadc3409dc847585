#pragma once
// The shape embed: its stored data, read back with defaults and limits, and the
// painter of its figure (the editor's block, the dialog's preview).
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

class QPainter;

namespace tarvene {

inline constexpr const char* kShapeEmbed = "tarvene-shape";
inline constexpr const char* kTableEmbed = "tarvene-table";

// The five colours offered, in order, as opaque ARGB; the first is the default.
inline constexpr std::array<std::int64_t, 5> kShapeColors{4291301422, 4279592384, 4281236786, 4285143962, 4281545523};
inline constexpr std::array<const char*, 4> kShapeKinds{"rectangle", "oval", "arrow", "line"};

inline constexpr double kShapeDefaultWidth = 0.8, kShapeMinWidth = 0.2, kShapeMaxWidth = 1;
inline constexpr double kShapeDefaultHeight = 100, kShapeMinHeight = 40, kShapeMaxHeight = 400;
inline constexpr int kShapeTextLimit = 200;

// "kind" when it is exactly one of the four kinds, else "rectangle".
QString shapeKindOf(const nlohmann::ordered_json& map);
// "color" when it is an integer (not a float) of the palette, else the red.
std::int64_t shapeColorOf(const nlohmann::ordered_json& map);
// A finite number clamped to [minimum, maximum]; anything else the default as it is.
double clampedNumberOf(const nlohmann::ordered_json& map, const char* key, double fallback, double minimum,
                       double maximum);
// The text form of a value: a text unchanged, null or missing empty, anything else its JSON.
QString embedTextOf(const nlohmann::ordered_json& map, const char* key);

// The data a shape dialog writes: all five keys in order, width and height as floats.
nlohmann::ordered_json shapeData(const QString& kind, std::int64_t color, double width, double height,
                                 const QString& text);
// The compact JSON text an embed stores.
std::string compactJson(const nlohmann::ordered_json& value);

// Draws the figure of a shape over a w × h box: a 2 px outline of the rectangle
// inset by 2 px, the inscribed ellipse, or a line at 78 % of the height (with an
// open head for an arrow).
struct ShapePainter {
  QString kind;
  QColor color;

  void paint(QPainter& painter, double width, double height) const;
  bool shouldRepaint(const ShapePainter& old) const { return old.kind != kind || old.color != color; }
};

}  // namespace tarvene
