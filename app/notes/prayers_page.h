#pragma once
// The prayers section: the user's prayers as cards, filtered by group,
// favourite, answer state, category and written language, searched and
// sorted; opens the prayer editor and marks favourites. A stored prayer
// changes its card in place while the cards stay the same.
#include <QWidget>
#include <optional>
#include <set>
#include <vector>

#include "core/deferred_update.h"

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
  // Pushes the editor (none for a new prayer); what it stores comes back as notices.
  void openPrayerEditor(std::optional<Prayer> prayer);
  void togglePrayerFavorite(const Prayer& prayer);

 private:
  void buildBody(QVBoxLayout* column);
  // Adds the next cards while the end of the list is near the view.
  void buildMoreCards();
  QWidget* makeCard(const Prayer& prayer);
  void setGroupFilter(const QString& group);
  // After notices: changed cards in place while the cards stay the same, else a rebuild.
  void refreshChanged();

  AppController& controller_;
  PrayerFilters filters_;
  QLineEdit* search_ = nullptr;
  QAction* searchIcon_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyHolder_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* cards_ = nullptr;
  std::vector<Prayer> shown_;
  QStringList categories_;
  size_t built_ = 0;
  std::set<QString> changed_;  // prayers announced since the last refresh
  DeferredUpdate refresh_{this, [this] { refreshChanged(); }};
};

}  // namespace tarvene
