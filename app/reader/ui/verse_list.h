#pragma once
// The current version's verse list: one paragraph per verse of the chapter,
// with the inline parallels (in columns on a wide list, else stacked), the
// version header above them, the scroll to and 2-second tint of the target
// verse, the verse taps, touch swipes between chapters, and the context menu
// of selected text.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/deferred_update.h"
#include "reader/data/bible_version.h"
#include "reader/ui/reader_text_actions.h"
#include "reader/ui/text_pane_rules.h"
#include "userdb/annotation_records.h"

class QLabel;
class QMenu;

namespace tarvene {

struct ParagraphHoverTarget;

struct AnnotationChange;
class AppController;
class Timer;
class VerseListView;
class VerseParagraph;

class VerseList : public QWidget {
  Q_OBJECT
 public:
  // With showParallels false the list shows no parallel text and no version
  // header (the first of the separate panes).
  explicit VerseList(AppController& controller, bool showParallels = true, QWidget* parent = nullptr,
                     TextActions actions = nullptr);
  ~VerseList() override;

  // Rebuilds at once; notifications of the controller schedule this for the
  // next turn, while the annotation notices change the verses they name in place.
  void rebuildNow();
  // An inactive list (the hidden one of the two reader modes) does not rebuild
  // and leaves the target verse to the shown one; it rebuilds when activated.
  void setActive(bool active);
  bool isActive() const { return active_; }
  void scrollToVerse(int verse, int attempt = 0);

  std::optional<int> flashVerse() const { return flashVerse_; }
  bool usesColumns() const { return columns_; }
  int inlineParallelCount() const { return inlineParallels_; }
  // Current version id, "-", inline parallel ids joined by "+", "-", book, "-", chapter.
  QString storageKey() const { return storageKey_; }
  QString selectedText() const { return selectedText_; }
  bool showsEmptyNotice() const;
  VerseListView* view() const { return view_; }
  const VerseParagraph* paragraphForVerse(int verse) const;
  int paragraphIndexForVerse(int verse) const;
  // The context menu of the current selection (standard entries, then the reader's).
  QMenu* makeSelectionMenu(QWidget* parent);

 Q_SIGNALS:
  void verseTapped(int verse);
  void verseDoubleTapped(int verse);
  // The right button on a verse; the action sheet opens when nothing is selected.
  void verseContextMenuRequested(int verse, QPoint globalPos);
  void textSelectionChanged(const QString& text);
  // A tap (or the right button) asks for the verse's action sheet.
  void verseActionSheetRequested(const VerseRow& row);
  void stickyTapped(const Sticky& sticky);
  // An entry of the selection menu that opens another screen (search,
  // dictionaries, notes, listening, the word popup).
  void selectionActionRequested(const SelectionMenuItem& item);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void scheduleRebuild();
  // The marks, stickies or note marks of some verses changed: their paragraphs take them in place.
  void updateAnnotations(const AnnotationChange& change);
  // Keeps where the shown chapter stands (its top verse) for the run, under the storage key.
  void savePlace();
  // Scrolls to a verse asked for while the list could not show it.
  void scrollToPendingVerse();
  void onTapped(int index);
  // The card of a verse number or an original word of paragraph `index`;
  // empty while its screen is not part of the build.
  std::function<QWidget*()> hoverCardBuilder(int index, const ParagraphHoverTarget& target);
  void onDoubleTapped(int index);
  void openActionSheet(const VerseRow& row);
  void onSecondaryTapped(int index, QPoint globalPos);
  void onSelectionChanged(const QString& text);
  void onMouseReleased(QPoint globalPos);
  void onSwiped(double velocityX);
  void rebuildHeader(bool columns, const QStringList& versionIds);
  // The selection menu's reader entries: those whose screen or voice this build has, and what they do.
  bool selectionActionOffered(const SelectionMenuItem& item);
  void runSelectionAction(const SelectionMenuItem& item);
  bool studyPaneShown() const;

  AppController& controller_;
  TextActions actions_;
  bool showParallels_;
  QWidget* headerStrip_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* divider_ = nullptr;
  QLabel* emptyNotice_ = nullptr;
  VerseListView* view_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  bool active_ = true;
  bool columns_ = false;
  bool builtPaneShown_ = false;  // the study pane stood beside the text at the last build
  int inlineParallels_ = 0;
  QString headerKey_;
  QString storageKey_;
  std::optional<int> flashVerse_;
  std::optional<int> pendingScrollVerse_;
  std::unique_ptr<Timer> flashTimer_;
  std::unique_ptr<Timer> hoverTimer_;
  QString selectedText_;
  QString lastHoverText_;
  std::vector<int> verses_;  // the verse of each paragraph
};

}  // namespace tarvene
