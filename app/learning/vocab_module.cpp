/*
 * Reads a vocab module, a SQLite file, into the application's item types and draws quiz answers
 * from it. loadVocabModule must run first and once: it opens the database, reads module_info and
 * notes which optional columns exist. chapterItemsQuery depends on those notes to build one query
 * that works with or without the columns, and readChapterVocabItem turns its rows into items.
 * Values are checked for their type as they are read, and a wrong one ends in a VocabModuleError.
 * closeVocabModule ends the use of the file.
 */
#include "learning/vocab_module.h"

#include <sqlite3.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tarvene {

namespace {

// SQLite allows a value of any type in an ordinary column and converts it on request. Testing the
// stored type first lets the readers below refuse a number where text belongs instead of
// converting it.
bool columnIs(const db::Statement& st, int column, int type) {
  return sqlite3_column_type(st.handle(), column) == type;
}

bool hasColumn(db::Database& db, const char* table, const char* column) {
  // A table that does not exist has no rows here, so it gives false just like a missing column.
  auto st = db.prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
  st.bindAll(table, column);
  return st.step();
}

QString requiredText(const db::Statement& row, const char* name) {
  const int c = row.columnIndex(name);
  if (c < 0 || !columnIs(row, c, SQLITE_TEXT))
    throw VocabModuleError::badItem(QStringLiteral("%1 is not text").arg(QLatin1String(name)));
  return row.text(c);
}

std::optional<QString> optionalText(const db::Statement& row, const char* name) {
  const int c = row.columnIndex(name);
  // Absent column and NULL both mean no value. A value of another type is still an error, so
  // damaged data does not pass for missing data.
  if (c < 0 || columnIs(row, c, SQLITE_NULL)) return std::nullopt;
  if (!columnIs(row, c, SQLITE_TEXT))
    throw VocabModuleError::badItem(QStringLiteral("%1 is not text").arg(QLatin1String(name)));
  return row.text(c);
}

int requiredInt(const db::Statement& row, const char* name) {
  const int c = row.columnIndex(name);
  if (c < 0 || !columnIs(row, c, SQLITE_INTEGER))
    throw VocabModuleError::badItem(QStringLiteral("%1 is not an integer").arg(QLatin1String(name)));
  return row.integer(c);
}

std::optional<int> optionalInt(const db::Statement& row, const char* name) {
  const int c = row.columnIndex(name);
  if (c < 0 || columnIs(row, c, SQLITE_NULL)) return std::nullopt;
  if (!columnIs(row, c, SQLITE_INTEGER))
    throw VocabModuleError::badItem(QStringLiteral("%1 is not an integer").arg(QLatin1String(name)));
  return row.integer(c);
}

}  // namespace

VocabModuleError VocabModuleError::badFile(const QString& what) {
  return VocabModuleError(QStringLiteral("단어장 파일이 올바르지 않습니다: {0}"), {what});
}

VocabModuleError VocabModuleError::badItem(const QString& what) {
  return VocabModuleError(QStringLiteral("단어장의 이 항목을 읽을 수 없습니다 ({0})."), {what});
}

void loadVocabModule(VocabModule& module, const QString& path) {
  if (module.loaded_) throw std::logic_error("a vocab module is loaded once");
  // Set before anything can fail, so a module whose loading threw cannot be loaded again; a new
  // attempt needs a new object.
  module.loaded_ = true;
  try {
    module.db_ = db::Database::open(path, db::OpenMode::Untrusted);
  } catch (const db::SqliteError& e) {
    throw VocabModuleError::badFile(QString::fromUtf8(e.what()));
  }
  std::map<QString, QString> info;
  try {
    // The limit bounds how much a file can make this loop read and store; rows beyond it are
    // ignored.
    auto st = module.db_.prepare("SELECT key, value FROM module_info LIMIT 256");
    while (st.step()) {
      if (!columnIs(st, 0, SQLITE_TEXT) || !columnIs(st, 1, SQLITE_TEXT))
        throw VocabModuleError::badFile(QStringLiteral("module_info holds a value that is not text"));
      info[st.text(0)] = st.text(1);  // a later duplicate wins
    }
  } catch (const db::SqliteError& e) {
    throw VocabModuleError::badFile(QString::fromUtf8(e.what()));
  }
  // The id and the title are required; attribution and language, further down, may be missing and
  // then keep the member's initial value.
  const auto id = info.find(QStringLiteral("id"));
  if (id == info.end()) throw VocabModuleError::badFile(QStringLiteral("no id"));
  const auto title = info.find(QStringLiteral("title"));
  if (title == info.end()) throw VocabModuleError::badFile(QStringLiteral("no title"));
  // The title is a JSON object from language code to text, such as {"ko": "...", "en": "..."}. One
  // value that is not text rejects the whole file.
  const QJsonDocument titles = QJsonDocument::fromJson(title->second.toUtf8());
  if (!titles.isObject()) throw VocabModuleError::badFile(QStringLiteral("the title is not a JSON object"));
  const QJsonObject titleObject = titles.object();
  for (auto it = titleObject.begin(); it != titleObject.end(); ++it) {
    if (!it.value().isString()) throw VocabModuleError::badFile(QStringLiteral("a title is not text"));
    module.titles_[it.key()] = it.value().toString();
  }
  module.id_ = id->second;
  if (const auto a = info.find(QStringLiteral("attribution")); a != info.end()) module.attribution_ = a->second;
  if (const auto l = info.find(QStringLiteral("language")); l != info.end()) module.language_ = l->second;
  // Looked up once per file, because naming a column the file lacks would make preparing the query
  // fail. The answer for hl_start stands for both ends of the range.
  module.hasIdiomIpa_ = hasColumn(module.db_, "idioms", "ipa");
  module.hasWordTrad_ = hasColumn(module.db_, "words", "trad");
  module.hasIdiomTrad_ = hasColumn(module.db_, "idioms", "trad");
  module.hasHighlightRange_ = hasColumn(module.db_, "chapter_items", "hl_start");
}

void closeVocabModule(VocabModule& module) { module.database().close(); }

std::string chapterItemsQuery(const VocabModule& m) {
  // Columns the file lacks are replaced by NULL under the same names, so the row reader needs no
  // variants. The text ends after the joins, which lets a caller append its own WHERE and ORDER
  // BY.
  std::string sql = "SELECT ci.kind, ci.item, ci.count, ci.verse, ci.text, ";
  sql += m.hasHighlightRange() ? "ci.hl_start, ci.hl_end" : "NULL AS hl_start, NULL AS hl_end";
  sql += ", coalesce(w.lemma, i.phrase) AS term, coalesce(w.ipa, ";
  sql += m.hasIdiomIpa() ? "i.ipa" : "NULL";
  sql += ") AS ipa, coalesce(";
  sql += m.hasWordTrad() ? "w.trad" : "NULL";
  sql += ", ";
  sql += m.hasIdiomTrad() ? "i.trad" : "NULL";
  // The kind in each join condition lets a row meet a word or an idiom, never both, and coalesce
  // takes the side that is present. An item whose id is in neither table still yields a row, but
  // its term is NULL and readChapterVocabItem rejects it.
  sql +=
      ") AS trad, coalesce(w.ko, i.ko) AS ko, coalesce(w.level, i.level) AS level, i.kind AS kind_label, "
      "coalesce(w.en, i.en) AS en FROM chapter_items ci "
      "LEFT JOIN words w ON ci.kind = 'w' AND w.id = ci.item "
      "LEFT JOIN idioms i ON ci.kind = 'i' AND i.id = ci.item";
  return sql;
}

ChapterVocabItem readChapterVocabItem(const VocabModule& module, const db::Statement& row) {
  ChapterVocabItem item;
  item.kind = requiredText(row, "kind");
  item.item = requiredInt(row, "item");
  // Only checked: a count that is not an integer rejects the row, but the number is not kept in
  // the item.
  requiredInt(row, "count");
  item.verse = requiredInt(row, "verse");
  item.text = requiredText(row, "text");
  item.hlStart = optionalInt(row, "hl_start");
  item.hlEnd = optionalInt(row, "hl_end");
  item.term = requiredText(row, "term");
  item.ipa = optionalText(row, "ipa");
  item.trad = optionalText(row, "trad");
  item.ko = requiredText(row, "ko");
  item.level = optionalText(row, "level");
  item.kindLabel = optionalText(row, "kind_label");
  item.en = optionalText(row, "en");
  // An empty English meaning is treated as none, so callers have one case to test.
  if (item.en && item.en->isEmpty()) item.en.reset();
  item.language = module.language();
  return item;
}

std::vector<ChapterVocabItem> vocabChapterItems(VocabModule& module, int book, int chapter) {
  // Items come in the order the module gives by ord. One unreadable row throws, and the caller
  // then gets no list at all.
  auto st =
      module.database().prepare(chapterItemsQuery(module) + " WHERE ci.book = ? AND ci.chapter = ? ORDER BY ci.ord");
  st.bindAll(book, chapter);
  std::vector<ChapterVocabItem> items;
  while (st.step()) items.push_back(readChapterVocabItem(module, st));
  return items;
}

std::map<int, int> vocabChapterCounts(VocabModule& module) {
  // Chapters are counted, not items: a book with twenty items in chapter 1 and five in chapter 3
  // gives 2. A book without items has no entry in the map.
  auto st = module.database().prepare("SELECT book, count(DISTINCT chapter) AS n FROM chapter_items GROUP BY book");
  std::map<int, int> counts;
  while (st.step()) counts[requiredInt(st, "book")] = requiredInt(st, "n");
  return counts;
}

std::vector<VocabOccurrence> vocabChapterOccurrences(VocabModule& module, const QString& kind, int item) {
  auto st = module.database().prepare(
      "SELECT book, chapter, verse FROM chapter_items WHERE kind = ? AND item = ? ORDER BY book, chapter");
  st.bindAll(kind, item);
  std::vector<VocabOccurrence> list;
  while (st.step()) list.push_back({requiredInt(st, "book"), requiredInt(st, "chapter"), requiredInt(st, "verse")});
  return list;
}

namespace {

// The meanings one text lists ("~와 함께, ~후에" lists two), trimmed, lower case.
QSet<QString> listedMeanings(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[,;/·、，；]"));
  QSet<QString> out;
  // Splitting skips empty pieces, and the second test drops those that held only blanks, so "a,
  // ;b" lists two meanings.
  for (const QString& part : text.split(separators, Qt::SkipEmptyParts))
    if (const QString trimmed = part.trimmed().toLower(); !trimmed.isEmpty()) out.insert(trimmed);
  return out;
}

}  // namespace

std::vector<QString> pickQuizDistractors(VocabModule& module, const QString& kind, const std::vector<int>& excludedIds,
                                         bool isBlank, const QString& answer, QRandomGenerator& random) {
  // The kind selects the table, and isBlank the text: a blank is filled with a lemma or phrase,
  // any other question is answered with a Korean meaning.
  const bool word = kind == QLatin1String("w");
  // Table and column come from these fixed texts only; the ids and the answer are bound.
  const char* column = !isBlank ? "ko" : word ? "lemma" : "phrase";
  const char* table = word ? "words" : "idioms";
  // The ids travel as one JSON text in a single bound parameter, so their number does not change
  // the statement. An empty list becomes "[]" and excludes nothing.
  QJsonArray ids;
  for (const int id : excludedIds) ids.append(id);
  // Grouping offers equal texts from different rows once. The fixed order makes the outcome depend
  // only on the data and the generator, so the same generator state picks the same answers.
  const std::string sql = std::string("SELECT v FROM (SELECT ") + column + " AS v FROM " + table +
                          " WHERE id NOT IN (SELECT value FROM json_each(?))) WHERE v IS NOT NULL AND v <> '' AND "
                          "lower(v) <> lower(?) GROUP BY v ORDER BY v";
  auto st = module.database().prepare(sql);
  st.bindAll(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)), answer);
  std::vector<QString> texts;
  // A wrong meaning that lists one of the answer's meanings would be right too.
  const QSet<QString> answerMeanings = isBlank ? QSet<QString>() : listedMeanings(answer);
  while (st.step()) {
    QString text = requiredText(st, "v");
    // With the answer "가다; 걷다" the candidate "걷다, 뛰다" is dropped, since both list 걷다. The query
    // alone would let it through, as it compares whole texts.
    if (!isBlank && listedMeanings(text).intersects(answerMeanings)) continue;
    texts.push_back(std::move(text));
  }
  // The first three places of a shuffle (Fisher–Yates, stopped early).
  const size_t picked = std::min<size_t>(3, texts.size());
  // Place i is exchanged with a place from i to the end: of ten texts the first draw covers 0 to
  // 9, the second 1 to 9, the third 2 to 9. No text can come up twice, and the bound passed to the
  // generator is at least 1.
  for (size_t i = 0; i < picked; ++i)
    std::swap(texts[i], texts[i + random.bounded(static_cast<quint32>(texts.size() - i))]);
  texts.resize(picked);
  return texts;
}

std::optional<QString> vocabModuleTitle(const VocabModule& module, const QString& language) {
  // The requested language is tried first, then Korean. An empty title counts as missing, so it
  // does not hide the Korean one.
  for (const QString& code : {language, QStringLiteral("ko")}) {
    const auto it = module.titles().find(code);
    if (it != module.titles().end() && !it->second.isEmpty()) return it->second;
  }
  return std::nullopt;
}

}  // namespace tarvene
