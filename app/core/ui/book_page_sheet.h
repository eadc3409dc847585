#pragma once
// One page of the book-page view as layers: the paper, the page's text and
// annotation layer, a bookmark ribbon over its top edge and sticky notes
// hanging in its outer margin; and the blank page that stands for a missing
// page of a spread. The painters come from the owner (the reader paints the
// page); the sheet only stacks them and places the notes.
//
// Ribbon and notes reach beyond the page, and a widget cannot draw outside
// itself, so the sheet is larger than its page by overhang(); pageRect() is
// the page inside it and placePage() puts the page where the owner wants it.
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/ui/palette.h"

namespace tarvene {

// #FBF6EA for light, #2B2722 for dark themes.
QColor pagePaperColor(Brightness brightness);

// Paints one layer into a canvas of the page's size.
using PageLayerPainter = std::function<void(QPainter&, const QSizeF&)>;

// The tops of margin notes whose verses start at the given tops (page
// coordinates, in page order): each at its verse's top but at least 50 below
// the note before.
std::vector<double> marginStickyTops(const std::vector<double>& anchorTops);

// A small sticky note turned by −0.05 rad on the left side and +0.05 on the
// right, its text cut to two lines; taps hit the turned box only.
class MarginStickyTile : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kWidth = 70, kHeight = 42, kAngle = 0.05;
  // Room around the box for its turn and its shadow.
  static constexpr int kPadX = 7, kPadY = 8;

  MarginStickyTile(QString text, QColor paper, Brightness brightness, bool leftSide, std::function<void()> onTap,
                   QWidget* parent = nullptr);

  // The note before its turn, in the tile's coordinates.
  QRectF boxRect() const;
  double angle() const { return leftSide_ ? -kAngle : kAngle; }
  // Whether a point of the tile lies on the turned note.
  bool hitsNote(QPointF point) const;
  // The lines shown, the last one elided when the text was cut.
  QStringList shownLines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString text_;
  QColor paper_;
  Brightness brightness_;
  bool leftSide_;
  std::function<void()> onTap_;
  QStringList lines_;
  bool pressed_ = false;
};

class BookPageSheet : public QWidget {
  Q_OBJECT
 public:
  struct MarginNote {
    double anchorTop = 0;  // the top of the verse's first line, in page coordinates
    QString text;
    QColor paper;
  };
  struct Layers {
    QSize pageSize;
    bool twoPage = false;
    bool leftPage = false;
    PageLayerPainter paper;
    PageLayerPainter content;
    bool ribbon = false;
    PageLayerPainter ribbonPainter;  // the book ribbon when empty
    Brightness brightness = Brightness::light;
    std::vector<MarginNote> stickies;           // in page order
    std::function<void(int note)> onStickyTap;  // none: the notes ignore taps
  };
  static constexpr int kRibbonWidth = 14, kRibbonHeight = 90, kRibbonRise = 6;
  static constexpr double kStickyReach = 34;  // beyond the page's outer edge

  explicit BookPageSheet(Layers layers, QWidget* parent = nullptr);

  void setLayers(Layers layers);
  // A new content layer, e.g. for the stroke being drawn; the rest stays.
  void setContentPainter(PageLayerPainter content);
  const Layers& layers() const { return layers_; }

  // Notes hang on the left on the left page of a spread, else on the right.
  bool stickiesOnLeft() const { return layers_.twoPage && layers_.leftPage; }
  QMargins overhang() const;
  QRect pageRect() const;
  // Moves the sheet so that its page's top-left corner is at the point of the parent.
  void placePage(QPoint pageTopLeft);
  // The ribbon's box in page coordinates.
  QRectF ribbonRect() const;
  const std::vector<MarginStickyTile*>& stickyTiles() const { return tiles_; }

  // Paper, content and ribbon of the page alone, for the page turn.
  QImage renderPage(qreal devicePixelRatio) const;
  // A page renderPage drew from these layers, shown instead of painting them
  // until they change (a turn lands on pages it has rendered already); one of
  // another pixel ratio or size is not used.
  void setRenderedPage(QPixmap page);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildTiles();
  void paintPage(QPainter& painter) const;
  void paintRibbon(QPainter& painter) const;

  Layers layers_;
  QPixmap rendered_;
  std::vector<MarginStickyTile*> tiles_;
  std::vector<double> tileTops_;
};

// A missing page of a spread: the paper alone.
class BlankBookPage : public BookPageSheet {
  Q_OBJECT
 public:
  BlankBookPage(QSize pageSize, bool twoPage, bool leftPage, PageLayerPainter paper, QWidget* parent = nullptr);
};

}  // namespace tarvene
