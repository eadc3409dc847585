// Verses into notes on the bundled King James Version: appending a passage,
// the reference insert, the side panel's text and the whole insert-into-note flow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "notes/insert_reference_dialog.h"
#include "notes/note_document.h"
#include "notes/note_embeds.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editor_page.h"
#include "notes/verses_into_notes.h"
#include "notes_fixture.h"

namespace tarvene {
namespace {

using test::noteTime;

// Tests may change what noteLinks() refers to, and that value outlives a single test. The fixture
// copies it when the test object is built, before SetUp runs, and puts the copy back afterwards.
class VersesIntoNotesTest : public test::NotesTest {
 protected:
  void TearDown() override {
    // The links go back first, while everything the base fixture set up still exists.
    noteLinks() = saved_;
    NotesTest::TearDown();
  }
  NoteLinks saved_ = noteLinks();
};

TEST_F(VersesIntoNotesTest, AppendingSeparatesPassagesByABlankLineInBothBodies) {
  const QString p1 = QStringLiteral("John 3:16 (KJV)\n16 For God so loved the world");
  const QString p2 = QStringLiteral("Ps 23:1 (KJV)\n1 The LORD is my shepherd");
  // A new note gets the passage and a line break.
  const Note fresh = appendPassageToNote(initNote(), p1, noteTime(9));
  // The two forms end differently: the stored body keeps one line break after the passage, while
  // notePlainText of the rich document stops at the passage itself.
  EXPECT_EQ(fresh.body, p1 + "\n");
  EXPECT_EQ(notePlainText(*documentFromNote(fresh)), p1);
  EXPECT_EQ(fresh.updated, noteTime(9));

  const Note twice = appendPassageToNote(fresh, p2, noteTime(10));
  // The break that already ended the first passage plus one more make the blank line, so the
  // second append must not add two breaks of its own.
  EXPECT_EQ(twice.body, p1 + "\n\n" + p2 + "\n");
  nlohmann::ordered_json expected = nlohmann::ordered_json::array();
  // The rich text ends in two breaks, the passage's own and the one that closes the last line of
  // every delta. The comparison is on the serialized string, so both passages must also have
  // merged into a single insert operation.
  expected.push_back({{"insert", (p1 + "\n\n" + p2 + "\n\n").toStdString()}});
  EXPECT_EQ(twice.rich->toStdString(), expected.dump());
  EXPECT_EQ(twice.uid, fresh.uid);
  EXPECT_EQ(twice.created, fresh.created);

  // A template note without a rich body (or with one that does not decode) is rebuilt from its plain body.
  for (const std::optional<QString>& rich : {std::optional<QString>(), std::optional<QString>("[5]")}) {
    Note templ = initNote();
    // The body ends in a line of blanks. Trailing white space has to go before the separator is
    // added, otherwise the gap to the passage would be wider than the one empty line expected
    // below.
    templ.body = QStringLiteral("설교 개요\n  \n");
    templ.rich = rich;
    const Note appended = appendPassageToNote(templ, p1, noteTime(9));
    EXPECT_EQ(appended.body, "설교 개요\n\n" + p1 + "\n");
    EXPECT_EQ(notePlainText(*documentFromNote(appended)), "설교 개요\n\n" + p1);
  }

  // Formatting of a readable rich body stays; the passage comes as plain text.
  Note rich = initNote();
  rich.body = QStringLiteral("굵게");
  rich.rich =
      QStringLiteral(R"([{"insert":"굵게","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}}])");
  const Note appended = appendPassageToNote(rich, QStringLiteral("P"), noteTime(9));
  // The bold run and the heading's line break stay separate operations with their attributes. The
  // new operation starts with a break because the heading's line is already closed: that break
  // alone forms the empty line before P.
  EXPECT_EQ(appended.rich->toStdString(),
            R"([{"insert":"굵게","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}},)"
            R"({"insert":"\nP\n\n"}])");
}

TEST_F(VersesIntoNotesTest, ATypedReferenceInsertsTheVersesTheVersionHas) {
  ASSERT_FALSE(parseInsertReference(*controller, QStringLiteral("not a reference")));
  EXPECT_EQ(insertReferenceError(), "알아볼 수 없는 주소입니다 (예: 요3:16-18, 시 23)");

  // A whole chapter: one heading whose run covers every verse, then a line per verse.
  const auto psalm = parseInsertReference(*controller, QStringLiteral(" 시 23 "));
  ASSERT_TRUE(psalm);
  const auto chapter = passageForReference(*controller, *psalm);
  ASSERT_TRUE(chapter);
  const QStringList lines = chapter->split('\n');
  // Splitting text that ends in a break yields one empty last element, hence 1 + 6 + 1 = 8. The
  // check is an ASSERT because the lines are indexed next.
  ASSERT_EQ(lines.size(), 8);  // heading, six verses, the final break
  EXPECT_TRUE(lines[0].contains(" 23:1-6 (")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("1 A Psalm of David. The LORD is my shepherd")) << lines[1].toStdString();
  EXPECT_TRUE(chapter->endsWith("\n"));

  // Only the existing part of a range (John 3 has 36 verses); none of it: nothing.
  const auto part =
      passageForReference(*controller, *parseInsertReference(*controller, QStringLiteral("John 3:35-40")));
  ASSERT_TRUE(part);
  EXPECT_TRUE(part->section('\n', 0, 0).contains(" 3:35-36 ("));
  // Verses 35 and 36 remain of 35-40: the heading and two verse lines, each closed by a break,
  // make three.
  EXPECT_EQ(part->count('\n'), 3);
  // Parsing does not look at whether the verses exist: 3:40-41 still gives a reference, which is
  // dereferenced here, and only the passage lookup comes back empty.
  EXPECT_FALSE(passageForReference(*controller, *parseInsertReference(*controller, QStringLiteral("John 3:40-41"))));

  // The inserted heading is a reference of its own: the next save links the note to it.
  Note note = initNote();
  auto document = documentFromNote(note);
  insertTextAtCursor(*document, {}, *part);
  // Only the plain body is copied back into the note, so the link found below must come from the
  // heading in that text.
  note.body = notePlainText(*document);
  saveNoteWithRefs(*controller, note);
  // A link is book, chapter, first and last verse, with John as book 43. It holds the shortened
  // range 35-36 from the heading, not the 35-40 that was typed.
  EXPECT_EQ(db().noteRefsOf(note.uid), (std::vector<NoteLink>{{43, 3, 35, 36}}));
}

TEST_F(VersesIntoNotesTest, SidePanelTextJoinsRunsWithABlank) {
  const std::vector<VerseRow> rows = {{1, "a", {}}, {2, "b", {}}, {3, "c", {}}, {4, "d", {}}, {5, "e", {}}};
  // The selection comes unsorted. It is put in verse order and grouped into runs, so 5, 1, 2, 3
  // becomes "1-3, 5", and the unselected verse 4 is missing from both heading and lines.
  EXPECT_EQ(sidePanelPassageText("요한복음", 3, rows, {5, 1, 2, 3}, "KJV"),
            "요한복음 3:1-3, 5 (KJV)\n1. a\n2. b\n3. c\n5. e\n");
  // An empty selection stands for all rows, not for none. The version label is printed as given,
  // here in lower case.
  EXPECT_EQ(sidePanelPassageText("John", 1, rows, {}, "kjv"), "John 1:1-5 (kjv)\n1. a\n2. b\n3. c\n4. d\n5. e\n");
}

TEST_F(VersesIntoNotesTest, InsertIntoANewNoteStoresItAndOpensTheEditor) {
  // Without a frame the editor opens as a window of its own.
  auto editorPage = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* editor = qobject_cast<NoteEditorPage*>(w)) return editor;
    // The cast gives both return statements the same type; a bare nullptr would make the deduction
    // of the lambda's return type fail.
    return static_cast<NoteEditorPage*>(nullptr);
  };
  QWidget screen;
  screen.resize(800, 600);
  screen.show();
  const QString passage = QStringLiteral("Ps 23:1 (KJV)\n1 The LORD is my shepherd; I shall not want.");
  std::exception_ptr error;
  // The flow runs on while the test clicks through it. Its handle is kept because the test asks
  // twice whether it is finished: once with the editor open, once after the editor is gone.
  // Exceptions land in error and are checked at the end.
  auto flow = test::detail::capture(appendToChosenNote(&screen, *controller, passage), error);

  ListRow* fresh = nullptr;
  // The predicate also stores the row it finds, so the pointer is ready for the click once the
  // wait succeeds.
  ASSERT_TRUE(test::waitUntil([&] { return (fresh = screen.findChild<ListRow*>("note-picker-new")) != nullptr; }));
  QTest::mouseClick(fresh, Qt::LeftButton, {}, fresh->rect().center());
  ASSERT_TRUE(test::waitUntil([&] { return editorPage() != nullptr; }));
  // A copy, because the page is deleted further down.
  const Note opened = editorPage()->note();

  // The lookup happens while the editor is still open: the note has to be in the database before
  // the user edits or closes anything.
  const auto stored = db().findNoteByUid(opened.uid);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(opened.id);
  EXPECT_EQ(editorPage()->body()->toPlainText().trimmed(), passage);
  EXPECT_EQ(stored->body, passage + "\n");
  EXPECT_EQ(db().noteRefsOf(stored->uid), (std::vector<NoteLink>{{19, 23, 1, 1}}));
  EXPECT_FALSE(flow.isReady());  // waits for the editor

  // Destroying the page without closing it first must be enough to end the flow, which would
  // otherwise wait forever.
  QWidget* page = editorPage();
  ASSERT_TRUE(page);
  delete page;
  ASSERT_TRUE(test::waitUntil([&] { return flow.isReady(); }));
  EXPECT_FALSE(error);
}

TEST_F(VersesIntoNotesTest, ThePickerOffersTheEightLatestNotes) {
  // Later notes get later update times, so the order expected below is 10 down to 3: eight rows,
  // with notes 1 and 2 left out.
  for (int i = 1; i <= 10; ++i) {
    Note n = initNote();
    n.title = QStringLiteral("노트 %1").arg(i);
    n.updated = noteTime(i);
    db().storeNote(n, {});
  }
  QWidget screen;
  screen.resize(800, 600);
  screen.show();
  std::exception_ptr error;
  auto flow = test::detail::capture(appendToChosenNote(&screen, *controller, QStringLiteral("P")), error);
  ASSERT_TRUE(test::waitUntil([&] { return screen.findChild<ListRow*>("note-picker-new") != nullptr; }));
  const auto rows = screen.findChildren<ListRow*>("note-picker-note");
  ASSERT_EQ(rows.size(), 8);
  EXPECT_EQ(rows[0]->titleLabel()->toolTip(), "노트 10");
  EXPECT_EQ(rows[0]->subtitleLabel()->text(), "2026.03.10 09:00");
  EXPECT_EQ(rows[7]->titleLabel()->toolTip(), "노트 3");

  // Dismissed: nothing changes and no editor opens.
  QTest::keyClick(rows[0]->window(), Qt::Key_Escape);
  QWidget* sheet = rows[0]->window()->findChild<QWidget*>("note-picker");
  // The first Escape may already have removed the picker, so the second one is sent only if it is
  // still found.
  if (sheet) QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return flow.isReady(); }));
  // Still ten notes, so dismissing the picker did not store a new one either.
  EXPECT_EQ(count("notes"), 10);
  EXPECT_FALSE(db().findNoteByUid(db().listNotes()[0].uid)->body.contains("P"));
}

}  // namespace
}  // namespace tarvene

namespace tarvene {
namespace {

class InsertReferenceTest : public test::NotesTest {
 protected:
  // Waits for a dialog that a running flow opens and returns null if none appears in time, so
  // callers assert on the result. The visibility check passes over a dialog that was already
  // accepted but not yet destroyed, which matters when a test opens two in a row.
  static InsertReferenceDialog* openDialog() {
    InsertReferenceDialog* found = nullptr;
    test::waitUntil([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<InsertReferenceDialog*>(w); d && d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  // Submits through a Return key press in the field, the way a user does, instead of calling the
  // dialog's accept directly.
  static void submit(InsertReferenceDialog& dialog, const QString& text) {
    dialog.field()->setText(text);
    QTest::keyClick(dialog.field(), Qt::Key_Return);
  }
};

TEST_F(InsertReferenceTest, AnUnreadableReferenceKeepsTheDialogOpenWithItsError) {
  InsertReferenceDialog dialog(*controller);
  dialog.show();
  EXPECT_EQ(dialog.field()->placeholderText(), "요3:16-18");
  submit(dialog, QStringLiteral("아무 말"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.errorLabel()->isHidden());
  EXPECT_EQ(dialog.errorLabel()->text(), "알아볼 수 없는 주소입니다 (예: 요3:16-18, 시 23)");
  // The same dialog takes a second attempt after the error, and blanks around the reference do not
  // count.
  submit(dialog, QStringLiteral(" John 3:16-18 "));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.reference(), VerseRef(43, 3, 16, 18));
}

TEST_F(InsertReferenceTest, InsertPassageReplacesTheSelectionWithTheVerses) {
  QWidget screen;
  screen.show();
  auto document = documentFromNote(initNote());
  insertTextAtCursor(*document, {}, QStringLiteral("before [x] after"));
  // The outer optional is filled when the flow finishes; the inner one holds the position after
  // the inserted text, or nothing if no text went in.
  std::optional<std::optional<int>> result;
  std::exception_ptr error;
  // "before " is seven characters long, so the range 7 to 10 covers exactly "[x]".
  auto flow = test::detail::capture(insertPassage(&screen, *controller, document.get(), {7, 10}), result, error);
  InsertReferenceDialog* dialog = openDialog();
  ASSERT_TRUE(dialog);
  submit(*dialog, QStringLiteral("John 3:16"));
  ASSERT_TRUE(test::waitUntil([&] { return flow.isReady(); }));
  ASSERT_TRUE(result && *result);
  const QString text = document->toPlainText();
  // The heading is built from the parsed reference, not from the typed text: "John" comes back as
  // the Korean short name.
  EXPECT_TRUE(text.startsWith("before 요 3:16 (킹제임스 성경 (KJV))\n16 For God")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("\n after"));
  // The returned position lies directly behind the passage's final break, so the character before
  // it is a paragraph separator and typing would continue in front of " after".
  EXPECT_EQ(document->characterAt(**result - 1), QChar::ParagraphSeparator);

  // A passage the version lacks inserts nothing.
  const QString before = noteRichText(*document);
  auto missing = test::detail::capture(insertPassage(&screen, *controller, document.get(), {}), result, error);
  dialog = openDialog();
  ASSERT_TRUE(dialog);
  submit(*dialog, QStringLiteral("John 3:40"));
  ASSERT_TRUE(test::waitUntil([&] { return missing.isReady(); }));
  // result still holds the first run's position until this flow ends, so it may be read only after
  // the wait above. Now the inner optional must be empty.
  EXPECT_FALSE(*result);
  EXPECT_EQ(noteRichText(*document), before);
  EXPECT_FALSE(error);
}

}  // namespace
}  // namespace tarvene

namespace tarvene {
namespace {

class NotePickerScreenshots : public test::NotesTest {
 protected:
  // Language and theme apply to the whole application, so they are set back for later tests, which
  // compare Korean texts.
  void TearDown() override {
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
    NotesTest::TearDown();
  }
};

TEST_F(NotePickerScreenshots, PickerAndInsertVerseDialogInBothThemesAndLanguages) {
  for (int i = 1; i <= 3; ++i) {
    Note n = initNote();
    // The second note has no title and the others have one too long for a row, so the pictures
    // show both cases.
    n.title = i == 2 ? QString()
                     : QStringLiteral("로마서 8장 묵상 %1 — 아주 긴 제목이 한 줄을 넘으면 말줄임표로 잘립니다").arg(i);
    n.body = QStringLiteral("첫 줄이 제목이 되는 노트\n둘째 줄");
    n.updated = noteTime(i, 21, 5);
    db().storeNote(n, {});
  }
  for (auto lang : {UiLang::ko, UiLang::en}) {
    // Language and theme are set before the widgets of each round are created, so nothing in a
    // picture was built under the previous settings.
    setUiLang(lang);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      const QString suffix =
          QStringLiteral("%1_%2").arg(uiLangCode(lang)).arg(brightness == Brightness::dark ? "dark" : "light");
      QWidget screen;
      screen.resize(lang == UiLang::ko ? 560 : 380, 640);
      screen.show();
      std::exception_ptr error;
      auto flow = test::detail::capture(appendToChosenNote(&screen, *controller, QStringLiteral("P")), error);
      ASSERT_TRUE(test::waitUntil([&] { return screen.findChild<ListRow*>("note-picker-new") != nullptr; }));
      // Lets pending layout and paint events run before the picture is taken.
      QApplication::processEvents();
      EXPECT_EQ(screen.findChildren<ListRow*>("note-picker-note").size(), 3);
      EXPECT_FALSE(test::grabScreenshot(screen, "note-picker-" + suffix).isEmpty());
      QTest::keyClick(screen.findChild<QWidget*>("note-picker"), Qt::Key_Escape);
      // The flow works on screen, which is destroyed at the end of this round, so it has to finish
      // first.
      ASSERT_TRUE(test::waitUntil([&] { return flow.isReady(); }));

      InsertReferenceDialog dialog(*controller);
      dialog.show();
      // A lone question mark is no reference, so Return leaves the dialog open and the picture
      // includes the error line.
      dialog.field()->setText(QStringLiteral("?"));
      QTest::keyClick(dialog.field(), Qt::Key_Return);
      EXPECT_FALSE(test::grabScreenshot(dialog, "insert-reference-" + suffix).isEmpty());
    }
  }
}

}  // namespace
}  // namespace tarvene
