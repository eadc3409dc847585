// The note editor's crash-recovery journal: typing since the last store comes
// back after a kill, over the revision it was typed on only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

#include "notes/note_journal.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editor_page.h"
#include "notes_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;
using test::noteTime;

class NoteJournalTest : public test::NotesTest {
 protected:
  void SetUp() override {
    test::NotesTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dir.isValid());
    auto fake = clock;
    controller->userDatabase = UserDatabase::init(
        db::Database::open(dir.filePath(QStringLiteral("user.sqlite")), db::OpenMode::ReadWriteCreate),
        [fake] { return fake->now(); });
  }
  Note storedNote(const QString& body) {
    Note n = initNote();
    n.title = QStringLiteral("Journal");
    n.body = body;
    return *saveNoteWithRefs(*controller, n);
  }
  std::unique_ptr<NoteEditorPage> open(const Note& note) {
    auto page = std::make_unique<NoteEditorPage>(*controller, note);
    page->resize(900, 700);
    page->show();
    QApplication::processEvents();
    return page;
  }
  QString journalPath(const Note& note) { return NoteJournal::pathFor(db(), note.uid); }
  bool journalThere(const Note& note) {
    waitForNoteJournals();
    return QFile::exists(journalPath(note));
  }
  // The program killed with the page open: the journal as it was synced, the
  // database as it was (the page's last store goes elsewhere and is lost).
  void kill(std::unique_ptr<NoteEditorPage> page, const Note& note) {
    waitForNoteJournals();
    QFile file(journalPath(note));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no journal was synced";
    const QByteArray synced = file.readAll();
    file.close();
    auto kept = controller->userDatabase;
    controller->userDatabase = UserDatabase::init(db::Database::openMemory());
    page.reset();
    waitForNoteJournals();
    controller->userDatabase = kept;
    QFile back(journalPath(note));
    ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    back.write(synced);
  }
  std::optional<Note> rowOf(const QString& uid) { return db().findNoteByUid(uid); }

  QTemporaryDir dir;
};

TEST_F(NoteJournalTest, TypingBeforeAKillComesBackAndIsStored) {
  const Note stored = storedNote(QStringLiteral("In the beginning"));
  auto page = open(stored);
  page->body()->moveCursor(QTextCursor::End);
  QTest::keyClicks(page->body(), QStringLiteral(" God created"));
  page->titleField()->setText(QStringLiteral("Genesis"));
  // Synced well before the pause's store.
  clock->advance(400ms);
  EXPECT_TRUE(page->isDirty());
  EXPECT_FALSE(page->isSaving());
  waitForNoteJournals();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(journalPath(stored)).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  kill(std::move(page), stored);
  ASSERT_EQ(rowOf(stored.uid)->body, QStringLiteral("In the beginning"));

  page = open(*rowOf(stored.uid));
  EXPECT_EQ(page->body()->document()->toPlainText(), QStringLiteral("In the beginning God created"));
  EXPECT_EQ(page->titleField()->text(), QStringLiteral("Genesis"));
  EXPECT_TRUE(page->isDirty());
  // The replayed note is stored as typing is; its journal then goes.
  clock->advance(800ms);
  ASSERT_TRUE(test::waitUntil([&] { return !page->isSaving(); }, 30000));
  EXPECT_EQ(rowOf(stored.uid)->body, QStringLiteral("In the beginning God created"));
  EXPECT_EQ(rowOf(stored.uid)->title, QStringLiteral("Genesis"));
  EXPECT_FALSE(journalThere(stored));
  page.reset();
  EXPECT_FALSE(journalThere(stored));
}

TEST_F(NoteJournalTest, AJournalOverAnotherRevisionIsDropped) {
  const Note stored = storedNote(QStringLiteral("Psalm 23"));
  auto page = open(stored);
  page->body()->moveCursor(QTextCursor::End);
  QTest::keyClicks(page->body(), QStringLiteral(" lost"));
  clock->advance(400ms);
  kill(std::move(page), stored);
  // The note was stored again elsewhere (a sync, another window) after the journal was written.
  clock->advance(60s);
  Note newer = *rowOf(stored.uid);
  newer.body = QStringLiteral("Psalm 23:1");
  newer.updated = clock->now();
  saveNoteWithRefs(*controller, newer);

  page = open(*rowOf(stored.uid));
  EXPECT_EQ(page->body()->document()->toPlainText(), QStringLiteral("Psalm 23:1"));
  EXPECT_FALSE(page->isDirty());
  EXPECT_FALSE(journalThere(stored));
}

// Splits, joins, deletions and typing over a selection land where they were
// made; typed text takes the format where it goes.
TEST_F(NoteJournalTest, ReplayAfterDeletionsAndLineSplitsLandsRight) {
  Note stored = storedNote(QStringLiteral("first line\nsecond line\nthird"));
  {
    auto page = open(stored);
    QTextCursor bold(page->body()->document());
    bold.setPosition(11);
    bold.setPosition(17, QTextCursor::KeepAnchor);
    QTextCharFormat weight;
    weight.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(weight);
    page->quickSave();
  }
  stored = *rowOf(stored.uid);
  ASSERT_TRUE(stored.rich);
  ASSERT_FALSE(journalThere(stored));

  auto page = open(stored);
  QTextEdit* body = page->body();
  const auto at = [&](int position) {
    QTextCursor c(body->document());
    c.setPosition(position);
    body->setTextCursor(c);
  };
  at(5);  // "first| line": a split
  QTest::keyClick(body, Qt::Key_Return);
  at(body->document()->toPlainText().indexOf(QStringLiteral("line")) + 4);
  QTest::keyClick(body, Qt::Key_Delete);  // the first line joins the second
  at(14);  // within "second"
  QTest::keyClicks(body, QStringLiteral("ish"));
  QTest::keyClick(body, Qt::Key_Backspace);
  QTest::keyClick(body, Qt::Key_Backspace);
  QTextCursor third(body->document());
  third.setPosition(body->document()->toPlainText().indexOf(QStringLiteral("third")));
  third.setPosition(third.position() + 5, QTextCursor::KeepAnchor);
  body->setTextCursor(third);
  QTest::keyClicks(body, QStringLiteral("last"));
  QTest::keyClick(body, Qt::Key_Return);
  QTest::keyClicks(body, QStringLiteral("end"));
  const QString typed = body->document()->toPlainText();
  ASSERT_NE(typed, QStringLiteral("first line\nsecond line\nthird"));
  clock->advance(400ms);
  kill(std::move(page), stored);

  page = open(*rowOf(stored.uid));
  const QTextDocument& replayed = *page->body()->document();
  EXPECT_EQ(replayed.toPlainText(), typed);
  EXPECT_EQ(replayed.blockCount(), typed.count(QLatin1Char('\n')) + 1);
  EXPECT_EQ(typed, QStringLiteral("first\n lineseciond line\nlast\nend"));
  // "ish" went into the bold word: what is left of it is bold too.
  const int typedAt = typed.indexOf(QStringLiteral("seci"));
  ASSERT_GE(typedAt, 0);
  QTextCursor probe(page->body()->document());
  probe.setPosition(typedAt + 4);
  EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(page->isDirty());
}

// Changes typed while a store was on its way apply after it: over the old
// revision all of them, over the new one those after its mark.
TEST(NoteJournalFile, MarksChainAndATornLineEndsTheJournal) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("journal"));
  const NoteJournalChange a{0, 0, QStringLiteral("a"), std::nullopt}, b{1, 0, QStringLiteral("b\u2029c"), std::nullopt},
      t{0, 0, {}, QStringLiteral("title")};
  {
    NoteJournal journal(path);
    journal.mark(QStringLiteral("r1"));
    journal.add(a);
    journal.mark(QStringLiteral("r2"));
    journal.add(b);
    journal.add(t);
    journal.flush();
    EXPECT_EQ(NoteJournal::pending(path, QStringLiteral("r1")), (std::vector{a, b, t}));
    EXPECT_EQ(NoteJournal::pending(path, QStringLiteral("r2")), (std::vector{b, t}));
    EXPECT_TRUE(NoteJournal::pending(path, QStringLiteral("r0")).empty());
    journal.landed(QStringLiteral("r2"), QStringLiteral("r2s"));
    EXPECT_TRUE(NoteJournal::pending(path, QStringLiteral("r1")).empty());
    EXPECT_EQ(NoteJournal::pending(path, QStringLiteral("r2s")), (std::vector{b, t}));
    journal.add(a);
    journal.flush();
    EXPECT_EQ(NoteJournal::pending(path, QStringLiteral("r2s")), (std::vector{b, t, a}));
  }
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(R"({"at":3,"removed":0,"te)");
  }
  EXPECT_EQ(NoteJournal::pending(path, QStringLiteral("r2s")), (std::vector{b, t, a}));
  NoteJournal journal(path);
  journal.clear();
  waitForNoteJournals();
  EXPECT_FALSE(QFile::exists(path));
}

// The journal reads a change's text through the lines, as a selection reads it.
TEST(NoteJournalFile, TheTextOfAStretchIsTheSelectionsText) {
  QTextDocument document;
  document.setPlainText(QStringLiteral("ab\ncd\n\nef"));
  const int last = document.characterCount() - 1;
  for (int from = 0; from <= last; ++from)
    for (int to = from; to <= last; ++to) {
      QTextCursor selection(&document);
      selection.setPosition(from);
      selection.setPosition(to, QTextCursor::KeepAnchor);
      EXPECT_EQ(noteDocumentText(document, from, to), selection.selectedText()) << from << ".." << to;
    }
}

}  // namespace
}  // namespace tarvene
