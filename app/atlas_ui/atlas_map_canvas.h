#pragma once
// AtlasMapCanvas: the zoomable, pannable map of Bible places every map of the
// program shows (the atlas hub's map tab, the chapter map, the place and event
// pages). It draws only what it is given: the module's outlines and the
// located places, some of them highlighted. Its geometry is atlas_map_view.h;
// this widget turns the buttons, the wheel, drags, taps and pinches into that
// state and paints it.
#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "atlas/atlas_map_view.h"
#include "atlas/facts_module.h"
#include "core/ui/icons.h"

class QToolButton;

namespace tarvene {

// The outlines in degrees, built once per module's shapes and shared by every
// canvas: land (filled, then outlined), lakes (filled), rivers (their banks
// filled and outlined, the courses stroked). Each at a few levels of detail,
// so a zoomed-out frame does not walk every vertex, and each level's shapes
// also in pieces of nearby shapes with their bounds, so a frame draws only
// the pieces in view.
struct AtlasMapOutlines {
  struct Piece {
    QRectF bounds;  // degrees
    QPainterPath path;
  };
  struct Level {
    double minScale = 0;  // used from this scale (px a degree) up
    QPainterPath land, lakes, rivers;
    std::vector<Piece> landPieces, lakePieces, bankPieces, coursePieces;
  };
  std::vector<Level> levels;  // by minScale ascending
  const Level* forScale(double scale) const;
};
std::shared_ptr<const AtlasMapOutlines> buildAtlasMapOutlines(const std::vector<MapShape>& shapes);

// The painter's colours, light and dark.
struct AtlasMapColors {
  QColor sea, water, land, landOutline, dot, litDot, ring, litLabel, label, halo;
};
AtlasMapColors atlasMapColors(bool dark);

class AtlasMapCanvas : public QWidget {
  Q_OBJECT
 public:
  AtlasMapCanvas(std::shared_ptr<const AtlasMapOutlines> outlines, std::vector<Place> places,
                 std::set<int> highlighted, std::optional<Place> focusPlace,
                 std::function<void(const Place&)> onPlaceTap, QWidget* parent = nullptr);

  const MapViewState& view() const { return view_; }
  const std::vector<Place>& places() const { return places_; }
  const AtlasMapOutlines* outlines() const { return outlines_.get(); }
  const std::set<int>& highlighted() const { return highlighted_; }
  // New places or highlights keep the view as it is.
  void setPlaces(std::vector<Place> places, std::set<int> highlighted);
  void setOutlines(std::shared_ptr<const AtlasMapOutlines> outlines);
  // Rounded corners (the place and event pages' map); 0 for none.
  void setCornerRadius(double radius);

  void zoomAt(QPointF at, double factor);
  void resetView();
  // A tap at a point of the view, as a released press that moved no further than a click.
  void tapAt(QPointF at);
  // A drag of the map by (dx, dy) pixels.
  void dragBy(QPointF moved);
  // The frame into any painter of the view's size (the paint event's and the benchmark's).
  void paintMap(QPainter& painter);
  // The labels the last frame drew (tests read where they went).
  const std::vector<MapLabel>& lastLabels() const { return labels_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct LabelImage {
    QImage image;
    QPointF textOffset;  // from the image's corner to the text's box
    QSizeF textSize;
  };
  const LabelImage& labelImage(size_t place, bool lit);
  void fit();
  void placeButtons();
  void styleControls();

  std::shared_ptr<const AtlasMapOutlines> outlines_;
  std::vector<Place> places_;
  std::set<int> highlighted_;
  std::optional<Place> focusPlace_;
  std::function<void(const Place&)> onPlaceTap_;
  MapViewState view_;
  double cornerRadius_ = 0;
  QWidget* controls_ = nullptr;
  std::vector<std::pair<QToolButton*, Symbol>> controlButtons_;  // the symbols are the icon table's literals
  std::vector<size_t> ranked_;
  std::vector<MapLabel> labels_;
  std::map<std::pair<size_t, bool>, LabelImage> labelCache_;
  bool cacheDark_ = false;
  // The press that may become a drag or a tap; a second press soon after makes a double tap.
  std::optional<QPointF> pressAt_;
  QPointF lastMove_;
  bool dragging_ = false;
  QTimer tapTimer_;
  QPointF pendingTap_;
};

}  // namespace tarvene
