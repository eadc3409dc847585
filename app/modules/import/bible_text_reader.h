#pragma once
// One reader per text form of a Bible (USFM, OSIS, verse lists), all behind one
// interface so the pipeline and the zip reader pick them alike.
#include <QString>

#include "modules/import/parsed_bible.h"

namespace tarvene::bibleimport {

class BibleTextReader {
 public:
  virtual ~BibleTextReader() = default;
  // The `format` a ParsedBible filled by this reader carries.
  virtual QString format() const = 0;
  // Adds the verses of `text` to `into`; may be called for several texts.
  virtual void parse(ParsedBible& into, const QString& text) const = 0;
};

}  // namespace tarvene::bibleimport
