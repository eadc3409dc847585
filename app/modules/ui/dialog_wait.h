#pragma once
// Waiting for a modal dialog without a nested event loop.
#include <QCoroTask>
#include <QDialog>
#include <QObject>
#include <QPointer>

namespace tarvene {

// Relays a dialog's end: its result, or "rejected" when it is destroyed
// without finishing (its window closed under it), so no waiter hangs.
class DialogEndRelay : public QObject {
  Q_OBJECT
 public:
  explicit DialogEndRelay(QDialog* dialog);
 Q_SIGNALS:
  void ended(int result);

 private:
  void end(int result);
  bool ended_ = false;
};

// Completes with QDialog::Accepted or QDialog::Rejected.
QCoro::Task<int> waitDialogEnd(QPointer<QDialog> dialog);

}  // namespace tarvene
