#pragma once
// The course's lectures and resource room: one browser for both, told which
// it shows. A search field, "이번 추가 자료", "오프라인 자료" and the level
// filter, each tab with its own; on the lectures tab the player. A lecture
// plays from its local file in the program's data folder; a resource opens in
// the program when it is one of its modules or screens, else from its local
// file or its official address in an outside application.
#include <QWidget>
#include <memory>

#include "learning/course_resources.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace tarvene {

class AncientCoursePage;
class AppController;
class Chip;

class CourseResourceBrowser : public QWidget {
 public:
  CourseResourceBrowser(AncientCoursePage& page, std::shared_ptr<AppController> controller, bool lectures,
                        QWidget* parent = nullptr);
  const ResourceFilter& filter() const { return filter_; }
  const std::vector<CourseResource>& shown() const { return shown_; }
  void setFilter(const ResourceFilter& filter);
  // A tap on an entry: plays a lecture or opens a resource.
  void activate(const CourseResource& entry);

 private:
  void refreshList();
  void refreshPlayer();
  void openResource(const CourseResource& entry);
  void openLink(const CourseResource& entry, bool license);

  AncientCoursePage& page_;
  std::shared_ptr<AppController> controller_;
  bool lectures_;
  ResourceFilter filter_;
  std::vector<CourseResource> shown_;
  QLineEdit* search_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QLabel* empty_ = nullptr;
  // The player card (lectures only).
  QLabel* current_ = nullptr;
  QPushButton* pause_ = nullptr;
  QPushButton* stop_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* time_ = nullptr;
  QComboBox* speed_ = nullptr;
  QCheckBox* repeat_ = nullptr;
};

}  // namespace tarvene
