#include "atlas/facts_module.h"

#include <sqlite3.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <charconv>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

// The controller's field: the one open module, and whether the module jobs
// already know to close it.
struct FactsModuleState {
  std::shared_ptr<FactsModule> module;
  bool registered = false;
};

// The connection closes even while a caller still holds the module, so a
// module job never replaces a file that is open.
void closeSlot(FactsModuleState& state) {
  if (state.module) state.module->close();
  state.module.reset();
}

// A row the module got wrong; the argument names the column.
struct BadFactsRow : LocalizedError {
  explicit BadFactsRow(const QString& what)
      : LocalizedError(QStringLiteral("인물·지명 자료의 항목을 읽을 수 없습니다 ({0})."), {what}) {}
};

int typeOf(db::Statement& st, int column) { return sqlite3_column_type(st.handle(), column); }

int requireInt(db::Statement& st, const char* name) {
  const int c = st.columnIndex(name);
  if (c < 0 || typeOf(st, c) != SQLITE_INTEGER)
    throw BadFactsRow(QStringLiteral("%1 is not an integer").arg(QLatin1String(name)));
  return st.integer(c);
}

QString requireText(db::Statement& st, const char* name) {
  const int c = st.columnIndex(name);
  if (c < 0 || typeOf(st, c) != SQLITE_TEXT)
    throw BadFactsRow(QStringLiteral("%1 is not text").arg(QLatin1String(name)));
  return st.text(c);
}

// A column the format marks optional may also be absent from an older file.
std::optional<QString> optionalText(db::Statement& st, const char* name) {
  const int c = st.columnIndex(name);
  if (c < 0 || typeOf(st, c) == SQLITE_NULL) return std::nullopt;
  if (typeOf(st, c) != SQLITE_TEXT) throw BadFactsRow(QStringLiteral("%1 is not text").arg(QLatin1String(name)));
  return st.text(c);
}

std::optional<int> optionalInt(db::Statement& st, const char* name) {
  const int c = st.columnIndex(name);
  if (c < 0 || typeOf(st, c) == SQLITE_NULL) return std::nullopt;
  if (typeOf(st, c) != SQLITE_INTEGER)
    throw BadFactsRow(QStringLiteral("%1 is not an integer").arg(QLatin1String(name)));
  return st.integer(c);
}

// Integers in the file are widened.
std::optional<double> optionalReal(db::Statement& st, const char* name) {
  const int c = st.columnIndex(name);
  if (c < 0 || typeOf(st, c) == SQLITE_NULL) return std::nullopt;
  if (typeOf(st, c) != SQLITE_INTEGER && typeOf(st, c) != SQLITE_FLOAT)
    throw BadFactsRow(QStringLiteral("%1 is not a number").arg(QLatin1String(name)));
  return st.real(c);
}

std::vector<int> idList(db::Statement& st, const char* name) {
  const auto text = optionalText(st, name);
  if (!text) return {};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray())
    throw BadFactsRow(QStringLiteral("%1 is not a JSON array").arg(QLatin1String(name)));
  std::vector<int> ids;
  for (const QJsonValue& v : doc.array()) {
    const double d = v.toDouble(0.5);
    if (!v.isDouble() || d != static_cast<double>(static_cast<int>(d)))
      throw BadFactsRow(QStringLiteral("%1 holds a value that is not an integer").arg(QLatin1String(name)));
    ids.push_back(static_cast<int>(d));
  }
  return ids;
}

Person personOf(db::Statement& st) {
  Person p;
  p.id = requireInt(st, "id");
  p.nameEn = requireText(st, "name_en");
  p.nameKo = requireText(st, "name_ko");
  p.gender = optionalText(st, "gender");
  p.birthYear = optionalInt(st, "birth_year");
  p.deathYear = optionalInt(st, "death_year");
  optionalInt(st, "min_year");  // unused, but must be an integer or null
  optionalInt(st, "max_year");
  p.verseCount = optionalInt(st, "verse_count").value_or(0);
  p.father = idList(st, "father");
  p.mother = idList(st, "mother");
  p.children = idList(st, "children");
  p.siblings = idList(st, "siblings");
  p.partners = idList(st, "partners");
  p.nameZh = optionalText(st, "name_zh");
  return p;
}

Place placeOf(db::Statement& st) {
  Place p;
  p.id = requireInt(st, "id");
  p.nameEn = requireText(st, "name_en");
  p.nameKo = requireText(st, "name_ko");
  p.lat = optionalReal(st, "lat");
  p.lon = optionalReal(st, "lon");
  p.feature = optionalText(st, "feature");
  p.verseCount = optionalInt(st, "verse_count").value_or(0);
  p.comment = optionalText(st, "comment");
  p.nameZh = optionalText(st, "name_zh");
  return p;
}

BibleEvent eventOf(db::Statement& st) {
  BibleEvent e;
  e.id = requireInt(st, "id");
  e.titleKo = requireText(st, "title_ko");
  e.titleEn = requireText(st, "title_en");
  e.titleZh = optionalText(st, "title_zh");
  e.lastBook = optionalInt(st, "last_book").value_or(0);
  e.startYear = optionalInt(st, "start_year");
  optionalReal(st, "sort_key");  // orders the lists; must be a number or null
  optionalText(st, "duration");
  e.people = idList(st, "people");
  e.places = idList(st, "places");
  return e;
}

// Every answer goes through here: whatever the database or a row reader
// throws becomes the answer's one line.
template <typename T, typename Query>
FactsAnswer<T> answer(Query query) {
  FactsAnswer<T> result;
  try {
    result.value = query();
  } catch (...) {
    result.value = T{};
    result.error = localize("인물·지명 자료를 읽지 못했습니다: {0}", {errorText(std::current_exception()).simplified()});
  }
  return result;
}

QString containsPattern(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('!'), QStringLiteral("!!"));  // the escape first
  escaped.replace(QLatin1Char('%'), QStringLiteral("!%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("!_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The most rows one list reads (a real module has 515 events in all), and the
// most map points: a file past them gives the first ones, not all it holds.
constexpr size_t kMaxListRows = 50000;
constexpr size_t kMaxMapPoints = 1000000;

template <typename T, typename Read>
std::vector<T> rows(db::Statement& st, Read read) {
  std::vector<T> out;
  while (out.size() < kMaxListRows && st.step()) out.push_back(read(st));
  return out;
}

}  // namespace

namespace {

// The record named exactly as typed comes first, in whichever language the
// name is typed (each interface shows names in its own).
std::string exactNameFirst(FactsModule& module) {
  return std::string("coalesce(name_ko = ?2 OR name_en = ?2 COLLATE NOCASE") +
         (module.hasChineseNames() ? " OR name_zh = ?2" : "") + ", 0) DESC";
}

}  // namespace

std::shared_ptr<FactsModule> FactsModule::open(const QString& path) {
  auto module = std::shared_ptr<FactsModule>(new FactsModule);
  module->db_ = db::Database::open(path, db::OpenMode::Untrusted);
  auto st = module->db_.prepare("SELECT value FROM module_info WHERE key = 'id'");
  if (!st.step() || typeOf(st, 0) != SQLITE_TEXT)
    throw LocalizedError(QStringLiteral("인물·지명 자료 파일이 올바르지 않습니다: {0}"), {path});
  module->id_ = st.text(0);
  auto zh = module->db_.prepare(
      "SELECT count(*) FROM pragma_table_info('people') WHERE name = 'name_zh' UNION ALL "
      "SELECT count(*) FROM pragma_table_info('places') WHERE name = 'name_zh'");
  int columns = 0;
  while (zh.step()) columns += static_cast<int>(zh.int64(0));
  module->chineseNames_ = columns == 2;
  auto zhEvents = module->db_.prepare("SELECT count(*) FROM pragma_table_info('events') WHERE name = 'title_zh'");
  module->chineseEventTitles_ = zhEvents.step() && zhEvents.int64(0) == 1;
  return module;
}

FactsAnswer<std::shared_ptr<FactsModule>> openFactsModule(AppController& controller) {
  auto& state = controller.state<FactsModuleState>();
  if (!state.registered) {
    // A module job closes the module before it replaces or removes files;
    // the next call opens whatever is installed then.
    AppController* c = &controller;
    controller.state<ModuleHandleRegistry>().addCached({.name = QStringLiteral("facts"),
                                                        .close = [c] { closeSlot(c->state<FactsModuleState>()); },
                                                        .afterChange = {}});
    state.registered = true;
  }
  return answer<std::shared_ptr<FactsModule>>([&]() -> std::shared_ptr<FactsModule> {
    const std::vector<InstalledModule> installed = controller.moduleManager
                                                       ? controller.moduleManager->installedModulesOfKind(
                                                             QStringLiteral("facts"))
                                                       : std::vector<InstalledModule>{};
    if (installed.empty()) {
      closeSlot(state);
      return nullptr;
    }
    const InstalledModule& first = installed.front();
    if (state.module && state.module->isOpen() && state.module->id() == first.id) return state.module;
    closeSlot(state);
    if (!ModuleManager::isSafeModuleFile(first.file))
      throw LocalizedError("모듈 파일 경로가 모듈 폴더 밖을 가리킵니다: {0}", {first.id});
    state.module = FactsModule::open(controller.moduleManager->moduleFilePath(first));
    return state.module;
  });
}

bool hasFactsModule(AppController& controller) {
  const auto open = openFactsModule(controller);
  return open.ok() && open.value;
}

FactsAnswer<std::vector<Person>> searchPeople(FactsModule& module, const QString& query, int limit) {
  return answer<std::vector<Person>>([&] {
    const QString trimmed = query.trimmed();
    // The hint of the Chinese page names people in Chinese, so their names are searched too.
    auto st = module.database().prepare(
        std::string("SELECT * FROM people WHERE name_ko LIKE ?1 ESCAPE '!' OR name_en LIKE ?1 ESCAPE '!' ") +
        (module.hasChineseNames() ? "OR name_zh LIKE ?1 ESCAPE '!' " : "") + "ORDER BY " +
        exactNameFirst(module) + ", verse_count DESC LIMIT ?3");
    st.bindAll(containsPattern(trimmed), trimmed, limit);
    return rows<Person>(st, personOf);
  });
}

FactsAnswer<std::vector<Place>> searchPlaces(FactsModule& module, const QString& query, bool withCoordinates,
                                             int limit, int offset) {
  return answer<std::vector<Place>>([&] {
    const QString trimmed = query.trimmed();
    std::string sql = "SELECT * FROM places WHERE (name_ko LIKE ?1 ESCAPE '!' OR name_en LIKE ?1 ESCAPE '!' ";
    if (module.hasChineseNames()) sql += "OR name_zh LIKE ?1 ESCAPE '!' ";
    sql += ") ";
    if (withCoordinates) sql += "AND lat IS NOT NULL AND lon IS NOT NULL ";
    // The id breaks ties, so pages of one answer neither repeat nor skip a place.
    sql += "ORDER BY " + exactNameFirst(module) + ", verse_count DESC, id LIMIT ?3 OFFSET ?4";
    auto st = module.database().prepare(sql);
    st.bindAll(containsPattern(trimmed), trimmed, limit, offset);
    return rows<Place>(st, placeOf);
  });
}

FactsAnswer<std::vector<BibleEvent>> searchEvents(FactsModule& module, const QString& query) {
  return answer<std::vector<BibleEvent>>([&] {
    // The era of an event of AD 33 goes by the last book that tells it.
    auto st = module.database().prepare(
        std::string("SELECT e.*, (SELECT max(m.book) FROM mentions m WHERE m.kind = 'event' AND m.target = e.id) "
                    "AS last_book FROM events e WHERE e.title_ko LIKE ?1 ESCAPE '!' OR e.title_en LIKE ?1 ESCAPE '!' ") +
        (module.hasChineseEventTitles() ? "OR e.title_zh LIKE ?1 ESCAPE '!' " : "") + "ORDER BY e.sort_key");
    st.bindAll(containsPattern(query.trimmed()));
    return rows<BibleEvent>(st, eventOf);
  });
}

namespace {

// One record by its id; `sql` is a fixed statement with the id as its one parameter.
template <typename T, typename Read>
FactsAnswer<std::optional<T>> factsRecordById(FactsModule& module, const char* sql, int id, Read read) {
  return answer<std::optional<T>>([&]() -> std::optional<T> {
    auto st = module.database().prepare(sql);
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return read(st);
  });
}

}  // namespace

FactsAnswer<std::optional<Person>> personById(FactsModule& module, int id) {
  return factsRecordById<Person>(module, "SELECT * FROM people WHERE id = ?", id, personOf);
}

FactsAnswer<std::optional<Place>> placeById(FactsModule& module, int id) {
  return factsRecordById<Place>(module, "SELECT * FROM places WHERE id = ?", id, placeOf);
}

FactsAnswer<std::optional<BibleEvent>> eventById(FactsModule& module, int id) {
  return factsRecordById<BibleEvent>(module, "SELECT * FROM events WHERE id = ?", id, eventOf);
}

FactsAnswer<std::vector<BibleEvent>> eventsInvolving(FactsModule& module, const QString& kind, int id) {
  return answer<std::vector<BibleEvent>>([&] {
    // The column name comes from this fixed pair, never from the caller's text.
    const std::string column = kind == QLatin1String("person") ? "people" : "places";
    auto st = module.database().prepare("SELECT * FROM events e WHERE EXISTS (SELECT 1 FROM json_each(e." + column +
                                        ") j WHERE j.value = ?) ORDER BY e.sort_key");
    st.bind(1, id);
    return rows<BibleEvent>(st, eventOf);
  });
}

FactsAnswer<int> mentionCount(FactsModule& module, const QString& kind, int target) {
  return answer<int>([&] {
    auto st = module.database().prepare("SELECT count(*) AS n FROM mentions WHERE kind = ? AND target = ?");
    st.bindAll(kind, target);
    st.step();
    return st.integer(0);
  });
}

FactsAnswer<std::vector<MentionLocation>> mentionVerses(FactsModule& module, const QString& kind, int target,
                                                         int limit) {
  return answer<std::vector<MentionLocation>>([&] {
    auto st = module.database().prepare(
        "SELECT book, chapter, verse FROM mentions WHERE kind = ? AND target = ? ORDER BY book, chapter, verse "
        "LIMIT ?");
    st.bindAll(kind, target, limit);
    return rows<MentionLocation>(st, [](db::Statement& s) {
      return MentionLocation{requireInt(s, "book"), requireInt(s, "chapter"), requireInt(s, "verse")};
    });
  });
}

FactsAnswer<PassageMentions> mentionsInPassage(FactsModule& module, int book, int chapter, std::optional<int> verse) {
  const std::string condition = verse ? "m.book = ? AND m.chapter = ? AND m.verse = ?" : "m.book = ? AND m.chapter = ?";
  // "+m.kind": the passage's index must answer. Without statistics SQLite
  // takes the (kind, target) index for the kind and walks every mention of
  // that kind in the Bible (some 20,000 for people) for each verse.
  // Each list stands alone: a bad place row still leaves the people to show.
  FactsAnswer<PassageMentions> found;
  auto list = [&]<typename T>(std::vector<T>& into, const std::string& sql, T (*read)(db::Statement&)) {
    auto part = answer<std::vector<T>>([&] {
      auto st = module.database().prepare(sql);
      if (verse) {
        st.bindAll(book, chapter, *verse);
      } else {
        st.bindAll(book, chapter);
      }
      return rows<T>(st, read);
    });
    into = std::move(part.value);
    if (part.error && !found.error) found.error = part.error;
  };
  list(found.value.people,
       "SELECT p.*, count(*) AS n FROM mentions m JOIN people p ON p.id = m.target WHERE +m.kind = 'person' AND " +
           condition + " GROUP BY p.id ORDER BY n DESC, p.verse_count DESC",
       personOf);
  list(found.value.places,
       "SELECT p.*, count(*) AS n FROM mentions m JOIN places p ON p.id = m.target WHERE +m.kind = 'place' AND " +
           condition + " GROUP BY p.id ORDER BY n DESC, p.verse_count DESC",
       placeOf);
  list(found.value.events,
       "SELECT DISTINCT e.* FROM mentions m JOIN events e ON e.id = m.target WHERE +m.kind = 'event' AND " + condition +
           " ORDER BY e.sort_key",
       eventOf);
  return found;
}

namespace {

// The points of a shape in their plain form, "[[lon,lat],...]" of numbers
// (spaces allowed), read straight from the text; none for any other form,
// which the general reader then reads (or refuses). The map's thousands of
// shapes are read at its first show: this takes a fraction of the time.
std::optional<std::vector<std::pair<double, double>>> plainMapPoints(std::string_view text) {
  size_t at = 0;
  const auto skipSpace = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
  };
  const auto take = [&](char c) {
    skipSpace();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  const auto number = [&]() -> std::optional<double> {
    skipSpace();
    // A number as JSON writes it: a sign only before, no "inf", "nan" or hex.
    if (at >= text.size() || !(text[at] == '-' || (text[at] >= '0' && text[at] <= '9'))) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    at = static_cast<size_t>(end - text.data());
    return value;
  };
  std::vector<std::pair<double, double>> points;
  if (!take('[')) return std::nullopt;
  skipSpace();
  if (at < text.size() && text[at] == ']') {
    ++at;
  } else {
    for (;;) {
      if (!take('[')) return std::nullopt;
      const auto x = number();
      if (!x || !take(',')) return std::nullopt;
      const auto y = number();
      if (!y || !take(']')) return std::nullopt;
      points.emplace_back(*x, *y);
      if (take(']')) break;
      if (!take(',')) return std::nullopt;
    }
  }
  skipSpace();
  if (at != text.size()) return std::nullopt;
  return points;
}

}  // namespace

FactsAnswer<std::vector<MapShape>> mapShapes(FactsModule& module) {
  if (module.shapes_) return {*module.shapes_, std::nullopt};
  auto read = answer<std::vector<MapShape>>([&] {
    auto st = module.database().prepare("SELECT kind, points FROM geo ORDER BY id");
    std::vector<MapShape> shapes;
    size_t points = 0;
    while (st.step()) {
      MapShape shape;
      shape.kind = requireText(st, "kind");
      const int column = st.columnIndex("points");
      if (column < 0 || typeOf(st, column) != SQLITE_TEXT) throw BadFactsRow(QStringLiteral("points is not text"));
      const QByteArray text = st.blob(column);
      if (auto plain = plainMapPoints(std::string_view(text.constData(), static_cast<size_t>(text.size())))) {
        shape.points = std::move(*plain);
      } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray())
          throw BadFactsRow(QStringLiteral("points is not a JSON array"));
        for (const QJsonValue& pair : doc.array()) {
          const QJsonArray xy = pair.toArray();
          if (xy.size() < 2 || !xy[0].isDouble() || !xy[1].isDouble())
            throw BadFactsRow(QStringLiteral("points holds a value that is not a pair of numbers"));
          shape.points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
        }
      }
      points += shape.points.size();
      if (points > kMaxMapPoints) throw BadFactsRow(QStringLiteral("the map has more than a million points"));
      shapes.push_back(std::move(shape));
    }
    return shapes;
  });
  // A module that cannot give its shapes is asked again next time.
  if (read.ok()) module.shapes_ = read.value;
  return read;
}

QString yearLabel(std::optional<int> year) {
  if (!year) return {};
  if (*year < 0) return localize("기원전 {0}년", {QString::number(-static_cast<qint64>(*year))});
  return localize("기원후 {0}년", {QString::number(*year)});
}

std::optional<QString> placeFeatureLabel(const std::optional<QString>& feature) {
  if (!feature) return std::nullopt;
  const QString& f = *feature;
  if (f == QLatin1String("City")) return localize("성읍");
  if (f == QLatin1String("Water")) return localize("물");
  if (f == QLatin1String("Mountain")) return localize("산");
  if (f == QLatin1String("Region")) return localize("지역");
  if (f == QLatin1String("Natural")) return localize("자연");
  if (f == QLatin1String("Landmark")) return localize("장소");
  if (f == QLatin1String("Island")) return localize("섬");
  if (f == QLatin1String("Road")) return localize("길");
  return feature;
}

namespace {

QString nameInUiLanguage(const QString& en, const QString& ko, const std::optional<QString>& zh) {
  switch (uiLang()) {
    case UiLang::en: return en;
    case UiLang::zh: return zh && !zh->isEmpty() ? *zh : en;
    case UiLang::ko: break;
  }
  return ko.isEmpty() ? en : ko;
}

}  // namespace

QString shownName(const Person& person) { return nameInUiLanguage(person.nameEn, person.nameKo, person.nameZh); }
QString shownName(const Place& place) { return nameInUiLanguage(place.nameEn, place.nameKo, place.nameZh); }

QString eventTitle(const BibleEvent& event) {
  switch (uiLang()) {
    case UiLang::en: return event.titleEn;
    case UiLang::zh: return event.titleZh && !event.titleZh->isEmpty() ? *event.titleZh : event.titleKo;
    case UiLang::ko: break;
  }
  return event.titleKo;
}

}  // namespace tarvene
