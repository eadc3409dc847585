#pragma once
// Small builders for the import tests: zip archives made byte by byte (so a
// test can set flags and methods a zip library would refuse), and the SQLite
// layouts of other Bible programs.
#include <QByteArray>
#include <QString>
#include <ostream>
#include <utility>
#include <vector>

#include "modules/import/parsed_bible.h"

// Readable failures: gtest prints QString as its text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tarvene::bibleimport::test {

struct ZipEntry {
  QString name;
  QByteArray data;
  bool deflate = true;
  int flags = 0;
  int method = -1;  // overrides the method written to the headers
};
QByteArray makeZip(const std::vector<ZipEntry>& entries);

struct FixtureVerse {
  int book;
  int chapter;
  int verse;
  QString text;
};
// MySword / e-Sword: table Bible (Book, Chapter, Verse, Scripture).
void writeMySwordFile(const QString& path, const std::vector<FixtureVerse>& verses);
// MyBible: table verses (book_number, chapter, verse, text); books given as
// MyBible numbers.
void writeMyBibleFile(const QString& path, const std::vector<FixtureVerse>& verses);

// The verse text under book, chapter and verse, or an empty text.
QString verseText(const ParsedBible& bible, int book, int chapter, int verse);

}  // namespace tarvene::bibleimport::test
