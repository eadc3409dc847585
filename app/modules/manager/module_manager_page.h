#pragma once
// The module manager page "자료 관리": banners, updates, the Bible search, the
// personal sections, the packs and the catalogue by kind and language, and the
// works that need the rights holder's permission. It holds no module state of
// its own: it rebuilds from the controller on every notification.
#include <QCoroTask>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/deferred_update.h"
#include "modules/manager/module_page_model.h"
#include "modules/module_manager.h"

class QLineEdit;
class QScrollArea;
class QProgressBar;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;

class ModuleManagerPage : public QWidget {
  Q_OBJECT
 public:
  explicit ModuleManagerPage(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  ~ModuleManagerPage() override;

  const ModulePageState& pageState() const { return state_; }
  // A page pushed over another screen gets a back button.
  void setShowsBackButton(bool on);
  // Runs a pending rebuild now (tests; the notification schedules one).
  void rebuildNow();

  QCoro::Task<> downloadCatalogueEntry(CatalogueEntry entry);
  QCoro::Task<> openBiblePackFromPage(BilingualPack pack);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRebuild();
  void scheduleProgressRebuild();
  void rebuild();
  QWidget* buildTopBlocks(const ModulePageBlocks& blocks);
  QWidget* buildBottomBlocks(const ModulePageBlocks& blocks);
  QWidget* catalogueRow(const CatalogueEntry& entry, const RowContext& context);
  QWidget* personalRow(const QString& keyPrefix, QWidget* leading, const PersonalRowState& r,
                       const QString& subtitleHtml);
  // The delete icon that asks first, for personal records.
  QWidget* confirmedDeleteButton(const QString& name, const InstalledModule& record, bool enabled);
  void startJobAction(std::function<QCoro::Task<>()> action);
  void openRecentUpdates();
  // After blocks above the search field grew or shrank, scrolls by as much,
  // so the list under the pointer stays under it.
  void keepListUnderPointer(int searchTopBefore);
  int searchTop() const;

  std::shared_ptr<AppController> controller_;
  ModulePageState state_;
  QLabel* title_ = nullptr;
  QToolButton* back_ = nullptr;
  QToolButton* server_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QProgressBar* line_ = nullptr;
  QLineEdit* search_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QMetaObject::Connection anchor_;  // follows the layout after a rebuild (keepListUnderPointer)
  static constexpr int kAnchorMs = 500;
  QVBoxLayout* top_ = nullptr;
  QVBoxLayout* bottom_ = nullptr;
  QPointer<QWidget> topBlocks_;
  QPointer<QWidget> bottomBlocks_;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  QElapsedTimer lastRebuild_;  // since the last rebuild, for the progress throttle
  bool started_ = false;
};

// Pushes the page as a full page with a back button over the screen holding context.
ModuleManagerPage* openModuleManagerPage(QWidget* context, std::shared_ptr<AppController> controller);

// "내 성경 지우기" or "가져온 자료 지우기": true only for "지우기".
class DeletePersonalModuleDialog : public QDialog {
  Q_OBJECT
 public:
  DeletePersonalModuleDialog(AppController& controller, const InstalledModule& record, QWidget* parent = nullptr);
};
// Asks first for a personal record; removes through the module step when confirmed.
QCoro::Task<> confirmDeleteModule(QWidget* context, std::shared_ptr<AppController> controller, InstalledModule record);

}  // namespace tarvene
