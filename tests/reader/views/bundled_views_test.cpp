// The comparison, the bookmarks page and the preview on the bundled module
// library: the King James Version, the World English Bible, Reina-Valera 1909,
// the Hebrew Bible and the Greek New Testament. Screenshots in Korean and
// English, light and dark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/theme.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/go_to_panel.h"
#include "reader/ui/stickies_page.h"
#include "reader/views/bookmarks_page.h"
#include "reader/views/verse_link_text.h"
#include "reader/views/version_compare_page.h"
#include "support/bundled_library.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

class BundledViewsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (test::moduleLibraryDir().isEmpty()) return;
    shared = new Shared;
    shared->controller = test::bundledController(shared->http, shared->dir.path());
    if (!shared->controller) return;
    AppController& c = *shared->controller;
    c.userDatabase = UserDatabase::init(db::Database::openMemory());
    attachReader(c);
    shared->installed = test::installBundled(c, {"core", "en-kjv", "en-web", "es-rv1909", "hbo-oshb", "grc-sblgnt"});
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }
  void SetUp() override {
    if (!shared || !shared->controller) GTEST_SKIP() << "the bundled module library was not built";
    ASSERT_TRUE(shared->installed);
    openBibleVersion(controller(), QStringLiteral("en-kjv"));
    goToChapter(controller(), 43, 3);
  }
  void TearDown() override {
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
  }
  static AppController& controller() { return *shared->controller; }

  struct Shared {
    QTemporaryDir dir;
    QNetworkAccessManager http;
    std::shared_ptr<AppController> controller;
    bool installed = false;
  };
  static inline Shared* shared = nullptr;
};

QStringList rowIds(const std::vector<CompareRow>& rows) {
  QStringList ids;
  for (const auto& r : rows) ids << r.id;
  return ids;
}

// John 3:16 is in every Bible but the Hebrew one; Genesis 1:1 in every one but
// the Greek New Testament, and the Hebrew row runs right to left.
TEST_F(BundledViewsTest, ComparisonOverTheBundledBibles) {
  VersionComparePage john(controller(), 43, 3, {16});
  EXPECT_EQ(rowIds(john.rows()), (QStringList{"en-kjv", "en-web", "es-rv1909", "grc-sblgnt"}));
  EXPECT_TRUE(john.rows()[0].entries[0].second.startsWith(QStringLiteral("For God so loved the world")));
  EXPECT_TRUE(john.rows()[2].entries[0].second.contains(QStringLiteral("Dios")));
  EXPECT_EQ(john.findChild<QLabel*>(QStringLiteral("compare-pager"))->text(), QStringLiteral("1 / 1 · 5"));
  VersionComparePage genesis(controller(), 1, 1, {1, 2});
  const auto& rows = genesis.rows();
  EXPECT_EQ(rowIds(rows), (QStringList{"en-kjv", "en-web", "es-rv1909", "hbo-oshb"}));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].direction, QStringLiteral("rtl"));
  EXPECT_EQ(rows[3].entries.size(), 2u);
  // A search by language.
  genesis.setSearchText(QStringLiteral("HBO"));
  EXPECT_EQ(rowIds(genesis.rows()), QStringList{"hbo-oshb"});
}

TEST_F(BundledViewsTest, ComparisonScreenshots) {
  for (const UiLang lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    reloadBookList(controller());
    for (const bool dark : {false, true}) {
      applyTheme(buildAppTheme(dark ? Brightness::dark : Brightness::light));
      VersionComparePage page(controller(), 43, 3, {16});
      page.resize(900, 820);
      const QString name =
          QStringLiteral("compare_john_3_16_%1_%2").arg(lang == UiLang::ko ? "ko" : "en", dark ? "dark" : "light");
      EXPECT_FALSE(test::grabScreenshot(page, name).isEmpty());
    }
  }
  setUiLang(UiLang::en);
  reloadBookList(controller());
  VersionComparePage range(controller(), 1, 1, {1, 2, 3});
  range.resize(900, 820);
  test::grabScreenshot(range, QStringLiteral("compare_genesis_1_1-3_en"));
  setUiLang(UiLang::ko);
  reloadBookList(controller());
}

TEST_F(BundledViewsTest, BookmarksScreenshotsAndPreview) {
  UserDatabase& db = *controller().userDatabase;
  const auto put = [&](int book, int chapter, int verse, auto&& change) {
    VerseMark m;
    m.book = book;
    m.chapter = chapter;
    m.verse = verse;
    m.updated = QDateTime::currentDateTimeUtc();
    change(m);
    db.storeVerseMark(m);
  };
  put(1, 1, 1, [](VerseMark& m) {
    m.bookmark = true;
    m.stars = 3;
  });
  put(19, 23, 1, [](VerseMark& m) {
    m.highlight = HighlightColor::green;
    m.underline = true;
  });
  put(43, 3, 16, [](VerseMark& m) {
    m.highlight = HighlightColor::yellow;
    m.stars = 2;
    m.note = QStringLiteral("The gospel in one verse; compare Rom 5:8 and 1 John 4:9-10.");
  });
  put(45, 8, 28, [](VerseMark& m) {
    m.bookmark = true;
    m.note = QStringLiteral("All things work together");
  });
  put(66, 21, 4, [](VerseMark& m) {
    m.highlight = HighlightColor::pink;
    m.stars = 1;
  });
  for (const UiLang lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    reloadBookList(controller());
    for (const bool dark : {false, true}) {
      applyTheme(buildAppTheme(dark ? Brightness::dark : Brightness::light));
      BookmarksPage page(controller());
      page.resize(560, 760);
      EXPECT_EQ(page.shown().size(), 5u);
      const QString base =
          QStringLiteral("bookmarks_%1_%2").arg(lang == UiLang::ko ? "ko" : "en", dark ? "dark" : "light");
      test::grabScreenshot(page, base);
      if (!dark) {
        page.setFilter(BookmarkFilter::highlights);
        test::grabScreenshot(page, base + QStringLiteral("_highlights"));
        page.setFilter(BookmarkFilter::stars);
        ASSERT_EQ(page.shown().size(), 3u);
        EXPECT_EQ(page.shown()[0].stars, 3);
        EXPECT_EQ(page.shown()[2].stars, 1);
      }
    }
  }
  // The memo's references are links; the preview reads the KJV text.
  setUiLang(UiLang::en);
  reloadBookList(controller());
  const auto refs = findVerseRefsInText(controller(), QStringLiteral("compare Rom 5:8 and 1 John 4:9-10."));
  ASSERT_EQ(refs.size(), 2u);
  const VersePreview preview = readVersePreview(controller(), refs[1].ref);
  ASSERT_EQ(preview.verses.size(), 2u);
  EXPECT_TRUE(preview.verses[0].second.startsWith(QStringLiteral("In this was manifested the love of God")));
  QWidget host;
  host.resize(600, 760);
  host.show();
  BottomSheet* sheet = showVerseRangePreview(&host, controller(), refs[1].ref);
  QApplication::processEvents();
  test::grabScreenshot(host, QStringLiteral("verse_preview_1john_4_9-10_en"));
  sheet->dismiss();
  setUiLang(UiLang::ko);
  reloadBookList(controller());
  db.connection().exec("DELETE FROM marks");
  // A sticky whose text names a passage shows it as a link.
  db.upsertSticky(initSticky(43, 3, 16, StickyColor::blue, QStringLiteral("Pray through 1 John 4:9-10 this week")));
  StickiesPage stickies(controller());
  stickies.resize(600, 420);
  test::grabScreenshot(stickies, QStringLiteral("stickies_reference_link_ko_dark"));
  db.connection().exec("DELETE FROM stickies");
}

// References written in running text, over the bundled book names of each
// interface language: a chapter without a verse does not hide the next reference,
// and a range does not swallow the number of a numbered book after it.
TEST_F(BundledViewsTest, ReferencesInTextOverTheBundledBookNames) {
  const struct {
    UiLang lang;
    const char* text;
    std::vector<VerseRef> refs;
  } cases[] = {
      {UiLang::en,
       "John 3 and John 3:16; Rom 5:8 - 1 John 4:9",
       {VerseRef(43, 3, 16), VerseRef(45, 5, 8), VerseRef(62, 4, 9)}},
      {UiLang::ko, "요 3 및 요 3:16, 요일 4장 9절", {VerseRef(43, 3, 16), VerseRef(62, 4, 9)}},
      {UiLang::zh, "约 3 和 约 3:16，罗 5:8", {VerseRef(43, 3, 16), VerseRef(45, 5, 8)}},
  };
  for (const auto& c : cases) {
    setUiLang(c.lang);
    reloadBookList(controller());
    std::vector<VerseRef> refs;
    for (const FoundVerseRef& found : findVerseRefsInText(controller(), QString::fromUtf8(c.text)))
      refs.push_back(found.ref);
    EXPECT_EQ(refs, c.refs) << c.text;
  }
  setUiLang(UiLang::ko);
  reloadBookList(controller());
}

// Addresses typed into the go-to panel over the bundled Korean book names: the
// numbered books answer to their short forms as well as to their names and
// abbreviations, and a form no book has still finds none.
TEST_F(BundledViewsTest, GoToFindsKoreanShortFormsOfTheBundledBooks) {
  const struct {
    const char* typed;
    std::optional<VerseRef> ref;
  } cases[] = {
      {"1요 4:8", VerseRef(62, 4, 8)},
      {"1 요 4:8", VerseRef(62, 4, 8)},
      {"요일 4:8", VerseRef(62, 4, 8)},
      {"요한일서 4:8", VerseRef(62, 4, 8)},
      {"1요 4장 8절", VerseRef(62, 4, 8)},
      {"2요 1:6", VerseRef(63, 1, 6)},
      {"3요 1:2", VerseRef(64, 1, 2)},
      {"창 1:1", VerseRef(1, 1, 1)},
      {"고전 13:4", VerseRef(46, 13, 4)},
      {"1고 13:4", VerseRef(46, 13, 4)},
      {"2고 5:17", VerseRef(47, 5, 17)},
      {"2삼 7:12", VerseRef(10, 7, 12)},
      {"사무엘기 상권 3:10", VerseRef(9, 3, 10)},
      {"1왕 18", VerseRef(11, 18)},
      {"2대 7:14", VerseRef(14, 7, 14)},
      {"1살 5:16", VerseRef(52, 5, 16)},
      {"2딤 3:16", VerseRef(55, 3, 16)},
      {"1벧 5:7", VerseRef(60, 5, 7)},
      {"4요 1:1", std::nullopt},
      {"1요 6:1", std::nullopt},  // the letter has five chapters
  };
  setUiLang(UiLang::ko);
  reloadBookList(controller());
  for (const auto& c : cases) {
    GoToPanelModel model(controller());
    model.address = QString::fromUtf8(c.typed);
    EXPECT_EQ(model.typedReference(), c.ref) << c.typed;
    EXPECT_EQ(model.goLabel().has_value(), c.ref.has_value()) << c.typed;
  }
  // Written in a note, the short form is a reference too.
  std::vector<VerseRef> refs;
  for (const FoundVerseRef& found : findVerseRefsInText(controller(), QStringLiteral("사랑은 1요 4:8, 고전 13:4")))
    refs.push_back(found.ref);
  EXPECT_EQ(refs, (std::vector<VerseRef>{VerseRef(62, 4, 8), VerseRef(46, 13, 4)}));
}

}  // namespace
}  // namespace tarvene
