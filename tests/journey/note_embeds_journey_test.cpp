// Writing a note with a shape and a table through the program's own
// composition: a new note from the notes section, both embeds from the
// editor's toolbar, the note saved as a web page, printed through the browser
// and presented as slides.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/ui/print_service.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "notes/note_document.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editor_page.h"
#include "notes/ui/note_embed_dialogs.h"
#include "reader/ui/presentation_view.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace note_embeds_journey_test {

// Runs the whole program in one window and takes a single note from an empty library to a slide
// show, each step using what the one before left on screen. Pages and dialogs appear on later
// turns of the event loop, so the steps poll for a widget and go on once it is there. The checks
// then read the same note four ways: its encoded text, the exported page, the printed address and
// the slide deck. The helpers differ in where they look: one scans the application's top-level
// windows, the other the main window's children.
template <typename T>
T* shownTopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// Each poll overwrites the pointer, so a wait that never finds such a child returns null and the
// caller's assertion ends the test.
template <typename Dialog>
Dialog* shownDialog(QWidget& window) {
  Dialog* dialog = nullptr;
  test::waitUntil([&] { return (dialog = window.findChild<Dialog*>()) != nullptr && dialog->isVisible(); });
  return dialog;
}

TEST(JourneyNoteEmbeds, ShapeAndTableThenExportPrintAndSlides) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  // Installed before the window exists and kept to the end: the export step queues its answer here
  // and the print step reads the opened address from it.
  const test::FakePlugins plugins = test::installFakePlugins();
  MainWindow window;
  window.resize(1280, 800);
  appMain(window, {});
  window.show();
  HomeFrame* frame = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (frame = window.findChild<HomeFrame*>()) != nullptr; }, 20000));
  AppController& c = frame->controller();

  // A Bible first: the sections open once one is installed.
  QPushButton* choose = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (choose = window.findChild<QPushButton*>("welcome-choose-bibles")); }, 20000));
  ASSERT_TRUE(test::waitUntil([&] { return c.moduleManager->catalogue().has_value(); }, 20000));
  choose->click();
  ModuleManagerPage* manager = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (manager = window.findChild<ModuleManagerPage*>()) != nullptr; }));
  QToolButton* download = nullptr;
  // The row and its button are looked up afresh on each poll; a missing row or a disabled button
  // just means another turn.
  ASSERT_TRUE(test::waitUntil(
      [&] {
        QWidget* row = manager->findChild<QWidget*>(QStringLiteral("catalogue-en-kjv"));
        download = row ? row->findChild<QToolButton*>("catalogue-download") : nullptr;
        return download && download->isEnabled();
      },
      20000));
  download->click();
  // Both conditions matter: the rail is used next, so the frame must have left reader-only mode
  // with no pushed page remaining.
  ASSERT_TRUE(test::waitUntil([&] { return !frame->readerOnly() && frame->pushedCount() == 0; }, 60000));

  // Notes → "새 노트" → "만들기": the editor.
  frame->rail()->entry(Section::notes)->click();
  QAbstractButton* newNote = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    // The name may match hidden buttons too, so only a visible one is taken.
    for (auto* b : window.findChildren<QAbstractButton*>("new-note"))
      if (b->isVisible()) newNote = b;
    return newNote != nullptr;
  }));
  newNote->click();
  QWidget* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("new-note-dialog") && w->isVisible()) dialog = w;
    // The dialog is accepted either as a window of its own or as a child of the main window.
    if (!dialog)
      if (auto* d = window.findChild<QWidget*>("new-note-dialog"); d && d->isVisible()) dialog = d;
    return dialog != nullptr;
  }));
  QTest::mouseClick(dialog->findChild<QAbstractButton*>("create-note"), Qt::LeftButton);
  NoteEditorPage* editor = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (editor = window.findChild<NoteEditorPage*>()) && editor->isVisible(); }));
  editor->titleField()->setText(QStringLiteral("Love one another"));
  editor->body()->setFocus();
  // The newline ends the reference's paragraph, so the embeds go in after it; the reference itself
  // gives the verse slide checked at the end.
  editor->body()->insertPlainText(QStringLiteral("John 3:16\n"));

  // "도형 넣기" and "표 넣기" from the toolbar, each applied as it opens.
  editor->findChild<QToolButton*>("note-shape")->click();
  auto* shape = shownDialog<ShapeEditorDialog>(window);
  ASSERT_TRUE(shape);
  shape->textField()->setText(QStringLiteral("God is love"));
  QTest::mouseClick(shape->findChild<QWidget*>("note-shape-apply"), Qt::LeftButton);
  // findChild also finds hidden widgets, so this waits until the dialog is gone from the window,
  // not merely closed.
  ASSERT_TRUE(test::waitUntil([&] { return !window.findChild<ShapeEditorDialog*>(); }));
  editor->findChild<QToolButton*>("note-table")->click();
  auto* table = shownDialog<TableEditorDialog>(window);
  ASSERT_TRUE(table);
  // Row 0 is exported as the header, which is why the page is later searched for this word inside
  // a th element.
  table->cell(0, 0)->setPlainText(QStringLiteral("Verse"));
  QTest::mouseClick(table->findChild<QWidget*>("note-table-apply"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !window.findChild<TableEditorDialog*>(); }));
  const NoteOps ops = noteOpsFromDocument(*editor->body()->document());
  const QString rich = encodeNoteOps(ops);
  EXPECT_TRUE(rich.contains(QStringLiteral("tarvene-shape")) && rich.contains(QStringLiteral("tarvene-table")));
  test::grabScreenshot(window, QStringLiteral("journey-note-embeds"));

  // The more menu's ".html" entry writes the page the user picked.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("love.html"));
  // Queued before the trigger, because the export asks for its path while the action runs.
  plugins.fileDialogs->saveAnswers.push_back(path);
  QAction* html = editor->findChild<QAction*>("note-menu-html");
  ASSERT_TRUE(html && html->isVisible());
  html->trigger();
  // Read with no wait, so the file must be written by the time trigger() returns.
  const QByteArray page = test::readFile(path);
  EXPECT_TRUE(page.contains("class=\"note-shape\"") && page.contains("<th>Verse</th>"));
  // value(0) yields an empty string if no name was suggested, so the check fails instead of
  // indexing an empty list.
  EXPECT_EQ(plugins.fileDialogs->suggestedNames.value(0), QStringLiteral("Love one another.html"));

  // Ctrl+P opens the served page in the browser.
  QApplication::setActiveWindow(&window);
  editor->body()->setFocus();
  QTest::keyClick(editor->body(), Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(test::waitUntil([&] { return !plugins.urls->opened.isEmpty(); }));
  EXPECT_EQ(test::printPageAddress(plugins.urls->opened.front()).host(), QStringLiteral("127.0.0.1"));
  stopPrintServer();

  // Slides: the title, the reference's paragraph, its verse, and the shape's text as a paragraph.
  editor->findChild<QAction*>("note-menu-slides")->trigger();
  PresentationView* view = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (view = shownTopLevel<PresentationView>()) != nullptr; }));
  // Slides 0 and 2 are indexed below, so at least three must exist.
  ASSERT_GE(view->deck().slides().size(), 3u);
  EXPECT_EQ(view->deck().slides()[0].text, QStringLiteral("Love one another"));
  EXPECT_TRUE(view->deck().slides()[2].caption.contains(QStringLiteral("3:16")));
  view->requestClose();
  ASSERT_TRUE(test::waitUntil([&] { return shownTopLevel<PresentationView>() == nullptr; }));
}

}  // namespace note_embeds_journey_test
}  // namespace tarvene
