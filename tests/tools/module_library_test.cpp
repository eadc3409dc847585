// The bundled module library as the build lays it out in runner/module-library:
// real counts of the real texts, clean verse text, and a catalogue that matches
// its files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "core/crypto/crypto.h"
#include "core/db/sqlite.h"
#include "module_library/sword_source.h"
#include "support/test_support.h"

namespace {

using tarvene::db::Database;
using tarvene::db::OpenMode;
using tarvene::db::Statement;

QByteArray gunzip(const QByteArray& gz) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
  QByteArray out;
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.constData()));
  z.avail_in = static_cast<uInt>(gz.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer.constData(), buffer.size() - z.avail_out);
  }
  const bool complete = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return complete ? out : QByteArray();
}

// The library decompressed once for all tests, as a download would install it.
class ModuleLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = tarvene::test::moduleLibraryDir();
    if (dir_.isEmpty()) return;
    manifest_ = nlohmann::json::parse(tarvene::test::readFile(dir_ + "/manifest.json").toStdString());
    unpacked_ = std::make_unique<QTemporaryDir>();
    for (const auto& m : manifest_["modules"]) {
      const QString file = QString::fromStdString(m["file"].get<std::string>());
      const QByteArray gz = tarvene::test::readFile(dir_ + "/" + file + ".gz");
      gzSizes_[m["id"]] = gz.size();
      const QByteArray plain = gunzip(gz);
      const QString path = unpacked_->path() + "/" + file;
      tarvene::test::writeFile(path, plain);
      paths_[m["id"]] = path;
    }
  }
  static void TearDownTestSuite() { unpacked_.reset(); }

  void SetUp() override {
    if (dir_.isEmpty()) TARVENE_SKIP_WITHOUT_DATA("the module library was not built");
  }

  static Database open(const std::string& id) {
    EXPECT_TRUE(paths_.count(id)) << id;
    return Database::open(paths_[id], OpenMode::Untrusted);
  }
  static int64_t count(Database& db, std::string_view sql) { return db.scalarInt(sql).value_or(-1); }

  static inline QString dir_;
  static inline nlohmann::json manifest_;
  static inline std::unique_ptr<QTemporaryDir> unpacked_;
  static inline std::map<std::string, QString> paths_;
  static inline std::map<std::string, qint64> gzSizes_;
};

const std::vector<std::string> kBibles = {"en-kjv", "en-web", "es-rv1909"};

TEST_F(ModuleLibrary, CatalogueListsEachModuleWithItsTrueSizesAndDigest) {
  EXPECT_EQ(manifest_["format"], "tarvene-modules");
  std::vector<std::string> ids;
  for (const auto& m : manifest_["modules"]) {
    const std::string id = m["id"];
    ids.push_back(id);
    SCOPED_TRACE(id);
    EXPECT_EQ(m["file"], m["type"].get<std::string>() + "/" + id + ".sqlite");
    const QByteArray plain = tarvene::test::readFile(paths_[id]);
    ASSERT_FALSE(plain.isEmpty()) << "the .gz does not decompress";
    EXPECT_EQ(m["size"].get<int64_t>(), plain.size());
    EXPECT_EQ(m["gz_size"].get<int64_t>(), gzSizes_[id]);
    EXPECT_EQ(QString::fromStdString(m["sha256"]), tarvene::crypto::sha256Hex(plain));
    EXPECT_EQ(m["license"], "public-domain");
    EXPECT_EQ(m["distributable"], true);
    for (const char* lang : {"ko", "en", "zh"}) EXPECT_TRUE(m["title"].contains(lang)) << lang;
    // The catalogue and the file agree on what the module is.
    Database db = open(id);
    EXPECT_EQ(db.scalarText("SELECT value FROM module_info WHERE key = 'id'").value_or(""), QString::fromStdString(id));
    EXPECT_EQ(db.scalarText("SELECT value FROM module_info WHERE key = 'version'").value_or(""),
              QString::fromStdString(m["version"]));
    const auto title = nlohmann::json::parse(db.scalarText("SELECT value FROM module_info WHERE key = 'title'")->toStdString());
    EXPECT_EQ(title, m["title"]);
    if (m["type"] == "bible") {
      EXPECT_EQ(m["requires"], nlohmann::json::array({"core"}));
      EXPECT_FALSE(m.value("attribution", "").empty());
    }
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"core", "en-kjv", "en-web", "es-rv1909"}));
}

TEST_F(ModuleLibrary, CoreModuleListsTheSixtySixBooksInThreeLanguages) {
  Database db = open("core");
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM books"), 66);
  EXPECT_EQ(count(db, "SELECT SUM(chapters) FROM books"), 1189);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM books WHERE testament = 'OT'"), 39);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM books WHERE testament = 'NT' AND id BETWEEN 40 AND 66"), 27);
  std::set<QString> langs;
  for (Statement s = db.prepare("SELECT DISTINCT lang FROM book_names"); s.step();) langs.insert(s.text(0));
  EXPECT_EQ(langs, (std::set<QString>{"en", "ko", "zh"}));
  // Every book has a name and an abbreviation in every language.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM book_names WHERE name <> '' AND abbr <> ''"), 66 * 3);

  // The book list statement of the reader, in Chinese.
  Statement list = db.prepare(
      "SELECT b.id, b.osis, b.testament, b.chapters, COALESCE(n.name, e.name) AS name, COALESCE(n.abbr, e.abbr) AS abbr "
      "FROM books b LEFT JOIN book_names n ON n.book = b.id AND n.lang = ? "
      "LEFT JOIN book_names e ON e.book = b.id AND e.lang = 'en' ORDER BY b.id");
  list.bind(1, "zh");
  std::vector<QString> names;
  while (list.step()) names.push_back(list.text("name") + "/" + list.text("abbr"));
  ASSERT_EQ(names.size(), 66u);
  EXPECT_EQ(names[0], QStringLiteral("创世记/创"));
  EXPECT_EQ(names[42], QStringLiteral("约翰福音/约"));
  EXPECT_EQ(names[65], QStringLiteral("启示录/启"));
}

// References are resolved through one index of every name, abbreviation and
// alias; one text naming two books would send readers to the wrong one.
TEST_F(ModuleLibrary, NoBookNameOrAliasNamesTwoBooks) {
  Database db = open("core");
  std::map<QString, std::set<int>> books;
  std::map<QString, std::set<int>> loose;  // as the loose lookup compares: lower case, no blanks
  for (Statement s = db.prepare("SELECT book, name, abbr, aliases FROM book_names"); s.step();) {
    std::vector<QString> keys = {s.text("name"), s.text("abbr")};
    if (!s.isNull("aliases")) {
      const auto aliases = nlohmann::json::parse(s.text("aliases").toStdString());
      ASSERT_TRUE(aliases.is_array());
      ASSERT_FALSE(aliases.empty());
      for (const auto& a : aliases) keys.push_back(QString::fromStdString(a.get<std::string>()));
    }
    for (const QString& k : keys) {
      books[k].insert(s.integer("book"));
      loose[k.toLower().remove(' ')].insert(s.integer("book"));
    }
  }
  for (const auto& [key, ids] : books) EXPECT_EQ(ids.size(), 1u) << key.toStdString();
  for (const auto& [key, ids] : loose) EXPECT_EQ(ids.size(), 1u) << key.toStdString();
}

TEST_F(ModuleLibrary, KingJamesVersionHasEveryVerse) {
  Database db = open("en-kjv");
  EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT book) FROM verses"), 66);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM (SELECT DISTINCT book, chapter FROM verses)"), 1189);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses"), 31102);
  // Ids follow the canonical order from Genesis 1:1.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses v JOIN verses w ON w.id = v.id + 1 "
                      "WHERE (w.book, w.chapter, w.verse) <= (v.book, v.chapter, v.verse)"),
            0);
  EXPECT_EQ(count(db, "SELECT MIN(id) FROM verses"), 1);
}

TEST_F(ModuleLibrary, BiblesMatchTheCoreBookList) {
  Database core = open("core");
  std::map<int, int> chapters;
  for (Statement s = core.prepare("SELECT id, chapters FROM books"); s.step();) chapters[s.integer(0)] = s.integer(1);
  for (const std::string& id : kBibles) {
    SCOPED_TRACE(id);
    Database db = open(id);
    std::map<int, int> seen;
    for (Statement s = db.prepare("SELECT book, MAX(chapter) FROM verses GROUP BY book"); s.step();) {
      seen[s.integer(0)] = s.integer(1);
    }
    EXPECT_EQ(seen, chapters);  // no deuterocanon, no chapter beyond the list
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses WHERE chapter < 1 OR verse < 1"), 0);
  }
}

TEST_F(ModuleLibrary, VerseTextIsPlainAndComplete) {
  static const QRegularExpression markup(QStringLiteral(R"([<>{}\\¶\x01]|  |^ | $)"));
  for (const std::string& id : kBibles) {
    SCOPED_TRACE(id);
    Database db = open(id);
    int bad = 0;
    for (Statement s = db.prepare("SELECT book, chapter, verse, text FROM verses"); s.step();) {
      const QString text = s.text(3);
      if (text.isEmpty() || markup.match(text).hasMatch()) {
        if (++bad <= 5) ADD_FAILURE() << s.integer(0) << " " << s.integer(1) << ":" << s.integer(2) << " " << text.toStdString();
      }
    }
    EXPECT_EQ(bad, 0);
  }
}

// No footnote text, and nothing after the end of a book, ends up in a verse.
TEST_F(ModuleLibrary, NotesOfTheSourceStayOutOfTheVerses) {
  // The Reina-Valera source has no notes.
  const std::map<std::string, std::string> sources = {{"en-kjv", "engKJV2006eb"}, {"en-web", "engWEB2015eb"}};
  const tarvene::library::SwordSource sword(TARVENE_SWORD_PATH);
  static const QRegularExpression note(QStringLiteral("<note[^>]*>(.*?)</note>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  for (const auto& [id, module] : sources) {
    SCOPED_TRACE(id);
    Database db = open(id);
    Statement verse = db.prepare("SELECT text FROM verses WHERE book = ? AND chapter = ? AND verse = ?");
    int checked = 0;
    for (const auto& raw : sword.readVerses(module)) {
      const QString markupText = QString::fromStdString(raw.markup);
      for (auto it = note.globalMatch(markupText); it.hasNext();) {
        QString body = it.next().captured(1);
        // The reference label ("1.4 ") leads the note; what follows is its text.
        body.remove(QRegularExpression(QStringLiteral("<reference type=\"annotateRef\">.*?</reference>")));
        body = body.remove(tag).simplified();
        if (body.size() < 12) continue;
        verse.bindAll(raw.book, raw.chapter, raw.verse);
        if (verse.step()) {
          EXPECT_FALSE(verse.text(0).contains(body)) << raw.book << " " << raw.chapter << ":" << raw.verse;
          ++checked;
        }
        verse.reset();
      }
    }
    EXPECT_GT(checked, 1000);
  }
  Database web = open("en-web");
  EXPECT_EQ(web.scalarText("SELECT text FROM verses WHERE book = 66 AND chapter = 22 AND verse = 21").value_or(""),
            QStringLiteral("The grace of the Lord Jesus Christ be with all the saints. Amen."));
}

TEST_F(ModuleLibrary, KnownVersesReadAsPrinted) {
  struct Case {
    std::string id;
    int book, chapter, verse;
    const char* text;
  };
  const Case cases[] = {
      {"en-kjv", 1, 1, 1, "In the beginning God created the heaven and the earth."},
      {"en-kjv", 43, 3, 16,
       "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not "
       "perish, but have everlasting life."},
      {"en-kjv", 2, 6, 3,
       "And I appeared unto Abraham, unto Isaac, and unto Jacob, by the name of God Almighty, but by my name JEHOVAH "
       "was I not known to them."},
      {"en-kjv", 19, 3, 1,
       "A Psalm of David, when he fled from Absalom his son. LORD, how are they increased that trouble me! many are "
       "they that rise up against me."},
      {"en-web", 1, 1, 1, "In the beginning, God created the heavens and the earth."},
      {"en-web", 43, 3, 16,
       "For God so loved the world, that he gave his only born Son, that whoever believes in him should not perish, "
       "but have eternal life."},
      {"en-web", 22, 1, 5, "I am dark, but lovely, you daughters of Jerusalem, like Kedar’s tents, like Solomon’s curtains."},
      {"es-rv1909", 1, 1, 1, "EN el principio crió Dios los cielos y la tierra."},
      {"es-rv1909", 7, 4, 2,
       "Y Jehová los vendió en mano de Jabín rey de Canaán, el cual reinó en Asor: y el capitán de su ejército se "
       "llamaba Sísara, y él habitaba en Haroseth de las Gentes."},
  };
  for (const Case& c : cases) {
    Database db = open(c.id);
    Statement s = db.prepare("SELECT text FROM verses WHERE book = ? AND chapter = ? AND verse = ?");
    s.bindAll(c.book, c.chapter, c.verse);
    ASSERT_TRUE(s.step()) << c.id << " " << c.book << " " << c.chapter << ":" << c.verse;
    EXPECT_EQ(s.text(0), QString::fromUtf8(c.text)) << c.id << " " << c.book << " " << c.chapter << ":" << c.verse;
  }
}

TEST_F(ModuleLibrary, KingJamesVersionCarriesStrongsTags) {
  Database db = open("en-kjv");
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM strong_tags"), 300000);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM strong_tags WHERE strong NOT GLOB '[HG][1-9]*' OR word = ''"), 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM strong_tags t LEFT JOIN verses v ON v.book = t.book AND "
                      "v.chapter = t.chapter AND v.verse = t.verse WHERE v.id IS NULL"),
            0);
  // The renderings query of the translation graph: H430 is mostly "God".
  Statement renderings = db.prepare(
      "SELECT lower(word) AS w, count(*) AS n FROM strong_tags WHERE strong = ? GROUP BY w ORDER BY n DESC, w");
  renderings.bind(1, "H430");
  ASSERT_TRUE(renderings.step());
  EXPECT_EQ(renderings.text("w"), "god");
  EXPECT_GT(renderings.int64("n"), 2000);
  Statement john316 = db.prepare("SELECT strong, word FROM strong_tags WHERE book = 43 AND chapter = 3 AND verse = 16 ORDER BY position");
  std::vector<QString> tags;
  while (john316.step()) tags.push_back(john316.text(0) + "=" + john316.text(1));
  ASSERT_GE(tags.size(), 3u);
  EXPECT_EQ(tags[0], "G1063=For");
  EXPECT_EQ(tags[1], "G2316=God");
  // The other texts' tagging is not kept (machine-aligned or not English).
  for (const char* id : {"en-web", "es-rv1909"}) {
    Database other = open(id);
    EXPECT_FALSE(other.tableExists("strong_tags")) << id;
  }
}

TEST_F(ModuleLibrary, BibleMetadataAnswersTheReaderAndTheSearch) {
  for (const std::string& id : kBibles) {
    SCOPED_TRACE(id);
    Database db = open(id);
    std::map<QString, QString> info;
    for (Statement s = db.prepare("SELECT key, value FROM module_info"); s.step();) info[s.text(0)] = s.text(1);
    EXPECT_EQ(info["type"], "bible");
    EXPECT_EQ(info["direction"], "ltr");
    EXPECT_EQ(info["language"], QString::fromStdString(id.substr(0, 2)));
    EXPECT_EQ(info["search"], "fts5 unicode61");
    EXPECT_EQ(info["schema_version"], "1");
    EXPECT_EQ(info["requires"], "[\"core\"]");
    EXPECT_FALSE(info["attribution"].isEmpty());
    // Chapters are read by (book, chapter) through an index, not a table scan.
    Statement plan = db.prepare("EXPLAIN QUERY PLAN SELECT verse, text FROM verses WHERE book = 1 AND chapter = 1 ORDER BY verse");
    QString detail;
    while (plan.step()) detail += plan.text("detail") + "; ";
    EXPECT_TRUE(detail.contains("USING INDEX")) << detail.toStdString();
    EXPECT_FALSE(detail.contains("TEMP B-TREE")) << detail.toStdString();
  }
}

// The words search of the search screen: its MATCH statement on verses_fts.
TEST_F(ModuleLibrary, FullTextSearchFindsWordsAndFoldsAccents) {
  struct Case {
    std::string id;
    const char* match;
    int firstBook, lastBook;
    int book, chapter, verse;  // the first hit
    int atLeast;
  };
  const Case cases[] = {
      {"en-kjv", R"("beginning"* "created"*)", 1, 66, 1, 1, 1, 2},
      {"en-kjv", R"("only begotten")", 40, 66, 43, 1, 14, 5},
      {"en-web", R"("Yahweh"*)", 1, 39, 1, 2, 4, 5000},
      {"es-rv1909", R"("espiritu"*)", 1, 66, 1, 1, 2, 300},  // typed without the accent of espíritu
      {"es-rv1909", R"("JEHOVA"*)", 1, 66, 1, 2, 4, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.match);
    Database db = open(c.id);
    Statement s = db.prepare(
        "      SELECT v.book, v.chapter, v.verse, v.text\n"
        "      FROM verses_fts f JOIN verses v ON v.id = f.rowid\n"
        "      WHERE verses_fts MATCH ? AND v.book BETWEEN ? AND ? ORDER BY v.id LIMIT ?");
    s.bindAll(c.match, c.firstBook, c.lastBook, 100000);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.integer(0), c.book);
    EXPECT_EQ(s.integer(1), c.chapter);
    EXPECT_EQ(s.integer(2), c.verse);
    int hits = 1;
    while (s.step()) ++hits;
    EXPECT_GE(hits, c.atLeast);
  }
}

TEST_F(ModuleLibrary, OmittedVersesHaveNoRowRatherThanAnEmptyOne) {
  // The World English Bible leaves out Luke 17:36 and Acts 8:37, as its sources do.
  Database web = open("en-web");
  EXPECT_EQ(count(web, "SELECT COUNT(*) FROM verses WHERE (book, chapter, verse) IN (VALUES (42, 17, 36), (44, 8, 37))"), 0);
  EXPECT_EQ(count(web, "SELECT COUNT(*) FROM verses WHERE book = 42 AND chapter = 17"), 36);
}

}  // namespace
