// The bounded start of user text that every preview shows.
#include <gtest/gtest.h>

#include "core/text_excerpt.h"

namespace tarvene {
namespace {

TEST(TextExcerpt, CutsLineBreaksAndBlanks) {
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two UTF-16 units
  const struct {
    QString text;
    qsizetype chars;
    QString excerpt;
  } cases[] = {
      {"", 10, ""},
      {"  짧은 글  ", 10, "짧은 글"},
      {"가\n나\r\n다\t라", 20, "가 나  다 라"},
      {"abcdef", 3, "abc"},
      {"ab" + clef + "cd", 3, "ab"},  // never half of a pair
      {"ab" + clef + "cd", 4, "ab" + clef},
      {"abc", 0, ""},
      {"abc", -1, ""},
      {QString(5, QLatin1Char('\n')) + "x", 6, "x"},
      {"<b>x</b>", 20, "<b>x</b>"},
  };
  for (const auto& c : cases) EXPECT_EQ(textExcerpt(c.text, c.chars), c.excerpt) << c.text.toStdString();
}

TEST(TextExcerpt, AMegabyteGivesTheDefaultLength) {
  const QString huge = QStringLiteral("말씀 ").repeated(400000);
  const QString excerpt = textExcerpt(huge);
  EXPECT_LE(excerpt.size(), kExcerptChars);
  EXPECT_TRUE(huge.startsWith(excerpt));
}

}  // namespace
}  // namespace tarvene
