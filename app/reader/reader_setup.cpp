/*
 * Connects the reader to the rest of the application by filling shared tables with routes, actions
 * and callbacks. linkReader is the entry point: it adds the screens, then the actions, one of
 * which opens a screen by its route name, and finally assigns the functions through which speech,
 * module actions and the backup reach the reader. None of the lambdas captures anything; they are
 * handed the controller when called, so they work on the reader's position and version at that
 * moment.
 */
#include "reader/reader_setup.h"

#include "core/app_controller.h"
#include "core/app_actions.h"
#include "core/composition.h"
#include "core/routes.h"
#include "core/settings_store.h"
#include "modules/actions/module_actions.h"
#include "reader/data/book_list.h"
#include "reader/data/book_name_index.h"
#include "reader/bookpage/book_page_view.h"
#include "reader/data/core_module.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/stickies_page.h"
#include "reader/views/bookmarks_page.h"
#include "reader/views/version_compare_page.h"
#include "speech/speech_links.h"
#include "userdb/backup_actions.h"

namespace tarvene {

// The factories run when a route is opened, not here. They pass no parent to the new page, so
// placing and owning it is left to the opener.
void registerReaderScreens() {
  RouteTable& routes = routeTable();
  routes.add({sectionRoute(Section::bible),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* { return new ReaderPage(c); },
              {}});
  // The same page class serves two routes: here with the section placement, and under
  // "reader/stickies" with its constructor's default one.
  routes.add({sectionRoute(Section::stickies),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                return new StickiesPage(*c, StickiesPage::Placement::section);
              },
              {}});
  routes.add({QStringLiteral("reader/stickies"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* { return new StickiesPage(*c); },
              {}});
  routes.add({QStringLiteral("reader/book-page"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                return new BookPageView(*c);
              },
              {}});
  routes.add({QStringLiteral("reader/bookmarks"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                return new BookmarksPage(*c);
              },
              {}});
  // values: "book", "chapter", "verses" (a list; empty compares the chapter's first verse).
  routes.add({QStringLiteral("reader/version-compare"),
              [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                const auto& state = c->state<ReaderState>();
                // A missing value falls back to the reader's own position: with no values at all
                // and the reader at book 43, chapter 3, the page compares 43 3:1.
                const int book = args.values.value(QStringLiteral("book"), state.book).toInt();
                const int chapter = args.values.value(QStringLiteral("chapter"), state.chapter).toInt();
                std::vector<int> verses;
                for (const QVariant& verse : args.values.value(QStringLiteral("verses")).toList())
                  verses.push_back(verse.toInt());
                if (verses.empty()) verses.push_back(1);
                return new VersionComparePage(*c, book, chapter, std::move(verses));
              },
              {}});

}

void registerReaderActions() {
  ActionTable& actions = actionTable();
  actions.add({QStringLiteral("action-previous-chapter"), QStringLiteral("이전 장"), QStringLiteral("chevron_left"),
               {QKeySequence(Qt::ALT | Qt::Key_Left)}, {},
               [](QWidget*, const std::shared_ptr<AppController>& c) {
                 const auto& reader = c->state<ReaderState>();
                 // Only book 1, chapter 1 has nothing before it. At book 2, chapter 1 the first
                 // test already holds, so the action still goes back.
                 if (reader.book > 1 || reader.chapter > 1) goToPreviousChapter(*c);
               },
               false, 40});
  actions.add({QStringLiteral("action-next-chapter"), QStringLiteral("다음 장"), QStringLiteral("chevron_right"),
               {QKeySequence(Qt::ALT | Qt::Key_Right)}, {},
               [](QWidget*, const std::shared_ptr<AppController>& c) {
                 // The end cannot be told from fixed numbers as the start can, so hasNextChapter
                 // decides; without a next chapter the shortcut does nothing.
                 if (hasNextChapter(*c)) goToNextChapter(*c);
               },
               false, 50});
  // The availability test and the handler both use the route name added in registerReaderScreens;
  // the string has to stay the same in all three places.
  actions.add({QStringLiteral("action-book-page"), QStringLiteral("책 모양으로 보기"), QStringLiteral("menu_book"),
               {QKeySequence(Qt::CTRL | Qt::Key_B)},
               [](const AppController& c) { return routeTable().has(QStringLiteral("reader/book-page"), c); },
               [](QWidget* context, const std::shared_ptr<AppController>& c) {
                 routeTable().open(context, QStringLiteral("reader/book-page"), c);
               },
               false, 60});
}

namespace {

// The reader's chapter as a reading walks it.
std::optional<ListenChapter> readerListenChapter(AppController& c) {
  const auto& state = c.state<ReaderState>();
  // The id and language below come from the current version, so without one there is no chapter to
  // read, which is not the same as a chapter with no verses.
  if (!state.currentVersion) return std::nullopt;
  ListenChapter chapter;
  chapter.book = state.book;
  chapter.chapter = state.chapter;
  chapter.versionId = state.currentVersion->id;
  chapter.language = state.currentVersion->language;
  chapter.verses.reserve(state.rows.size());
  for (const VerseRow& row : state.rows) chapter.verses.emplace_back(row.verse, row.text);
  return chapter;
}

void linkReaderToSpeech() {
  SpeechLinks& speech = speechLinks();
  speech.currentChapter = readerListenChapter;
  speech.goToNextChapter = [](AppController& c) -> std::optional<ListenChapter> {
    // Continuous reading goes on in the chapters the version has, and ends after its last.
    const auto next = nextChapterOfVersion(c);
    if (!next) return std::nullopt;
    // The move has to come before the result is built: readerListenChapter takes position and rows
    // from ReaderState, so the other order would return the chapter just finished.
    goToChapter(c, next->first, next->second);
    return readerListenChapter(c);
  };
  // Sets only the one-shot target that the verse list takes and clears; the selection and the
  // current verse stay as they are.
  speech.showVerse = [](AppController& c, int verse) { c.state<ReaderState>().targetVerse = verse; };
}

}  // namespace

void linkReader(AppComposition&) {
  registerReaderScreens();
  registerReaderActions();
  linkReaderToSpeech();
  ModuleActionLinks& modules = moduleActionLinks();
  modules.refreshInstalledBibles = [](AppController& controller) { refreshInstalledBibles(controller); };
  modules.bookNames = [](AppController& controller) {
    // Without a core module the list is returned empty. Otherwise the three languages are merged
    // into one index first, and the list is made from that index's entries.
    bibleimport::ExtraBookNames names;
    const auto core = controller.state<ReaderState>().coreModule;
    if (!core) return names;
    BookNameIndex merged;
    for (const char* lang : {"en", "zh", "ko"}) merged.merge(core->bookNamesForLanguage(QString::fromLatin1(lang)));
    for (const auto& [name, book] : merged.entries()) names.append({name, book});
    return names;
  };
  modules.openBibleVersion = [](AppController& controller, const QString& id) {
    if (!controller.state<ReaderState>().coreModule) return;
    openBibleVersion(controller, id);
    // Reader operations leave notifying to their caller, which is this callback. The hook comes
    // after the version is opened, so listeners see the new state; when there is no core module,
    // nothing is opened or notified.
    controller.changeHook();
  };

  // A merged backup may add annotations to the chapter on screen.
  backupLinks().reloadChapterAnnotations = [](AppController& controller) { loadChapterAnnotations(controller); };
}

}  // namespace tarvene
