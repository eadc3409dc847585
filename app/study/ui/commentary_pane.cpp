/*
 * Shows the notes of the reader's chapter from one open commentary, with a bar for switching
 * commentaries, or a message when there is nothing to show. ModuleChoice picks the module and
 * calls openCommentary, which goes on through readChapter to rebuild. Later changes arrive in
 * onControllerChanged, which reads the chapter again, only builds the widgets again, or does
 * nothing. The widgets under body_ are made from module_, entries_ and error_, so a method that
 * changes these has to do so before it calls rebuild.
 */
#include "study/ui/commentary_pane.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/app_actions.h"
#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/elided_tool_button.h"
#include "core/ui/icons.h"
#include "core/ui/menu_indicator.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_choice.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "modules/ui/page_functions.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_modules.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "study/ui/study_page_bar.h"

namespace tarvene {

namespace {

const QString kCommentaryKind = QStringLiteral("commentary");

}  // namespace

CommentaryPane::CommentaryPane(std::shared_ptr<AppController> controller, std::optional<int> verse,
                               QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), openAtVerse_(verse) {
  setObjectName(QStringLiteral("commentary-pane"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  setPalette(palette);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // The second callback drops the open module and shows the page without it. It checks disposing_
  // because it can also run while the destructor resets the choice, when no new widgets should be
  // made.
  choice_ = std::make_unique<ModuleChoice>(
      *controller_, kCommentaryKind, [this](const QString& id) { return openCommentary(id); },
      [this] {
        closeCommentary();
        if (!disposing_) rebuild();
      });
  // Gives the pane a body before the choice starts, whatever start() then manages to open.
  rebuild();
  const QString stored = controller_->settingsStore ? controller_->settings().text(kCommentaryKind) : QString();
  // An empty stored text counts as no choice at all, so start() gets nullopt and not an empty id.
  choice_->start(stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));
  // The choice listens first (it reopens after a job); the chapter and the
  // title follow here.
  connect(controller_.get(), &AppController::changed, this, guarded([this] { onControllerChanged(); }));
  // The reader's chapter keys go on working over the reader while the pane
  // shows its notes (the frame's own bindings stop at pushed pages).
  for (const char* id : {"action-previous-chapter", "action-next-chapter"}) {
    const AppAction* chapterAction = actionTable().find(QString::fromLatin1(id));
    if (!chapterAction) continue;
    auto* action = new QAction(this);
    action->setShortcuts(chapterAction->shortcuts);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    // Capturing the bare pointer is fine here: id points at a string literal, which outlives the
    // loop and the action.
    connect(action, &QAction::triggered, this, guarded([this, id] {
              actionTable().trigger(QString::fromLatin1(id), this, controller_);
            }));
  }
}

// The order matters. The choice's callbacks reach back into this pane, so it goes first, while the
// module and the controller are still there, and disposing_ is set before that to hold back a
// rebuild.
CommentaryPane::~CommentaryPane() {
  disposing_ = true;
  choice_.reset();
  closeCommentary();
}

bool CommentaryPane::switchCommentary(const QString& id) { return choice_->choose(id); }

bool CommentaryPane::openCommentary(const QString& id) {
  // Opened into a local first. module_ is replaced only after the new file has opened, so a throw
  // on the way leaves the old module and its notes untouched.
  std::unique_ptr<CommentaryModule> opened;
  try {
    const auto record = installedModule(*controller_, id);
    // Caught just below, so an unknown id or a module of another kind ends in the same error line
    // as a file that will not open.
    if (!record || record->type != kCommentaryKind) throw LocalizedError(QStringLiteral("받은 주석이 없습니다."));
    opened = openCommentaryModule(installedModuleFile(*controller_, *record));
  } catch (const std::exception&) {
    error_ = localize("주석을 열지 못했습니다: {0}", {errorText(std::current_exception())});
    // The commentary shown so far stays; the line says what failed.
    rebuild();
    return false;
  }
  closeCommentary();
  module_ = std::move(opened);
  // Cleared before the chapter is read, because readChapter may set an error of its own. The
  // result is true even then, since the module itself did open and its id has been stored.
  error_.reset();
  if (controller_->settingsStore) controller_->settings().setString(kCommentaryKind, id);
  readChapter();
  return true;
}

// Leaves the widgets as they are, so a caller that stays alive has to rebuild afterwards, directly
// or through readChapter.
void CommentaryPane::closeCommentary() {
  if (module_) module_->close();
  module_.reset();
  entries_.clear();
  readFor_.reset();
}

void CommentaryPane::readChapter() {
  entries_.clear();
  readFor_.reset();
  if (module_) {
    const auto& reader = controller_->state<ReaderState>();
    try {
      entries_ = commentaryEntriesForChapter(*module_, reader.book, reader.chapter);
    } catch (const std::exception&) {
      error_ = localize("주석을 읽지 못했습니다: {0}", {errorText(std::current_exception())});
    }
    // Set after a failed read as well. Otherwise the next change of the controller would see a
    // mismatch and try the same unreadable chapter again.
    readFor_ = std::make_tuple(module_->id(), reader.book, reader.chapter);
  }
  rebuild();
}

// An empty readFor_ is unequal to every tuple, so an open module whose chapter has not been read
// is read here. If module, book and chapter all match, only a different shapeKey leads to new
// widgets.
void CommentaryPane::onControllerChanged() {
  const auto& reader = controller_->state<ReaderState>();
  if (module_ && readFor_ != std::make_tuple(module_->id(), reader.book, reader.chapter)) {
    readChapter();
    return;
  }
  if (shapeKey() != builtKey_) rebuild();
}

// rebuild stores this text in builtKey_ and onControllerChanged compares against it. Something new
// that the page draws from the controller has to be added here, or its change will not show until
// another rebuild.
QString CommentaryPane::shapeKey() const {
  // The title, the language, the theme, the text size and the commentaries to switch between.
  QString key = titleText() + QLatin1Char('|') + QString::number(static_cast<int>(uiLang())) + QLatin1Char('|') +
                QString::number(currentTheme().ink().rgba()) + QLatin1Char('|') +
                QString::number(readerTextScale(*controller_));
  if (controller_->moduleManager)
    for (const InstalledModule& m : controller_->moduleManager->installedModulesOfKind(kCommentaryKind)) key += m.id;
  return key;
}

// Without book info the name is left empty, so chapter 3 then reads " 3장 주석".
QString CommentaryPane::titleText() const {
  const auto info = currentBookInfo(*controller_);
  return localize("{0} {1}장 주석",
                  {info ? info->name : QString(), QString::number(controller_->state<ReaderState>().chapter)});
}

QWidget* CommentaryPane::buildAppBar() {
  const auto& theme = currentTheme();
  StudyPageBar made = makeStudyPageBar(this, titleText(), "commentary-title");
  QWidget* bar = made.bar;
  QHBoxLayout* row = made.row;
  bar->setObjectName(QStringLiteral("commentary-app-bar"));
  title_ = made.title;
  // The switch button exists only while a commentary is open. Its text is the module's title in
  // the content language, or the module's id when that title is missing or empty.
  if (module_) {
    const QString lang = contentLanguageCode(*controller_);
    const auto titles = module_->titles();
    const auto own = titles.find(lang);
    auto* button = new ElidedToolButton(bar);
    button->setObjectName(QStringLiteral("commentary-switch"));
    button->setToolTip(localize("주석 바꾸기"));
    button->setFullText(literalAmpersands(own != titles.end() && !own->second.isEmpty() ? own->second : module_->id()));
    button->setIcon(themedIcon(IconKind::chevronDown, theme.ink()));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(Qt::RightToLeft);  // the chevron after the title
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 0 12px; } ") + noMenuIndicatorStyle());
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("commentary-switch-menu"));
    for (const InstalledModule& m : installedModulesOfKind(*controller_, kCommentaryKind)) {
      const QString label = controller_->moduleManager ? moduleTitleIn(*controller_->moduleManager, m.id, lang) : m.id;
      QAction* action = menu->addAction(literalAmpersands(label));
      action->setObjectName(QStringLiteral("commentary-switch-") + m.id);
      action->setCheckable(true);
      action->setChecked(m.id == module_->id());
      // A copy for the lambda, which runs long after the loop's reference m is gone.
      const QString id = m.id;
      connect(action, &QAction::triggered, this, guarded([this, id] { switchCommentary(id); }));
    }
    button->setMenu(menu);
    row->addWidget(button);
  }
  return bar;
}

QWidget* CommentaryPane::buildNoCommentary() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("commentary-none"));
  auto* column = new QVBoxLayout(box);
  // One part of stretch here and two at the end put the message above the middle: of 300 spare
  // pixels, 100 go above it and 200 below.
  column->addStretch(1);
  column->addWidget(makeStudyPageMessage(localize("받은 주석이 없습니다."), "commentary-none-text"));
  const auto missing = uninstalledRightsRequiredEntries(*controller_, kCommentaryKind);
  if (!missing.empty()) {
    auto* note = new QLabel(
        localize("{0} 등 일부 자료는 저작권 문제로 들어 있지 않습니다 — 자료 관리 › 파일 가져오기",
                 {rightsRequiredEntryTitle(missing.front(), contentLanguageCode(*controller_))}),
        box);
    note->setObjectName(QStringLiteral("commentary-rights-note"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    note->setContentsMargins(24, 8, 24, 0);
    setTextRole(note, TextRole::bodySmall);
    column->addWidget(note);
  }
  column->addSpacing(16);
  auto* get = new QPushButton(localize("주석 받기"), box);
  get->setObjectName(QStringLiteral("commentary-get"));
  setButtonStyle(get, "filled");
  get->setCursor(Qt::PointingHandCursor);
  connect(get, &QPushButton::clicked, this, guarded([this] { openModuleManagerPage(this, controller_); }));
  column->addWidget(get, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return box;
}

void CommentaryPane::rebuild() {
  // The same notes built again (another theme, language or text size) keep the reader's place.
  std::optional<std::pair<int, int>> place;
  // Has to be read before the old list is let go. A list with other entries, such as those of the
  // previous chapter, gives no place, so the new one is not scrolled to a stale row.
  if (list_ && list_->entries() == entries_) place = list_->topRow();
  if (body_) {
    // The rebuild may come from an action in the switch menu, which lives inside this body, so the
    // body cannot be deleted on the spot. Hiding it takes it out of the layout until the event
    // loop deletes it.
    body_->hide();
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  column_->addWidget(body_);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildAppBar());
  // The old list lives on until its deferred deletion. Without this reset showVerse and layOutAll
  // could still work on it when the new page has no list.
  list_ = nullptr;
  if (error_) {
    auto* line = new QLabel(*error_, body_);
    line->setObjectName(QStringLiteral("commentary-error"));
    line->setWordWrap(true);
    line->setContentsMargins(20, 4, 20, 8);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
    column->addWidget(line);
  }
  if (!module_) {
    column->addWidget(buildNoCommentary(), 1);
  } else if (entries_.empty()) {
    column->addWidget(makeStudyPageMessage(localize("이 장에는 주석이 없습니다."), "commentary-empty"), 1);
    // A chapter without notes uses up the requested verse, so that it does not scroll some later
    // chapter.
    openAtVerse_.reset();
  } else {
    list_ = new CommentaryEntryList(entries_, qRound(16 * readerTextScale(*controller_)), body_);
    column->addWidget(list_, 1);
    // A kept place wins over a requested verse. The exchange empties openAtVerse_ as it reads it,
    // so the request is served once and later rebuilds do not jump back to it.
    if (place) {
      list_->setTopRow(place->first, place->second);
    } else if (const auto verse = std::exchange(openAtVerse_, std::nullopt)) {
      showVerse(*verse);
    }
  }
  builtKey_ = shapeKey();
}

// Returns true only when a note covers the verse; falling back to an earlier note scrolls but
// returns false. With notes on 1, 4-6 and 9, verse 5 goes to the second note and gives true, while
// verse 8 goes to the same note and gives false.
bool CommentaryPane::showVerse(int verse) {
  if (!list_) {
    // Not read yet (or nothing to show): the notes open there once they are.
    if (!module_) openAtVerse_ = verse;
    return false;
  }
  const auto& shown = list_->entries();
  // A note on the whole chapter (verse 0) belongs at its first verse.
  const int firstVerse = 1;
  int before = -1;
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    if (commentaryEntryCovers(shown[i], verse, firstVerse)) {
      list_->scrollToEntry(i);
      return true;
    }
    // Keeps the last index that qualifies. A whole-chapter note has verse 0 and so qualifies for a
    // positive verse when nothing closer follows.
    if (shown[i].verse <= verse) before = i;
  }
  if (before >= 0) list_->scrollToEntry(before);
  return false;
}

void CommentaryPane::layOutAll() {
  if (list_) list_->measureAll();
}

}  // namespace tarvene
