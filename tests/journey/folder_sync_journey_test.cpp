// Two computers of one person, each its own data folder, and one shared folder
// between them: marks, a note, a sermon and a prayer made on the first are on
// the second after "지금 동기화"; a deletion travels as a tombstone; a device
// killed in the middle of a round loses nothing and its next round completes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <set>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/ui/list_row.h"
#include "home/about_page.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "journey_steps.h"
#include "sync_journey_steps.h"
#include "main_window.h"
#include "notes/note_store.h"
#include "notes/prayer_store.h"
#include "notes/sermons/sermon_archive.h"
#include "notes/sermons/sermon_store.h"
#include "reader/annotations/annotation_operations.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "sync/sync_section.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"
#include "userdb/note_records.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

bool syncedOnce(AppController& c) {
  return !c.syncRunning && syncState(c).lastSyncAt.has_value() && !c.syncMessage;
}

VerseMark markAt(int verse, bool bookmark, std::optional<HighlightColor> colour) {
  VerseMark mark;
  mark.book = 43;
  mark.chapter = 3;
  mark.verse = verse;
  mark.bookmark = bookmark;
  mark.highlight = colour;
  return mark;
}

const char kNoteUid[] = "5151515151515151";
const char kSermonUid[] = "5252525252525252";
const char kPrayerUid[] = "5353535353535353";

void makeRecords(AppController& c) {
  saveVerseMark(c, markAt(16, true, HighlightColor::yellow));
  saveVerseMark(c, markAt(17, false, HighlightColor::blue));
  Note note = initNote();
  note.uid = QString::fromLatin1(kNoteUid);
  note.title = QStringLiteral("두 컴퓨터의 묵상");
  note.body = QStringLiteral("두 컴퓨터의 묵상\n요 3:16을 읽고");
  saveNoteWithRefs(c, note);
  Sermon sermon;
  sermon.uid = QString::fromLatin1(kSermonUid);
  sermon.title = QStringLiteral("빛과 소금");
  sermon.date = QStringLiteral("2026-12-13");
  sermon.reference = QStringLiteral("마 5:13-16");
  sermon.created = sermon.updated = c.clock().now();
  saveSermon(c, sermon);
  Prayer prayer;
  prayer.uid = QString::fromLatin1(kPrayerUid);
  prayer.title = QStringLiteral("아침 기도");
  prayer.ko = QStringLiteral("오늘도 말씀으로 시작하게 하소서.");
  prayer.created = prayer.updated = prayerNow();
  savePrayer(c, prayer);
}

// The child of the kill test: rounds on the first device until it is killed,
// each one after a new mark, telling the parent what it committed.
TEST(JourneyFolderSync, DISABLED_RoundsUntilKilled) {
  const QString root = qEnvironmentVariable("TARVENE_SYNC_CHILD_DEVICE");
  if (root.isEmpty()) GTEST_SKIP() << "run by the kill test only";
  journey::useSyncDevice(root);
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(test::waitUntil([&] { return !c.syncRunning && c.userDatabase; }, 20000));
  for (int verse = 1;; verse = verse % 30 + 1) {
    saveVerseMark(c, markAt(verse, true, HighlightColor::green));
    std::printf("mark %d\n", verse);
    std::printf("begin\n");
    std::fflush(stdout);
    const auto merged = test::await(syncNow(c));
    std::printf(merged ? "end\n" : "failed\n");
    std::fflush(stdout);
  }
}

TEST(JourneyFolderSync, RecordsTravelThroughASharedFolder) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  QTemporaryDir root;
  const QString shared = QDir(root.path()).filePath(QStringLiteral("shared"));
  QDir().mkpath(shared);
  const QString first = QDir(root.path()).filePath(QStringLiteral("laptop"));
  const QString second = QDir(root.path()).filePath(QStringLiteral("desktop"));
  QString firstId;

  // The first computer: a Bible, the records, then the shared folder chosen in the sync section.
  journey::useSyncDevice(first);
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
    AppController& c = frame->controller();
    makeRecords(c);
    SyncSection* section = journey::openSyncSection(window);
    ASSERT_NE(section, nullptr);
    test::fakes().fileDialogs->dirAnswers.push_back(shared);
    QPushButton* choose = journey::pressable(*section, "sync-folder-choose");
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->text(), QStringLiteral("동기화 폴더 고르기"));
    choose->click();
    ASSERT_TRUE(test::waitUntil([&] { return syncedOnce(c); }, 30000)) << c.syncMessage.value_or(QString()).toStdString();
    ASSERT_FALSE(test::fakes().fileDialogs->acceptLabels.isEmpty());
    EXPECT_EQ(test::fakes().fileDialogs->acceptLabels.back(), QStringLiteral("이 폴더로 동기화"))
        << "the picker's confirm button";
    firstId = *c.deviceId;
    EXPECT_TRUE(QFileInfo::exists(QDir(shared).filePath(QStringLiteral("tarvene-sync-") + firstId + ".json")));
    ASSERT_NE(journey::pressable(*section, "sync-folder-now"), nullptr);
    test::grabScreenshot(window, QStringLiteral("journey-folder-sync-first"));
  }

  // The second computer, on the same shared folder: everything arrives.
  journey::useSyncDevice(second);
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
    AppController& c = frame->controller();
    ASSERT_NE(*c.deviceId, firstId);
    SyncSection* section = journey::openSyncSection(window);
    ASSERT_NE(section, nullptr);
    test::fakes().fileDialogs->dirAnswers.push_back(shared);
    journey::pressable(*section, "sync-folder-choose")->click();
    ASSERT_TRUE(test::waitUntil([&] { return syncedOnce(c); }, 30000)) << c.syncMessage.value_or(QString()).toStdString();
    // "지금 동기화" once more: nothing new, nothing lost.
    QPushButton* now = journey::pressable(*section, "sync-folder-now");
    ASSERT_TRUE(now && now->isEnabled());
    now->click();
    ASSERT_TRUE(test::waitUntil([&] { return syncedOnce(c); }, 30000));
    UserDatabase& db = *c.userDatabase;
    const auto mark = db.findVerseMark(43, 3, 16);
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->bookmark);
    EXPECT_EQ(mark->highlight, HighlightColor::yellow);
    EXPECT_EQ(db.findVerseMark(43, 3, 17)->highlight, HighlightColor::blue);
    ASSERT_TRUE(db.findNoteByUid(QString::fromLatin1(kNoteUid)));
    EXPECT_EQ(db.findNoteByUid(QString::fromLatin1(kNoteUid))->title, QStringLiteral("두 컴퓨터의 묵상"));
    ASSERT_TRUE(sermonStoreOf(&db)->getSermon(QString::fromLatin1(kSermonUid)));
    EXPECT_EQ(sermonStoreOf(&db)->getSermon(QString::fromLatin1(kSermonUid))->title, QStringLiteral("빛과 소금"));
    ASSERT_TRUE(prayerStoreOf(db)->getPrayer(QString::fromLatin1(kPrayerUid)));
    // The status line follows the run.
    EXPECT_TRUE(test::waitUntil([&] {
      auto* status = journey::shownChild<QLabel>(*section, "sync-folder-status");
      return status && status->text().startsWith(QStringLiteral("마지막 동기화 "));
    }));
    test::grabScreenshot(*section, QStringLiteral("journey-folder-sync-second"));
    // The same section in English, redrawn in place.
    setUiLanguage(c, UiLang::en);
    EXPECT_TRUE(test::waitUntil([&] {
      auto* now = journey::shownChild<QPushButton>(*section, QStringLiteral("sync-folder-now"));
      return now && now->text() == QStringLiteral("Sync now");
    }));
    EXPECT_TRUE(test::waitUntil([&] {
      auto* status = journey::shownChild<QLabel>(*section, "sync-folder-status");
      return status && status->text().startsWith(QStringLiteral("Last synced "));
    }));
    test::grabScreenshot(*section, QStringLiteral("journey-folder-sync-second-en"));
    setUiLanguage(c, UiLang::ko);

    // The note deleted here, synced now.
    deleteNote(c, QString::fromLatin1(kNoteUid));
    journey::pressable(*section, "sync-folder-now")->click();
    ASSERT_TRUE(test::waitUntil([&] { return syncedOnce(c) && !db.findNoteByUid(QString::fromLatin1(kNoteUid)); }, 30000));
  }

  // Back on the first: its start syncs once, and the tombstone takes the note away.
  journey::useSyncDevice(first);
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_NE(frame, nullptr);
    AppController& c = frame->controller();
    EXPECT_EQ(*c.deviceId, firstId) << "the device id survives a restart";
    ASSERT_TRUE(test::waitUntil([&] { return syncedOnce(c); }, 30000)) << c.syncMessage.value_or(QString()).toStdString();
    EXPECT_FALSE(c.userDatabase->findNoteByUid(QString::fromLatin1(kNoteUid)));
    EXPECT_TRUE(c.userDatabase->findVerseMark(43, 3, 16));
  }

  // Killed in the middle of a round: the child rounds on the first device until SIGKILL.
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TARVENE_SYNC_CHILD_DEVICE"), first);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=JourneyFolderSync.DISABLED_RoundsUntilKilled")});
  ASSERT_TRUE(child.waitForStarted(10000));
  QByteArray said;
  std::set<int> committed;
  const auto ends = [&] { return said.count("end\n"); };
  ASSERT_TRUE(test::waitUntil(
      [&] {
        said += child.readAllStandardOutput();
        // Two complete rounds, then a third begun: the kill lands inside it.
        return ends() >= 2 && said.endsWith("begin\n");
      },
      120000))
      << said.toStdString();
  child.kill();  // SIGKILL
  ASSERT_TRUE(child.waitForFinished(10000));
  said += child.readAllStandardOutput();
  for (const QByteArray& line : said.split('\n'))
    if (line.startsWith("mark ")) committed.insert(line.mid(5).toInt());

  EXPECT_FALSE(committed.empty());
  // The shared file is whole (the rename only ever put a complete one in place).
  const QString firstFile = QDir(shared).filePath(QStringLiteral("tarvene-sync-") + firstId + ".json");
  QJsonParseError parse{};
  QJsonDocument::fromJson(test::readFile(firstFile), &parse);
  EXPECT_EQ(parse.error, QJsonParseError::NoError) << "the shared file was torn";

  // The first device starts again: every mark the child committed is there, and its round completes.
  journey::useSyncDevice(first);
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_NE(frame, nullptr);
    AppController& c = frame->controller();
    ASSERT_TRUE(test::waitUntil([&] { return syncedOnce(c); }, 30000)) << c.syncMessage.value_or(QString()).toStdString();
    for (const int verse : committed) EXPECT_TRUE(c.userDatabase->findVerseMark(43, 3, verse)) << verse;
  }
  // And the second gets them.
  journey::useSyncDevice(second);
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_NE(frame, nullptr);
    AppController& c = frame->controller();
    ASSERT_TRUE(test::waitUntil([&] { return syncedOnce(c); }, 30000)) << c.syncMessage.value_or(QString()).toStdString();
    for (const int verse : committed) EXPECT_TRUE(c.userDatabase->findVerseMark(43, 3, verse)) << verse;
  }
}

// In a narrow window the page that holds the sync section stays where it was
// scrolled to when a sync folder is chosen and when "지금 동기화" runs (each
// builds the section anew).
TEST(JourneyFolderSync, ThePageKeepsItsPlace) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  QTemporaryDir root;
  const QString shared = QDir(root.path()).filePath(QStringLiteral("shared"));
  QDir().mkpath(shared);
  journey::useSyncDevice(QDir(root.path()).filePath(QStringLiteral("laptop")));
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(480, 700));
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  // "백업·동기화" as the settings open it.
  ASSERT_NE(pushRoute(frame, QStringLiteral("sync/settings")), nullptr);
  SyncSection* section = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (section = journey::shownChild<SyncSection>(window)); }));
  // The page around the section (made anew with the page's content).
  const auto area = [&]() -> QScrollArea* {
    section = journey::shownChild<SyncSection>(window);
    for (QWidget* up = section ? section->parentWidget() : nullptr; up; up = up->parentWidget())
      if (auto* scroll = qobject_cast<QScrollArea*>(up)) return scroll;
    return nullptr;
  };
  ASSERT_NE(area(), nullptr);
  QPushButton* choose = journey::pressable(*section, "sync-folder-choose");
  ASSERT_NE(choose, nullptr);
  area()->ensureWidgetVisible(choose, 0, 40);
  test::settle();
  const int place = area()->verticalScrollBar()->value();
  ASSERT_GT(place, 0) << "the window is tall enough to show the folder card unscrolled";
  test::fakes().fileDialogs->dirAnswers.push_back(shared);
  QTest::mouseClick(choose, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return syncedOnce(c); }, 30000)) << c.syncMessage.value_or(QString()).toStdString();
  test::settle();
  ASSERT_NE(area(), nullptr);
  EXPECT_EQ(area()->verticalScrollBar()->value(), place) << "after choosing the folder";
  ASSERT_NE(area(), nullptr);
  QPushButton* now = journey::pressable(*section, "sync-folder-now");
  ASSERT_NE(now, nullptr);
  area()->ensureWidgetVisible(now, 0, 40);
  test::settle();
  const int again = area()->verticalScrollBar()->value();
  QTest::mouseClick(now, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !c.syncRunning; }, 30000));
  QTest::qWait(100);
  test::settle();
  ASSERT_NE(area(), nullptr);
  EXPECT_EQ(area()->verticalScrollBar()->value(), again) << "after \"지금 동기화\"";
}

}  // namespace
}  // namespace tarvene
