#pragma once
// The version comparison: the same verses of one chapter in every installed
// Bible, 25 versions a page, narrowed by a search and the hidden list
// (setting "compareHidden").
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tarvene {

class AppController;

inline constexpr int kCompareVersionsPerPage = 25;

struct CompareRow {
  QString id;
  QString title;
  QString language;
  QString direction;
  std::vector<std::pair<int, QString>> entries;  // in the page's verse order
  bool operator==(const CompareRow&) const = default;
};

// What a comparison read: its rows and the titles of versions it had to skip
// because their files could not be opened or read.
struct CompareResult {
  std::vector<CompareRow> rows;
  QStringList skipped;
};

// The rows read from each module file, kept by the page that owns it so that a
// notification does not reopen 25 files. An entry stays good while the module
// keeps its installed version and file and the content language is the same.
class CompareCache {
 public:
  struct Entry {
    QString stamp;                  // installed version, file and title language
    std::optional<CompareRow> row;  // none: the version has none of the verses
    bool failed = false;
  };
  std::map<QString, Entry> entries;
  int opened = 0;  // module files opened so far (for tests and benchmarks)
};

std::set<QString> compareHiddenVersions(AppController& controller);
// Stores the set as "compareHidden" and notifies.
void saveCompareHidden(AppController& controller, const std::set<QString>& hidden);

// The installed Bibles the search admits, the current version first.
QStringList compareCandidateIds(AppController& controller, const QString& searchText);
// Candidates over 25, rounded up, within 1 … 999,999.
int comparePageCount(int candidates);
std::set<QString> comparePageVersionIds(const QStringList& candidates, int pageIndex);
// "1 / 3 · 61"
QString comparePagerText(int pageIndex, int pageCount, int candidates);

// The rows of the admitted versions that have at least one of the verses;
// `all` ignores the hidden list. A version whose file fails is skipped and
// named in the result instead of failing the whole comparison.
CompareResult compareVerses(AppController& controller, int book, int chapter, const std::vector<int>& verses,
                            const std::set<QString>& admitted, bool all = false, CompareCache* cache = nullptr);

// "<abbreviation> <chapter>:<verses>" with 7, 3-7 or 1,3,5 for the verses.
QString compareRefLabel(AppController& controller, int book, int chapter, const std::vector<int>& verses);
QString compareCopyText(const QString& refLabel, const std::vector<CompareRow>& rows, int verseCount);

}  // namespace tarvene
