/*
 * Reads the same verses from several installed Bibles and turns them into rows for the screen or
 * the clipboard. A caller gets the matching ids from compareCandidateIds, cuts one page out of
 * them with comparePageVersionIds and passes that set to compareVerses, which leaves out hidden
 * versions and reads the rest. The set carries no order, so compareVerses sorts the rows itself,
 * the current version first as in the candidate list. An optional cache owned by the caller spares
 * it from opening files again.
 */
#include "reader/views/version_compare.h"

#include <algorithm>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/settings_store.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"

namespace tarvene {

namespace {

const QString kHiddenKey = QStringLiteral("compareHidden");
const QString kCompareBible = QStringLiteral("bible");

// Verses the version lacks are left out; if none is found there is no row, which is not a failure.
// Exceptions pass through to compareVerses, which does count them as one.
std::optional<CompareRow> readRow(const QString& id, BibleVersion& version, const QString& titleLanguage, int book,
                                  int chapter, const std::vector<int>& verses) {
  CompareRow row;
  for (int v : verses) {
    if (auto text = version.lookupVerseText(book, chapter, v)) row.entries.emplace_back(v, *text);
  }
  if (row.entries.empty()) return std::nullopt;
  row.id = id;  // the module's id, which a copied file's own record may not repeat
  row.title = version.titleIn(titleLanguage);
  if (row.title.isEmpty()) row.title = id;
  row.language = version.language;
  row.direction = version.direction;
  return row;
}

}  // namespace

std::set<QString> compareHiddenVersions(AppController& controller) {
  const QStringList list = controller.settings().textList(kHiddenKey);
  return {list.begin(), list.end()};
}

// Notifies even when the set is the same as before.
void saveCompareHidden(AppController& controller, const std::set<QString>& hidden) {
  QStringList list;
  for (const QString& id : hidden) list << id;
  controller.settings().setStringList(kHiddenKey, list);
  controller.notifyListeners();
}

QStringList compareCandidateIds(AppController& controller, const QString& searchText) {
  const QString q = searchText.trimmed().toLower();
  const auto& current = controller.state<ReaderState>().currentVersion;
  QStringList ids;
  for (const InstalledModule& record : installedModulesOfKind(controller, kCompareBible)) {
    if (!q.isEmpty()) {
      // Title, id and language form one lower-case string, so a search may match any part of it,
      // even across the joins: "Foo Bible", "foo" and "en" are found by "bible foo".
      const QString hay = moduleTitle(controller, record.id) + QLatin1Char(' ') + record.id + QLatin1Char(' ') +
                          moduleLanguage(controller, record.id).value_or(QString());
      if (!hay.toLower().contains(q)) continue;
    }
    ids << record.id;
  }
  if (current) {
    // indexOf gives -1 when the search left the current version out and 0 when it already leads;
    // neither needs a move.
    if (const qsizetype at = ids.indexOf(current->id); at > 0) ids.move(at, 0);
  }
  return ids;
}

int comparePageCount(int candidates) {
  // Rounds up: 61 candidates give 85 / 25 = 3 pages. None gives 24 / 25 = 0, raised to 1 so that
  // there is always a page to show. The sum is taken in 64 bits so that it cannot overflow.
  const long long pages = (static_cast<long long>(candidates) + kCompareVersionsPerPage - 1) / kCompareVersionsPerPage;
  return static_cast<int>(std::clamp<long long>(pages, 1, 999'999));
}

// Page index 2 of 61 candidates covers positions 50 to 60, eleven ids. A page past the end gives
// an empty set; the index must not be negative, since only the upper end is checked.
std::set<QString> comparePageVersionIds(const QStringList& candidates, int pageIndex) {
  std::set<QString> ids;
  const qsizetype from = static_cast<qsizetype>(pageIndex) * kCompareVersionsPerPage;
  for (qsizetype i = from; i < candidates.size() && i < from + kCompareVersionsPerPage; ++i) ids.insert(candidates[i]);
  return ids;
}

QString comparePagerText(int pageIndex, int pageCount, int candidates) {
  return QStringLiteral("%1 / %2 · %3").arg(pageIndex + 1).arg(pageCount).arg(candidates);
}

CompareResult compareVerses(AppController& controller, int book, int chapter, const std::vector<int>& verses,
                            const std::set<QString>& admitted, bool all, CompareCache* cache) {
  const std::set<QString> hidden = all ? std::set<QString>{} : compareHiddenVersions(controller);
  const auto& state = controller.state<ReaderState>();
  const QString titleLanguage = contentLanguageCode(controller);
  const bool replacing = controller.state<ModuleJobState>().replacingModules;

  // Two passes over the same list: first the current version, then the others in their installed
  // order.
  std::vector<InstalledModule> order;
  const auto bibles = installedModulesOfKind(controller, kCompareBible);
  if (state.currentVersion) {
    for (const auto& record : bibles)
      if (record.id == state.currentVersion->id) order.push_back(record);
  }
  for (const auto& record : bibles)
    if (!state.currentVersion || record.id != state.currentVersion->id) order.push_back(record);

  CompareResult result;
  for (const InstalledModule& record : order) {
    if (hidden.contains(record.id) || !admitted.contains(record.id)) continue;
    // The stamp covers the module and the title language but not book, chapter or verses, so one
    // cache may serve only one passage.
    const QString stamp = record.version + QLatin1Char('|') + record.file + QLatin1Char('|') + titleLanguage;
    CompareCache::Entry entry;
    bool have = false;
    if (cache) {
      if (auto it = cache->entries.find(record.id); it != cache->entries.end() && it->second.stamp == stamp) {
        entry = it->second;
        have = true;
      }
    }
    if (!have) {
      entry.stamp = stamp;
      try {
        std::shared_ptr<BibleVersion> version;
        // True only for a handle opened here. The current and parallel versions are borrowed from
        // the reader and must stay open.
        bool own = false;
        if (state.currentVersion && state.currentVersion->id == record.id && state.currentVersion->isOpen())
          version = state.currentVersion;
        else if (auto parallel = findParallel(controller, record.id); parallel && parallel->isOpen())
          version = parallel;
        else if (replacing) {
          // Also jumps past the cache store below, so the version is neither a row nor reported as
          // skipped, and the next call tries it again.
          continue;  // its file may be half replaced; the page reads it once the job is done
        } else {
          version = BibleVersion::open(installedModuleFile(controller, record));
          own = true;
          if (cache) ++cache->opened;
        }
        // Closes a handle opened here on the failing path as well, then leaves the error to the
        // outer catch.
        try {
          entry.row = readRow(record.id, *version, titleLanguage, book, chapter, verses);
        } catch (...) {
          if (own) version->close();
          throw;
        }
        if (own) version->close();
      } catch (const std::exception& error) {
        debugLog(QStringLiteral("compare: %1 skipped: %2").arg(record.id, QString::fromUtf8(error.what())));
        // Failures are cached like rows, so a broken file is not opened again until its stamp
        // changes.
        entry.failed = true;
        entry.row.reset();
      }
      if (cache) cache->entries[record.id] = entry;
    }
    // An entry with neither a failure nor a row has none of the verses and drops out silently.
    if (entry.failed)
      result.skipped << moduleTitle(controller, record.id);
    else if (entry.row)
      result.rows.push_back(*entry.row);
  }
  return result;
}

QString compareRefLabel(AppController& controller, int book, int chapter, const std::vector<int>& verses) {
  const auto info = bookInfo(controller, book);
  QString label = (info ? info->abbreviation : QString::number(book)) + QLatin1Char(' ') + QString::number(chapter) +
                  QLatin1Char(':');
  std::vector<int> sorted = verses;
  std::sort(sorted.begin(), sorted.end());
  if (sorted.empty()) return label;
  if (sorted.size() == 1) return label + QString::number(sorted.front());
  // For distinct sorted verses, a count equal to last - first + 1 means no gaps: 3 to 7 has 5 = 7
  // - 3 + 1 and gives "3-7", while 1, 3, 5 has 3 against 5 and is listed.
  if (static_cast<long long>(sorted.size()) == static_cast<long long>(sorted.back()) - sorted.front() + 1)
    return label + QString::number(sorted.front()) + QLatin1Char('-') + QString::number(sorted.back());
  QStringList parts;
  for (int v : sorted) parts << QString::number(v);
  return label + parts.join(QLatin1Char(','));
}

// verseCount is the number of verses asked for, not found: a row holding one of three verses still
// carries its number, as in "[Title] 4 text".
QString compareCopyText(const QString& refLabel, const std::vector<CompareRow>& rows, int verseCount) {
  QStringList lines{refLabel};
  for (const CompareRow& row : rows) {
    QStringList entries;
    for (const auto& [verse, text] : row.entries)
      entries << (verseCount == 1 ? text : QString::number(verse) + QLatin1Char(' ') + text);
    lines << QLatin1Char('[') + row.title + QStringLiteral("] ") + entries.join(QLatin1Char(' '));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace tarvene
