#pragma once
// Separate panes: the current version's list and one pane per parallel, each
// parallel at its own book and chapter with its own header and navigation;
// side by side when every pane gets 340 px, else one above another.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>
#include "reader/ui/reader_text_actions.h"

class QBoxLayout;
class QToolButton;

#include "core/deferred_update.h"

namespace tarvene {

class AppController;
class BibleVersion;
class VerseList;
class VerseListView;

// The strip above a pane: its version chip, the place (a button that opens the
// go-to panel), previous and next chapter, and for the current pane the link
// toggle and the button that adds a version.
class PaneHeader : public QWidget {
  Q_OBJECT
 public:
  PaneHeader(AppController& controller, int paneIndex, QWidget* parent = nullptr, TextActions actions = nullptr);
  // Sets the place label and whether the chapter buttons are enabled.
  void setPlace(const BibleVersion* version, const QString& label, bool canGoBack, bool canGoOn, bool canAdd);
  QToolButton* labelButton() const { return label_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }

 Q_SIGNALS:
  void labelClicked();
  void previousClicked();
  void nextClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppController& controller_;
  TextActions actions_;
  int paneIndex_;
  QWidget* chip_ = nullptr;
  QString chipVersion_;
  QToolButton* label_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QToolButton* add_ = nullptr;
};

// The text of one parallel slot at its own position: no marks, stickies,
// ruby, verse gestures or target scrolling.
class ParallelPane : public QWidget {
  Q_OBJECT
 public:
  ParallelPane(AppController& controller, int slot, QWidget* parent = nullptr);
  void rebuildNow();
  int slot() const { return slot_; }
  // "pane-<slot>-<version id>-(<book>, <chapter>)": a new identity starts at the top.
  QString identity() const { return identity_; }
  VerseListView* view() const { return view_; }
  bool showsEmptyNotice() const;

 private:
  AppController& controller_;
  int slot_;
  QString identity_;
  VerseListView* view_ = nullptr;
  QWidget* emptyNotice_ = nullptr;
};

class SeparatePanes : public QWidget {
  Q_OBJECT
 public:
  explicit SeparatePanes(AppController& controller, QWidget* parent = nullptr, TextActions actions = nullptr);
  void rebuildNow();
  int paneCount() const { return static_cast<int>(panes_.size()); }
  bool sideBySide() const { return sideBySide_; }
  VerseList* currentList() const { return currentList_; }
  ParallelPane* parallelPane(int slot) const;
  PaneHeader* header(int paneIndex) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Pane {
    QWidget* box = nullptr;
    PaneHeader* header = nullptr;
    ParallelPane* parallel = nullptr;  // null for the current pane
  };
  void scheduleRebuild();
  void arrange();
  AppController& controller_;
  TextActions actions_;
  QBoxLayout* layout_ = nullptr;
  std::vector<Pane> panes_;
  std::vector<QWidget*> dividers_;
  VerseList* currentList_ = nullptr;
  bool sideBySide_ = true;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

}  // namespace tarvene
