/*
 * Reads book metadata from one SQLite file through short prepared statements that all run on a
 * single connection. Opening comes first, and the list, language and name-index queries then share
 * that connection until it is closed. A file that cannot be opened and stored data that breaks the
 * expected form become LocalizedError, while an absent module_info key is an ordinary empty
 * result.
 */
#include "reader/data/core_module.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/l10n/localize.h"

namespace tarvene {

std::shared_ptr<CoreModule> CoreModule::open(const QString& path) {
  auto core = std::make_shared<CoreModule>();
  try {
    // If this throws, the half-built object dies with the exception, so a caller never receives a
    // module without an open database.
    core->database = db::Database::open(path, db::OpenMode::Untrusted);
  } catch (const db::SqliteError&) {
    throw LocalizedError("기본 데이터(core)를 열 수 없습니다");
  }
  return core;
}

std::vector<BookInfo> CoreModule::readBookList(const QString& lang) {
  auto st = database.prepare(
      "SELECT b.id, b.osis, b.testament, b.chapters,"
      " COALESCE(n.name, e.name) AS name, COALESCE(n.abbr, e.abbr) AS abbr"
      " FROM books b"
      " LEFT JOIN book_names n ON n.book = b.id AND n.lang = ?"
      " LEFT JOIN book_names e ON e.book = b.id AND e.lang = 'en'"
      " ORDER BY b.id");
  st.bind(1, lang);
  std::vector<BookInfo> books;
  while (st.step()) {
    // Name and abbreviation fall back to English separately, so a null here means neither language
    // supplies that column. One such book fails the whole list; no partial list is returned.
    if (st.isNull(4) || st.isNull(5)) {
      throw LocalizedError("기본 데이터(core)에 {0}번 책의 이름이 없습니다", {QString::number(st.integer(0))});
    }
    books.push_back({st.integer(0), st.text(1), st.text(2), st.integer(3), st.text(4), st.text(5)});
  }
  return books;
}

std::set<QString> CoreModule::readBookLanguages() {
  std::set<QString> langs;
  auto st = database.prepare("SELECT DISTINCT lang FROM book_names LIMIT 64");
  while (st.step()) langs.insert(st.text(0));
  return langs;
}

BookNameIndex CoreModule::bookNamesForLanguage(const QString& lang) {
  BookNameIndex names;
  auto st = database.prepare("SELECT book, name, abbr, aliases FROM book_names WHERE lang = ? LIMIT 200");
  st.bind(1, lang);
  while (st.step()) {
    const int book = st.integer(0);
    // A missing name or abbreviation adds no key, so "" never names a book.
    if (const QString name = st.text(1); !name.isEmpty()) names.set(name, book);
    if (const QString abbr = st.text(2); !abbr.isEmpty()) names.set(abbr, book);
    const QString aliases = st.isNull(3) ? QString() : st.text(3);
    if (aliases.isEmpty()) continue;
    // A book has a handful of aliases; a list past this is no list of them.
    if (aliases.size() > 4096) throw LocalizedError("기본 데이터(core)의 별칭 목록을 읽을 수 없습니다");
    const QJsonDocument doc = QJsonDocument::fromJson(aliases.toUtf8());
    // A parse error gives a null document, which is not an array either, so this test covers
    // malformed text as well.
    if (!doc.isArray()) throw LocalizedError("기본 데이터(core)의 별칭 목록을 읽을 수 없습니다");
    for (const QJsonValue& alias : doc.array()) {
      if (!alias.isString()) throw LocalizedError("기본 데이터(core)의 별칭 목록을 읽을 수 없습니다");
      // Rows are handled one at a time, so the name of a later row can still replace an alias
      // added here by an earlier one.
      names.addIfAbsent(alias.toString(), book);
    }
  }
  return names;
}

std::optional<QString> readModuleInfoValue(db::Database& database, const QString& key) {
  auto st = database.prepare("SELECT value FROM module_info WHERE key = ?");
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  return st.optText(0);
}

}  // namespace tarvene
