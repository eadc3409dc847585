#include "reader/bookpage/book_page_tools.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/l10n/localize.h"
#include "reader/ui/display_settings.h"

namespace tarvene {

const char* bookToolTooltipSource(BookTool tool) {
  switch (tool) {
    case BookTool::hand: return "넘기기 (절을 누르면 절 메뉴)";
    case BookTool::pen: return "손글씨 펜";
    case BookTool::highlight: return "형광펜 (절을 누르거나 끌기)";
    case BookTool::underline: return "밑줄 (절을 누르거나 끌기)";
    case BookTool::bookmark: return "책갈피 (절을 누르기)";
    case BookTool::sticky: return "포스트잇 붙이기 (절을 누르기)";
    case BookTool::eraser: return "손글씨 지우개";
  }
  return "";
}

const char* bookToolName(BookTool tool) {
  switch (tool) {
    case BookTool::hand: return "hand";
    case BookTool::pen: return "pen";
    case BookTool::highlight: return "highlight";
    case BookTool::underline: return "underline";
    case BookTool::bookmark: return "bookmark";
    case BookTool::sticky: return "sticky";
    case BookTool::eraser: return "eraser";
  }
  return "";
}

double steppedFontScale(double current, int delta) {
  int at = 1;
  for (int i = 0; i < kTextScaleStepCount; ++i) {
    if (std::abs(kTextScaleSteps[i] - current) <= 0.01 + 1e-9) {
      at = i;
      break;
    }
  }
  return kTextScaleSteps[std::clamp(at + delta, 0, kTextScaleStepCount - 1)];
}

QString pageCounterText(int pageIndex, int pageCount, bool twoPage) {
  if (!twoPage) return localize("{0} / {1}쪽", {QString::number(pageIndex + 1), QString::number(pageCount)});
  const QString second = pageIndex + 1 < pageCount ? QStringLiteral("–") + QString::number(pageIndex + 2) : QString();
  return localize("{0}{1} / {2}쪽", {QString::number(pageIndex + 1), second, QString::number(pageCount)});
}

bool nextPageInChapter(int pageIndex, int pageCount, bool twoPage) {
  return pageIndex + (twoPage ? 1 : 0) + 1 < pageCount;
}

int clampedPageIndex(int pageIndex, int pageCount, bool twoPage) {
  int i = std::clamp(pageIndex, 0, std::max(0, pageCount - 1));
  if (twoPage) i -= i % 2;
  return i;
}

std::optional<PageTurn> planPageTurn(bool forward, const std::shared_ptr<const ChapterPages>& current, int pageIndex,
                                     bool twoPage, const NeighbourPages& neighbour) {
  if (!current) return std::nullopt;
  const int step = twoPage ? 2 : 1;
  const int n = static_cast<int>(current->pages.size());
  PageTurn turn{forward, current, pageIndex, current, 0};
  if (forward) {
    if (pageIndex + step < n) {
      turn.toIndex = pageIndex + step;
      return turn;
    }
    auto next = neighbour ? neighbour(ChapterStep::next) : nullptr;
    if (!next) return std::nullopt;
    turn.to = std::move(next);
    turn.toIndex = 0;
    return turn;
  }
  if (pageIndex - step >= 0) {
    turn.toIndex = pageIndex - step;
    return turn;
  }
  auto previous = neighbour ? neighbour(ChapterStep::previous) : nullptr;
  if (!previous) return std::nullopt;
  turn.toIndex = lastSpreadIndex(*previous, twoPage);
  turn.to = std::move(previous);
  return turn;
}

std::vector<TurnPageSlot> turnPageSlots(const PageTurn& turn, bool twoPage) {
  const ChapterPages* from = turn.from.get();
  const ChapterPages* to = turn.to.get();
  if (!twoPage) {
    if (turn.forward) return {{to, turn.toIndex, false}, {from, turn.fromIndex, false}};
    return {{from, turn.fromIndex, false}, {to, turn.toIndex, false}};
  }
  if (turn.forward) {
    return {{from, turn.fromIndex, true},
            {to, turn.toIndex + 1, false},
            {from, turn.fromIndex + 1, false},
            {to, turn.toIndex, true}};
  }
  return {{to, turn.toIndex, true},
          {from, turn.fromIndex + 1, false},
          {from, turn.fromIndex, true},
          {to, turn.toIndex + 1, false}};
}

namespace {

// A rotation about the vertical line x = hingeX (page coordinates) seen with
// a perspective: points nearer the viewer grow. `perspective` is the matrix
// entry that divides by 1 + perspective × depth.
QTransform leafTransform(double hingeX, double height, double angle, double perspective) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Around the hinge's middle: x' = x·c / w, y' = y / w with w = 1 − p·s·x.
  const QTransform rotate(c, 0, -perspective * s, 0, 1, 0, 0, 0, 1);
  return QTransform::fromTranslate(-hingeX, -height / 2) * rotate * QTransform::fromTranslate(hingeX, height / 2);
}

// Where the turning leaf is at turn value x: which rendered page it shows,
// its left edge before the turn, the hinge it turns about, its angle and the
// strength of its perspective.
struct TurnLeafPose {
  size_t page = 1;
  double left = 0, hinge = 0, angle = 0, perspective = 0;
  bool overRight = false;  // two pages: the leaf is over the right half
};

TurnLeafPose turnLeafPose(const PageTurn& turn, double x, double w, bool twoPage) {
  TurnLeafPose pose;
  if (!twoPage) {
    const double t = turn.forward ? x : 1 - x;
    pose.angle = 0.98 * (M_PI / 2) * t;
    pose.perspective = 0.0006;
    return pose;
  }
  const bool firstHalf = x < 0.5;
  if (turn.forward) {
    pose.overRight = firstHalf;
    pose.angle = firstHalf ? x * M_PI : -(1 - x) * M_PI;
  } else {
    pose.overRight = !firstHalf;
    pose.angle = firstHalf ? -x * M_PI : (1 - x) * M_PI;
  }
  pose.page = firstHalf ? 2 : 3;
  pose.left = pose.overRight ? w : 0;
  pose.hinge = w;  // the spine, on either side
  pose.perspective = 0.0007;
  return pose;
}

// The box the leaf covers (page coordinates): a vertical line of the page
// stays vertical, and its height grows by 1 / (1 − perspective·sin·x).
QRectF turnLeafBounds(const TurnLeafPose& pose, double w, double h) {
  const double c = std::cos(pose.angle), ps = pose.perspective * std::sin(pose.angle);
  const double x0 = pose.left - pose.hinge, x1 = x0 + w;
  const double X0 = pose.hinge + c * x0 / (1 - ps * x0), X1 = pose.hinge + c * x1 / (1 - ps * x1);
  const double tallest = 1 / std::min(1 - ps * x0, 1 - ps * x1);
  return QRectF(QPointF(std::min(X0, X1), h / 2 - tallest * h / 2), QPointF(std::max(X0, X1), h / 2 + tallest * h / 2));
}

// The device pixels of the widest and tallest leaf of a page: its near edge
// grows by the perspective.
QSize largestLeaf(QSize pageSize, double perspective, double scale) {
  const double largest = 1 / (1 - std::abs(perspective) * pageSize.width());
  return QSize(static_cast<int>(std::ceil(largest * pageSize.width() * scale)) + 2,
               static_cast<int>(std::ceil(largest * pageSize.height() * scale)) + 2);
}

// The pixels of an RGB32 or premultiplied image column after column, copied
// in tiles so that both sides stay in the cache.
// Each column holds its last pixel twice, so that a blend of a row with the
// row below never reads past the column.
void pageColumns(const QImage& image, std::vector<quint32>& out) {
  const int w = image.width(), h = image.height();
  const size_t length = static_cast<size_t>(h) + 1;
  out.resize(static_cast<size_t>(w) * length);
  constexpr int kTile = 32;
  for (int y0 = 0; y0 < h; y0 += kTile) {
    const int y1 = std::min(h, y0 + kTile);
    for (int x0 = 0; x0 < w; x0 += kTile) {
      const int x1 = std::min(w, x0 + kTile);
      for (int y = y0; y < y1; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = x0; x < x1; ++x) out[static_cast<size_t>(x) * length + y] = line[x];
      }
    }
  }
  if (h > 0)
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(x) * length + h] = out[static_cast<size_t>(x) * length + h - 1];
}

void drawPixmap(QPainter& p, QPointF at, const QPixmap& pixmap, QSize pageSize) {
  if (!pixmap.isNull()) p.drawPixmap(QRectF(at, QSizeF(pageSize)), pixmap, QRectF(pixmap.rect()));
}

// The turning leaf: the page at x = left … left + w rotated by `angle` about
// the vertical line x = hingeX with the perspective of leafTransform, then
// darkened by shade(u), the alpha of black over it (u from 0 at the page's
// left edge to 1 at its right). A vertical line of the page stays a vertical
// line, only shorter or longer, so on a device that only scales, the leaf is
// resampled here column by column (the nearest source column, the two
// nearest rows blended) into an image copied pixel for pixel: through the
// projective transform the raster engine fetched every pixel through a
// division and a bilinear blend, most of a frame at pixel ratio 2. A rotated
// or projective device takes the transform itself.
template <typename Shade>
void drawLeaf(QPainter& p, const QPixmap& pixmap, double left, QSize pageSize, double hingeX, double angle,
              double perspective, Shade shade, PageTurnBuffers* buffers) {
  if (pixmap.isNull()) return;
  const double w = pageSize.width(), h = pageSize.height();
  if (angle == 0) {
    // Flat on the page (a turn's first or last frame): the page as it is.
    drawPixmap(p, {left, 0}, pixmap, pageSize);
    const int a = shade(0.0), b = shade(1.0);
    if (a > 0 || b > 0) {
      QLinearGradient gradient(left, 0, left + w, 0);
      gradient.setColorAt(0, QColor(0, 0, 0, a));
      gradient.setColorAt(1, QColor(0, 0, 0, b));
      p.fillRect(QRectF(left, 0, w, h), gradient);
    }
    return;
  }
  const QTransform device = p.deviceTransform();
  const double scale = device.m11();
  QImage source = pixmap.toImage();
  const bool plain = source.format() == QImage::Format_RGB32 ||
                     source.format() == QImage::Format_ARGB32_Premultiplied;
  if (!plain || device.type() > QTransform::TxScale || scale <= 0 || std::abs(device.m22() - scale) > 1e-9) {
    p.save();
    p.setTransform(leafTransform(hingeX, h, angle, perspective), true);
    drawPixmap(p, {left, 0}, pixmap, pageSize);
    QLinearGradient gradient(left, 0, left + w, 0);
    gradient.setColorAt(0, QColor(0, 0, 0, shade(0.0)));
    gradient.setColorAt(1, QColor(0, 0, 0, shade(1.0)));
    p.fillRect(QRectF(left, 0, w, h), gradient);
    p.restore();
    return;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  const double ps = perspective * s;
  // Hinge-relative: X = c·x / (1 − ps·x), and back x = X / (c + ps·X); a
  // column's height is divided by 1 − ps·x about the page's middle.
  const auto toLeaf = [&](double x) { return c * x / (1 - ps * x); };
  const auto toPage = [&](double X) { return X / (c + ps * X); };
  const double x0 = left - hingeX, x1 = left + w - hingeX;
  const double dx = device.dx(), dy = device.dy();
  const int from = static_cast<int>(std::floor((hingeX + toLeaf(x0)) * scale + dx));
  const int to = static_cast<int>(std::ceil((hingeX + toLeaf(x1)) * scale + dx));
  if (to - from < 1) return;
  const double tallest = 1 / std::min(1 - ps * x0, 1 - ps * x1);
  const int top = static_cast<int>(std::floor((h / 2 - tallest * h / 2) * scale + dy));
  const int bottom = static_cast<int>(std::ceil((h / 2 + tallest * h / 2) * scale + dy));
  const int sw = source.width(), sh = source.height();
  const int width = to - from, height = bottom - top;

  // Per column: its source column, where its first row falls in the source
  // and the step from row to row (in 1/65536 of a source row), and the shade.
  struct Column {
    int column = -1;  // outside the page
    qint64 first = 0, step = 0;
    quint32 keep = 256;
  };
  std::vector<Column> columns(static_cast<size_t>(width));
  const double sy = sh / h;
  for (int i = 0; i < width; ++i) {
    const double x = toPage((from + i + 0.5 - dx) / scale - hingeX);
    if (x < x0 || x > x1) continue;
    Column& col = columns[static_cast<size_t>(i)];
    col.column = std::clamp(static_cast<int>((x - x0) * (sw / w)), 0, sw - 1);
    const double factor = 1 - ps * x;
    // Source row of device row r: middle + ((r + 0.5 − dy) / scale − h/2) · factor · sy − 0.5.
    const double at = h / 2 * sy + ((top + 0.5 - dy) / scale - h / 2) * factor * sy - 0.5;
    col.first = static_cast<qint64>(std::llround(at * 65536));
    col.step = static_cast<qint64>(std::llround(factor * sy / scale * 65536));
    col.keep = 256 - static_cast<quint32>(std::clamp(shade(std::clamp((x - x0) / w, 0.0, 1.0)), 0, 255));
  }
  const auto blend = [](quint32 a, quint32 b, quint32 f) {  // a·(256 − f) + b·f, per channel
    const quint32 rb = (((a & 0xff00ff) * (256 - f) + (b & 0xff00ff) * f) >> 8) & 0xff00ff;
    const quint32 ag = (((a >> 8) & 0xff00ff) * (256 - f) + ((b >> 8) & 0xff00ff) * f) & 0xff00ff00;
    return rb | ag;
  };
  const auto darken = [](quint32 a, quint32 keep) {  // black over the pixel, premultiplied
    const quint32 rgb = ((((a & 0xff00ff) * keep) >> 8) & 0xff00ff) | ((((a & 0xff00) * keep) >> 8) & 0xff00);
    const quint32 alpha = 255 - (((255 - (a >> 24)) * keep) >> 8);
    return rgb | (alpha << 24);
  };
  // a·wa + b·wb per colour channel of opaque pixels (wa + wb at most 256), opaque.
  const auto weigh = [](quint32 a, quint32 b, quint32 wa, quint32 wb) {
    const quint32 rb = (((a & 0xff00ff) * wa + (b & 0xff00ff) * wb) >> 8) & 0xff00ff;
    const quint32 g = (((a & 0xff00) * wa + (b & 0xff00) * wb) >> 8) & 0xff00;
    return 0xff000000u | rb | g;
  };
  // RGB32 keeps its unused byte at 0xff, so both formats read as premultiplied;
  // a page without a see-through pixel comes as RGB32.
  const bool opaque = source.format() == QImage::Format_RGB32;
  const qint64 lastRow = qint64(sh - 1) << 16;
  // The page with its columns one after another: a column of the leaf reads
  // one column of the page from top to bottom, which in the page's own rows
  // took a row of memory for each pixel (most of a frame went to waiting for
  // memory). Made once a turn where the caller keeps buffers.
  std::vector<quint32> ownColumns;
  const std::vector<quint32>* byColumn = nullptr;
  if (buffers) byColumn = pageTurnColumns(*buffers, pixmap);
  if (!byColumn) {
    std::vector<quint32>& made = buffers ? buffers->columns.emplace_back(pixmap.cacheKey(), std::vector<quint32>{}).second
                                         : ownColumns;
    pageColumns(source, made);
    byColumn = &made;
  }
  // The rows of a column inside the page (its source within half a row of
  // the page's first and last), and among them those that need no clamping.
  struct ColumnRows {
    int begin, inside, insideEnd, end;
  };
  const auto rowsOf = [&](const Column& col, int rowCount) {
    ColumnRows r{rowCount, rowCount, rowCount, rowCount};
    if (col.column < 0 || col.step <= 0) return r;
    const qint64 low = -32768 - col.first, high = lastRow + 32768 - col.first;
    r.begin = static_cast<int>(std::clamp<qint64>(low <= 0 ? 0 : (low + col.step - 1) / col.step, 0, rowCount));
    r.end = static_cast<int>(std::clamp<qint64>(high < 0 ? 0 : high / col.step + 1, r.begin, rowCount));
    r.inside = static_cast<int>(
        std::clamp<qint64>(col.first >= 0 ? 0 : (-col.first + col.step - 1) / col.step, r.begin, r.end));
    r.insideEnd = static_cast<int>(std::clamp<qint64>(
        lastRow - col.first < 0 ? 0 : (lastRow - col.first) / col.step + 1, r.inside, r.end));
    return r;
  };
  // A pixel of the leaf in a row inside the page.
  const auto pixelAt = [&](const Column& col, const quint32* src, int row, bool unclamped) {
    if (unclamped && opaque) {
      // An opaque page: the shade folds into the weights of the two rows.
      const qint64 at = col.first + col.step * row;
      const auto r0 = static_cast<qsizetype>(at >> 16);
      const auto f = static_cast<quint32>((at >> 8) & 0xff);
      return weigh(src[r0], src[r0 + 1], ((256 - f) * col.keep) >> 8, (f * col.keep) >> 8);
    }
    const qint64 at = std::clamp<qint64>(col.first + col.step * row, 0, lastRow);
    const int r0 = static_cast<int>(at >> 16);
    const auto f = static_cast<quint32>((at >> 8) & 0xff);
    const quint32 pixel = blend(src[r0], src[r0 + 1], f);
    return col.keep >= 256 ? pixel : darken(pixel, col.keep);
  };
  // Straight into the painter's image where nothing stands between: an opaque
  // page is an opaque leaf, so its pixels replace what is under them and the
  // rest stays (no buffer to fill and blend over the window, half of the
  // leaf's memory traffic).
  QImage* target = nullptr;
  QRect writable;
  if (QPaintEngine* engine = p.paintEngine();
      opaque && engine && !p.hasClipping() && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
      p.opacity() >= 1.0 && engine->paintDevice() && engine->paintDevice()->devType() == QInternal::Image) {
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QRegion clip = engine->systemClip();
    if ((image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied) &&
        image->isDetached() && clip.rectCount() <= 1) {
      target = image;
      writable = image->rect();
      if (!clip.isEmpty()) writable &= clip.boundingRect();
    }
  }
  if (target) {
    auto* bits = reinterpret_cast<quint32*>(target->bits());
    const qsizetype stride = target->bytesPerLine() / 4;
    const int firstRow = std::max(0, writable.top() - top), lastRowOut = std::min(height, writable.bottom() + 1 - top);
    for (int i = std::max(0, writable.left() - from); i < std::min(width, writable.right() + 1 - from); ++i) {
      const Column& col = columns[static_cast<size_t>(i)];
      const ColumnRows r = rowsOf(col, height);
      const quint32* src = byColumn->data() + static_cast<qsizetype>(std::max(col.column, 0)) * (sh + 1);
      quint32* out = bits + static_cast<qsizetype>(top) * stride + from + i;
      for (int j = std::max(r.begin, firstRow); j < std::min(r.end, lastRowOut); ++j)
        out[j * stride] = pixelAt(col, src, j, j >= r.inside && j < r.insideEnd);
    }
    return;
  }
  // The leaf is a view of the top-left corner of a buffer the caller keeps for
  // the frames of a turn, sized for the widest and tallest leaf of the page
  // (the near edge grows by the perspective): a fresh image each frame came
  // with fresh, zeroed memory from the kernel.
  std::vector<quint32> own;
  std::vector<quint32>& buffer = buffers ? buffers->leaf : own;
  const QSize most = largestLeaf(pageSize, perspective, scale);
  const auto rowLength = buffers ? qsizetype(most.width()) : qsizetype(width);
  const auto rows = buffers ? qsizetype(most.height()) : qsizetype(height);
  if (width > rowLength || height > rows) return;  // not a leaf of this page
  if (buffer.size() < static_cast<size_t>(rowLength * rows)) buffer.resize(static_cast<size_t>(rowLength * rows));
  QImage leaf(reinterpret_cast<uchar*>(buffer.data()), width, height, rowLength * 4,
              QImage::Format_ARGB32_Premultiplied);
  // Column by column: the rows of one column are written in turn, and the
  // lines they fall on stay in the cache for the columns beside it.
  for (int i = 0; i < width; ++i) {
    const Column& col = columns[static_cast<size_t>(i)];
    quint32* out = buffer.data() + i;
    const ColumnRows r = rowsOf(col, height);
    const quint32* src = byColumn->data() + static_cast<qsizetype>(std::max(col.column, 0)) * (sh + 1);
    int j = 0;
    for (; j < r.begin; ++j) out[j * rowLength] = 0;
    for (; j < r.end; ++j) out[j * rowLength] = pixelAt(col, src, j, j >= r.inside && j < r.insideEnd);
    for (; j < height; ++j) out[j * rowLength] = 0;
  }
  leaf.setDevicePixelRatio(scale);
  p.drawImage(QPointF((from - dx) / scale, (top - dy) / scale), leaf);
}

}  // namespace

const std::vector<quint32>* pageTurnColumns(const PageTurnBuffers& buffers, const QPixmap& page) {
  for (const auto& [key, pixels] : buffers.columns)
    if (key == page.cacheKey()) return &pixels;
  return nullptr;
}

void addPageTurnColumns(PageTurnBuffers& buffers, const QPixmap& page) {
  if (page.isNull() || pageTurnColumns(buffers, page)) return;
  const QImage image = page.toImage();
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) return;
  pageColumns(image, buffers.columns.emplace_back(page.cacheKey(), std::vector<quint32>{}).second);
}

void keepPageTurnColumns(PageTurnBuffers& buffers, const std::vector<QPixmap>& pages) {
  std::erase_if(buffers.columns, [&](const auto& entry) {
    return std::none_of(pages.begin(), pages.end(), [&](const QPixmap& page) { return page.cacheKey() == entry.first; });
  });
}

void paintPageTurn(QPainter& p, const PageTurn& turn, double x, QSize pageSize, bool twoPage,
                   const std::vector<QPixmap>& pages, PageTurnBuffers* buffers) {
  x = std::clamp(x, 0.0, 1.0);
  const double w = pageSize.width(), h = pageSize.height();
  const QRectF page(0, 0, w, h);
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  if (!twoPage) {
    if (pages.size() < 2) return p.restore();
    const double t = turn.forward ? x : 1 - x;
    const double angle = turnLeafPose(turn, x, w, false).angle;
    // Where drawLeaf resamples, the leaf comes nearer as it turns: every
    // column it covers is at least the page's height, so the lower page is
    // drawn only to the right of it (less two device pixels for its edge).
    double cut = 0;
    const QTransform device = p.deviceTransform();
    const QImage::Format leafFormat = pages[1].isNull() ? QImage::Format_Invalid : pages[1].toImage().format();
    if (device.type() <= QTransform::TxScale && device.m11() > 0 && std::abs(device.m22() - device.m11()) <= 1e-9 &&
        (leafFormat == QImage::Format_RGB32 || leafFormat == QImage::Format_ARGB32_Premultiplied)) {
      const double scale = device.m11(), far = std::cos(angle) * w / (1 - 0.0006 * std::sin(angle) * w);
      cut = std::clamp((std::floor(far * scale + device.dx()) - 2 - device.dx()) / scale, 0.0, w);
    }
    const QRectF seen(cut, 0, w - cut, h);
    if (!pages[0].isNull() && seen.width() > 0) {
      const double sx = pages[0].width() / w, sy = pages[0].height() / h;
      p.drawPixmap(seen, pages[0], QRectF(cut * sx, 0, seen.width() * sx, h * sy));
    }
    p.fillRect(seen, QColor(0, 0, 0, static_cast<int>(std::lround(255 * (1 - t) * 0.22))));
    // Darker towards the leaf's free edge.
    const double edge = 255 * 0.35 * std::sin(M_PI * t / 2);
    drawLeaf(p, pages[1], 0, pageSize, 0, angle, 0.0006,
             [edge](double u) { return static_cast<int>(std::lround(edge * u)); }, buffers);
    return p.restore();
  }
  if (pages.size() < 4) return p.restore();
  // Which half the leaf covers, and its hinge and angle.
  const TurnLeafPose pose = turnLeafPose(turn, x, w, true);
  const bool overRight = pose.overRight;
  {
    // As with one page: where drawLeaf resamples, every column of the leaf is
    // at least the page's height, so the page under it is drawn only beyond
    // its far edge (less two device pixels for that edge).
    const QTransform device = p.deviceTransform();
    const QPixmap& leafPage = pages[pose.page];
    const QImage::Format leafFormat = leafPage.isNull() ? QImage::Format_Invalid : leafPage.toImage().format();
    double from = 0, to = w;  // the part of the half under the leaf still seen, from the spine
    if (pose.angle == 0 && !leafPage.isNull()) {
      from = w;  // a flat leaf (the first and last frame) covers its half
    } else if (pose.angle != 0 && device.type() <= QTransform::TxScale && device.m11() > 0 &&
               std::abs(device.m22() - device.m11()) <= 1e-9 &&
               (leafFormat == QImage::Format_RGB32 || leafFormat == QImage::Format_ARGB32_Premultiplied)) {
      const QRectF leaf = turnLeafBounds(pose, w, h);
      const double scale = device.m11();
      const double reach = overRight ? leaf.right() - w : w - leaf.left();
      from = std::clamp((std::floor(reach * scale) - 2) / scale, 0.0, w);
    }
    const QPixmap& under = overRight ? pages[1] : pages[0];
    const QPixmap& other = overRight ? pages[0] : pages[1];
    drawPixmap(p, {overRight ? 0 : w, 0}, other, pageSize);
    if (!under.isNull() && to > from) {
      const double sx = under.width() / w, sy = under.height() / h;
      const QRectF seen = overRight ? QRectF(w + from, 0, to - from, h) : QRectF(w - to, 0, to - from, h);
      const double sourceLeft = overRight ? from : w - to;
      p.drawPixmap(seen, under, QRectF(sourceLeft * sx, 0, (to - from) * sx, h * sy));
    }
  }
  const double sx = std::sin(x * M_PI);
  const int tint = static_cast<int>(std::lround(255 * 0.18 * sx));
  drawLeaf(p, pages[pose.page], pose.left, pageSize, pose.hinge, pose.angle, pose.perspective,
           [tint](double) { return tint; }, buffers);
  // The spine's shadow on the half the leaf covers.
  const double band = 0.5 * sx * w;
  if (band > 0.5) {
    const QRectF shadow = overRight ? QRectF(w, 0, band, h) : QRectF(w - band, 0, band, h);
    QLinearGradient g(w, 0, overRight ? w + band : w - band, 0);
    g.setColorAt(0, QColor(0, 0, 0, static_cast<int>(std::lround(255 * 0.35 * sx))));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    const QTransform device = p.deviceTransform();
    if (device.type() <= QTransform::TxScale && device.m11() > 0) {
      // Every row of the shadow is the same: one row drawn, then stretched
      // down the page (the gradient's fill of the whole band was a few
      // milliseconds of every frame at pixel ratio 2).
      const double scale = device.m11();
      QImage row(std::max(1, static_cast<int>(std::ceil(band * scale))), 1, QImage::Format_ARGB32_Premultiplied);
      row.fill(Qt::transparent);
      {
        QPainter rp(&row);
        QLinearGradient across(overRight ? 0 : row.width(), 0, overRight ? row.width() : 0, 0);
        across.setStops(g.stops());
        rp.fillRect(row.rect(), across);
      }
      p.save();
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      p.drawImage(shadow, row);
      p.restore();
    } else {
      p.fillRect(shadow, g);
    }
  }
  p.restore();
}

QRectF pageTurnChangingRect(const PageTurn& turn, double x, QSize pageSize, bool twoPage) {
  x = std::clamp(x, 0.0, 1.0);
  const double w = pageSize.width(), h = pageSize.height();
  const TurnLeafPose pose = turnLeafPose(turn, x, w, twoPage);
  const QRectF page(twoPage && pose.overRight ? w : 0, 0, w, h);
  // The leaf's edges are smoothed over a pixel beyond its box.
  return page.united(turnLeafBounds(pose, w, h)).adjusted(-2, -2, 2, 2);
}

HandTap handTapAt(double x, double pageWidth, bool twoPage, bool leftPage) {
  const double m = 0.12 * pageWidth;
  if (!twoPage) {
    if (x < m) return HandTap::backward;
    if (x > pageWidth - m) return HandTap::forward;
    return HandTap::verse;
  }
  if (leftPage && x < m) return HandTap::backward;
  if (!leftPage && x > pageWidth - m) return HandTap::forward;
  return HandTap::verse;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF v = b - a;
  const double len2 = QPointF::dotProduct(v, v);
  QPointF nearest = a;
  if (len2 > 0) nearest = a + v * std::clamp(QPointF::dotProduct(p - a, v) / len2, 0.0, 1.0);
  const QPointF d = p - nearest;
  return std::sqrt(QPointF::dotProduct(d, d));
}

std::optional<std::size_t> strokeToErase(const std::vector<InkStroke>& ink, const BookPage& page, QPointF p,
                                         double fs) {
  for (std::size_t s = 0; s < ink.size(); ++s) {
    const auto placed = strokePointsOnPage(ink[s], page, fs);
    if (!placed || placed->empty()) continue;
    const auto& pts = *placed;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const QPointF b = i + 1 < pts.size() ? pts[i + 1] : pts[i];
      if (distanceToSegment(p, pts[i], b) < kEraseReach) return s;
    }
  }
  return std::nullopt;
}

std::optional<InkStroke> inkStrokeFor(const BookPage& page, std::vector<QPointF> points, int book, int chapter,
                                      QColor colour, double fs) {
  if (points.empty()) return std::nullopt;
  const auto anchor = inkAnchorFor(page, points.front());
  if (!anchor) return std::nullopt;
  if (points.size() == 1) points.push_back(points.front() + QPointF(0.5, 0.5));
  colour.setAlpha(255);
  return initInkStroke(book, chapter, anchor->piece.verse, colour.rgba(), 0.12, storedInkPoints(*anchor, points, fs));
}

VerseMarkChange sweepChange(BookTool tool, std::size_t verseCount, HighlightColor highlighter,
                            const VerseMark& firstMark) {
  VerseMarkChange change;
  if (tool == BookTool::highlight) {
    if (verseCount >= 2 || firstMark.highlight != highlighter)
      change.highlight = highlighter;
    else
      change.clearHighlight = true;
  } else {
    change.underline = verseCount >= 2 || !firstMark.underline;
  }
  return change;
}

}  // namespace tarvene
