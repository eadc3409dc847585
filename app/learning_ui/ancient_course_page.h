#pragma once
// The Greek and Hebrew course for Korean learners: the reading course
// (lessons, the study memo, letter cards), writing practice (the model text
// typed with the keyboard or the letter pad and checked, and the free writing
// pad), the lectures and the resource room. Its texts are Korean in every UI
// language. Progress, memo and pad are kept on this computer (not synced),
// written 800 ms after the last change and when the page closes.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

#include "core/routes.h"
#include "learning/ancient_course.h"
#include "learning/course_resources.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace tarvene {

class AppController;
class CourseLecturePlayer;
class CourseResourceBrowser;
class WritingPad;

class AncientCoursePage : public QWidget {
  Q_OBJECT
 public:
  AncientCoursePage(std::shared_ptr<AppController> controller, const QString& languageCode,
                    QWidget* parent = nullptr);
  ~AncientCoursePage() override;

  const QString& courseLanguage() const { return language_; }
  // None until the course is loaded (and when loading failed).
  AncientCourseSession* session() { return session_.get(); }
  const std::optional<QString>& loadError() const { return loadError_; }
  QTabWidget* tabs() const { return tabs_; }
  CourseLecturePlayer* lecturePlayer() const { return player_; }
  const std::vector<CourseResource>& resources() const { return resources_; }

  void goToLesson(int index);
  // The screen's own snack bar (fixed texts, shown while the page is).
  void showStateSnackBar(const QString& text);

 private:
  QWidget* buildReadingTab(QWidget* tab);
  QWidget* buildWritingTab(QWidget* tab);
  void makeTab(int index);
  void refreshLesson();
  void refreshPractice();
  void typeKey(const QString& key);

  std::shared_ptr<AppController> controller_;
  QString language_;
  std::unique_ptr<AncientCourseSession> session_;
  std::vector<CourseResource> resources_;
  std::optional<QString> loadError_;
  QString font_;
  QTabWidget* tabs_ = nullptr;
  // Each tab's holder, and what makes its content on its first show (then emptied).
  std::vector<QWidget*> tabHolders_;
  std::vector<std::function<QWidget*(QWidget*)>> tabMakers_;
  CourseLecturePlayer* player_ = nullptr;
  // Reading tab.
  QLabel* progressLine_ = nullptr;
  QComboBox* lessonPicker_ = nullptr;
  QLabel* lessonTitle_ = nullptr;
  QLabel* lessonBody_ = nullptr;
  QLabel* lessonText_ = nullptr;
  QLabel* lessonMeaning_ = nullptr;
  QCheckBox* doneBox_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  // Writing tab.
  QLabel* model_ = nullptr;
  QLineEdit* input_ = nullptr;
  QCheckBox* strict_ = nullptr;
  QLabel* message_ = nullptr;
  WritingPad* pad_ = nullptr;
};

QWidget* makeAncientCoursePage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
