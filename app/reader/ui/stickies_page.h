#pragma once
// "포스트잇 모아 보기": every sticky of the user as cards, filtered by colour,
// each leading to its verse. Rebuilt on every notification of the controller.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/deferred_update.h"
#include "userdb/annotation_records.h"

class QScrollArea;
class QVBoxLayout;

namespace tarvene {

class AppController;

class StickiesPage : public QWidget {
  Q_OBJECT
 public:
  // A page pushed over another has a back button; a section page has none.
  enum class Placement { pushed, section };
  explicit StickiesPage(AppController& controller, Placement placement = Placement::pushed, QWidget* parent = nullptr);

  std::optional<StickyColor> filter() const { return filter_; }
  void setFilter(std::optional<StickyColor> filter);
  // The stickies shown, in their order.
  const std::vector<Sticky>& shown() const { return shown_; }
  void rebuildNow();

 private:
  void scheduleRebuild();
  AppController& controller_;
  Placement placement_;
  std::optional<StickyColor> filter_;
  std::vector<Sticky> shown_;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

}  // namespace tarvene
