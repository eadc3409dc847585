// The summary and article-library modules: their files read on small
// fixtures (a two-level category tree with a root of its own, "50%" in a
// body, a link line), the article body's line mark-up, and the modules the
// bundled library makes from Matthew Henry's commentary.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "modules/module_install.h"
#include "study/article_library.h"
#include "study/study_fixtures.h"
#include "study/summary_module.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

QList<int> ids(const std::vector<Article>& articles) {
  QList<int> out;
  for (const Article& a : articles) out << a.id;
  return out;
}

TEST(SummaryModuleFile, LanguageDefaultsToKoreanAndTitlesMayBeMissing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("s.sqlite");
  test::writeSummaryFixture(path, "summary-x", nullptr, nullptr);
  auto module = SummaryModule::open(path);
  EXPECT_EQ(module->id(), "summary-x");
  EXPECT_EQ(module->language(), "ko");
  EXPECT_TRUE(module->titles().empty());
  // In chapter order, whatever order the rows were written in.
  const auto genesis = summariesForBook(*module, 1);
  ASSERT_EQ(genesis.size(), 2u);
  EXPECT_EQ(genesis[0], (ChapterSummary{1, "Creation", "Heaven and earth. (1-31)"}));
  EXPECT_EQ(genesis[1].chapter, 2);
  EXPECT_TRUE(summariesForBook(*module, 2).empty());
  EXPECT_EQ(summaryForChapter(*module, 1, 2)->title, "Rest");
  EXPECT_FALSE(summaryForChapter(*module, 1, 3));

  test::writeSummaryFixture(dir.filePath("t.sqlite"), "summary-y", "{\"en\":\"Outlines\"}", "en");
  module = SummaryModule::open(dir.filePath("t.sqlite"));
  EXPECT_EQ(module->language(), "en");
  EXPECT_EQ(module->titles().at("en"), "Outlines");
  // Without an id, or with a title that is no JSON object, it does not open.
  test::writeSummaryFixture(dir.filePath("u.sqlite"), nullptr, nullptr, nullptr);
  EXPECT_THROW(SummaryModule::open(dir.filePath("u.sqlite")), LocalizedError);
  test::writeSummaryFixture(dir.filePath("v.sqlite"), "summary-v", "[1]", nullptr);
  EXPECT_THROW(SummaryModule::open(dir.filePath("v.sqlite")), LocalizedError);
}

// Two summary modules: only the first installed is used; once it is removed
// the next call opens the other and lets the old handle go.
TEST(SummaryModuleChoice, TheFirstInstalledIsHeldUntilItGoes) {
  QTemporaryDir dir;
  AppController controller;
  test::attachFixtureRegistry(controller, dir.path());
  test::installSummaryFixture(controller, "summary-a");
  test::installSummaryFixture(controller, "summary-b");
  const auto first = openSummaryModule(controller);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id(), "summary-a");
  EXPECT_EQ(openSummaryModule(controller), first);  // held, not reopened
  controller.moduleManager->removeInstalledModule(QStringLiteral("summary-a"));
  const auto second = openSummaryModule(controller);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id(), "summary-b");
  EXPECT_FALSE(first->isOpen());
  controller.moduleManager->removeInstalledModule(QStringLiteral("summary-b"));
  EXPECT_FALSE(openSummaryModule(controller));
  EXPECT_FALSE(second->isOpen());
}

class ArticleLibraryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeLibraryFixture(dir.filePath("lib.sqlite"), "library-test");
    library = ArticleLibrary::open(dir.filePath("lib.sqlite"));
  }
  QTemporaryDir dir;
  std::unique_ptr<ArticleLibrary> library;
};

TEST_F(ArticleLibraryFile, OpensWithTitlesAndCreditAndRefusesBrokenInfo) {
  EXPECT_EQ(library->id(), "library-test");
  EXPECT_EQ(library->titleIn("en"), "Test library");
  EXPECT_EQ(library->titleIn("zh"), QStringLiteral("시험 서고"));  // the Korean title stands in
  EXPECT_EQ(library->attribution(), QStringLiteral("Written for the tests"));
  for (const char* info : {"INSERT INTO module_info VALUES ('id', 'x')",
                           "INSERT INTO module_info VALUES ('title', '{}')",
                           "INSERT INTO module_info VALUES ('id', 'x'), ('title', 'not json')"}) {
    SCOPED_TRACE(info);
    const QString path = dir.filePath("broken.sqlite");
    QFile::remove(path);
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT NOT NULL, value TEXT NOT NULL)");
    db.exec(info);
    db.close();
    EXPECT_THROW(ArticleLibrary::open(path), LocalizedError);
  }
}

TEST_F(ArticleLibraryFile, CategoriesCountOnlyTheirOwnArticles) {
  const auto categories = libraryCategories(*library);
  ASSERT_EQ(categories.size(), 5u);
  EXPECT_EQ(categories[0], (ArticleCategory{1, std::nullopt, "Doctrine", 1}));  // its children's articles not counted
  EXPECT_EQ(categories[1], (ArticleCategory{2, 1, "Grace", 2}));
  EXPECT_EQ(categories[2], (ArticleCategory{3, 1, "Faith", 1}));
  EXPECT_EQ(categories[3], (ArticleCategory{4, std::nullopt, "Notices", 1}));
  EXPECT_EQ(categories[4], (ArticleCategory{5, 2, "Deep", 1}));
}

TEST_F(ArticleLibraryFile, ListsNewestFirstThenHigherIdAndReadsABodyOnlyById) {
  const auto grace = articlesInCategory(*library, 2);
  EXPECT_EQ(ids(grace), (QList<int>{2, 1}));  // the same date: the higher id first
  EXPECT_TRUE(grace[0].body.isEmpty());
  EXPECT_EQ(grace[1].summary, "Grace summary");
  const auto notice = articleById(*library, 5);
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->summary.isEmpty());  // a null summary
  EXPECT_EQ(notice->body, "wow! axb");
  EXPECT_FALSE(articleById(*library, 99));
  EXPECT_EQ(articleDateLabel("2024-05-01"), "2024.05.01");
}

TEST_F(ArticleLibraryFile, SearchEscapesItsPatternAndPutsTitleMatchesFirst) {
  struct Case {
    const char* text;
    QList<int> found;
  };
  const Case cases[] = {
      {"grace", {1, 3, 2}},  // titles newest first, then the body's; article 1 (title and body) once
      {"GRACE", {1, 3, 2}},  // ASCII letters in any case
      {"50%", {1}},          // the literal text, not "50" followed by anything
      {"a_b", {2}},          // not "axb"
      {"!", {5}},
      {"  ", {}},
      {"은혜", {6}},
      {"은헤", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(searchArticles(*library, QString::fromUtf8(c.text))), c.found) << c.text;
}

TEST(ArticleBody, LinesBecomeBlocks) {
  using K = ArticleBlock::Kind;
  auto block = [](K kind, const char* text) {
    ArticleBlock b;
    b.kind = kind;
    b.text = QString::fromUtf8(text);
    return b;
  };
  auto quote = [](const char* text, std::optional<const char*> by) {
    ArticleBlock b;
    b.kind = K::quotation;
    b.text = QString::fromUtf8(text);
    if (by) b.attribution = QString::fromUtf8(*by);
    return b;
  };
  auto link = [](const char* caption, std::optional<int> target) {
    ArticleBlock b;
    b.kind = K::link;
    b.text = QString::fromUtf8(caption);
    b.target = target;
    return b;
  };
  auto item = [](const char* marker, const char* text) {
    ArticleBlock b;
    b.kind = K::listItem;
    b.marker = QString::fromUtf8(marker);
    b.text = QString::fromUtf8(text);
    return b;
  };
  struct Case {
    const char* body;
    std::vector<ArticleBlock> blocks;
  };
  const Case cases[] = {
      {"# Title\n## Part\nText", {block(K::heading, "Title"), block(K::subheading, "Part"), block(K::paragraph, "Text")}},
      // Two quotation lines and their attribution: one block.
      {"> one\n> two\n>\u2014 Author", {quote("one\ntwo", "Author")}},
      // An attribution closes its quotation before the next quotation line.
      {"> one\n>\u2014 A\n> two", {quote("one", "A"), quote("two", std::nullopt)}},
      // An attribution after an ordinary line stands alone, emitted at the next other line or at the end.
      {"text\n>\u2014 A\nmore", {block(K::paragraph, "text"), quote("", "A"), block(K::paragraph, "more")}},
      {"text\n>\u2014 A", {block(K::paragraph, "text"), quote("", "A")}},
      {">not\n#not", {block(K::paragraph, ">not"), block(K::paragraph, "#not")}},
      {"\u2192 12 caption here", {link("caption here", 12)}},
      {"\u2192 12", {link("12", 12)}},
      {"\u2192 see the caption", {link("the caption", std::nullopt)}},
      {"1.5 is a number\n12. twelve\n\u2022 dot", {block(K::paragraph, "1.5 is a number"), item("12.", "twelve"),
                                                     item("\u2022", "dot")}},
      {"a\n\nb", {block(K::paragraph, "a"), block(K::paragraph, ""), block(K::paragraph, "b")}},
      {"one line", {block(K::paragraph, "one line")}},
  };
  for (const Case& c : cases) EXPECT_EQ(articleBlocks(QString::fromUtf8(c.body)), c.blocks) << c.body;
}

// Made by the build from Matthew Henry's commentary: his chapter outlines and
// his introductions to the books.
class BundledStudyModules : public test::BundledSuite<BundledStudyModules> {
 public:
  static bool install(AppController& c) {
    return test::installBundled(c, {"summary-mhcc", "library-mhcc-introductions"});
  }
};

TEST_F(BundledStudyModules, ChapterOutlinesOfMostChapters) {
  const auto module = openSummaryModule(*controller);
  ASSERT_TRUE(module);
  EXPECT_EQ(module->language(), "en");
  const auto john = summariesForBook(*module, 43);
  ASSERT_GE(john.size(), 20u);
  EXPECT_EQ(john[2].chapter, 3);
  EXPECT_EQ(john[2].title, "Christ's discourse with Nicodemus");
  EXPECT_TRUE(john[2].body.contains("(1-21)"));
  int chapters = 0;
  for (int book = 1; book <= 66; ++book) chapters += static_cast<int>(summariesForBook(*module, book).size());
  EXPECT_GT(chapters, 700);
}

TEST_F(BundledStudyModules, BookIntroductionsByTestamentWithReferencesAndLinks) {
  const auto record = installedModule(*controller, QStringLiteral("library-mhcc-introductions"));
  ASSERT_TRUE(record);
  auto library = ArticleLibrary::open(installedModuleFile(*controller, *record));
  const auto categories = libraryCategories(*library);
  QStringList roots;
  int total = 0;
  for (const ArticleCategory& c : categories) {
    if (!c.parent) roots << c.name;
    total += c.articleCount;
  }
  EXPECT_EQ(roots, (QStringList{"Old Testament", "New Testament"}));
  EXPECT_GE(total, 50);
  const auto found = searchArticles(*library, QStringLiteral("Genesis"));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().title, "Genesis");
  const auto genesis = articleById(*library, found.front().id);
  ASSERT_TRUE(genesis);
  const auto blocks = articleBlocks(genesis->body);
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_EQ(blocks.back().kind, ArticleBlock::Kind::link);
  EXPECT_EQ(blocks.back().text, "Exodus");
  ASSERT_TRUE(blocks.back().target);
  EXPECT_EQ(articleById(*library, *blocks.back().target)->title, "Exodus");
  EXPECT_FALSE(genesis->body.contains('<'));
}

}  // namespace
}  // namespace tarvene
