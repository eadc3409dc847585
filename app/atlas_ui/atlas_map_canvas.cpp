#include "atlas_ui/atlas_map_canvas.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

using LonLatPoint = std::pair<double, double>;

// Douglas–Peucker: the points a ring keeps when nothing nearer than `tolerance`
// (degrees) to the line between its neighbours matters at the scale it is drawn.
void simplifySpan(const std::vector<LonLatPoint>& points, size_t first, size_t last, double tolerance,
                  std::vector<bool>& keep) {
  if (last <= first + 1) return;
  const auto [ax, ay] = points[first];
  const auto [bx, by] = points[last];
  const double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
  double worst = -1;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const auto [px, py] = points[i];
    const double d = length > 0 ? std::abs(dy * px - dx * py + bx * ay - by * ax) / length : std::hypot(px - ax, py - ay);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  if (worst <= tolerance) return;
  keep[at] = true;
  simplifySpan(points, first, at, tolerance, keep);
  simplifySpan(points, at, last, tolerance, keep);
}

QPolygonF simplified(const std::vector<LonLatPoint>& points, double tolerance) {
  QPolygonF out;
  if (tolerance <= 0 || points.size() < 4) {
    for (const auto& [lon, lat] : points) out << QPointF(lon, lat);
    return out;
  }
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  simplifySpan(points, 0, points.size() - 1, tolerance, keep);
  for (size_t i = 0; i < points.size(); ++i)
    if (keep[i]) out << QPointF(points[i].first, points[i].second);
  return out;
}

// Each level serves scales up to four times its own; its tolerance keeps the
// error under half a pixel at the top of that range.
constexpr double kLevelScales[] = {0, 32, 128, 512};
// The side of a level's pieces, in degrees: about a few hundred pixels at the
// level's scales, so a frame walks a few dozen pieces whatever its zoom.
constexpr double kPieceSides[] = {20, 4, 1, 0.25};

// The polygons of one path, put into it at the end with its room reserved
// once: the toolkit reserves room for exactly the new points at each polygon,
// so a path grown polygon by polygon is copied whole at every one of them.
class PathParts {
 public:
  void add(const QPolygonF& polygon, bool closed) {
    parts_.emplace_back(polygon, closed);
    elements_ += polygon.size() + 1;  // a ring's closing line at most
  }
  QPainterPath path(Qt::FillRule rule) const {
    QPainterPath path;
    path.reserve(static_cast<int>(elements_));
    for (const auto& [polygon, closed] : parts_) {
      path.addPolygon(polygon);
      if (closed) path.closeSubpath();
    }
    path.setFillRule(rule);
    return path;
  }

 private:
  std::vector<std::pair<QPolygonF, bool>> parts_;
  qsizetype elements_ = 0;
};

// Shapes gathered into pieces by the cell of a grid that holds their bounds'
// centre; a piece's bounds are the union of its shapes'.
class PieceGrid {
 public:
  explicit PieceGrid(double side) : side_(side) {}
  PathParts& partsFor(const QRectF& bounds) {
    const QPointF c = bounds.center();
    Cell& cell = cells_[{static_cast<int>(std::floor(c.x() / side_)), static_cast<int>(std::floor(c.y() / side_))}];
    cell.bounds = cell.bounds.isNull() ? bounds : cell.bounds.united(bounds);
    return cell.parts;
  }
  std::vector<AtlasMapOutlines::Piece> pieces(Qt::FillRule rule) const {
    std::vector<AtlasMapOutlines::Piece> out;
    out.reserve(cells_.size());
    for (const auto& [key, cell] : cells_) out.push_back({cell.bounds, cell.parts.path(rule)});
    return out;
  }

 private:
  struct Cell {
    QRectF bounds;
    PathParts parts;
  };
  double side_;
  std::map<std::pair<int, int>, Cell> cells_;
};

// Draws the pieces whose bounds meet the view's rectangle (in degrees).
void drawPieces(QPainter& painter, const std::vector<AtlasMapOutlines::Piece>& pieces, const QRectF& seen) {
  for (const AtlasMapOutlines::Piece& piece : pieces)
    if (piece.bounds.intersects(seen)) painter.drawPath(piece.path);
}

}  // namespace

const AtlasMapOutlines::Level* AtlasMapOutlines::forScale(double scale) const {
  const Level* chosen = levels.empty() ? nullptr : &levels.front();
  for (const Level& l : levels)
    if (scale >= l.minScale) chosen = &l;
  return chosen;
}

std::shared_ptr<const AtlasMapOutlines> buildAtlasMapOutlines(const std::vector<MapShape>& shapes) {
  auto outlines = std::make_shared<AtlasMapOutlines>();
  for (size_t i = 0; i < std::size(kLevelScales); ++i) {
    AtlasMapOutlines::Level level;
    level.minScale = kLevelScales[i];
    const double tolerance = i + 1 < std::size(kLevelScales) ? 0.5 / kLevelScales[i + 1] : 0;
    PieceGrid land(kPieceSides[i]), lakes(kPieceSides[i]), banks(kPieceSides[i]), courses(kPieceSides[i]);
    PathParts allLand, allLakes, allRivers;
    for (const MapShape& shape : shapes) {
      if (shape.points.empty()) continue;
      const bool river = shape.kind == QLatin1String("river");
      QPolygonF polygon = simplified(shape.points, tolerance);
      if (!river && polygon.size() < 3) continue;
      // Even a line along a meridian has bounds that a view can meet.
      const QRectF bounds = polygon.boundingRect().adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
      if (shape.kind == QLatin1String("land")) {
        allLand.add(polygon, true);
        land.partsFor(bounds).add(polygon, true);
      } else if (shape.kind == QLatin1String("lake")) {
        // One winding for every lake: a lake given twice (a hole in the land
        // and a lake of its own) stays water where the two overlap.
        double area = 0;
        for (qsizetype k = 0; k < polygon.size(); ++k) {
          const QPointF& a = polygon[k];
          const QPointF& b = polygon[(k + 1) % polygon.size()];
          area += a.x() * b.y() - b.x() * a.y();
        }
        if (area < 0) std::reverse(polygon.begin(), polygon.end());
        allLakes.add(polygon, true);
        lakes.partsFor(bounds).add(polygon, true);
      } else if (river) {
        allRivers.add(polygon, false);  // left open
        // A ring back at its first point is a river's banks, its water
        // filled; any other line is a course, stroked.
        const bool isBanks = shape.points.size() > 3 && shape.points.front() == shape.points.back();
        (isBanks ? banks : courses).partsFor(bounds).add(polygon, false);
      }
      // Other kinds are not drawn.
    }
    level.land = allLand.path(Qt::OddEvenFill);
    level.lakes = allLakes.path(Qt::WindingFill);
    level.rivers = allRivers.path(Qt::OddEvenFill);
    level.landPieces = land.pieces(Qt::OddEvenFill);
    level.lakePieces = lakes.pieces(Qt::WindingFill);
    level.bankPieces = banks.pieces(Qt::WindingFill);
    level.coursePieces = courses.pieces(Qt::OddEvenFill);
    outlines->levels.push_back(std::move(level));
  }
  return outlines;
}

AtlasMapColors atlasMapColors(bool dark) {
  if (dark) {
    return {QColor(0x1B2A36), QColor(0x2C4A60), QColor(0x3A342B), QColor(0x6B5E4A), QColor(0xAEAEB2),
            QColor(0xC0392B), QColor(Qt::white), QColor(0xFF9E8F), QColor(255, 255, 255, 179), QColor(Qt::black)};
  }
  return {QColor(0xCFE3EE), QColor(0x8DBBD8), QColor(0xF1E7D0), QColor(0xB9A57E), QColor(0x6E6E73),
          QColor(0xC0392B), QColor(Qt::white), QColor(0xB03024), QColor(0x1D1D1F), QColor(Qt::white)};
}

AtlasMapCanvas::AtlasMapCanvas(std::shared_ptr<const AtlasMapOutlines> outlines, std::vector<Place> places,
                               std::set<int> highlighted, std::optional<Place> focusPlace,
                               std::function<void(const Place&)> onPlaceTap, QWidget* parent)
    : QWidget(parent),
      outlines_(std::move(outlines)),
      places_(std::move(places)),
      highlighted_(std::move(highlighted)),
      focusPlace_(std::move(focusPlace)),
      onPlaceTap_(std::move(onPlaceTap)) {
  setObjectName(QStringLiteral("atlas-map"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(120, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_AcceptTouchEvents, false);
  ranked_ = rankMapPlaces(places_, highlighted_);

  tapTimer_.setSingleShot(true);
  tapTimer_.setInterval(QApplication::doubleClickInterval());
  connect(&tapTimer_, &QTimer::timeout, this, guarded([this] { tapAt(pendingTap_); }));

  // The three buttons, in a small raised card at the bottom right.
  controls_ = new QFrame(this);
  controls_->setObjectName(QStringLiteral("atlas-map-controls"));
  controls_->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(controls_);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(0);
  const auto button = [&](const char* name, const char* tip, Symbol symbol, std::function<void()> run) {
    auto* b = new QToolButton(controls_);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(localize(tip));
    b->setAccessibleName(localize(tip));
    b->setAutoRaise(true);
    controlButtons_.emplace_back(b, symbol);
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QToolButton::clicked, this, guarded(std::move(run)));
    column->addWidget(b);
  };
  button("atlas-map-zoom-in", "확대", symbolOf(IconKind::plus), [this] { zoomAt(rect().center(), 1.6); });
  button("atlas-map-zoom-out", "축소", symbolOf(IconKind::minus), [this] { zoomAt(rect().center(), 0.625); });
  button("atlas-map-reset", "처음 보기로", Symbol{"explore"}, [this] { resetView(); });
  styleControls();
  controls_->adjustSize();
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, guarded([this] {
    labelCache_.clear();
    styleControls();
    update();
  }));
}

void AtlasMapCanvas::styleControls() {
  const AppTheme& theme = currentTheme();
  controls_->setStyleSheet(QStringLiteral("#atlas-map-controls{background:%1;border-radius:10px;border:1px solid %2;}")
                               .arg(cssRgba(cardSurfaceColor(theme)), cssRgba(theme.scheme.outlineVariant)));
  for (const auto& [button, symbol] : controlButtons_) button->setIcon(symbolIcon(symbol, theme.scheme.onSurface));
}

void AtlasMapCanvas::setPlaces(std::vector<Place> places, std::set<int> highlighted) {
  places_ = std::move(places);
  highlighted_ = std::move(highlighted);
  ranked_ = rankMapPlaces(places_, highlighted_);
  labelCache_.clear();
  update();
}

void AtlasMapCanvas::setOutlines(std::shared_ptr<const AtlasMapOutlines> outlines) {
  outlines_ = std::move(outlines);
  update();
}

void AtlasMapCanvas::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  setAttribute(Qt::WA_OpaquePaintEvent, radius <= 0);
  update();
}

void AtlasMapCanvas::fit() { fitMapToPlaces(view_, QSizeF(size()), places_, highlighted_, focusPlace_); }

void AtlasMapCanvas::placeButtons() {
  controls_->move(width() - controls_->width() - 8, height() - controls_->height() - 8);
}

void AtlasMapCanvas::zoomAt(QPointF at, double factor) {
  if (!view_.fitted()) fit();
  zoomMapAt(view_, at, factor);
  update();
}

void AtlasMapCanvas::resetView() {
  view_.centre.reset();
  view_.scale.reset();
  fit();
  update();
}

void AtlasMapCanvas::tapAt(QPointF at) {
  if (!view_.fitted()) fit();
  const auto found = placeAtPoint(view_, places_, highlighted_, at);
  if (found && onPlaceTap_) onPlaceTap_(places_[*found]);
}

void AtlasMapCanvas::dragBy(QPointF moved) {
  if (!view_.fitted()) fit();
  view_.gestureStartScale = *view_.scale;
  updateMapGesture(view_, 1.0, QPointF(), moved);
  update();
}

void AtlasMapCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The first fit waits for the first frame (or input): a page's hidden widgets
  // are resized to stand-in sizes before their layout gives them their own.
  if (view_.fitted()) fit();
  placeButtons();
}

void AtlasMapCanvas::wheelEvent(QWheelEvent* event) {
  // Scrolling down (or sideways) zooms out, up zooms in.
  zoomAt(event->position(), event->angleDelta().y() > 0 ? 1.25 : 0.8);
  event->accept();
}

void AtlasMapCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (!view_.fitted()) fit();
  pressAt_ = event->position();
  lastMove_ = event->position();
  dragging_ = false;
  view_.gestureStartScale = *view_.scale;
}

void AtlasMapCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPointF at = event->position();
  if (!dragging_ && (at - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
  dragging_ = true;
  tapTimer_.stop();
  updateMapGesture(view_, 1.0, at, at - lastMove_);
  lastMove_ = at;
  update();
}

void AtlasMapCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressAt_) return QWidget::mouseReleaseEvent(event);
  const bool wasDrag = dragging_;
  pressAt_.reset();
  dragging_ = false;
  if (wasDrag) return;
  // A tap waits out the double-click time: a second press makes it a zoom instead.
  pendingTap_ = event->position();
  tapTimer_.start();
}

void AtlasMapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  tapTimer_.stop();
  pressAt_.reset();
  zoomAt(event->position(), 2.0);
}

bool AtlasMapCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      zoomAt(mapFromGlobal(gesture->globalPosition()), 1.0 + gesture->value());
      return true;
    }
  }
  return QWidget::event(event);
}

const AtlasMapCanvas::LabelImage& AtlasMapCanvas::labelImage(size_t place, bool lit) {
  const bool dark = currentTheme().isDark();
  if (dark != cacheDark_) {
    labelCache_.clear();
    cacheDark_ = dark;
  }
  auto it = labelCache_.find({place, lit});
  if (it != labelCache_.end()) return it->second;
  const AtlasMapColors colors = atlasMapColors(dark);
  QFont font = currentTheme().text.labelSmall.font();
  font.setPixelSize(lit ? 13 : 11);
  font.setWeight(lit ? QFont::Bold : QFont::Medium);
  const QString text = places_[place].nameKo;
  const QFontMetricsF metrics(font);
  const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
  // The halo (a soft shadow of radius 3 in the theme's halo colour) is drawn
  // once into the label's image: rings of the text around it, fading out.
  constexpr int kHalo = 3;
  const qreal dpr = devicePixelRatioF();
  LabelImage label;
  label.textOffset = QPointF(kHalo, kHalo);
  label.textSize = textSize;
  const QSize pixels(static_cast<int>(std::ceil((textSize.width() + 2 * kHalo) * dpr)),
                     static_cast<int>(std::ceil((textSize.height() + 2 * kHalo) * dpr)));
  label.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  label.image.setDevicePixelRatio(dpr);
  label.image.fill(Qt::transparent);
  {
    QPainter p(&label.image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    const QPointF base(kHalo, kHalo + metrics.ascent());
    for (int r = kHalo; r >= 1; --r) {
      QColor halo = colors.halo;
      halo.setAlphaF(0.22 + 0.18 * (kHalo - r));
      p.setPen(halo);
      for (int dx = -r; dx <= r; dx += r)
        for (int dy = -r; dy <= r; dy += r)
          if (dx || dy) p.drawText(base + QPointF(dx * 0.7, dy * 0.7), text);
    }
    p.setPen(lit ? colors.litLabel : colors.label);
    p.drawText(base, text);
  }
  return labelCache_.emplace(std::make_pair(place, lit), std::move(label)).first->second;
}

void AtlasMapCanvas::paintMap(QPainter& painter) {
  if (!view_.fitted()) fit();
  const AtlasMapColors colors = atlasMapColors(currentTheme().isDark());
  const QRectF area(QPointF(0, 0), QSizeF(size()));
  painter.save();
  if (cornerRadius_ > 0) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(area, cornerRadius_, cornerRadius_);
    painter.setClipPath(clip);
  }
  painter.fillRect(area, colors.sea);
  const double scale = *view_.scale;

  // Outlines are kept in degrees; the projection is one affine transform.
  if (const AtlasMapOutlines::Level* level = outlines_ ? outlines_->forScale(scale) : nullptr) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform projection = mapTransform(view_);
    // What the view shows, in degrees, with room for the strokes' width.
    const double margin = 5.0 / scale;  // 3 px, over the shortened longitudes too
    const QRectF seen = projection.inverted().mapRect(area).adjusted(-margin, -margin, margin, margin);
    painter.setTransform(projection, true);
    QPen outline(colors.landOutline, 0.8);
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.setBrush(colors.land);
    drawPieces(painter, level->landPieces, seen);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.water);
    drawPieces(painter, level->lakePieces, seen);
    // A river's banks are filled and outlined, so that a river narrower than
    // a pixel still shows as a line; a course is only stroked.
    QPen river(colors.water, scale > 60 ? 1.6 : 1.0);
    river.setCosmetic(true);
    painter.setPen(river);
    drawPieces(painter, level->bankPieces, seen);
    painter.setBrush(Qt::NoBrush);
    drawPieces(painter, level->coursePieces, seen);
    painter.restore();
  }

  painter.setRenderHint(QPainter::Antialiasing);
  for (const MapDot& dot : mapDots(view_, places_, highlighted_, ranked_)) {
    if (dot.highlighted) {
      painter.setPen(QPen(colors.ring, 1.2));
      painter.setBrush(colors.litDot);
      painter.drawEllipse(dot.at, 5, 5);
    } else {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colors.dot);
      painter.drawEllipse(dot.at, 2.5, 2.5);
    }
  }
  labels_ = placeMapLabels(view_, places_, highlighted_, ranked_, [this](const Place& p, bool lit) {
    return labelImage(static_cast<size_t>(&p - places_.data()), lit).textSize;
  });
  // Placed most important first, painted most important last: a highlighted
  // label that had to overlap others stays readable on top of them.
  for (auto it = labels_.rbegin(); it != labels_.rend(); ++it) {
    const LabelImage& image = labelImage(it->place, it->highlighted);
    painter.drawImage(it->box.topLeft() - image.textOffset, image.image);
  }
  painter.restore();
}

void AtlasMapCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintMap(painter);
}

}  // namespace tarvene
