/*
 * Shows a content widget in a panel at the bottom edge of a window, over a scrim that covers the
 * rest. place() works out the geometry: host resizes, layout requests of the content and drags
 * update the state it reads and then call it. The event filter on host, panel and, for a
 * dismissible sheet, the whole application brings in those events. Escape, a press on the scrim
 * and a long pull down end in dismiss(), which reports the result through closed, the signal
 * waitClosed() waits for.
 */
#include "core/ui/bottom_sheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <coroutine>

#include "core/ui/signal_or_destroyed.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

// Height of the strip above the content that holds the drag handle.
constexpr int kHandleArea = 22;

// The panel: surface with rounded top corners and the drag handle.
class SheetPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0, 0, 0, 20), 14, 14);  // square bottom corners lie outside
    p.fillPath(path, t.sheetBackground());
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.ink(), 0.22));
    p.drawRoundedRect(QRectF(r.center().x() - 18, 8, 36, 5), 2.5, 2.5);
  }
};

}  // namespace

// The sheet deletes itself after closing, so a caller that keeps the pointer should hold it in a
// QPointer.
BottomSheet* BottomSheet::open(QWidget* anchor, QWidget* content, BottomSheetOptions options) {
  QWidget* host = anchor ? anchor->window() : nullptr;
  auto* sheet = new BottomSheet(host, content, options);
  sheet->show();
  sheet->raise();
  sheet->setFocus();
  return sheet;
}

BottomSheet::BottomSheet(QWidget* host, QWidget* content, BottomSheetOptions options)
    : QWidget(host), content_(content), options_(options) {
  setObjectName(QStringLiteral("bottom-sheet"));
  setFocusPolicy(Qt::StrongFocus);
  panel_ = new SheetPanel(this);
  panel_->setObjectName(QStringLiteral("bottom-sheet-panel"));
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, kHandleArea, 0, 0);
  column->setSpacing(0);
  // The layout makes the content a child of the panel, so it is destroyed together with the sheet.
  if (content_) column->addWidget(content_);
  panel_->installEventFilter(this);
  if (host) host->installEventFilter(this);
  // Escape closes the top sheet wherever the keys are in its window, before a
  // page under the sheet could take it as its back key.
  if (options_.dismissible) qApp->installEventFilter(this);
  extent_ = options_.initialHeightFraction.value_or(0);
  place();
}

void BottomSheet::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  setGeometry(host->rect());
  const int width = std::min(options_.maxWidth, host->width());
  const int maxHeight =
      std::min(static_cast<int>(host->height() * options_.maxHeightFraction), host->height() - kBottomSheetTopMargin);
  int height = 0;
  if (resizable()) {
    // Capped by maxHeight because std::clamp needs its lower bound not to exceed the upper one,
    // which a low window could otherwise cause.
    const int minHeight = std::min(maxHeight, static_cast<int>(host->height() * options_.minHeightFraction));
    height = std::clamp(static_cast<int>(std::lround(host->height() * extent_)), minHeight, maxHeight);
  } else {
    // Wrapped text gets taller as the panel gets narrower, so the layout is asked for its height
    // at this very width. Little or no content still gets 22 + 24 = 46.
    const int wanted =
        panel_->layout()->hasHeightForWidth() ? panel_->layout()->heightForWidth(width) : panel_->sizeHint().height();
    height = std::min(maxHeight, std::max(wanted, kHandleArea + 24));
  }
  // dragOffset_ pushes the panel below the host's lower edge without changing its height.
  panel_->setGeometry((host->width() - width) / 2, host->height() - height + dragOffset_, width, height);
}

// closing_ lets only the first call through, so closed is emitted once even if a receiver
// dismisses again. deleteLater() keeps the object alive for the event handlers this is called
// from.
void BottomSheet::dismiss(bool accepted) {
  if (closing_) return;
  closing_ = true;
  hide();
  Q_EMIT closed(accepted);
  deleteLater();
}

QCoro::Task<bool> BottomSheet::waitClosed(QPointer<BottomSheet> sheet) {
  // A sheet already gone when the wait begins counts as not accepted.
  if (!sheet) co_return false;
  SignalOrDestroyed closed(sheet.data(), &BottomSheet::closed, false);
  const bool accepted = co_await closed;
  co_return accepted;
}

bool BottomSheet::isTopSheet() const {
  const QWidget* host = parentWidget();
  if (!host) return false;
  const QObjectList& siblings = host->children();
  // Qt keeps child widgets in stacking order and raise() moves one to the end, so the search runs
  // backwards. A closing sheet is passed over, which hands Escape to the one below at once.
  for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
    auto* sheet = qobject_cast<const BottomSheet*>(*it);
    if (sheet && sheet->isVisible() && !sheet->closing_) return sheet == this;
  }
  return false;
}

bool BottomSheet::takesEscape(QObject* watched, QEvent* event) const {
  // Qt sends ShortcutOverride ahead of the key press; both must be caught to keep Escape from the
  // window's shortcuts.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || closing_ || !watched->isWidgetType())
    return false;
  auto* widget = static_cast<QWidget*>(watched);
  return parentWidget() && widget->window() == parentWidget() && isTopSheet();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (takesEscape(watched, event)) {
    auto* widget = static_cast<QWidget*>(watched);
    // Inside the sheet the key travels as usual (a field may use it first); the
    // window's shortcuts on Escape never see it while the sheet is up.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return false;
    }
    // With the focus outside the sheet, the key closes it and is consumed. Inside, it goes to the
    // focused widget and, if unused there, climbs to keyPressEvent().
    if (widget != this && !isAncestorOf(widget)) {
      dismiss(false);
      return true;
    }
  }
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  // Content that grows or shrinks (a sheet that rebuilds its rows) re-sizes the panel.
  if (watched == panel_ && event->type() == QEvent::LayoutRequest && !dragging_) {
    const bool handled = QWidget::eventFilter(watched, event);
    // The filter runs before the panel has handled the request, so measuring waits for the next
    // turn of the event loop, when the layout knows its new size.
    QTimer::singleShot(0, this, [self = QPointer<BottomSheet>(this)] {
      if (self) self->place();
    });
    return handled;
  }
  if (watched == panel_ && options_.draggable) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The top 22 + 8 = 30 px of the panel start a drag; presses further down are left to the
        // panel.
        if (e->position().y() <= kHandleArea + 8) {
          dragging_ = true;
          // Global, because the panel moves under the pointer and local positions would move with
          // it.
          dragStartY_ = static_cast<int>(e->globalPosition().y());
          dragStartHeight_ = panel_->height();
          return true;
        }
        break;
      }
      case QEvent::MouseMove:
        if (dragging_) {
          const int dy = static_cast<int>(static_cast<QMouseEvent*>(event)->globalPosition().y()) - dragStartY_;
          if (resizable() && parentWidget() && parentWidget()->height() > 0) {
            // Up and down resize between the bounds; below the minimum the sheet follows the pointer down.
            const double hostHeight = parentWidget()->height();
            const int minHeight = static_cast<int>(hostHeight * options_.minHeightFraction);
            // With a host 1000 high, a minimum of 300 and a start at 400, 100 up gives extent_
            // 0.5. Pulling 250 down wants 150, so extent_ stays at 0.3 and the panel sinks by 150.
            // The upper bound is applied in place().
            const int wanted = dragStartHeight_ - dy;
            extent_ = std::max(wanted, minHeight) / hostHeight;
            dragOffset_ = std::max(0, minHeight - wanted);
          } else {
            // A sheet of fixed height follows the pointer down only; a pull upwards leaves it
            // where it is.
            dragOffset_ = std::max(0, dy);
          }
          place();
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        if (dragging_) {
          // For a panel 300 high an offset of 101 closes and 100 snaps back. This depends on
          // draggable alone; dismissible governs the scrim and Escape.
          dragging_ = false;
          // Pulled down past a third of its height: close; otherwise snap back (a resized sheet keeps its size).
          if (dragOffset_ > panel_->height() / 3) {
            dismiss(false);
          } else {
            dragOffset_ = 0;
            place();
          }
          return true;
        }
        break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 82));  // the scrim
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
  // Presses the panel leaves unused climb up to the sheet as well, hence the test that the point
  // lies outside the panel.
  if (!panel_->geometry().contains(event->position().toPoint()) && options_.dismissible) dismiss(false);
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && options_.dismissible) {
    dismiss(false);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tarvene
