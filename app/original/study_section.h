#pragma once
// The building blocks of the verse study pane's sections: a heading row (icon,
// bold title in the primary colour, an optional action at the right), a
// divider, then the section's content at full width; and a short notice line.
#include <QIcon>
#include <QLabel>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace tarvene {

class StudySection : public QWidget {
 public:
  StudySection(const QString& title, const QIcon& icon, QWidget* action = nullptr, QWidget* parent = nullptr);
  void addContent(QWidget* child);
  QLabel* titleLabel() const { return title_; }

 private:
  QLabel* title_ = nullptr;
  QVBoxLayout* content_ = nullptr;
};

// A notice in the small body style.
QLabel* makeStudyMessage(const QString& text, QWidget* parent = nullptr);

}  // namespace tarvene
