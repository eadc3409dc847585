#pragma once
// The first-run page: it stands in the reader's place while no Bible can be
// read, so on a fresh installation it is the whole window. It introduces the
// program, offers the UI language, two Bible pairs and the module manager.
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

#include "core/deferred_update.h"

namespace tarvene {

class AppController;

struct WelcomeLinks {
  // Opens the module manager page (its Bibles lead its list) over the screen of context.
  std::function<void(QWidget* context)> openModuleManager;
};

// Whether a pack button can start, and why not.
struct PackButtonState {
  bool known = false;    // the pack list holds the id
  bool enabled = false;  // also false while a download from this page runs
  bool unavailable = false;  // the server cannot give the pair (no such pack, or a Bible it lacks)
  QString reason;        // shown under a disabled button; empty otherwise
};
PackButtonState packButtonState(AppController& controller, const QString& packId, bool busy);

class WelcomePage : public QWidget {
  Q_OBJECT
 public:
  WelcomePage(AppController& controller, WelcomeLinks links, QWidget* parent = nullptr);
  ~WelcomePage() override;

  std::optional<QString> busyText() const { return busyText_; }
  // Runs a pending rebuild now (tests; a notification schedules one).
  void rebuildNow();
  QCoro::Task<> installBilingualPack(QString packId);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRebuild();
  QWidget* build();
  QPushButton* packButton(const char* key, const char* text, const QString& packId, const PackButtonState& state,
                          bool filled, QVBoxLayout* column);

  AppController& controller_;
  WelcomeLinks links_;
  std::optional<QString> busyText_;
  QVBoxLayout* outer_ = nullptr;
  QPointer<QWidget> content_;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  bool askedCatalogue_ = false;
};

}  // namespace tarvene
