/*
 * Builds the module manager page and runs the actions started from it. The header, the progress
 * line and the search field are made once, while the blocks above and below the search field are
 * deleted and built anew from the controller's state and the page's own state_. Changes of
 * controller, theme, search text or download progress only schedule such a rebuild, so that no
 * handler deletes the widget it was called from. Buttons spawn coroutines, which hold the page
 * weakly where they touch it after a wait. The dialog and coroutine for deleting a personal module
 * stand at the end.
 */
#include "modules/manager/module_manager_page.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/pill_button.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/ui/shown_scroll_area.h"
#include "home/module_manager_links.h"
#include "modules/actions/module_actions.h"
#include "modules/manager/module_icons.h"
#include "modules/manager/module_widgets.h"
#include "modules/module_install.h"
#include "modules/module_job_text.h"
#include "modules/module_jobs.h"
#include "modules/ui/dialog_wait.h"
#include "modules/ui/module_job_dialog.h"
#include "modules/ui/module_notices.h"

namespace tarvene {

namespace {

constexpr int kMaxListWidth = 760;
const QColor kBlue(0x007AFF);
const QColor kGrey(0x8E8E93);
const QColor kBrown(0xA2845E);
const QColor kGreen(0x34C759);
const QColor kIndigo(0x5856D6);

// Reads the theme at the call, not once at start, so rows built after a theme change get the new
// colours.
QColor availability(Availability a) {
  const AppTheme& t = currentTheme();
  return availabilityColor(a, t.isDark(), t.scheme.error, t.scheme.outline);
}

QWidget* sectionOf(const QString& name, const QString& header, QList<QWidget*> rows, int indent,
                   const QString& footer = {}) {
  auto* section = new GroupedSection(header, std::move(rows), indent, footer);
  section->setObjectName(name);
  return section;
}

IconBadge* tile(const QIcon& icon, const QColor& color) { return new IconBadge(icon, color, 30); }
IconBadge* tile(IconKind icon, const QColor& color) { return new IconBadge(icon, color, 30); }

// A clickable row with a tile, for the import rows and the history.
ListRow* actionRow(const QString& name, IconBadge* leading, const QString& title, const QString& subtitle, bool enabled,
                   std::function<void()> action) {
  auto* row = new ListRow(std::nullopt, title, subtitle);
  row->setObjectName(name);
  row->setLeading(leading);
  row->setEnabled(enabled);
  // The row is both sender and context, so the connection and the action it holds go when a
  // rebuild deletes the row.
  QObject::connect(row, &ListRow::clicked, row, guarded([action = std::move(action)] { action(); }));
  return row;
}

QIcon deleteIcon() { return moduleIcon(ModuleIcon::trash, currentTheme().secondaryInk()); }

// The "모듈 파일 가져오기" row: a module file or a zip of them, behind the rights
// confirmation; the imports show their own failures.
QCoro::Task<> importPickedModuleFile(AppController& controller, ModulePageLink page) {
  // Without a file picker in the link there is nothing to offer, and an empty pick ends the import
  // just as quietly below.
  if (!page.pickModuleFile) co_return;
  QStringList extensions;
  extensions << QStringLiteral("sqlite") << QStringLiteral("gz") << QStringLiteral("zip");
  auto picking = page.pickModuleFile(localize("타르벤 모듈 파일"), extensions);
  const std::optional<PickedModuleFile> picked = co_await std::move(picking);
  if (!picked) co_return;
  // Holding the exception lets one deletion serve both outcomes, while the caller still receives
  // the same exception afterwards.
  std::exception_ptr failure;
  try {
    if (isZipFile(picked->path)) {
      auto importing = confirmAndImportZip(controller, picked->path, page);
      co_await std::move(importing);
    } else {
      auto importing = confirmAndImportModuleFile(controller, picked->path, std::nullopt, page);
      co_await std::move(importing);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  deleteTemporaryCopy(*picked);  // also after a failure
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

// Sets up the parts that last as long as the page. The scroll area's column holds top_, the search
// box and bottom_ in that order; the two layouts stay empty until rebuild puts one holder widget
// into each. The search field stands outside the rebuilt blocks, so it keeps its focus and cursor
// while the list below changes with the typing.
ModuleManagerPage::ModuleManagerPage(std::shared_ptr<AppController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("module-manager-page"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // The shared page header; its back control shows while the manager is a pushed page.
  const PageHeader header = makePageHeader(this, QString(), QStringLiteral("module-page-title"), [this] {
    // If popPage reports that it took nothing off a stack, the page stands as a window of its own
    // and is closed instead.
    if (!popPage(this)) close();
  });
  header.bar->setObjectName(QStringLiteral("module-app-bar"));
  QHBoxLayout* barRow = header.row;
  const QColor ink = currentTheme().ink();
  back_ = header.back;
  back_->hide();
  title_ = header.title;
  server_ = moduleIconButton(
      QStringLiteral("module-server-address"), moduleIcon(ModuleIcon::cloud, ink), localize("서버 주소"),
      [this] { spawn(editModuleServer(*controller_, modulePageLinkFor(this, *controller_))); }, true);
  barRow->addWidget(server_);
  refresh_ = moduleIconButton(
      QStringLiteral("module-refresh"), themedIcon(IconKind::refresh, ink), localize("새로 확인"),
      [this] { spawn(checkModuleUpdates(*controller_, modulePageLinkFor(this, *controller_))); }, true);
  barRow->addWidget(refresh_);
  outer->addWidget(header.bar);

  line_ = new QProgressBar;
  line_->setObjectName(QStringLiteral("module-progress-line"));
  // A range from 0 to 0 makes QProgressBar a moving bar without a value, so rebuild has only to
  // show or hide it.
  line_->setRange(0, 0);
  line_->setTextVisible(false);
  line_->setFixedHeight(4);
  line_->hide();
  outer->addWidget(line_);

  auto* scroll = new ShownScrollArea;
  scroll_ = scroll;
  scroll->setObjectName(QStringLiteral("module-page-scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("module-page-body"));
  auto* centre = new QHBoxLayout(body);
  centre->setContentsMargins(0, 0, 0, 0);
  // Lists read best at a settings-page width, centred on wide windows.
  auto* inner = new QWidget;
  inner->setMaximumWidth(kMaxListWidth);
  centre->addWidget(inner, 1);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 8, 0, 24);
  column->setSpacing(0);
  top_ = new QVBoxLayout;
  top_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(top_);

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("bible-catalogue-search"));
  search_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  search_->setMinimumHeight(40);
  auto* searchBox = new QWidget;
  auto* searchRow = new QHBoxLayout(searchBox);
  searchRow->setContentsMargins(16, 8, 16, 8);
  searchRow->addWidget(search_);
  column->addWidget(searchBox);
  // The text is only stored here. The next rebuild reads it from state_, so several keystrokes
  // before that rebuild cost one pass, with the last text.
  connect(search_, &QLineEdit::textChanged, this, guarded([this](const QString& text) {
            state_.query = text;
            scheduleRebuild();
          }));

  bottom_ = new QVBoxLayout;
  bottom_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bottom_);
  column->addStretch(1);
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  body->setAutoFillBackground(false);
  outer->addWidget(scroll, 1);

  connect(controller_.get(), &AppController::changed, this, &ModuleManagerPage::scheduleRebuild);
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, &ModuleManagerPage::scheduleRebuild);
  // The finish notices of jobs started here, for as long as the page lives.
  new ModuleJobNotices(*controller_, this);
  // Has to come last: rebuild uses the title, the search field, the header buttons, the line, the
  // scroll area and both layouts set above. Called directly, it gives the page its content before
  // it is first shown.
  rebuild();
}

ModuleManagerPage::~ModuleManagerPage() = default;

void ModuleManagerPage::setShowsBackButton(bool on) { back_->setVisible(on); }

void ModuleManagerPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // However it was opened (its route from a card, the library's own call), a
  // pushed manager shows the way back; the library section's needs none.
  if (isOnPushedPage(this)) setShowsBackButton(true);
  // Show events come again whenever the page returns to view; the flag keeps the first fetch to
  // one try per page. A catalogue loaded already makes even that one needless.
  if (started_) return;
  started_ = true;
  if (!controller_->moduleManager->catalogue()) spawn(refreshUpdateInfo(*controller_));
}

void ModuleManagerPage::scheduleRebuild() { rebuild_.schedule(); }

void ModuleManagerPage::scheduleProgressRebuild() {
  // A download reports every chunk; its row follows at most ten times a second.
  constexpr qint64 kIntervalMs = 100;
  // Waits out what is left of the interval since the last rebuild: after 30 ms the next one comes
  // in 70 ms, after 250 ms the difference is negative and becomes 0. A clock that never started
  // counts as a full interval, so it gives no delay either.
  const qint64 since = lastRebuild_.isValid() ? lastRebuild_.elapsed() : kIntervalMs;
  rebuild_.scheduleIn(std::chrono::milliseconds(std::max<qint64>(0, kIntervalMs - since)));
}

// Drops the scheduled rebuild first, as it would only repeat this one. The old blocks are deleted
// during the call, so it must not be made from a handler of a widget inside them.
void ModuleManagerPage::rebuildNow() {
  rebuild_.cancel();
  rebuild();
}

// Draws the whole state again in a fixed order: colours and texts, the decision which blocks show,
// the position of the search box, then the exchange of the blocks and the scroll correction.
// Starting the clock at the top also counts rebuilds that had nothing to do with a download, so
// progress steps keep their distance from those too.
void ModuleManagerPage::rebuild() {
  lastRebuild_.start();
  // Grouped panels stand on the raised-card colour, as on the settings screens.
  QPalette background = palette();
  background.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  setPalette(background);
  setAutoFillBackground(true);
  // The bar's texts follow a change of the UI language like the blocks below.
  title_->setText(localize("자료 관리"));
  search_->setPlaceholderText(localize("성경 검색 (역본 이름·약칭·언어)"));
  for (auto [button, tip] : {std::pair{back_, localize("뒤로")}, std::pair{server_, localize("서버 주소")},
                             std::pair{refresh_, localize("새로 확인")}}) {
    button->setToolTip(tip);
    button->setAccessibleName(tip);
  }
  // Both builders below get this one value, so the halves of the page cannot disagree about what
  // is shown.
  const ModulePageBlocks blocks = modulePageBlocks(*controller_, state_, moduleManagerLinks().languageName);
  line_->setVisible(blocks.progressLine);
  refresh_->setEnabled(blocks.refreshEnabled);
  // Must be measured before the old blocks go, for the distance the list moves is counted from
  // here.
  const int searchTopBefore = searchTop();
  // Rebuilds run from the coalescing timer, never inside a handler of these blocks.
  delete topBlocks_.data();
  delete bottomBlocks_.data();
  // Deleting the old holders has also taken them out of their layouts, so top_ and bottom_ hold
  // nothing but the new ones.
  topBlocks_ = buildTopBlocks(blocks);
  top_->addWidget(topBlocks_);
  bottomBlocks_ = buildBottomBlocks(blocks);
  bottom_->addWidget(bottomBlocks_);
  keepListUnderPointer(searchTopBefore);
}

// The top of the search box in the scrolled body's coordinates, so the scroll position does not
// affect it. Returns -1 while the field is not visible, as in the rebuild the constructor makes;
// callers take that as no measurement.
int ModuleManagerPage::searchTop() const {
  QWidget* body = scroll_->widget();
  return body && search_->isVisible() ? search_->parentWidget()->mapTo(body, QPoint(0, 0)).y() : -1;
}

void ModuleManagerPage::keepListUnderPointer(int searchTopBefore) {
  // An earlier rebuild may still be following with its own start values; both at once would set
  // the scroll bar to different places.
  QObject::disconnect(anchor_);
  if (searchTopBefore < 0) return;
  // Only while the pointer is over what lies below the blocks (a row just
  // pressed); a banner that appears over a page read from its top stays in view.
  QScrollBar* bar = scroll_->verticalScrollBar();
  const QPoint pointer = scroll_->viewport()->mapFromGlobal(QCursor::pos());
  // Body coordinates less the scroll value give viewport coordinates. With the search box at 300
  // and the page scrolled by 200 it appears at y = 100: a pointer at 80 is above it and the page
  // is left alone, one at 150 is over the list and the list is held in place.
  if (!scroll_->viewport()->rect().contains(pointer) || pointer.y() < searchTopBefore - bar->value()) return;
  // The new blocks are laid out on later turns, the page's height changing
  // with them: each change scrolls by as much as the list moved.
  const int valueBefore = bar->value();
  // Reckons from the two values saved before the exchange, not from the last step, so repeated
  // calls do not add up. If the box moves from 300 to 360 while the bar stood at 200, the bar goes
  // to 260 however often this runs.
  const auto follow = [this, searchTopBefore, valueBefore] {
    if (const int after = searchTop(); after >= 0)
      scroll_->verticalScrollBar()->setValue(valueBefore + after - searchTopBefore);
  };
  // The first timer follows once even when the range does not change. The second ends the
  // following, since a later change of height would otherwise throw the user's own scrolling back
  // to the saved place.
  anchor_ = connect(bar, &QScrollBar::rangeChanged, this, follow);
  QTimer::singleShot(0, this, guarded(follow));
  QTimer::singleShot(kAnchorMs, this, [this] { QObject::disconnect(anchor_); });
}

// Builds what stands above the search field: the error banner, the failed downloads and the
// updates section, in that order. The holder has no parent until rebuild adds it to top_, which
// then owns it. With no block to show it is an empty widget of no height, so the list needs no
// special case.
QWidget* ModuleManagerPage::buildTopBlocks(const ModulePageBlocks& blocks) {
  AppController& c = *controller_;
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto wrap = [&](QWidget* banner) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 4, 16, 8);
    row->addWidget(banner);
    column->addWidget(box);
  };

  // The notice is dereferenced unchecked: errorBanner may be true only while pendingNotice holds
  // one.
  if (blocks.errorBanner)
    wrap(moduleBanner(QStringLiteral("module-error-banner"), *c.pendingNotice,
                      {{QStringLiteral("module-error-retry"), localize("다시 시도"),
                        [this] { spawn(refreshUpdateInfo(*controller_)); }, true}}));
  if (blocks.failedBanner) {
    std::vector<BannerButton> buttons{{QStringLiteral("failed-downloads-close"), localize("닫기"),
                                       [this] { dismissFailedDownloads(*controller_); }, true}};
    // Trying again starts updateAllModules, the same action as the button for updating everything,
    // not a list of the failed items. The action holds the controller by shared pointer, not the
    // page.
    if (blocks.failedRetry)
      buttons.push_back({QStringLiteral("failed-downloads-retry"), localize("다시 받기"),
                         [this] { startJobAction([c = controller_] { return updateAllModules(*c); }); },
                         blocks.failedRetryEnabled});
    wrap(moduleBanner(QStringLiteral("failed-downloads-banner"),
                      failedDownloadsText(c.state<ModuleJobState>().failedDownloads), buttons));
  }

  if (blocks.updatesSection) {
    QList<QWidget*> rows;
    if (blocks.updatesRow) {
      const auto count = c.moduleManager->updatableModules().size();
      auto* row =
          new ModuleRow(QStringLiteral("update-all-row"), tile(moduleIcon(ModuleIcon::downloadArrow, Qt::white), kBlue),
                        localize("업데이트 {0}개", {QString::number(count)}));
      auto* button = new QPushButton(localize("모두 업데이트"));
      button->setObjectName(QStringLiteral("update-all"));
      setButtonStyle(button, "filled");
      button->setEnabled(blocks.updateAllEnabled);
      connect(button, &QPushButton::clicked, this,
              guarded([this] { startJobAction([c = controller_] { return updateAllModules(*c); }); }));
      row->setTrailing(button);
      rows << row;
    }
    if (blocks.progressTile) {
      auto* tileRow = new ModuleJobProgressTile(c, c.state<ModuleJobState>().moduleJob);
      connect(tileRow, &ModuleJobProgressTile::clicked, this,
              guarded([this] { spawn(showModuleJobDialog(this, *controller_)); }));
      rows << tileRow;
    }
    if (blocks.recentRow) {
      // front() needs at least one record, so recentRow may be true only when the shown history is
      // not empty. The row's texts are made while this local copy still lives.
      const auto history = shownUpdateHistory(c);
      const auto& newest = history.front();
      auto* row =
          actionRow(QStringLiteral("recent-updates"), tile(moduleIcon(ModuleIcon::clock, Qt::white), kGrey),
                    localize("최근 업데이트 보기"), newest.title + QStringLiteral(" · ") + updateResultText(newest),
                    true, [this] { openRecentUpdates(); });
      row->setChevron(true);
      // The title and result of an update can be long; without wrapping the row keeps to one line
      // of subtitle.
      row->subtitleLabel()->setWordWrap(false);
      rows << row;
    }
    column->addWidget(sectionOf(QStringLiteral("updates-section"), QString(), rows, 60));
  }
  return holder;
}

// Reads the history anew at the click, so the sheet does not depend on what the row showed when it
// was built.
void ModuleManagerPage::openRecentUpdates() {
  auto* sheet = new RecentUpdatesSheet(shownUpdateHistory(*controller_));
  BottomSheetOptions options;
  options.maxHeightFraction = 0.8;
  BottomSheet::open(this, sheet, options);
}

// Takes a function that makes the task, not the task itself: a QCoro task begins running as soon
// as it is made, so runPageJobAction could no longer do anything ahead of it.
void ModuleManagerPage::startJobAction(std::function<QCoro::Task<>()> action) {
  spawn(runPageJobAction(*controller_, modulePageLinkFor(this, *controller_), std::move(action)));
}

// Turns the values of catalogueRowState into widgets. What the row says, which control stands at
// its end and whether that control is enabled are decided there, so a new rule for rows belongs
// there and only its look here.
QWidget* ModuleManagerPage::catalogueRow(const CatalogueEntry& entry, const RowContext& context) {
  const CatalogueRowState s = catalogueRowState(*controller_->moduleManager, entry, context);
  const AppTheme& t = currentTheme();
  auto* row = new ModuleRow(s.key, nullptr, s.title);
  // A personal record gets two lines in the installed colour, its state and its note. A catalogue
  // module gets three: the state coloured by installation, the facts in secondary ink and the
  // rights in the rights colour, which the title shares.
  if (s.personal) {
    row->setBadge(myFileBadge());
    const QColor green = availability(Availability::installed);
    row->setRichSubtitle(richSpan(s.stateLine + QLatin1Char('\n') + s.personalNote, green, 600));
  } else {
    row->setTitleStyle(availability(s.rights), 600);
    row->setRichSubtitle(richSpan(s.stateLine, availability(s.install), 600) + QStringLiteral("<br>") +
                         richSpan(s.factsLine, t.secondaryInk()) + QStringLiteral("<br>") +
                         richSpan(s.rightsLine, availability(s.rights), 600));
  }
  const QString id = entry.id;
  switch (s.trailing) {
    case RowTrailing::padlock: {
      auto* lock = new QLabel;
      lock->setObjectName(QStringLiteral("catalogue-padlock"));
      lock->setToolTip(s.tooltip);
      lock->setPixmap(moduleIcon(ModuleIcon::padlock, availability(Availability::copyright)).pixmap(22, 22));
      row->setTrailing(lock);
      break;
    }
    case RowTrailing::progress:
    case RowTrailing::itemProgress: row->setTrailing(progressRing(s.progress)); break;
    case RowTrailing::updateButton: {
      // The entry is copied into the handler, because the section list it comes from is a
      // temporary of the building loop and is gone before a click.
      auto* pill = new PillButton(localize("업데이트"), [this, entry] { spawn(downloadCatalogueEntry(entry)); });
      pill->setObjectName(QStringLiteral("catalogue-update"));
      pill->setEnabled(s.actionEnabled);
      row->setTrailing(pill);
      break;
    }
    case RowTrailing::checkMark: {
      auto* check = new QLabel;
      check->setObjectName(QStringLiteral("catalogue-check"));
      check->setPixmap(iconPixmap(IconKind::check, t.scheme.primary, 22));
      row->setTrailing(check);
      break;
    }
    // The record is dereferenced at once, so a row marked personal must have an installed record
    // under this id.
    case RowTrailing::deleteButton: {
      // A personal copy asks first; a downloaded module goes at once.
      if (s.personal)
        row->setTrailing(confirmedDeleteButton(QStringLiteral("catalogue-delete"),
                                               *controller_->moduleManager->installedRecord(id), s.actionEnabled));
      else
        row->setTrailing(moduleIconButton(
            QStringLiteral("catalogue-delete"), deleteIcon(), s.tooltip,
            [c = controller_, id] { spawn(deleteModule(*c, id)); }, s.actionEnabled));
      break;
    }
    case RowTrailing::downloadButton:
      row->setTrailing(moduleIconButton(
          QStringLiteral("catalogue-download"), moduleIcon(ModuleIcon::cloudDownload, t.scheme.primary), s.tooltip,
          [this, entry] { spawn(downloadCatalogueEntry(entry)); }, s.actionEnabled));
      break;
  }
  return row;
}

// The one delete button for personal rows, catalogue copies and rights entries. A click only opens
// the confirmation; the handler carries its own copy of the record, as the row state it came from
// does not outlast the building.
QWidget* ModuleManagerPage::confirmedDeleteButton(const QString& name, const InstalledModule& record, bool enabled) {
  return moduleIconButton(
      name, deleteIcon(), localizeIn("module", "지우기"),
      [this, record] { spawn(confirmDeleteModule(this, controller_, record)); }, enabled);
}

// Shared by the imported Bibles and the other imported resources; the prefix keeps their row keys
// apart. The result has to remain a ModuleRow, because buildBottomBlocks casts it back to one to
// make a Bible's row clickable.
QWidget* ModuleManagerPage::personalRow(const QString& keyPrefix, QWidget* leading, const PersonalRowState& r,
                                        const QString& subtitleHtml) {
  auto* row = new ModuleRow(keyPrefix + r.record.id, leading, r.title);
  row->setBadge(myFileBadge());
  row->setRichSubtitle(subtitleHtml);
  row->setTrailing(confirmedDeleteButton(QStringLiteral("personal-delete"), r.record, r.deleteEnabled));
  return row;
}

// Builds what stands below the search field, from the user's own Bibles through packs and
// catalogue sections to the resources needing permission and the imported ones. The Bibles section
// does not depend on a catalogue, so importing a Bible is offered while none has been loaded.
// Everything that reads the catalogue is behind a check or a flag in blocks.
QWidget* ModuleManagerPage::buildBottomBlocks(const ModulePageBlocks& blocks) {
  AppController& c = *controller_;
  const AppTheme& t = currentTheme();
  const LanguageNamer& namer = moduleManagerLinks().languageName;
  const ModuleManager& manager = *c.moduleManager;
  const auto& catalogue = manager.catalogue();
  // One context serves all pack and catalogue rows of this pass, so they agree on what is busy or
  // locked. The language namer is not part of what catalogueRowContext is given and is added here.
  RowContext context = catalogueRowContext(c, state_);
  context.languageName = namer;
  // Governs the two import rows only; the delete buttons of personal rows take their state from
  // the row itself.
  const bool personalLocked = personalActionsLocked(c, state_);
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  if (blocks.noMatch)
    column->addWidget(moduleNote(QStringLiteral("bible-catalogue-none"), localize("일치하는 성경이 없습니다."), 20));

  // My Bibles.
  {
    QList<QWidget*> rows;
    for (const auto& r : myBibleRows(c, state_, namer)) {
      QWidget* row = personalRow(QStringLiteral("my-bible-"), tile(IconKind::book, kBrown), r,
                                 richSpan(r.subtitle, availability(Availability::installed), 600));
      // An imported Bible is read from its row, as a downloaded one is from the reader's menus.
      if (moduleManagerLinks().openVersion)
        static_cast<ModuleRow*>(row)->setOnActivate([this, id = r.record.id] {
          // Asked at the click and not at building, as a job may have started since the row was
          // drawn.
          if (controller_->state<ModuleJobState>().moduleBusy) return;  // files may be in the middle of a swap
          moduleManagerLinks().openVersion(*controller_, id);
          popToFirstPage(this);
        });
      rows << row;
    }
    // Added after the Bibles whatever their number, so the section has a row even when nothing was
    // imported.
    rows << actionRow(QStringLiteral("import-bible-file"), tile(IconKind::plus, kGreen), localize("내 성경 가져오기"),
                      localize("USFM·OSIS·MySword·MyBible·e-Sword·표 글(.txt·.tsv·.csv)"), !personalLocked,
                      [this] { spawn(pickBibleFileToImport(*controller_, modulePageLinkFor(this, *controller_))); });
    column->addWidget(sectionOf(
        QStringLiteral("my-bibles-section"), localize("내 성경"), rows, 60,
        localize("NIV 등 저작권이 있는 역본은 타르벤에 들어 있지 않습니다. 직접 구입했거나 허락받은 성경 파일을 "
                 "가져와 이 기기에서 개인적으로 읽을 수 있습니다. 가져온 성경은 업데이트·백업·동기화로 다른 곳에 "
                 "올라가지 않습니다.")));
  }

  if (blocks.waitingText)
    column->addWidget(
        moduleNote(QStringLiteral("catalogue-waiting"), localize("자료 목록을 아직 받지 못했습니다."), 24));
  // Only a local folder may give an unsigned catalogue; what it lists is then
  // checked against nothing but itself, and the user is told so. The library
  // installed with the program is as trusted as the program.
  const QString programFolder = QDir::cleanPath(QCoreApplication::applicationDirPath()) + u'/';
  const bool shipped = manager.baseUrl().isLocalFile() &&
                       QDir::cleanPath(manager.baseUrl().toLocalFile()).startsWith(programFolder);
  // The note needs all three: a loaded catalogue, no verified signature and a place outside the
  // program's folder.
  if (catalogue && !catalogue->verified && !shipped)
    column->addWidget(moduleNote(QStringLiteral("catalogue-unsigned"),
                                 localize("이 폴더의 자료 목록은 서명되지 않았습니다. 믿을 수 있는 폴더에서만 받으세요."), 24));

  if (blocks.bilingualPacks) {
    QList<QWidget*> rows;
    for (const auto& pack : listedBilingualPacks(manager)) {
      const PackRowState s = bilingualPackRowState(manager, pack, context);
      auto* row = new ModuleRow(QStringLiteral("pack-") + pack.id,
                                tile(moduleIcon(ModuleIcon::splitPages, Qt::white), kIndigo), s.title);
      row->setRichSubtitle(richSpan(s.subtitle, t.secondaryInk()));
      // openBiblePackFromPage puts the pack's id into busyId. It reports no amount done, hence a
      // ring without a value in place of the button.
      if (state_.busyId == pack.id) {
        row->setTrailing(progressRing(std::nullopt));
      } else {
        auto* pill = new PillButton(s.buttonText, [this, pack] { spawn(openBiblePackFromPage(pack)); });
        pill->setObjectName(QStringLiteral("pack-open"));
        pill->setEnabled(s.buttonEnabled);
        row->setTrailing(pill);
      }
      rows << row;
    }
    // A server offering none of the packs gets no empty heading.
    if (!rows.isEmpty())
      column->addWidget(sectionOf(QStringLiteral("bilingual-packs-section"),
                                  localize("대역 성경팩 (두 말 이상을 나란히)"), rows, 60));
  }

  // The catalogue is dereferenced from here on without a check, so languagePacks may be true only
  // when one is loaded.
  if (blocks.languagePacks) {
    QList<QWidget*> rows;
    for (const auto& pack : catalogue->languagePacks) {
      const PackRowState s = languagePackRowState(manager, pack, context);
      auto* row =
          new ModuleRow(QStringLiteral("language-pack-") + pack.language, packLanguageBadge(pack.language), s.title);
      row->setRichSubtitle(richSpan(s.subtitle, t.secondaryInk()));
      if (s.buttonText.isEmpty()) {
        auto* check = new QLabel;
        check->setPixmap(iconPixmap(IconKind::check, t.scheme.primary, 22));
        row->setTrailing(check);
      } else {
        // The row state names missing modules by id, while runModuleUpdate is given whole entries,
        // so they are picked from the listed members. Of a pack with A, B and C where only B is
        // missing, the button fetches B alone. The list is settled when the row is built; a later
        // rebuild makes a new one.
        std::vector<CatalogueEntry> missing;
        for (const auto& member : languagePackMembers(*catalogue, pack))
          if (s.missing.contains(member.id)) missing.push_back(member);
        auto* pill = new PillButton(s.buttonText, [this, missing] {
          startJobAction([c = controller_, missing] { return runModuleUpdate(*c, missing); });
        });
        pill->setObjectName(QStringLiteral("language-pack-download"));
        pill->setEnabled(s.buttonEnabled);
        row->setTrailing(pill);
      }
      rows << row;
    }
    column->addWidget(sectionOf(QStringLiteral("language-packs-section"), localize("언어별 성경팩"), rows, 60));
  }

  if (catalogue)
    for (const auto& section : catalogueSections(*catalogue, state_.query, context.contentLanguage, namer)) {
      QList<QWidget*> rows;
      for (const auto& entry : section.entries) rows << catalogueRow(entry, context);
      // Language sections share one kind, so the group is added to tell them apart: kind X with
      // group Y ends in X-Y, without a group in X alone.
      const QString name = QStringLiteral("catalogue-section-") + section.kind +
                           (section.languageGroup.isEmpty() ? QString() : QLatin1Char('-') + section.languageGroup);
      column->addWidget(sectionOf(name, section.header, rows, 16));
    }

  if (blocks.rightsRequired) {
    QList<QWidget*> rows;
    for (const auto& r : rightsRequiredRows(c, state_, namer)) {
      const QColor color = availability(r.record ? Availability::installed : Availability::copyright);
      auto* icon = new QLabel;
      icon->setPixmap(moduleIcon(r.record ? ModuleIcon::seal : ModuleIcon::padlock, color).pixmap(24, 24));
      auto* row = new ModuleRow(r.key, icon, r.title);
      row->setTitleStyle(color, 600);
      row->setRichSubtitle(richSpan(r.subtitle, color));
      if (r.record) {
        row->setTrailing(confirmedDeleteButton(QStringLiteral("rights-delete"), *r.record, r.actionEnabled));
      } else {
        auto* button = new QPushButton(localize("파일 가져오기"));
        button->setObjectName(QStringLiteral("rights-import"));
        setButtonStyle(button, "text");
        button->setEnabled(r.actionEnabled);
        const RightsRequiredEntry entry = r.entry;
        connect(button, &QPushButton::clicked, this, guarded([this, entry] {
                  spawn(importFileForRightsEntry(*controller_, entry, modulePageLinkFor(this, *controller_)));
                }));
        row->setTrailing(button);
      }
      rows << row;
    }
    column->addWidget(sectionOf(
        QStringLiteral("rights-required-section"), localize("저작권 허락이 필요한 자료"), rows, 16,
        localize("이 자료들은 저작권 문제로 타르벤에 들어 있지 않습니다. 권리자에게 허락받았거나 직접 구입한 "
                 "파일(타르벤 모듈 .sqlite·.sqlite.gz나 그것을 묶은 .zip, 성경은 성경 파일도)이 있으면 \"파일 "
                 "가져오기\"로 넣어 바로 쓸 수 있습니다. 가져온 자료는 이 기기에만 있고 업데이트·백업·동기화로 "
                 "올라가지 않습니다.")));
  }

  if (blocks.importedResources) {
    QList<QWidget*> rows;
    for (const auto& r : importedResourceRows(c, state_)) {
      rows << personalRow(QStringLiteral("imported-"), tile(moduleIcon(ModuleIcon::document, Qt::white), kBrown), r,
                          richSpan(r.subtitle, t.secondaryInk()));
    }
    // Stands after the imported resources even when there are none, so the section is never
    // without a row.
    rows << actionRow(QStringLiteral("import-module-file"), tile(IconKind::plus, kGreen),
                      localize("모듈 파일 가져오기"), localize("타르벤 모듈 .sqlite · .sqlite.gz"), !personalLocked,
                      [this] { spawn(importPickedModuleFile(*controller_, modulePageLinkFor(this, *controller_))); });
    column->addWidget(sectionOf(QStringLiteral("imported-resources-section"), localize("가져온 자료"), rows, 60,
                                localize("따로 받은 타르벤 모듈 파일(.sqlite·.sqlite.gz, 여럿을 묶은 .zip)을 "
                                         "넣습니다. 가져온 자료는 이 기기에만 있고 서버에서 업데이트되지 않습니다.")));
  }
  return holder;
}

// Downloads one entry and shows its progress in the row. The entry is taken by value, since the
// button that started this can be deleted by a rebuild during the wait. The controller is held by
// shared pointer and the page only weakly, so closing the page does not pull the controller away
// from the download.
QCoro::Task<> ModuleManagerPage::downloadCatalogueEntry(CatalogueEntry entry) {
  QPointer<ModuleManagerPage> self(this);
  std::shared_ptr<AppController> controller = controller_;
  state_.busyId = entry.id;
  state_.progress.reset();
  scheduleRebuild();
  // Chunks may still arrive after the page has closed, so the callback tests self first. A total
  // below 1 means the size is unknown: progress stays empty, which also avoids dividing by zero.
  // With 300 of 1200 bytes the ring stands at 0.25.
  ProgressCallback onProgress = [self](qint64 received, qint64 total) {
    if (!self) return;
    if (total < 1)
      self->state_.progress.reset();
    else
      self->state_.progress = static_cast<double>(received) / static_cast<double>(total);
    self->scheduleProgressRebuild();
  };
  // The task runs up to its first suspension when it is made, so a job it has set up by then can
  // be marked before the wait. Marking it after co_await would come too late to affect how the job
  // ends.
  auto install = installCatalogueEntry(*controller, entry, onProgress);
  if (auto& job = controller->state<ModuleJobState>().moduleJob) job->announceOutcome = true;
  co_await std::move(install);
  // From here on the page may be touched only through self, and only after this test.
  if (!self) co_return;
  self->state_.busyId.reset();
  self->state_.progress.reset();
  self->scheduleRebuild();
}

// Opens the pack's modules in the reader and then leaves the manager. The row turns for as long as
// busyId holds the pack's id; the rebuild scheduled at the start makes that visible.
QCoro::Task<> ModuleManagerPage::openBiblePackFromPage(BilingualPack pack) {
  QPointer<ModuleManagerPage> self(this);
  std::shared_ptr<AppController> controller = controller_;
  state_.busyId = pack.id;
  scheduleRebuild();
  // The failure is kept as text and shown after the try block, once it is known that the page
  // still exists.
  std::optional<QString> failure;
  try {
    auto opening = openBiblePack(*controller, pack.modules);
    co_await std::move(opening);
    if (self) popToFirstPage(self);
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // The page can have gone during the wait or with the pop above, so self is tested anew before
  // any of its state is touched.
  if (!self) co_return;
  // A failure is announced only while the page is in view; busyId is cleared below in either case,
  // so the row gets its button back.
  if (failure && self->isVisible()) {
    QStringList args;  // no braced list: GCC mishandles initializer lists in coroutines
    args << *failure;
    appMessenger().show(localize("펼치지 못했습니다: {0}", args), std::chrono::milliseconds(4000));
  }
  self->state_.busyId.reset();
  self->scheduleRebuild();
}

// Pushes the page where the context belongs to a page stack, otherwise shows it as a window. The
// back control is switched on here because showEvent does so only for pushed pages. A window has
// no parent to delete it, hence the attribute that frees it on closing; the returned pointer must
// not be relied on after that.
ModuleManagerPage* openModuleManagerPage(QWidget* context, std::shared_ptr<AppController> controller) {
  auto* page = new ModuleManagerPage(std::move(controller));
  page->setShowsBackButton(true);
  if (pageStackOf(context)) {
    pushPage(context, page);
  } else {
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
  }
  return page;
}

// Only asks and deletes nothing: its two buttons end it as accepted or rejected, and
// confirmDeleteModule acts on that result.
DeletePersonalModuleDialog::DeletePersonalModuleDialog(AppController& controller, const InstalledModule& record,
                                                       QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("delete-personal-module"));
  setWindowTitle(deletePersonalModuleTitle(record));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel(deletePersonalModuleTitle(record));
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* text = new QLabel(localize("{0}을(를) 타르벤에서 지웁니다. 처음에 가져온 원래 파일은 그대로 남습니다.",
                                   {moduleTitle(controller, record.id)}));
  text->setObjectName(QStringLiteral("delete-personal-text"));
  text->setWordWrap(true);
  setTextRole(text, TextRole::bodyMedium);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"));
  cancel->setObjectName(QStringLiteral("delete-cancel"));
  setButtonStyle(cancel, "text");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  auto* confirm = new QPushButton(localizeIn("module", "지우기"));
  confirm->setObjectName(QStringLiteral("delete-confirm"));
  setButtonStyle(confirm, "filled");
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  setMinimumWidth(360);
}

// The context may be rebuilt or closed while the dialog waits for an answer, so the controller is
// shared and the record is a copy.
QCoro::Task<> confirmDeleteModule(QWidget* context, std::shared_ptr<AppController> controller, InstalledModule record) {
  QPointer<DeletePersonalModuleDialog> dialog = new DeletePersonalModuleDialog(*controller, record, context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once and leaves the event loop running, and the coroutine waits for the end
  // instead. The dialog deletes itself on closing, so the answer is taken from the awaited result
  // and never read from the dialog.
  dialog->open();
  auto ending = waitDialogEnd(dialog.data());
  const int result = co_await std::move(ending);
  // Dismissing the dialog any other way counts as "취소".
  if (result != QDialog::Accepted) co_return;
  auto removal = deleteModule(*controller, record.id);
  co_await std::move(removal);
}

}  // namespace tarvene
