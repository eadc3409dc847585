#pragma once
// The installed Bible versions as the pickers offer them (the word
// extraction's "성경 선택"): id, title and language of each one that opens.
// Opening every Bible file is slow, so the list is read once and kept until
// the registry announces a module change; a file that cannot be opened or
// read is left out (and logged), never offered as a choice that fails.
#include <QString>
#include <vector>

namespace tarvene {

class AppController;

struct BibleChoice {
  QString id;
  QString title;  // in the content language, else English, else the id
  QString language;
  bool operator==(const BibleChoice&) const = default;
};

// In registry order. Titles follow the UI language at every call.
std::vector<BibleChoice> installedBibleChoices(AppController& controller);

}  // namespace tarvene
