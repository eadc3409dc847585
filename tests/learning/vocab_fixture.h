#pragma once
// A small vocabulary module written by the tests: two chapters of John with
// words and idioms, in the shapes a module file may have.
#include <QString>

namespace tarvene::test {

struct VocabFixtureShape {
  QString id = QStringLiteral("vocab-test");
  bool highlightColumns = true;  // chapter_items.hl_start / hl_end
  bool idiomIpa = true;          // idioms.ipa
  bool tradColumns = false;      // words.trad, idioms.trad
  bool language = true;          // module_info "language" ("en")
  bool title = true;
};

// John 3 (book 43): four words (one with an empty English gloss, one without a
// level, one with a stored range past the end of its example) and two idioms;
// John 4: two words, one of them also listed in John 3. The words table holds
// four more words no chapter lists, so a quiz finds distractors.
void writeVocabFixture(const QString& path, const VocabFixtureShape& shape = {});

}  // namespace tarvene::test
