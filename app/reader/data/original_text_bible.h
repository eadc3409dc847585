#pragma once
// The installed original-language Bible (Hebrew or Greek, with word data) that
// holds a book. Which modules qualify is looked up once per module and kept
// until modules are installed or removed.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "reader/data/bible_version.h"

namespace tarvene {

class AppController;

struct OriginalTextBibleCache {
  struct Entry {
    std::shared_ptr<BibleVersion> version;
    std::set<int> books;
  };
  // None: not an original-language Bible with word data, or unusable.
  std::map<QString, std::optional<Entry>> byModule;
  bool attached = false;
};

// The first installed Bible, in registry order, whose id starts with "hbo",
// "he" or "grc" (before the first "-"), that has word data and the book; null otherwise.
std::shared_ptr<BibleVersion> originalTextBibleForBook(AppController& controller, int book);
// Closes the cached versions and forgets every lookup.
void closeOriginalTextBibles(AppController& controller);

}  // namespace tarvene
