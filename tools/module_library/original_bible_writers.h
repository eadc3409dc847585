#pragma once
// The original-language Bibles of the Bible-editor data: the Open Scriptures
// Hebrew Bible (Westminster Leningrad Codex with lemma and morphology per word)
// and the SBL Greek New Testament with the MorphGNT parsing. Each is a Bible
// module whose words table holds every word with its Strong's number, its
// morphology code and its lemma.
#include <QString>
#include <string>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

class HebrewBibleWriter : public ModuleWriter {
 public:
  // morphhbDir holds the OSIS books (Gen.xml …) and VerseMap.xml.
  explicit HebrewBibleWriter(QString morphhbDir);
  std::string id() const override { return "hbo-oshb"; }
  std::string kind() const override { return "bible"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  QString dir_;
};

class GreekBibleWriter : public ModuleWriter {
 public:
  // morphgntDir holds "61-Mt-morphgnt.txt" …; the Strong's numbers come from the
  // lemmas of the Greek dictionary at strongsGreekPath.
  GreekBibleWriter(QString morphgntDir, QString sblgntXmlPath, QString strongsGreekPath);
  std::string id() const override { return "grc-sblgnt"; }
  std::string kind() const override { return "bible"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  QString dir_;
  QString sblgntPath_;
  QString strongsPath_;
};

// One word of the tagged Greek text and where it stands in its verse's text.
struct GreekWord {
  QString surface;  // the word without punctuation
  QString morph;    // part of speech, a blank, the parse code
  QString lemma;
  qsizetype start = 0;  // its range in the verse text, in UTF-16 code units, end exclusive
  qsizetype end = 0;
};

struct GreekVerse {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  QString text;  // as the Bible module holds it
  std::vector<GreekWord> words;
};

// The SBLGNT with the MorphGNT parsing (morphgntDir holds "61-Mt-morphgnt.txt"
// …), verse by verse in Bible order. Throws std::runtime_error on a bad line
// or when a book is missing.
std::vector<GreekVerse> readMorphGnt(const QString& morphgntDir);

// The SBLGNT's own title and licence lines, as one credit line.
QString sblgntCredits(const QString& sblgntXmlPath);

// One word of the Hebrew text: its Strong's number ("H430"; empty for none)
// and where it stands in its verse's text.
struct HebrewWord {
  QString surface;
  std::string strong;
  QString morph;
  QString lemma;
  qsizetype start = 0;  // UTF-16 code units, end exclusive
  qsizetype end = 0;
};

struct HebrewVerse {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  QString text;  // as the Bible module holds it
  std::vector<HebrewWord> words;
};

// The OSHB (morphhbDir holds Gen.xml … and VerseMap.xml) verse by verse in
// Bible order, in the English numbering. Throws std::runtime_error on a file
// that cannot be read or parsed.
std::vector<HebrewVerse> readOshb(const QString& morphhbDir);

// Which Hebrew word of a verse the second part starts at, when a verse of the
// codex is divided between two verses of the English numbering: after the
// verse's main pause, the word with the atnach, or in the poetic books (Psalms,
// Proverbs, Job) the word with 'oleh we-yored where it has one; else in the middle.
size_t hebrewVerseSplit(const std::vector<QString>& surfaces, bool poetic);

}  // namespace tarvene::library
