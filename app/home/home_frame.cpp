#include "home/home_frame.h"

#include <QAction>
#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/app_controller.h"
#include "core/app_actions.h"
#include "core/error_hooks.h"
#include "core/routes.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/show_child.h"
#include "core/ui/theme.h"
#include "home/app_update.h"
#include "home/section_navigation.h"
#include "home/update_prompt.h"
#include "modules/module_install.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/go_to_panel.h"
#include "speech/speech_controller.h"

namespace tarvene {

namespace {

const QString kFontScale = QStringLiteral("fontScale");

}  // namespace

const char* sectionLabelSource(Section section) {
  switch (section) {
    case Section::home: return "홈";
    case Section::bible: return "성경";
    case Section::search: return "검색";
    case Section::notes: return "노트";
    case Section::stickies: return "포스트잇";
    case Section::plan: return "읽기표";
    case Section::sermons: return "설교";
    case Section::prayers: return "기도문";
    case Section::language: return "언어 학습";
    case Section::library: return "자료";
    case Section::dictionaries: return "사전";
  }
  return "";
}

std::vector<SectionEntry> sectionEntries() {
  // Labels go through localize here, so a language switch shows on the next build.
  std::vector<SectionEntry> entries{
      {HomeIcon::house, localize("홈"), Section::home, HomeIcon::house},
      {HomeIcon::book, localize("성경"), Section::bible, HomeIcon::book},
      {HomeIcon::magnifier, localize("검색"), Section::search, HomeIcon::searchDocument},
      {HomeIcon::document, localize("노트"), Section::notes, HomeIcon::document},
      {HomeIcon::pencilSquare, localize("포스트잇"), Section::stickies, HomeIcon::pencilSquare, false},
      {HomeIcon::calendar, localize("읽기표"), Section::plan, HomeIcon::calendar},
      {HomeIcon::folder, localize("설교"), Section::sermons, HomeIcon::folder},
      {HomeIcon::heart, localize("기도문"), Section::prayers, HomeIcon::heart},
      {HomeIcon::abc, localize("사전"), Section::dictionaries, HomeIcon::book},
      {HomeIcon::bubbles, localize("언어 학습"), Section::language, HomeIcon::bubbles},
      {HomeIcon::bookCircle, localize("자료"), Section::library, HomeIcon::bookCircle},
  };
  // A section whose screen is not part of this build has no entry: the rail,
  // the bottom bar and the menu never lead to a page that cannot be shown.
  const RouteTable& routes = routeTable();
  std::erase_if(entries, [&routes](const SectionEntry& entry) {
    return entry.section != Section::home && !routes.registered(sectionRoute(entry.section));
  });
  return entries;
}

void setSection(AppController& controller, Section section) {
  if (controller.section == section) return;
  controller.section = section;
  Q_EMIT notices(controller).sectionChanged();
  controller.notifyListeners();
}

QWidget* sectionPage(std::shared_ptr<AppController> controller, Section section) {
  if (QWidget* page = routeTable().make(sectionRoute(section), controller)) return page;
  // A section without a page has no entry; one made current anyway (a test, a
  // screen set from a fuller build) shows the home page instead.
  if (section != Section::home)
    if (QWidget* home = routeTable().make(sectionRoute(Section::home), controller)) return home;
  auto* empty = new QWidget;
  empty->setObjectName(QStringLiteral("home-empty-section"));
  return empty;
}

QWidget* pushRoute(QWidget* context, const QString& id, const RouteArgs& args) {
  HomeFrame* frame = HomeFrame::of(context);
  if (!frame) return nullptr;
  return routeTable().open(frame, id, frame->sharedController(), args);
}

bool routeAvailable(const QWidget* context, const QString& id) {
  HomeFrame* frame = HomeFrame::of(context);
  return frame && routeTable().has(id, frame->controller());
}

int HomeFrame::pageAreaWidth(const QWidget* context) const {
  // Pushed pages fill the frame; section pages see the area beside the rail.
  if (pageArea_ && context && pageArea_->isAncestorOf(context)) return pageArea_->width();
  return width();
}

HomeFrame* HomeFrame::of(const QWidget* context) { return dynamic_cast<HomeFrame*>(pageStackOf(context)); }

bool isWideLayout(const QWidget* context) { return pageAreaWidth(context) >= kWideLayoutWidth; }

QCoro::Task<> showGoToPanel(QWidget* context, AppController& controller, GoToPick pick) {
  QWidget* panel = new GoToPanel(controller, std::move(pick));
  PresentOptions options;
  options.dialogName = QStringLiteral("go-to-dialog");
  options.sheetMaxWidth = 10000;
  co_await presentResponsive(context, panel, options);
}

double bibleTextScale(AppController& controller) { return controller.settings().real(kFontScale, 1.0); }

void setBibleTextScale(AppController& controller, double scale) {
  controller.settings().setDouble(kFontScale, scale);
  Q_EMIT notices(controller).settingChanged(kFontScale);
  controller.notifyListeners();
}

void stepBibleTextScale(AppController& controller, int step) {
  const double s = bibleTextScale(controller);
  constexpr int n = static_cast<int>(std::size(kBibleTextScaleSteps));
  int i = 1;  // 1.0 when the stored scale is not one of the steps
  for (int k = 0; k < n; ++k) {
    if (kBibleTextScaleSteps[k] == s) {
      i = k;
      break;
    }
  }
  setBibleTextScale(controller, kBibleTextScaleSteps[std::clamp(i + step, 0, n - 1)]);
}

// ---- ShortcutScope ----

ShortcutScope::ShortcutScope(QWidget* shell, std::vector<FrameShortcut> shortcuts) : QObject(shell), shell_(shell) {
  for (FrameShortcut& shortcut : shortcuts) {
    // The frame stays visible under pushed pages; the shell does not.
    QWidget* owner = shortcut.overPages && shell->parentWidget() ? shell->parentWidget() : shell;
    // Owned by the scope: the frame's and the shell's children go in no fixed order.
    auto* action = new QAction(this);
    action->setObjectName(shortcut.name);
    action->setShortcuts(shortcut.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setAutoRepeat(false);
    const bool overPages = shortcut.overPages;
    connect(action, &QAction::triggered, this, guarded([this, overPages, run = std::move(shortcut.action)] {
              if (active(overPages)) run();
            }));
    owner->addAction(action);
    actions_.append(action);
  }
}

ShortcutScope::~ShortcutScope() {
  // A deleted action leaves the widgets it was added to.
  qDeleteAll(actions_);
}

bool ShortcutScope::active(bool overPages) const {
  if (!shell_) return false;
  const QWidget* visible = overPages && shell_->parentWidget() ? shell_->parentWidget() : shell_.data();
  if (!visible->isVisible()) return false;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  for (auto* sheet : shell_->window()->findChildren<BottomSheet*>()) {
    if (sheet->isVisible()) return false;
  }
  return true;
}

// ---- HomeFrame ----

HomeFrame::HomeFrame(std::shared_ptr<AppController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("home-frame"));
  becomeCurrent();
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->setStackingMode(QStackedLayout::StackOne);
  shell_ = new QWidget(this);
  shell_->setObjectName(QStringLiteral("home-shell"));
  stack_->addWidget(shell_);
  connect(controller_.get(), &AppController::changed, this, guarded([this] { scheduleRebuild(); }));
  rebuildNow();
}

HomeFrame::~HomeFrame() = default;

SectionRail* HomeFrame::rail() const { return static_cast<SectionRail*>(rail_.data()); }

SectionBottomBar* HomeFrame::bottomBar() const { return static_cast<SectionBottomBar*>(bar_.data()); }

int HomeFrame::pushedCount() const { return stack_->count() - 1; }

QWidget* HomeFrame::topPage() const { return stack_->widget(stack_->count() - 1); }

bool HomeFrame::holdsPushed(const QWidget* context) const {
  for (int i = 1; i < stack_->count(); ++i)
    if (QWidget* page = stack_->widget(i); page && (page == context || page->isAncestorOf(context))) return true;
  return false;
}

namespace {
// The page shown takes the keys (Escape, the page keys), also a page of
// labels only; a click on its empty space gives them back to it. A page that
// gave the focus to one of its own fields as it showed keeps it there.
void giveKeysTo(QWidget* page) {
  if (page->focusPolicy() == Qt::NoFocus) page->setFocusPolicy(Qt::ClickFocus);
  if (QWidget* inner = page->window()->focusWidget(); inner && inner->isVisible() && page->isAncestorOf(inner)) return;
  page->setFocus(Qt::OtherFocusReason);
}

// The frame holds the keys while a focused page goes out of sight: otherwise the
// stack or the toolkit hands them to the first field of what shows next, and that
// focus would pass for one the page asked for.
void holdKeysFrom(QWidget* frame, QWidget* leaving) {
  QWidget* focus = frame->window()->focusWidget();
  if (leaving && focus && (focus == leaving || leaving->isAncestorOf(focus))) frame->setFocus(Qt::OtherFocusReason);
}
}  // namespace

QWidget* HomeFrame::push(QWidget* view) {
  if (view->parentWidget() != this) view->setParent(this);
  holdKeysFrom(this, stack_->currentWidget());
  stack_->addWidget(view);
  stack_->setCurrentWidget(view);
  giveKeysTo(view);
  return view;
}

bool HomeFrame::pop() {
  if (pushedCount() == 0) return false;
  QWidget* top = topPage();
  holdKeysFrom(this, top);
  stack_->removeWidget(top);
  top->hide();
  top->deleteLater();
  stack_->setCurrentIndex(stack_->count() - 1);
  // The keys go on to what shows now: the page below, or the section's page.
  QWidget* shown = pushedCount() > 0 ? topPage() : page_.data();
  if (shown) giveKeysTo(shown);
  return true;
}

void HomeFrame::keyPressEvent(QKeyEvent* event) {
  // Escape reaches the frame when the pushed page (Help, a version page, the
  // comparison) left it unhandled: it closes that page. Sheets and dialogs
  // take their own Escape first.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && pushedCount() > 0) {
    pop();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HomeFrame::scheduleRebuild() { rebuild_.schedule(); }

void HomeFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = window()->width();
  const int kind = w >= kWideLayoutWidth ? 2 : (w >= kRailLayoutWidth ? 1 : 0);
  if (kind != layoutKind_ && !readerOnly_) scheduleRebuild();
}

QWidget* HomeFrame::makeSectionPage(Section section) {
  pageLang_ = uiLang();
  if (section == Section::search && keptSearchPage_) {
    QWidget* kept = keptSearchPage_.data();
    keptSearchPage_ = nullptr;
    if (keptSearchLang_ == uiLang()) return kept;
    kept->deleteLater();  // its texts are in the former language
  }
  return sectionPage(controller_, section);
}

void HomeFrame::releasePage() {
  if (!page_) return;
  page_->hide();
  if (pageSection_ == Section::search && !readerOnly_) {
    if (keptSearchPage_ && keptSearchPage_ != page_) keptSearchPage_->deleteLater();
    page_->setParent(this);
    page_->hide();
    keptSearchPage_ = page_.data();
    keptSearchLang_ = pageLang_;
  } else {
    page_->deleteLater();
  }
  page_ = nullptr;
}

void HomeFrame::rebuildNow() {
  rebuild_.cancel();
  AppController& c = *controller_;
  const auto& reader = c.state<ReaderState>();
  const bool readerOnly = !reader.coreModule || !reader.currentVersion;
  if (readerOnly_ && !readerOnly && page_) {
    // The first Bible just arrived (from the welcome page or a page it opened):
    // show it, not the page that fetched it.
    while (pop()) {
    }
    c.section = Section::bible;
  }
  const Section section = readerOnly ? Section::bible : c.section;

  // A changed section (or the reader-only state) always builds its page afresh.
  // So does a new UI language: a page that built its texts once would keep the old ones.
  const bool newPage = !page_ || pageSection_ != section || readerOnly != readerOnly_ || uiLang() != shellLang_;
  readerOnly_ = readerOnly;
  if (!readerOnly) scheduleUpdatePrompt(this, c);

  const int w = window()->width();
  const int kind = readerOnly ? -2 : (w >= kWideLayoutWidth ? 2 : (w >= kRailLayoutWidth ? 1 : 0));
  const int updatable = updatableModuleCount(c);

  // The same layout in the same language keeps its shell: the navigation moves
  // its selection and badges in place and only a changed section's page is new.
  if (kind == layoutKind_ && shell_->layout() && pageArea_ && uiLang() == shellLang_) {
    if (newPage) {
      releasePage();
      page_ = makeSectionPage(section);
      page_->setProperty("homeSection", static_cast<int>(section));
      pageArea_->layout()->addWidget(page_);
      showChild(page_);
      // Laid out now, so the next frame paints the new page in place.
      if (isVisible()) pageArea_->layout()->activate();
      pageSection_ = section;
    }
    if (auto* rail = this->rail()) rail->setCurrent(c.section, {{Section::library, updatable}});
    if (auto* bar = bottomBar()) bar->setItems(bottomBarItems(c.section, updatable), bottomBarSelection(c.section));
    return;
  }
  shellLang_ = uiLang();

  auto* oldLayout = shell_->layout();
  QWidget* oldPageArea = pageArea_;
  QPointer<QWidget> keptPage = newPage ? nullptr : page_;
  if (keptPage) keptPage->setParent(nullptr);
  for (QPointer<QWidget>* old : {&rail_, &bar_}) {
    if (!*old) continue;
    (*old)->hide();
    (*old)->deleteLater();
    *old = nullptr;
  }
  if (oldLayout) delete oldLayout;
  if (oldPageArea) {
    oldPageArea->hide();
    oldPageArea->deleteLater();
  }
  if (newPage && page_) releasePage();

  pageArea_ = new QWidget(shell_);
  pageArea_->setObjectName(QStringLiteral("home-page-area"));
  auto* areaLayout = new QVBoxLayout(pageArea_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  page_ = keptPage ? keptPage.data() : makeSectionPage(section);
  page_->setProperty("homeSection", static_cast<int>(section));
  areaLayout->addWidget(page_);
  showChild(page_);
  pageSection_ = section;

  if (kind == -2) {
    auto* box = new QVBoxLayout(shell_);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(pageArea_);
  } else if (kind >= 1) {
    auto* row = new QHBoxLayout(shell_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* rail = new SectionRail(sectionEntries(), c.section, kind == 1, {{Section::library, updatable}}, shell_);
    rail_ = rail;
    connect(rail, &SectionRail::sectionSelected, this, guarded([this](Section s) { setSection(*controller_, s); }));
    connect(rail, &SectionRail::helpRequested, this, guarded([this] { pushRoute(this, QString::fromLatin1(kHelpRoute)); }));
    connect(rail, &SectionRail::settingsRequested, this,
            guarded([this] { pushRoute(this, QString::fromLatin1(kSettingsRoute)); }));
    row->addWidget(rail);
    row->addWidget(pageArea_, 1);
  } else {
    auto* column = new QVBoxLayout(shell_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageArea_, 1);
    auto* bar = new SectionBottomBar(bottomBarItems(c.section, updatable), bottomBarSelection(c.section), shell_);
    bar_ = bar;
    connect(bar, &SectionBottomBar::tapped, this, guarded([this](int position) {
              if (position == 4) return openMenuSheet();
              static constexpr Section sections[] = {Section::home, Section::bible, Section::search, Section::notes};
              setSection(*controller_, sections[position]);
            }));
    column->addWidget(bar);
  }
  layoutKind_ = kind;
  // A layout shows what is added to it only on a later turn: shown and laid
  // out here, the next frame never paints the shell without its parts.
  showChild(pageArea_);
  showChild(rail_);
  showChild(bar_);
  if (isVisible()) shell_->layout()->activate();

  const bool wantShortcuts = !readerOnly;
  if (wantShortcuts && !shortcuts_) shortcuts_ = new ShortcutScope(shell_, shortcuts());
  if (!wantShortcuts && shortcuts_) {
    delete shortcuts_;
    shortcuts_ = nullptr;
  }
}

void HomeFrame::openMenuSheet() { SectionMenuSheet::open(this, *controller_); }

std::vector<const AppAction*> availableFrameActions(const AppController& controller) {
  std::vector<const AppAction*> out = actionTable().available(controller);
  std::stable_sort(out.begin(), out.end(), [](const AppAction* a, const AppAction* b) { return a->order < b->order; });
  return out;
}

std::vector<FrameShortcut> HomeFrame::shortcuts() {
  std::vector<FrameShortcut> out;
  for (const AppAction* action : availableFrameActions(*controller_)) {
    if (action->shortcuts.isEmpty()) continue;
    const QString id = action->id;
    out.push_back({action->shortcuts,
                   [this, id] { actionTable().trigger(id, this, controller_); },
                   action->overPages, id});
  }
  return out;
}

namespace {
QList<QKeySequence> keys(std::initializer_list<QKeyCombination> combinations) {
  QList<QKeySequence> list;
  for (const QKeyCombination& combination : combinations) list.append(QKeySequence(combination));
  return list;
}
}  // namespace

void registerFrameActions() {
  ActionTable& actions = actionTable();
  actions.add({QStringLiteral("action-search"), QStringLiteral("검색"), QStringLiteral("search"),
               keys({Qt::CTRL | Qt::Key_F}),
               [](const AppController& c) { return routeTable().has(sectionRoute(Section::search), c); },
               [](QWidget*, const std::shared_ptr<AppController>& c) { setSection(*c, Section::search); }, false, 10});
  actions.add({QStringLiteral("action-go-to"), QStringLiteral("책·장·절 고르기"), QStringLiteral("menu_book"),
               keys({Qt::CTRL | Qt::Key_G}),
               [](const AppController& c) { return routeTable().has(sectionRoute(Section::bible), c); },
               [](QWidget* context, const std::shared_ptr<AppController>& c) {
                 setSection(*c, Section::bible);
                 spawn(showGoToPanel(context, *c));
               },
               false, 20});
  // Ctrl with "=" is Ctrl and the "+" key on most layouts; with Shift it types "+".
  // A keypad key also matches its sequence without the keypad modifier, so
  // Ctrl with the keypad's plus and minus needs no sequence of its own.
  actions.add({QStringLiteral("action-text-larger"), QStringLiteral("글자 크게"), {},
               keys({Qt::CTRL | Qt::Key_Equal, Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::SHIFT | Qt::Key_Equal,
                     Qt::CTRL | Qt::SHIFT | Qt::Key_Plus}),
               {}, [](QWidget*, const std::shared_ptr<AppController>& c) { stepBibleTextScale(*c, +1); }, false, 100});
  actions.add({QStringLiteral("action-text-smaller"), QStringLiteral("글자 작게"), {}, keys({Qt::CTRL | Qt::Key_Minus}),
               {}, [](QWidget*, const std::shared_ptr<AppController>& c) { stepBibleTextScale(*c, -1); }, false, 110});
  actions.add({QStringLiteral("action-text-normal"), QStringLiteral("글자 크기 처음대로"), {},
               keys({Qt::CTRL | Qt::Key_0}), {},
               [](QWidget*, const std::shared_ptr<AppController>& c) { setBibleTextScale(*c, 1.0); }, false, 120});
  actions.add({QStringLiteral("action-help"), QStringLiteral("도움말"), QStringLiteral("help"),
               keys({QKeyCombination(Qt::Key_F1)}),
               [](const AppController& c) { return routeTable().has(QString::fromLatin1(kHelpRoute), c); },
               [](QWidget* context, const std::shared_ptr<AppController>&) {
                 pushRoute(context, QString::fromLatin1(kHelpRoute));
               },
               false, 130});
}

}  // namespace tarvene
