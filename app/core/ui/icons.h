#pragma once
// A few line icons drawn with QPainter, so the shared blocks need no image files.
// Screens with their own icons pass a QIcon instead.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <functional>

class QPainter;

namespace tarvene {

// A transparent square pixmap of `size` logical pixels, painted antialiased in
// a 24 × 24 grid: the canvas every drawn icon set of the program shares.
QPixmap paintIconGrid(int size, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw);

enum class IconKind { close, chevronRight, chevronLeft, chevronDown, book, home, search, note, bookmark, check,
                      menu, alert, folder, refresh, plus, settings, tag };

QPixmap iconPixmap(IconKind kind, const QColor& color, int size, qreal devicePixelRatio = 2.0);
QIcon themedIcon(IconKind kind, const QColor& color, int size = 22);
// A caller's icon recoloured through its alpha (one-colour glyphs).
QPixmap tintedPixmap(const QIcon& icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);

}  // namespace tarvene
