#pragma once
// A frameless panel anchored at the bottom of the window over a scrim, with
// rounded top corners and a drag handle; dragging it down far enough closes it
// where the screen asks for dragging. Results travel through closed().
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace tarvene {

// Above the tallest sheet a strip of the window stays in view (and takes the
// click that closes a dismissible sheet).
inline constexpr int kBottomSheetTopMargin = 48;

struct BottomSheetOptions {
  bool draggable = false;
  bool dismissible = true;  // a click on the scrim or Escape closes it
  double maxHeightFraction = 0.9;
  int maxWidth = 640;
  // A sheet the handle resizes: it opens at this share of the window's height (not its
  // content's) and drags between minHeightFraction and maxHeightFraction; pulled well below
  // the minimum it closes.
  std::optional<double> initialHeightFraction{};
  double minHeightFraction = 0.25;
};

class BottomSheet : public QWidget {
  Q_OBJECT
 public:
  // Opens over the window of `anchor`; the sheet owns `content`.
  static BottomSheet* open(QWidget* anchor, QWidget* content, BottomSheetOptions options = {});

  QWidget* content() const { return content_; }
  QWidget* panel() const { return panel_; }
  bool isDraggable() const { return options_.draggable; }
  // Closes the sheet; `accepted` is what closed() reports.
  void dismiss(bool accepted = false);
  // Completes when the sheet has closed, with the accepted flag.
  static QCoro::Task<bool> waitClosed(QPointer<BottomSheet> sheet);

 Q_SIGNALS:
  void closed(bool accepted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  BottomSheet(QWidget* host, QWidget* content, BottomSheetOptions options);
  void place();
  // The last shown sheet of its window, the one Escape closes.
  bool isTopSheet() const;
  bool takesEscape(QObject* watched, QEvent* event) const;
  QWidget* content_;
  QWidget* panel_ = nullptr;
  BottomSheetOptions options_;
  bool closing_ = false;
  bool dragging_ = false;
  int dragStartY_ = 0;
  int dragOffset_ = 0;
  int dragStartHeight_ = 0;
  double extent_ = 0;  // the resizable sheet's height as a share of the window's
  bool resizable() const { return options_.draggable && options_.initialHeightFraction.has_value(); }
};

}  // namespace tarvene
