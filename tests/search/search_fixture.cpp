/*
 * Builds small Bible databases in temporary folders and opens them for searching. openModule
 * writes the verses and flags of a SearchModule to a file, opens that file again, and reads the
 * language and search flags back from its module_info table. The SearchBible it fills points at
 * the database inside the same OpenedModule, so that object must outlive every search made with
 * it. Separately, bundledBible looks up a module in the built library and unpacks it when it is
 * compressed.
 */
#include "search_fixture.h"

#include <zlib.h>

#include <QDirIterator>
#include <QFile>

#include "support/test_support.h"

namespace tarvene::test {

SearchModule& SearchModule::chapter(int book, int chapterNumber, int count, const QString& text) {
  for (int v = 1; v <= count; ++v) add(book, chapterNumber, v, text + QLatin1Char(' ') + QString::number(v));
  return *this;
}

// Expects a path without a module: the CREATE TABLE statements fail if the tables exist.
void writeModule(const SearchModule& module, const QString& path) {
  auto database = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  database.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
  database.exec(
      "CREATE TABLE verses (id INTEGER PRIMARY KEY, book INTEGER, chapter INTEGER, verse INTEGER, text TEXT)");
  // The index is unique, so adding the same place twice makes the insert fail.
  if (module.chapterIndex) database.exec("CREATE UNIQUE INDEX verses_place ON verses (book, chapter, verse)");
  db::inTransaction(database, [&] {
    auto insert = database.prepare("INSERT INTO verses (book, chapter, verse, text) VALUES (?, ?, ?, ?)");
    // Rows go in Bible order, as the importer writes them: id is that order.
    std::vector<SearchVerse> verses = module.verses;
    std::stable_sort(verses.begin(), verses.end(), [](const SearchVerse& a, const SearchVerse& b) {
      return std::tie(a.book, a.chapter, a.verse) < std::tie(b.book, b.chapter, b.verse);
    });
    for (const SearchVerse& v : verses) {
      // SQLite refuses new bindings on a statement that has been stepped and not reset.
      insert.reset();
      insert.bindAll(v.book, v.chapter, v.verse, v.text);
      insert.run();
    }
    auto info = database.prepare("INSERT INTO module_info VALUES (?, ?)");
    info.bindAll("language", module.language).run();
    if (!module.search.isEmpty()) {
      info.reset();
      info.bindAll("search", module.search).run();
    }
  });
  // Without this table a full-text search has nothing to query and fails, which the search page
  // tests use to provoke an error.
  if (module.fts) {
    database.exec(
        "CREATE VIRTUAL TABLE verses_fts USING fts5(text, content='verses', content_rowid='id', "
        "tokenize='unicode61')");
    // The full-text table takes its text from verses and is not filled by inserts there, so this
    // must come after the rows are in.
    database.exec("INSERT INTO verses_fts(verses_fts) VALUES ('rebuild')");
  }
}

SearchBible searchBibleOf(db::Database& database) {
  SearchBible bible;
  bible.database = &database;
  auto st = database.prepare("SELECT key, value FROM module_info WHERE key IN ('language', 'search')");
  while (st.step()) {
    const QString value = st.text(1);
    if (st.text(0) == QLatin1String("language"))
      bible.language = value;
    else {
      // A value other than these two leaves both flags false.
      bible.searchLike = value == QLatin1String("like");
      bible.searchAccentInsensitive = value == QLatin1String("accent-insensitive");
    }
  }
  return bible;
}

std::unique_ptr<OpenedModule> openModule(const SearchModule& module) {
  // Created on the heap so that the database keeps its address when the result is returned;
  // bible.database points to it.
  auto opened = std::make_unique<OpenedModule>();
  const QString path = opened->dir.filePath(QStringLiteral("bible.sqlite"));
  writeModule(module, path);
  opened->database = db::Database::open(path, db::OpenMode::Untrusted);
  opened->bible = searchBibleOf(opened->database);
  return opened;
}

Places places(const std::vector<VerseHit>& hits) {
  Places out;
  for (const VerseHit& h : hits) out.emplace_back(h.book, h.chapter, h.verse);
  return out;
}

namespace {

bool gunzip(const QString& from, const QString& to) {
  gzFile in = gzopen(QFile::encodeName(from).constData(), "rb");
  if (!in) return false;
  QFile out(to);
  if (!out.open(QIODevice::WriteOnly)) {
    gzclose(in);
    return false;
  }
  char buffer[1 << 16];
  int n = 0;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) out.write(buffer, n);
  gzclose(in);
  // gzread gives 0 at the end of the data and a negative number on an error, so a failed read
  // returns false.
  return n == 0;
}

}  // namespace

QString bundledBible(const QString& id, const QString& dir) {
  const QString library = moduleLibraryDir();
  if (library.isEmpty()) return {};
  QDirIterator it(library, {QStringLiteral("*.sqlite"), QStringLiteral("*.sqlite.gz")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    // Takes the name up to the first dot, so "krv.sqlite" and "krv.sqlite.gz" both give "krv".
    const QString base = it.fileInfo().fileName().section(QLatin1Char('.'), 0, 0);
    if (base.compare(id, Qt::CaseInsensitive) != 0) continue;
    if (!file.endsWith(QLatin1String(".gz"))) return file;
    const QString plain = dir + QLatin1Char('/') + base + QStringLiteral(".sqlite");
    // The first file with the id decides: if unpacking fails, the search does not go on to
    // another.
    return gunzip(file, plain) ? plain : QString();
  }
  return {};
}

}  // namespace tarvene::test
