#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "modules/import/bible_text_reader.h"

namespace tarvene::bibleimport {

// Further book names (core-module names, abbreviations and aliases) in the
// order the caller collected them; a later equal name replaces an earlier one.
using ExtraBookNames = QList<QPair<QString, int>>;

// Book names of one verse list: numbers, OSIS and USFM codes, English names
// and the extra names; case and blanks do not matter. Answers are cached.
class BookNameResolver {
 public:
  explicit BookNameResolver(const ExtraBookNames& extra);
  std::optional<int> resolve(const QString& name);

 private:
  std::optional<int> lookup(const QString& name) const;

  QHash<QString, int> names_;
  QHash<QString, int> folded_;  // lower-cased, blanks removed; first in table order wins
  QHash<QString, std::optional<int>> cache_;
};

// Tab- and comma-separated tables (book, chapter, verse, text) and plain lines
// of a reference followed by the text.
class TextBibleReader : public BibleTextReader {
 public:
  TextBibleReader(ExtraBookNames extra, bool csv) : extra_(std::move(extra)), csv_(csv) {}
  QString format() const override { return QString::fromLatin1(kFormatText); }
  void parse(ParsedBible& into, const QString& text) const override;

 private:
  ExtraBookNames extra_;
  bool csv_;
};

// The parts of a reference line "<book> <chapter>:<verse>[-<verse>] <text>",
// found in one pass over the line (the work grows with the line's length only).
struct VerseLine {
  QStringView book;
  QStringView chapter;
  QStringView verse;
  QStringView text;
};
std::optional<VerseLine> matchVerseLine(QStringView line);

inline constexpr qsizetype kMaxBookNameLength = 100;

void parseTextBible(ParsedBible& bible, const QString& text, const ExtraBookNames& extra, bool csv);
QStringList splitLines(const QString& text);
QStringList splitCsvLine(const QString& line);

}  // namespace tarvene::bibleimport
