#include <gtest/gtest.h>

#include <QtConcurrent>

#include "core/l10n/l10n_tables.h"
#include "core/l10n/localize.h"

namespace tarvene {
namespace {

class LocalizeTest : public ::testing::Test {
 protected:
  void TearDown() override { setUiLang(UiLang::ko); }
};

struct Row {
  const char* korean;
  QStringList args;
  const char* ko;
  const char* en;
  const char* zh;
};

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
  addTranslationForTesting(QStringLiteral("영어만 있는 글"), QStringLiteral("English only"), QString());
  setUiLang(UiLang::zh);
  EXPECT_EQ(localize("영어만 있는 글"), QStringLiteral("English only"));
  EXPECT_EQ(localize("어디에도 없는 글"), QStringLiteral("어디에도 없는 글"));
}

TEST_F(LocalizeTest, PlaceholdersAreFilledInOnePass) {
  setUiLang(UiLang::ko);
  // A placeholder without its argument stays.
  EXPECT_EQ(localize("{0}장 중 {1}장", {QStringLiteral("5")}), QStringLiteral("5장 중 {1}장"));
  // An argument that holds a later placeholder is inserted as it stands.
  EXPECT_EQ(localize("{0}장 중 {1}장", {QStringLiteral("{1}"), QStringLiteral("9")}), QStringLiteral("{1}장 중 9장"));
  EXPECT_EQ(fillPlaceholders(QStringLiteral("{0}{0} {x} {} {12"), {QStringLiteral("a")}),
            QStringLiteral("aa {x} {} {12"));
  EXPECT_EQ(fillPlaceholders(QStringLiteral("{10}"), QStringList(11, QStringLiteral("z"))), QStringLiteral("z"));
}

TEST_F(LocalizeTest, ContextKeys) {
  setUiLang(UiLang::en);
  EXPECT_EQ(localize("수"), QStringLiteral("Wed"));
  EXPECT_EQ(localizeIn("grammar", "수"), QStringLiteral("Number"));
  EXPECT_EQ(localizeIn("grammar", "태"), QStringLiteral("Voice"));
  EXPECT_EQ(localize("태"), QStringLiteral("태"));
  EXPECT_EQ(localizeIn("grammar", "칼"), QStringLiteral("Qal"));  // no context entry: the plain one
  setUiLang(UiLang::zh);
  EXPECT_EQ(localizeIn("grammar", "수"), QStringLiteral("数"));
  EXPECT_EQ(localizeIn("grammar", "태"), QStringLiteral("语态"));
  setUiLang(UiLang::ko);
  EXPECT_EQ(localizeIn("grammar", "수"), QStringLiteral("수"));
}

TEST_F(LocalizeTest, AppLanguageFromTag) {
  const std::pair<const char*, UiLang> cases[] = {
      {"ZH_hant", UiLang::zh}, {"ko-KR", UiLang::ko},      {"ko", UiLang::ko},    {"ja", UiLang::en},
      {"", UiLang::en},        {"zh-Hant-TW", UiLang::zh}, {"pt_BR", UiLang::en}, {"kor", UiLang::en}};
  for (const auto& [tag, lang] : cases) EXPECT_EQ(appLanguageFromTag(QString::fromUtf8(tag)), lang) << tag;
  EXPECT_EQ(uiLangCode(UiLang::zh), QStringLiteral("zh"));
  EXPECT_EQ(uiLangLabel(UiLang::zh), QStringLiteral("中文 (简体)"));
}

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
  const QString inJob = QtConcurrent::run([] {
                          setThreadUiLang(UiLang::en);
                          return localize("저장했습니다.");
                        }).result();
  EXPECT_EQ(inJob, QStringLiteral("Saved."));
  EXPECT_EQ(localize("저장했습니다."), QStringLiteral("저장했습니다."));
}

}  // namespace
}  // namespace tarvene
