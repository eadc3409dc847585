#pragma once
// Reading-plan modules (kind "plan"): for every day of a plan the chapters to
// read, optionally a verse text per day and topics with a verse each. The
// file is opened read-only and defensively; its owner closes it.
#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"
#include "reader/data/book_name_index.h"

namespace tarvene {

class AppController;

struct PlanReading {
  int book = 0;
  int chapterFrom = 0;
  int chapterTo = 0;
  bool operator==(const PlanReading&) const = default;
  // "1:3", "1:3-5".
  QString text() const;
};
size_t qHash(const PlanReading& reading, size_t seed = 0);

struct PlanTopic {
  QString title;
  int book = 0;
  int chapter = 0;
  int verse = 1;  // 1 when the row has none
  bool operator==(const PlanTopic&) const = default;
};

class PlanModule {
 public:
  const QString& id() const { return id_; }
  const std::map<QString, QString>& titles() const { return titles_; }
  // The title in that language, else the module id.
  QString titleIn(const QString& lang) const;
  int dayCount() const { return dayCount_; }
  const BookNameIndex& bookNames() const { return *bookNames_; }
  bool isOpen() const { return db_.isOpen(); }
  // A second close does nothing.
  void close() { db_.close(); }
  db::Database& database() { return db_; }

 private:
  friend std::unique_ptr<PlanModule> openPlanModule(const QString& path,
                                                    std::shared_ptr<const BookNameIndex> bookNames);
  db::Database db_;
  std::shared_ptr<const BookNameIndex> bookNames_;
  QString id_;
  std::map<QString, QString> titles_;
  int dayCount_ = 0;
};

// Opens the file and reads id, titles and the number of days. Throws
// LocalizedError for a file that cannot be opened, lacks "id" or "title", has
// a title that is not a JSON object, or lacks the reading_plan table.
std::unique_ptr<PlanModule> openPlanModule(const QString& path, std::shared_ptr<const BookNameIndex> bookNames);

// The day's readings in the order of its array; empty when the day has no
// row. Throws LocalizedError for a readings value that is not an array or an
// object element whose "b" or "c" is not an integer.
std::vector<PlanReading> planReadingsForDay(PlanModule& module, int day);
// "창세기 1-3", "Gen 50", "Ps 23~24": none for another form or an unknown name.
std::optional<PlanReading> parsePlanReading(const QString& text, const BookNameIndex& bookNames);
// The plan's day for a local date and time: the row of that month and day (29
// February counts as 28 February), else the days since 1 January plus one,
// kept within the plan. None for a plan without days.
std::optional<int> planTodayDay(PlanModule& module, const QDateTime& moment);
// The verses are used in id order, one a day, round and round; none without verses.
std::optional<QString> planDailyVerse(PlanModule& module, int day);
// Topics with a book whose title holds the query literally, in id order.
std::vector<PlanTopic> searchPlanTopics(PlanModule& module, const QString& query = {}, int limit = 300);

// The names plan readings are matched against: the book names, abbreviations
// and aliases of the content language first, then those of every other
// language of the core module, so a plan written with Korean names keeps its
// readings in an English or Chinese interface. Cached until the core module
// or the content language changes; empty without a core module.
std::shared_ptr<const BookNameIndex> planBookNames(AppController& controller);

// The setting "plan": the plan module last chosen in the plans pane.
std::optional<QString> storedPlanId(AppController& controller);
// The plan in use: the installed plan with the stored id, else the first
// installed plan; none when no plan module is installed.
std::optional<QString> planInUse(AppController& controller);

}  // namespace tarvene
