/*
 * Maps the search kinds and scopes to their labels in the interface language, and a scope to the
 * range of book numbers it covers. The return after each switch serves values outside the enum.
 */
#include "search/search_types.h"

#include "core/l10n/localize.h"

namespace tarvene {

QString searchKindLabel(SearchKind kind) {
  switch (kind) {
    case SearchKind::words: return localize("단어");
    case SearchKind::related: return localize("비슷한 단어");
    case SearchKind::events: return localize("사건");
    case SearchKind::geography: return localize("지형·지명");
    case SearchKind::people: return localize("인물");
    case SearchKind::climate: return localize("기후");
    case SearchKind::plants: return localize("식물");
    case SearchKind::animals: return localize("동물");
  }
  return {};
}

QString searchScopeLabel(SearchScope scope) {
  switch (scope) {
    case SearchScope::all: return localize("전체");
    case SearchScope::ot: return localize("구약");
    case SearchScope::nt: return localize("신약");
    case SearchScope::book: return localize("성경 선택");
  }
  return {};
}

// Books are numbered 1 to 66, with the New Testament starting at 40. The book argument matters for
// the book scope alone and is passed through unchecked, so its default of 0 would give the range 0
// to 0.
std::pair<int, int> scopeBookRange(SearchScope scope, int book) {
  switch (scope) {
    case SearchScope::all: return {1, 66};
    case SearchScope::ot: return {1, 39};
    case SearchScope::nt: return {40, 66};
    case SearchScope::book: return {book, book};
  }
  return {1, 66};
}

}  // namespace tarvene
