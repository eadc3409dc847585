/*
 * Runs the version search as a modal dialog that refreshes its rows while the user types. Typing,
 * controller changes and the steps of a download all ask for a rebuild through scheduleRebuild(),
 * and rebuild() throws the rows away and makes them anew from findVersions(). Choosing a row opens
 * an installed version, downloads a catalogue one and then opens it, or leads to the module
 * manager page for a restricted one. downloadingId_, errorText_ and closed_ link the download
 * coroutine with the rows and the dialog's life.
 */
#include "modules/manager/version_finder_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "home/module_manager_links.h"
#include "modules/manager/module_icons.h"
#include "modules/manager/module_manager_page.h"
#include "modules/manager/module_widgets.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"

namespace tarvene {

VersionFinderDialog::VersionFinderDialog(std::shared_ptr<AppController> controller,
                                         std::function<void(const QString& id)> onOpen, QWidget* parent)
    : QDialog(parent), controller_(std::move(controller)), onOpen_(std::move(onOpen)) {
  setObjectName(QStringLiteral("version-finder"));
  setWindowTitle(localize("역본 찾기"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16, 16, 16, 12);
  outer->setSpacing(0);
  auto* title = new QLabel(localize("역본 찾기"));
  setTextRole(title, TextRole::titleLarge);
  title->setContentsMargins(0, 0, 0, 12);
  outer->addWidget(title);

  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("version-search-field"));
  field_->setPlaceholderText(localize("역본 이름이나 약칭 (예: niv, kjv, 개역, 和合本)"));
  field_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  field_->setMinimumHeight(40);
  outer->addWidget(field_);
  connect(field_, &QLineEdit::textChanged, this, guarded([this] {
            // An error belongs to the last attempt, so it is dropped first and the rebuild that
            // follows hides its label.
            errorText_.reset();
            scheduleRebuild();
          }));
  connect(field_, &QLineEdit::returnPressed, this, guarded([this] { submit(); }));

  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("version-finder-error"));
  error_->setWordWrap(true);
  error_->setContentsMargins(0, 8, 0, 0);
  error_->setStyleSheet(QStringLiteral("color:%1;").arg(currentTheme().scheme.error.name()));
  error_->hide();
  outer->addWidget(error_);
  outer->addSpacing(8);

  resultsBox_ = new QWidget;
  results_ = new QVBoxLayout(resultsBox_);
  results_->setContentsMargins(0, 0, 0, 0);
  results_->setSpacing(0);
  outer->addWidget(resultsBox_, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* close = new QPushButton(localize("닫기"));
  close->setObjectName(QStringLiteral("version-finder-close"));
  // Push buttons in a QDialog are auto-default, so Enter in the search field would press this one
  // and close the dialog instead of only submitting.
  close->setAutoDefault(false);
  setButtonStyle(close, "text");
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(close);
  outer->addSpacing(8);
  outer->addLayout(actions);

  // accept() and reject() both emit finished. The flag is needed beside a QPointer because a
  // closed dialog can still exist for a while before it is deleted.
  connect(this, &QDialog::finished, this, guarded([this] { closed_ = true; }));
  // The hits can change while the text stays the same, for instance when a module has been
  // installed.
  connect(controller_.get(), &AppController::changed, this, &VersionFinderDialog::scheduleRebuild);
  // 460 for the content plus the outer layout's margins of 16 on the left and on the right.
  setFixedWidth(460 + 32);
  rebuild();
  field_->setFocus();
}

// Handlers use this and not rebuild(), which would delete the very row whose signal is still being
// delivered.
void VersionFinderDialog::scheduleRebuild() { rebuild_.schedule(); }

void VersionFinderDialog::rebuildNow() {
  // Drops a pending rebuild, which would only repeat the same work.
  rebuild_.cancel();
  rebuild();
}

void VersionFinderDialog::rebuild() {
  error_->setText(errorText_.value_or(QString()));
  error_->setVisible(errorText_.has_value());
  // takeAt() hands over the layout item but not its widget, so both are deleted by hand.
  while (QLayoutItem* item = results_->takeAt(0)) {
    delete item->widget();  // rebuilds run from the coalescing timer, never inside a row's handler
    delete item;
  }
  const QString trimmed = field_->text().trimmed();
  if (trimmed.isEmpty()) {
    results_->addWidget(
        moduleNote(QStringLiteral("version-search-empty"), localize("찾을 역본의 이름이나 약칭을 넣으세요."), 12));
  } else {
    const auto hits = findVersions(*controller_, trimmed);
    if (hits.empty())
      results_->addWidget(
          moduleNote(QStringLiteral("version-search-none"), localize("\"{0}\" 역본은 없습니다.", {trimmed}), 12));
    for (const auto& hit : hits) results_->addWidget(hitRow(hit));
  }
  // The width is fixed, so only the height follows the number of rows.
  adjustSize();
}

// Makes the row for one hit. The hits live only as long as the rebuild that found them, so the
// handlers capture copies of the id or entry, not references.
QWidget* VersionFinderDialog::hitRow(const VersionHit& hit) {
  const AppTheme& t = currentTheme();
  const QString key = QStringLiteral("version-hit-") + hit.id;
  const QString title = versionHitTitle(*controller_, hit);
  const QString subtitle = versionHitSubtitle(hit);
  switch (hit.kind) {
    case VersionHit::Kind::installed: {
      auto* row = new ListRow(std::nullopt, title, subtitle);
      row->setObjectName(key);
      auto* icon = new QLabel;
      icon->setPixmap(iconPixmap(IconKind::book, t.scheme.primary, 22));
      row->setLeading(icon);
      connect(row, &ListRow::clicked, this, guarded([this, id = hit.id] { openFoundVersion(id); }));
      return row;
    }
    case VersionHit::Kind::catalogue: {
      auto* row = new ListRow(std::nullopt, title, subtitle);
      row->setObjectName(key);
      auto* icon = new QLabel;
      icon->setPixmap(moduleIcon(ModuleIcon::cloudDownload, t.ink()).pixmap(22, 22));
      row->setLeading(icon);
      if (downloadingId_ == hit.id) row->setTrailing(progressRing(std::nullopt, 20, 2));
      // One download runs at a time: while an id is set, every catalogue row is disabled, and the
      // row with that id also shows the turning ring.
      row->setEnabled(!downloadingId_);
      connect(row, &ListRow::clicked, this,
              guarded([this, entry = *hit.entry] { spawn(installFromVersionFinder(entry)); }));
      return row;
    }
    case VersionHit::Kind::restricted: break;
  }
  auto* icon = new QLabel;
  icon->setPixmap(moduleIcon(ModuleIcon::padlock, t.secondaryInk()).pixmap(22, 22));
  // No action is set on this row, so only its button reacts.
  auto* row = new ModuleRow(key, icon, title);
  row->setRichSubtitle(richSpan(subtitle, t.secondaryInk()));
  auto* button = new QPushButton(localize("가져오기"));
  button->setObjectName(QStringLiteral("version-hit-import"));
  button->setAutoDefault(false);
  setButtonStyle(button, "text");
  connect(button, &QPushButton::clicked, this, guarded([this] {
            // Parent and controller are copied to locals before reject(), so nothing after it
            // relies on the closing dialog. The page then opens on the dialog's parent.
            QWidget* context = parentWidget();
            std::shared_ptr<AppController> controller = controller_;
            reject();
            openModuleManagerPage(context, controller);
          }));
  row->setTrailing(button);
  return row;
}

void VersionFinderDialog::submit() {
  // Searches again with the current text, because a scheduled rebuild may not have run yet and the
  // rows shown could lag behind the typing.
  const auto hit = submittedVersionHit(findVersions(*controller_, field_->text()));
  if (!hit) return;
  if (hit->kind == VersionHit::Kind::installed)
    openFoundVersion(hit->id);
  else if (!downloadingId_)
    spawn(installFromVersionFinder(*hit->entry));
}

void VersionFinderDialog::openFoundVersion(const QString& id) {
  // The callback is copied out before accept(), so the version opens after the dialog has closed
  // and without touching its members.
  auto onOpen = onOpen_;
  accept();
  if (onOpen) onOpen(id);
}

// The entry is taken by value because a reference could dangle once the coroutine suspends. self
// tells whether the dialog still exists, and the controller copy keeps the controller alive during
// the download.
QCoro::Task<> VersionFinderDialog::installFromVersionFinder(CatalogueEntry entry) {
  QPointer<VersionFinderDialog> self(this);
  std::shared_ptr<AppController> controller = controller_;
  downloadingId_ = entry.id;
  errorText_.reset();
  // Shows the ring and disables the other downloads before the wait begins.
  scheduleRebuild();
  std::optional<QString> failure;
  try {
    auto install = installCatalogueEntry(*controller, entry);
    co_await std::move(install);
  } catch (...) {
    QStringList args;  // no braced list: GCC mishandles initializer lists in coroutines
    args << tarvene::errorText(std::current_exception());
    // The failure is carried out of the handler as text, so success and failure both pass the test
    // for a closed dialog below.
    failure = localize("받지 못했습니다: {0}", args);
  }
  // A download that outlives the dialog goes on as a job; nothing opens then.
  if (!self || self->closed_) co_return;
  // Cleared before the outcome is shown, so the next rebuild enables the catalogue rows again.
  self->downloadingId_.reset();
  if (failure) {
    self->errorText_ = failure;
  } else if (controller->moduleManager->installedRecord(entry.id)) {
    self->openFoundVersion(entry.id);
    // The dialog has just been closed, so there are no rows left to refresh.
    co_return;
  } else {
    // Reached when the install ended without an exception but left no installed record; the record
    // decides what counts as success.
    self->errorText_ = localize("받지 못했습니다. 인터넷 연결을 확인해 주세요.");
  }
  self->scheduleRebuild();
}

VersionFinderDialog* showVersionFinder(QWidget* context, std::shared_ptr<AppController> controller,
                                       std::function<void(const QString& id)> onOpen) {
  // The default action must be made before controller is moved into the dialog below. It holds the
  // controller weakly, so the callback alone does not keep it alive.
  if (!onOpen)
    onOpen = [c = std::weak_ptr<AppController>(controller)](const QString& id) {
      // The link is looked up when a version is opened, and nothing happens if it is not set or
      // the controller is gone.
      if (auto controller = c.lock(); controller && moduleManagerLinks().openVersion)
        moduleManagerLinks().openVersion(*controller, id);
    };
  auto* dialog = new VersionFinderDialog(std::move(controller), std::move(onOpen), context);
  // The dialog deletes itself after closing, so the returned pointer is good only until then.
  // open() returns at once and does not wait for a choice, which arrives through onOpen.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  dialog->open();
  return dialog;
}

}  // namespace tarvene
