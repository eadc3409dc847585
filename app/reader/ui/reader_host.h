#pragma once
// The reader's measure of the frame that holds it. Its pages go through the
// shell's page API (core/ui/page_stack.h: openPage, closePage); the pages the
// home screens own come through home/reader_host_links.h.
#include <QString>
#include <QWidget>
#include <functional>

#include "core/ui/page_stack.h"

namespace tarvene {

class AppController;

// The window width in logical pixels that the reader's thresholds test.
int readerWidth(const QWidget* context);

}  // namespace tarvene
