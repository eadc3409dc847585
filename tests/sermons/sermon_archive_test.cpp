// The archive's filter, search and order, and the page that shows them.
#include "notes/sermons/sermon_archive.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <functional>

#include <QComboBox>

#include "core/app_controller.h"
#include "core/notices.h"
#include "core/l10n/localize.h"
#include "core/ui/icon_badge.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "notes/attached_store_links.h"
#include "notes/sermons/sermon_archive_page.h"
#include "notes/sermons/sermon_detail_page.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"
#include "userdb/userdb_fixture.h"

namespace tarvene::test {
namespace {

// Keeps a sermon store attached to the test's user database. The helpers write rows straight
// through the store, without an AppController, and shown() reduces the archive's view to a list of
// uids, so one comparison covers both which sermons match and in what order.
class SermonArchiveTest : public UserDbTest {
 protected:
  void SetUp() override {
    // The store link goes in before the base fixture sets up and is cleared after the base has
    // torn down, so it is in place for the base's whole life.
    attachSermonStore();
    UserDbTest::SetUp();
  }
  void TearDown() override {
    UserDbTest::TearDown();
    // The link is shared state outside the fixture; left set, it would carry over into later tests
    // in the same process.
    attachedStoreLinks().sermons = nullptr;
  }
  SermonStore& store() { return *sermonStoreOf(userDb.get()); }
  // Stores a sermon whose created and updated times are both the given one, and returns the copy.
  // A test that needs more fields sets them on that copy and calls put(), which stores it again
  // under the same uid.
  Sermon add(const QString& uid, const QString& title, const QDateTime& updated, bool external = true) {
    Sermon s;
    s.uid = uid;
    s.title = title;
    s.external = external;
    s.created = updated;
    s.updated = updated;
    store().saveSermon(s);
    return s;
  }
  void put(Sermon s) { store().saveSermon(s); }
  // Builds the view from the database as it stands at the call, so a test can change a sermon and
  // ask again.
  std::vector<QString> shown(const SermonQuery& q) {
    std::vector<QString> uids;
    for (const Sermon& s : buildSermonArchive(*userDb, store(), q).shown) uids.push_back(s.uid);
    return uids;
  }
  void note(const QString& uid, const QString& title, const QString& body) {
    Note n = initNote();
    n.uid = uid;
    n.title = title;
    n.body = body;
    userDb->writeNoteRow(n, {});
  }
};

// The last change gives b (11), c (10), a (9). The sermon dates give b (2024), a (2023), then c,
// which has none. By title "Amos" precedes "amos" because A is 0x41 and a is 0x61, and the Hangul
// title follows both, its code units being far higher.
TEST_F(SermonArchiveTest, OrdersByRecentDateAndTitleInCodeUnits) {
  Sermon a = add("a", "amos", at(9));
  a.date = "2023-12-24";
  put(a);
  Sermon b = add("b", "Amos", at(11));
  b.date = "2024-05-01";
  put(b);
  Sermon c = add("c", "아모스", at(10));
  put(c);  // no date: last by date
  EXPECT_EQ(shown({.order = SermonSort::recent}), (std::vector<QString>{"b", "c", "a"}));
  EXPECT_EQ(shown({.order = SermonSort::date}), (std::vector<QString>{"b", "a", "c"}));
  EXPECT_EQ(shown({.order = SermonSort::title}), (std::vector<QString>{"b", "a", "c"}));
}

// Each sermon can be found in a different place: one by its memo, one by the name of an attached
// file, one by its linked note. The sermon "other" matches none of the searches, so its uid in a
// result would mean the filter let too much through.
TEST_F(SermonArchiveTest, SearchTrimsIgnoresCaseCoversFilesAndNotesButNeverTheDate) {
  Sermon memo = add("memo", "첫째", at(9));
  memo.memo = "by grace alone";
  memo.date = "2024-05-01";
  put(memo);
  add("file", "둘째", at(10));
  // The INSERT names no columns, so the values must follow the table's order: file uid, sermon
  // uid, name, bytes, time. Here 'file' is the uid of the sermon stored just above.
  userDb->execute("INSERT INTO sermon_files VALUES ('f', 'file', 'Grace.pdf', x'01', ?)", text(at(10)));
  Sermon own = add("own", "옛 제목", at(11), false);
  own.note = "n1";
  put(own);
  note("n1", "새 제목", "은혜의 복음");
  add("other", "셋째", at(8));

  // Trimmed and compared without case, the search finds "Grace.pdf" and "by grace alone". The
  // file's sermon comes first because it changed later, at 10 against 9.
  EXPECT_EQ(shown({.search = "  Grace "}), (std::vector<QString>{"file", "memo"}));
  // The memo sermon is dated 2024-05-01, so this search would find it if dates were searched.
  EXPECT_TRUE(shown({.search = "2024-05"}).empty());
  // The word stands only in the body of note n1, so the match has to go through the sermon's link
  // to its note.
  EXPECT_EQ(shown({.search = "복음"}), std::vector<QString>{"own"});
  // The note's title is shown and searched; the sermon's stored title is not.
  EXPECT_TRUE(shown({.search = "옛 제목"}).empty());
  const auto view = buildSermonArchive(*userDb, store(), {.filter = SermonFilter::own});
  ASSERT_EQ(view.shownTitles.size(), 1u);
  EXPECT_EQ(view.shownTitles[0], QStringLiteral("새 제목"));
}

// No note with the uid "gone" is ever written, so the lookup finds nothing and the title falls
// back to the one stored with the sermon.
TEST_F(SermonArchiveTest, DeletedNoteShowsTheStoredTitle) {
  Sermon own = add("own", "보관된 제목", at(11), false);
  own.note = "gone";
  put(own);
  EXPECT_EQ(sermonDisplayTitle(*userDb, own), QStringLiteral("보관된 제목"));
}

TEST_F(SermonArchiveTest, KindsFavouritesAndAVanishedCategory) {
  Sermon a = add("a", "A", at(9), true);
  a.category = "주일";
  a.favorite = true;
  put(a);
  Sermon b = add("b", "B", at(10), false);
  b.category = "수요";
  put(b);
  EXPECT_EQ(shown({.filter = SermonFilter::external}), std::vector<QString>{"a"});
  EXPECT_EQ(shown({.filter = SermonFilter::own}), std::vector<QString>{"b"});
  EXPECT_EQ(shown({.filter = SermonFilter::favorite}), std::vector<QString>{"a"});
  auto view = buildSermonArchive(*userDb, store(), {.category = QString("주일")});
  // The category list covers the whole archive, not just the rows shown: both names are listed
  // although the filter leaves one sermon.
  EXPECT_EQ(view.categories, (QStringList{"수요", "주일"}));
  EXPECT_EQ(view.shown.size(), 1u);
  // Moving a to the other category leaves the chosen one without sermons. The view then drops that
  // filter and reports no category, so both sermons are shown instead of an empty list.
  a.category = "수요";
  put(a);
  view = buildSermonArchive(*userDb, store(), {.category = QString("주일")});
  EXPECT_FALSE(view.category);
  EXPECT_EQ(view.shown.size(), 2u);
  EXPECT_EQ(view.categories, QStringList{"수요"});
}

// Tapping the star also renews the sermon's change time. "old" starts at 9, behind "new" at 10,
// and comes first once the star has been stored at the clock's later time.
TEST_F(SermonArchiveTest, FavouriteStarMovesTheSermonToTheTop) {
  auto controller = std::make_shared<AppController>();
  controller->userDatabase = userDb;
  add("old", "옛 설교", at(9));
  add("new", "새 설교", at(10));
  SermonArchivePage page(controller);
  page.resize(900, 700);
  clock->advance(std::chrono::minutes(5));
  // The row is found without showing the page or running events, so the page has to build its rows
  // in its constructor.
  auto* oldRow = page.findChild<QWidget*>("sermon-old");
  ASSERT_TRUE(oldRow);
  auto* star = oldRow->findChild<QAbstractButton*>("sermon-star");
  ASSERT_TRUE(star);
  star->click();
  EXPECT_TRUE(store().getSermon("old")->favorite);
  EXPECT_EQ(shown({}), (std::vector<QString>{"old", "new"}));
}

// The archive at its own size, as the archive tests lay it out.
struct TestStack : test::StackedPageStack {
  TestStack() : StackedPageStack({900, 700}) {}
};

// Each way of touching the row runs through the same cycle: wait for the row, touch it, check that
// a detail page lies on top, pop it and wait until it is destroyed. The star is tried last, since
// it must store the favourite without pushing a page.
TEST_F(SermonArchiveTest, TappingAnywhereOnARowOrItsKeysOpensTheSermon) {
  auto controller = std::make_shared<AppController>();
  controller->userDatabase = userDb;
  Sermon s = add("s1", "은혜의 강", at(9));
  s.author = "김은혜";
  put(s);
  TestStack stack;
  auto* page = new SermonArchivePage(controller);
  stack.pushPage(page);
  stack.show();
  QApplication::processEvents();
  // Looked up anew at each use, because a pointer kept across a page change could outlive a row
  // that was made again.
  auto row = [&] { return page->findChild<QWidget*>("sermon-s1"); };
  // Where the row is touched: a point of the row itself, or of a part of it.
  const std::function<void(QWidget*)> ways[] = {
      [](QWidget* r) { QTest::mouseClick(r->findChild<QWidget*>("sermon-title"), Qt::LeftButton); },
      [](QWidget* r) { QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(r->width() / 2, r->height() - 4)); },
      [](QWidget* r) { QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2)); },
      [](QWidget* r) { QTest::mouseClick(r->findChild<IconBadge*>(), Qt::LeftButton); },
      [](QWidget* r) {
        r->setFocus(Qt::TabFocusReason);
        QTest::keyClick(r, Qt::Key_Return);
      },
      [](QWidget* r) {
        r->setFocus(Qt::TabFocusReason);
        QTest::keyClick(r, Qt::Key_Enter);
      },
      [](QWidget* r) {
        r->setFocus(Qt::TabFocusReason);
        QTest::keyClick(r, Qt::Key_Space);
      },
  };
  int way = 0;
  for (const auto& touch : ways) {
    // After a pop the list may need some turns of the event loop before its row is on screen. A
    // click sent earlier could miss it.
    ASSERT_TRUE(waitUntil([&] { return row() && row()->isVisible(); })) << way;
    touch(row());
    ASSERT_EQ(stack.count(), 2) << "way " << way;
    // The QPointer turns null when the detail page is destroyed, which is what the wait at the end
    // of the round looks for.
    QPointer<QWidget> detail = stack.currentWidget();
    EXPECT_TRUE(qobject_cast<SermonDetailPage*>(detail.data())) << way;
    ASSERT_TRUE(stack.popPage());
    ASSERT_TRUE(waitUntil([&] { return !detail; }));  // closed: the list is built afresh
    ++way;
  }
  // The star marks the favourite and opens nothing.
  ASSERT_TRUE(waitUntil([&] { return row() && row()->isVisible(); }));
  row()->findChild<QAbstractButton*>("sermon-star")->click();
  EXPECT_EQ(stack.count(), 1);
  EXPECT_TRUE(store().getSermon("s1")->favorite);
}

namespace {
// Counts the widgets made while it is installed.
struct WidgetsMade : QObject {
  int count = 0;
  // Installed on the application, the filter sees the events of its objects before they do.
  // ChildAdded is sent when an object gets a parent, so a widget made without one is not counted.
  // Returning false lets each event go on to its receiver.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) ++count;
    return false;
  }
};
}  // namespace

// Closing a detail page that changed nothing rebuilds nothing; when the whole
// stack goes with a detail page inside, nothing is made mid-teardown.
TEST_F(SermonArchiveTest, ClosingADetailRebuildsNothingAndNeverMidTeardown) {
  auto controller = std::make_shared<AppController>();
  controller->userDatabase = userDb;
  add("s1", "은혜의 강", at(9));
  // Held by pointer so that the test can destroy the whole stack at a chosen moment and look at
  // what happened during it.
  auto stack = std::make_unique<TestStack>();
  auto* page = new SermonArchivePage(controller);
  stack->pushPage(page);
  stack->show();
  QApplication::processEvents();
  // The pointer turns null if this very widget is deleted. Still set after the detail page has
  // closed, it proves that the row was kept and not replaced by a new one of the same name.
  QPointer<QWidget> row = page->findChild<QWidget*>("sermon-s1");
  ASSERT_TRUE(row);
  QTest::mouseClick(row->findChild<QWidget*>("sermon-title"), Qt::LeftButton);
  ASSERT_EQ(stack->count(), 2);
  // Closes the detail page by deleting it, not through popPage(), so the archive has to cope with
  // a page that simply disappears.
  delete stack->currentWidget();
  QApplication::processEvents();
  EXPECT_TRUE(row) << "the row was made again though nothing changed";

  QTest::mouseClick(page->findChild<QWidget*>("sermon-s1")->findChild<QWidget*>("sermon-title"), Qt::LeftButton);
  ASSERT_EQ(stack->count(), 2);
  // The detail page goes before the archive, as it may when the frame is torn down.
  page->raise();
  // raise() has moved the archive to the end of its parent's children, and QObject deletes
  // children from the front. The detail page therefore dies while the archive still lives, which
  // is when an archive answering the closing could start building rows.
  WidgetsMade made;
  // The filter is in place only around the reset, so the count holds nothing from building the
  // pages or from the clicks before.
  qApp->installEventFilter(&made);
  stack.reset();
  qApp->removeEventFilter(&made);
  EXPECT_EQ(made.count, 0);
  // Lets work queued during the teardown run now. Nothing is compared afterwards; the test only
  // has to get through it with the pages gone.
  QApplication::processEvents();
}

// A write anywhere announces its sermon; the archive changes that row where it
// stands while the rows keep their order, and lays them out again when it moves.
TEST_F(SermonArchiveTest, StoredSermonsChangeTheirRowsInPlace) {
  auto controller = std::make_shared<AppController>();
  controller->userDatabase = userDb;
  add("a", "가", at(9));
  add("b", "나", at(10));
  QStringList announced;
  // Collects the uids in the order of their announcements, so the later comparisons also catch a
  // missing or doubled one. The two sermons above went straight into the store before this
  // connection.
  QObject::connect(&notices(*controller), &Notices::sermonChanged, [&](const QString& uid) { announced << uid; });
  SermonArchivePage page(controller);
  page.resize(900, 700);
  page.show();
  QApplication::processEvents();
  const auto row = [&](const char* uid) { return page.findChild<QWidget*>(QStringLiteral("sermon-") + uid); };
  const auto starOf = [&](const char* uid) { return row(uid)->findChild<QAbstractButton*>("sermon-star")->text(); };

  // By title the order stays: only b's row is made again.
  auto* order = page.findChildren<QComboBox*>().back();
  order->setCurrentIndex(2);
  // QComboBox sends activated only when a user picks an entry, not on setCurrentIndex(), so the
  // test sends it itself.
  Q_EMIT order->activated(2);
  // The rows of the old order go with the next turn: take the ones the new order shows.
  QApplication::processEvents();
  // processEvents() called from outside an event loop does not carry out deleteLater(). Sending
  // the DeferredDelete events by hand removes the old rows, so that row() cannot find one of them
  // by name.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QPointer<QWidget> a = row("a"), b = row("b");
  clock->advance(std::chrono::minutes(1));
  saveSermon(*controller, copySermonWith(*store().getSermon("b"), true));
  EXPECT_EQ(announced, QStringList{"b"});
  // b turning null shows that its old row was destroyed. The next check compares a's row with the
  // pointer taken before, so a full rebuild would fail there.
  ASSERT_TRUE(waitUntil([&] { return !b; }));
  EXPECT_EQ(row("a"), a.data()) << "a row that did not change was made again";
  EXPECT_EQ(starOf("b"), QStringLiteral("★"));

  // By the latest change the starred one moves up: the rows are laid out again.
  order->setCurrentIndex(0);
  Q_EMIT order->activated(0);
  clock->advance(std::chrono::minutes(1));
  // b was stored a minute earlier and so leads the list until now. This write makes a the latest,
  // and its row must end up above b's.
  saveSermon(*controller, copySermonWith(*store().getSermon("a"), true));
  ASSERT_TRUE(waitUntil([&] { return starOf("a") == QStringLiteral("★"); }));
  EXPECT_LT(row("a")->y(), row("b")->y());

  // Deleted elsewhere: gone from the list.
  deleteSermon(*controller, "a");
  ASSERT_TRUE(waitUntil([&] { return !row("a"); }));
  // A deletion is announced with the sermon's uid just like a write: b starred, a starred, a
  // deleted.
  EXPECT_EQ(announced, (QStringList{"b", "a", "a"}));
  // Without a user database there is no store to write to, and nothing is announced.
  AppController bare;
  EXPECT_THROW(saveSermon(bare, copySermonWith(*store().getSermon("b"), false)), std::runtime_error);
}

// The detail page rebuilt (its star tapped) shows each row once: the buttons of
// its nested rows went with the old build.
TEST_F(SermonArchiveTest, ARebuiltDetailShowsEachButtonOnce) {
  auto controller = std::make_shared<AppController>();
  controller->userDatabase = userDb;
  add("s1", "은혜의 강", at(9));
  SermonDetailPage page(controller, "s1");
  page.resize(900, 700);
  page.show();
  QApplication::processEvents();
  // Counts by visibility because an old widget may stay a child of the page until its deletion is
  // carried out. Hidden leftovers do not count, while one still displayed beside its replacement
  // gives 2.
  const auto shown = [&page](const char* name) {
    int n = 0;
    for (auto* w : page.findChildren<QWidget*>(name)) n += w->isVisibleTo(&page) ? 1 : 0;
    return n;
  };
  ASSERT_EQ(shown("sermon-edit-info"), 1);
  page.findChild<QAbstractButton*>("sermon-star")->click();
  QApplication::processEvents();
  EXPECT_TRUE(store().getSermon("s1")->favorite);
  EXPECT_EQ(shown("sermon-edit-info"), 1);
  EXPECT_EQ(shown("sermon-star"), 1);
  EXPECT_EQ(shown("sermon-attach"), 1);
}

// An archive without sermons and a search without matches leave the list equally empty, so the
// label's text is what tells them apart. The first page is gone before the sermon is added.
TEST_F(SermonArchiveTest, EmptyArchiveAndNothingMatchingTellApart) {
  auto controller = std::make_shared<AppController>();
  controller->userDatabase = userDb;
  {
    SermonArchivePage page(controller);
    auto* empty = page.findChild<QLabel*>("sermon-empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("아직 보관한 설교안이 없습니다."));
  }
  add("a", "A", at(9));
  SermonArchivePage page(controller);
  page.findChild<QLineEdit*>("sermon-search")->setText("zzz");
  QApplication::processEvents();
  // The label of an earlier build may still be among the children, so the last one found is read.
  auto labels = page.findChildren<QLabel*>("sermon-empty");
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back()->text(), QStringLiteral("검색 조건에 맞는 설교안이 없습니다."));
}

// Takes four pictures, one for each pair of language and brightness, and checks only that each is
// not empty; how they look is not compared.
TEST_F(SermonArchiveTest, Screenshots) {
  auto controller = std::make_shared<AppController>();
  controller->userDatabase = userDb;
  const struct {
    const char* uid;
    const char* ko;
    const char* en;
    const char* date;
    const char* author;
    const char* category;
    const char* ref;
    bool external;
    bool favorite;
  } rows[] = {
      {"s1", "하나님의 사랑", "The Love of God", "2026-01-04", "김은혜", "주일", "요 3:16", false, true},
      {"s2", "믿음의 사람 아브라함", "Abraham, a Man of Faith", "2025-12-28", "이소망", "수요", "창 12:1-4", true,
       false},
      {"s3", "성탄 설교", "Christmas Sermon", "2025-12-25", "", "절기", "눅 2:1-14", true, true},
  };
  for (auto lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    int hour = 9;
    for (const auto& r : rows) {
      // The English round stores the same three uids again, so its titles replace the Korean ones
      // instead of adding rows. Author, category and reference stay Korean in both. The hours run
      // 9, 10, 11, which makes s3 the latest change.
      Sermon s = add(r.uid, lang == UiLang::ko ? r.ko : r.en, at(hour++), r.external);
      s.date = r.date;
      s.author = r.author;
      s.category = r.category;
      s.reference = r.ref;
      s.favorite = r.favorite;
      put(s);
    }
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      SermonArchivePage page(controller);
      page.resize(1000, 640);
      page.show();
      QApplication::processEvents();
      EXPECT_FALSE(grabScreenshot(page, QStringLiteral("sermon-archive-%1_%2")
                                            .arg(uiLangCode(lang))
                                            .arg(brightness == Brightness::dark ? "dark" : "light"))
                       .isEmpty());
    }
  }
  // Language and theme outlast the test, and other tests here compare Korean text, so both are put
  // back.
  setUiLang(UiLang::ko);
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene::test
