// The composition root. Nothing registers itself: every seam between the
// subsystems is filled by one set-up function below, run in dependency order,
// and whatever the program needs of a seam is listed once at the bottom, so
// an entry nobody fills is reported at start rather than failing silently.
#include "app_library.h"

#include <QFontDatabase>
#include <QThreadPool>
#include <cstring>

#include "core/composition.h"
#include "core/routes.h"
#include "core/entry.h"
#include "core/l10n/l10n_tables.h"
#include "core/startup.h"
#include "core/startup_release.h"
#include "core/ui/fonts.h"
#include "core/ui/home_dashboard.h"
#include "core/ui/root_view.h"
#include "core/ui/startup_views.h"
#include "home/home_dashboard_links.h"
#include "home/home_links.h"
#include "home/home_setup.h"
#include "home/module_manager_links.h"
#include "home/reader_host_links.h"
#include "home/root_view_links.h"
#include "home/topic_screen_links.h"
#include "home/version_switching_links.h"
#include "modules/actions/module_actions.h"
#include "modules/font_module_links.h"
#include "modules/manager/modules_setup.h"
#include "notes/attached_store_links.h"
#include "notes/note_links.h"
#include "notes/notes_library.h"
#include "notes/sermons/sermon_archive_page.h"
#include "notes/sermons/sermon_store.h"
#include "plans/plans_setup.h"
#include "reader/reader_setup.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/version_switching.h"
#include "search/search_links.h"
#include "search/search_setup.h"
#include "search/ui/topic_views.h"
#include "study/study_links.h"
#include "study/study_setup.h"
#include "sync/sync_links.h"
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
      // The reading chart as the plan section's page, and the plans pane.
      {"plans", linkPlans},
      // What the controller asks of the sync: mode, runs, timer, the secret vault.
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
// Entries left out belong to screens not built yet (the study pane's
// summaries, the atlas and commentary pages, the original-language features,
// the forced update and the update installer, the study screens behind
// StudyScreenLinks): their entry points stay hidden without them.
void listSeams(AppComposition& app) {
  StartupLinks& startup = startupLinks();
  app.seam(startup);
  app.need("StartupLinks.openModuleRegistry", startup.openModuleRegistry);
  app.need("StartupLinks.openUserDatabase", startup.openUserDatabase);
  app.need("StartupLinks.closeUserDatabase", startup.closeUserDatabase);
  app.need("StartupLinks.recordVisit", startup.recordVisit);
  app.need("StartupLinks.setReadingPosition", startup.setReadingPosition);
  app.need("StartupLinks.openCoreModule", startup.openCoreModule);
  app.need("StartupLinks.installedBibleIds", startup.installedBibleIds);
  app.need("StartupLinks.openBibleVersion", startup.openBibleVersion);
  app.need("StartupLinks.setParallelVersions", startup.setParallelVersions);
  app.need("StartupLinks.loadFontModules", startup.loadFontModules);
  app.need("StartupLinks.runAutomaticUpdateCheck", startup.runAutomaticUpdateCheck);
  app.need("StartupLinks.makeRootView", startup.makeRootView);
  app.need("StartupLinks.makeFailureView", startup.makeFailureView);
  app.need("StartupLinks.showStartupNotice", startup.showStartupNotice);

  SyncLinks& sync = syncLinks();
  app.seam(sync);
  app.need("SyncLinks.syncEnabled", sync.syncEnabled);
  app.need("SyncLinks.syncNow", sync.syncNow);
  app.need("SyncLinks.restartSyncTimer", sync.restartSyncTimer);
  app.need("SyncLinks.openSecretStore", sync.openSecretStore);
  app.need("SyncLinks.readSecret", sync.readSecret);
  app.need("SyncLinks.writeSecret", sync.writeSecret);

  CatalogueReleaseHook& release = catalogueReleaseHook();
  app.seam(release);
  app.need("catalogueReleaseHook", release);

  FontModuleLinks& fonts = fontModuleLinks();
  app.seam(fonts);
  app.need("FontModuleLinks.installedFontModules", fonts.installedFontModules);

  RootViewLinks& root = rootViewLinks();
  app.seam(root);
  app.need("RootViewLinks.makeHomeFrame", root.makeHomeFrame);

  HomeDashboardLinks& dashboard = homeDashboardLinks();
  app.seam(dashboard);
  app.need("HomeDashboardLinks.header", dashboard.header);
  app.need("HomeDashboardLinks.cards", [&dashboard] { return !dashboard.cards.empty(); });

  BackupLinks& backup = backupLinks();
  app.seam(backup);
  app.need("BackupLinks.reloadChapterAnnotations", backup.reloadChapterAnnotations);
  app.need("BackupLinks.showSnackbar", backup.showSnackbar);

  ModuleActionLinks& actions = moduleActionLinks();
  app.seam(actions);
  app.need("ModuleActionLinks.refreshInstalledBibles", actions.refreshInstalledBibles);
  app.need("ModuleActionLinks.fetchAppUpdateFeed", actions.fetchAppUpdateFeed);
  app.need("ModuleActionLinks.bookNames", actions.bookNames);
  app.need("ModuleActionLinks.openBibleVersion", actions.openBibleVersion);

  ModuleManagerLinks& manager = moduleManagerLinks();
  app.seam(manager);
  app.need("ModuleManagerLinks.openVersion", manager.openVersion);
  app.need("ModuleManagerLinks.languageName", manager.languageName);

  ReaderHostLinks& host = readerHostLinks();
  app.seam(host);
  app.need("ReaderHostLinks.welcomePage", host.welcomePage);
  app.need("ReaderHostLinks.aboutPage", host.aboutPage);
  app.need("ReaderHostLinks.aboutPageTitle", host.aboutPageTitle);
  app.need("ReaderHostLinks.bibleFontsPage", host.bibleFontsPage);
  app.need("ReaderHostLinks.screenSetsSheet", host.screenSetsSheet);

  AttachedStoreLinks& attached = attachedStoreLinks();
  app.seam(attached);
  app.need("AttachedStoreLinks.sermons", attached.sermons);
  app.need("AttachedStoreLinks.prayers", attached.prayers);

  NoteLinks& notes = noteLinks();
  app.seam(notes);
  app.need("NoteLinks.appendToChosenNote", notes.appendToChosenNote);
  app.need("NoteLinks.noteEditorPage", notes.noteEditorPage);
  app.need("NoteLinks.notesPage", notes.notesPage);

  VersionSwitchingLinks& versions = versionSwitchingLinks();
  app.seam(versions);
  app.need("VersionSwitchingLinks.findVersion", versions.findVersion);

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

  // The reading plans' screens, which the frame's section, the reader's menu and the study tools open.
  for (const QString& route : {sectionRoute(Section::plan), QStringLiteral("plans/pane")}) {
    const std::string name = "route " + route.toStdString();
    app.need(name.c_str(), std::function<bool()>([route] { return routeTable().registered(route); }));
  }

  auto& sections = sectionPageFactories();
  app.seam(sections);
  for (const auto& [section, name] :
       {std::pair{Section::home, "section page home"}, std::pair{Section::bible, "section page bible"},
        std::pair{Section::stickies, "section page stickies"}, std::pair{Section::search, "section page search"},
        std::pair{Section::notes, "section page notes"}, std::pair{Section::library, "section page library"},
        std::pair{Section::prayers, "section page prayers"}, std::pair{Section::sermons, "section page sermons"},
        std::pair{Section::plan, "section page plan"}}) {
    app.need(name, [&sections, section] { return sections.contains(section) && bool(sections.at(section)); });
  }
  auto& destinations = destinationFactories();
  app.seam(destinations);
  for (const auto& [destination, name] : {std::pair{HomeDestination::search, "destination search"},
                                          std::pair{HomeDestination::newNote, "destination newNote"},
                                          std::pair{HomeDestination::bookPage, "destination bookPage"},
                                          std::pair{HomeDestination::help, "destination help"},
                                          std::pair{HomeDestination::topicalIndex, "destination topicalIndex"}}) {
    app.need(name, [&destinations, destination] {
      return destinations.contains(destination) && bool(destinations.at(destination));
    });
  }
}

}  // namespace

void composeApp(AppComposition& app, const char* skipped) {
  listSeams(app);
  app.resetSeams();
  for (const AppSetUp& step : appSetUps())
    if (!skipped || std::strcmp(step.subsystem, skipped) != 0) step.setUp(app);
}

void readStartResourcesAhead() {
  static bool started = false;
  if (started) return;
  started = true;
  // Two workers, so that neither waits for the other: the start needs the
  // texts and the typeface at about the same moment (the first views), and
  // what it reaches before a worker has it, it reads itself. The system's
  // font list follows the typeface; the first measure of a text needs it.
  QThreadPool::globalInstance()->start([] { translationTables(); });
  QThreadPool::globalInstance()->start([] {
    registerBundledFonts();
    QFontDatabase::families();
  });
}

void appMain(QMainWindow& window, const QStringList& arguments) {
  readStartResourcesAhead();
  AppComposition app;
  composeApp(app);
  app.report();
  // The program's window paints its first screen before the cards below it are made.
  HomeDashboard::setCardsBelowFirstScreenAfterPaint(true);
  startInWindow(window, arguments);
}

}  // namespace tarvene
