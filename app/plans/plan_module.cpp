/*
 * Opens reading plan modules, which are SQLite files, and answers what they hold for a day, a date
 * or a search. openPlanModule checks the file's details and hands the module an index of book
 * names; planReadingsForDay later needs that index to resolve readings written as text.
 * planBookNames builds the index and caches it in the controller's state, and planInUse picks the
 * plan from the setting and the installed modules. A broken file or a broken day is reported by
 * throwing a LocalizedError, while a day without a row is just an empty answer.
 */
#include "plans/plan_module.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_modules.h"
#include "reader/reader_state.h"

namespace tarvene {

namespace {

const QString kPlanSetting = QStringLiteral("plan");

[[noreturn]] void badPlan(const QString& path) {
  throw LocalizedError(QStringLiteral("읽기표 파일이 올바르지 않습니다: {0}"), {path});
}

[[noreturn]] void badReadings(int day) {
  throw LocalizedError(QStringLiteral("읽기표의 {0}일째 읽을 곳이 올바르지 않습니다."), {QString::number(day)});
}

// The reading plans' cache of book names, with what it was built from.
struct PlanNamesState {
  // Held weakly, so the cache does not keep a core module alive after the reader has let go of it.
  std::weak_ptr<CoreModule> core;
  QString language;
  std::shared_ptr<const BookNameIndex> names;
};

}  // namespace

// Book 1, chapters 1 to 3 give "1:1-3"; a single chapter gives "1:1".
QString PlanReading::text() const {
  QString t = QString::number(book) + QLatin1Char(':') + QString::number(chapterFrom);
  if (chapterTo != chapterFrom) t += QLatin1Char('-') + QString::number(chapterTo);
  return t;
}

size_t qHash(const PlanReading& reading, size_t seed) {
  return qHashMulti(seed, reading.book, reading.chapterFrom, reading.chapterTo);
}

// The plan's id stands in if the language has no title or an empty one.
QString PlanModule::titleIn(const QString& lang) const {
  const auto it = titles_.find(lang);
  return it != titles_.end() && !it->second.isEmpty() ? it->second : id_;
}

std::unique_ptr<PlanModule> openPlanModule(const QString& path, std::shared_ptr<const BookNameIndex> bookNames) {
  auto module = std::make_unique<PlanModule>();
  // A null index becomes an empty one, so the module has an index to search; text readings then
  // find no book and are dropped.
  module->bookNames_ = bookNames ? std::move(bookNames) : std::make_shared<const BookNameIndex>();
  try {
    module->db_ = db::Database::open(path, db::OpenMode::Untrusted);
    std::map<QString, QString> info;
    auto st = module->db_.prepare("SELECT key, value FROM module_info LIMIT 256");
    while (st.step()) {
      if (st.isNull(0) || st.isNull(1)) continue;
      info[st.text(0)] = st.text(1);  // a later duplicate wins
    }
    const auto id = info.find(QStringLiteral("id"));
    const auto title = info.find(QStringLiteral("title"));
    if (id == info.end() || title == info.end()) badPlan(path);
    // With exceptions switched off, broken JSON gives a discarded value, which the is_object test
    // below turns away along with other kinds of JSON.
    const nlohmann::json titles = nlohmann::json::parse(title->second.toStdString(), nullptr, false);
    if (!titles.is_object()) badPlan(path);
    module->id_ = id->second;
    for (const auto& [lang, value] : titles.items())
      if (value.is_string()) module->titles_[QString::fromStdString(lang)] = QString::fromStdString(value.get<std::string>());
    // An empty table is accepted and counts 0 days; a missing one throws and ends in badPlan.
    module->dayCount_ = static_cast<int>(module->db_.scalarInt("SELECT COUNT(*) AS n FROM reading_plan").value_or(0));
  } catch (const LocalizedError&) {
    throw;
  } catch (const std::exception&) {
    // An unreadable file or a missing table: the same message, the handle closed on the way out.
    badPlan(path);
  }
  return module;
}

// Reads a name, a chapter and perhaps an end chapter after "-", "," or "~". If the index knows
// "Gen" as 1, "Gen 1-3" gives book 1, chapters 1 to 3, and so does "Gen 1,3". An end before the
// start is raised to it, so "Gen 3-1" is chapter 3 alone. The name part takes no digits, and an
// unknown name or a number too large for int gives nothing.
std::optional<PlanReading> parsePlanReading(const QString& text, const BookNameIndex& bookNames) {
  static const QRegularExpression form(
      QRegularExpression::anchoredPattern(QStringLiteral(R"((\D+?)\s*(\d+)(?:\s*([-,~])\s*(\d+))?)")));
  const QRegularExpressionMatch m = form.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const auto book = bookNames.value(m.captured(1).trimmed());
  if (!book) return std::nullopt;
  bool ok = false;
  const int from = m.captured(2).toInt(&ok);
  if (!ok) return std::nullopt;
  int to = from;
  if (m.hasCaptured(4)) {
    to = m.captured(4).toInt(&ok);
    if (!ok) return std::nullopt;
  }
  return PlanReading{*book, from, std::max(from, to)};
}

std::vector<PlanReading> planReadingsForDay(PlanModule& module, int day) {
  auto st = module.database().prepare("SELECT readings FROM reading_plan WHERE day = ?");
  st.bindAll(day);
  // No row for the day means no readings, unlike a row whose value is null or not an array, which
  // throws.
  if (!st.step()) return {};
  if (st.isNull(0)) badReadings(day);
  const nlohmann::json readings = nlohmann::json::parse(st.text(0).toStdString(), nullptr, false);
  if (!readings.is_array()) badReadings(day);
  std::vector<PlanReading> out;
  for (const nlohmann::json& element : readings) {
    // A text that cannot be resolved is skipped and the rest of the day is kept, whereas an object
    // with a missing or non-integer field fails the whole day.
    if (element.is_string()) {
      if (auto r = parsePlanReading(QString::fromStdString(element.get<std::string>()), module.bookNames()))
        out.push_back(*r);
    } else if (element.is_object()) {
      const auto b = element.find("b");
      const auto c = element.find("c");
      const auto ce = element.find("ce");
      if (b == element.end() || c == element.end() || !b->is_number_integer() || !c->is_number_integer())
        badReadings(day);
      if (ce != element.end() && !ce->is_number_integer()) badReadings(day);
      const int from = c->get<int>();
      // The object form is taken as written, even with an end before its start.
      out.push_back({b->get<int>(), from, ce != element.end() ? ce->get<int>() : from});
    }
  }
  return out;
}

// A row with today's month and day of month wins; otherwise the day is counted from New Year. 29
// February looks for the row of 28 February, but the count still uses the real date.
std::optional<int> planTodayDay(PlanModule& module, const QDateTime& moment) {
  const QDateTime local = moment.toLocalTime();
  const int month = local.date().month();
  int dom = local.date().day();
  if (month == 2 && dom == 29) dom = 28;
  auto st = module.database().prepare("SELECT day FROM reading_plan WHERE month = ? AND dom = ?");
  st.bindAll(month, dom);
  if (st.step() && !st.isNull(0)) return st.integer(0);
  // A plan without days has no day to show, whatever the date.
  if (module.dayCount() < 1) return std::nullopt;
  const QDateTime newYear(QDate(local.date().year(), 1, 1), QTime(0, 0), Qt::LocalTime);
  const qint64 elapsed = newYear.msecsTo(local) / (24LL * 3600 * 1000);
  // Noon on 5 January is 4 whole days after New Year, so day 5. On 31 December of a leap year the
  // count is 366, which a plan of 365 days cuts to 365.
  return static_cast<int>(std::clamp<qint64>(elapsed + 1, 1, module.dayCount()));
}

std::optional<QString> planDailyVerse(PlanModule& module, int day) {
  const int64_t n = module.database().scalarInt("SELECT COUNT(*) AS n FROM daily_verses").value_or(0);
  if (n <= 0) return std::nullopt;
  // Goes round the verses without end and stays in range for days below 1: with 7 verses, days 1
  // and 8 give offset 0 and day 0 gives 6. It counts rows and not ids, so gaps between ids do no
  // harm.
  const int64_t offset = (((static_cast<int64_t>(day) - 1) % n) + n) % n;
  auto st = module.database().prepare("SELECT text FROM daily_verses ORDER BY id LIMIT 1 OFFSET ?");
  st.bindAll(offset);
  if (!st.step() || st.isNull(0)) return std::nullopt;
  return st.text(0);
}

std::vector<PlanTopic> searchPlanTopics(PlanModule& module, const QString& query, int limit) {
  QString escaped = query;
  // The escape character has to be doubled first, or the ones added for "%" and "_" would be
  // doubled as well. A search for "50%" becomes "50!%" and matches a literal percent sign.
  escaped.replace(QLatin1Char('!'), QStringLiteral("!!"));
  escaped.replace(QLatin1Char('%'), QStringLiteral("!%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("!_"));
  auto st = module.database().prepare(
      "SELECT id, title, book, chapter, verse FROM topics WHERE book IS NOT NULL AND title LIKE ? ESCAPE '!' "
      "ORDER BY id LIMIT ?");
  st.bindAll(QStringLiteral("%") + escaped + QStringLiteral("%"), limit);
  std::vector<PlanTopic> topics;
  while (st.step()) {
    PlanTopic t;
    t.title = st.isNull(1) ? QString() : st.text(1);
    t.book = st.integer(2);
    t.chapter = st.isNull(3) ? 1 : st.integer(3);
    t.verse = st.isNull(4) ? 1 : st.integer(4);
    topics.push_back(std::move(t));
  }
  return topics;
}

std::shared_ptr<const BookNameIndex> planBookNames(AppController& controller) {
  auto& reader = controller.state<ReaderState>();
  auto& cache = controller.state<PlanNamesState>();
  const QString language = contentLanguageCode(controller);
  // The cached index holds only for the same content language and the same core module; a change
  // of either builds a new one. Modules already opened keep the old index through their shared
  // pointer.
  if (cache.names && cache.language == language && cache.core.lock() == reader.coreModule) return cache.names;
  auto names = std::make_shared<BookNameIndex>();
  if (reader.coreModule) {
    names->merge(reader.coreModule->bookNamesForLanguage(language));
    for (const QString& other : reader.coreModule->readBookLanguages()) {
      if (other == language) continue;
      const BookNameIndex more = reader.coreModule->bookNamesForLanguage(other);
      // Names of the content language are in the index already, so a name that means another book
      // in a second language does not replace them.
      for (const auto& [name, book] : more.entries()) names->addIfAbsent(name, book);
    }
  }
  cache.core = reader.coreModule;
  cache.language = language;
  cache.names = std::move(names);
  return cache.names;
}

std::optional<QString> storedPlanId(AppController& controller) {
  if (!controller.settingsStore) return std::nullopt;
  return controller.settings().getString(kPlanSetting);
}

// The stored id counts only while that plan is installed; otherwise the first installed plan is
// used and the setting is left as it is.
std::optional<QString> planInUse(AppController& controller) {
  const std::vector<InstalledModule> plans = installedModulesOfKind(controller, QStringLiteral("plan"));
  if (plans.empty()) return std::nullopt;
  if (const auto stored = storedPlanId(controller))
    for (const InstalledModule& m : plans)
      if (m.id == *stored) return m.id;
  return plans.front().id;
}

}  // namespace tarvene
