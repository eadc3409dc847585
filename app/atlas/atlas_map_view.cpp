/*
 * Maps longitude and latitude to view pixels and back from a view state of centre, scale and size,
 * and works out from that state what a frame draws and what a tap hits. fitMapToPlaces has to come
 * first: until it sets centre and scale, zoom, pan and gesture updates return without effect and
 * projectLonLat falls back to the default centre at scale 1. For a frame, rankMapPlaces yields
 * indices that mapDots walks backwards and placeMapLabels forwards, so both must get the same
 * places vector that was ranked.
 */
#include "atlas/atlas_map_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvene {

namespace {

double clampScale(double scale) { return std::clamp(scale, kMinMapScale, kMaxMapScale); }

double cosOfLatitude(double lat) { return std::cos(lat * std::numbers::pi / 180.0); }

// Two boxes overlap only when each reaches strictly past the other's near edge.
bool boxesOverlap(const QRectF& a, const QRectF& b) {
  return a.right() > b.left() && b.right() > a.left() && a.bottom() > b.top() && b.bottom() > a.top();
}

// Moves the centre so the point under `at` before a change of scale stays there after it.
// The latitude moves by before − after; the longitude is then solved at the new
// centre's cosine (taking before − after there too would leave the place up to
// a few pixels aside, since the shortening follows the centre's latitude).
void keepPointUnder(MapViewState& view, QPointF at, double newScale) {
  // Has to be read before the scale changes, since unprojectPoint uses the scale held in the view.
  const LonLat before = unprojectPoint(view, at);
  view.scale = newScale;
  const LonLat after = unprojectPoint(view, at);
  const double lat = view.centre->lat + before.lat - after.lat;
  const double lon = before.lon - (at.x() - view.viewSize.width() / 2) / (cosOfLatitude(lat) * newScale);
  view.centre = LonLat{lon, lat};
}

}  // namespace

QPointF projectLonLat(const MapViewState& view, double lon, double lat) {
  const LonLat c = view.centre.value_or(LonLat{kDefaultMapLon, kDefaultMapLat});
  const double s = view.scale.value_or(1.0);
  const double k = cosOfLatitude(c.lat);
  // Pixel y grows downwards while latitude grows northwards, hence the reversed subtraction: at
  // scale 100 in a view 600 high, a place one degree north of the centre lands at y = 300 - 100 =
  // 200.
  return {(lon - c.lon) * s * k + view.viewSize.width() / 2, (c.lat - lat) * s + view.viewSize.height() / 2};
}

LonLat unprojectPoint(const MapViewState& view, QPointF point) {
  const LonLat c = view.centre.value_or(LonLat{kDefaultMapLon, kDefaultMapLat});
  const double s = view.scale.value_or(1.0);
  const double k = cosOfLatitude(c.lat);
  return {c.lon + (point.x() - view.viewSize.width() / 2) / (k * s),
          c.lat - (point.y() - view.viewSize.height() / 2) / s};
}

QTransform mapTransform(const MapViewState& view) {
  if (!view.fitted()) return {};
  const double s = *view.scale;
  const double k = cosOfLatitude(view.centre->lat);
  // The formula of projectLonLat multiplied out, with -s flipping north to the top. The two must
  // change together, or outlines drift away from the dots.
  return QTransform(s * k, 0, 0, -s, view.viewSize.width() / 2 - view.centre->lon * s * k,
                    view.viewSize.height() / 2 + view.centre->lat * s);
}

void fitMapToPlaces(MapViewState& view, QSizeF size, const std::vector<Place>& places,
                    const std::set<int>& highlighted, const std::optional<Place>& focusPlace) {
  view.viewSize = size;
  // Only the centre is tested, so a reset that cleared the scale alone would not bring a new fit.
  if (view.centre) return;
  std::vector<LonLat> targets;
  if (focusPlace) {
    if (focusPlace->located()) targets.push_back({*focusPlace->lon, *focusPlace->lat});
  } else {
    for (const Place& p : places)
      if (highlighted.contains(p.id) && p.located()) targets.push_back({*p.lon, *p.lat});
  }
  const double w = size.width(), h = size.height();
  if (targets.empty()) {
    view.centre = LonLat{kDefaultMapLon, kDefaultMapLat};
    // The smaller ratio makes both spans fit: a 700 by 900 view gives min(100, 150) = 100 pixels
    // per degree.
    view.scale = clampScale(std::min(w / 7, h / 6));
  } else if (targets.size() == 1) {
    view.centre = targets.front();
    // A single place has no extent to frame, so the shorter side spans 2.2 degrees of latitude:
    // 660 pixels give a scale of 300.
    view.scale = clampScale(std::min(w, h) / 2.2);
  } else {
    double minLon = targets[0].lon, maxLon = minLon, minLat = targets[0].lat, maxLat = minLat;
    for (const LonLat& t : targets) {
      minLon = std::min(minLon, t.lon);
      maxLon = std::max(maxLon, t.lon);
      minLat = std::min(minLat, t.lat);
      maxLat = std::max(maxLat, t.lat);
    }
    view.centre = LonLat{(minLon + maxLon) / 2, (minLat + maxLat) / 2};
    // Longitude spans shrink by this cosine before they are compared with the width. At latitude
    // 60, targets 2 degrees apart in longitude and 3 in latitude need 2.2 and 4 degrees with the
    // margins, so a 440 by 600 view takes min(200, 150) = 150. The margins also keep the divisors
    // above zero when targets coincide.
    const double k = cosOfLatitude(view.centre->lat);
    // 1.2 and 1 degrees of margin around the targets.
    view.scale = clampScale(std::min(w / ((maxLon - minLon) * k + 1.2), h / ((maxLat - minLat) + 1)));
  }
}

void zoomMapAt(MapViewState& view, QPointF at, double factor) {
  if (!view.fitted()) return;
  keepPointUnder(view, at, clampScale(*view.scale * factor));
}

void updateMapGesture(MapViewState& view, double totalScale, QPointF focal, QPointF moved) {
  if (!view.fitted()) return;
  // totalScale counts from the start of the gesture, so it multiplies the starting scale. From
  // 100, updates of 1.5 and then 2 give 150 and 200; multiplying the current scale would compound
  // them to 300.
  const double target = clampScale(view.gestureStartScale * totalScale);
  if (std::abs(target - *view.scale) > 0.01) keepPointUnder(view, focal, target);
  panMap(view, moved);
}

void panMap(MapViewState& view, QPointF moved) {
  if (!view.fitted()) return;
  const double s = *view.scale;
  LonLat& c = *view.centre;
  // Uses the latitude from before the move, so it stays ahead of the line that changes it.
  // Dragging right moves the centre west, and dragging down moves it north.
  c.lon -= moved.x() / (cosOfLatitude(c.lat) * s);
  c.lat += moved.y() / s;
}

std::optional<size_t> placeAtPoint(const MapViewState& view, const std::vector<Place>& places,
                                   const std::set<int>& highlighted, QPointF point) {
  std::optional<size_t> best;
  // Starting at the radius with a strict comparison makes a plain dot exactly 18 pixels away a
  // miss. A highlighted dot 23 pixels away counts as 17 and beats a plain one at 17.5.
  double bestDistance = kMapTapRadius;
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    if (!p.located()) continue;
    const QPointF at = projectLonLat(view, *p.lon, *p.lat);
    const double distance =
        std::hypot(at.x() - point.x(), at.y() - point.y()) - (highlighted.contains(p.id) ? kMapHighlightReach : 0);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

std::vector<size_t> rankMapPlaces(const std::vector<Place>& places, const std::set<int>& highlighted) {
  std::vector<size_t> order(places.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so places equal in both respects keep their list order and labels do not swap between
  // frames.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const bool ha = highlighted.contains(places[a].id), hb = highlighted.contains(places[b].id);
    if (ha != hb) return ha;
    return places[a].verseCount > places[b].verseCount;
  });
  return order;
}

std::vector<MapDot> mapDots(const MapViewState& view, const std::vector<Place>& places,
                            const std::set<int>& highlighted, const std::vector<size_t>& ranked) {
  std::vector<MapDot> dots;
  const double s = view.scale.value_or(1.0);
  const QRectF area = QRectF(QPointF(0, 0), view.viewSize).adjusted(-40, -40, 40, 40);
  for (auto it = ranked.rbegin(); it != ranked.rend(); ++it) {
    const Place& p = places[*it];
    if (!p.located()) continue;
    const bool lit = highlighted.contains(p.id);
    if (!lit && p.verseCount * s < 120) continue;
    const QPointF at = projectLonLat(view, *p.lon, *p.lat);
    if (at.x() < area.left() || at.x() >= area.right() || at.y() < area.top() || at.y() >= area.bottom()) continue;
    dots.push_back({*it, at, lit});
  }
  return dots;
}

std::vector<MapLabel> placeMapLabels(const MapViewState& view, const std::vector<Place>& places,
                                     const std::set<int>& highlighted, const std::vector<size_t>& ranked,
                                     const std::function<QSizeF(const Place&, bool highlighted)>& measure) {
  const double s = view.scale.value_or(1.0);
  const double w = view.viewSize.width(), h = view.viewSize.height();
  // A highlighted place spelled alike in both languages gives way to a named one on the same spot.
  std::vector<QPointF> namedHighlighted;
  // Collected before any label is placed, because the named place may rank after the one that must
  // give way to it.
  for (const Place& p : places)
    if (p.located() && highlighted.contains(p.id) && p.nameKo != p.nameEn)
      namedHighlighted.push_back(projectLonLat(view, *p.lon, *p.lat));

  std::vector<MapLabel> labels;
  std::vector<QRectF> occupied;
  for (size_t index : ranked) {
    const Place& p = places[index];
    if (!p.located()) continue;
    const bool lit = highlighted.contains(p.id);
    // Ten times the threshold for a dot: a place with 12 verses shows its dot from scale 10 and
    // can have a label from scale 100.
    if (!lit && (p.verseCount * s < 1200 || p.nameKo == p.nameEn)) continue;
    const QPointF at = projectLonLat(view, *p.lon, *p.lat);
    if (at.x() < 0 || at.x() >= w || at.y() < 0 || at.y() >= h) continue;
    if (lit && p.nameKo == p.nameEn &&
        std::any_of(namedHighlighted.begin(), namedHighlighted.end(),
                    [&](QPointF q) { return std::hypot(q.x() - at.x(), q.y() - at.y()) < 4; }))
      continue;
    const QSizeF size = measure(p, lit);
    const double lw = size.width(), lh = size.height(), x = at.x(), y = at.y();
    const QRectF candidates[] = {QRectF(x + 6, y - lh / 2, lw, lh), QRectF(x - lw / 2, y + 6, lw, lh),
                                 QRectF(x - 6 - lw, y - lh / 2, lw, lh), QRectF(x - lw / 2, y - 6 - lh, lw, lh)};
    std::optional<QRectF> chosen;
    for (const QRectF& c : candidates) {
      if (std::none_of(occupied.begin(), occupied.end(), [&](const QRectF& o) { return boxesOverlap(c, o); })) {
        chosen = c;
        break;
      }
    }
    if (!chosen) {
      if (!lit) continue;
      chosen = candidates[0];
    }
    // The 2 pixel margin goes only into the occupied list, which keeps later labels that far off;
    // the label itself keeps its measured box. A highlighted label forced into place is recorded
    // too, so later ones avoid it.
    occupied.push_back(chosen->adjusted(-2, -2, 2, 2));
    labels.push_back({index, *chosen, lit});
  }
  return labels;
}

FactsAnswer<std::vector<Place>> allLocatedPlaces(FactsModule& module) {
  // Must not exceed the row cap of a single list read in facts_module.cpp, or a capped page would
  // look like the last one and end the loop early.
  constexpr int kPage = 2000;
  FactsAnswer<std::vector<Place>> all;
  for (int offset = 0;; offset += kPage) {
    auto page = searchPlaces(module, {}, true, kPage, offset);
    // A failed page drops the pages already read, so the caller gets either the full list or an
    // error.
    if (page.error) return {{}, page.error};
    const size_t got = page.value.size();
    all.value.insert(all.value.end(), std::make_move_iterator(page.value.begin()),
                     std::make_move_iterator(page.value.end()));
    // A short page is the last. With exactly 4000 places, a third, empty page ends the loop.
    if (got < static_cast<size_t>(kPage)) break;
  }
  return all;
}

}  // namespace tarvene
