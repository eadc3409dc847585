#pragma once
// "본문 안내": everything about one verse of the reader's chapter in one
// scrolling column — the verse, its marks as one-tap controls, shortcuts, and
// what the installed resources hold for it (chapter summary, the user's
// records, commentary, people and places, topics, cross references, original
// words). Its verse is the reader's focused verse when that verse is in the
// chapter, else the chapter's first. It listens to the notices itself, so its
// host may keep it across its own rebuilds: a mark, sticky or note of its
// verse changes the controls line and the records in place; the content is
// made again when its verse or the controller's global state changes.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>

#include "core/deferred_update.h"
#include "reader/data/bible_version.h"
#include "study/study_commentary_source.h"

class QAbstractButton;
class QToolButton;

namespace tarvene {

struct AnnotationChange;
class AppController;
class ShownScrollArea;
class StarPicker;

// The verse the pane shows for these rows: the focused verse when some row has
// it, else the first row's; none for an empty chapter.
std::optional<int> studyPaneVerse(const std::vector<VerseRow>& rows, std::optional<int> focusedVerse);

class VerseStudyPane : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCrossReferencesShown = 6;
  static constexpr int kCrossReferencesAll = 50;
  static constexpr int kCommentaryTiles = 3;
  static constexpr int kTopics = 10;

  // onClose may be empty: the close button then turns the side column off.
  VerseStudyPane(AppController& controller, std::function<void()> onClose, QWidget* parent = nullptr);
  ~VerseStudyPane() override;

  std::optional<int> shownVerse() const { return shownVerse_; }
  bool crossReferencesExpanded() const { return crossRefsExpanded_; }
  StudyCommentarySource& commentarySource() { return commentary_; }
  // Builds now instead of at the next turn of the event loop.
  void rebuildNow();

 private:
  void scheduleRebuild();
  // What the content is made of: its verse and version, the installed modules,
  // the language and the theme. A notice that leaves it as it was changes nothing.
  QString shapeKey() const;
  void build();
  void onAnnotations(const AnnotationChange& change);
  // The controls line shows the verse's mark as stored now.
  void updateMarkControls();
  // "내 기록" (memo, stickies, linked notes) made again in its place.
  void fillRecords();
  QWidget* header(QWidget* parent);
  QWidget* controls(QWidget* parent, int verse, const QString& label, const QString& text);
  void addSections(QWidget* parent, int verse);
  QWidget* commentarySection(QWidget* parent, int verse, int firstVerse);
  QWidget* crossReferenceSection(QWidget* parent, int verse);

  AppController& controller_;
  std::function<void()> onClose_;
  StudyCommentarySource commentary_;
  bool crossRefsExpanded_ = false;
  // The commentary tiles opened at the shown verse, by their place in its list,
  // so that a mark change or a module notice does not fold them again.
  std::set<size_t> expandedTiles_;
  std::optional<int> shownVerse_;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  // What updates in place: the mark controls and the records' slot.
  QPointer<QToolButton> bookmark_, underline_;
  std::vector<QPointer<QAbstractButton>> swatches_;
  QPointer<StarPicker> stars_;
  QPointer<QWidget> records_;
  std::optional<QString> shownMemo_;
  QString builtKey_;
  int moduleListener_ = -1;
  QPointer<QWidget> content_;
  ShownScrollArea* scroll_ = nullptr;
};

}  // namespace tarvene
