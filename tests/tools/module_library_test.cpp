// The bundled module library as the build lays it out in runner/module-library:
// real counts of the real texts, clean verse text, and a catalogue that matches
// its files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <sqlite3.h>

#include "core/crypto/crypto.h"
#include "core/db/compact_columns.h"
#include "core/db/sqlite.h"
#include "module_library/book_table.h"
#include "module_library/sword_source.h"
#include "core/accent_fold.h"
#include "core/normalize_original_text.h"
#include "core/strongs_meaning.h"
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
  // A commentary with body_text(body) for SQL over its notes, which are stored
  // compressed against the file's dictionary (NULL where one does not read back).
  static Database openCommentary(const std::string& id) {
    Database db = open(id);
    static std::map<std::string, std::unique_ptr<tarvene::db::TextCodec>> codecs;
    Statement dictionary = db.prepare("SELECT bytes FROM body_dictionary");
    EXPECT_TRUE(dictionary.step()) << id;
    codecs[id] = std::make_unique<tarvene::db::TextCodec>(dictionary.blob(0));
    sqlite3_create_function(
        db.handle(), "body_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, codecs[id].get(),
        [](sqlite3_context* context, int, sqlite3_value** args) {
          auto* codec = static_cast<tarvene::db::TextCodec*>(sqlite3_user_data(context));
          const QByteArrayView bytes(static_cast<const char*>(sqlite3_value_blob(args[0])),
                                     sqlite3_value_bytes(args[0]));
          const std::optional<QString> text = codec->decompress(bytes);
          if (!text) return sqlite3_result_null(context);
          const QByteArray utf8 = text->toUtf8();
          sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        },
        nullptr, nullptr);
    return db;
  }

  static inline QString dir_;
  static inline nlohmann::json manifest_;
  static inline std::unique_ptr<QTemporaryDir> unpacked_;
  static inline std::map<std::string, QString> paths_;
  static inline std::map<std::string, qint64> gzSizes_;
};

const std::vector<std::string> kBibles = {"en-kjv", "en-web", "es-rv1909"};
const std::set<std::string> kOwnLicence = {"hbo-oshb", "grc-sblgnt", "vocab-grc-sblgnt", "vocab-hbo-oshb",
                                           "lexicon-strongs", "dict-bdb",
                                           "wordhelp-en", "wordhelp-zh",
                                           "facts-strongs",  "crossref-web", "dict-bible-names"};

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
    // The original-language texts and the editions read from Open Scriptures' XML
    // carry their own licences; everything else is public domain.
    if (kOwnLicence.count(id)) {
      EXPECT_NE(m["license"], "public-domain");
      EXPECT_FALSE(m["license"].get<std::string>().empty());
    } else {
      EXPECT_EQ(m["license"], "public-domain");
    }
    EXPECT_EQ(m["distributable"], true);
    for (const char* lang : {"ko", "en", "zh"}) EXPECT_TRUE(m["title"].contains(lang)) << lang;
    // The catalogue and the file agree on what the module is.
    Database db = open(id);
    EXPECT_EQ(db.scalarText("SELECT value FROM module_info WHERE key = 'id'").value_or(""), QString::fromStdString(id));
    EXPECT_EQ(db.scalarText("SELECT value FROM module_info WHERE key = 'version'").value_or(""),
              QString::fromStdString(m["version"]));
    const auto title =
        nlohmann::json::parse(db.scalarText("SELECT value FROM module_info WHERE key = 'title'")->toStdString());
    EXPECT_EQ(title, m["title"]);
    if (m["type"] == "bible") {
      EXPECT_EQ(m["requires"], nlohmann::json::array({"core"}));
    }
    if (id != "core") {
      EXPECT_FALSE(m.value("attribution", "").empty());
      EXPECT_EQ(db.scalarText("SELECT value FROM module_info WHERE key = 'attribution'").value_or(""),
                QString::fromStdString(m.value("attribution", "")));
    }
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"core", "en-kjv", "en-web", "es-rv1909", "crossref-web", "commentary-mhcc",
                                           "summary-mhcc", "library-mhcc-introductions", "commentary-tdavid",
                                           "topics-nave", "plan-bible-365", "vocab-en-kjv", "wordhelp-en", "wordhelp-zh",
                                           "hbo-oshb", "grc-sblgnt",
                                           "lexicon-strongs", "vocab-grc-sblgnt", "vocab-hbo-oshb", "dict-bdb",
                                           "dict-abbott-smith", "facts-strongs", "dict-bible-names"}));
}

// A module is known by one short name: the abbreviation in parentheses at the
// end of its title ("KJV", "OSHB") is the same in every language that gives one.
TEST_F(ModuleLibrary, EachModuleHasOneShortNameInEveryLanguage) {
  const QRegularExpression shortName(QStringLiteral("\\(([A-Z][A-Z0-9]+)\\)\\s*$"));
  for (const auto& m : manifest_["modules"]) {
    const std::string id = m["id"];
    SCOPED_TRACE(id);
    std::set<QString> names;
    for (const char* lang : {"ko", "en", "zh"}) {
      if (!m["title"].contains(lang)) continue;
      const auto match = shortName.match(QString::fromStdString(m["title"][lang].get<std::string>()));
      if (match.hasMatch()) names.insert(match.captured(1).trimmed());
    }
    EXPECT_LE(names.size(), 1u) << "its titles end in different short names";
  }
}

TEST_F(ModuleLibrary, WordHelpModulesAnswerTheWordsOfTheText) {
  Database en = open("wordhelp-en");
  auto text = [](Database& db, const char* sql) { return db.scalarText(sql).value_or(QString()); };
  EXPECT_EQ(text(en, "SELECT lemmas FROM forms WHERE form = 'graces'"), QStringLiteral("grace"));
  EXPECT_EQ(text(en, "SELECT lemmas FROM forms WHERE form = 'ran'"), QStringLiteral("run"));
  // The KJV's own verb endings reach their verb.
  EXPECT_EQ(text(en, "SELECT lemmas FROM forms WHERE form = 'loveth'"), QStringLiteral("love"));
  EXPECT_EQ(text(en, "SELECT modern FROM archaic WHERE word = 'loveth'"), QStringLiteral("loves"));
  EXPECT_EQ(text(en, "SELECT modern FROM archaic WHERE word = 'hath'"), QStringLiteral("has"));
  EXPECT_EQ(text(en, "SELECT ipa FROM pron WHERE word = 'grace'"), QStringLiteral("ɡreɪs"));
  EXPECT_EQ(text(en, "SELECT ipa FROM pron WHERE word = 'understanding'"), QStringLiteral("ˌʌndɚˈstændɪŋ"));
  EXPECT_EQ(text(en, "SELECT gloss FROM ko WHERE word = 'grace'"), QStringLiteral("은혜"));
  EXPECT_GE(count(en, "SELECT COUNT(*) FROM senses WHERE lemma = 'grace'"), 8);
  EXPECT_EQ(count(en, "SELECT COUNT(*) FROM senses WHERE gloss IS NULL OR gloss = ''"), 0);
  // No lemma points nowhere.
  EXPECT_EQ(count(en, "SELECT COUNT(*) FROM forms WHERE lemmas = '' OR lemmas LIKE '%||%'"), 0);
  // Function words are entries of their own, their senses first, with a Korean meaning; none is a
  // chemical symbol or a letter's name ("he": the pronoun, not helium nor the Hebrew letter).
  struct FunctionWordCase {
    const char* word;
    const char* pos;
  };
  for (const FunctionWordCase& c : {FunctionWordCase{"he", "pron"}, {"his", "det"}, {"us", "pron"}, {"the", "art"},
                                    {"and", "conj"}, {"unto", "prep"}, {"thee", "pron"}, {"therefore", "r"}}) {
    SCOPED_TRACE(c.word);
    Statement first = en.prepare("SELECT pos FROM senses WHERE lemma = ? ORDER BY rank LIMIT 1");
    first.bind(1, c.word);
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.text(0), QString::fromUtf8(c.pos));
    Statement forms = en.prepare("SELECT lemmas FROM forms WHERE form = ?");
    forms.bind(1, c.word);
    ASSERT_TRUE(forms.step());
    EXPECT_EQ(forms.text(0), QString::fromUtf8(c.word));
    Statement ko = en.prepare("SELECT gloss FROM ko WHERE word = ?");
    ko.bind(1, c.word);
    EXPECT_TRUE(ko.step());
  }
  EXPECT_EQ(count(en, "SELECT COUNT(*) FROM senses WHERE lemma IN ('he', 'i', 'a', 'in', 'as', 'be', 'at', 'no') AND "
                      "(gloss LIKE '%element%' OR gloss LIKE '%letter of the%alphabet%')"),
            0);
  // A plural of the text is first its singular, though WordNet lists the plural too.
  EXPECT_EQ(text(en, "SELECT lemmas FROM forms WHERE form = 'years'"), QStringLiteral("year|years"));
  EXPECT_EQ(text(en, "SELECT lemmas FROM forms WHERE form = 'things'"), QStringLiteral("thing|things"));

  Database zh = open("wordhelp-zh");
  EXPECT_EQ(text(zh, "SELECT pinyin FROM words WHERE word = '上帝' ORDER BY rowid"), QStringLiteral("Shàng dì"));
  EXPECT_EQ(text(zh, "SELECT trad FROM words WHERE word = '爱' ORDER BY rowid"), QStringLiteral("愛"));
  // A traditional spelling is a key of its own; a simplified character reads as its traditional form.
  EXPECT_EQ(text(zh, "SELECT simp FROM words WHERE word = '愛' ORDER BY rowid"), QStringLiteral("爱"));
  EXPECT_EQ(text(zh, "SELECT hangul FROM chars WHERE ch = '爱'"), QStringLiteral("애"));
  EXPECT_EQ(text(zh, "SELECT gloss FROM ko WHERE word = '摩西'"), QStringLiteral("모세"));
  EXPECT_EQ(text(zh, "SELECT pos FROM pos WHERE word = '摩西'"), QStringLiteral("nr"));
  EXPECT_GT(count(zh, "SELECT COUNT(*) FROM words"), 100000);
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

// Korean readers write the numbered books by number and short name (1요 for
// 요한일서) as often as by the book's own abbreviation; each form is one of the
// names that book's Korean row gives.
TEST_F(ModuleLibrary, KoreanNumberedBooksCarryTheirShortForms) {
  Database db = open("core");
  std::map<QString, int> korean;
  for (Statement s = db.prepare("SELECT book, name, abbr, aliases FROM book_names WHERE lang = 'ko'"); s.step();) {
    korean[s.text("name")] = s.integer("book");
    korean[s.text("abbr")] = s.integer("book");
    if (s.isNull("aliases")) continue;
    for (const auto& a : nlohmann::json::parse(s.text("aliases").toStdString()))
      korean.emplace(QString::fromStdString(a.get<std::string>()), s.integer("book"));
  }
  const struct {
    const char* form;
    int book;
  } forms[] = {
      {"1삼", 9},  {"2삼", 10}, {"1왕", 11}, {"2왕", 12},  {"1대", 13},  {"2대", 14},      {"1고", 46},
      {"2고", 47}, {"1살", 52}, {"2살", 53}, {"1딤", 54},  {"2딤", 55},  {"1벧", 60},      {"2벧", 61},
      {"1요", 62}, {"2요", 63}, {"3요", 64}, {"요일", 62}, {"고전", 46}, {"요한삼서", 64}, {"창", 1},
  };
  for (const auto& f : forms) {
    const auto it = korean.find(QString::fromUtf8(f.form));
    ASSERT_NE(it, korean.end()) << f.form;
    EXPECT_EQ(it->second, f.book) << f.form;
  }
}

TEST_F(ModuleLibrary, KingJamesVersionHasEveryVerse) {
  Database db = open("en-kjv");
  EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT book) FROM verses"), 66);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM (SELECT DISTINCT book, chapter FROM verses)"), 1189);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses"), 31102);
  EXPECT_EQ(count(db, "SELECT MIN(id) FROM verses"), 1);
}

// The search returns rows in id order and calls that Bible order: every
// Bible's ids must run book, chapter, verse.
TEST_F(ModuleLibrary, VerseIdsFollowTheCanonicalOrder) {
  for (const std::string& id : kBibles) {
    SCOPED_TRACE(id);
    Database db = open(id);
    EXPECT_EQ(
        count(db,
              "SELECT COUNT(*) FROM (SELECT book, chapter, verse, "
              "LAG(book) OVER w AS b, LAG(chapter) OVER w AS c, LAG(verse) OVER w AS v "
              "FROM verses WINDOW w AS (ORDER BY id)) WHERE b IS NOT NULL AND (book, chapter, verse) <= (b, c, v)"),
        0);
  }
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
        if (++bad <= 5)
          ADD_FAILURE() << s.integer(0) << " " << s.integer(1) << ":" << s.integer(2) << " " << text.toStdString();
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
      {"en-web", 22, 1, 5,
       "I am dark, but lovely, you daughters of Jerusalem, like Kedar’s tents, like Solomon’s curtains."},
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
  EXPECT_FALSE(db.tableExists("strong_tags")) << "the tags are kept once, packed per number and rendering";
  EXPECT_GT(count(db, "SELECT sum(tags) FROM strong_words"), 300000);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM strong_words WHERE strong NOT GLOB '[HG][1-9]*' OR word = '' "
                      "OR word <> lower(word) OR tags < 1"),
            0);
  // Every packed list reads back as verses of the text, no more of them than tags.
  const int64_t lastVerse = count(db, "SELECT max(id) FROM verses");
  Statement rows = db.prepare("SELECT strong, word, tags, verses FROM strong_words");
  int bad = 0;
  std::map<QString, std::vector<int>> godVerses;
  while (rows.step()) {
    const auto ids = tarvene::db::unpackAscending(rows.blob(3));
    if (!ids || ids->empty() || int64_t(ids->size()) > rows.int64(2) || ids->back() > lastVerse) ++bad;
    if (ids && rows.text(1) == QLatin1String("god")) godVerses[rows.text(0)] = *ids;
  }
  EXPECT_EQ(bad, 0);
  // The renderings query of the translation graph: H430 is mostly "God".
  Statement renderings = db.prepare("SELECT word, tags FROM strong_words WHERE strong = ? ORDER BY tags DESC, word");
  renderings.bind(1, "H430");
  ASSERT_TRUE(renderings.step());
  EXPECT_EQ(renderings.text("word"), "god");
  EXPECT_GT(renderings.int64("tags"), 2000);
  // John 3:16: "For God so loved…", G2316 rendered "God".
  const int64_t john316 = count(db, "SELECT id FROM verses WHERE book = 43 AND chapter = 3 AND verse = 16");
  const auto& g2316 = godVerses[QStringLiteral("G2316")];
  EXPECT_TRUE(std::binary_search(g2316.begin(), g2316.end(), int(john316)));
  EXPECT_TRUE(std::binary_search(godVerses[QStringLiteral("H430")].begin(), godVerses[QStringLiteral("H430")].end(),
                                 int(count(db, "SELECT id FROM verses WHERE book = 1 AND chapter = 1 AND verse = 1"))));
  // The other texts' tagging is not kept (machine-aligned or not English).
  for (const char* id : {"en-web", "es-rv1909"}) {
    Database other = open(id);
    EXPECT_FALSE(other.tableExists("strong_words")) << id;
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
    Statement plan =
        db.prepare("EXPLAIN QUERY PLAN SELECT verse, text FROM verses WHERE book = 1 AND chapter = 1 ORDER BY verse");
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
  EXPECT_EQ(
      count(web, "SELECT COUNT(*) FROM verses WHERE (book, chapter, verse) IN (VALUES (42, 17, 36), (44, 8, 37))"), 0);
  EXPECT_EQ(count(web, "SELECT COUNT(*) FROM verses WHERE book = 42 AND chapter = 17"), 36);
}

// --- The original-language texts, Strong's lexicon and the dictionaries ---

std::vector<std::vector<QString>> rows(Database& db, std::string_view sql) {
  std::vector<std::vector<QString>> out;
  for (Statement s = db.prepare(sql); s.step();) {
    std::vector<QString> row;
    for (int i = 0; i < s.columnCount(); ++i) row.push_back(s.isNull(i) ? QString() : s.text(i));
    out.push_back(std::move(row));
  }
  return out;
}

// Hebrew sources keep their marks in the order they were typed (dagesh before
// the vowel); comparisons here are in canonical order.
QString nfc(const std::optional<QString>& text) {
  return text.value_or(QString()).normalized(QString::NormalizationForm_C);
}
QString nfc(const char* text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_C); }

std::set<QString> column(Database& db, std::string_view sql) {
  std::set<QString> out;
  for (Statement s = db.prepare(sql); s.step();) out.insert(s.text(0));
  return out;
}

TEST_F(ModuleLibrary, HebrewBibleHasEveryVerseOfTheEnglishNumberingButOne) {
  Database db = open("hbo-oshb");
  // The Leningrad Codex has no Nehemiah 7:68 (the horses and mules); the
  // codex's own numbering is mapped to the English one, so that verse alone of
  // the 23,145 Old Testament verses of the King James Version has no row.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses"), 23144);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses WHERE book = 16 AND chapter = 7 AND verse = 68"), 0);
  Database kjv = open("en-kjv");
  std::set<QString> hebrew = column(db, "SELECT book || '.' || chapter || '.' || verse FROM verses");
  std::set<QString> english = column(kjv, "SELECT book || '.' || chapter || '.' || verse FROM verses WHERE book <= 39");
  english.erase(QStringLiteral("16.7.68"));
  EXPECT_EQ(hebrew, english);
  EXPECT_EQ(db.scalarText("SELECT value FROM module_info WHERE key = 'direction'").value_or(""), "rtl");
  EXPECT_EQ(db.scalarText("SELECT value FROM module_info WHERE key = 'language'").value_or(""), "hbo");
  // Malachi 4 and Joel 3 of the English Bibles (3:19-24 and 4 in the codex).
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses WHERE book = 39 AND chapter = 4"), 6);
  EXPECT_EQ(count(db, "SELECT MAX(chapter) FROM verses WHERE book = 29"), 3);
  // A psalm's title is the start of its first verse, as in the English numbering.
  EXPECT_TRUE(nfc(db.scalarText("SELECT text FROM verses WHERE book = 19 AND chapter = 3 AND verse = 1"))
                  .startsWith(nfc("מִזְמ֥וֹר לְדָוִ֑ד")));
  // Verses the map divides: Psalm 13:6 of the codex is the English 13:5 and 13:6.
  EXPECT_TRUE(nfc(db.scalarText("SELECT text FROM verses WHERE book = 19 AND chapter = 13 AND verse = 6"))
                  .startsWith(nfc("אָשִׁ֥ירָה")));
  EXPECT_TRUE(nfc(db.scalarText("SELECT text FROM verses WHERE book = 11 AND chapter = 20 AND verse = 3"))
                  .startsWith(nfc("כַּסְפְּךָ֥")));
}

TEST_F(ModuleLibrary, HebrewWordsCarryNumberMorphologyAndLemma) {
  Database db = open("hbo-oshb");
  const auto gen11 = rows(
      db,
      "SELECT surface, strong, morph, lemma FROM words WHERE book = 1 AND chapter = 1 AND verse = 1 ORDER BY position");
  ASSERT_EQ(gen11.size(), 7u);
  std::vector<QString> numbers;
  for (const auto& w : gen11) numbers.push_back(w[1]);
  EXPECT_EQ(numbers, (std::vector<QString>{"H7225", "H1254", "H430", "H853", "H8064", "H853", "H776"}));
  // The prefix "b/" is split off the number, the morpheme slash off the word.
  EXPECT_EQ(nfc(gen11[0][0]), nfc("בְּרֵאשִׁ֖ית"));
  EXPECT_EQ(gen11[0][2], "HR/Ncfsa");
  EXPECT_EQ(gen11[0][3], "b/7225");
  EXPECT_EQ(gen11[1][2], "HVqp3ms");
  // The verse text is the words, pointed and accented, with its sof pasuq.
  EXPECT_EQ(nfc(db.scalarText("SELECT text FROM verses WHERE book = 1 AND chapter = 1 AND verse = 1")),
            nfc("בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים אֵ֥ת הַשָּׁמַ֖יִם וְאֵ֥ת הָאָֽרֶץ׃"));
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM words"), 300000);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM words WHERE strong IS NOT NULL AND strong NOT GLOB 'H[1-9]*'"), 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM words WHERE strong GLOB '*[^0-9H]*'"), 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM words WHERE morph NOT GLOB '[HA]*' OR surface = '' OR surface GLOB '*/*'"),
            0);
  // Aramaic: Daniel 2:4b onward.
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM words WHERE book = 27 AND morph GLOB 'A*'"), 3000);
  // Every word belongs to a verse.
  EXPECT_EQ(
      count(db, "SELECT COUNT(*) FROM words w LEFT JOIN verses v USING (book, chapter, verse) WHERE v.id IS NULL"), 0);
}

TEST_F(ModuleLibrary, GreekNewTestamentHasTheSblTextWithMorphGntParsing) {
  Database db = open("grc-sblgnt");
  // The SBL edition as Debian ships it: 7,927 verses. It leaves out the verses
  // the critical text lacks (Matthew 17:21, Mark 7:16, Acts 8:37 …), 30 fewer
  // than the King James Version's 7,957 with a few verses it numbers apart
  // (3 John 1:15, Revelation 12:18).
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses"), 7927);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses WHERE (book, chapter, verse) IN (VALUES (40, 17, 21), (44, 8, 37))"),
            0);
  EXPECT_TRUE(db.scalarText("SELECT text FROM verses WHERE book = 43 AND chapter = 1 AND verse = 1")
                  ->startsWith(QStringLiteral("Ἐν ἀρχῇ ἦν ὁ λόγος")));
  // The signs that point into the edition's apparatus go; its brackets stay.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM verses WHERE text GLOB '*[⸀⸁⸂⸃⸄⸅]*'"), 0);
  EXPECT_EQ(
      db.scalarText("SELECT text FROM verses WHERE book = 40 AND chapter = 1 AND verse = 5").value_or(""),
      QStringLiteral("Σαλμὼν δὲ ἐγέννησεν τὸν Βόες ἐκ τῆς Ῥαχάβ, Βόες δὲ ἐγέννησεν τὸν Ἰωβὴδ ἐκ τῆς Ῥούθ, Ἰωβὴδ δὲ "
                     "ἐγέννησεν τὸν Ἰεσσαί,"));
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM verses WHERE text GLOB '*⟦*'"), 0);  // John 7:53-8:11
  const auto john11 = rows(
      db,
      "SELECT surface, strong, morph, lemma FROM words WHERE book = 43 AND chapter = 1 AND verse = 1 ORDER BY position LIMIT 5");
  const std::vector<std::vector<QString>> expected = {{"Ἐν", "G1722", "P- --------", "ἐν"},
                                                      {"ἀρχῇ", "G746", "N- ----DSF-", "ἀρχή"},
                                                      {"ἦν", "G1510", "V- 3IAI-S--", "εἰμί"},
                                                      {"ὁ", "G3588", "RA ----NSM-", "ὁ"},
                                                      {"λόγος", "G3056", "N- ----NSM-", "λόγος"}};
  EXPECT_EQ(john11, expected);
  // Two characters of part of speech, a blank and eight of parsing; lemmas in NFC.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM words WHERE length(morph) <> 11 OR substr(morph, 3, 1) <> ' '"), 0);
  int notNfc = 0;
  for (const QString& lemma : column(db, "SELECT DISTINCT lemma FROM words")) {
    notNfc += lemma != lemma.normalized(QString::NormalizationForm_C);
  }
  EXPECT_EQ(notNfc, 0);

  const int64_t words = count(db, "SELECT COUNT(*) FROM words");
  const int64_t numbered = count(db, "SELECT COUNT(strong) FROM words");
  const double share = 100.0 * static_cast<double>(numbered) / static_cast<double>(words);
  std::printf("grc-sblgnt: %lld of %lld words have a Strong's number (%.2f %%), %lld without\n",
              static_cast<long long>(numbered), static_cast<long long>(words), share,
              static_cast<long long>(words - numbered));
  EXPECT_GE(share, 99.5);
  // The words the dictionary spells or heads otherwise than the text.
  for (const auto& [lemma, strong] : std::vector<std::pair<const char*, const char*>>{{"τις", "G5100"},
                                                                                      {"τίς", "G5101"},
                                                                                      {"οἶδα", "G1492"},
                                                                                      {"οὕτω(ς)", "G3779"},
                                                                                      {"φοβέομαι", "G5399"},
                                                                                      {"Μωϋσῆς", "G3475"},
                                                                                      {"Δαυίδ", "G1138"},
                                                                                      {"ἀγάπη", "G26"}}) {
    SCOPED_TRACE(lemma);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM words WHERE lemma = '%1'")
                            .arg(QString::fromUtf8(lemma))
                            .toStdString()),
              0);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM words WHERE lemma = '%1' AND strong IS NOT '%2'")
                            .arg(QString::fromUtf8(lemma), QString::fromUtf8(strong))
                            .toStdString()),
              0);
  }
  // βάτος is a bramble (G942) or a measure (G943): no guess.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM words WHERE lemma = 'βάτος' AND strong IS NOT NULL"), 0);
}

TEST_F(ModuleLibrary, OriginalTextsAreFoundWithoutTheirMarks) {
  // The search folds the query as the index was folded: no accents, no points.
  const struct {
    const char* id;
    QString query;
    int book, chapter, verse;
  } cases[] = {{"grc-sblgnt", QStringLiteral("Ἐν ἀρχῇ ἦν"), 43, 1, 1},
               {"grc-sblgnt", QStringLiteral("εν αρχη ην ο λογοσ"), 43, 1, 1},
               {"hbo-oshb", QStringLiteral("בְּרֵאשִׁית בָּרָא"), 1, 1, 1},
               {"hbo-oshb", QStringLiteral("בראשית ברא"), 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    Database db = open(c.id);
    QStringList terms;
    for (const QString& w : tarvene::foldAccents(c.query).split(QLatin1Char(' '))) terms << "\"" + w + "\"";
    Statement s = db.prepare(
        "SELECT v.book, v.chapter, v.verse FROM verses_fts f JOIN verses v ON v.id = f.rowid "
        "WHERE verses_fts MATCH ? ORDER BY v.id LIMIT 1");
    s.bind(1, terms.join(QLatin1Char(' ')));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(std::tuple(s.integer(0), s.integer(1), s.integer(2)), std::tuple(c.book, c.chapter, c.verse));
  }
}

TEST_F(ModuleLibrary, StrongsLexiconDefinesTheNumbersTheTextsUse) {
  Database lex = open("lexicon-strongs");
  const struct {
    const char* id;
    const char* lemma;
    const char* inDefinition;
  } cases[] = {{"H430", "אֱלֹהִים", "the supreme God"},
               {"H7225", "רֵאשִׁית", "the first"},
               {"G26", "ἀγάπη", "love"},
               {"G3056", "λόγος", "something said"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Statement s = lex.prepare("SELECT * FROM strongs WHERE id = ?");
    s.bind(1, c.id);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(nfc(s.text("lemma")), nfc(c.lemma));
    EXPECT_TRUE(s.text("def_en").contains(QString::fromUtf8(c.inDefinition))) << s.text("def_en").toStdString();
    EXPECT_FALSE(s.text("def_ko").trimmed().isEmpty());
  }
  EXPECT_EQ(count(lex, "SELECT COUNT(*) FROM strongs WHERE lang = 'hbo'"), 8674);
  EXPECT_EQ(
      count(
          lex,
          "SELECT COUNT(*) FROM strongs WHERE id NOT GLOB '[HG][1-9]*' OR id GLOB '?*[^0-9]*' AND id NOT GLOB '[HG]*'"),
      0);
  EXPECT_EQ(
      count(lex, "SELECT COUNT(*) FROM strongs WHERE id <> (CASE lang WHEN 'hbo' THEN 'H' ELSE 'G' END) || number"), 0);

  // One id form everywhere: every number a text carries is an entry of the lexicon.
  const std::set<QString> ids = column(lex, "SELECT id FROM strongs");
  for (const auto& [module, sql] : std::vector<std::pair<std::string, std::string>>{
           {"en-kjv", "SELECT DISTINCT strong FROM strong_words"},
           {"hbo-oshb", "SELECT DISTINCT strong FROM words WHERE strong IS NOT NULL"},
           {"grc-sblgnt", "SELECT DISTINCT strong FROM words WHERE strong IS NOT NULL"}}) {
    SCOPED_TRACE(module);
    Database db = open(module);
    std::vector<QString> missing;
    for (const QString& id : column(db, sql)) {
      if (!ids.count(id)) missing.push_back(id);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " numbers, first " << missing.front().toStdString();
  }
}

// The one-line meaning of every entry says what the word means: never where
// it comes from, how else it is spelled or a grammar note, and never nothing
// where the entry has a definition.
TEST_F(ModuleLibrary, EveryStrongsEntryHasAOneLineMeaningThatIsAMeaning) {
  Database lex = open("lexicon-strongs");
  const struct {
    const char* id;
    const char* meaning;
  } cases[] = {
      {"H157", "to have affection for (sexually or otherwise)"},  // or …; a primitive root; …
      {"H430", "gods in the ordinary sense"},                      // plural of H433; …
      {"H8064", "the sky"},                                        // dual of …; from an unused root …; the sky (…)
      {"H1254", "(absolutely) to create"},                         // a primitive root; …
      {"G26", "love, i.e. affection or benevolence"},              // from G25; …
      // Today's worst: derivations, spellings and references read as the meaning.
      {"H853", "properly, self"},            // apparent contracted from H226 …
      {"H47", "angel"},                      // for H46 (renderings only)
      {"H136", "the Lord (used as a proper name of God only)"},
      {"H159", "love"},                      // from H156; meaning the same as H158
      {"H305", "would that!"},               // or …; prob from H253 and a variation of H3863
      {"H440", "an Elonite or descendant (collectively) of Elon"},
      {"H506", "thousand"},                  // (Aramaic) or …; (Aramaic), corresponding to H505
      {"H577", "oh now!"},
      {"H741", "the altar of the temple"},   // either by transposition for H739 or …
      {"H778", "the earth"},                 // (Aramaic) by transmutation for H772
      {"H8065", "heaven"},                   // (Aramaic) corresponding to H8064
      {"H3390", "Jerusalem"},                // the same, without renderings of its own
      {"H1980", "to walk (in a great variety of applications, literally and figuratively)"},
      {"H8451", "a precept or statute, especially the Decalogue or Pentateuch"},  // or …; from H3384
      {"H835", "happiness"},
      {"H1431", "properly, to twist, i.e. to be large"},  // a derivation running on into the meaning
      {"H3729", "to fetter"},                // (Aramaic) a root of uncertain correspondence
      {"H2002", "a necklace"},               // (Aramaic) but the text is …; of foreign origin
      {"H138", "lord (i.e. worshipper) of Jah"},  // original (prolonged) …
      {"G2424", "Jesus (i.e. Jehoshua), the name of our Lord and two (three) other Israelites"},
  };
  for (const auto& c : cases) {
    const std::optional<QString> def = lex.scalarText("SELECT def_en FROM strongs WHERE id = '" + std::string(c.id) + "'");
    ASSERT_TRUE(def) << c.id;
    EXPECT_EQ(tarvene::strongsShortMeaning(*def), QString::fromUtf8(c.meaning)) << c.id << ": " << def->toStdString();
  }
  // Strong's ways of saying where a word comes from, or naming another entry
  // outside an aside.
  static const QRegularExpression derivation(
      QStringLiteral(R"(^(?:a primitive|primitive|plural of|dual of|feminine of|\(aramaic\)|corresponding to|)"
                     R"(of \w+ origin|of uncertain|from (?:an? |the )?(?:unused|primitive|[HG]\d)|probably from|)"
                     R"(apparently from|a variation|an orthographical|the same as|or [^A-Za-z(]))"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression reference(QStringLiteral(R"(\b[HG]\d+\b)"));
  static const QRegularExpression aside(QStringLiteral(R"([(\[][^()\[\]]*[)\]])"));
  std::vector<std::string> bad;
  Statement all = lex.prepare("SELECT id, def_en FROM strongs WHERE def_en IS NOT NULL AND def_en <> ''");
  int entries = 0;
  while (all.step()) {
    ++entries;
    const QString meaning = tarvene::strongsShortMeaning(all.text(1));
    if (meaning.isEmpty() || derivation.match(meaning).hasMatch() ||
        reference.match(QString(meaning).remove(aside)).hasMatch())
      bad.push_back(all.text(0).toStdString() + " \"" + meaning.toStdString() + "\"");
  }
  EXPECT_GT(entries, 14000);
  EXPECT_TRUE(bad.empty()) << bad.size() << ": " << testing::PrintToString(bad);
}

// The Korean meanings: every number that occurs 5 times or more in the
// bundled Hebrew Bible or Greek New Testament has one; every entry with a
// word has its Korean transliteration, in Hangul.
TEST_F(ModuleLibrary, StrongsLexiconSpeaksKorean) {
  Database lex = open("lexicon-strongs");
  std::map<QString, QString> korean;
  Statement ko = lex.prepare("SELECT id, def_ko FROM strongs WHERE def_ko IS NOT NULL");
  while (ko.step()) korean[ko.text(0)] = ko.text(1);
  for (const char* module : {"hbo-oshb", "grc-sblgnt"}) {
    SCOPED_TRACE(module);
    Database bible = open(module);
    Statement frequent =
        bible.prepare("SELECT strong, count(*) FROM words WHERE strong IS NOT NULL GROUP BY strong HAVING count(*) >= 5");
    int numbers = 0;
    int64_t words = 0, wordsCovered = 0;
    std::vector<QString> missing;
    while (frequent.step()) {
      ++numbers;
      words += frequent.integer(1);
      const auto it = korean.find(frequent.text(0));
      if (it != korean.end() && !it->second.trimmed().isEmpty())
        wordsCovered += frequent.integer(1);
      else
        missing.push_back(frequent.text(0));
    }
    EXPECT_GT(numbers, 900);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << numbers << " numbers without a Korean meaning ("
                                 << (100.0 * wordsCovered / std::max<int64_t>(words, 1))
                                 << " % of their words covered), first " << missing.front().toStdString();
  }
  static const QRegularExpression hangul(QStringLiteral("^[\\x{AC00}-\\x{D7A3}]+( [\\x{AC00}-\\x{D7A3}]+)*$"));
  Statement translit = lex.prepare("SELECT id, lemma, translit_ko FROM strongs WHERE lemma IS NOT NULL AND lemma <> ''");
  std::vector<std::string> without;
  while (translit.step()) {
    if (!hangul.match(translit.optText(2).value_or(QString())).hasMatch())
      without.push_back(translit.text(0).toStdString() + " " + translit.text(1).toStdString() + " \"" +
                        translit.optText(2).value_or(QString()).toStdString() + "\"");
  }
  EXPECT_TRUE(without.empty()) << without.size() << ", first " << without.front();
}

// The word study counts a form once whatever its accents or cantillation:
// אֱלֹהִים, written with a dozen accents, is one form of some 680 words.
TEST_F(ModuleLibrary, OneFormOfAWordIsOneWhateverItsAccents) {
  for (const auto& [module, number, least] :
       std::vector<std::tuple<std::string, const char*, int>>{{"hbo-oshb", "H430", 600}, {"grc-sblgnt", "G2316", 300}}) {
    SCOPED_TRACE(number);
    Database bible = open(module);
    Statement forms = bible.prepare("SELECT surface, morph, count(*) FROM words WHERE strong = ? GROUP BY surface, morph");
    forms.bind(1, QString::fromUtf8(number));
    std::map<std::pair<QString, QString>, int> grouped;
    int raw = 0;
    while (forms.step()) {
      raw = std::max(raw, forms.integer(2));
      grouped[{tarvene::originalFormKey(forms.text(0)), forms.optText(1).value_or(QString())}] += forms.integer(2);
    }
    int most = 0;
    for (const auto& [key, n] : grouped) most = std::max(most, n);
    EXPECT_GE(most, least) << "the most frequent written form alone: " << raw;
  }
}

// The grammar search reads each morphology code's words from its packed
// places: every word with a code is there once, under its own code and book.
TEST_F(ModuleLibrary, GrammarPlacesHoldEveryCodedWordOnceUnderItsCode) {
  for (const char* module : {"hbo-oshb", "grc-sblgnt"}) {
    SCOPED_TRACE(module);
    Database bible = open(module);
    std::map<std::pair<int, int>, QString> coded;  // (book, place) -> code
    Statement words = bible.prepare("SELECT book, chapter, verse, position, morph FROM words WHERE morph IS NOT NULL");
    while (words.step()) {
      const auto place = tarvene::db::wordPlaceNumber({words.integer(1), words.integer(2), words.integer(3)});
      ASSERT_TRUE(place) << "a place past what the packed places hold";
      coded[{words.integer(0), *place}] = words.text(4);
    }
    ASSERT_FALSE(coded.empty());
    size_t listed = 0, misplaced = 0;
    Statement rows = bible.prepare(
        "SELECT c.morph, p.book, p.words, p.places FROM morph_places p JOIN morph_codes c ON c.id = p.code");
    while (rows.step()) {
      const auto places = tarvene::db::unpackAscending(rows.blob(3));
      ASSERT_TRUE(places) << rows.text(0).toStdString();
      EXPECT_EQ(int(places->size()), rows.integer(2)) << rows.text(0).toStdString();
      for (const int place : *places) {
        const auto it = coded.find({rows.integer(1), place});
        if (it == coded.end() || it->second != rows.text(0)) ++misplaced;
      }
      listed += places->size();
    }
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(listed, coded.size());
  }
}

// The Hebrew chapter vocabulary: the Bible's frequent numbers with their
// Korean meanings, every chapter with its words and each example marking
// the word in its verse.
TEST_F(ModuleLibrary, HebrewChapterVocabularyHasKoreanMeaningsAndItsExamples) {
  Database vocab = open("vocab-hbo-oshb");
  EXPECT_EQ(vocab.scalarText("SELECT value FROM module_info WHERE key = 'language'").value_or(""), "hbo");
  EXPECT_GT(count(vocab, "SELECT count(*) FROM words"), 900);
  EXPECT_EQ(count(vocab, "SELECT count(*) FROM words WHERE trim(ko) = '' OR lemma = ''"), 0);
  EXPECT_EQ(vocab.scalarText("SELECT ko FROM words WHERE lemma = 'אֱלֹהִים'").value_or("").isEmpty(), false);
  // Every chapter of the Old Testament has words to learn.
  EXPECT_EQ(count(vocab, "SELECT count(*) FROM (SELECT DISTINCT book, chapter FROM chapter_items)"), 929);
  Statement items = vocab.prepare(
      "SELECT c.text, c.hl_start, c.hl_end, w.lemma FROM chapter_items c JOIN words w ON w.id = c.item "
      "WHERE c.book = 1 AND c.chapter = 1");
  int n = 0;
  while (items.step()) {
    ++n;
    const QString marked = items.text(0).mid(items.integer(1), items.integer(2) - items.integer(1));
    EXPECT_FALSE(marked.isEmpty());
    EXPECT_FALSE(marked.contains(QLatin1Char(' '))) << marked.toStdString();
  }
  EXPECT_GE(n, 10);
}

TEST_F(ModuleLibrary, DictionariesFindEntriesByHeadwordAndText) {
  const struct {
    const char* id;
    const char* headword;
    const char* inBody;
    const char* ftsWord;
  } cases[] = {{"dict-bdb", "אֱלֹהִים", "God", "rulers"},
               {"dict-bdb", "בָּרָא", "create", "shape"},
               {"dict-abbott-smith", "ἀγάπη", "love feasts", "goodwill"},
               {"dict-abbott-smith", "λόγος", "word", "reason"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.headword);
    Database db = open(c.id);
    EXPECT_TRUE(db.tableExists("entries_fts"));
    Statement s = db.prepare("SELECT id, body FROM entries WHERE headword = ? COLLATE NOCASE ORDER BY id");
    s.bind(1, c.headword);
    ASSERT_TRUE(s.step());
    const int64_t id = s.int64(0);
    EXPECT_TRUE(s.text(1).contains(QString::fromUtf8(c.inBody))) << s.text(1).toStdString();
    static const QRegularExpression tag(QStringLiteral("</?[a-zA-Z]"));
    EXPECT_FALSE(s.text(1).contains(tag));
    Statement fts = db.prepare("SELECT rowid FROM entries_fts WHERE entries_fts MATCH ?");
    fts.bind(1, c.ftsWord);
    std::set<int64_t> hits;
    while (fts.step()) hits.insert(fts.int64(0));
    EXPECT_TRUE(hits.count(id)) << c.ftsWord;
  }
  Database bdb = open("dict-bdb");
  EXPECT_GT(count(bdb, "SELECT COUNT(*) FROM entries"), 10000);
  // Numbered senses start lines of their own.
  EXPECT_GT(count(bdb, "SELECT COUNT(*) FROM entries WHERE body LIKE '%' || char(10) || '1) %'"), 500);
  Database abbott = open("dict-abbott-smith");
  // Every entry of the source, those of a verb's principal parts too.
  EXPECT_EQ(count(abbott, "SELECT COUNT(*) FROM entries"), 6153);
  EXPECT_EQ(count(abbott, "SELECT COUNT(*) FROM entries WHERE headword = 'ἄγω'"), 2);
}

// In every dictionary a paragraph is one the source means: none stops inside
// a sentence with the next going on in lower case (a numbered sense apart).
TEST_F(ModuleLibrary, NoDictionaryParagraphEndsInsideASentence) {
  static const QRegularExpression senseMark(QStringLiteral(R"(^(?:\(?[a-z]{1,2}\)|\(?\d+[a-z]?[.)]|[IVX]+\.)(?:\s|$))"));
  static const QRegularExpression stops(QStringLiteral(R"([\w,]$)"));
  static const QRegularExpression goesOn(QStringLiteral(R"(^[a-z\[])"));
  int dictionaries = 0;
  for (const auto& m : manifest_["modules"]) {
    if (m["type"] != "dictionary") continue;
    ++dictionaries;
    const std::string id = m["id"];
    Database db = open(id);
    int broken = 0, lines = 0;
    for (Statement s = db.prepare("SELECT headword, body FROM entries"); s.step();) {
      const QStringList paragraphs = s.text(1).split('\n');
      for (qsizetype i = 0; i + 1 < paragraphs.size(); ++i) {
        ++lines;
        if (stops.match(paragraphs[i]).hasMatch() && goesOn.match(paragraphs[i + 1]).hasMatch() &&
            !senseMark.match(paragraphs[i + 1]).hasMatch()) {
          if (++broken <= 3)
            ADD_FAILURE() << id << " " << s.text(0).toStdString() << ": " << paragraphs[i].right(40).toStdString()
                          << " | " << paragraphs[i + 1].left(40).toStdString();
        }
      }
    }
    EXPECT_EQ(broken, 0) << id << " of " << lines;
  }
  EXPECT_GE(dictionaries, 3);
}

// The folded headwords and text: a word without its accents or points finds
// every entry the marked word finds.
TEST_F(ModuleLibrary, DictionariesCarryTheirHeadwordsAndTextFolded) {
  const auto ids = [](Database& db, std::string_view sql, const QString& value) {
    std::set<int64_t> out;
    Statement s = db.prepare(sql);
    s.bind(1, value);
    while (s.step()) out.insert(s.int64(0));
    return out;
  };
  Database abbott = open("dict-abbott-smith");
  EXPECT_EQ(count(abbott, "SELECT COUNT(*) FROM entries WHERE fold = ''"), 0);
  const auto agape = ids(abbott, "SELECT id FROM entries WHERE fold = ?", QStringLiteral("αγαπη"));
  EXPECT_EQ(agape, ids(abbott, "SELECT id FROM entries WHERE headword = ?", QStringLiteral("ἀγάπη")));
  EXPECT_FALSE(ids(abbott, "SELECT rowid FROM entries_fold WHERE entries_fold MATCH ?", QStringLiteral("αγαπη")).empty());
  Database bdb = open("dict-bdb");
  const auto pointed = ids(bdb, "SELECT id FROM entries WHERE headword LIKE ? || '%'", QStringLiteral("אָב"));
  const auto bare = ids(bdb, "SELECT id FROM entries WHERE fold LIKE ? || '%'", QStringLiteral("אב"));
  EXPECT_GT(pointed.size(), 0u);
  for (const int64_t id : pointed) EXPECT_TRUE(bare.count(id)) << id;
  EXPECT_EQ(count(bdb, "SELECT COUNT(*) FROM entries_fold"), count(bdb, "SELECT COUNT(*) FROM entries"));
}

// The normaliser against ICU's canonical decomposition on every word of the
// Hebrew Bible and the Greek New Testament: with marks kept it is NFD, and the
// loose form is NFD lower-cased without the marks it strips.
TEST_F(ModuleLibrary, TheOriginalTextNormaliserAgreesWithCanonicalDecomposition) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  const auto icuNfd = [&](const QString& text) {
    const icu::UnicodeString in(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    UErrorCode error = U_ZERO_ERROR;
    const icu::UnicodeString out = nfd->normalize(in, error);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
  };
  const auto stripped = [](const QString& decomposed) {
    QList<char32_t> points;
    for (const uint cp : decomposed.toUcs4()) {
      const char32_t lower = QChar::toLower(char32_t(cp));
      const bool mark = (lower >= 0x0300 && lower <= 0x036F) || (lower >= 0x0591 && lower <= 0x05BD) ||
                        lower == 0x05BF || lower == 0x05C1 || lower == 0x05C2 || lower == 0x05C4 ||
                        lower == 0x05C5 || lower == 0x05C7;
      if (!mark) points.append(lower);
    }
    return QString::fromUcs4(points.constData(), points.size());
  };
  for (const char* id : {"hbo-oshb", "grc-sblgnt"}) {
    SCOPED_TRACE(id);
    Database db = open(id);
    const std::set<QString> words = column(db, "SELECT DISTINCT surface FROM words");
    EXPECT_GT(words.size(), 10000u);
    size_t differing = 0;
    QString first;
    for (const QString& word : words) {
      const QString canonical = icuNfd(word).simplified();
      if (tarvene::normalizeOriginalText(word, true) == canonical &&
          tarvene::normalizeOriginalText(word, false) == stripped(canonical))
        continue;
      if (!differing++) first = word;
    }
    EXPECT_EQ(differing, 0u) << "first " << first.toStdString();
  }
}

// The concise lexicons the build writes beside the program: every Strong's
// entry, keys stored in search form, the source named by the asset itself.
TEST(ConciseLexiconAssets, HoldEveryStrongsEntryKeyedInSearchForm) {
  const QString folder = tarvene::test::buildDir() + QStringLiteral("/runner/assets/learning");
  if (!QFile::exists(folder + QStringLiteral("/step_grc.json")))
    TARVENE_SKIP_WITHOUT_DATA("the concise lexicons were not written");
  const struct {
    const char* file;
    size_t least;
    const char* id;
    const char* lemma;
    const char* typed;
  } cases[] = {{"step_he.json", 8000, "H430", "אֱלֹהִים", "אלהים"}, {"step_grc.json", 5000, "G3056", "λόγος", "logos"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto asset = nlohmann::json::parse(tarvene::test::readFile(folder + "/" + c.file).toStdString());
    EXPECT_FALSE(asset["credit"].get<std::string>().empty());
    EXPECT_NE(asset["source"].get<std::string>().find("https://github.com/"), std::string::npos);
    ASSERT_GE(asset["entries"].size(), c.least);
    bool found = false;
    for (const auto& e : asset["entries"]) {
      const QString key = QString::fromStdString(e["key"].get<std::string>());
      ASSERT_EQ(key, tarvene::conciseSearchForm(key)) << e["id"];
      if (e["id"] != c.id) continue;
      found = true;
      EXPECT_EQ(QString::fromStdString(e["lemma"].get<std::string>()).normalized(QString::NormalizationForm_C),
                QString::fromUtf8(c.lemma).normalized(QString::NormalizationForm_C));
      EXPECT_TRUE(key.contains(QString::fromUtf8(c.typed)));
    }
    EXPECT_TRUE(found);
  }
  // The Korean search of the Greek lexicon: "사랑" finds the noun and the verb of love.
  const auto greek = nlohmann::json::parse(tarvene::test::readFile(folder + "/step_grc.json").toStdString());
  std::set<std::string> love;
  for (const auto& e : greek["entries"]) {
    if (QString::fromStdString(e["key"].get<std::string>()).contains(QStringLiteral("사랑"))) love.insert(e["id"]);
    if (e["id"] == "G26") EXPECT_TRUE(e.contains("glossKo"));
  }
  EXPECT_TRUE(love.count("G25") && love.count("G26")) << love.size();
}

// The lesson bank of the word and sentence of the day: enough words and
// sentences in both languages, words listed once, and every sentence at a verse
// of the KJV; the English sentences are that verse's own words.
TEST_F(ModuleLibrary, TheDailyBankQuotesTheKjvAndNamesRealVerses) {
  const QString file = tarvene::test::buildDir() + QStringLiteral("/runner/assets/learning/daily_bank.json");
  if (!QFile::exists(file)) TARVENE_SKIP_WITHOUT_DATA("the daily lesson bank was not written");
  const auto bank = nlohmann::json::parse(tarvene::test::readFile(file).toStdString());
  ASSERT_TRUE(bank["version"].is_number_integer());
  Database kjv = open("en-kjv");
  for (const char* language : {"en", "zh"}) {
    SCOPED_TRACE(language);
    const auto& entry = bank[language];
    EXPECT_GE(entry["words"].size(), 60u);
    EXPECT_GE(entry["sentences"].size(), 30u);
    std::set<std::string> words;
    for (const auto& w : entry["words"]) {
      EXPECT_TRUE(words.insert(w["word"].get<std::string>()).second) << w["word"];
      EXPECT_FALSE(w["meaning"].get<std::string>().empty()) << w["word"];
      // A meaning is a sense, never the dictionary's note pointing at another spelling.
      EXPECT_EQ(w["meaning"].get<std::string>().find("variant of"), std::string::npos) << w["word"];
      // Each interface reads its own language: Korean, and the other language of the two (Chinese for the
      // English words, English for the Chinese ones); the language a lesson is in needs no translation.
      const char* other = std::string(language) == "en" ? "zh" : "en";
      EXPECT_FALSE(w["meanings"].value("ko", std::string()).empty()) << w["word"];
      EXPECT_FALSE(w["meanings"].value(other, std::string()).empty()) << w["word"] << " in " << other;
      EXPECT_FALSE(w["meanings"].contains(language)) << w["word"];
      EXPECT_FALSE(QString::fromStdString(w["meanings"].value(other, std::string()))
                       .contains(QRegularExpression(QStringLiteral("[\\x{ac00}-\\x{d7a3}]"))))
          << w["word"];
    }
    for (const auto& s : entry["sentences"]) {
      const auto& ref = s["ref"];
      ASSERT_EQ(ref.size(), 3u);
      auto st = kjv.prepare("SELECT text FROM verses WHERE book = ? AND chapter = ? AND verse = ?");
      st.bindAll(ref[0].get<int>(), ref[1].get<int>(), ref[2].get<int>());
      ASSERT_TRUE(st.step()) << ref;
      EXPECT_FALSE(s["meaning"].get<std::string>().empty()) << ref;
      for (const char* ui : {"ko", std::string(language) == "en" ? "zh" : "en"})
        EXPECT_FALSE(s["meanings"].value(ui, std::string()).empty()) << ref << " in " << ui;
      if (std::string(language) == "en") {
        EXPECT_EQ(st.text(0).toStdString(), s["text"].get<std::string>()) << ref;
      }
    }
  }
  // The English words are the KJV vocabulary's, with its Korean meanings.
  Database vocab = open("vocab-en-kjv");
  for (const auto& w : bank["en"]["words"]) {
    auto st = vocab.prepare("SELECT COUNT(*) FROM words WHERE lemma = ?");
    st.bindAll(w["word"].get<std::string>());
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 1) << w["word"];
  }
}

TEST_F(ModuleLibrary, CrossReferencesJoinTheWorldEnglishBiblesNotesToTheParallelPassages) {
  Database db = open("crossref-web");
  EXPECT_EQ(db.scalarText("SELECT value FROM module_info WHERE key = 'type'").value_or(""), "crossref");
  // The notes (mostly where the New Testament quotes the Old) and the passages
  // the Bible-editor data sets side by side, so most gospel verses have some.
  const int64_t targets = count(db, "SELECT COUNT(*) FROM cross_references");
  EXPECT_GE(targets, 3000);
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM (SELECT DISTINCT book, chapter, verse FROM cross_references "
                      "WHERE book BETWEEN 40 AND 43)"),
            count(db, "SELECT COUNT(*) FROM (SELECT DISTINCT book, chapter, verse FROM cross_references)") / 3);
  // A verse's own notes come first.
  EXPECT_EQ(rows(db,
                 "SELECT to_book, to_chapter, to_verse, to_chapter_end, to_verse_end FROM cross_references "
                 "WHERE book = 40 AND chapter = 1 AND verse = 23 ORDER BY sort_order LIMIT 1"),
            (std::vector<std::vector<QString>>{{"23", "7", "14", "", ""}}));
  // The voice in the wilderness: the quotation, the gospels' parallels, and back.
  EXPECT_EQ(rows(db,
                 "SELECT to_book, to_chapter, to_verse, to_verse_end FROM cross_references "
                 "WHERE book = 40 AND chapter = 3 AND verse = 3 ORDER BY to_book"),
            (std::vector<std::vector<QString>>{{"23", "40", "3", ""}, {"41", "1", "2", "3"}, {"42", "3", "4", ""},
                                               {"43", "1", "23", ""}}));
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM cross_references WHERE book = 23 AND chapter = 40 AND verse = 3 AND "
                      "to_book = 40 AND to_chapter = 3 AND to_verse = 3"),
            1);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM cross_references WHERE book = 13 AND chapter = 1 AND verse = 5 AND "
                      "to_book = 1 AND to_chapter = 10 AND to_verse = 2 AND to_verse_end = 4"),
            1);
  // No verse lists a target twice, nor itself.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM (SELECT 1 FROM cross_references GROUP BY book, chapter, verse, to_book, "
                      "to_chapter, to_verse HAVING COUNT(*) > 1)"),
            0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM cross_references WHERE book = to_book AND chapter = to_chapter AND "
                      "verse = to_verse"),
            0);
  // Every target is a verse of the King James text, and a range runs forward.
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM cross_references WHERE to_book NOT BETWEEN 1 AND 66 OR to_chapter < 1 "
                  "OR to_verse < 1 OR (to_chapter_end IS NULL) <> (to_verse_end IS NULL) OR to_chapter_end < "
                  "to_chapter OR (to_chapter_end = to_chapter AND to_verse_end <= to_verse)"),
            0);
  Database kjv = open("en-kjv");
  Statement verse = kjv.prepare("SELECT 1 FROM verses WHERE book = ? AND chapter = ? AND verse = ?");
  int missing = 0;
  for (const auto& t : rows(db, "SELECT to_book, to_chapter, to_verse FROM cross_references")) {
    verse.bindAll(t[0].toInt(), t[1].toInt(), t[2].toInt());
    if (!verse.step()) ++missing;
    verse.reset();
  }
  EXPECT_EQ(missing, 0);
  // Each verse's targets are numbered 1, 2, … in the note's order.
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM (SELECT book, chapter, verse FROM cross_references GROUP BY 1, 2, 3 "
                  "HAVING MIN(sort_order) <> 1 OR MAX(sort_order) <> COUNT(*))"),
            0);
}

TEST_F(ModuleLibrary, NavesTopicalIndexHasItsTopicsLinesAndReferences) {
  Database db = open("topics-nave");
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM topics"), 5000);
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM lines"), 25000);
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM refs"), 75000);
  // Every reference names one of the sixty-six books and a range that runs forward.
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM refs WHERE book NOT BETWEEN 1 AND 66 OR chapter < 1 OR end_chapter < chapter "
                  "OR (end_chapter = chapter AND end_verse <> 0 AND end_verse < verse)"),
            0);
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM topics t WHERE size <> (SELECT COUNT(*) FROM refs r JOIN lines l "
                  "ON l.id = r.line WHERE l.topic = t.id)"),
            0);
  // See links point at topics of the index; the text of a line holds no reference.
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM lines WHERE see IS NOT NULL"), 3000);
  EXPECT_EQ(
      count(db, "SELECT COUNT(*) FROM lines, json_each(lines.see) j WHERE j.value NOT IN (SELECT id FROM topics)"), 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM lines WHERE text LIKE '%<%' OR text LIKE '%osisRef%'"), 0);
  // "See FAITH IN CHRIST" and "See JESUS" link to FAITH and JESUS, THE CHRIST
  // (from the other topics: a topic's link to itself is left out).
  for (const auto& [text, topic] :
       std::vector<std::pair<const char*, const char*>>{{"FAITH IN CHRIST", "FAITH"}, {"JESUS", "JESUS, THE CHRIST"}}) {
    SCOPED_TRACE(text);
    EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM lines, json_each(lines.see) j JOIN topics t ON "
                                       "t.id = j.value WHERE lines.text LIKE 'See %1%' AND t.name = '%2'")
                            .arg(QString::fromUtf8(text), QString::fromUtf8(topic))
                            .toStdString()),
              0);
  }
  // The 500 largest topics have a Korean and a Chinese name; the rest may not.
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM (SELECT * FROM topics ORDER BY size DESC, id LIMIT 500) "
                  "WHERE name_ko IS NULL OR name_zh IS NULL"),
            0);
  EXPECT_EQ(db.scalarText("SELECT name_ko || '/' || name_zh FROM topics WHERE name = 'FAITH'").value_or(""),
            QStringLiteral("믿음/信心"));
  // The subtopic headings Nave repeats read in Korean too; the others keep only their English.
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM lines WHERE text = 'FIGURATIVE' AND text_ko = '비유'"), 100);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM lines WHERE text_ko IS NOT NULL AND text <> upper(text)"), 0);
  // Every topic of 20 verses or more has its names too.
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM (SELECT t.id FROM topics t JOIN lines l ON l.topic = t.id JOIN refs r ON "
                  "r.line = l.id WHERE t.name_ko IS NULL OR t.name_zh IS NULL GROUP BY t.id "
                  "HAVING COUNT(DISTINCT r.book * 1000000 + r.chapter * 1000 + r.verse) >= 20)"),
            0);
  // The source names SIN twice, the wilderness and then the wrong: two topics, each with its own name,
  // and a "See SIN" elsewhere means the wrong.
  EXPECT_EQ(rows(db, "SELECT name_ko, name_zh, size > 600 FROM topics WHERE name = 'SIN' ORDER BY id"),
            (std::vector<std::vector<QString>>{{"신 광야", "汛的旷野", "0"}, {"죄", "罪", "1"}}));
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM refs r JOIN lines l ON l.id = r.line JOIN topics t ON t.id = l.topic "
                      "WHERE t.name_ko = '신 광야' AND r.book <> 2 AND r.book <> 4 AND r.book <> 26"),
            0);
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM lines, json_each(lines.see) j JOIN topics t ON t.id = j.value "
                      "WHERE t.name_ko = '죄'"),
            0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM lines, json_each(lines.see) j JOIN topics t ON t.id = j.value "
                      "WHERE t.name_ko = '신 광야'"),
            0);
  // The queries of a verse's topics and of a topic's lines use indexes; a
  // line's references are read in the order of the table's own key.
  EXPECT_EQ(count(db,
                  "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                  "('refs_place', 'lines_topic')"),
            2);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM pragma_index_list('refs') WHERE origin = 'pk'"), 1);
}

// The one-year plan reads every chapter once, in the order of the core
// module's books, a calendar date a day; numbered books in the object form,
// the others as Korean text the core module names.
TEST_F(ModuleLibrary, OneYearPlanReadsEveryChapterOnceInOrder) {
  Database db = open("plan-bible-365");
  Database core = open("core");
  std::map<QString, int> korean;
  for (Statement s = core.prepare("SELECT name, book FROM book_names WHERE lang = 'ko'"); s.step();)
    korean[s.text(0)] = s.integer(1);
  std::vector<std::pair<int, int>> chapters;
  for (Statement s = core.prepare("SELECT id, chapters FROM books ORDER BY id"); s.step();)
    for (int c = 1; c <= s.integer(1); ++c) chapters.emplace_back(s.integer(0), c);
  ASSERT_EQ(chapters.size(), 1189u);

  std::vector<std::pair<int, int>> read;
  int objects = 0, texts = 0, expectedDay = 0;
  const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(R"((\D+?) (\d+)(?:-(\d+))?)")));
  QDate date(2025, 1, 1);
  for (Statement s = db.prepare("SELECT day, month, dom, readings FROM reading_plan ORDER BY day"); s.step();) {
    EXPECT_EQ(s.integer(0), ++expectedDay);
    EXPECT_EQ(std::pair(s.integer(1), s.integer(2)), std::pair(date.month(), date.day())) << s.integer(0);
    date = date.addDays(1);
    const auto readings = nlohmann::json::parse(s.text(3).toStdString());
    ASSERT_TRUE(readings.is_array());
    int chaptersToday = 0;
    for (const auto& r : readings) {
      int book = 0, from = 0, to = 0;
      if (r.is_object()) {
        ++objects;
        book = r["b"].get<int>();
        from = r["c"].get<int>();
        to = r.value("ce", from);
      } else {
        ++texts;
        const auto m = form.match(QString::fromStdString(r.get<std::string>()));
        ASSERT_TRUE(m.hasMatch()) << r;
        ASSERT_TRUE(korean.contains(m.captured(1))) << r;
        EXPECT_FALSE(m.captured(1).contains(QRegularExpression(QStringLiteral("\\d"))));
        book = korean[m.captured(1)];
        from = m.captured(2).toInt();
        to = m.hasCaptured(3) ? m.captured(3).toInt() : from;
      }
      for (int c = from; c <= to; ++c) read.emplace_back(book, c);
      chaptersToday += to - from + 1;
    }
    EXPECT_TRUE(chaptersToday == 3 || chaptersToday == 4) << s.integer(0);
  }
  EXPECT_EQ(expectedDay, 365);
  EXPECT_EQ(read, chapters);
  EXPECT_GT(objects, 0);  // 1 Samuel … 3 John
  EXPECT_GT(texts, 300);
  // A verse a day from the King James text, with its place.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM daily_verses WHERE text LIKE '%(% %:%)'"), 365);
  EXPECT_EQ(db.scalarText("SELECT text FROM daily_verses WHERE id = 1").value_or("").endsWith(QStringLiteral(")")), true);
  // Topics: the named topics of Nave's index, each with a verse, the largest first.
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM topics WHERE book BETWEEN 1 AND 66 AND chapter >= 1"), 400);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM topics WHERE title LIKE '믿음 (%'"), 1);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM topics WHERE title LIKE '%기도%'") > 0, true);
  // Sin the wrong is not the wilderness of Sin (Exodus 16): each is a topic of its own.
  EXPECT_EQ(rows(db, "SELECT book = 2 AND chapter = 16 FROM topics WHERE title IN ('죄 (Sin)', '신 광야 (Sin)') "
                     "ORDER BY title DESC"),
            (std::vector<std::vector<QString>>{{"0"}, {"1"}}));
}

TEST_F(ModuleLibrary, TheTreasuryOfDavidCoversEveryPsalmInItsParts) {
  Database db = openCommentary("commentary-tdavid");
  EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT chapter) FROM entries WHERE book = 19"), 150);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM entries WHERE book <> 19"), 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM entries WHERE typeof(body) <> 'blob' OR body_text(body) IS NULL"), 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM entries WHERE body_text(body) LIKE '%<%' OR trim(body_text(body)) = ''"),
            0);
  // Psalm 119, missing from older releases of the source, verse by verse.
  EXPECT_GT(count(db, "SELECT COUNT(DISTINCT verse) FROM entries WHERE book = 19 AND chapter = 119"), 150);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM entries WHERE book = 19 AND chapter = 23 AND verse = 0 AND "
                      "subject = 'Overview' AND body_text(body) LIKE 'There is no inspired title to this psalm%'"),
            1);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM entries WHERE book = 19 AND chapter = 23 AND verse = 1 AND "
                      "subject = 'Exposition' AND body_text(body) LIKE '%What condescension is this%'"),
            1);
  EXPECT_GT(count(db, "SELECT COUNT(DISTINCT subject) FROM entries"), 4);
}

// Every chapter whose source has an outline has its summary, the items in the
// source's order; every book whose source introduces it has that introduction,
// and no introduction is a chapter's outline.
TEST_F(ModuleLibrary, EveryOutlineAndIntroductionOfMatthewHenryIsKept) {
  Database summaries = open("summary-mhcc");
  Database library = open("library-mhcc-introductions");
  const tarvene::library::SwordSource sword(TARVENE_SWORD_PATH);
  std::map<std::pair<int, int>, QString> chapters;  // the source's plain text of each chapter
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  for (const auto& e : sword.readCommentary("MHCC").entries)
    chapters[{e.book, e.chapter}] += QString::fromStdString(e.markup).replace(tag, QStringLiteral(" ")) + ' ';
  Statement summary = summaries.prepare("SELECT title, body FROM summaries WHERE book = ? AND chapter = ?");
  int outlined = 0, missing = 0, disordered = 0;
  for (auto& [place, text] : chapters) {
    text = text.simplified();
    summary.bindAll(place.first, place.second);
    const bool has = summary.step();
    if (text.contains(QLatin1String("Chapter Outline"))) {
      ++outlined;
      if (!has) ++missing;
    }
    if (has) {
      // Each item is the source's, after the one before it.
      qsizetype at = 0;
      for (const QString& line : summary.text(1).split('\n')) {
        const QString item = line.section(QStringLiteral(" ("), 0, -2);
        const qsizetype found = text.indexOf(item, at);
        if (found < 0) {
          ++disordered;
          ADD_FAILURE() << place.first << ":" << place.second << " " << line.toStdString();
          break;
        }
        at = found + item.size();
      }
    }
    summary.reset();
  }
  EXPECT_GT(outlined, 800);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(disordered, 0);
  // The chapters without one have a prose introduction instead ("This psalm is a prophecy …").
  EXPECT_GE(count(summaries, "SELECT COUNT(*) FROM summaries"), int64_t(chapters.size()) * 9 / 10);
  struct Case {
    int book, chapter;
    const char* title;
    const char* body;
  };
  for (const Case& c : {
           Case{58, 7, "A comparison between the priesthood of Melchizedec and that of Christ",
                "A comparison between the priesthood of Melchizedec and that of Christ. (1-3)\nThe excellence of "
                "Christ's priesthood above the Levitical priesthood is shown. (4-10)\nThis is applied to Christ. "
                "(11-25)\nThe faith and hope of the church encouraged from this. (26-28)"},
           Case{1, 35, "God commands Jacob to go to Beth-el, He puts away idols from his family", nullptr},
           Case{58, 2, "The duty of stedfastly adhering to Christ and his gospel", nullptr},
       }) {
    summary.bindAll(c.book, c.chapter);
    ASSERT_TRUE(summary.step()) << c.book << ":" << c.chapter;
    EXPECT_EQ(summary.text(0), QString::fromUtf8(c.title));
    if (c.body) EXPECT_EQ(summary.text(1), QString::fromUtf8(c.body));
    summary.reset();
  }
  EXPECT_EQ(rows(summaries, "SELECT body FROM summaries WHERE book = 58 AND chapter = 2").at(0).at(0).section('\n', 1, 1),
            "His sufferings are no objection against his pre-eminence. (5-9)");

  // Every one of the 66 books has one introduction: the source's, and for 2 Kings and 2 Chronicles,
  // whose titles stand straight before their first chapter's outline, one written for this program
  // and credited so.
  const auto titles = rows(library, "SELECT title FROM articles");
  std::set<QString> introduced;
  for (const auto& t : titles) introduced.insert(t.at(0));
  EXPECT_EQ(titles.size(), introduced.size());
  for (const tarvene::library::BookEntry& book : tarvene::library::bookTable())
    for (const auto& n : book.names)
      if (n.lang == "en") EXPECT_TRUE(introduced.count(QString::fromUtf8(n.name.data(), qsizetype(n.name.size())))) << n.name;
  EXPECT_EQ(introduced.size(), 66u);
  for (const char* book : {"2 Kings", "2 Chronicles"}) {
    Statement own = library.prepare("SELECT url, body FROM articles WHERE title = ?");
    own.bindAll(QString::fromUtf8(book));
    ASSERT_TRUE(own.step()) << book;
    EXPECT_TRUE(own.text(0).contains(QLatin1String("Tarvene"))) << book;
    EXPECT_GT(own.text(1).size(), 1500) << book;
  }
  EXPECT_TRUE(library.scalarText("SELECT value FROM module_info WHERE key = 'attribution'")
                  .value_or("")
                  .contains(QLatin1String("2 Kings and 2 Chronicles, which the commentary lacks, were written for Tarvene")));
  // None is a chapter's outline: no article body is a list of "(1-8)" items.
  EXPECT_EQ(count(library, "SELECT COUNT(*) FROM articles WHERE body LIKE '%Chapter Outline%' OR "
                           "substr(body, 1, instr(body || char(10), char(10)) - 1) GLOB '*([0-9]*-[0-9]*)'"),
            0);
}

// The Bible-names dictionary answers each person and place of the facts
// module under the name the atlas shows, with what Strong's says of it.
TEST_F(ModuleLibrary, BibleNamesDictionaryAnswersThePeopleAndPlacesOfTheFacts) {
  Database names = open("dict-bible-names");
  Database facts = open("facts-strongs");
  EXPECT_EQ(names.scalarText("SELECT value FROM module_info WHERE key = 'type'").value_or(""), "dictionary");
  std::set<QString> headwords;
  for (const auto& r : rows(names, "SELECT headword FROM entries")) headwords.insert(r.at(0));
  EXPECT_EQ(headwords.size(), size_t(count(names, "SELECT COUNT(*) FROM entries")));  // one entry a name
  int missing = 0, all = 0;
  for (const auto& r : rows(facts, "SELECT name_ko FROM people UNION ALL SELECT name_ko FROM places")) {
    ++all;
    if (!headwords.count(r.at(0).trimmed())) ++missing;
  }
  EXPECT_GT(all, 2000);
  EXPECT_EQ(missing, 0);
  const QString abraham = names.scalarText("SELECT body FROM entries WHERE headword = '아브라함'").value_or("");
  for (const char* part : {"Abraham", "אַבְרָהָם", "Meaning of the name: Father of a multitude.", "Person: ",
                           "Genesis 12:1", "H85", "G11"})
    EXPECT_TRUE(abraham.contains(QString::fromUtf8(part))) << part << "\n" << abraham.toStdString();
  const QString jerusalem = names.scalarText("SELECT body FROM entries WHERE headword = '예루살렘'").value_or("");
  EXPECT_TRUE(jerusalem.contains(QStringLiteral("Place: "))) << jerusalem.toStdString();
  EXPECT_EQ(count(names, "SELECT COUNT(*) FROM entries WHERE body LIKE '%<%' OR trim(body) = ''"), 0);
}

TEST_F(ModuleLibrary, MatthewHenrysOutlinesAndIntroductions) {
  Database summaries = open("summary-mhcc");
  EXPECT_GT(count(summaries, "SELECT COUNT(*) FROM summaries"), 700);
  EXPECT_EQ(count(summaries, "SELECT COUNT(*) FROM summaries WHERE trim(title) = '' OR body LIKE '%<%'"), 0);
  EXPECT_EQ(summaries.scalarText("SELECT value FROM module_info WHERE key = 'language'").value_or(""), "en");
  Database library = open("library-mhcc-introductions");
  EXPECT_GT(count(library, "SELECT COUNT(*) FROM articles"), 50);
  // Every article under a division of a testament, none at a testament itself.
  EXPECT_EQ(count(library, "SELECT COUNT(*) FROM articles a JOIN categories c ON c.id = a.category "
                           "WHERE c.parent IS NULL"),
            0);
  // SWORD's reference marks become references the reader finds ("1 John 5:20").
  EXPECT_GT(count(library, "SELECT COUNT(*) FROM articles WHERE body GLOB '*[A-Z][a-z]* [0-9]*:[0-9]*'"), 5);
  EXPECT_EQ(count(library, "SELECT COUNT(*) FROM articles WHERE body LIKE '%<%'"), 0);
}

TEST_F(ModuleLibrary, MatthewHenrysCommentaryCoversTheBibleVerseByVerse) {
  Database db = openCommentary("commentary-mhcc");
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM entries"), 5000);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM (SELECT body_text(body) AS t FROM entries) "
                      "WHERE t IS NULL OR t LIKE '%<%' OR t LIKE '%#(%' OR trim(t) = ''"),
            0);
  // Chapter introductions (outlines) at verse 0 in most chapters.
  EXPECT_GT(count(db, "SELECT COUNT(DISTINCT book * 1000 + chapter) FROM entries WHERE verse = 0"), 1000);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM entries WHERE verse_end IS NOT NULL AND verse_end <= verse"), 0);
  // Nearly every verse of the King James Version has a note of its own passage.
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> ranges;
  Statement notes = db.prepare("SELECT book, chapter, verse, coalesce(verse_end, verse) FROM entries WHERE verse > 0");
  while (notes.step()) ranges[{notes.integer(0), notes.integer(1)}].emplace_back(notes.integer(2), notes.integer(3));
  Database kjv = open("en-kjv");
  Statement verses = kjv.prepare("SELECT book, chapter, verse FROM verses");
  int total = 0;
  int covered = 0;
  while (verses.step()) {
    ++total;
    const int v = verses.integer(2);
    for (const auto& [from, to] : ranges[{verses.integer(0), verses.integer(1)}]) {
      if (from <= v && v <= to) {
        ++covered;
        break;
      }
    }
  }
  EXPECT_GT(covered, total * 995 / 1000) << covered << " of " << total;
  EXPECT_EQ(
      count(db, "SELECT COUNT(*) FROM entries WHERE book = 43 AND chapter = 3 AND verse <= 16 AND verse_end >= 16"), 1);
}

}  // namespace

// What the atlas needs of the facts module, as thresholds: the story line's
// events with their years, families, one record per person and place, located
// places, waters, and names in the three languages.
TEST_F(ModuleLibrary, FactsModuleTellsEventsFamiliesPlacesAndWaters) {
  Database db = open("facts-strongs");
  const int64_t events = count(db, "SELECT COUNT(*) FROM events");
  EXPECT_GE(events, 250);
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM events WHERE start_year IS NOT NULL"), 200);
  EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT sort_key) FROM events"), events) << "one place in the story line each";
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM events e WHERE NOT EXISTS (SELECT 1 FROM mentions m WHERE m.kind = "
                      "'event' AND m.target = e.id)"),
            0)
      << "every event has the verses that tell it";
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM events WHERE title_ko = '' OR title_en = ''"), 0);
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM events WHERE title_ko = '출애굽' AND start_year < 0"), 1)
      << "the Exodus, before Christ";
  // Every event has its Chinese title, in Chinese (no Hangul, no Latin words) with full-width punctuation.
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM events WHERE title_zh IS NULL OR trim(title_zh) = '' OR "
                      "title_zh GLOB '*[A-Za-z,;:]*' OR title_zh GLOB '*[가-힣]*'"),
            0);
  EXPECT_EQ(db.scalarText("SELECT title_zh FROM events WHERE title_en = 'The crucifixion'").value_or(""),
            QStringLiteral("耶稣被钉十字架"));
  // The crucifixion and Pentecost share Ussher's AD 33; Acts tells only the second.
  EXPECT_EQ(count(db, "SELECT max(m.book) FROM events e JOIN mentions m ON m.kind = 'event' AND m.target = e.id "
                      "WHERE e.title_en = 'The crucifixion' AND e.start_year = 33"),
            43);
  EXPECT_EQ(count(db, "SELECT max(m.book) FROM events e JOIN mentions m ON m.kind = 'event' AND m.target = e.id "
                      "WHERE e.title_en = 'Pentecost' AND e.start_year = 33"),
            44);

  // Families: the genealogies give links to many; the main line is right.
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM people WHERE father IS NOT NULL OR mother IS NOT NULL OR children IS "
                      "NOT NULL OR siblings IS NOT NULL OR partners IS NOT NULL"),
            500);
  auto idOf = [&](const char* table, const char* nameEn) {
    return count(db, "SELECT id FROM " + std::string(table) + " WHERE name_en = '" + nameEn +
                         "' ORDER BY verse_count DESC LIMIT 1");
  };
  auto related = [&](const char* relation, int64_t person, int64_t relative) {
    return count(db, "SELECT COUNT(*) FROM people p, json_each(p." + std::string(relation) + ") j WHERE p.id = " +
                         std::to_string(person) + " AND j.value = " + std::to_string(relative)) == 1;
  };
  const int64_t abraham = idOf("people", "Abraham");
  EXPECT_TRUE(related("father", abraham, idOf("people", "Terah")));
  EXPECT_TRUE(related("partners", abraham, idOf("people", "Sarah")));
  EXPECT_TRUE(related("children", abraham, idOf("people", "Isaac")));
  EXPECT_TRUE(related("father", idOf("people", "David"), idOf("people", "Jesse")));
  EXPECT_NE(count(db, "SELECT birth_year FROM people WHERE id = " + std::to_string(abraham)), -1);

  // One record each: the nation Israel is no person, Jacob has his verses,
  // Ur and Haran are places, the Marys are told apart.
  EXPECT_LT(count(db, "SELECT COALESCE(MAX(verse_count), 0) FROM people WHERE name_ko = '이스라엘'"), 100);
  EXPECT_GT(count(db, "SELECT verse_count FROM places WHERE name_en = 'Israel'"), 1500);
  EXPECT_GT(count(db, "SELECT verse_count FROM people WHERE name_en = 'Jacob'"), 300);
  for (const char* place : {"우르", "하란", "베들레헴", "시돈"})
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM places WHERE name_ko = '" + std::string(place) + "'"), 1) << place;
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM people WHERE name_en LIKE 'Mary%'"), 4);

  // Located places; those that are not say so.
  const int64_t mentioned = count(db, "SELECT COUNT(*) FROM places WHERE verse_count >= 3");
  const int64_t located = count(db, "SELECT COUNT(*) FROM places WHERE verse_count >= 3 AND lat IS NOT NULL");
  EXPECT_GE(located * 100, mentioned * 90) << located << " of " << mentioned << " places with 3 verses or more";
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM places WHERE lat IS NULL AND comment IS NULL"), 0);
  const int64_t kinded =
      count(db, "SELECT COUNT(*) FROM places WHERE verse_count >= 3 AND lat IS NOT NULL AND feature IS NOT NULL");
  EXPECT_GE(kinded * 100, located * 80) << kinded << " of " << located << " located places say what they are";
  // No two places of one name within 5 km (about 0.045 degrees of latitude).
  EXPECT_EQ(count(db, "SELECT COUNT(*) FROM places a JOIN places b ON a.id < b.id AND a.name_ko = b.name_ko "
                      "WHERE a.lat IS NOT NULL AND b.lat IS NOT NULL AND "
                      "(a.lat - b.lat) * (a.lat - b.lat) + ((a.lon - b.lon) * 0.85) * ((a.lon - b.lon) * 0.85) "
                      "< 0.045 * 0.045"),
            0);

  // Names in the UI languages for everyone mentioned three times or more.
  for (const char* table : {"people", "places"}) {
    const std::string t(table);
    const int64_t all = count(db, "SELECT COUNT(*) FROM " + t + " WHERE verse_count >= 3");
    const int64_t named = count(db, "SELECT COUNT(*) FROM " + t + " WHERE verse_count >= 3 AND name_ko <> name_en "
                                    "AND name_zh IS NOT NULL AND name_zh <> name_en");
    EXPECT_GE(named * 100, all * 95) << named << " of " << all << " " << table;
  }

  // Waters: lakes over the Dead Sea and the Sea of Galilee, a river running
  // into each, the Nile, the Euphrates and the Tigris; nothing outside the map.
  struct Shape {
    std::string kind;
    std::vector<std::pair<double, double>> points;
  };
  std::vector<Shape> shapes;
  for (auto st = db.prepare("SELECT kind, points FROM geo"); st.step();) {
    Shape s{st.text(0).toStdString(), {}};
    for (const auto& p : nlohmann::json::parse(st.text(1).toStdString()))
      s.points.emplace_back(p[0].get<double>(), p[1].get<double>());
    shapes.push_back(std::move(s));
  }
  auto inside = [](const Shape& s, double lon, double lat) {
    bool in = false;
    for (size_t i = 0, j = s.points.size() - 1; i < s.points.size(); j = i++) {
      const auto [xi, yi] = s.points[i];
      const auto [xj, yj] = s.points[j];
      if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  auto lakeAt = [&](double lat, double lon) {
    return std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.kind == "lake" && inside(s, lon, lat); });
  };
  auto riverNear = [&](double lat, double lon, double degrees) {
    for (const Shape& s : shapes)
      if (s.kind == "river")
        for (const auto& [x, y] : s.points)
          if (std::abs(x - lon) < degrees && std::abs(y - lat) < degrees) return true;
    return false;
  };
  EXPECT_TRUE(lakeAt(31.5, 35.5)) << "the Dead Sea";
  EXPECT_TRUE(lakeAt(32.8, 35.6)) << "the Sea of Galilee";
  EXPECT_TRUE(riverNear(31.77, 35.56, 0.1)) << "the Jordan at the Dead Sea";
  EXPECT_TRUE(riverNear(32.70, 35.57, 0.1)) << "the Jordan leaving the Sea of Galilee";
  EXPECT_TRUE(riverNear(30.05, 31.23, 0.1)) << "the Nile at Cairo";
  EXPECT_TRUE(riverNear(31.45, 30.40, 0.1) && riverNear(31.45, 31.80, 0.1)) << "the Nile's delta arms";
  EXPECT_TRUE(riverNear(34.45, 40.92, 0.15)) << "the Euphrates";
  EXPECT_TRUE(riverNear(36.34, 43.13, 0.15)) << "the Tigris at Nineveh";
  for (const Shape& s : shapes)
    for (const auto& [x, y] : s.points) ASSERT_TRUE(x >= 5 && x <= 70 && y >= 10 && y <= 50) << s.kind;
}
