/*
 * Builds a small SQLite vocabulary module at the given path, replacing any file already there, and
 * fills its information, word, idiom and chapter tables in turn. The shape flags decide which
 * optional columns and information rows exist; where a flag changes a table, the matching INSERT
 * is chosen by the same flag, so the two must be edited together. Tables are linked by number
 * alone: the item column of chapter_items holds a words id when kind is "w" and an idioms id when
 * it is "i".
 */
#include "vocab_fixture.h"

#include <QFile>

#include "core/db/sqlite.h"

namespace tarvene::test {

void writeVocabFixture(const QString& path, const VocabFixtureShape& shape) {
  // The CREATE TABLE statements below have no IF NOT EXISTS, so tables left by an earlier call on
  // the same path would make them fail. Tests do call this repeatedly on one path.
  QFile::remove(path);
  auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  db.exec("CREATE TABLE module_info (key TEXT, value TEXT)");
  auto info = db.prepare("INSERT INTO module_info VALUES (?, ?)");
  // One prepared insert serves every row of module_info; the reset makes it ready for the next
  // key.
  auto put = [&](const char* key, const QString& value) {
    info.bindAll(key, value).run();
    info.reset();
  };
  put("id", shape.id);
  // The title value is a JSON object from language code to text. Without this row the reader
  // refuses the file, as it does without the id.
  if (shape.title) put("title", QStringLiteral(R"({"ko":"시험 단어장","en":"Test vocabulary"})"));
  put("attribution", QStringLiteral("Written for the tests."));
  if (shape.language) put("language", QStringLiteral("en"));
  db.exec(shape.tradColumns ? "CREATE TABLE words (id INTEGER PRIMARY KEY, lemma TEXT, ipa TEXT, trad TEXT, ko TEXT, "
                              "level TEXT, en TEXT)"
                            : "CREATE TABLE words (id INTEGER PRIMARY KEY, lemma TEXT, ipa TEXT, ko TEXT, level TEXT, "
                              "en TEXT)");
  // Columns are id, lemma, ipa, ko and level; nullptr is stored as NULL. Ids 6 to 10 appear in no
  // chapter, so they can serve as wrong answers.
  const char* words[][5] = {
      {"1", "believe", "bɪˈliːv", "믿다", "기초"},  {"2", "love", "lʌv", "사랑하다", "중급"},
      {"3", "world", nullptr, "세상", nullptr},     {"4", "condemn", "kənˈdɛm", "정죄하다", "심화"},
      {"5", "water", nullptr, "물", "기초"},        {"6", "well", nullptr, "우물", "고급"},
      {"7", "bread", nullptr, "떡", "기초"},        {"8", "light", nullptr, "빛", "기초"},
      {"9", "darkness", nullptr, "어둠", "중급"},   {"10", "spirit", nullptr, "영", "고급"},
  };
  // Both forms take the same six parameters in the same order, with trad written as a literal
  // NULL, so the single bindAll in the loop fits either table.
  auto word = db.prepare(shape.tradColumns
                             ? "INSERT INTO words (id, lemma, ipa, ko, level, en, trad) VALUES (?, ?, ?, ?, ?, ?, NULL)"
                             : "INSERT INTO words (id, lemma, ipa, ko, level, en) VALUES (?, ?, ?, ?, ?, ?)");
  for (const auto& w : words) {
    const QString id = QString::fromLatin1(w[0]);
    // "love" has an empty English gloss; the others have one or none.
    const std::optional<QString> en = id == "2" ? std::optional(QString()) : id == "1" ? std::optional(QStringLiteral("to believe")) : std::nullopt;
    word.bindAll(id.toInt(), QString::fromUtf8(w[1]), w[2] ? std::optional(QString::fromUtf8(w[2])) : std::nullopt,
                 QString::fromUtf8(w[3]), w[4] ? std::optional(QString::fromUtf8(w[4])) : std::nullopt, en)
        .run();
    word.reset();
  }
  // Neither form gives idioms a trad column, so tradColumns changes the words table only.
  db.exec(shape.idiomIpa ? "CREATE TABLE idioms (id INTEGER PRIMARY KEY, phrase TEXT, ipa TEXT, ko TEXT, level TEXT, "
                           "kind TEXT, en TEXT)"
                         : "CREATE TABLE idioms (id INTEGER PRIMARY KEY, phrase TEXT, ko TEXT, level TEXT, kind TEXT, "
                           "en TEXT)");
  // These inserts name no columns: the values must follow the order of the CREATE TABLE just
  // above.
  db.exec(shape.idiomIpa
              ? "INSERT INTO idioms VALUES (1, 'born again', 'bɔːrn əˈɡɛn', '거듭나다', '중급', '관용구', 'to be born anew'),"
                "(2, 'lift up', NULL, '들어 올리다', '기초', '구동사', '')"
              : "INSERT INTO idioms VALUES (1, 'born again', '거듭나다', '중급', '관용구', 'to be born anew'),"
                "(2, 'lift up', '들어 올리다', '기초', '구동사', '')");
  db.exec(shape.highlightColumns
              ? "CREATE TABLE chapter_items (book INTEGER, chapter INTEGER, ord INTEGER, kind TEXT, item INTEGER, "
                "count INTEGER, verse INTEGER, text TEXT, hl_start INTEGER, hl_end INTEGER)"
              : "CREATE TABLE chapter_items (book INTEGER, chapter INTEGER, ord INTEGER, kind TEXT, item INTEGER, "
                "count INTEGER, verse INTEGER, text TEXT)");
  struct Row {
    int chapter, ord;
    const char* kind;
    int item, count, verse;
    const char* text;
    std::optional<int> hlStart, hlEnd;
  };
  // hlStart and hlEnd are a half-open range into text: in the first row 16 to 26 covers "born
  // again". The range 8 to 99 runs past the end of a sentence of 42 characters on purpose.
  const Row rows[] = {
      {3, 1, "i", 1, 2, 3, "Except a man be born again, he cannot see the kingdom of God.", 16, 26},
      {3, 2, "i", 2, 1, 14, "even so must the Son of man be lifted up:", std::nullopt, std::nullopt},
      {3, 3, "w", 2, 2, 16, "For God so loved the world, that he gave his only begotten Son,", 11, 16},
      {3, 4, "w", 3, 3, 16, "For God so loved the world, that he gave his only begotten Son,", 21, 26},
      {3, 5, "w", 1, 4, 18, "He that believeth on him is not condemned:", 8, 99},
      {3, 6, "w", 4, 1, 17, "For God sent not his Son into the world to condemn the world;", 43, 50},
      {4, 1, "w", 5, 5, 7, "There cometh a woman of Samaria to draw water:", 40, 45},
      {4, 2, "w", 1, 1, 41, "And many more believed because of his own word;", 14, 22},
  };
  // The 43 is the book. Nine or seven parameters follow, which is why the loop needs two bindAll
  // calls.
  auto item = db.prepare(shape.highlightColumns
                             ? "INSERT INTO chapter_items VALUES (43, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                             : "INSERT INTO chapter_items VALUES (43, ?, ?, ?, ?, ?, ?, ?)");
  for (const Row& r : rows) {
    if (shape.highlightColumns)
      item.bindAll(r.chapter, r.ord, r.kind, r.item, r.count, r.verse, r.text, r.hlStart, r.hlEnd);
    else
      item.bindAll(r.chapter, r.ord, r.kind, r.item, r.count, r.verse, r.text);
    item.run();
    item.reset();
  }
}

}  // namespace tarvene::test
