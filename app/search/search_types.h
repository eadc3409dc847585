#pragma once
// The records every Bible search returns and the choices that shape it.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tarvene {

// Declaration order is the chip order of the search screen.
enum class SearchKind { words, related, events, geography, people, climate, plants, animals };
inline constexpr SearchKind kSearchKinds[] = {SearchKind::words,     SearchKind::related, SearchKind::events,
                                              SearchKind::geography, SearchKind::people,  SearchKind::climate,
                                              SearchKind::plants,    SearchKind::animals};
// The kind's chip label in the UI language.
QString searchKindLabel(SearchKind kind);

struct VerseHit {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  QString text;
};

struct SearchResult {
  std::vector<VerseHit> verses;  // at most kMaxSearchVerses
  QStringList terms;             // what the screen highlights
  QStringList labels;            // matched related-word entries
  bool more = false;             // more verses matched than the result holds
};

inline constexpr int kMaxSearchVerses = 500;
// One row beyond the cap tells "more" apart from "exactly 500".
inline constexpr int kSearchRowLimit = kMaxSearchVerses + 1;

enum class SearchScope { all, ot, nt, book };
inline constexpr SearchScope kSearchScopes[] = {SearchScope::all, SearchScope::ot, SearchScope::nt, SearchScope::book};
QString searchScopeLabel(SearchScope scope);
// First and last book, both inclusive; `book` is the chosen book for SearchScope::book.
std::pair<int, int> scopeBookRange(SearchScope scope, int book = 0);

}  // namespace tarvene
