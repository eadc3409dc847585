// The note editor: its save paths on the fake clock, the side panel's place,
// find and replace, image sizes and paste.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

#include "core/composition.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/theme.h"
#include "notes/note_document.h"
#include "notes/note_embeds.h"
#include "notes/note_images.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes/notes_setup.h"
#include "notes/ui/bible_side_panel.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editing.h"
#include "notes/ui/note_editor_page.h"
#include "notes_fixture.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;
using test::noteTime;

// Builds a picture in memory and returns it as PNG bytes. The plain form is one flat colour,
// enough where a test needs just a decodable image of a known size. With scene set, it paints a
// sky, a sun and hills in proportion to w and h, for the screenshots.
QByteArray pngBytes(int w, int h, bool scene = false) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(0x9EC9F0));
  if (scene) {
    // The painter lives inside this block so that it has finished with the image before save reads
    // the pixels below.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x6FA8DC));
    sky.setColorAt(1, QColor(0xF6D7A7));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(0xFFE08A));
    p.setPen(Qt::NoPen);
    // Centre and radius scale with the picture: at 480 by 270 the disc sits at (345.6, 94.5) with
    // a radius of 32.4.
    p.drawEllipse(QPointF(w * 0.72, h * 0.35), h * 0.12, h * 0.12);
    p.setBrush(QColor(0x5B7F4A));
    // The outline starts in the bottom left corner, follows the ridge from left to right and ends
    // in the bottom right corner, so the fill reaches down to the lower edge.
    QPolygonF hills{{0.0, double(h)},    {0.0, h * 0.7},       {w * 0.3, h * 0.55},
                    {w * 0.6, h * 0.72}, {double(w), h * 0.6}, {double(w), double(h)}};
    p.drawPolygon(hills);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Drives a real NoteEditorPage against the fixture's controller, database and fake clock. Time
// moves when a test calls clock->advance, which is what makes the 800 ms and 2 s saving rules
// checkable to the millisecond.
class NoteEditorTest : public test::NotesTest {
 protected:
  // Saves through the same function the program uses and returns the stored copy, whose updated
  // time the tests compare later. The result is dereferenced at once, so pass a title or body that
  // makes the note worth storing.
  Note storedNote(const QString& title, const QString& body) {
    Note n = initNote();
    n.title = title;
    n.body = body;
    return *saveNoteWithRefs(*controller, n);
  }
  // Shows the page and lets the pending events run, so that layout and deferred styling are done
  // before a test touches it. The caller owns the page, and page.reset() in the tests stands for
  // leaving the editor.
  std::unique_ptr<NoteEditorPage> open(const Note& note, QSize size = {900, 700}) {
    auto page = std::make_unique<NoteEditorPage>(*controller, note);
    page->resize(size);
    page->show();
    QApplication::processEvents();
    return page;
  }
  // SQLite counts the rows this connection has inserted, updated or deleted since it was opened.
  // An equal count before and after therefore rules out even a write that stored identical
  // content.
  int64_t changes() { return *db().connection().scalarInt("SELECT total_changes()"); }
  // Keystrokes for ASCII; other text arrives as an input method commits it.
  void type(NoteEditorPage& page, const QString& text) {
    // One character outside ASCII sends the whole string through insertPlainText as a single edit.
    // For example "기도 제목" goes in at once, its space included, while "abc" arrives as three key
    // presses.
    bool ascii = true;
    for (QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
    if (ascii)
      QTest::keyClicks(page.body(), text);
    else
      page.body()->insertPlainText(text);
  }
  // Reads the database afresh on every call, so an empty result means that no row exists at that
  // moment, whatever the page still holds.
  std::optional<Note> rowOf(const QString& uid) { return db().findNoteByUid(uid); }
};

// Checks for writes in three ways: the connection's change count, the number of notifications and
// the row's updated time.
TEST_F(NoteEditorTest, OpeningAndLeavingWritesNothing) {
  const Note stored = storedNote(QStringLiteral("묵상"), QStringLiteral("본문"));
  const int64_t before = changes();
  const int notified = notifications;
  auto page = open(stored);
  // A widget can hold the keyboard focus only in the active window, so the page has to be
  // activated before hasFocus means anything.
  QApplication::setActiveWindow(page.get());
  EXPECT_TRUE(page->body()->hasFocus()) << "the title field would take the focus with its text selected";
  page->body()->moveCursor(QTextCursor::End);  // moving the body's cursor is no change
  // Five seconds is past both the 800 ms pause and the 2 s longest wait, so a save started by
  // opening the note or moving the cursor would have run by now. It also sets the clock apart from
  // the stored updated time, so a rewritten row would show.
  clock->advance(5s);
  EXPECT_FALSE(page->isDirty());
  EXPECT_EQ(page->appBarTitle(), QStringLiteral("노트"));
  page.reset();
  QApplication::processEvents();
  EXPECT_EQ(changes(), before);
  EXPECT_EQ(notifications, notified);
  EXPECT_EQ(rowOf(stored.uid)->updated, stored.updated);
}

// The keys fall at 0, 300 and 600 ms, and each one restarts the pause. The store is due at 600 +
// 800 = 1400 ms: after the 799 ms step the clock stands at 1399 and nothing is stored, and one
// more millisecond brings the row.
TEST_F(NoteEditorTest, ABurstOfKeystrokesIsStoredOnce800msAfterTheLast) {
  const Note fresh = initNote();
  auto page = open(fresh);
  const int notified = notifications;
  type(*page, QStringLiteral("a"));
  EXPECT_EQ(page->appBarTitle(), QStringLiteral("노트 (저장 중…)"));
  EXPECT_EQ(page->findChild<QLabel*>("note-app-bar-title")->text(), QStringLiteral("노트 (저장 중…)"));
  EXPECT_TRUE(page->dateLineText().endsWith(QStringLiteral(" · 저장 중…")));
  clock->advance(300ms);
  type(*page, QStringLiteral("b"));
  clock->advance(300ms);
  type(*page, QStringLiteral("c"));
  clock->advance(799ms);
  EXPECT_FALSE(rowOf(fresh.uid));
  EXPECT_EQ(page->findChild<QLabel*>("note-app-bar-title")->text(), QStringLiteral("노트 (저장 중…)"));
  clock->advance(1ms);
  ASSERT_TRUE(rowOf(fresh.uid));
  EXPECT_EQ(rowOf(fresh.uid)->body, QStringLiteral("abc"));
  EXPECT_EQ(notifications, notified + 1);
  EXPECT_FALSE(page->isDirty());
  EXPECT_EQ(page->findChild<QLabel*>("note-app-bar-title")->text(), QStringLiteral("노트"));
  EXPECT_TRUE(page->dateLineText().endsWith(QStringLiteral(" · 저장함 12:00"))) << page->dateLineText().toStdString();
  // This passes the 2 s mark of the first key as well. The longest-wait timer must have been
  // dropped by the store at 1400 ms, or a second notification would appear here.
  clock->advance(10s);
  EXPECT_EQ(notifications, notified + 1);
}

TEST_F(NoteEditorTest, SteadyTypingIsStoredAtMost2sAfterItsFirstChange) {
  // A key every 300 ms never leaves the 800 ms pause: the longest wait stores it anyway.
  const Note fresh = initNote();
  auto page = open(fresh);
  QString typed;
  std::vector<std::pair<std::chrono::milliseconds, int>> keys;  // when, and how many characters by then
  std::chrono::milliseconds now{0};
  int stores = 0;
  QString lastStored;
  // Keys go in at 0, 300 and so on up to 4800 ms, seventeen in all, and the loop ends with now at
  // 5100 ms. No gap reaches 800 ms, so any store seen inside the loop comes from the longest wait.
  for (int k = 0; now < 5000ms; ++k) {
    const QChar ch = QLatin1Char(char('a' + k % 26));
    type(*page, QString(ch));
    typed += ch;
    keys.push_back({now, int(typed.size())});
    clock->advance(300ms);
    now += 300ms;
    const auto row = rowOf(fresh.uid);
    const QString stored = row ? row->body : QString();
    // Counts a store when the body in the database differs from the one seen 300 ms earlier. Until
    // the first store there is no row, and that reads as an empty string.
    if (stored != lastStored) ++stores;
    lastStored = stored;
    // Everything typed 2 s ago or earlier is in the database.
    int due = 0;
    // Finds how many characters had been typed at least 2 s ago. With now at 2400 ms the limit is
    // 400 ms, which takes in the keys at 0 and 300, so at least two characters must be stored.
    for (const auto& [at, count] : keys)
      if (at <= now - 2000ms) due = count;
    EXPECT_GE(stored.size(), due) << "at " << now.count() << " ms";
    // What is stored must be a beginning of what was typed. A store may lag behind, but it may not
    // drop or reorder characters.
    EXPECT_TRUE(typed.startsWith(stored));
  }
  EXPECT_GE(stores, 2) << "one store per longest wait while the typing goes on";
  // The pause after the last key still ends in a store of all of it.
  clock->advance(800ms);
  EXPECT_EQ(rowOf(fresh.uid)->body, typed);
  EXPECT_FALSE(page->isDirty());
}

// With the user database in a file, as the program has it, the pause's store
// runs off the UI thread; typing while it runs is stored right after it lands.
TEST_F(NoteEditorTest, ALongNoteIsStoredOffTheUiThreadAndTypingMeanwhileRightAfter) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto fake = clock;
  // Swaps in a database kept in a file before any note is stored, because the store off the UI
  // thread applies to that kind. Its time still comes from the fake clock, through a handle the
  // lambda holds by value.
  controller->userDatabase = UserDatabase::init(
      db::Database::open(dir.filePath(QStringLiteral("user.sqlite")), db::OpenMode::ReadWriteCreate),
      [fake] { return fake->now(); });
  // Repeats a piece of 13 characters until the text reaches 131,072, which takes 10,083 rounds.
  // The piece ends in a space, so the reference typed at the end later stays a word of its own.
  QString body;
  while (body.size() < (1 << 17)) body += QStringLiteral("John 3:16 묵상 ");
  const Note stored = storedNote(QStringLiteral("긴 노트"), body);
  auto page = open(stored);
  const int notified = notifications;
  page->body()->moveCursor(QTextCursor::End);
  type(*page, QStringLiteral("Romans 8:28"));
  clock->advance(800ms);
  // The timer's turn ended with the store still on its way.
  EXPECT_TRUE(page->isSaving());
  // No notification has come yet: it belongs to the moment the store lands, which needs the event
  // loop to run again.
  EXPECT_EQ(notifications, notified);
  EXPECT_EQ(page->appBarTitle(), QStringLiteral("노트 (저장 중…)"));
  // This edit arrives while the first store is under way with the older text. The page has to
  // remember it and store once more, which is why the wait below asks for two notifications.
  type(*page, QStringLiteral(" Psalm 23:1"));
  // The wait runs the real event loop, since the fake clock has no hold on another thread. Asking
  // for isSaving to be false as well makes sure that the page has taken in the second result
  // before its state is read.
  ASSERT_TRUE(test::waitUntil([&] { return notifications >= notified + 2 && !page->isSaving(); }, 30000));
  EXPECT_FALSE(page->isDirty());
  EXPECT_EQ(page->appBarTitle(), QStringLiteral("노트"));
  const auto row = rowOf(stored.uid);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->body.endsWith(QStringLiteral("Romans 8:28 Psalm 23:1")));
  // The thousands of mentions of John 3:16 leave one entry. The list comes back ordered by book
  // number, so Psalm 23:1, typed last, stands first.
  EXPECT_EQ(db().noteRefsOf(stored.uid), (std::vector<NoteLink>{{19, 23, 1, 1}, {43, 3, 16, 16}, {45, 8, 28, 28}}));
  EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("note-ref-chip")).size(), 3);
  // Leaving with nothing unsaved writes nothing more.
  const int landed = notifications;
  page.reset();
  QApplication::processEvents();
  EXPECT_EQ(notifications, landed);
}

// An ordinary timed save skips an unchanged note, as the opening test shows. A save the user asks
// for writes regardless, and each one here comes a minute after the last so that the new updated
// time can be told from the old one.
TEST_F(NoteEditorTest, CtrlSStoresAnUnchangedNoteAndMovesItsUpdatedTime) {
  const Note stored = storedNote(QStringLiteral("T"), QStringLiteral("x"));
  auto page = open(stored);
  QApplication::setActiveWindow(page.get());
  page->body()->setFocus();
  clock->advance(60s);
  QTest::keyClick(page->body(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(rowOf(stored.uid)->updated, noteTime(5, 12, 1));
  EXPECT_EQ(page->lastMessage(), QStringLiteral("저장했습니다"));
  EXPECT_FALSE(page->isDirty());

  clock->advance(60s);
  // The save button takes the same path but answers with the date and time, whereas the key gives
  // the short message.
  QTest::mouseClick(page->findChild<QWidget*>("note-save"), Qt::LeftButton);
  EXPECT_EQ(rowOf(stored.uid)->updated, noteTime(5, 12, 2));
  EXPECT_EQ(page->lastMessage(), QStringLiteral("저장했습니다 (2026.03.05 12:02)"));
}

// Leaves 100 ms after the key, long before the pause would end. The row is read straight after
// page.reset(), so the store has to be complete when the page's destruction returns.
TEST_F(NoteEditorTest, LeavingSoonAfterAKeystrokeStoresIt) {
  const Note fresh = initNote();
  auto page = open(fresh);
  type(*page, QStringLiteral("John 3:16"));
  clock->advance(100ms);
  page.reset();
  const auto row = rowOf(fresh.uid);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->body, QStringLiteral("John 3:16"));
  // The verse index is written on this path too: "John 3:16" gives one row in note_refs.
  EXPECT_EQ(count("note_refs"), 1);
  // A timer left behind would later call into a page that no longer exists, so leaving must cancel
  // both the pause and the longest wait.
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(NoteEditorTest, ClearingAStoredNoteDeletesItsRowAndKeepsTheUid) {
  const Note stored = storedNote(QStringLiteral("T"), QStringLiteral("x"));
  // Puts a minute between the note's creation at 12:00 and the store below, so that the two times
  // on the date line can be told apart.
  clock->advance(60s);
  auto page = open(stored);
  // Both fields have to be emptied, because a note that still has a title counts as one with
  // content and would keep its row.
  page->titleField()->clear();
  page->body()->selectAll();
  QTest::keyClick(page->body(), Qt::Key_Delete);
  clock->advance(800ms);
  EXPECT_FALSE(rowOf(stored.uid));
  EXPECT_EQ(page->note().uid, stored.uid);
  EXPECT_EQ(page->note().created, stored.created);
  // The row's id goes with the row, while uid and created stay. The next store must therefore
  // insert a new row instead of updating one that is gone.
  EXPECT_FALSE(page->note().id);
  const QString line = page->dateLineText();
  EXPECT_FALSE(line.contains(QStringLiteral("고친 날"))) << line.toStdString();
  EXPECT_TRUE(line.contains(QStringLiteral("만든 날 2026.03.05 12:00")));
  // Deleting the emptied row counts as a successful store, so the line shows the saved time 12:01
  // although there is no edited date any more.
  EXPECT_TRUE(line.contains(QStringLiteral("저장함 12:01")));
  // Typing again stores the note anew under the same uid.
  type(*page, QStringLiteral("y"));
  clock->advance(800ms);
  ASSERT_TRUE(rowOf(stored.uid));
}

TEST_F(NoteEditorTest, AFailedStoreKeepsTheEditAndTriesAgain) {
  const Note fresh = initNote();
  auto page = open(fresh);
  // The note has never been stored, so its first store is an insert and runs into this trigger.
  // Being temporary, the trigger belongs to this connection and can be dropped again halfway
  // through the test.
  db().connection().exec(
      "CREATE TEMP TRIGGER refuse_notes BEFORE INSERT ON notes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  type(*page, QStringLiteral("기도 제목"));
  clock->advance(800ms);
  EXPECT_FALSE(rowOf(fresh.uid));
  // The page must stay dirty after the failure. That flag is what keeps the text from being taken
  // as stored and lets a later attempt pick it up.
  EXPECT_TRUE(page->isDirty());
  EXPECT_EQ(page->lastMessage(), localize("노트를 저장하지 못했습니다. 잠시 후 다시 저장합니다."));
  EXPECT_FALSE(page->dateLineText().contains(QStringLiteral("저장함")));
  EXPECT_EQ(page->appBarTitle(), QStringLiteral("노트 (저장 중…)"));
  // A forced save that fails says so instead of "저장했습니다".
  page->quickSave();
  EXPECT_NE(page->lastMessage(), QStringLiteral("저장했습니다"));

  db().connection().exec("DROP TRIGGER refuse_notes");
  // No key is pressed after the trigger is dropped, so the store that follows comes from the
  // page's own retry.
  clock->advance(5s);
  ASSERT_TRUE(rowOf(fresh.uid));
  EXPECT_EQ(rowOf(fresh.uid)->body, QStringLiteral("기도 제목"));
  EXPECT_FALSE(page->isDirty());
}

TEST_F(NoteEditorTest, AFailedStoreOnLeavingIsReportedNotFatal) {
  const Note fresh = initNote();
  auto page = open(fresh);
  type(*page, QStringLiteral("x"));
  db().connection().exec(
      "CREATE TEMP TRIGGER refuse_notes BEFORE INSERT ON notes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  // The last save runs while the page is being destroyed. An exception that escaped a destructor
  // would end the program, so the page has to catch the database error itself.
  EXPECT_NO_THROW(page.reset());
  EXPECT_FALSE(rowOf(fresh.uid));
  db().connection().exec("DROP TRIGGER refuse_notes");
}

TEST_F(NoteEditorTest, DeletingThenLeavingStoresNothing) {
  const Note stored = storedNote(QStringLiteral("T"), QStringLiteral("x"));
  auto page = open(stored);
  // Makes the page dirty first, so that a save is already due when the note is deleted. Without
  // the discarded state, that save or the one on leaving would bring the row back.
  type(*page, QStringLiteral("more"));
  auto deleting = page->confirmDeleteNote();
  // The call above returns while the dialog is still open. The confirm button is looked up from
  // the page's window, and the returned task becomes ready once the click has been handled.
  auto* confirm = page->window()->findChild<QWidget*>("note-delete-confirm");
  ASSERT_TRUE(confirm);
  QTest::mouseClick(confirm, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return deleting.isReady(); }));
  EXPECT_TRUE(page->isDiscarded());
  EXPECT_FALSE(rowOf(stored.uid));
  // Long enough for both the 800 ms pause and the 2 s longest wait to run out, with the one on
  // leaving tested right after.
  clock->advance(2s);
  page.reset();
  EXPECT_FALSE(rowOf(stored.uid));
}

TEST_F(NoteEditorTest, CancellingTheDeleteChangesNothing) {
  const Note stored = storedNote(QStringLiteral("T"), QStringLiteral("x"));
  auto page = open(stored);
  auto deleting = page->confirmDeleteNote();
  auto* cancel = page->window()->findChild<QWidget*>("note-delete-cancel");
  ASSERT_TRUE(cancel);
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return deleting.isReady(); }));
  EXPECT_FALSE(page->isDiscarded());
  // Typing after the cancel shows that the page still accepts edits and that its timed save still
  // works.
  type(*page, QStringLiteral("y"));
  clock->advance(800ms);
  EXPECT_EQ(rowOf(stored.uid)->body, QStringLiteral("yx"));  // the cursor opens at offset 0
}

// The dialog stays open while the test fills in its fields, and the task ends after the apply
// button is clicked. The replacement counts as an edit, so the page is dirty and the usual timed
// save will store it.
TEST_F(NoteEditorTest, FindAndReplaceThroughTheDialogReportsTheCount) {
  Note note = initNote();
  note.body = QStringLiteral("God is love; God is light.");
  auto page = open(note);
  auto replacing = page->replaceAllInNote();
  auto* dialog = page->window()->findChild<FindReplaceDialog*>();
  ASSERT_TRUE(dialog);
  dialog->findField()->setText(QStringLiteral("God"));
  dialog->replaceField()->setText(QStringLiteral("the LORD"));
  QTest::mouseClick(dialog->findChild<QWidget*>("find-replace-apply"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return replacing.isReady(); }));
  EXPECT_EQ(page->body()->toPlainText(), QStringLiteral("the LORD is love; the LORD is light."));
  EXPECT_EQ(page->lastMessage(), QStringLiteral("2개 바꾸었습니다"));
  EXPECT_TRUE(page->isDirty());
}

TEST_F(NoteEditorTest, TheImageDialogSetsTheHeightOrRemovesThePicture) {
  const Note fresh = initNote();
  auto page = open(fresh);
  // The picture's row is stored under the note's uid before the note itself has a row. The embed
  // refers to it by the source string returned here.
  const QString source = addNoteImage(db(), fresh.uid, pngBytes(40, 20));
  insertImageEmbed(*page->body()->document(), {0, 0}, source);
  // The first round applies a height and the second deletes the picture. The slider is moved in
  // both, so the second also shows that the delete button ignores its value.
  for (bool remove : {false, true}) {
    auto editing = page->editImageEmbed(0);
    auto* dialog = page->window()->findChild<ImageSizeDialog*>();
    ASSERT_TRUE(dialog);
    // The embed has no height attribute at this point in either round, so the dialog opens with
    // the default of 280.
    EXPECT_EQ(dialog->height(), 280);
    dialog->slider()->setValue(12);
    QTest::mouseClick(dialog->findChild<QWidget*>(remove ? "image-size-delete" : "image-size-apply"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return editing.isReady(); }));
    // The next round finds its dialog by type, so the closed one must be gone first or the lookup
    // could return it.
    QApplication::processEvents();  // the closed dialog goes
    if (!remove) {
      EXPECT_EQ(noteEmbedAt(*page->body()->document(), 0)->attributes, (ordered_json{{"height", "300.0"}}));
      // Back to the default for the second round.
      setNoteEmbedAttributes(*page->body()->document(), 0, ordered_json::object());
    }
  }
  EXPECT_FALSE(noteEmbedAt(*page->body()->document(), 0));
  // The picture's row goes with the next store.
  clock->advance(800ms);
  // The note's store also removes image rows that the text no longer refers to, so taking out the
  // embed is enough to free the picture.
  EXPECT_EQ(count("note_images", fresh.uid), 0);
}

TEST_F(NoteEditorTest, TheFormattingToolbarSetsAndClearsAttributes) {
  auto page = open(initNote());
  auto* size = page->findChild<QComboBox*>("note-format-size");
  ASSERT_TRUE(size);
  QStringList sizes;
  for (int i = 0; i < size->count(); ++i) sizes << size->itemData(i).toString();
  EXPECT_EQ(sizes.join(','), QStringLiteral("0,10,12,14,16,17,18,20,22,24,28,32,36,48"));
  auto* font = page->findChild<QComboBox*>("note-format-font");
  EXPECT_EQ(font->itemData(0).toString(), QStringLiteral("Clear"));

  type(*page, QStringLiteral("grace"));
  // The buttons act on the selection, and it stays in place between clicks. That is why the second
  // click on bold undoes the first.
  page->body()->selectAll();
  auto* bold = page->findChild<QAbstractButton*>("note-format-bold");
  bold->click();
  EXPECT_EQ(inlineAttributesAt(*page->body()->document(), 1), (ordered_json{{"bold", true}}));
  bold->click();
  // Switching off takes the key out instead of storing false, so the text returns to exactly the
  // attributes of plain text.
  EXPECT_EQ(inlineAttributesAt(*page->body()->document(), 1), ordered_json::object());
  page->findChild<QAbstractButton*>("note-format-center")->click();
  page->findChild<QAbstractButton*>("note-format-bullet")->click();
  // Alignment and list are separate line attributes and live side by side. Objects of ordered_json
  // compare their keys in order, so align has to come first here, as it was set first.
  EXPECT_EQ(lineAttributesOf(page->body()->document()->firstBlock()),
            (ordered_json{{"align", "center"}, {"list", "bullet"}}));
  EXPECT_TRUE(page->isDirty());
}

// An edit gets the body's styles back on the next turn on the lines it touched,
// however many edits came first, and leaves every other line of the note as it is.
TEST_F(NoteEditorTest, AnEditRestylesTheLinesItTouchedAndNoOthers) {
  QString body;
  for (int i = 0; i < 200; ++i) body += QStringLiteral("line %1 of the sermon\n").arg(i);
  auto page = open(storedNote(QStringLiteral("Styles"), body));
  QTextDocument* document = page->body()->document();
  // Looks the line up by number on every call, because the edits below add and remove blocks and
  // an older handle could point at something else.
  auto line = [document](int number) { return document->findBlockByNumber(number); };
  // A fixed line height is the mark of an ordinary line that has received the body's styles.
  auto onGrid = [&](int number) {
    return line(number).blockFormat().lineHeightType() == QTextBlockFormat::FixedHeight;
  };
  // A heading counts as styled when its block has a top margin and its first run is bold and
  // larger than 17 pixels. The run is read without a check, so the line must hold some text.
  auto isHeading = [&](int number) {
    const QTextBlock block = line(number);
    const QTextCharFormat run = block.begin().fragment().charFormat();
    return block.blockFormat().topMargin() > 0 && run.fontWeight() == QFont::Bold &&
           run.intProperty(QTextFormat::FontPixelSize) > 17;
  };
  ASSERT_TRUE(onGrid(0) && onGrid(199));
  // Line 0 loses its grid behind the editor's back: its listener never hears of it.
  {
    const QSignalBlocker quiet(document);
    QTextCursor strip(line(0));
    QTextBlockFormat single;
    single.setLineHeight(0, QTextBlockFormat::SingleHeight);
    strip.mergeBlockFormat(single);
  }
  ASSERT_FALSE(onGrid(0));

  // Two lines far apart turn into headings within one turn: both get the heading's look.
  for (int number : {40, 160}) {
    QTextCursor cursor(line(number));
    setLineAttribute(cursor, "header", 2);
  }
  EXPECT_FALSE(isHeading(40)) << "the styles follow on the next turn";
  QApplication::processEvents();
  EXPECT_TRUE(isHeading(40));
  EXPECT_TRUE(isHeading(160));
  EXPECT_FALSE(isHeading(100));

  // A key typed at the start of a heading takes its look.
  QTextCursor start(line(160));
  // At the start of a block there is no character on the left whose format the typed one could
  // continue, so the new run depends on the restyling to look like the rest of the heading.
  page->body()->setTextCursor(start);
  type(*page, QStringLiteral("x"));
  QApplication::processEvents();
  EXPECT_TRUE(line(160).text().startsWith(QLatin1Char('x')));
  EXPECT_TRUE(isHeading(160));
  EXPECT_EQ(line(160).begin().fragment().charFormat().fontWeight(), QFont::Bold);
  EXPECT_FALSE(onGrid(0)) << "no edit touched line 0";

  // A paste over several lines restyles each of them; the undo takes both back together.
  QTextCursor end(line(120));
  end.movePosition(QTextCursor::EndOfBlock);
  page->body()->setTextCursor(end);
  // The number of lines before the paste, compared after the undo to show that the added blocks
  // are gone too.
  const int lines = document->blockCount();
  QMimeData mime;
  mime.setHtml(QStringLiteral("<p>one</p><h1>Pasted heading</h1><p>three</p>"));
  ASSERT_TRUE(page->body()->pasteContent(mime));
  QApplication::processEvents();
  // The cursor that find returns lies inside the matched line, which leads to the pasted heading
  // without counting lines.
  const QTextBlock pasted = document->findBlock(document->find(QStringLiteral("Pasted heading")).position());
  ASSERT_TRUE(pasted.isValid());
  EXPECT_TRUE(isHeading(pasted.blockNumber()));
  EXPECT_TRUE(onGrid(pasted.blockNumber() + 1));
  EXPECT_FALSE(onGrid(0));
  // One undo has to be enough. If the restyling formed an undo step of its own, this call would
  // take back just the styles and leave the pasted text in place.
  page->body()->undo();
  EXPECT_TRUE(document->find(QStringLiteral("Pasted heading")).isNull());
  EXPECT_EQ(document->blockCount(), lines);
}

TEST_F(NoteEditorTest, TheToolbarLeavesTheKeysInTheBodyAndTheFormatKeysToggle) {
  auto page = open(initNote());
  QApplication::setActiveWindow(page.get());
  // A shortcut of the window on Ctrl+B (the frame has one) does not take the key from the body.
  int windowShortcut = 0;
  auto* frameAction = new QAction(page.get());
  frameAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  // Qt first offers a key to the focused widget as a shortcut override and starts the window's
  // action if the widget declines. The counter must therefore stay at 0 although Ctrl+B is pressed
  // twice below.
  frameAction->setShortcutContext(Qt::WindowShortcut);
  page->addAction(frameAction);
  QObject::connect(frameAction, &QAction::triggered, [&] { ++windowShortcut; });
  page->body()->setFocus();
  ASSERT_TRUE(page->body()->hasFocus());

  // Bold, then a list, clicked with the mouse: what is typed next lands in the body, bold, in the list.
  QTest::mouseClick(page->findChild<QAbstractButton*>("note-format-bold"), Qt::LeftButton);
  QTest::mouseClick(page->findChild<QAbstractButton*>("note-format-bullet"), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), page->body())
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
  // With no widget given, QTest sends the keys to whichever widget has the focus, as a real
  // keyboard would. Naming the body here would hide a toolbar button that had taken the focus.
  QTest::keyClicks(nullptr, QStringLiteral("amen"));
  EXPECT_EQ(page->body()->toPlainText(), QStringLiteral("amen"));
  EXPECT_EQ(inlineAttributesAt(*page->body()->document(), 2), (ordered_json{{"bold", true}}));
  EXPECT_EQ(lineAttributesOf(page->body()->document()->firstBlock()), (ordered_json{{"list", "bullet"}}));

  // Ctrl+B, Ctrl+I and Ctrl+U toggle their attribute on the selection.
  struct Case {
    Qt::Key key;
    const char* attribute;
  } cases[] = {{Qt::Key_B, "bold"}, {Qt::Key_I, "italic"}, {Qt::Key_U, "underline"}};
  for (const Case& c : cases) {
    page->body()->selectAll();
    // Reads the state first because the attributes start out differently: the text is already bold
    // from the toolbar, but neither italic nor underlined. The first press must flip the state and
    // the second restore it.
    const bool before = inlineAttributesAt(*page->body()->document(), 2).contains(c.attribute);
    // The cast picks the widget overload, since a bare nullptr would fit the one for windows as
    // well.
    QTest::keyClick(static_cast<QWidget*>(nullptr), c.key, Qt::ControlModifier);
    EXPECT_NE(inlineAttributesAt(*page->body()->document(), 2).contains(c.attribute), before) << c.attribute;
    QTest::keyClick(static_cast<QWidget*>(nullptr), c.key, Qt::ControlModifier);
    EXPECT_EQ(inlineAttributesAt(*page->body()->document(), 2).contains(c.attribute), before) << c.attribute;
  }
  EXPECT_EQ(windowShortcut, 0);
  EXPECT_EQ(page->body()->toPlainText(), QStringLiteral("amen"));
}

TEST_F(NoteEditorTest, TheDateGoesInAtTheCursor) {
  auto page = open(initNote());
  type(*page, QStringLiteral("on "));
  page->insertNoteDate();
  EXPECT_EQ(page->body()->toPlainText(), QStringLiteral("on 2026.03.05 12:00"));
  // The cursor must end behind the inserted date, so that typing goes on after it.
  EXPECT_EQ(page->body()->textCursor().position(), page->body()->toPlainText().size());
}

TEST_F(NoteEditorTest, TheSidePanelStandsBesideFrom980pxAndBelowUnder) {
  struct Case {
    QSize size;
    bool beside;
    int height;  // below: the panel's height
  };
  // 980 and 979 lie on either side of the switch. A height of 0 in the lower layout means that the
  // formula below is the sole check, while the tall window is also checked against the full 360.
  for (const Case& c : {Case{{980, 700}, true, 0}, Case{{979, 700}, false, 0}, Case{{979, 1200}, false, 360},
                        Case{{700, 640}, false, 0}}) {
    auto page = open(initNote(), c.size);
    page->setBiblePanelOpen(true);
    QApplication::processEvents();
    BibleSidePanel* panel = page->sidePanel();
    ASSERT_TRUE(panel);
    const QWidget* area = page->pageArea();
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " area " << area->width());
    if (c.beside) {
      EXPECT_EQ(area->width(), 980);
      EXPECT_EQ(panel->width(), 360);
      EXPECT_GT(panel->x(), page->page()->x());
      EXPECT_EQ(panel->y(), page->page()->y());
    } else {
      EXPECT_EQ(panel->width(), area->width());
      EXPECT_GT(panel->y(), page->page()->y());
      // The lower panel takes 47% of the area's height, kept between 100 and 360. The upper limit
      // applies from 766 pixels on, so the 1200 high window reaches it, while a 700 high one gives
      // at most 329.
      const int expected = std::clamp(int(0.47 * area->height()), 100, 360);
      EXPECT_EQ(panel->height(), expected);
      if (c.height) {
        EXPECT_EQ(panel->height(), c.height);
      }
    }
    // The panel inserts at the body's cursor; the insert button names the ticked verses.
    ASSERT_TRUE(panel->version());
    panel->setBook(43);
    panel->setChapter(3);
    // The first click ticks verse 16 and the second puts the ticked verse into the body, with its
    // number in front of the text.
    panel->findChild<QAbstractButton*>("note-bible-verse-16")->click();
    panel->findChild<QAbstractButton*>("note-bible-insert")->click();
    EXPECT_TRUE(page->body()->toPlainText().contains(QStringLiteral("16. For God so loved the world")))
        << page->body()->toPlainText().toStdString();
    page->findChild<QAbstractButton*>("note-bible-close")->click();
    QApplication::processEvents();
    // Closing removes the panel instead of hiding it, so sidePanel returns null again.
    EXPECT_FALSE(page->sidePanel());
  }
}

// --- find and replace -------------------------------------------------------

std::unique_ptr<QTextDocument> documentOf(const char* opsJson) {
  return noteDocumentFromOps(ordered_json::parse(opsJson));
}

TEST(NoteReplaceAll, LiteralCaseSensitiveNonOverlapping) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
    int count;
  };
  // The search goes on behind what it has just replaced. "aaa" with "aa" to "b" gives "ba" and a
  // count of 1, and "a" to "aa" gives six letters and a count of 3, because inserted text is not
  // searched again. "1.5" leaves "1x5" alone, so a dot is just a dot.
  for (const Case& c :
       {Case{"God god GOD God", "God", "LORD", "LORD god GOD LORD", 2}, Case{"1.5 1x5", "1.5", "2", "2 1x5", 1},
        Case{"aaa", "aa", "b", "ba", 1}, Case{"aaa", "a", "aa", "aaaaaa", 3}, Case{"a-b-c", "-", "", "abc", 2},
        Case{"none here", "zzz", "y", "none here", 0}, Case{"a*b", "*", "+", "a+b", 1}}) {
    QTextDocument document;
    document.setPlainText(QString::fromUtf8(c.text));
    EXPECT_EQ(replaceAllInDocument(document, QString::fromUtf8(c.find), QString::fromUtf8(c.replacement)), c.count)
        << c.text;
    EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.expected)) << c.text;
  }
}

TEST(NoteReplaceAll, MatchesAcrossFormattingAndStepsOverEmbeds) {
  auto document = documentOf(R"([
    {"insert": "Go", "attributes": {"bold": true}}, {"insert": "d said\n"},
    {"insert": {"image": "tarvene-img:00000000000000aa"}, "attributes": {"height": "300.0"}},
    {"insert": {"tarvene-table": "{\"cells\":[[\"God\",\"x\"]]}"}},
    {"insert": "God\n"}])");
  // The first match spans two runs, a bold "Go" and a plain "d". The second follows the embeds, so
  // its position comes out right only if each embed is counted as one character.
  EXPECT_EQ(replaceAllInDocument(*document, QStringLiteral("God"), QStringLiteral("LORD")), 2);
  const NoteOps ops = noteOpsFromDocument(*document);
  const std::string dumped = ops.dump();
  // Both embeds are still there with their data, and the table's own "God" was not searched.
  EXPECT_NE(dumped.find("tarvene-img:00000000000000aa"), std::string::npos);
  EXPECT_NE(dumped.find("\"height\":\"300.0\""), std::string::npos);
  // The table's data is itself a string inside the JSON, so its quotes appear escaped in the dump
  // and the expected text has to spell out the backslashes.
  EXPECT_NE(dumped.find("[[\\\"God\\\""), std::string::npos) << dumped;
  EXPECT_EQ(notePlainText(*document).left(10), QStringLiteral("LORD said\n"));
  EXPECT_TRUE(notePlainText(*document).endsWith(QStringLiteral("LORD")));
  // An embed is one position: the text after it kept its place.
  EXPECT_EQ(document->toRawText().count(QChar::ObjectReplacementCharacter), 2);
}

TEST(NoteImageSize, HeightsAndTheDialog) {
  // The stored form is text with at least one decimal, so 300 becomes "300.0", the same form the
  // dialog's result takes in the note.
  EXPECT_EQ(imageHeightText(300), QStringLiteral("300.0"));
  EXPECT_EQ(imageHeightText(280.5), QStringLiteral("280.5"));
  EXPECT_EQ(imageHeightOf(ordered_json::object()), 280);
  // Reading limits the height to the range from 60 to 600 and falls back to 280 when it is missing
  // or not a number. Numbers and numeric text are both accepted.
  EXPECT_EQ(imageHeightOf({{"height", "1000"}}), 600);
  EXPECT_EQ(imageHeightOf({{"height", "10"}}), 60);
  EXPECT_EQ(imageHeightOf({{"height", "tall"}}), 280);
  EXPECT_EQ(imageHeightOf({{"height", 320.0}}), 320);

  ImageSizeDialog dialog(imageHeightOf({{"height", "1000"}}));
  EXPECT_EQ(dialog.findChild<QLabel*>("image-size-caption")->text(), QStringLiteral("높이 600"));
  dialog.slider()->setValue(12);  // 60 + 12 × 20
  EXPECT_EQ(dialog.findChild<QLabel*>("image-size-caption")->text(), QStringLiteral("높이 300"));
  dialog.findChild<QAbstractButton*>("image-size-apply")->click();
  EXPECT_EQ(dialog.result(), 300.0);

  auto document =
      documentOf(R"([{"insert": "a"}, {"insert": {"image": "tarvene-img:00000000000000aa"}}, {"insert": "b\n"}])");
  // Returns the position behind the picture, here 1 + 1 = 2. A height of 0 removes it and returns
  // the place where it stood, and a position without a picture gives nothing and changes nothing.
  EXPECT_EQ(applyImageSize(*document, 1, 300), 2);
  EXPECT_EQ(noteEmbedAt(*document, 1)->attributes, (ordered_json{{"height", "300.0"}}));
  EXPECT_EQ(applyImageSize(*document, 0, 300), std::nullopt);  // no image there
  EXPECT_EQ(applyImageSize(*document, 1, 0), 1);
  EXPECT_EQ(document->toPlainText(), QStringLiteral("ab"));
}

// --- paste ------------------------------------------------------------------

TEST_F(NoteEditorTest, PastedHtmlLoadsNoFileAndKeepsOnlyAllowedAttributes) {
  const Note fresh = initNote();
  auto page = open(fresh);
  NoteBodyEdit* body = page->body();
  QMimeData mime;
  mime.setHtml(QStringLiteral(
      "<p style=\"font-family:Comic Sans MS;font-size:40pt\"><b>Grace</b> and "
      "<a href=\"javascript:alert(1)\">peace</a> <a href=\"file:///etc/passwd\">here</a> "
      "<a href=\"https://example.org/x\">link</a><img src=\"file:///etc/passwd\"><img src=\"http://example.org/t.png\">"
      "<img src=\"passwd\"></p><h2>Heading</h2>"));
  ASSERT_TRUE(body->pasteContent(mime));
  // The page's own document refuses resources as well.
  EXPECT_FALSE(body->document()
                   ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd")))
                   .toByteArray()
                   .contains("root"));
  // None of the three pictures in the page was taken over, neither the local ones nor the one on
  // the web.
  EXPECT_EQ(count("note_images"), 0);
  clock->advance(800ms);
  const auto row = rowOf(fresh.uid);
  // Stops the test here when the row or its rich body is missing, since the lines below
  // dereference both.
  ASSERT_TRUE(row && row->rich);
  EXPECT_FALSE(row->rich->contains(QStringLiteral("root:")));
  EXPECT_FALSE(row->rich->contains(QStringLiteral("javascript")));
  EXPECT_FALSE(row->rich->contains(QStringLiteral("file:")));
  EXPECT_FALSE(row->rich->contains(QStringLiteral("Comic")));
  EXPECT_TRUE(row->rich->contains(QStringLiteral("\"link\":\"https://example.org/x\""))) << row->rich->toStdString();
  EXPECT_TRUE(row->rich->contains(QStringLiteral("{\"insert\":\"Grace\",\"attributes\":{\"bold\":true}}")))
      << row->rich->toStdString();
  EXPECT_TRUE(row->rich->contains(QStringLiteral("\"header\":2")));
  // The refused links keep their words, "peace" and "here", and lose just the address. The
  // pictures leave no gap behind, and the heading starts a new line.
  EXPECT_EQ(row->body, QStringLiteral("Grace and peace here link\nHeading"));
}

TEST(NotePasteBounds, TheScanMeasuresNestingAndMarks) {
  auto repeat = [](const QString& piece, int n) { return piece.repeated(n); };
  // Many cases stand on either side of a limit: 200 elements open at once, 10,000 in all, and 32
  // lists or quotes inside one another. A paragraph, list item or table cell left open is closed
  // by the next one, so 5000 unclosed paragraphs never get deeper than one.
  struct HtmlCase {
    const char* name;
    QString html;
    bool fits;
  } htmlCases[] = {
      {"200 nested divs", repeat("<div>", 200) + "x" + repeat("</div>", 200), true},
      {"201 nested divs", repeat("<div>", 201) + "x" + repeat("</div>", 201), false},
      {"201 divs, each closed", repeat("<div>x</div>", 201), true},
      {"unclosed paragraphs close one another", repeat("<p>x", 5000), true},
      {"unclosed list items close one another", "<ul>" + repeat("<li>x", 5000) + "</ul>", true},
      {"unclosed cells and rows", "<table>" + repeat("<tr><td>a<td>b", 3000) + "</table>", true},
      {"cells outside a table pile up", repeat("<td>a", 300), false},
      {"options outside a list pile up", repeat("<option>a", 300), false},
      {"options in a list", "<select>" + repeat("<option>a", 3000) + "</select>", true},
      {"10,000 elements", repeat("<b>a</b>", 10000), true},
      {"10,001 elements", repeat("<b>a</b>", 10001), false},
      {"32 lists in lists", repeat("<ul><li>", 32) + "x", true},
      {"33 lists in lists", repeat("<ul><li>", 33) + "x", false},
      {"33 quotes in quotes", repeat("<blockquote>", 33) + "x", false},
      {"unclosed spans pile up", repeat("<span>", 300) + "x", false},
      {"void elements never nest", repeat("<br><img src=\"a\"><hr>", 2000), true},
      {"self-closed elements never nest", repeat("<span/>", 2000), true},
      {"tags in comments, scripts and quotes do not count",
       "<!--" + repeat("<div>", 300) + "--><script>" + repeat("<div>", 300) + "</script><p title=\"" +
           repeat("<div>", 300) + "\">x</p>",
       true},
      {"a stray less-than sign is text", repeat("a < b ", 3000), true},
      {"over the size bound", QString(kMaxRichPasteChars + 1, QLatin1Char('a')), false},
  };
  for (const auto& c : htmlCases) EXPECT_EQ(htmlFitsRichPaste(c.html), c.fits) << c.name;

  // A paragraph may hold 400 marks. The 201 links are refused, so one link counts as more than one
  // mark. In the case of too many marks in all, every paragraph has 200 and would pass alone, but
  // 41 of them add up to 8,200.
  struct MarkdownCase {
    const char* name;
    QString markdown;
    bool fits;
  } markdownCases[] = {
      {"400 marks in a paragraph", repeat("*a", 400), true},
      {"401 marks in a paragraph", repeat("*a", 401), false},
      {"backticks count", repeat("`a", 401), false},
      {"link brackets count", repeat("[a](b) ", 201), false},
      {"marks spread over paragraphs", repeat("**bold** and _it_\n\n", 1000), true},
      {"too many marks in all", repeat(repeat("*a", 200) + "\n\n", 41), false},
      {"quotes 32 deep", repeat(">", 32) + " a", true},
      {"quotes 33 deep", repeat(">", 33) + " a", false},
      {"a list nested by indentation",
       [] {
         // Item number i is indented by 2 × i spaces, which puts every item inside the one before
         // it: 40 levels, beyond the 32 allowed.
         QString m;
         for (int i = 0; i < 40; ++i) m += QString(i * 2, QLatin1Char(' ')) + "- a\n";
         return m;
       }(),
       false},
      {"HTML inside Markdown", repeat("<div>", 201) + "x", false},
      {"over the size bound", QString(kMaxRichPasteChars + 1, QLatin1Char('a')), false},
  };
  for (const auto& c : markdownCases) EXPECT_EQ(markdownFitsRichPaste(c.markdown), c.fits) << c.name;

  // The text is what remains of a page when its formatting is given up. An unknown entity such as
  // &bogus; and a lone ampersand stay as written, and a tag that never ends swallows the rest.
  struct TextCase {
    const char* name;
    QString html;
    QString text;
  } textCases[] = {
      {"blocks become lines, white space folds", "<div>Grace\n   and <b>peace</b></div><p>to you</p>",
       "Grace and peace\nto you"},
      {"entities", "a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39; &#x263A; &nbsp;f &bogus; & g",
       QStringLiteral("a & b <c> \"d\" 'e' \u263A  f &bogus; & g")},
      {"scripts, styles and comments go", "<style>p{}</style><script>x()</script><!-- hidden -->seen", "seen"},
      {"an attribute holding a greater-than sign", "<a title=\"1 > 0\">link</a>", "link"},
      {"unterminated tag", "text<div class=\"x", "text"},
  };
  for (const auto& c : textCases) EXPECT_EQ(plainTextOfHtml(c.html), c.text) << c.name;
  EXPECT_EQ(plainTextOfHtml(repeat("abc ", 100), 10).size(), 11) << "one past the limit shows it was cut";
}

TEST_F(NoteEditorTest, HostilePastesGoInAsPlainText) {
  auto repeat = [](const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); };
  // Each of these goes beyond one of the limits measured above. The paste then prefers the plain
  // text that came with it, otherwise takes the text out of the HTML, and puts Markdown in as its
  // source.
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    QString text;  // the body afterwards
  } cases[] = {
      {"100,000 nested divs",
       [&](QMimeData& m) { m.setHtml(repeat("<div>", 100000) + "<b>deep</b>" + repeat("</div>", 100000)); }, "deep"},
      {"20,000 nested list items",
       [&](QMimeData& m) { m.setHtml(repeat("<ul><li>", 20000) + "<b>item</b>" + repeat("</li></ul>", 20000)); },
       "item"},
      {"nested divs with the clipboard's own text",
       [&](QMimeData& m) {
         m.setHtml(repeat("<div>", 5000) + "<b>x</b>");
         m.setText(QStringLiteral("offered text"));
       },
       "offered text"},
      {"20,000 Markdown emphasis marks",
       [&](QMimeData& m) { m.setData(QStringLiteral("text/markdown"), repeat("*a", 20000).toUtf8()); },
       repeat("*a", 20000)},
      {"a page over the size bound", [&](QMimeData& m) { m.setHtml(repeat("<p><b>Lorem</b> ipsum</p>", 20000)); },
       QStringLiteral("Lorem ipsum\n").repeated(20000).chopped(1)},
  };
  for (const auto& c : cases) {
    // Every case gets a new page, so that the body holds the text of this paste alone.
    auto page = open(initNote());
    QMimeData mime;
    c.fill(mime);
    ASSERT_TRUE(page->body()->pasteContent(mime)) << c.name;
    EXPECT_EQ(page->body()->toPlainText(), c.text) << c.name;
    // Position 1 lies inside the pasted text. Having no attributes there shows that the bold tags
    // were dropped with the rest of the formatting.
    EXPECT_EQ(inlineAttributesAt(*page->body()->document(), 1), ordered_json::object()) << c.name;
    // No message appears, because the text itself went in whole and just its formatting was lost.
    EXPECT_TRUE(page->lastMessage().isEmpty()) << c.name;
  }

  // Within the bounds the formatting stays.
  {
    auto page = open(initNote());
    QMimeData mime;
    // 150 divs and the bold element make 151 open at once, which is within 200, so this paste
    // takes the rich path.
    mime.setHtml(repeat("<div>", 150) + "<b>kept</b>" + repeat("</div>", 150));
    ASSERT_TRUE(page->body()->pasteContent(mime));
    EXPECT_EQ(page->body()->toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(inlineAttributesAt(*page->body()->document(), 1), (ordered_json{{"bold", true}}));
  }

  // Plain text beyond the bound is cut between characters, and the paste says so.
  {
    auto page = open(initNote());
    QMimeData mime;
    // Lines of a hundred characters, the last one cut just before a character of two code units.
    const QString lines =
        (QString(99, QLatin1Char('a')) + QLatin1Char('\n')).repeated(int(kMaxPlainPasteChars / 100) - 1);
    // The lines fill kMaxPlainPasteChars - 100 places and the 99 letters bring that to one short
    // of the limit. The next character takes two code units, so a cut exactly at the limit would
    // split it.
    mime.setText(lines + QString(99, QLatin1Char('a')) + QStringLiteral("\U0001F600tail"));
    ASSERT_TRUE(page->body()->pasteContent(mime));
    // One less than the limit: the character that does not fit is left out whole.
    EXPECT_EQ(page->body()->toPlainText().size(), kMaxPlainPasteChars - 1);
    EXPECT_EQ(page->lastMessage(), localize("붙여 넣은 글이 너무 길어 앞부분만 넣었습니다."));
  }
}

TEST_F(NoteEditorTest, PastedPicturesAreStoredAsNoteImages) {
  const Note fresh = initNote();
  auto page = open(fresh);
  QMimeData picture;
  // A bare picture on the clipboard and one embedded in HTML as data take different ways in, but
  // both must end as a row in note_images with a short reference in the text.
  picture.setImageData(QImage::fromData(pngBytes(40, 20)));
  ASSERT_TRUE(page->body()->pasteContent(picture));
  QMimeData html;
  html.setHtml(QStringLiteral("<p>x<img src=\"data:image/png;base64,%1\"></p>")
                   .arg(QString::fromLatin1(pngBytes(8, 8).toBase64())));
  ASSERT_TRUE(page->body()->pasteContent(html));
  EXPECT_EQ(count("note_images", fresh.uid), 2);
  const NoteOps ops = noteOpsFromDocument(*page->body()->document());
  int images = 0;
  for (const auto& op : ops)
    if (op["insert"].is_object() && op["insert"].contains("image")) {
      ++images;
      // The reference keeps the picture's bytes out of the note's text, so no data address may
      // remain in an embed.
      EXPECT_TRUE(QString::fromStdString(op["insert"]["image"].get<std::string>()).startsWith(kNoteImageScheme));
    }
  EXPECT_EQ(images, 2);

  QMimeData markdown;
  markdown.setData(QStringLiteral("text/markdown"), "**bold** ![x](file:///etc/passwd)");
  ASSERT_TRUE(page->body()->pasteContent(markdown));
  // The count stays at 2, as the file named in the Markdown picture was not read into the note.
  EXPECT_EQ(count("note_images", fresh.uid), 2);

  QMimeData empty;
  // False tells the caller that there was nothing to insert. pasteIntoNote turns the same case
  // into a message for the user.
  EXPECT_FALSE(page->body()->pasteContent(empty));
  QApplication::clipboard()->clear();
  test::await(page->pasteIntoNote());
  EXPECT_EQ(page->lastMessage(), QStringLiteral("붙여넣을 그림이나 글이 없습니다"));
}

TEST_F(NoteEditorTest, PictureFilesUpTo15MB) {
  QTemporaryDir dir;
  const QString exact = dir.filePath(QStringLiteral("exact.png"));
  const QString over = dir.filePath(QStringLiteral("over.png"));
  QByteArray bytes = pngBytes(4, 4);
  // Zero bytes after the end of a PNG do not stop it from decoding, so the two files differ in
  // size alone: one is exactly at the limit and the other a single byte over.
  test::writeFile(exact, bytes + QByteArray(kMaxImageFileBytes - bytes.size(), '\0'));
  test::writeFile(over, bytes + QByteArray(kMaxImageFileBytes - bytes.size() + 1, '\0'));
  const Note fresh = initNote();
  auto page = open(fresh);
  // The answers are used up in order, so the first attempt gets the file that is too large and the
  // second the one that just fits.
  test::fakes().fileDialogs->openAnswers = {over, exact};
  test::await(page->insertImageFromFile());
  EXPECT_EQ(page->lastMessage(), QStringLiteral("그림이 너무 큽니다 (15MB까지)"));
  EXPECT_EQ(count("note_images"), 0);
  test::await(page->insertImageFromFile());
  EXPECT_EQ(count("note_images", fresh.uid), 1);
  EXPECT_TRUE(noteEmbedAt(*page->body()->document(), 0));

  // A FIFO would block the window; /dev/zero behind a link reports size 0 and
  // never ends. Neither is read.
  const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir.filePath(QStringLiteral("zero.png"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  for (const QString& path : {fifo, zero}) {
    test::fakes().fileDialogs->openAnswers = {path};
    test::await(page->insertImageFromFile());
    EXPECT_EQ(page->lastMessage(), QStringLiteral("그림 파일을 읽지 못했습니다")) << path.toStdString();
  }
  // Still the one picture from before, so neither special file left a row behind.
  EXPECT_EQ(count("note_images", fresh.uid), 1);
}

TEST_F(NoteEditorTest, ShareAndCopyUseTheCurrentText) {
  auto page = open(initNote());
  // The recorder of shared texts is shared by the tests, so it is emptied before this one counts.
  test::fakes().share->texts.clear();
  page->handleNoteMenu(QStringLiteral("share"));  // an empty note shares nothing
  EXPECT_TRUE(test::fakes().share->texts.isEmpty());
  type(*page, QStringLiteral("body"));
  page->handleNoteMenu(QStringLiteral("copy"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("body"));
  page->titleField()->setText(QStringLiteral("Title"));
  page->handleNoteMenu(QStringLiteral("share"));
  // Title and body are joined with a blank line between them. The clock has not moved since the
  // typing, so the text comes from the fields and not from the database.
  EXPECT_EQ(test::fakes().share->texts, QStringList{QStringLiteral("Title\n\nbody")});
  // An id the menu does not know must be ignored; returning normally is the whole check here.
  page->handleNoteMenu(QStringLiteral("unknown"));
}

TEST_F(NoteEditorTest, VerseChipsOncePerReference) {
  Note note = initNote();
  note.body = QStringLiteral("John 3:16 and John 3:16 again, then John 3:16-18 and John 3:16-16.");
  auto page = open(note);
  const auto chips = page->findChildren<QAbstractButton*>("note-ref-chip");
  // Four references give two chips. 3:16-16 means the same as 3:16 and joins the first two, while
  // 3:16-18 is a range of its own.
  ASSERT_EQ(chips.size(), 2);
  EXPECT_EQ(chips[0]->text(), NoteEditorPage::noteRefLabel(*controller, 43, 3, 16, std::nullopt));
  EXPECT_EQ(chips[1]->text(), NoteEditorPage::noteRefLabel(*controller, 43, 3, 16, 18));
  EXPECT_TRUE(chips[1]->text().endsWith(QStringLiteral("3:16-18")));
  EXPECT_EQ(NoteEditorPage::noteRefLabel(*controller, 43, 3, 16, 16), chips[0]->text());
  EXPECT_TRUE(chips[0]->toolTip().startsWith(QStringLiteral("For God so loved")));
  // A book number without a name is shown as the number itself, so a label can still be made.
  EXPECT_EQ(NoteEditorPage::noteRefLabel(*controller, 999, 1, 2, std::nullopt), QStringLiteral("999 1:2"));
}

TEST_F(NoteEditorTest, TheRouteOpensTheRealEditor) {
  AppComposition composition;
  // Registers the notes screens, after which the route table can build the editor by name.
  linkNotes(composition);
  // The route table hands out a bare pointer that belongs to the caller, so it is wrapped at once.
  std::unique_ptr<QWidget> fresh(routeTable().make(QStringLiteral("notes/editor"), *controller));
  EXPECT_TRUE(qobject_cast<NoteEditorPage*>(fresh.get()));
  // A stored note by its uid; a uid that is gone opens nothing.
  Note note = initNote();
  note.title = QStringLiteral("route");
  ASSERT_TRUE(saveNoteWithRefs(*controller, note));
  std::unique_ptr<QWidget> stored(routeTable().make(QStringLiteral("notes/editor"), *controller, {note.uid, {}}));
  EXPECT_TRUE(qobject_cast<NoteEditorPage*>(stored.get()));
  EXPECT_EQ(routeTable().make(QStringLiteral("notes/editor"), *controller, {QStringLiteral("gone"), {}}), nullptr);
  // The table outlives this test, so the routes added here are taken out again.
  routeTable().clear();
}

// --- screenshots ------------------------------------------------------------

class NoteEditorScreenshots : public NoteEditorTest {
 protected:
  // Language and theme apply to the whole program. They are put back to Korean and light so that
  // the tests that run later do not depend on this one.
  void TearDown() override {
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
    NoteEditorTest::TearDown();
  }
};

TEST_F(NoteEditorScreenshots, EditorWithPassagePictureAndSidePanel) {
  for (auto lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      // The theme and the language are set before the page is made, so that the page is built with
      // them from the start. Two of each give four pictures.
      applyTheme(buildAppTheme(brightness));
      Note note = initNote();
      note.title = lang == UiLang::ko ? QStringLiteral("요한복음 3장 묵상") : QStringLiteral("Meditation on John 3");
      auto page = open(note, {1280, 800});
      page->body()->setFocus();
      type(*page, lang == UiLang::ko ? QStringLiteral("하나님의 사랑은 조건이 없다.")
                                     : QStringLiteral("God's love has no conditions."));
      const QString source = addNoteImage(db(), note.uid, pngBytes(480, 270, true));
      // Starts a new line, so that the picture stands below the sentence and not in it.
      QTest::keyClick(page->body(), Qt::Key_Return);
      QTextCursor cursor = page->body()->textCursor();
      insertImageEmbed(*page->body()->document(), {cursor.position(), cursor.position()}, source);
      // Without a selection the text goes in before the final line break, which puts the passage
      // below the picture.
      insertTextAtCursor(
          *page->body()->document(), {},
          QStringLiteral("\nJohn 3:16 (KJV)\n16. For God so loved the world, that he gave his only begotten Son.\n"));
      page->setBiblePanelOpen(true);
      // Lets the pending store run, so that the screenshot shows a saved note and not one that is
      // still being saved.
      clock->advance(800ms);
      QApplication::processEvents();
      ASSERT_TRUE(page->sidePanel());
      EXPECT_EQ(page->sidePanel()->width(), 360);
      const QString suffix =
          QStringLiteral("%1_%2").arg(uiLangCode(lang)).arg(brightness == Brightness::dark ? "dark" : "light");
      EXPECT_FALSE(test::grabScreenshot(*page, "note-editor-" + suffix).isEmpty());
    }
  }
}

}  // namespace
}  // namespace tarvene
