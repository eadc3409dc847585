#pragma once
// The reader's body: the current chapter in one verse list with the parallels
// inline (linked), or in separate panes when parallels are chosen and the
// panes move separately. The reader screen embeds it and listens to its
// signals; it rebuilds itself on every notification of the controller.
#include <QString>
#include <QWidget>
#include <optional>

#include "reader/ui/reader_text_actions.h"
#include "core/deferred_update.h"
#include "reader/ui/text_pane_rules.h"
#include "userdb/annotation_records.h"

class QStackedLayout;

namespace tarvene {

class AppController;
class SeparatePanes;
class VerseList;

class ReaderTextArea : public QWidget {
  Q_OBJECT
 public:
  // `actions`: what the panes open (none when null).
  explicit ReaderTextArea(AppController& controller, QWidget* parent = nullptr, TextActions actions = nullptr);

  bool isSeparate() const;
  // The list of the current version (the linked list, or the first separate pane).
  VerseList* currentList() const;
  VerseList* linkedList() const { return linked_; }
  SeparatePanes* separatePanes() const { return separate_; }
  void rebuildNow();

 Q_SIGNALS:
  void verseTapped(int verse);
  void verseDoubleTapped(int verse);
  void verseContextMenuRequested(int verse, QPoint globalPos);
  void textSelectionChanged(const QString& text);
  void stickyTapped(const Sticky& sticky);
  void selectionActionRequested(const SelectionMenuItem& item);

 private:
  void forward(VerseList* list);
  void scheduleRebuild();
  AppController& controller_;
  TextActions actions_;
  QStackedLayout* stack_ = nullptr;
  VerseList* linked_ = nullptr;
  SeparatePanes* separate_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

}  // namespace tarvene
