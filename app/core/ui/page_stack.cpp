#include "core/ui/page_stack.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

// The stack made last; it clears itself when destroyed.
PageStack*& currentStack() {
  static PageStack* stack = nullptr;
  return stack;
}

}  // namespace

PageStack::~PageStack() {
  if (currentStack() == this) currentStack() = nullptr;
}

void PageStack::becomeCurrent() { currentStack() = this; }

PageStack* pageStackOf(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget())
    if (auto* stack = dynamic_cast<PageStack*>(const_cast<QWidget*>(w))) return stack;
  return currentStack();
}

QWidget* pushPage(const QWidget* context, QWidget* page) {
  if (PageStack* stack = pageStackOf(context)) return stack->pushPage(page);
  delete page;
  return nullptr;
}

bool popPage(const QWidget* context) {
  PageStack* stack = pageStackOf(context);
  return stack && stack->popPage();
}

void popToFirstPage(const QWidget* context) {
  if (PageStack* stack = pageStackOf(context))
    while (stack->popPage()) {
    }
}

int pageAreaWidth(const QWidget* context) {
  if (PageStack* stack = pageStackOf(context)) return stack->pageAreaWidth(context);
  return context ? context->window()->width() : 0;
}

QWidget* pageWithBackBar(QWidget* body) {
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 8, 8, 0);
  auto* back = new QToolButton(page);
  back->setObjectName(QStringLiteral("page-back"));
  back->setText(QStringLiteral("‹"));
  back->setToolTip(localize("뒤로"));
  back->setAutoRaise(true);
  QObject::connect(back, &QToolButton::clicked, page, guarded([page] { popPage(page); }));
  bar->addWidget(back);
  bar->addStretch(1);
  column->addLayout(bar);
  body->setParent(page);
  column->addWidget(body, 1);
  return page;
}

QWidget* presentPanel(QWidget* context, QWidget* panel, const PresentOptions& options) {
  QWidget* window = context ? context->window() : nullptr;
  if (window && pageAreaWidth(context) >= kDialogPresentWidth) {
    auto* dialog = new QDialog(window);
    if (!options.dialogName.isEmpty()) dialog->setObjectName(options.dialogName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(dialog);
    box->setContentsMargins(0, 0, 0, 0);
    panel->setParent(dialog);
    box->addWidget(panel);
    dialog->resize(options.dialogWidth, options.dialogHeight);
    dialog->open();
    return dialog;
  }
  BottomSheetOptions sheet;
  sheet.maxHeightFraction = options.sheetHeightFraction;
  if (options.sheetMaxWidth) sheet.maxWidth = *options.sheetMaxWidth;
  if (window) panel->setMinimumHeight(static_cast<int>(window->height() * options.sheetHeightFraction) - 24);
  return BottomSheet::open(context, panel, sheet);
}

QCoro::Task<> presentResponsive(QWidget* context, QWidget* panel, PresentOptions options) {
  QWidget* shown = presentPanel(context, panel, options);
  if (auto* dialog = qobject_cast<QDialog*>(shown)) {
    QPointer<QDialog> guard(dialog);
    co_await qCoro(guard.data(), &QDialog::finished);
    co_return;
  }
  QPointer<BottomSheet> sheet(qobject_cast<BottomSheet*>(shown));
  co_await BottomSheet::waitClosed(sheet);
}

}  // namespace tarvene
