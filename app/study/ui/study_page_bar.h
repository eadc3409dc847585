#pragma once
// The bar atop the study pages (commentary, chapter summaries, library,
// articles): the shared page header, whose back button closes the page, the
// title, and room for the page's own actions at the end.
#include <QString>

#include "core/ui/page_stack.h"

class QLabel;
class QWidget;

namespace tarvene {

using StudyPageBar = PageHeader;

StudyPageBar makeStudyPageBar(QWidget* page, const QString& title, const char* titleName);

// The centred text of a page with nothing to list (or a failure to say).
QLabel* makeStudyPageMessage(const QString& text, const char* name, QWidget* parent = nullptr);

}  // namespace tarvene
