// The word-help modules' conversions: the CMU dictionary's ARPAbet as IPA and
// CC-CEDICT's numbered pinyin with tone marks.
#include <gtest/gtest.h>

#include "module_library/wordhelp_writer.h"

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

}  // namespace
