// The topic page, its lines and reference chips, the verse preview, the topics
// of a verse and the topical index screen: on a small topics module that shows
// each rule (beside the bundled King James Version), and on the bundled Nave's
// index. Skipped when the module library was not built.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/l10n/localize.h"
#include "core/section.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/hover_card.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "home/topic_screen_links.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "search/topical_index.h"
#include "search/ui/topic_views.h"
#include "search/ui/topical_index_page.h"
#include "search_fixture.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::UiLanguage;

// The topics module the rules need; John is book 43.
const char* const kFixture =
    "CREATE TABLE module_info (key TEXT, value TEXT);"
    "INSERT INTO module_info VALUES ('id', 'topics-test');"
    "CREATE TABLE topics (id INTEGER PRIMARY KEY, name TEXT, name_ko TEXT, size INTEGER);"
    "CREATE TABLE lines (id INTEGER PRIMARY KEY, topic INTEGER, depth INTEGER, text TEXT, text_ko TEXT,"
    " see TEXT, rank INTEGER);"
    "CREATE TABLE refs (line INTEGER, book INTEGER, chapter INTEGER, verse INTEGER, end_chapter INTEGER,"
    " end_verse INTEGER, ord INTEGER);"
    // 1: one line containing John 3:16. 2: five lines, the second and fourth containing it.
    "INSERT INTO topics VALUES (1, 'ONE', NULL, 1), (2, 'FIVE', '다섯', 6);"
    "INSERT INTO lines VALUES (10, 1, 0, 'only line', NULL, NULL, 0);"
    "INSERT INTO refs VALUES (10, 43, 3, 16, 3, 16, 0);"
    "INSERT INTO lines VALUES (20, 2, 0, 'first', NULL, NULL, 0), (21, 2, 1, 'second', '둘째', NULL, 1),"
    " (22, 2, 1, 'third', NULL, '[1, 999]', 2), (23, 2, 0, 'fourth', NULL, NULL, 3),"
    " (24, 2, 0, 'fifth', NULL, 'not json', 4);"
    "INSERT INTO refs VALUES (20, 43, 1, 1, 1, 1, 0), (21, 43, 3, 14, 3, 18, 0), (21, 43, 1, 2, 1, 2, 1),"
    " (22, 43, 2, 1, 2, 1, 0), (23, 43, 3, 0, 3, 0, 0), (24, 43, 4, 1, 4, 1, 0);"
    // 3: three lines containing John 5:17, 4: one line containing it.
    "INSERT INTO topics VALUES (3, 'THRICE', NULL, 3), (4, 'ONCE', NULL, 1);"
    "INSERT INTO lines VALUES (30, 3, 0, 'exact', 'best line', NULL, 0), (31, 3, 0, 'range', NULL, NULL, 1),"
    " (32, 3, 0, 'chapter', NULL, NULL, 2), (40, 4, 0, 'once line', NULL, NULL, 0);"
    "INSERT INTO refs VALUES (30, 43, 5, 17, 5, 17, 0), (31, 43, 5, 10, 5, 20, 0), (32, 43, 5, 0, 5, 0, 0),"
    " (40, 43, 5, 1, 5, 47, 0);"
    // 100..111: twelve topics of Genesis 1:1, for the ten-chip limit.
    "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 111)"
    " INSERT INTO topics SELECT i, 'MANY ' || i, NULL, 1 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 111)"
    " INSERT INTO lines SELECT i * 10, i, 0, 'gen ' || i, NULL, NULL, 0 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 111)"
    " INSERT INTO refs SELECT i * 10, 1, 1, 1, 1, 1, 0 FROM n;";

template <typename T>
std::vector<T*> visibleChildren(QWidget& root) {
  std::vector<T*> out;
  for (T* w : root.findChildren<T*>())
    if (w->isVisibleTo(&root)) out.push_back(w);
  return out;
}

// Matches by object name over the whole tree, shown or not, so it also works on views that were
// never shown. The texts come in the order findChildren gives, and the tests compare them as whole
// ordered lists.
QStringList chipTexts(QWidget& root, const QString& key) {
  QStringList out;
  for (QAbstractButton* b : root.findChildren<QAbstractButton*>(key)) out << b->text();
  return out;
}

// Pushed pages land on a stack of the test's instead of the home frame's.
class TestPageStack : public PageStack {
 public:
  TestPageStack() { becomeCurrent(); }
  // Pages still on the stack are deleted here directly. Popped ones have left the vector and wait
  // on deleteLater, so the flush below is what ends them.
  ~TestPageStack() override {
    for (QWidget* p : pages) delete p;
    // Popped pages hold the test's controller: they go before it does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The stack owns what is pushed: a page leaves through popPage() or the destructor. The fixed
  // size gives each page a window of 1000 pixels, which the pages' width rules then work with.
  QWidget* pushPage(QWidget* page) override {
    page->resize(1000, 760);
    page->show();
    pages.push_back(page);
    return page;
  }
  // The page leaves the vector at once while its widget lives on until the deferred delete, so a
  // test can check pages right after the click that closed them. The delay also matters because
  // the click may come from a button on the page being popped. False on an empty stack lets a
  // caller that pops in a loop stop.
  bool popPage() override {
    if (pages.empty()) return false;
    // As the home frame does: the page goes at the next turn of the event loop.
    pages.back()->hide();
    pages.back()->deleteLater();
    pages.pop_back();
    return true;
  }
  // The width is that of the window around the context, not of the context widget itself; a null
  // context counts as 0.
  int pageAreaWidth(const QWidget* context) const override { return context ? context->window()->width() : 0; }
  std::vector<QWidget*> pages;
};

// Both fixtures call this from prepare(). The version has to be open for the verse texts, and the
// book list loaded for the book names and abbreviations that the expected strings are built from.
void prepareReader(AppController& c) {
  attachReader(c);
  openCoreModule(c);
  openBibleVersion(c, QStringLiteral("en-kjv"));
  reloadBookList(c);
}

// The suite base gets the class itself as its template argument, which is how it can reach the
// static install() below. The installed modules are the ground every test here stands on, so a
// change to kFixture can shift the counts in several tests at once.
class TopicViewsTest : public test::BundledSuite<TopicViewsTest> {
 public:
  // The bundled King James Version beside the small index of the rules above.
  static bool install(AppController& c) {
    attachReader(c);
    if (!test::installBundled(c, {"en-kjv"})) return false;
    // The path and record.file below must name the same file: the record carries the bare file
    // name, without the modules folder.
    const QString file = c.supportDir + QStringLiteral("/modules/topics-test.sqlite");
    // The database object is a temporary that ends with this statement, so the fixture is written
    // before the module is registered through addLocal().
    db::Database::open(file, db::OpenMode::ReadWriteCreate).exec(kFixture);
    InstalledModule record;
    record.id = QStringLiteral("topics-test");
    record.type = QStringLiteral("topics");
    record.file = QStringLiteral("topics-test.sqlite");
    record.version = QStringLiteral("1");
    record.personal = true;
    c.moduleManager->addLocal(record);
    return true;
  }

 protected:
  // Fails here when the Bible or the index did not open. Without these checks the views would fall
  // back to their "no text" and "missing" forms and the tests would fail far from the cause.
  void prepare() override {
    prepareReader(*controller);
    ASSERT_TRUE(controller->state<ReaderState>().currentVersion);
    ASSERT_TRUE(openTopicalIndex(*controller));
  }
  // Widgets the test left to deleteLater() are deleted now, before the fixture object goes, since
  // they were built on its controller.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  AppController& app() { return *controller; }

  // As a member it is set before prepare() runs, so English holds for the whole test. A test that
  // needs Korean puts a second UiLanguage in a scope, and English is back when that scope ends.
  UiLanguage ui{UiLang::en};
};

// Topic 2 has five lines. John 3:16 lies in 3:14-18 of "second" and in chapter 3 of "fourth",
// stored with verse 0; the references of the others, 1:1, 2:1 and 4:1, miss it. Topic 1 has a
// single line, so a block above the list would merely repeat it.
TEST_F(TopicViewsTest, TheContextVerseBlockListsTheContainingLinesOnlyWhenSomeOfSeveralDo) {
  reloadBookList(app());
  {
    // The only line: no block, the line marked in the full list.
    TopicView view(app(), 1, ContextVerse{43, 3, 16}, false);
    EXPECT_FALSE(view.findChild<QLabel*>("topic-context-heading"));
    const auto lines = view.findChildren<TopicLineView*>();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0]->highlighted());
  }
  TopicView view(app(), 2, ContextVerse{43, 3, 16}, false);
  auto* heading = view.findChild<QLabel*>("topic-context-heading");
  ASSERT_TRUE(heading);
  // The abbreviation is asked from the same function the view can use, so the test does not fix
  // how John is shortened.
  EXPECT_EQ(heading->text(), "Subtopics with " + topicBookAbbreviation(app(), 43) + " 3:16");
  auto* block = view.findChild<QWidget*>("topic-context-lines");
  ASSERT_TRUE(block);
  QStringList blockTexts;
  // The block holds line views of its own, separate from those in the full list, and each of them
  // has to carry the mark too.
  for (auto* l : block->findChildren<TopicLineView*>()) {
    blockTexts << l->line().text;
    EXPECT_TRUE(l->highlighted());
  }
  // 3:14-18 and the whole chapter 3.
  EXPECT_EQ(blockTexts, (QStringList{"second", "fourth"}));
  // The heading counts lines, 5, while the info line further down counts references, 6: "second"
  // has two and the other four lines one each.
  EXPECT_EQ(view.findChild<QLabel*>("topic-all-heading")->text(), "All subtopics 5");
  // Searched from the full list's own widget. From the view, findChildren would also return the
  // two copies in the block above, seven lines in place of five.
  auto* all = view.findChild<QWidget*>("topic-lines");
  QStringList marked;
  const auto lines = all->findChildren<TopicLineView*>();
  ASSERT_EQ(lines.size(), 5);
  for (auto* l : lines)
    if (l->highlighted()) marked << l->line().text;
  EXPECT_EQ(marked, (QStringList{"second", "fourth"}));
  // The outline steps and the chips of the matching references.
  EXPECT_EQ(lines[1]->layout()->contentsMargins().left(), 20);
  std::vector<bool> chipMarks;
  // The marks follow the reference and not the line: 3:14-18 contains verse 16, while 1:2, the
  // other reference of the same line, does not.
  for (auto* chip : lines[1]->findChildren<TopicRefChip*>()) chipMarks.push_back(chip->highlighted());
  EXPECT_EQ(chipMarks, (std::vector<bool>{true, false}));
  // In English the English line text alone and an info line of the count; in
  // Korean the Korean line text first, the English one under it, and the info
  // line names the English title.
  EXPECT_EQ(lines[1]->findChild<QLabel*>("topic-line-text")->text(), "second");
  // The line does have a Korean text in the fixture, so this checks that English hides it and not
  // that it is missing.
  EXPECT_FALSE(lines[1]->findChild<QLabel*>("topic-line-second"));
  EXPECT_EQ(view.findChild<QLabel*>("topic-info")->text(), "6 Bible references");
  // Korean stays on to the end of the test, so English expectations have to come before this line.
  // A new view is built for it instead of reusing the English one.
  UiLanguage ko(UiLang::ko);
  TopicView korean(app(), 2, ContextVerse{43, 3, 16}, false);
  const auto koreanLines = korean.findChild<QWidget*>("topic-lines")->findChildren<TopicLineView*>();
  ASSERT_EQ(koreanLines.size(), 5);
  EXPECT_EQ(koreanLines[1]->findChild<QLabel*>("topic-line-text")->text(), QStringLiteral("둘째"));
  EXPECT_EQ(koreanLines[1]->findChild<QLabel*>("topic-line-second")->text(), "second");
  // The English name beside the Korean one, in readable case.
  EXPECT_EQ(korean.findChild<QLabel*>("topic-info")->text(), QStringLiteral("Five · 성경 주소 6곳"));
}

TEST_F(TopicViewsTest, AMalformedLineShowsItsErrorInPlaceAndAMissingSeeTopicIsLeftOut) {
  // Without a context verse there is no block, so a search through the whole view finds each of
  // the five lines once.
  TopicView view(app(), 2, std::nullopt, true);
  const auto lines = view.findChildren<TopicLineView*>();
  ASSERT_EQ(lines.size(), 5);
  // "not json" spoils the fifth line only.
  ASSERT_TRUE(lines[4]->line().error);
  auto* error = lines[4]->findChild<QLabel*>("topic-error");
  ASSERT_TRUE(error);
  // Compared with the line's own error, so the wording of the message stays free to change.
  EXPECT_EQ(error->text(), *lines[4]->line().error);
  // The other four lines must stay free of the error, which shows that one bad "see" value does
  // not cost the reader the rest of the topic. The index is printed on failure to name the line.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(lines[i]->findChild<QLabel*>("topic-error")) << i;
  // see [1, 999]: topic 999 does not exist.
  EXPECT_EQ(chipTexts(*lines[2], "topic-see-chip"), QStringList{"ONE"});
  // The title in the interface language: the English name in English.
  EXPECT_EQ(view.findChild<QLabel*>("topic-title")->text(), "FIVE");
  UiLanguage ko(UiLang::ko);
  TopicView korean(app(), 2, std::nullopt, true);
  EXPECT_EQ(korean.findChild<QLabel*>("topic-title")->text(), QStringLiteral("다섯"));
}

// The last argument is the most verses to show. John 3:16-19 is exactly 4 and fits whole; 3:16-20
// is 5, so 16 to 19 are shown and the ellipsis stands for verse 20. The two cases sit on either
// side of the limit.
TEST_F(TopicViewsTest, AFourVerseReferenceShowsWholeInTheHoverCardAndAFiveVerseOneEndsInAnEllipsis) {
  const RefPreview four(app(), {43, 3, 16, 3, 19}, 4);
  EXPECT_EQ(four.shownVerses(), 4);
  EXPECT_FALSE(four.plainText().contains(QStringLiteral("…")));
  EXPECT_TRUE(four.plainText().startsWith("16 For God so loved the world")) << four.plainText().toStdString();
  EXPECT_TRUE(four.plainText().contains("19 And this is the condemnation"));
  const RefPreview five(app(), {43, 3, 16, 3, 20}, 4);
  // The ellipsis is not counted as a verse, so a cut preview reports the limit itself.
  EXPECT_EQ(five.shownVerses(), 4);
  EXPECT_TRUE(five.plainText().trimmed().endsWith(QStringLiteral("…")));
  EXPECT_FALSE(five.plainText().contains("20 For every one"));
  // The title names the whole reference even though the text below it stops at verse 19.
  EXPECT_EQ(five.findChild<QLabel*>("ref-preview-title")->text(), topicBookName(app(), 43) + " 3:16-20");

  // The chip shows that card after the pointer rests 350 ms on it.
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  {
    QWidget window;
    window.resize(600, 400);
    auto* chip = new TopicRefChip(app(), {43, 3, 16, 3, 20}, "John 3:16-20", false, &window);
    window.show();
    // The enter event is made by hand, with the local, window and global positions, so the test
    // does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), chip->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(chip, &enter);
    auto& host = HoverCardHost::instance();
    // 349 ms is one short of the delay, and the single millisecond after it makes 350. Checking
    // both sides catches a delay that is too short as well as one that is too long.
    clock->advance(std::chrono::milliseconds(349));
    EXPECT_FALSE(host.isShown());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(host.isShown());
    auto* card = host.card()->findChild<RefPreview*>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->shownVerses(), 4);
    EXPECT_TRUE(card->plainText().trimmed().endsWith(QStringLiteral("…")));
    // The host is a shared instance that outlives this test, so its card is put away while the
    // chip and its window still exist.
    host.hideNow();
  }
  // The fake clock is removed after the window's scope has closed, so the chip lives on one clock
  // from its hover to its end.
  Clock::setInstance(nullptr);
}

TEST_F(TopicViewsTest, ThePopupShowsFortyVersesOfThreeChaptersAndAnEllipsis) {
  // John 1-3: 51, 25 and 36 verses.
  const TopicRef chapters{43, 1, 0, 3, 0};
  // 51 + 25 + 36 = 112, and the limit of 200 lies above that, so the count shows the full range
  // was read and not the limit.
  EXPECT_EQ(refVerses(app(), chapters, 200).size(), 112u);
  // One width on each side of the 700 pixel border: from 700 up the popup is a dialog, below it a
  // bottom sheet. The contents must be the same in both.
  for (const int width : {1000, 560}) {
    QWidget window;
    window.resize(width, 760);
    window.show();
    QWidget* popup = showRefPreview(&window, app(), chapters);
    ASSERT_TRUE(popup);
    EXPECT_EQ(qobject_cast<QDialog*>(popup) != nullptr, width >= 700);
    EXPECT_EQ(qobject_cast<BottomSheet*>(popup) != nullptr, width < 700);
    auto* preview = popup->findChild<RefPreview*>();
    ASSERT_TRUE(preview);
    // John 1 alone has 51 verses, so the 40 shown all come from it and the text ends at 1:40
    // without reaching chapter 2.
    EXPECT_EQ(preview->shownVerses(), 40);
    const QString text = preview->plainText().trimmed();
    EXPECT_TRUE(text.endsWith(QStringLiteral("…")));
    // Labels name the chapter when the reference spans several.
    EXPECT_TRUE(text.startsWith("1:1 In the beginning was the Word")) << text.left(60).toStdString();
    EXPECT_TRUE(text.contains("1:40 ")) << width;
    EXPECT_FALSE(text.contains("1:41 "));
    EXPECT_TRUE(popup->findChild<QPushButton*>("ref-preview-open"));
    // Exactly one of the two casts succeeds, and the popup is closed through its own call before
    // its parent window goes out of scope.
    if (auto* dialog = qobject_cast<QDialog*>(popup)) dialog->reject();
    if (auto* sheet = qobject_cast<BottomSheet*>(popup)) sheet->dismiss();
  }
  // No Bible: the preview says there is no text.
  app().state<ReaderState>().currentVersion.reset();
  const RefPreview none(app(), {43, 3, 16, 3, 16}, 4);
  EXPECT_EQ(none.plainText(), "No text.");
}

// The line is built by hand, so no database row is involved. Its three references cover the label
// forms and the ellipsis rule: a whole chapter, one verse, and a range of three verses.
TEST_F(TopicViewsTest, AVerseZeroReferenceShowsTheChaptersFirstVerseAndAnEllipsisWhenExpanded) {
  TopicLine line;
  line.text = QStringLiteral("whole chapters");
  line.refs = {{43, 3, 0, 3, 0}, {43, 3, 16, 3, 16}, {43, 3, 16, 3, 18}};
  TopicLineView view(app(), line, std::nullopt);
  const QString john = topicBookAbbreviation(app(), 43);
  EXPECT_EQ(chipTexts(view, "topic-ref-chip"), (QStringList{john + " 3", john + " 3:16", john + " 3:16-18"}));
  auto* expand = view.findChild<QToolButton*>("topic-line-expand");
  ASSERT_TRUE(expand);
  EXPECT_EQ(expand->toolTip(), "Show the verses");
  // Expanding replaces the line's content, and the old widgets wait on a deferred delete. Without
  // the flush below, findChildren would still return the old chips and the last check would fail.
  expand->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the collapsed content
  EXPECT_TRUE(view.expanded());
  // Looked up again instead of through expand, since that button may have gone with the old
  // content.
  EXPECT_EQ(view.findChild<QToolButton*>("topic-line-expand")->toolTip(), "Fold the verses");
  QStringList rows;
  // The view is never shown, so isVisible() would be false for every row; isHidden() tells whether
  // the row itself was hidden.
  for (QWidget* row : view.findChildren<QWidget*>("topic-ref-row"))
    if (!row->isHidden()) rows << row->toolTip();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows[0].startsWith(john + " 3  There was a man of the Pharisees")) << rows[0].toStdString();
  // The ellipsis means the reference holds more than the one verse shown: true for chapter 3 and
  // for 3:16-18, false for 3:16 alone.
  EXPECT_TRUE(rows[0].endsWith(QStringLiteral(" …")));
  EXPECT_FALSE(rows[1].endsWith(QStringLiteral(" …")));
  EXPECT_TRUE(rows[2].endsWith(QStringLiteral(" …")));
  // The rows take the place of the chips, so none may be left beside them.
  EXPECT_TRUE(view.findChildren<TopicRefChip*>().isEmpty());
}

// Four lines contain John 5:17: three of THRICE, through 5:17, 5:10-20 and the whole chapter, and
// one of ONCE, through 5:1-47. They come out as two chips, one per topic.
TEST_F(TopicViewsTest, VerseTopicsAreOneChipPerTopicWithItsBestLineAndAtMostTen) {
  {
    VerseTopicList list(app(), 43, 5, 17);
    const auto chips = list.findChildren<QPushButton*>("verse-topic-chip");
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), "THRICE");
    EXPECT_EQ(chips[0]->toolTip(), "exact");  // the exact reference ranks first; its Korean text only in Korean
    EXPECT_EQ(chips[1]->text(), "ONCE");
    EXPECT_EQ(chips[1]->toolTip(), "once line");
    UiLanguage ko(UiLang::ko);
    VerseTopicList korean(app(), 43, 5, 17);
    EXPECT_EQ(korean.findChildren<QPushButton*>("verse-topic-chip").value(0)->toolTip(), "best line");
  }
  {
    VerseTopicList list(app(), 1, 1, 1);
    // Twelve topics, 100 to 111, hold Genesis 1:1, so the list is cut to ten.
    EXPECT_EQ(list.findChildren<QPushButton*>("verse-topic-chip").size(), 10);
  }
  {
    // The fixture has no reference in book 66, so the list holds its message and no chip.
    VerseTopicList list(app(), 66, 22, 21);
    EXPECT_TRUE(list.findChildren<QPushButton*>("verse-topic-chip").isEmpty());
    EXPECT_EQ(list.findChild<QLabel*>("verse-topics-none")->text(), "No topic contains this verse.");
  }
  // A chip opens its topic with the verse as context.
  TestPageStack stack;
  VerseTopicList list(app(), 43, 5, 17);
  for (auto* c : list.findChildren<QPushButton*>("verse-topic-chip"))
    if (c->text() == "THRICE") c->click();
  ASSERT_EQ(stack.pages.size(), 1u);
  // The topic page is searched for inside the pushed widget, because what lands on the stack is a
  // container around it.
  auto* page = stack.pages[0]->findChild<TopicPage*>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "THRICE");
  auto* heading = page->findChild<QLabel*>("topic-context-heading");
  ASSERT_TRUE(heading);  // all three lines contain 5:17
  // In the reader's verse sheet, a chip closes the sheet before the page opens.
  QWidget window;
  window.resize(600, 700);
  window.show();
  auto* inSheet = new VerseTopicList(app(), 43, 5, 17);
  // A QPointer, because closing may delete the sheet: afterwards it may be gone or merely hidden,
  // and the check below accepts either.
  QPointer<BottomSheet> sheet = BottomSheet::open(&window, inSheet);
  // The second chip is ONCE, as the first part of the test showed, which makes the new page differ
  // from the THRICE page already on the stack.
  inSheet->findChildren<QPushButton*>("verse-topic-chip")[1]->click();
  EXPECT_TRUE(!sheet || !sheet->isVisible());
  ASSERT_EQ(stack.pages.size(), 2u);
  ASSERT_TRUE(stack.pages[1]->findChild<TopicPage*>());
  EXPECT_EQ(stack.pages[1]->findChild<TopicPage*>()->title(), "ONCE");
}

TEST_F(TopicViewsTest, TheMissingNoticeOpensTheModuleManager) {
  int opened = 0;
  // The links are shared by the whole program and handed out by reference, so a copy is kept and
  // put back at the end. The replacement captures the local counter by reference and must not
  // outlive this test.
  const auto saved = topicScreenLinks();
  topicScreenLinks().openModuleManager = [&opened](QWidget*, AppController&) { ++opened; };
  {
    // A topic id the index lacks.
    TopicPage page(app(), 4242);
    // With no topic to name, the page falls back to the general word for a topic in the interface
    // language.
    EXPECT_EQ(page.title(), localize("주제"));
    auto* notice = page.findChild<TopicalIndexMissingNotice*>();
    ASSERT_TRUE(notice);
    auto* row = notice->findChild<QWidget*>("topical-index-download");
    ASSERT_TRUE(row);
    // The page is given a size and shown first, so that the row has a place in which the simulated
    // click can land.
    page.resize(600, 500);
    page.show();
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    QStringList texts;
    for (auto* l : notice->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Resources → Topical index (free)")) << texts.join("|").toStdString();
  }
  {
    // No index installed at all: the screen and the page are the notice.
    QNetworkAccessManager http2;
    // A controller on an empty folder has no modules, whatever the suite has installed. The
    // network manager and the folder are declared before it, and the widgets after it, so the
    // widgets go first and the folder outlasts the controller.
    QTemporaryDir empty;
    auto bare = test::bundledController(http2, empty.path());
    ASSERT_TRUE(bare);
    TopicalIndexPage screen(*bare);
    screen.resize(1100, 700);
    screen.show();
    auto* notice = screen.findChild<TopicalIndexMissingNotice*>();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    QTest::mouseClick(notice->findChild<QWidget*>("topical-index-download"), Qt::LeftButton);
    // The counter runs on from the first block, so 2 means this notice opened the manager once.
    EXPECT_EQ(opened, 2);
    TopicPage page(*bare, 1);
    EXPECT_TRUE(page.findChild<TopicalIndexMissingNotice*>());
    // Without an index the verse's list shows the label it also uses when no topic matches, and
    // still builds.
    VerseTopicList list(*bare, 43, 3, 16);
    EXPECT_TRUE(list.findChild<QLabel*>("verse-topics-none"));
  }
  topicScreenLinks() = saved;
}

// The path runs from the topics screen to a topic page, to a chip, to its popup, and back to the
// reader. The single click on the open button must undo all of it: popup, both pages and the
// section.
TEST_F(TopicViewsTest, ViewInTheBibleClosesThePopupAndThePagesAndShowsTheReaderAtTheVerse) {
  TestPageStack stack;
  // Starts away from the Bible section, so the later check proves that the section was changed.
  app().section = Section::search;
  QWidget window;
  window.resize(1000, 760);
  window.show();
  openTopicsScreen(&window, app());
  ASSERT_EQ(stack.pages.size(), 1u);
  openTopicPage(stack.pages[0], app(), 2, ContextVerse{43, 3, 16});
  ASSERT_EQ(stack.pages.size(), 2u);
  auto* page = stack.pages[1];
  auto* chip = page->findChildren<TopicRefChip*>().front();
  ASSERT_TRUE(chip);
  chip->click();
  QDialog* dialog = nullptr;
  // The popup is not returned by the click, so it is looked for among the top-level widgets by its
  // object name. The visibility test passes over dialogs closed earlier that still await deletion.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "ref-preview-dialog" && d->isVisible()) dialog = d;
  ASSERT_TRUE(dialog);
  QPointer<QDialog> guard(dialog);
  // Copied before the click, because the chip belongs to a page that the click closes.
  const TopicRef ref = chip->ref();
  dialog->findChild<QPushButton*>("ref-preview-open")->click();
  QApplication::processEvents();
  EXPECT_TRUE(!guard || !guard->isVisible());
  EXPECT_TRUE(stack.pages.empty());
  const auto& reader = app().state<ReaderState>();
  EXPECT_EQ(app().section, Section::bible);
  EXPECT_EQ(reader.book, ref.book);
  EXPECT_EQ(reader.chapter, ref.chapter);
  // The reader's target is empty for a whole chapter, where the reference has verse 0, and
  // otherwise the first verse of the reference, such as 14 for 3:14-18.
  EXPECT_EQ(reader.targetVerse, ref.verse > 0 ? std::optional<int>(ref.verse) : std::nullopt);

  // From the sheet of a narrow window, a verse-0 reference opens the chapter without a verse.
  window.resize(560, 760);
  openTopicPage(&window, app(), 2);
  QWidget* sheet = showRefPreview(&window, app(), {43, 3, 0, 3, 0});
  ASSERT_TRUE(qobject_cast<BottomSheet*>(sheet));
  QPointer<QWidget> sheetGuard(sheet);
  sheet->findChild<QPushButton*>("ref-preview-open")->click();
  QApplication::processEvents();
  EXPECT_TRUE(stack.pages.empty());
  // reader is a reference to the live state, so it shows the second jump without being fetched
  // again.
  EXPECT_EQ(reader.chapter, 3);
  EXPECT_EQ(reader.targetVerse, std::nullopt);
}

// The bundled Nave's index with the King James Version.
class BundledTopicViews : public test::BundledSuite<BundledTopicViews> {
 public:
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"en-kjv", "topics-nave"});
  }

 protected:
  void prepare() override { prepareReader(*controller); }
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // Asks for one result and accepts it if the name is exactly the same, so a near match gives 0
  // and not the id of another topic. The index is held in a local because the search works on a
  // reference to it.
  int topicId(const QString& name) {
    auto index = openTopicalIndex(*controller);
    const auto found = searchTopics(*index, name, 1);
    return found.empty() || found[0].name != name ? 0 : found[0].id;
  }
  // Keeps the order of the list, which the search test relies on when it checks the first name.
  QStringList listNames(TopicalIndexPage& page) {
    QStringList out;
    for (const Topic& t : page.topics()) out << t.name;
    return out;
  }
};

// The upper bound is the chip limit. The lower one and the three names leave room for the ranking
// to shift among the other topics of the verse.
TEST_F(BundledTopicViews, JohnThreeSixteenHasAboutTenTopicChips) {
  UiLanguage ui(UiLang::en);
  VerseTopicList list(*controller, 43, 3, 16);
  QStringList names;
  for (auto* c : list.findChildren<QPushButton*>("verse-topic-chip")) names << c->text();
  EXPECT_GE(names.size(), 8);
  EXPECT_LE(names.size(), 10);
  for (const char* name : {"FAITH", "GOD", "SALVATION"})
    EXPECT_TRUE(names.contains(name)) << names.join(", ").toStdString();
  // FAITH opened from the verse marks the lines that contain it.
  TopicView faith(*controller, topicId("FAITH"), ContextVerse{43, 3, 16}, false);
  EXPECT_TRUE(faith.findChild<QLabel*>("topic-context-heading"));
  int marked = 0;
  // Counted in the full list, so the copies in the context block do not add to it; each marked
  // line adds 1.
  for (auto* l : faith.findChild<QWidget*>("topic-lines")->findChildren<TopicLineView*>()) marked += l->highlighted();
  EXPECT_GE(marked, 1);
}

TEST_F(BundledTopicViews, TheScreenSearchesAtEachKeystrokeAndShowsTheTopicBesideTheListWhenWide) {
  UiLanguage ui(UiLang::en);
  TestPageStack stack;
  TopicalIndexPage page(*controller);
  page.resize(1100, 760);
  page.show();
  QApplication::processEvents();
  ASSERT_TRUE(page.isWide());
  // The field has the focus when the window is active. Where the platform does not activate it no
  // widget has the focus, and that passes too.
  EXPECT_TRUE(page.field()->hasFocus() || QApplication::focusWidget() == nullptr);
  // The empty query: the hundred largest topics under their label.
  EXPECT_EQ(page.topics().size(), 100u);
  EXPECT_TRUE(page.findChild<QLabel*>("topic-largest-label")->isVisible());
  EXPECT_EQ(page.findChild<QLabel*>("topic-detail-hint")->text(), "Choose a topic on the left.");
  // Typed as keys, with no Enter: the label must be gone already after the first four letters,
  // before the word is complete.
  QTest::keyClicks(page.field(), "pray");
  EXPECT_FALSE(page.findChild<QLabel*>("topic-largest-label")->isVisible());
  QTest::keyClicks(page.field(), "er");
  QStringList names = listNames(page);
  ASSERT_FALSE(names.isEmpty());
  // The topic whose name equals the query stands before those that merely contain it, such as
  // LORD'S PRAYER.
  EXPECT_EQ(names.front(), "PRAYER");
  EXPECT_TRUE(names.contains("LORD'S PRAYER"));
  // Choosing PRAYER shows it beside the list; a query that drops it keeps it there.
  page.list()->itemClicked(page.list()->item(0));
  ASSERT_TRUE(page.detailView());
  // Kept as a number, because the row leaves the list further down while the detail must go on
  // showing this topic.
  const int prayer = page.detailView()->topicId();
  EXPECT_EQ(page.selectedTopic(), prayer);
  EXPECT_TRUE(stack.pages.empty());
  // A notification of the controller keeps the open topic's lines as they are.
  auto* firstLine = page.detailView()->findChildren<TopicLineView*>().front();
  // Opening a line serves as the marker. Lines start folded, so if the notification had rebuilt
  // the view, its first line would be folded again.
  firstLine->setExpanded(true);
  controller->notifyListeners();
  QApplication::processEvents();
  ASSERT_TRUE(page.detailView());
  EXPECT_TRUE(page.detailView()->findChildren<TopicLineView*>().front()->expanded());
  page.field()->setText("zzzz no such topic");
  EXPECT_TRUE(page.topics().empty());
  EXPECT_TRUE(page.findChild<QLabel*>("topic-list-empty")->isVisible());
  EXPECT_EQ(page.detailView()->topicId(), prayer);
  // Blanks are the empty query; the clear button brings back the largest topics.
  page.field()->setText("   ");
  EXPECT_EQ(page.topics().size(), 100u);
  EXPECT_TRUE(page.findChild<QLabel*>("topic-largest-label")->isVisible());
  page.findChild<QToolButton*>("topic-search-clear")->click();
  EXPECT_TRUE(page.field()->text().isEmpty());
  EXPECT_EQ(page.topics().size(), 100u);
  // Narrow: no detail pane, a row pushes the topic's page.
  page.resize(700, 760);
  QApplication::processEvents();
  EXPECT_FALSE(page.isWide());
  EXPECT_FALSE(page.findChild<QWidget*>("topic-detail-pane")->isVisible());
  page.list()->itemClicked(page.list()->item(0));
  ASSERT_EQ(stack.pages.size(), 1u);
  EXPECT_TRUE(stack.pages[0]->findChild<TopicPage*>());
}

// Has a controller and folder of its own instead of a suite fixture, because it deletes the module
// and would take it from the tests that share the suite's installation.
TEST(TopicalIndexScreenLifeCycle, RemovingTheIndexShowsTheNoticeAndInstallingItBringsTheListsBack) {
  UiLanguage ui(UiLang::en);
  QNetworkAccessManager http;
  QTemporaryDir dir;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) GTEST_SKIP() << "the bundled module library was not built";
  ASSERT_TRUE(test::installBundled(*controller, {"topics-nave"}));
  {
    TopicalIndexPage page(*controller);
    page.resize(1100, 700);
    page.show();
    ASSERT_EQ(page.topics().size(), 100u);
    page.list()->itemClicked(page.list()->item(0));
    ASSERT_TRUE(page.detailView());
    auto* notice = page.findChild<TopicalIndexMissingNotice*>();
    ASSERT_TRUE(notice);
    // The notice is part of the page from the start and merely hidden, so the same pointer can be
    // followed through the removal and the return.
    EXPECT_FALSE(notice->isVisible());
    test::await(deleteModule(*controller, QStringLiteral("topics-nave")));
    // The page learns of the change through the controller's listeners, so each change is followed
    // by a notification before the page is checked.
    controller->notifyListeners();
    EXPECT_TRUE(notice->isVisible());
    ASSERT_TRUE(test::installBundled(*controller, {"topics-nave"}));
    controller->notifyListeners();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(page.topics().size(), 100u);
    // The chosen topic stays, read again from the new index.
    ASSERT_TRUE(page.detailView());
    EXPECT_EQ(page.detailView()->topicId(), page.selectedTopic());
    // The id alone could survive from before the removal; having lines shows that the topic was
    // filled again.
    EXPECT_FALSE(page.detailView()->findChildren<TopicLineView*>().isEmpty());
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Writes images for people to look at and compares none of them. Two languages by two brightnesses
// by five images make twenty, told apart by a suffix such as "en-dark".
TEST_F(BundledTopicViews, Screenshots) {
  const int faith = topicId("FAITH");
  ASSERT_NE(faith, 0);
  for (const auto lang : {UiLang::ko, UiLang::en}) {
    for (const auto brightness : {Brightness::light, Brightness::dark}) {
      UiLanguage ui(lang);
      applyTheme(buildAppTheme(brightness));
      // The list from prepare() was loaded before the language above was set, so it is loaded
      // again for each one.
      reloadBookList(*controller);
      const QString suffix = uiLangCode(lang) + (brightness == Brightness::dark ? "-dark" : "-light");
      {
        TopicPage page(*controller, faith, ContextVerse{43, 3, 16});
        page.resize(900, 900);
        page.show();
        QApplication::processEvents();
        test::grabScreenshot(page, "topic-faith-" + suffix);
      }
      {
        TopicalIndexPage page(*controller);
        page.resize(1100, 760);
        page.show();
        QApplication::processEvents();
        // Row i of the list and entry i of topics() are the same topic, which lets the row be
        // found by id whatever language its text is in.
        for (int i = 0; i < page.list()->count(); ++i)
          if (page.topics()[static_cast<size_t>(i)].id == faith) page.list()->itemClicked(page.list()->item(i));
        // One line opened, to show the verses.
        if (auto* view = page.detailView()) {
          for (auto* line : view->findChildren<TopicLineView*>()) {
            // Three to eight references make an opened line that shows several verses and still
            // fits in the picture.
            if (line->line().refs.size() >= 3 && line->line().refs.size() <= 8) {
              line->setExpanded(true);
              QApplication::processEvents();
              // The pane scrolls to the line with a vertical margin of 200 pixels. The events are
              // processed first, so the opened line has its new height by then.
              view->ensureWidgetVisible(line, 0, 200);
              break;
            }
          }
        }
        QApplication::processEvents();
        test::grabScreenshot(page, "topical-index-" + suffix);
      }
      {
        // An opened line and the popup of one of its references.
        TopicLine shown;
        for (const TopicLine& l : topicLines(*openTopicalIndex(*controller), faith))
          if (l.refs.size() >= 3 && l.refs.size() <= 6) {
            shown = l;
            break;
          }
        QWidget host;
        host.setAutoFillBackground(true);
        host.resize(760, 420);
        auto* line = new TopicLineView(*controller, shown, std::nullopt, &host);
        line->setExpanded(true);
        line->setGeometry(12, 12, 736, 396);
        test::grabScreenshot(host, "topic-line-open-" + suffix);
        // The host is 760 pixels wide, so this is the dialog form. The eight verses from 14 to 21
        // stay below the popup's limit of 40 and appear without an ellipsis.
        QWidget* popup = showRefPreview(&host, *controller, {43, 3, 14, 3, 21});
        popup->adjustSize();
        test::grabScreenshot(*popup, "ref-preview-" + suffix);
        if (auto* dialog = qobject_cast<QDialog*>(popup)) dialog->reject();
      }
      {
        QWidget host;
        host.resize(520, 160);
        auto* list = new VerseTopicList(*controller, 43, 3, 16, 10, &host);
        list->setGeometry(12, 12, 496, 136);
        host.setAutoFillBackground(true);
        test::grabScreenshot(host, "verse-topics-" + suffix);
      }
    }
  }
  // The theme belongs to the whole application, so the light one is put back for the tests that
  // run after this.
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene
