#pragma once
// The reader's "더 보기" menu: everything the reader leads to. Its items are
// made anew each time it opens, so the listen label, the parallel titles and
// the entries follow the state of that moment; an entry whose screen is not
// part of this build is left out rather than shown without a destination.
#include <QString>
#include <memory>
#include <vector>

#include "reader/ui/reader_icons.h"

class QMenu;
class QWidget;

namespace tarvene {

class AppController;

// In the menu's order. vocab, study, plan, facts, dictionary, lexicon and
// morph open screens of subsystems still to come; book is the book-page
// view's; notes and layouts show while their screens are linked.
enum class ReaderMenu {
  commentary,
  vocab,
  study,
  book,
  listen,
  parallel,
  notes,
  stickies,
  plan,
  facts,
  topics,
  dictionary,
  lexicon,
  morph,
  marks,
  present,
  view,
  layouts,
  modules,
  about,
};

struct ReaderMenuItem {
  ReaderMenu entry;
  QString name;  // object name of the row: "menu-" and the entry
  QString label;
  QString secondLine;
  ReaderIcon icon;
  int badgeCount = 0;     // the number on the icon; none below 1
  bool dotBadge = false;  // a dot without a number
};

// What the reader computed at its last rebuild: modules with updates, and
// whether an app update exists.
struct ReaderMenuBadges {
  int updatableModules = 0;
  bool appUpdate = false;
};

std::vector<ReaderMenuItem> readerMenuItems(AppController& controller, const ReaderMenuBadges& badges);
// Runs an entry's action over `context`.
void runReaderMenuEntry(QWidget* context, const std::shared_ptr<AppController>& controller, ReaderMenu entry);
// Empties the menu and fills it with the items of this moment.
void populateReaderMoreMenu(QMenu* menu, QWidget* context, const std::shared_ptr<AppController>& controller,
                            const ReaderMenuBadges& badges);

}  // namespace tarvene
