#pragma once
// Bookmark ribbons laid over the edge of a card: BookmarkRibbon in the theme's
// primary colour (the shared block), HomeCardRibbon in the fixed book-ribbon red.
#include <QColor>
#include <QWidget>

class QPainter;

namespace tarvene {

// The V-notched ribbon: (0,0) (w,0) (w,h) (w/2, h − notch·w) (0,h).
struct BookmarkRibbonPainter {
  // A shadow at elevation 1.5, then a left-to-right gradient to the colour 22 % towards black.
  static void paint(QPainter& p, const QSizeF& size, const QColor& color);
};
struct BookRibbonPainter {
  // A shadow at elevation 2, #9B1C1C, and a faint light line at 0.3 w.
  static void paint(QPainter& p, const QSizeF& size);
};

class BookmarkRibbon : public QWidget {
 public:
  BookmarkRibbon(int width, int height, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class HomeCardRibbon : public QWidget {
 public:
  HomeCardRibbon(int width = 16, int height = 40, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvene
