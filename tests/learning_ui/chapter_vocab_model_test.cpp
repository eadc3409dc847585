// What the chapter vocabulary page computes without a window: star levels and
// their filter, the steps between chapters, and the printed word table.
#include <gtest/gtest.h>

#include "learning_ui/chapter_vocab_model.h"

namespace tarvene {
namespace {

// The meaning is derived from the term, "grace" giving "grace-뜻", so an expected table row can be
// written from the term alone. Kind "w" is a word and "i" an idiom; the level stays empty when the
// item has none.
ChapterVocabItem word(const QString& term, std::optional<QString> level, const QString& kind = QStringLiteral("w")) {
  ChapterVocabItem item;
  item.kind = kind;
  item.term = term;
  item.level = std::move(level);
  item.ko = term + QStringLiteral("-뜻");
  return item;
}

// Keeps the order of the items, so comparing the result checks the order as well as which items
// passed.
QStringList terms(const std::vector<ChapterVocabItem>& items) {
  QStringList out;
  for (const auto& i : items) out << i.term;
  return out;
}

// "기초" and "중급" both give one star, so choosing one star lets both labels through. A label outside
// the four known ones ("초급") counts the same as no label: no star count, and an empty star string.
TEST(ChapterVocabLevels, TwoLabelsShareOneStarAndOthersPassOnlyUnfiltered) {
  const struct {
    std::optional<QString> level;
    std::optional<int> stars;
  } table[] = {{QStringLiteral("기초"), 1},
               {QStringLiteral("중급"), 1},
               {QStringLiteral("고급"), 2},
               {QStringLiteral("심화"), 3},
               {QStringLiteral("초급"), std::nullopt},
               {std::nullopt, std::nullopt}};
  for (const auto& row : table)
    EXPECT_EQ(levelStarCount(row.level), row.stars) << row.level.value_or("none").toStdString();
  EXPECT_EQ(levelStars(QStringLiteral("고급")), QStringLiteral("★★"));
  EXPECT_EQ(levelStars(QStringLiteral("초급")), QString());
  EXPECT_EQ(vocabLevelColor(QStringLiteral("중급")), QColor(0x34, 0xC7, 0x59));
  EXPECT_EQ(vocabLevelColor(QStringLiteral("심화")), QColor(0xAF, 0x52, 0xDE));

  const std::vector<ChapterVocabItem> items{
      word("grace", QStringLiteral("중급")), word("abide", QStringLiteral("고급")), word("odd", QStringLiteral("초급")),
      word("bare", std::nullopt), word("born again", QStringLiteral("기초"), QStringLiteral("i"))};
  // With all three star counts chosen nothing is filtered, so "odd" (unknown label) and "bare" (no
  // label) pass too. Any narrower set keeps only items whose own count is in it, which drops both.
  // "born again" has one star but is an idiom, so it is in none of the word lists.
  EXPECT_EQ(terms(shownVocabWords(items, {1, 2, 3})), QStringList({"grace", "abide", "odd", "bare"}));
  EXPECT_EQ(terms(shownVocabWords(items, {2, 3})), QStringList({"abide"}));
  EXPECT_EQ(terms(shownVocabWords(items, {1})), QStringList({"grace"}));
  // The order in which the levels are chosen makes no difference: it is still the full set.
  EXPECT_EQ(terms(shownVocabWords(items, {3, 1, 2})), QStringList({"grace", "abide", "odd", "bare"}));
  // Idioms are never filtered.
  EXPECT_EQ(terms(shownVocabIdioms(items)), QStringList({"born again"}));
}

// A chapter is a book number and a chapter number. Past either end of the list there is no step,
// and the answer is nullopt rather than the same chapter.
TEST(ChapterVocabSteps, AcrossTheEndsOfBooks) {
  const std::vector<BookInfo> books{{1, "Gen", "OT", 50, "창세기", "창"},
                                    {2, "Exod", "OT", 40, "출애굽기", "출"},
                                    {3, "Lev", "OT", 27, "레위기", "레"}};
  EXPECT_EQ(previousVocabChapter(books, 1, 1), std::nullopt);
  EXPECT_EQ(nextVocabChapter(books, 3, 27), std::nullopt);
  // Stepping back from a first chapter lands on the last chapter of the book before, so it depends
  // on that book's chapter count: Exodus 1 goes to Genesis 50.
  EXPECT_EQ(previousVocabChapter(books, 2, 1), (VocabChapter{1, 50}));
  EXPECT_EQ(nextVocabChapter(books, 1, 50), (VocabChapter{2, 1}));
  EXPECT_EQ(nextVocabChapter(books, 2, 7), (VocabChapter{2, 8}));
  EXPECT_EQ(previousVocabChapter(books, 2, 7), (VocabChapter{2, 6}));
  // A book missing from the list counts one chapter.
  EXPECT_EQ(nextVocabChapter({}, 5, 1), std::nullopt);
  // With Exodus left out of the list, the step forward from Genesis 50 still names book 2, chapter
  // 1, which needs no chapter count.
  EXPECT_EQ(nextVocabChapter({books[0], books[2]}, 1, 50), (VocabChapter{2, 1}));
  EXPECT_EQ(previousVocabChapter({books[0], books[2]}, 3, 1), std::nullopt);  // no Exodus to step back into
}

TEST(ChapterVocabPrint, TheTableFollowsTheMeaningSwitchAndTheChosenLevels) {
  ChapterVocabItem grace = word("grace", QStringLiteral("중급"));
  grace.ipa = QStringLiteral("ɡreɪs");
  const ChapterVocabItem bare = word("bare", std::nullopt);
  // The chosen levels {1, 3} only shape the description, as "★ / ★★★". Both items get a row,
  // "bare" included, although it has no level.
  const PrintTable full = extractedWordsTable("KJV 장별 영어 단어장", "요한복음", 3, {1, 3}, {grace, bare}, true,
                                              QStringLiteral("written for Tarvene"));
  EXPECT_EQ(full.title, QStringLiteral("성경 단어장"));
  EXPECT_EQ(full.description, QStringLiteral("KJV 장별 영어 단어장 · 요한복음 3 · ★ / ★★★"));
  EXPECT_EQ(full.headers, QStringList({"단어", "발음", "뜻"}));
  ASSERT_EQ(full.rows.size(), 2u);
  EXPECT_EQ(full.rows[0], QStringList({"grace", "ɡreɪs", "grace-뜻"}));
  EXPECT_EQ(full.rows[1], QStringList({"bare", "", "bare-뜻"}));  // no pronunciation: an empty cell
  EXPECT_EQ(full.footer, QStringLiteral("written for Tarvene"));

  // "grace" has one star and only two stars are chosen, yet it keeps its row: the table prints the
  // items it is given, so filtering is up to the caller. With the switch off, the pronunciation
  // column goes along with the meaning.
  const PrintTable bareTable = extractedWordsTable("t", "요한복음", 3, {2}, {grace}, false, std::nullopt);
  EXPECT_EQ(bareTable.headers, QStringList({"단어"}));
  EXPECT_EQ(bareTable.rows.front(), QStringList({"grace"}));
  EXPECT_TRUE(bareTable.footer.isEmpty());
  EXPECT_TRUE(bareTable.description.endsWith(QStringLiteral(" · ★★")));
}

}  // namespace
}  // namespace tarvene
