// A preacher's first sermon through the program's own composition: the rail's
// sermons section, "새 설교안", the information dialog, and the note editor
// opening on the new sermon's note; back in the archive the sermon is listed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/ui/page_stack.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "notes/sermons/sermon_archive.h"
#include "notes/sermons/sermon_archive_page.h"
#include "notes/sermons/sermon_info_dialog.h"
#include "notes/ui/note_editor_page.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

TEST(JourneySermons, NewSermonFromTheArchiveOpensItsNote) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  // The sections show once there is a Bible: King James from the welcome page.
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  ASSERT_TRUE(test::waitUntil([&] { return frame->rail() && frame->rail()->entry(Section::sermons); }, 20000));
  frame->rail()->entry(Section::sermons)->click();

  SermonArchivePage* archive = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (archive = journey::shownChild<SermonArchivePage>(window)) != nullptr; }));
  QAbstractButton* create = archive->findChild<QAbstractButton*>("new-sermon");
  ASSERT_TRUE(create && create->isEnabled());
  create->click();

  SermonInfoDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = journey::shownChild<SermonInfoDialog>(window)) != nullptr; }));
  dialog->findChild<QLineEdit*>("sermon-field-0")->setText(QStringLiteral("빛과 소금"));
  dialog->findChild<QLineEdit*>("sermon-field-4")->setText(QStringLiteral("마 5:13-16"));
  dialog->findChild<QAbstractButton*>("save-sermon-info")->click();

  // The note editor opens over the archive on the sermon's new note.
  NoteEditorPage* editor = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (editor = journey::shownChild<NoteEditorPage>(window)) != nullptr; }));
  const Note note = editor->noteFromEditor();
  EXPECT_EQ(note.title, QStringLiteral("빛과 소금"));
  EXPECT_TRUE(note.body.section(u'\n', 1, 1).endsWith(QStringLiteral(" : 마 5:13-16"))) << note.body.toStdString();

  // The passage typed into the dialog is a verse link of the note.
  EXPECT_EQ(c.userDatabase->noteRefsOf(note.uid), (std::vector<NoteLink>{{40, 5, 13, 16}}));
  SermonStore* store = sermonStoreOf(c.userDatabase.get());
  ASSERT_TRUE(store);
  const auto sermons = store->listSermons();
  ASSERT_EQ(sermons.size(), 1u);
  EXPECT_EQ(sermons[0].note, std::optional<QString>(note.uid));
  EXPECT_TRUE(c.userDatabase->findNoteByUid(note.uid));

  // Back to the archive, which lists the sermon under its note's title.
  ASSERT_TRUE(popPage(editor));
  ASSERT_TRUE(test::waitUntil([&] {
    return archive->isVisible() && archive->findChild<QWidget*>(QStringLiteral("sermon-") + sermons[0].uid) != nullptr;
  }));
  EXPECT_EQ(store->getSermon(sermons[0].uid)->title, QStringLiteral("빛과 소금"));
}

}  // namespace
}  // namespace tarvene
