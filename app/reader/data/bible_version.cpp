/*
 * Opens a Bible module, an SQLite file, and reads its verses, book numbers and per-verse readings.
 * Opening reads the metadata first and derives from it and from the tables present which search
 * mode and which kind of readings the module has; the chapter query is then chosen by that kind.
 * Chapter and verse lookups each keep one prepared statement for reuse, which close() drops before
 * the database. Readings that do not fit their verse are discarded for that verse alone, while
 * unusable metadata makes the whole opening fail.
 */
#include "reader/data/bible_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/l10n/localize.h"

namespace tarvene {

namespace {

// Counts code points, not QChars, so a character outside the basic plane, two QChars long, still
// takes one syllable. Empty parts are kept so that a doubled blank cannot shift later syllables
// onto the wrong character. "_" marks a character without a reading: "起初，" with "qǐ chū _" gives
// three segments, the last one with an empty reading.
std::optional<std::vector<RubySegment>> parsePinyin(const QString& text, const QString& value) {
  const QList<uint> points = text.toUcs4();
  const QStringList syllables = value.split(QLatin1Char(' '), Qt::KeepEmptyParts);
  if (points.size() != syllables.size()) return std::nullopt;
  std::vector<RubySegment> segments;
  segments.reserve(points.size());
  for (qsizetype i = 0; i < points.size(); ++i) {
    const char32_t point = points[i];
    const QString& syllable = syllables[i];
    segments.push_back({QString::fromUcs4(&point, 1), syllable == QLatin1String("_") ? QString() : syllable});
  }
  return segments;
}

// A value that is not a list of texts and [base, reading] pairs reads as no
// readings for that verse only, so one bad row never hides the chapter.
std::optional<std::vector<RubySegment>> parseFurigana(const QString& value) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(value.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  std::vector<RubySegment> segments;
  for (const QJsonValue& element : doc.array()) {
    if (element.isString()) {
      segments.push_back({element.toString(), QString()});
      continue;
    }
    const QJsonArray pair = element.toArray();
    // toArray() gives an empty array for anything else, so numbers and objects end here too.
    // Elements after the second are ignored.
    if (!element.isArray() || pair.size() < 2 || !pair[0].isString() || !pair[1].isString()) return std::nullopt;
    segments.push_back({pair[0].toString(), pair[1].toString()});
  }
  return segments;
}

}  // namespace

// The bases joined together must give back the verse text exactly, since they are what stands in
// for it. For "神は", [["神","かみ"],"は"] passes, while [["神","かみ"]] alone spells only "神" and is
// refused.
std::optional<std::vector<RubySegment>> parseRuby(RubyKind kind, const QString& text, const QString& value) {
  auto segments = kind == RubyKind::pinyin ? parsePinyin(text, value) : parseFurigana(value);
  if (!segments) return std::nullopt;
  QString spelled;
  spelled.reserve(text.size());
  for (const RubySegment& segment : *segments) spelled += segment.base;
  if (spelled != text) return std::nullopt;
  return segments;
}

// "zh-Hant" becomes "zh". The Hebrew codes are compared after the cut, so "heb-IL" also becomes
// "he".
QString normalizeBibleLanguage(const QString& code) {
  QString lang = code.toLower();
  const qsizetype dash = lang.indexOf(QLatin1Char('-'));
  if (dash >= 0) lang.truncate(dash);
  if (lang == QLatin1String("hbo") || lang == QLatin1String("heb")) return QStringLiteral("he");
  return lang;
}

namespace {

bool hasTable(db::Database& database, const char* name) {
  auto st = database.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  st.bind(1, name);
  return st.step();
}

// Reads at most 256 rows, which bounds the work a file from outside can cause. A null key or value
// fails the opening instead of passing for an absent key.
std::map<QString, QString> readModuleInfo(db::Database& database) {
  if (!hasTable(database, "module_info")) throw LocalizedError("역본 파일에 module_info 표가 없습니다");
  std::map<QString, QString> info;
  auto st = database.prepare("SELECT key, value FROM module_info LIMIT 256");
  while (st.step()) {
    if (st.isNull(0) || st.isNull(1)) throw LocalizedError("역본 파일의 module_info에 빈 값이 있습니다");
    info[st.text(0)] = st.text(1);
  }
  return info;
}

}  // namespace

std::shared_ptr<BibleVersion> BibleVersion::open(const QString& path) {
  auto version = std::make_shared<BibleVersion>();
  try {
    version->database = db::Database::open(path, db::OpenMode::Untrusted);
    auto& database = version->database;
    // A module file is only ever replaced whole (moved into place after the
    // handles on it are closed), never written while open: the read lock is
    // taken once and kept. Otherwise every lookup took and dropped it, looked
    // for a journal and read the header again, several system calls for one
    // verse.
    database.exec("PRAGMA locking_mode=EXCLUSIVE");
    const auto info = readModuleInfo(database);
    const auto value = [&](const char* key) -> std::optional<QString> {
      const auto it = info.find(QString::fromLatin1(key));
      return it == info.end() ? std::nullopt : std::optional<QString>(it->second);
    };

    const auto id = value("id");
    if (!id) throw LocalizedError("역본 파일에 id가 없습니다");
    version->id = *id;
    const auto title = value("title");
    // A missing title parses as an empty document, which is no object, so it fails like a
    // malformed one. Within the object, entries that are not strings are skipped.
    const QJsonDocument titleDoc = QJsonDocument::fromJson(title.value_or(QString()).toUtf8());
    if (!titleDoc.isObject()) throw LocalizedError("역본 파일의 제목(title)을 읽을 수 없습니다");
    const QJsonObject titles = titleDoc.object();
    for (auto it = titles.begin(); it != titles.end(); ++it) {
      if (it.value().isString()) version->titles[it.key()] = it.value().toString();
    }
    version->direction = value("direction").value_or(QStringLiteral("ltr"));
    version->language = value("language").value_or(QString());
    version->attribution = value("attribution");
    const QString search = value("search").value_or(QString());
    version->searchLike = search == QLatin1String("like");
    version->searchAccentInsensitive = search == QLatin1String("accent-insensitive");

    // An empty words table counts as having no words. The table check comes first because
    // preparing a query on a table that does not exist is an error in SQLite.
    if (hasTable(database, "words")) version->hasWords = database.prepare("SELECT 1 FROM words LIMIT 1").step();
    // strong_words: one row per number and rendering; strong_tags: a row per
    // tagged word, as modules written before it still have.
    version->hasStrongTags = hasTable(database, "strong_words") || hasTable(database, "strong_tags");
    // A pinyin table decides on its own and wins over a ruby table. The ruby table counts only
    // when module_info also names its format as furigana; otherwise the verses are read without
    // readings.
    if (hasTable(database, "pinyin")) {
      version->rubyKind = RubyKind::pinyin;
    } else if (hasTable(database, "ruby") && value("ruby") == QStringLiteral("furigana")) {
      version->rubyKind = RubyKind::furigana;
    }
  } catch (const db::SqliteError&) {
    // Database errors are replaced by one message carrying just the file name, the part of the
    // path after the last "/". Other exceptions, such as the metadata errors above, pass on
    // unchanged below. Both ways release the file handle first.
    version->close();
    throw LocalizedError("역본 파일을 열 수 없습니다: {0}", {path.section(QLatin1Char('/'), -1)});
  } catch (...) {
    version->close();
    throw;
  }
  return version;
}

// The statements go first: an SQLite connection cannot fully close while statements prepared on it
// remain.
void BibleVersion::close() {
  chapterStatement_.reset();
  verseStatement_.reset();
  database.close();
}

// The SQL is used only when the slot is empty; later calls get the first statement back whatever
// they pass. Each slot must therefore stay with one query, and rubyKind must not change once a
// chapter has been read. A reused statement is reset because SQLite refuses new bindings on one
// that is still being stepped.
db::Statement& BibleVersion::cached(std::optional<db::Statement>& slot, std::string_view sql) {
  if (!slot) {
    slot.emplace(database.prepare(sql));
  } else {
    slot->reset();
  }
  return *slot;
}

std::vector<VerseRow> BibleVersion::readChapterVerses(int book, int chapter) {
  const char* sql = "SELECT verse, text, NULL AS ruby FROM verses WHERE book = ? AND chapter = ? ORDER BY verse";
  if (rubyKind == RubyKind::pinyin) {
    // The left join keeps verses that have no row of readings; their ruby column is null and they
    // come back as plain text.
    sql =
        "SELECT v.verse, v.text, p.syllables AS ruby FROM verses v LEFT JOIN pinyin p ON p.id = v.id "
        "WHERE v.book = ? AND v.chapter = ? ORDER BY v.verse";
  } else if (rubyKind == RubyKind::furigana) {
    sql =
        "SELECT v.verse, v.text, r.segments AS ruby FROM verses v LEFT JOIN ruby r ON r.id = v.id "
        "WHERE v.book = ? AND v.chapter = ? ORDER BY v.verse";
  }
  auto& st = cached(chapterStatement_, sql);
  st.bindAll(book, chapter);
  std::vector<VerseRow> rows;
  while (st.step()) {
    VerseRow row{st.integer(0), st.text(1), std::nullopt};
    if (rubyKind && !st.isNull(2)) row.ruby = parseRuby(*rubyKind, row.text, st.text(2));
    rows.push_back(std::move(row));
  }
  // Ends the read now instead of at the next call, so the cached statement does not stay active in
  // between.
  st.reset();
  return rows;
}

std::optional<QString> BibleVersion::lookupVerseText(int book, int chapter, int verse) {
  auto& st = cached(verseStatement_, "SELECT text FROM verses WHERE book = ? AND chapter = ? AND verse = ?");
  st.bindAll(book, chapter, verse);
  std::optional<QString> text;
  if (st.step()) text = st.text(0);
  st.reset();
  return text;
}

std::set<int> BibleVersion::readBookNumbers() {
  std::set<int> books;
  // With an index led by the book (every module the tools and the importer
  // write), one seek per book instead of a walk over every verse's entry: at
  // start this runs for the current Bible and the original-language ones.
  auto indexed = database.prepare(
      "SELECT 1 FROM pragma_index_list('verses') AS l JOIN pragma_index_info(l.name) AS i "
      "WHERE i.seqno = 0 AND i.name = 'book' LIMIT 1");
  // The recursive form jumps from each book to the next higher one: with books 1, 40 and 66 it
  // yields 1, 40, 66, then null, which stops it. The null is filtered out, so an empty table gives
  // an empty set.
  auto st = database.prepare(
      indexed.step() ? "WITH RECURSIVE b(n) AS (SELECT MIN(book) FROM verses UNION ALL "
                       "SELECT (SELECT MIN(book) FROM verses WHERE book > b.n) FROM b WHERE b.n IS NOT NULL) "
                       "SELECT n FROM b WHERE n IS NOT NULL"
                     : "SELECT DISTINCT book FROM verses");
  while (st.step()) books.insert(st.integer(0));
  return books;
}

// Gives the highest verse number, not the number of rows: verses 1, 2 and 4 give 4. MAX over no
// rows still returns one row holding null, hence the null check that turns an unknown chapter into
// 0.
int BibleVersion::readVerseCount(int book, int chapter) {
  auto st = database.prepare("SELECT MAX(verse) AS n FROM verses WHERE book = ? AND chapter = ?");
  st.bindAll(book, chapter);
  return st.step() && !st.isNull(0) ? st.integer(0) : 0;
}

QString BibleVersion::titleIn(const QString& lang) const {
  if (auto it = titles.find(lang); it != titles.end()) return it->second;
  if (auto it = titles.find(QStringLiteral("en")); it != titles.end()) return it->second;
  return {};
}

}  // namespace tarvene
