#include "core/ui/hover_card.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "core/error_hooks.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

constexpr int kPadX = 14;
constexpr int kPadY = 12;
constexpr int kShadow = 4;  // room around the surface for its shadow

// The raised surface: a rounded card in the highest surface-container colour
// over a soft shadow, holding the content in a scroll view.
class HoverCardFrame : public QWidget {
 public:
  HoverCardFrame(QWidget* parent, QWidget* content) : QWidget(parent) {
    setObjectName(QStringLiteral("hover-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadX + kShadow, kPadY + kShadow - 2, kPadX + kShadow, kPadY + kShadow + 2);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("hover-card-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("hover-card-content")
                                                           : content->objectName());
    scroll_->setWidget(content);
    column->addWidget(scroll_);
  }

  QScrollArea* scroll() const { return scroll_; }

  // As small as the content, at most the box (and the window less 8 each side).
  void fit(QSize window) {
    QWidget* content = scroll_->widget();
    const int chromeW = 2 * (kPadX + kShadow);
    const int chromeH = 2 * (kPadY + kShadow);
    const int maxW = std::max(40, std::min(HoverCardHost::kMaxWidth, window.width() - 16) - chromeW);
    const int maxH = std::max(40, std::min(HoverCardHost::kMaxHeight, window.height() - 16) - chromeH);
    // The content's own least width counts: a card never squeezes its lines below it.
    const int wanted = std::max({content->sizeHint().width(), content->minimumSizeHint().width(), content->minimumWidth()});
    int w = std::clamp(wanted, 1, maxW);
    auto heightAt = [content](int width) {
      return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    };
    int h = heightAt(w);
    if (h > maxH) {
      // Taller than the box: it scrolls, and the bar takes its room beside the text.
      const int bar = scroll_->verticalScrollBar()->sizeHint().width();
      w = std::min(maxW, w + bar);
      h = maxH;
    }
    setFixedSize(w + chromeW, std::min(h, maxH) + chromeH);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF surface = QRectF(rect()).adjusted(kShadow, kShadow - 2, -kShadow, -kShadow - 2);
    for (int i = 1; i <= kShadow; ++i) {
      p.setBrush(QColor(0, 0, 0, t.isDark() ? 26 : 12));
      p.drawRoundedRect(surface.adjusted(-i, -i + 2, i, i + 1), 12 + i, 12 + i);
    }
    QColor fill = t.scheme.surfaceContainerHighest;
    if (!fill.isValid()) fill = t.scheme.surface;
    p.setBrush(fill);
    p.setPen(QPen(t.scheme.outlineVariant, 0.5));
    p.drawRoundedRect(surface, 12, 12);
  }
  // A press on the card is the card's: it neither closes a pinned card nor reaches what lies under it.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

 private:
  QScrollArea* scroll_;
};

// Under a pinned card: fills the window, lets the page show through, and
// closes the card when pressed anywhere beside it.
class HoverCardLayer : public QWidget {
 public:
  explicit HoverCardLayer(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("hover-card-layer"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    HoverCardHost::instance().hide();
  }
};

QWidget* errorLine(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("hover-card-error"));
  label->setWordWrap(true);
  setTextRole(label, TextRole::bodySmall);
  return label;
}

}  // namespace

QPoint hoverCardPosition(QSize window, QSize card, QPoint pointer) {
  const int x = std::clamp(pointer.x() - 24, 8, std::max(8, window.width() - card.width() - 8));
  int y = pointer.y() + 18;
  if (y + card.height() > window.height() - 8) y = std::clamp(pointer.y() - 12 - card.height(), 8, window.height());
  return {x, y};
}

HoverCardHost::HoverCardHost() = default;
HoverCardHost::~HoverCardHost() = default;

HoverCardHost& HoverCardHost::instance() {
  static HoverCardHost* host = new HoverCardHost;  // lives for the whole run
  return *host;
}

void HoverCardHost::scheduleShow(QWidget* context, QPoint pointer, Builder build, std::chrono::milliseconds delay) {
  hideTimer_.reset();
  showTimer_.reset();
  anchor_ = nullptr;
  if (!context) return;
  const QPointer<QWidget> from(context);
  showTimer_ = Clock::instance().singleShot(delay, [this, from, pointer, build = std::move(build)] {
    // The view may have gone or been hidden meanwhile.
    if (from && from->isVisible()) show(from, pointer, build, false);
  });
}

void HoverCardHost::scheduleHide() {
  showTimer_.reset();
  hideTimer_.reset();
  // A pinned card is closed by a tap beside it or Escape, not by the pointer leaving its trigger.
  if (!isShown() || pinned_) return;
  hideTimer_ = Clock::instance().singleShot(kHideDelay, [this] {
    if (!pointerInside_) hide();
  });
}

void HoverCardHost::show(QWidget* context, QPoint pointer, Builder build, bool pinned) {
  hide();
  if (!context || !context->window() || !build) return;
  QWidget* window = context->window();
  QWidget* content = nullptr;
  try {
    content = build();
  } catch (...) {
    content = errorLine(errorText(std::current_exception()).simplified());
  }
  if (!content) return;
  context_ = context;
  window_ = window;
  pointer_ = context->mapTo(window, pointer);
  pinned_ = pinned;
  if (pinned) anchor_ = nullptr;
  QWidget* parent = window;
  if (pinned) {
    layer_ = new HoverCardLayer(window);
    parent = layer_;
    qApp->installEventFilter(this);  // Escape, wherever the focus is
  }
  auto* frame = new HoverCardFrame(parent, content);
  frame->installEventFilter(this);
  card_ = frame;
  window->installEventFilter(this);  // a resized window places the card again
  contextGone_ = connect(context, &QObject::destroyed, this, guarded([this] { hide(); }));
  place();
  if (layer_) {
    layer_->show();
    layer_->raise();
  }
  frame->show();
  frame->raise();
  Q_EMIT shown();
}

void HoverCardHost::hide() {
  showTimer_.reset();
  hideTimer_.reset();
  pointerInside_ = false;
  const bool was = isShown();
  disconnect(contextGone_);
  if (window_) window_->removeEventFilter(this);
  if (pinned_) qApp->removeEventFilter(this);
  pinned_ = false;
  // Removed from sight now, deleted on the next turn: the caller may be one of the card's own widgets.
  for (QPointer<QWidget>* part : {&card_, &layer_}) {
    if (QWidget* w = *part) {
      w->hide();
      w->deleteLater();
    }
    *part = nullptr;
  }
  context_ = nullptr;
  window_ = nullptr;
  if (was) Q_EMIT hidden();
}

void HoverCardHost::requestShow(QWidget* anchor, Builder buildContent, QRect area) {
  if (!anchor) return;
  if (area.isEmpty()) area = anchor->rect();
  if (isShown() && !pinned_ && anchor == anchor_ && area == area_) {  // already showing this one
    hideTimer_.reset();
    return;
  }
  // 24 right of the area's left and 14 above its bottom: the card's corner meets the area's.
  scheduleShow(anchor, QPoint(area.left() + 24, area.bottom() - 14), std::move(buildContent));
  anchor_ = anchor;
  area_ = area;
}

void HoverCardHost::place() {
  auto* frame = static_cast<HoverCardFrame*>(card_.data());
  if (!frame || !window_) return;
  if (layer_) layer_->setGeometry(window_->rect());
  frame->fit(window_->size());
  // The frame's shadow margin is not part of the card the pointer sees.
  const QPoint at = hoverCardPosition(window_->size(), frame->size() - QSize(2 * kShadow, 2 * kShadow), pointer_);
  frame->move(at - QPoint(kShadow, kShadow));
}

bool HoverCardHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_) {
    if (event->type() == QEvent::Enter) {
      pointerInside_ = true;
      hideTimer_.reset();
    } else if (event->type() == QEvent::Leave) {
      pointerInside_ = false;
      if (!pinned_) scheduleHide();
    }
  } else if (watched == window_ && event->type() == QEvent::Resize) {
    place();
  } else if (pinned_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Escape takes the pinned card first, before whatever else it would close.
    event->accept();
    if (event->type() == QEvent::KeyPress) hide();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarvene
