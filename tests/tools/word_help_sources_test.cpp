// The word-help modules' conversions: the CMU dictionary's ARPAbet as IPA and
// CC-CEDICT's numbered pinyin with tone marks.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "module_library/wordhelp_writer.h"
#include "support/test_support.h"

namespace {

using namespace tarvene::library;

TEST(WordHelpSources, ArpabetBecomesIpaWithStressBeforeTheOnset) {
  const struct {
    const char* arpabet;
    const char* ipa;
  } cases[] = {
      {"G R EY1 S", "ɡreɪs"},  // one syllable: no mark
      {"AH0 B AW1 T", "əˈbaʊt"},
      {"AH2 N D ER0 S T AE1 N D IH0 NG", "ˌʌndɚˈstændɪŋ"},
      {"M OW1 Z IH0 Z", "ˈmoʊzɪz"},
      {"JH IY1 Z AH0 S", "ˈdʒizəs"},
      {"S T R EH1 NG K TH", "strɛŋkθ"},
      {"R AY1 T SH AH0 S N AH0 S", "ˈraɪtʃəsnəs"},
  };
  for (const auto& c : cases) EXPECT_EQ(arpabetToIpa(QString::fromLatin1(c.arpabet)), QString::fromUtf8(c.ipa)) << c.arpabet;
}

TEST(WordHelpSources, NumberedPinyinTakesItsToneMarks) {
  const struct {
    const char* numbered;
    const char* marked;
  } cases[] = {
      {"Shang4 di4", "Shàng dì"},    {"ai4", "ài"},       {"lu:4 se4", "lǜ sè"}, {"gou3", "gǒu"},
      {"de5", "de"},                 {"xue2 sheng5", "xué sheng"}, {"liu2", "liú"}, {"gui4", "guì"},
      {"san1 C", "sān C"},           {"Er4", "Èr"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numberedPinyinToMarks(QString::fromUtf8(c.numbered)), QString::fromUtf8(c.marked)) << c.numbered;
}

// What an English word of a text can mean: not the element its letters are
// the symbol of, nor the letter they name; a plural is first its singular.
TEST(WordHelpSources, SymbolsLettersAndPluralsGiveWayToTheWordsMeaning) {
  WordNetSense helium{"n", "a very light colorless element"};
  helium.element = true;
  WordNetSense letter{"n", "the 5th letter of the Hebrew alphabet"};
  letter.letter = true;
  const WordNetSense noun{"n", "a male person"};
  EXPECT_TRUE(isSymbolOrLetterSense("he", helium));
  EXPECT_TRUE(isSymbolOrLetterSense("he", letter));
  EXPECT_FALSE(isSymbolOrLetterSense("helium", helium));   // the element's own name
  EXPECT_FALSE(isSymbolOrLetterSense("alpha", letter));    // a letter's name long enough to be one
  EXPECT_FALSE(isSymbolOrLetterSense("he", noun));

  EXPECT_EQ(baseFormFirst("years", {"years", "year"}), (QStringList{"year", "years"}));
  EXPECT_EQ(baseFormFirst("churches", {"churches", "church"}), (QStringList{"church", "churches"}));
  EXPECT_EQ(baseFormFirst("cities", {"cities", "city"}), (QStringList{"city", "cities"}));
  EXPECT_EQ(baseFormFirst("ran", {"run"}), (QStringList{"run"}));
  EXPECT_EQ(baseFormFirst("glass", {"glass"}), (QStringList{"glass"}));

  QTemporaryDir dir;
  const QString path = dir.filePath("f.tsv");
  tarvene::test::writeFile(path, "# comment\nhe\tpron\tthe male\t그\nthat\tdet\tthe one\t그\nthat\tconj\tso that\t~라는 것\n"
                                 "so\tadv\tin this way\t그렇게\n");
  const auto words = readFunctionWords(path);
  ASSERT_EQ(words.size(), 3u);
  ASSERT_EQ(words.at("that").senses.size(), 2u);
  EXPECT_EQ(words.at("that").senses[1].pos, "conj");
  EXPECT_EQ(words.at("that").ko, (QStringList{"그", "~라는 것"}));
  EXPECT_EQ(words.at("so").senses[0].pos, "r");
  for (const char* bad : {"He\tpron\tx\ty\n", "he\tnoun\tx\ty\n", "he\tpron\tx\n"}) {
    tarvene::test::writeFile(path, bad);
    EXPECT_THROW(readFunctionWords(path), std::runtime_error) << bad;
  }
}

}  // namespace
