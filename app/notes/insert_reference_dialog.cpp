/*
 * Asks for a typed verse reference in a modal dialog and puts the text of its verses into a note.
 * submit() is the gate: a text that does not parse shows the error and keeps the dialog open, so
 * submit() accepts only with a reference. ask() shows the dialog without blocking and waits for it
 * as a coroutine; insertPassage() waits for ask(), fetches the passage and hands it to
 * insertTextAtCursor. The editor or the document may go away during the wait, so guarded pointers
 * are checked afterwards.
 */
#include "notes/insert_reference_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/l10n/localize.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "notes/verses_into_notes.h"

namespace tarvene {

InsertReferenceDialog::InsertReferenceDialog(AppController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
  setObjectName(QStringLiteral("insert-reference-dialog"));
  setWindowTitle(localize("구절 넣기"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(8);
  auto* title = new QLabel(localize("구절 넣기"), this);
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);

  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("insert-reference-field"));
  field_->setPlaceholderText(localize("요3:16-18"));
  field_->setMinimumWidth(300);
  column->addWidget(field_);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("insert-reference-error"));
  error_->setWordWrap(true);
  setTextRole(error_, TextRole::bodySmall);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
  error_->hide();
  column->addWidget(error_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"), this);
  cancel->setObjectName(QStringLiteral("insert-reference-cancel"));
  // Buttons in a dialog are auto-default unless told otherwise; with the focus on this one, Enter
  // would cancel instead of insert.
  cancel->setAutoDefault(false);
  auto* insert = new QPushButton(localize("넣기"), this);
  insert->setObjectName(QStringLiteral("insert-reference-insert"));
  insert->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(insert);
  column->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(insert, &QPushButton::clicked, this, [this] { submit(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
  field_->setFocus();
}

void InsertReferenceDialog::submit() {
  reference_ = parseInsertReference(controller_, field_->text());
  if (!reference_) {
    // The error stays until the next submit.
    error_->setText(insertReferenceError());
    error_->show();
    return;
  }
  accept();
}

QCoro::Task<std::optional<VerseRef>> InsertReferenceDialog::ask(QWidget* context, AppController& controller) {
  // Deleted here rather than on close: a dialog deleting itself on close would
  // be gone before its queued finished() reached this wait.
  QPointer<InsertReferenceDialog> dialog = new InsertReferenceDialog(controller, context ? context->window() : nullptr);
  dialog->open();
  dialog->field()->setFocus();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await finished;
  // The parent window may have been destroyed during the wait and taken the dialog with it.
  if (!dialog) co_return std::nullopt;
  // Copied out while the dialog still exists; cancelling or closing it gives none.
  const std::optional<VerseRef> reference = result == QDialog::Accepted ? dialog->reference() : std::nullopt;
  dialog->deleteLater();
  co_return reference;
}

// Completes with none when the dialog is cancelled, the editor or document is gone, or the passage
// is not found. The selection dates from before the wait; insertTextAtCursor clamps it to the
// document as it then is.
QCoro::Task<std::optional<int>> insertPassage(QWidget* context, AppController& controller, QTextDocument* document,
                                              NoteSelection selection) {
  QPointer<QWidget> screen(context);
  QPointer<QTextDocument> target(document);
  auto asking = InsertReferenceDialog::ask(context, controller);
  const std::optional<VerseRef> ref = co_await asking;
  if (!ref || !screen || !target) co_return std::nullopt;
  const std::optional<QString> text = passageForReference(controller, *ref);
  if (!text) {
    appMessenger().show(localize("이 역본에는 그 구절이 없습니다"));
    co_return std::nullopt;
  }
  co_return insertTextAtCursor(*target, selection, *text);
}

}  // namespace tarvene
