// The composition root. Nothing registers itself: every seam between the
// subsystems is filled by one set-up function below, run in dependency order,
// and whatever the program needs of a seam is listed once at the bottom, so
// an entry nobody fills is reported at start rather than failing silently.
#include "app_library.h"

#include <QDir>
#include <QFontDatabase>
#include <cstring>

#include "atlas/atlas_setup.h"
#include "core/app_actions.h"
#include "core/background_work.h"
#include "core/composition.h"
#include "core/core_setup.h"
#include "core/crypto/crypto.h"
#include "core/routes.h"
#include "core/settings_store.h"
#include "core/l10n/l10n_tables.h"
#include "core/memory_reuse.h"
#include "core/startup_release.h"
#include "core/sync_links.h"
#include "core/ui/fonts.h"
#include "core/ui/startup_failure_app.h"
#include "atlas_ui/atlas_ui_setup.h"
#include "dictionaries/dictionaries_setup.h"
#include "dictionaries/wordhelp/wordhelp_setup.h"
#include "home/app_update.h"
#include "home/entry.h"
#include "home/home_dashboard.h"
#include "home/home_links.h"
#include "home/home_setup.h"
#include "home/module_manager_links.h"
#include "home/reader_host_links.h"
#include "home/study_tools.h"
#include "home/topic_screen_links.h"
#include "learning/daily_lessons.h"
#include "learning/learning_setup.h"
#include "learning_ui/learning_ui_setup.h"
#include "modules/actions/module_actions.h"
#include "modules/module_manager.h"
#include "modules/modules_setup.h"
#include "notes/attached_store_links.h"
#include "notes/note_links.h"
#include "notes/notes_setup.h"
#include "notes/sermons/sermons_setup.h"
#include "original/original_links.h"
#include "original/original_setup.h"
#include "original_ui/original_ui_setup.h"
#include "plans/plans_setup.h"
#include "reader/reader_setup.h"
#include "search/search_links.h"
#include "search/search_setup.h"
#include "speech/speech_links.h"
#include "speech/speech_setup.h"
#include "study/study_links.h"
#include "study/study_setup.h"
#include "sync/sync_setup.h"
#include "userdb/backup_actions.h"
#include "userdb/userdb_setup.h"

namespace tarvene {

// One set-up per library, in the dependency order of app/CMakeLists.txt. The
// start sequence (home/startup.cpp) sits above them all and calls each
// library's start step itself.
const std::vector<AppSetUp>& appSetUps() {
  static const std::vector<AppSetUp> steps{
      {"core", linkCore},
      {"userdb", linkUserDatabase},
      // The catalogue's release of the application.
      {"modules", linkModules},
      // The facts module (people, places, events) the screens above read.
      {"atlas", linkAtlas},
      {"speech", linkSpeech},
      {"learning", linkLearning},
      {"original", linkOriginal},
      // The Bible list, book names and version switch the module actions use;
      // the chapter's annotations after a backup import.
      {"reader", linkReader},
      // The search page the reader pushes.
      {"search", linkSearch},
      // Notes: putting verses into a note from the reader and the home cards;
      // the prayer store the user database attaches when it opens.
      {"notes", linkNotes},
      // The sermon store the user database attaches; the archive is the page
      // of the sermons section.
      {"sermons", linkSermons},
      // The verse study pane beside the reader's text and on its own page (its routes).
      {"study", linkStudy},
      // Cross references, the original-text Bible, the word buttons and the
      // word sheet the verse sheet and the study pane open.
      {"original_ui", linkOriginalUi},
      // The dictionaries section's page, the dictionary screen and the concise lexicons.
      {"dictionaries", linkDictionaries},
      // The word popup: the reader's word card for English and Chinese words.
      {"dictionaries_wordhelp", linkWordHelp},
      // The atlas hub, its pages and the chapter map, with the hub's shortcut.
      {"atlas_ui", linkAtlasUi},
      // The reading chart as the plan section's page, and the plans pane.
      {"plans", linkPlans},
      // The chapter vocabulary page with its quiz and word extraction.
      {"learning_ui", linkLearningUi},
      // What the controller asks of the sync: mode, runs, timer, the vault's secrets.
      {"sync", linkSync},
      // The shell: the home frame, dashboard and cards, the home page's,
      // help's, settings' and about's routes, the frame's own actions (search,
      // go to, text size, help), the update check and button; the page stack
      // the reader and the module screens push onto; the backup's snackbar.
      {"home", linkHome},
  };
  return steps;
}

namespace {

// Every seam the set-ups fill, and the entries of them the program needs.
// Entries left out belong to screens not built yet (the forced update
// and the update installer): their entry points stay hidden without them.
void listSeams(AppComposition& app) {
  SyncLinks& sync = syncLinks();
  app.seam(sync);
  app.need("SyncLinks.syncEnabled", sync.syncEnabled);
  app.need("SyncLinks.syncNow", sync.syncNow);
  app.need("SyncLinks.restartSyncTimer", sync.restartSyncTimer);
  app.need("SyncLinks.readSecret", sync.readSecret);
  app.need("SyncLinks.writeSecret", sync.writeSecret);

  CatalogueReleaseHook& release = catalogueReleaseHook();
  app.seam(release);
  app.need("catalogueReleaseHook", release);

  BackupLinks& backup = backupLinks();
  app.seam(backup);
  app.need("BackupLinks.reloadChapterAnnotations", backup.reloadChapterAnnotations);
  app.need("BackupLinks.showSnackbar", backup.showSnackbar);

  ModuleActionLinks& actions = moduleActionLinks();
  app.seam(actions);
  app.need("ModuleActionLinks.refreshInstalledBibles", actions.refreshInstalledBibles);
  app.need("ModuleActionLinks.bookNames", actions.bookNames);
  app.need("ModuleActionLinks.openBibleVersion", actions.openBibleVersion);

  ModuleManagerLinks& manager = moduleManagerLinks();
  app.seam(manager);
  app.need("ModuleManagerLinks.openVersion", manager.openVersion);
  app.need("ModuleManagerLinks.languageName", manager.languageName);

  ReaderHostLinks& host = readerHostLinks();
  app.seam(host);
  app.need("ReaderHostLinks.aboutPageTitle", host.aboutPageTitle);
  app.need("ReaderHostLinks.screenSetsSheet", host.screenSetsSheet);

  AttachedStoreLinks& attached = attachedStoreLinks();
  app.seam(attached);
  app.need("AttachedStoreLinks.sermons", attached.sermons);
  app.need("AttachedStoreLinks.prayers", attached.prayers);

  NoteLinks& notes = noteLinks();
  app.seam(notes);
  app.need("NoteLinks.appendToChosenNote", notes.appendToChosenNote);

  OriginalLinks& original = originalLinks();
  app.seam(original);
  app.need("OriginalLinks.countCrossReferences", original.countCrossReferences);
  app.need("OriginalLinks.crossReferencesForVerse", original.crossReferencesForVerse);
  app.need("OriginalLinks.hasOriginalTextBible", original.hasOriginalTextBible);
  app.need("OriginalLinks.verseWordButtons", original.verseWordButtons);
  app.need("OriginalLinks.wordHelp", original.wordHelp);
  app.need("OriginalLinks.wordCard", original.wordCard);

  StudyLinks& study = studyLinks();
  app.seam(study);
  app.need("StudyLinks.hasFactsModule", study.hasFactsModule);
  app.need("StudyLinks.chapterSummaryTile", study.chapterSummaryTile);
  app.need("StudyLinks.versePeoplePanel", study.versePeoplePanel);

  SearchLinks& search = searchLinks();
  app.seam(search);
  app.need("SearchLinks.hasTopicalIndex", search.hasTopicalIndex);
  app.need("SearchLinks.verseTopicChips", search.verseTopicChips);
  app.need("SearchLinks.studyTools", search.studyTools);

  SpeechLinks& speech = speechLinks();
  app.seam(speech);
  app.need("SpeechLinks.deviceSpeech", speech.deviceSpeech);
  app.need("SpeechLinks.currentChapter", speech.currentChapter);
  app.need("SpeechLinks.goToNextChapter", speech.goToNextChapter);
  app.need("SpeechLinks.showVerse", speech.showVerse);

  // Seams of screens not built yet, and the failure screen's test overrides.
  app.seam(startupResetHooks());

  TopicScreenLinks& topics = topicScreenLinks();
  app.seam(topics);
  app.need("TopicScreenLinks.openModuleManager", topics.openModuleManager);

  // The screens and actions the program cannot do without (every other route
  // belongs to a screen whose entry points stay hidden until it is built).
  for (const char* route :
       {"section/home", "section/bible", "section/stickies", "section/search", "section/notes", "section/library",
        "section/prayers", "section/sermons", "search/page", "search/topical-index", "notes/editor", "notes/list",
        "reader/book-page", "reader/bookmarks", "reader/version-compare", "study/pane", "study/side-pane",
        "home/help", "home/settings", "home/about", "home/bible-fonts", "home/welcome", "original/word-sheet",
        "section/plan", "plans/pane", "original/word-study", "original/grammar-search", "original/lexicon",
        "section/dictionaries", "dictionary/screen", "learning/chapter-vocabulary", "commentary/pane",
        "study/chapter-summaries", "articles/library", "original/verse-card", "original/word-card", "atlas/hub",
        "atlas/chapter-map", "atlas/person", "atlas/place", "atlas/event", "section/language", "learning/letters",
        "learning/ancient-course"}) {
    app.need(route, [route] { return routeTable().registered(QString::fromLatin1(route)); });
  }
  for (const char* action : {"action-search", "action-go-to", "action-new-note", "action-previous-chapter",
                             "action-next-chapter", "action-book-page", "action-topical-index", "action-text-larger",
                             "action-text-smaller", "action-text-normal", "action-help", "action-atlas",
                             "action-listen"}) {
    app.need(action, [action] { return actionTable().find(QString::fromLatin1(action)) != nullptr; });
  }
}

}  // namespace

void composeApp(AppComposition& app, const char* skipped) {
  listSeams(app);
  app.resetSeams();
  for (const AppSetUp& step : appSetUps()) {
    if (skipped && std::strcmp(step.subsystem, skipped) == 0) continue;
    const QStringList before = app.missing();
    step.setUp(app);
    app.setUpRan(step.subsystem, before);
  }
}

void readStartResourcesAhead() {
  static bool started = false;
  if (started) return;
  started = true;
  // Two workers, so that neither waits for the other: the start needs the
  // texts and the typeface at about the same moment (the first views), and
  // what it reaches before a worker has it, it reads itself. The system's
  // font list follows the typeface; the first measure of a text needs it.
  runStartReadAhead([] {
    translationTables();
    // The vault's device id is opened on the way to the first screen.
    crypto::prepareCrypto();
  });
  runStartReadAhead([] {
    registerBundledFonts();
    QFontDatabase::families();
  });
  // The installed module files' versions and titles, which the registry's
  // check at start reads.
  if (const QString support = applicationSupportFolder(); !support.isEmpty())
    readModuleInfoAhead(QDir(support).filePath(QStringLiteral("modules")));
  // The home's lessons of the day: read by the time the home is made, they are
  // in its first paint instead of a second layout and paint after it.
  DailyBankLoad::shared().request();
}

void appMain(QMainWindow& window, const QStringList& arguments) {
  // The runner sets this first thing in main; a host that starts here gets it too.
  keepFreedMemoryForReuse();
  readStartResourcesAhead();
  AppComposition app;
  composeApp(app);
  app.report();
  // The program's window paints its first screen before the cards below it are made.
  HomeDashboard::setCardsBelowFirstScreenAfterPaint(true);
  startInWindow(window, arguments);
}

}  // namespace tarvene
