#pragma once
// The one application-wide hover card: shown 350 ms after the pointer rests on
// an anchor, hidden 250 ms after it leaves both the anchor and the card.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

namespace tarvene {

class Timer;

class HoverCardHost : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kShowDelay{350};
  static constexpr std::chrono::milliseconds kHideDelay{250};
  static HoverCardHost& instance();
  ~HoverCardHost() override;

  // Schedules a card for the area of `anchor` (its coordinates; the whole anchor when empty).
  // The content is built only when the card appears.
  void requestShow(QWidget* anchor, std::function<QWidget*()> buildContent, QRect area = {});
  // Hides after the delay unless the pointer comes back to the card or another show is asked for.
  void requestHide();
  void hideNow();

  QWidget* card() const { return card_; }
  bool isShown() const { return card_ && card_->isVisible(); }

 Q_SIGNALS:
  void shown();
  void hidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HoverCardHost();
  void showPending();
  void place();
  QPointer<QWidget> anchor_;
  QRect area_;
  std::function<QWidget*()> build_;
  QPointer<QWidget> card_;
  std::unique_ptr<Timer> showTimer_, hideTimer_;
};

}  // namespace tarvene
