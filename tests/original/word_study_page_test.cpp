// The word study, grammar search and lexicon pages on the bundled library:
// what each shows for H430 and for the Greek forms, the translation graph's
// eight rows and its button for the rest, the occurrence list capped at 300,
// a number the lexicon lacks, the grammar form following the part of speech,
// and the lexicon's results as the text changes; in Korean and English, light
// and dark.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/app_controller.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "original_ui/grammar_search_page.h"
#include "original_ui/hit_list_view.h"
#include "original_ui/original_lexicon_page.h"
#include "original_ui/word_study_page.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Fixture for the three pages. Each test builds its page through show() and reads it back by
// object name, so renaming a widget in the pages breaks these lookups.
class BundledStudyPages : public test::BundledSuite<BundledStudyPages> {
 public:
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"en-kjv", "hbo-oshb", "grc-sblgnt", "lexicon-strongs"});
  }

 protected:
  // The reader is attached first, since opening a version and loading the book list both work on
  // it. Opening en-kjv is what makes the verse text below read "In the beginning God".
  void prepare() override {
    attachReader(*controller);
    openCoreModule(*controller);
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    reloadBookList(*controller);
  }
  // Puts the light theme back for the next test, because one test here turns on the dark one.
  // Widgets given to deleteLater() wait for a DeferredDelete event; sending those now, with no
  // receiver named, deletes them before the next test starts.
  void TearDown() override {
    applyTheme(buildAppTheme(Brightness::light));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Takes ownership before anything else, so the page is destroyed even when an ASSERT leaves the
  // test early. A test declares its ScopedUiLang before the page, so the page is destroyed first,
  // still in the language it was built in.
  template <typename Page>
  std::unique_ptr<Page> show(Page* page) {
    std::unique_ptr<Page> owned(page);
    owned->resize(900, 1400);
    owned->show();
    test::settle();
    return owned;
  }
  // findChildren also returns hidden widgets, so the visible ones are picked out here. The tests
  // call this again after each click instead of keeping the pointers, because a click may change
  // the rows.
  static std::vector<QWidget*> renderingRows(QWidget& page) {
    std::vector<QWidget*> rows;
    for (QWidget* w : page.findChildren<QWidget*>(QStringLiteral("rendering-row")))
      if (w->isVisible()) rows.push_back(w);
    return rows;
  }
};

TEST_F(BundledStudyPages, WordStudyOfElohim) {
  test::ScopedUiLang ko(UiLang::ko);
  auto page = show(new WordStudyPage(controller, QStringLiteral("H430")));
  EXPECT_EQ(page->title(), QStringLiteral("H430 엘로힘"));
  EXPECT_EQ(page->findChild<QLabel*>("word-study-lemma")->text(), QString::fromUtf8("אֱלֹהִים"));
  EXPECT_EQ(page->findChild<QLabel*>("word-study-line")->text(), QString::fromUtf8("히브리어 H430 · 엘로힘"));
  auto* occurrences = page->findChild<ListRow*>("word-study-occurrences");
  ASSERT_NE(occurrences, nullptr);
  EXPECT_EQ(occurrences->titleLabel()->text(), QStringLiteral("이 낱말이 나오는 곳 2598번"));
  EXPECT_EQ(page->findChild<HitListView*>("word-study-verses"), nullptr) << "the verses start folded";

  // The graph: ten renderings, eight shown, "god" the first with its possessives.
  auto* header = page->findChild<QLabel*>("translation-graph-header");
  ASSERT_NE(header, nullptr);
  // 2,605 counts the KJV's tags, while the 2,598 above counts Hebrew words, so the two need not
  // agree. endsWith leaves the start of the header unchecked.
  EXPECT_TRUE(header->text().endsWith(QStringLiteral("에서 옮긴 말 (10가지, 2605번)"))) << header->text().toStdString();
  ASSERT_EQ(renderingRows(*page).size(), 8u);
  EXPECT_EQ(renderingRows(*page)[0]->property("key"), QStringLiteral("god"));
  // 2375 of 2605 is 91.17 percent, shown as 91.
  EXPECT_EQ(renderingRows(*page)[0]->accessibleName(), QStringLiteral("god 2375번 91%"));
  auto* more = page->findChild<QPushButton*>("translation-graph-more");
  ASSERT_NE(more, nullptr);
  // Ten renderings less the eight shown leave two, used twice between them, so the eight visible
  // rows account for 2,603 of the 2,605.
  EXPECT_EQ(more->text(), QStringLiteral("그 밖 2가지 2번 더 보기"));
  more->click();
  test::settle();
  EXPECT_EQ(renderingRows(*page).size(), 10u);
  EXPECT_EQ(page->findChild<QPushButton*>("translation-graph-more"), nullptr);
  // A rendering's row opens its verses; a second tap closes them.
  QWidget* judges = renderingRows(*page)[2];
  ASSERT_EQ(judges->property("key"), QStringLiteral("judges"));
  // The click goes to the middle of the row through the widget's own mouse handling, so this also
  // checks that the row can be tapped.
  QTest::mouseClick(judges, Qt::LeftButton, {}, judges->rect().center());
  test::settle();
  auto* rendered = page->findChild<HitListView*>("rendering-verses");
  ASSERT_NE(rendered, nullptr);
  EXPECT_EQ(rendered->rowCountShown(), 3) << "four tags in three verses";
  EXPECT_TRUE(rendered->row(0).subtitle.contains(QStringLiteral("judges"))) << rendered->row(0).subtitle.toStdString();

  // The chart has a row per book; the grammar search is offered beside it.
  auto* chart = page->findChild<QWidget*>("word-study-book-chart");
  ASSERT_NE(chart, nullptr);
  auto* books = page->findChild<QLabel*>("word-study-books-header");
  EXPECT_TRUE(books->text().startsWith(QStringLiteral("책마다 나오는 횟수 (")));
  EXPECT_EQ(page->findChildren<ListRow*>("word-study-form").size(), 10);
  // Only the beginning is compared: the grammar reading in Korean, with the rest of the title left
  // open.
  EXPECT_TRUE(page->findChildren<ListRow*>("word-study-form")[0]->titleLabel()->text().startsWith(
      QStringLiteral("명사 남성 복수 ")));

  // Open: the first 300 of its 2,245 verses, and the note.
  QTest::mouseClick(occurrences, Qt::LeftButton, {}, occurrences->rect().center());
  test::settle();
  auto* verses = page->findChild<HitListView*>("word-study-verses");
  ASSERT_NE(verses, nullptr);
  EXPECT_EQ(verses->rowCountShown(), 300);
  EXPECT_EQ(verses->row(0).title, QStringLiteral("창 1:1"));
  EXPECT_TRUE(verses->row(0).subtitle.startsWith(QStringLiteral("In the beginning God"))) << "in the reader's version";
  ASSERT_NE(page->findChild<QLabel*>("word-study-verses-note"), nullptr);
  // Checks that a picture was taken, not what it looks like.
  EXPECT_FALSE(test::grabScreenshot(*page, QStringLiteral("word-study-h430-ko")).isEmpty());
}

TEST_F(BundledStudyPages, WordStudyInEnglishAndDark) {
  test::ScopedUiLang en(UiLang::en);
  applyTheme(buildAppTheme(Brightness::dark));
  // prepare() loaded the book list before this test changed the language, so it is loaded again
  // for English, before the page is built.
  reloadBookList(*controller);
  auto page = show(new WordStudyPage(controller, QStringLiteral("G25")));
  EXPECT_EQ(page->findChild<QLabel*>("word-study-line")->text(), QString::fromUtf8("헬라어 G25 · agapáō"))
      << "the language's name reads as written";
  EXPECT_EQ(page->title(), QString::fromUtf8("G25 agapáō")) << "the Latin transliteration in the English program";
  EXPECT_EQ(page->findChild<ListRow*>("word-study-occurrences")->titleLabel()->text(),
            QStringLiteral("Where this word occurs: 143 times"));
  EXPECT_FALSE(test::grabScreenshot(*page, QStringLiteral("word-study-g25-en-dark")).isEmpty());
}

TEST_F(BundledStudyPages, ANumberTheLexiconLacksSaysSoAndCountsNothing) {
  test::ScopedUiLang ko(UiLang::ko);
  auto page = show(new WordStudyPage(controller, QStringLiteral("H99999")));
  EXPECT_EQ(page->findChild<QWidget*>("lexicon-missing-card"), nullptr) << "a lexicon is installed";
  auto* missing = page->findChild<ListRow*>("word-study-not-in-lexicon");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->titleLabel()->text(), QStringLiteral("원어 사전에 H99999 항목이 없습니다"));
  auto* occurrences = page->findChild<ListRow*>("word-study-occurrences");
  ASSERT_NE(occurrences, nullptr);
  EXPECT_EQ(occurrences->titleLabel()->text(), QStringLiteral("이 낱말이 나오는 곳 0번"));
  // Called directly and not by a click, so the method itself has to refuse to open a list when the
  // count is zero.
  page->toggleOccurrences();
  EXPECT_EQ(page->findChild<HitListView*>("word-study-verses"), nullptr) << "nothing to open";
  // With nothing counted, the graph and the chart are left out altogether and not drawn empty.
  EXPECT_EQ(page->findChild<QWidget*>("translation-graph"), nullptr);
  EXPECT_EQ(page->findChild<QWidget*>("word-study-book-chart"), nullptr);
}

TEST_F(BundledStudyPages, GrammarSearchFromANounsNumberListsItsVerses) {
  test::ScopedUiLang ko(UiLang::ko);
  // The H in the number selects the Hebrew side, and the number's own words select nouns as the
  // starting part of speech.
  auto page = show(new GrammarSearchPage(controller, QStringLiteral("H430")));
  EXPECT_FALSE(page->greek());
  EXPECT_EQ(page->selection().at(QStringLiteral("pos")), QStringLiteral("N"));
  ASSERT_TRUE(test::waitUntil([&] { return page->result().has_value(); })) << "the number searches by itself";
  EXPECT_EQ(page->result()->wordCount, 2598);
  // The word count is the full 2,598, but the verse list stops at 500, so the verse total is shown
  // as "500+".
  EXPECT_EQ(page->findChild<QLabel*>("grammar-summary")->text(), QStringLiteral("낱말 2598개 · 절 500+ (처음 500절)"));
  auto* hits = page->findChild<HitListView*>("grammar-hits");
  ASSERT_NE(hits, nullptr);
  EXPECT_EQ(hits->rowCountShown(), 500);
  EXPECT_EQ(hits->row(0).title, QStringLiteral("창 1:1"));
  // The accent holds the word as the verse writes it, cantillation mark included, unlike the plain
  // lemma on the word study page.
  EXPECT_EQ(hits->row(0).accent, QString::fromUtf8("אֱלֹהִ֑ים"));
  EXPECT_FALSE(test::grabScreenshot(*page, QStringLiteral("grammar-search-h430-ko")).isEmpty());
  // A Greek number in Hebrew is refused under the field; the results stay.
  page->wordField()->setText(QStringLiteral("G25"));
  // The refusal is expected as soon as search() returns, with no wait, because the field is
  // checked before a search starts.
  page->search();
  auto* error = page->findChild<QLabel*>("grammar-error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), QStringLiteral("구약은 H 번호로 찾습니다 (예: H430)"));
  EXPECT_EQ(page->result()->wordCount, 2598);
}

TEST_F(BundledStudyPages, GreekGrammarSearchFollowsThePartOfSpeech) {
  test::ScopedUiLang en(UiLang::en);
  // Without a number the page opens on Greek. No part of speech is chosen yet, so the verb
  // selectors are shown too.
  auto page = show(new GrammarSearchPage(controller, std::nullopt));
  EXPECT_TRUE(page->greek());
  EXPECT_NE(page->findChild<QComboBox*>("grammar-selector-tense"), nullptr);
  page->choose(QStringLiteral("pos"), QStringLiteral("V-"));
  page->choose(QStringLiteral("tense"), QStringLiteral("A"));
  page->choose(QStringLiteral("voice"), QStringLiteral("A"));
  page->choose(QStringLiteral("mood"), QStringLiteral("D"));
  page->search();
  // Must be checked before the event loop runs again; after that the worker's result may already
  // have arrived and ended the searching state.
  EXPECT_TRUE(page->searching()) << "the search runs on a worker";
  EXPECT_NE(page->findChild<QLabel*>("grammar-searching"), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return page->result().has_value(); }));
  EXPECT_FALSE(page->searching());
  const int imperatives = page->result()->wordCount;
  EXPECT_GT(imperatives, 500);
  auto* hits = page->findChild<HitListView*>("grammar-hits");
  ASSERT_NE(hits, nullptr);
  EXPECT_FALSE(hits->row(0).accent.isEmpty());
  EXPECT_EQ(page->findChild<QComboBox*>("grammar-selector-tense")->currentText(), QString::fromUtf8("부정과거"))
      << "options read as the tables write them";
  EXPECT_FALSE(test::grabScreenshot(*page, QStringLiteral("grammar-search-imperatives-en")).isEmpty());
  // Nouns: the tense selector goes and its choice no longer narrows the search.
  page->choose(QStringLiteral("pos"), QStringLiteral("N-"));
  EXPECT_FALSE(page->result()) << "a new choice clears the results";
  // Looked up without settling first, so choose() has to take the selector out of the page before
  // it returns.
  EXPECT_EQ(page->findChild<QComboBox*>("grammar-selector-tense"), nullptr);
  // Only the latest search is shown: one asked for before it is forgotten.
  page->search();
  page->choose(QStringLiteral("case"), QStringLiteral("G"));
  page->choose(QStringLiteral("case"), QString());
  EXPECT_FALSE(page->searching());
  page->search();
  ASSERT_TRUE(test::waitUntil([&] { return page->result().has_value(); }));
  test::settle();
  // The aorist chosen earlier is still stored. If it reached the pattern it would ask nouns for a
  // tense and find next to nothing, so a count above 20,000 shows that it was left out.
  EXPECT_GT(page->result()->wordCount, 20000);
  page->setGreek(false);
  // The Hebrew side was not touched in this test, so it still has its starting choice, the verb.
  EXPECT_EQ(page->selection().at(QStringLiteral("pos")), QStringLiteral("V")) << "each testament keeps its own choices";
  page->setGreek(true);
  EXPECT_EQ(page->selection().at(QStringLiteral("pos")), QStringLiteral("N-"));
}

TEST_F(BundledStudyPages, TheLexiconSearchesAsTheTextChanges) {
  test::ScopedUiLang ko(UiLang::ko);
  auto page = show(new OriginalLexiconPage(controller, QStringLiteral("h430")));
  // The text passed to the constructor is searched at once, without a wait, and a small h works as
  // well as a capital.
  ASSERT_EQ(page->results().size(), 1u);
  EXPECT_EQ(page->results()[0].id, QStringLiteral("H430"));
  auto* list = page->resultList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->row(0).title, QString::fromUtf8("H430 · 엘로힘"));
  EXPECT_EQ(list->row(0).subtitle, QStringLiteral("하나님, 신들"));
  page->searchField()->setText(QStringLiteral("25"));
  // A bare number is looked up under both letters, Hebrew first, which puts G25 at index 1.
  ASSERT_EQ(page->results().size(), 2u);
  EXPECT_EQ(page->results()[1].id, QStringLiteral("G25"));
  page->searchField()->setText(QStringLiteral("agapao"));
  ASSERT_FALSE(page->results().empty());
  EXPECT_EQ(page->results()[0].id, QStringLiteral("G25"));
  EXPECT_FALSE(test::grabScreenshot(*page, QStringLiteral("original-lexicon-agapao-ko")).isEmpty());
  page->searchField()->clear();
  EXPECT_TRUE(page->results().empty());
}

}  // namespace
}  // namespace tarvene
