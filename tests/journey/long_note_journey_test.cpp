// One very long note through the program's own composition: a backup holding
// a 50 MB note restored from the settings, a second start that still reaches
// its first screen at once, the notes section and home again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/ui/elided_lines.h"
#include "core/ui/list_row.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "notes/ui/notes_page.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace long_note_journey {

constexpr qsizetype kNoteBytes = 50 * 1000 * 1000;

// A backup as the program writes it, from a scratch database holding the one note.
QString writeBackup(const QString& folder, QString* body) {
  const QString line = QStringLiteral("태초에 말씀이 계시니라 In the beginning was the Word. #말씀\n");
  const qsizetype lineBytes = line.toUtf8().size();
  *body = QStringLiteral("긴 묵상의 첫 줄\n") + line.repeated(kNoteBytes / lineBytes + 1);
  auto scratch = UserDatabase::init(db::Database::openMemory(), [] { return QDateTime::currentDateTime(); });
  Note note = initNote();
  note.title = QString();
  note.body = *body;
  scratch->writeNoteRow(note, {});
  const QString path = folder + QStringLiteral("/tarvene-backup-long.json");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(scratch->exportUserData()) < kNoteBytes) return {};
  return path;
}

QWidget* shownRecentNote(QWidget& window) { return journey::shownChild<QWidget>(window, QStringLiteral("recent-note")); }

void clickRail(HomeFrame* frame, Section section) {
  ASSERT_NE(frame->rail(), nullptr);
  RailEntry* entry = frame->rail()->entry(section);
  ASSERT_NE(entry, nullptr);
  entry->click();
}

TEST(JourneyLongNote, AFiftyMegabyteNoteRestoresAndTheProgramStillStartsAtOnce) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  QTemporaryDir folder;
  QString body;
  const QString backup = writeBackup(folder.path(), &body);
  ASSERT_FALSE(backup.isEmpty());
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
    AppController& c = frame->controller();

    // Settings → backup → "백업 가져오기", answering the file dialog with the backup.
    test::fakes().fileDialogs->openAnswers.push_back(backup);
    auto* settings = window.findChild<QAbstractButton*>(QStringLiteral("rail-settings"));
    ASSERT_NE(settings, nullptr);
    settings->click();
    ListRow* row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (row = journey::shownChild<ListRow>(window, "settings-backup")); }));
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return (row = journey::shownChild<ListRow>(window, "about-restore")); }));
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return c.userDatabase->listNoteSummaries().size() == 1; }, 60000));
    const auto restored = c.userDatabase->listNoteSummaries();
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(c.userDatabase->findNoteByUid(restored[0].uid)->body, body) << "the whole note came in";
  }

  // The second start on the same folders opens on home, its notes card showing the note's first line.
  MainWindow window;
  QElapsedTimer started;
  started.start();
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  QWidget* recent = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (recent = shownRecentNote(window)); }, 20000));
  const qint64 firstScreen = started.elapsed();
  // Only a start that reads the whole note (seconds under the sanitizers) fails here; how fast the
  // program starts is the start-up benchmark's to judge, not a test's on a machine of unknown load.
  EXPECT_LT(firstScreen, 5000) << "the first screen took " << firstScreen << " ms";
  auto* title = recent->findChild<QLabel*>(QStringLiteral("recent-note-title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->toolTip(), QStringLiteral("긴 묵상의 첫 줄"));

  // 노트: the one card, its tag counted from the whole text, opened later in full.
  clickRail(frame, Section::notes);
  NotesPage* notes = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (notes = journey::shownChild<NotesPage>(window)); }, 20000));
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ElidedLines>(*notes, "note-card-preview"); }));
  EXPECT_EQ(notes->findChildren<QWidget*>(QStringLiteral("note-card")).size(), 1);
  auto* chip = notes->findChild<QAbstractButton*>(QStringLiteral("tag-chip"));
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->text(), QStringLiteral("#말씀 1"));
  test::grabScreenshot(window, QStringLiteral("journey-long-note-notes"));

  // And home again, its notes card showing the note's start.
  clickRail(frame, Section::home);
  ASSERT_TRUE(test::waitUntil([&] { return (recent = shownRecentNote(window)); }, 20000));
  test::settle();
  auto* start = recent->findChild<QLabel*>(QStringLiteral("recent-note-body"));
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->toolTip().startsWith(QStringLiteral("긴 묵상의 첫 줄 태초에 말씀이")));
  test::grabScreenshot(window, QStringLiteral("journey-long-note-home"));
}

}  // namespace long_note_journey
}  // namespace tarvene
