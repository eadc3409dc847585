/*
 * Builds the module of the one-year reading plan: a table of daily readings, one verse for each
 * day and a list of topics. spreadChapters divides the chapters of the book table over the days,
 * and readingsJson turns each day's ranges into the stored form. The topics supply both the topic
 * list and the citation counts by which a day's verse is picked, with its wording taken from the
 * Bible text that cleanOsisVerse has stripped. All sources are read and checked for size before
 * the database is opened, so thin input throws without touching the output file.
 */
#include "module_library/plan_writer.h"

#include <QDate>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <set>
#include <tuple>

#include "core/db/sqlite.h"
#include "module_library/book_table.h"
#include "module_library/osis_text.h"
#include "module_library/sword_source.h"
#include "module_library/topics_writer.h"

namespace tarvene::library {

namespace {

// The start year used in write() has the same number of days, so every plan day gets its own month
// and day.
constexpr int kPlanDays = 365;

// A digit in a name of any language counts, not just in the Korean one that readingsJson would
// print.
bool nameHasDigit(const BookEntry& book) {
  for (const BookName& n : book.names)
    if (std::any_of(n.name.begin(), n.name.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  return false;
}

// The first Korean name listed wins; without one the OSIS code stands in.
std::string koreanName(const BookEntry& book) {
  for (const BookName& n : book.names)
    if (n.lang == "ko") return std::string(n.name);
  return std::string(book.osis);
}

std::string englishName(const BookEntry& book) {
  for (const BookName& n : book.names)
    if (n.lang == "en") return std::string(n.name);
  return std::string(book.osis);
}

// "PRAYER" → "Prayer", "JESUS, THE CHRIST" → "Jesus, The Christ".
QString titleCase(const QString& name) {
  QString out = name.toLower();
  bool start = true;
  for (QChar& c : out) {
    if (start && c.isLetter()) c = c.toUpper();
    // An apostrophe does not start a new word, so "AARON'S ROD" becomes "Aaron's Rod". Any other
    // character that is no letter does, a hyphen included.
    start = !c.isLetter() && c != QLatin1Char('\'');
  }
  return out;
}

using VerseKey = std::tuple<int, int, int>;

}  // namespace

// Day d takes the chapters from (d-1)*total/days up to d*total/days. Ten chapters over four days
// have the bounds 0, 2, 5, 7, 10 and so give 2, 3, 2 and 3. Each day ends where the next begins,
// so no chapter is lost or repeated. With more days than chapters some days stay empty; with zero
// or fewer days the result is empty and nothing is divided.
std::vector<std::vector<PlanDayReading>> spreadChapters(const std::vector<int>& chaptersPerBook, int days) {
  std::vector<std::pair<int, int>> chapters;  // (book, chapter) in order
  for (size_t b = 0; b < chaptersPerBook.size(); ++b)
    for (int c = 1; c <= chaptersPerBook[b]; ++c) chapters.emplace_back(static_cast<int>(b) + 1, c);
  const int64_t total = static_cast<int64_t>(chapters.size());
  std::vector<std::vector<PlanDayReading>> out(static_cast<size_t>(std::max(days, 0)));
  for (int d = 1; d <= days; ++d) {
    const int64_t first = (d - 1) * total / days;
    const int64_t end = d * total / days;
    auto& day = out[static_cast<size_t>(d - 1)];
    for (int64_t i = first; i < end; ++i) {
      const auto [book, chapter] = chapters[static_cast<size_t>(i)];
      // Consecutive chapters of one book widen the last range, while a new book opens its own:
      // 1:50, 2:1, 2:2 become {1, 50, 50} and {2, 1, 2}.
      if (!day.empty() && day.back().book == book && day.back().to == chapter - 1)
        day.back().to = chapter;
      else
        day.push_back({book, chapter, chapter});
    }
  }
  return out;
}

// A reading takes one of two shapes, and a reader of the table must accept both: an object such as
// {"b":9,"c":1,"ce":3}, or the Korean name with "1-3" after it. The end chapter is left out when
// it equals the first. Book numbers count from 1; one outside the table throws.
std::string readingsJson(const std::vector<PlanDayReading>& readings) {
  const auto& books = bookTable();
  nlohmann::json array = nlohmann::json::array();
  for (const PlanDayReading& r : readings) {
    const BookEntry& book = books.at(static_cast<size_t>(r.book - 1));
    if (nameHasDigit(book)) {
      nlohmann::json o{{"b", r.book}, {"c", r.from}};
      if (r.to != r.from) o["ce"] = r.to;
      array.push_back(std::move(o));
    } else {
      std::string text = koreanName(book) + " " + std::to_string(r.from);
      if (r.to != r.from) text += "-" + std::to_string(r.to);
      array.push_back(std::move(text));
    }
  }
  return array.dump();
}

PlanWriter::PlanWriter(std::shared_ptr<const SwordSource> sword, QString topicNamesPath, std::string bibleModule,
                       std::string naveModule)
    : sword_(std::move(sword)),
      topicNamesPath_(std::move(topicNamesPath)),
      bibleModule_(std::move(bibleModule)),
      naveModule_(std::move(naveModule)) {}

ModuleDescription PlanWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1";
  d.titles = {{"ko", "성경 1년 1독 (차례대로)"},
              {"en", "The Bible in a Year (in Order)"},
              {"zh", "一年读完圣经（按卷序）"}};
  d.language = "ko";
  d.attribution =
      "Reading plan made for Tarvene: the chapters of the 66 books in canonical order spread evenly over 365 days; "
      "each day's verse is the verse of its chapters that the most of the 500 largest topics of Nave's Topical Bible "
      "(1896, public domain) cite, in the King James Version (public domain); topics from Nave's Topical Bible.";

  const auto& books = bookTable();
  std::vector<int> chapterCounts;
  // The order matters: spreadChapters numbers books by their place in this list.
  for (const BookEntry& b : books) chapterCounts.push_back(b.chapters);
  const auto days = spreadChapters(chapterCounts, kPlanDays);

  // Nave's topics: how often each verse is cited, and each named topic's first verse.
  struct NamedTopic {
    QString title;
    int size = 0;
    TopicRefRow first;
  };
  std::map<VerseKey, int> cited;
  std::vector<NamedTopic> named;
  const std::vector<NaveTopic> topics = naveTopics(*sword_, naveModule_);
  const std::map<QString, TopicNames> localNames = topicNamesOf(topics, topicNamesPath_, d.id);
  // One plan topic per entry and sense: the wrong called SIN is not the wilderness of Sin.
  for (const NaveTopic& entry : topics) {
    const auto local = localNames.find(entry.key);
    // A topic without a localized name is left out entirely: it is not listed, and its verses do
    // not count towards the day's verse.
    if (local == localNames.end()) continue;
    const std::vector<TopicLineDraft>& lines = entry.lines;
    named.push_back({local->second.ko + QStringLiteral(" (") + titleCase(entry.name) + QLatin1Char(')'), 0, {}});
    // Valid only until the next push_back, which may move the vector's contents.
    NamedTopic* topic = &named.back();
    // A verse counts once per named topic: the large topics are the themes a
    // reader knows, while the many small ones (towns, names) list verses by the score.
    std::set<VerseKey> verses;
    for (const TopicLineDraft& line : lines) {
      for (const TopicRefRow& r : line.refs) {
        // References with verse 0 add to the topic's size but cite no single verse.
        if (r.verse > 0) verses.insert({r.book, r.chapter, r.verse});
        ++topic->size;
        // Keeps the first reference, but lets the first one with a verse replace it: 3:0, 4:2, 5:1
        // ends at 4:2. A book of 0 means none was found, which the erase below relies on.
        if (topic->first.book == 0 || (topic->first.verse == 0 && r.verse > 0)) topic->first = r;
      }
    }
    for (const VerseKey& v : verses) ++cited[v];
  }
  if (cited.size() < 10000) throw std::runtime_error(d.id + ": too few verses cited in " + naveModule_);
  std::erase_if(named, [](const NamedTopic& t) { return t.first.book == 0; });
  // The largest topics first: an empty search lists them in that order.
  std::stable_sort(named.begin(), named.end(), [](const NamedTopic& a, const NamedTopic& b) { return a.size > b.size; });

  // The King James text of every verse.
  std::map<VerseKey, std::string> kjv;
  for (const RawVerse& v : sword_->readVerses(bibleModule_)) {
    std::string text = cleanOsisVerse(v.markup).text;
    // Verses whose markup leaves no text stay out of the map, so they can never be chosen for a
    // day.
    if (!text.empty()) kjv[{v.book, v.chapter, v.verse}] = std::move(text);
  }
  if (kjv.size() < 31000) throw std::runtime_error(d.id + ": the King James text is incomplete");

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE reading_plan (day INTEGER PRIMARY KEY, month INTEGER NOT NULL, dom INTEGER NOT NULL, "
        "readings TEXT NOT NULL)");
    db.exec("CREATE TABLE daily_verses (id INTEGER PRIMARY KEY, text TEXT)");
    db.exec(
        "CREATE TABLE topics (id INTEGER PRIMARY KEY, title TEXT NOT NULL, book INTEGER, chapter INTEGER, "
        "verse INTEGER)");
    db::Statement day = db.prepare("INSERT INTO reading_plan (day, month, dom, readings) VALUES (?, ?, ?, ?)");
    db::Statement verse = db.prepare("INSERT INTO daily_verses (id, text) VALUES (?, ?)");
    // A year without 29 February: the plan's days are the calendar's.
    const QDate start(2025, 1, 1);
    for (int d = 1; d <= kPlanDays; ++d) {
      const auto& readings = days[static_cast<size_t>(d - 1)];
      // Day 60 is 1 March, since January and February together have 59 days.
      const QDate date = start.addDays(d - 1);
      // The temporary JSON string lives until the end of this statement, so the view bound to it
      // is still valid when run() executes.
      day.bindAll(d, date.month(), date.day(), std::string_view(readingsJson(readings))).run();
      day.reset();
      // The day's verse: the one of its chapters that the index cites most, the first of equals.
      std::optional<VerseKey> best;
      int bestCount = 0;
      for (const PlanDayReading& r : readings) {
        // The map is ordered by book, chapter and verse, so these two bounds enclose every cited
        // verse of the range; 1 << 20 lies above any verse number.
        auto it = cited.lower_bound({r.book, r.from, 0});
        const auto end = cited.upper_bound({r.book, r.to, 1 << 20});
        for (; it != end; ++it) {
          // A cited verse without text is passed over, which keeps the lookup by kjv.at below from
          // throwing on it.
          if (it->second > bestCount && kjv.contains(it->first)) {
            best = it->first;
            bestCount = it->second;
          }
        }
      }
      // Days without a usable citation fall back to verse 1 of their first chapter. This needs at
      // least one reading per day, and kjv.at throws if that verse has no text.
      if (!best) best = VerseKey{readings.front().book, readings.front().from, 1};
      const auto [b, c, v] = *best;
      const std::string text = kjv.at(*best) + " (" + englishName(books.at(static_cast<size_t>(b - 1))) + " " +
                               std::to_string(c) + ":" + std::to_string(v) + ")";
      verse.bindAll(d, std::string_view(text)).run();
      verse.reset();
    }
    db::Statement topic = db.prepare("INSERT INTO topics (id, title, book, chapter, verse) VALUES (?, ?, ?, ?, ?)");
    int id = 0;
    for (const NamedTopic& t : named) {
      // Ids follow the sorted order, so ordering by id lists the largest topics first.
      topic.bind(1, ++id);
      topic.bind(2, t.title);
      topic.bind(3, t.first.book);
      topic.bind(4, t.first.chapter);
      // A topic that cites only whole chapters stores NULL as its verse.
      if (t.first.verse > 0)
        topic.bind(5, t.first.verse);
      else
        topic.bind(5, nullptr);
      topic.run();
      topic.reset();
    }
    // Serves lookups by calendar date; creating it after the inserts builds it once instead of
    // updating it row by row.
    db.exec("CREATE INDEX reading_plan_date ON reading_plan (month, dom)");
    writeModuleInfo(db, d);
  });
  db.close();
  return d;
}

}  // namespace tarvene::library
