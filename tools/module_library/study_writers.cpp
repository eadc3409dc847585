/*
 * Builds two modules from the SWORD commentary "MHCC": chapter outlines as a summaries table, and
 * book introductions as a small library of categories and articles. Both writers load the notes
 * grouped by book and chapter, pick out the kind they need, write it in one transaction and check
 * the row count after closing the file. For the introductions, references are spelled out as plain
 * text, and books the commentary does not introduce take their text from a separate table. The
 * division table supplies both the categories and the place of each article among them.
 */
#include "module_library/study_writers.h"

#include <QRegularExpression>
#include <map>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "module_library/book_table.h"
#include "module_library/source_text.h"

namespace tarvene::library {

namespace {

// Falls back to the OSIS code when the table has no English name.
std::string introBookName(const BookEntry& book) {
  for (const BookName& n : book.names)
    if (n.lang == "en") return std::string(n.name);
  return std::string(book.osis);
}

// The outline row without its verses: "Christ's discourse with Nicodemus. (1-21)" → "Christ's discourse with Nicodemus".
QString outlineSubject(const QString& row) {
  // Matches only digits, blanks, commas and hyphens in closing parentheses, so a remark in words
  // stays. The range has to go first, because the full stop before it becomes the last character
  // only then.
  static const QRegularExpression range(QStringLiteral("\\s*\\([\\d\\s,-]+\\)\\s*$"));
  QString text = row;
  text.remove(range);
  text = text.simplified();
  while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(','))) text.chop(1);
  return text;
}

// Fills in what the two modules share; titles are left for the caller to set.
ModuleDescription matthewHenryDescription(const SwordSource& sword, std::string id, std::string kind) {
  ModuleDescription d;
  d.id = std::move(id);
  d.type = std::move(kind);
  d.version = numericVersion(sword.configEntry("MHCC", "Version"));
  d.language = "en";
  d.attribution = "Matthew Henry, Concise Commentary on the Whole Bible, public domain. SWORD module \"MHCC\" " +
                  sword.configEntry("MHCC", "Version") + " (" + sword.configEntry("MHCC", "TextSource") + ").";
  return d;
}

// The divisions of the two testaments, each a range of books.
struct IntroDivision {
  // Also serves as the category's key and sort value, so changing an id moves the division in the
  // list.
  int id;
  int parent;  // 0: a testament (a root)
  const char* name;
  int firstBook, lastBook;
};
// The divisions under a testament must cover books 1 to 66 without gap or overlap, since
// introDivisionOf takes the first that fits and throws when none does.
constexpr IntroDivision kIntroDivisions[] = {
    {1, 0, "Old Testament", 1, 39},       {2, 1, "The Law", 1, 5},
    {3, 1, "History", 6, 17},             {4, 1, "Poetry and Wisdom", 18, 22},
    {5, 1, "Major Prophets", 23, 27},     {6, 1, "Minor Prophets", 28, 39},
    {7, 0, "New Testament", 40, 66},      {8, 7, "Gospels and Acts", 40, 44},
    {9, 7, "Letters of Paul", 45, 57},    {10, 7, "General Letters", 58, 65},
    {11, 7, "Revelation", 66, 66},
};

// Testaments are passed over because their ranges overlap their own divisions: book 43 lies in
// both 7 and 8, and the answer is 8.
int introDivisionOf(int book) {
  for (const IntroDivision& d : kIntroDivisions)
    if (d.parent != 0 && d.firstBook <= book && book <= d.lastBook) return d.id;
  throw std::runtime_error("no division for book " + std::to_string(book));
}

// Articles list newest first, then by id, higher first; every introduction has
// the same date, so the ids count down through the canon to list the books in order.
int introArticleId(int book) { return 100 - book; }

}  // namespace

// Returns the first usable outline of a chapter. A note whose first row is nothing but a verse
// range yields an empty title and is passed over.
std::optional<ChapterSummaryRow> chapterSummaryOf(const std::vector<CommentaryNote>& notes) {
  for (const CommentaryNote& n : notes) {
    if (n.verse != 0 || n.bookIntroduction || n.subject != QLatin1String("Chapter Outline")) continue;
    const QStringList rows = n.body.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (rows.isEmpty()) continue;
    // Only the title loses its verse range; the body keeps the rows as they are, less the empty
    // ones.
    const QString title = outlineSubject(rows.front());
    if (title.isEmpty()) continue;
    return ChapterSummaryRow{n.book, n.chapter, title, rows.join(QLatin1Char('\n'))};
  }
  return std::nullopt;
}

// Rewrites a link with osisRef "John.3.16-John.3.18" as "John 3:16-18". The pattern's
// back-references require the range to end in the same book and chapter, so a link across chapters
// does not match and keeps its markup.
std::string spellOutReferences(const std::string& markup) {
  static const QRegularExpression reference(
      QStringLiteral("<reference osisRef=\"([1-3]?[A-Za-z]+)\\.(\\d+)\\.(\\d+)(?:-\\1\\.\\2\\.(\\d+))?\"[^>]*>.*?</reference>"));
  const QString text = QString::fromStdString(markup);
  QString out;
  qsizetype at = 0;
  for (auto it = reference.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const BookEntry* book = bookByOsis(m.captured(1).toStdString());
    // Skipping without moving "at" leaves the unknown reference in the stretch copied next, so its
    // markup survives unchanged.
    if (!book) continue;
    out += QStringView(text).mid(at, m.capturedStart() - at);
    out += QString::fromStdString(introBookName(*book)) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(':') +
           m.captured(3);
    if (!m.captured(4).isEmpty()) out += QLatin1Char('-') + m.captured(4);
    at = m.capturedEnd();
  }
  // Copies what follows the last replaced link, or the whole text when nothing was replaced.
  out += QStringView(text).mid(at);
  return out.toStdString();
}

// Looks at the first line only, and takes the whole line when no sentence end is found.
QString firstSentence(const QString& text, int max) {
  const QString line = text.section(QLatin1Char('\n'), 0, 0).simplified();
  // A full stop after a title or an abbreviation ("St. John", "ver. 3") ends no sentence.
  static const QRegularExpression end(
      QStringLiteral("(?<!\\bSt)(?<!\\bMr)(?<!\\bDr)(?<!\\bver)(?<!\\bch)(?<!\\bviz)[.!?](?=\\s|$)"));
  const auto m = end.match(line);
  QString sentence = m.hasMatch() ? line.left(m.capturedEnd()) : line;
  if (sentence.size() <= max) return sentence;
  // Cuts at the last blank that leaves room for the ellipsis. With max 10, "In the beginning was"
  // is cut at index 6 and gives "In the…". A first word too long for that is cut after max - 1
  // characters, so the result stays within max.
  qsizetype cut = sentence.lastIndexOf(QLatin1Char(' '), max - 1);
  if (cut <= 0) cut = max - 1;
  return sentence.left(cut).trimmed() + QStringLiteral("…");
}

ModuleDescription SummaryWriter::write(const std::string& path) const {
  ModuleDescription d = matthewHenryDescription(*sword_, id(), kind());
  d.titles = {{"ko", "매튜 헨리 장 요약"}, {"en", "Matthew Henry's Chapter Outlines"}, {"zh", "马太·亨利各章提要"}};
  const auto chapters = readCommentaryNotes(*sword_, matthewHenrySource());
  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  size_t count = 0;
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE summaries (book INTEGER NOT NULL, chapter INTEGER NOT NULL, title TEXT NOT NULL, "
        "body TEXT NOT NULL, PRIMARY KEY (book, chapter))");
    db::Statement insert = db.prepare("INSERT INTO summaries (book, chapter, title, body) VALUES (?, ?, ?, ?)");
    for (const auto& [place, notes] : chapters) {
      // A chapter without a usable outline gets no row. One result per group of notes fits the
      // primary key of book and chapter.
      const auto summary = chapterSummaryOf(notes);
      if (!summary) continue;
      insert.bindAll(summary->book, summary->chapter, summary->title, summary->body);
      insert.run();
      insert.reset();
      ++count;
    }
    writeModuleInfo(db, d);
  });
  db.close();
  // Checked after closing, so when this throws the finished file is still at path and the
  // exception alone marks it as incomplete.
  if (count < 500) throw std::runtime_error(d.id + ": only " + std::to_string(count) + " chapter outlines");
  return d;
}

ModuleDescription IntroductionLibraryWriter::write(const std::string& path) const {
  ModuleDescription d = matthewHenryDescription(*sword_, id(), kind());
  d.titles = {{"ko", "매튜 헨리 성경 각 권 머리말"},
              {"en", "Matthew Henry's Introductions to the Books"},
              {"zh", "马太·亨利圣经各卷导言"}};
  const auto chapters = readCommentaryNotes(*sword_, matthewHenrySource(), spellOutReferences);
  struct Introduction {
    // Points into the book table, so the table's entries must outlive this list.
    const BookEntry* book;
    QString body;
    bool written = false;  // written for this program, the source having none
  };
  // Rows for the same book collect in file order and later become the paragraphs of one
  // introduction.
  std::map<QString, QStringList> written;
  for (const auto& [number, f] : tableLines(writtenPath_, 2, "book introductions", "a book's OSIS code, then a paragraph")) {
    // An unknown code would match no book in the loop below and its text would vanish unnoticed,
    // so it is an error here.
    if (!bookByOsis(f[0].toStdString()))
      throw std::runtime_error(writtenPath_.toStdString() + ":" + std::to_string(number) + ": no book " + f[0].toStdString());
    written[f[0]] << f[1];
  }
  std::vector<Introduction> intros;
  std::vector<std::string> writtenNames;
  // A book's introduction stands before its first chapter's notes.
  for (const BookEntry& book : bookTable()) {
    bool found = false;
    // Starts at the book's lowest possible chapter key, 0, and stops at the first introduction
    // with text or when the next book begins.
    for (auto it = chapters.lower_bound({book.id, 0}); !found && it != chapters.end() && it->first.first == book.id;
         ++it)
      for (const CommentaryNote& n : it->second)
        if (n.bookIntroduction && !n.body.trimmed().isEmpty()) {
          intros.push_back({&book, n.body.trimmed()});
          found = true;
          break;
        }
    // The written text only fills a gap: if the commentary introduces the book, the table's rows
    // for it are ignored.
    if (const auto own = written.find(QString::fromLatin1(book.osis.data(), qsizetype(book.osis.size())));
        !found && own != written.end()) {
      intros.push_back({&book, own->second.join(QLatin1Char('\n')), true});
      writtenNames.push_back(introBookName(book));
    }
  }
  if (!writtenNames.empty()) {
    // Joins the names as a phrase: "Ruth", "Ruth and Job", or "Ruth, Job and Jude".
    std::string names;
    for (size_t i = 0; i < writtenNames.size(); ++i)
      names += (i == 0 ? "" : i + 1 == writtenNames.size() ? " and " : ", ") + writtenNames[i];
    d.attribution += " The introductions to " + names +
                     ", which the commentary lacks, were written for Tarvene by its developers.";
  }
  const std::string source = sword_->configEntry("MHCC", "TextSource");
  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE categories (id INTEGER PRIMARY KEY, parent INTEGER, name TEXT NOT NULL, lang TEXT NOT NULL, "
        "sort INTEGER NOT NULL);"
        "CREATE TABLE articles (id INTEGER PRIMARY KEY, category INTEGER NOT NULL, title TEXT NOT NULL, "
        "date TEXT NOT NULL, url TEXT NOT NULL, summary TEXT, body TEXT NOT NULL);"
        "CREATE INDEX articles_category ON articles (category, date, id)");
    db::Statement category = db.prepare("INSERT INTO categories (id, parent, name, lang, sort) VALUES (?, ?, ?, 'en', ?)");
    for (const IntroDivision& division : kIntroDivisions) {
      category.bind(1, division.id);
      // A parent of 0 is stored as NULL, which marks the category as a root; no category has id 0.
      if (division.parent) {
        category.bind(2, division.parent);
      } else {
        category.bind(2, nullptr);
      }
      category.bind(3, QString::fromLatin1(division.name)).bind(4, division.id).run();
      category.reset();
    }
    db::Statement article = db.prepare(
        "INSERT INTO articles (id, category, title, date, url, summary, body) VALUES (?, ?, ?, '1706', ?, ?, ?)");
    for (size_t i = 0; i < intros.size(); ++i) {
      const Introduction& intro = intros[i];
      // The link is added to a copy, so the summary is taken from the introduction alone. Genesis,
      // book 1, is article 99, and its body ends with "→ 98 Exodus" if Exodus follows in the list.
      // The last introduction gets no link.
      QString body = intro.body;
      // The way on to the next book's introduction.
      if (i + 1 < intros.size())
        body += QStringLiteral("\n→ %1 %2")
                    .arg(introArticleId(intros[i + 1].book->id))
                    .arg(QString::fromStdString(introBookName(*intros[i + 1].book)));
      // The url column carries a note on where the text comes from: the module's TextSource value,
      // or a remark for the introductions from the table.
      article.bindAll(introArticleId(intro.book->id), introDivisionOf(intro.book->id),
                      QString::fromStdString(introBookName(*intro.book)),
                      intro.written ? QStringLiteral("Written for Tarvene by its developers") : QString::fromStdString(source),
                      firstSentence(intro.body), body);
      article.run();
      article.reset();
    }
    writeModuleInfo(db, d);
  });
  db.close();
  if (intros.size() < 40)
    throw std::runtime_error(d.id + ": only " + std::to_string(intros.size()) + " book introductions");
  return d;
}

}  // namespace tarvene::library
