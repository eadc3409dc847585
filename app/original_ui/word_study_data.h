#pragma once
// Where a Strong's number occurs in an original-language Bible with word data:
// how often, in which books, in which verses and in which inflected forms. Each
// query answers its empty value, without asking the database, for a Bible
// without word data.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "search/search_types.h"

namespace tarvene {

class AppController;
class BibleVersion;

struct StrongForm {
  QString surface;
  std::optional<QString> morph;
  int count = 0;
  bool operator==(const StrongForm&) const = default;
};

inline constexpr int kMaxOccurrenceVerses = 300;
inline constexpr int kFrequentForms = 10;

int countStrongOccurrences(BibleVersion& bible, const QString& strongId);
std::map<int, int> strongCountsByBook(BibleVersion& bible, const QString& strongId);
// The most frequent forms, at most kFrequentForms: forms that differ only in
// accents, breathings or cantillation (and Greek case) count as one.
std::vector<StrongForm> frequentStrongForms(BibleVersion& bible, const QString& strongId);
// The distinct verses holding the number, in the order of the verses table; at most 300.
std::vector<VerseHit> strongOccurrenceVerses(BibleVersion& bible, const QString& strongId);

// The Bible a number's occurrences are read from: the one holding Genesis for a
// Hebrew number ("H…"), else the one holding Matthew.
std::shared_ptr<BibleVersion> wordStudyBible(AppController& controller, const QString& strongId);

}  // namespace tarvene
