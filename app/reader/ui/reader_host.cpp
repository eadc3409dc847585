#include "reader/ui/reader_host.h"

namespace tarvene {

QWidget* openPage(QWidget* context, QWidget* content) {
  if (pageStackOf(context)) return pushPage(context, content);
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
  if (popPage(widget)) return;
  // Without a frame the page is a window of its own.
  if (widget->window()->property("readerPageWindow").toBool()) widget->window()->close();
}

void closeToFirstPage(QWidget* context) {
  if (pageStackOf(context)) {
    popToFirstPage(context);
    return;
  }
  // Without a frame every page is a window of its own over the reader's.
  for (QWidget* w = context ? context->window() : nullptr; w && w->property("readerPageWindow").toBool();) {
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    w->close();
    w = owner;
  }
}

int readerWidth(const QWidget* context) { return pageAreaWidth(context); }

}  // namespace tarvene
