// Page geometry, pagination (also over every chapter of the bundled King James
// Version), hit-testing, the layout cache and where ink strokes sit.
#include "reader/bookpage/page_layout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QStringList>

#include "core/l10n/localize.h"
#include "kjv_fixture.h"
#include "reader/bookpage/chapter_pages.h"

namespace tarvene::test {
namespace {

// ---- Geometry --------------------------------------------------------------

struct GeometryCase {
  // The body size goes into pageGeometryFor; the page size is what must come out, in whole pixels.
  // A 700 px high body leaves 700 − 92 = 608 for the page, and 0.7 × 608 = 425.6 is cut to 425.
  double width, height;
  bool twoPage;
  int pageWidth, pageHeight;
};

TEST(PageGeometry, FollowsTheBodySize) {
  const GeometryCase cases[] = {
      {1000, 700, true, 425, 608},    // 1000 > 1.15 × 636: two pages of ⌊425.6⌋ × ⌊608⌋
      {819, 700, false, 425, 608},    // narrower than 820: one page of the 0.7 ratio
      {1000, 1000, false, 635, 908},  // not wider than 1.15 × 936
      {1400, 700, true, 425, 608},    // the height bounds the page
      {1400, 1000, true, 635, 908},  {600, 900, false, 565, 808},  // at least 600 wide: still the 0.7 ratio
      {599, 900, false, 583, 808},                                 // narrow: (A − 16) wide, at most B − 92 high
      {400, 900, false, 384, 619},                                 // … and at most (A − 16) / 0.62 high
      {400, 500, false, 384, 408},
  };
  // Each expectation names its body size on failure, because one loop runs all the cases and the
  // line number alone would not tell them apart.
  for (const GeometryCase& c : cases) {
    const PageGeometry g = pageGeometryFor(c.width, c.height);
    EXPECT_EQ(g.twoPage, c.twoPage) << c.width << "x" << c.height;
    EXPECT_EQ(g.pageSize, QSize(c.pageWidth, c.pageHeight)) << c.width << "x" << c.height;
    // The margins are fractions of the page after it was cut to whole pixels, not of the body. For
    // 425 × 608 the text runs from x 34 to 391 and from y 45.6 to 565.44, which leaves an area of
    // 357 × 519.84.
    const QRectF text = g.textRect;
    EXPECT_DOUBLE_EQ(text.left(), 0.08 * c.pageWidth);
    EXPECT_DOUBLE_EQ(text.top(), 0.075 * c.pageHeight);
    EXPECT_DOUBLE_EQ(text.right(), 0.92 * c.pageWidth);
    EXPECT_DOUBLE_EQ(text.bottom(), 0.93 * c.pageHeight);
  }
}

TEST(PageTextStyles, FollowTheFontSizeOfThePageHeight) {
  const PageGeometry g = pageGeometryFor(1000, 700);
  const PageTextStyles light = pageTextStyles(g, 1.0, false, QStringLiteral("Gentium Plus"));
  // The font size is the page height over 46, here about 13.22, and the verse number, heading and
  // gaps are multiples of it. A change of the divisor therefore moves every size checked below.
  const double fs = 608.0 / 46;
  EXPECT_DOUBLE_EQ(light.fs(), fs);
  EXPECT_DOUBLE_EQ(light.verseNumber.size, 0.68 * fs);
  EXPECT_EQ(light.verseNumber.weight, 600);
  EXPECT_EQ(light.verseNumber.color, QColor(0xA0, 0x30, 0x2A));
  EXPECT_DOUBLE_EQ(light.heading.size, 1.5 * fs);
  EXPECT_DOUBLE_EQ(light.heading.lineHeight, 1.3);
  EXPECT_DOUBLE_EQ(light.base.lineHeight, 1.55);
  EXPECT_DOUBLE_EQ(light.columnGap, 1.3 * fs);
  EXPECT_DOUBLE_EQ(light.paragraphGap, 0.12 * fs);
  EXPECT_EQ(light.base.color, QColor(0x1D, 0x1A, 0x16));
  EXPECT_EQ(light.base.families.first(), QStringLiteral("Gentium Plus"));
  EXPECT_EQ(light.base.families.last(), QStringLiteral("serif"));
  // The third argument switches to the light-on-dark text colour. With an empty font name the
  // family list begins with Batang instead of a chosen font.
  EXPECT_EQ(pageTextStyles(g, 1.0, true, {}).base.color, QColor(0xE9, 0xE2, 0xD2));
  EXPECT_EQ(pageTextStyles(g, 1.0, true, {}).base.families.first(), QStringLiteral("Batang"));
  // Held to 10.5 … 22 before the text scale.
  EXPECT_DOUBLE_EQ(pageFontSize(pageGeometryFor(400, 300), 1.0), 10.5);
  // Here 1908 / 46 is about 41.5, which is held to 22 and then multiplied by 1.5. Holding after
  // the scale would give 22 instead of 33, and readers could not enlarge the text past the limit.
  EXPECT_DOUBLE_EQ(pageFontSize(pageGeometryFor(3000, 2000), 1.5), 33.0);
  EXPECT_DOUBLE_EQ(pageTextStyles(g, 1.3, false, {}).fs(), 1.3 * fs);
}

TEST(PageTextStyles, FontsDoNotFollowTheApplicationFont) {
  // QApplication::setFont changes the whole process, so the old font is put back before the first
  // expectation and later tests measure text with unchanged spacing.
  const QFont saved = QApplication::font();
  QFont spaced = saved;
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  spaced.setWordSpacing(4);
  QApplication::setFont(spaced);
  PageTextStyle style;
  style.size = 17.77;  // a size no other test has asked for
  // The font has to be built while the spaced application font is in force. A default-constructed
  // QFont takes over the application font's attributes, so spacing that was not reset would show
  // up here as 3 and 4.
  const QFont font = style.font();
  QApplication::setFont(saved);
  EXPECT_EQ(font.letterSpacing(), 0);
  EXPECT_EQ(font.wordSpacing(), 0);
  // QFontInfo reports the font that was really matched, in whole pixels, hence the tolerance of 1
  // around the rounded 17.77.
  EXPECT_NEAR(QFontInfo(font).pixelSize(), 18, 1);
}

// ---- Pagination ------------------------------------------------------------

PageTextStyles spreadStyles() { return pageTextStyles(pageGeometryFor(1000, 700), 1.0, false, {}); }
// The text area of one page, 357 × 519.84, from the same geometry as spreadStyles(), so that font
// size and area belong together. With a gap of about 17.18 each column is ⌊169.9⌋ = 169 wide and
// the second starts at about 186.18.
QSizeF spreadArea() { return pageGeometryFor(1000, 700).textRect.size(); }

TEST(Pagination, EmptyChapterGivesOnePageWithTheHeadingAlone) {
  // chapterHeading takes no language argument and follows the one set here, so a test that depends
  // on the wording sets it first.
  setUiLang(UiLang::ko);
  const auto pages = paginateChapter({}, spreadArea(), spreadStyles(), chapterHeading(QStringLiteral("창세기"), 1));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].index, 0);
  EXPECT_GT(pages[0].headingHeight, 0);
  EXPECT_TRUE(pages[0].pieces.empty());
  // A two-line heading reserves more than the chapter line alone.
  const auto later = paginateChapter({}, spreadArea(), spreadStyles(), chapterHeading(QStringLiteral("창세기"), 2));
  EXPECT_LT(later[0].headingHeight, pages[0].headingHeight);
}

TEST(Pagination, TooSmallAnAreaGivesOneEmptyPageWithoutHeading) {
  const PageTextStyles styles = spreadStyles();
  const std::vector<VerseRow> rows{{1, QStringLiteral("In the beginning"), {}}};
  // The first area leaves each column 39.5 px, under the 40 px minimum; the second is wide enough
  // but only 39 px high. Either shortage alone has to stop the layout, and the verse in the rows
  // is then not placed at all.
  for (const QSizeF area : {QSizeF(2 * 40 + styles.columnGap - 1, 500), QSizeF(400, 39)}) {
    const auto pages = paginateChapter(rows, area, styles, QStringLiteral("Chapter 1"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].headingHeight, 0);
    EXPECT_TRUE(pages[0].pieces.empty());
  }
  // Two pixels more than the first failing width gives columns of 40.5 px, cut to 40, and the
  // verse is laid out. This pins the limit from its other side.
  EXPECT_FALSE(paginateChapter(rows, QSizeF(2 * 40 + styles.columnGap + 1, 500), styles, {})[0].pieces.empty());
}

TEST(Pagination, HeadingNames) {
  setUiLang(UiLang::ko);
  EXPECT_EQ(chapterHeading(QStringLiteral("창세기"), 1), QStringLiteral("창세기\n제 1 장"));
  EXPECT_EQ(chapterHeading(QStringLiteral("창세기"), 12), QStringLiteral("제 12 장"));
  setUiLang(UiLang::en);
  EXPECT_EQ(chapterHeading(QStringLiteral("Genesis"), 1), QStringLiteral("Genesis\nChapter 1"));
  // The language outlives the test, so it goes back to Korean for whatever runs next in this
  // program.
  setUiLang(UiLang::ko);
}

// Checks the invariants of one chapter's pages and returns a failure text, or empty.
QString paginationFault(const std::vector<VerseRow>& rows, const std::vector<BookPage>& pages, QSizeF area,
                        const PageTextStyles& styles) {
  // The column width is recomputed here from the area and the gap instead of being read from the
  // pages, so a wrong split cannot confirm itself. Cutting to whole pixels can leave a sliver at
  // the right edge.
  const double c = std::floor((area.width() - styles.columnGap) / 2);
  const double secondColumn = c + styles.columnGap;
  if (pages.empty()) return QStringLiteral("no page");
  // Pieces are gathered over all pages in reading order, so a verse that crosses columns or pages
  // ends up as one ordered list that can be compared with its text. Each verse number must
  // therefore occur only once in the rows.
  std::map<int, std::vector<PagePiece>> byVerse;
  int lastVerse = -1;
  for (size_t p = 0; p < pages.size(); ++p) {
    const BookPage& page = pages[p];
    if (page.index != static_cast<int>(p)) return QStringLiteral("page index %1").arg(p);
    // The first page must have a heading and later pages must not, so callers have to paginate
    // with a heading text that is not empty.
    if ((page.headingHeight > 0) != (p == 0)) return QStringLiteral("heading on page %1").arg(p);
    double lastX = 0, lastBottom = -1;
    std::set<double> columnTops;
    for (const PagePiece& piece : page.pieces) {
      const QRectF& r = piece.rect;
      // The comparison is exact on purpose: the only left edges are 0 and the sum computed above,
      // without any rounding between them.
      if (r.left() != 0 && r.left() != secondColumn) return QStringLiteral("column x %1").arg(r.left());
      if (r.width() != c) return QStringLiteral("column width");
      // The slack absorbs rounding from adding up line heights; a real overflow is at least a
      // fraction of a line and far larger.
      if (r.bottom() > area.height() + 1e-6) return QStringLiteral("v%1 runs past the bottom").arg(piece.verse);
      // A piece may not go back to an earlier column, and within one column it may not begin above
      // the end of the piece before it. Touching is fine: a top of 40 after a bottom of 40 passes.
      if (r.left() < lastX || (r.left() == lastX && r.top() < lastBottom)) return QStringLiteral("reading order");
      if (r.left() > lastX) lastBottom = -1;
      lastX = r.left();
      lastBottom = r.bottom();
      // Equal numbers are allowed, since a continued verse has several pieces in a row. The last
      // verse is remembered across pages, so the order is checked over the whole chapter.
      if (piece.verse < lastVerse) return QStringLiteral("verse order");
      lastVerse = piece.verse;
      byVerse[piece.verse].push_back(piece);
    }
  }
  for (const VerseRow& row : rows) {
    const auto it = byVerse.find(row.verse);
    if (it == byVerse.end()) return QStringLiteral("v%1 has no piece").arg(row.verse);
    const auto& pieces = it->second;
    const int n = static_cast<int>(row.text.size());
    int expectedStart = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const PagePiece& piece = pieces[i];
      // Each piece must begin exactly where the previous one, plus the blanks after it, left off.
      // A later start means lost text, an earlier one means text shown twice.
      if (piece.start != expectedStart)
        return QStringLiteral("v%1 piece %2 starts at %3").arg(row.verse).arg(i).arg(piece.start);
      if (piece.startsVerse != (i == 0)) return QStringLiteral("v%1 number flag").arg(row.verse);
      if (piece.endsVerse != (i + 1 == pieces.size())) return QStringLiteral("v%1 end flag").arg(row.verse);
      // A verse without text is exempt because its only piece runs from 0 to 0. For all others an
      // empty piece would be a column slot that shows nothing.
      if (n > 0 && piece.end <= piece.start) return QStringLiteral("v%1 empty piece").arg(row.verse);
      if (i > 0) {
        // A verse is broken only because its column is full, so what remains must open the next
        // column at its top, even on the first page, where the heading takes room in the first
        // column only.
        if (piece.rect.top() != 0) return QStringLiteral("v%1 continuation below a column top").arg(row.verse);
        if (row.text[piece.start] == QLatin1Char(' ')) return QStringLiteral("v%1 leading blank").arg(row.verse);
      }
      // Only blanks lie between one piece and the next.
      int next = piece.end;
      while (next < n && row.text[next] == QLatin1Char(' ')) ++next;
      // If a piece ends at 10 and the text has one blank there, the next must start at 11: the
      // blank at the break belongs to neither piece.
      expectedStart = next;
    }
    // Blanks after the last piece are not forgiven here, unlike those between pieces: its end must
    // equal the text length.
    if (pieces.back().end != n)
      return QStringLiteral("v%1 ends at %2 of %3").arg(row.verse).arg(pieces.back().end).arg(n);
  }
  return {};
}

TEST(Pagination, SplitsALongVerseAtTheLastWholeLineAndGoesOnAtTheNextColumnTop) {
  const PageTextStyles styles = spreadStyles();
  QString longText;
  for (int i = 0; i < 120; ++i) longText += QStringLiteral("and the word was with God ");
  // The repeated phrase ends in a blank, which is removed so that the last piece can end on a
  // letter at exactly the text length, as paginationFault demands.
  longText = longText.trimmed();
  const std::vector<VerseRow> rows{{1, QStringLiteral("Short first verse."), {}}, {2, longText, {}}};
  const QSizeF area = spreadArea();
  const auto pages = paginateChapter(rows, area, styles, QStringLiteral("Chapter 2"));
  EXPECT_EQ(paginationFault(rows, pages, area, styles), QString());
  ASSERT_GE(pages.size(), 2u);
  const auto& first = pages[0].pieces;
  // Expected in order are verse 1, the start of verse 2 below it, and the continuation of verse 2
  // in the second column. The indexes used below rely on this.
  ASSERT_GE(first.size(), 3u);
  EXPECT_TRUE(first[1].startsVerse);
  EXPECT_FALSE(first[1].endsVerse);
  // The first column is filled to its last whole line: one more line would not fit.
  const double lineBox = styles.fs() * 1.55;
  // Together with the bottom check in paginationFault this encloses the break: the piece ends
  // inside the area, but less than one line box, about 20.5 px, above its end.
  EXPECT_GT(first[1].rect.bottom() + lineBox, area.height());
  EXPECT_FALSE(first[2].startsVerse);
  EXPECT_EQ(first[2].rect.top(), 0);
  EXPECT_GT(first[2].rect.left(), 0);
  // The continuation on the next page starts at the first column's top.
  EXPECT_EQ(pages[1].headingHeight, 0);
  EXPECT_EQ(pages[1].pieces.front().rect.topLeft(), QPointF(0, 0));
  // The page holds text of verse 2 but not its beginning, and the lookup must not take a
  // continuation for a start.
  EXPECT_EQ(findVerseStartPiece(pages[1], 2), nullptr);
}

TEST(Pagination, AVerseWhoseFirstLineDoesNotFitStartsInTheNextColumn) {
  const PageTextStyles styles = spreadStyles();
  const double lineBox = styles.fs() * 1.55;
  const double c = 150;
  // Room for the heading and exactly one line of the first verse.
  const QString heading = QStringLiteral("H");
  // The heading is measured on an empty chapter with the same width, styles and text as the real
  // layout below, since a different width could wrap it differently. The height of 1000 only has
  // to be ample.
  const double headingHeight =
      paginateChapter({}, QSizeF(2 * c + styles.columnGap, 1000), styles, heading)[0].headingHeight;
  // One and a half line boxes remain under the heading: verse 1 takes one, and the half left over
  // is too little for verse 2. The half also keeps rounding from deciding whether verse 1 fits.
  const QSizeF area(2 * c + styles.columnGap, headingHeight + lineBox + 0.5 * lineBox);
  const std::vector<VerseRow> rows{{1, QStringLiteral("One."), {}}, {2, QStringLiteral("Two words."), {}}};
  const auto pages = paginateChapter(rows, area, styles, heading);
  EXPECT_EQ(paginationFault(rows, pages, area, styles), QString());
  ASSERT_EQ(pages[0].pieces.size(), 2u);
  EXPECT_EQ(pages[0].pieces[0].rect.left(), 0);
  EXPECT_EQ(pages[0].pieces[1].verse, 2);
  EXPECT_TRUE(pages[0].pieces[1].startsVerse);
  EXPECT_EQ(pages[0].pieces[1].rect.top(), 0);
  EXPECT_GT(pages[0].pieces[1].rect.left(), 0);
}

TEST(Pagination, AnEmptyVerseIsItsNumberAlone) {
  const std::vector<VerseRow> rows{
      {1, QStringLiteral("Text."), {}}, {2, QString(), {}}, {3, QStringLiteral("More."), {}}};
  const auto pages = paginateChapter(rows, spreadArea(), spreadStyles(), QStringLiteral("H"));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].pieces.size(), 3u);
  EXPECT_EQ(pages[0].pieces[1].start, 0);
  // Start and end are both 0, yet the piece exists and carries the number flag, so the verse still
  // has a place on the page that can be hit or anchored to.
  EXPECT_EQ(pages[0].pieces[1].end, 0);
  EXPECT_TRUE(pages[0].pieces[1].startsVerse);
}

// Every chapter of the King James Version keeps the invariants, on a spread and on a narrow single page.
TEST(Pagination, EveryKjvChapterTilesEachVerseOnce) {
  BundledKjv* kjv = BundledKjv::get();
  if (!kjv) GTEST_SKIP() << "the bundled module library was not built";
  // The dereference relies on BundledKjv::get(), which returns null unless a current version was
  // opened.
  BibleVersion& version = *kjv->state().currentVersion;
  struct Body {
    double width, height;
    bool everyChapter;
  };
  int chapters = 0;
  for (const Body body : {Body{1000, 700, true}, Body{420, 760, false}}) {
    const PageGeometry g = pageGeometryFor(body.width, body.height);
    const PageTextStyles styles = pageTextStyles(g, 1.0, false, {});
    for (const BookInfo& book : kjv->state().books) {
      for (int chapter = 1; chapter <= book.chapters; ++chapter) {
        // The narrow body is only sampled to save time: chapters 1, 8, 15 and so on, which still
        // includes the first chapter of each book with its two-line heading.
        if (!body.everyChapter && chapter % 7 != 1) continue;
        const auto rows = version.readChapterVerses(book.id, chapter);
        const auto pages = paginateChapter(rows, g.textRect.size(), styles, chapterHeading(book.name, chapter));
        const QString fault = paginationFault(rows, pages, g.textRect.size(), styles);
        // The assertion ends the test at the first bad chapter, so one layout mistake does not
        // print a message for each of the hundreds of chapters it affects.
        ASSERT_TRUE(fault.isEmpty()) << book.name.toStdString() << " " << chapter << " at " << body.width << ": "
                                     << fault.toStdString();
        if (body.everyChapter) ++chapters;
      }
    }
  }
  // The number of chapters in the Bible's 66 books. Without this check an empty or shortened book
  // list would let the loops pass without testing anything.
  EXPECT_EQ(chapters, 1189);
}

// ---- Hit-testing -----------------------------------------------------------

BookPage piecesPage() {
  // Two columns 100 wide with a gap of 20. Verse 2 breaks from the first column into the second,
  // and character 10 is the blank dropped at the break.
  BookPage page;
  page.pieces = {
      {1, 0, 10, true, true, QRectF(0, 0, 100, 40)},
      {2, 0, 10, true, false, QRectF(0, 40, 100, 60)},
      {2, 11, 20, false, true, QRectF(120, 0, 100, 30)},
      {3, 0, 5, true, true, QRectF(120, 30, 100, 20)},
  };
  return page;
}

TEST(VerseBoxAt, FindsThePieceUnderThePointElseTheNearest) {
  const BookPage page = piecesPage();
  struct Case {
    QPointF point;
    int piece;
  };
  const Case cases[] = {
      {{10, 10}, 0},     {{10, 40}, 1},  // the bottom edge belongs to the piece below
      {{99.9, 99.9}, 1}, {{130, 5}, 2},  {{130, 35}, 3},
      {{-30, 20}, 0},    {{50, 400}, 1},  // margins find the nearest piece
      {{110, 20}, 0},                     // 10 px from pieces 0 and 2: the first wins
      {{300, 45}, 3},    {{110, 45}, 1},
  };
  for (const Case& c : cases) {
    const PagePiece* hit = verseBoxAt(page, c.point);
    ASSERT_NE(hit, nullptr);
    // verseBoxAt returns a pointer into the page's own pieces, so the difference to the first
    // element is the index. The page must outlive the pointer.
    EXPECT_EQ(hit - page.pieces.data(), c.piece) << c.point.x() << "," << c.point.y();
  }
  EXPECT_EQ(verseBoxAt(BookPage{}, {1, 1}), nullptr);
  // The point lies 3 px right of and 4 px below the corner, so the distance is 5. Inside the
  // rectangle it is 0, which is why a piece under the point wins over its neighbours.
  EXPECT_DOUBLE_EQ(distanceToRect({103, 104}, QRectF(0, 0, 100, 100)), 5.0);
  EXPECT_DOUBLE_EQ(distanceToRect({50, 50}, QRectF(0, 0, 100, 100)), 0.0);
}

TEST(ChapterPagesRules, PageOfVerseAndLastSpread) {
  ChapterPages chapter;
  for (int i = 0; i < 5; ++i) {
    BookPage page;
    page.index = i;
    page.pieces = {{10 + i, 0, 1, true, true, QRectF(0, 0, 10, 10)}};
    chapter.pages.push_back(page);
  }
  EXPECT_EQ(pageOfVerse(chapter, std::nullopt), 0);
  EXPECT_EQ(pageOfVerse(chapter, 13), 3);
  // A verse that is on none of the pages falls back to the first page, the same as no verse at
  // all.
  EXPECT_EQ(pageOfVerse(chapter, 99), 0);
  EXPECT_EQ(lastSpreadIndex(chapter, false), 4);
  // Spreads start at even page indexes. Five pages give spreads at 0, 2 and 4, the last with one
  // page; four pages end with the spread at 2.
  EXPECT_EQ(lastSpreadIndex(chapter, true), 4);
  chapter.pages.pop_back();
  EXPECT_EQ(lastSpreadIndex(chapter, true), 2);
  EXPECT_EQ(lastSpreadIndex(chapter, false), 3);
}

TEST(ChapterPagesRules, NeighboursFollowTheBookList) {
  std::vector<BookInfo> books(3);
  books[0].id = 1, books[0].chapters = 50;
  books[1].id = 2, books[1].chapters = 40;
  // The ids jump from 2 to 66 so that the step from one book to the next has to follow the list
  // position. Adding 1 to the id would look for a book 3 that is not there.
  books[2].id = 66, books[2].chapters = 22;
  using P = std::optional<std::pair<int, int>>;
  EXPECT_EQ(neighbourChapter(books, 1, 3, ChapterStep::next), P({1, 4}));
  EXPECT_EQ(neighbourChapter(books, 1, 50, ChapterStep::next), P({2, 1}));
  EXPECT_EQ(neighbourChapter(books, 2, 1, ChapterStep::previous), P({1, 50}));
  EXPECT_EQ(neighbourChapter(books, 2, 40, ChapterStep::next), P({66, 1}));
  EXPECT_EQ(neighbourChapter(books, 66, 22, ChapterStep::next), std::nullopt);
  EXPECT_EQ(neighbourChapter(books, 1, 1, ChapterStep::previous), std::nullopt);
  // A book missing from the list has no position to step from, so there is no neighbour, although
  // chapter 1 has a next one in many books.
  EXPECT_EQ(neighbourChapter(books, 7, 1, ChapterStep::next), std::nullopt);
}

TEST(ChapterPagesRules, NeighbourChaptersOfTheKjvCrossBooks) {
  BundledKjv* kjv = BundledKjv::get();
  if (!kjv) GTEST_SKIP() << "the bundled module library was not built";
  auto& state = kjv->state();
  state.book = 1;
  state.chapter = 50;
  // The chapter is loaded after book and chapter are set, as the current pages are built from the
  // reader's state. Genesis 50 is the last of its book, so the next chapter must come from Exodus.
  loadChapter(*kjv->controller);
  const PageGeometry g = pageGeometryFor(1000, 700);
  const PageTextStyles styles = bookPageTextStyles(*kjv->controller, g, false);
  PageLayoutCache cache;
  const ChapterPages current = currentChapterPages(*kjv->controller, cache, g, styles);
  EXPECT_EQ(current.rowsByVerse.size(), 26u);
  const auto next = neighbourChapterPages(*kjv->controller, cache, ChapterStep::next, g, styles);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->book, 2);
  EXPECT_EQ(next->chapter, 1);
  EXPECT_EQ(next->rowsByVerse.size(), 22u);
  EXPECT_GT(next->pages[0].headingHeight, 0);
  const auto previous = neighbourChapterPages(*kjv->controller, cache, ChapterStep::previous, g, styles);
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->chapter, 49);
  // One layout each for the current, next and previous chapter, all kept in the same cache.
  EXPECT_EQ(cache.paginations(), 3);
  state.book = 1;
  state.chapter = 1;
  // The fixture is shared by the whole program, so the reader is put back to Genesis 1.
  loadChapter(*kjv->controller);
}

// ---- Layout cache ------------------------------------------------------------

TEST(PageLayoutCache, LaysOutAgainOnlyWhenTheLayoutInputsChange) {
  const std::vector<VerseRow> rows{{1, QStringLiteral("In the beginning God created the heaven and the earth."), {}}};
  const PageGeometry g = pageGeometryFor(1000, 700);
  PageLayoutCache cache;
  // Only the version id, geometry and styles vary between calls; book, chapter and rows stay the
  // same, so each new pagination comes from the one input that was changed.
  const auto pagesFor = [&](const PageGeometry& geometry, const PageTextStyles& styles, const QString& id = "a") {
    return cachedChapterPages(cache, id, QStringLiteral("Genesis"), 1, 1, rows, geometry, styles);
  };
  const PageTextStyles styles = pageTextStyles(g, 1.0, false, {});
  pagesFor(g, styles);
  pagesFor(g, pageTextStyles(g, 1.0, true, {}));  // brightness alone keeps the layout
  EXPECT_EQ(cache.paginations(), 1);
  pagesFor(g, pageTextStyles(g, 1.15, false, {}));  // the text size
  EXPECT_EQ(cache.paginations(), 2);
  pagesFor(g, pageTextStyles(g, 1.0, false, QStringLiteral("Gentium Plus")));  // the Bible font
  EXPECT_EQ(cache.paginations(), 3);
  PageTextStyles spaced = styles;
  spaced.base.lineHeight = 1.9;
  pagesFor(g, spaced);  // the line height
  EXPECT_EQ(cache.paginations(), 4);
  pagesFor(pageGeometryFor(1200, 800), styles);  // the text area
  pagesFor(g, styles, QStringLiteral("b"));      // the version
  EXPECT_EQ(cache.paginations(), 6);
  pagesFor(g, styles);
  // Going back to the first inputs finds the first layout still stored, so the cache keeps several
  // layouts and not just the latest.
  EXPECT_EQ(cache.paginations(), 6);
  EXPECT_EQ(cache.size(), 6);
  // More than twelve layouts empty the cache before the next one is stored.
  for (int i = 0; i < 7; ++i) pagesFor(g, styles, QStringLiteral("v%1").arg(i));
  // The limit is checked before storing: with 12 layouts held, the thirteenth is still added. The
  // next call finds 13, clears them and stores its own, which leaves 1.
  EXPECT_EQ(cache.size(), 13);
  pagesFor(g, styles, QStringLiteral("last"));
  EXPECT_EQ(cache.size(), 1);
}

// ---- Ink anchors -------------------------------------------------------------

std::vector<VerseRow> longVerseChapter() {
  // Verse 2 is 260 × 26 − 1 = 6759 characters long, enough to fill whole pages, with a short verse
  // before and after it.
  QString longText;
  for (int i = 0; i < 260; ++i) longText += QStringLiteral("and the word was with God ");
  return {{1, QStringLiteral("In the beginning was the Word."), {}},
          {2, longText.trimmed(), {}},
          {3, QStringLiteral("All things were made by him."), {}}};
}

InkStroke strokeFrom(const BookPage& page, const std::vector<QPointF>& points, double fs) {
  // The first point of the stroke alone picks the anchor, and all points are stored relative to it
  // in units of the font size. The page must have at least one piece, since the result is
  // dereferenced unchecked.
  const auto anchor = inkAnchorFor(page, points.front());
  InkStroke stroke;
  stroke.verse = anchor->piece.verse;
  stroke.points = storedInkPoints(*anchor, points, fs);
  // Stored as the user database stores them.
  stroke.points = decodeInkPoints(encodeInkPoints(stroke.points));
  return stroke;
}

TEST(InkAnchors, AStrokeKeepsItsPlaceByItsVerseAcrossLayoutsAndSizes) {
  const auto rows = longVerseChapter();
  const PageGeometry g = pageGeometryFor(1000, 700);
  const PageTextStyles styles = pageTextStyles(g, 1.0, false, {});
  const auto pages = paginateChapter(rows, g.textRect.size(), styles, QStringLiteral("H"));
  const PagePiece* verse3 = nullptr;
  // The search stops at the first hit because each pass overwrites verse3; going on to a later
  // page would set it back to null. The pointer refers into pages, which therefore has to stay
  // alive.
  int verse3Page = -1;
  for (const BookPage& page : pages)
    if ((verse3 = findVerseStartPiece(page, 3))) {
      verse3Page = page.index;
      break;
    }
  ASSERT_NE(verse3, nullptr);
  const std::vector<QPointF> drawn{verse3->rect.topLeft() + QPointF(12, 30), verse3->rect.topLeft() + QPointF(40, 32)};
  const InkStroke stroke = strokeFrom(pages[verse3Page], drawn, styles.fs());
  EXPECT_EQ(stroke.verse, 3);
  // 12 px at a font size of about 13.22 is stored as about 0.908. The tolerance allows for what
  // encoding and decoding round off.
  EXPECT_NEAR(stroke.points[0].first, 12 / styles.fs(), 1e-3);
  const auto placed = strokePointsOnPage(stroke, pages[verse3Page], styles.fs());
  ASSERT_TRUE(placed);
  EXPECT_NEAR((*placed)[1].x(), drawn[1].x(), 0.01);
  EXPECT_NEAR((*placed)[1].y(), drawn[1].y(), 0.01);
  // Not on any other page.
  for (const BookPage& page : pages) {
    if (page.index != verse3Page) {
      EXPECT_FALSE(strokePointsOnPage(stroke, page, styles.fs()));
    }
  }

  // A larger text size lays the chapter out again; the stroke follows verse 3
  // and scales with the font size.
  const PageTextStyles larger = pageTextStyles(g, 1.5, false, {});
  const auto relaid = paginateChapter(rows, g.textRect.size(), larger, QStringLiteral("H"));
  int shown = 0;
  for (const BookPage& page : relaid) {
    const auto points = strokePointsOnPage(stroke, page, larger.fs());
    if (!points) continue;
    ++shown;
    const PagePiece* start = findVerseStartPiece(page, 3);
    ASSERT_NE(start, nullptr);
    // The offset of 12 and 30 px was stored in font sizes, so at 1.5 times the size it becomes 18
    // and 45 px from the new place of verse 3.
    EXPECT_NEAR((*points)[0].x(), start->rect.left() + 12 * 1.5, 0.02);
    EXPECT_NEAR((*points)[0].y(), start->rect.top() + 30 * 1.5, 0.02);
  }
  EXPECT_EQ(shown, 1);
}

TEST(InkAnchors, AStrokeOnAContinuationPageIsDrawnOnceWhereItWasDrawn) {
  const auto rows = longVerseChapter();
  const PageGeometry g = pageGeometryFor(1000, 700);
  const PageTextStyles styles = pageTextStyles(g, 1.0, false, {});
  const auto pages = paginateChapter(rows, g.textRect.size(), styles, QStringLiteral("H"));
  // A page filled by verse 2's continuation alone.
  const BookPage* continuation = nullptr;
  for (const BookPage& page : pages) {
    const bool anyStart =
        std::any_of(page.pieces.begin(), page.pieces.end(), [](const PagePiece& p) { return p.startsVerse; });
    if (!anyStart && !page.pieces.empty()) {
      continuation = &page;
      break;
    }
  }
  ASSERT_NE(continuation, nullptr) << "the long verse fills a page of its own";
  // Drawn in the second column; anchored to the page's first piece.
  const QPointF first = continuation->pieces[0].rect.topLeft();
  // The first piece is in the left column and the second in the right, so the offset is about 206
  // px across and 50 px down from the anchor. It reaches over the gap into a piece the stroke is
  // not anchored to.
  const QPointF offset = continuation->pieces[1].rect.topLeft() - first + QPointF(20, 50);
  const std::vector<QPointF> drawn{first + offset, first + offset + QPointF(40, 5)};
  const InkStroke stroke = strokeFrom(*continuation, drawn, styles.fs());
  EXPECT_EQ(stroke.verse, 2);

  int shown = 0;
  for (const BookPage& page : pages) {
    const auto points = strokePointsOnPage(stroke, page, styles.fs());
    if (!points) continue;
    ++shown;
    EXPECT_EQ(page.index, continuation->index) << "not again where verse 2 begins";
    // Anchored to the page's first piece, where it was drawn.
    EXPECT_NEAR((*points)[0].x(), drawn[0].x(), 0.01);
    EXPECT_NEAR((*points)[0].y(), drawn[0].y(), 0.01);
  }
  EXPECT_EQ(shown, 1);

  // Laid out again at another size, the stroke goes with the text it was drawn at.
  const PageTextStyles smaller = pageTextStyles(g, 0.85, false, {});
  const auto relaid = paginateChapter(rows, g.textRect.size(), smaller, QStringLiteral("H"));
  shown = 0;
  // The character at which the anchor piece began. It ties the stroke to a place in the text,
  // because the piece itself no longer exists once the chapter is laid out at another size.
  const int anchorOffset = continuation->pieces.front().start;
  for (const BookPage& page : relaid) {
    const auto points = strokePointsOnPage(stroke, page, smaller.fs());
    if (!points) continue;
    ++shown;
    const auto holder = std::find_if(page.pieces.begin(), page.pieces.end(), [&](const PagePiece& p) {
      // The end is exclusive, so at a break the character belongs to the later piece only and at
      // most one piece can hold it.
      return p.verse == 2 && p.start <= anchorOffset && anchorOffset < p.end;
    });
    ASSERT_NE(holder, page.pieces.end());
    // The offset shrinks with the font: about 206 px becomes about 175 px at 0.85 times the size,
    // measured from the piece that now holds the anchor character.
    EXPECT_NEAR((*points)[0].x(), holder->rect.left() + offset.x() * smaller.fs() / styles.fs(), 0.02);
    EXPECT_NEAR((*points)[0].y(), holder->rect.top() + offset.y() * smaller.fs() / styles.fs(), 0.02);
  }
  EXPECT_EQ(shown, 1);
}

TEST(InkAnchors, CaptureTakesTheNearestVerseStart) {
  const BookPage page = piecesPage();
  EXPECT_EQ(inkAnchorFor(page, {10, 70})->piece.verse, 2);
  EXPECT_FALSE(inkAnchorFor(page, {10, 70})->continuation);
  // Nearer to verse 2's continuation than to any verse start: still a verse start.
  EXPECT_EQ(inkAnchorFor(page, {200, 5})->piece.verse, 3);
  EXPECT_FALSE(inkAnchorFor(BookPage{}, {0, 0}));
  // A stroke of a verse without a start on the page is not drawn there.
  InkStroke other;
  other.verse = 9;
  other.points = {{0, 0}};
  EXPECT_FALSE(strokePointsOnPage(other, page, 14));
}

}  // namespace
}  // namespace tarvene::test
