#pragma once
// The 66 books of the Protestant canon as the core module lists them: number,
// OSIS code, testament, chapter count and the names people use in each language.
#include <array>
#include <string_view>
#include <vector>

namespace tarvene::library {

struct BookName {
  std::string_view lang;  // "ko", "en", "zh"
  std::string_view name;
  std::string_view abbr;
  // Further names a reader may type, "|"-separated; empty when there are none.
  std::string_view aliases;
};

struct BookEntry {
  int id;  // 1..66
  std::string_view osis;
  std::string_view testament;  // "OT" or "NT"
  int chapters;
  std::array<BookName, 3> names;
};

// The books in ascending id order.
const std::vector<BookEntry>& bookTable();

// The entry with this OSIS code, or nullptr for books outside the list (deuterocanon).
const BookEntry* bookByOsis(std::string_view osis);

// Splits an alias field at "|".
std::vector<std::string_view> splitAliases(std::string_view aliases);

}  // namespace tarvene::library
