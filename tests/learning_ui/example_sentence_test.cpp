// The example sentence answers the layout's height questions from its
// measured words, without laying the text out. A wrong answer clips a line or
// leaves a gap, so for sentences of several shapes, at the widths a card gives
// its example (a phone's and up), the count it promises must be the one its
// painted layout then finds; narrower than a long word or two the estimate may
// miss by a line, and then the painted count stands from the first paint on.
#include <gtest/gtest.h>

#include <QPixmap>

#include "learning_ui/vocab_word_card.h"

namespace tarvene {
namespace {

ChapterVocabItem exampleSentenceItem(const QString& text, std::optional<std::pair<int, int>> highlight,
                             const QString& language = QStringLiteral("en")) {
  ChapterVocabItem item;
  item.kind = QStringLiteral("w");
  item.term = QStringLiteral("word");
  item.ko = QStringLiteral("낱말");
  item.verse = 9;
  item.text = text;
  if (highlight) {
    item.hlStart = highlight->first;
    item.hlEnd = highlight->second;
  }
  item.language = language;
  return item;
}

TEST(ExampleSentence, ThePromisedLineCountIsThePaintedOne) {
  const QString jeremiah = QStringLiteral(
      "The word that came to Jeremiah from the LORD, after that Nebuzar-adan the captain of the guard had let him go "
      "from Ramah, when he had taken him being bound in chains among all that were carried away captive of "
      "Jerusalem and Judah, which were carried away captive unto Babylon.");
  const struct {
    const char* name;
    ChapterVocabItem item;
    QString label;
    bool compact;
  } cases[] = {
      {"long, highlighted in the middle", exampleSentenceItem(jeremiah, std::pair(132, 137)), QStringLiteral("1"), true},
      {"long, full size", exampleSentenceItem(jeremiah, std::pair(0, 3)), QStringLiteral("창세기 1:1"), false},
      {"highlight at the end", exampleSentenceItem(QStringLiteral("Jesus wept."), std::pair(6, 10)), QStringLiteral("35"),
       true},
      {"no label, no highlight", exampleSentenceItem(QStringLiteral("In the beginning God created the heaven and the earth."),
                                             std::nullopt),
       QString(), false},
      {"a word longer than the line",
       exampleSentenceItem(QStringLiteral("Mahershalalhashbaz Mahershalalhashbaz and then some words after it"), std::nullopt),
       QStringLiteral("3"), false},
      {"runs of blanks", exampleSentenceItem(QStringLiteral("And   God  said,   Let there be light:  and there was light."),
                                     std::pair(4, 7)),
       QStringLiteral("3"), false},
      {"right to left",
       exampleSentenceItem(QString::fromUtf8("בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ׃ וְהָאָרֶץ הָיְתָה תֹהוּ וָבֹהוּ"),
                   std::pair(0, 11), QStringLiteral("hbo")),
       QStringLiteral("1"), false},
  };
  for (const auto& c : cases) {
    for (const int width : {60, 90, 160, 257, 333, 480, 701, 2000}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
      ExampleSentence example(c.item, c.label, c.compact, std::nullopt);
      const int promised = example.lineCountForWidth(width);
      const int promisedHeight = example.heightForWidth(width);
      example.resize(width, promisedHeight);
      ASSERT_FALSE(example.grab().isNull());
      const int painted = example.lineCountForWidth(width);
      if (width >= 160) {
        EXPECT_EQ(painted, promised);
        EXPECT_EQ(example.heightForWidth(width), promisedHeight);
      }
      // Painted again at its new height, the count holds.
      example.resize(width, example.heightForWidth(width));
      ASSERT_FALSE(example.grab().isNull());
      EXPECT_EQ(example.lineCountForWidth(width), painted);
      EXPECT_GE(promised, 1);
      if (width == 2000) {
        EXPECT_EQ(promised, 1);
      }
    }
  }
}

TEST(ExampleSentence, NarrowerNeverTakesFewerLinesAndTheTextStaysWhatItSays) {
  const ChapterVocabItem item = exampleSentenceItem(
      QStringLiteral("For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him "
                     "should not perish, but have everlasting life."),
      std::pair(15, 20));
  ExampleSentence example(item, QStringLiteral("16"), false, std::nullopt);
  int previous = example.lineCountForWidth(3000);
  for (int width = 2990; width >= 60; width -= 10) {
    const int lines = example.lineCountForWidth(width);
    EXPECT_GE(lines, previous) << width;
    previous = lines;
  }
  EXPECT_GT(previous, 5);
  // What tests, print and copy read stays the rich text; a screen reader gets the plain sentence.
  EXPECT_TRUE(example.text().contains(QStringLiteral("font-weight:700")));
  EXPECT_EQ(example.accessibleName(), QStringLiteral("16 ") + item.text);
  EXPECT_GE(example.minimumSizeHint().height(), 1);
  EXPECT_LE(example.minimumSizeHint().width(), example.sizeHint().width());
}

}  // namespace
}  // namespace tarvene
