// Morphology codes as Korean descriptions and their word-by-word translation,
// on the scheme's own cases and on every code of the bundled Hebrew and Greek
// texts: none may come back as it went in, none may keep a letter of the code,
// and every word of every description must have its English and Chinese.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QScopeGuard>
#include <set>

#include "core/l10n/localize.h"
#include "original/morphology.h"
#include "original/original_modules.h"
#include "reader/data/bible_version.h"
#include "reader/data/reader_modules.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

bool hasHangul(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

bool hasLatinLetter(const QString& s) {
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  return s.contains(latin);
}

TEST(Morphology, DecodesTheSchemesCases) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"HVqp3ms", "동사 칼 완료 3인칭 남성 단수"},
      {"HC/Vqw3ms", "접속사 + 동사 칼 연속 미완료 3인칭 남성 단수"},
      {"AVqp3ms", "아람어 동사 페알 완료 3인칭 남성 단수"},
      {"HNcmsa", "명사 남성 단수 절대형"},
      {"HNpm", "고유 명사"},
      {"HRd/Ncmsa", "전치사 + 관사 + 명사 남성 단수 절대형"},
      {"HNcmsc/Sp3ms", "명사 남성 단수 연계형 + 대명 접미사 3인칭 남성 단수"},
      {"HVqrmsa", "동사 칼 능동 분사 남성 단수 절대형"},
      {"HV", "동사"},
      {"HAcbpc", "기수 남녀 복수 연계형"},
      {"HX", "X"},
      {"", ""},
      {"HR/Ncfsa", "전치사 + 명사 여성 단수 절대형"},
      {"HTd/Ncmpa", "관사 + 명사 남성 복수 절대형"},
      {"HTo", "목적격 표지"},
      {"HSd", "방향 접미사(헤)"},
      {"HPp3ms", "인칭 대명사 3인칭 남성 단수"},
      {"HVhc", "동사 히필 부정사 연계형"},
      {"AVhp3ms", "아람어 동사 하펠 완료 3인칭 남성 단수"},
      {"Ncmsa", "명사 남성 단수 절대형"},  // no language letter: decoded whole
      {"V- 3PAI-S--", "동사 3인칭 현재 능동 직설법 단수"},
      {"N- ----NSF-", "명사 주격 단수 여성"},
      {"A- ----NPMC", "형용사 주격 복수 남성 비교급"},
      {"RA ----GSM-", "관사 속격 단수 남성"},
      {"V- -AAPNSM-", "동사 부정과거 능동 분사 주격 단수 남성"},
      {"ZZ ----NSF-", "ZZ 주격 단수 여성"},  // a part of speech outside the table shows as itself
      {"V- 3P", "동사 3인칭 현재"},          // a short parse code has fewer positions
      // More blanks than one: the first two parts still say what they can.
      {"V-  3PAI-S--", "동사 3인칭 현재 능동 직설법 단수"},
      {"N- ----NSF- extra", "명사 주격 단수 여성"},
      {"V- ", "동사"},
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(decodeMorphology(QString::fromUtf8(code)), QString::fromUtf8(expected)) << code;
}

TEST(Morphology, TranslatesWordByWordAndKeepsThePlus) {
  const UiLang before = uiLang();
  const auto restore = qScopeGuard([before] { setUiLang(before); });
  setUiLang(UiLang::en);
  EXPECT_EQ(morphologyLabel(QStringLiteral("HVqp3ms")),
            QStringLiteral("verb Qal perfect third person masculine singular"));
  EXPECT_EQ(morphologyLabel(QStringLiteral("HRd/Ncmsa")),
            QStringLiteral("preposition + article + noun masculine singular absolute"));
  // "완료" is "Done" as an interface text; in a description it is the perfect.
  EXPECT_EQ(localize("완료"), QStringLiteral("Done"));
  setUiLang(UiLang::zh);
  EXPECT_EQ(morphologyLabel(QStringLiteral("V- 3PAI-S--")), QStringLiteral("动词 第三人称 现在时 主动 直陈语气 单数"));
  setUiLang(UiLang::ko);
  EXPECT_EQ(morphologyLabel(QStringLiteral("HVqp3ms")), QStringLiteral("동사 칼 완료 3인칭 남성 단수"));
}

TEST(Morphology, EveryTableWordHasItsTranslations) {
  using namespace morphology;
  std::set<QString> words;
  for (const MorphologyTable* table :
       {&personNames(), &hebrewNumberNames(), &hebrewGenderNames(), &hebrewStateNames(), &hebrewVerbForms(),
        &hebrewStems(), &aramaicStems(), &greekPartsOfSpeech(), &greekTenses(), &greekVoices(), &greekMoods(),
        &greekCases(), &greekNumbers(), &greekGenders(), &greekDegrees(), &hebrewSearchPartsOfSpeech(),
        &hebrewSearchGenders()})
    for (const auto& [code, label] : *table)
      for (const QString& word : label.split(QLatin1Char(' '))) words.insert(word);
  // The labels the decoder chooses itself.
  for (const char* code : {"HAc", "HAo", "HAg", "HA",  "HNg", "HNp", "HPd", "HPf", "HPi", "HPr", "HP", "HRd", "HSh",
                           "HSn", "HSd", "HSp", "HTa", "HTe", "HTi", "HTj", "HTm", "HTn", "HTr", "HT", "AC"})
    for (const QString& word : decodeMorphology(QString::fromLatin1(code)).split(QLatin1Char(' ')))
      if (word != QLatin1String("+")) words.insert(word);
  const UiLang before = uiLang();
  const auto restore = qScopeGuard([before] { setUiLang(before); });
  for (UiLang lang : {UiLang::en, UiLang::zh}) {
    setUiLang(lang);
    for (const QString& word : words) EXPECT_FALSE(hasHangul(morphologyWord(word))) << word.toStdString();
  }
}

TEST(Morphology, StrongLanguageIsCaseSensitive) {
  EXPECT_EQ(strongLanguage(QStringLiteral("H430")), QStringLiteral("hbo"));
  EXPECT_EQ(strongLanguage(QStringLiteral("G25")), QStringLiteral("grc"));
  EXPECT_EQ(strongLanguage(QStringLiteral("h430")), QStringLiteral("grc"));
}

// Every distinct code of both bundled Bibles, installed from the built library.
class BundledMorphology : public test::BundledSuite<BundledMorphology> {
 public:
  static bool install(AppController& c) { return test::installBundled(c, {"hbo-oshb", "grc-sblgnt"}); }

 protected:
  std::shared_ptr<BibleVersion> open(const char* id) {
    const auto record = installedModule(*controller, QString::fromLatin1(id));
    if (!record) return nullptr;
    return openBibleModule(installedModuleFile(*controller, *record));
  }
  static std::vector<QString> distinctCodes(BibleVersion& bible) {
    std::vector<QString> codes;
    auto st = bible.database.prepare("SELECT DISTINCT morph FROM words WHERE morph IS NOT NULL AND morph <> ''");
    while (st.step()) codes.push_back(st.text(0));
    return codes;
  }
  void expectAllDecode(const std::vector<QString>& codes) {
    const UiLang before = uiLang();
    const auto restore = qScopeGuard([before] { setUiLang(before); });
    for (const QString& code : codes) {
      setUiLang(UiLang::ko);
      const QString korean = morphologyLabel(code);
      EXPECT_FALSE(korean.isEmpty()) << code.toStdString();
      EXPECT_NE(korean, code) << code.toStdString();
      // A letter of the code left in the text is a letter no table knew.
      EXPECT_FALSE(hasLatinLetter(korean)) << code.toStdString() << " → " << korean.toStdString();
      for (UiLang lang : {UiLang::en, UiLang::zh}) {
        setUiLang(lang);
        EXPECT_FALSE(hasHangul(morphologyLabel(code)))
            << code.toStdString() << " → " << morphologyLabel(code).toStdString();
      }
    }
  }
};

TEST_F(BundledMorphology, EveryHebrewAndAramaicCodeDecodes) {
  auto bible = open("hbo-oshb");
  ASSERT_TRUE(bible);
  const auto codes = distinctCodes(*bible);
  EXPECT_EQ(codes.size(), 3454u);
  expectAllDecode(codes);
  auto aramaic = bible->database.prepare("SELECT COUNT(*) FROM words WHERE morph LIKE 'A%'");
  ASSERT_TRUE(aramaic.step());
  EXPECT_EQ(aramaic.integer(0), 4828);
  int aramaicCodes = 0;
  for (const QString& code : codes)
    if (code.startsWith(QLatin1Char('A'))) {
      ++aramaicCodes;
      EXPECT_TRUE(decodeMorphology(code).startsWith(QString::fromUtf8("아람어 "))) << code.toStdString();
    }
  EXPECT_GT(aramaicCodes, 0);

  // Genesis 1:1 as the word sheet lists it.
  const auto words = loadVerseWords(bible->database, bible->hasWords, 1, 1, 1);
  ASSERT_EQ(words.size(), 7u);
  EXPECT_EQ(decodeMorphology(words[0].morph.value_or(QString())), QString::fromUtf8("전치사 + 명사 여성 단수 절대형"));
  EXPECT_EQ(words[2].strong, QStringLiteral("H430"));
  QString surface = words[2].surface;  // without its cantillation mark
  EXPECT_EQ(surface.remove(QRegularExpression(QStringLiteral("[\\x{0591}-\\x{05AF}]"))), QString::fromUtf8("אֱלֹהִים"));
  EXPECT_EQ(decodeMorphology(words[2].morph.value_or(QString())), QString::fromUtf8("명사 남성 복수 절대형"));
}

TEST_F(BundledMorphology, EveryGreekCodeDecodes) {
  auto bible = open("grc-sblgnt");
  ASSERT_TRUE(bible);
  const auto codes = distinctCodes(*bible);
  EXPECT_GT(codes.size(), 500u);
  expectAllDecode(codes);
  for (const QString& code : codes) EXPECT_EQ(code.count(QLatin1Char(' ')), 1) << code.toStdString();
}

}  // namespace
}  // namespace tarvene
