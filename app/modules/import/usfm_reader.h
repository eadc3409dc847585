#pragma once
#include "modules/import/bible_text_reader.h"

namespace tarvene::bibleimport {

// USFM, one or many books per text: keeps the running verse text, drops
// headers, headings, introductions, notes, figures and every marker.
class UsfmReader : public BibleTextReader {
 public:
  QString format() const override { return QString::fromLatin1(kFormatUsfm); }
  void parse(ParsedBible& into, const QString& text) const override;
};

// Whether a text begins with an \id line (a USFM file under any name).
bool looksLikeUsfm(const QString& text);

void parseUsfm(ParsedBible& bible, const QString& text);
void parseUsfmBook(ParsedBible& bible, int book, const QString& text);
QString cleanUsfmText(const QString& text);

}  // namespace tarvene::bibleimport
