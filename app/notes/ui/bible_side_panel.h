#pragma once
// "성경 보며 쓰기": a chapter of any installed Bible beside the note. The panel
// opens its own copy of the version, so switching here never moves the reader.
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "modules/module_install.h"
#include "reader/data/bible_version.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;

class BibleSidePanel : public QWidget {
  Q_OBJECT
 public:
  BibleSidePanel(AppController& controller, std::function<void(const QString&)> insert, std::function<void()> close,
                 QWidget* parent = nullptr);
  ~BibleSidePanel() override;

  void openVersion(const QString& id);
  void setBook(int book);
  void setChapter(int chapter);
  void setTicked(int verse, bool ticked);
  QString passageText() const;
  const std::shared_ptr<BibleVersion>& version() const { return version_; }

 private:
  void rebuild();
  AppController& controller_;
  std::function<void(const QString&)> insert_;
  std::function<void()> close_;
  std::vector<BibleLabel> choices_;
  std::shared_ptr<BibleVersion> version_;
  int book_ = 1;
  int chapter_ = 1;
  std::set<int> ticked_;
  std::vector<VerseRow> rows_;
  QVBoxLayout* body_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace tarvene
