/*
 * Turns the chart plan's stored marks into counts and texts. A mark is one integer day key, book *
 * 1000 + chapter, so a book's marks lie side by side in an ordered set and can be counted or
 * fetched as one range. Ticks go out through the progress store, and the tooltip functions share
 * one formatter for read and unread chapters.
 */
#include "plans/reading_chart_data.h"

#include <algorithm>
#include <map>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "reader/data/book_list.h"
#include "reader/data/bible_version.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

// Counts by range: for a book 1 of 50 chapters and the marks 1001, 1003 and 1051, the walk starts
// at 1001 and stops at 1051, past the last key 1050, which gives 2.
ChartTally tallyChart(const std::vector<BookInfo>& books, const std::set<int>& marked) {
  ChartTally tally;
  for (const BookInfo& book : books) {
    tally.totalChapters += book.chapters;
    // The book's keys are one run of the ordered set.
    int read = 0;
    for (auto it = marked.lower_bound(chartDayKey(book.id, 1));
         it != marked.end() && *it <= chartDayKey(book.id, book.chapters); ++it)
      ++read;
    tally.readByBook[book.id] = read;
    tally.readChapters += read;
  }
  return tally;
}

// Both filters must let the book through. The fields are joined by spaces, so a query may also
// match across the end of one and the start of the next.
bool chartShowsBook(const BookInfo& book, int testament, const QString& query) {
  if (testament == 1 && book.id > 39) return false;
  if (testament == 2 && book.id < 40) return false;
  if (query.isEmpty()) return true;
  const QString haystack = (book.name + QLatin1Char(' ') + book.abbreviation + QLatin1Char(' ') + book.osis).toLower();
  return haystack.contains(query.toLower());
}

// Writes to the store and touches no widget; the chart follows through the store's dayChanged
// signal. Without a current Bible version the mark is stored with none.
void toggleChartChapter(AppController& controller, int book, int chapter, bool ticked) {
  const auto& version = controller.state<ReaderState>().currentVersion;
  std::optional<QString> versionId;
  if (version) versionId = version->id;
  planProgress(controller).setDayDone(kChartPlanId, chartDayKey(book, chapter), ticked, versionId,
                                      QStringLiteral("read"));
}

namespace {

QString tooltipOf(const std::optional<ReadingRecord>& record, const QString& bookName, int chapter) {
  if (record) {
    return localize("{0} · {1} · {2}",
                    {readingModeLabel(*record), readingVersionLabel(*record), readingTimeLabel(*record)});
  }
  return localize("{0} {1}장", {bookName, QString::number(chapter)});
}

// An unknown book shows its number instead of a name.
QString bookNameOf(AppController& controller, int book) {
  const auto info = bookInfo(controller, book);
  return info ? info->name : QString::number(book);
}

}  // namespace

QString chartChipTooltip(AppController& controller, int book, int chapter) {
  std::optional<ReadingRecord> record;
  if (controller.userDatabase) record = chartChapterRecord(*controller.userDatabase, chartDayKey(book, chapter));
  return tooltipOf(record, bookNameOf(controller, book), chapter);
}

// Element i belongs to chapter i + 1. Zero or fewer chapters skip the database and give an empty
// list.
std::vector<QString> chartChipTooltips(AppController& controller, int book, int chapters) {
  std::map<int, ReadingRecord> records;
  if (controller.userDatabase && chapters > 0)
    records = chartChapterRecords(*controller.userDatabase, chartDayKey(book, 1), chartDayKey(book, chapters));
  const QString name = bookNameOf(controller, book);
  std::vector<QString> tooltips;
  // A negative count cast to size_t would ask for an enormous reservation, hence the lower bound
  // of 0.
  tooltips.reserve(static_cast<size_t>(std::max(0, chapters)));
  for (int chapter = 1; chapter <= chapters; ++chapter) {
    const auto found = records.find(chartDayKey(book, chapter));
    tooltips.push_back(tooltipOf(found == records.end() ? std::nullopt : std::optional<ReadingRecord>(found->second),
                                 name, chapter));
  }
  return tooltips;
}

QString readingRecordLine(AppController& controller, const ReadingRecord& record) {
  // The key is split again here: 19023 is book 19, chapter 23.
  const int day = record.day.value_or(0);
  const int book = day / 1000;
  const auto info = bookInfo(controller, book);
  return (info ? info->abbreviation : QString::number(book)) + QLatin1Char(' ') + QString::number(day % 1000) +
         QStringLiteral(" · ") + readingModeLabel(record) + QStringLiteral(" · ") + readingVersionLabel(record) +
         QLatin1Char('\n') + readingTimeLabel(record);
}

}  // namespace tarvene
