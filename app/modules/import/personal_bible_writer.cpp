/*
 * Writes a parsed Bible into a new SQLite file: the verses, an index over them, a full-text table
 * where the script suits it, and the key/value rows that describe the module. Everything after the
 * two CREATE TABLE statements runs in one transaction. Errors and cancellation leave as
 * exceptions, with no clean-up of the file here.
 */
#include "modules/import/personal_bible_writer.h"

#include "modules/import/markup_text.h"

#include <nlohmann/json.hpp>

#include "core/db/sqlite.h"

namespace tarvene::bibleimport {

namespace {

// "zh-Hant" gives "zh"; a code without a hyphen comes back whole. The comparison in subtagIn is
// case-sensitive.
QString firstSubtag(const QString& language) { return language.section(QLatin1Char('-'), 0, 0); }

bool subtagIn(const QString& language, std::initializer_list<const char*> codes) {
  const QString first = firstSubtag(language);
  return std::any_of(codes.begin(), codes.end(), [&first](const char* c) { return first == QLatin1String(c); });
}

// The same name serves both languages. Building it through the JSON library escapes quotes and
// backslashes in a name the user may have typed.
QString titleJson(const QString& name) {
  nlohmann::ordered_json title;
  title["ko"] = name.toStdString();
  title["en"] = name.toStdString();
  return QString::fromStdString(title.dump());
}

}  // namespace

bool isRightToLeftLanguage(const QString& language) {
  return subtagIn(language, {"he", "hbo", "ar", "fa", "ur", "syr"});
}

bool isUnspacedLanguage(const QString& language) { return subtagIn(language, {"zh", "cmn", "ja", "th", "my"}); }

void writePersonalBible(const QString& path, const ParsedBible& bible, const PersonalBibleInfo& info,
                        const std::function<void(double)>& progress) {
  db::Database database = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  database.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
  database.exec(
      "CREATE TABLE verses (id INTEGER PRIMARY KEY, book INTEGER NOT NULL, chapter INTEGER NOT NULL, "
      "verse INTEGER NOT NULL, text TEXT NOT NULL)");
  database.exec("BEGIN");
  {
    // The inner block ends this statement's life before the index is built and the database is
    // closed.
    auto insert = database.prepare("INSERT INTO verses (book, chapter, verse, text) VALUES (?, ?, ?, ?)");
    const size_t total = bible.verses.size();
    size_t done = 0;
    for (const auto& [key, text] : bible.verses) {
      // SQLite refuses new bindings on a statement that has run and was not reset.
      insert.reset();
      insert.bindAll(keyBook(key), keyChapter(key), keyVerse(key), text);
      insert.run();
      // With 30,000 verses the first report is 2000 / 30000, about 0.07. The total cannot be zero
      // inside the loop.
      if (++done % 2000 == 0) {
        throwIfImportCancelled();
        if (progress) progress(double(done) / double(total));
      }
    }
  }
  // One index serves chapter reads and keeps references unique; built once
  // after the rows, which arrive in its order.
  database.exec("CREATE UNIQUE INDEX verses_book_chapter_verse ON verses (book, chapter, verse)");
  // The unicode61 tokenizer splits at blanks and punctuation, so a sentence in an unspaced script
  // would become one long token. Such a module gets no full-text table, and its "search" row says
  // "like" to match.
  const bool unspaced = isUnspacedLanguage(info.language);
  if (!unspaced) {
    database.exec(
        "CREATE VIRTUAL TABLE verses_fts USING fts5(text, content='verses', content_rowid='id', "
        "tokenize='unicode61')");
    // The full-text table refers to verses for its content and is not filled by itself, so the
    // rebuild must come after the last verse is inserted.
    database.exec("INSERT INTO verses_fts(verses_fts) VALUES ('rebuild')");
  }
  {
    const std::pair<const char*, QString> rows[] = {
        {"id", info.id},
        {"type", QStringLiteral("bible")},
        {"title", titleJson(info.name)},
        {"language", info.language},
        {"license", QStringLiteral("personal")},
        {"distributable", QStringLiteral("false")},
        {"personal", QStringLiteral("true")},
        {"versification", QStringLiteral("kjv")},
        {"direction", isRightToLeftLanguage(info.language) ? QStringLiteral("rtl") : QStringLiteral("ltr")},
        {"requires", QStringLiteral("[\"core\"]")},
        {"search", unspaced ? QStringLiteral("like") : QStringLiteral("fts5 unicode61")},
        {"schema_version", QStringLiteral("1")},
        {"version", info.version},
        {"created_at", info.createdAt},
        {"source", info.sourceName},
        {"format", bible.format},
    };
    auto insert = database.prepare("INSERT INTO module_info VALUES (?, ?)");
    for (const auto& [key, value] : rows) {
      insert.reset();
      insert.bindAll(key, value);
      insert.run();
    }
  }
  database.exec("COMMIT");
  database.close();
  // Reported only once the commit and close have succeeded; a Bible with no verses gets this call
  // alone.
  if (progress) progress(1.0);
}

}  // namespace tarvene::bibleimport
