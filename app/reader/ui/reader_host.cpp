#include "reader/ui/reader_host.h"



namespace tarvene {

ReaderHost& readerHost() {
  static ReaderHost host;
  return host;
}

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

int readerWidth(const QWidget* context) {
  return pageAreaWidth(context);
}

}  // namespace tarvene
