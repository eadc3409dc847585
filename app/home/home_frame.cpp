#include "home/home_frame.h"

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
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/theme.h"
#include "home/section_navigation.h"

namespace tarvene {

namespace {

QPointer<HomeFrame>& currentFrame() {
  static QPointer<HomeFrame> frame;
  return frame;
}

HomeFrame* frameOf(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<HomeFrame*>(const_cast<QWidget*>(w))) return frame;
  }
  return HomeFrame::instance();
}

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
  return {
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
}

void setSection(AppController& controller, Section section) {
  if (controller.section == section) return;
  controller.section = section;
  controller.notifyListeners();
}

QWidget* placeholderPage(const QString& title) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("placeholder-page"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch(1);
  auto* heading = new QLabel(title, page);
  heading->setObjectName(QStringLiteral("placeholder-title"));
  setTextRole(heading, TextRole::headlineSmall);
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  auto* text = new QLabel(localize("이 화면은 아직 준비 중입니다."), page);
  setTextRole(text, TextRole::bodyMedium);
  text->setProperty("inkRole", QStringLiteral("secondary"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addStretch(1);
  return page;
}

QWidget* sectionPage(std::shared_ptr<AppController> controller, Section section) {
  const auto& factories = sectionPageFactories();
  if (auto it = factories.find(section); it != factories.end() && it->second) {
    if (QWidget* page = it->second(controller)) return page;
  }
  return placeholderPage(localize(sectionLabelSource(section)));
}

QWidget* pageWithBackBar(QWidget* body) {
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 8, 8, 0);
  auto* back = new QToolButton(page);
  back->setObjectName(QStringLiteral("page-back"));
  back->setText(QStringLiteral("‹"));
  back->setToolTip(localize("뒤로"));
  back->setAutoRaise(true);
  QObject::connect(back, &QToolButton::clicked, page, guarded([page] { popPage(page); }));
  bar->addWidget(back);
  bar->addStretch(1);
  column->addLayout(bar);
  body->setParent(page);
  column->addWidget(body, 1);
  return page;
}

QWidget* placeholderDestination(const QString& title) {
  QWidget* page = pageWithBackBar(placeholderPage(title));
  page->setObjectName(QStringLiteral("placeholder-destination"));
  return page;
}

namespace {

const char* destinationTitleSource(HomeDestination d) {
  switch (d) {
    case HomeDestination::help: return "도움말·단축키";
    case HomeDestination::settings: return "설정";
    case HomeDestination::newNote: return "새 노트";
    case HomeDestination::bookPage: return "책 보기";
    case HomeDestination::atlas: return "인물·지명·연표·지도";
    case HomeDestination::topicalIndex: return "주제 성구 사전";
    case HomeDestination::commentary: return "주석";
    case HomeDestination::bookmarks: return "책갈피·메모";
    case HomeDestination::dictionary: return "사전";
    case HomeDestination::originalLexicon: return "원어 사전";
    case HomeDestination::grammarSearch: return "원어 문법 검색";
    case HomeDestination::search: return "검색";
    case HomeDestination::studyPane: return "본문 안내";
  }
  return "";
}

}  // namespace

QWidget* pushPage(QWidget* context, QWidget* view) {
  HomeFrame* frame = frameOf(context);
  if (!frame) {
    delete view;
    return nullptr;
  }
  return frame->push(view);
}

QWidget* pushDestination(QWidget* context, HomeDestination destination, const QString& argument) {
  HomeFrame* frame = frameOf(context);
  if (!frame) return nullptr;
  QWidget* view = nullptr;
  const auto& factories = destinationFactories();
  if (auto it = factories.find(destination); it != factories.end() && it->second)
    view = it->second(frame->sharedController(), argument);
  if (!view) view = placeholderDestination(localize(destinationTitleSource(destination)));
  return frame->push(view);
}

bool popPage(QWidget* context) {
  HomeFrame* frame = frameOf(context);
  return frame && frame->pop();
}

int mediaWidth(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<HomeFrame*>(const_cast<QWidget*>(w))) {
      // Pushed pages fill the frame; section pages see the area beside the rail.
      if (frame->pageArea() && frame->pageArea()->isAncestorOf(context)) return frame->pageArea()->width();
      return frame->width();
    }
  }
  return context ? context->window()->width() : 0;
}

bool isWideLayout(const QWidget* context) { return mediaWidth(context) >= kWideLayoutWidth; }

QCoro::Task<> showGoToPanel(QWidget* context, AppController& controller, std::function<void(PlaceRef)> pick) {
  QPointer<QWidget> anchor(context);
  auto shared = HomeFrame::instance() ? HomeFrame::instance()->sharedController() : nullptr;
  QWidget* panel = nullptr;
  if (homeFrameHooks().goToPanel && shared) panel = homeFrameHooks().goToPanel(shared, std::move(pick));
  if (!panel) panel = placeholderPage(localize("구절로 가기"));
  (void)controller;
  if (mediaWidth(context) >= kDialogLayoutWidth) {
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("go-to-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(dialog);
    box->setContentsMargins(0, 0, 0, 0);
    panel->setParent(dialog);
    box->addWidget(panel);
    dialog->resize(680, 640);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    co_return;
  }
  BottomSheetOptions options;
  options.maxHeightFraction = 0.9;
  options.maxWidth = 10000;
  if (anchor) panel->setMinimumHeight(static_cast<int>(anchor->window()->height() * 0.9) - 24);
  QPointer<BottomSheet> sheet = BottomSheet::open(anchor, panel, options);
  co_await BottomSheet::waitClosed(sheet);
}

double bibleTextScale(AppController& controller) { return controller.settings().real(kFontScale, 1.0); }

void setBibleTextScale(AppController& controller, double scale) {
  controller.settings().setDouble(kFontScale, scale);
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

ShortcutScope::ShortcutScope(QWidget* frame, std::vector<KeyBinding> bindings)
    : QObject(frame), frame_(frame), bindings_(std::move(bindings)) {
  qApp->installEventFilter(this);
}

ShortcutScope::~ShortcutScope() { qApp->removeEventFilter(this); }

bool ShortcutScope::active(bool overPages) const {
  if (!frame_ || !frame_->isVisible()) return false;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  auto* frame = qobject_cast<HomeFrame*>(frame_.data());
  if (!overPages && frame && frame->pushedCount() > 0) return false;
  for (auto* sheet : frame_->window()->findChildren<BottomSheet*>()) {
    if (sheet->isVisible()) return false;
  }
  return true;
}

bool ShortcutScope::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !frame_ || widget->window() != frame_->window()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->isAutoRepeat()) return false;
  const auto mods = key->modifiers();
  const bool control = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::MetaModifier);
  const bool shift = mods.testFlag(Qt::ShiftModifier);
  const bool alt = mods.testFlag(Qt::AltModifier);
  const bool keypad = mods.testFlag(Qt::KeypadModifier);
  for (const KeyBinding& b : bindings_) {
    if (b.key != key->key() || b.keypad != keypad) continue;
    if (b.control != control || b.shift != shift || b.alt != alt) continue;
    if (!active(b.overPages)) continue;
    runGuarded([&] { b.action(); });
    return true;
  }
  return false;
}

// ---- HomeFrame ----

HomeFrame::HomeFrame(std::shared_ptr<AppController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("home-frame"));
  currentFrame() = this;
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->setStackingMode(QStackedLayout::StackOne);
  shell_ = new QWidget(this);
  shell_->setObjectName(QStringLiteral("home-shell"));
  stack_->addWidget(shell_);
  connect(controller_.get(), &AppController::changed, this, [this] { scheduleRebuild(); });
  rebuildNow();
}

HomeFrame::~HomeFrame() = default;

HomeFrame* HomeFrame::instance() { return currentFrame(); }

SectionRail* HomeFrame::rail() const { return static_cast<SectionRail*>(rail_.data()); }

SectionBottomBar* HomeFrame::bottomBar() const { return static_cast<SectionBottomBar*>(bar_.data()); }

int HomeFrame::pushedCount() const { return stack_->count() - 1; }

QWidget* HomeFrame::topPage() const { return stack_->widget(stack_->count() - 1); }

QWidget* HomeFrame::push(QWidget* view) {
  view->setParent(this);
  stack_->addWidget(view);
  stack_->setCurrentWidget(view);
  view->setFocus();
  return view;
}

bool HomeFrame::pop() {
  if (pushedCount() == 0) return false;
  QWidget* top = topPage();
  stack_->removeWidget(top);
  top->hide();
  top->deleteLater();
  stack_->setCurrentIndex(stack_->count() - 1);
  return true;
}

void HomeFrame::scheduleRebuild() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, guarded([this] {
    if (pending_) rebuildNow();
  }));
}

void HomeFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = window()->width();
  const int kind = w >= kWideLayoutWidth ? 2 : (w >= kRailLayoutWidth ? 1 : 0);
  if (kind != layoutKind_ && !readerOnly_) scheduleRebuild();
}

void HomeFrame::rebuildNow() {
  pending_ = false;
  AppController& c = *controller_;
  const auto& link = homeReaderLink();
  const bool readerOnly = link.hasBible ? !link.hasBible(c) : false;
  if (readerOnly_ && !readerOnly && page_) {
    // The first Bible just arrived (from the welcome page or a page it opened):
    // show it, not the page that fetched it.
    while (pop()) {
    }
    c.section = Section::bible;
  }
  const Section section = readerOnly ? Section::bible : c.section;

  // A changed section (or the reader-only state) always builds its page afresh.
  const bool newPage = !page_ || pageSection_ != section || readerOnly != readerOnly_;
  readerOnly_ = readerOnly;
  if (!readerOnly && homeFrameHooks().scheduleUpdatePrompt) homeFrameHooks().scheduleUpdatePrompt(this, c);

  const int w = window()->width();
  const int kind = readerOnly ? -2 : (w >= kWideLayoutWidth ? 2 : (w >= kRailLayoutWidth ? 1 : 0));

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
  if (newPage && page_) page_->deleteLater();

  pageArea_ = new QWidget(shell_);
  pageArea_->setObjectName(QStringLiteral("home-page-area"));
  auto* areaLayout = new QVBoxLayout(pageArea_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  page_ = keptPage ? keptPage.data() : sectionPage(controller_, section);
  page_->setProperty("homeSection", static_cast<int>(section));
  areaLayout->addWidget(page_);
  page_->show();
  pageSection_ = section;

  const int updatable = homeFrameHooks().updatableCount ? homeFrameHooks().updatableCount(c) : 0;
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
    connect(rail, &SectionRail::sectionSelected, this, [this](Section s) { setSection(*controller_, s); });
    connect(rail, &SectionRail::helpRequested, this,
            guarded([this] { pushDestination(this, HomeDestination::help); }));
    connect(rail, &SectionRail::settingsRequested, this,
            guarded([this] { pushDestination(this, HomeDestination::settings); }));
    row->addWidget(rail);
    row->addWidget(pageArea_, 1);
  } else {
    auto* column = new QVBoxLayout(shell_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageArea_, 1);
    auto* bar = new SectionBottomBar(bottomBarItems(c.section, updatable), bottomBarSelection(c.section), shell_);
    bar_ = bar;
    connect(bar, &SectionBottomBar::tapped, this, [this](int position) {
      if (position == 4) return openMenuSheet();
      static constexpr Section sections[] = {Section::home, Section::bible, Section::search, Section::notes};
      setSection(*controller_, sections[position]);
    });
    column->addWidget(bar);
  }
  layoutKind_ = kind;

  const bool wantShortcuts = !readerOnly;
  if (wantShortcuts && !shortcuts_) shortcuts_ = new ShortcutScope(this, bindings());
  if (!wantShortcuts && shortcuts_) {
    delete shortcuts_;
    shortcuts_ = nullptr;
  }
}

void HomeFrame::openMenuSheet() {
  SectionMenuSheet::open(this, *controller_);
}

std::vector<KeyBinding> HomeFrame::bindings() {
  AppController& c = *controller_;
  const auto& link = homeReaderLink();
  auto position = [&c, &link] { return link.position ? link.position(c) : std::pair{1, 1}; };
  return {
      {Qt::Key_F, false, true, false, false, [&c] { setSection(c, Section::search); }},
      {Qt::Key_G, false, true, false, false,
       [this, &c] {
         setSection(c, Section::bible);
         spawn(showGoToPanel(this, c));
       }},
      {Qt::Key_N, false, true, false, false, [this] { pushDestination(this, HomeDestination::newNote); }, true},
      {Qt::Key_Left, false, false, false, true,
       [&c, &link, position] {
         const auto [book, chapter] = position();
         if ((book > 1 || chapter > 1) && link.goToPreviousChapter) link.goToPreviousChapter(c);
       }},
      {Qt::Key_Right, false, false, false, true,
       [&c, &link] {
         if (link.hasNextChapter && link.hasNextChapter(c) && link.goToNextChapter) link.goToNextChapter(c);
       }},
      {Qt::Key_B, false, true, false, false, [this] { pushDestination(this, HomeDestination::bookPage); }},
      {Qt::Key_R, false, true, false, false,
       [this, &c] {
         if (homeFrameHooks().toggleListening) homeFrameHooks().toggleListening(this, c);
       }},
      {Qt::Key_M, false, true, false, false, [this] { pushDestination(this, HomeDestination::atlas); }},
      {Qt::Key_T, false, true, true, false, [this] { pushDestination(this, HomeDestination::topicalIndex); }},
      {Qt::Key_Equal, false, true, false, false, [&c] { stepBibleTextScale(c, +1); }},
      {Qt::Key_Plus, true, true, false, false, [&c] { stepBibleTextScale(c, +1); }},
      {Qt::Key_Minus, false, true, false, false, [&c] { stepBibleTextScale(c, -1); }},
      {Qt::Key_Minus, true, true, false, false, [&c] { stepBibleTextScale(c, -1); }},
      {Qt::Key_F1, false, false, false, false, [this] { pushDestination(this, HomeDestination::help); }},
  };
}

}  // namespace tarvene
