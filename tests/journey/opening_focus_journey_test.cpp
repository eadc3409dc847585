// Screens and dialogs that open ready for the keyboard, reached as a person
// reaches them from the first window: what is typed straight away lands in
// the field (or the keys go to the view) without a click first.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <optional>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "notes/ui/new_note_dialog.h"
#include "notes/ui/note_editor_page.h"
#include "notes/ui/notes_page.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/presentation_view.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_paragraph_model.h"
#include "reader/ui/verse_selection.h"
#include "reader/ui/version_switching.h"
#include "support/test_support.h"

namespace tarvene {
namespace opening_focus_journey {

constexpr int kJohn = 43;

// The shown widget of that name in any window (dialogs and full-screen views are windows of their own).
QWidget* shownAnywhere(const QString& name) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

QString fieldText(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText();
  if (auto* rich = qobject_cast<QTextEdit*>(w)) return rich->toPlainText();
  return {};
}

QString nameOf(const QWidget* w) {
  return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()
           : QStringLiteral("nothing");
}

// One way in: how a person opens it, the widget that must then hold the
// focus, and what typing there shows (empty: a view that takes keys only).
struct Opening {
  const char* what;
  std::function<void()> open;
  QString focused;
  QString typed;
  std::function<void(QWidget* holder)> close;
  // The field's text after the typing when it is not the text it opened with followed by what was typed.
  std::optional<QString> shows = std::nullopt;
};

// Opens it, checks the focus once its window is active, types through the
// focus widget (never the field itself) and closes it again.
void walkOpening(const Opening& opening) {
  SCOPED_TRACE(opening.what);
  opening.open();
  QWidget* holder = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (holder = shownAnywhere(opening.focused)) != nullptr; }, 10000))
      << "nothing named " << opening.focused.toStdString() << " shows";
  ASSERT_TRUE(QTest::qWaitForWindowActive(holder->window()));
  test::settle();
  QWidget* focus = QApplication::focusWidget();
  EXPECT_EQ(focus, holder) << "the focus is on " << nameOf(focus).toStdString();
  if (!opening.typed.isEmpty() && focus) {
    const QString before = fieldText(holder);
    QTest::keyClicks(focus, opening.typed);
    EXPECT_EQ(fieldText(holder).toStdString(), opening.shows.value_or(before + opening.typed).toStdString());
  }
  opening.close(holder);
  test::settle();
}

void rejectDialogOf(QWidget* holder) {
  auto* dialog = qobject_cast<QDialog*>(holder->window());
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  ASSERT_TRUE(test::waitUntil([&] { return !shownAnywhere(holder->objectName()); }));
}

TEST(JourneyOpeningFocus, FieldsAndViewsThatOpenFocusedTakeTheFirstKeys) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  goToChapter(c, kJohn, 3);
  ASSERT_NE(journey::shownReader(frame), nullptr);

  // A pushed page closes with Escape typed where the focus is: the keys reached it.
  auto escapeToReader = [&](QWidget*) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 0; }));
  };
  auto barButton = [&](const char* name) {
    ReaderPage* page = journey::shownReader(frame);
    auto* button = page ? page->appBar()->findChild<QToolButton*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(button, nullptr) << name << " is in the reader's bar at 1280 px";
    if (button) button->click();
  };

  const Opening readerOpenings[] = {
      {"the search page from the reader's bar", [&] { barButton("search"); }, QStringLiteral("search-field"),
       QStringLiteral("grace"), escapeToReader},
      {"the go-to panel from the reader's title", [&] { barButton("reader-title"); }, QStringLiteral("goto-address"),
       QStringLiteral("ps"), rejectDialogOf},
      {"the version finder from the version menu",
       [&] {
         // The version menu's "find" entry; the menu shows it beside parallel panes.
         auto* chip =
             new PaneVersionChip(c, -1, c.state<ReaderState>().currentVersion, true, journey::shownReader(frame));
         chip->choose(QStringLiteral("-search"));
       },
       QStringLiteral("version-search-field"), QStringLiteral("kjv"), rejectDialogOf},
      {"the sticky editor from the verse sheet",
       [&] {
         VerseActionSheet* sheet = journey::tapVerse(journey::shownReader(frame), 16);
         ASSERT_NE(sheet, nullptr);
         auto* tile = sheet->findChild<QAbstractButton*>(QStringLiteral("action-") + localize("포스트잇"));
         ASSERT_NE(tile, nullptr);
         tile->click();
       },
       QStringLiteral("sticky-text"), QStringLiteral("a word"),
       [&](QWidget* holder) {
         rejectDialogOf(holder);
         ASSERT_TRUE(test::waitUntil([&] { return !journey::shownChild<VerseActionSheet>(window); }));
       }},
      {"the book view from Ctrl+B",
       [&] {
         ReaderPage* page = journey::shownReader(frame);
         QApplication::setActiveWindow(&window);
         page->setFocus();
         QTest::keyClick(window.focusWidget(), Qt::Key_B, Qt::ControlModifier);
       },
       QStringLiteral("book-page-area"), QString(), escapeToReader},
      {"the presentation from the selection bar",
       [&] {
         toggleVerseSelection(c, 16);
         QAbstractButton* present = nullptr;
         ASSERT_TRUE(test::waitUntil([&] {
           return (present = qobject_cast<QAbstractButton*>(shownAnywhere(QStringLiteral("selection-present"))));
         }));
         present->click();
       },
       QStringLiteral("presentation-view"), QString(),
       [&](QWidget*) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         ASSERT_TRUE(test::waitUntil([&] { return !shownAnywhere(QStringLiteral("presentation-view")); }));
         clearVerseSelection(c);
       }},
  };
  for (const Opening& opening : readerOpenings) walkOpening(opening);

  // The topical index (wide, so its field starts focused) and the name of a new screen set.
  frame->rail()->entry(Section::library)->click();
  ASSERT_TRUE(journey::downloadFromManager(window, c, QStringLiteral("topics-nave")));
  frame->rail()->entry(Section::home)->click();
  const Opening homeOpenings[] = {
      {"the topical index from Ctrl+Shift+T",
       [&] {
         QApplication::setActiveWindow(&window);
         QTest::keyClick(window.focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
       },
       QStringLiteral("topic-search-field"), QStringLiteral("faith"), escapeToReader},
      {"the screen set's name from the home page's study tools",
       [&] {
         QToolButton* tool = nullptr;
         ASSERT_TRUE(test::waitUntil([&] {
           return (tool = journey::shownChild<QToolButton>(window, QStringLiteral("study-tool-screen-sets")));
         }));
         tool->click();
         QWidget* add = nullptr;
         ASSERT_TRUE(test::waitUntil([&] { return (add = shownAnywhere(QStringLiteral("screen-set-add"))); }));
         QTest::mouseClick(add, Qt::LeftButton);
       },
       QStringLiteral("screen-set-name"), QStringLiteral(" mine"),
       [&](QWidget* holder) {
         rejectDialogOf(holder);
         auto* sheet = journey::shownChild<BottomSheet>(window);
         ASSERT_NE(sheet, nullptr);
         sheet->dismiss();
         ASSERT_TRUE(test::waitUntil([&] { return !journey::shownChild<BottomSheet>(window); }));
       },
       QStringLiteral(" mine")},  // the proposed name opens selected, so typing replaces it
  };
  for (const Opening& opening : homeOpenings) walkOpening(opening);

  // The note editor's dialogs, from a new note of the notes section.
  frame->rail()->entry(Section::notes)->click();
  NotesPage* notes = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (notes = journey::shownChild<NotesPage>(window)) != nullptr; }));
  notes->findChild<QAbstractButton*>(QStringLiteral("new-note"))->click();
  QAbstractButton* create = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (create = qobject_cast<QAbstractButton*>(shownAnywhere(QStringLiteral("create-note")))); }));
  QTest::mouseClick(create, Qt::LeftButton);
  NoteEditorPage* editor = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (editor = journey::shownChild<NoteEditorPage>(window)) != nullptr; }));
  auto stripButton = [&](const char* name) {
    auto* button = editor->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  };
  const Opening noteOpenings[] = {
      {"the insert-verse dialog", [&] { stripButton("note-passage"); }, QStringLiteral("insert-reference-field"),
       QStringLiteral("jn3:16"), rejectDialogOf},
      {"the note's sticky dialog", [&] { stripButton("note-sticky"); }, QStringLiteral("note-sticky-text"),
       QStringLiteral("a memo"), rejectDialogOf},
  };
  for (const Opening& opening : noteOpenings) walkOpening(opening);
}

}  // namespace opening_focus_journey
}  // namespace tarvene
