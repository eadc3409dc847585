/*
 * Checks what the localisation functions return in Korean, English and Chinese. A Korean source
 * text serves as the key; the entry for the current language is looked up, its placeholders and
 * plural forms are filled from string arguments, and Korean results then get the particle that
 * fits the filled-in word. The language is shared state set with setUiLang, so the tests set it
 * before the calls they check and the fixture puts Korean back afterwards. Apart from one entry
 * that a test adds itself, the expected translations come from the program's own tables, so
 * rewording an entry there can mean changing a row here.
 */
#include <gtest/gtest.h>

#include <QtConcurrent>

#include "core/l10n/l10n_tables.h"
#include "core/l10n/localize.h"

namespace tarvene {
namespace {

class LocalizeTest : public ::testing::Test {
 protected:
  // The language outlives a test, so without this a test that ends in Chinese would pass it on to
  // the next one.
  void TearDown() override { setUiLang(UiLang::ko); }
};

// One source text with its arguments and the finished result in each language, after filling.
struct Row {
  const char* korean;
  QStringList args;
  const char* ko;
  const char* en;
  const char* zh;
};

// Arguments go in untranslated, so the weekday 수 stays Korean in "수, 1/7/2026". A translation may
// use them in another order: 50 and 3 in "{0}장 중 {1}장" give "3 of 50 chapters". The last row has
// no entry and comes back unchanged in every language.
TEST_F(LocalizeTest, ExamplesInAllThreeLanguages) {
  const Row rows[] = {
      {"현재 페이지 복사", {}, "현재 페이지 복사", "Copy current page", "复制当前页"},
      {"저장했습니다.", {}, "저장했습니다.", "Saved.", "已保存。"},
      {"기도문 {0}개", {QStringLiteral("3")}, "기도문 3개", "3 prayers", "3 篇祷告文"},
      {"변경한 기도문을 저장할까요?",
       {},
       "변경한 기도문을 저장할까요?",
       "Save changes to this prayer?",
       "是否保存祷告文的更改？"},
      {"제목과 한 언어 이상의 기도문을 입력해 주세요.",
       {},
       "제목과 한 언어 이상의 기도문을 입력해 주세요.",
       "Enter a title and a prayer in at least one language.",
       "请输入标题和至少一种语言的祷告文。"},
      {" · 저장함 {0}", {QStringLiteral("10:20")}, " · 저장함 10:20", " · Saved 10:20", " · 已保存 10:20"},
      {"{0}님", {QStringLiteral("Ruth")}, "Ruth님", "Ruth", "Ruth"},
      {"{0}년 {1}월 {2}일 {3}요일",
       {QStringLiteral("2026"), QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("수")},
       "2026년 1월 7일 수요일",
       "수, 1/7/2026",
       "2026年1月7日 星期수"},
      {"{0}장 중 {1}장", {QStringLiteral("50"), QStringLiteral("3")}, "50장 중 3장", "3 of 50 chapters", "3 / 50 章"},
      {"{0}문제 중 {1}개 맞힘",
       {QStringLiteral("10"), QStringLiteral("7")},
       "10문제 중 7개 맞힘",
       "7 of 10 correct",
       "10题中答对7题"},
      {"수", {}, "수", "Wed", "三"},
      {"칼", {}, "칼", "Qal", "Qal"},
      {"표에 없는 글", {}, "표에 없는 글", "표에 없는 글", "표에 없는 글"},
  };
  // Each row repeats the same call under all three languages, which also shows that a result is
  // not kept from the language before.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.korean);
    setUiLang(UiLang::ko);
    EXPECT_EQ(localize(row.korean, row.args), QString::fromUtf8(row.ko));
    setUiLang(UiLang::en);
    EXPECT_EQ(localize(row.korean, row.args), QString::fromUtf8(row.en));
    setUiLang(UiLang::zh);
    EXPECT_EQ(localize(row.korean, row.args), QString::fromUtf8(row.zh));
  }
}

TEST_F(LocalizeTest, ChineseFallsBackToEnglishThenKorean) {
  // The empty Chinese text stands for a missing translation. The entry is not removed afterwards,
  // so its Korean text must not be one that another test expects to be absent.
  addTranslationForTesting(QStringLiteral("영어만 있는 글"), QStringLiteral("English only"), QString());
  setUiLang(UiLang::zh);
  EXPECT_EQ(localize("영어만 있는 글"), QStringLiteral("English only"));
  // With no entry at all, neither Chinese nor English is found and the key itself is shown.
  EXPECT_EQ(localize("어디에도 없는 글"), QStringLiteral("어디에도 없는 글"));
}

TEST_F(LocalizeTest, PlaceholdersAreFilledInOnePass) {
  setUiLang(UiLang::ko);
  // A placeholder without its argument stays.
  EXPECT_EQ(localize("{0}장 중 {1}장", {QStringLiteral("5")}), QStringLiteral("5장 중 {1}장"));
  // An argument that holds a later placeholder is inserted as it stands.
  EXPECT_EQ(localize("{0}장 중 {1}장", {QStringLiteral("{1}"), QStringLiteral("9")}), QStringLiteral("{1}장 중 9장"));
  // A placeholder may repeat. Braces without a number, or without a closing brace, are ordinary
  // text.
  EXPECT_EQ(fillPlaceholders(QStringLiteral("{0}{0} {x} {} {12"), {QStringLiteral("a")}),
            QStringLiteral("aa {x} {} {12"));
  // Eleven arguments make index 10 the last valid one, so {10} must be read as a two-digit number
  // and not as {1} with a 0 behind it.
  EXPECT_EQ(fillPlaceholders(QStringLiteral("{10}"), QStringList(11, QStringLiteral("z"))), QStringLiteral("z"));
}

// The same Korean word can need two translations: 수 is Wed on its own and Number under grammar.
// localizeIn tries the entry with the context first and the plain one second.
TEST_F(LocalizeTest, ContextKeys) {
  setUiLang(UiLang::en);
  EXPECT_EQ(localize("수"), QStringLiteral("Wed"));
  EXPECT_EQ(localizeIn("grammar", "수"), QStringLiteral("Number"));
  EXPECT_EQ(localizeIn("grammar", "태"), QStringLiteral("Voice"));
  // 태 has an entry only under grammar. A plain lookup does not search the contexts, so the Korean
  // text comes back.
  EXPECT_EQ(localize("태"), QStringLiteral("태"));
  EXPECT_EQ(localizeIn("grammar", "칼"), QStringLiteral("Qal"));  // no context entry: the plain one
  setUiLang(UiLang::zh);
  EXPECT_EQ(localizeIn("grammar", "수"), QStringLiteral("数"));
  EXPECT_EQ(localizeIn("grammar", "태"), QStringLiteral("语态"));
  setUiLang(UiLang::ko);
  // Korean shows the text alone; the context never appears in the result.
  EXPECT_EQ(localizeIn("grammar", "수"), QStringLiteral("수"));
}

// Only the part before the first - or _ decides, whatever its case, so zh-Hant-TW and ZH_hant both
// give zh. It is compared whole: kor is not ko. Other tags, and an empty one, give English.
TEST_F(LocalizeTest, AppLanguageFromTag) {
  const std::pair<const char*, UiLang> cases[] = {
      {"ZH_hant", UiLang::zh}, {"ko-KR", UiLang::ko},      {"ko", UiLang::ko},    {"ja", UiLang::en},
      {"", UiLang::en},        {"zh-Hant-TW", UiLang::zh}, {"pt_BR", UiLang::en}, {"kor", UiLang::en}};
  for (const auto& [tag, lang] : cases) EXPECT_EQ(appLanguageFromTag(QString::fromUtf8(tag)), lang) << tag;
  EXPECT_EQ(uiLangCode(UiLang::zh), QStringLiteral("zh"));
  EXPECT_EQ(uiLangLabel(UiLang::zh), QStringLiteral("中文 (简体)"));
}

// The error must hold the source text and its arguments, not a finished string, because text()
// looks the translation up at each call. what() still gives the filled Korean text here while the
// interface is in English.
TEST_F(LocalizeTest, LocalizedErrorFollowsTheLanguageAtDisplayTime) {
  setUiLang(UiLang::ko);
  const LocalizedError error("기도문 {0}개", {QStringLiteral("2")});
  EXPECT_EQ(error.text(), QStringLiteral("기도문 2개"));
  setUiLang(UiLang::en);
  EXPECT_EQ(error.text(), QStringLiteral("2 prayers"));
  EXPECT_STREQ(error.what(), "기도문 2개");
}

TEST_F(LocalizeTest, BackgroundThreadsUseTheirOwnLanguage) {
  setUiLang(UiLang::ko);
  // result() waits for the job, so the language set on the pool thread is in force before the
  // calling thread is checked below.
  const QString inJob = QtConcurrent::run([] {
                          setThreadUiLang(UiLang::en);
                          return localize("저장했습니다.");
                        }).result();
  EXPECT_EQ(inJob, QStringLiteral("Saved."));
  // setThreadUiLang must not touch other threads: this one still answers in Korean.
  EXPECT_EQ(localize("저장했습니다."), QStringLiteral("저장했습니다."));
}

// Korean particles follow the last sound of the word before them.
TEST_F(LocalizeTest, KoreanParticlesFollowTheLastSound) {
  // A final consonant gives 을, 이, 은 and 과; none gives 를, 가, 는 and 와. The last column has its own
  // rule: 로 follows both a word without a final and one ending in ㄹ, 으로 any other final. Latin
  // letters and digits go by the Korean name of the last one, so Psalm ends in 엠. Where no reading
  // is known, both forms are written out.
  const struct {
    const char* word;
    const char* object;
    const char* subject;
    const char* topic;
    const char* with;
    const char* toward;
  } cases[] = {
      {"요한복음", "을", "이", "은", "과", "으로"},   // final ㅁ
      {"노트", "를", "가", "는", "와", "로"},         // no final
      {"서울", "을", "이", "은", "과", "로"},         // final ㄹ takes 로
      {"KJV", "를", "가", "는", "와", "로"},          // 브이
      {"HTML", "을", "이", "은", "과", "로"},         // 엘
      {"Psalm", "을", "이", "은", "과", "으로"},      // 엠
      {"1.3.0", "을", "이", "은", "과", "으로"},      // 영
      {"1.3.1", "을", "이", "은", "과", "로"},        // 일
      {"1.3.2", "를", "가", "는", "와", "로"},        // 이
      {"\"창세기\"", "를", "가", "는", "와", "로"},  // closing marks are passed over
      {"圣经", "을(를)", "이(가)", "은(는)", "와(과)", "(으)로"},  // no known reading
      {"", "을(를)", "이(가)", "은(는)", "와(과)", "(으)로"},
  };
  for (const auto& c : cases) {
    const QString word = QString::fromUtf8(c.word);
    SCOPED_TRACE(c.word);
    EXPECT_EQ(koreanParticle(word, KoParticle::object), QString::fromUtf8(c.object));
    EXPECT_EQ(koreanParticle(word, KoParticle::subject), QString::fromUtf8(c.subject));
    EXPECT_EQ(koreanParticle(word, KoParticle::topic), QString::fromUtf8(c.topic));
    EXPECT_EQ(koreanParticle(word, KoParticle::with), QString::fromUtf8(c.with));
    EXPECT_EQ(koreanParticle(word, KoParticle::toward), QString::fromUtf8(c.toward));
  }
}

// A Korean text shows one particle where its source writes both; the
// translations are left as they are.
TEST_F(LocalizeTest, KoreanTextsChooseTheParticleForTheFilledInWord) {
  // The particle can only be chosen after filling, since it depends on the argument: the same text
  // gives "1.3.0으로" but "1.3.1로".
  const struct {
    const char* korean;
    const char* arg;
    const char* ko;
  } cases[] = {
      {"✓ {0}을(를) 받았습니다", "KJV", "✓ KJV를 받았습니다"},
      {"✓ {0}을(를) 받았습니다", "요한복음", "✓ 요한복음을 받았습니다"},
      {"{0}을(를) 타르벤에서 지웁니다. 처음에 가져온 원래 파일은 그대로 남습니다.", "노트",
       "노트를 타르벤에서 지웁니다. 처음에 가져온 원래 파일은 그대로 남습니다."},
      {"이 버전은 더 이상 쓸 수 없습니다. 새 버전 {0}(으)로 업데이트해 주세요.", "1.3.0",
       "이 버전은 더 이상 쓸 수 없습니다. 새 버전 1.3.0으로 업데이트해 주세요."},
      {"이 버전은 더 이상 쓸 수 없습니다. 새 버전 {0}(으)로 업데이트해 주세요.", "1.3.1",
       "이 버전은 더 이상 쓸 수 없습니다. 새 버전 1.3.1로 업데이트해 주세요."},
      {"필수 모듈 {0}이(가) manifest에 없습니다", "kjv", "필수 모듈 kjv가 manifest에 없습니다"},
      {"{0}와(과) {1}", "성경", "성경과 {1}"},
      // Nothing right before it: left alone.
      {"(으)로 {0}", "x", "(으)로 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.korean);
    setUiLang(UiLang::ko);
    // One argument is passed for every row, so {1} in "{0}와(과) {1}" stays as it is while the
    // particle after 성경 is still chosen.
    EXPECT_EQ(localize(c.korean, {QString::fromUtf8(c.arg)}), QString::fromUtf8(c.ko));
  }
  // The English entry has no particle to choose, so the word goes in with nothing added.
  setUiLang(UiLang::en);
  EXPECT_EQ(localize("✓ {0}을(를) 받았습니다", {QStringLiteral("KJV")}), QStringLiteral("✓ Downloaded KJV"));
}

// English picks the singular for exactly one.
TEST_F(LocalizeTest, EnglishCountsTakeTheirPluralForm) {
  // The count is a string and the singular needs exactly "1". A count that only begins with 1,
  // such as "11" or "1,000", takes the plural, and so does "0".
  const struct {
    const char* korean;
    const char* count;
    const char* en;
  } cases[] = {
      {"자료 {0}개를 가져왔습니다", "1", "Imported 1 item"},
      {"자료 {0}개를 가져왔습니다", "2", "Imported 2 items"},
      {"자료 {0}개를 가져왔습니다", "0", "Imported 0 items"},
      {"자료 {0}개를 받았습니다", "1", "Downloaded 1 item"},
      {"자료 {0}개를 받았습니다", "1,000", "Downloaded 1,000 items"},
      {"✓ {0}개 자료를 업데이트했습니다", "1", "✓ Updated 1 item"},
      {"건너뛴 파일 {0}개", "1", "1 file skipped"},
      {"노트 {0}개", "1", "1 note"},
      {"기도문 {0}개", "1", "1 prayer"},
      {"{0}절 고름", "1", "1 verse selected"},
      {"{0}절 고름", "11", "11 verses selected"},
      {"설교안 {0}개", "1", "1 sermon"},
      {"설교안 {0}개", "3", "3 sermons"},
      {"출력 {0}개", "1", "1 row printed"},
      {"출력 {0}개", "12", "12 rows printed"},
      {"{0}번 반복", "1", "1 time"},
      {"앞 {0}개 결과만 표시합니다.", "1", "Only the first 1 result is shown."},
      {"(받을 역본 {0}개)", "1", "(1 version to download)"},
      {"읽을 수 없는 항목 {0}개는 가져오지 않았습니다.", "1", "1 item that could not be read was not imported."},
  };
  setUiLang(UiLang::en);
  for (const auto& c : cases)
    EXPECT_EQ(localize(c.korean, {QString::fromUtf8(c.count)}), QString::fromUtf8(c.en)) << c.korean << " " << c.count;
  // Each count takes the form for its own number.
  EXPECT_EQ(localize("{0}권 {1}절", {QStringLiteral("1"), QStringLiteral("2")}), QStringLiteral("1 book, 2 verses"));
  EXPECT_EQ(localize("{0}장 중 {1}장", {QStringLiteral("1"), QStringLiteral("1")}), QStringLiteral("1 of 1 chapter"));
  // The form needs its argument and both words; otherwise the text stays.
  EXPECT_EQ(fillPlaceholders(QStringLiteral("{1|a|b}"), {QStringLiteral("1")}), QStringLiteral("{1|a|b}"));
  // One word is not enough to choose from, so the whole form stays visible.
  EXPECT_EQ(fillPlaceholders(QStringLiteral("{0|a}"), {QStringLiteral("1")}), QStringLiteral("{0|a}"));
  // Without its closing brace it is ordinary text, like {12 in the plain placeholders.
  EXPECT_EQ(fillPlaceholders(QStringLiteral("{0|a|b"), {QStringLiteral("1")}), QStringLiteral("{0|a|b"));
  // Text that is not a number takes the second word. The form yields only the word, so an entry
  // that shows the count needs a plain {0} as well.
  EXPECT_EQ(fillPlaceholders(QStringLiteral("{0|a|b}"), {QStringLiteral("x")}), QStringLiteral("b"));
  // Chinese has no plural and shows the count as it is.
  setUiLang(UiLang::zh);
  EXPECT_EQ(localize("자료 {0}개를 가져왔습니다", {QStringLiteral("1")}), QString::fromUtf8("已导入 1 项资料"));
}

}  // namespace
}  // namespace tarvene
