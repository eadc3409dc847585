#pragma once
#include <QHash>

#include "modules/import/bible_text_reader.h"

namespace tarvene::bibleimport {

// OSIS XML without building a tree: verse containers and milestone pairs
// alike, with notes, titles, variant readings and headers dropped.
class OsisReader : public BibleTextReader {
 public:
  QString format() const override { return QString::fromLatin1(kFormatOsis); }
  void parse(ParsedBible& into, const QString& text) const override;
};

bool looksLikeOsis(const QString& text);

void parseOsis(ParsedBible& bible, const QString& text);
QHash<QString, QString> parseXmlAttributes(const QString& text);
QString cleanOsisText(const QString& text);

}  // namespace tarvene::bibleimport
