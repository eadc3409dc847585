#include "core/ui/hover_card.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

class HoverCardFrame : public QWidget {
 public:
  explicit HoverCardFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hover-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 3; ++i) {
      p.setBrush(QColor(0, 0, 0, 10));
      p.drawRoundedRect(QRectF(rect()).adjusted(3 - i, 3 - i + 2, i - 3, i - 3), 12, 12);
    }
    p.setBrush(t.dialogBackground());
    p.setPen(QPen(t.scheme.outlineVariant, 0.5));
    p.drawRoundedRect(QRectF(rect()).adjusted(3, 1, -3, -5), 12, 12);
  }
};

constexpr int kMaxCardWidth = 380;

}  // namespace

HoverCardHost::HoverCardHost() = default;
HoverCardHost::~HoverCardHost() = default;

HoverCardHost& HoverCardHost::instance() {
  static HoverCardHost* host = new HoverCardHost;  // lives for the whole run
  return *host;
}

void HoverCardHost::requestShow(QWidget* anchor, std::function<QWidget*()> buildContent, QRect area) {
  hideTimer_.reset();
  if (!anchor) return;
  if (area.isEmpty()) area = anchor->rect();
  if (isShown() && anchor == anchor_ && area == area_) return;  // already showing this one
  anchor_ = anchor;
  area_ = area;
  build_ = std::move(buildContent);
  showTimer_ = Clock::instance().singleShot(kShowDelay, [this] { showPending(); });
}

void HoverCardHost::requestHide() {
  showTimer_.reset();
  if (!isShown()) return;
  if (!hideTimer_) hideTimer_ = Clock::instance().singleShot(kHideDelay, [this] { hideNow(); });
}

void HoverCardHost::hideNow() {
  showTimer_.reset();
  hideTimer_.reset();
  const bool was = isShown();
  if (card_) card_->deleteLater();
  card_ = nullptr;
  if (was) Q_EMIT hidden();
}

void HoverCardHost::showPending() {
  showTimer_.reset();
  if (!anchor_ || !anchor_->isVisible() || !build_) return;
  QWidget* content = build_();
  if (!content) return;
  if (card_) card_->deleteLater();
  auto* frame = new HoverCardFrame(anchor_->window());
  frame->layout()->addWidget(content);
  frame->installEventFilter(this);
  card_ = frame;
  place();
  frame->show();
  frame->raise();
  Q_EMIT shown();
}

void HoverCardHost::place() {
  QWidget* window = card_ ? card_->parentWidget() : nullptr;
  if (!window || !anchor_) return;
  const int width = std::min(kMaxCardWidth, window->width() - 16);
  card_->setFixedWidth(width);
  const int height =
      std::min(card_->heightForWidth(width) > 0 ? card_->heightForWidth(width) : card_->sizeHint().height(),
               window->height() - 16);
  card_->setFixedHeight(height);
  const QRect a(anchor_->mapTo(window, area_.topLeft()), area_.size());
  // Below the anchor when it fits, else above; always inside the window.
  int y = a.bottom() + 4;
  if (y + height > window->height() - 8) y = a.top() - 4 - height;
  y = std::clamp(y, 8, std::max(8, window->height() - height - 8));
  const int x = std::clamp(a.left(), 8, std::max(8, window->width() - width - 8));
  card_->move(x, y);
}

bool HoverCardHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_) {
    if (event->type() == QEvent::Enter) hideTimer_.reset();
    if (event->type() == QEvent::Leave) requestHide();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarvene
