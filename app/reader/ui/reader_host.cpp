#include "reader/ui/reader_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

ReaderHost& readerHost() {
  static ReaderHost host;
  return host;
}

QWidget* openPage(QWidget* context, QWidget* content) {
  if (auto& push = readerHost().pushPage) {
    if (QWidget* page = push(context, content)) return page;
  }
  // No frame: the page becomes a window of its own over the reader's.
  content->setParent(context ? context->window() : nullptr, Qt::Window);
  content->setAttribute(Qt::WA_DeleteOnClose);
  content->setProperty("readerPageWindow", true);
  if (context) content->resize(context->window()->size());
  content->show();
  return content;
}

void closePage(QWidget* widget) {
  if (!widget) return;
  if (readerHost().popPage && readerHost().popPage(widget)) return;
  // Without a frame the page is a window of its own.
  if (widget->window()->property("readerPageWindow").toBool()) widget->window()->close();
}

void closeToFirstPage(QWidget* context) {
  if (auto& popAll = readerHost().popToFirst) {
    popAll(context);
    return;
  }
  // Without a frame every page is a window of its own over the reader's.
  for (QWidget* w = context ? context->window() : nullptr; w && w->property("readerPageWindow").toBool();) {
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    w->close();
    w = owner;
  }
}

int readerWidth(const QWidget* context) {
  if (auto& width = readerHost().mediaWidth) return width(context);
  return context ? context->window()->width() : 0;
}

QWidget* placeholderScreen(const QString& title) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("reader-placeholder"));
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(8, 8, 8, 24);
  auto* bar = new QHBoxLayout;
  auto* back = new QToolButton(page);
  back->setObjectName(QStringLiteral("page-back"));
  back->setIcon(themedIcon(IconKind::chevronLeft, currentTheme().ink()));
  back->setToolTip(localize("뒤로"));
  back->setAutoRaise(true);
  QObject::connect(back, &QToolButton::clicked, page, guarded([page] { closePage(page); }));
  bar->addWidget(back);
  auto* heading = new QLabel(title, page);
  heading->setObjectName(QStringLiteral("placeholder-title"));
  setTextRole(heading, TextRole::titleLarge);
  bar->addWidget(heading, 1);
  column->addLayout(bar);
  column->addStretch(1);
  auto* text = new QLabel(localize("이 화면은 아직 준비 중입니다."), page);
  setTextRole(text, TextRole::bodyMedium);
  text->setProperty("inkRole", QStringLiteral("secondary"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addStretch(2);
  return page;
}

}  // namespace tarvene
