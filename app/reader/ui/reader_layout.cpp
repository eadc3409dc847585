/*
 * Decides which actions the reader's app bar offers and supplies the texts, toggles and conditions
 * around it. readerBarInputs collects the facts from state, settings, speech and routes into a
 * plain struct, and readerAppBarActions turns that struct into an ordered list without touching
 * the controller. A new condition therefore needs a field filled in the first and tested in the
 * second.
 */
#include "reader/ui/reader_layout.h"
#include "modules/module_install.h"

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/versions.h"
#include "learning/word_helper_language.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/verse_paragraph_model.h"
#include "speech/speech_controller.h"

namespace tarvene {

namespace {
// The same constant serves as the key in the store and as the name sent with settingChanged, so
// the two cannot drift apart.
const QString kShowGuide = QStringLiteral("showGuide");
const QString kShowRuby = QStringLiteral("showRuby");
}  // namespace

// The order of the pushes is the order of the list, with version first and more last at every
// width. The width limits are inclusive.
std::vector<ReaderAction> readerAppBarActions(const ReaderBarInputs& in) {
  const bool roomy = in.width >= kReaderAppBarActionsWidth;
  std::vector<ReaderAction> actions{ReaderAction::version};
  if (roomy) actions.push_back(ReaderAction::darkWhite);
  if (in.hasRuby) actions.push_back(ReaderAction::ruby);
  if (roomy && in.hasBookPage) actions.push_back(ReaderAction::bookView);
  if (in.width >= kReaderParallelActionWidth) actions.push_back(ReaderAction::parallel);
  if (roomy && in.listenOffered) actions.push_back(ReaderAction::listen);
  if (in.width >= kReaderWideWidth && !in.showGuide) actions.push_back(ReaderAction::openGuide);
  // Without word help on show, commentary appears at any width; with it, commentary has to wait
  // for a roomy bar.
  if (in.hasCommentary && (!in.shownWordHelp || roomy)) actions.push_back(ReaderAction::commentary);
  if (roomy && in.hasSearch) actions.push_back(ReaderAction::search);
  actions.push_back(ReaderAction::more);
  return actions;
}

ReaderBarInputs readerBarInputs(AppController& controller, int width) {
  const auto& state = controller.state<ReaderState>();
  ReaderBarInputs in;
  in.width = width;
  in.hasRuby = state.currentVersion && state.currentVersion->rubyKind.has_value();
  in.showGuide = showGuideSetting(controller);
  auto helps = [](const std::shared_ptr<BibleVersion>& v) { return v && wordHelperLanguage(v->language).has_value(); };
  in.shownWordHelp = helps(state.currentVersion);
  // One shown version with a word helper is enough, whether the current one or a parallel; null
  // versions count as having none.
  for (const auto& p : state.parallels) in.shownWordHelp = in.shownWordHelp || helps(p);
  // A running reading can be stopped; a new one needs a voice.
  in.listenOffered = speechController(controller).current.has_value() || hasReadingVoice(controller);
  in.hasCommentary = routeTable().has(QStringLiteral("commentary/pane"), controller);
  in.hasSearch = routeTable().has(QStringLiteral("search/page"), controller);
  in.hasBookPage = routeTable().has(QStringLiteral("reader/book-page"), controller);
  return in;
}

// Without a book the name is empty and the title carries just the chapter.
QString readerTitleText(const std::optional<BookInfo>& book, int chapter, int width) {
  QString name;
  if (book) name = width >= kReaderFullBookNameWidth ? book->name : book->abbreviation;
  return localize("{0} {1}장", {name, QString::number(chapter)});
}

void setShowGuide(AppController& controller, bool show) {
  // Stored first, so that whoever reacts to the two signals below already reads the new value.
  controller.settings().setBool(kShowGuide, show);
  Q_EMIT notices(controller).settingChanged(kShowGuide);
  controller.notifyListeners();
}

void toggleShowRuby(AppController& controller) {
  controller.settings().setBool(kShowRuby, !showRubySetting(controller));
  Q_EMIT notices(controller).settingChanged(kShowRuby);
  controller.notifyListeners();
}

// The tooltip names what a press will do, not the present state. Kinds other than pinyin are
// worded as furigana.
QString rubyToggleTooltip(RubyKind kind, bool showRuby) {
  if (kind == RubyKind::pinyin) return showRuby ? localize("병음 숨기기") : localize("병음 보기");
  return showRuby ? localize("후리가나 숨기기") : localize("후리가나 보기");
}

QString rubyToggleGlyph(RubyKind kind) {
  return kind == RubyKind::pinyin ? QStringLiteral("拼") : QStringLiteral("ふ");
}

QString darkWhiteTooltip(bool dark) {
  return dark ? localize("화이트 보드로 (밝게)") : localize("다크 모드로 (어둡게)");
}

// The modules are counted only when the app itself is up to date; otherwise the badge is already
// decided.
bool readerUpdateBadge(AppController& controller) {
  if (appUpdateStatus(controller) != AppUpdateStatus::upToDate) return true;
  return updatableModuleCount(controller) > 0;
}

// False just at the start, book 1 chapter 1; book 2 chapter 1 is true, as book 1 lies before it.
bool hasPreviousChapter(AppController& controller) {
  const auto& state = controller.state<ReaderState>();
  return state.book > 1 || state.chapter > 1;
}

}  // namespace tarvene
