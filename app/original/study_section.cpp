/*
 * Builds a titled block for a column of study content, and a word-wrapped notice label to go with
 * it. The constructor stacks the heading row, a one-pixel divider and an empty inner layout;
 * addContent() later appends to that inner layout, so content appears below the divider in the
 * order it is added.
 */
#include "original/study_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace tarvene {

StudySection::StudySection(const QString& title, const QIcon& icon, QWidget* action, QWidget* parent)
    : QWidget(parent) {
  const auto& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 4);
  column->setSpacing(6);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* glyph = new QLabel(this);
  glyph->setPixmap(icon.pixmap(18, 18));
  head->addWidget(glyph);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("study-section-title"));
  setTextRole(title_, TextRole::titleSmall);
  // Taken from the label after setTextRole(), so only the weight changes and the rest of its font
  // is kept.
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, theme.scheme.primary);
  title_->setPalette(palette);
  title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name()));
  // The stretch gives the title all spare width, which pushes the action to the right edge.
  head->addWidget(title_, 1);
  if (action) {
    action->setParent(this);
    head->addWidget(action);
  }
  column->addLayout(head);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setProperty("role", QStringLiteral("divider"));
  divider->setFixedHeight(1);
  column->addWidget(divider);
  content_ = new QVBoxLayout;
  content_->setSpacing(6);
  column->addLayout(content_);
}

// Reparenting hands the child to this section, which deletes it along with itself.
void StudySection::addContent(QWidget* child) {
  child->setParent(this);
  content_->addWidget(child);
}

QLabel* makeStudyMessage(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("study-message"));
  setTextRole(label, TextRole::bodySmall);
  label->setProperty("inkRole", QStringLiteral("secondary"));
  label->setWordWrap(true);
  return label;
}

}  // namespace tarvene
