/*
 * Builds the widgets that show a module job and the update history. The full view discards its
 * content and builds it again when the controller, the theme or the followed job changes, and each
 * pass first picks the job to show and moves the subscription to it. Two frames, a bottom sheet
 * and a dialog, host that view and hand it a callback for closing. The manager tile instead keeps
 * its widgets and updates them in place. Flags the view sets on the job, dialogShown and
 * announceOutcome, steer the finish notices.
 */
#include "modules/ui/module_job_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "modules/module_job_text.h"
#include "modules/ui/dialog_wait.h"
#include "modules/ui/job_status_marks.h"

namespace tarvene {

namespace {

const QColor kGreen(0x34C759);
const QColor kOrange(0xFF9500);
const QColor kRed(0xFF3B30);
const QColor kBlue(0x007AFF);
constexpr int kDividerIndent = 52;

QColor mutedColor() { return currentTheme().secondaryInk(); }

QLabel* textLabel(const QString& text, TextRole role, QWidget* parent = nullptr) {
  auto* label = new QLabel(text, parent);
  setTextRole(label, role);
  label->setWordWrap(true);
  return label;
}

// Takes a share from 0 to 1 and shows it in thousandths, so 0.375 becomes 375 of 1000. The theme
// colours are written into the style sheet here, so a bar keeps the colours it was made with.
QProgressBar* linearBar(std::optional<double> value) {
  auto* bar = new QProgressBar;
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  if (value) {
    bar->setRange(0, 1000);
    bar->setValue(qRound(*value * 1000));
  } else {
    // An empty range is how Qt asks for the busy animation without a known end.
    bar->setRange(0, 0);
  }
  const auto& theme = currentTheme();
  QColor track = theme.scheme.primary;
  track.setAlphaF(0.16);
  // The track is written with its alpha channel; the plain colour name would drop it and paint the
  // track opaque.
  bar->setStyleSheet(QStringLiteral("QProgressBar{border:none;border-radius:3px;background:%1;}"
                                    "QProgressBar::chunk{border-radius:3px;background:%2;}")
                         .arg(track.name(QColor::HexArgb), theme.scheme.primary.name()));
  return bar;
}

// Picks the mark by falling through the outcomes: a spinner while the job runs, a green check when
// it succeeded or had nothing to do, an orange alert when only part of it was done, and a red
// cross when no item was done. The 22 pixel ring sits at 4, 4 to be centred in a slot as large as
// the 30 pixel badges, so the title does not shift when the job ends.
QWidget* headerIcon(const ModuleJob& job) {
  if (!job.finished) {
    auto* slot = new QWidget;
    slot->setFixedSize(30, 30);
    auto* ring = new ProgressRing(22, 2.5, std::nullopt, slot);
    ring->move(4, 4);
    return slot;
  }
  if (jobSucceeded(job) || jobFoundNothing(job)) {
    auto* badge = new IconBadge(IconKind::check, kGreen, 30);
    badge->setObjectName(QStringLiteral("run-success"));
    return badge;
  }
  if (!doneItems(job).empty()) return new IconBadge(IconKind::alert, kOrange, 30);
  return new IconBadge(IconKind::close, kRed, 30);
}

// Settled and waiting items get a dot, and the steps in between fall to the default branch and get
// a ring, which spins when itemProgress has no value. The 1 pixel offset centres the 22 pixel mark
// in the 24 pixel slot.
QWidget* itemLeading(const ModuleJobItem& item) {
  auto* slot = new QWidget;
  slot->setFixedSize(24, 24);
  QWidget* mark = nullptr;
  switch (item.step) {
    case UpdateStep::done: mark = new StatusDot(StatusDot::Glyph::check, kGreen, true, 22, slot); break;
    case UpdateStep::failed: mark = new StatusDot(StatusDot::Glyph::exclamation, kRed, true, 22, slot); break;
    case UpdateStep::skipped: mark = new StatusDot(StatusDot::Glyph::minus, mutedColor(), false, 22, slot); break;
    case UpdateStep::waiting: mark = new StatusDot(StatusDot::Glyph::none, mutedColor(), false, 22, slot); break;
    default: mark = new ProgressRing(22, 2.2, itemProgress(item), slot); break;
  }
  mark->move(1, 1);
  return slot;
}

// A failed or skipped item shows its own error text, or the step label when it has none. Items
// under way put the step label first and append the detail only if there is one, so no separator
// is left dangling.
QString itemSubtitle(const ModuleJob& job, const ModuleJobItem& item) {
  switch (item.step) {
    case UpdateStep::failed:
    case UpdateStep::skipped: return item.error.value_or(stepLabel(item.step));
    case UpdateStep::done:
    case UpdateStep::waiting: return itemDetailLine(job, item);
    default: {
      const QString detail = itemDetailLine(job, item);
      return detail.isEmpty() ? stepLabel(item.step) : stepLabel(item.step) + QStringLiteral(" · ") + detail;
    }
  }
}

// Cuts a wrapped subtitle after `lines` lines.
void limitLines(QLabel* label, int lines) { label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2); }

QWidget* itemRow(const ModuleJob& job, const ModuleJobItem& item) {
  auto* row = new ListRow(std::nullopt, QString(), itemSubtitle(job, item));
  const QString outcome = item.step == UpdateStep::done ? QStringLiteral("ok") : stepKey(item.step);
  // The name joins job kind, outcome and item id: a finished import of item abc is zip-ok-abc, and
  // a failed update of it is update- followed by the step key and -abc.
  row->setObjectName((job.kind == UpdateKind::import ? QStringLiteral("zip-") : QStringLiteral("update-")) + outcome +
                     QStringLiteral("-") + item.id);
  row->setCursor(Qt::ArrowCursor);
  row->setLeading(itemLeading(item));
  // The title on one line with an ellipsis.
  row->titleLabel()->setWordWrap(false);
  row->titleLabel()->setText(item.title);
  // Without this a long title would set the minimum width of the whole row; the tooltip still
  // carries the full title.
  row->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->titleLabel()->setMinimumWidth(40);
  row->titleLabel()->setToolTip(item.title);
  limitLines(row->subtitleLabel(), 3);
  return row;
}

QList<QWidget*> rowsOf(const ModuleJob& job, const std::vector<std::shared_ptr<ModuleJobItem>>& items) {
  QList<QWidget*> rows;
  for (const auto& item : items) rows << itemRow(job, *item);
  return rows;
}

// Empties a layout at all depths. Deleting a layout leaves its widgets alive under their parent,
// so they have to be released one by one, including those in nested layouts. They go through
// deleteLater because a rebuild can start inside the click handler of a button that is being
// removed, as with retry. An inner layout is its own layout item, so the delete below frees it
// after the recursion.
void clearLayout(QLayout* layout) {
  while (auto* child = layout->takeAt(0)) {
    if (auto* w = child->widget()) w->deleteLater();
    if (auto* inner = child->layout()) clearLayout(inner);
    delete child;
  }
}

}  // namespace

ModuleJobDialog::ModuleJobDialog(AppController& controller, std::shared_ptr<ModuleJob> job,
                                 std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), controller_(controller), openedWith_(std::move(job)), onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("module-job-dialog"));
  body_ = new QVBoxLayout(this);
  body_->setContentsMargins(0, 8, 0, 0);
  body_->setSpacing(0);
  connect(&controller_, &AppController::changed, this, guarded([this] { scheduleRebuild(); }));
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, guarded([this] { scheduleRebuild(); }));
  rebuild();
}

// The job can outlive the view. Cutting the connection first keeps a late notification from
// reaching rebuild_ after the members are destroyed.
ModuleJobDialog::~ModuleJobDialog() { disconnect(jobConnection_); }

// Looked up anew on each call, so when another job takes the place of the old one, as after a
// retry, the next rebuild switches to it.
std::shared_ptr<ModuleJob> ModuleJobDialog::shownJob() const {
  if (auto current = controller_.state<ModuleJobState>().moduleJob) return current;
  return openedWith_;
}

void ModuleJobDialog::scheduleRebuild() { rebuild_.schedule(); }

// Holds one job connection at a time. Rebuilds call this again and again, and the early return
// keeps them from stacking connections to the same job. The weak pointer compares jobs without
// keeping the followed one alive.
void ModuleJobDialog::follow(const std::shared_ptr<ModuleJob>& job) {
  if (followed_.lock() == job) return;
  disconnect(jobConnection_);
  followed_ = job;
  if (job) jobConnection_ = connect(job.get(), &ModuleJob::changed, this, guarded([this] { scheduleRebuild(); }));
}

void ModuleJobDialog::retry() {
  auto retrying = retryFailedModules(controller_);
  // Starts the retry without waiting for it to end, so the click handler returns while the
  // download goes on.
  spawn(std::move(retrying));
  // The new job is in place before the retry's first wait.
  if (auto job = controller_.state<ModuleJobState>().moduleJob) job->announceOutcome = true;
  rebuild();
}

void ModuleJobDialog::rebuild() {
  // This pass already reads the latest state, so a rebuild still pending would only repeat it.
  rebuild_.cancel();
  clearLayout(body_);
  const auto job = shownJob();
  // Runs before the null check, so that the former job is also let go when there is none to show.
  follow(job);
  if (!job) return;
  // Seeing the finished job here counts as having seen its result; showJobFinishNotices then does
  // not open the result dialog for it.
  if (job->finished) job->dialogShown = true;
  const auto& theme = currentTheme();

  // Header: the status mark, the title and the status line.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 0, 20, 8);
  header->setSpacing(12);
  header->addWidget(headerIcon(*job), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = textLabel(jobTitle(*job), TextRole::titleMedium);
  title->setObjectName(QStringLiteral("run-title"));
  QFont titleFont = title->font();
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  titles->addWidget(title);
  if (const auto status = jobStatusLine(*job)) {
    auto* line = textLabel(*status, TextRole::bodySmall);
    line->setObjectName(QStringLiteral("run-status"));
    titles->addWidget(line);
  }
  header->addLayout(titles, 1);
  body_->addLayout(header);

  // The item in progress.
  if (!job->finished) {
    // No current item means there is nothing to name yet: the block then shows the checking text,
    // a busy bar and an empty step line.
    const ModuleJobItem* current = currentJobItem(*job);
    auto* block = new QVBoxLayout;
    block->setContentsMargins(20, 4, 20, 12);
    block->setSpacing(6);
    auto* name = new ElidedLabel(current ? current->title : localize("자료 목록을 확인하는 중"));
    name->setObjectName(QStringLiteral("run-item"));
    setTextRole(name, TextRole::bodyMedium);
    block->addWidget(name);
    auto* bar = linearBar(current ? itemProgress(*current) : std::nullopt);
    bar->setObjectName(QStringLiteral("run-bar"));
    block->addWidget(bar);
    auto* step = textLabel(current ? itemStepText(*current) : QString(), TextRole::bodySmall);
    step->setObjectName(QStringLiteral("run-step"));
    block->addWidget(step);
    body_->addLayout(block);
  }

  if (job->error) {
    auto* error = textLabel(*job->error, TextRole::bodyMedium);
    error->setObjectName(QStringLiteral("run-error"));
    error->setStyleSheet(QStringLiteral("color:%1;").arg(theme.scheme.error.name()));
    error->setContentsMargins(20, 0, 20, 8);
    body_->addWidget(error);
  }

  // The items by outcome; the list scrolls when the frame is full.
  auto* list = new QWidget;
  auto* sections = new QVBoxLayout(list);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(0);
  const auto done = doneItems(*job);
  const auto failed = job->failedJobItems();
  const auto skipped = skippedItems(*job);
  // While the job runs, this section lists waiting and active items along with the done ones, so
  // it appears before anything is done. After the end it needs at least one done item: a job whose
  // items all failed shows only the failed section.
  if (!done.empty() || (!job->finished && !job->items.empty())) {
    std::vector<std::shared_ptr<ModuleJobItem>> others;
    for (const auto& item : job->items)
      if (item->step != UpdateStep::failed && item->step != UpdateStep::skipped) others.push_back(item);
    sections->addWidget(new GroupedSection(QString(), rowsOf(*job, others), kDividerIndent));
  }
  if (!failed.empty()) {
    auto* section = new GroupedSection(localize("실패한 자료 {0}개", {QString::number(failed.size())}),
                                       rowsOf(*job, failed), kDividerIndent);
    section->setObjectName(QStringLiteral("run-failed"));
    sections->addWidget(section);
  }
  if (!skipped.empty()) {
    const QStringList count{QString::number(skipped.size())};
    auto* section = new GroupedSection(
        job->kind == UpdateKind::import ? localize("건너뛴 파일 {0}개", count) : localize("건너뛴 자료 {0}개", count),
        rowsOf(*job, skipped), kDividerIndent);
    section->setObjectName(QStringLiteral("run-skipped"));
    sections->addWidget(section);
  }
  if (job->finished && job->kind == UpdateKind::import && !done.empty()) {
    auto* note = textLabel(localize("가져온 자료는 이 기기에만 있고 업데이트·백업·동기화로 올라가지 않습니다."),
                           TextRole::bodySmall);
    note->setObjectName(QStringLiteral("run-import-note"));
    note->setContentsMargins(32, 0, 32, 8);
    sections->addWidget(note);
  }
  if (sections->count() > 0) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("run-list"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the scroll area, so its texts wrap instead of running off
    // sideways, where there is no scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns background filling on for the widget it receives.
    list->setAutoFillBackground(false);
    // As tall as the list, up to what the frame leaves; then it scrolls.
    const int wanted = list->sizeHint().height();
    // Leaves 220 pixels of the frame for the parts around the list. With a window 900 high the
    // room is 720 - 220 = 500, so a list of 300 gets 300 and one of 800 gets 500 and scrolls. At a
    // height of 400 the room would be 100, and the floor of 160 applies.
    const int room = window() ? int(window()->height() * 0.8) - 220 : 420;
    scroll->setMinimumHeight(std::min(wanted, std::max(room, 160)));
    body_->addWidget(scroll, 1);
  } else {
    // The scroll area would have taken ownership of the list; without sections nobody does, and it
    // has no parent.
    delete list;
  }

  // Close and retry.
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 4, 20, 12);
  buttons->setSpacing(8);
  if (!job->finished) {
    auto* note = textLabel(localize("닫아도 뒤에서 계속 받습니다."), TextRole::bodySmall);
    note->setObjectName(QStringLiteral("run-background-note"));
    buttons->addWidget(note, 1);
  } else {
    buttons->addStretch(1);
  }
  // Retry is offered for updates only, and not while another module job runs, since the
  // controller's job may differ from the one shown here.
  if (job->finished && job->kind == UpdateKind::update && !failed.empty() && !isModuleJobRunning(controller_)) {
    auto* again = new QPushButton(localize("다시 받기"));
    again->setObjectName(QStringLiteral("run-retry"));
    setButtonStyle(again, "text");
    connect(again, &QPushButton::clicked, this, guarded([this] { retry(); }));
    buttons->addWidget(again);
  }
  // Only a job that carries a cancel handle gets this button. Once cancelling is requested it
  // stays visible but disabled, so the request is not sent twice.
  if (!job->finished && job->cancel) {
    auto* stop = new QPushButton(job->cancelRequested ? localize("취소하는 중…") : localize("가져오기 취소"));
    stop->setObjectName(QStringLiteral("run-cancel"));
    stop->setEnabled(!job->cancelRequested);
    setButtonStyle(stop, "text");
    // The button must not keep the job alive; a click after the job is gone does nothing.
    std::weak_ptr<ModuleJob> weak = job;
    connect(stop, &QPushButton::clicked, this, guarded([weak] {
              if (auto running = weak.lock()) running->requestCancel();
            }));
    buttons->addWidget(stop);
  }
  auto* close = new QPushButton(job->finished ? localize("확인") : localize("닫기"));
  close->setObjectName(QStringLiteral("run-close"));
  setButtonStyle(close, "filled");
  // The view does not close itself: the frame around it passes in how to do that, and an empty
  // callback is allowed.
  connect(close, &QPushButton::clicked, this, guarded([this] {
            if (onClose_) onClose_();
          }));
  buttons->addWidget(close);
  body_->addLayout(buttons);
}

QCoro::Task<> showModuleJobDialog(QWidget* context, AppController& controller) {
  if (!controller.state<ModuleJobState>().moduleJob) co_return;
  // The close callback is needed before the sheet exists, so both share this slot, which is filled
  // once the sheet opens. It turns null when the sheet is destroyed, and a later close request is
  // then ignored.
  auto sheetRef = std::make_shared<QPointer<BottomSheet>>();
  auto* view = new ModuleJobDialog(controller, controller.state<ModuleJobState>().moduleJob, [sheetRef] {
    if (*sheetRef) (*sheetRef)->dismiss();
  });
  BottomSheetOptions options;
  options.maxHeightFraction = 0.8;
  *sheetRef = BottomSheet::open(context, view, options);
  QPointer<BottomSheet> sheet = *sheetRef;
  co_await BottomSheet::waitClosed(sheet);
}

QCoro::Task<> showModuleJobResultDialog(QWidget* context, AppController& controller, std::shared_ptr<ModuleJob> job) {
  QPointer<QDialog> dialog = new QDialog(context);
  dialog->setObjectName(QStringLiteral("module-job-result"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(jobTitle(*job));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, 20, 0, 0);
  QDialog* raw = dialog.data();
  // The job is moved into the view here, so the window title had to be read from it earlier. The
  // raw pointer in the callback is held by a child of the dialog and so does not outlive it.
  column->addWidget(new ModuleJobDialog(
      controller, std::move(job), [raw] { raw->accept(); }, dialog));
  dialog->setMaximumWidth(480);
  // Leaves 32 pixels beside the dialog in narrow windows: a window 400 wide gives a minimum of
  // 368, one 800 wide gives 480.
  dialog->setMinimumWidth(std::min(480, context && context->window() ? context->window()->width() - 32 : 480));
  if (context && context->window()) dialog->setMaximumHeight(int(context->window()->height() * 0.8));
  // The selector names this dialog, so the background does not spread to the widgets inside it.
  dialog->setStyleSheet(
      QStringLiteral("QDialog#module-job-result{background:%1;}").arg(currentTheme().scheme.surface.name()));
  dialog->open();
  auto ending = waitDialogEnd(dialog.data());
  co_await std::move(ending);
}

// The tile of the module manager page.

ModuleJobProgressTile::ModuleJobProgressTile(AppController& controller, std::shared_ptr<ModuleJob> job, QWidget* parent)
    : QWidget(parent), controller_(controller), job_(std::move(job)) {
  setObjectName(QStringLiteral("update-progress"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(14);
  row->addWidget(new IconBadge(IconKind::chevronDown, kBlue, 30), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = textLabel(QString(), TextRole::bodyLarge);
  title_->setObjectName(QStringLiteral("update-progress-title"));
  texts->addWidget(title_);
  line_ = new ElidedLabel(QString());
  line_->setObjectName(QStringLiteral("update-progress-item"));
  setTextRole(line_, TextRole::bodySmall);
  texts->addWidget(line_);
  texts->addSpacing(4);
  bar_ = linearBar(std::nullopt);
  bar_->setObjectName(QStringLiteral("update-progress-bar"));
  texts->addWidget(bar_);
  row->addLayout(texts, 1);
  auto* chevron = new QLabel;
  chevron->setPixmap(iconPixmap(IconKind::chevronRight, mutedColor(), 18));
  row->addWidget(chevron);
  // The tile stays with the job it was built for, unlike the full view, which moves on to the
  // controller's current one.
  if (job_) connect(job_.get(), &ModuleJob::changed, this, guarded([this] { rebuild(); }));
  rebuild();
}

// Changes the existing widgets only, so it can run on each notification. Jobs without a counter
// limit show their title in place of the count.
void ModuleJobProgressTile::rebuild() {
  if (!job_) return;
  title_->setText(jobCounterLimit(*job_) > 0 ? jobCounterText(*job_) : jobTitle(*job_));
  const ModuleJobItem* current = currentJobItem(*job_);
  line_->setVisible(current != nullptr);
  line_->setFullText(current ? current->title + QStringLiteral(" · ") + itemStepText(*current) : QString());
  const auto progress = current ? itemProgress(*current) : std::nullopt;
  if (progress) {
    bar_->setRange(0, 1000);
    bar_->setValue(qRound(*progress * 1000));
  } else {
    // The same bar is reused from item to item, so it must be able to go back from a known share
    // to the busy state.
    bar_->setRange(0, 0);
  }
}

void ModuleJobProgressTile::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
  // bounds check lets the user drag off the tile to call the click off.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT clicked();
    // Opens the controller's job rather than job_, and ends at once if the controller has none.
    spawn(showModuleJobDialog(this, controller_));
  }
  QWidget::mouseReleaseEvent(event);
}

// The history sheet.

RecentUpdatesSheet::RecentUpdatesSheet(std::vector<UpdateHistoryRecord> records, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("recent-updates-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(0);
  auto* heading = textLabel(localize("최근 업데이트"), TextRole::titleMedium);
  QFont font = heading->font();
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  heading->setContentsMargins(20, 0, 20, 8);
  column->addWidget(heading);
  QList<QWidget*> rows;
  if (records.empty()) rows << new ListRow(std::nullopt, localize("아직 기록이 없습니다."));
  // Rows keep the order of the records passed in; nothing is sorted here, so the caller has to
  // supply them newest first.
  for (const auto& record : records) {
    auto* row = new ListRow(std::nullopt, record.title,
                            historyTimeText(record.date) + QStringLiteral(" · ") + updateResultText(record));
    row->setCursor(Qt::ArrowCursor);
    auto* slot = new QWidget;
    slot->setFixedSize(24, 24);
    const bool failed = record.result == QLatin1String("failed");
    const bool skipped = record.result == QLatin1String("skipped");
    // Any result other than failed or skipped gets the green check. Skipped records use a filled
    // muted dot here, while skipped items in the job view are outlined with a minus.
    auto* dot = new StatusDot(failed || skipped ? StatusDot::Glyph::exclamation : StatusDot::Glyph::check,
                              failed ? kRed : (skipped ? mutedColor() : kGreen), true, 22, slot);
    dot->move(1, 1);
    row->setLeading(slot);
    row->titleLabel()->setWordWrap(false);
    limitLines(row->subtitleLabel(), 2);
    rows << row;
  }
  column->addWidget(new GroupedSection(QString(), rows, kDividerIndent));
}

}  // namespace tarvene
