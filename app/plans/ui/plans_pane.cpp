/*
 * Shows one reading plan at a time, with a view of a single day and, when the plan has topics, a
 * searchable topic list. ModuleChoice drives which plan is open through openPlan and closePlan,
 * and rebuild then makes the whole body anew. Day, tab, query and marks live in members rather
 * than in widgets, so a rebuild shows the same state again. Marking a day goes to the progress
 * store, whose signal brings the change back and redraws the day view. Tapping a reading or a
 * topic moves the reader to its chapter and pops the pane.
 */
#include "plans/ui/plans_pane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/color_scheme.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/icons.h"
#include "core/ui/menu_indicator.h"
#include "core/ui/page_stack.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_catalogue.h"
#include "modules/module_choice.h"
#include "modules/module_manager.h"
#include "plans/plan_labels.h"
#include "plans/ui/plan_widgets.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "userdb/plan_progress.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

const QColor kReadingRed(0xC8, 0x10, 0x2E);
const QColor kDoneGreen(0x34, 0xC7, 0x59);
const QColor kNotDoneGrey(0x8E, 0x8E, 0x93);
// Item roles that carry a topic's two texts from refreshTopics to TopicDelegate::paint.
constexpr int kTopicTitleRole = Qt::UserRole + 1;
constexpr int kTopicSubtitleRole = Qt::UserRole + 2;

// A row of a grouped card that acts when it is clicked or activated from the keyboard.
class PlanRow : public QWidget {
 public:
  PlanRow(std::function<void()> action, QWidget* parent) : QWidget(parent), action_(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
  }
  void activate() { guarded(action_)(); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the row and released outside it does nothing, as with a button.
    // The action may rebuild the day view that holds this row; the row outlives the call because
    // the old view is removed with deleteLater.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      activate();
      return;
    }
    // Other keys go to the base class, which ignores them so that they reach the parent, for
    // example for scrolling.
    QWidget::keyPressEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    // The highlight depends on hover and focus. The enter and leave handlers below ask for the
    // repaint on hover; QWidget does so itself when the focus changes.
    if (!underMouse() && !hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillOverlayColor(currentTheme()));
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  std::function<void()> action_;
};

QLabel* paneText(const QString& text, TextRole role, QWidget* parent) {
  auto* label = new WrapLabel(text, parent);
  setTextRole(label, role);
  return label;
}

QLabel* iconLabel(IconKind icon, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(iconPixmap(icon, color, size));
  label->setFixedSize(size, size);
  return label;
}

// The page's content stays within a readable width, centred.
QWidget* centred(QWidget* content, QWidget* parent) {
  auto* wrap = new QWidget(parent);
  auto* row = new QHBoxLayout(wrap);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  content->setParent(wrap);
  content->setMaximumWidth(720);
  row->addWidget(content, 100);
  row->addStretch(1);
  return wrap;
}

// A topic as a rounded row: the title over its reference.
class TopicDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The fixed height is what allows the list's setUniformItemSizes, and the text bands in paint
    // are laid out for these 56 px.
    return QSize(option.rect.width(), 56);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const AppTheme& t = currentTheme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(option.rect).adjusted(16, 0, -16, 0);
    const bool first = index.row() == 0;
    const bool last = index.row() == index.model()->rowCount() - 1;
    QPainterPath path;
    const double radius = 12;
    path.addRoundedRect(r, radius, radius);
    QPainterPath body;
    // Uniting the rounded shape with this plain rectangle squares off the corners it covers. The
    // first row's rectangle starts 12 px lower and the last row's ends 12 px higher, so just the
    // outer corners of the whole list stay round; a single row keeps all four.
    body.addRect(r.adjusted(0, first ? radius : 0, 0, last ? -radius : 0));
    p->setClipRect(option.rect);
    p->fillPath(path.united(body), option.state & QStyle::State_MouseOver ? blendOver(fillOverlayColor(t), panelSurfaceColor(t))
                                                                          : panelSurfaceColor(t));
    // The divider sits on the top edge of each row but the first, indented to line up with the
    // text.
    if (!first) {
      p->setPen(QPen(withOpacity(t.ink(), 0.12), 0.6));
      p->drawLine(QPointF(r.left() + 16, r.top()), QPointF(r.right(), r.top()));
    }
    QFont title = makeTextStyle(15, 500).font();
    p->setFont(title);
    p->setPen(t.ink());
    // The title takes y 8 to 28 of the row and the subtitle y 30 to 50. The 32 px taken off for
    // eliding are the two 16 px side insets: a 400 px wide item has a 368 px card and 336 px for
    // the title.
    p->drawText(r.adjusted(16, 8, -16, -28), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(title).elidedText(index.data(kTopicTitleRole).toString(), Qt::ElideRight,
                                               static_cast<int>(r.width()) - 32));
    p->setFont(makeTextStyle(12, 400).font());
    p->setPen(t.secondaryInk());
    p->drawText(r.adjusted(16, 30, -16, -6), Qt::AlignLeft | Qt::AlignVCenter, index.data(kTopicSubtitleRole).toString());
    p->restore();
  }
};

}  // namespace

PlansPane::PlansPane(std::shared_ptr<AppController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("plans-pane"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  setPalette(palette);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // The pane follows the store rather than its own clicks, so a day marked from another place
  // shows here too.
  connect(&planProgress(*controller_), &PlanProgressStore::dayChanged, this,
          guarded([this](const QString& plan, int day, bool done) { onDayChanged(plan, day, done); }));
  // The choice gets two callbacks: one opens a plan and reports whether that worked, the other
  // closes it and shows the pane without a plan.
  choice_ = std::make_unique<ModuleChoice>(
      *controller_, QStringLiteral("plan"), [this](const QString& id) { return openPlan(id); },
      [this] {
        closePlan();
        if (!disposing_) rebuild();
      });
  // The first build runs with no module and shows the no-plan view, so the pane has a body even if
  // the stored plan can't be opened. A successful openPlan replaces it.
  rebuild();
  choice_->start(storedPlanId(*controller_));
  // Marks and days stay as they are on other notices; a new language is shown at once.
  connect(controller_.get(), &AppController::changed, this, guarded([this] {
            if (uiLang() == builtLanguage_) return;
            rebuild();
          }));
}

PlansPane::~PlansPane() {
  // The choice closes the open plan and removes its listeners.
  disposing_ = true;
  choice_.reset();
  // Harmless when the callback has already closed the plan: without a module this just clears
  // empty state.
  closePlan();
}

// The message bar is raised here and not in openPlan, so a stored plan that fails at start shows
// its error in the pane alone.
bool PlansPane::selectPlanModule(const QString& id) {
  if (choice_->choose(id)) return true;
  appMessenger().show(localize("읽기표를 열지 못했습니다"));
  return false;
}

// Opens the new plan completely before touching the current one, so a failure leaves the old
// module, day and marks as they were. Returns false on failure, with the text for the no-plan view
// left in openError_.
bool PlansPane::openPlan(const QString& id) {
  std::unique_ptr<PlanModule> opened;
  try {
    const auto record = installedModule(*controller_, id);
    if (!record) throw LocalizedError(QStringLiteral("읽기표를 열지 못했습니다"));
    opened = openPlanModule(installedModuleFile(*controller_, *record), planBookNames(*controller_));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("읽기표를 열지 못함 (") + id + QStringLiteral("): ") + QString::fromUtf8(error.what()));
    openError_ = localize("읽기표를 열지 못했습니다");
    // The plan shown so far stays; without one the pane says what failed.
    if (!module_) rebuild();
    return false;
  }
  // From here on nothing is expected to fail: the old plan is closed first, because closePlan also
  // clears the day and the marks that are filled in again below.
  closePlan();
  module_ = std::move(opened);
  openError_.reset();
  // Stored only once the plan is open, so an id that failed never becomes the plan for the next
  // start.
  controller_->settings().setString(QStringLiteral("plan"), id);
  day_ = planTodayDay(*module_, controller_->clock().now());
  // Without a user database the plan can still be read; it just has no marks.
  doneDays_ = controller_->userDatabase ? planDoneDays(*controller_->userDatabase, id) : std::set<int>{};
  // The search text belonged to the previous plan's topics. The chosen tab is kept.
  query_.clear();
  rebuild();
  return true;
}

void PlansPane::closePlan() {
  if (module_) module_->close();
  module_.reset();
  day_.reset();
  doneDays_.clear();
}

void PlansPane::setDay(int day) {
  if (!module_ || module_->dayCount() < 1) return;
  // Out-of-range days go to the nearest end: with 365 days, 0 becomes 1 and 400 becomes 365. Only
  // the day view is rebuilt, which leaves the topic list and its search alone.
  day_ = std::clamp(day, 1, module_->dayCount());
  rebuildDayView();
}

void PlansPane::goToToday() {
  if (!module_) return;
  // When the plan has no day for the current date, the shown day stays.
  if (const auto today = planTodayDay(*module_, controller_->clock().now())) setDay(*today);
}

void PlansPane::setTab(int tab) {
  tab_ = tab;
  // The tab is remembered even if it can't be shown now; a plan without topics stays on the day
  // view at index 0.
  if (stack_) stack_->setCurrentIndex(hasTopics_ ? tab_ : 0);
}

void PlansPane::setQuery(const QString& query) {
  // The search field hands over trimmed text, so typing a space after a word arrives here
  // unchanged and costs no new search.
  if (query_ == query) return;
  query_ = query;
  refreshTopics();
}

void PlansPane::togglePlanDayDone(bool done) {
  // doneDays_ is not changed here. The day view follows once the store's signal reaches
  // onDayChanged.
  if (!module_ || !day_) return;
  // The store announces the change; onDayChanged reloads the marks.
  planProgress(*controller_).setDayDone(module_->id(), *day_, done, std::nullopt, QStringLiteral("read"));
}

void PlansPane::onDayChanged(const QString& plan, int, bool) {
  // Changes to other plans are skipped. For this plan the whole set is read again, whichever day
  // the signal names, so the marks always match the database.
  if (!module_ || plan != module_->id() || !controller_->userDatabase) return;
  doneDays_ = planDoneDays(*controller_->userDatabase, plan);
  rebuildDayView();
}

void PlansPane::openPlanReading(int book, int chapter) {
  // The reader is moved first and the pane popped last, as nothing here may use the pane's place
  // on the stack afterwards.
  goToChapter(*controller_, book, chapter);
  popPage(this);
}

QWidget* PlansPane::buildAppBar() {
  PageHeader header = makePageHeader(this, localize("읽기표"), QStringLiteral("plans-title"));
  QWidget* bar = header.bar;
  QHBoxLayout* row = header.row;
  const auto plans = installedModulesOfKind(*controller_, QStringLiteral("plan"));
  // The menu needs an open plan to tick and a second one to switch to; with a single plan the bar
  // has just its title.
  if (module_ && plans.size() >= 2) {
    auto* menuButton = new QToolButton(bar);
    menuButton->setObjectName(QStringLiteral("plan-switch"));
    menuButton->setToolTip(localize("읽기표 바꾸기"));
    menuButton->setIcon(themedIcon(IconKind::menu, currentTheme().ink()));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(noMenuIndicatorStyle());
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("plan-switch-menu"));
    const QString lang = contentLanguageCode(*controller_);
    const auto& catalogue = controller_->moduleManager ? controller_->moduleManager->catalogue() : std::nullopt;
    for (const InstalledModule& plan : plans) {
      // The id serves as the label when there is no catalogue or the catalogue doesn't list the
      // plan.
      QString label = plan.id;
      if (catalogue)
        if (const CatalogueEntry* entry = catalogueEntryById(*catalogue, plan.id))
          label = localizedCatalogueTitle(*entry, lang);
      // Qt menus take a single ampersand as a shortcut mark, so those in a title are escaped
      // first.
      QAction* action = menu->addAction(literalAmpersands(label));
      action->setObjectName(QStringLiteral("plan-switch-") + plan.id);
      action->setCheckable(true);
      action->setChecked(module_->id() == plan.id);
      // The handler runs long after this method, when the local list that plan refers to is gone,
      // so it captures its own copy of the id.
      const QString id = plan.id;
      connect(action, &QAction::triggered, this, guarded([this, id] { selectPlanModule(id); }));
    }
    menuButton->setMenu(menu);
    row->addWidget(menuButton);
  }
  return bar;
}

QWidget* PlansPane::buildNoPlan() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("plans-none"));
  auto* column = new QVBoxLayout(box);
  column->addStretch(1);
  auto* icon = iconLabel(IconKind::calendar, currentTheme().secondaryInk(), 44, box);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  // A failed open shows its reason here; otherwise the text says that no plan has been received.
  auto* text = new QLabel(openError_ ? *openError_ : localize("받은 읽기표가 없습니다."), box);
  text->setObjectName(QStringLiteral("plans-none-text"));
  setTextRole(text, TextRole::bodyLarge);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text, 0, Qt::AlignHCenter);
  auto* get = new QPushButton(localize("읽기표 받기"), box);
  get->setObjectName(QStringLiteral("plans-get"));
  setButtonStyle(get, "filled");
  get->setCursor(Qt::PointingHandCursor);
  connect(get, &QPushButton::clicked, this, guarded([this] { openModuleManagerPage(this, controller_); }));
  column->addSpacing(8);
  column->addWidget(get, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return box;
}

// Replaces the whole body from the members, for a newly opened or closed plan and for a new
// language. It must run after module_ has its final value, as that decides between the no-plan
// view and the two plan views.
void PlansPane::rebuild() {
  builtLanguage_ = uiLang();
  // Deferred, because a rebuild can start from a click in the old body, such as an entry of the
  // plan menu, whose handler is still running.
  if (body_) body_->deleteLater();
  body_ = new QWidget(this);
  column_->addWidget(body_);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildAppBar());
  // These pointed into the old body and go with it. Clearing them here, before the early return,
  // keeps setTab from using the old stack and rebuildDayView from deleting the old day content a
  // second time.
  stack_ = nullptr;
  topicList_ = nullptr;
  dayContent_ = nullptr;
  if (!module_) {
    column->addWidget(buildNoPlan(), 1);
    return;
  }
  // An empty query stands for all topics, so an empty result means that the plan has none, and the
  // tab picker is left out.
  hasTopics_ = !searchPlanTopics(*module_, QString(), 1).empty();
  if (hasTopics_) {
    auto* picker = makeSegmentedPicker<int>({{0, localize("오늘 읽기")}, {1, localize("주제 찾기")}}, tab_,
                                            [this](const int& t) { setTab(t); });
    picker->setObjectName(QStringLiteral("plan-tabs"));
    auto* wrap = centred(picker, body_);
    wrap->layout()->setContentsMargins(16, 4, 16, 8);
    column->addWidget(wrap);
  }
  stack_ = new QStackedWidget(body_);
  // The day view.
  auto* scroll = new QScrollArea(stack_);
  scroll->setObjectName(QStringLiteral("plan-day-view"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* dayHolder = new QWidget;
  dayHolder->setAutoFillBackground(false);
  dayColumn_ = new QVBoxLayout(dayHolder);
  dayColumn_->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(dayHolder);
  dayHolder->setAutoFillBackground(false);  // the page's colour between the cards
  stack_->addWidget(scroll);
  // The topic view.
  auto* topics = new QWidget(stack_);
  topics->setObjectName(QStringLiteral("plan-topic-view"));
  auto* topicColumn = new QVBoxLayout(topics);
  topicColumn->setContentsMargins(0, 0, 0, 0);
  topicColumn->setSpacing(8);
  auto* search = new QLineEdit;
  search->setObjectName(QStringLiteral("plan-topic-search"));
  search->setPlaceholderText(localize("주제 찾기 (예: 창조, 기도, 십계명)"));
  search->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk()), QLineEdit::LeadingPosition);
  search->setClearButtonEnabled(true);
  // Set before textChanged is connected, so restoring the text doesn't start a search;
  // refreshTopics runs once at the end instead.
  search->setText(query_);
  connect(search, &QLineEdit::textChanged, this, guarded([this](const QString& t) { setQuery(t.trimmed()); }));
  auto* searchWrap = centred(search, topics);
  searchWrap->layout()->setContentsMargins(16, 0, 16, 0);
  topicColumn->addWidget(searchWrap);
  noTopics_ = new QLabel(localize("찾은 주제가 없습니다."), topics);
  noTopics_->setObjectName(QStringLiteral("plan-topic-none"));
  noTopics_->setAlignment(Qt::AlignCenter);
  setTextRole(noTopics_, TextRole::bodyMedium);
  topicColumn->addWidget(noTopics_);
  topicList_ = new QListView(topics);
  topicList_->setObjectName(QStringLiteral("plan-topic-list"));
  topicList_->setFrameShape(QFrame::NoFrame);
  // Without tracking the view gets no mouse moves while no button is held, and the delegate's
  // hover colour would lag behind.
  topicList_->setMouseTracking(true);
  topicList_->setUniformItemSizes(true);
  topicList_->viewport()->setAutoFillBackground(false);
  topicList_->setItemDelegate(new TopicDelegate(topicList_));
  // The model belongs to the pane and not to the body, so it is made once and handed to each new
  // list; a view doesn't own its model.
  if (!topicModel_) topicModel_ = new QStandardItemModel(this);
  topicList_->setModel(topicModel_);
  connect(topicList_, &QListView::clicked, this, guarded([this](const QModelIndex& index) {
            // The row number indexes topics_, which refreshTopics fills in the same order as the
            // model. An invalid index has row -1, which turns into a huge unsigned value and fails
            // the check below.
            const size_t row = static_cast<size_t>(index.row());
            if (row < topics_.size()) openPlanReading(topics_[row].book, topics_[row].chapter);
          }));
  // Covers activation from the keyboard, such as Enter on the current topic.
  connect(topicList_, &QListView::activated, this, guarded([this](const QModelIndex& index) {
            const size_t row = static_cast<size_t>(index.row());
            if (row < topics_.size()) openPlanReading(topics_[row].book, topics_[row].chapter);
          }));
  topicColumn->addWidget(centred(topicList_, topics), 1);
  stack_->addWidget(topics);
  stack_->setCurrentIndex(hasTopics_ ? tab_ : 0);
  column->addWidget(stack_, 1);
  rebuildDayView();
  if (hasTopics_) refreshTopics();
}

// Fills topics_ and the model together, so that model row n is topics_[n], the match the click
// handlers rely on. With no results the list gives way to the notice.
void PlansPane::refreshTopics() {
  if (!module_ || !topicModel_) return;
  topics_ = searchPlanTopics(*module_, query_);
  topicModel_->clear();
  for (const PlanTopic& topic : topics_) {
    auto* item = new QStandardItem;
    item->setData(topic.title, kTopicTitleRole);
    item->setData(planTopicSubtitle(*controller_, topic), kTopicSubtitleRole);
    // The delegate paints from the custom roles; the display role serves Qt's own features, such
    // as finding a row by typing its first letters.
    item->setData(topic.title, Qt::DisplayRole);
    // Items are editable by default, and a double click would open an editor.
    item->setEditable(false);
    topicModel_->appendRow(item);
  }
  if (noTopics_) noTopics_->setVisible(topics_.empty());
  if (topicList_) topicList_->setVisible(!topics_.empty());
}

// Builds the day view anew for each change of day or marks, so its widgets never need updating one
// by one. It returns early when no plan is open.
void PlansPane::rebuildDayView() {
  if (!module_ || !dayColumn_) return;
  // Deferred for the same reason as the body: the arrow or row that was clicked sits inside this
  // content.
  if (dayContent_) dayContent_->deleteLater();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 16);
  column->setSpacing(0);
  const AppTheme& theme = currentTheme();
  const int count = static_cast<int>(doneDays_.size());
  const int days = module_->dayCount();

  // The summary: ring, title and count.
  auto* summary = new QWidget;
  auto* summaryRow = new QHBoxLayout(summary);
  summaryRow->setContentsMargins(16, 12, 16, 12);
  summaryRow->setSpacing(14);
  auto* ring = new PlanProgressRing(summary);
  // The ring shows marked days over all days of the plan: 40 of 365 is 10.96 and reads 11%.
  ring->setProgress(count, days);
  summaryRow->addWidget(ring);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = paneText(module_->titleIn(contentLanguageCode(*controller_)), TextRole::titleMedium, summary);
  title->setObjectName(QStringLiteral("plan-title"));
  texts->addWidget(title);
  auto* progress = paneText(localize("{0}일 중 {1}일 읽음", {QString::number(days), QString::number(count)}),
                            TextRole::bodyMedium, summary);
  progress->setObjectName(QStringLiteral("plan-progress"));
  progress->setProperty("inkRole", QStringLiteral("secondary"));
  texts->addWidget(progress);
  summaryRow->addLayout(texts, 1);
  column->addWidget(new GroupedSection(QString(), {summary}, 16, QString(), QMargins(16, 8, 16, 12), content));

  // The summary above stays even then, with the ring at 0% for a plan of no days.
  if (days < 1 || !day_) {
    // A plan without days: nothing to read or mark.
    auto* empty = paneText(localize("이 읽기표에는 날짜별로 읽을 곳이 없습니다."), TextRole::bodyLarge, content);
    empty->setObjectName(QStringLiteral("plan-empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(16, 24, 16, 24);
    column->addWidget(empty);
    column->addStretch(1);
    dayContent_ = centred(content, dayColumn_->parentWidget());
    dayColumn_->addWidget(dayContent_);
    return;
  }
  const int day = *day_;

  // The day and its neighbours.
  auto* dayRow = new QHBoxLayout;
  dayRow->setContentsMargins(16, 0, 16, 0);
  auto* prev = new QToolButton(content);
  prev->setObjectName(QStringLiteral("plan-prev-day"));
  prev->setIcon(themedIcon(IconKind::chevronLeft, theme.ink()));
  prev->setIconSize(QSize(24, 24));
  prev->setToolTip(localize("전날"));
  prev->setAccessibleName(localize("전날"));
  prev->setAutoRaise(true);
  prev->setEnabled(day >= 2);
  // The handlers read day_ at the time of the click, and setDay limits the result, so the disabled
  // states at both ends are for show and not the only guard.
  connect(prev, &QToolButton::clicked, this, guarded([this] {
            if (day_) setDay(*day_ - 1);
          }));
  dayRow->addWidget(prev);
  auto* dayTitle = new QLabel(localize("{0}일째", {QString::number(day)}), content);
  dayTitle->setObjectName(QStringLiteral("plan-day-title"));
  dayTitle->setAlignment(Qt::AlignCenter);
  setTextRole(dayTitle, TextRole::titleMedium);
  dayRow->addWidget(dayTitle, 1);
  auto* next = new QToolButton(content);
  next->setObjectName(QStringLiteral("plan-next-day"));
  next->setIcon(themedIcon(IconKind::chevronRight, theme.ink()));
  next->setIconSize(QSize(24, 24));
  next->setToolTip(localize("다음 날"));
  next->setAccessibleName(localize("다음 날"));
  next->setAutoRaise(true);
  next->setEnabled(day < days);
  connect(next, &QToolButton::clicked, this, guarded([this] {
            if (day_) setDay(*day_ + 1);
          }));
  dayRow->addWidget(next);
  column->addLayout(dayRow);
  auto* today = new QPushButton(localize("오늘로"), content);
  today->setObjectName(QStringLiteral("plan-today"));
  setButtonStyle(today, "text");
  today->setCursor(Qt::PointingHandCursor);
  connect(today, &QPushButton::clicked, this, guarded([this] { goToToday(); }));
  column->addWidget(today, 0, Qt::AlignHCenter);
  column->addSpacing(6);

  // The readings, then "다 읽었습니다".
  QList<QWidget*> rows;
  const std::vector<PlanReading> readings = planReadingsForDay(*module_, day);
  for (size_t i = 0; i < readings.size(); ++i) {
    const PlanReading r = readings[i];
    // The reading is captured by value, since the list it comes from ends with this method. The
    // reader opens at chapterFrom.
    auto* row = new PlanRow([this, r] { openPlanReading(r.book, r.chapterFrom); }, nullptr);
    row->setObjectName(QStringLiteral("plan-reading-") + QString::number(i));
    const QString label = planReadingLabel(*controller_, r);
    row->setAccessibleName(label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(12);
    line->addWidget(new IconBadge(IconKind::book, kReadingRed, 30, row));
    auto* text = new QLabel(label, row);
    text->setObjectName(QStringLiteral("plan-reading-label"));
    setTextRole(text, TextRole::bodyLarge);
    line->addWidget(text, 1);
    line->addWidget(iconLabel(IconKind::chevronRight, theme.secondaryInk(), 20, row));
    rows << row;
  }
  // The row keeps the state it was drawn with and asks for the opposite. That stays right because
  // a change of marks rebuilds the view, and with it this row.
  const bool done = doneDays_.contains(day);
  auto* doneRow = new PlanRow([this, done] { togglePlanDayDone(!done); }, nullptr);
  doneRow->setObjectName(QStringLiteral("plan-day-done"));
  doneRow->setAccessibleName(localize("다 읽었습니다"));
  doneRow->setProperty("done", done);
  auto* doneLine = new QHBoxLayout(doneRow);
  doneLine->setContentsMargins(12, 8, 12, 8);
  doneLine->setSpacing(12);
  doneLine->addWidget(new IconBadge(IconKind::check, done ? kDoneGreen : kNotDoneGrey, 30, doneRow));
  auto* doneText = new QLabel(localize("다 읽었습니다"), doneRow);
  setTextRole(doneText, TextRole::bodyLarge);
  doneLine->addWidget(doneText, 1);
  doneLine->addWidget(done ? iconLabel(IconKind::checkCircle, kDoneGreen, 24, doneRow)
                           : iconLabel(IconKind::circle, theme.secondaryInk(), 24, doneRow));
  rows << doneRow;
  column->addWidget(new GroupedSection(QString(), rows, 58, QString(), QMargins(16, 0, 16, 12), content));

  // The shown day's verse.
  if (const auto verse = planDailyVerse(*module_, day)) {
    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("plan-daily-verse"));
    // The selector names the card's id because QLabel is itself a QFrame: a plain QFrame rule
    // would also give the labels inside the background and the round corners.
    card->setStyleSheet(QStringLiteral("QFrame#plan-daily-verse { background: %1; border-radius: 12px; }")
                            .arg(panelSurfaceColor(theme).name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 14);
    cardColumn->setSpacing(6);
    auto* head = new QLabel(localize("오늘의 말씀"), card);
    setTextRole(head, TextRole::titleSmall);
    head->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name()));
    cardColumn->addWidget(head);
    auto* text = paneText(*verse, TextRole::bodyLarge, card);
    text->setObjectName(QStringLiteral("plan-daily-verse-text"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    cardColumn->addWidget(text);
    auto* wrap = new QWidget(content);
    auto* wrapRow = new QHBoxLayout(wrap);
    // The side margins match those of the grouped cards above, so the edges line up.
    wrapRow->setContentsMargins(16, 0, 16, 0);
    wrapRow->addWidget(card);
    column->addWidget(wrap);
  }
  // Takes up the spare height, so a short day keeps its cards at the top.
  column->addStretch(1);
  dayContent_ = centred(content, dayColumn_->parentWidget());
  dayColumn_->addWidget(dayContent_);
}

}  // namespace tarvene
