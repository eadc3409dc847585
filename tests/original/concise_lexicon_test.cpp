// The concise lexicons: the search by Strong's number and by word (accents,
// points, case and final sigma left out), the clipboard text, and the page on
// a twenty-entry lexicon of its own: header, status, rows, sheet and errors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/normalize_original_text.h"
#include "dictionaries/concise_lexicon_page.h"
#include "original/concise_lexicon.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

QString fixturePath() { return test::sourceDir() + QStringLiteral("/tests/original/data/concise_fixture.json"); }

// Reduces hits to their variant names in the order found, so comparing two lists checks the
// ranking as well as the contents.
QStringList variants(const std::vector<const ConciseEntry*>& found) {
  QStringList out;
  for (const ConciseEntry* e : found) out << e->variant;
  return out;
}

// The lexicon is loaded once for the whole suite and only read by the tests. Search results are
// pointers to entries, so it must stay alive until the last test is done.
class ConciseLexiconSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lexicon_ = new ConciseLexicon(loadConciseLexicon(fixturePath())); }
  static void TearDownTestSuite() { delete lexicon_; }
  static std::vector<const ConciseEntry*> find(const QString& text) {
    return searchConciseLexicon(lexicon_->entries, text);
  }
  static inline ConciseLexicon* lexicon_ = nullptr;
};

TEST_F(ConciseLexiconSearch, AStrongsNumberFindsItsEntriesAndALetterItsVariant) {
  ASSERT_EQ(lexicon_->entries.size(), 20u);
  for (const char* q : {"h430", "H 430", "H0430", " h430 "})
    EXPECT_EQ(variants(find(QString::fromUtf8(q))), QStringList({"H430", "H430A", "H430B"})) << q;
  // Without a letter the number finds the plain entry and its lettered variants; with one, only
  // that variant.
  EXPECT_EQ(variants(find(QStringLiteral("h430b"))), QStringList{"H430B"});
  EXPECT_EQ(variants(find(QStringLiteral("G26"))), QStringList{"G26"});
  // An unknown letter finds nothing; the search does not fall back to the plain H430.
  EXPECT_TRUE(find(QStringLiteral("H430C")).empty());
  // The number is too long for a signed 64-bit integer. It must end in an empty result, not in an
  // error or a wrapped value that hits some entry.
  EXPECT_TRUE(find(QStringLiteral("h99999999999999999999")).empty());
}

TEST_F(ConciseLexiconSearch, AWordMatchesWithoutAccentsPointsCaseOrFinalSigma) {
  // The spellings differ in accent, in case and in the last letter: the fourth ends in the
  // ordinary sigma instead of the final form.
  for (const char* same : {"λόγος", "λογος", "ΛΌΓΟΣ", "λογοσ"})
    EXPECT_EQ(variants(find(QString::fromUtf8(same))), QStringList{"G3056"}) << same;
  // Hebrew typed with or without points.
  EXPECT_EQ(variants(find(QStringLiteral("אָב"))), variants(find(QStringLiteral("אב"))));
  // Pointed and unpointed spelling must both lead to the one entry.
  EXPECT_EQ(variants(find(QStringLiteral("בָּרָא"))), QStringList{"H1254"});
  EXPECT_EQ(variants(find(QStringLiteral("ברא"))), QStringList{"H1254"});
  // Korean and English meanings, transliterations.
  EXPECT_EQ(variants(find(QStringLiteral("말씀"))), QStringList{"G3056"});
  EXPECT_EQ(variants(find(QStringLiteral("beloved"))), QStringList{"G27"});
  // Blank input gives no hits, although an empty search text would be contained in every key.
  EXPECT_TRUE(find(QStringLiteral("   ")).empty());
}

TEST_F(ConciseLexiconSearch, TheLemmaItselfComesFirstThenLemmasBeginningWithIt) {
  // ἀγάπη equals, ἀγαπητός and ἀγαπάω begin with αγαπ…; the lemma equal to the text leads.
  const QStringList found = variants(find(QStringLiteral("αγαπη")));
  ASSERT_FALSE(found.isEmpty());
  EXPECT_EQ(found.front(), QStringLiteral("G26"));
  // αγαπητος begins with αγαπη and so comes second. αγαπαω does not, which is why the shorter αγαπ
  // is needed below to reach all three lemmas.
  EXPECT_EQ(found.indexOf(QStringLiteral("G27")), 1);
  const QStringList begins = variants(find(QStringLiteral("αγαπ")));
  ASSERT_EQ(begins.size(), 3);
  // "God" is in G2316's lemma-free key only: rank 2, after nothing better.
  const QStringList god = variants(find(QStringLiteral("god")));
  // Only membership is checked for this word, not the order of the hits.
  EXPECT_TRUE(god.contains(QStringLiteral("G2316")));
  EXPECT_TRUE(god.contains(QStringLiteral("H430")));
}

TEST_F(ConciseLexiconSearch, TheClipboardTextHasTheSevenLinesWithTheSource) {
  const ConciseEntry& logos = *find(QStringLiteral("G3056")).front();
  // The seven lines are lemma with number, Korean meaning, an empty line, English gloss,
  // definition, credit with license, and source. The last two come from the lexicon, the others
  // from the entry.
  EXPECT_EQ(conciseEntryClipboardText(*lexicon_, logos),
            QStringLiteral("λόγος (G3056)\n한국어(자동 번역): 말씀\n\n영어 원문: word\nsomething said (including the "
                           "thought)\nWritten for the tests · Public domain\ntests/original/data"));
  const ConciseEntry& lego = *find(QStringLiteral("G3004")).front();
  // This entry has no Korean meaning. The label stays with nothing behind it and the empty line
  // still follows, so the layout is the same for every entry.
  EXPECT_TRUE(conciseEntryClipboardText(*lexicon_, lego).startsWith(QStringLiteral("λέγω (G3004)\n한국어(자동 번역): \n\n")));
}

TEST(ConciseLexiconAsset, AMissingOrBrokenAssetIsRefused) {
  QTemporaryDir dir;
  EXPECT_THROW(loadConciseLexicon(dir.filePath(QStringLiteral("none.json"))), std::runtime_error);
  // The first text is not JSON at all; the second is valid JSON but a list where an object is
  // needed. Both must fail with the same exception type as a missing file.
  for (const QByteArray& bytes : {QByteArray("{not json"), QByteArray("[1, 2]")}) {
    test::writeFile(dir.filePath(QStringLiteral("bad.json")), bytes);
    EXPECT_THROW(loadConciseLexicon(dir.filePath(QStringLiteral("bad.json"))), std::runtime_error) << bytes.data();
  }
}

// The title is read from the head of the asset; an asset that lists its
// entries first, or whose text holds the word, is read whole for it.
TEST(ConciseLexiconAsset, TheTitleIsReadWithoutTheEntries) {
  // The quick way to the title must agree with the full load on the same file.
  EXPECT_EQ(conciseLexiconTitle(fixturePath()), loadConciseLexicon(fixturePath()).title);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lexicon.json"));
  // In the second case nothing useful stands before the entries. In the third the notice contains
  // an escaped "entries" ahead of the title, so cutting the text at that word would end inside a
  // string and miss the title.
  const std::pair<QByteArray, QString> cases[] = {
      {R"({"title":"Head","notice":"n","entries":[{"id":"G1"}]})", QStringLiteral("Head")},
      {R"({"entries":[{"id":"G1"}],"title":"Tail"})", QStringLiteral("Tail")},
      {R"({"notice":"a ,\"entries\" b","title":"Quoted","entries":[]})", QStringLiteral("Quoted")},
  };
  for (const auto& [bytes, title] : cases) {
    test::writeFile(path, bytes);
    EXPECT_EQ(conciseLexiconTitle(path), title) << bytes.data();
  }
  EXPECT_THROW(conciseLexiconTitle(dir.filePath(QStringLiteral("none.json"))), std::runtime_error);
}

// The page reads its asset from a learning-assets folder of the test's own.
class ConciseLexiconPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The page finds its asset through this variable, so it has to be set before a test builds a
    // page.
    qputenv("TARVENE_LEARNING_ASSETS", dir.path().toUtf8());
  }
  // The variable belongs to the process and the folder is deleted with the fixture, so leaving it
  // set would send later tests to a folder that is gone.
  void TearDown() override { qunsetenv("TARVENE_LEARNING_ASSETS"); }
  // The file name carries the language code that is also passed to the page. Call this before the
  // page loads, and call it again to replace the asset.
  void install(const QString& language, const QByteArray& bytes) {
    test::writeFile(dir.filePath(QStringLiteral("step_%1.json").arg(language)), bytes);
  }
  QTemporaryDir dir;
};

TEST_F(ConciseLexiconPageTest, ShowsTheHeaderStatusRowsAndTheSheet) {
  install(QStringLiteral("grc"), test::readFile(fixturePath()));
  ConciseLexiconPage page(QStringLiteral("grc"));
  page.resize(700, 800);
  page.show();
  // Here the page loads its asset by itself after being shown, so the test waits for the lexicon;
  // others call loadLexiconAsset and can go on at once.
  ASSERT_TRUE(test::waitUntil([&] { return page.lexicon().has_value(); }));
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("concise-lexicon-title"))->text(), QStringLiteral("헬라어 사전"));
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("concise-lexicon-header"))->text(),
            QStringLiteral("Fixture Lexicon · 20개 항목 · 오프라인"));
  EXPECT_EQ(page.statusText(), QStringLiteral("낱말이나 스트롱 번호를 입력하세요."));
  // The attribution is the asset's own.
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("concise-lexicon-attribution"))->text(),
            QStringLiteral("Written for the tests · Public domain\ntests/original/data"));
  auto* list = page.findChild<QListWidget*>(QStringLiteral("concise-lexicon-results"));
  EXPECT_EQ(list->count(), 0);

  // Setting the text searches straight away: status and rows are checked without waiting for
  // events.
  page.field()->setText(QStringLiteral("λεγω"));
  EXPECT_EQ(page.statusText(), QStringLiteral("1개 검색 결과"));
  ASSERT_EQ(list->count(), 1);
  // Without a Korean meaning the English gloss shows once.
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("λέγω · G3004\nlégō · say"));
  page.field()->setText(QStringLiteral("λόγος"));
  ASSERT_EQ(list->count(), 1);
  // With a Korean meaning the row has three lines, the English gloss moving to the last. Without
  // one, as above, the gloss takes the place of the meaning and is not repeated.
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("λόγος · G3056\nlógos · 말씀\nword"));
  test::grabScreenshot(page, QStringLiteral("concise-lexicon-page"));

  // The argument is the row in the current result list, not an entry of the lexicon.
  QWidget* sheet = page.openEntry(0);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("concise-entry-gloss-ko"))->text(), QStringLiteral("말씀"));
  auto* copy = sheet->findChild<QPushButton*>(QStringLiteral("concise-entry-copy"));
  ASSERT_TRUE(copy);
  copy->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("λόγος (G3056)\n")));
  sheet->close();

  page.field()->setText(QStringLiteral("λεγ"));
  // This sheet is left open while the next search empties the list it was opened from, which must
  // do no harm.
  page.openEntry(0);
  page.field()->setText(QStringLiteral("zzzz"));
  EXPECT_EQ(page.statusText(), QStringLiteral("0개 검색 결과"));
  EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("concise-lexicon-none"))->isHidden());
}

TEST_F(ConciseLexiconPageTest, WithoutAKoreanMeaningTheSheetSaysSo) {
  install(QStringLiteral("he"), test::readFile(fixturePath()));
  ConciseLexiconPage page(QStringLiteral("he"));
  page.show();
  ASSERT_TRUE(test::waitUntil([&] { return page.lexicon().has_value(); }));
  // The same fixture is installed for Hebrew, so the heading must follow from the page's language
  // and not from the asset's contents.
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("concise-lexicon-title"))->text(),
            QStringLiteral("히브리어·아람어 간략 어휘사전"));
  page.field()->setText(QStringLiteral("H430A"));
  QWidget* sheet = page.openEntry(0);
  ASSERT_TRUE(sheet);
  // The sheet puts a notice in place of the missing meaning, whereas the clipboard text leaves it
  // empty.
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("concise-entry-gloss-ko"))->text(), QStringLiteral("번역 없음"));
  sheet->close();
}

TEST_F(ConciseLexiconPageTest, ReportsAtMostTwoHundredRowsWithANotice) {
  // Builds an asset with the given number of entries whose keys are "match 1", "match 2" and so
  // on, so that searching for "match" hits them all. A comma goes before each entry except the
  // first.
  const auto asset = [](int matches) {
    QByteArray entries;
    for (int i = 0; i < matches; ++i)
      entries += QStringLiteral(R"(%1{"id":"G%2","variant":"G%2","lemma":"x","transliteration":"x","morphology":"",)"
                                R"("gloss":"x","definition":"x","key":"match %2"})")
                     .arg(i ? QStringLiteral(",") : QString())
                     .arg(i + 1)
                     .toUtf8();
    return QByteArray(R"({"title":"T","notice":"","credit":"c","license":"l","source":"s","entries":[)") + entries +
           "]}";
  };
  // 200 is the most the list shows: 201 is the first count to bring the notice, while 200 still
  // gets the plain status. The number in the status is the full count of hits, not of rows.
  const std::pair<int, const char*> cases[] = {{350, "350개 검색 결과 · 처음 200개 표시, 검색어를 좁혀 주세요."},
                                               {201, "201개 검색 결과 · 처음 200개 표시, 검색어를 좁혀 주세요."},
                                               {200, "200개 검색 결과"}};
  for (const auto& [matches, status] : cases) {
    install(QStringLiteral("grc"), asset(matches));
    ConciseLexiconPage page(QStringLiteral("grc"));
    page.loadLexiconAsset();
    page.field()->setText(QStringLiteral("match"));
    EXPECT_EQ(page.statusText(), QString::fromUtf8(status));
    EXPECT_EQ(page.findChild<QListWidget*>(QStringLiteral("concise-lexicon-results"))->count(), std::min(matches, 200));
  }
}

TEST_F(ConciseLexiconPageTest, AnUnreadableAssetShowsTheErrorAndNoField) {
  install(QStringLiteral("grc"), "{broken");
  ConciseLexiconPage page(QStringLiteral("grc"));
  page.loadLexiconAsset();
  auto* error = page.findChild<QLabel*>(QStringLiteral("concise-lexicon-error"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), QStringLiteral("사전 자료를 읽지 못했습니다."));
  // The page is never shown here, so isVisible would be false in any case; isVisibleTo tells
  // whether the field would appear once the page did.
  EXPECT_FALSE(page.field()->isVisibleTo(&page));
}

}  // namespace
}  // namespace tarvene
