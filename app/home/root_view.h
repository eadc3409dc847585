#pragma once
// The application's whole window content after a good start: it listens to the
// controller and on every notification rebuilds the shell — window title,
// locale, the light and dark themes from the reading palettes and accent, the
// theme mode — and shows the home frame, or the forced-update page while the
// application's own update status is `required`.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/app_update_info.h"
#include "core/deferred_update.h"
#include "core/ui/theme.h"
#include "core/ui/theme_settings.h"

class QStackedLayout;
class QTranslator;

namespace tarvene {

class AppController;

// Makes the page a good start shows, inside the root view (`parent`).
using HomePageMaker = std::function<QWidget*(std::shared_ptr<AppController>, QWidget* parent)>;

class RootView : public QWidget {
  Q_OBJECT
 public:
  // `makeHome` stands in for the home frame (tests).
  explicit RootView(std::shared_ptr<AppController> controller, QWidget* parent = nullptr, HomePageMaker makeHome = {});
  ~RootView() override;

  AppController& controller() const { return *controller_; }
  QWidget* page() const { return page_; }
  bool showsForcedUpdate() const { return forced_; }
  const AppTheme& lightTheme() const { return light_; }
  const AppTheme& darkTheme() const { return dark_; }
  // Runs a pending rebuild now (tests; the notification schedules one).
  void rebuildNow();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRebuild();
  void applyShell();
  void crossFade();
  std::shared_ptr<AppController> controller_;
  HomePageMaker makeHome_;
  QStackedLayout* stack_ = nullptr;
  QPointer<QWidget> page_;
  bool forced_ = false;
  bool built_ = false;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  AppTheme light_, dark_;
  std::unique_ptr<QTranslator> qtTranslator_;
  QString translatorLang_;
};

}  // namespace tarvene
