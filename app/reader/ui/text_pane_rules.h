#pragma once
// The decisions of the reader's text panes as plain functions: columns or
// stacked parallels, side-by-side or stacked separate panes, the content
// width, what a touch swipe does, which words a selection looks up and what
// its context menu offers.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tarvene {

// Parallels stand beside the text when each of the n + 1 texts gets 300 px
// (plus 60 px of margins); otherwise they are stacked under each verse.
bool useColumnsLayout(int inlineParallels, int width);
// The widest the verse list's content grows: 700 px per text in columns, else 820.
int verseListMaxContentWidth(int inlineParallels, bool columns);
// Horizontal insets that centre content of at most maxContent px in width px.
std::pair<int, int> centeredInsets(int width, int maxContent, int baseLeft, int baseRight);
// Separate panes stand side by side from 340 px per pane.
bool panesSideBySide(int panes, int width);

enum class SwipeAction { none, previousChapter, nextChapter };
// A touch drag faster than 400 px/s along x: right → previous, left → next.
SwipeAction swipeAction(double velocityX, bool touch, bool atFirstChapter, bool hasNextChapter);

// A selection that is one English word or one to six Han characters, with its
// language; the letters-only core of the selection is what is looked up.
std::optional<std::pair<QString, QString>> singleLookupWord(const QString& text);

enum class SelectionAction { wordPopup, listenEnglish, searchBible, dictionary, lexicon, insertIntoNote };
struct SelectionMenuItem {
  SelectionAction action;
  QString label;
  QString text;      // what the action works on
  QString language;  // wordPopup: the word's language; listenEnglish: "en"
  bool operator==(const SelectionMenuItem&) const = default;
};
// The reader's own entries after the standard ones, for a non-empty selection.
// `bookAbbreviation` and `chapter` make the note's reference.
std::vector<SelectionMenuItem> selectionMenuItems(const QString& selectedText, bool lexiconInstalled,
                                                  const QString& bookAbbreviation, int chapter);
// Runs of white space as one blank, trimmed.
QString normalizedSelection(const QString& text);

}  // namespace tarvene
