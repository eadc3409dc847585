#pragma once
// Turns the OSIS markup of one verse, as SWORD modules store it, into the plain
// verse text a Bible module holds, keeping the Strong's numbers of tagged words.
#include <string>
#include <string_view>
#include <vector>

namespace tarvene::library {

struct StrongTag {
  int position = 0;    // order of the tagged word in the verse, from 1
  std::string strong;  // "H430", "G25"
  std::string word;    // the word or phrase the number is attached to
  bool operator==(const StrongTag&) const = default;
};

struct CleanVerse {
  std::string text;
  std::vector<StrongTag> tags;
  // Per tag, the text between the previous tagged word and this one (", and "
  // in "Abram, Nahor, and Haran"): what a reader of the names' order needs.
  std::vector<std::string> gaps;
};

// Notes, non-canonical titles, speakers and every tag go; the words of canonical
// titles (psalm superscriptions) stay, as they are part of the text. Where a
// removed element stood between two words a blank keeps them apart.
CleanVerse cleanOsisVerse(std::string_view osis);

// The one form of a Strong's number in every module: its letter and the number
// without padding or a distinguishing suffix. "strong:H0430", "H0430" and
// "H1254a" → "H430", "H1254"; empty for anything that is no Strong's number.
std::string normalizeStrong(std::string_view lemmaToken);

}  // namespace tarvene::library
