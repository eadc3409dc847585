// The bundled chapter vocabularies, installed through the real registry: the
// KJV's and the Greek New Testament's, read as the learning screens read them,
// and a screen's open module through module jobs.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <set>

#include "learning/open_vocab_module.h"
#include "learning/vocab_item_text.h"
#include "learning/vocab_module.h"
#include "learning/vocab_quiz.h"
#include "modules/module_handles.h"
#include "modules/module_install.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

class BundledVocab : public test::BundledSuite<BundledVocab> {
 public:
  static bool install(AppController& c) { return test::installBundled(c, {"vocab-en-kjv", "vocab-grc-sblgnt"}); }

 protected:
  void prepare() override {
    kjv = std::make_unique<OpenVocabModule>(*controller);
    gnt = std::make_unique<OpenVocabModule>(*controller);
    ASSERT_NO_THROW(kjv->open(QStringLiteral("vocab-en-kjv")));
    ASSERT_NO_THROW(gnt->open(QStringLiteral("vocab-grc-sblgnt")));
  }
  std::unique_ptr<OpenVocabModule> kjv, gnt;
};

const ChapterVocabItem* itemWithTerm(const std::vector<ChapterVocabItem>& items, const QString& term) {
  for (const auto& i : items)
    if (i.term == term) return &i;
  return nullptr;
}

QString highlighted(const ChapterVocabItem& item) {
  const auto range = itemHighlightRange(item);
  return range ? item.text.mid(range->first, range->second - range->first) : QString();
}

TEST_F(BundledVocab, TheKjvVocabularyListsJohnThreesWordsWithTheirVerses) {
  VocabModule& m = *kjv->module();
  EXPECT_EQ(m.language(), "en");
  EXPECT_EQ(vocabModuleTitle(m, "ko"), "KJV 장별 영어 단어장");
  ASSERT_TRUE(m.attribution());
  EXPECT_TRUE(m.attribution()->contains("written for Tarvene"));
  const auto items = vocabChapterItems(m, 43, 3);
  EXPECT_GE(items.size(), 30u);
  EXPECT_LE(items.size(), 40u);
  const ChapterVocabItem* born = itemWithTerm(items, "born");
  ASSERT_TRUE(born);
  EXPECT_EQ(born->verse, 3);  // "Except a man be born again"
  EXPECT_EQ(highlighted(*born), "born");
  const ChapterVocabItem* believe = itemWithTerm(items, "believe");
  ASSERT_TRUE(believe);
  EXPECT_EQ(believe->verse, 12);
  EXPECT_EQ(believe->ko, "믿다");
  const ChapterVocabItem* love = itemWithTerm(items, "love");
  ASSERT_TRUE(love);
  EXPECT_EQ(love->verse, 16);
  EXPECT_EQ(highlighted(*love), "loved");  // the form in the verse, by the stored range
  // Shown in the order the words first occur.
  for (size_t i = 1; i < items.size(); ++i) EXPECT_LE(items[i - 1].verse, items[i].verse);
  // Function words and names are not listed.
  for (const char* left : {"the", "and", "unto", "thou", "jesus", "nicodemus"})
    EXPECT_FALSE(itemWithTerm(items, left)) << left;
}

TEST_F(BundledVocab, EveryKjvWordHasAMeaningAndEveryChapterItsItems) {
  VocabModule& m = *kjv->module();
  auto words = m.database().prepare("SELECT count(*), count(DISTINCT lemma), sum(ko <> '') FROM words");
  ASSERT_TRUE(words.step());
  EXPECT_EQ(words.integer(0), 600);
  EXPECT_EQ(words.integer(1), 600);
  EXPECT_EQ(words.integer(2), 600);
  const std::map<int, int> counts = vocabChapterCounts(m);
  EXPECT_EQ(counts.size(), 66u);
  int chapters = 0;
  for (const auto& [book, n] : counts) chapters += n;
  EXPECT_EQ(chapters, 1189);
  EXPECT_EQ(counts.at(19), 150);  // every psalm
  // The most frequent words are the basic level, the rarest the deepest.
  auto level = m.database().prepare("SELECT level FROM words WHERE lemma = ?");
  level.bind(1, "lord");
  ASSERT_TRUE(level.step());
  EXPECT_EQ(level.text(0), "기초");
  // Counts are those of the chapter: "born" stands eight times in John 3.
  auto count = m.database().prepare(
      "SELECT ci.count FROM chapter_items ci JOIN words w ON w.id = ci.item WHERE ci.book = 43 AND ci.chapter = 3 "
      "AND w.lemma = 'born'");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.integer(0), 8);
  // Every stored range lies inside its example and marks a word of it.
  auto ranges = m.database().prepare(
      "SELECT count(*) FROM chapter_items WHERE hl_start IS NULL OR hl_end IS NULL OR hl_start < 0 OR "
      "hl_end <= hl_start OR hl_end > length(text)");
  ASSERT_TRUE(ranges.step());
  EXPECT_EQ(ranges.integer(0), 0);
}

TEST_F(BundledVocab, TheGreekVocabularyListsLemmasWithMeaningsGlossesAndForms) {
  VocabModule& m = *gnt->module();
  EXPECT_EQ(m.language(), "grc");
  auto words = m.database().prepare(
      "SELECT count(*), sum(ko <> ''), sum(en IS NOT NULL AND en <> ''), sum(ipa IS NOT NULL) FROM words");
  ASSERT_TRUE(words.step());
  EXPECT_GE(words.integer(0), 450);
  EXPECT_LE(words.integer(0), 480);
  EXPECT_EQ(words.integer(1), words.integer(0));
  EXPECT_GE(words.integer(2), words.integer(0) - 5);
  const std::map<int, int> counts = vocabChapterCounts(m);
  EXPECT_EQ(counts.size(), 27u);
  EXPECT_EQ(counts.at(43), 21);
  const auto items = vocabChapterItems(m, 43, 3);
  const ChapterVocabItem* gennao = itemWithTerm(items, QStringLiteral("γεννάω"));
  ASSERT_TRUE(gennao);
  EXPECT_EQ(gennao->ko, "낳다");
  EXPECT_EQ(gennao->verse, 3);
  EXPECT_EQ(highlighted(*gennao), QStringLiteral("γεννηθῇ"));
  const ChapterVocabItem* pneuma = itemWithTerm(items, QStringLiteral("πνεῦμα"));
  ASSERT_TRUE(pneuma);
  EXPECT_EQ(pneuma->ipa, "pneûma");
  EXPECT_TRUE(pneuma->en && pneuma->en->contains("breath"));
  // Without the stored range the folded lemma still finds the form.
  ChapterVocabItem bare = *pneuma;
  bare.hlStart.reset();
  EXPECT_EQ(highlighted(bare), QStringLiteral("πνεύματος"));
}

TEST_F(BundledVocab, AQuizOnJohnThreeAsksTenQuestionsOfTheChapter) {
  QRandomGenerator random(3);
  for (OpenVocabModule* open : {kjv.get(), gnt.get()}) {
    const auto items = vocabChapterItems(*open->module(), 43, 3);
    const auto questions = buildQuizQuestions(*open->module(), items, random);
    ASSERT_EQ(questions.size(), 10u);
    std::set<QString> asked;
    for (const QuizQuestion& q : questions) {
      asked.insert(q.item.term);
      EXPECT_EQ(std::set<QString>(q.options.begin(), q.options.end()).size(), 4u);
    }
    EXPECT_EQ(asked.size(), 10u);
  }
}

TEST_F(BundledVocab, AModuleJobReleasesTheOpenModuleAndItOpensAgainAfterwards) {
  auto& registry = controller->state<ModuleHandleRegistry>();
  EXPECT_TRUE(registry.cachedNames().contains("chapter vocabulary"));
  int reopened = 0;
  kjv->onReopened = [&] { ++reopened; };
  registry.closeCachedHandles();
  EXPECT_FALSE(kjv->module());
  EXPECT_EQ(kjv->pendingId(), "vocab-en-kjv");
  registry.afterModulesChanged();
  ASSERT_TRUE(kjv->module());
  EXPECT_EQ(reopened, 1);
  EXPECT_FALSE(vocabChapterItems(*kjv->module(), 43, 3).empty());

  // Deleted: released and waiting for it; the other screen's module stays its own.
  test::await(deleteModule(*controller, QStringLiteral("vocab-en-kjv")));
  EXPECT_FALSE(kjv->module());
  EXPECT_EQ(kjv->pendingId(), "vocab-en-kjv");
  EXPECT_EQ(reopened, 2);
  ASSERT_TRUE(gnt->module());
  EXPECT_EQ(gnt->moduleId(), "vocab-grc-sblgnt");
  // Installed again: taken up.
  ASSERT_TRUE(test::installBundled(*controller, {"vocab-en-kjv"}));
  ASSERT_TRUE(kjv->module());
  EXPECT_EQ(kjv->moduleId(), "vocab-en-kjv");
  // Taken up again by the jobs, not chosen: the setting keeps the last choice.
  EXPECT_EQ(controller->settings().text("vocab"), "vocab-grc-sblgnt");
  kjv.reset();
  EXPECT_EQ(registry.cachedNames().count("chapter vocabulary"), 1);  // only the other screen's
}

TEST_F(BundledVocab, TheModuleAPageOpensWith) {
  test::await(controller->moduleManager->refreshCatalogue());  // the languages of the catalogue
  EXPECT_EQ(chooseVocabModuleId(*controller, QStringLiteral("vocab-grc-sblgnt"), std::nullopt), "vocab-grc-sblgnt");
  EXPECT_EQ(chooseVocabModuleId(*controller, std::nullopt, QStringLiteral("grc")), "vocab-grc-sblgnt");
  EXPECT_EQ(chooseVocabModuleId(*controller, std::nullopt, QStringLiteral("en-US")), "vocab-en-kjv");
  EXPECT_FALSE(chooseVocabModuleId(*controller, std::nullopt, QStringLiteral("zh")));
  controller->settings().setString("vocab", "vocab-grc-sblgnt");
  EXPECT_EQ(chooseVocabModuleId(*controller, std::nullopt, std::nullopt), "vocab-grc-sblgnt");
  controller->settings().setString("vocab", "vocab-gone");
  EXPECT_EQ(chooseVocabModuleId(*controller, std::nullopt, std::nullopt), installedVocabModules(*controller).front().id);
  EXPECT_THROW(kjv->open(QStringLiteral("vocab-gone")), LocalizedError);
  EXPECT_FALSE(kjv->module());
}

}  // namespace
}  // namespace tarvene
