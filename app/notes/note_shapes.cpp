/*
 * Turns the stored JSON of a shape embed into values that can be drawn, and back again. The
 * readers take one field at a time, with a fallback when the map is no object or the key is
 * missing, so one bad field does not lose the others. The writers build the object and its
 * one-line text, and the painter draws from a kind and a colour, the box being given at each call.
 */
#include "notes/note_shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace tarvene {

using nlohmann::ordered_json;

QString shapeKindOf(const ordered_json& map) {
  if (!map.is_object()) return QString::fromLatin1(kShapeKinds[0]);
  const auto it = map.find("kind");
  if (it != map.end() && it->is_string()) {
    const std::string kind = it->get<std::string>();
    for (const char* known : kShapeKinds)
      if (kind == known) return QString::fromLatin1(known);
  }
  return QString::fromLatin1(kShapeKinds[0]);
}

std::int64_t shapeColorOf(const ordered_json& map) {
  if (map.is_object()) {
    const auto it = map.find("color");
    // 4291301422.0 is a float: it reads as no colour, like any other non-integer.
    if (it != map.end() && it->is_number_integer()) {
      // An unsigned value beyond the signed range turns negative in the cast, matches no palette
      // entry and so ends as the default.
      const std::int64_t value =
          it->is_number_unsigned() ? static_cast<std::int64_t>(it->get<std::uint64_t>()) : it->get<std::int64_t>();
      if (std::find(kShapeColors.begin(), kShapeColors.end(), value) != kShapeColors.end()) return value;
    }
  }
  return kShapeColors[0];
}

double clampedNumberOf(const ordered_json& map, const char* key, double fallback, double minimum, double maximum) {
  if (!map.is_object()) return fallback;
  const auto it = map.find(key);
  if (it == map.end() || !it->is_number()) return fallback;
  const double value = it->get<double>();
  // Checked before the clamp because NaN compares false with both limits and would pass through
  // it. With limits 0.2 and 1, a stored 3 gives 1.
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, minimum, maximum);
}

QString embedTextOf(const ordered_json& map, const char* key) {
  if (!map.is_object()) return {};
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  // The replace handler writes U+FFFD for broken UTF-8, where the default one would throw.
  return QString::fromStdString(it->dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

ordered_json shapeData(const QString& kind, std::int64_t color, double width, double height, const QString& text) {
  ordered_json data = ordered_json::object();
  data["kind"] = kind.toStdString();
  data["color"] = color;
  data["width"] = width;
  data["height"] = height;
  data["text"] = text.toStdString();
  return data;
}

std::string compactJson(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

void ShapePainter::paint(QPainter& p, double w, double h) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, 2.0);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The stroke reaches 1 px to either side of its path, so the inset keeps it within the box: 100
  // × 50 gives corners (2, 2) and (98, 48).
  const QRectF r = QRectF(0, 0, w, h).adjusted(2, 2, -2, -2);
  if (kind == QLatin1String("oval")) {
    p.drawEllipse(r);
  } else if (kind == QLatin1String("line") || kind == QLatin1String("arrow")) {
    const double y = 0.78 * h;
    p.drawLine(QPointF(2, y), QPointF(w - 2, y));
    if (kind == QLatin1String("arrow")) {
      QPainterPath head;
      // The tip meets the right end of the line, and the barbs keep their size whatever the box:
      // at height 100 the line lies at 78, the barbs at 66 and 90.
      head.moveTo(w - 18, y - 12);
      head.lineTo(w - 2, y);
      head.lineTo(w - 18, y + 12);
      p.drawPath(head);
    }
  } else {
    p.drawRect(r);
  }
  p.restore();
}

}  // namespace tarvene
