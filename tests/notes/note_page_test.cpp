// The note page on its paper: the line grid and where text, rules and stickies
// land on it, the sticky commands and their dialog, and the appearance sheet.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "core/app_controller.h"
#include "core/ui/palette.h"
#include "core/ui/theme.h"
#include "modules/module_manager.h"
#include "notes/note_appearance.h"
#include "notes/note_document.h"
#include "notes/note_editor_styles.h"
#include "notes/note_look.h"
#include "notes/note_page_grid.h"
#include "notes/note_store.h"
#include "notes/paper_style.h"
#include "notes/ui/lined_paper.h"
#include "notes/ui/note_appearance_sheet.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editor_page.h"
#include "notes/ui/note_page_view.h"
#include "notes/ui/note_sticky_dialog.h"
#include "notes/ui/note_sticky_view.h"
#include "notes_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace note_page_test {

// Pins the arithmetic of the grid with plain numbers, without a page or an editor. The page tests
// further down build on these functions: they take metrics() from a live page and compare laid-out
// text with baselineInLine(), so a wrong sum here would make those failures hard to read.
TEST(NotePageGrid, LineHeightsBaselinesAndHeadings) {
  struct Case {
    double size, spacing, scale;
    int lineHeight;
  };
  // The line height is size × spacing × scale, rounded to the nearest whole pixel: 17 × 1.7 = 28.9
  // gives 29, 17 × 1.5 = 25.5 gives 26, 20 × 1.3 is 26 as it stands, and 16 × 2.0 × 1.25 = 40
  // brings in the font's own scale.
  for (const Case& c :
       {Case{17, 1.7, 1.0, 29}, Case{17, 1.5, 1.0, 26}, Case{20, 1.3, 1.0, 26}, Case{16, 2.0, 1.25, 40}})
    EXPECT_EQ(notePageMetrics(c.size, c.spacing, c.scale, {}).lineHeight, c.lineHeight) << c.size << " × " << c.spacing;

  // With a font of 0.95 above and 0.25 below the baseline, per unit of size, the text takes 17 ×
  // 1.2 = 20.4 px of the 29 px line. Half of the 8.6 px left over goes above it, so the baseline
  // is at 4.3 + 16.15 = 20.45. The rule lies 17 × 0.35 = 5.95 px lower, at 26.4.
  const NotePageMetrics m = notePageMetrics(17, 1.7, 1.0, {0.95, 0.25});
  EXPECT_NEAR(baselineInLine(m), 20.45, 1e-9);
  EXPECT_NEAR(ruleOffsetInLine(m), 20.45 + 17 * 0.35, 1e-9);
  // The first rule of the page belongs to its third grid line: two whole lines of 29 px come
  // before it, so it lies at 58 + 26.4 = 84.4.
  EXPECT_NEAR(pageFirstRuleOffset(m), 58 + 26.4, 1e-9);
  // Heading 1 and 2 take two grid lines, heading 3 one.
  EXPECT_EQ(headingOnGrid(m, 1.6).lines, 2);
  // The second line of a two-line heading is empty space above its text, (2 - 1) × 29 = 29 px, so
  // the text sits in the lower line and what follows is back on the grid. A one-line heading has
  // no such space, hence the 0 below.
  EXPECT_EQ(headingOnGrid(m, 1.6).topSpacing, 29);
  EXPECT_EQ(headingOnGrid(m, 1.35).lines, 2);
  EXPECT_EQ(headingOnGrid(m, 1.15).lines, 1);
  EXPECT_EQ(headingOnGrid(m, 1.15).topSpacing, 0);
  // A family the toolkit cannot lay out still gets metrics, measured once.
  const FontLineMetrics theme = fontLineMetrics(std::nullopt);
  // The metrics are fractions of the font size, not pixels, so a usable ascent is somewhere above
  // a half.
  EXPECT_GT(theme.ascent, 0.5);
  EXPECT_EQ(fontLineMetrics(std::nullopt), theme);
}

TEST(NotePageGrid, PageWidthPaddingAndStickyPlaces) {
  EXPECT_EQ(notePageWidth(1200), 900);
  EXPECT_EQ(notePageWidth(600), 600);
  EXPECT_EQ(notePageLeftPadding(paperStyleOf(NotePaper::legal)), 64);
  // On legal paper the margin line stands 12 px left of the text, which starts at 64. Changing one
  // of the two numbers without the other moves the text against the line.
  EXPECT_EQ(marginLineX(paperStyleOf(NotePaper::legal)), 52);
  for (NotePaper paper : kAllPapers) {
    if (paper != NotePaper::legal) {
      EXPECT_EQ(notePageLeftPadding(paperStyleOf(paper)), 24) << notePaperName(paper).toStdString();
    }
  }
  // A sticky's x is a fraction of the page's width, and its left edge is then held back from the
  // right side: 1.0 × 900 is cut to 730, which leaves 170 px. 0.5 × 900 = 450 needs no cut. On a
  // page of 150 px the limit would be -20, so it stops at 0.
  EXPECT_EQ(stickyLeft(1.0, 900), 730);
  EXPECT_EQ(stickyLeft(1.0, 150), 0);
  EXPECT_EQ(stickyLeft(0.5, 900), 450);
}

// "누런 종이" names both a note paper and a screen palette; each keeps its own translation.
TEST(NotePaperLabels, KraftPaperIsTranslatedApartFromTheSepiaPalette) {
  // In Korean the two labels are the same string, so a translation looked up by that string alone
  // would give one answer for both. The English and Chinese rows show that it has to differ; the
  // grid row covers the ordinary lookup.
  const struct {
    UiLang lang;
    const char* paper;
    const char* palette;
    const char* grid;  // a paper without a context entry
  } cases[] = {
      {UiLang::ko, "누런 종이", "누런 종이", "모눈 종이"},
      {UiLang::en, "Yellowed paper", "Sepia paper", "Grid paper"},
      {UiLang::zh, "牛皮纸", "米黄纸", "方格纸"},
  };
  for (const auto& c : cases) {
    // The label functions take no language, they read the one in force, so it has to be set before
    // the calls and hold for the whole turn of the loop.
    test::ScopedUiLang lang(c.lang);
    EXPECT_EQ(paperLabel(NotePaper::kraft), QString::fromUtf8(c.paper));
    EXPECT_EQ(paletteLabel(Palette::sepia), QString::fromUtf8(c.palette));
    EXPECT_EQ(paperLabel(NotePaper::grid), QString::fromUtf8(c.grid));
  }
}

TEST(NoteStickies, NewOnesMovesAndDialogResults) {
  NoteLook look;
  // The colour cycles by the number of stickies already there.
  struct Case {
    int existing;
    StickyColor colour;
  };
  // There are five colours in turn: 0 stickies give the first, 1 the second, 5 wraps round to the
  // first again and 7 gives the third. The stickies already present are all blue, which shows that
  // their number decides and not their colours.
  for (const Case& c : {Case{0, StickyColor::yellow}, Case{1, StickyColor::pink}, Case{5, StickyColor::yellow},
                        Case{7, StickyColor::green}}) {
    NoteLook with = look;
    for (int i = 0; i < c.existing; ++i) with.stickies.push_back(initNoteSticky(StickyColor::blue, 10));
    const NoteSticky added = newNoteSticky(with, 500);
    EXPECT_EQ(added.color, c.colour) << c.existing;
    // The second argument is how far the page is scrolled, and the sticky goes 16 px below that:
    // 500 + 16 = 516. It therefore appears in view on a scrolled page too.
    EXPECT_EQ(added.y, 516);
    EXPECT_EQ(added.x, 0.6);
    EXPECT_EQ(added.text, QString());
    EXPECT_EQ(added.id.size(), 16);
  }
  EXPECT_EQ(newNoteSticky(look, 0).y, 16);

  const NoteSticky a = initNoteSticky(StickyColor::yellow, 100, QStringLiteral("a"), QStringLiteral("one"), 0.5);
  const NoteSticky b = initNoteSticky(StickyColor::pink, 200, QStringLiteral("b"), QStringLiteral("two"), 0.9);
  const std::vector<NoteSticky> list{a, b};
  // Past the top edge stops at 0, past the right edge at 1.0.
  auto moved = movedStickies(list, QStringLiteral("b"), 900, -1000, 900);
  // The horizontal move comes in pixels and is divided by the page width before it is added: 0.9 +
  // 900 / 900 = 1.9 is cut to 1.0. The vertical one is plain pixels: 200 - 1000 = -800 is cut to
  // 0. The other sticky must come through untouched.
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)[1].x, 1.0);
  EXPECT_EQ((*moved)[1].y, 0);
  EXPECT_EQ((*moved)[0], a);
  // A move inside the limits, with the same sums: 0.5 - 90 / 900 = 0.4 and 100 + 50 = 150.
  moved = movedStickies(list, QStringLiteral("a"), -90, 50, 900);
  EXPECT_NEAR((*moved)[0].x, 0.4, 1e-12);
  EXPECT_EQ((*moved)[0].y, 150);
  // An id that is not in the list gives no list at all instead of an unchanged one, so a caller
  // can tell that there is nothing to store.
  EXPECT_FALSE(movedStickies(list, QStringLiteral("gone"), 1, 1, 900));

  // Only the colour changes: text, id, place and order stay.
  const auto recoloured =
      stickiesWithResult(list, QStringLiteral("a"), {QStringLiteral("one"), StickyColor::green, false});
  ASSERT_TRUE(recoloured);
  EXPECT_EQ((*recoloured)[0], copyNoteSticky(a, {.color = StickyColor::green}));
  EXPECT_EQ((*recoloured)[1], b);
  // The last field of the result means the sticky was peeled off. It wins over the text and colour
  // beside it: the sticky leaves the list, and the others keep their order.
  const auto peeled = stickiesWithResult(list, QStringLiteral("a"), {QString(), StickyColor::yellow, true});
  ASSERT_TRUE(peeled);
  EXPECT_EQ(*peeled, std::vector<NoteSticky>{b});
  EXPECT_FALSE(stickiesWithResult(list, QStringLiteral("gone"), {}));

  // The tilt is the same in every run and stays within ±0.02.
  EXPECT_EQ(stickyTilt(QStringLiteral("0123456789abcdef")), stickyTilt(QStringLiteral("0123456789abcdef")));
  // The tilt is worked out from the id, so it can fall to either side; the absolute value checks
  // both bounds at once, with a hair of room for floating-point error.
  for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
    EXPECT_LE(std::abs(stickyTilt(id)), 0.02 + 1e-12);
  }
}

TEST(NoteLooks, CopiesAndFonts) {
  NoteLook look;
  look.font = QStringLiteral("system:Gentium Plus");
  // A field left out of the changes keeps its old value. An empty font in the changes therefore
  // means "as before" and cannot also mean "none", which is why clearing takes the separate
  // clearFont flag. When both are given, as two lines down, clearFont wins.
  EXPECT_EQ(copyNoteLook(look, {.paper = NotePaper::grid}).font, look.font);
  EXPECT_EQ(copyNoteLook(look, {.paper = NotePaper::grid}).paper, NotePaper::grid);
  EXPECT_EQ(copyNoteLook(look, {.font = QStringLiteral("module:x"), .clearFont = true}).font, std::nullopt);
  EXPECT_EQ(copyNoteLook(look, {.size = 20.0}).lineSpacing, look.lineSpacing);

  AppController controller;
  // The controller's tables are keyed by the bare module id, while a note's look stores it with
  // "module:" in front. Resolving has to take the prefix off before it looks the family up.
  controller.fontFamilies[QStringLiteral("ko-hand")] = QStringLiteral("Hand Family");
  controller.fontScales[QStringLiteral("ko-hand")] = 1.1;
  struct Case {
    std::optional<QString> id;
    ResolvedNoteFont resolved;
  };
  // A module font gives its family and its own scale, and falls back to the default while the
  // module is not loaded. A system font is passed on by name, even when it is not installed, at
  // scale 1.0. A name without a known prefix counts as no font.
  for (const Case& c :
       {Case{QStringLiteral("module:ko-hand"), {QStringLiteral("Hand Family"), 1.1}},
        Case{QStringLiteral("module:not-loaded"), {}},
        Case{QStringLiteral("system:Not Installed Anywhere"), {QStringLiteral("Not Installed Anywhere"), 1.0}},
        Case{QStringLiteral("Gentium Plus"), {}}, Case{std::nullopt, {}}})
    EXPECT_EQ(resolveNoteFont(controller, c.id), c.resolved) << c.id.value_or("none").toStdString();
}

TEST(NoteAppearanceChoices, SpacingsSizesAndFontSearch) {
  struct Case {
    double current;
    QStringList labels;
  };
  // The five fixed spacings are offered, and a current value that is not one of them joins in its
  // sorted place, so the box can show what the note has. Labels have one decimal unless the value
  // needs two: 2.0 but 1.85.
  for (const Case& c :
       {Case{1.7, {"1.3", "1.5", "1.7", "2.0", "2.5"}}, Case{1.85, {"1.3", "1.5", "1.7", "1.85", "2.0", "2.5"}},
        Case{3.0, {"1.3", "1.5", "1.7", "2.0", "2.5", "3.0"}}}) {
    QStringList labels;
    for (double v : lineSpacingChoices(c.current)) labels << lineSpacingLabel(v);
    EXPECT_EQ(labels, c.labels) << c.current;
  }
  CatalogueEntry entry;
  // The compressed size is shown when it is known, as that is what gets downloaded: 3407872 /
  // 1048576 = 3.25, and the much larger plain size is ignored. With a compressed size of 0 the
  // plain size takes its place.
  entry.gzSize = 3407872;
  entry.size = 9999999;
  EXPECT_EQ(fontDownloadSize(entry), QStringLiteral("3.25 MB"));
  entry.gzSize = 0;
  entry.size = 1048576;
  EXPECT_EQ(fontDownloadSize(entry), QStringLiteral("1.00 MB"));

  QStringList fonts{QStringLiteral("Arial"), QStringLiteral(" Noto spaced")};
  for (int i = 0; i < 300; ++i) fonts << QStringLiteral("Noto Sans %1").arg(i);
  // The search ignores case, keeps the order of the list and stops at 200 names. 301 names match:
  // the one with the leading blank comes first, then Noto Sans 0 to 198 fill the other 199 places.
  // An empty search matches every name and is cut at 200 too.
  const QStringList noto = matchingPcFonts(fonts, QStringLiteral("NOTO"));
  ASSERT_EQ(noto.size(), 200);
  EXPECT_EQ(noto.first(), QStringLiteral(" Noto spaced"));
  EXPECT_EQ(noto.last(), QStringLiteral("Noto Sans 198"));
  EXPECT_EQ(matchingPcFonts(fonts, QString()).first(), QStringLiteral("Arial"));
  EXPECT_EQ(matchingPcFonts(fonts, QString()).size(), 200);
  // The search text is not trimmed.
  EXPECT_EQ(matchingPcFonts(fonts, QStringLiteral(" noto")), QStringList{QStringLiteral(" Noto spaced")});
  EXPECT_EQ(fontStyleLabel(QStringLiteral("hand")), QStringLiteral("손글씨"));
  EXPECT_EQ(fontStyleLabel(std::nullopt), QStringLiteral("글꼴"));
}

// Fixture for tests on a live page. Notes are stored through the controller the page also uses, so
// rowOf() reads back what the page itself has written, and a test can hold the page's note against
// the stored row.
class NotePageTest : public test::NotesTest {
 protected:
  Note storedNote(const QString& rich, NotePaper paper = NotePaper::lined) {
    Note n = initNote();
    n.title = QStringLiteral("Grid");
    n.rich = rich;
    n.look.paper = paper;
    // The plain body is read from the document that the operations build, so the two forms of the
    // note agree when it is saved. The saved note is used without a check, so it must be one the
    // store accepts; it has a title even where the text is short.
    auto document = documentFromNote(n);
    n.body = document->toPlainText();
    return *saveNoteWithRefs(*controller, n);
  }
  std::unique_ptr<NoteEditorPage> open(const Note& note, QSize size = {1000, 760}) {
    auto page = std::make_unique<NoteEditorPage>(*controller, note);
    page->resize(size);
    page->show();
    test::settle();
    // Relayout comes after the pending events, once the page has its real size. The tests that use
    // open() can then measure positions straight away instead of waiting for a layout still to
    // come.
    page->pageView()->relayout();
    return page;
  }
  std::optional<Note> rowOf(const QString& uid) { return db().findNoteByUid(uid); }
  // The dialog may be a window of its own or a child of one, so both lists are searched. Hidden
  // dialogs are passed over: one that has been closed but not yet deleted must not count as open.
  // Null means that none is showing, which the tests wait for after a click.
  static NoteStickyDialog* stickyDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<NoteStickyDialog*>(w); d && d->isVisible()) return d;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* d = qobject_cast<NoteStickyDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
  }
};

// A paragraph, a paragraph long enough to wrap, heading 1, text, heading 3, text.
QString gridBody() {
  const std::string longLine(60, 'x');
  // 30 × 15 = 450 characters, more than fits on a line of the page, so this paragraph wraps and
  // the grid is tested on continued lines as well as on first ones.
  std::string wrapped;
  for (int i = 0; i < 30; ++i) wrapped += "words and more ";
  nlohmann::ordered_json ops = nlohmann::ordered_json::array();
  ops.push_back({{"insert", "First line\n" + wrapped + "\nBig heading"}});
  // A heading is an attribute of the line's closing newline, not of its words. That is why the
  // heading text ends the operation before, and the newline comes in one of its own.
  ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 1}}}});
  ops.push_back({{"insert", "After the heading\nSmall heading"}});
  ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 3}}}});
  ops.push_back({{"insert", "Last line\n"}});
  return encodeNoteOps(ops);
}

TEST_F(NotePageTest, BaselinesLieOnTheFixedLineGridAndRulesUnderThem) {
  for (NotePaper paper : {NotePaper::lined, NotePaper::legal, NotePaper::grid}) {
    auto page = open(storedNote(gridBody(), paper));
    NotePageView* view = page->pageView();
    const NotePageMetrics m = view->metrics();
    const int L = m.lineHeight;
    // The sums below hold for whatever the line height is, but a changed default look would
    // quietly test another page than the one meant: 17 × 1.7 = 28.9, rounded to 29.
    ASSERT_EQ(L, 29);
    NoteBodyEdit* body = page->body();
    // The text starts 64 px from the page's left edge with the margin line, else 24.
    EXPECT_EQ(body->x(), paper == NotePaper::legal ? 64 : 24) << notePaperName(paper).toStdString();
    const QTextDocument* document = body->document();
    const double bodyTop = body->y();
    int gridLine = 3;  // title row (two lines) and date line above the body
    int wrappedLines = 0;
    std::vector<double> baselines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      const double factor = headingFactor(block);
      // The spare line of a heading is above its text, so it is skipped before the first baseline
      // is compared: heading 1 takes two grid lines and moves the count on by one, heading 3 takes
      // one and moves it by none.
      if (factor > 0) gridLine += headingGridLines(factor) - 1;
      const double top = document->documentLayout()->blockBoundingRect(block).top();
      const QTextLayout* layout = block.layout();
      ASSERT_GT(layout->lineCount(), 0);
      if (layout->lineCount() > 1) wrappedLines = layout->lineCount();
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const double baseline = bodyTop + top + line.y() + line.ascent();
        // The expected place is counted from the top of the page and not from the line before.
        // Rounding errors cannot hide by adding up slowly: a drift of a small part of a pixel per
        // line would pass 0.6 further down the wrapped paragraph.
        EXPECT_NEAR(baseline, gridLine * L + baselineInLine(m), 0.6)
            << notePaperName(paper).toStdString() << " block " << block.blockNumber() << " line " << i;
        baselines.push_back(baseline);
        ++gridLine;
      }
    }
    EXPECT_GT(wrappedLines, 1) << "the long paragraph wraps";
    LinedPaper* lined = view->linedPaper();
    ASSERT_NE(lined, nullptr);
    // Grid paper has its own pattern, so the widget that draws rules under the text is hidden
    // there and the comparison of rules with baselines is left out.
    EXPECT_EQ(lined->isVisible(), paper != NotePaper::grid);
    if (paper == NotePaper::grid) continue;
    // One rule 3 px under every baseline, in page coordinates.
    std::vector<double> rules = lined->ruleYs();
    // The numbers must agree before the pairs are compared: a wrapped line has a rule of its own,
    // and the empty line above a heading has none from this widget.
    ASSERT_EQ(rules.size(), baselines.size());
    for (size_t i = 0; i < rules.size(); ++i) EXPECT_NEAR(rules[i] + lined->y(), baselines[i] + 3, 0.01) << i;
    EXPECT_EQ(lined->marginLine(), paper == NotePaper::legal);
    EXPECT_EQ(lined->gutter(), paper == NotePaper::legal ? 64 : 24);
  }
}

TEST_F(NotePageTest, BelowTheTextTheRulesGoOnDownThePage) {
  // A short note on ruled paper: the page shows rules at the line pitch all the way down, not a blank stretch.
  for (NotePaper paper : {NotePaper::lined, NotePaper::legal, NotePaper::kraft}) {
    SCOPED_TRACE(notePaperName(paper).toStdString());
    auto page = open(storedNote(encodeNoteOps(nlohmann::ordered_json::array({{{"insert", "One line\n"}}})), paper));
    NotePageView* view = page->pageView();
    const int L = view->metrics().lineHeight;
    LinedPaper* lined = view->linedPaper();
    ASSERT_NE(lined, nullptr);
    // Guards the loop further down: with a lower widget there would be too few rows to look at
    // below the single line of text.
    ASSERT_GT(lined->height(), 6 * L) << "the body fills the visible page";
    // The page as the screen shows it: the paper painter behind the sheet's content, then the content.
    const QImage shot = view->viewport()->grab().toImage();
    test::grabScreenshot(*view, QStringLiteral("note-page-short-") + notePaperName(paper));
    // The rules are in the widget's own coordinates and the picture is of the viewport, so the
    // first rule is mapped over once and the later rows are counted from it in steps of L.
    const int firstRule = lined->mapTo(view->viewport(), QPoint(0, qRound(lined->ruleYs().front()))).y();
    // The paper as shown half-way between the first two rules.
    const QColor paperColour = shot.pixelColor(shot.width() / 2, firstRule + L / 2);
    // A row counts as ruled when a pixel near it differs from the bare paper by more than 12,
    // summed over red, green and blue. It is read in the middle of the picture, which the few
    // words of the note, at the left, do not reach.
    auto ruledRowNear = [&](int y) {
      // The page's own rules lie at 0.35 of the font size under the baseline and the text's at 3
      // px, so for 17 px text they are 5.95 - 3 = 2.95 px apart. Four rows either way bridge that
      // and still stay far from the next rule, 29 px on.
      for (int dy = -4; dy <= 4; ++dy) {  // the page's rules lie a little lower than the text's
        const QColor px = shot.pixelColor(shot.width() / 2, y + dy);
        if (std::abs(px.red() - paperColour.red()) + std::abs(px.green() - paperColour.green()) +
                std::abs(px.blue() - paperColour.blue()) >
            12)
          return true;
      }
      return false;
    };
    // Stopping one line short of the end keeps the probe, which reads up to 4 px below y, inside
    // the picture.
    const int lastY = std::min(shot.height(), lined->mapTo(view->viewport(), QPoint(0, lined->height())).y()) - L;
    int rows = 0;
    // The first rule belongs to the one line of text, so the walk starts a line below it, where
    // there is no text to carry a rule.
    for (int y = firstRule + L; y < lastY; y += L, ++rows) EXPECT_TRUE(ruledRowNear(y)) << "no rule near y " << y;
    EXPECT_GE(rows, 5);
    // Half-way between two rules the paper is plain.
    EXPECT_FALSE(ruledRowNear(firstRule + 3 * L + L / 2));
  }
}

TEST_F(NotePageTest, LinesWithAnEmbedGetNoRulesAndCloseRulesAreOne) {
  QTextDocument document;
  document.setTextWidth(500);
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("text"));
  insertImageEmbed(document, {}, QStringLiteral("data:image/png;base64,AAAA"));
  cursor.movePosition(QTextCursor::End);
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("ruled"));
  // Asking for the size makes the toolkit finish the layout. Without it the blocks may have no
  // lines yet, and there would be nothing to rule or to measure.
  document.documentLayout()->documentSize();
  const std::vector<double> rules = linedPaperRules(document);
  // The first line also holds the word "text", so an embed takes the rule from the whole line it
  // stands on, whatever else is there.
  ASSERT_EQ(rules.size(), 1u) << "the line with the picture is unruled";
  const QTextBlock ruled = document.lastBlock();
  const QTextLine line = ruled.layout()->lineAt(0);
  EXPECT_NEAR(rules[0], document.documentLayout()->blockBoundingRect(ruled).top() + line.y() + line.ascent() + 3, 1e-6);
}

// Opening a long note lays out what the page shows, not the whole note: the
// toolkit lays out as much text as the editor's viewport is tall when it finds
// the viewport's width changed, and the body's viewport is as tall as the note.
TEST_F(NotePageTest, OpeningALongNoteLaysOutOnlyWhatIsShown) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "Paragraph " + std::to_string(i + 1) + " of a long sermon note, one line.\n";
  const Note note = storedNote(encodeNoteOps(nlohmann::ordered_json::array({{{"insert", text}}})));
  for (QSize size : {QSize(1000, 760), QSize(1280, 800), QSize(600, 900)}) {
    // Built by hand instead of through open(), because settling and a relayout could lay out more
    // text. What counts here is the work of one round of events and one painting.
    NoteEditorPage page(*controller, note);
    page.resize(size);
    page.show();
    QApplication::processEvents();
    page.grab();
    const QTextDocument* document = page.body()->document();
    EXPECT_GT(document->firstBlock().layout()->lineCount(), 0);
    // A block that has not been laid out has no lines, and that is how the test sees where the
    // layout stopped. The page must still be tall, at least 2500 lines for 3000 paragraphs, or the
    // scroll bar would show a long note as a short one.
    EXPECT_EQ(document->lastBlock().layout()->lineCount(), 0) << "the whole note was laid out at " << size.width();
    EXPECT_GT(page.body()->height(), 2500 * page.pageView()->metrics().lineHeight) << "the page's height is estimated";
  }
}

// A long note's page is as tall as its text from the open (an estimate while the
// text is laid out only in part), and scrolled to its end it ends with the text's
// last line, the body never scrolling by itself.
TEST_F(NotePageTest, ALongNotesPageIsAsTallAsItsText) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "Paragraph " + std::to_string(i + 1) + " of a long sermon note, one line.\n";
  auto page = open(storedNote(encodeNoteOps(nlohmann::ordered_json::array({{{"insert", text}}}))));
  NotePageView* view = page->pageView();
  const QTextDocument* document = page->body()->document();
  ASSERT_GE(document->blockCount(), 1500);
  const int L = view->metrics().lineHeight;
  EXPECT_GT(page->body()->height(), 1200 * L) << "the page is about as tall as its text";
  EXPECT_EQ(page->body()->verticalScrollBar()->maximum(), 0);

  QScrollBar* scroll = view->verticalScrollBar();
  // Painting at the end lays out more text, which can change the height and so move the end. The
  // scroll is repeated until the last block has lines and the bar rests at its maximum; the limit
  // of 50 turns makes a page that does not settle fail instead of hang.
  for (int i = 0; i < 50 && (document->lastBlock().layout()->lineCount() == 0 || scroll->value() < scroll->maximum());
       ++i) {
    scroll->setValue(scroll->maximum());
    view->viewport()->grab();
    test::settle();
  }
  ASSERT_GT(document->lastBlock().layout()->lineCount(), 0) << "scrolled to its end, the note is laid out";
  view->relayout();
  // The estimate is replaced by the real height here. The body must hold all of the text, or its
  // own scroll bar would come into play, and may be at most two lines taller, or blank paper would
  // follow the last words.
  const double textHeight = document->documentLayout()->documentSize().height();
  EXPECT_GE(page->body()->height(), textHeight);
  EXPECT_LE(page->body()->height(), textHeight + 2 * L);
  EXPECT_EQ(page->body()->verticalScrollBar()->maximum(), 0) << "the body never scrolls by itself";
}

// The paper painted for a stretch of a tall page is the whole page's paper there.
TEST(NotePaperPainter, AStretchPaintsWhatTheWholePageShowsThere) {
  const QSize size(300, 3000);
  // The stretches are chosen to start off the pattern: 977 is no multiple of 29, so a painter that
  // began its lines at the top of the stretch would draw them shifted. The third is also cut at
  // the sides, from x 40 to 139, and the last reaches the bottom edge.
  const std::vector<QRect> stretches{{0, 0, 300, 100}, {0, 977, 300, 61}, {40, 1500, 100, 500}, {0, 2950, 300, 50}};
  for (NotePaper paper : kAllPapers) {
    SCOPED_TRACE(notePaperName(paper).toStdString());
    const PaperPainter painter{&paperStyleOf(paper), 29, 70.5, 52, true};
    QImage whole(size, QImage::Format_ARGB32);
    whole.fill(Qt::white);
    {
      QPainter p(&whole);
      painter.paint(p, size.width(), size.height());
    }
    for (const QRect& stretch : stretches) {
      QImage part(size, QImage::Format_ARGB32);
      part.fill(Qt::white);
      {
        QPainter p(&part);
        p.setClipRect(stretch);  // as a paint event clips it
        painter.paint(p, size.width(), size.height(), stretch);
      }
      // The differing pixels are added up and checked once, so a shifted pattern gives one failure
      // with a number in it instead of thousands. Pixels outside the stretch are not compared: the
      // clip leaves them white.
      int differing = 0;
      for (int y = stretch.top(); y <= stretch.bottom(); ++y)
        for (int x = stretch.left(); x <= stretch.right(); ++x) differing += whole.pixel(x, y) != part.pixel(x, y);
      EXPECT_EQ(differing, 0) << "stretch at y " << stretch.y();
    }
  }
}

// The rules of a stretch are the rules of the whole text there: the blocks above
// it are skipped by halving, not walked.
TEST(NoteLinedPaperRules, AStretchHasTheRulesOfTheWholeTextThere) {
  QTextDocument document;
  document.setTextWidth(400);
  QTextCursor cursor(&document);
  for (int i = 0; i < 300; ++i) {
    if (i > 0) cursor.insertBlock();
    // Every fifth line wraps, every seventh is bigger.
    QTextCharFormat run;
    // Wrapped and bigger lines give the blocks uneven heights, so the place of a block cannot be
    // worked out from its number; a search that assumed equal heights would miss the stretch.
    if (i % 7 == 0) run.setFontPointSize(20);
    cursor.insertText(QStringLiteral("line %1 ").arg(i).repeated(i % 5 == 0 ? 12 : 1), run);
  }
  document.documentLayout()->documentSize();
  const std::vector<double> all = linedPaperRules(document);
  ASSERT_GT(all.size(), 300u);
  // Both the halving and the binary_search below rest on this order.
  ASSERT_TRUE(std::is_sorted(all.begin(), all.end()));
  const double height = document.documentLayout()->documentSize().height();
  struct Stretch {
    const char* what;
    double top, bottom;
  };
  for (const Stretch& s : {Stretch{"the top", 0, 400}, Stretch{"the middle", height / 2, height / 2 + 300},
                           Stretch{"the end", height - 250, height}, Stretch{"past the end", height + 10, height + 500},
                           Stretch{"one pixel", height / 3, height / 3 + 1}}) {
    SCOPED_TRACE(s.what);
    const std::vector<double> some = linedPaperRules(document, s.top, s.bottom);
    std::vector<double> expected;
    for (double y : all)
      if (y >= s.top && y <= s.bottom) expected.push_back(y);
    std::vector<double> inside;
    // A stretch may bring back rules from just outside it, since whole blocks are taken at its
    // edges. They are cut off before the lists are compared, and the exact comparison works
    // because both lists come from the same layout.
    for (double y : some)
      if (y >= s.top && y <= s.bottom) inside.push_back(y);
    EXPECT_EQ(inside, expected);
    // Beyond the stretch it reaches no further than the lines of the blocks at its edges.
    for (double y : some) EXPECT_TRUE(std::binary_search(all.begin(), all.end(), y)) << y;
    // Keeps the stretch cheap: returning every rule of the text would pass the checks above, but
    // not this one. The allowance is for the wrapped lines of the blocks at the two edges.
    EXPECT_LE(some.size(), expected.size() + 24);
  }
}

// Scrolled to the end of a long note, the ruled paper draws a rule 3 px under
// every baseline shown and nothing between them.
TEST_F(NotePageTest, AtTheEndOfALongNoteTheRulesLieUnderTheLastLines) {
  nlohmann::ordered_json ops = nlohmann::ordered_json::array();
  std::string text;
  for (int i = 0; i < 1200; ++i) {
    text += "Paragraph " + std::to_string(i + 1) + " of a long sermon note";
    // Every ninth paragraph wraps, and the heading near the end takes extra space, so the lines on
    // the last screen are not evenly spaced and a rule drawn at a plain fixed step would show up.
    if (i % 9 == 0) text += ", long enough to wrap onto a second line of the page at this width, and on";
    text += ".\n";
  }
  ops.push_back({{"insert", text + "Closing heading"}});
  ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 2}}}});
  ops.push_back({{"insert", "Amen.\n"}});
  auto page = open(storedNote(encodeNoteOps(ops)));
  NotePageView* view = page->pageView();
  QTextDocument* document = page->body()->document();
  LinedPaper* lined = view->linedPaper();
  ASSERT_TRUE(lined->isVisible());
  QScrollBar* scroll = view->verticalScrollBar();
  for (int i = 0; i < 50 && (document->lastBlock().layout()->lineCount() == 0 || scroll->value() < scroll->maximum());
       ++i) {
    scroll->setValue(scroll->maximum());
    view->viewport()->grab();
    test::settle();
  }
  ASSERT_GT(document->lastBlock().layout()->lineCount(), 0);
  const QImage shot = view->viewport()->grab().toImage();
  test::grabScreenshot(*page, QStringLiteral("note-page-long-end"));

  // The baselines shown, in the lined paper's coordinates.
  const double toLined = page->body()->y() - lined->y();  // siblings on the sheet
  const int shownTop = lined->mapFrom(view->viewport(), QPoint(0, 0)).y();
  const int shownBottom = shownTop + view->viewport()->height();
  std::vector<double> baselines;
  // Walks up from the end, so the work stays with the last screen of a long note. It can stop at
  // the first block that ends above the view, since earlier blocks lie higher still. Inserting at
  // the front keeps the baselines in order from top to bottom, as the rules are.
  for (QTextBlock block = document->lastBlock(); block.isValid(); block = block.previous()) {
    const double top = document->documentLayout()->blockBoundingRect(block).top() + toLined;
    if (top + block.layout()->boundingRect().height() < shownTop) break;
    for (int i = block.layout()->lineCount() - 1; i >= 0; --i) {
      const QTextLine line = block.layout()->lineAt(i);
      const double y = top + line.y() + line.ascent();
      // The rule's place, y + 3, decides whether a line counts as shown, not the baseline's. At
      // the edges one may be in view without the other, and then the two counts would differ.
      if (y + 3 >= shownTop && y + 3 < shownBottom) baselines.insert(baselines.begin(), y);
    }
  }
  ASSERT_GE(baselines.size(), 10u);
  const std::vector<double> rules = lined->ruleYs(shownTop, shownBottom);
  std::vector<double> shownRules;
  for (double y : rules)
    if (y >= shownTop && y < shownBottom) shownRules.push_back(y);
  ASSERT_EQ(shownRules.size(), baselines.size());
  for (size_t i = 0; i < baselines.size(); ++i) EXPECT_NEAR(shownRules[i], baselines[i] + 3, 0.01) << i;

  // On screen: the rule's colour in the gutter left of the text at each rule, the paper's half-way between.
  const QColor line = view->paper().line, paper = view->paper().background;
  auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 30;
  };
  // 8 px into the gutter, which is 24 px wide on this paper: the rule runs through it, and no
  // letter can be taken for a rule.
  const int x = lined->mapTo(view->viewport(), QPoint(8, 0)).x();
  // Goes by pairs, so that there is a next rule to find the middle with. The bound is written as i
  // + 1 because size() - 1 would wrap round to a huge number on an empty list.
  for (size_t i = 0; i + 1 < shownRules.size(); ++i) {
    // A rule at a fraction of a pixel may be painted on the row it starts in or on the next one,
    // so both are tried. Taking off shownTop turns the widget's coordinates into rows of the
    // picture.
    const int y = static_cast<int>(std::floor(shownRules[i])) - shownTop;
    EXPECT_TRUE(near(shot.pixelColor(x, y), line) || near(shot.pixelColor(x, y + 1), line)) << "rule " << i;
    const int between = static_cast<int>((shownRules[i] + shownRules[i + 1]) / 2) - shownTop;
    EXPECT_TRUE(near(shot.pixelColor(x, between), paper)) << "between rules " << i;
  }
}

TEST_F(NotePageTest, PageWidthFollowsTheAreaAndTheBodyDoesNotScrollByItself) {
  auto page = open(storedNote(gridBody()), {1200, 700});
  NotePageView* view = page->pageView();
  EXPECT_EQ(view->sheet()->width(), 900);
  // The page stops at 900 px in a wider window and stands in its middle: its left edge plus half
  // its width is the middle of the viewport, give or take a pixel of rounding.
  EXPECT_NEAR(view->sheet()->x() + 450, view->viewport()->width() / 2.0, 1.0);
  EXPECT_GE(view->sheet()->height(), view->viewport()->height());
  EXPECT_EQ(page->body()->verticalScrollBar()->maximum(), 0);
  page->resize(600, 700);
  test::settle();
  view->relayout();
  EXPECT_EQ(view->sheet()->width(), view->viewport()->width());
}

TEST_F(NotePageTest, StickiesAreStoredAtOnceAndShownOnThePage) {
  // A long note so the page can scroll 500 px.
  QString lines;
  for (int i = 0; i < 80; ++i) lines += QStringLiteral("line %1\n").arg(i);
  Note note = initNote();
  note.title = QStringLiteral("Stickies");
  note.body = lines;
  note = *saveNoteWithRefs(*controller, note);
  auto page = open(note);
  NotePageView* view = page->pageView();
  view->verticalScrollBar()->setValue(500);
  // The scroll bar cuts a value that is too large without a word. If the note were too short, the
  // sticky would simply land elsewhere, so the scroll is checked before the 516 below relies on
  // it.
  ASSERT_EQ(view->scrollOffset(), 500);

  // Added, then cancelled: an empty yellow sticky at x 0.6, y 516 stays stored.
  page->findChild<QAbstractButton*>(QStringLiteral("note-sticky"))->click();
  // The dialog need not be there when click() returns, so the test waits for it to show, and later
  // for it to go.
  ASSERT_TRUE(test::waitUntil([&] { return stickyDialog() != nullptr; }));
  NoteStickyDialog* dialog = stickyDialog();
  EXPECT_EQ(dialog->currentColor(), StickyColor::yellow);
  QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("note-sticky-cancel")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return stickyDialog() == nullptr; }));
  test::settle();
  auto stored = rowOf(note.uid);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->look.stickies.size(), 1u);
  const NoteSticky first = stored->look.stickies[0];
  EXPECT_EQ(first.color, StickyColor::yellow);
  EXPECT_EQ(first.x, 0.6);
  EXPECT_EQ(first.y, 516);
  EXPECT_EQ(first.text, QString());
  ASSERT_EQ(view->stickyViews().size(), 1u);
  NoteStickyView* shown = view->stickyViews()[0];
  // boxRect() is in the sticky view's own coordinates, so the view's position is added to get a
  // place on the page. On a page 900 px wide the left edge comes to 0.6 × 900 = 540.
  EXPECT_EQ(shown->boxRect().translated(shown->pos()).topLeft(), QPoint(int(stickyLeft(0.6, view->pageWidth())), 516));

  // Tapped: new text (blanks and line breaks kept) and colour, same id and place.
  QTest::mouseClick(shown, Qt::LeftButton, {}, shown->boxRect().center());
  ASSERT_TRUE(test::waitUntil([&] { return stickyDialog() != nullptr; }));
  dialog = stickyDialog();
  dialog->textField()->setPlainText(QStringLiteral("  pray\nfor Ann "));
  QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("sticky-color-pink")), Qt::LeftButton);
  QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("note-sticky-attach")), Qt::LeftButton);
  // Waits for the stored row and not for the dialog to close, as the row is what the checks below
  // read.
  ASSERT_TRUE(
      test::waitUntil([&] { return rowOf(note.uid)->look.stickies[0].text == QStringLiteral("  pray\nfor Ann "); }));
  stored = rowOf(note.uid);
  EXPECT_EQ(stored->look.stickies[0],
            copyNoteSticky(first, {.text = QStringLiteral("  pray\nfor Ann "), .color = StickyColor::pink}));

  // A drag moves it on the page; only its end stores the place.
  page->moveNoteSticky(first.id, -10000, -10000);
  EXPECT_EQ(page->note().look.stickies[0].y, 0);
  EXPECT_EQ(page->note().look.stickies[0].x, 0);
  // Dragging changes the page's note in memory without marking it as edited, so the row still has
  // 516 while the sticky is already at 0. The place reaches the database with endStickyDrag(); a
  // drag that does not end in that call leaves the old place stored.
  EXPECT_FALSE(page->isDirty());
  EXPECT_EQ(rowOf(note.uid)->look.stickies[0].y, 516);
  page->endStickyDrag();
  EXPECT_EQ(rowOf(note.uid)->look.stickies[0].y, 0);

  // A second one, peeled off at once: the list is as it was, stored.
  page->findChild<QAbstractButton*>(QStringLiteral("note-sticky"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return stickyDialog() != nullptr; }));
  // The new sticky is in the database while its dialog is still open. Peeling it off therefore has
  // to store the list again, not merely drop something unsaved. It is pink because one sticky was
  // there before it.
  EXPECT_EQ(rowOf(note.uid)->look.stickies.size(), 2u);
  EXPECT_EQ(stickyDialog()->currentColor(), StickyColor::pink);
  QTest::mouseClick(stickyDialog()->findChild<QAbstractButton*>(QStringLiteral("note-sticky-peel")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return rowOf(note.uid)->look.stickies.size() == 1; }));
  test::settle();
  EXPECT_EQ(view->stickyViews().size(), 1u);
}

TEST_F(NotePageTest, TheAppearanceSheetStoresEachChangeAtOnce) {
  auto page = open(storedNote(gridBody()));
  page->findChild<QAbstractButton*>(QStringLiteral("note-look"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return page->appearanceSheet() != nullptr; }));
  NoteAppearanceSheet* sheet = page->appearanceSheet();
  const QString uid = page->note().uid;
  auto* grid = sheet->findChild<QAbstractButton*>(QStringLiteral("paper-grid"));
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(grid->property("current").toBool());
  grid->click();
  // Read straight after the click, with no wait: the choice has to be stored within the click
  // itself.
  EXPECT_EQ(rowOf(uid)->look.paper, NotePaper::grid);
  EXPECT_EQ(page->pageView()->paper().pattern, PaperPattern::grid);
  test::settle();
  // The button is looked up again, so the check does not depend on the earlier one having lived
  // through the change of look.
  grid = sheet->findChild<QAbstractButton*>(QStringLiteral("paper-grid"));
  EXPECT_TRUE(grid->property("current").toBool()) << "the grid swatch gets the wide border";

  sheet->sizeSlider()->setValue(22);
  EXPECT_EQ(rowOf(uid)->look.size, 22);
  EXPECT_EQ(page->pageView()->metrics().lineHeight, 37);  // 22 × 1.7 = 37.4
  QComboBox* spacing = sheet->lineSpacingBox();
  const int twice = spacing->findText(QStringLiteral("2.0"));
  ASSERT_GE(twice, 0);
  spacing->setCurrentIndex(twice);
  // Setting the index from code does not send activated(), which the combo box keeps for a choice
  // made by the user, so the test sends it by hand.
  Q_EMIT spacing->activated(twice);
  EXPECT_EQ(rowOf(uid)->look.lineSpacing, 2.0);
  EXPECT_EQ(page->pageView()->metrics().lineHeight, 44);

  // Without a catalogue and PC fonts: the default font, the free-font caption and the loading caption.
  EXPECT_NE(sheet->findChild<QAbstractButton*>(QStringLiteral("font-default")), nullptr);
  EXPECT_NE(sheet->findChild<QLabel*>(QStringLiteral("note-fonts-loading")), nullptr);
  EXPECT_FALSE(sheet->fontSearchField()->isVisible());
}

TEST_F(NotePageTest, APaperClickKeepsTheSheetWhereItIsAndEscapeClosesTheSheetFirst) {
  // The sheet as the editor drives it (each change comes back as the stored look), with
  // the computer's fonts listed and too short for all of it: the list scrolls.
  std::unique_ptr<NoteAppearanceSheet> standalone;
  // The callback hands the changed look back to the sheet through the pointer declared above. It
  // captures that pointer by reference and runs on a change, by which time the pointer has been
  // set.
  standalone = std::make_unique<NoteAppearanceSheet>(
      *controller, NoteLook{}, QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")},
      [&](const NoteLook& l) { standalone->setLook(l); });
  standalone->resize(520, 300);
  standalone->show();
  // A widget has the focus only in an active window, and the focus is checked after each click
  // below.
  QApplication::setActiveWindow(standalone.get());
  test::settle();
  auto* list = standalone->findChild<QScrollArea*>(QStringLiteral("note-appearance-list"));
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->verticalScrollBar()->maximum(), 0) << "the test needs a list that scrolls";
  for (const char* name : {"paper-dots", "paper-legal", "paper-kraft"}) {
    const int before = list->verticalScrollBar()->value();
    // The guarded pointer turns null if the button is destroyed. The check after the click thus
    // also shows that the swatch was kept and not replaced, as a replacement would lose the focus
    // and let the list scroll to wherever it went.
    QPointer<QAbstractButton> paper = standalone->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(paper);
    QTest::mouseClick(paper, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(list->verticalScrollBar()->value(), before) << name;
    ASSERT_TRUE(paper && paper->isVisible()) << name;
    EXPECT_TRUE(paper->hasFocus()) << name << ": the next click would pick what the focus scrolled to";
    EXPECT_TRUE(paper->property("current").toBool()) << name;
  }
  EXPECT_EQ(standalone->look().paper, NotePaper::kraft);
  EXPECT_FALSE(test::grabScreenshot(*standalone, QStringLiteral("note-appearance-after-paper-clicks")).isEmpty());
  standalone.reset();

  // Escape with the keys in the editor under the sheet closes the sheet, and only the sheet.
  auto page = open(storedNote(gridBody()));
  QApplication::setActiveWindow(page->window());
  page->findChild<QAbstractButton*>(QStringLiteral("note-look"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return page->appearanceSheet() != nullptr; }));
  NoteAppearanceSheet* sheet = page->appearanceSheet();
  int escapesReachingThePage = 0;
  struct Counter : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    // Returning false lets the key go on, so the filter counts without changing what happens. It
    // is set on both the page and the body, since a key the body does not use goes on to its
    // parents.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ++*count;
      return false;
    }
  } counter(&escapesReachingThePage);
  page->installEventFilter(&counter);
  page->body()->installEventFilter(&counter);
  page->body()->setFocus();
  QPointer<NoteAppearanceSheet> alive(sheet);
  QTest::keyClick(page->body(), Qt::Key_Escape);
  // The pointer turns null when the sheet is deleted, so this waits for more than the sheet being
  // hidden.
  EXPECT_TRUE(test::waitUntil([&] { return !alive; }));
  EXPECT_EQ(escapesReachingThePage, 0);
  EXPECT_EQ(page->appearanceSheet(), nullptr);
  page->removeEventFilter(&counter);
  page->body()->removeEventFilter(&counter);
}

TEST_F(NotePageTest, CatalogueFontsReadyOrOfferedAndAFinishedDownloadChoosesThem) {
  auto entry = [](const char* id, const char* language, const char* version) {
    CatalogueEntry e;
    e.id = QString::fromLatin1(id);
    e.type = QStringLiteral("font");
    e.language = QString::fromLatin1(language);
    e.version = QString::fromLatin1(version);
    e.style = QStringLiteral("hand");
    e.gzSize = 3407872;
    e.title.set(QStringLiteral("en"), QString::fromLatin1(id));
    e.title.set(QStringLiteral("ko"), QString::fromLatin1(id));
    return e;
  };
  ModuleCatalogue catalogue;
  // One entry for each case: installed in the offered version, installed in an older one, not
  // installed, and in a language for which the sheet offers no font.
  catalogue.modules = {entry("font-ready", "ko", "1"), entry("font-newer", "latin", "2"), entry("font-get", "ko", "1"),
                       entry("font-ja", "ja", "1")};
  controller->moduleManager->setCatalogue(catalogue);
  for (const char* id : {"font-ready", "font-newer"}) {
    InstalledModule record;
    record.id = QString::fromLatin1(id);
    record.version = QStringLiteral("1");
    controller->moduleManager->putInstalled(record);
    // Both modules have their family loaded, so the version alone separates them: 1 against an
    // offered 1 gives a row to choose, 1 against an offered 2 gives a tile to download.
    controller->fontFamilies[record.id] = QStringLiteral("DejaVu Serif");
  }
  NoteLook look;
  std::optional<NoteLook> sent;
  NoteAppearanceSheet sheet(*controller, look, {QStringLiteral("DejaVu Sans")}, [&](const NoteLook& l) { sent = l; });
  sheet.resize(500, 700);
  sheet.show();
  EXPECT_NE(sheet.findChild<QAbstractButton*>(QStringLiteral("font-module:font-ready")), nullptr);
  // Installed but with a newer version offered: a tile with its get button, not a row.
  EXPECT_EQ(sheet.findChild<QAbstractButton*>(QStringLiteral("font-module:font-newer")), nullptr);
  EXPECT_NE(sheet.findChild<QWidget*>(QStringLiteral("font-tile-font-newer")), nullptr);
  EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("font-tile-font-ja")), nullptr);
  auto* tile = sheet.findChild<QWidget*>(QStringLiteral("font-tile-font-get"));
  ASSERT_NE(tile, nullptr);
  bool sized = false;
  for (QLabel* label : tile->findChildren<QLabel*>())
    sized = sized || label->text() == QStringLiteral("손글씨 · 3.25 MB");
  EXPECT_TRUE(sized);
  EXPECT_TRUE(sheet.fontSearchField()->isVisible());

  // The install ends with the module's family loaded: the note takes it.
  bool ringShown = false;
  // The installer returns no result. What tells the sheet that it worked is the family found under
  // the module's id afterwards, so this one registers it; the later one leaves it out, and no font
  // is chosen.
  sheet.setInstaller([&](AppController& c, CatalogueEntry e) -> QCoro::Task<> {
    // Looked up from inside the installer, because the ring is there while the download runs and
    // gone once it has ended.
    ringShown = sheet.findChild<QWidget*>(QStringLiteral("font-downloading")) != nullptr;
    c.fontFamilies[e.id] = QStringLiteral("DejaVu Sans Mono");
    c.notifyListeners();
    co_return;
  });
  QTest::mouseClick(tile->findChild<QAbstractButton*>(QStringLiteral("font-get")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return sent.has_value(); }));
  EXPECT_TRUE(ringShown);
  EXPECT_EQ(sent->font, QStringLiteral("module:font-get"));
  EXPECT_EQ(sheet.downloadingFontId(), std::nullopt);

  // A failed install chooses nothing.
  sent.reset();
  sheet.setInstaller([](AppController&, CatalogueEntry) -> QCoro::Task<> { co_return; });
  // Awaited directly, so the download is known to be over when the next line checks that no look
  // was sent.
  test::await(sheet.downloadNoteFont(entry("font-fails", "ko", "1")));
  EXPECT_FALSE(sent);

  // Typing in the search field lists the matching PC fonts; a row chooses "system:" + name.
  QTest::keyClicks(sheet.fontSearchField(), QStringLiteral("DEJAVU"));
  auto* row = sheet.findChild<QAbstractButton*>(QStringLiteral("font-system:DejaVu Sans"));
  ASSERT_NE(row, nullptr);
  row->click();
  EXPECT_EQ(sent->font, QStringLiteral("system:DejaVu Sans"));
  // The letter is added to what is already in the field, so the search becomes "DEJAVUx", which
  // matches no font.
  QTest::keyClicks(sheet.fontSearchField(), QStringLiteral("x"));
  test::settle();
  EXPECT_EQ(sheet.findChild<QAbstractButton*>(QStringLiteral("font-system:DejaVu Sans")), nullptr);
}

TEST_F(NotePageTest, ASizeOf17Point4ShowsAs17) {
  NoteLook look;
  look.size = 17.4;
  NoteAppearanceSheet sheet(*controller, look, {}, {});
  // The slider holds whole numbers, so the stored 17.4 is rounded for it, and the label has to
  // show the same number as the slider.
  EXPECT_EQ(sheet.sizeSlider()->value(), 17);
  EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("note-look-size-value"))->text(), QStringLiteral("17"));
}

TEST_F(NotePageTest, Screenshots) {
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    applyTheme(buildAppTheme(brightness));
    const char* tone = brightness == Brightness::dark ? "dark" : "light";
    for (NotePaper paper : kAllPapers) {
      Note note = storedNote(gridBody(), paper);
      NoteLook look = note.look;
      // The ids are fixed because a sticky's tilt comes from its id: with new ids the pictures
      // would differ from run to run.
      look.stickies = {initNoteSticky(StickyColor::yellow, 40, QStringLiteral("0000000000000001"),
                                      QStringLiteral("Pray for the youth group")),
                       initNoteSticky(StickyColor::blue, 220, QStringLiteral("0000000000000002"), QString(), 0.75)};
      note.look = look;
      note = *saveNoteWithRefs(*controller, note);
      auto page = open(note, {1100, 760});
      test::grabScreenshot(*page, QStringLiteral("note-page-%1-%2").arg(notePaperName(paper), QLatin1String(tone)));
    }
    for (UiLang lang : {UiLang::ko, UiLang::en}) {
      // Set before the page and the dialog are made, so that their texts are built in this
      // language, and in force until the end of the turn.
      test::ScopedUiLang language(lang);
      const QString suffix = QStringLiteral("%1-%2").arg(lang == UiLang::ko ? "ko" : "en", QLatin1String(tone));
      auto page = open(storedNote(gridBody()), {1000, 760});
      page->findChild<QAbstractButton*>(QStringLiteral("note-look"))->click();
      ASSERT_TRUE(test::waitUntil([&] { return page->appearanceSheet() != nullptr; }));
      test::settle();
      test::grabScreenshot(*page->window(), QStringLiteral("note-appearance-") + suffix);
      NoteStickyDialog dialog(initNoteSticky(StickyColor::green, 10, std::nullopt, QStringLiteral("Memo")));
      dialog.show();
      test::settle();
      test::grabScreenshot(dialog, QStringLiteral("note-sticky-dialog-") + suffix);
    }
  }
  // The theme belongs to the whole application, so the light one is put back for tests that run
  // later in the same process.
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace note_page_test
}  // namespace tarvene
