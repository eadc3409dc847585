#pragma once
// The built-in related-word table behind the search kinds other than `words`:
// Korean, English and Chinese alternatives and, for events, fixed passages.
#include <QString>
#include <QStringList>
#include <vector>

#include "search/search_types.h"

namespace tarvene {

struct RelatedTerms {
  // One passage inside a chapter; 0 means from the first or to the last verse.
  struct Range {
    int book;
    int chapter;
    int fromVerse;
    int toVerse;
  };
  SearchKind kind;
  const char* ko;  // alternatives separated by "|"
  const char* en;
  const char* zh;
  std::vector<Range> ranges;
};

// The 80 entries in their fixed order.
const std::vector<RelatedTerms>& relatedTermsTable();

// Entries of the kind (every kind for `related`) with an alternative in any
// language containing the trimmed text, ignoring case; all of them for an
// empty text. Table order.
std::vector<const RelatedTerms*> matchRelatedTerms(const QString& text, SearchKind kind);
// The alternatives in the searched Bible's language: ko…, zh…, else English.
QStringList termsInLanguage(const RelatedTerms& entry, const QString& languageCode);
// The first alternative in the UI language.
QString relatedTermsLabel(const RelatedTerms& entry);

}  // namespace tarvene
