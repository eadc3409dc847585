#pragma once
// The shared "core" module: book numbers, OSIS codes, chapter counts and the
// book names in every language the module carries.
#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/db/sqlite.h"
#include "reader/data/book_name_index.h"

namespace tarvene {

struct BookInfo {
  int id = 0;
  QString osis;
  QString testament;  // "OT" or "NT"
  int chapters = 0;
  QString name;          // in the requested language, else English
  QString abbreviation;  // likewise
  bool operator==(const BookInfo&) const = default;
};

class CoreModule {
 public:
  // Opens the file read-only; throws LocalizedError when it cannot be opened.
  static std::shared_ptr<CoreModule> open(const QString& path);

  // Every book in id order, named in `lang` or else in English; throws
  // LocalizedError when a book has neither.
  std::vector<BookInfo> readBookList(const QString& lang);
  std::set<QString> readBookLanguages();
  // Names and abbreviations of one language (later rows win), then aliases
  // that are not taken yet; keys exactly as written.
  BookNameIndex bookNamesForLanguage(const QString& lang);

  void close() { database.close(); }
  db::Database database;
};

// One module_info value, none when the key is absent.
std::optional<QString> readModuleInfoValue(db::Database& database, const QString& key);

}  // namespace tarvene
