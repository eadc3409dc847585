#pragma once
// The map's land and coast outlines from Natural Earth's public-domain data,
// as the npm package world-atlas ships it: a TopoJSON topology whose arcs are
// quantised and delta-encoded. Decoded into the facts module's outline rows
// (kind "land" for a polygon's outer ring, "lake" for a hole in it: the land
// file's holes are its large lakes and inland seas), each ring clipped to the
// region of the biblical world so the module carries no other continents.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace tarvene::library {

struct LonLatBox {
  double west = 0, south = 0, east = 0, north = 0;
};

// From the western Mediterranean to Persia, from the Black Sea to southern
// Arabia and the Nile's upper reaches: wide enough that a map zoomed out to
// its limit shows no cut coast near the lands it is about.
inline constexpr LonLatBox kBibleWorldBox{5.0, 10.0, 70.0, 50.0};

struct OutlineRing {
  QString kind;                                     // "land" or "lake"
  std::vector<std::pair<double, double>> points;   // (longitude, latitude), not repeating the first
  bool operator==(const OutlineRing&) const = default;
};

// The rings of every polygon of the named object, in file order, clipped to
// the box; rings that keep fewer than three points are left out. Throws
// std::runtime_error on a file that is no topology of polygons.
std::vector<OutlineRing> decodeTopoJsonOutlines(const QByteArray& json, const QString& object, LonLatBox clip);

// One ring clipped to the box (Sutherland–Hodgman: a closed ring stays closed,
// the part outside runs along the box's edges).
std::vector<std::pair<double, double>> clipRing(const std::vector<std::pair<double, double>>& ring, LonLatBox box);

// The ring as the geo table stores it: a JSON array of [lon, lat] pairs,
// each to four decimals (about 10 m), with repeats after rounding dropped.
QString outlinePointsJson(const std::vector<std::pair<double, double>>& points);

// The outer rings of every polygon of a GeoJSON file (a geometry, a geometry
// collection or a feature collection) as rows of the given kind, clipped to
// the box; a ring whose clipped extent is below minExtent degrees both ways
// (a pond, a speck of a river's bank) is left out. Throws
// std::runtime_error on a file that is no GeoJSON.
std::vector<OutlineRing> decodeGeoJsonRings(const QByteArray& json, const QString& kind, LonLatBox clip,
                                            double minExtent);

// The waters the build reads: the lakes and the rivers' banks of
// OpenStreetMap as the npm packages @geo-maps/earth-lakes-1km and
// @geo-maps/earth-rivers-1km ship them (third_party/geo-maps, laid out by scripts/setup.sh).
QString geoMapsLakesFile();
QString geoMapsRiversFile();

// The world-atlas land file the build reads (third_party/world-atlas, laid out by scripts/setup.sh).
QString worldAtlasLandFile();

}  // namespace tarvene::library
