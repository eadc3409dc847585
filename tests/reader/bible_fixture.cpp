/*
 * Writes small SQLite module files for tests and records them in a module registry. A Bible
 * fixture is filled in memory, then written in one go with whichever optional tables its flags ask
 * for; the core fixture does the same for the book list. One constant table of 66 books feeds the
 * standard core module, the chapter counts and the whole-Bible fixture, so they agree with each
 * other. The module fixture joins the two halves: it writes a file to the place the registry gives
 * for it, then adds the record that points there.
 */
#include "bible_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/db/sqlite.h"

namespace tarvene::test {

namespace {

struct StandardBook {
  const char* osis;
  const char* en;
  const char* ko;
  const char* koAbbr;
  int chapters;
};

// The order carries the book number: entry 0 is book 1 and entry 65 is book 66. The first 39
// entries are the Old Testament, which standardCore() relies on.
const StandardBook kBooks[66] = {
    {"Gen", "Genesis", "창세기", "창", 50},
    {"Exod", "Exodus", "출애굽기", "출", 40},
    {"Lev", "Leviticus", "레위기", "레", 27},
    {"Num", "Numbers", "민수기", "민", 36},
    {"Deut", "Deuteronomy", "신명기", "신", 34},
    {"Josh", "Joshua", "여호수아", "수", 24},
    {"Judg", "Judges", "사사기", "삿", 21},
    {"Ruth", "Ruth", "룻기", "룻", 4},
    {"1Sam", "1 Samuel", "사무엘상", "삼상", 31},
    {"2Sam", "2 Samuel", "사무엘하", "삼하", 24},
    {"1Kgs", "1 Kings", "열왕기상", "왕상", 22},
    {"2Kgs", "2 Kings", "열왕기하", "왕하", 25},
    {"1Chr", "1 Chronicles", "역대상", "대상", 29},
    {"2Chr", "2 Chronicles", "역대하", "대하", 36},
    {"Ezra", "Ezra", "에스라", "스", 10},
    {"Neh", "Nehemiah", "느헤미야", "느", 13},
    {"Esth", "Esther", "에스더", "에", 10},
    {"Job", "Job", "욥기", "욥", 42},
    {"Ps", "Psalms", "시편", "시", 150},
    {"Prov", "Proverbs", "잠언", "잠", 31},
    {"Eccl", "Ecclesiastes", "전도서", "전", 12},
    {"Song", "Song of Solomon", "아가", "아", 8},
    {"Isa", "Isaiah", "이사야", "사", 66},
    {"Jer", "Jeremiah", "예레미야", "렘", 52},
    {"Lam", "Lamentations", "예레미야애가", "애", 5},
    {"Ezek", "Ezekiel", "에스겔", "겔", 48},
    {"Dan", "Daniel", "다니엘", "단", 12},
    {"Hos", "Hosea", "호세아", "호", 14},
    {"Joel", "Joel", "요엘", "욜", 3},
    {"Amos", "Amos", "아모스", "암", 9},
    {"Obad", "Obadiah", "오바댜", "옵", 1},
    {"Jonah", "Jonah", "요나", "욘", 4},
    {"Mic", "Micah", "미가", "미", 7},
    {"Nah", "Nahum", "나훔", "나", 3},
    {"Hab", "Habakkuk", "하박국", "합", 3},
    {"Zeph", "Zephaniah", "스바냐", "습", 3},
    {"Hag", "Haggai", "학개", "학", 2},
    {"Zech", "Zechariah", "스가랴", "슥", 14},
    {"Mal", "Malachi", "말라기", "말", 4},
    {"Matt", "Matthew", "마태복음", "마", 28},
    {"Mark", "Mark", "마가복음", "막", 16},
    {"Luke", "Luke", "누가복음", "눅", 24},
    {"John", "John", "요한복음", "요", 21},
    {"Acts", "Acts", "사도행전", "행", 28},
    {"Rom", "Romans", "로마서", "롬", 16},
    {"1Cor", "1 Corinthians", "고린도전서", "고전", 16},
    {"2Cor", "2 Corinthians", "고린도후서", "고후", 13},
    {"Gal", "Galatians", "갈라디아서", "갈", 6},
    {"Eph", "Ephesians", "에베소서", "엡", 6},
    {"Phil", "Philippians", "빌립보서", "빌", 4},
    {"Col", "Colossians", "골로새서", "골", 4},
    {"1Thess", "1 Thessalonians", "데살로니가전서", "살전", 5},
    {"2Thess", "2 Thessalonians", "데살로니가후서", "살후", 3},
    {"1Tim", "1 Timothy", "디모데전서", "딤전", 6},
    {"2Tim", "2 Timothy", "디모데후서", "딤후", 4},
    {"Titus", "Titus", "디도서", "딛", 3},
    {"Phlm", "Philemon", "빌레몬서", "몬", 1},
    {"Heb", "Hebrews", "히브리서", "히", 13},
    {"Jas", "James", "야고보서", "약", 5},
    {"1Pet", "1 Peter", "베드로전서", "벧전", 5},
    {"2Pet", "2 Peter", "베드로후서", "벧후", 3},
    {"1John", "1 John", "요한일서", "요일", 5},
    {"2John", "2 John", "요한이서", "요이", 1},
    {"3John", "3 John", "요한삼서", "요삼", 1},
    {"Jude", "Jude", "유다서", "유", 1},
    {"Rev", "Revelation", "요한계시록", "계", 22},
};

// Gives an empty database each time. An older file at the path is removed first, because the
// CREATE TABLE statements would fail on tables that already exist.
db::Database createFresh(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);
  return db::Database::open(path, db::OpenMode::ReadWriteCreate);
}

}  // namespace

// The book must be 1 to 66; it is not checked, and anything else reads outside the table.
int standardChapterCount(int book) { return kBooks[book - 1].chapters; }
QString standardEnglishName(int book) { return QString::fromUtf8(kBooks[book - 1].en); }

// Appends to the verses already there and returns the fixture, so calls can be chained.
// chapter(43, 3, 2, "x") adds "x 43:3:1" and "x 43:3:2"; with no prefix the space is dropped as
// well. A count of 0 adds nothing.
BibleFixture& BibleFixture::chapter(int book, int chapter, int count, const QString& prefix) {
  for (int v = 1; v <= count; ++v) {
    verses.push_back({book, chapter, v,
                      prefix + (prefix.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(book) +
                          QLatin1Char(':') + QString::number(chapter) + QLatin1Char(':') + QString::number(v),
                      std::nullopt});
  }
  return *this;
}

QString BibleFixture::write(const QString& path) const {
  auto database = createFresh(path);
  database.exec(
      "CREATE TABLE verses (id INTEGER PRIMARY KEY, book INTEGER, chapter INTEGER, verse INTEGER, text TEXT)");
  // Without this table the id, the title and the info rows are all left out, whatever the other
  // fields hold.
  if (moduleInfoTable) {
    database.exec("CREATE TABLE module_info (key TEXT, value TEXT)");
    auto put = database.prepare("INSERT INTO module_info (key, value) VALUES (?, ?)");
    const auto row = [&](const QString& key, const std::optional<QString>& value) {
      // The one statement serves every row, so it has to be reset before new values are bound.
      put.reset();
      put.bind(1, key).bind(2, value);
      put.run();
    };
    if (writeId) row(QStringLiteral("id"), id);
    QJsonObject titleJson;
    for (const auto& [lang, title] : titles) titleJson.insert(lang, title);
    // A raw title replaces the JSON as it stands, which lets a test store text that is not valid
    // JSON.
    row(QStringLiteral("title"),
        rawTitle.value_or(QString::fromUtf8(QJsonDocument(titleJson).toJson(QJsonDocument::Compact))));
    // The table has no unique key, so an info entry named "id" or "title" would add a second row,
    // not replace the first.
    for (const auto& [key, value] : info) row(key, value);
  }
  if (pinyinTable) database.exec("CREATE TABLE pinyin (id INTEGER PRIMARY KEY, syllables TEXT)");
  if (rubyTable) database.exec("CREATE TABLE ruby (id INTEGER PRIMARY KEY, segments TEXT)");
  if (wordsTable) database.exec("CREATE TABLE words (id INTEGER PRIMARY KEY, book INTEGER, word TEXT)");
  // Needs wordsTable to be set too; otherwise there is no table to insert into and the statement
  // fails.
  if (wordsRow) database.exec("INSERT INTO words (book, word) VALUES (1, 'x')");
  if (strongTagsTable) database.exec("CREATE TABLE strong_tags (id INTEGER PRIMARY KEY, tag TEXT)");

  // One transaction around all verses spares a commit for each row, which counts when a whole
  // Bible is written.
  db::inTransaction(database, [&] {
    auto verse = database.prepare("INSERT INTO verses (book, chapter, verse, text) VALUES (?, ?, ?, ?)");
    // A reading statement is prepared only if its table exists; preparing against a missing table
    // would fail. The default one has no handle, which the loop tests for.
    auto pinyin = pinyinTable ? database.prepare("INSERT INTO pinyin (id, syllables) VALUES (?, ?)") : db::Statement();
    auto ruby = rubyTable ? database.prepare("INSERT INTO ruby (id, segments) VALUES (?, ?)") : db::Statement();
    for (const FixtureVerse& v : verses) {
      verse.reset();
      verse.bindAll(v.book, v.chapter, v.verse, v.text);
      verse.run();
      if (!v.ruby) continue;
      // When both reading tables exist the pinyin one takes the reading and ruby stays empty. With
      // neither, the reading is dropped and the verse is still stored.
      auto& readings = pinyinTable ? pinyin : ruby;
      if (!readings.handle()) continue;
      readings.reset();
      // The reading takes the id of the verse just inserted, which is how the two rows are
      // matched. No other insert may come between the verse and this line. In a new file, a
      // reading on the third verse gets id 3.
      readings.bindAll(static_cast<int64_t>(database.lastInsertRowId()), *v.ruby);
      readings.run();
    }
  });
  return path;
}

// Books and names go into separate tables joined by the book number, so a book has one row in
// books and one in book_names for each language.
QString CoreFixture::write(const QString& path) const {
  auto database = createFresh(path);
  database.exec("CREATE TABLE module_info (key TEXT, value TEXT)");
  database.exec("INSERT INTO module_info VALUES ('id', 'core')");
  database.exec("CREATE TABLE books (id INTEGER PRIMARY KEY, osis TEXT, testament TEXT, chapters INTEGER)");
  database.exec("CREATE TABLE book_names (book INTEGER, lang TEXT, name TEXT, abbr TEXT, aliases TEXT)");
  db::inTransaction(database, [&] {
    auto book = database.prepare("INSERT INTO books (id, osis, testament, chapters) VALUES (?, ?, ?, ?)");
    for (const CoreBook& b : books) {
      book.reset();
      book.bindAll(b.id, b.osis, b.testament, b.chapters);
      book.run();
    }
    auto name = database.prepare("INSERT INTO book_names (book, lang, name, abbr, aliases) VALUES (?, ?, ?, ?, ?)");
    for (const CoreName& n : names) {
      name.reset();
      name.bindAll(n.book, n.lang, n.name, n.abbr, n.aliases);
      name.run();
    }
  });
  return path;
}

CoreFixture standardCore() {
  CoreFixture core;
  for (int i = 0; i < 66; ++i) {
    const StandardBook& b = kBooks[i];
    const int id = i + 1;
    core.books.push_back(
        {id, QString::fromUtf8(b.osis), id <= 39 ? QStringLiteral("OT") : QStringLiteral("NT"), b.chapters});
    // The English abbreviation is the OSIS code, while the Korean one has its own column in the
    // table.
    core.names.push_back({id, QStringLiteral("en"), QString::fromUtf8(b.en), QString::fromUtf8(b.osis), std::nullopt});
    core.names.push_back(
        {id, QStringLiteral("ko"), QString::fromUtf8(b.ko), QString::fromUtf8(b.koAbbr), std::nullopt});
  }
  return core;
}

// Every chapter gets the same number of verses except Psalm 119. With 25 for each of the other
// 1188 chapters that makes 1188 * 25 + 176 = 29876 verses.
BibleFixture wholeBibleFixture(const QString& id, int versesPerChapter) {
  BibleFixture fixture;
  fixture.id = id;
  fixture.info[QStringLiteral("language")] = QStringLiteral("en");
  for (int book = 1; book <= 66; ++book) {
    for (int chapter = 1; chapter <= kBooks[book - 1].chapters; ++chapter) {
      fixture.chapter(book, chapter, book == 19 && chapter == 119 ? 176 : versesPerChapter,
                      QStringLiteral("In the beginning was the word, and the word was with God; verse"));
    }
  }
  return fixture;
}

// The registry's server address is a folder under dir on the local disk, so the address itself
// needs no network.
ModuleFixture::ModuleFixture(const QString& dir)
    : manager(std::make_shared<ModuleManager>(QUrl::fromLocalFile(dir + QStringLiteral("/server/")), nullptr, dir)) {
  QDir().mkpath(dir);
}

// Only records the module and neither writes nor checks the file. The file name is relative to the
// registry's folder.
void ModuleFixture::add(const QString& id, const QString& type, const QString& file, std::optional<QString> language) {
  InstalledModule record;
  record.id = id;
  record.version = QStringLiteral("1");
  record.type = type;
  record.file = file;
  record.language = std::move(language);
  manager->putInstalled(record);
}

void ModuleFixture::remove(const QString& id) { manager->removeInstalledModule(id); }

// The fixture's id names both the file and the record, so two fixtures with the same id in one
// folder share a file and the later one replaces it. The file is written before the record is
// added.
void ModuleFixture::addBible(const BibleFixture& fixture, std::optional<QString> language) {
  const QString file = fixture.id + QStringLiteral(".sqlite");
  fixture.write(manager->moduleFilePath(file));
  add(fixture.id, QStringLiteral("bible"), file, std::move(language));
}

// The id, type and file name are fixed, so a registry folder holds one core module at a time.
void ModuleFixture::addCore(const CoreFixture& fixture) {
  fixture.write(manager->moduleFilePath(QStringLiteral("core.sqlite")));
  add(QStringLiteral("core"), QStringLiteral("core"), QStringLiteral("core.sqlite"));
}

}  // namespace tarvene::test
