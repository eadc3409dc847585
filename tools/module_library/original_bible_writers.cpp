/*
 * Builds the Hebrew Old Testament and Greek New Testament modules. The Hebrew path parses one XML
 * file per book and renumbers the verses through a verse map, splitting or joining them on the
 * way; the Greek path reads lines of blank-separated fields and finds Strong's numbers by lemma.
 * Both end in a map from Ref to OutVerse, which is checked against the book table and then stored
 * by the same table-writing code. Reading and checking come before the database is created, so a
 * bad source throws before there is a module file.
 */
#include "module_library/original_bible_writers.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/db/compact_columns.h"
#include "core/db/sqlite.h"
#include "module_library/book_table.h"
#include "module_library/osis_text.h"
#include "module_library/source_text.h"
#include "module_library/strongs_lexicon_writer.h"
#include "core/accent_fold.h"

namespace tarvene::library {
namespace {

// Compared member by member in the order declared, so a map keyed by Ref runs in book, chapter and
// verse order. The rows of verses get their ids in that order too.
struct Ref {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  auto operator<=>(const Ref&) const = default;
};

// start and end count QString units, with end one past the last. The Hebrew append fills them for
// readOshb; writeBibleTables does not store them.
struct Word {
  QString surface;
  std::string strong;  // empty: none
  QString morph;
  QString lemma;
  qsizetype start = 0;  // its range in the verse text once the verse is put together
  qsizetype end = 0;
};

// One verse of the text: its words and the marks between them, in order.
struct Token {
  // The kind decides the blanks in tokensText: a Joiner touches both neighbours, while a Mark is
  // set apart like a word unless it is the closing sof pasuq.
  enum Kind { WordToken, Joiner, Mark } kind = WordToken;
  QString text;
  size_t word = 0;  // index into the verse's words, for WordToken
};

// A verse under its source number, before mapping. Tokens point into words by index, so the words
// must keep their order once the tokens are made.
struct SourceVerse {
  std::vector<Word> words;
  std::vector<Token> tokens;
};

// A verse under its final number. It may gather text from several source verses or from half of
// one.
struct OutVerse {
  QString text;
  std::vector<Word> words;
};

QByteArray readSource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return f.readAll();
}

// "Gen.1.2" gives the id of Genesis, 1 and 2. The result is empty when there are not exactly three
// parts or the book table lacks the name; both callers turn that into an error.
std::optional<Ref> parseOsisRef(QStringView osisId) {
  const auto parts = osisId.split(QLatin1Char('.'));
  if (parts.size() != 3) return std::nullopt;
  const BookEntry* b = bookByOsis(parts[0].toString().toStdString());
  if (!b) return std::nullopt;
  return Ref{b->id, parts[1].toInt(), parts[2].toInt()};
}

// Verse text of a run of tokens: words apart by one blank, a maqaf binding its
// two words, the marks of the text where they stand. starts: where each word
// token begins in the text, by token index.
QString tokensText(const std::vector<Token>& tokens, size_t from, size_t to, std::map<size_t, qsizetype>* starts = nullptr) {
  QString out;
  // Set by a joiner and cleared by the next token, so the tokens A, maqaf, B, sof pasuq come out
  // as "A־B׃", with no blank at all.
  bool glue = false;
  for (size_t i = from; i < to; ++i) {
    const Token& t = tokens[i];
    if (t.kind == Token::Joiner) {
      out += t.text;
      glue = true;
      continue;
    }
    if (!out.isEmpty() && !glue && !(t.kind == Token::Mark && t.text == QStringLiteral("׃"))) out += QLatin1Char(' ');
    // Taken after the blank has been added, so the start is that of the word's first letter.
    if (starts && t.kind == Token::WordToken) (*starts)[i] = out.size();
    out += t.text;
    glue = false;
  }
  return out;
}

// The Strong's number of an OSHB lemma ("b/7225", "1254 a", "c/d/8064", "3068+"):
// the prefixes before "/" are particles without a number of their own.
std::string hebrewStrong(const QString& lemma) {
  // The first part that begins with a digit wins: "b/7225" passes "H7225" to normalizeStrong, and
  // "1254 a" passes "H1254", the letter being dropped. A lemma without such a part gives an empty
  // string, stored later as NULL.
  for (const QString& part : lemma.split(QLatin1Char('/'))) {
    const QString p = part.trimmed();
    if (p.isEmpty() || !p[0].isDigit()) continue;
    qsizetype n = 0;
    while (n < p.size() && p[n].isDigit()) ++n;
    return normalizeStrong("H" + p.left(n).toStdString());
  }
  return {};
}

// Expects the reader on the start tag of a verse element and leaves it on the matching end tag.
// Each branch must consume its whole element, because readNextStartElement stops at the first end
// tag it meets and the rest of the verse would be lost.
SourceVerse readHebrewVerse(QXmlStreamReader& r) {
  SourceVerse v;
  while (r.readNextStartElement()) {
    const auto name = r.name();
    if (name == QLatin1String("w")) {
      Word w;
      w.lemma = r.attributes().value(QLatin1String("lemma")).toString();
      w.morph = r.attributes().value(QLatin1String("morph")).toString();
      w.strong = hebrewStrong(w.lemma);
      // "/" only marks where the morphemes of the word meet.
      w.surface = r.readElementText(QXmlStreamReader::IncludeChildElements).remove(QLatin1Char('/')).trimmed();
      // v.words.size() is the index the word gets on the next line; the surface is copied here
      // before the word is moved away.
      v.tokens.push_back({Token::WordToken, w.surface, v.words.size()});
      v.words.push_back(std::move(w));
    } else if (name == QLatin1String("seg")) {
      const QString type = r.attributes().value(QLatin1String("type")).toString();
      const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
      // Open and closed paragraph letters (פ, ס) mark the layout, not the text.
      if (type == QLatin1String("x-pe") || type == QLatin1String("x-samekh") || text.isEmpty()) continue;
      v.tokens.push_back({type == QLatin1String("x-maqqef") ? Token::Joiner : Token::Mark, text, 0});
    } else {
      // Notes: readings of the margin and alternative accents.
      r.skipCurrentElement();
    }
  }
  return v;
}

// One target of a source verse, either for the whole of it or for one half.
struct VersePart {
  char part = 0;  // 0: the whole verse, 'a' or 'b'
  Ref to;
};

// Keyed by the codex's number, with the English number as the value. A verse divided in two has
// two entries under one key, hence the vector.
std::map<Ref, std::vector<VersePart>> readVerseMap(const QString& path) {
  QXmlStreamReader r(readSource(path));
  std::map<Ref, std::vector<VersePart>> map;
  // Cuts "Gen.1.2!a" into the reference Gen.1.2 and the letter 'a'; without a "!" the part is 0,
  // meaning the whole verse.
  auto split = [](const QString& ref) {
    const qsizetype bang = ref.indexOf(QLatin1Char('!'));
    return std::pair{parseOsisRef(bang < 0 ? ref : ref.left(bang)), bang < 0 ? char(0) : ref.at(bang + 1).toLatin1()};
  };
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement() || r.name() != QLatin1String("verse")) continue;
    const auto [from, part] = split(r.attributes().value(QLatin1String("wlc")).toString());
    const auto [to, toPart] = split(r.attributes().value(QLatin1String("kjv")).toString());
    if (!from || !to) throw std::runtime_error("VerseMap.xml: a verse outside the book list");
    map[*from].push_back({part, *to});
  }
  // atEnd() is also true after a parse error, so without this check a broken file would pass as a
  // shorter map.
  throwIfXmlError(r, path);
  return map;
}

// Compares the highest chapter number seen in a book, not a count of its chapters. A book with no
// verses reads as 0 through last[] and so fails as well.
void checkChapters(const std::string& id, const std::map<Ref, OutVerse>& verses, std::string_view testament) {
  std::map<int, int> last;
  for (const auto& [ref, v] : verses) last[ref.book] = std::max(last[ref.book], ref.chapter);
  for (const BookEntry& b : bookTable()) {
    if (b.testament != testament) continue;
    if (last[b.id] != b.chapters) {
      throw std::runtime_error(id + ": " + std::string(b.osis) + " has " + std::to_string(last[b.id]) +
                               " chapters, the book list " + std::to_string(b.chapters));
    }
  }
}

// verses, verses_fts (an index of the folded text, since the search folds the query
// the same way) and words.
void writeBibleTables(db::Database& db, const std::map<Ref, OutVerse>& verses) {
  // An INTEGER PRIMARY KEY is the rowid itself, so the id given here is the one that
  // lastInsertRowId returns and that ties a verses_fts row to its verse.
  db.exec(
      "CREATE TABLE verses (id INTEGER PRIMARY KEY, book INTEGER NOT NULL, chapter INTEGER NOT NULL, "
      "verse INTEGER NOT NULL, text TEXT NOT NULL, UNIQUE (book, chapter, verse))");
  // WITHOUT ROWID stores the rows in primary key order, so the words of a verse lie together in
  // reading order.
  db.exec(
      "CREATE TABLE words (book INTEGER NOT NULL, chapter INTEGER NOT NULL, verse INTEGER NOT NULL, "
      "position INTEGER NOT NULL, surface TEXT NOT NULL, strong TEXT, morph TEXT, lemma TEXT, "
      "PRIMARY KEY (book, chapter, verse, position)) WITHOUT ROWID");
  // Contentless: the search reads the text from verses by rowid, so the
  // folded copy need not be kept beside the index.
  db.exec("CREATE VIRTUAL TABLE verses_fts USING fts5(text, content='', tokenize='unicode61', columnsize=0)");
  db::Statement verse = db.prepare("INSERT INTO verses (book, chapter, verse, text) VALUES (?, ?, ?, ?)");
  db::Statement fts = db.prepare("INSERT INTO verses_fts (rowid, text) VALUES (?, ?)");
  db::Statement word = db.prepare(
      "INSERT INTO words (book, chapter, verse, position, surface, strong, morph, lemma) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (const auto& [ref, v] : verses) {
    verse.bindAll(ref.book, ref.chapter, ref.verse, v.text).run();
    verse.reset();
    // Must follow the verse insert: the last row id is read while it is still the verse's. With
    // another id the index would lead a search hit to the wrong verse.
    fts.bindAll(db.lastInsertRowId(), foldAccents(v.text)).run();
    fts.reset();
    // Restarts in each verse and is raised before use, so the first word has position 1.
    int position = 0;
    for (const Word& w : v.words) {
      // Empty text becomes NULL, which the morph query below relies on to pass over words without
      // a code.
      const auto orNull = [](const QString& s) { return s.isEmpty() ? std::optional<QString>() : std::optional(s); };
      word.bindAll(ref.book, ref.chapter, ref.verse, ++position, w.surface,
                   w.strong.empty() ? std::optional<QString>() : std::optional(QString::fromStdString(w.strong)),
                   orNull(w.morph), orNull(w.lemma))
          .run();
      word.reset();
    }
  }
  // An FTS5 command, not a row: it merges the index's segments into one, which pays off once all
  // verses are in.
  db.exec("INSERT INTO verses_fts(verses_fts) VALUES ('optimize')");
  // The word study and the grammar search look words up by number; the word
  // study's forms are read from the index alone.
  db.exec("CREATE INDEX words_strong ON words (strong, surface, morph)");
  // The grammar search matches its pattern against the few thousand distinct
  // codes, then reads each code's words per book from their packed places, in
  // word order, instead of testing every word.
  db.exec("CREATE TABLE morph_codes (id INTEGER PRIMARY KEY, morph TEXT NOT NULL)");
  db.exec(
      "CREATE TABLE morph_places (code INTEGER NOT NULL, book INTEGER NOT NULL, words INTEGER NOT NULL, "
      "places BLOB NOT NULL, PRIMARY KEY (code, book)) WITHOUT ROWID");
  db::Statement code = db.prepare("INSERT INTO morph_codes (morph) VALUES (?)");
  db::Statement places = db.prepare("INSERT INTO morph_places (code, book, words, places) VALUES (?, ?, ?, ?)");
  // The order carries the loop below: rows of one code and book come together, and within them the
  // places ascend, as packAscending needs. It reads the words table, so the words must be inserted
  // first.
  db::Statement all = db.prepare(
      "SELECT morph, book, chapter, verse, position FROM words WHERE morph IS NOT NULL "
      "ORDER BY morph, book, chapter, verse, position");
  QString morph;
  int64_t codeId = 0;
  int book = 0;
  std::vector<int> numbers;
  // Writes the places gathered for the current code and book. It must run before codeId or book
  // changes, or the row would get the next group's key; the empty check covers the first row, when
  // nothing is gathered yet.
  const auto flush = [&] {
    if (numbers.empty()) return;
    places.bindAll(codeId, book, int(numbers.size())).bind(4, db::packAscending(numbers)).run();
    places.reset();
    numbers.clear();
  };
  while (all.step()) {
    const QString m = all.text(0);
    const int b = all.integer(1);
    // With rows for code N in books 1 and 2 and then code V in book 2, the second row flushes N in
    // book 1, and the third flushes N in book 2 before V gets its own id. Stored codes are not
    // empty, so the first row differs from the initial morph and gets an id too.
    if (m != morph || b != book) flush();
    if (m != morph) {
      code.bindAll(m).run();
      code.reset();
      codeId = db.lastInsertRowId();
      morph = m;
    }
    book = b;
    // Chapter, verse and position are packed into one number. The book is left out because it is
    // part of the row's key.
    const auto number = db::wordPlaceNumber({all.integer(2), all.integer(3), all.integer(4)});
    if (!number) throw std::runtime_error("a word's place is past what the packed places hold");
    numbers.push_back(*number);
  }
  // The last group has no following row to trigger its flush.
  flush();
}

db::Database createModule(const std::string& path) {
  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  return db;
}

// The header's <work> entries as "title (rights)".
QString oshbCredits(const QString& bookPath) {
  QXmlStreamReader r(readSource(bookPath));
  QStringList credits;
  while (!r.atEnd()) {
    r.readNext();
    // The credits stand in the header, so reading ends at the first div and the book's text is not
    // parsed.
    if (r.isStartElement() && r.name() == QLatin1String("div")) break;
    if (!r.isStartElement() || r.name() != QLatin1String("work")) continue;
    const QString work = r.attributes().value(QLatin1String("osisWork")).toString();
    QString title, rights, url;
    while (r.readNextStartElement()) {
      // The first title and the first identifier are kept, while a later rights element replaces
      // an earlier one. The credit then reads "title (url): rights".
      if (r.name() == QLatin1String("title") && title.isEmpty()) {
        title = r.readElementText().simplified();
      } else if (r.name() == QLatin1String("rights")) {
        rights = r.readElementText().simplified();
      } else if (r.name() == QLatin1String("identifier") && url.isEmpty()) {
        url = r.readElementText().simplified();
      } else {
        r.skipCurrentElement();
      }
    }
    if (work == QLatin1String("OSHB") || work == QLatin1String("WLC")) {
      credits << title + QStringLiteral(" (") + url + QStringLiteral("): ") + rights;
    }
  }
  // Both works must be present, the edition and the codex text, or the module would go out with
  // half of its attribution.
  if (credits.size() != 2)
    throw std::runtime_error("hbo-oshb: the header of " + bookPath.toStdString() + " names no OSHB and WLC");
  return credits.join(QStringLiteral(". ")) + QLatin1Char('.');
}

// The codex's verses in the English numbering the other Bibles share.
std::map<Ref, OutVerse> readHebrewVerses(const QString& dir) {
  const auto verseMap = readVerseMap(dir + QStringLiteral("/VerseMap.xml"));
  std::map<Ref, OutVerse> verses;
  // Adds a range of a source verse's tokens to the end of the target verse. Calls must come in
  // reading order, since verses that share a target are joined in the order they arrive. An empty
  // range still creates the target's entry, which the erase at the end removes if nothing else
  // fills it.
  auto append = [&](const Ref& to, const SourceVerse& v, size_t fromToken, size_t toToken) {
    OutVerse& out = verses[to];
    std::map<size_t, qsizetype> starts;
    const QString text = tokensText(v.tokens, fromToken, toToken, &starts);
    if (!text.isEmpty()) out.text += (out.text.isEmpty() ? QString() : QStringLiteral(" "));
    // Measured after the separating blank: if the target holds 10 units, the blank makes the
    // offset 11, and a word of 4 units at the start of the new text gets the range 11 to 15.
    const qsizetype offset = out.text.size();
    out.text += text;
    for (size_t i = fromToken; i < toToken; ++i) {
      if (v.tokens[i].kind != Token::WordToken) continue;
      Word w = v.words[v.tokens[i].word];
      w.start = offset + starts[i];
      w.end = w.start + w.surface.size();
      out.words.push_back(std::move(w));
    }
  };
  for (const BookEntry& b : bookTable()) {
    if (b.testament != "OT") continue;
    const QString file = dir + QLatin1Char('/') + QString::fromUtf8(b.osis.data(), b.osis.size()) + ".xml";
    QXmlStreamReader r(readSource(file));
    while (!r.atEnd()) {
      r.readNext();
      if (!r.isStartElement() || r.name() != QLatin1String("verse")) continue;
      const auto ref = parseOsisRef(r.attributes().value(QLatin1String("osisID")));
      // Also stops a file that holds verses of another book than its name says.
      if (!ref || ref->book != b.id) throw std::runtime_error("OSHB: a verse outside " + std::string(b.osis));
      const SourceVerse v = readHebrewVerse(r);
      const auto mapped = verseMap.find(*ref);
      if (mapped == verseMap.end()) {
        append(*ref, v, 0, v.tokens.size());
        continue;
      }
      // A whole verse moves; a divided one sends its parts where the map says,
      // and a part the map leaves out keeps the verse's own number.
      Ref first = *ref, second = *ref;
      bool divided = false;
      // If the map lists just part b of verse 3, going to verse 4, then first stays at 3 and
      // second becomes 4.
      for (const VersePart& p : mapped->second) {
        if (p.part == 0) first = second = p.to;
        if (p.part == 'a') first = p.to;
        if (p.part == 'b') second = p.to;
        divided = divided || p.part != 0;
      }
      if (!divided) {
        append(first, v, 0, v.tokens.size());
        continue;
      }
      std::vector<QString> surfaces;
      for (const Word& w : v.words) surfaces.push_back(w.surface);
      const bool poetic = b.osis == "Ps" || b.osis == "Prov" || b.osis == "Job";
      // At 1 Kings 20:3 the English verse ends at the zaqef before the message
      // ("Thus saith Ben-hadad,"), not at the atnach.
      const size_t splitWord = *ref == Ref{11, 20, 3} ? 6 : hebrewVerseSplit(surfaces, poetic);
      // Turns the word index into a token index, since maqafs and marks are tokens too: in word 0,
      // maqaf, word 1, word 2, the word with index 2 is token 3. Marks before the split word stay
      // with the first half. If no word has the index, the whole verse goes to first.
      size_t splitToken = 0;
      while (splitToken < v.tokens.size() &&
             !(v.tokens[splitToken].kind == Token::WordToken && v.tokens[splitToken].word == splitWord)) {
        ++splitToken;
      }
      append(first, v, 0, splitToken);
      append(second, v, splitToken, v.tokens.size());
    }
    // A parse error ends the loop just as the end of the file does, so each book is checked here
    // before its verses are accepted as complete.
    throwIfXmlError(r, file);
  }
  // Removes targets that received no text, such as the empty half of a divided verse, so they do
  // not become blank rows.
  std::erase_if(verses, [](const auto& v) { return v.second.text.isEmpty(); });
  return verses;
}

}  // namespace

// Returns the index of the word that opens the second half. Poetic books are first searched for a
// word bearing both ole (U+05AB) and merkha (U+05A5), then the atnach (U+0591) is tried, then the
// middle: five words without these accents give 2, so two words and three. The last word is not
// tested, because a split after it would leave the second half empty. Writing i + 1 < size() also
// keeps an empty list from wrapping below zero.
size_t hebrewVerseSplit(const std::vector<QString>& surfaces, bool poetic) {
  if (poetic) {
    for (size_t i = 0; i + 1 < surfaces.size(); ++i) {
      if (surfaces[i].contains(QChar(0x05AB)) && surfaces[i].contains(QChar(0x05A5))) return i + 1;
    }
  }
  for (size_t i = 0; i + 1 < surfaces.size(); ++i) {
    if (surfaces[i].contains(QChar(0x0591))) return i + 1;
  }
  return surfaces.size() / 2;
}

// Gives the same mapped verses that the module stores, in order, and adds the range of each word
// within its verse text.
std::vector<HebrewVerse> readOshb(const QString& morphhbDir) {
  std::vector<HebrewVerse> out;
  for (const auto& [ref, v] : readHebrewVerses(morphhbDir)) {
    HebrewVerse verse{ref.book, ref.chapter, ref.verse, v.text, {}};
    for (const Word& w : v.words) verse.words.push_back({w.surface, w.strong, w.morph, w.lemma, w.start, w.end});
    out.push_back(std::move(verse));
  }
  return out;
}

HebrewBibleWriter::HebrewBibleWriter(QString morphhbDir) : dir_(std::move(morphhbDir)) {}

// The description is filled first because the same object is stored by writeModuleInfo and
// returned for the catalogue, so the two agree.
ModuleDescription HebrewBibleWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "4.20.1";  // WLC 4.20, first conversion
  d.titles = {{"ko", "히브리어 구약 성경 (OSHB)"},
              {"en", "Open Scriptures Hebrew Bible (OSHB)"},
              {"zh", "希伯来文旧约圣经 (OSHB)"},
              {"he", "תנ״ך"}};
  d.language = "hbo";
  d.license = "CC BY 4.0 (lemmas and morphology); public domain (Westminster Leningrad Codex text)";
  // The header of Genesis speaks for all the books; the other headers are not read for credits.
  d.attribution = oshbCredits(dir_ + QStringLiteral("/Gen.xml")).toStdString();
  d.requiredModules = {"core"};
  // The codex's numbering is mapped to the English one the other Bibles share.
  d.versification = "kjv";
  d.direction = "rtl";

  const std::map<Ref, OutVerse> verses = readHebrewVerses(dir_);
  checkChapters(d.id, verses, "OT");

  db::Database db = createModule(path);
  db::inTransaction(db, [&] {
    writeBibleTables(db, verses);
    writeModuleInfo(db, d, {{"search", "accent-insensitive"}, {"source", "bibledit-data morphhb (OSHB, WLC 4.20)"}});
  });
  // Closed before returning, so the caller finds a finished file that this function no longer
  // holds open.
  db.close();
  return d;
}

GreekBibleWriter::GreekBibleWriter(QString morphgntDir, QString sblgntXmlPath, QString strongsGreekPath)
    : dir_(std::move(morphgntDir)), sblgntPath_(std::move(sblgntXmlPath)), strongsPath_(std::move(strongsGreekPath)) {}

namespace {

// The edition's signs that point into its critical apparatus (⸀ ⸂ ⸃ …), which
// the module does not carry; the brackets around doubtful text stay.
QString withoutApparatusMarks(QString text) {
  text.removeIf([](QChar c) { return c.unicode() >= 0x2E00 && c.unicode() <= 0x2E05; });
  return text;
}

}  // namespace

// Collects the paragraphs that stand before the first book element, which is where the loop stops.
QString sblgntCredits(const QString& path) {
  QXmlStreamReader r(readSource(path));
  QStringList lines;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == QLatin1String("book")) break;
    if (r.isStartElement() && r.name() == QLatin1String("p")) {
      lines << r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }
  }
  if (lines.isEmpty()) throw std::runtime_error("grc-sblgnt: " + path.toStdString() + " has no title");
  // A paragraph that already ends in a full stop would get a second one from the join: "A." and
  // "B" give "A.. B", which the replacement turns into "A. B".
  return lines.join(QStringLiteral(". ")).replace(QStringLiteral(".."), QStringLiteral("."));
}

// Returns the verses in file order, one GreekWord per line. A wrong number of files or a malformed
// line throws, so a partial New Testament is not returned.
std::vector<GreekVerse> readMorphGnt(const QString& dir) {
  std::vector<GreekVerse> verses;
  const QStringList files = QDir(dir).entryList({QStringLiteral("*-morphgnt.txt")}, QDir::Files, QDir::Name);
  if (files.size() != 27)
    throw std::runtime_error("grc-sblgnt: " + std::to_string(files.size()) + " books in " + dir.toStdString());
  for (const QString& name : files) {
    const QString file = dir + QLatin1Char('/') + name;
    const QStringList lines = QString::fromUtf8(readSource(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
      // book/chapter/verse, part of speech, parse code, text, word, normalised word, lemma
      const QStringList f = line.split(QLatin1Char(' '));
      if (f.size() != 7 || f[0].size() != 6) throw std::runtime_error("grc-sblgnt: bad line in " + name.toStdString());
      // The files count from Matthew as 01, the book table from Genesis, hence the 39: "010203" is
      // book 40, chapter 2, verse 3.
      const int book = 39 + f[0].left(2).toInt(), chapter = f[0].mid(2, 2).toInt(), verse = f[0].mid(4, 2).toInt();
      // A line is compared with the last verse alone, so the lines of one verse must stand
      // together.
      if (verses.empty() || verses.back().book != book || verses.back().chapter != chapter ||
          verses.back().verse != verse) {
        verses.push_back({book, chapter, verse, {}, {}});
      }
      // Taken after the push_back, which may move the vector's elements and leave an earlier
      // reference dangling.
      GreekVerse& v = verses.back();
      if (!v.text.isEmpty()) v.text += QLatin1Char(' ');
      // Text and word are brought to the same composed form (NFC); otherwise equal letters with
      // differently encoded accents would not match in the indexOf below.
      const QString text = withoutApparatusMarks(f[3]).normalized(QString::NormalizationForm_C);
      GreekWord w;
      w.surface = f[4].normalized(QString::NormalizationForm_C);
      w.morph = f[1] + QLatin1Char(' ') + f[2];
      w.lemma = f[6].normalized(QString::NormalizationForm_C);
      // The word within its text (punctuation and brackets around it), else the whole text.
      const qsizetype at = text.indexOf(w.surface);
      // Computed before the text is appended, so v.text.size() is where this text will begin. With
      // 10 units already there, "(λόγος," holds its word at 1 and the range is 11 to 16; were the
      // word not found, it would be 10 to 17.
      w.start = v.text.size() + std::max<qsizetype>(at, 0);
      w.end = at < 0 ? v.text.size() + text.size() : w.start + w.surface.size();
      v.text += text;
      v.words.push_back(std::move(w));
    }
  }
  return verses;
}

// Follows the same steps as the Hebrew writer but needs no verse map, and leaves versification
// empty, so module_info gets no row for it.
ModuleDescription GreekBibleWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1.0.1";
  d.titles = {{"ko", "헬라어 신약 성경 (SBLGNT)"},
              {"en", "SBL Greek New Testament (SBLGNT)"},
              {"zh", "希腊文新约圣经 (SBLGNT)"},
              {"el", "Η Καινή Διαθήκη (SBLGNT)"}};
  d.language = "grc";
  d.license = "SBLGNT EULA (text; http://sblgnt.com/license/); CC BY-SA 3.0 (MorphGNT parsing and lemmas)";
  d.attribution = sblgntCredits(sblgntPath_).toStdString() +
                  " Parsing and lemmas: MorphGNT (https://github.com/morphgnt/sblgnt), CC BY-SA 3.0.";
  d.requiredModules = {"core"};
  d.direction = "ltr";

  const std::map<QString, QString> spellings = readGreekLemmaSpellings(greekLemmaSpellingsTable());
  const GreekStrongsByLemma lemmas(readStrongsGreek(strongsPath_), spellings);
  // Checks the spellings table before any word is looked up. A headword that finds no number would
  // otherwise show up merely as a higher unmapped count.
  for (const auto& [lemma, headword] : spellings) {
    if (lemmas.find(headword).empty()) {
      throw std::runtime_error("grc-sblgnt: the Greek spellings table names " + headword.toStdString() +
                               ", which heads no single entry of the dictionary");
    }
  }
  std::map<Ref, OutVerse> verses;
  int64_t total = 0, unmapped = 0;
  // The vector lives as long as the loop, so texts and words can be moved out of it instead of
  // copied.
  for (GreekVerse& gv : readMorphGnt(dir_)) {
    OutVerse& v = verses[Ref{gv.book, gv.chapter, gv.verse}];
    v.text = std::move(gv.text);
    for (GreekWord& gw : gv.words) {
      Word w;
      w.surface = std::move(gw.surface);
      w.morph = std::move(gw.morph);
      w.lemma = std::move(gw.lemma);
      // Looks up w.lemma, since gw.lemma has just been moved from. An empty result is not an
      // error: the word is stored with a NULL number and counted as unmapped.
      w.strong = lemmas.find(w.lemma);
      ++total;
      if (w.strong.empty()) ++unmapped;
      v.words.push_back(std::move(w));
    }
  }
  checkChapters(d.id, verses, "NT");
  // Reports the coverage so that a drop is noticed, without failing the build: 990 of 1000 words
  // print as 99.00 %. The maximum with 1 keeps the division defined when there are no words.
  std::fprintf(stderr, "grc-sblgnt: %lld of %lld words have a Strong's number (%.2f %%), %lld unmapped\n",
               static_cast<long long>(total - unmapped), static_cast<long long>(total),
               100.0 * static_cast<double>(total - unmapped) / static_cast<double>(std::max<int64_t>(total, 1)),
               static_cast<long long>(unmapped));

  db::Database db = createModule(path);
  db::inTransaction(db, [&] {
    writeBibleTables(db, verses);
    writeModuleInfo(
        db, d,
        {{"search", "accent-insensitive"},
         {"source", "bibledit-data SBLGNT with MorphGNT; Strong's numbers by lemma from strongsgreek.xml"}});
  });
  db.close();
  return d;
}

}  // namespace tarvene::library
