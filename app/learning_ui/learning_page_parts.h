#pragma once
// Pieces the vocabulary page's tabs build their bodies from.

#include "core/ui/theme.h"

class QLabel;
class QVBoxLayout;
class QWidget;
class QString;

namespace tarvene {

// A wrapping text of the role, named for tests.
QLabel* vocabPageText(const QString& text, const char* name, TextRole role, QWidget* parent);
// A new, empty body in place of the old one, which may hold the button whose
// click got here: hidden now, deleted later.
QWidget* vocabFreshBody(QWidget* old);
// A scrolling column that fills the rest of the tab's column; its layout is returned.
QVBoxLayout* vocabScrollColumn(QWidget* tab, QVBoxLayout* column, const char* name, int verticalMargin);

}  // namespace tarvene
