/*
 * Turns a Symbol into tinted pixels. A request goes through symbolPixmap, which looks in
 * QPixmapCache and on a miss has the SVG rendered at device resolution by a renderer kept for the
 * run. Icons made by symbolIcon hold only the symbol and colour and come back to the same path
 * whenever Qt asks them for pixels, so icons and directly painted symbols share one cache. The
 * renderer table has no lock, and pixmaps belong to the GUI thread, so call this from there.
 */
#include "core/ui/icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

namespace tarvene {

namespace {

Q_LOGGING_CATEGORY(lcIcons, "tarvene.icons")

// One parsed renderer per symbol file for the run; the few hundred symbols are small.
QSvgRenderer* rendererFor(const QString& resource) {
  static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
  auto it = renderers.find(resource);
  if (it == renderers.end()) {
    auto renderer = std::make_shared<QSvgRenderer>();
    if (!QFile::exists(resource) || !renderer->load(resource)) {
      qCWarning(lcIcons) << "icon symbol missing from the resources:" << resource;
      // The null is stored as well, so a missing file is looked up and logged once, not at each
      // paint.
      renderer.reset();
    }
    it = renderers.insert(resource, renderer);
  }
  return it->get();
}

QPixmap renderSymbol(Symbol symbol, const QColor& color, int size, qreal dpr) {
  // Size 22 at ratio 1.5 gives 33 device pixels; the lower bound of 1 keeps the pixmap from being
  // null, which a painter could not open.
  const int side = std::max(1, static_cast<int>(std::lround(size * dpr)));
  QPixmap pm(side, side);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QSvgRenderer* renderer = rendererFor(symbolResource(symbol));
  if (!renderer) return pm;
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  renderer->render(&p, QRectF(0, 0, size, size));
  // SourceIn keeps the alpha already drawn and replaces its colour, so the SVG's own colours do
  // not matter.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(QRectF(0, 0, size, size), color);
  return pm;
}

QColor disabledColor(const QColor& color) {
  QColor faded = color;
  faded.setAlphaF(color.alphaF() * 0.4f);
  return faded;
}

// Renders the symbol at whatever size and ratio the icon is asked for, so a
// button at 200 % gets a 48-pixel rendering rather than a scaled 24-pixel one.
class SymbolIconEngine final : public QIconEngine {
 public:
  SymbolIconEngine(Symbol symbol, QColor color) : symbol_(symbol), color_(color) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    paintSymbol(*painter, symbol_, rect, colorFor(mode));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // `size` is in device pixels here: the rendering is made at `scale` so that it has exactly that many.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    const qreal ratio = scale > 0 ? scale : 1.0;
    // A size of 48 at scale 2 gives 24 logical pixels, which symbolPixmap renders as 48 device
    // pixels again.
    const int logical = std::max(1, static_cast<int>(std::lround(std::min(size.width(), size.height()) / ratio)));
    return symbolPixmap(symbol_, colorFor(mode), logical, ratio);
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }
  QIconEngine* clone() const override { return new SymbolIconEngine(symbol_, color_); }
  QString key() const override { return QStringLiteral("tarvene-symbol"); }
  bool isNull() override { return rendererFor(symbolResource(symbol_)) == nullptr; }

 private:
  QColor colorFor(QIcon::Mode mode) const { return mode == QIcon::Disabled ? disabledColor(color_) : color_; }

  Symbol symbol_;
  QColor color_;
};

}  // namespace

QString symbolResource(Symbol symbol) {
  return QStringLiteral(":/symbols/%1%2.svg")
      .arg(QLatin1String(symbol.name), symbol.filled ? QStringLiteral("-fill") : QString());
}

QPixmap symbolPixmap(Symbol symbol, const QColor& color, int size, qreal devicePixelRatio) {
  // The colour goes in with its alpha, so a disabled icon gets an entry apart from the enabled
  // one.
  const QString key = QStringLiteral("sym:%1:%2:%3:%4:%5")
                          .arg(QLatin1String(symbol.name))
                          .arg(symbol.filled ? 1 : 0)
                          .arg(color.rgba(), 0, 16)
                          .arg(size)
                          .arg(devicePixelRatio);
  QPixmap pm;
  if (QPixmapCache::find(key, &pm)) return pm;
  pm = renderSymbol(symbol, color, size, devicePixelRatio);
  QPixmapCache::insert(key, pm);
  return pm;
}

QIcon symbolIcon(Symbol symbol, const QColor& color) { return QIcon(new SymbolIconEngine(symbol, color)); }

void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& color) {
  const int side = static_cast<int>(std::ceil(std::min(rect.width(), rect.height())));
  if (side <= 0) return;
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QPixmap pm = symbolPixmap(symbol, color, side, dpr);
  // Rounding up keeps the side whole for the cache: a 21.5 square gets a 22 pixmap, centred and
  // reaching 0.25 past each edge.
  const QRectF target(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
  painter.drawPixmap(target, pm, QRectF(pm.rect()));
}

// Only the alpha of the caller's icon survives, so a picture with an opaque background becomes a
// solid block.
QPixmap tintedPixmap(const QIcon& icon, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pm = icon.pixmap(QSize(size, size), devicePixelRatio);
  QPainter tint(&pm);
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(pm.rect(), color);
  return pm;
}

}  // namespace tarvene
