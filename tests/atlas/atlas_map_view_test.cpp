// The atlas map's geometry on numbers: projection and its inverse, the first
// view, zoom about a point and its limits, the gesture, the hit test, and
// which dots and labels a frame draws.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "atlas/atlas_map_view.h"

namespace tarvene {
namespace {

Place mapPlace(int id, double lat, double lon, int verses = 10, QString ko = {}, QString en = {}) {
  Place p;
  p.id = id;
  p.lat = lat;
  p.lon = lon;
  p.verseCount = verses;
  p.nameEn = en.isEmpty() ? QStringLiteral("Place %1").arg(id) : en;
  p.nameKo = ko.isEmpty() ? QStringLiteral("곳 %1").arg(id) : ko;
  return p;
}

MapViewState fittedView(double lon, double lat, double scale, QSizeF size = {800, 600}) {
  MapViewState v;
  v.centre = LonLat{lon, lat};
  v.scale = scale;
  v.viewSize = size;
  return v;
}

double k(double lat) { return std::cos(lat * std::numbers::pi / 180); }

TEST(AtlasMapView, ProjectionUsesTheCentreLatitudeAndInvertsExactly) {
  const MapViewState v = fittedView(35, 32, 100);
  EXPECT_EQ(projectLonLat(v, 35, 32), QPointF(400, 300));
  const QPointF p = projectLonLat(v, 36, 30);
  EXPECT_NEAR(p.x(), 400 + 100 * k(32), 1e-9) << "the centre's cosine, not the point's";
  EXPECT_NEAR(p.y(), 500, 1e-9);
  const LonLat back = unprojectPoint(v, p);
  EXPECT_NEAR(back.lon, 36, 1e-12);
  EXPECT_NEAR(back.lat, 30, 1e-12);
  // The painter's transform is the same map.
  const QPointF t = mapTransform(v).map(QPointF(36, 30));
  EXPECT_NEAR(t.x(), p.x(), 1e-9);
  EXPECT_NEAR(t.y(), p.y(), 1e-9);
}

struct FitCase {
  const char* what;
  QSizeF size;
  std::vector<Place> places;
  std::set<int> highlighted;
  std::optional<Place> focus;
  LonLat centre;
  double scale;
};

TEST(AtlasMapView, TheFirstViewFramesItsTargets) {
  const Place hebron = mapPlace(1, 31.5, 35.1), bethlehem = mapPlace(2, 31.7, 35.2), far = mapPlace(3, 33.5, 36.3);
  Place unlocated = mapPlace(4, 0, 0);
  unlocated.lon.reset();
  const double midK = k((31.5 + 33.5) / 2);
  const std::vector<FitCase> cases = {
      {"nothing to frame", {700, 600}, {hebron}, {}, {}, {35.3, 31.9}, 100},
      {"nothing, a tiny view: the lower limit", {20, 20}, {}, {}, {}, {35.3, 31.9}, 8},
      {"one highlighted place", {1000, 440}, {hebron, bethlehem}, {1}, {}, {35.1, 31.5}, 200},
      {"one place, a huge view: the upper limit", {4000, 4000}, {hebron}, {1}, {}, {35.1, 31.5}, 900},
      {"two highlighted places", {800, 600}, {hebron, far, bethlehem}, {1, 3}, {},
       {35.7, 32.5}, std::min(800 / (1.2 * midK + 1.2), 600 / 3.0)},
      {"two at one spot: only the margins", {800, 600}, {hebron, mapPlace(5, 31.5, 35.1)}, {1, 5}, {},
       {35.1, 31.5}, std::min(800 / 1.2, 600.0)},
      {"the focus place wins over the highlighted", {660, 660}, {hebron, far}, {1, 3}, bethlehem, {35.2, 31.7}, 300},
      {"an unlocated focus place: the default view", {700, 600}, {hebron, far}, {1, 3}, unlocated, {35.3, 31.9}, 100},
      {"highlighted ids missing from the places", {700, 600}, {hebron}, {42}, {}, {35.3, 31.9}, 100},
  };
  for (const FitCase& c : cases) {
    MapViewState v;
    fitMapToPlaces(v, c.size, c.places, c.highlighted, c.focus);
    ASSERT_TRUE(v.fitted()) << c.what;
    EXPECT_NEAR(v.centre->lon, c.centre.lon, 1e-9) << c.what;
    EXPECT_NEAR(v.centre->lat, c.centre.lat, 1e-9) << c.what;
    EXPECT_NEAR(*v.scale, c.scale, 1e-9) << c.what;
    EXPECT_EQ(v.viewSize, c.size) << c.what;
  }
}

TEST(AtlasMapView, ResizingKeepsCentreAndScaleAndResetFitsAgain) {
  const std::vector<Place> places{mapPlace(1, 31.5, 35.1)};
  MapViewState v;
  fitMapToPlaces(v, {440, 440}, places, {1}, {});
  zoomMapAt(v, {10, 10}, 1.6);
  const MapViewState zoomed = v;
  fitMapToPlaces(v, {1600, 1000}, places, {1}, {});
  EXPECT_EQ(v.centre, zoomed.centre);
  EXPECT_EQ(v.scale, zoomed.scale);
  EXPECT_EQ(v.viewSize, QSizeF(1600, 1000)) << "the same point now sits in the middle of the bigger view";
  // "처음 보기로": the centre is dropped and the fit runs on the current size.
  v.centre.reset();
  fitMapToPlaces(v, v.viewSize, places, {1}, {});
  EXPECT_NEAR(*v.scale, 1000 / 2.2, 1e-9);
  EXPECT_NEAR(v.centre->lon, 35.1, 1e-12);
}

TEST(AtlasMapView, ZoomKeepsThePointUnderThePointerAndStopsAtTheLimits) {
  MapViewState v = fittedView(35, 32, 100);
  const QPointF pointer(650, 120);
  const LonLat under = unprojectPoint(v, pointer);
  zoomMapAt(v, pointer, 1.6);
  EXPECT_NEAR(*v.scale, 160, 1e-9);
  const QPointF after = projectLonLat(v, under.lon, under.lat);
  EXPECT_NEAR(after.x(), pointer.x(), 1e-6);
  EXPECT_NEAR(after.y(), pointer.y(), 1e-6);

  for (const auto& [scale, factor] : {std::pair{900.0, 1.6}, std::pair{900.0, 1.25}, std::pair{8.0, 0.625}}) {
    MapViewState edge = fittedView(35, 32, scale);
    zoomMapAt(edge, pointer, factor);
    EXPECT_EQ(*edge.scale, scale);
    EXPECT_NEAR(edge.centre->lon, 35, 1e-12) << "no scale change, no shift";
    EXPECT_NEAR(edge.centre->lat, 32, 1e-12);
  }
  MapViewState near = fittedView(35, 32, 800);
  zoomMapAt(near, pointer, 1.6);
  EXPECT_EQ(*near.scale, 900) << "clamped, not refused";
}

TEST(AtlasMapView, TheGestureZoomsAboutItsFocusAndPansWithIt) {
  MapViewState v = fittedView(35, 32, 100);
  v.gestureStartScale = 100;
  // A drag: total scale 1, moved 50 px right and 20 down; the map follows the finger.
  updateMapGesture(v, 1.0, {400, 300}, {50, 20});
  EXPECT_EQ(*v.scale, 100);
  EXPECT_NEAR(v.centre->lon, 35 - 50 / (k(32) * 100), 1e-12);
  EXPECT_NEAR(v.centre->lat, 32 + 0.2, 1e-12);
  // A pinch to twice the start about (600, 300), without movement.
  MapViewState pinch = fittedView(35, 32, 100);
  pinch.gestureStartScale = 100;
  const LonLat under = unprojectPoint(pinch, {600, 300});
  updateMapGesture(pinch, 2.0, {600, 300}, {0, 0});
  EXPECT_EQ(*pinch.scale, 200);
  const QPointF after = projectLonLat(pinch, under.lon, under.lat);
  EXPECT_NEAR(after.x(), 600, 1e-6);
  // A change of 0.01 or less is no zoom.
  MapViewState still = fittedView(35, 32, 100);
  still.gestureStartScale = 100;
  updateMapGesture(still, 1.00005, {700, 100}, {0, 0});
  EXPECT_EQ(*still.scale, 100);
}

TEST(AtlasMapView, TheTapTakesTheNearestPlaceAndHighlightedOnesReachFurther) {
  const MapViewState v = fittedView(35, 32, 100);
  // Places 1 and 2 at the centre, 3 and 4 a little to the right.
  Place silent = mapPlace(5, 32, 35.0, 0);
  const std::vector<Place> places{mapPlace(1, 32, 35), mapPlace(2, 32, 35), mapPlace(3, 32 - 0.2, 35),
                                  mapPlace(4, 32 - 0.4, 35)};
  struct TapCase {
    const char* what;
    std::set<int> highlighted;
    QPointF tap;
    std::optional<size_t> found;
  };
  for (const TapCase& c : std::vector<TapCase>{
           {"on two at one spot: the earlier", {}, {400, 300}, 0},
           {"20 px from a plain place: nothing", {}, {400, 300 + 40 + 20}, std::nullopt},
           {"20 px from a highlighted place (14)", {4}, {400, 300 + 40 + 20}, 3},
           {"nearer plain beats farther highlighted", {4}, {400, 300 + 20 + 5}, 2},
           {"the highlighted one wins 6 px sooner", {4}, {400, 300 + 20 + 12}, 3},
           {"17.9 px away: still taken", {}, {400 + 17.9, 300}, 0},
           {"18 px away: none", {}, {400 + 18, 300}, std::nullopt},
       }) {
    EXPECT_EQ(placeAtPoint(v, places, c.highlighted, c.tap), c.found) << c.what;
  }
  // A place never drawn (no verses) can still be tapped.
  EXPECT_EQ(placeAtPoint(v, {silent}, {}, {401, 300}), 0u);
  EXPECT_TRUE(mapDots(v, {silent}, {}, {0}).empty());
}

TEST(AtlasMapView, DotsComeLeastImportantFirstAndOnlyNearTheView) {
  // On the equator the longitude is not shortened: 10 px a degree both ways.
  const MapViewState v = fittedView(35, 0, 10, {400, 300});
  const std::vector<Place> places{
      mapPlace(1, 0, 35, 12),     // 12 × 10 = 120: drawn
      mapPlace(2, 0, 35.5, 11),   // 110: too few verses at this scale
      mapPlace(3, 0, 35.2, 0),    // highlighted: drawn whatever its count
      mapPlace(4, 0, 58.9, 500),  // x 439: inside the view grown by 40
      mapPlace(5, 0, 59, 500),    // x 440: the grown right edge itself is out
      mapPlace(6, 19, 35, 500),   // y −40: the grown top edge is in
  };
  const std::set<int> lit{3};
  const auto ranked = rankMapPlaces(places, lit);
  EXPECT_EQ(places[ranked[0]].id, 3) << "highlighted first";
  std::vector<int> drawn;
  for (const MapDot& d : mapDots(v, places, lit, ranked)) drawn.push_back(places[d.place].id);
  EXPECT_EQ(drawn, (std::vector<int>{1, 6, 4, 3})) << "least important first, the highlighted one on top";
}

void expectBox(const QRectF& got, const QRectF& want, const char* what) {
  EXPECT_NEAR(got.left(), want.left(), 1e-9) << what;
  EXPECT_NEAR(got.top(), want.top(), 1e-9) << what;
  EXPECT_NEAR(got.width(), want.width(), 1e-9) << what;
  EXPECT_NEAR(got.height(), want.height(), 1e-9) << what;
}

TEST(AtlasMapView, LabelsTakeTheFirstFreeSideAndHighlightedOnesAlwaysShow) {
  const MapViewState v = fittedView(35, 0, 100, {800, 600});  // the centre at (400, 300)
  const auto measure = [](const Place&, bool lit) { return lit ? QSizeF(40, 16) : QSizeF(30, 12); };
  // Three plain places on one spot: right, then left (below would touch the
  // first label's 2 px margin), then no room.
  std::vector<Place> crowd{mapPlace(1, 0, 35, 100), mapPlace(2, 0, 35, 99), mapPlace(3, 0, 35, 98)};
  auto labels = placeMapLabels(v, crowd, {}, rankMapPlaces(crowd, {}), measure);
  ASSERT_EQ(labels.size(), 2u);
  expectBox(labels[0].box, {406, 294, 30, 12}, "right");
  expectBox(labels[1].box, {364, 294, 30, 12}, "left");

  // Below and above: a second place 10 px under the first finds right and
  // left taken but room below; a third 20 px right of the first and 10 above
  // it finds room only above.
  const std::vector<Place> spread{mapPlace(1, 0, 35, 100), mapPlace(2, -0.1, 35, 90), mapPlace(3, 0.1, 35.2, 80)};
  labels = placeMapLabels(v, spread, {}, rankMapPlaces(spread, {}), measure);
  ASSERT_EQ(labels.size(), 3u);
  expectBox(labels[1].box, {385, 316, 30, 12}, "below");
  expectBox(labels[2].box, {405, 272, 30, 12}, "above");

  // Highlighted places come first; one with every side taken still goes right,
  // over the others, while a plain one with no room gets none.
  const std::vector<Place> lit{mapPlace(1, 0, 35, 1), mapPlace(2, 0, 35, 0), mapPlace(3, 0, 35, 0),
                               mapPlace(4, 0, 35, 100)};
  const std::set<int> ids{1, 2, 3};
  labels = placeMapLabels(v, lit, ids, rankMapPlaces(lit, ids), measure);
  ASSERT_EQ(labels.size(), 3u);
  expectBox(labels[0].box, {406, 292, 40, 16}, "first highlighted: right");
  expectBox(labels[1].box, {354, 292, 40, 16}, "second: left");
  expectBox(labels[2].box, {406, 292, 40, 16}, "third: no room, right anyway");
  for (const MapLabel& l : labels) EXPECT_TRUE(l.highlighted);

  // Plain labels need verses × scale ≥ 1200 and a Korean name of their own; none outside the view.
  const std::vector<Place> quiet{mapPlace(1, 0, 35, 11), mapPlace(2, 0, 36, 50, QStringLiteral("Ur"), "Ur"),
                                 mapPlace(3, 8, 35, 50), mapPlace(4, 0, 34, 12)};
  labels = placeMapLabels(v, quiet, {}, rankMapPlaces(quiet, {}), measure);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(quiet[labels[0].place].id, 4);

  // Touching boxes do not overlap: a label starting where the first one's margin ends is free.
  const MapViewState exact = fittedView(35, 0, 64, {800, 600});
  const std::vector<Place> pair{mapPlace(1, 0, 35, 100), mapPlace(2, 0, 35.5, 90)};  // 32 px apart
  labels = placeMapLabels(exact, pair, {}, rankMapPlaces(pair, {}), measure);
  ASSERT_EQ(labels.size(), 2u);
  expectBox(labels[1].box, {438, 294, 30, 12}, "right of its dot, touching the margin");
}

TEST(AtlasMapView, AHighlightedPlaceSpelledAlikeGivesWayToANamedOneOnItsSpot) {
  const MapViewState v = fittedView(35, 32, 100);
  const std::vector<Place> places{mapPlace(1, 32, 35, 5, QStringLiteral("헤브론"), QStringLiteral("Hebron")),
                                  mapPlace(2, 32.02, 35, 5, QStringLiteral("Mamre"), QStringLiteral("Mamre"))};
  const std::set<int> lit{1, 2};
  const auto labels = placeMapLabels(v, places, lit, rankMapPlaces(places, lit),
                                     [](const Place&, bool) { return QSizeF(10, 10); });
  ASSERT_EQ(labels.size(), 1u) << "2 px from a named highlighted dot";
  EXPECT_EQ(places[labels[0].place].id, 1);
}

}  // namespace
}  // namespace tarvene
