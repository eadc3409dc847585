#include "modules/ui/dialog_wait.h"

#include <qcorosignal.h>

#include "core/error_hooks.h"

namespace tarvene {

DialogEndRelay::DialogEndRelay(QDialog* dialog) {
  // Once only: a dialog that finishes is destroyed afterwards too.
  connect(dialog, &QDialog::finished, this, guarded([this](int result) { end(result); }));
  connect(dialog, &QObject::destroyed, this, guarded([this] { end(QDialog::Rejected); }));
}

void DialogEndRelay::end(int result) {
  if (ended_) return;
  ended_ = true;
  Q_EMIT ended(result);
}

QCoro::Task<int> waitDialogEnd(QPointer<QDialog> dialog) {
  if (!dialog) co_return QDialog::Rejected;
  // Not a child of the dialog: it must outlive it to report its destruction.
  auto* relay = new DialogEndRelay(dialog.data());
  auto ending = qCoro(relay, &DialogEndRelay::ended);
  const int result = co_await std::move(ending);
  relay->deleteLater();
  co_return result;
}

}  // namespace tarvene
