// A note from the notes section through the program's own composition: a new
// note, a title, its look changed from the appearance sheet, stored as it is
// changed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "notes/ui/new_note_dialog.h"
#include "notes/ui/note_appearance_sheet.h"
#include "notes/ui/note_editor_page.h"
#include "notes/ui/notes_page.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace notes_journey {

TEST(JourneyNotes, NewNoteAppearancePaperChangeIsStored) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  // A first Bible, as a newcomer gets it from the welcome page.
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();

  // The notes section from the rail, then "새 노트" and the blank template.
  ASSERT_NE(frame->rail(), nullptr);
  frame->rail()->entry(Section::notes)->click();
  NotesPage* notes = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (notes = window.findChild<NotesPage*>()) && notes->isVisible(); }));
  notes->findChild<QAbstractButton*>(QStringLiteral("new-note"))->click();
  NewNoteDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (QWidget* w : QApplication::allWidgets())
      if ((dialog = qobject_cast<NewNoteDialog*>(w)) && dialog->isVisible()) return true;
    return false;
  }));
  QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("create-note")), Qt::LeftButton);
  NoteEditorPage* editor = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (editor = window.findChild<NoteEditorPage*>()) && editor->isVisible(); }));
  QTest::keyClicks(editor->titleField(), QStringLiteral("Journey"));

  // The look button, the grid paper: stored at once, the sheet still open.
  editor->findChild<QAbstractButton*>(QStringLiteral("note-look"))->click();
  NoteAppearanceSheet* sheet = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (sheet = window.findChild<NoteAppearanceSheet*>()) && sheet->isVisible(); }));
  test::settle();
  auto* grid = sheet->findChild<QAbstractButton*>(QStringLiteral("paper-grid"));
  ASSERT_NE(grid, nullptr);
  QTest::mouseClick(grid, Qt::LeftButton);
  const QString uid = editor->note().uid;
  const auto stored = c.userDatabase->findNoteByUid(uid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->look.paper, NotePaper::grid);
  EXPECT_EQ(stored->title, QStringLiteral("Journey"));
  EXPECT_TRUE(sheet->isVisible());
  test::grabScreenshot(window, QStringLiteral("journey-note-appearance"));
}

}  // namespace notes_journey
}  // namespace tarvene
