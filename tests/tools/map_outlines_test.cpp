// The map outlines from world-atlas's TopoJSON: arcs decoded and stitched,
// holes kept as lakes, rings clipped to the region of the map.
#include <gtest/gtest.h>

#include "module_library/map_outlines.h"

namespace tarvene::library {
namespace {

using Ring = std::vector<std::pair<double, double>>;

// A quantised topology (scale 1, translate 30/30): a square of land from two
// arcs, the second walked backwards, with a square hole made of one arc.
const char* kSquareWithHole = R"({
  "type": "Topology",
  "transform": {"scale": [1, 1], "translate": [30, 30]},
  "objects": {"land": {"type": "GeometryCollection", "geometries": [
    {"type": "MultiPolygon", "arcs": [[[0, -2], [2]]]},
    {"type": "Polygon", "arcs": [[3]]},
    {"type": null}
  ]}},
  "arcs": [
    [[0, 0], [10, 0], [0, 10]],
    [[0, 0], [0, 10], [10, 0]],
    [[2, 2], [0, 2], [2, 0], [0, -2], [-2, 0]],
    [[100, 100], [1, 0], [0, 1], [-1, 0]]
  ]
})";

TEST(MapOutlines, ArcsAreDecodedStitchedAndHolesBecomeLakes) {
  const auto rings = decodeTopoJsonOutlines(kSquareWithHole, QStringLiteral("land"), LonLatBox{0, 0, 180, 180});
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(rings[0].kind, QStringLiteral("land"));
  // Arc 0 (30,30)→(40,30)→(40,40), then arc 1 backwards from (40,40) without repeating it: (30,40), back to the start.
  EXPECT_EQ(rings[0].points, (Ring{{30, 30}, {40, 30}, {40, 40}, {30, 40}}));
  EXPECT_EQ(rings[1].kind, QStringLiteral("lake"));
  EXPECT_EQ(rings[1].points, (Ring{{32, 32}, {32, 34}, {34, 34}, {34, 32}}));
  EXPECT_EQ(rings[2].kind, QStringLiteral("land"));
  EXPECT_EQ(rings[2].points, (Ring{{130, 130}, {131, 130}, {131, 131}, {130, 131}}));
}

TEST(MapOutlines, RingsAreClippedToTheRegionAndThoseOutsideDropped) {
  // The same topology in a box that cuts the land square through the middle
  // and leaves the far square out.
  const auto rings = decodeTopoJsonOutlines(kSquareWithHole, QStringLiteral("land"), LonLatBox{35, 0, 60, 90});
  ASSERT_EQ(rings.size(), 1u) << "the hole (32..34) and the far square lie outside";
  EXPECT_EQ(rings[0].points, (Ring{{35, 30}, {40, 30}, {40, 40}, {35, 40}}));

  // A triangle across a corner keeps the corner itself.
  const Ring clipped = clipRing({{0, 0}, {20, 0}, {0, 20}}, LonLatBox{5, 5, 30, 30});
  const Ring corner{{5, 5}, {15, 5}, {5, 15}};
  ASSERT_EQ(clipped.size(), corner.size());
  for (size_t i = 0; i < corner.size(); ++i) {
    EXPECT_NEAR(clipped[i].first, corner[i].first, 1e-9) << i;
    EXPECT_NEAR(clipped[i].second, corner[i].second, 1e-9) << i;
  }
}

TEST(MapOutlines, MalformedFilesAreRefused) {
  for (const char* bad : {"[]", R"({"type": "FeatureCollection"})",
                          R"({"type": "Topology", "objects": {}, "arcs": []})",
                          R"({"type": "Topology", "objects": {"land": {"type": "Polygon", "arcs": [[5]]}}, "arcs": []})",
                          R"({"type": "Topology", "objects": {"land": {"type": "LineString", "arcs": [0]}},
                              "arcs": [[[0, 0], [1, 1]]]})"}) {
    EXPECT_THROW(decodeTopoJsonOutlines(bad, QStringLiteral("land"), kBibleWorldBox), std::runtime_error) << bad;
  }
}

TEST(MapOutlines, PointsAreStoredToFourDecimalsWithoutRepeats) {
  EXPECT_EQ(outlinePointsJson({{35.123449, 31.5}, {35.12344, 31.50001}, {-0.5, 10}}),
            QStringLiteral("[[35.1234,31.5],[-0.5,10]]"));
  EXPECT_EQ(outlinePointsJson({}), QStringLiteral("[]"));
}

TEST(MapOutlines, WatersOfAGeoJsonFileAreItsOuterRingsInTheRegion) {
  // A lake inside the box (its island left out), one outside, a pond too
  // small to draw, and a river's bank reaching past the box's edge.
  const QByteArray json = R"({"type":"FeatureCollection","features":[
    {"type":"Feature","geometry":{"type":"Polygon","coordinates":[
      [[35.4,31.3],[35.6,31.3],[35.6,31.8],[35.4,31.8],[35.4,31.3]],
      [[35.5,31.5],[35.52,31.5],[35.52,31.52],[35.5,31.5]]]}},
    {"type":"Feature","geometry":{"type":"MultiPolygon","coordinates":[
      [[[100,10],[101,10],[101,11],[100,10]]],
      [[[35.0,32.0],[35.001,32.0],[35.001,32.001],[35.0,32.0]]],
      [[[69,20],[72,20],[72,21],[69,21],[69,20]]]]}}]})";
  const auto rings = decodeGeoJsonRings(json, QStringLiteral("lake"), kBibleWorldBox, 0.02);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].kind, QStringLiteral("lake"));
  EXPECT_EQ(rings[0].points.size(), 4u) << "the closing point is not repeated";
  for (const auto& [lon, lat] : rings[1].points) EXPECT_LE(lon, 70.0) << "clipped at the box";
  EXPECT_TRUE(decodeGeoJsonRings(json, QStringLiteral("river"), LonLatBox{0, 0, 1, 1}, 0).empty());
  EXPECT_THROW(decodeGeoJsonRings("[1, 2]", QStringLiteral("lake"), kBibleWorldBox, 0), std::runtime_error);
}

}  // namespace
}  // namespace tarvene::library
