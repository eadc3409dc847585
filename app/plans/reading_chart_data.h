#pragma once
// What the 66-book reading chart and the home card count and say: the
// chapters of the book list, the marks of the chart plan that fall within
// them, and the lines a mark is shown with.
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "reader/data/core_module.h"
#include "userdb/plan_progress.h"

namespace tarvene {

class AppController;

struct ChartTally {
  int totalChapters = 0;
  // Marks outside a book's chapters (another versification, a merge) count nowhere.
  int readChapters = 0;
  std::map<int, int> readByBook;  // book → read chapters
};
ChartTally tallyChart(const std::vector<BookInfo>& books, const std::set<int>& marked);

// 0 every book, 1 the Old Testament (1–39), 2 the New (40–); the query is
// matched, lower-cased, against "<name> <abbreviation> <osis>".
bool chartShowsBook(const BookInfo& book, int testament, const QString& query);

// Ticks or unticks one chapter of the chart, with the current Bible version
// and mode "read".
void toggleChartChapter(AppController& controller, int book, int chapter, bool ticked);

// "읽음 · en-kjv · 2026-03-05 21:14:03" for a mark, "창세기 3장" without one.
QString chartChipTooltip(AppController& controller, int book, int chapter);
// The tooltips of the book's chapters 1 to `chapters`, in order, from one read.
std::vector<QString> chartChipTooltips(AppController& controller, int book, int chapters);
// The home card's record line: "창 1 · 읽음 · en-kjv", a line break and the time.
QString readingRecordLine(AppController& controller, const ReadingRecord& record);

}  // namespace tarvene
