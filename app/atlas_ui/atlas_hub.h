#pragma once
// AtlasHub, the page "인물·지명·연표": four tabs (people, places, timeline,
// map) under one search field the three lists share, and a button to the map
// of the chapter being read. Without a facts module it shows the card that
// says where to get one, and neither tabs nor field.
#include <QWidget>
#include <array>

#include "core/deferred_update.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tarvene {

class AppController;
class AtlasListView;
class AtlasMapCanvas;
class SegmentedPicker;

class AtlasHub : public QWidget {
  Q_OBJECT
 public:
  enum Tab { peopleTab = 0, placesTab = 1, timelineTab = 2, mapTab = 3 };
  AtlasHub(AppController& controller, int firstTab, QWidget* parent = nullptr);
  ~AtlasHub() override;

  int currentTab() const { return tab_; }
  void setCurrentTab(int tab);
  // The shared search text; the shown list searches at once, the others when shown.
  void setSearchText(const QString& text);
  QString searchText() const;
  AtlasListView* list(int tab) const;  // null for the map tab or without a module
  AtlasMapCanvas* map() const { return map_; }
  QLineEdit* searchField() const { return field_; }
  // Builds everything again from the module (a module change does so on the next turn).
  void rebuild();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshCurrent();
  void applyTabLook();

  AppController& controller_;
  int tab_;
  QString text_;
  QWidget* body_ = nullptr;
  QPushButton* chapterMap_ = nullptr;
  SegmentedPicker* picker_ = nullptr;
  QWidget* pickerBar_ = nullptr;
  QWidget* fieldBar_ = nullptr;
  QLineEdit* field_ = nullptr;
  QToolButton* clear_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  std::array<AtlasListView*, 3> lists_{};
  std::array<QString, 3> searched_;  // the text each list last searched for
  std::array<bool, 3> fresh_{};
  AtlasMapCanvas* map_ = nullptr;
  int moduleListener_ = 0;
  DeferredUpdate rebuild_;
};

}  // namespace tarvene
