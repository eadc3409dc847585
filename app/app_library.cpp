// The composition root. Nothing registers itself: every seam between the
// subsystems is filled by one set-up function below, run in dependency order,
// and whatever the program needs of a seam is listed once at the bottom, so
// an entry nobody fills is reported at start rather than failing silently.
#include "app_library.h"

#include <QThreadPool>
#include <cstring>

#include "core/composition.h"
#include "core/entry.h"
#include "core/l10n/l10n_tables.h"
#include "core/startup.h"
#include "core/sync_hooks.h"
#include "core/ui/fonts.h"
#include "core/ui/home_dashboard.h"
#include "core/ui/root_view.h"
#include "core/ui/startup_views.h"
#include "home/home_cards.h"
#include "home/home_header.h"
#include "home/home_links.h"
#include "home/home_setup.h"
#include "home/study_tools.h"
#include "modules/actions/module_actions.h"
#include "modules/manager/module_manager_links.h"
#include "modules/manager/modules_setup.h"
#include "notes/note_links.h"
#include "notes/notes_library.h"
#include "notes/sermons/sermon_archive_page.h"
#include "notes/sermons/sermon_store.h"
#include "reader/reader_setup.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/version_switching.h"
#include "search/search_links.h"
#include "search/search_setup.h"
#include "search/ui/topic_views.h"
#include "study/study_links.h"
#include "study/study_setup.h"
#include "sync/sync_service.h"
#include "userdb/backup_actions.h"
#include "userdb/open_user_database.h"

namespace tarvene {

const std::vector<AppSetUp>& appSetUps() {
  static const std::vector<AppSetUp> steps{
      // The start sequence's root, failure and notice views; loading the font modules.
      {"core", linkCore},
      // Opening and closing the user database at start; the day's visit.
      {"userdb", linkUserDatabase},
      // The module registry at start; the installed font modules.
      {"modules", linkModules},
      // The reading position, core module, Bibles and parallels at start; the
      // Bible list, book names and version switch the module actions use; the
      // chapter's annotations after a backup import.
      {"reader", linkReader},
      // The search page the reader pushes.
      {"search", linkSearch},
      // Notes: putting verses into a note from the reader and the home cards;
      // the prayer store the user database attaches when it opens.
      {"notes", [](AppComposition&) { setUpNotes(); }},
      // The sermon archive's store, attached to the user database when it
      // opens; the archive is the page of the sermons section.
      {"sermons",
       [](AppComposition&) {
         setUpSermons();
         sectionPageFactories()[Section::sermons] = [](std::shared_ptr<AppController> c) -> QWidget* {
           return new SermonArchivePage(std::move(c));
         };
       }},
      // The verse study pane beside the reader's text and on its own page.
      {"study", linkStudy},
      // The sync hooks of the controller: mode, runs, timer, the secret vault.
      {"sync", linkSync},
      // The shell: the home frame, dashboard and cards, the section pages and
      // destinations, the update check and button; the page stack the reader
      // and the module screens push onto; the backup's snackbar; Ctrl+R.
      {"home", linkHome},
  };
  return steps;
}

namespace {

// Every seam the set-ups fill, and the entries of them the program needs.
// Entries left out belong to subsystems not built yet (notes, the study pane's
// summaries, atlas and commentary page, original,
// the forced update, the welcome page): their screens stay hidden without them.
void listSeams(AppComposition& app) {
  StartupServices& startup = startupServices();
  app.seam(startup);
  app.need("StartupServices.openModuleRegistry", startup.openModuleRegistry);
  app.need("StartupServices.openUserDatabase", startup.openUserDatabase);
  app.need("StartupServices.closeUserDatabase", startup.closeUserDatabase);
  app.need("StartupServices.recordVisit", startup.recordVisit);
  app.need("StartupServices.setReadingPosition", startup.setReadingPosition);
  app.need("StartupServices.openCoreModule", startup.openCoreModule);
  app.need("StartupServices.installedBibleIds", startup.installedBibleIds);
  app.need("StartupServices.openBibleVersion", startup.openBibleVersion);
  app.need("StartupServices.setParallelVersions", startup.setParallelVersions);
  app.need("StartupServices.loadFontModules", startup.loadFontModules);
  app.need("StartupServices.runAutomaticUpdateCheck", startup.runAutomaticUpdateCheck);
  app.need("StartupServices.makeRootView", startup.makeRootView);
  app.need("StartupServices.makeFailureView", startup.makeFailureView);
  app.need("StartupServices.showStartupNotice", startup.showStartupNotice);

  SyncHooks& sync = syncHooks();
  app.seam(sync);
  app.need("SyncHooks.syncEnabled", sync.syncEnabled);
  app.need("SyncHooks.syncNow", sync.syncNow);
  app.need("SyncHooks.restartSyncTimer", sync.restartSyncTimer);
  app.need("SyncHooks.openSecretStore", sync.openSecretStore);
  app.need("SyncHooks.readSecret", sync.readSecret);
  app.need("SyncHooks.writeSecret", sync.writeSecret);

  FontModuleSource& fonts = fontModuleSource();
  app.seam(fonts);
  app.need("FontModuleSource.installedFontModules", fonts.installedFontModules);

  RootViewHooks& root = rootViewHooks();
  app.seam(root);
  app.need("RootViewHooks.makeHomeFrame", root.makeHomeFrame);

  HomeDashboardHooks& dashboard = homeDashboardHooks();
  app.seam(dashboard);
  app.need("HomeDashboardHooks.header", dashboard.header);
  app.need("HomeDashboardHooks.cards", [&dashboard] { return !dashboard.cards.empty(); });

  BackupHooks& backup = backupHooks();
  app.seam(backup);
  app.need("BackupHooks.reloadChapterAnnotations", backup.reloadChapterAnnotations);
  app.need("BackupHooks.showSnackbar", backup.showSnackbar);

  ModuleActionHooks& actions = moduleActionHooks();
  app.seam(actions);
  app.need("ModuleActionHooks.refreshInstalledBibles", actions.refreshInstalledBibles);
  app.need("ModuleActionHooks.fetchAppUpdateFeed", actions.fetchAppUpdateFeed);
  app.need("ModuleActionHooks.bookNames", actions.bookNames);
  app.need("ModuleActionHooks.openBibleVersion", actions.openBibleVersion);

  ModuleManagerLinks& manager = moduleManagerLinks();
  app.seam(manager);
  app.need("ModuleManagerLinks.openVersion", manager.openVersion);
  app.need("ModuleManagerLinks.languageName", manager.languageName);

  ReaderHost& host = readerHost();
  app.seam(host);
  app.need("ReaderHost.welcomePage", host.welcomePage);
  app.need("ReaderHost.aboutPage", host.aboutPage);
  app.need("ReaderHost.aboutPageTitle", host.aboutPageTitle);

  AttachedStoreFactories& attached = attachedStoreFactories();
  app.seam(attached);
  app.need("AttachedStoreFactories.sermons", attached.sermons);
  app.need("AttachedStoreFactories.prayers", attached.prayers);

  NoteLinks& notes = noteLinks();
  app.seam(notes);
  app.need("NoteLinks.appendToChosenNote", notes.appendToChosenNote);
  app.need("NoteLinks.noteEditorPage", notes.noteEditorPage);
  app.need("NoteLinks.notesPage", notes.notesPage);

  HomeUpdateLink& update = homeUpdateLink();
  app.seam(update);
  app.need("HomeUpdateLink.moduleBusy", update.moduleBusy);
  app.need("HomeUpdateLink.refreshUpdateInfo", update.refreshUpdateInfo);

  HomeCardsLink& cards = homeCardsLink();
  app.seam(cards);
  app.need("HomeCardsLink.installedCount", cards.installedCount);
  app.need("HomeCardsLink.hasOriginalTextBible", cards.hasOriginalTextBible);

  HomeReaderLink& reader = homeReaderLink();
  app.seam(reader);
  app.need("HomeReaderLink.hasBible", reader.hasBible);
  app.need("HomeReaderLink.position", reader.position);
  app.need("HomeReaderLink.goToChapter", reader.goToChapter);
  app.need("HomeReaderLink.goToPreviousChapter", reader.goToPreviousChapter);
  app.need("HomeReaderLink.goToNextChapter", reader.goToNextChapter);
  app.need("HomeReaderLink.hasNextChapter", reader.hasNextChapter);
  app.need("HomeReaderLink.parseVerseRef", reader.parseVerseRef);
  app.need("HomeReaderLink.verseRefLabel", reader.verseRefLabel);
  app.need("HomeReaderLink.lookupVerseText", reader.lookupVerseText);
  app.need("HomeReaderLink.versionTitle", reader.versionTitle);
  app.need("HomeReaderLink.versionLanguage", reader.versionLanguage);
  app.need("HomeReaderLink.bookNames", reader.bookNames);
  app.need("HomeReaderLink.firstVerseText", reader.firstVerseText);
  app.need("HomeReaderLink.recentPlaces", reader.recentPlaces);
  app.need("HomeReaderLink.copyText", reader.copyText);
  app.need("HomeReaderLink.reloadBookList", reader.reloadBookList);

  HomeFrameHooks& frame = homeFrameHooks();
  app.seam(frame);
  app.need("HomeFrameHooks.updatableCount", frame.updatableCount);

  VersionSwitchingHooks& versions = versionSwitchingHooks();
  app.seam(versions);
  app.need("VersionSwitchingHooks.findVersion", versions.findVersion);

  StudyLinks& study = studyLinks();
  app.seam(study);
  app.need("StudyLinks.studyPane", study.studyPane);

  SearchLinks& search = searchLinks();
  app.seam(search);
  app.need("SearchLinks.searchPage", search.searchPage);
  app.need("SearchLinks.hasTopicalIndex", search.hasTopicalIndex);
  app.need("SearchLinks.verseTopicChips", search.verseTopicChips);
  app.need("SearchLinks.topicalIndexPage", search.topicalIndexPage);
  app.need("SearchLinks.studyTools", search.studyTools);

  TopicScreenLinks& topics = topicScreenLinks();
  app.seam(topics);
  app.need("TopicScreenLinks.openModuleManager", topics.openModuleManager);

  // The study tools' screens: only the screen-set sheet and the reader's
  // place and original-language lookup are built; the other screens' entries
  // stay empty and their tools hidden until those screens land.
  StudyToolScreens& tools = studyToolScreens();
  app.seam(tools);
  app.need("StudyToolScreens.showScreenSets", tools.showScreenSets);
  app.need("StudyToolScreens.comparePlace", tools.comparePlace);
  app.need("StudyToolScreens.openVersionCompare", tools.openVersionCompare);
  app.need("StudyToolScreens.hasOriginalTextBible", tools.hasOriginalTextBible);

  auto& sections = sectionPageFactories();
  app.seam(sections);
  for (const auto& [section, name] :
       {std::pair{Section::home, "section page home"}, std::pair{Section::bible, "section page bible"},
        std::pair{Section::stickies, "section page stickies"}, std::pair{Section::search, "section page search"},
        std::pair{Section::notes, "section page notes"},
        std::pair{Section::library, "section page library"},
        std::pair{Section::prayers, "section page prayers"}, std::pair{Section::sermons, "section page sermons"}}) {
    app.need(name, [&sections, section] { return sections.contains(section) && bool(sections.at(section)); });
  }
  auto& destinations = destinationFactories();
  app.seam(destinations);
  for (const auto& [destination, name] :
       {std::pair{HomeDestination::search, "destination search"}, std::pair{HomeDestination::newNote, "destination newNote"},
        std::pair{HomeDestination::bookPage, "destination bookPage"},
        std::pair{HomeDestination::help, "destination help"},
        std::pair{HomeDestination::topicalIndex, "destination topicalIndex"}}) {
    app.need(name,
             [&destinations, destination] { return destinations.contains(destination) && bool(destinations.at(destination)); });
  }
}

}  // namespace

void composeApp(AppComposition& app, const char* skipped) {
  listSeams(app);
  app.resetSeams();
  for (const AppSetUp& step : appSetUps())
    if (!skipped || std::strcmp(step.subsystem, skipped) != 0) step.setUp(app);
}

void appMain(QMainWindow& window, const QStringList& arguments) {
  // The translation tables and the UI typeface are read on a worker while the
  // start opens the settings, modules and user data; the first screen waits
  // for them only when they are not ready by then.
  QThreadPool::globalInstance()->start([] {
    translationTables();
    registerBundledFonts();
  });
  AppComposition app;
  composeApp(app);
  app.report();
  // The program's window paints its first screen before the cards below it are made.
  HomeDashboard::setCardsBelowFirstScreenAfterPaint(true);
  startInWindow(window, arguments);
}

}  // namespace tarvene
