#pragma once
// The one application-wide hover card. Resting the pointer on a trigger shows
// it beside the pointer after a delay (350 ms, or what the trigger asks); it
// goes 250 ms after the pointer has left both the trigger and the card. A tap
// on a trigger shows the same card at once, pinned: it stays while the
// pointer wanders and goes on a tap beside it, on Escape, or when something
// else replaces or hides it. Showing a card removes the one before.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

namespace tarvene {

class Timer;

// Where a card of `card` size goes in a window of `window` size, for a pointer
// at `pointer` (window coordinates): 24 left of the pointer and 18 below it,
// above it (12 clear) when it would reach within 8 of the bottom, and never
// nearer than 8 to the left, right or top edge.
QPoint hoverCardPosition(QSize window, QSize card, QPoint pointer);

class HoverCardHost : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kShowDelay{350};
  static constexpr std::chrono::milliseconds kHideDelay{250};
  // The box the content lives in; taller content scrolls inside it.
  static constexpr int kMaxWidth = 360;
  static constexpr int kMaxHeight = 420;
  using Builder = std::function<QWidget*()>;

  static HoverCardHost& instance();
  ~HoverCardHost() override;

  // The pointer rests on a trigger: cancels a pending hide and any pending
  // show, then shows the card after `delay` at `pointer` (in `context`'s
  // coordinates), provided `context` is still shown then. The content is
  // built only when the card appears; a builder that throws shows its error
  // as the card's one line.
  void scheduleShow(QWidget* context, QPoint pointer, Builder build, std::chrono::milliseconds delay = kShowDelay);
  // The pointer left a trigger: cancels a pending show; a hover card goes
  // after the delay unless the pointer is on it by then. A pinned card stays.
  void scheduleHide();
  // Replaces whatever is shown with this card, at once.
  void show(QWidget* context, QPoint pointer, Builder build, bool pinned = false);
  // Cancels both timers and removes the card; its widgets go on the next turn,
  // so a card's own button may call this.
  void hide();

  // The older anchor form: the pointer taken at the area's lower left, the
  // card kept when the same area asks again while it shows.
  void requestShow(QWidget* anchor, Builder buildContent, QRect area = {});
  void requestHide() { scheduleHide(); }
  void hideNow() { hide(); }

  // The content changed size: the card fits and places itself again.
  void refit() { place(); }

  QWidget* card() const { return card_; }
  bool isShown() const { return card_ && card_->isVisible(); }
  bool isPinned() const { return isShown() && pinned_; }
  bool pointerInside() const { return pointerInside_; }

 Q_SIGNALS:
  void shown();
  void hidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HoverCardHost();
  void place();
  QPointer<QWidget> context_;  // the view that asked; its going takes the card along
  QPointer<QWidget> window_;
  QPoint pointer_;             // in the window's coordinates
  QPointer<QWidget> layer_;    // pinned: the window-filling layer that closes the card
  QPointer<QWidget> card_;
  bool pinned_ = false;
  bool pointerInside_ = false;
  QPointer<QWidget> anchor_;  // the older form's area, to keep a card it asks for again
  QRect area_;
  QMetaObject::Connection contextGone_;
  std::unique_ptr<Timer> showTimer_, hideTimer_;
};

}  // namespace tarvene
