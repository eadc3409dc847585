// The book-page painters drawn into images, the page panel's layers, and
// screenshots of a spread on the bundled King James Version.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <thread>

#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "kjv_fixture.h"
#include "reader/bookpage/book_page_painters.h"
#include "reader/bookpage/book_page_panel.h"
#include "reader/bookpage/chapter_pages.h"
#include "reader/data/navigation.h"
#include "support/test_support.h"

namespace tarvene::test {
namespace {

// ---- Ink ---------------------------------------------------------------------

TEST(InkStrokePath, CurvesThroughTheMidpointsAndEndsStraight) {
  const std::vector<QPointF> points{{0, 0}, {10, 0}, {20, 10}, {30, 10}};
  const QPainterPath path = inkStrokePath(points);
  // moveTo, two quadratic curves (stored as cubics: three elements each), lineTo.
  ASSERT_EQ(path.elementCount(), 1 + 3 + 3 + 1);
  EXPECT_TRUE(path.elementAt(0).isMoveTo());
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 0));
  const auto quadControl = [](QPointF from, QPointF control) { return from + 2.0 / 3.0 * (control - from); };
  EXPECT_TRUE(path.elementAt(1).isCurveTo());
  EXPECT_EQ(QPointF(path.elementAt(1)), quadControl({0, 0}, {10, 0}));
  EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(15, 5));  // the midpoint of p1 and p2
  EXPECT_EQ(QPointF(path.elementAt(4)), quadControl({15, 5}, {20, 10}));
  EXPECT_EQ(QPointF(path.elementAt(6)), QPointF(25, 10));
  EXPECT_TRUE(path.elementAt(7).isLineTo());
  EXPECT_EQ(QPointF(path.elementAt(7)), QPointF(30, 10));

  const QPainterPath two = inkStrokePath({{1, 1}, {9, 5}});
  ASSERT_EQ(two.elementCount(), 2);
  EXPECT_TRUE(two.elementAt(1).isLineTo());
  EXPECT_TRUE(inkStrokePath({}).isEmpty());
}

QImage blank(int w = 60, int h = 60) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

int opaqueCount(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
  return n;
}

TEST(DrawInkStroke, DotsLinesAndMarkers) {
  {
    // One point: a dot of diameter max(width, 1.2); here 10.
    QImage image = blank();
    QPainter p(&image);
    drawInkStroke(p, {{30, 30}}, QColor(0, 0, 255), false, 10);
    p.end();
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 255);
    EXPECT_EQ(qAlpha(image.pixel(30, 37)), 0);
    EXPECT_NEAR(opaqueCount(image), 3.14159 * 25, 16);
  }
  {
    // Too thin a width still draws 1.2 px.
    QImage image = blank();
    QPainter p(&image);
    drawInkStroke(p, {{5, 30}, {55, 30}}, QColor(0, 0, 255), false, 0.1);
    p.end();
    EXPECT_GT(opaqueCount(image), 50);
  }
  {
    // A marker is 35 % of its colour whatever the stored alpha.
    for (const int alpha : {255, 0x40}) {
      QImage image = blank();
      QPainter p(&image);
      drawInkStroke(p, {{5, 30}, {30, 30}, {55, 30}}, QColor(255, 0, 0, alpha), true, 8);
      p.end();
      EXPECT_NEAR(qAlpha(image.pixel(30, 30)), 0.35 * 255, 2) << alpha;
    }
  }
  QImage image = blank();
  QPainter p(&image);
  drawInkStroke(p, {}, Qt::red, false, 5);
  p.end();
  EXPECT_EQ(opaqueCount(image), 0);
}

// ---- Verse looks -------------------------------------------------------------

TEST(PieceLook, SweepsOverrideTheMarks) {
  const PagePiece start{5, 0, 10, true, false, {}};
  const PagePiece continuation{5, 11, 20, false, true, {}};
  VerseMark mark;
  mark.verse = 5;
  mark.highlight = HighlightColor::green;
  mark.bookmark = true;
  EXPECT_EQ(pieceLook(start, &mark, false, std::nullopt).highlight, HighlightColor::green);
  // The highlighter's sweep shows its colour instead.
  EXPECT_EQ(pieceLook(start, &mark, true, HighlightColor::pink).highlight, HighlightColor::pink);
  // The underline tool's sweep underlines a verse whose mark has none.
  EXPECT_FALSE(pieceLook(start, &mark, false, std::nullopt).underline);
  EXPECT_TRUE(pieceLook(start, &mark, true, std::nullopt).underline);
  EXPECT_TRUE(pieceLook(start, nullptr, true, std::nullopt).underline);
  EXPECT_FALSE(pieceLook(start, nullptr, false, std::nullopt).highlight);
  // The bookmarked number only where the verse starts.
  EXPECT_TRUE(pieceLook(start, &mark, false, std::nullopt).bookmarkedNumber);
  EXPECT_FALSE(pieceLook(continuation, &mark, false, std::nullopt).bookmarkedNumber);
  mark.underline = true;
  EXPECT_TRUE(pieceLook(continuation, &mark, false, std::nullopt).underline);
  EXPECT_NEAR(highlightBandColour(HighlightColor::yellow, true).alphaF(), 0.32, 0.002);
  EXPECT_NEAR(highlightBandColour(HighlightColor::yellow, false).alphaF(), 0.55, 0.002);
}

// ---- Pages drawn ---------------------------------------------------------------

// A chapter with a long verse 2 that runs over both columns and onto the next page.
std::shared_ptr<ChapterPages> sampleChapter(const PageGeometry& g, const PageTextStyles& styles) {
  auto chapter = std::make_shared<ChapterPages>();
  chapter->book = 43;
  chapter->chapter = 1;
  QString longText;
  for (int i = 0; i < 150; ++i) longText += QStringLiteral("and the word was with God ");
  const std::vector<VerseRow> rows{{1, QStringLiteral("In the beginning was the Word."), {}},
                                   {2, longText.trimmed(), {}},
                                   {3, QStringLiteral("All things were made by him."), {}}};
  for (const VerseRow& row : rows) chapter->rowsByVerse[row.verse] = row;
  chapter->pages = paginateChapter(rows, g.textRect.size(), styles, chapterHeading(QStringLiteral("John"), 1));
  return chapter;
}

QImage paintPage(const BookPagePainter& painter, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(QColor(0xFB, 0xF6, 0xEA));
  QPainter p(&image);
  painter.paint(p, size);
  return image;
}

int countPixels(const QImage& image, const QRectF& area, const std::function<bool(QRgb)>& test) {
  int n = 0;
  const QRect r = area.toAlignedRect().intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += test(image.pixel(x, y));
  return n;
}

// The yellow band over the paper; the red verse numbers' soft edges do not pass.
bool yellowish(QRgb c) { return qRed(c) > 220 && qGreen(c) > 215 && qBlue(c) < 190; }
bool blue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 90 && qGreen(c) < 90; }

TEST(BookPagePainter, BandsInEveryPieceOfAHighlightedVerseAndInkOnlyWhereItsVerseStarts) {
  const PageGeometry g = pageGeometryFor(1000, 700);
  const PageTextStyles styles = pageTextStyles(g, 1.0, false, {});
  auto chapter = sampleChapter(g, styles);
  ASSERT_GE(chapter->pages.size(), 2u);
  VerseMark mark;
  mark.verse = 2;
  mark.highlight = HighlightColor::yellow;
  chapter->marks[2] = mark;
  // A pen stroke anchored at verse 2's first piece.
  const PagePiece* start = findVerseStartPiece(chapter->pages[0], 2);
  ASSERT_NE(start, nullptr);
  InkStroke stroke;
  stroke.verse = 2;
  stroke.color = 0xFF0000FF;
  stroke.width = 0.3;
  stroke.points = storedInkPoints(
      {*start, false}, {start->rect.topLeft() + QPointF(10, 10), start->rect.topLeft() + QPointF(80, 12)}, styles.fs());
  chapter->ink = {stroke};

  BookPagePainter painter;
  painter.chapter = chapter.get();
  painter.geometry = g;
  painter.styles = styles;
  painter.bookName = QStringLiteral("John");
  int pagesWithInk = 0;
  for (const BookPage& page : chapter->pages) {
    painter.page = &page;
    const QImage image = paintPage(painter, g.pageSize);
    for (const PagePiece& piece : page.pieces) {
      if (piece.verse != 2) continue;
      const QRectF area = piece.rect.translated(g.textRect.topLeft());
      EXPECT_GT(countPixels(image, area, yellowish), 200) << "page " << page.index << " piece at " << piece.start;
    }
    if (countPixels(image, QRectF(QPointF(), g.pageSize), blue) > 0) ++pagesWithInk;
    // Verse 1 has no highlight.
    if (const PagePiece* one = findVerseStartPiece(page, 1)) {
      EXPECT_EQ(countPixels(image, one->rect.translated(g.textRect.topLeft()), yellowish), 0);
    }
  }
  EXPECT_EQ(pagesWithInk, 1) << "the stroke is drawn once, where verse 2 starts";

  // The live stroke is drawn as a pen stroke in the pen colour.
  painter.page = &chapter->pages[1];
  painter.livePoints = std::vector<QPointF>{{20, 20}, {120, 40}};
  painter.liveColour = QColor(0, 0, 255);
  const QImage live = paintPage(painter, g.pageSize);
  EXPECT_GT(countPixels(live, QRectF(g.textRect.topLeft() + QPointF(20, 15), QSizeF(100, 30)), blue), 20);
}

// ---- Painting again ------------------------------------------------------------

// The page on the paper as the view paints it, at a pixel ratio, shifted by an
// offset of logical pixels.
QImage paintSheet(const BookPagePainter& content, double dpr, QPointF offset = {}) {
  const QSize size = content.geometry.pageSize;
  QImage image(size * dpr + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  QPainter p(&image);
  p.translate(offset);
  const QColor paper = content.dark ? QColor(0x2B, 0x27, 0x22) : QColor(0xFB, 0xF6, 0xEA);
  BookPageBackgroundPainter{paper, true, true}.paint(p, size);
  content.paint(p, size);
  return image;
}

// The same painting in a thread of its own, whose painters have drawn nothing before.
QImage paintSheetAfresh(const BookPagePainter& content, double dpr, QPointF offset = {}) {
  QImage image;
  std::thread([&] { image = paintSheet(content, dpr, offset); }).join();
  return image;
}

// John 1 with verse 3 highlighted and a pen stroke where it starts, on the last page.
struct MarkedChapter {
  PageGeometry g = pageGeometryFor(1000, 700);
  PageTextStyles styles = pageTextStyles(g, 1.0, false, {});
  std::shared_ptr<ChapterPages> chapter = sampleChapter(g, styles);
  BookPagePainter painter;

  MarkedChapter() {
    VerseMark& mark = chapter->marks[3];
    mark.verse = 3;
    mark.highlight = HighlightColor::yellow;
    const BookPage& last = chapter->pages.back();
    const PagePiece* three = findVerseStartPiece(last, 3);
    if (three) {
      InkStroke stroke;
      stroke.verse = 3;
      stroke.color = 0xFF1D4ED8;
      std::vector<QPointF> points;
      for (int k = 0; k < 12; ++k) points.push_back(three->rect.topLeft() + QPointF(6 + 9 * k, 14 + 3 * (k % 3)));
      stroke.points = storedInkPoints({*three, false}, points, styles.fs());
      chapter->ink = {stroke};
    }
    painter.chapter = chapter.get();
    painter.geometry = g;
    painter.styles = styles;
    painter.bookName = QStringLiteral("John");
    painter.isLeftPage = true;
  }
};

// A page painted once and then changed is painted as a page with the change
// painted for the first time: what the painters keep between paints never
// shows a mark, stroke or theme that is gone.
TEST(BookPagePainter, AChangeAfterAPaintShows) {
  struct Case {
    const char* name;
    std::function<void(MarkedChapter&)> change;
  };
  const std::vector<Case> cases{
      {"another highlight colour", [](MarkedChapter& m) { m.chapter->marks[3].highlight = HighlightColor::green; }},
      {"an underline", [](MarkedChapter& m) { m.chapter->marks[3].underline = true; }},
      {"a bookmark", [](MarkedChapter& m) { m.chapter->marks[3].bookmark = true; }},
      {"the mark removed", [](MarkedChapter& m) { m.chapter->marks.clear(); }},
      {"the stroke recoloured", [](MarkedChapter& m) { m.chapter->ink[0].color = 0xFFC0392B; }},
      {"the stroke made a marker", [](MarkedChapter& m) { m.chapter->ink[0].marker = true; }},
      {"the stroke widened", [](MarkedChapter& m) { m.chapter->ink[0].width = 0.5; }},
      {"the stroke moved",
       [](MarkedChapter& m) {
         for (InkPoint& point : m.chapter->ink[0].points) point.second += 0.4;
       }},
      {"the stroke erased", [](MarkedChapter& m) { m.chapter->ink.clear(); }},
      {"the dark theme",
       [](MarkedChapter& m) {
         m.painter.dark = true;
         m.painter.styles = pageTextStyles(m.g, 1.0, true, {});
       }},
      {"a larger text", [](MarkedChapter& m) { m.painter.styles = pageTextStyles(m.g, 1.2, false, {}); }},
      {"the underline tool's sweep", [](MarkedChapter& m) { m.painter.sweptVerses = {3}; }},
      {"the highlighter's sweep",
       [](MarkedChapter& m) {
         m.painter.sweptVerses = {3};
         m.painter.sweepHighlight = HighlightColor::pink;
       }},
  };
  for (const double dpr : {1.0, 2.0}) {
    for (const Case& c : cases) {
      MarkedChapter m;
      ASSERT_FALSE(m.chapter->ink.empty()) << "verse 3 starts on the last page";
      const BookPage& page = m.chapter->pages.back();
      m.painter.page = &page;
      const QImage before = paintSheet(m.painter, dpr);
      c.change(m);
      const QImage after = paintSheet(m.painter, dpr);
      EXPECT_NE(after, before) << c.name << " at " << dpr;
      EXPECT_EQ(after, paintSheetAfresh(m.painter, dpr)) << c.name << " at " << dpr;
    }
  }
}

// Stored ink looks as drawn straight onto the page, at any pixel ratio and
// wherever the page lies within a device pixel, painted first or again.
TEST(BookPagePainter, StoredInkAsDrawnStraightOnThePage) {
  MarkedChapter m;
  ASSERT_FALSE(m.chapter->ink.empty());
  const BookPage& page = m.chapter->pages.back();
  m.painter.page = &page;
  BookPagePainter bare = m.painter;
  ChapterPages withoutInk = *m.chapter;
  withoutInk.ink.clear();
  bare.chapter = &withoutInk;
  const InkStroke& stroke = m.chapter->ink[0];
  auto points = strokePointsOnPage(stroke, page, m.styles.fs());
  ASSERT_TRUE(points);
  for (QPointF& point : *points) point += m.g.textRect.topLeft();
  const struct {
    double dpr;
    QPointF offset;
  } placements[] = {{1, {}}, {2, {}}, {1, {0.5, 0.25}}, {1.5, {2.3, 1.7}}, {2, {0.3, 0.8}}};
  for (const auto& [dpr, offset] : placements) {
    QImage expected = paintSheet(bare, dpr, offset);
    {
      QPainter p(&expected);
      p.translate(offset);
      drawInkStroke(p, *points, QColor::fromRgba(stroke.color), stroke.marker, m.styles.fs() * stroke.width);
    }
    EXPECT_EQ(paintSheetAfresh(m.painter, dpr, offset), expected) << dpr << " first";
    EXPECT_EQ(paintSheet(m.painter, dpr, offset), expected) << dpr << " again";
  }
}

TEST(BookPageBackgroundPainter, SpineAndEdgesFollowTheSide) {
  const QSize size(200, 300);
  const auto darkness = [&](const QImage& image, int x) { return qRed(image.pixel(x, 150)); };
  for (const bool left : {true, false}) {
    QImage image(size, QImage::Format_ARGB32);
    QPainter p(&image);
    BookPageBackgroundPainter{QColor(0xFB, 0xF6, 0xEA), left, true}.paint(p, size);
    p.end();
    // The spine shadow lies at the inner edge: right on a left page.
    const int inner = left ? 196 : 3, outer = left ? 10 : 189;
    EXPECT_LT(darkness(image, inner), darkness(image, outer) - 20) << left;
  }
  // A single page has no spine; its edge lines are at the right.
  QImage single(size, QImage::Format_ARGB32);
  QPainter p(&single);
  BookPageBackgroundPainter{QColor(0xFB, 0xF6, 0xEA), true, false}.paint(p, size);
  p.end();
  EXPECT_LT(darkness(single, 198), darkness(single, 1));
  EXPECT_TRUE((BookPageBackgroundPainter{Qt::white, true, false}.shouldRepaint({Qt::white, false, false})));
  EXPECT_FALSE((BookPageBackgroundPainter{Qt::white, true, false}.shouldRepaint({Qt::white, true, false})));
}

// ---- The page panel ------------------------------------------------------------

TEST(BookPagePanel, RibbonAndStickiesByThePagesVerses) {
  setUiLang(UiLang::ko);
  const PageGeometry g = pageGeometryFor(1000, 700);
  const PageTextStyles styles = pageTextStyles(g, 1.0, false, {});
  auto chapter = sampleChapter(g, styles);
  VerseMark mark;
  mark.verse = 2;
  mark.bookmark = true;
  chapter->marks[2] = mark;
  for (int i = 0; i < 3; ++i)
    chapter->stickies[2].push_back(initSticky(43, 1, 2, StickyColor::pink, QStringLiteral("note %1").arg(i)));
  chapter->stickies[3].push_back(initSticky(43, 1, 3, StickyColor::blue, QStringLiteral("later")));
  const BookPage& first = chapter->pages[0];
  const PagePiece* v2 = findVerseStartPiece(first, 2);
  ASSERT_NE(v2, nullptr);

  std::vector<QString> tapped;
  BookPagePanelInput input;
  input.chapter = chapter;
  input.pageIndex = 0;
  input.geometry = g;
  input.styles = styles;
  input.leftPage = true;
  input.bookName = QStringLiteral("요한복음");
  input.onStickyTap = [&](const Sticky& s) { tapped.push_back(s.text); };
  BookPagePanel panel(input);
  EXPECT_TRUE(panel.layers().ribbon);
  EXPECT_TRUE(panel.stickiesOnLeft());
  // Three notes of verse 2 at its top, 50 and 100 lower.
  ASSERT_EQ(panel.stickyTiles().size(), 3u);
  const double top = v2->rect.top() + g.textRect.top();
  for (int i = 0; i < 3; ++i) {
    const QRectF box = panel.stickyTiles()[i]->boxRect().translated(panel.stickyTiles()[i]->pos());
    EXPECT_NEAR(box.top() - panel.pageRect().top(), top + 50 * i, 0.51);
    EXPECT_NEAR(box.left() - panel.pageRect().left(), -34, 0.51);
  }
  // The ribbon is 32 % of the width in from the left edge on a left page.
  EXPECT_DOUBLE_EQ(panel.ribbonRect().left(), 0.32 * g.pageSize.width());
  EXPECT_EQ(panel.ribbonRect().top(), -6);

  // A tap on the turned note reports its sticky; a tap on its cut corner does not.
  panel.show();
  MarginStickyTile* tile = panel.stickyTiles()[1];
  QTest::mouseClick(tile, Qt::LeftButton, {}, tile->boxRect().center().toPoint());
  ASSERT_EQ(tapped.size(), 1u);
  EXPECT_EQ(tapped[0], QStringLiteral("note 1"));
  // Turned by −0.05 rad, the note's top-left corner drops below the unturned box's corner.
  const QPoint corner = (tile->boxRect().topLeft() + QPointF(1, 0.5)).toPoint();
  EXPECT_FALSE(tile->hitsNote(corner));
  QTest::mouseClick(tile, Qt::LeftButton, {}, corner);
  EXPECT_EQ(tapped.size(), 1u);

  // The next page continues verse 2: the ribbon again, but no stickies.
  input.pageIndex = 1;
  input.leftPage = false;
  BookPagePanel next(input);
  EXPECT_TRUE(next.layers().ribbon);
  EXPECT_FALSE(next.stickiesOnLeft());
  EXPECT_TRUE(next.stickyTiles().empty() || findVerseStartPiece(chapter->pages[1], 3) != nullptr);
  EXPECT_DOUBLE_EQ(next.ribbonRect().right(), g.pageSize.width() - 0.32 * g.pageSize.width());

  // On a single page the notes hang on the right even with the left-page flag.
  input.pageIndex = 0;
  input.leftPage = true;
  input.geometry.twoPage = false;
  BookPagePanel single(input);
  EXPECT_FALSE(single.stickiesOnLeft());
  const auto* firstTile = single.stickyTiles().front();
  EXPECT_NEAR(firstTile->boxRect().translated(firstTile->pos()).right() - single.pageRect().left(),
              g.pageSize.width() + 34, 0.51);

  // Without bookmarks or stickies: only paper and text.
  chapter->marks.clear();
  chapter->stickies.clear();
  BookPagePanel plain(input);
  EXPECT_FALSE(plain.layers().ribbon);
  EXPECT_TRUE(plain.stickyTiles().empty());
  EXPECT_EQ(plain.renderPage(1).size(), g.pageSize);
}

// ---- Screenshots on the bundled KJV ----------------------------------------------

// John 1 as a spread: a heading, a bookmarked verse, a highlight that runs from
// the first column into the second, an underline, stickies on both pages and ink.
TEST(BookPageScreenshots, KjvSpreadLightAndDark) {
  BundledKjv* kjv = BundledKjv::get();
  if (!kjv) GTEST_SKIP() << "the bundled module library was not built";
  setUiLang(UiLang::ko);
  goToChapter(*kjv->controller, 43, 1);
  const PageGeometry g = pageGeometryFor(1000, 700);
  PageLayoutCache cache;
  for (const bool dark : {false, true}) {
    applyTheme(buildAppTheme(dark ? Brightness::dark : Brightness::light));
    const PageTextStyles styles = bookPageTextStyles(*kjv->controller, g, dark);
    auto chapter = std::make_shared<ChapterPages>(currentChapterPages(*kjv->controller, cache, g, styles));
    ASSERT_GE(chapter->pages.size(), 2u);
    const BookPage& left = chapter->pages[0];
    const BookPage& right = chapter->pages[1];
    // A verse that runs on into the next column.
    const auto split =
        std::find_if(left.pieces.begin(), left.pieces.end(), [](const PagePiece& p) { return !p.endsVerse; });
    ASSERT_NE(split, left.pieces.end());
    const auto addMark = [&](int verse, auto&& set) {
      VerseMark& m = chapter->marks[verse];
      m.book = 43, m.chapter = 1, m.verse = verse;
      set(m);
    };
    addMark(split->verse, [](VerseMark& m) { m.highlight = HighlightColor::yellow; });
    addMark(3, [](VerseMark& m) { m.bookmark = true; });
    addMark(5, [](VerseMark& m) { m.underline = true; });
    addMark(right.pieces[2].verse, [](VerseMark& m) { m.highlight = HighlightColor::green; });
    chapter->stickies[1].push_back(
        initSticky(43, 1, 1, StickyColor::yellow, QStringLiteral("The Word was in the beginning")));
    chapter->stickies[1].push_back(initSticky(43, 1, 1, StickyColor::pink, QStringLiteral("말씀이 육신이 되어")));
    const int rightVerse =
        std::find_if(right.pieces.begin(), right.pieces.end(), [](const PagePiece& p) { return p.startsVerse; })->verse;
    chapter->stickies[rightVerse].push_back(
        initSticky(43, 1, rightVerse, StickyColor::green, QStringLiteral("Behold the Lamb of God")));
    // A pen stroke under verse 4 and a marker over a verse of the right page.
    const PagePiece* four = findVerseStartPiece(left, 4);
    ASSERT_NE(four, nullptr);
    InkStroke pen;
    pen.verse = 4;
    pen.color = 0xFF1D4ED8;
    pen.width = 0.12;
    std::vector<QPointF> penPoints;
    for (int i = 0; i <= 12; ++i)
      penPoints.push_back(four->rect.topLeft() + QPointF(8 + 12 * i, four->rect.height() - 2 + 3 * std::sin(i * 0.9)));
    pen.points = storedInkPoints({*four, false}, penPoints, styles.fs());
    InkStroke marker;
    const PagePiece& markerPiece = right.pieces[1];
    marker.verse = markerPiece.verse;
    marker.color = 0xFFC0392B;
    marker.width = 0.9;
    marker.marker = true;
    const auto anchor = inkAnchorFor(right, markerPiece.rect.topLeft() + QPointF(10, 12));
    marker.verse = anchor->piece.verse;
    marker.points = storedInkPoints(
        *anchor, {markerPiece.rect.topLeft() + QPointF(10, 12), markerPiece.rect.topLeft() + QPointF(150, 12)},
        styles.fs());
    chapter->ink = {pen, marker};

    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, dark ? QColor(0x1A, 0x18, 0x16) : QColor(0xE8, 0xE2, 0xD6));
    host.setPalette(palette);
    host.resize(2 * g.pageSize.width() + 120, g.pageSize.height() + 60);
    BookPagePanelInput input;
    input.chapter = chapter;
    input.geometry = g;
    input.styles = styles;
    input.bookName = bookNameOf(*kjv->controller, 43);
    input.brightness = dark ? Brightness::dark : Brightness::light;
    input.leftPage = true;
    input.pageIndex = 0;
    auto* leftPanel = new BookPagePanel(input, &host);
    input.leftPage = false;
    input.pageIndex = 1;
    input.livePoints = std::vector<QPointF>{{30, 200}, {60, 190}, {90, 205}, {120, 195}};
    auto* rightPanel = new BookPagePanel(input, &host);
    leftPanel->placePage(QPoint(60, 30));
    rightPanel->placePage(QPoint(60 + g.pageSize.width(), 30));
    EXPECT_EQ(leftPanel->stickyTiles().size(), 2u);
    EXPECT_EQ(rightPanel->stickyTiles().size(), 1u);
    EXPECT_TRUE(leftPanel->layers().ribbon);
    EXPECT_FALSE(grabScreenshot(host, QStringLiteral("bookpage_spread_kjv_%1").arg(dark ? "dark" : "light")).isEmpty());
  }
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene::test
