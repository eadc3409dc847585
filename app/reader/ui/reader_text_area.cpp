/*
 * Switches one stacked layout between a linked verse list and separate panes, choosing again on
 * each rebuild from the chosen parallels, the link setting and whether the current version has
 * verses. The linked list is made at once and the panes on first need, and a switch deletes
 * neither. The current list of the side on show is made active and the other inactive, while both
 * pass their signals on through this widget, so a listener need not know which one is showing.
 */
#include "reader/ui/reader_text_area.h"

#include <QStackedLayout>
#include <QTimer>
#include <algorithm>

#include "core/app_controller.h"
#include "reader/reader_state.h"
#include "reader/ui/pane_positions.h"
#include "reader/ui/separate_panes.h"
#include "reader/ui/verse_list.h"

namespace tarvene {

ReaderTextArea::ReaderTextArea(AppController& controller, QWidget* parent, TextActions actions)
    : QWidget(parent), controller_(controller), actions_(textActionsOrNone(std::move(actions))) {
  setObjectName(QStringLiteral("reader-text-area"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  // Connected before the lists so that the mode is settled before they rebuild.
  connect(&controller_, &AppController::changed, this, &ReaderTextArea::scheduleRebuild);
  linked_ = new VerseList(controller_, true, this, actions_);
  stack_->addWidget(linked_);
  forward(linked_);
  rebuildNow();
}

void ReaderTextArea::forward(VerseList* list) {
  connect(list, &VerseList::verseTapped, this, &ReaderTextArea::verseTapped);
  connect(list, &VerseList::verseDoubleTapped, this, &ReaderTextArea::verseDoubleTapped);
  connect(list, &VerseList::verseContextMenuRequested, this, &ReaderTextArea::verseContextMenuRequested);
  connect(list, &VerseList::textSelectionChanged, this, &ReaderTextArea::textSelectionChanged);
  connect(list, &VerseList::stickyTapped, this, &ReaderTextArea::stickyTapped);
  connect(list, &VerseList::selectionActionRequested, this, &ReaderTextArea::selectionActionRequested);
}

// The panes outlive a switch back to the linked list, so their existence is not enough: they must
// also be the page on show.
bool ReaderTextArea::isSeparate() const { return separate_ && stack_->currentWidget() == separate_; }

VerseList* ReaderTextArea::currentList() const { return isSeparate() ? separate_->currentList() : linked_; }

void ReaderTextArea::scheduleRebuild() { rebuild_.schedule(); }

void ReaderTextArea::rebuildNow() {
  rebuild_.cancel();
  auto& state = controller_.state<ReaderState>();
  // A current version without this book (a one-book Bible, a New Testament)
  // has no verses to line the parallels up with: they keep their text in panes
  // of their own, at the current chapter, beside the current version's notice.
  const bool parallelsOnly = state.rows.empty() && std::any_of(state.parallelRows.begin(), state.parallelRows.end(),
                                                               [](const auto& rows) { return !rows.empty(); });
  const bool separate = !state.parallels.empty() && (!isParallelLinked(controller_) || parallelsOnly);
  // Old positions are dropped only on entering the panes for this reason, so that the parallels
  // start at the current chapter; later rebuilds leave them alone.
  if (separate && parallelsOnly && isParallelLinked(controller_) && !isSeparate()) state.panePositions.clear();
  if (separate) {
    linked_->setActive(false);
    if (!separate_) {
      separate_ = new SeparatePanes(controller_, this, actions_);
      stack_->addWidget(separate_);
      // SeparatePanes builds itself in its constructor, so its list already exists here. It is
      // connected once, because the panes are made once.
      forward(separate_->currentList());
    }
    separate_->currentList()->setActive(true);
    stack_->setCurrentWidget(separate_);
  } else {
    if (separate_) separate_->currentList()->setActive(false);
    linked_->setActive(true);
    stack_->setCurrentWidget(linked_);
  }
}

}  // namespace tarvene
