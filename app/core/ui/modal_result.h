#pragma once
// Opening a dialog modal and taking its answer once it finishes, without a
// nested event loop: the shape every "pick something" dialog shares.
#include <QCoroSignal>
#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <type_traits>

namespace tarvene {

// Opens `dialog` modal and completes with what `read` takes from it when it
// finishes (a default value when the dialog is gone by then); the dialog is
// deleted afterwards.
template <typename Dialog, typename Read>
QCoro::Task<std::invoke_result_t<Read, Dialog&>> modalResult(Dialog* opened, Read read) {
  using Result = std::invoke_result_t<Read, Dialog&>;
  QPointer<Dialog> dialog(opened);
  dialog->setModal(true);
  dialog->open();
  auto finished = qCoro(static_cast<QDialog*>(dialog.data()), &QDialog::finished);
  co_await std::move(finished);
  if (!dialog) co_return Result{};
  Result result = read(*dialog);
  dialog->deleteLater();
  co_return result;
}

}  // namespace tarvene
