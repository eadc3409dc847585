#pragma once
// The dialog "역본 찾기": type a version's name or abbreviation, open what is
// installed, download then open what the catalogue offers, or learn why a
// version is not handed out.
#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "core/deferred_update.h"
#include "modules/manager/version_finder.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tarvene {

class AppController;

class VersionFinderDialog : public QDialog {
  Q_OBJECT
 public:
  VersionFinderDialog(std::shared_ptr<AppController> controller, std::function<void(const QString& id)> onOpen,
                      QWidget* parent = nullptr);

  QLineEdit* searchField() const { return field_; }
  const std::optional<QString>& downloadingId() const { return downloadingId_; }
  const std::optional<QString>& errorText() const { return errorText_; }
  void rebuildNow();

  // Closes the dialog, then hands the id to the caller.
  void openFoundVersion(const QString& id);
  QCoro::Task<> installFromVersionFinder(CatalogueEntry entry);

 private:
  void scheduleRebuild();
  void rebuild();
  void submit();
  QWidget* hitRow(const VersionHit& hit);

  std::shared_ptr<AppController> controller_;
  std::function<void(const QString&)> onOpen_;
  QLineEdit* field_ = nullptr;
  QLabel* error_ = nullptr;
  QVBoxLayout* results_ = nullptr;
  QWidget* resultsBox_ = nullptr;
  std::optional<QString> downloadingId_;
  std::optional<QString> errorText_;
  bool closed_ = false;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

// Shows the dialog over context; onOpen gets the chosen module id. By default
// the version opens in the reader.
VersionFinderDialog* showVersionFinder(QWidget* context, std::shared_ptr<AppController> controller,
                                       std::function<void(const QString& id)> onOpen = {});

}  // namespace tarvene
