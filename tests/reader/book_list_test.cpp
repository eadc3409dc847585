/*
 * Checks how a core module becomes the reader's book list, and how book names and verse references
 * are resolved against that list. A typical test registers a module description, calls
 * openCoreModule on the fixture's controller and reads the result from state(). Names are taken in
 * the interface language in force at that moment, so after a language change the list is loaded
 * again before names are read. Parsing and searching for references go through a name index that
 * belongs to the open core and is dropped when the core is opened again.
 */
#include <gtest/gtest.h>

#include "reader/data/book_list.h"
#include "reader_fixture.h"

namespace tarvene {
namespace {

class BookListTest : public test::ReaderTest {};

TEST_F(BookListTest, OpensTheCoreModuleInTheContentLanguage) {
  registry->addCore(test::standardCore());
  openCoreModule(controller);
  ASSERT_TRUE(state().coreModule);
  EXPECT_EQ(state().coreBookLanguages, (std::set<QString>{"en", "ko"}));
  ASSERT_EQ(state().books.size(), 66u);
  // The list is in book order and counts from 0, so book 43 is at index 42.
  EXPECT_EQ(state().books[42], (BookInfo{43, "John", "NT", 21, "요한복음", "요"}));
  EXPECT_EQ(state().books[0].testament, "OT");

  setUiLang(UiLang::en);
  // Reads the names again in the new language without opening the module a second time.
  reloadBookList(controller);
  EXPECT_EQ(state().books[42].name, "John");
  EXPECT_EQ(state().books[42].abbreviation, "John");
}

TEST_F(BookListTest, ContentLanguageFollowsTheUiAndTheChineseNames) {
  setUiLang(UiLang::zh);
  EXPECT_EQ(contentLanguageCode(controller), "en") << "no core module yet: {ko, en}";

  registry->addCore(test::standardCore());
  openCoreModule(controller);
  EXPECT_EQ(contentLanguageCode(controller), "en");
  EXPECT_EQ(state().books[0].name, "Genesis");

  auto core = test::standardCore();
  // A single Chinese row is enough to make Chinese the content language; the other books fall back
  // one by one.
  core.names.push_back({43, "zh", "约翰福音", "约", std::nullopt});
  registry->addCore(core);
  openCoreModule(controller);
  EXPECT_EQ(contentLanguageCode(controller), "zh");
  EXPECT_EQ(state().books[42].name, "约翰福音");
  EXPECT_EQ(state().books[0].name, "Genesis") << "a book without a Chinese row falls back to English";

  setUiLang(UiLang::ko);
  EXPECT_EQ(contentLanguageCode(controller), "ko");
}

TEST_F(BookListTest, MissingCoreModuleKeepsTheListAndOpensNothing) {
  // A made-up list of one book, so that a failed opening which cleared or refilled it would show.
  state().books = {{1, "Gen", "OT", 50, "창세기", "창"}};
  openCoreModule(controller);
  EXPECT_FALSE(state().coreModule);
  EXPECT_EQ(state().books.size(), 1u);
}

TEST_F(BookListTest, BrokenCoreModulesRaise) {
  auto core = test::standardCore();
  // Takes away just the English row of book 5. With an English interface there is then no name
  // left to fall back on.
  std::erase_if(core.names, [](const test::CoreName& n) { return n.book == 5 && n.lang == "en"; });
  registry->addCore(core);
  setUiLang(UiLang::en);
  EXPECT_THROW(openCoreModule(controller), LocalizedError) << "book 5 has neither the language nor English";

  // The path climbs out of its folder with "..", and opening such a module must raise.
  registry->add("core", "core", "../outside/core.sqlite");
  EXPECT_THROW(openCoreModule(controller), LocalizedError);
  EXPECT_FALSE(state().coreModule);
}

TEST_F(BookListTest, CurrentBookInfoAndModuleInfoValues) {
  registry->addCore(test::standardCore());
  openCoreModule(controller);
  state().book = 19;
  EXPECT_EQ(currentBookInfo(controller)->chapters, 150);
  state().book = 70;
  // An id outside the list gives an empty result and does not raise.
  EXPECT_FALSE(currentBookInfo(controller));
  EXPECT_EQ(readModuleInfoValue(state().coreModule->database, "id"), "core");
  EXPECT_FALSE(readModuleInfoValue(state().coreModule->database, "absent"));
}

TEST_F(BookListTest, NameIndexTakesEnglishKoreanAndContentNamesWithAliases) {
  auto core = test::standardCore();
  for (auto& name : core.names) {
    if (name.book == 19 && name.lang == "en") name.aliases = R"(["Psalm","Ps","Pss"])";
  }
  registry->addCore(core);
  openCoreModule(controller);
  const BookNameIndex& index = bookNameIndex(controller);
  EXPECT_EQ(index.value("Psalm"), 19);
  EXPECT_EQ(index.value("Ps"), 19) << "the abbreviation was there first";
  EXPECT_EQ(index.value("시편"), 19);
  EXPECT_EQ(index.value("1 John"), 62);
  EXPECT_EQ(parseVerseRef(controller, "Psalm 23"), VerseRef(19, 23));
  EXPECT_EQ(parseVerseRef(controller, "요일 4:8"), VerseRef(62, 4, 8));

  for (auto& name : core.names) {
    if (name.book == 19 && name.lang == "en") name.aliases = "not a list";
  }
  registry->addCore(core);
  openCoreModule(controller);
  // Aliases are parsed when the index is built, so the broken list raises here while opening the
  // module went through.
  EXPECT_THROW(bookNameIndex(controller), LocalizedError);
}

TEST_F(BookListTest, EveryChapterOfTheBookListParsesAndRoundTripsItsLabel) {
  registry->addCore(test::standardCore());
  for (UiLang lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    openCoreModule(controller);
    for (const BookInfo& book : state().books) {
      for (int chapter = 1; chapter <= book.chapters; ++chapter) {
        // Spreads the verses over 1 to 7: chapter 6 gives verse 7, and chapter 7 gives verse 1.
        const int verse = chapter % 7 + 1;
        const QString label = verseRefLabel(controller, book.id, chapter, verse);
        const auto ref = parseVerseRef(controller, label);
        ASSERT_EQ(ref, VerseRef(book.id, chapter, verse)) << label.toStdString();
        EXPECT_EQ(verseRefLabel(controller, ref->book, ref->chapter, *ref->verse), label);
        // A chapter without a verse must parse too, to a reference whose verse is empty.
        ASSERT_EQ(parseVerseRef(controller, book.abbreviation + " " + QString::number(chapter)),
                  VerseRef(book.id, chapter))
            << book.abbreviation.toStdString() << " " << chapter;
      }
      // One chapter past the end is refused, so the range check follows each book's own chapter
      // count.
      EXPECT_FALSE(parseVerseRef(controller, book.name + " " + QString::number(book.chapters + 1)));
    }
  }
}

TEST_F(BookListTest, ReferencesInTextUseTheControllerIndex) {
  registry->addCore(test::standardCore());
  openCoreModule(controller);
  const auto found = findVerseRefsInText(controller, "오늘은 요 3:16과 창세기 1장 1절, 그리고 Jude 2:1");
  ASSERT_EQ(found.size(), 2u) << "Jude has one chapter";
  EXPECT_EQ(found[0].ref, VerseRef(43, 3, 16));
  EXPECT_EQ(found[1].ref, VerseRef(1, 1, 1));
  // A book that is not in the list is labelled by its number instead of a name.
  EXPECT_EQ(verseRefLabel(controller, 70, 1, 1), "70 1:1");
}

TEST_F(BookListTest, ReopeningTheCoreDropsTheNameIndex) {
  registry->addCore(test::standardCore());
  openCoreModule(controller);
  // This lookup also builds the index with the old names, so the last check would fail if that
  // index were kept.
  EXPECT_FALSE(bookNameIndex(controller).value("约"));
  setUiLang(UiLang::zh);
  auto core = test::standardCore();
  core.names.push_back({43, "zh", "约翰福音", "约", std::nullopt});
  registry->addCore(core);
  openCoreModule(controller);
  EXPECT_EQ(bookNameIndex(controller).value("约"), 43);
}

}  // namespace
}  // namespace tarvene
