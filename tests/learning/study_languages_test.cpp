// The study panel's languages: which modules belong to a language, what the
// bundled registry and catalogue offer each one, the tiles' states and the
// stored choice.
#include <gtest/gtest.h>

#include "core/settings_store.h"
#include "learning/study_languages.h"
#include "support/bundled_library.h"

namespace tarvene {
namespace {

// Follows a study language from a module's language code to the state of its tile. The first tests
// use plain values: codes, a stored setting and hand-filled resources, where the order of the
// rules decides between several that hold. The last test gathers the same resources from installed
// Bibles and the catalogue, once before the catalogue is refreshed and again after it. Resources
// are a result at one moment, so they have to be gathered anew after such a change.
TEST(StudyLanguages, ModuleLanguagesAreMatchedByTheirFirstPart) {
  // Only the part before the hyphen counts and capitals are ignored. Both hbo and heb lead to he,
  // while a code without a study language, such as mul, comes back as it is.
  const struct {
    const char* module;
    const char* study;
  } cases[] = {{"hbo", "he"}, {"heb-IL", "he"}, {"HE", "he"}, {"grc", "grc"}, {"en-US", "en"},
               {"zh-Hans", "zh"}, {"mul", "mul"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(studyLanguageOfModule(QString::fromLatin1(c.module)), c.study) << c.module;
}

TEST(StudyLanguages, TheStoredChoiceFallsBackToEnglishOrTheFirstLanguage) {
  // No stored value gives English, but a stored one that cannot be used gives the first language,
  // Greek. An empty text counts as stored, so it leads to grc and not to en.
  const struct {
    std::optional<const char*> stored;
    const char* chosen;
  } cases[] = {{std::nullopt, "en"}, {"ko", "grc"}, {"he", "he"}, {"id", "id"}, {"", "grc"}};
  for (const auto& c : cases) {
    auto settings = SettingsStore::inMemory();
    // The key is written only for rows with a value, which keeps a missing key apart from an empty
    // text.
    if (c.stored) settings->setString(QStringLiteral("studyLang"), QString::fromLatin1(*c.stored));
    EXPECT_EQ(chosenStudyLanguage(*settings), c.chosen) << c.stored.value_or("(unset)");
  }
}

TEST(StudyLanguages, TheFirstRuleThatHoldsGivesTheTileItsState) {
  // offers holds a vocabulary offer and an installed Bible together, so its downloadable state
  // shows that the offer wins over the Bible. bibles has nothing installed, only a Bible to
  // download, and that is enough for the bible state.
  StudyLanguageResources none, vocab, offers, bibles;
  vocab.vocabIds << QStringLiteral("vocab-x");
  offers.vocabOffers.push_back(CatalogueEntry{});
  offers.bibleIds << QStringLiteral("b");
  bibles.bibleOffers.push_back(CatalogueEntry{});
  const struct {
    const char* code;
    const StudyLanguageResources* r;
    StudyTileStatus status;
  } cases[] = {
      {"es", &vocab, StudyTileStatus::course}, {"ms", &none, StudyTileStatus::course},
      {"en", &vocab, StudyTileStatus::vocab},  {"grc", &offers, StudyTileStatus::downloadable},
      {"he", &bibles, StudyTileStatus::bible}, {"ja", &none, StudyTileStatus::coming},
  };
  for (const auto& c : cases) EXPECT_EQ(studyTileStatus(QString::fromLatin1(c.code), *c.r), c.status) << c.code;
  // Without the course screen a course language promises no course.
  EXPECT_EQ(studyTileStatus(QStringLiteral("es"), vocab, false), StudyTileStatus::vocab);
  // The third argument switches the course rule off, and the remaining rules decide as for any
  // other language.
  EXPECT_EQ(studyTileStatus(QStringLiteral("ms"), bibles, false), StudyTileStatus::bible);
  EXPECT_EQ(studyTileStatus(QStringLiteral("id"), none, false), StudyTileStatus::coming);
  EXPECT_EQ(studyTileStatusText(StudyTileStatus::course), QString::fromUtf8("기초 과정·사전"));
}

class BundledStudyLanguages : public test::BundledSuite<BundledStudyLanguages> {
 public:
  static bool install(AppController& c) { return test::installBundled(c, {"hbo-oshb", "grc-sblgnt", "en-kjv"}); }
};

TEST_F(BundledStudyLanguages, InstalledBiblesAndOffersAreGatheredPerLanguage) {
  // Before any catalogue is loaded nothing is offered.
  StudyLanguageResources greek = studyLanguageResources(*controller, QStringLiteral("grc"));
  EXPECT_EQ(greek.bibleIds, QStringList{"grc-sblgnt"});
  EXPECT_TRUE(greek.vocabOffers.empty());
  EXPECT_EQ(studyTileStatus(QStringLiteral("grc"), greek), StudyTileStatus::bible);
  const StudyLanguageResources hebrew = studyLanguageResources(*controller, QStringLiteral("he"));
  EXPECT_EQ(hebrew.bibleIds, QStringList{"hbo-oshb"}) << "a Bible marked hbo counts for Hebrew";
  // The resources keep the code of the module, hbo, although they were asked for under he.
  EXPECT_EQ(hebrew.language, "hbo");

  // The refresh has to finish before the resources are gathered again, since the offers come from
  // the catalogue.
  test::await(controller->moduleManager->refreshCatalogue());
  greek = studyLanguageResources(*controller, QStringLiteral("grc"));
  // Asserted, not just expected, because front on an empty list is undefined.
  ASSERT_EQ(greek.vocabOffers.size(), 1u);
  EXPECT_EQ(greek.vocabOffers.front().id, "vocab-grc-sblgnt");
  EXPECT_TRUE(greek.bibleOffers.empty()) << "an installed Bible is no offer";
  const StudyLanguageResources english = studyLanguageResources(*controller, QStringLiteral("en"));
  EXPECT_EQ(english.bibleIds, QStringList{"en-kjv"});
  ASSERT_EQ(english.bibleOffers.size(), 1u);
  // The installed en-kjv counts as a Bible and not as an offer, which leaves en-web as the only
  // one.
  EXPECT_EQ(english.bibleOffers.front().id, "en-web");
  EXPECT_EQ(studyTileStatus(QStringLiteral("ja"), studyLanguageResources(*controller, QStringLiteral("ja"))),
            StudyTileStatus::coming);
}

}  // namespace
}  // namespace tarvene
