// A turn frame drawn on a plain scaled device (the leaf resampled column by
// column) against the same frame on a device that cannot take that way (a
// rotation of a thousandth of a degree, drawn through the leaf's transform):
// the two pictures agree, at pixel ratio 1 and 2, one page and two, both ways,
// and a frame drawn in a buffer kept over the turn is the same picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "reader/bookpage/book_page_tools.h"

namespace tarvene {
namespace {

// A page with a pattern that shows where each part of it lands.
QPixmap pageTurnTestPage(QSize size, double dpr, QColor colour) {
  QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(QRectF(0, 0, size.width() / 2.0, size.height() / 3.0), colour);
  p.fillRect(QRectF(size.width() * 0.6, size.height() * 0.5, size.width() * 0.3, size.height() * 0.4), Qt::darkBlue);
  for (int y = 20; y < size.height(); y += 40) p.fillRect(QRectF(10, y, size.width() - 20, 6), Qt::black);
  p.end();
  return QPixmap::fromImage(image);
}

QImage pageTurnFrame(const PageTurn& turn, double x, QSize pageSize, bool twoPage, const std::vector<QPixmap>& pages,
                     double dpr, bool general, PageTurnBuffers* buffers = nullptr) {
  const QSize spread(twoPage ? 2 * pageSize.width() : pageSize.width(), pageSize.height());
  QImage image(spread * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::gray);
  QPainter p(&image);
  if (general) p.rotate(0.001);
  paintPageTurn(p, turn, x, pageSize, twoPage, pages, buffers);
  p.end();
  return image;
}

// The mean difference of the colour channels, 0 … 255.
double pageTurnDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
             std::abs(qBlue(pa[x]) - qBlue(pb[x]));
  }
  return sum / (3.0 * a.width() * a.height());
}

TEST(PageTurnPaint, TheResampledLeafMatchesTheLeafsTransform) {
  const QSize pageSize(300, 400);
  for (const double dpr : {1.0, 2.0}) {
    std::vector<QPixmap> pages;
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::magenta), QColor(Qt::cyan)})
      pages.push_back(pageTurnTestPage(pageSize, dpr, colour));
    for (const bool twoPage : {false, true}) {
      PageTurnBuffers buffers;  // kept over the frames of a turn, as the view keeps them
      for (const bool forward : {true, false}) {
        for (const double x : {0.1, 0.3, 0.45, 0.55, 0.8}) {
          SCOPED_TRACE(testing::Message() << "dpr " << dpr << (twoPage ? " two pages" : " one page")
                                          << (forward ? " forward" : " back") << " at " << x);
          PageTurn turn;
          turn.forward = forward;
          const QImage fast = pageTurnFrame(turn, x, pageSize, twoPage, pages, dpr, false);
          const QImage general = pageTurnFrame(turn, x, pageSize, twoPage, pages, dpr, true);
          // Edges differ by a pixel's smoothing; a misplaced or unshaded leaf by far more.
          EXPECT_LT(pageTurnDifference(fast, general), 2.0);
          EXPECT_EQ(pageTurnFrame(turn, x, pageSize, twoPage, pages, dpr, false, &buffers), fast)
              << "a frame drawn in the turn's buffers";
          EXPECT_GT(pageTurnDifference(fast, pageTurnFrame(turn, x > 0.5 ? x - 0.2 : x + 0.2, pageSize, twoPage,
                                                           pages, dpr, true)),
                    2.0)
              << "the comparison tells frames apart";
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvene
