/*
 * Fills the SQLite database of the core module with one row per book and one name row per book and
 * language, all from the shared book table. The description is completed first, because
 * writeModuleInfo stores it in the same transaction as the rows before it goes back to the caller.
 */
#include "module_library/core_writer.h"

#include <nlohmann/json.hpp>

#include "core/db/sqlite.h"
#include "module_library/book_table.h"

namespace tarvene::library {

// Raise when the tables change, so installed copies are offered the update.
static constexpr const char* kCoreVersion = "1.0";

ModuleDescription CoreWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = kCoreVersion;
  d.titles = {{"ko", "기본 데이터"}, {"en", "Core data"}, {"zh", "基础数据"}};
  d.language = "mul";

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  // Set before the transaction, where SQLite can still change the journal mode. Without a journal
  // a failed build cannot be rolled back, so the file must not be used after an exception.
  db.exec("PRAGMA journal_mode = OFF");
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE books (id INTEGER PRIMARY KEY, osis TEXT NOT NULL UNIQUE, "
        "testament TEXT NOT NULL, chapters INTEGER NOT NULL)");
    db.exec(
        "CREATE TABLE book_names (book INTEGER NOT NULL REFERENCES books(id), lang TEXT NOT NULL, "
        "name TEXT NOT NULL, abbr TEXT NOT NULL, aliases TEXT, PRIMARY KEY (book, lang))");
    db::Statement book = db.prepare("INSERT INTO books (id, osis, testament, chapters) VALUES (?, ?, ?, ?)");
    db::Statement name = db.prepare("INSERT INTO book_names (book, lang, name, abbr, aliases) VALUES (?, ?, ?, ?, ?)");
    for (const BookEntry& b : bookTable()) {
      book.bindAll(b.id, b.osis, b.testament, b.chapters).run();
      book.reset();
      for (const BookName& n : b.names) {
        nlohmann::json aliases = nlohmann::json::array();
        for (std::string_view a : splitAliases(n.aliases)) aliases.push_back(std::string(a));
        name.bindAll(b.id, n.lang, n.name, n.abbr, aliases.empty() ? std::string() : aliases.dump());
        // bindAll has just put an empty string in the fifth parameter; binding it again stores
        // NULL for a name without aliases.
        if (aliases.empty()) name.bind(5, db::Null{});
        name.run();
        name.reset();
      }
    }
    writeModuleInfo(db, d);
  });
  db.close();
  return d;
}

}  // namespace tarvene::library
