// Dictionary modules: the LIKE escaping, the headword and explanation searches
// with and without a full-text index, malformed files, the Bible-dictionary and
// English-Korean lookups on small modules of their own, and the bundled
// dictionaries searched without accents or points.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"
#include "original/dictionary_module.h"
#include "support/bundled_library.h"
#include "dictionary_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Runs the dictionary searches against small database files that the fixture writes, and against
// two bundled dictionaries. Tests of one module open the file path that dictionary() returns,
// while the Bible-dictionary and English-Korean tests go through the controller and so depend on
// which modules are installed at that moment. Search results are reduced to their headwords in
// order, so the comparisons cover ranking as well as matching. The cache test depends on its order
// of writes, lookups and closing of handles, because each step shows whether an answer came from
// memory or from the file.
QStringList headwords(const std::vector<DictionaryEntry>& entries) {
  QStringList out;
  for (const DictionaryEntry& e : entries) out << e.headword;
  return out;
}

TEST(EscapeLike, EscapesTheEscapeFirst) {
  // The order matters in "50%": were the percent sign escaped first, giving "50!%", doubling the
  // escape afterwards would turn it into "50!!%", a literal "!" followed by a live wildcard. "!%_"
  // mixes all three characters and must come out as "!!", "!%" and "!_".
  const std::pair<const char*, const char*> cases[] = {
      {"50%", "50!%"}, {"a_b", "a!_b"}, {"wow!", "wow!!"}, {"!%_", "!!!%!_"}, {"plain", "plain"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(escapeLike(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(DictionaryModules, OpensTheIdTitlesAndIndexOfTheFile) {
  DictionaryModule plain(dictionary(QStringLiteral("dict-a"), {{"a", "b"}}, false));
  EXPECT_EQ(plain.id(), QStringLiteral("dict-a"));
  EXPECT_EQ(plain.titles().at(QStringLiteral("en")), QStringLiteral("Dictionary"));
  EXPECT_FALSE(plain.hasFts());
  EXPECT_FALSE(plain.hasFolded());
  DictionaryModule indexed(dictionary(QStringLiteral("dict-b"), {{"a", "b"}}, true));
  EXPECT_TRUE(indexed.hasFts());
}

TEST_F(DictionaryModules, AModuleWithoutATitleObjectOrWithANullColumnIsRefused) {
  // The four titles are none at all, a JSON array, an object whose value is a number, and text
  // that does not parse. Each must be refused by the constructor itself, before any search.
  for (const std::optional<QString>& title :
       {std::optional<QString>(), std::optional<QString>(QStringLiteral("[\"en\"]")),
        std::optional<QString>(QStringLiteral(R"({"en": 3})")), std::optional<QString>(QStringLiteral("{not json"))}) {
    SCOPED_TRACE(title.value_or(QStringLiteral("(none)")).toStdString());
    const QString file = dictionary(QStringLiteral("dict-bad"), {{"a", "b"}}, false, title);
    EXPECT_THROW(DictionaryModule module(file), LocalizedError);
  }
  dictionary(QStringLiteral("dict-null"), {{"word", "body"}}, false);
  {
    // The braces end this writing handle's life before the module opens the same file.
    db::Database db = db::Database::open(path(QStringLiteral("dict-null")), db::OpenMode::ReadWrite);
    db.exec("UPDATE entries SET body = NULL");
  }
  // Opening has to succeed here, since the constructor stands outside EXPECT_THROW. The NULL body
  // is met only when a search reads the row.
  DictionaryModule broken(path(QStringLiteral("dict-null")));
  EXPECT_THROW(searchDictionaryHeadwords(broken, QStringLiteral("word")), LocalizedError);
}

TEST_F(DictionaryModules, HeadwordPrefixesAreLiteralAndShortestFirst) {
  DictionaryModule module(dictionary(QStringLiteral("dict-words"),
                                     {{"Aaron", "x"},
                                      {"abba", "x"},
                                      {"Abaddon", "x"},
                                      {"Ab", "x"},
                                      {"50% off", "x"},
                                      {"500 cents", "x"},
                                      {"a_b", "x"},
                                      {"axb", "x"},
                                      {"wow!", "x"},
                                      {"wowza", "x"}},
                                     false));
  // Each pattern character has a decoy row that an unescaped LIKE would also match: "500 cents"
  // for "50%" and "axb" for "a_b". Matching ignores case and the blanks around the text, and the
  // order is by length: Ab has 2 characters, abba 4, Abaddon 7. Blank text finds nothing, although
  // an empty prefix would fit every row.
  const std::pair<const char*, QStringList> cases[] = {
      {"ab", {"Ab", "abba", "Abaddon"}},
      {"  ab ", {"Ab", "abba", "Abaddon"}},
      {"50%", {"50% off"}},
      {"a_b", {"a_b"}},
      {"wow!", {"wow!"}},
      {"   ", {}},
      {"", {}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(headwords(searchDictionaryHeadwords(module, QString::fromUtf8(text))), expected) << text;
  // The limit has to apply after the sorting. Six headwords begin with "a", and cutting first in
  // row order would leave Aaron and abba instead of the two shortest.
  EXPECT_EQ(headwords(searchDictionaryHeadwords(module, QStringLiteral("a"), 2)), QStringList({"Ab", "a_b"}));
  // This lookup also trims the text and ignores case, so " AARON " reaches Aaron.
  EXPECT_EQ(headwords(findDictionaryHeadword(module, QStringLiteral(" AARON "))), QStringList{"Aaron"});
}

TEST_F(DictionaryModules, ExplanationsMatchInsideWordsOnlyWithoutTheIndex) {
  // "disgraceful" holds "grace" in the middle of a word, which tells the two ways of searching
  // apart: the plain module matches any part of the text, the indexed one only from the start of a
  // word.
  const Rows rows{{"grace", "the grace of God"}, {"shame", "a disgraceful thing"}, {"call", "he said \"come\" to them"}};
  DictionaryModule plain(dictionary(QStringLiteral("dict-plain"), rows, false));
  DictionaryModule indexed(dictionary(QStringLiteral("dict-fts"), rows, true));
  EXPECT_EQ(headwords(searchDictionaryBodies(plain, QStringLiteral("grace"))), QStringList({"grace", "shame"}));
  EXPECT_EQ(headwords(searchDictionaryBodies(indexed, QStringLiteral("grace"))), QStringList{"grace"});
  // A token prefix with the index: "disgr" begins a token, "race" does not.
  EXPECT_EQ(headwords(searchDictionaryBodies(indexed, QStringLiteral("disgr"))), QStringList{"shame"});
  EXPECT_TRUE(searchDictionaryBodies(indexed, QStringLiteral("race")).empty());
  // A double quote stays inside the one phrase rather than ending it.
  EXPECT_EQ(headwords(searchDictionaryBodies(indexed, QStringLiteral("said \"come"))), QStringList{"call"});
  // Only the absence of an error is checked. Passed on as it stands, the unpaired quote would be a
  // syntax error in a full-text query.
  EXPECT_NO_THROW(searchDictionaryBodies(indexed, QStringLiteral("\" OR grace")));
  EXPECT_EQ(headwords(searchDictionaryBodies(plain, QStringLiteral("said \"come"))), QStringList{"call"});
  for (DictionaryModule* module : {&plain, &indexed}) EXPECT_TRUE(searchDictionaryBodies(*module, QStringLiteral("  ")).empty());
}

TEST_F(DictionaryModules, TheBibleDictionaryAnswersTheExactNameFromTheFirstModuleOnly) {
  EXPECT_FALSE(findBibleDictionaryEntry(*controller, QStringLiteral("Abraham")));
  // This module holds Isaac too, so the later lookup of Isaac also shows that an English-Korean
  // dictionary is not read as a Bible dictionary.
  dictionary(QStringLiteral("dict-en-ko"), {{"Isaac", "not a Bible dictionary"}}, false);
  dictionary(QStringLiteral("dict-bible-a"),
             {{"abraham", "lower case"}, {"Abraham ", "the father of many"}, {"Abraham of Ur", "the city"}}, true);
  dictionary(QStringLiteral("dict-bible-b"), {{"Isaac", "the son"}, {"Sarah", "the mother"}}, false);
  // The stored headword is "Abraham " with a blank at its end, so the stored side is trimmed for
  // the comparison. Case counts, which is why "abraham" has an entry of its own below, and a mere
  // beginning such as "Abraham of" finds nothing.
  const auto abraham = findBibleDictionaryEntry(*controller, QStringLiteral("Abraham"));
  ASSERT_TRUE(abraham);
  EXPECT_EQ(abraham->body, QStringLiteral("the father of many"));
  EXPECT_EQ(findBibleDictionaryEntry(*controller, QStringLiteral("abraham"))->body, QStringLiteral("lower case"));
  EXPECT_FALSE(findBibleDictionaryEntry(*controller, QStringLiteral("Abraham of")));
  // Only the first Bible dictionary in registry order is read.
  EXPECT_FALSE(findBibleDictionaryEntry(*controller, QStringLiteral("Isaac")));
  // The word is not trimmed: a blank after it matches no trimmed headword.
  EXPECT_FALSE(findBibleDictionaryEntry(*controller, QStringLiteral("Abraham ")));
}

TEST_F(DictionaryModules, EnglishKoreanLookupsAreCachedByLowerCasedWord) {
  EXPECT_TRUE(lookupEnglishKoreanDictionary(*controller, QStringLiteral("grace")).empty());
  dictionary(QStringLiteral("dict-en-ko"), {{"grace", "은혜"}, {"Grace", "우아함"}, {"faith", "믿음"}}, false);
  // Nothing was cached while the module was missing.
  const std::vector<QString> expected{QStringLiteral("은혜"), QStringLiteral("우아함")};
  // Both rows answer, in the order they were written, because the headwords are compared without
  // regard to case.
  EXPECT_EQ(lookupEnglishKoreanDictionary(*controller, QStringLiteral("Grace")), expected);
  const auto addGrace = [this] {
    // Writes through a handle of its own, so the lookup's cache learns nothing of the new row. A
    // third meaning appears only when the file is really read again.
    db::Database db = db::Database::open(path(QStringLiteral("dict-en-ko")), db::OpenMode::ReadWrite);
    db.exec("INSERT INTO entries (headword, body) VALUES ('GRACE', '은총')");
  };
  addGrace();
  // "grace" is the cached "Grace": the database is not asked again.
  EXPECT_EQ(lookupEnglishKoreanDictionary(*controller, QStringLiteral("grace")), expected);
  EXPECT_TRUE(lookupEnglishKoreanDictionary(*controller, QStringLiteral("hope")).empty());
  // Past 500 cached words the cache empties whole.
  for (int i = 0; i < 500; ++i) lookupEnglishKoreanDictionary(*controller, QStringLiteral("w%1").arg(i));
  // Three meanings mean that "grace" was dropped and read again. The words w0 to w499 have no
  // entries, so empty answers must take up room in the cache as well.
  EXPECT_EQ(lookupEnglishKoreanDictionary(*controller, QStringLiteral("grace")).size(), 3u);
  // A module job closes the handle and empties the cache; the next lookup reads afresh.
  db::Database db = db::Database::open(path(QStringLiteral("dict-en-ko")), db::OpenMode::ReadWrite);
  db.exec("DELETE FROM entries WHERE body = '은총'");
  db.close();
  // The row is already deleted, yet the cached three meanings still come back until the handles
  // are closed.
  EXPECT_EQ(lookupEnglishKoreanDictionary(*controller, QStringLiteral("grace")).size(), 3u);
  controller->state<ModuleHandleRegistry>().closeCachedHandles();
  EXPECT_EQ(lookupEnglishKoreanDictionary(*controller, QStringLiteral("grace")), expected);
}

// The bundled dictionaries carry their headwords and text folded: a word typed
// without accents or points finds what the marked word finds.
class BundledDictionaries : public test::BundledSuite<BundledDictionaries> {
 public:
  static bool install(AppController& c) { return test::installBundled(c, {"dict-abbott-smith", "dict-bdb"}); }

 protected:
  // Gives each caller a module handle of its own on the installed file. A missing record throws,
  // so the test fails with the module's name instead of following a null pointer.
  DictionaryModule open(const char* id) {
    const InstalledModule* record = controller->moduleManager->installedRecord(QString::fromLatin1(id));
    if (!record) throw std::runtime_error(std::string(id) + " is not installed");
    return DictionaryModule(controller->moduleManager->moduleFilePath(*record));
  }
};

TEST_F(BundledDictionaries, AWordWithoutItsMarksFindsTheMarkedEntry) {
  DictionaryModule abbott = open("dict-abbott-smith");
  // Everything below relies on the folded columns, so there is no point in going on without them.
  ASSERT_TRUE(abbott.hasFolded());
  // With its accents the word is matched as typed: ἀγαπητός carries its accent elsewhere and does
  // not begin with ἀγάπη. Without accents both begin with αγαπη, and the shorter ἀγάπη comes
  // first.
  EXPECT_EQ(headwords(searchDictionaryHeadwords(abbott, QStringLiteral("ἀγάπη"))), QStringList{"ἀγάπη"});
  const QStringList loose = headwords(searchDictionaryHeadwords(abbott, QStringLiteral("αγαπη")));
  ASSERT_FALSE(loose.isEmpty());
  EXPECT_EQ(loose.front(), QStringLiteral("ἀγάπη"));
  EXPECT_TRUE(loose.contains(QStringLiteral("ἀγαπητός")));
  // Capitals fold to the same text, so the list must agree in content and in order.
  EXPECT_EQ(headwords(searchDictionaryHeadwords(abbott, QStringLiteral("ΑΓΑΠΗ"))), loose);
  // Not a headword: the explanations that name Aaron, Ἀαρών among them.
  EXPECT_TRUE(searchDictionaryHeadwords(abbott, QStringLiteral("Aaron")).empty());
  EXPECT_TRUE(headwords(searchDictionaryBodies(abbott, QStringLiteral("Aaron"))).contains(QStringLiteral("Ἀαρών")));

  DictionaryModule bdb = open("dict-bdb");
  const auto pointed = searchDictionaryHeadwords(bdb, QStringLiteral("אָב"));
  const auto bare = searchDictionaryHeadwords(bdb, QStringLiteral("אב"));
  ASSERT_FALSE(pointed.empty());
  // The pointed word narrows the search and the bare one widens it. The larger count alone would
  // not prove that, so the loop below also looks for every pointed hit among the bare ones.
  EXPECT_GT(bare.size(), pointed.size());
  for (const DictionaryEntry& e : pointed)
    EXPECT_NE(std::find(bare.begin(), bare.end(), e), bare.end()) << e.headword.toStdString();
  // Explanations too: a Greek word of the text typed without accents.
  EXPECT_FALSE(searchDictionaryBodies(abbott, QStringLiteral("αγαπαω")).empty());
}

}  // namespace
}  // namespace tarvene
