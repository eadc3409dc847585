// The search screen driven like a user: typing, Enter, chips, scope, the
// go-to row, the result list, printing and the start panel.
#include <gtest/gtest.h>

#include <atomic>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include "core/l10n/localize.h"
#include "fake_search_host.h"
#include "search/ui/search_page.h"
#include "search/ui/search_widgets.h"
#include "search_fixture.h"
#include "search_page_driver.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::FakeSearchHost;
using test::SearchModule;
using test::UiLanguage;

// Expected counts in the tests below depend on these texts. 사랑 stands in three verses, John 3:16,
// 1 Corinthians 13:13 and 1 John 4:8; 하나님 also stands in three, of which Genesis 1:1 lies outside
// the New Testament.
SearchModule koreanBible() {
  SearchModule m;
  m.add(1, 1, 1, QStringLiteral("태초에 하나님이 천지를 창조하시니라"));
  m.add(19, 23, 1, QStringLiteral("여호와는 나의 목자시니 내게 부족함이 없으리로다"));
  m.add(
      43, 3, 16,
      QStringLiteral(
          "하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 그를 믿는 자마다 멸망하지 않고 영생을 얻게 하려 하심이라"));
  m.add(46, 13, 13, QStringLiteral("그런즉 믿음, 소망, 사랑, 이 세 가지는 항상 있을 것인데 그 중의 제일은 사랑이라"));
  m.add(62, 4, 8, QStringLiteral("사랑하지 아니하는 자는 하나님을 알지 못하나니 이는 하나님은 사랑이심이라"));
  return m;
}

// "love" finds 42 verses here: the 40 from Psalm 119 and, by the beginning of "loved" and
// "loveth", John 3:16 and 1 John 4:8. Tests below check that total.
SearchModule englishBible() {
  SearchModule m;
  m.language = QStringLiteral("en");
  m.add(43, 3, 16, QStringLiteral("For God so loved the world, that he gave his only begotten Son"));
  m.add(62, 4, 8, QStringLiteral("He that loveth not knoweth not God; for God is love."));
  for (int v = 1; v <= 40; ++v) m.add(19, 119, v, QStringLiteral("O how love I thy law! verse %1").arg(v));
  return m;
}

// Gives each test its own folder with three Bible files and a fake host that knows them. A test
// picks the Bible through host->current, makes a page, drives it through its named widgets, and
// then reads the session or what the host recorded. Widget names such as "search-goto" or
// "scope-nt" are the contract between these tests and the page.
class SearchPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_shared<FakeSearchHost>();
    test::writeModule(koreanBible(), dir.filePath("krv.sqlite"));
    test::writeModule(englishBible(), dir.filePath("kjv.sqlite"));
    SearchModule broken = koreanBible();
    // A Bible without the full-text table opens normally but fails when it is searched, which is
    // how the error test gets its error.
    broken.fts = false;
    test::writeModule(broken, dir.filePath("broken.sqlite"));
    // Must follow writeModule, which creates the module_info table that writeInfo fills in.
    writeInfo(dir.filePath("krv.sqlite"), "krv", R"({"ko":"개역한글","en":"Korean Revised"})", "ko");
    writeInfo(dir.filePath("kjv.sqlite"), "kjv", R"({"ko":"킹제임스","en":"King James Version"})", "en");
    writeInfo(dir.filePath("broken.sqlite"), "broken", R"({"ko":"깨진 성경","en":"Broken"})", "ko");
    host->bibles = {{"krv", "개역한글", "ko"}, {"broken", "깨진 성경", "ko"}, {"kjv", "King James Version", "en"}};
    host->files = {{"krv", dir.filePath("krv.sqlite")},
                   {"kjv", dir.filePath("kjv.sqlite")},
                   {"broken", dir.filePath("broken.sqlite")}};
    host->current = QStringLiteral("krv");
  }

  // Adds the rows the page needs to show a version: id, title per UI language, language and
  // attribution. The language row is there already from writeModule, and since key is the primary
  // key, OR REPLACE overwrites it where a plain INSERT would fail.
  static void writeInfo(const QString& path, const char* id, const char* title, const char* lang) {
    auto database = db::Database::open(path, db::OpenMode::ReadWrite);
    auto st = database.prepare("INSERT OR REPLACE INTO module_info VALUES (?, ?)");
    for (const auto& [k, v] : {std::pair{"id", id}, std::pair{"title", title}, std::pair{"language", lang},
                               std::pair{"attribution", "Public domain"}}) {
      st.reset();
      st.bindAll(k, v).run();
    }
  }

  // Set host->current, the UI language and the host's data before calling this, since the page is
  // built and shown here. The events are processed so that the page is laid out before a test
  // clicks or measures.
  std::unique_ptr<SearchPage> makePage(const QString& initial = QString()) {
    auto page = std::make_unique<SearchPage>(host, initial);
    page->resize(520, 760);
    page->show();
    QApplication::processEvents();
    return page;
  }

  static QLineEdit* field(SearchPage& page) { return test::searchField(page); }
  // A widget that does not exist counts as not visible, so a test need not know whether the page
  // hides a row or has not built it.
  static bool visible(SearchPage& page, const char* name) {
    auto* w = page.findChild<QWidget*>(name);
    return w && w->isVisibleTo(&page);
  }
  static void type(SearchPage& page, const QString& text) { test::typeQuery(page, text); }
  static bool waitForResult(SearchPage& page) { return test::waitForSearchResult(page); }
  // For searches that end in a line of text instead of a list, either an error or no hits.
  // waitForResult would time out on those, because it needs the result list.
  static bool waitForMessage(SearchPage& page) {
    return test::waitUntil(
        [&] { return page.findChild<QLabel*>("search-message-text") != nullptr && !page.session().running(); });
  }

  // Declared before host and therefore destroyed after it, so the Bible files are still there
  // while the host goes away. Pages are local to the tests and are gone before either.
  QTemporaryDir dir;
  std::shared_ptr<FakeSearchHost> host;
};

// A reference typed under the words kind offers a shortcut: Enter opens the verse in the current
// Bible and asks to close the page, without running a search.
TEST_F(SearchPageTest, TypedReferenceShowsTheGoToRowAndEnterOpensIt) {
  UiLanguage ui(UiLang::ko);
  auto page = makePage();
  bool closed = false;
  QObject::connect(page.get(), &SearchPage::closeRequested, [&] { closed = true; });
  EXPECT_FALSE(visible(*page, "search-goto"));
  type(*page, QStringLiteral("요 3:16"));
  ASSERT_TRUE(test::waitUntil([&] { return visible(*page, "search-goto"); }));
  EXPECT_EQ(page->session().goToLabel(), QStringLiteral("요한복음 3:16로 가기"));
  test::grabScreenshot(*page, QStringLiteral("search-goto-ko"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_EQ(host->opened.size(), 1u);
  EXPECT_EQ(host->opened[0].bibleId, QStringLiteral("krv"));
  EXPECT_EQ(host->opened[0].book, 43);
  EXPECT_EQ(host->opened[0].chapter, 3);
  EXPECT_EQ(host->opened[0].verse, 16);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(page->session().searched());  // went there instead of searching
}

// The label joins a book name, a chapter number and words of the UI language. The Bible stays
// Korean in the three cases; only the UI language changes, and in the Chinese case the book
// appears by its English name.
TEST_F(SearchPageTest, ChapterReferenceUsesTheChapterSuffixOfTheUiLanguage) {
  const std::pair<UiLang, QString> cases[] = {{UiLang::ko, QStringLiteral("시편 23장로 가기")},
                                              {UiLang::en, QStringLiteral("Go to Psalms 23")},
                                              {UiLang::zh, QStringLiteral("前往 Psalms 23章")}};
  for (const auto& [lang, label] : cases) {
    // Has to be set before the page is made, and is put back at the end of each pass.
    UiLanguage ui(lang);
    auto page = makePage();
    type(*page, QStringLiteral("시 23"));
    EXPECT_EQ(page->session().goToLabel(), label);
  }
}

// Going to a reference belongs to the words kind. Choosing people after typing must drop the
// reference already recognised, so that Enter searches for the text and the host opens nothing.
TEST_F(SearchPageTest, OtherKindsSearchAReferenceLikeTextInsteadOfGoingThere) {
  auto page = makePage();
  type(*page, QStringLiteral("요 3:16"));
  // The kind buttons are named by the number of their enum value, so the name is built from the
  // enum and stays right if the values are reordered.
  page->findChild<QPushButton*>(QStringLiteral("kind-%1").arg(static_cast<int>(SearchKind::people)))->click();
  QApplication::processEvents();
  EXPECT_FALSE(page->session().reference().has_value());
  QTest::keyClick(field(*page), Qt::Key_Return);
  // Waits for the end of the search alone, not for a result list, because this query may find
  // nothing.
  EXPECT_TRUE(test::waitUntil([&] { return page->session().searched() && !page->session().running(); }));
  EXPECT_TRUE(host->opened.empty());
}

TEST_F(SearchPageTest, FindsHighlightsAndOpensAHit) {
  UiLanguage ui(UiLang::ko);
  auto page = makePage();
  // There is nothing to print before a search; the button is checked again once hits are shown.
  EXPECT_FALSE(page->findChild<QToolButton*>("searchPrintButton")->isEnabled());
  type(*page, QStringLiteral("사랑"));
  page->findChild<QPushButton*>("search-submit")->click();
  ASSERT_TRUE(waitForResult(*page));
  EXPECT_EQ(page->findChild<QLabel*>("search-count")->text(), QStringLiteral("3절"));
  EXPECT_EQ(test::resultTitle(*page, "search-hit-0"), QStringLiteral("요 3:16"));
  // The bold part ends right after 사랑 and before 하사, so the mark covers the searched text and not
  // the whole word.
  EXPECT_TRUE(test::resultSubtitle(*page, "search-hit-0").contains(QStringLiteral(">사랑</b>하사")));
  EXPECT_TRUE(page->findChild<QToolButton*>("searchPrintButton")->isEnabled());
  test::grabScreenshot(*page, QStringLiteral("search-results-ko"));
  // Tapping scrolls the row into view and clicks its middle, so this goes through the view's real
  // mouse handling.
  ASSERT_TRUE(test::tapResult(*page, "search-hit-0"));
  ASSERT_EQ(host->opened.size(), 1u);
  EXPECT_EQ(host->opened[0].book, 43);
  EXPECT_EQ(host->opened[0].verse, 16);
}

// The rows come in Bible order, John, 1 Corinthians, 1 John. Starting from "search-hit-1", Return
// opens 46:13:13; Down moves to the last row, and Space opens 62:4:8.
TEST_F(SearchPageTest, EnterOrSpaceOnTheCurrentRowOpensItsVerse) {
  auto page = makePage();
  type(*page, QStringLiteral("사랑"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  SearchResultView* view = test::resultView(*page);
  // The keys go to the list from here on; the focus was in the query field until now.
  view->setFocus();
  view->setCurrentIndex(test::resultRow(*page, "search-hit-1"));
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Space);
  ASSERT_EQ(host->opened.size(), 2u);
  EXPECT_EQ(std::tuple(host->opened[0].book, host->opened[0].chapter, host->opened[0].verse), std::tuple(46, 13, 13));
  EXPECT_EQ(std::tuple(host->opened[1].book, host->opened[1].chapter, host->opened[1].verse), std::tuple(62, 4, 8));
}

// A found word is marked where the index found it, from a word's beginning:
// "he" in "he gave" and "He that", never inside "the" or "that".
TEST_F(SearchPageTest, ResultsMarkWordsWhereTheIndexFoundThem) {
  UiLanguage ui(UiLang::en);
  host->current = QStringLiteral("kjv");
  auto page = makePage();
  type(*page, QStringLiteral("he"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  // John 3:16 and 1 John 4:8 hold a word that begins with "he"; the Psalm 119 verses hold none.
  ASSERT_EQ(page->session().verses().size(), 2u);
  const QString john = test::resultSubtitle(*page, "search-hit-0");
  const QString letter = test::resultSubtitle(*page, "search-hit-1");
  // Counting the opening tags catches extra marks, such as one inside "the", which the contains
  // check below would miss.
  EXPECT_EQ(john.count(QStringLiteral("<b ")), 1) << john.toStdString();
  EXPECT_TRUE(john.contains(QStringLiteral(">he</b> gave"))) << john.toStdString();
  EXPECT_EQ(letter.count(QStringLiteral("<b ")), 1) << letter.toStdString();
  // The verse keeps its own capital letter although the query was typed in lower case.
  EXPECT_TRUE(letter.contains(QStringLiteral(">He</b> that"))) << letter.toStdString();
}

// On a 480 px window (and a narrower one in Korean) the four scope segments share the
// row: each label is whole inside its segment (wrapping between words where it
// must), and no segment runs past the page's edge.
TEST_F(SearchPageTest, ScopeLabelsFitANarrowWindow) {
  // Korean is tried at 300 px as well, so the labels are also checked on a page narrower than 480
  // px.
  for (const auto& [lang, width] : {std::pair{UiLang::ko, 480}, std::pair{UiLang::en, 480}, std::pair{UiLang::zh, 480},
                                    std::pair{UiLang::ko, 300}}) {
    UiLanguage ui(lang);
    host->current = QStringLiteral("kjv");
    auto page = makePage();
    page->resize(width, 800);
    type(*page, QStringLiteral("love"));
    QTest::keyClick(field(*page), Qt::Key_Return);
    ASSERT_TRUE(waitForResult(*page));
    QApplication::processEvents();
    for (const char* name : {"scope-all", "scope-ot", "scope-nt", "scope-book"}) {
      auto* segment = page->findChild<SegmentButton*>(QString::fromLatin1(name));
      ASSERT_NE(segment, nullptr) << name;
      // The segment's position is relative to its parent, so it is mapped to the page before the
      // two rectangles are compared.
      const QRect inPage(segment->mapTo(page.get(), QPoint(0, 0)), segment->size());
      EXPECT_TRUE(page->rect().contains(inPage)) << name << " in " << uiLangCode(lang).toStdString() << " at " << width;
      // Measures the label as it would be drawn with word wrap. A word too long for a line, or one
      // line too many, makes this rectangle larger than the label area and fails the check.
      const QRect needed = QFontMetrics(segment->font())
                               .boundingRect(segment->labelRect(), Qt::AlignCenter | Qt::TextWordWrap, segment->text());
      EXPECT_TRUE(segment->labelRect().contains(needed))
          << name << " in " << uiLangCode(lang).toStdString() << ": " << segment->text().toStdString();
    }
    // The width is part of the name so that the two Korean pictures do not overwrite each other.
    test::grabScreenshot(*page, QStringLiteral("search-%1-").arg(width) + uiLangCode(lang));
  }
}

TEST_F(SearchPageTest, EnglishResultsAndPrintTable) {
  UiLanguage ui(UiLang::en);
  host->current = QStringLiteral("kjv");
  auto page = makePage();
  // A plain word and a quoted phrase: the phrase stays together as one term, and a verse must
  // match both. That leaves John 3:16 alone, although "love" by itself finds 42 verses.
  type(*page, QStringLiteral("love \"only begotten\""));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  EXPECT_EQ(page->session().highlightTermsList(), (QStringList{"love", "only begotten"}));
  EXPECT_EQ(page->session().verses().size(), 1u);
  type(*page, QStringLiteral("love"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  // Typing has cleared the earlier result, so this cannot pass on the old one-verse list.
  ASSERT_TRUE(waitForResult(*page));
  test::grabScreenshot(*page, QStringLiteral("search-results-en"));
  page->findChild<QToolButton*>("searchPrintButton")->click();
  ASSERT_EQ(host->printed.size(), 1u);
  const PrintTableRequest& t = host->printed[0];
  EXPECT_EQ(t.title, QStringLiteral("Bible search results"));
  // The description names the terms, then the version, language, kind and scope, then the count,
  // on three lines.
  EXPECT_EQ(t.description, QStringLiteral("Search terms: love\nKing James Version · English · Words · All\n42 verses"));
  EXPECT_EQ(t.headers, (QStringList{"Bible", "Text"}));
  // Psalms come before John and 1 John, so the first row is from Psalm 119, with the full book
  // name rather than the short one used in the result list.
  EXPECT_EQ(t.rows.front(), (QStringList{"Psalms 119:1", "O how love I thy law! verse 1"}));
  // Comes from the attribution row that writeInfo put into the module file.
  EXPECT_EQ(t.footer, QStringLiteral("Public domain"));
}

// A scope click has two effects depending on the moment: before a search it just stores the
// choice, and with a result on screen it searches again at once. The stored choice must then apply
// to the first search, which is why that one finds two verses.
TEST_F(SearchPageTest, ScopeAndKindReRunAShownSearchButOnlyChangeTheChoiceBefore) {
  auto page = makePage();
  page->findChild<QPushButton*>("scope-nt")->click();
  QApplication::processEvents();
  EXPECT_FALSE(page->session().searched());
  EXPECT_EQ(page->session().scope(), SearchScope::nt);
  type(*page, QStringLiteral("하나님"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  EXPECT_EQ(page->session().verses().size(), 2u);  // no Genesis
  page->findChild<QPushButton*>("scope-all")->click();
  // Waits for the new count, which the two-verse result of the earlier search cannot satisfy.
  ASSERT_TRUE(test::waitUntil([&] { return page->session().verses().size() == 3u; }));
}

TEST_F(SearchPageTest, SwitchingBibleReSearchesAndOpeningUsesThatBible) {
  UiLanguage ui(UiLang::en);
  auto page = makePage();
  type(*page, QStringLiteral("love"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForMessage(*page));  // the Korean Bible has no "love"
  // The only English Bible the host lists is "kjv", so choosing the language also settles the
  // version. The query stays and is searched again without another Enter.
  page->session().chooseLanguage(QStringLiteral("en"));
  ASSERT_TRUE(test::waitUntil([&] { return page->session().verses().size() == 42u; }));
  EXPECT_EQ(page->session().version()->id, QStringLiteral("kjv"));
  page->session().goToFoundVerse(62, 4, 8);
  // The verse opens in the Bible that was searched, not in host->current, which is still "krv".
  EXPECT_EQ(host->opened.back().bibleId, QStringLiteral("kjv"));
}

// Two different failures are covered: a Bible that opens but cannot be searched, and one that
// cannot be opened. The first keeps its version and reports the query; the second leaves version()
// null. Neither may stop the page from taking further input.
TEST_F(SearchPageTest, SearchErrorsShowTheErrorLineAndKeepThePrintButtonOff) {
  UiLanguage ui(UiLang::ko);
  auto page = makePage();
  page->session().chooseBible(QStringLiteral("broken"));
  type(*page, QStringLiteral("사랑"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForMessage(*page));
  ASSERT_TRUE(page->session().error().has_value());
  // Only the beginning is compared, because the text in the brackets comes from the failure
  // itself.
  EXPECT_TRUE(page->session().error()->startsWith(QStringLiteral("검색어를 확인해 주세요 (")));
  EXPECT_FALSE(page->findChild<QToolButton*>("searchPrintButton")->isEnabled());
  // A Bible that cannot be opened shows its own line and the screen stays usable.
  page->session().chooseBible(QStringLiteral("missing"));
  QApplication::processEvents();
  ASSERT_TRUE(page->session().error().has_value());
  EXPECT_EQ(page->session().version(), nullptr);
  QTest::keyClick(field(*page), Qt::Key_Return);  // no own version: nothing happens
  type(*page, QStringLiteral("x"));
  // Typing clears the error even though no Bible is open.
  EXPECT_FALSE(page->session().error().has_value());
}

TEST_F(SearchPageTest, MoreThanFiveHundredHitsSayFiveHundredTwice) {
  UiLanguage ui(UiLang::ko);
  SearchModule many;
  // 520 verses, 100 to a chapter: i = 0 is 19:1:1, i = 499 is 19:5:100 and i = 519 is 19:6:20. The
  // last verse shown must therefore be 19:5:100.
  for (int i = 0; i < 520; ++i) many.add(19, 1 + i / 100, 1 + i % 100, QStringLiteral("찬양하라"));
  test::writeModule(many, dir.filePath("many.sqlite"));
  writeInfo(dir.filePath("many.sqlite"), "many", R"({"ko":"많음"})", "ko");
  host->files["many"] = dir.filePath("many.sqlite");
  host->current = QStringLiteral("many");
  // Passing the text as the initial query starts the search without typing or Enter.
  auto page = makePage(QStringLiteral("찬양"));
  ASSERT_TRUE(waitForResult(*page));
  EXPECT_EQ(page->findChild<QLabel*>("search-count")->text(), QStringLiteral("500절 넘게 찾았습니다 (앞 500절)"));
  EXPECT_TRUE(page->session().printRequest().description.endsWith(QStringLiteral("앞 500개 결과만 표시합니다.")));
  // The list measures its rows a batch at a time; the last one is still
  // reached, shows its own place and opens it.
  SearchResultView* view = test::resultView(*page);
  // The result model knows the 500 hits from the start, while view->model() grows in batches. The
  // two row counts are different things and only the second one is expected to rise below.
  ASSERT_EQ(view->resultModel()->hitCount(), 500);
  // Scrolling to the end of what the view holds brings the next rows.
  const int handedOut = view->model()->rowCount();
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  ASSERT_TRUE(test::waitUntil([&] { return view->model()->rowCount() > handedOut; }));
  EXPECT_EQ(test::resultTitle(*page, "search-hit-499"), QStringLiteral("시 5:100"));
  ASSERT_TRUE(test::tapResult(*page, "search-hit-499"));
  ASSERT_EQ(host->opened.size(), 1u);
  EXPECT_EQ(std::tuple(host->opened[0].book, host->opened[0].chapter, host->opened[0].verse), std::tuple(19, 5, 100));
}

// An initial text is trimmed and searched at once, as if Enter had been pressed. An initial
// reference is treated more carefully: it shows the row for going there but neither searches nor
// opens the verse.
TEST_F(SearchPageTest, InitialQueryIsSearchedAtOnceAndAReferenceOnlyShowsItsRow) {
  auto searched = makePage(QStringLiteral(" 사랑 "));
  ASSERT_TRUE(waitForResult(*searched));
  EXPECT_EQ(field(*searched)->text(), QStringLiteral("사랑"));
  auto reference = makePage(QStringLiteral("요 3:16"));
  QApplication::processEvents();
  EXPECT_TRUE(visible(*reference, "search-goto"));
  EXPECT_FALSE(reference->session().searched());
}

// The suggestions come from the entries of the chosen kind that match the text, so the kind is
// chosen before typing. Under plants, 포도 matches one entry, hence one chip, which carries the
// entry's label 포도나무 rather than the typed text.
TEST_F(SearchPageTest, SuggestionChipsFollowTheTextAndSearchWhenChosen) {
  UiLanguage ui(UiLang::ko);
  auto page = makePage();
  page->findChild<QPushButton*>(QStringLiteral("kind-%1").arg(static_cast<int>(SearchKind::plants)))->click();
  type(*page, QStringLiteral("포도"));
  // The chips may appear a moment after the typing, so the test waits for the first one.
  ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QPushButton*>("suggestion-0") != nullptr; }));
  EXPECT_EQ(page->findChild<QPushButton*>("suggestion-0")->text(), QStringLiteral("포도나무"));
  EXPECT_EQ(
      page->findChild<QPushButton*>(QStringLiteral("kind-%1").arg(static_cast<int>(SearchKind::geography)))->text(),
      QStringLiteral("지형·지명"));
  EXPECT_EQ(page->findChild<QPushButton*>("suggestion-1"), nullptr);
  page->findChild<QPushButton*>("suggestion-0")->click();
  ASSERT_TRUE(test::waitUntil([&] { return page->session().searched() && !page->session().running(); }));
  // Choosing a chip replaces the text in the field with the chip's label, and that text is what is
  // searched.
  EXPECT_EQ(field(*page)->text(), QStringLiteral("포도나무"));
  ASSERT_TRUE(test::waitUntil([&] { return visible(*page, "search-info"); }));
  EXPECT_EQ(page->findChild<QLabel*>("search-info")->text(), QStringLiteral("연결된 주제: 포도나무"));
}

TEST_F(SearchPageTest, StartPanelExamplesPutTheirTextIntoTheField) {
  for (const auto& [lang, expected] :
       {std::pair{UiLang::ko, QStringLiteral("요3:16")}, std::pair{UiLang::en, QStringLiteral("John 3:16")}}) {
    UiLanguage ui(lang);
    // The recent chapters are set before the page is made; with them the start panel also shows
    // its recent section. The topics section stays away because nothing has been typed.
    host->recent = {{19, 23}, {43, 3}};
    auto page = makePage();
    ASSERT_TRUE(page->findChild<QWidget*>("start-examples"));
    EXPECT_TRUE(page->findChild<QWidget*>("start-recent"));
    EXPECT_EQ(page->findChild<QWidget*>("start-topics"), nullptr);
    test::grabScreenshot(*page, QStringLiteral("search-start-%1").arg(uiLangCode(lang)));
    QTest::mouseClick(page->findChild<QWidget*>("start-example-2"), Qt::LeftButton);
    // The example text depends on the UI language. It is a reference, so the row for going there
    // must appear, but a click on an example alone starts no search.
    EXPECT_EQ(field(*page)->text(), expected);
    ASSERT_TRUE(test::waitUntil([&] { return visible(*page, "search-goto"); }));
    EXPECT_FALSE(page->session().searched());
  }
}

// Knows a single topic and returns it when the text contains 기, whatever the limit. It has no
// references, so a search that uses it gains no verses from topics.
class OneTopic final : public SearchTopics {
 public:
  std::vector<Topic> searchTopics(const QString& t, int) override {
    if (t.contains(QStringLiteral("기")))
      return {{3, QStringLiteral("Prayer"), QStringLiteral("기도"), 10, std::nullopt}};
    return {};
  }
  std::vector<TopicRef> topicRefs(int) override { return {}; }
};

TEST_F(SearchPageTest, StartPanelPreviewsTopicsForOneCharacterAndHidesExamples) {
  // The host gets a function that makes a new object on each call, as the caller becomes the owner
  // of what it returns.
  host->topics = [] { return std::make_unique<OneTopic>(); };
  auto page = makePage();
  // One character is enough for the preview, and no Enter is pressed: the start panel answers
  // while the user is still typing.
  type(*page, QStringLiteral("기"));
  ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QWidget*>("start-topics") != nullptr; }));
  EXPECT_EQ(page->findChild<QWidget*>("start-examples"), nullptr);
  EXPECT_EQ(page->findChild<QWidget*>("start-people-places"), nullptr);
  // This text does not contain 기, so the fake finds nothing and the topics section has to
  // disappear again.
  type(*page, QStringLiteral("없는말"));
  ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QWidget*>("start-topics") == nullptr; }));
}

// The words kind reads the Bible only: the topical index is asked for (and the
// worker handed its file) for the widening kinds, never ahead of a words result.
TEST_F(SearchPageTest, OnlyTheWideningKindsOpenTheTopicalIndex) {
  host->topics = [] { return std::make_unique<OneTopic>(); };
  auto page = makePage();
  type(*page, QStringLiteral("사랑"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  EXPECT_EQ(page->session().verses().size(), 3u);
  page->findChild<QPushButton*>(QStringLiteral("kind-%1").arg(static_cast<int>(SearchKind::words)))->click();
  ASSERT_TRUE(waitForResult(*page));
  // Two clicks' worth of words searching, by Enter and by the words chip, must leave the counter
  // at zero.
  EXPECT_EQ(host->topicsFileAsked, 0);
  page->findChild<QPushButton*>(QStringLiteral("kind-%1").arg(static_cast<int>(SearchKind::related)))->click();
  // No result list is required here, only the end of the search, because the count of requests is
  // what matters.
  ASSERT_TRUE(test::waitUntil([&] { return page->session().searched() && !page->session().running(); }));
  // Exactly one request: the related search asks for the file, and does so once.
  EXPECT_EQ(host->topicsFileAsked, 1);
  EXPECT_FALSE(page->session().error());
}

// Each search runs on a worker thread, so its answer can arrive after the text has changed. Such
// an answer must not bring a result for the old text back onto the screen.
TEST_F(SearchPageTest, TypingHidesAResultAndDropsAStaleOne) {
  auto page = makePage();
  type(*page, QStringLiteral("사랑"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  type(*page, QStringLiteral("사랑 믿음"));  // before the worker answers
  // The worker's answer has arrived and been handled: it was dropped.
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
  // The worker being done does not mean the page has dealt with its answer; that happens in the
  // event loop, which gets its turn here. Without this step the check below could pass before the
  // stale answer was delivered.
  test::settle();
  EXPECT_FALSE(page->session().searched());
  // With the result gone and the new text not yet searched, the page falls back to its start
  // panel.
  EXPECT_TRUE(test::waitUntil([&] { return page->findChild<QWidget*>("search-start-panel") != nullptr; }));
}

}  // namespace
}  // namespace tarvene
