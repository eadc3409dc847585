#pragma once
// What a verse paragraph shows and does, as plain values: its background and
// border, its marker column, where a tap goes, the badge of a language, the
// text style of a version, and the selection and focus operations behind taps.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>
#include <vector>
#include "core/ui/page_stack.h"

#include "core/ui/color_scheme.h"
#include "reader/data/bible_version.h"
#include "userdb/annotation_records.h"

namespace tarvene {

class AppController;

// The first rule that applies wins: selected, highlighted, flashing, focused.
enum class ParagraphBackground { none, selected, highlight, flash, focused };
ParagraphBackground paragraphBackground(bool selected, std::optional<HighlightColor> highlight, bool flash,
                                        bool focused);

struct ParagraphLook {
  ParagraphBackground kind = ParagraphBackground::none;
  QColor fill;          // transparent for none
  bool border = false;  // 1.5 px primary: a highlighted verse that is flashing
};
ParagraphLook paragraphLook(bool selected, std::optional<HighlightColor> highlight, bool flash, bool focused,
                            const ColorScheme& scheme);

// The highlighter at 0.55 on a light theme, 0.32 on a dark one.
QColor highlightFillColor(HighlightColor color, Brightness brightness);

enum class MarkerKind { star, bookmark, memo, noted, hiddenStickies, selectedCheck };
struct Marker {
  MarkerKind kind;
  QString tooltip;
  QColor color;
  bool operator==(const Marker&) const = default;
};
// The side column top to bottom; a selected verse shows only its check.
std::vector<Marker> paragraphMarkers(const std::optional<VerseMark>& mark, bool noted,
                                     const std::vector<Sticky>& stickies, bool showStickies, bool selected,
                                     const ColorScheme& scheme);
// The paper of the first sticky, a quarter of the way toward black.
QColor hiddenStickyColor(StickyColor first);

// Where a plain tap on a paragraph goes.
enum class VerseTapAction { toggleSelection, focusVerse, openActionSheet };
VerseTapAction verseTapAction(bool anyVerseSelected, bool studyPaneShown);
// A version with word data: the pointer on one of its words shows the word's
// card (its language is the version's, whether or not the word has a number).
bool hasOriginalWordCards(const BibleVersion& version);
// The hover cards of verse numbers and original words, while their screens are part of the build.
inline constexpr const char* kVerseCardRoute = "original/verse-card";
inline constexpr const char* kWordCardRoute = "original/word-card";

// The right button opens the action sheet only with no verse and no text selected.
bool secondaryTapOpensActionSheet(bool anyVerseSelected, bool textSelected);

// English or Chinese text without original-language words: every word answers a tap.
bool isWordTapVersion(const BibleVersion& version);
// A word-tap version whose language has word help in this build; without it a
// tap on a word is a tap on the verse.
bool wordTapOn(AppController& controller, const BibleVersion& version);
// While nothing is selected and a word-tap version is shown, a double tap starts a selection.
bool doubleTapSelectsVerse(AppController& controller);

// Adds the verse to the selection, or takes it out, and notifies.
void toggleVerseSelection(AppController& controller, int verse);
// Moves the reader's current verse (the study pane follows) and notifies.
void setFocusedVerse(AppController& controller, int verse);
// The colour named by setting "stickyColor"; yellow for a missing or unknown name.
StickyColor defaultStickyColor(AppController& controller);

// The short label of a language: "영", "중" … in Korean and Chinese, "EN", "GR" …
// otherwise.
QString languageBadgeLabel(const QString& languageCode);

// Settings "showRuby", "showGuide", "showStickies" (missing counts as on).
bool showRubySetting(AppController& controller);
bool showGuideSetting(AppController& controller);
bool showStickiesSetting(AppController& controller);
// The study pane stands beside the text: a wide window and the guide not turned off.
bool studyPaneShownAt(int windowWidth, bool showGuide);

// How a version's text is set.
struct BibleTextStyle {
  QFont font;
  double size = 18;
  double lineHeight = 1.7;
  QColor color;
};
BibleTextStyle bibleTextStyle(AppController& controller, const BibleVersion& version);
// The verse numbers: small label figures, weight 600, in the secondary ink.
BibleTextStyle verseNumberStyle(const BibleTextStyle& text);

}  // namespace tarvene
