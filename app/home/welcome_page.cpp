/*
 * Builds the first-run page from the controller's current state and builds it anew when the
 * controller or the theme reports a change. packButtonState judges each Bible pair, build turns
 * the answers into buttons and reasons, and a click starts installBilingualPack. That coroutine
 * and the page share busyText_: while it holds a text the page shows the busy row and keeps its
 * download buttons disabled. Changes normally go through scheduleRebuild, and rebuildNow does the
 * swap under outer_.
 */
#include "home/welcome_page.h"

#include "home/settings_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "home/home_icons.h"
#include "home/ui_language_picker.h"
#include "modules/actions/module_actions.h"
#include "modules/manager/catalogue_list.h"
#include "modules/module_errors.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

// Widest the content column may get, in pixels; a wider window only gains empty space on both
// sides.
constexpr int kColumnWidth = 520;

// Two panes side by side: the pair buttons' icon.
QIcon splitViewIcon(const QColor& color) { return themedIcon(IconKind::splitView, color); }

QString packName(const BilingualPack& pack, const QString& language) { return localizedName(pack, language); }

// Returns a copy of the pack. Without a module manager the answer is the same as for an unknown
// id, so callers have a single "no pack" case to handle.
std::optional<BilingualPack> findPack(AppController& controller, const QString& id) {
  if (!controller.moduleManager) return std::nullopt;
  for (const BilingualPack& pack : bilingualPacks(*controller.moduleManager))
    if (pack.id == id) return pack;
  return std::nullopt;
}

}  // namespace

// Works through the cases in order and returns at the first that applies: no such pack, Bibles
// missing while the catalogue is unread, a reason the pair cannot be had, and last a pair that can
// start. The order matters because the reason is only asked for once the catalogue is there or
// nothing is missing.
PackButtonState packButtonState(AppController& controller, const QString& packId, bool busy) {
  PackButtonState s;
  const auto pack = findPack(controller, packId);
  if (!pack) {
    s.unavailable = true;
    s.reason = localize("이 자료 서버에는 이 대역 성경팩이 없습니다.");
    return s;
  }
  s.known = true;
  // The manager can be dereferenced here because findPack returns a pack only when there is one.
  const ModuleManager& manager = *controller.moduleManager;
  const QStringList missing = missingPackBibles(manager, pack->modules);
  const auto& catalogue = manager.catalogue();
  // With nothing missing, an unread catalogue does not hold the button back.
  if (!missing.isEmpty() && !catalogue) {
    // Until the list is read nobody knows whether the pair can be had; a failed
    // read shows its error above, and the button then tries again itself.
    const bool reading = controller.state<ModuleJobState>().moduleBusy;
    // An unread catalogue alone leaves the button enabled: with busy false and no module job
    // running it can be pressed, and only a running job turns it off with a reason.
    s.enabled = !busy && !reading;
    if (reading) s.reason = localize("자료 목록을 읽는 중입니다…");
    return s;
  }
  if (auto reason = packUnavailableReason(manager, pack->modules, titleLanguageOf(controller))) {
    s.unavailable = true;
    s.reason = *reason;
    return s;
  }
  // A pair that is merely busy gets no reason text, since the page's busy row already says what is
  // going on.
  s.enabled = !busy;
  return s;
}

// outer_ has to exist before rebuildNow, which puts the content into it. The first build runs at
// once, so the page is filled before it is shown, while later changes only schedule a rebuild.
// Both connections use the page as context and end with it.
WelcomePage::WelcomePage(AppController& controller, WelcomeLinks links, QWidget* parent)
    : QWidget(parent), controller_(controller), links_(std::move(links)) {
  setObjectName(QStringLiteral("welcome-page"));
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  connect(&controller_, &AppController::changed, this, [this] { scheduleRebuild(); });
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, [this] { scheduleRebuild(); });
  rebuildNow();
}

WelcomePage::~WelcomePage() = default;

// Starts the catalogue read at most once for this page. When a module job is already running it
// returns without setting the flag, so a later show can still ask.
void WelcomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The pack buttons need the catalogue to tell whether their Bibles exist.
  if (askedCatalogue_ || !controller_.moduleManager || controller_.moduleManager->catalogue()) return;
  if (controller_.state<ModuleJobState>().moduleBusy) return;
  // Set before the read starts, because show events repeat: hiding and showing the page must not
  // start a second read, even after a failed one.
  askedCatalogue_ = true;
  spawn(refreshUpdateInfo(controller_));
}

void WelcomePage::scheduleRebuild() { rebuild_.schedule(); }

void WelcomePage::rebuildNow() {
  // Drops a scheduled rebuild, as this one already covers it.
  rebuild_.cancel();
  // Keep the scroll position across rebuilds (a language switch, a finished step).
  content_ = rebuildKeepingScroll(outer_, content_.data(), [this] { return build(); });
}

// Makes one pair button and appends it to the column, whose layout gives it its parent. The key
// serves as the object name, and the text is translated here, at each build.
QPushButton* WelcomePage::packButton(const char* key, const char* text, const QString& packId,
                                     const PackButtonState& state, bool filled, QVBoxLayout* column) {
  const auto& theme = currentTheme();
  auto* button = new QPushButton(localize(text));
  button->setObjectName(QString::fromLatin1(key));
  setButtonStyle(button, filled ? "filled" : "outlined");
  button->setIcon(splitViewIcon(filled ? theme.scheme.onPrimary : theme.scheme.primary));
  button->setIconSize(QSize(20, 20));
  button->setMinimumHeight(44);
  button->setEnabled(state.enabled);
  // packId is captured by value, since the click comes long after the caller's argument is gone.
  connect(button, &QPushButton::clicked, this, guarded([this, packId] { spawn(installBilingualPack(packId)); }));
  column->addWidget(button);
  return button;
}

namespace {
// The label is made without a parent; adding it to the column's layout hands it to the body
// widget.
QLabel* reasonLabel(const QString& name, const QString& text) {
  auto* why = new QLabel(text);
  why->setObjectName(name);
  setTextRole(why, TextRole::bodySmall);
  why->setProperty("inkRole", QStringLiteral("secondary"));
  why->setAlignment(Qt::AlignCenter);
  why->setWordWrap(true);
  return why;
}
}  // namespace

// Makes a whole new widget tree from the state at this moment. Nothing in the tree updates itself
// afterwards, so a change that should be seen needs another rebuild.
QWidget* WelcomePage::build() {
  const auto& theme = currentTheme();
  auto* area = new QScrollArea(this);
  area->setObjectName(QStringLiteral("welcome-scroll"));
  area->setFrameShape(QFrame::NoFrame);
  // Lets the content follow the viewport's width, which the wrapped labels need because there is
  // no horizontal scroll bar.
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* centring = new QHBoxLayout(inner);
  centring->setContentsMargins(24, 20, 24, 20);
  auto* body = new QWidget(inner);
  body->setMaximumWidth(kColumnWidth);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  centring->addStretch(1);
  // The large stretch gives the column nearly all the width until it reaches its maximum; the rest
  // goes evenly to the two sides. With 752 pixels inside the margins the column takes 520 and
  // about 116 stay free on each side.
  centring->addWidget(body, 100);
  centring->addStretch(1);

  auto* icon = new QLabel(body);
  icon->setObjectName(QStringLiteral("welcome-icon"));
  icon->setPixmap(roundedAppIcon(96, 22));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);

  auto* name = new QLabel(localize("타르벤"), body);
  name->setObjectName(QStringLiteral("welcome-title"));
  setTextRole(name, TextRole::headlineSmall);
  name->setAlignment(Qt::AlignCenter);
  column->addWidget(name);

  auto* tagline = new QLabel(localize("말씀을 사랑하는 사람의 성경"), body);
  tagline->setObjectName(QStringLiteral("welcome-tagline"));
  setTextRole(tagline, TextRole::bodyMedium);
  tagline->setProperty("inkRole", QStringLiteral("secondary"));
  tagline->setAlignment(Qt::AlignCenter);
  tagline->setWordWrap(true);
  column->addWidget(tagline);

  column->addSpacing(4);
  column->addWidget(new UiLanguagePicker(controller_, body));
  column->addSpacing(4);

  // Holds the untranslated texts, so the table can be constant; localize runs on them at each
  // build and a language switch takes effect.
  struct Feature {
    HomeIcon icon;
    const char* title;
    const char* line;
  };
  static constexpr Feature features[] = {
      {HomeIcon::book, "성경 읽기·나란히 보기", "여러 역본과 원어를 한 화면에서"},
      {HomeIcon::compass, "본문 안내", "누른 절의 주석·관주·원어·노트를 한곳에"},
      {HomeIcon::document, "노트·포스트잇", "설교 준비와 묵상을 구절과 이어서"},
      {HomeIcon::calendar, "읽기표", "1년 1독 진도를 날마다"},
  };
  int index = 0;
  for (const Feature& f : features) {
    auto* row = new QWidget(body);
    row->setObjectName(QStringLiteral("welcome-feature-%1").arg(index++));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 2, 8, 2);
    line->setSpacing(16);
    auto* glyph = new QLabel(row);
    glyph->setPixmap(homeIconPixmap(f.icon, false, theme.scheme.primary, 30));
    glyph->setFixedSize(30, 30);
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(localize(f.title), row);
    setTextRole(title, TextRole::titleSmall);
    auto* second = new QLabel(localize(f.line), row);
    setTextRole(second, TextRole::bodyMedium);
    second->setProperty("inkRole", QStringLiteral("secondary"));
    second->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(second);
    line->addLayout(texts, 1);
    column->addWidget(row);
  }

  column->addSpacing(4);
  auto* invite = new QLabel(localize("두 역본을 나란히 보며 시작하거나, 역본을 골라 받으세요."), body);
  invite->setObjectName(QStringLiteral("welcome-invite"));
  setTextRole(invite, TextRole::bodyMedium);
  invite->setAlignment(Qt::AlignCenter);
  invite->setWordWrap(true);
  column->addWidget(invite);

  // An earlier notice stays hidden while a module job runs, so it does not look like the outcome
  // of that job. The page only reads the notice and leaves it set.
  if (controller_.pendingNotice && !controller_.state<ModuleJobState>().moduleBusy) {
    auto* error = new QLabel(*controller_.pendingNotice, body);
    error->setObjectName(QStringLiteral("welcome-error"));
    setTextRole(error, TextRole::bodySmall);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    column->addWidget(error);
  }

  if (busyText_) {
    auto* busy = new QWidget(body);
    busy->setObjectName(QStringLiteral("welcome-busy"));
    auto* line = new QHBoxLayout(busy);
    line->setContentsMargins(0, 0, 0, 0);
    line->addStretch(1);
    auto* ring = new QProgressBar(busy);
    ring->setRange(0, 0);  // no value: it only says that work goes on
    ring->setTextVisible(false);
    ring->setFixedSize(18, 18);
    line->addWidget(ring);
    auto* text = new QLabel(*busyText_, busy);
    text->setObjectName(QStringLiteral("welcome-busy-text"));
    line->addWidget(text);
    line->addStretch(1);
    column->addWidget(busy);
  }

  // Why a pair cannot start stands under its button; one reason for both stands once, under the two.
  const bool busy = busyText_.has_value();
  // Both states are needed before the first button is made, because the style of each button
  // depends on the pair of them.
  const PackButtonState first = packButtonState(controller_, QStringLiteral("ko-en"), busy);
  const PackButtonState second = packButtonState(controller_, QStringLiteral("en-ko"), busy);
  // When the server can give neither pair, choosing Bibles is the way on: it
  // becomes the page's main button and the pairs step back.
  const bool chooseLeads = first.unavailable && second.unavailable;
  const QString& firstReason = first.reason;
  const QString& secondReason = second.reason;
  packButton("start-ko-en", "한영 대역으로 시작 (한국어 + 영어)", QStringLiteral("ko-en"), first, !chooseLeads, column);
  // Remembers the place right after the first button. If that button is item 12, this is 13; the
  // second button takes 13 at first and moves to 14 when a reason is inserted between them.
  const int firstReasonAt = column->count();
  packButton("start-en-ko", "영한 대역으로 시작 (영어 + 한국어)", QStringLiteral("en-ko"), second, !chooseLeads, column);
  if (!firstReason.isEmpty() && firstReason == secondReason) {
    column->addWidget(reasonLabel(QStringLiteral("start-pairs-reason"), firstReason));
  } else {
    if (!firstReason.isEmpty())
      column->insertWidget(firstReasonAt, reasonLabel(QStringLiteral("start-ko-en-reason"), firstReason));
    if (!secondReason.isEmpty()) column->addWidget(reasonLabel(QStringLiteral("start-en-ko-reason"), secondReason));
  }

  auto* choose = new QPushButton(localize("역본 골라 받기"), body);
  choose->setObjectName(QStringLiteral("welcome-choose-bibles"));
  setButtonStyle(choose, chooseLeads ? "filled" : "text");
  choose->setDefault(chooseLeads);
  choose->setIcon(
      homeIcon(HomeIcon::downloadCircle, false, chooseLeads ? theme.scheme.onPrimary : theme.scheme.primary, 20));
  choose->setIconSize(QSize(20, 20));
  choose->setMinimumHeight(44);
  // The button needs both an idle page and a link to call; a page built without the link shows it
  // disabled.
  choose->setEnabled(!busyText_ && links_.openModuleManager);
  connect(choose, &QPushButton::clicked, this, guarded([this] {
            if (links_.openModuleManager) links_.openModuleManager(this);
          }));
  column->addWidget(choose);
  column->addStretch(1);

  area->setWidget(inner);
  return area;
}

// Downloads the pack's Bibles and keeps the page's busy state around the wait. packId is taken by
// value because the coroutine outlives the caller's argument. An id with no pack ends it before
// anything changes.
QCoro::Task<> WelcomePage::installBilingualPack(QString packId) {
  const auto pack = findPack(controller_, packId);
  if (!pack) co_return;
  // Taken before the wait, during which the page may be deleted.
  QPointer<WelcomePage> self(this);
  AppController& controller = controller_;
  QStringList nameArgs;
  nameArgs << packName(*pack, titleLanguageOf(controller));
  // Set before the download starts, so the next rebuild shows the row and disables the buttons.
  busyText_ = localize("{0} 받는 중…", nameArgs);
  scheduleRebuild();
  // Kept beyond the try block so that success and failure share the same ending, which clears the
  // busy state.
  std::optional<QString> failure;
  try {
    auto opening = openBiblePack(controller, pack->modules);
    co_await std::move(opening);
  } catch (const ModuleStateError& error) {
    // This error brings its own text and is shown as it is, without the hint about the connection.
    failure = error.text();
  } catch (...) {
    // Offline, or the server failed: the page must be usable again, so say so
    // here rather than leave the page waiting.
    QStringList args;  // no braced list: GCC mishandles initializer lists in coroutines
    args << moduleErrorText(std::current_exception());
    failure = localize("받지 못했습니다 (인터넷 연결을 확인해 주세요): {0}", args);
  }
  // From here on members may only be touched if the page still exists.
  if (!self) co_return;
  // A page that is hidden by now stays silent; otherwise the message stands for four seconds.
  if (failure && self->isVisible()) appMessenger().show(*failure, std::chrono::milliseconds(4000));
  self->busyText_.reset();
  self->scheduleRebuild();
}

}  // namespace tarvene
