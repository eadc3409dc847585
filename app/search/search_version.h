#pragma once
// The search screen's own Bible: a second read-only connection on the chosen
// module file, so that the Bible searched can differ from the reader's.
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "core/db/sqlite.h"
#include "search/verse_search.h"

namespace tarvene {

class SearchVersion {
 public:
  // Opens the module file read-only and reads its module_info; throws
  // LocalizedError or SqliteError when it is not a readable Bible module.
  static std::unique_ptr<SearchVersion> open(const QString& path);

  QString id;
  std::map<QString, QString> titles;
  QString language;
  std::optional<QString> attribution;
  bool searchLike = false;
  bool searchAccentInsensitive = false;
  QString path;

  // The title in the language, else English, else the id.
  QString titleIn(const QString& lang) const;
  SearchBible bible() { return {&database, language, searchLike, searchAccentInsensitive}; }
  db::Database database;
};

}  // namespace tarvene
