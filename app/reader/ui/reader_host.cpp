/*
 * Passes the width query to pageAreaWidth, adding no rule.
 */
#include "reader/ui/reader_host.h"

namespace tarvene {

int readerWidth(const QWidget* context) { return pageAreaWidth(context); }

}  // namespace tarvene
