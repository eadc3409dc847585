/*
 * Checks how Bible references are read from text in two ways: parseVerseRef takes a whole typed
 * string as one address or gives nothing, and findVerseRefsInText picks references out of running
 * text with their positions. Both work from the same two tables, a name index that turns book
 * names into numbers and a count of chapters per book, which the fixture fills. The last tests
 * cover the VerseRef value and the index themselves, whose rules on range ends and on name order
 * the two readers build on.
 */
#include <gtest/gtest.h>

#include "reader/data/verse_ref.h"

namespace tarvene {

// Found references read as "[start, end) book chapter:verse-end" in a failure.
void PrintTo(const FoundVerseRef& found, std::ostream* out) {
  *out << '[' << found.start << ", " << found.end << ") " << verseRefText(found.ref).toStdString();
}

namespace {

// An index as the core module gives it: English, then Korean names.
class VerseRefTest : public ::testing::Test {
 protected:
  // Some names are the start of others, such as 요 and 요한복음 or 约 and 约翰福音, and "John" also ends "1
  // John", so the cases below show whether the right name wins. The chapter counts set the limits:
  // Obadiah has 1, so "Obadiah 2" is refused, and book 62 has 5, so "1 John 6:1" is not found.
  VerseRefTest() {
    index.set("John", 43);
    index.set("요한복음", 43);
    index.set("요", 43);
    index.set("1 John", 62);
    index.set("Psalms", 19);
    index.set("시편", 19);
    index.set("시", 19);
    index.set("Song of Solomon", 22);
    index.set("Obadiah", 31);
    index.set("约翰福音", 43);
    index.set("约", 43);
    index.set("约翰一书", 62);
    counts = {{43, 21}, {62, 5}, {19, 150}, {22, 8}, {31, 1}};
  }
  BookNameIndex index;
  ChapterCounts counts;
};

TEST_F(VerseRefTest, TypedAddresses) {
  // The address must fill the string apart from white space at the ends: a trailing newline
  // passes, a trailing word does not. A range end that is not past its start is dropped, so
  // 3:18-16 reads as 3:18. A chapter of 99999999999 does not fit an int and gives nothing.
  const struct {
    const char* text;
    std::optional<VerseRef> expected;
  } cases[] = {
      {"요 3:16", VerseRef(43, 3, 16)},
      {"요3:16", VerseRef(43, 3, 16)},
      {"요 3장 16절", VerseRef(43, 3, 16)},
      {"요 3 16", VerseRef(43, 3, 16)},
      {"요 3,16", VerseRef(43, 3, 16)},
      {"  요 3:16  ", VerseRef(43, 3, 16)},
      {"요 3", VerseRef(43, 3)},
      {"시편 23편", VerseRef(19, 23)},
      {"요 3:16-18", VerseRef(43, 3, 16, 18)},
      {"요 3:16~18절", VerseRef(43, 3, 16, 18)},
      {"요 3:16-16", VerseRef(43, 3, 16)},
      {"요 3:18-16", VerseRef(43, 3, 18)},
      {"1john 3:16", VerseRef(62, 3, 16)},
      {"1 John 4:8", VerseRef(62, 4, 8)},
      {"1John 4:8", VerseRef(62, 4, 8)},
      {"john 3:16", VerseRef(43, 3, 16)},
      {"Song of Solomon 2:1", VerseRef(22, 2, 1)},
      {"John. 3:16", VerseRef(43, 3, 16)},
      {"요\u30003:16", VerseRef(43, 3, 16)},  // an ideographic space
      {"요 22:1", std::nullopt},
      {"요 0:1", std::nullopt},
      {"요 3:0", std::nullopt},
      {"요 99999999999:1", std::nullopt},
      {"Obadiah 2", std::nullopt},
      {"Nobook 3:16", std::nullopt},
      {"3:16", std::nullopt},
      {"요", std::nullopt},
      {"", std::nullopt},
      {"요 3:16\n", VerseRef(43, 3, 16)},
      {"요 3:16 more", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseVerseRef(QString::fromUtf8(c.text), index, counts), c.expected) << c.text;
  }
}

TEST_F(VerseRefTest, VerseBeyondTheChapterIsNotChecked) {
  // The counts hold chapters, not verses, so there is no limit to hold 999 against.
  EXPECT_EQ(parseVerseRef("요 3:999", index, counts), VerseRef(43, 3, 999));
}

TEST_F(VerseRefTest, ReferencesInText) {
  // Expected values are start, reference and end, with the end one past the last character. In
  // "see John 3:16" the name starts at 4 and nine characters follow, so the end is 13. Positions
  // count UTF-16 units: the letter outside the BMP takes two, which puts John at 11. A verse is
  // read up to three digits, so 3:1234 gives 123 and ends at 10.
  const struct {
    const char* text;
    std::vector<FoundVerseRef> expected;
  } cases[] = {
      {"see John 3:16", {{4, VerseRef(43, 3, 16), 13}}},
      {"in 1 John 4:8 love", {{3, VerseRef(62, 4, 8), 13}}},
      {"요 3장 16절을 보라", {{0, VerseRef(43, 3, 16), 8}}},
      {"John 3:16-18, 시 23:1", {{0, VerseRef(43, 3, 16, 18), 12}, {14, VerseRef(19, 23, 1), 20}}},
      {"시편 23 alone", {}},
      {"John 1234:5", {}},
      {"John 3:1234", {{0, VerseRef(43, 3, 123), 10}}},
      {"3:16 without a name", {}},
      {"John 22:1 and John 0:1 and John 3:0", {}},
      {"xJohn 3:16", {}},
      {"John 3:18-16", {{0, VerseRef(43, 3, 18), 12}}},
      // A chapter without a verse does not take the next reference's name with it.
      {"John 3 and John 3:16", {{11, VerseRef(43, 3, 16), 20}}},
      {"John 3, John 3:16", {{8, VerseRef(43, 3, 16), 17}}},
      {"요 3 및 요 3:16", {{6, VerseRef(43, 3, 16), 12}}},
      {"요한복음 3장 및 요 3장 16절", {{10, VerseRef(43, 3, 16), 18}}},
      {"约 3 和 约 3:16", {{6, VerseRef(43, 3, 16), 12}}},
      {"约翰福音 3 和 约翰一书 4:8", {{9, VerseRef(62, 4, 8), 17}}},
      {"\U00020000 3:1 and John 3:16", {{11, VerseRef(43, 3, 16), 20}}},  // a letter outside the BMP
      {"see 1 John 4:8", {{4, VerseRef(62, 4, 8), 14}}},
      // A numbered book without that chapter is not the unnumbered one.
      {"1 John 6:1", {}},
      // A range's end that is the next reference's book number.
      {"John 3:16 - 1 John 4:8", {{0, VerseRef(43, 3, 16), 9}, {12, VerseRef(62, 4, 8), 22}}},
      {"요 3:16절-1 John 4:8", {{0, VerseRef(43, 3, 16), 7}, {8, VerseRef(62, 4, 8), 18}}},
      {"John 3:16-18 and 1 John 4:8", {{0, VerseRef(43, 3, 16, 18), 12}, {17, VerseRef(62, 4, 8), 27}}},
      {"John 3:16-1 Nobook 4:8", {{0, VerseRef(43, 3, 16), 11}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findVerseRefsInText(QString::fromUtf8(c.text), index, counts), c.expected) << c.text;
  }
}

// A long note is scanned once, every reference found in order; text that is
// not valid UTF-16 (a lone surrogate) is left to the engine's own check.
TEST_F(VerseRefTest, ReferencesInLongAndDamagedText) {
  QString text;
  std::vector<FoundVerseRef> expected;
  for (int i = 0; i < 2000; ++i) {
    text += QStringLiteral("하나님이 세상을 이처럼 사랑하사 ");
    // Taken after the Korean words and before the reference, so start and the size after the
    // append bound exactly the reference. The verse cycles from 1 to 36.
    const int start = int(text.size());
    text += QStringLiteral("John 3:%1").arg(i % 36 + 1);
    expected.push_back({start, VerseRef(43, 3, i % 36 + 1), int(text.size())});
    text += QStringLiteral(" and more words. ");
  }
  EXPECT_EQ(findVerseRefsInText(text, index, counts), expected);
  // A high surrogate with no partner. The returned list is not compared, so what is found in such
  // text stays open.
  const QString damaged = QString(QChar(0xD800)) + QStringLiteral(" John 3:16");
  EXPECT_NO_FATAL_FAILURE(findVerseRefsInText(damaged, index, counts));
}

// The constructor normalises: an end equal to the verse is dropped, and so is an end without a
// verse. That lets 3:16-16 equal 3:16, while a whole chapter still differs from its verse 1.
TEST(VerseRefValueTest, EqualityTextAndHash) {
  EXPECT_NE(VerseRef(43, 3, 16), VerseRef(43, 3, 16, 18));
  EXPECT_NE(VerseRef(43, 3), VerseRef(43, 3, 1));
  EXPECT_EQ(VerseRef(43, 3, 16, 16), VerseRef(43, 3, 16));
  EXPECT_FALSE(VerseRef(43, 3, std::nullopt, 5).verseEnd);
  EXPECT_EQ(qHash(VerseRef(43, 3, 16, 18)), qHash(VerseRef(43, 3, 16, 18)));
  EXPECT_EQ(verseRefText(VerseRef(43, 3, 16, 18)), "43 3:16-18");
  EXPECT_EQ(verseRefText(VerseRef(19, 23)), "19 23");
  EXPECT_EQ(verseRefText(VerseRef(1, 1, 1)), "1 1:1");
}

TEST(BookNameIndexTest, LaterValuesKeepTheFirstPlace) {
  BookNameIndex index;
  index.set("A", 1);
  index.set("B", 2);
  index.set("A", 3);
  index.addIfAbsent("B", 9);
  ASSERT_EQ(index.entries().size(), 2u);
  // Setting "A" again changes its value from 1 to 3 but leaves it ahead of "B", and addIfAbsent
  // does not touch the 2 already there.
  EXPECT_EQ(index.entries()[0], (std::pair<QString, int>{"A", 3}));
  EXPECT_EQ(index.value("B"), 2);
  // The loose scan takes the first entry in insertion order.
  index.set("x Y", 5);
  index.set("Xy", 6);
  // No key is spelled "xy", so case and spaces are ignored and both entries fit; "x Y" came first
  // and gives 5. "Xy" is a key as it stands, and the exact match wins with 6.
  EXPECT_EQ(index.resolve("xy"), 5);
  EXPECT_EQ(index.resolve("Xy"), 6);
  EXPECT_FALSE(index.resolve("z"));
}

}  // namespace
}  // namespace tarvene
