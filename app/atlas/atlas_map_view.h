#pragma once
// The atlas map's geometry, apart from any widget: the equirectangular
// projection between (longitude, latitude) and view pixels, the first view
// that frames the places of interest, zoom about a point, the drag and pinch
// gesture, the hit test, and which dots and labels a frame draws. The canvas
// (atlas_ui) paints what these answer; tests check them on numbers.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "atlas/facts_module.h"

namespace tarvene {

inline constexpr double kMinMapScale = 8;
inline constexpr double kMaxMapScale = 900;
// The view with nothing to frame: 35.3° E, 31.9° N.
inline constexpr double kDefaultMapLon = 35.3;
inline constexpr double kDefaultMapLat = 31.9;
// A tap within this many pixels of a dot takes it; a highlighted dot reaches 6 further.
inline constexpr double kMapTapRadius = 18;
inline constexpr double kMapHighlightReach = 6;

struct LonLat {
  double lon = 0;
  double lat = 0;
  bool operator==(const LonLat&) const = default;
};

// One canvas's state. Centre and scale stay absent until the first fit (and
// again after a reset); the scale, in view pixels per degree of latitude, is
// kept within kMinMapScale..kMaxMapScale.
struct MapViewState {
  std::optional<LonLat> centre;
  std::optional<double> scale;
  QSizeF viewSize{0, 0};
  double gestureStartScale = 1.0;
  bool fitted() const { return centre && scale; }
};

// The longitude is shortened by the cosine of the centre's latitude (never the
// point's own), so the projection is one affine map for the whole frame.
QPointF projectLonLat(const MapViewState& view, double lon, double lat);
LonLat unprojectPoint(const MapViewState& view, QPointF point);
// The projection as a transform from (lon, lat) to view pixels, for painting
// outlines kept in degrees; identity before the first fit.
QTransform mapTransform(const MapViewState& view);

// Records the size; computes centre and scale only while the centre is absent
// (a resize keeps both). Targets: the focus place alone when one is given (none
// when it is not located), else the highlighted places in list order.
void fitMapToPlaces(MapViewState& view, QSizeF size, const std::vector<Place>& places,
                    const std::set<int>& highlighted, const std::optional<Place>& focusPlace);
// Keeps the point under `at` where it is while the scale changes by `factor` (clamped).
void zoomMapAt(MapViewState& view, QPointF at, double factor);
// The running drag or pinch: `totalScale` since its start (gestureStartScale),
// the focal point and its movement since the last update.
void updateMapGesture(MapViewState& view, double totalScale, QPointF focal, QPointF moved);
// Moves the map with the pointer by (dx, dy) pixels.
void panMap(MapViewState& view, QPointF moved);

// The nearest place to the point, highlighted ones counted 6 px nearer,
// within 18 px; ties keep the earlier place. Every place counts, drawn or not.
std::optional<size_t> placeAtPoint(const MapViewState& view, const std::vector<Place>& places,
                                   const std::set<int>& highlighted, QPointF point);

// The places by importance: highlighted first, then by verse count (most first).
std::vector<size_t> rankMapPlaces(const std::vector<Place>& places, const std::set<int>& highlighted);

struct MapDot {
  size_t place = 0;
  QPointF at;
  bool highlighted = false;
};
// The dots of a frame in drawing order (least important first, so the most
// important land on top): within 40 px of the view, and a plain place only
// once its verse count times the scale reaches 120.
std::vector<MapDot> mapDots(const MapViewState& view, const std::vector<Place>& places,
                            const std::set<int>& highlighted, const std::vector<size_t>& ranked);

struct MapLabel {
  size_t place = 0;
  QRectF box;  // where the text's top-left corner goes, and its size
  bool highlighted = false;
};
// The labels of a frame: the most important first, each in the first of the
// four places beside its dot (right, below, left, above) that no label before
// it takes; a plain place with no room gets none, a highlighted one goes right
// anyway. `measure` gives a label's size (highlighted labels are bigger).
std::vector<MapLabel> placeMapLabels(const MapViewState& view, const std::vector<Place>& places,
                                     const std::set<int>& highlighted, const std::vector<size_t>& ranked,
                                     const std::function<QSizeF(const Place&, bool highlighted)>& measure);

// Every located place of the module, paged through in searchPlaces order
// (a map is not cut off at any one page).
FactsAnswer<std::vector<Place>> allLocatedPlaces(FactsModule& module);

}  // namespace tarvene
