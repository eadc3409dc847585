// How the chapter vocabularies bring the KJV's words to their dictionary form,
// and the tables of meanings written for them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "module_library/vocab_writer.h"

namespace {

using namespace tarvene::library;

// Three results must stay distinct: a dictionary form, an unknown word returned as it came, and an
// empty string for function words such as "the" and "shalt".
TEST(KjvWordForms, ArchaicEndingsIrregularFormsAndFunctionWords) {
  // The rules pick among candidate forms by how often each stands in the text.
  const std::map<QString, int> counts = {
      {"love", 300}, {"believe", 140}, {"sit", 110},  {"city", 800}, {"carry", 90}, {"walk", 200},
      {"come", 1900}, {"hate", 80},    {"hat", 1},    {"dwell", 330}, {"go", 1500}, {"stop", 3},
      {"cry", 180},  {"lie", 150},     {"offering", 700}, {"sin", 440}, {"gate", 270}, {"gat", 20},
  };
  // The counts settle forms with two possible stems: "hateth" could come from "hate" (80) or "hat"
  // (1), and "gates" from "gate" (270) or "gat" (20), so the commoner wins. Changing a count can
  // change the expected lemma.
  const EnglishLemmatizer lemmas(EnglishLemmatizer::readForms(englishWordFormsTable()), counts);
  const std::pair<const char*, const char*> cases[] = {
      {"loveth", "love"},     {"believest", "believe"}, {"sitteth", "sit"},    {"cities", "city"},
      {"carrieth", "carry"},  {"walked", "walk"},       {"coming", "come"},    {"hateth", "hate"},
      {"dwelleth", "dwell"},  {"goeth", "go"},          {"stopped", "stop"},   {"cried", "cry"},
      {"lieth", "lie"},       {"offerings", "offering"}, {"sinned", "sin"},    {"gates", "gate"},
      {"hath", "have"},       {"saith", "say"},         {"spake", "speak"},    {"brethren", "brother"},
      {"went", "go"},         {"begat", "beget"},       {"shewed", "show"},    {"evening", "evening"},
      {"riches", "riches"},   {"forest", "forest"},     {"lovedst", "love"},   {"unknownword", "unknownword"},
      {"the", ""},            {"thou", ""},             {"unto", ""},          {"shalt", ""},
  };
  for (const auto& [form, lemma] : cases) EXPECT_EQ(lemmas.lemma(form), lemma) << form;
}

TEST(KjvWordForms, WordsOfTheVerseWithTheirPlaces) {
  // The curly and the straight apostrophe and the hyphen all stay inside a word, which gives six
  // tokens.
  const auto tokens = englishTokens(QStringLiteral("The LORD’s house, at Beer-sheba: don't"));
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[1].text, QStringLiteral("LORD’s"));
  EXPECT_EQ(tokens[1].start, 4);
  // The end is exclusive: "LORD’s" starts at 4 and has six characters.
  EXPECT_EQ(tokens[1].end, 10);
  EXPECT_EQ(tokens[4].text, "Beer-sheba");
  EXPECT_EQ(tokens[5].text, "don't");
}

TEST(VocabMeanings, TablesHaveOneMeaningAWordAndRefuseMalformedLines) {
  const auto en = readVocabMeanings(englishMeaningsTable());
  // The sizes are exact, so adding or removing a row in either table means changing the number
  // here too.
  EXPECT_EQ(en.size(), 600u);
  EXPECT_EQ(en.at("believe"), "믿다");
  const auto grc = readVocabMeanings(greekMeaningsTable());
  EXPECT_EQ(grc.size(), 463u);
  EXPECT_EQ(grc.at(QStringLiteral("λόγος")), "말씀, 말");
  for (const auto& table : {en, grc})
    for (const auto& [word, ko] : table) EXPECT_FALSE(ko.trimmed().isEmpty()) << word.toStdString();

  QTemporaryDir dir;
  const QString path = dir.path() + "/t.tsv";
  // In turn: no tab, an empty meaning, a third column, a word given twice, and a space before the
  // word.
  for (const char* bad : {"word\n", "word\t\n", "word\tone\tmore\n", "word\tone\nword\ttwo\n", " word\tone\n"}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("# a comment\n") + bad);
    // Closing flushes the text to disk before the reader opens the same path.
    f.close();
    EXPECT_THROW(readVocabMeanings(path), std::runtime_error) << bad;
  }
}

}  // namespace
