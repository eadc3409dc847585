// Zips of USFM and OSIS files, and the limits that keep a hostile one small.
#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "modules/import/bible_import_error.h"
#include "modules/import/bible_zip_reader.h"

using namespace tarvene::bibleimport;
using namespace tarvene::bibleimport::test;

namespace {

// The smallest USFM book, with only verse 1:1, so the number of verses in a result equals the
// number of books that were read.
QByteArray usfmBook(const char* code, const char* text) {
  return QStringLiteral("\\id %1\n\\c 1\n\\v 1 %2\n").arg(QLatin1String(code), QString::fromUtf8(text)).toUtf8();
}

// The OSIS counterpart of usfmBook. One arg call fills the three places of %1, giving for "Gen"
// the ids Gen, Gen.1 and Gen.1.1.
QByteArray osisBook(const char* code, const char* text) {
  return QStringLiteral(
             "<?xml version=\"1.0\"?><osis><div type=\"book\" osisID=\"%1\"><chapter osisID=\"%1.1\">"
             "<verse osisID=\"%1.1.1\">%2</verse></chapter></div></osis>")
      .arg(QLatin1String(code), QString::fromUtf8(text))
      .toUtf8();
}

// Gives an empty text when the zip is accepted, so a case that should be refused but is read shows
// up as a mismatch.
QString failureOf(const QByteArray& zip) {
  try {
    readBibleZip(zip);
  } catch (const BibleImportError& e) {
    return e.message();
  }
  return {};
}

TEST(BibleZipReader, UsfmBooksInAnyOrderMakeOneBible) {
  // Mixes deflated and stored members, a folder entry, several extensions and two kinds of member
  // to pass over. notes.txt is left out although it looks like a verse list, while MAT.txt is read
  // because its content is USFM. The file under __MACOSX must not count, even with a fitting
  // extension and valid text.
  const auto bible = readBibleZip(makeZip({{"web/REV.usfm", usfmBook("REV", "Revelation")},
                                           {"web/", {}, false},
                                           {"web/GEN.SFM", usfmBook("GEN", "Genesis"), false},
                                           {"__MACOSX/web/._GEN.usfm", usfmBook("EXO", "resource fork")},
                                           {"web/JHN.ptx", usfmBook("JHN", "John")},
                                           {"web/notes.txt", QByteArray("Gen 1:1 a verse list is not read")},
                                           {"web/MAT.txt", usfmBook("MAT", "Matthew under another name")}}));
  EXPECT_EQ(bible.format, QStringLiteral("USFM"));
  // Revelation, Genesis, John and Matthew, one verse each.
  ASSERT_EQ(bible.verses.size(), 4u);
  // The verses are ordered by key, not by their place in the archive, so Genesis comes first
  // although Revelation was packed first.
  EXPECT_EQ(bible.verses.begin()->second, QStringLiteral("Genesis"));
  EXPECT_EQ(verseText(bible, 40, 1, 1), QStringLiteral("Matthew under another name"));
  EXPECT_TRUE(verseText(bible, 2, 1, 1).isEmpty());
}

TEST(BibleZipReader, EveryOsisBookOfAZipIsRead) {
  // An .xml member that is not OSIS is passed over without failing the whole zip. The other three
  // give one verse each.
  const auto bible = readBibleZip(makeZip({{"Gen.xml", osisBook("Gen", "Genesis")},
                                           {"readme.xml", QByteArray("<readme>not osis</readme>")},
                                           {"Exod.osis", osisBook("Exod", "Exodus")},
                                           {"Rev.xml", osisBook("Rev", "Revelation")}}));
  EXPECT_EQ(bible.format, QStringLiteral("OSIS"));
  EXPECT_EQ(bible.verses.size(), 3u);
  EXPECT_EQ(verseText(bible, 66, 1, 1), QStringLiteral("Revelation"));
}

TEST(BibleZipReader, UsfmWinsOverOsisUnlessItHoldsNoVerse) {
  const auto withUsfm =
      readBibleZip(makeZip({{"a.xml", osisBook("Gen", "osis")}, {"b.usfm", usfmBook("GEN", "usfm")}}));
  EXPECT_EQ(withUsfm.format, QStringLiteral("USFM"));
  // A book with an \id line but no verses does not count as USFM found, so the OSIS member is
  // used.
  const auto emptyUsfm =
      readBibleZip(makeZip({{"a.xml", osisBook("Gen", "osis")}, {"b.usfm", QByteArray("\\id FRT\n")}}));
  EXPECT_EQ(emptyUsfm.format, QStringLiteral("OSIS"));
  // With nothing to fall back on, the result is an empty Bible and not an exception. That differs
  // from a zip with no Bible member at all, which is refused.
  const auto onlyEmptyUsfm = readBibleZip(makeZip({{"b.usfm", QByteArray("\\id FRT\n")}}));
  EXPECT_TRUE(onlyEmptyUsfm.verses.empty());
}

struct ZipFailure {
  const char* label;
  QByteArray zip;
  const char* message;
};

// Names the case in test listings (the default prints its bytes, pointers included).
[[maybe_unused]] void PrintTo(const ZipFailure& c, std::ostream* out) { *out << c.label; }

class BibleZipFailureTest : public ::testing::TestWithParam<ZipFailure> {};

TEST_P(BibleZipFailureTest, RefusesWithItsMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(failureOf(c.zip), QString::fromUtf8(c.message)) << c.label;
}

// The end record written by makeZip is 22 bytes long, having no comment. The 70000 spaces put in
// its place are more than the largest zip comment, 65535 bytes, plus the record itself, so a
// search back from the end finds no signature however far it may rightly look.
QByteArray zipWithoutEndRecord() {
  QByteArray zip = makeZip({{"a.usfm", usfmBook("GEN", "x")}});
  return zip.left(zip.size() - 22) + QByteArray(70000, ' ');
}

// Two claims of 300 MiB make 600 MiB declared in total, though the members hold a few bytes. The
// size can thus be refused from the directory, before anything is unpacked.
QByteArray zipDeclaringTooMuch() {
  QByteArray zip = makeZip({{"a.usfm", usfmBook("GEN", "x"), false}, {"b.usfm", usfmBook("EXO", "y"), false}});
  // Claim 300 MiB for each member in its central-directory entry.
  qsizetype at = 0;
  while ((at = zip.indexOf(QByteArray("PK\x01\x02", 4), at)) >= 0) {
    const quint32 size = 300u * 1024 * 1024;
    // The unpacked size stands 24 bytes into a directory entry, lowest byte first: 300 MiB is
    // 0x12C00000 and is written as 00 00 C0 12.
    for (int i = 0; i < 4; ++i) zip[at + 24 + i] = char((size >> (8 * i)) & 0xFF);
    // Steps past the signature just found; otherwise indexOf would find the same entry for ever.
    at += 4;
  }
  return zip;
}

// The directory claims 10 bytes, but the member inflates to 100000. The reader has to stop at the
// declared size, since a small claim would otherwise get past the check of the total.
QByteArray zipInflatingPastItsSize() {
  QByteArray zip = makeZip({{"a.usfm", QByteArray(100000, 'a')}});
  const qsizetype at = zip.indexOf(QByteArray("PK\x01\x02", 4));
  for (int i = 0; i < 4; ++i) zip[at + 24 + i] = char(i == 0 ? 10 : 0);
  return zip;
}

// The truncated case loses its first ten bytes but keeps its end record, so the stored offsets no
// longer fit. In the encrypted case the flag is on key.bin, which is no Bible file, and the whole
// zip is still refused. Method 12 is neither stored (0) nor deflate (8).
INSTANTIATE_TEST_SUITE_P(
    Refusals, BibleZipFailureTest,
    ::testing::Values(
        ZipFailure{"no end record", zipWithoutEndRecord(), ".zip 파일이 손상되었습니다."},
        ZipFailure{"truncated", makeZip({{"a.usfm", usfmBook("GEN", "x")}}).mid(10), ".zip 파일이 손상되었습니다."},
        ZipFailure{"encrypted member", makeZip({{"a.usfm", usfmBook("GEN", "x")}, {"key.bin", "k", false, 1}}),
                   "암호가 걸린 .zip은 가져올 수 없습니다."},
        ZipFailure{"other method", makeZip({{"a.usfm", usfmBook("GEN", "x"), false, 0, 12}}),
                   "이 .zip의 압축 방식은 읽을 수 없습니다. 일반 zip으로 다시 묶어 주세요."},
        ZipFailure{"declared total", zipDeclaringTooMuch(), ".zip을 풀면 너무 큽니다."},
        ZipFailure{"inflates past size", zipInflatingPastItsSize(), ".zip을 풀면 너무 큽니다."},
        ZipFailure{"no bible member", makeZip({{"readme.md", "hello"}}),
                   ".zip 안에서 USFM·OSIS 성경 파일을 찾지 못했습니다."}),
    [](const auto& info) {
      // gtest allows only letters, digits and underscores in these names, so "no end record"
      // becomes no_end_record. The labels must also differ from one another.
      QString name = QString::fromLatin1(info.param.label);
      name.replace(QLatin1Char(' '), QLatin1Char('_'));
      return name.toStdString();
    });

TEST(UnzipBibleZip, ALaterMemberOfTheSameNameReplacesTheEarlier) {
  // The replacement keeps the place of the first "a.usfm", so the result is a.usfm with "three"
  // and then b.usfm. It also arrives stored while the first was deflated.
  const auto members = unzipBibleZip(makeZip({{"a.usfm", "one"}, {"b.usfm", "two"}, {"a.usfm", "three", false}}));
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].first, QStringLiteral("a.usfm"));
  EXPECT_EQ(members[0].second, QByteArray("three"));
}

}  // namespace
