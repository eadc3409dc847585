// The verse study pane on the bundled King James Version with Matthew Henry's
// commentary and Nave's topical index, installed once through the real
// registry: it follows the focused verse, shows the commentary entries of the
// verse (at most three, with the module's Korean title beneath), the verse's
// topics and the cross-reference notice without a module. Screenshots of John
// 3:16 in both languages and brightnesses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/notices.h"
#include "core/composition.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "modules/module_install.h"
#include "original/original_links.h"
#include "original/study_section.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/star_picker.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph_model.h"
#include "study/study_setup.h"
#include "study/ui/commentary_entry_tile.h"
#include "study/ui/commentary_pane.h"
#include "study/ui/verse_study_pane.h"
#include "support/bundled_library.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

using Language = test::ScopedUiLang;

QStringList tileHeadings(QWidget& pane) {
  QStringList out;
  for (auto* tile : pane.findChildren<CommentaryEntryTile*>()) out << tile->headingText();
  return out;
}

QString labelText(QWidget& pane, const char* name) {
  auto* label = pane.findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

StudySection* section(QWidget& pane, const char* name) {
  return pane.findChild<StudySection*>(QString::fromLatin1(name));
}

QStringList messages(QWidget* within) {
  QStringList out;
  if (!within) return out;
  for (auto* label : within->findChildren<QLabel*>(QStringLiteral("study-message"))) out << label->text();
  return out;
}

class BundledStudyPane : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = test::bundledController(http, dir.path());
    if (!controller) GTEST_SKIP() << "the bundled module library was not built";
    attachReader(*controller);
    const QDateTime now = QDateTime::currentDateTime();
    controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [now] { return now; });
    ASSERT_TRUE(test::installBundled(*controller, {"en-kjv", "commentary-mhcc", "topics-nave"}));
    ASSERT_TRUE(controller->state<ReaderState>().currentVersion);
    goToChapter(*controller, 43, 3, 16);
  }
  void TearDown() override { pane.reset(); }
  VerseStudyPane& makePane() {
    pane = std::make_unique<VerseStudyPane>(*controller, [this] { ++closed; });
    pane->resize(400, 900);
    return *pane;
  }

  QTemporaryDir dir;
  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;
  std::unique_ptr<VerseStudyPane> pane;
  int closed = 0;
};

TEST_F(BundledStudyPane, JohnThreeSixteenShowsMatthewHenrysEntryAndItsKoreanTitle) {
  Language ko(UiLang::ko);
  VerseStudyPane& p = makePane();
  EXPECT_EQ(p.shownVerse(), 16);
  EXPECT_TRUE(labelText(p, "study-pane-title").endsWith(QStringLiteral(" 3:16")))
      << labelText(p, "study-pane-title").toStdString();
  EXPECT_TRUE(labelText(p, "study-pane-text").contains(QStringLiteral("For God so loved the world")));
  EXPECT_EQ(tileHeadings(p), QStringList{QStringLiteral("1-21절 · Christ's discourse with Nicodemus")});
  auto* tile = p.findChild<CommentaryEntryTile*>();
  ASSERT_TRUE(tile);
  EXPECT_FALSE(tile->expanded());
  EXPECT_EQ(tile->shownLines().size(), CommentaryEntryTile::kCollapsedLines);
  EXPECT_TRUE(tile->shownLines().last().endsWith(QStringLiteral("…")));
  EXPECT_EQ(labelText(p, "study-commentary-caption"), QStringLiteral("매튜 헨리 간추린 주석"));
  // Topics from the real index; no cross-reference module is installed.
  ASSERT_TRUE(section(p, "study-topics"));
  EXPECT_FALSE(section(p, "study-topics")->findChildren<QLabel*>(QStringLiteral("verse-topic-chip")).isEmpty());
  ASSERT_TRUE(section(p, "study-crossrefs"));
  EXPECT_EQ(section(p, "study-crossrefs")->titleLabel()->text(), QStringLiteral("관주"));
  EXPECT_EQ(messages(section(p, "study-crossrefs")), QStringList{QStringLiteral("받은 관주가 없습니다.")});
  // No summary, facts or original-language module: those sections are absent.
  EXPECT_FALSE(section(p, "study-summary"));
  EXPECT_FALSE(section(p, "study-people"));
  EXPECT_FALSE(section(p, "study-original"));
  EXPECT_FALSE(section(p, "study-records"));
}

TEST_F(BundledStudyPane, FollowsTheFocusedVerseAndFallsBackToTheChaptersFirst) {
  Language en(UiLang::en);
  VerseStudyPane& p = makePane();
  ASSERT_EQ(p.shownVerse(), 16);
  const int reads = p.commentarySource().reads();

  setFocusedVerse(*controller, 1);  // notifies; the pane rebuilds at the next turn
  QApplication::processEvents();
  EXPECT_EQ(p.shownVerse(), 1);
  EXPECT_TRUE(labelText(p, "study-pane-title").endsWith(QStringLiteral(" 3:1")));
  // At the chapter's first verse the chapter's outline comes first.
  EXPECT_EQ(tileHeadings(p), (QStringList{QStringLiteral("Verse 0 · Chapter Outline"),
                                          QStringLiteral("Verses 1-21 · Christ's discourse with Nicodemus")}));
  EXPECT_EQ(p.commentarySource().reads(), reads);  // the same chapter: nothing read again

  setFocusedVerse(*controller, 99);  // not in the chapter
  QApplication::processEvents();
  EXPECT_EQ(p.shownVerse(), 1);

  goToChapter(*controller, 43, 4);  // a new chapter without a verse
  QApplication::processEvents();
  EXPECT_EQ(p.shownVerse(), 1);
  EXPECT_TRUE(labelText(p, "study-pane-title").endsWith(QStringLiteral(" 4:1")));
  EXPECT_EQ(p.commentarySource().reads(), reads + 1);
}

TEST_F(BundledStudyPane, AtMostThreeTilesInChapterOrderAndTheModuleIdWithoutAKoreanTitle) {
  // A second commentary with five notes on John 3:16 and no Korean title.
  const QString file = QStringLiteral("commentary-five.sqlite");
  {
    auto db = db::Database::open(controller->moduleManager->moduleFilePath(file), db::OpenMode::ReadWriteCreate);
    db.exec(
        "CREATE TABLE module_info (key TEXT, value TEXT);"
        "INSERT INTO module_info VALUES ('id', 'commentary-five'), ('title', '{\"en\":\"Five notes\"}');"
        "CREATE TABLE entries (id INTEGER PRIMARY KEY, book INTEGER, chapter INTEGER, verse INTEGER,"
        " verse_end INTEGER, subject TEXT, body TEXT NOT NULL);"
        "INSERT INTO entries VALUES (1, 43, 3, 16, NULL, 'e', 'five'), (2, 43, 3, 14, 18, 'd', 'four'),"
        " (3, 43, 3, 16, 17, 'f', 'six'), (4, 43, 3, 0, 21, 'a', 'chapter range'), (5, 43, 3, 10, 16, 'c', 'two'),"
        " (6, 43, 3, 1, 16, 'b', 'one'), (7, 43, 3, 17, NULL, 'g', 'next verse');");
  }
  InstalledModule record;
  record.id = QStringLiteral("commentary-five");
  record.type = QStringLiteral("commentary");
  record.version = QStringLiteral("1");
  record.file = file;
  controller->moduleManager->putInstalled(record);
  controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-five"));

  Language ko(UiLang::ko);
  VerseStudyPane& p = makePane();
  // Verse, then entry id; a range written from verse 0 covers verses 1 to its
  // end and is listed once at each of them, the first verse included.
  EXPECT_EQ(tileHeadings(p),
            (QStringList{QStringLiteral("0-21절 · a"), QStringLiteral("1-16절 · b"), QStringLiteral("10-16절 · c")}));
  EXPECT_EQ(labelText(p, "study-commentary-caption"), QStringLiteral("commentary-five"));
  setFocusedVerse(*controller, 1);
  QApplication::processEvents();
  EXPECT_EQ(tileHeadings(p), (QStringList{QStringLiteral("0-21절 · a"), QStringLiteral("1-16절 · b")}));
  setFocusedVerse(*controller, 18);
  QApplication::processEvents();
  EXPECT_EQ(tileHeadings(p), (QStringList{QStringLiteral("0-21절 · a"), QStringLiteral("14-18절 · d")}));
  setFocusedVerse(*controller, 30);
  QApplication::processEvents();
  EXPECT_TRUE(tileHeadings(p).isEmpty());
  EXPECT_EQ(messages(section(p, "study-commentary")), QStringList{QStringLiteral("이 절의 주석이 없습니다.")});
}

TEST_F(BundledStudyPane, ATapExpandsATileAndTheCloseButtonRunsTheCloseAction) {
  VerseStudyPane& p = makePane();
  p.show();
  auto* tile = p.findChild<CommentaryEntryTile*>();
  ASSERT_TRUE(tile);
  const auto collapsed = tile->shownLines().size();
  QTest::mouseClick(tile, Qt::LeftButton);
  EXPECT_TRUE(tile->expanded());
  EXPECT_GT(tile->shownLines().size(), collapsed);
  EXPECT_FALSE(tile->findChild<QLabel*>(QStringLiteral("commentary-entry-more"))->isVisible());
  // A rebuild (a mark stored, a module notice) keeps it open; another verse folds it.
  p.rebuildNow();
  ASSERT_TRUE(p.findChild<CommentaryEntryTile*>());
  EXPECT_TRUE(p.findChild<CommentaryEntryTile*>()->expanded());
  setFocusedVerse(*controller, 17);
  QApplication::processEvents();
  setFocusedVerse(*controller, 16);
  QApplication::processEvents();
  EXPECT_FALSE(p.findChild<CommentaryEntryTile*>()->expanded());
  auto* close = p.findChild<QWidget*>(QStringLiteral("study-pane-close"));
  ASSERT_TRUE(close);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(showGuideSetting(*controller));  // a page's close leaves the setting alone
}

TEST_F(BundledStudyPane, AChapterWithoutRowsShowsAnEmptyPane) {
  controller->state<ReaderState>().rows.clear();
  VerseStudyPane& p = makePane();
  EXPECT_FALSE(p.shownVerse());
  EXPECT_FALSE(p.findChild<QWidget*>(QStringLiteral("study-pane-close")));
}

TEST_F(BundledStudyPane, WithoutACommentaryTheNoticeAndNoHandle) {
  test::await(deleteModule(*controller, QStringLiteral("commentary-mhcc")));
  VerseStudyPane& p = makePane();
  EXPECT_TRUE(tileHeadings(p).isEmpty());
  const QStringList notices = messages(section(p, "study-commentary"));
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_EQ(notices.front(), QStringLiteral("받은 주석이 없습니다. 자료 관리에서 받을 수 있습니다."));
  EXPECT_FALSE(p.commentarySource().openCommentary());
  EXPECT_FALSE(p.findChild<QWidget*>(QStringLiteral("study-commentary-chapter")));
}

// The reader's side column holds the pane, which follows a verse tap and is
// kept across the reader's rebuilds.
TEST_F(BundledStudyPane, InTheReadersSideColumnATapOnAVerseMovesThePane) {
  Language ko(UiLang::ko);
  reloadBookList(*controller);
  AppComposition app;
  linkStudy(app);
  goToChapter(*controller, 43, 3, 1);
  auto page = std::make_unique<ReaderPage>(controller);
  page->resize(1280, 800);
  page->show();
  page->rebuildNow();
  auto* side = qobject_cast<VerseStudyPane*>(page->studyPane());
  ASSERT_TRUE(side);
  EXPECT_EQ(side->shownVerse(), 1);
  ASSERT_TRUE(page->currentTextArea());
  {
    // A tap on 3:16 as the reader receives it.
    VerseList* list = page->currentTextArea()->currentList();
    ASSERT_TRUE(list);
    const int index = list->paragraphIndexForVerse(16);
    list->view()->ensureParagraphVisible(index, false);
    const QRect shown = list->view()->paragraphViewportRect(index);
    // On the verse number: a tap on a word of a version with word data asks for the word instead.
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(shown.left() + 4, shown.top() + 12));
    // A single tap is told from a double tap once the double-click time has passed.
    ASSERT_TRUE(test::waitUntil([&] { return controller->state<ReaderState>().flashVerse == 16; }));
  }
  QApplication::processEvents();
  page->rebuildNow();
  EXPECT_EQ(page->studyPane(), side);
  EXPECT_EQ(side->shownVerse(), 16);
  EXPECT_EQ(tileHeadings(*side), QStringList{QStringLiteral("1-21절 · Christ's discourse with Nicodemus")});
  EXPECT_FALSE(test::grabScreenshot(*page, QStringLiteral("reader-with-study-pane-john-3-16-ko-light")).isEmpty());

  // The side column's close turns the guide off, and the pane with its handle goes.
  side->findChild<QToolButton*>(QStringLiteral("study-pane-close"))->click();
  page->rebuildNow();
  EXPECT_FALSE(showGuideSetting(*controller));
  EXPECT_FALSE(page->studyPane());
}

// Each control stores the mark at once and the pane shows the stored mark; the
// active highlighter swatch takes the highlight off; a memo makes "my records".
TEST_F(BundledStudyPane, MarkControlsStoreAtOnceAndTheMemoShowsUnderMyRecords) {
  Language ko(UiLang::ko);
  VerseStudyPane& p = makePane();
  auto mark = [&] { return verseMarkOrEmpty(*controller, 16); };
  auto click = [&](const char* name) {
    auto* b = p.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(b) << name;
    b->click();
    QApplication::processEvents();
  };
  EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("study-bookmark"))->toolTip(), QStringLiteral("책갈피"));
  click("study-bookmark");
  EXPECT_TRUE(mark().bookmark);
  EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("study-bookmark"))->toolTip(), QStringLiteral("책갈피 빼기"));
  click("study-highlight-green");
  EXPECT_EQ(mark().highlight, HighlightColor::green);
  click("study-highlight-blue");
  EXPECT_EQ(mark().highlight, HighlightColor::blue);
  click("study-highlight-blue");  // the active swatch: the highlight goes
  EXPECT_FALSE(mark().highlight);
  click("study-underline");
  EXPECT_TRUE(mark().underline);
  EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("study-underline"))->toolTip(), QStringLiteral("밑줄 지우기"));
  click("study-underline");
  click("study-bookmark");
  EXPECT_TRUE(isEmptyMark(mark()));
  EXPECT_FALSE(section(p, "study-records"));

  VerseMark memo = mark();
  memo.note = QStringLiteral("사랑의 절");
  saveVerseMark(*controller, memo);
  QApplication::processEvents();
  ASSERT_TRUE(section(p, "study-records"));
  EXPECT_EQ(labelText(p, "study-memo"), QStringLiteral("✎ 사랑의 절"));

  // Copy: the verse, a blank and the label in parentheses.
  click("study-copy");
  EXPECT_EQ(
      QGuiApplication::clipboard()->text(),
      QStringLiteral("For God so loved the world, that he gave his only begotten Son, that whosoever believeth in "
                     "him should not perish, but have everlasting life. (요한복음 3:16)"));
}

// A mark of the shown verse changes the controls line where it is: the same
// buttons show the new state, nothing else of the pane is made again (its
// scroll stays), and a mark elsewhere leaves the pane alone.
TEST_F(BundledStudyPane, AMarkChangesTheControlsInPlace) {
  Language ko(UiLang::ko);
  VerseStudyPane& p = makePane();
  p.show();
  QApplication::processEvents();
  auto* bookmark = p.findChild<QToolButton*>(QStringLiteral("study-bookmark"));
  auto* title = p.findChild<QLabel*>(QStringLiteral("study-pane-title"));
  ASSERT_TRUE(bookmark && title);
  const QPointer<QToolButton> sameButton(bookmark);
  const QPointer<QLabel> sameTitle(title);
  const int widgets = static_cast<int>(p.findChildren<QWidget*>().size());

  bookmark->click();
  test::settle();
  ASSERT_TRUE(sameButton && sameTitle) << "the pane was made again";
  EXPECT_TRUE(verseMarkOrEmpty(*controller, 16).bookmark);
  EXPECT_TRUE(bookmark->isChecked());
  EXPECT_EQ(bookmark->toolTip(), QStringLiteral("책갈피 빼기"));
  EXPECT_EQ(static_cast<int>(p.findChildren<QWidget*>().size()), widgets);

  VerseMark stars = verseMarkOrEmpty(*controller, 16);
  stars.stars = 2;
  saveVerseMark(*controller, stars);  // from elsewhere (the reader's sheet)
  test::settle();
  EXPECT_EQ(p.findChild<StarPicker*>()->stars(), 2);

  VerseMark other;
  other.book = 43;
  other.chapter = 3;
  other.verse = 17;
  other.bookmark = true;
  saveVerseMark(*controller, other);
  test::settle();
  EXPECT_TRUE(sameButton && sameTitle);
  EXPECT_TRUE(bookmark->isChecked());

  // A memo is a line of its own under "내 기록"; the controls stay.
  VerseMark memo = verseMarkOrEmpty(*controller, 16);
  memo.note = QStringLiteral("사랑의 절");
  saveVerseMark(*controller, memo);
  test::settle();
  EXPECT_TRUE(sameButton && sameTitle);
  EXPECT_EQ(labelText(p, "study-memo"), QStringLiteral("✎ 사랑의 절"));
}

// A sync merge writes the database and reloads the chapter's marks itself, then
// announces it once: the pane shows the merged mark and memo.
TEST_F(BundledStudyPane, FollowsAMergeOfUserData) {
  Language ko(UiLang::ko);
  VerseStudyPane& p = makePane();
  p.show();
  QApplication::processEvents();
  auto* bookmark = p.findChild<QToolButton*>(QStringLiteral("study-bookmark"));
  ASSERT_NE(bookmark, nullptr);
  ASSERT_FALSE(bookmark->isChecked());
  VerseMark merged = verseMarkOrEmpty(*controller, 16);
  merged.bookmark = true;
  merged.note = QStringLiteral("다른 기기의 메모");
  controller->userDatabase->storeVerseMark(merged);
  controller->state<ReaderState>().marks[16] = merged;
  Q_EMIT notices(*controller).userDataRestored();
  test::settle();
  EXPECT_TRUE(bookmark->isChecked());
  EXPECT_EQ(bookmark->toolTip(), QStringLiteral("책갈피 빼기"));
  EXPECT_EQ(labelText(p, "study-memo"), QStringLiteral("✎ 다른 기기의 메모"));
}

// "장 전체" opens the chapter's notes at the verse studied, not at the chapter's start.
TEST_F(BundledStudyPane, TheWholeChaptersNotesOpenAtTheStudiedVerse) {
  AppComposition app;
  linkStudy(app);
  goToChapter(*controller, 43, 3, 36);
  VerseStudyPane& p = makePane();
  p.show();
  ASSERT_EQ(p.shownVerse(), 36);
  auto* whole = p.findChild<QPushButton*>(QStringLiteral("study-commentary-chapter"));
  ASSERT_TRUE(whole);
  whole->click();
  CommentaryPane* notes = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (notes = p.findChild<CommentaryPane*>()) && notes->list(); }));
  test::settle();
  CommentaryEntryList* list = notes->list();
  int covering = -1;
  for (int i = 0; i < static_cast<int>(list->entries().size()) && covering < 0; ++i)
    if (commentaryEntryCovers(list->entries()[i], 36, 1)) covering = i;
  ASSERT_GT(covering, 0);  // not the chapter's first note
  const std::vector<int> shown = list->shownEntries();
  EXPECT_NE(std::find(shown.begin(), shown.end(), covering), shown.end());
  EXPECT_EQ(list->topRow().first, list->headingRow(covering));
  const QRect heading = list->rowRect(list->headingRow(covering));
  EXPECT_TRUE(!heading.isEmpty() && heading.top() >= 0 && heading.bottom() < list->viewport()->height());
  notes->close();
}

// On narrow windows the pane is a page of its own: its close leaves the page
// and the side column's setting alone.
TEST_F(BundledStudyPane, OnItsOwnPageTheCloseLeavesThePageAndTheSettingAlone) {
  AppComposition app;
  linkStudy(app);
  QWidget reader;
  reader.resize(700, 900);
  reader.show();
  QPointer<QWidget> page = openPage(&reader, routeTable().make(QStringLiteral("study/pane"), *controller));
  ASSERT_TRUE(page);
  auto* pane = page->findChild<VerseStudyPane*>();
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->shownVerse(), 16);
  pane->findChild<QToolButton*>(QStringLiteral("study-pane-close"))->click();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(page);
  EXPECT_TRUE(showGuideSetting(*controller));
}

// Cross references through a stand-in for the module: six rows and no button
// for 6; the button for 7; 6, then 50 for 120.
TEST_F(BundledStudyPane, CrossReferencesShowSixThenFiftyAndCollapseOnAnotherVerse) {
  const OriginalLinks saved = originalLinks();
  int total = 0;
  originalLinks().countCrossReferences = [&](AppController&, int, int, int) -> std::optional<int> { return total; };
  originalLinks().crossReferencesForVerse = [&](AppController&, int, int, int, int limit) {
    std::vector<CrossReference> out;
    for (int i = 0; i < std::min(limit, total); ++i) out.push_back({45, 5, 1 + i % 21, std::nullopt, std::nullopt});
    return out;
  };
  struct Case {
    int total;
    int rows;
    bool more;
    int expandedRows;
  };
  for (const Case c : {Case{6, 6, false, 6}, Case{7, 6, true, 7}, Case{120, 6, true, 50}, Case{0, 0, false, 0}}) {
    SCOPED_TRACE(c.total);
    total = c.total;
    VerseStudyPane& p = makePane();
    StudySection* refs = section(p, "study-crossrefs");
    ASSERT_TRUE(refs);
    EXPECT_EQ(refs->titleLabel()->text(), c.total ? QStringLiteral("관주 %1").arg(c.total) : QStringLiteral("관주"));
    EXPECT_EQ(refs->findChildren<ListRow*>().size(), c.rows);
    auto* more = refs->findChild<QPushButton*>(QStringLiteral("study-crossrefs-more"));
    EXPECT_EQ(more != nullptr, c.more);
    if (!c.total) {
      EXPECT_EQ(messages(refs), QStringList{QStringLiteral("이 절의 관주가 없습니다.")});
    }
    if (!more) continue;
    more->click();
    p.rebuildNow();
    EXPECT_TRUE(p.crossReferencesExpanded());
    EXPECT_EQ(section(p, "study-crossrefs")->findChildren<ListRow*>().size(), c.expandedRows);
    EXPECT_FALSE(section(p, "study-crossrefs")->findChild<QPushButton*>(QStringLiteral("study-crossrefs-more")));
    setFocusedVerse(*controller, 17);
    QApplication::processEvents();
    EXPECT_FALSE(p.crossReferencesExpanded());
    EXPECT_EQ(section(p, "study-crossrefs")->findChildren<ListRow*>().size(), 6);
    setFocusedVerse(*controller, 16);
    QApplication::processEvents();
  }
  // A tap goes to the target verse itself.
  total = 1;
  VerseStudyPane& p = makePane();
  auto* row = section(p, "study-crossrefs")->findChild<ListRow*>();
  ASSERT_TRUE(row);
  Q_EMIT row->clicked();
  const auto& reader = controller->state<ReaderState>();
  EXPECT_EQ(std::make_tuple(reader.book, reader.chapter, reader.flashVerse),
            std::make_tuple(45, 5, std::optional<int>(1)));
  originalLinks() = saved;
}

// A cross-reference module that cannot be read is one line in its section; the
// other sections stay.
TEST_F(BundledStudyPane, AnUnreadableCrossReferenceModuleIsOneLine) {
  Language ko(UiLang::ko);
  const OriginalLinks saved = originalLinks();
  originalLinks().countCrossReferences = [](AppController&, int, int, int) -> std::optional<int> {
    throw LocalizedError(QStringLiteral("모듈 파일을 열 수 없습니다: {0}"), {QStringLiteral("file is not a database")});
  };
  originalLinks().crossReferencesForVerse = [](AppController&, int, int, int, int) {
    return std::vector<CrossReference>{};
  };
  VerseStudyPane& p = makePane();
  StudySection* refs = section(p, "study-crossrefs");
  ASSERT_TRUE(refs);
  EXPECT_EQ(refs->titleLabel()->text(), QStringLiteral("관주"));
  EXPECT_EQ(messages(refs), QStringList{QStringLiteral("모듈 파일을 열 수 없습니다: file is not a database")});
  EXPECT_TRUE(section(p, "study-commentary"));
  originalLinks() = saved;
}

TEST_F(BundledStudyPane, Screenshots) {
  for (const auto lang : {UiLang::ko, UiLang::en}) {
    for (const auto brightness : {Brightness::light, Brightness::dark}) {
      Language language(lang);
      applyTheme(buildAppTheme(brightness));
      reloadBookList(*controller);
      VerseStudyPane& p = makePane();
      p.resize(400, 1000);
      const QString suffix =
          uiLangCode(lang) + (brightness == Brightness::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
      EXPECT_FALSE(test::grabScreenshot(p, QStringLiteral("study-pane-john-3-16-") + suffix).isEmpty());
    }
  }
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene

namespace tarvene {
namespace {

QStringList peopleTagNames(QWidget* within, const char* name) {
  QStringList out;
  if (!within)
    return out;
  for (auto* tag : within->findChildren<QWidget*>(QString::fromLatin1(name))) out << tag->accessibleName();
  return out;
}

// The people and places of a verse from the bundled facts module, under
// "인물·지명" in the pane: Genesis 23:2 names Abraham, Sarah and Hebron; a verse
// that names no one says so; the tags lead nowhere while the atlas pages are not built.
TEST_F(BundledStudyPane, ThePeopleAndPlacesOfTheVerseFromTheFactsModule) {
  ASSERT_TRUE(test::installBundled(*controller, {"facts-strongs"}));
  AppComposition app;
  linkStudy(app);
  // Each interface names them in its own language.
  struct Case {
    UiLang lang;
    const char* code;
    const char* title;
    QStringList people;
    const char* place;
  };
  const Case cases[] = {
      {UiLang::ko, "ko", "인물·지명", {QStringLiteral("아브라함"), QStringLiteral("사라")}, "헤브론"},
      {UiLang::en, "en", "People & places", {QStringLiteral("Abraham"), QStringLiteral("Sarah")}, "Hebron"},
      {UiLang::zh, "zh", nullptr, {QStringLiteral("亚伯拉罕"), QStringLiteral("撒拉")}, "希伯仑"},
  };
  for (const Case& c : cases) {
    const UiLang lang = c.lang;
    SCOPED_TRACE(c.code);
    Language shown(lang);
    reloadBookList(*controller);
    goToChapter(*controller, 1, 23, 2);
    VerseStudyPane& p = makePane();
    StudySection* people = section(p, "study-people");
    ASSERT_TRUE(people);
    EXPECT_EQ(people->titleLabel()->text(), c.title ? QString::fromUtf8(c.title) : localize("인물·지명"));
    EXPECT_EQ(peopleTagNames(people, "verse-person"), c.people);
    EXPECT_TRUE(peopleTagNames(people, "verse-place").contains(QString::fromUtf8(c.place)));
    EXPECT_TRUE(people->findChildren<QAbstractButton*>().isEmpty()) << "no control that opens nothing";
    p.resize(400, 1400);
    p.show();
    test::settle();
    EXPECT_FALSE(
        test::grabScreenshot(p, QStringLiteral("study-pane-people-genesis-23-2-") + QLatin1String(c.code)).isEmpty());
  }
  // A proverb names no one and tells no event.
  Language ko(UiLang::ko);
  reloadBookList(*controller);
  goToChapter(*controller, 20, 1, 7);
  VerseStudyPane& p = makePane();
  auto* none = p.findChild<QLabel*>(QStringLiteral("verse-people-none"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->text(), QStringLiteral("이 절에 표시된 인물·지명이 없습니다."));
}

}  // namespace
}  // namespace tarvene
