/*
 * Lays out the reading screen around one long-lived text area and keeps the bars around it in step
 * with the app's state. Notifications, width changes and some clicks lead through scheduleRebuild
 * to rebuildNow, which compares the values a frame is made from with those of the last one. If
 * they match, and no welcome page, selection or reading is on, updateInPlace refreshes the
 * existing controls. Otherwise the old frame is deleted and a new one is filled by the build
 * methods. The text area, study pane and welcome page are first moved out of the old frame, while
 * the pointers to bar controls last only until the next build.
 */
#include "reader/ui/reader_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/menu_indicator.h"
#include "core/ui/show_child.h"
#include "core/ui/theme.h"
#include "core/ui/theme_settings.h"
#include "core/versions.h"
#include "home/reader_host_links.h"
#include "modules/module_install.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/go_to_panel.h"
#include "reader/ui/parallel_settings_sheet.h"
#include "reader/ui/read_aloud_bar.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/ui/reader_layout.h"
#include "reader/ui/reader_more_menu.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/reader_text_actions.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/stickies_page.h"
#include "reader/ui/sticky_editor.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph_model.h"
#include "reader/ui/verse_selection.h"
#include "reader/ui/verse_selection_bar.h"
#include "reader/ui/version_switching.h"
#include "reader/ui/listen_dialog.h"
#include "speech/speech_controller.h"

namespace tarvene {

// Spends one step back on clearing the verse selection. True means the step is used up and the
// page must stay; with nothing selected it returns false and changes nothing.
bool readerRefusesBack(AppController& controller) {
  if (!hasVerseSelection(controller)) return false;
  clearVerseSelection(controller);
  return true;
}

namespace {

// The object name is more than a label: rebuildNow uses it to find the same button in the next
// frame and give it back the focus, so it should be unique within the frame.
QToolButton* barButton(QWidget* parent, const char* name, const QIcon& icon, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(icon);
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFixedSize(40, 40);
  return b;
}

// Until a Bible is installed.
QWidget* welcomeStandIn() {
  // Made without a parent and not kept in welcomePage_, so unlike the real welcome page it is
  // deleted with the frame that rebuildNow puts it in.
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("reader-welcome"));
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  auto* title = new QLabel(localize("성경 역본이 아직 없습니다"), page);
  setTextRole(title, TextRole::headlineSmall);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* text = new QLabel(localize("자료 관리에서 성경 역본을 받으면 여기에서 읽을 수 있습니다."), page);
  setTextRole(text, TextRole::bodyMedium);
  text->setProperty("inkRole", QStringLiteral("secondary"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  // Two parts of free height below against one above: of 300 spare pixels 100 lie over the text
  // and 200 under it.
  column->addStretch(2);
  return page;
}

// What the panes open that the reader provides.
TextActions readerScreenTextActions() {
  // The hooks capture nothing themselves; context and controller arrive with each call. They
  // therefore stay valid however often the page's frame is made anew.
  auto actions = std::make_shared<ReaderTextActions>();
  auto& hooks = *actions;
  hooks.verseActionSheet = [](QWidget* context, AppController& c, const VerseRow& row) {
    showVerseActionSheet(context, c, row);
  };
  hooks.stickyEditor = [](QWidget* context, AppController& c, const Sticky& sticky, bool isNew) {
    // A new sticky has nothing to edit yet, so only its place is passed. An existing one is passed
    // whole and brings its own book and chapter, which is why those two arguments are empty.
    if (isNew)
      openStickyEditor(context, c, std::nullopt, sticky.book, sticky.chapter, sticky.verse);
    else
      openStickyEditor(context, c, sticky, std::nullopt, std::nullopt, sticky.verse);
  };
  hooks.goToPanel = [](QWidget* context, AppController& c, std::optional<int> startBook,
                       std::function<void(int, int)> pick) {
    GoToPick onPick;
    // The panel reports a third, optional value that this hook's callers do not take, so it is
    // dropped. Without a pick callback onPick stays empty rather than wrapping an empty function,
    // which would throw when called.
    if (pick) onPick = [pick](int b, int ch, std::optional<int>) { pick(b, ch); };
    openGoToPanel(context, c, std::move(onPick), startBook);
  };
  hooks.parallelSettings = [](QWidget* context, AppController& c) { spawn(showParallelSettingsSheet(context, c)); };
  hooks.paneVersionChip = [](AppController& c, int paneIndex, QWidget* parent) -> QWidget* {
    const ReaderState& state = c.state<ReaderState>();
    // A negative index means the main pane and 0 the first parallel. An index past the end leaves
    // the version null, and the chip is made with that.
    std::shared_ptr<BibleVersion> version;
    if (paneIndex < 0)
      version = state.currentVersion;
    else if (paneIndex < static_cast<int>(state.parallels.size()))
      version = state.parallels[static_cast<size_t>(paneIndex)];
    return new PaneVersionChip(c, paneIndex, std::move(version), true, parent);
  };
  hooks.versionHeader = [](AppController& c, bool columns, QWidget* parent) -> QWidget* {
    // The chips over the parallel text change each pane's version and hold the link toggle.
    if (columns) return new VersionColumnHeader(c, parent);
    return new VersionChipBar(c, parent);
  };
  hooks.linkToggle = [](AppController& c, QWidget* parent) -> QWidget* { return new LinkToggleButton(c, parent); };
  return actions;
}

}  // namespace

ReaderPage::ReaderPage(std::shared_ptr<AppController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("reader-page"));
  // Lets the page itself hold the focus, which the arrow keys need when no bar button has it and
  // which rebuildNow falls back on.
  setFocusPolicy(Qt::StrongFocus);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  connect(controller_.get(), &AppController::changed, this, guarded([this] { scheduleRebuild(); }));
  // Built at once rather than scheduled, so the page has its content when the constructor returns.
  // Should the width differ once the page is shown, showEvent notices.
  rebuildNow();
}

// Made on first use and the same widget from then on. It starts without a parent; buildBody and
// rebuildNow place it.
ReaderTextArea* ReaderPage::textArea() {
  if (textArea_) return textArea_;
  AppController& c = *controller_;
  // The verse list answers taps, double taps, the right button and sticky
  // taps itself (through the hooks set above); handling its signals here too
  // ran each of them twice: two sheets, or a selection toggled on and off again.
  textArea_ = new ReaderTextArea(c, nullptr, readerScreenTextActions());
  Q_UNUSED(c);
  return textArea_;
}

// The pointer leads into the state's own rows, so it must not be kept past a change of them. Null
// when the verse is not in the chapter's rows.
const VerseRow* ReaderPage::rowOf(int verse) const {
  for (const auto& row : controller_->state<ReaderState>().rows)
    if (row.verse == verse) return &row;
  return nullptr;
}

ReaderPage::~ReaderPage() {
  // A widget inside the page is deleted by Qt's parent chain; only one that has no parent at this
  // moment would be left over.
  if (textArea_ && !textArea_->parent()) delete textArea_.data();
  if (studyPane_ && !studyPane_->parent()) delete studyPane_.data();
}

void ReaderPage::scheduleRebuild() { rebuild_.schedule(); }

void ReaderPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The layout follows the window's width.
  if (window() != watchedWindow_) {
    // The page can come up in a different window than before. The filter has to move along, or
    // resizes of the old window would still reach this page.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
  }
  // Compared with the width of the last build, so showing the page again at the same size costs
  // nothing.
  if (readerWidth(this) != builtWidth_) scheduleRebuild();
}

void ReaderPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The page area changes without the window: the rail appears after the
  // first install, or turns compact or full.
  if (readerWidth(this) != builtWidth_) scheduleRebuild();
}

// Installed on two kinds of objects: the window, for its resizes, and the bar buttons, for their
// keys. Key presses of the window are left alone, and returning true keeps a button from seeing a
// key that has scrolled the text.
bool ReaderPage::eventFilter(QObject* watched, QEvent* event) {
  // The bar buttons would take ↑/↓ to move the focus; in the reader they scroll
  // the text wherever the focus is (←/→ still move along the bar).
  if (event->type() == QEvent::KeyPress && watched != watchedWindow_ && scrollTextByKey(static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == watchedWindow_ && event->type() == QEvent::Resize && readerWidth(this) != builtWidth_)
    scheduleRebuild();
  return QWidget::eventFilter(watched, event);
}

// Returns true when the step back only cleared a selection and false when the page was asked to
// close. Escape, the back key and the mouse's back button all come here, so they behave alike.
bool ReaderPage::handleBack() {
  if (readerRefusesBack(*controller_)) return true;
  closePage(this);
  return false;
}

void ReaderPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    handleBack();
    // Accepted in both cases, so that a parent widget does not act on the same key a second time.
    event->accept();
    return;
  }
  if (scrollTextByKey(event)) return;
  QWidget::keyPressEvent(event);
}

// Returns true only if the text was scrolled; on false the event is untouched and the caller must
// pass it on.
bool ReaderPage::scrollTextByKey(QKeyEvent* event) {
  // Number pad arrows carry KeypadModifier, so it is let through. Combinations with Shift, Ctrl or
  // Alt are not treated as scrolling.
  if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) return false;
  std::optional<QAbstractSlider::SliderAction> step;
  switch (event->key()) {
    case Qt::Key_Down: step = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_Up: step = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_PageDown: step = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_PageUp: step = QAbstractSlider::SliderPageStepSub; break;
    default: return false;
  }
  VerseList* list = textArea_ ? textArea_->currentList() : nullptr;
  // There may be a text area with nothing to scroll: no list yet, or a hidden one, as while it
  // waits behind the welcome page.
  if (!list || !list->view() || !list->view()->isVisible()) return false;
  // Goes through the scroll bar's own step actions, so its step sizes and limits apply.
  list->view()->verticalScrollBar()->triggerAction(*step);
  event->accept();
  return true;
}

void ReaderPage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    handleBack();
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// Collects what the bars and the body are built from. A value that the build methods read has to
// appear here or be refreshed in updateInPlace; otherwise a change of it leaves the old frame
// standing.
ReaderFrameShape ReaderPage::frameShape(int width) {
  AppController& c = *controller_;
  const auto& state = c.state<ReaderState>();
  const auto& theme = currentTheme();
  ReaderFrameShape shape;
  shape.welcome = !state.coreModule || !state.currentVersion;
  shape.width = width;
  shape.dark = theme.isDark();
  // Icons are drawn in these colours when a button is made, so a change of theme colours needs new
  // buttons even if light and dark stay the same.
  shape.ink = theme.ink().rgba();
  shape.primary = theme.scheme.primary.rgba();
  // Labels and tooltips are translated once, at build time, so a new interface language needs a
  // new frame.
  shape.lang = uiLang();
  // The remaining fields need a version to read from, and the welcome page does not use them, so
  // they keep their defaults.
  if (shape.welcome) return shape;
  shape.selecting = hasVerseSelection(c);
  shape.reading = speechController(c).current.has_value();
  shape.actions = readerAppBarActions(readerBarInputs(c, width));
  // The kind matters only while the toggle is in the bar: it decides the toggle's glyph and
  // tooltip, and the glyph is set only at build time.
  if (std::find(shape.actions.begin(), shape.actions.end(), ReaderAction::ruby) != shape.actions.end())
    shape.ruby = state.currentVersion->rubyKind;
  shape.studyPane = studyPaneShownAt(width, showGuideSetting(c));
  shape.updateBadge = readerUpdateBadge(c);
  return shape;
}

// Refreshes what can change while the frame's shape stays the same, such as the chapter in the
// title. A control the current bar does not have is null, hence the test before each.
void ReaderPage::updateInPlace() {
  AppController& c = *controller_;
  const auto& state = c.state<ReaderState>();
  // builtWidth_ is already the current width here, because rebuildNow stores it before calling
  // this.
  if (title_) title_->setText(readerTitleText(currentBookInfo(c), state.chapter, builtWidth_));
  if (ruby_ && state.currentVersion && state.currentVersion->rubyKind) {
    const bool on = showRubySetting(c);
    ruby_->setChecked(on);
    ruby_->setToolTip(rubyToggleTooltip(*state.currentVersion->rubyKind, on));
  }
  // Also undoes the flip that a click on the checkable button makes by itself when the parallels
  // did not change.
  if (parallel_) parallel_->setChecked(!state.parallels.empty());
  if (listen_) listen_->setChecked(false);  // not reading: a reading makes the frame anew
  if (versionSwitcher_) versionSwitcher_->rebuild();
  if (previous_) previous_->setEnabled(hasPreviousChapter(c));
  if (next_) next_->setEnabled(hasNextChapter(c));
}

void ReaderPage::rebuildNow() {
  // This run covers a rebuild that is still waiting, so the waiting one is dropped.
  rebuild_.cancel();
  AppController& c = *controller_;
  if (const auto& prompt = readerHostLinks().scheduleUpdatePrompt) prompt(this, c);
  // Counted before the early return below, so the badges are fresh for the next opening of the
  // menu even when the bars are kept.
  menuBadges_.updatableModules = updatableModuleCount(c);
  menuBadges_.appUpdate = appUpdateStatus(c) != AppUpdateStatus::upToDate;
  const int width = readerWidth(this);
  // Stored before the shapes are compared: updateInPlace reads it, and the show and resize
  // handlers measure against it to decide whether another rebuild is due.
  builtWidth_ = width;
  // Making the bars anew costs milliseconds on every notification; only a
  // change of what they are made of does. The selection bar and the
  // read-aloud bar show live state of their own and are made anew.
  ReaderFrameShape shape = frameShape(width);
  if (content_ && builtShape_ == shape && !shape.welcome && !shape.selecting && !shape.reading) {
    updateInPlace();
    return;
  }
  // Remembered as the measure for the next notification.
  builtShape_ = std::move(shape);
  ++frameBuilds_;
  // These controls die with the old frame. Cleared first, a control that the new frame lacks, such
  // as the title while the selection bar is up, reads as null instead of dangling.
  title_ = nullptr;
  ruby_ = nullptr;
  parallel_ = nullptr;
  listen_ = nullptr;
  versionSwitcher_ = nullptr;
  previous_ = nullptr;
  next_ = nullptr;
  // A bar control with the keyboard focus goes with the old frame: its
  // namesake in the new one takes the focus, so Tab and Space go on from there.
  QString focusedName;
  if (QWidget* focused = QApplication::focusWidget(); focused && content_ && content_->isAncestorOf(focused) &&
                                                      !(textArea_ && textArea_->isAncestorOf(focused)) &&
                                                      !(studyPane_ && studyPane_->isAncestorOf(focused)))
    focusedName = focused->objectName();
  // Runs on every way out, the welcome page's early return included. Scope guards run in reverse
  // order, so the one declared further down shows the new frame before this one looks for a
  // visible control. If the namesake is gone, for example because a narrower bar dropped it, the
  // page takes the focus and the arrow keys still scroll.
  const auto refocus = qScopeGuard([this, &focusedName] {
    if (focusedName.isEmpty() || !content_) return;
    if (auto* again = content_->findChild<QWidget*>(focusedName); again && again->isVisibleTo(this))
      again->setFocus(Qt::OtherFocusReason);
    else
      setFocus(Qt::OtherFocusReason);
  });
  if (content_) {
    // The text area outlives the frame around it (its scroll position too).
    // They wait on this page, never as windows of their own.
    if (textArea_) textArea_->setParent(this);
    if (studyPane_) studyPane_->setParent(this);
    // So does the welcome page, which keeps a running download's state.
    if (welcomePage_) welcomePage_->setParent(this);
    delete content_.data();  // rebuilds run from the event loop, never inside a child's slot
  }
  // The new frame is shown and laid out before the event loop paints again:
  // a layout shows an added child only on a later turn, and a frame painted in
  // between would show the empty page.
  const auto showNow = qScopeGuard([this] {
    showChild(content_);
    if (isVisible()) column_->activate();
  });
  // Becomes content_ before anything is put in it, so both guards above act on the new frame.
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column_->addWidget(content_);

  const auto& state = c.state<ReaderState>();
  welcome_ = !state.coreModule || !state.currentVersion;
  if (welcome_) {
    // The old bars were deleted with their frame, and the welcome page has none.
    appBar_ = nullptr;
    bottomBar_ = nullptr;
    if (!welcomePage_) welcomePage_ = routeTable().make(QStringLiteral("home/welcome"), controller_);
    body_ = welcomePage_ ? welcomePage_.data() : welcomeStandIn();
    body_->setParent(content_);
    column->addWidget(body_);
    // Taking a new parent hides a widget, so one carried over from the last frame must be shown
    // explicitly.
    showChild(body_);
    return;
  }
  // From here on a version can be read, so the page parked above is no longer needed. Should the
  // state come back, a new one is made.
  if (welcomePage_) welcomePage_->deleteLater();
  // During a selection its bar takes the app bar's place. buildAppBar does not run then, and the
  // title and toggle pointers stay null.
  appBar_ = hasVerseSelection(c) ? static_cast<QWidget*>(new VerseSelectionBar(c, this, content_)) : buildAppBar();
  appBar_->setParent(content_);
  column->addWidget(appBar_);
  auto* line = new QFrame(content_);
  line->setFrameShape(QFrame::HLine);
  line->setProperty("role", QStringLiteral("divider"));
  line->setFixedHeight(1);
  column->addWidget(line);
  body_ = buildBody(width);
  body_->setParent(content_);
  // The stretch of 1 gives the body all the height that the bars and the line leave.
  column->addWidget(body_, 1);
  bottomBar_ = buildBottomBar(width);
  bottomBar_->setParent(content_);
  column->addWidget(bottomBar_);
  // Comes after both bars are built, since only buttons that exist now get the filter. New frames
  // bring new buttons, so this is repeated in each build.
  for (QWidget* bar : {appBar_, bottomBar_})
    for (auto* button : bar->findChildren<QAbstractButton*>()) button->installEventFilter(this);
}

// Shared by both bars: the app bar uses it when its action list has the toggle, the bottom bar in
// narrow windows.
QWidget* ReaderPage::darkWhiteButton(QWidget* parent) {
  AppController& c = *controller_;
  const bool dark = currentTheme().isDark();
  // The icon shows what a click leads to, a sun while it is dark.
  auto* b = barButton(parent, "dark-white", readerIcon(dark ? ReaderIcon::sun : ReaderIcon::moon, currentTheme().ink()),
                      darkWhiteTooltip(dark));
  // The brightness is captured as it was at build time. That holds because it is part of the
  // frame's shape, so a change makes a new button.
  connect(b, &QToolButton::clicked, this,
          guarded([&c, dark] { toggleDarkWhite(c, dark ? Brightness::dark : Brightness::light); }));
  return b;
}

// Returns a bar without a parent, which rebuildNow then places. On the way it fills the control
// pointers that updateInPlace uses later.
QWidget* ReaderPage::buildAppBar() {
  AppController& c = *controller_;
  const auto& theme = currentTheme();
  const auto& state = c.state<ReaderState>();
  const int width = readerWidth(this);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("reader-app-bar"));
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 4, 8, 4);
  row->setSpacing(2);

  auto* title = new QToolButton(bar);
  title_ = title;
  title->setObjectName(QStringLiteral("reader-title"));
  title->setText(readerTitleText(currentBookInfo(c), state.chapter, width));
  title->setIcon(readerIcon(ReaderIcon::chevronDown, theme.ink(), 16));
  title->setIconSize(QSize(16, 16));
  title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  title->setLayoutDirection(Qt::RightToLeft);  // the chevron after the text
  title->setAutoRaise(true);
  title->setFont(theme.text.titleLarge.font());
  title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);  // shrinks, never stretches
  // A long book name can give way down to 48 px, so the action buttons keep their fixed 40 px in a
  // narrow window.
  title->setMinimumWidth(48);
  connect(title, &QToolButton::clicked, this, guarded([this] { openGoToPanel(this, *controller_); }));
  row->addWidget(title);
  row->addStretch(1);

  const bool reading = speechController(c).current.has_value();
  // The same call as in frameShape, with the same width, so the buttons made here match the shape
  // that was remembered.
  for (ReaderAction action : readerAppBarActions(readerBarInputs(c, width))) {
    // Stays null for the version switcher and the light/dark toggle, which add their own widgets
    // and continue; the other cases share the addWidget after the switch.
    QToolButton* b = nullptr;
    switch (action) {
      case ReaderAction::version: {
        auto* switcher = new VersionSwitcher(c, bar);
        versionSwitcher_ = switcher;
        switcher->setMinimumHeight(36);
        row->addWidget(switcher);
        continue;
      }
      case ReaderAction::darkWhite: row->addWidget(darkWhiteButton(bar)); continue;
      case ReaderAction::ruby: {
        // Dereferenced without a test, so the list may hold the ruby action only when the current
        // version has a kind of readings.
        const RubyKind kind = *state.currentVersion->rubyKind;
        const bool on = showRubySetting(c);
        // No icon: a glyph that depends on the kind of readings is set as text instead.
        b = barButton(bar, "ruby-toggle", QIcon(), rubyToggleTooltip(kind, on));
        ruby_ = b;
        b->setText(rubyToggleGlyph(kind));
        QFont f = b->font();
        f.setPointSize(20);
        b->setFont(f);
        b->setCheckable(true);
        b->setChecked(on);
        connect(b, &QToolButton::clicked, this, guarded([&c] { toggleShowRuby(c); }));
        break;
      }
      case ReaderAction::bookView:
        b = barButton(bar, "book-view", readerIcon(ReaderIcon::book, theme.ink()),
                      localize("책 모양으로 보기 (2단·책장 넘기기·손글씨)"));
        connect(b, &QToolButton::clicked, this,
                guarded([this] { openRoute(this, *controller_, QStringLiteral("reader/book-page")); }));
        break;
      case ReaderAction::parallel:
        b = barButton(bar, "parallel", readerIcon(ReaderIcon::panes, theme.ink()), localize("나란히 보기 (대역 성경)"));
        parallel_ = b;
        b->setCheckable(true);
        b->setChecked(!state.parallels.empty());
        connect(b, &QToolButton::clicked, this, guarded([this] {
                  spawn(showParallelSettingsSheet(this, *controller_));
                  scheduleRebuild();  // the checked look follows the parallels, not the click
                }));
        break;
      case ReaderAction::listen:
        b = barButton(bar, "listen", readerIcon(reading ? ReaderIcon::stopCircle : ReaderIcon::headphones, theme.ink()),
                      reading ? localize("읽기 멈추기") : localize("소리 내어 읽기"));
        listen_ = b;
        b->setCheckable(true);
        b->setChecked(reading);
        // Stops a running reading, else asks what to read in the listen dialog.
        connect(b, &QToolButton::clicked, this, guarded([this] {
                  // A click flips a checkable button at once, whether or not a reading starts. The
                  // rebuild requested after it sets the look by the real state again.
                  spawn(openListenDialog(this, controller_));
                  scheduleRebuild();
                }));
        break;
      case ReaderAction::openGuide:
        b = barButton(bar, "open-guide", readerIcon(ReaderIcon::compass, theme.ink()), localize("본문 안내 열기"));
        // The setter notifies, and the rebuild that follows decides by the new setting whether the
        // study pane is shown.
        connect(b, &QToolButton::clicked, this, guarded([&c] { setShowGuide(c, true); }));
        break;
      case ReaderAction::commentary:
        b = barButton(bar, "commentary", readerIcon(ReaderIcon::commentary, theme.ink()), localize("주석"));
        connect(b, &QToolButton::clicked, this,
                guarded([this] { openRoute(this, *controller_, QStringLiteral("commentary/pane")); }));
        break;
      case ReaderAction::search:
        b = barButton(bar, "search", readerIcon(ReaderIcon::search, theme.ink()), localize("검색·바로 가기"));
        connect(b, &QToolButton::clicked, this,
                guarded([this] { openRoute(this, *controller_, QStringLiteral("search/page")); }));
        break;
      case ReaderAction::more: {
        b = barButton(bar, "more", readerIcon(ReaderIcon::moreDots, theme.ink()), localize("더 보기"));
        if (readerUpdateBadge(c)) {
          auto* dot = new QWidget(b);
          dot->setObjectName(QStringLiteral("more-badge"));
          // An 8 px dot from x = 26 to 34 in the 40 px button, over the upper right of the centred
          // icon, which spans 9 to 31.
          dot->setGeometry(26, 8, 8, 8);
          dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(theme.scheme.error.name()));
        }
        // The menu opens on the press, with no clicked handler, so the matching release can land
        // on a menu row.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setStyleSheet(noMenuIndicatorStyle());
        auto* menu = new QMenu(b);
        menu->setObjectName(QStringLiteral("reader-more-menu"));
        // Made anew at each opening, with the badges of the last notification.
        connect(menu, &QMenu::aboutToShow, this,
                guarded([this, menu] { populateReaderMoreMenu(menu, this, controller_, menuBadges_); }));
        b->setMenu(menu);
        break;
      }
    }
    if (b) row->addWidget(b);
  }
  return bar;
}

QWidget* ReaderPage::buildBody(int width) {
  AppController& c = *controller_;
  // The same test as in frameShape, so turning the guide on or off changes the shape and leads
  // here.
  const bool pane = studyPaneShownAt(width, showGuideSetting(c));
  // Made when the side column first appears and then carried from frame to frame while it stays.
  if (pane && !studyPane_) studyPane_ = routeTable().make(QStringLiteral("study/side-pane"), controller_);
  // Also taken when the route gives no pane: the text then fills the whole width without a
  // divider.
  if (!pane || !studyPane_) {
    // The side column is gone: so is its pane with the module handle it holds.
    delete studyPane_.data();
    return textArea();
  }
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(textArea(), 1);
  auto* divider = new QFrame(body);
  divider->setFrameShape(QFrame::VLine);
  divider->setProperty("role", QStringLiteral("divider"));
  divider->setFixedWidth(1);
  row->addWidget(divider);
  QWidget* study = studyPane_;
  study->setParent(body);
  // A fixed 400 px; all further width goes to the text. At 1200 px the text gets 1200 - 400 - 1 =
  // 799, the 1 being the divider.
  study->setFixedWidth(kReaderStudyPaneWidth);
  row->addWidget(study);
  showChild(study);  // reparented from the last build, which hid it
  return body;
}

QWidget* ReaderPage::buildBottomBar(int width) {
  AppController& c = *controller_;
  // While something is read aloud its bar replaces the chapter buttons, and previous_ and next_
  // stay null. The height is the same 52 px, so the text does not jump when a reading starts or
  // stops.
  if (speechController(c).current) {
    auto* bar = new ReadAloudBar(c);
    bar->setFixedHeight(kReaderBottomBarHeight);
    return bar;
  }
  const auto& theme = currentTheme();
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("reader-bottom-bar"));
  bar->setFixedHeight(kReaderBottomBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 8, 0);
  auto* previous = new QPushButton(localize("이전 장"), bar);
  previous_ = previous;
  previous->setObjectName(QStringLiteral("previous-chapter"));
  previous->setIcon(readerIcon(ReaderIcon::chevronLeft, theme.scheme.primary, 18));
  setButtonStyle(previous, "text");
  // Only the value at build time; updateInPlace sets it again after each notification that keeps
  // the frame.
  previous->setEnabled(hasPreviousChapter(c));
  previous->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Lets the button shrink below its natural size, so that long labels do not force a minimum
  // width on a narrow window.
  previous->setMinimumWidth(0);
  connect(previous, &QPushButton::clicked, this, guarded([&c] { goToPreviousChapter(c); }));
  row->addWidget(previous);
  row->addStretch(1);
  // At 599 px the toggle is here, from 600 px on it is not. The stretches on both sides keep it
  // between the chapter buttons.
  if (width < kReaderAppBarActionsWidth) row->addWidget(darkWhiteButton(bar));
  row->addStretch(1);
  auto* next = new QPushButton(localize("다음 장"), bar);
  next_ = next;
  next->setObjectName(QStringLiteral("next-chapter"));
  next->setIcon(readerIcon(ReaderIcon::chevronRight, theme.scheme.primary, 18));
  next->setLayoutDirection(Qt::RightToLeft);  // the chevron after the label
  setButtonStyle(next, "text");
  next->setEnabled(hasNextChapter(c));
  next->setMinimumWidth(0);
  // Captures the controller by reference, which holds because the page owns a share of it and the
  // connection ends with the page.
  connect(next, &QPushButton::clicked, this, guarded([&c] { goToNextChapter(c); }));
  row->addWidget(next);
  return bar;
}

}  // namespace tarvene
