// The validation gate, text decoding and the naming rules of the pipeline.
#include <gtest/gtest.h>

#include "modules/import/bible_import.h"
#include "modules/import/bible_import_error.h"
#include "modules/import/markup_text.h"
#include "modules/import/parsed_bible.h"

using namespace tarvene::bibleimport;

namespace {

// One row of the gate table. Each row runs addVerse once on an empty ParsedBible, so stored and
// skipped are the whole outcome of that single call.
struct VerseCase {
  // Also the source of the generated test name, so labels must stay distinct once punctuation and
  // blanks have become underscores.
  const char* label;
  int64_t book, chapter, verse;
  QString text;
  bool stored;
  // Stays 0 for blank text even though nothing is stored: an empty verse is passed over silently,
  // while a bad reference or an overlong text is counted.
  int skipped;
};

// Names the case in test listings (the default prints its bytes, pointers included).
[[maybe_unused]] void PrintTo(const VerseCase& c, std::ostream* out) { *out << c.label; }

class AddVerseTest : public ::testing::TestWithParam<VerseCase> {};

TEST_P(AddVerseTest, StoresOnlyCanonicalReferencesWithUsableText) {
  const auto& c = GetParam();
  ParsedBible bible;
  addVerse(bible, c.book, c.chapter, c.verse, c.text);
  EXPECT_EQ(bible.verses.size(), c.stored ? 1u : 0u) << c.label;
  EXPECT_EQ(bible.skipped, c.skipped) << c.label;
}

// The refused rows sit just outside a limit: chapter 0, verse 0, verse 1000, book 67 and Psalm
// 151. Length is judged after white space is joined, so the three blanks in the last row shrink to
// one, yet the text still exceeds the 10,000 characters that the row before it may have.
INSTANTIATE_TEST_SUITE_P(
    Gate, AddVerseTest,
    ::testing::Values(VerseCase{"plain", 1, 1, 1, "In the beginning", true, 0},
                      VerseCase{"white space only", 1, 1, 1, " \t\n\u00A0\uFEFF ", false, 0},
                      VerseCase{"psalm 151", 19, 151, 1, "x", false, 1}, VerseCase{"chapter 0", 1, 0, 1, "x", false, 1},
                      VerseCase{"verse 0", 1, 1, 0, "x", false, 1}, VerseCase{"verse 1000", 1, 1, 1000, "x", false, 1},
                      VerseCase{"book 67", 67, 1, 1, "x", false, 1},
                      VerseCase{"revelation 22", 66, 22, 21, "Amen", true, 0},
                      VerseCase{"10,000 characters", 1, 1, 1, QString(10000, QLatin1Char('a')), true, 0},
                      VerseCase{"10,001 after joining", 1, 1, 1,
                                QString(10000, QLatin1Char('a')) + QStringLiteral("   b"), false, 1}),
    [](const auto& info) {
      // GoogleTest accepts only ASCII letters, digits and underscores in parameter names, so
      // "10,000 characters" becomes 10_000_characters.
      QString name = QString::fromLatin1(info.param.label);
      name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
      return name.toStdString();
    });

// The same verse arrives twice here. The second text is dropped and counted as skipped instead of
// replacing the first.
TEST(AddVerse, JoinsWhiteSpaceAndKeepsTheFirstTextOfAVerse) {
  ParsedBible bible;
  addVerse(bible, 43, 3, 16, QStringLiteral("  For God\n\tso\u3000loved  "));
  addVerse(bible, 43, 3, 16, QStringLiteral("second"));
  addVerse(bible, 1, 1, 1, QStringLiteral("first book"));
  ASSERT_EQ(bible.verses.size(), 2u);
  // The newline with its tab, and the ideographic space U+3000, each become one plain blank, and
  // the blanks at both ends go.
  EXPECT_EQ(bible.verses.at(verseKey(43, 3, 16)), QStringLiteral("For God so loved"));
  EXPECT_EQ(bible.skipped, 1);
  EXPECT_EQ(bible.verses.begin()->first, verseKey(1, 1, 1));  // canonical order, not arrival order
  EXPECT_EQ(countBooks(bible), 2);
}

TEST(DecodeBibleText, ReadsUtf8AndUtf16WithByteOrderMarks) {
  const QString expected = QStringLiteral("태초에 God");
  // The expected string has no U+FEFF in front, so the mark must be consumed and not left as the
  // first character.
  EXPECT_EQ(decodeBibleText(QByteArray("\xEF\xBB\xBF") + expected.toUtf8()), expected);
  // Without a mark the bytes are taken as UTF-8.
  EXPECT_EQ(decodeBibleText(expected.toUtf8()), expected);

  QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
  for (const QChar c : expected) {
    // Low byte first for little endian, high byte first for big endian: U+D0DC is written as DC D0
    // in le and as D0 DC in be.
    le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  EXPECT_EQ(decodeBibleText(le + QByteArray("\x41", 1)), expected);  // odd last byte ignored
  EXPECT_EQ(decodeBibleText(be), expected);
}

TEST(DecodeBibleText, RefusesALegacyCodePage) {
  // C5 opens a two-byte UTF-8 sequence, but C2 cannot continue one, so the bytes are not valid
  // UTF-8 and must be refused rather than filled with replacement characters.
  const QByteArray cp949("\xC5\xC2\xC3\xCA\xBF\xA1", 6);  // 태초에 in a Korean code page
  try {
    decodeBibleText(cp949);
    // Reached only when no exception came; without it a silent wrong decoding would pass the test.
    FAIL() << "decoded";
  } catch (const BibleImportError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("UTF-8")));
  }
}

TEST(DecodeXmlEntities, DecodesNamedAndNumericReferences) {
  // The nbsp entity yields U+00A0, not a plain blank; turning it into one is left to the white
  // space joining in addVerse.
  EXPECT_EQ(decodeXmlEntities(QStringLiteral("a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;&nbsp;f")),
            QStringLiteral("a & b <c> \"d\" 'e'\u00A0f"));
  // Decimal 945 is hex 3B1, alpha. U+1F600 lies above FFFF, so it must become a surrogate pair in
  // the QString.
  EXPECT_EQ(decodeXmlEntities(QStringLiteral("&#945;&#x3B2;&#x1F600;")), QStringLiteral("αβ😀"));
  // An unknown name, a value above 10FFFF and a lone surrogate stay exactly as typed, so no text
  // is lost and no invalid character is made.
  EXPECT_EQ(decodeXmlEntities(QStringLiteral("&copy; &#x110000; &#xD800;")),
            QStringLiteral("&copy; &#x110000; &#xD800;"));
}

TEST(DefaultBibleName, CutsTheExtension) {
  // The double extension .bbl.mybible goes as a whole, whereas web.bible.usfm below loses only its
  // last part.
  EXPECT_EQ(defaultBibleName(QStringLiteral("/x/kjv.bbl.mybible")), QStringLiteral("kjv"));
  EXPECT_EQ(defaultBibleName(QStringLiteral("/x/KJV.SQLite3")), QStringLiteral("KJV"));
  EXPECT_EQ(defaultBibleName(QStringLiteral("/x/web.bible.usfm")), QStringLiteral("web.bible"));
  EXPECT_EQ(defaultBibleName(QStringLiteral("/x/plain")), QStringLiteral("plain"));
  // Nothing is left once the extension is cut, so a fixed Korean name stands in for the empty one.
  EXPECT_EQ(defaultBibleName(QStringLiteral("/x/.usfm")), QStringLiteral("내 성경"));
}

TEST(PersonalModuleId, SlugsTheNameAndAvoidsTakenIds) {
  // The callback tells whether an id is already in use; this one leaves every id free.
  const auto none = [](const QString&) { return false; };
  EXPECT_EQ(personalModuleId(QStringLiteral("My Bible!"), none), QStringLiteral("my-my-bible"));
  const auto firstTaken = [](const QString& id) { return id == QLatin1String("my-my-bible"); };
  // The first candidate is taken, so a number is appended, starting at 2.
  EXPECT_EQ(personalModuleId(QStringLiteral("My Bible!"), firstTaken), QStringLiteral("my-my-bible-2"));
  const QString sixty(60, QLatin1Char('a'));
  // The slug is cut to 40 characters before the prefix goes on, so the longest id here has 43.
  EXPECT_EQ(personalModuleId(sixty, none), QStringLiteral("my-") + QString(40, QLatin1Char('a')));
  // The slug is 39 letters, a dash and b, 41 characters in all. Cutting at 40 leaves the dash at
  // the end, and it must go too.
  EXPECT_EQ(personalModuleId(QString(39, QLatin1Char('a')) + QStringLiteral(" b"), none),
            QStringLiteral("my-") + QString(39, QLatin1Char('a')));  // no trailing "-" after the cut
  // Hangul gives no ASCII letters for a slug, so the id gets some other non-empty tail. Only its
  // alphabet is pinned here, not its value.
  const QString korean = personalModuleId(QStringLiteral("개역 성경"), none);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^my-[0-9a-z]+$")).match(korean).hasMatch()) << korean.toStdString();
}

TEST(ImportStamps, FormatLocalTime) {
  // The version stamp leaves month and day unpadded, pads the time to six digits and drops the
  // milliseconds. The timestamp pads every part and keeps the 123.
  const QDateTime t(QDate(2025, 3, 7), QTime(9, 15, 2, 123));
  EXPECT_EQ(importVersionStamp(t), QStringLiteral("2025.3.7.091502"));
  EXPECT_EQ(importTimestamp(t), QStringLiteral("2025-03-07T09:15:02.123"));
}

}  // namespace
