#pragma once
// What the reader's frame shows for a window width and the reader's state, as
// plain values: the app-bar actions, the title, the tooltips of the toggles.
// The screen builds its widgets from these; tests drive them without a window.
#include <QString>
#include <optional>
#include <vector>

#include "reader/data/bible_version.h"
#include "reader/data/core_module.h"

namespace tarvene {

class AppController;

// Each threshold is met when the window is at least this wide.
inline constexpr int kReaderFullBookNameWidth = 500;
inline constexpr int kReaderAppBarActionsWidth = 600;
inline constexpr int kReaderParallelActionWidth = 900;
inline constexpr int kReaderWideWidth = 1100;
inline constexpr int kReaderStudyPaneWidth = 400;
inline constexpr int kReaderBottomBarHeight = 52;

enum class ReaderAction { version, darkWhite, ruby, bookView, parallel, listen, openGuide, commentary, search, more };

struct ReaderBarInputs {
  int width = 0;
  bool hasRuby = false;        // the current version has readings
  bool showGuide = true;       // "showGuide", missing counts as true
  bool shownWordHelp = false;  // a shown version's language has word help
  bool listenOffered = true;   // a reading runs (it can be stopped)
  // The screens the bar's buttons open exist.
  bool hasCommentary = true;
  bool hasSearch = true;
  bool hasBookPage = true;
};

// The app-bar actions in their order.
std::vector<ReaderAction> readerAppBarActions(const ReaderBarInputs& in);
ReaderBarInputs readerBarInputs(AppController& controller, int width);
// "{0} {1}장": the full name from 500 px up, else the abbreviation; an empty
// name when the book is not in the book list.
QString readerTitleText(const std::optional<BookInfo>& book, int chapter, int width);

// Stores "showGuide" or flips "showRuby" (a missing value counts as true), then notifies.
void setShowGuide(AppController& controller, bool show);
void toggleShowRuby(AppController& controller);
QString rubyToggleTooltip(RubyKind kind, bool showRuby);
QString rubyToggleGlyph(RubyKind kind);

// The light/dark toggle's tooltip for the brightness shown.
QString darkWhiteTooltip(bool dark);

// The more button's badge: the app or a module has an update.
bool readerUpdateBadge(AppController& controller);

// Whether the chapter buttons are enabled.
bool hasPreviousChapter(AppController& controller);

}  // namespace tarvene
