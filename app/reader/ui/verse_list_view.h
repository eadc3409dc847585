#pragma once
// The scrolling, painted list under the reader's verse lists: it lays out the
// paragraphs in the viewport at once and, once they are painted, those near it
// and the rest on later turns (sized by an estimate until then), paints the
// visible ones, selects text across paragraphs with the mouse, and turns
// presses into taps, double taps, secondary taps, word taps and touch swipes
// that its owner routes.
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "reader/ui/text_pane_rules.h"
#include "reader/ui/verse_paragraph.h"

class QPropertyAnimation;

namespace tarvene {

class Timer;

class VerseListView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kBaseLeft = 12;
  static constexpr int kBaseRight = 12;
  static constexpr int kTop = 8;
  static constexpr int kBottom = 32;

  explicit VerseListView(QWidget* parent = nullptr);
  ~VerseListView() override;

  // Takes the paragraphs of a build; the widest the content grows. `held`: a
  // paragraph a jump aimed at that this build shows at the same index (the same
  // chapter built again), which the view keeps aiming at. Without it a jump
  // still under way stops: its end was reckoned for the old paragraphs.
  void setParagraphs(std::vector<std::unique_ptr<VerseParagraph>> paragraphs, int maxContentWidth,
                     std::optional<int> held = std::nullopt);
  std::vector<std::unique_ptr<VerseParagraph>> takeParagraphs();
  // Paragraphs of an earlier build that were not taken back: freed after the next paint.
  void retire(std::vector<std::unique_ptr<VerseParagraph>> paragraphs);
  const std::vector<std::unique_ptr<VerseParagraph>>& paragraphs() const { return paragraphs_; }
  // Repaints after inputs of paragraphs changed in place (their heights may change).
  void refresh();
  // One paragraph's input changed in place (a mark, a sticky): it is placed
  // again when its height changed, else only its rectangle is repainted.
  void paragraphChanged(int index);

  // Whether taps and double taps are reported (parallel panes have none).
  void setGesturesEnabled(bool enabled) { gestures_ = enabled; }
  // While set, a single tap waits for the double-tap interval first.
  void setDoubleTapEnabled(bool enabled) { doubleTap_ = enabled; }
  // Verse numbers and original words report the pointer resting on them and
  // take their taps (they have cards to show).
  void setHoverTargetsEnabled(bool enabled);

  int paragraphIndexAt(QPoint viewportPos) const;
  // A paragraph's rectangle in content coordinates, and in the viewport's.
  QRectF paragraphRect(int index) const;
  QRect paragraphViewportRect(int index) const;
  int contentLeft() const { return contentLeft_; }
  int contentWidth() const { return contentWidth_; }
  // Exact: lays out whatever still waits.
  qreal contentHeight() const;
  // Lays out every paragraph now (before restoring a scroll position far down).
  void finishLayout();
  // Paragraphs still sized by an estimate.
  int pendingLayoutCount() const;

  // Scrolls so that the paragraph stands near the top (alignment 0.1), over 250 ms.
  // Scrolls the paragraph into view and keeps it there while the heights around it settle (lazy
  // layout, a new width) until the reader scrolls by hand.
  void ensureParagraphVisible(int index, bool animate = true);
  bool isScrollAnimating() const;
  // The paragraph a jump aims at, until the reader scrolls by hand.
  std::optional<int> heldParagraph() const { return heldParagraph_; }
  // The paragraph at the top of the view and how far the view is scrolled past
  // its top; none before the first layout.
  std::optional<std::pair<int, qreal>> topParagraph() const;
  // Puts the paragraph at the top with `offset` of it scrolled past, and keeps it
  // there like a jump while the heights settle (the first layout, lazy layout, a
  // new width) until the reader scrolls by hand.
  void holdParagraphAt(int index, qreal offset);
  bool isLaidOut() const { return laidOutWidth_ > 0; }

  // The selected text, trimmed; empty without a selection.
  QString selectedText() const;
  void clearSelection();
  void selectAll();
  // Selects from one place to another (tests and the keyboard).
  void setSelection(int fromParagraph, ParagraphTextPos from, int toParagraph, ParagraphTextPos to);

 Q_SIGNALS:
  void tapped(int index, QPoint viewportPos);
  void doubleTapped(int index);
  void secondaryTapped(int index, QPoint globalPos);
  void wordTapped(int index, const ParagraphWordHit& hit);
  void stickyTapped(int index, const Sticky& sticky);
  // The pointer came onto a verse number or an original word, or left it (none).
  void hoverTargetChanged(int index, const std::optional<ParagraphHoverTarget>& target, QPoint viewportPos);
  void hoverTargetTapped(int index, const ParagraphHoverTarget& target, QPoint viewportPos);
  void selectionChanged(const QString& text);
  // The mouse was released over the list (the word hover looks at the selection then).
  void mouseReleased(QPoint globalPos);
  // A horizontal touch drag ended with this velocity along x (px/s).
  void swiped(double velocityX);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Place {
    int paragraph = -1;
    ParagraphTextPos pos;
    auto operator<=>(const Place&) const = default;
  };
  void relayout();
  // Lays out the paragraphs meeting the content range [top, bottom], and
  // every one up to `index`; both keep the rest as they are.
  void layoutRange(qreal top, qreal bottom);
  void layoutThrough(int index);
  bool layoutOne(size_t index);
  void placeParagraphs();
  qreal estimatedHeight(size_t index) const;
  // One turn of the layout left after a build: a slice, keeping the text in view still.
  void layoutSomeLater();
  // Schedules the slices once the list has painted what is in view.
  void scheduleLaterLayout(bool evenUnpainted = false);
  void postLayoutSlice();
  std::optional<Place> placeAt(QPoint viewportPos, bool clamp) const;
  QPointF toContent(QPoint viewportPos) const;
  void emitSelectionIfChanged();
  void handleTap(QPoint viewportPos);
  bool handleTouch(QEvent* event);

  std::vector<std::unique_ptr<VerseParagraph>> paragraphs_;
  std::vector<qreal> tops_;
  std::vector<qreal> heights_;
  std::vector<char> exact_;  // laid out at contentWidth_ (else heights_ holds an estimate)
  qreal heightPerChar_ = 0;  // from the paragraphs laid out so far
  int layoutGeneration_ = 0;
  bool layoutScheduled_ = false;
  bool paintedSinceLayout_ = false;
  int laterToken_ = 0;            // a posted slice runs only while this is unchanged
  bool laterAfterPaint_ = false;  // the slices wait for the next paint
  std::vector<std::unique_ptr<VerseParagraph>> retired_;
  int maxContentWidth_ = 820;
  int contentLeft_ = kBaseLeft;
  int contentWidth_ = 0;
  qreal contentHeight_ = 0;
  int laidOutWidth_ = -1;
  bool gestures_ = true;
  bool hoverTargets_ = false;
  std::optional<std::pair<int, ParagraphHoverTarget>> hovered_;
  std::optional<std::pair<int, ParagraphHoverTarget>> hoverTargetAt(QPoint viewportPos) const;
  void setHovered(std::optional<std::pair<int, ParagraphHoverTarget>> target, QPoint viewportPos);
  bool doubleTap_ = false;

  std::optional<Place> anchor_, focus_;
  QPoint pressPos_;
  bool pressed_ = false;
  bool dragging_ = false;
  bool pressedOnSelection_ = false;
  QString lastSelection_;
  std::unique_ptr<Timer> pendingTap_;
  QPointer<QPropertyAnimation> scrollAnimation_;
  std::optional<int> heldParagraph_;  // the paragraph a jump aimed at, until a scroll by hand
  std::optional<qreal> heldOffset_;   // held at the top, this far scrolled past (else near the top)
  bool ownScroll_ = false;            // the scroll value is being set by the view itself
  bool retargetScheduled_ = false;
  int scrollTargetFor(int index);
  void retargetHeldParagraph();

  struct TouchSample {
    QPointF pos;
    qint64 ms;
  };
  std::vector<TouchSample> touch_;
  QElapsedTimer touchClock_;
};

}  // namespace tarvene
