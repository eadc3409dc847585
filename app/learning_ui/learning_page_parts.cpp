#include "learning_ui/vocab_page_parts.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include "learning_ui/vocab_word_card.h"

namespace tarvene {

QLabel* vocabPageText(const QString& text, const char* name, TextRole role, QWidget* parent) {
  auto* label = new VocabWrapLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  setTextRole(label, role);
  return label;
}

QWidget* vocabFreshBody(QWidget* old) {
  if (old) {
    old->hide();
    old->deleteLater();
  }
  return new QWidget;
}

QVBoxLayout* vocabScrollColumn(QWidget* tab, QVBoxLayout* column, const char* name, int verticalMargin) {
  auto* scroll = new QScrollArea(tab);
  scroll->setObjectName(QString::fromLatin1(name));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(scroll);
  auto* rows = new QVBoxLayout(inner);
  rows->setContentsMargins(0, verticalMargin, 0, verticalMargin);
  scroll->setWidget(inner);
  column->addWidget(scroll, 1);
  return rows;
}

}  // namespace tarvene
