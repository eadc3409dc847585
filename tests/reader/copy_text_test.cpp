/*
 * Checks the text built for copying verses: a header with book, chapter, verse runs and version,
 * then one line per verse found. The fixture supplies book names and a kjv module, but each test
 * opens the version itself, so one can check the header with none open. The last test covers the
 * daily verse, which goes to the real clipboard and returns a notice.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "reader/data/book_list.h"
#include "reader/data/copy_text.h"
#include "reader/data/reader_versions.h"
#include "reader_fixture.h"

namespace tarvene {
namespace {

class CopyTextTest : public test::ReaderTest {
 protected:
  CopyTextTest() {
    registry->addCore(test::standardCore());
    openCoreModule(controller);
    install("kjv", "en", {43}, 3);
  }
};

TEST_F(CopyTextTest, HeaderRunsAndLines) {
  openBibleVersion(controller, "kjv");
  // The input is sorted and deduplicated, so 5, 3, 2, 3 becomes "2-3,5"; verse 5 stays in the
  // header although it gets no line.
  EXPECT_EQ(formatVersesForCopy(controller, 43, 3, {5, 3, 2, 3}), "요 3:2-3,5 (kjv-ko)\n2 kjv 43:3:2\n3 kjv 43:3:3")
      << "verse 5 does not exist";
  EXPECT_EQ(formatVersesForCopy(controller, 43, 1, {1, 3}), "요 1:1,3 (kjv-ko)\n1 kjv 43:1:1\n3 kjv 43:1:3");
  EXPECT_EQ(formatVersesForCopy(controller, 43, 1, {}), "");
  // With no name for book 70, its number stands in.
  EXPECT_EQ(formatVersesForCopy(controller, 70, 1, {1}), "70 1:1 (kjv-ko)\n");
}

TEST_F(CopyTextTest, Runs) {
  const std::pair<std::vector<int>, const char*> cases[] = {
      {{1, 2, 3, 5, 7, 8}, "1-3,5,7-8"}, {{5, 3, 4, 3}, "3-5"}, {{1, 3}, "1,3"}, {{9}, "9"}, {{}, ""}};
  for (const auto& [verses, runs] : cases) EXPECT_EQ(verseRuns(verses), runs);
}

TEST_F(CopyTextTest, WithoutAVersionTheHeaderStands) {
  EXPECT_EQ(formatVersesForCopy(controller, 43, 3, {16}), "요 3:16 ()\n");
}

TEST_F(CopyTextTest, TitleFollowsTheContentLanguage) {
  openBibleVersion(controller, "kjv");
  setUiLang(UiLang::zh);
  reloadBookList(controller);
  EXPECT_TRUE(formatVersesForCopy(controller, 43, 3, {1}).startsWith("John 3:1 (KJV)")) << "no Chinese names: English";

  // Once a zh name exists its short form is used, while the version title still falls back by
  // itself.
  auto core = test::standardCore();
  core.names.push_back({43, "zh", "约翰福音", "约", std::nullopt});
  registry->addCore(core);
  openCoreModule(controller);
  EXPECT_TRUE(formatVersesForCopy(controller, 43, 3, {1}).startsWith("约 3:1 (KJV)")) << "no zh title: English";
}

TEST_F(CopyTextTest, DailyVerseGoesToTheClipboard) {
  const QString notice = copyDailyVerse("For God so loved", "요한복음 3:16");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "For God so loved (요한복음 3:16)");
  EXPECT_EQ(notice, "요한복음 3:16 복사했습니다");
}

}  // namespace
}  // namespace tarvene
