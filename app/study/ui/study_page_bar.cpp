/*
 * Builds the two pieces the study pages share: a page header, passed straight on to
 * makePageHeader, and a centred, wrapping message label whose object name is given by the caller.
 */
#include "study/ui/study_page_bar.h"

#include <QLabel>

#include "core/ui/page_stack.h"
#include "core/ui/theme.h"

namespace tarvene {

StudyPageBar makeStudyPageBar(QWidget* page, const QString& title, const char* titleName) {
  return makePageHeader(page, title, QString::fromLatin1(titleName));
}

QLabel* makeStudyPageMessage(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(24, 0, 24, 0);
  setTextRole(label, TextRole::bodyLarge);
  return label;
}

}  // namespace tarvene
