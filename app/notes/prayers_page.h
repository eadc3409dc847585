#pragma once
// The prayers section: the user's prayers as cards, filtered by group,
// favourite, answer state, category and written language, searched and
// sorted; opens the prayer editor and marks favourites in place.
#include <QWidget>
#include <optional>
#include <vector>

#include "notes/prayer_forms.h"

class QAction;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tarvene {

class AppController;

class PrayersPage : public QWidget {
  Q_OBJECT
 public:
  explicit PrayersPage(AppController& controller, QWidget* parent = nullptr);

  const PrayerFilters& filters() const { return filters_; }
  // Re-reads the store and builds everything below the search field.
  void rebuild();
  // Pushes the editor (none for a new prayer); the list is rebuilt when it closes.
  void openPrayerEditor(std::optional<Prayer> prayer);
  void togglePrayerFavorite(const Prayer& prayer);

 private:
  void buildBody(QVBoxLayout* column);
  // Adds the next cards while the end of the list is near the view.
  void buildMoreCards();
  void setGroupFilter(const QString& group);

  AppController& controller_;
  PrayerFilters filters_;
  QLineEdit* search_ = nullptr;
  QAction* searchIcon_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyHolder_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* cards_ = nullptr;
  std::vector<Prayer> shown_;
  size_t built_ = 0;
};

}  // namespace tarvene
