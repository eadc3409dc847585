#pragma once
// Chapter-summary modules (kind "summary"): a short title and a summary for
// each chapter. The controller keeps the first installed one open for every
// screen that shows summaries; a module job closes it with the other cached
// handles and the next use opens whatever is installed then.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"

namespace tarvene {

class AppController;

struct ChapterSummary {
  int chapter = 0;
  QString title;
  QString body;
  bool operator==(const ChapterSummary&) const = default;
};

class SummaryModule {
 public:
  // Opens the file read-only; throws LocalizedError when module_info lacks
  // "id" or holds a "title" that is not a JSON object.
  static std::shared_ptr<SummaryModule> open(const QString& path);
  const QString& id() const { return id_; }
  const std::map<QString, QString>& titles() const { return titles_; }
  const QString& language() const { return language_; }  // "ko" when the file names none
  bool isOpen() const { return db_.isOpen(); }
  void close() { db_.close(); }
  db::Database& database() { return db_; }

 private:
  db::Database db_;
  QString id_;
  std::map<QString, QString> titles_;
  QString language_;
};

// The first installed summary module, opened on first use and kept; null
// when none is installed. Throws when that module's file cannot be opened.
std::shared_ptr<SummaryModule> openSummaryModule(AppController& controller);

// The book's summaries in chapter order.
std::vector<ChapterSummary> summariesForBook(SummaryModule& module, int book);
// One chapter's summary, or none.
std::optional<ChapterSummary> summaryForChapter(SummaryModule& module, int book, int chapter);

}  // namespace tarvene
