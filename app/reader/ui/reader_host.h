#pragma once
// How the reader's screens reach the frame that holds them: pages go onto the
// shell's page stack (core/ui/page_stack.h); without one (tests, a bare
// reader) they open as windows of their own. The pages the home screens own
// come through home/reader_host_links.h.
#include <QString>
#include <QWidget>
#include <functional>

#include "core/ui/page_stack.h"

namespace tarvene {

class AppController;

// Pushes `content` as a full page over the screen of `context`; every reader
// action that opens another screen goes through here.
QWidget* openPage(QWidget* context, QWidget* content);
// Closes the page that holds `widget` (a pushed page or its own window).
void closePage(QWidget* widget);
// Closes every page above the section's own, so that the frame shows the reader.
void closeToFirstPage(QWidget* context);
// The window width in logical pixels that the reader's thresholds test.
int readerWidth(const QWidget* context);

}  // namespace tarvene
