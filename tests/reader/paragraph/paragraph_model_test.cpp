/*
 * Checks the rules that decide how a verse paragraph looks and answers input: background, markers,
 * tap routing, language badge. The first tests pass plain values to free functions and compare the
 * results. The ParagraphOperations tests then go through the fixture's controller, change reader
 * state, and read back the state or the number of notifications. The interface language and the
 * word help hook reach beyond a single test, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QScopeGuard>

#include "original/original_links.h"

#include "core/settings_store.h"
#include "core/ui/theme.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader/ui/verse_paragraph_model.h"
#include "reader_fixture.h"

namespace tarvene {
namespace {

// Builds a mark for verse 1:1 of book 1 with just the fields a test cares about; the defaults
// leave no stars, no bookmark and no memo.
VerseMark markWith(std::optional<HighlightColor> highlight, int stars = 0, bool bookmark = false,
                   std::optional<QString> memo = std::nullopt) {
  VerseMark m;
  m.book = 1;
  m.chapter = 1;
  m.verse = 1;
  m.highlight = highlight;
  m.stars = stars;
  m.bookmark = bookmark;
  m.note = memo;
  return m;
}

// The order is selected, highlight, flash, focus, none. The border marks a highlighted verse that
// is also flashed and focused: the highlight keeps the fill, so the border is what still shows the
// other state. A selected verse gets no border even with all of them set.
TEST(ParagraphBackground, FirstRuleThatAppliesWins) {
  struct Case {
    const char* name;
    bool selected;
    std::optional<HighlightColor> highlight;
    bool flash, focused;
    ParagraphBackground expected;
    bool border;
  };
  const Case cases[] = {
      {"nothing", false, std::nullopt, false, false, ParagraphBackground::none, false},
      {"selected beats everything", true, HighlightColor::pink, true, true, ParagraphBackground::selected, false},
      {"highlight beats flash", false, HighlightColor::green, true, true, ParagraphBackground::highlight, true},
      {"highlight alone", false, HighlightColor::blue, false, false, ParagraphBackground::highlight, false},
      {"flash beats focus", false, std::nullopt, true, true, ParagraphBackground::flash, false},
      {"focus alone", false, std::nullopt, false, true, ParagraphBackground::focused, false},
  };
  const ColorScheme scheme = buildAppTheme(Brightness::light).scheme;
  for (const Case& c : cases) {
    const ParagraphLook look = paragraphLook(c.selected, c.highlight, c.flash, c.focused, scheme);
    EXPECT_EQ(look.kind, c.expected) << c.name;
    EXPECT_EQ(look.border, c.border) << c.name;
  }
  // The fills are compared with colours from the same scheme. For flash and focus just the opacity
  // is checked, 0.14 against 0.06, so a flashed verse stands out more than a focused one. Both
  // sides are read back from a QColor, which rounds them alike. A plain paragraph has alpha 0 and
  // lets the page show through.
  EXPECT_EQ(paragraphLook(true, {}, false, false, scheme).fill, scheme.primaryContainer);
  EXPECT_EQ(paragraphLook(false, {}, true, false, scheme).fill.alphaF(), withOpacity(scheme.primary, 0.14).alphaF());
  EXPECT_EQ(paragraphLook(false, {}, false, true, scheme).fill.alphaF(), withOpacity(scheme.primary, 0.06).alphaF());
  EXPECT_EQ(paragraphLook(false, {}, false, false, scheme).fill.alpha(), 0);
}

// A highlight is a fixed colour at an opacity that depends on the brightness. QColor::rgb()
// reports an opaque value, so the colour comparisons ignore the opacity, which is checked apart
// with a tolerance for rounding.
TEST(ParagraphBackground, HighlightFillFollowsTheBrightness) {
  const QColor light = highlightFillColor(HighlightColor::yellow, Brightness::light);
  const QColor dark = highlightFillColor(HighlightColor::yellow, Brightness::dark);
  EXPECT_EQ(light.rgb(), QColor(0xFF, 0xE0, 0x66).rgb());
  EXPECT_NEAR(light.alphaF(), 0.55, 0.01);
  EXPECT_NEAR(dark.alphaF(), 0.32, 0.01);
  EXPECT_EQ(highlightFillColor(HighlightColor::pink, Brightness::light).rgb(), QColor(0xFF, 0xA8, 0xC5).rgb());
}

// The arguments after the mark say whether the verse is in a note, which stickies it has, whether
// their cards are shown, and whether the verse is selected. Three stars give three markers, at
// indexes 0 to 2, so the bookmark stands at 3, the memo at 4 and the note at 5.
TEST(ParagraphMarkers, OrderAndSelectedCheck) {
  const ColorScheme scheme = buildAppTheme(Brightness::light).scheme;
  const auto mark = markWith(HighlightColor::yellow, 3, true, QStringLiteral("기억할 말씀"));
  const auto markers = paragraphMarkers(mark, true, {}, true, false, scheme);
  std::vector<MarkerKind> kinds;
  for (const Marker& m : markers) kinds.push_back(m.kind);
  EXPECT_EQ(kinds, (std::vector<MarkerKind>{MarkerKind::star, MarkerKind::star, MarkerKind::star, MarkerKind::bookmark,
                                            MarkerKind::memo, MarkerKind::noted}));
  EXPECT_EQ(markers[0].tooltip, "중요도 별 3개");
  EXPECT_EQ(markers[0].color, QColor(0xE0, 0xA8, 0x00));
  EXPECT_EQ(markers[4].tooltip, "기억할 말씀");
  EXPECT_EQ(markers[5].tooltip, "노트에 든 절");

  // Selection replaces the whole row with a single check, whatever the verse carries.
  const auto selected = paragraphMarkers(mark, true, {}, true, true, scheme);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].kind, MarkerKind::selectedCheck);
  EXPECT_TRUE(paragraphMarkers(std::nullopt, false, {}, true, false, scheme).empty());
}

// Two hidden stickies share one icon whose tooltip joins both texts with a dash line between them.
TEST(ParagraphMarkers, HiddenStickiesShowOneIconInTheFirstPaperDarkened) {
  const ColorScheme scheme = buildAppTheme(Brightness::light).scheme;
  std::vector<Sticky> stickies{initSticky(1, 1, 1, StickyColor::pink, QStringLiteral("첫째")),
                               initSticky(1, 1, 1, StickyColor::blue, QStringLiteral("둘째"))};
  EXPECT_TRUE(paragraphMarkers(std::nullopt, false, stickies, true, false, scheme).empty())
      << "cards are shown instead";
  const auto markers = paragraphMarkers(std::nullopt, false, stickies, false, false, scheme);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].kind, MarkerKind::hiddenStickies);
  EXPECT_EQ(markers[0].tooltip, QString::fromUtf8("첫째\n—\n둘째"));
  const QColor pink(0xFF, 0xD3, 0xE2);
  // The icon takes the first sticky's paper at three quarters of each channel: 255 becomes 191.25
  // and 211 becomes 158.25, hence the tolerance of 1.
  EXPECT_NEAR(markers[0].color.red(), pink.red() * 0.75, 1);
  EXPECT_NEAR(markers[0].color.green(), pink.green() * 0.75, 1);
  EXPECT_NEAR(markers[0].color.blue(), pink.blue() * 0.75, 1);
}

// The first argument says that verses are being selected, the second that the study pane is there.
// Selecting comes first, so a tap toggles with or without the pane. A secondary tap opens the
// sheet just when neither holds.
TEST(VerseTapRouting, SelectionThenStudyPaneThenSheet) {
  EXPECT_EQ(verseTapAction(true, true), VerseTapAction::toggleSelection);
  EXPECT_EQ(verseTapAction(true, false), VerseTapAction::toggleSelection);
  EXPECT_EQ(verseTapAction(false, true), VerseTapAction::focusVerse);
  EXPECT_EQ(verseTapAction(false, false), VerseTapAction::openActionSheet);
  EXPECT_TRUE(secondaryTapOpensActionSheet(false, false));
  EXPECT_FALSE(secondaryTapOpensActionSheet(true, false));
  EXPECT_FALSE(secondaryTapOpensActionSheet(false, true));
}

// A region or script suffix and the letter case do not matter: "en-US" gives the English badge and
// "ZH-Hans" the Chinese one. A code without a label of its own, such as "la", is shown in capitals
// in all three interface languages.
TEST(LanguageBadge, LabelsByInterfaceLanguage) {
  struct Case {
    UiLang ui;
    const char* code;
    const char* label;
  };
  const Case cases[] = {
      {UiLang::en, "grc", "GR"},  {UiLang::en, "en-US", "EN"},   {UiLang::en, "hbo", "HE"},
      {UiLang::ko, "grc", "헬"},  {UiLang::ko, "en-US", "영"},   {UiLang::ko, "hbo", "히"},
      {UiLang::zh, "he", "希伯"}, {UiLang::zh, "ZH-Hans", "中"}, {UiLang::ko, "la", "LA"},
      {UiLang::en, "la", "LA"},   {UiLang::zh, "la", "LA"},
  };
  for (const Case& c : cases) {
    setUiLang(c.ui);
    EXPECT_EQ(languageBadgeLabel(QString::fromUtf8(c.code)), QString::fromUtf8(c.label)) << c.code;
  }
  // Other tests here expect Korean texts, such as the marker tooltips. The loop uses EXPECT, which
  // does not leave the test on a failure, so this line is still reached.
  setUiLang(UiLang::ko);
}

class ParagraphOperations : public test::ReaderTest {};

// Toggling 3, 5 and 3 again leaves just 5. Focusing a verse also makes it the flashed one. Each of
// the four calls notifies once, which gives the count of 4.
TEST_F(ParagraphOperations, SelectionToggleAndFocusNotify) {
  toggleVerseSelection(controller, 3);
  toggleVerseSelection(controller, 5);
  toggleVerseSelection(controller, 3);
  EXPECT_EQ(state().selectedVerses, (std::set<int>{5}));
  setFocusedVerse(controller, 7);
  EXPECT_EQ(state().flashVerse, 7);
  EXPECT_EQ(notifications, 4);
}

// A version can take word taps by its language, but they are on only while word help answers for
// that language. A double tap selects the verse when a shown version, main or parallel, uses
// single taps for its words.
TEST_F(ParagraphOperations, WordTapVersionsAndDoubleTap) {
  registry->addCore(test::standardCore());
  install("en-a", "en", {1});
  install("ko-a", "ko", {1});
  install("zh-a", "zh-Hans", {1});
  openCoreModule(controller);
  openBibleVersion(controller, "ko-a");
  EXPECT_FALSE(doubleTapSelectsVerse(controller)) << "Korean words do not answer taps";
  setParallelVersions(controller, {"zh-a"});
  EXPECT_TRUE(isWordTapVersion(*state().parallels.front()));
  EXPECT_FALSE(wordTapOn(controller, *state().parallels.front())) << "no word help: a tap is a tap on the verse";
  EXPECT_FALSE(doubleTapSelectsVerse(controller));
  // The hook compares with "zh" although the version is "zh-Hans", so it must be handed the bare
  // language code.
  originalLinks().wordHelp = [](AppController&, const QString& language) { return language == "zh"; };
  // The hook would outlive this test, so the guard clears it on every way out, a failed ASSERT
  // included.
  const auto noHelp = qScopeGuard([] { originalLinks().wordHelp = nullptr; });
  EXPECT_TRUE(wordTapOn(controller, *state().parallels.front()));
  EXPECT_TRUE(doubleTapSelectsVerse(controller)) << "a Chinese parallel with word help does";
  openBibleVersion(controller, "en-a");
  setParallelVersions(controller, {});
  EXPECT_FALSE(doubleTapSelectsVerse(controller)) << "English without its word help";
  openBibleVersion(controller, "ko-a");
  setParallelVersions(controller, {"zh-a"});
  state().selectedVerses = {1};
  EXPECT_FALSE(doubleTapSelectsVerse(controller)) << "a tap toggles once something is selected";
  EXPECT_TRUE(isWordTapVersion(*state().parallels.front()));
  // The words flag changes the answer for the same version, with its language and the hook left as
  // they were.
  state().parallels.front()->hasWords = true;
  EXPECT_FALSE(isWordTapVersion(*state().parallels.front())) << "original-language words take over";
}

// The stored name must match exactly: an unknown name, a different letter case ("Blue") and a
// missing setting all fall back to yellow.
TEST_F(ParagraphOperations, DefaultStickyColourIsTheStoredName) {
  struct Case {
    // No value means the key is removed from the settings, not stored as empty text.
    std::optional<QString> stored;
    StickyColor expected;
  };
  for (const Case& c : {Case{"orange", StickyColor::orange}, Case{std::nullopt, StickyColor::yellow},
                        Case{"purple", StickyColor::yellow}, Case{"Blue", StickyColor::yellow}}) {
    if (c.stored)
      settings().setString("stickyColor", *c.stored);
    else
      settings().remove("stickyColor");
    EXPECT_EQ(defaultStickyColor(controller), c.expected) << (c.stored ? c.stored->toStdString() : "missing");
  }
}

}  // namespace
}  // namespace tarvene
