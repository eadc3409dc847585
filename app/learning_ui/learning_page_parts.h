#pragma once
// Pieces the learning screens build their bodies from.

#include "core/ui/theme.h"

class QFrame;
class QIcon;
class QLabel;
class QLayout;
class QMargins;
class QToolButton;
class QVBoxLayout;
class QWidget;
class QString;
template <typename T>
class QFuture;

namespace tarvene {

// A wrapping text of the role, named for tests.
QLabel* vocabPageText(const QString& text, const char* name, TextRole role, QWidget* parent);
// A new, empty body in place of the old one, which may hold the button whose
// click got here: hidden now, deleted later. The body is made in the layout's
// widget, where it will be shown: moved in once filled, every widget in it
// would take the style a second time.
QWidget* vocabFreshBody(QWidget* old, QLayout* into);
// A scrolling column that fills the rest of the tab's column; its layout is returned.
QVBoxLayout* vocabScrollColumn(QWidget* tab, QVBoxLayout* column, const char* name, int verticalMargin);
// An app-bar icon button: the tip is its tooltip and accessible name.
QToolButton* learningBarButton(const QIcon& icon, const QString& tip, const char* name, QWidget* parent);
// A rounded card on the panel colour, named (its style sheet selects it by that
// name); its column, with those margins and that spacing (-1: the style's), goes
// to `column`.
QFrame* panelCardFrame(const char* name, QWidget* parent, const QMargins& margins, int spacing, QVBoxLayout** column);
// The settings store writes a course record in the background: once it answers
// that the write was refused, and the page is still there, the snack bar says
// the record was not saved.
void tellRefusedRecordWrite(QWidget* page, const QFuture<bool>& written);

}  // namespace tarvene
