#pragma once
// The bar atop the study pages (commentary, chapter summaries, library,
// articles): a back button that closes the page, the title, and room for the
// page's own actions at the end.
#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace tarvene {

struct StudyPageBar {
  QWidget* bar = nullptr;
  QLabel* title = nullptr;
  QHBoxLayout* row = nullptr;  // add actions after the title
};

StudyPageBar makeStudyPageBar(QWidget* page, const QString& title, const char* titleName);

// The centred text of a page with nothing to list (or a failure to say).
QLabel* makeStudyPageMessage(const QString& text, const char* name, QWidget* parent = nullptr);

}  // namespace tarvene
