/*
 * Reads map shapes from TopoJSON and GeoJSON and returns them as rings of longitude and latitude,
 * clipped to a box. The TopoJSON path decodes the shared arcs once, stitches each ring from them
 * and clips it; the GeoJSON path reads rings directly and also drops those outside the box or too
 * small to matter. Both keep rings open, with the closing point removed, because the clipping
 * joins the last point to the first by itself. A separate step turns a ring's points into compact
 * JSON text.
 */
#include "module_library/map_outlines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace tarvene::library {
namespace {

using Point = std::pair<double, double>;

// Returns the arcs as absolute positions. With a scale of 0.1 and a translation of 10, the steps 5
// and 3 add up to 5 and 8 and give 10.5 and 10.8. Without a transform the positions are already
// absolute and are taken as they stand.
std::vector<std::vector<Point>> decodeArcs(const QJsonObject& topology) {
  double sx = 1, sy = 1, tx = 0, ty = 0;
  const bool quantised = topology.contains(QStringLiteral("transform"));
  if (quantised) {
    const QJsonObject t = topology.value(QStringLiteral("transform")).toObject();
    const QJsonArray scale = t.value(QStringLiteral("scale")).toArray();
    const QJsonArray translate = t.value(QStringLiteral("translate")).toArray();
    if (scale.size() != 2 || translate.size() != 2) throw std::runtime_error("map outlines: bad transform");
    sx = scale[0].toDouble();
    sy = scale[1].toDouble();
    tx = translate[0].toDouble();
    ty = translate[1].toDouble();
  }
  std::vector<std::vector<Point>> arcs;
  for (const QJsonValue& arcValue : topology.value(QStringLiteral("arcs")).toArray()) {
    std::vector<Point> arc;
    // The running sum restarts for each arc. It is kept in unscaled units and scaled per point, so
    // rounding from the scaling does not build up along the arc.
    double x = 0, y = 0;
    for (const QJsonValue& position : arcValue.toArray()) {
      const QJsonArray xy = position.toArray();
      if (xy.size() < 2) throw std::runtime_error("map outlines: an arc position is no pair");
      if (quantised) {
        // Each position is the step from the one before.
        x += xy[0].toDouble();
        y += xy[1].toDouble();
        arc.emplace_back(x * sx + tx, y * sy + ty);
      } else {
        arc.emplace_back(xy[0].toDouble(), xy[1].toDouble());
      }
    }
    arcs.push_back(std::move(arc));
  }
  return arcs;
}

// A ring from its arc indices: a negative index ~i is arc i backwards; each
// arc after the first starts where the one before ended.
std::vector<Point> stitchRing(const QJsonArray& indices, const std::vector<std::vector<Point>>& arcs) {
  std::vector<Point> ring;
  for (const QJsonValue& v : indices) {
    const int index = v.toInt();
    // Index 0 has no negative form, so the complement is used: -1 is arc 0 backwards and -3 is arc
    // 2 backwards.
    const int arcIndex = index < 0 ? ~index : index;
    if (arcIndex < 0 || arcIndex >= static_cast<int>(arcs.size()))
      throw std::runtime_error("map outlines: a ring names an arc that does not exist");
    // A copy, because neighbouring shapes share arcs and may need the same one in the other
    // direction.
    std::vector<Point> arc = arcs[static_cast<size_t>(arcIndex)];
    if (index < 0) std::reverse(arc.begin(), arc.end());
    // The first point of a later arc repeats the last point already in the ring. The min below
    // keeps the skip within bounds for an empty arc.
    const size_t skip = ring.empty() ? 0 : 1;
    ring.insert(ring.end(), arc.begin() + static_cast<std::ptrdiff_t>(std::min(skip, arc.size())), arc.end());
  }
  // The ring is stored open: clipRing wraps from the last point to the first, so a repeated point
  // would add an edge of no length.
  if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
  return ring;
}

// One edge of the box: which side a point is on, and where a segment crosses it.
struct ClipEdge {
  int axis;      // 0 longitude, 1 latitude
  double value;  // the edge's coordinate
  bool keepAbove;
  // A point exactly on the edge counts as inside, so a ring that just touches the box keeps that
  // point.
  bool inside(const Point& p) const {
    const double c = axis == 0 ? p.first : p.second;
    return keepAbove ? c >= value : c <= value;
  }
  // Call this just for a pair with one point inside and one outside; then ca and cb differ and the
  // division is sound. For a west edge at 10, (5,0) and (15,10) give t = 0.5 and the point (10,5).
  // The edge's own coordinate is returned unrounded, so clipped points lie exactly on the box.
  Point cross(const Point& a, const Point& b) const {
    const double ca = axis == 0 ? a.first : a.second;
    const double cb = axis == 0 ? b.first : b.second;
    const double t = (value - ca) / (cb - ca);
    if (axis == 0) return {value, a.second + t * (b.second - a.second)};
    return {a.first + t * (b.first - a.first), value};
  }
};

}  // namespace

// Sutherland-Hodgman clipping: each of the four edges cuts the result of the edge before. One ring
// goes in and at most one comes out, so a concave shape that the box splits stays a single ring,
// with its parts joined along the edge. A ring outside the box comes back empty.
std::vector<Point> clipRing(const std::vector<Point>& ring, LonLatBox box) {
  std::vector<Point> out = ring;
  for (const ClipEdge& edge : {ClipEdge{0, box.west, true}, ClipEdge{0, box.east, false},
                               ClipEdge{1, box.south, true}, ClipEdge{1, box.north, false}}) {
    if (out.empty()) break;
    std::vector<Point> in = std::move(out);
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
      const Point& current = in[i];
      // For the first point this is the last one, which covers the closing side of the open ring.
      const Point& previous = in[(i + in.size() - 1) % in.size()];
      const bool currentIn = edge.inside(current), previousIn = edge.inside(previous);
      if (currentIn) {
        // On the way in, the crossing must come before the current point to keep the ring in
        // order; on the way out, the crossing alone is added.
        if (!previousIn) out.push_back(edge.cross(previous, current));
        out.push_back(current);
      } else if (previousIn) {
        out.push_back(edge.cross(previous, current));
      }
    }
  }
  return out;
}

// Throws when the file, the named object or a ring's arcs do not fit, rather than returning a
// partial map. The arcs are decoded before any geometry, as rings refer to them by index.
std::vector<OutlineRing> decodeTopoJsonOutlines(const QByteArray& json, const QString& object, LonLatBox clip) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw std::runtime_error("map outlines: the file is no JSON object");
  const QJsonObject topology = doc.object();
  if (topology.value(QStringLiteral("type")).toString() != QLatin1String("Topology"))
    throw std::runtime_error("map outlines: the file is no TopoJSON topology");
  const QJsonObject objects = topology.value(QStringLiteral("objects")).toObject();
  if (!objects.contains(object)) throw std::runtime_error("map outlines: the topology has no object " + object.toStdString());
  const std::vector<std::vector<Point>> arcs = decodeArcs(topology);

  std::vector<OutlineRing> rings;
  const auto addPolygon = [&](const QJsonArray& polygon) {
    // The first ring of a polygon is its outline and becomes "land"; the later ones are holes and
    // become "lake". The outline is added before its holes.
    for (qsizetype r = 0; r < polygon.size(); ++r) {
      std::vector<Point> ring = clipRing(stitchRing(polygon[r].toArray(), arcs), clip);
      // Fewer than three points enclose no area; this is also where rings entirely outside the box
      // drop out.
      if (ring.size() < 3) continue;
      rings.push_back({r == 0 ? QStringLiteral("land") : QStringLiteral("lake"), std::move(ring)});
    }
  };
  const auto addGeometry = [&](const QJsonObject& geometry) {
    const QString type = geometry.value(QStringLiteral("type")).toString();
    const QJsonArray polygons = geometry.value(QStringLiteral("arcs")).toArray();
    if (type == QLatin1String("Polygon")) {
      addPolygon(polygons);
    } else if (type == QLatin1String("MultiPolygon")) {
      for (const QJsonValue& p : polygons) addPolygon(p.toArray());
    } else if (!type.isEmpty() && type != QLatin1String("null")) {
      throw std::runtime_error("map outlines: a geometry of type " + type.toStdString() + " is no polygon");
    }
  };
  const QJsonObject root = objects.value(object).toObject();
  // The named object may be a collection or a single shape. Collections are opened one level deep:
  // one nested inside another would reach the throw above.
  if (root.value(QStringLiteral("type")).toString() == QLatin1String("GeometryCollection")) {
    for (const QJsonValue& g : root.value(QStringLiteral("geometries")).toArray()) addGeometry(g.toObject());
  } else {
    addGeometry(root);
  }
  return rings;
}

// Rounds to four decimals, about 11 metres of latitude, so 35.123456 becomes 35.1235. Neighbouring
// points that are the same after rounding are written once.
QString outlinePointsJson(const std::vector<Point>& points) {
  QString out = QStringLiteral("[");
  QString last;
  for (const auto& [lon, lat] : points) {
    const QString pair = QStringLiteral("[%1,%2]").arg(std::round(lon * 1e4) / 1e4, 0, 'g', 10).arg(
        std::round(lat * 1e4) / 1e4, 0, 'g', 10);
    if (pair == last) continue;
    // last is empty only before the first pair, so it also tells whether a comma is needed.
    if (!last.isEmpty()) out += QLatin1Char(',');
    out += pair;
    last = pair;
  }
  out += QLatin1Char(']');
  return out;
}

// Collects outer rings and gives them all the kind the caller names; holes are not read. Unlike
// the TopoJSON reader it passes over geometry types it does not know. The minimum extent is in
// degrees, like the coordinates.
std::vector<OutlineRing> decodeGeoJsonRings(const QByteArray& json, const QString& kind, LonLatBox clip,
                                            double minExtent) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (doc.isNull() || !doc.isObject()) throw std::runtime_error("waters: the file is no GeoJSON object");
  std::vector<OutlineRing> rings;
  const auto addRing = [&](const QJsonArray& positions) {
    std::vector<Point> ring;
    ring.reserve(static_cast<size_t>(positions.size()));
    for (const QJsonValue& p : positions) {
      const QJsonArray xy = p.toArray();
      if (xy.size() < 2) throw std::runtime_error("waters: a position is no pair");
      ring.emplace_back(xy[0].toDouble(), xy[1].toDouble());
    }
    if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    // Most of the world's rings lie outside the box: skip them before clipping.
    const auto [minLon, maxLon] = std::minmax_element(ring.begin(), ring.end());
    // The bounds start reversed, so the first point replaces both.
    double south = 90, north = -90;
    for (const Point& q : ring) {
      south = std::min(south, q.second);
      north = std::max(north, q.second);
    }
    // The empty test must stay first: for an empty ring minLon and maxLon are end iterators and
    // must not be dereferenced. A ring that just touches the box is not skipped here.
    if (ring.empty() || maxLon->first < clip.west || minLon->first > clip.east || north < clip.south ||
        south > clip.north)
      return;
    ring = clipRing(ring, clip);
    if (ring.size() < 3) return;
    double w = 180, e = -180, s = 90, n = -90;
    for (const Point& q : ring) {
      w = std::min(w, q.first);
      e = std::max(e, q.first);
      s = std::min(s, q.second);
      n = std::max(n, q.second);
    }
    // A ring goes only when it is small in both directions. With a minimum of 0.1, a strip 0.02
    // wide and 0.5 high stays. The size is that of the clipped ring, so a large lake with a tiny
    // corner in the box is dropped.
    if (e - w < minExtent && n - s < minExtent) return;
    rings.push_back({kind, std::move(ring)});
  };
  // A std::function, because the function calls itself for collections and features.
  std::function<void(const QJsonObject&)> addGeometry = [&](const QJsonObject& g) {
    const QString type = g.value(QStringLiteral("type")).toString();
    const QJsonArray coordinates = g.value(QStringLiteral("coordinates")).toArray();
    if (type == QLatin1String("Polygon")) {
      if (!coordinates.isEmpty()) addRing(coordinates[0].toArray());
    } else if (type == QLatin1String("MultiPolygon")) {
      for (const QJsonValue& polygon : coordinates)
        if (!polygon.toArray().isEmpty()) addRing(polygon.toArray()[0].toArray());
    } else if (type == QLatin1String("GeometryCollection")) {
      for (const QJsonValue& child : g.value(QStringLiteral("geometries")).toArray()) addGeometry(child.toObject());
    } else if (type == QLatin1String("FeatureCollection")) {
      // A feature whose geometry is null yields an empty object, whose empty type matches no
      // branch, so it adds nothing.
      for (const QJsonValue& f : g.value(QStringLiteral("features")).toArray())
        addGeometry(f.toObject().value(QStringLiteral("geometry")).toObject());
    } else if (type == QLatin1String("Feature")) {
      addGeometry(g.value(QStringLiteral("geometry")).toObject());
    }
  };
  addGeometry(doc.object());
  return rings;
}

// The folder macro must expand to a string literal, since it is joined to the file name at compile
// time. The same holds for the other two paths.
QString geoMapsLakesFile() { return QStringLiteral(TARVENE_GEO_MAPS "/earth-lakes-1km.geo.json"); }
QString geoMapsRiversFile() { return QStringLiteral(TARVENE_GEO_MAPS "/earth-rivers-1km.geo.json"); }

QString worldAtlasLandFile() { return QStringLiteral(TARVENE_WORLD_ATLAS "/land-50m.json"); }

}  // namespace tarvene::library
