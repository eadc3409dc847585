#include "module_library/sword_bible_writer.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "core/db/compact_columns.h"
#include "core/db/sqlite.h"
#include "module_library/book_table.h"
#include "module_library/osis_text.h"
#include "module_library/sword_source.h"

namespace tarvene::library {

std::vector<BibleSource> bundledBibles() {
  return {
      {"en-kjv",
       "engKJV2006eb",
       "en",
       {{"ko", "킹제임스 성경 (KJV)"}, {"en", "King James Version (KJV)"}, {"zh", "英王钦定本 (KJV)"}},
       "King James Version (1769 text) with Strong's numbers. Public domain; courtesy of the "
       "CrossWire Bible Society and eBible.org.",
       true},
      // The source also tags this text with Strong's numbers, but by machine and
      // so loosely (Gen 2:7 gives "and" and "his" to H3068) that a reader would be
      // misled; the text goes without them.
      {"en-web",
       "engWEB2015eb",
       "en",
       {{"ko", "세계 영어 성경 (WEB)"}, {"en", "World English Bible (WEB)"}, {"zh", "世界英文圣经 (WEB)"}},
       "World English Bible. Public domain; \"World English Bible\" is a trademark of eBible.org.",
       false},
      {"es-rv1909",
       "spaRV1909eb",
       "es",
       {{"ko", "레이나 발레라 1909 (RV1909)"},
        {"en", "Reina-Valera 1909 (RV1909)"},
        {"zh", "雷纳-瓦莱拉译本 1909 (RV1909)"},
        {"es", "Reina Valera 1909"}},
       "Santa Biblia, Reina Valera 1909. Dominio público.",
       false},
  };
}

SwordBibleWriter::SwordBibleWriter(std::shared_ptr<const SwordSource> sword, BibleSource source)
    : sword_(std::move(sword)), source_(std::move(source)) {}

ModuleDescription SwordBibleWriter::write(const std::string& path) const {
  if (!sword_->hasModule(source_.swordModule)) {
    throw std::runtime_error("SWORD module " + source_.swordModule + " is not installed");
  }
  ModuleDescription d;
  d.id = source_.id;
  d.type = kind();
  d.version =
      numericVersion(sword_->configEntry(source_.swordModule, "Version")) + "." + std::to_string(source_.revision);
  d.titles = source_.titles;
  d.language = source_.language;
  d.attribution = source_.attribution;
  d.requiredModules = {"core"};
  d.versification = sword_->configEntry(source_.swordModule, "Versification");
  for (char& c : d.versification) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (d.versification.empty()) d.versification = "kjv";  // SWORD's default
  d.direction = "ltr";

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  std::map<int, int> lastChapter;  // book → highest chapter with text
  db::inTransaction(db, [&] {
    // UNIQUE (book, chapter, verse) is also the index chapter reads and verse lookups use.
    db.exec(
        "CREATE TABLE verses (id INTEGER PRIMARY KEY, book INTEGER NOT NULL, chapter INTEGER NOT NULL, "
        "verse INTEGER NOT NULL, text TEXT NOT NULL, UNIQUE (book, chapter, verse))");
    db::Statement verse = db.prepare("INSERT INTO verses (book, chapter, verse, text) VALUES (?, ?, ?, ?)");
    // Strong's number → word as tagged (ASCII lower case, as the word study
    // groups them) → how often, and the verses in order.
    struct Rendering {
      int tags = 0;
      std::vector<int> verses;
    };
    std::map<std::pair<std::string, std::string>, Rendering> renderings;
    for (const RawVerse& raw : sword_->readVerses(source_.swordModule)) {
      const CleanVerse clean = cleanOsisVerse(raw.markup);
      // Verses a translation leaves out (or merges into a neighbour) have no row.
      if (clean.text.empty()) continue;
      verse.bindAll(raw.book, raw.chapter, raw.verse, std::string_view(clean.text)).run();
      verse.reset();
      int& last = lastChapter[raw.book];
      if (raw.chapter > last) last = raw.chapter;
      if (!source_.strongTags) continue;
      const int verseId = static_cast<int>(db.lastInsertRowId());
      for (const StrongTag& t : clean.tags) {
        std::string word = t.word;
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Rendering& r = renderings[{t.strong, std::move(word)}];
        ++r.tags;
        if (r.verses.empty() || r.verses.back() != verseId) r.verses.push_back(verseId);
      }
    }
    if (source_.strongTags) {
      // One row per number and rendering, keyed for the word study's two
      // questions (a number's renderings; the verses of some of them), with
      // the verse ids packed: a row per tag and an index on the number took
      // five times the text.
      db.exec(
          "CREATE TABLE strong_words (strong TEXT NOT NULL, word TEXT NOT NULL, tags INTEGER NOT NULL, "
          "verses BLOB NOT NULL, PRIMARY KEY (strong, word)) WITHOUT ROWID");
      db::Statement row = db.prepare("INSERT INTO strong_words (strong, word, tags, verses) VALUES (?, ?, ?, ?)");
      for (const auto& [key, r] : renderings) {
        row.bindAll(std::string_view(key.first), std::string_view(key.second), r.tags).bind(4, db::packAscending(r.verses));
        row.run();
        row.reset();
      }
    }
    // The search matches every word as a prefix ("the" also finds "them",
    // "there"). Without prefix indexes a short common word merges the lists of
    // every word it begins (about 5 ms for "the" over the KJV, still well
    // within a frame); with them the index was two and a half times larger.
    db.exec(
        "CREATE VIRTUAL TABLE verses_fts USING fts5(text, content='verses', content_rowid='id', "
        "tokenize='unicode61', columnsize=0)");
    db.exec("INSERT INTO verses_fts(verses_fts) VALUES ('rebuild')");
    db.exec("INSERT INTO verses_fts(verses_fts) VALUES ('optimize')");
    writeModuleInfo(db, d,
                    {{"search", "fts5 unicode61"},
                     {"source", source_.swordModule + " " + sword_->configEntry(source_.swordModule, "Version")}});
  });
  db.close();

  // A source whose chapters do not match the book list would give the reader
  // chapters it cannot reach or empty ones; better to stop here.
  for (const BookEntry& b : bookTable()) {
    auto it = lastChapter.find(b.id);
    if (it == lastChapter.end()) {
      throw std::runtime_error(source_.id + ": no text for " + std::string(b.osis));
    }
    if (it->second != b.chapters) {
      throw std::runtime_error(source_.id + ": " + std::string(b.osis) + " has " + std::to_string(it->second) +
                               " chapters, the book list " + std::to_string(b.chapters));
    }
  }
  return d;
}

}  // namespace tarvene::library
