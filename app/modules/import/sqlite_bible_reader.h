#pragma once
// Bibles of other programs kept in SQLite files: MySword and e-Sword (table
// Bible) and MyBible (table verses). The tables tell the kind; the name only
// tells e-Sword from MySword.
#include <QString>

#include "modules/import/parsed_bible.h"

namespace tarvene::bibleimport {

ParsedBible readSqliteBible(const QString& path, const QString& lowerPath);

// Plain text of an RTF verse fragment (e-Sword, some MySword files).
QString rtfToText(const QString& text);
QString cleanMyBibleText(const QString& text);
QString cleanMySwordText(const QString& text);

}  // namespace tarvene::bibleimport
