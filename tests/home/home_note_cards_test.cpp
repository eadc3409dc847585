// The recent-notes and stickies cards over a real user database.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "core/db/sqlite.h"
#include "core/text_excerpt.h"
#include "home/home_cards.h"
#include "home/home_dashboard.h"
#include "home/home_frame.h"
#include "home_fixture.h"
#include "notes/note_links.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// Builds the recent-notes and stickies cards from rows written to an in-memory user database, then
// reads back their labels, tiles and buttons by object name or text. The fixture holds the
// database in the controller and restores the shared note links when a test ends. Tests that push
// pages put the card inside a home frame, so a tap reaches that frame's page stack; the other taps
// show up as a new section or reading position in the controller. Row times are days of March
// 2026, so a higher day number means a newer row, and rows are written before the card that shows
// them is made.
QDateTime day(int d, int hour = 9) { return QDateTime(QDate(2026, 3, d), QTime(hour, 0)); }

class NoteCardsTest : public test::HomeTest {
 protected:
  // The links are copied here, before a test body can replace them. The database's callback
  // returns 20 March, which is later than every row the tests write (days 1 to 9).
  NoteCardsTest() : savedNotes_(noteLinks()) {
    controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [] { return day(20); });
  }
  // noteLinks() outlives a test, while the editor stubs capture a local vector by reference.
  // Putting the copy back drops those stubs before a later test could call into a dead vector.
  ~NoteCardsTest() override { noteLinks() = savedNotes_; }

  // Every note gets the same creation day, so only the update time can order the cards. The
  // returned copy lets a test compare uid and body with what the editor receives.
  Note note(const QString& uid, const QString& title, const QString& body, const QDateTime& updated) {
    Note n = initNote();
    n.uid = uid;
    n.title = title;
    n.body = body;
    n.created = day(1);
    n.updated = updated;
    controller->userDatabase->writeNoteRow(n, {});
    return n;
  }
  // The place comes before the uid in initSticky but after it here. As with notes, creation is
  // fixed at day 1 and only the update time varies.
  void sticky(const QString& uid, int book, int chapter, int verse, const QString& text, const QDateTime& updated,
              StickyColor color = StickyColor::yellow) {
    controller->userDatabase->upsertSticky(
        initSticky(book, chapter, verse, color, text, std::nullopt, uid, day(1), updated));
  }
  // Matches the whole shown text, so the Korean labels used below need the Korean UI language.
  // Gives null when no button matches.
  static QPushButton* button(QWidget& card, const QString& text) {
    for (auto* b : card.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // The home section in a frame wide enough for the full rail.
  std::unique_ptr<HomeFrame> homeFrame() {
    // The section is chosen before the frame exists, and the immediate rebuild lets callers parent
    // a card to frame->page() straight away.
    controller->section = Section::home;
    auto frame = std::make_unique<HomeFrame>(controller);
    frame->resize(1200, 800);
    frame->show();
    frame->rebuildNow();
    return frame;
  }
  // The event is sent directly to the widget, so a card that was never shown can be tapped too.
  static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

 private:
  NoteLinks savedNotes_;
};

// The notes are stored in the order a to e but updated on days 2, 6, 5, 4 and 3. The card must
// therefore show b, c, d and leave out e and a.
TEST_F(NoteCardsTest, NotesCardListsTheThreeLatestWithTitleAndOneLineBody) {
  note("a", "오래된 노트", "본문", day(2));
  note("b", "", "\n\n  첫 줄입니다\n둘째 줄\n", day(6));
  note("c", "설교", "  서론\r\n본론\n결론  ", day(5));
  note("d", "묵상", "시편 23편", day(4));
  note("e", "공부", "", day(3));
  std::unique_ptr<QWidget> card(makeRecentNotesCard(*controller));
  const auto rows = card->findChildren<QWidget*>("recent-note");
  ASSERT_EQ(rows.size(), 3);
  QStringList titles, bodies;
  // Tooltips are compared here rather than text(), which the markup test reads only after widening
  // the label.
  for (auto* l : card->findChildren<QLabel*>("recent-note-title")) titles << l->toolTip();
  for (auto* l : card->findChildren<QLabel*>("recent-note-body")) bodies << l->toolTip();
  // Newest first; an empty title shows the first non-empty line of the body.
  EXPECT_EQ(titles, (QStringList{"첫 줄입니다", "설교", "묵상"}));
  EXPECT_EQ(bodies, (QStringList{"첫 줄입니다 둘째 줄", "서론 본론 결론", "시편 23편"}));
  EXPECT_FALSE(card->findChild<QLabel*>("recent-notes-hint"));
}

// A CR LF pair counts as one break and a lone CR as another, so "가\r\n나\r다" gives single spaces:
// "가 나 다". Blank lines add nothing, and spaces inside a line stay.
TEST_F(NoteCardsTest, PreviewLineJoinsEveryKindOfLineBreak) {
  const struct {
    QString body, line;
  } cases[] = {
      {"", ""}, {"  한 줄  ", "한 줄"}, {"가\n나", "가 나"}, {"가\r\n나\r다", "가 나 다"}, {"\n\n가\n\n", "가"},
  };
  for (const auto& c : cases) {
    Note n = initNote();
    n.body = c.body;
    EXPECT_EQ(notePreviewLine(n), c.line) << c.body.toStdString();
  }
}

// A missing database must look the same as an empty one. The empty case runs first because the
// reset cannot be undone within the test.
TEST_F(NoteCardsTest, NotesCardWithoutNotesShowsTheHintAndKeepsItsActions) {
  for (bool withDatabase : {true, false}) {
    SCOPED_TRACE(withDatabase);
    if (!withDatabase) controller->userDatabase.reset();
    std::unique_ptr<QWidget> card(makeRecentNotesCard(*controller));
    auto* hint = card->findChild<QLabel*>("recent-notes-hint");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), "설교 준비·묵상·공부한 것을 노트에 적어 두세요. \"요 3:16\"처럼 쓰면 그 절과 이어집니다.");
    EXPECT_TRUE(button(*card, "모두 보기"));
    EXPECT_TRUE(button(*card, "새 노트"));
  }
}

TEST_F(NoteCardsTest, NotesCardOpensTheEditorTheListAndANewNote) {
  linkHomeToNotes();
  const Note stored = note("n1", "기도 제목", "본문", day(3));
  std::vector<Note> opened;
  // The stub keeps a copy of each note it is given and returns a named page, so the test can tell
  // which note was opened and that this page reached the top.
  noteLinks().noteEditorPage = [&opened](AppController&, const Note& n) -> QWidget* {
    opened.push_back(n);
    auto* page = new QWidget;
    page->setObjectName("note-editor");
    return page;
  };
  auto frame = homeFrame();
  auto* card = makeRecentNotesCard(*controller);
  // From here the frame's page owns the card, hence the raw pointer.
  card->setParent(frame->page());

  tap(card->findChild<QWidget*>("recent-note"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].uid, stored.uid);
  EXPECT_EQ(frame->pushedCount(), 1);
  EXPECT_EQ(frame->topPage()->objectName(), "note-editor");
  // Going back first makes the next count of one stand for the new note's page alone.
  frame->pop();

  // A new note is unsaved: fresh uid, no row id, empty title and body.
  button(*card, "새 노트")->click();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_FALSE(opened[1].id);
  EXPECT_NE(opened[1].uid, stored.uid);
  EXPECT_TRUE(opened[1].title.isEmpty() && opened[1].body.isEmpty());
  EXPECT_EQ(frame->pushedCount(), 1);
  frame->pop();

  button(*card, "모두 보기")->click();
  EXPECT_EQ(controller->section, Section::notes);
}

// The limit applies to what the cards display, not to what is stored: the title has 600,000
// characters and the body 900,000, and the editor must still get the full body.
TEST_F(NoteCardsTest, CardsShowTheStartOfALongNoteOrStickyAndOpenTheWholeNote) {
  linkHomeToNotes();
  // A megabyte in one line of title and one of body, as a restored backup may bring.
  const Note stored = note("big", QStringLiteral("제목 ").repeated(200000), QStringLiteral("본문 ").repeated(300000),
                           day(3));
  sticky("s1", 43, 3, 16, QStringLiteral("쪽지 ").repeated(300000), day(3));
  std::vector<Note> opened;
  noteLinks().noteEditorPage = [&opened](AppController&, const Note& n) -> QWidget* {
    opened.push_back(n);
    return new QWidget;
  };
  auto frame = homeFrame();
  auto* card = makeRecentNotesCard(*controller);
  card->setParent(frame->page());
  for (const char* name : {"recent-note-title", "recent-note-body"}) {
    SCOPED_TRACE(name);
    auto* label = card->findChild<QLabel*>(name);
    ASSERT_TRUE(label);
    EXPECT_LE(label->toolTip().size(), kExcerptChars);
    EXPECT_LE(label->text().size(), kExcerptChars);
    // An empty label would meet both limits above, so emptiness is ruled out separately.
    EXPECT_FALSE(label->toolTip().isEmpty());
  }
  std::unique_ptr<QWidget> stickies(makeStickiesCard(*controller));
  auto* text = stickies->findChild<QLabel*>("sticky-text");
  ASSERT_TRUE(text);
  EXPECT_LE(text->text().size(), kExcerptChars);
  EXPECT_TRUE(text->text().startsWith(QStringLiteral("쪽지 쪽지")));

  tap(card->findChild<QWidget*>("recent-note"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].uid, stored.uid);
  EXPECT_EQ(opened[0].body, stored.body) << "the editor gets the whole note";
}

// QLabel's default format guesses rich text from the content, so tags would turn into formatting.
// Plain text must be set explicitly, and "&amp;" must stay five characters.
TEST_F(NoteCardsTest, MarkupTypedByTheUserShowsAsTyped) {
  note("n1", "<b>x</b>", "<i>y</i> &amp; z", day(3));
  sticky("s1", 43, 3, 16, "<h1>big</h1>", day(3));
  std::unique_ptr<QWidget> notes(makeRecentNotesCard(*controller));
  std::unique_ptr<QWidget> stickies(makeStickiesCard(*controller));
  const struct {
    QWidget* card;
    const char* label;
    QString shown;
  } cases[] = {
      {notes.get(), "recent-note-title", "<b>x</b>"},
      {notes.get(), "recent-note-body", "<i>y</i> &amp; z"},
      {stickies.get(), "sticky-text", "<h1>big</h1>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto* label = c.card->findChild<QLabel*>(c.label);
    ASSERT_TRUE(label);
    // The card is never shown or laid out, so the label is given enough width for the whole
    // string.
    label->resize(600, 60);
    EXPECT_EQ(label->text(), c.shown);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
}

// Neither the note links nor an editor stub is set up here. An editor left over from another test
// would take the placeholder's place.
TEST_F(NoteCardsTest, NotesCardWithoutTheEditorPushesAPlaceholder) {
  note("n1", "노트", "", day(3));
  auto frame = homeFrame();
  auto* card = makeRecentNotesCard(*controller);
  card->setParent(frame->page());
  tap(card->findChild<QWidget*>("recent-note"));
  ASSERT_EQ(frame->pushedCount(), 1);
  EXPECT_EQ(frame->topPage()->objectName(), "placeholder-page");
}

// Update days 2, 9, 7 and 8 give the order s2, s4, s3 and drop s1, which rules out both insertion
// order and Bible order.
TEST_F(NoteCardsTest, StickiesCardShowsTheThreeLatestUpdatedAndOpensTheirVerse) {
  sticky("s1", 1, 1, 1, "창세기", day(2));
  sticky("s2", 43, 3, 16, "사랑", day(9), StickyColor::pink);
  sticky("s3", 19, 23, 1, "목자", day(7), StickyColor::green);
  sticky("s4", 45, 8, 28, "합력", day(8), StickyColor::blue);
  const auto latest = recentStickies(*controller);
  ASSERT_EQ(latest.size(), 3u);
  EXPECT_EQ(latest[0].uid, "s2");
  EXPECT_EQ(latest[1].uid, "s4");
  EXPECT_EQ(latest[2].uid, "s3");

  std::unique_ptr<QWidget> card(makeStickiesCard(*controller));
  const auto tiles = card->findChildren<QWidget*>("sticky-tile");
  ASSERT_EQ(tiles.size(), 3);
  QStringList captions, bodies;
  for (auto* l : card->findChildren<QLabel*>("sticky-caption")) captions << l->text();
  for (auto* l : card->findChildren<QLabel*>("sticky-text")) bodies << l->text();
  EXPECT_EQ(captions, (QStringList{"요한복음 3:16", "로마서 8:28", "시편 23:1"}));
  EXPECT_EQ(bodies, (QStringList{"사랑", "합력", "목자"}));

  // The second tile is s4, at 45 8:28. Book and chapter land in the position, while the verse is
  // kept apart as the reader's target.
  tap(tiles[1]);
  EXPECT_EQ(position(), (std::pair{45, 8}));
  EXPECT_EQ(controller->state<ReaderState>().targetVerse, 28);
  EXPECT_EQ(controller->section, Section::bible);

  button(*card, "모아 보기")->click();
  EXPECT_EQ(controller->section, Section::stickies);
}

// The database exists but holds no rows; the button to the full collection must remain.
TEST_F(NoteCardsTest, StickiesCardWithoutStickiesShowsTheHint) {
  std::unique_ptr<QWidget> card(makeStickiesCard(*controller));
  EXPECT_TRUE(card->findChildren<QWidget*>("sticky-tile").isEmpty());
  auto* hint = card->findChild<QLabel*>("stickies-hint");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->text(), "절을 누르고 \"포스트잇\"을 고르면 본문 옆에 쪽지를 붙일 수 있습니다.");
  EXPECT_TRUE(button(*card, "모아 보기"));
}

TEST_F(NoteCardsTest, DashboardShowsBothCards) {
  registerHomeCards();  // the cards as the home set-up gives them to the dashboard
  note("n1", "노트", "", day(3));
  sticky("s1", 43, 3, 16, "사랑", day(3));
  HomeDashboard dashboard(controller);
  for (auto id : {HomeCardId::recentNotes, HomeCardId::stickies}) {
    SCOPED_TRACE(static_cast<int>(id));
    ASSERT_TRUE(dashboard.card(id));
  }
  // A row and a tile inside the cards show that the registered factories read this controller's
  // database.
  EXPECT_TRUE(dashboard.card(HomeCardId::recentNotes)->findChild<QWidget*>("recent-note"));
  EXPECT_TRUE(dashboard.card(HomeCardId::stickies)->findChild<QWidget*>("sticky-tile"));
}

}  // namespace
}  // namespace tarvene
