#pragma once
// The look a person sees: the program's light theme (its bundled typeface, the
// palette, the application style sheet and the proxy style) made the
// application's by the same call the program's window makes when it starts
// with default settings. Widgets timed without it are drawn by the toolkit's
// plain style and measured in another typeface, which is not the program.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "core/ui/palette.h"
#include "core/ui/theme.h"

namespace tarvene::bench {

// After the QApplication is made, before the first widget.
inline void applyProgramLook() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "the program's look needs a QApplication\n");
    std::exit(2);
  }
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace tarvene::bench
