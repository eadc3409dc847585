/*
 * Reads Bibles kept in SQLite files by recognising their tables, not by trusting the file name.
 * readSqliteBible opens the file, lists its tables and columns, and picks one of two row readers.
 * Each row's value types are checked, its text is cleaned of the markup of that layout, and the
 * result goes to addVerse, which has the last word on references and length. Rows with unusable
 * numbers are counted as skipped, while a file that cannot be read ends the import.
 */
#include "modules/import/sqlite_bible_reader.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "core/db/sqlite.h"
#include "modules/import/bible_canon.h"
#include "modules/import/bible_import_error.h"
#include "modules/import/markup_text.h"

namespace tarvene::bibleimport {

namespace {

BibleImportError lockedFileError() {
  return BibleImportError(
      localize("암호화되었거나 읽을 수 없는 성경 파일입니다. 잠기지 않은 파일만 가져올 수 있습니다."));
}

// Lower-cased table name → lower-cased column names. Names from the file are
// only ever bound as values, never spliced into SQL.
QHash<QString, QSet<QString>> readTables(db::Database& database) {
  QHash<QString, QSet<QString>> tables;
  auto names = database.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
  auto columns = database.prepare("SELECT name FROM pragma_table_info(?1)");
  while (names.step()) {
    const QString table = names.text(0);
    // Creates the entry at once, so a table is listed even when no columns come back. The
    // reference is used only until the next table is added.
    QSet<QString>& set = tables[table.toLower()];
    columns.reset();
    columns.bind(1, table);
    while (columns.step()) set.insert(columns.text(0).toLower());
  }
  return tables;
}

// Names must be given in lower case, as the keys were lower-cased. Extra columns in the file do no
// harm.
bool hasColumns(const QHash<QString, QSet<QString>>& tables, const char* table,
                std::initializer_list<const char*> columns) {
  const auto it = tables.constFind(QString::fromLatin1(table));
  if (it == tables.cend()) return false;
  for (const char* c : columns)
    if (!it->contains(QString::fromLatin1(c))) return false;
  return true;
}

// Asks for the type of the value in this row, since SQLite lets a column hold values of other
// types than it declares. Ask before reading the value, because a converting read leaves the
// reported type undefined.
bool isInteger(const db::Statement& st, int column) {
  return sqlite3_column_type(st.handle(), column) == SQLITE_INTEGER;
}
bool isText(const db::Statement& st, int column) { return sqlite3_column_type(st.handle(), column) == SQLITE_TEXT; }

// "<S>…</S>"-style elements of the given names, content and all.
QString removeElements(const QString& text, std::initializer_list<const char*> names) {
  // Matches the bare opening tag only, case included: "<S>" but not "<S x>". The blank left in its
  // place keeps neighbours apart, so "word<S>12</S>next" gives "word next"; addVerse later joins
  // doubled blanks.
  return replaceSpans(
      text, QLatin1Char('<'),
      [names](const QString& t, qsizetype at, ForwardFinder&) -> std::optional<SpanOpen> {
        for (const char* name : names) {
          const QString open = QStringLiteral("<") + QLatin1String(name) + QLatin1Char('>');
          if (QStringView(t).mid(at, open.size()) == open)
            return SpanOpen{at + open.size(), QStringLiteral("</") + QLatin1String(name) + QLatin1Char('>')};
        }
        return std::nullopt;
      },
      QStringLiteral(" "));
}

ParsedBible readMyBible(db::Database& database) {
  ParsedBible bible{QString::fromLatin1(kFormatMyBible), {}, 0};
  auto rows = database.prepare("SELECT book_number, chapter, verse, text FROM verses");
  int counted = 0;
  while (rows.step()) {
    // True on every 1024th row, which keeps the cancel check cheap.
    if ((++counted & 1023) == 0) throwIfImportCancelled();
    const auto book = isInteger(rows, 0) ? bookFromMyBibleNumber(rows.int64(0)) : std::nullopt;
    if (!isText(rows, 3) || !book || !isInteger(rows, 1) || !isInteger(rows, 2)) {
      ++bible.skipped;
      continue;
    }
    addVerse(bible, *book, rows.int64(1), rows.int64(2), cleanMyBibleText(rows.text(3)));
  }
  return bible;
}

ParsedBible readMySword(db::Database& database, bool eSword) {
  ParsedBible bible{QString::fromLatin1(eSword ? kFormatESword : kFormatMySword), {}, 0};
  auto rows = database.prepare("SELECT Book, Chapter, Verse, Scripture FROM Bible");
  int counted = 0;
  while (rows.step()) {
    if ((++counted & 1023) == 0) throwIfImportCancelled();
    // A scripture value that is not text, NULL included, refuses the whole file, unlike a bad
    // number, which costs just its row.
    if (!isText(rows, 3)) throw lockedFileError();
    if (!isInteger(rows, 0) || !isInteger(rows, 1) || !isInteger(rows, 2)) {
      ++bible.skipped;
      continue;
    }
    const QString raw = rows.text(3);
    // Outside the eSword case a row is treated as RTF only if it holds an opening brace followed
    // by a backslash, so one file may mix both kinds. Book numbers are passed on unmapped, and
    // addVerse refuses those out of range.
    const QString text = eSword || raw.contains(QLatin1String("{\\")) ? rtfToText(raw) : cleanMySwordText(raw);
    addVerse(bible, rows.int64(0), rows.int64(1), rows.int64(2), text);
  }
  return bible;
}

}  // namespace

QString cleanMyBibleText(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("<(pb|br)\\s*/?>"));
  // Must come before replaceTags, which would take away the brackets and leave the content of
  // these elements in the verse.
  QString out = removeElements(text, {"S", "m", "f", "n", "h"});
  // Breaks become blanks while they can still be told from other tags, which vanish without trace:
  // "a<pb/>b<i>c</i>" gives "a bc".
  out.replace(breaks, QStringLiteral(" "));
  return decodeXmlEntities(replaceTags(out, QString()));
}

QString cleanMySwordText(const QString& text) {
  static const QRegularExpression marks(QStringLiteral("<(CM|CL|PF\\d*|PI\\d*)>"));
  // Footnotes <RF…>…<Rf> and titles <TS…>…<Ts> go with their content.
  QString out = replaceSpans(
      text, QLatin1Char('<'),
      [](const QString& t, qsizetype at, ForwardFinder& finder) -> std::optional<SpanOpen> {
        // Compares only the first three characters, so an opener may carry more before its ">". If
        // the closer is missing, the span stays and replaceTags later removes just the tag,
        // keeping the words.
        const QStringView head = QStringView(t).mid(at, 3);
        const bool footnote = head == QLatin1String("<RF");
        if (!footnote && head != QLatin1String("<TS")) return std::nullopt;
        const qsizetype gt = finder.find(QStringLiteral(">"), at + 3);
        if (gt < 0) return std::nullopt;
        return SpanOpen{gt + 1, footnote ? QStringLiteral("<Rf>") : QStringLiteral("<Ts>")};
      },
      QStringLiteral(" "));
  out.replace(marks, QStringLiteral(" "));
  return decodeXmlEntities(replaceTags(out, QString()));
}

// Works in two stages: superscript groups go first with their content, while the braces still show
// where they end; then escapes become characters and the remaining control words and braces are
// dropped.
QString rtfToText(const QString& text) {
  // Innermost groups in superscript (verse numbers, note marks), found in one
  // forward pass.
  QString out;
  out.reserve(text.size());
  qsizetype copied = 0;
  qsizetype pos = 0;
  while (true) {
    const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
    if (open < 0) break;
    qsizetype next = open + 1;
    while (next < text.size() && text[next] != QLatin1Char('{') && text[next] != QLatin1Char('}')) ++next;
    // A group that never closes ends the scan; the rest is copied as it stands.
    if (next >= text.size()) break;
    // Another opening brace makes this an outer group, so the scan starts again from the inner
    // one.
    if (text[next] == QLatin1Char('{')) {
      pos = next;
      continue;
    }
    if (QStringView(text).mid(open, next - open).contains(QLatin1String("\\super"))) {
      out += QStringView(text).mid(copied, open - copied);
      // Resumes after the closing brace, so "{\super 16}For" leaves "For".
      copied = next + 1;
    }
    pos = next + 1;
  }
  out += QStringView(text).mid(copied);

  static const QRegularExpression par(QStringLiteral("\\\\par[d]?\\b ?"));
  static const QRegularExpression hexByte(QStringLiteral("\\\\'([0-9a-fA-F]{2})"));
  static const QRegularExpression unicode(QStringLiteral("\\\\u(-?\\d+)\\??"));
  static const QRegularExpression control(QStringLiteral("\\\\[a-zA-Z]+-?\\d* ?"));
  out.replace(par, QStringLiteral(" "));
  out = replaceMatches(out, hexByte, [](const QRegularExpressionMatch& m) {
    return QString(QChar(char16_t(m.capturedView(1).toUInt(nullptr, 16))));
  });
  out = replaceMatches(out, unicode, [](const QRegularExpressionMatch& m) {
    bool ok = false;
    qlonglong code = m.capturedView(1).size() <= 8 ? m.capturedView(1).toLongLong(&ok) : 0;
    // RTF writes code units above 32767 as negative numbers: -21504 + 65536 = 44032, which is
    // U+AC00. Whatever is still out of range becomes U+FFFD.
    if (ok && code < 0) code += 65536;
    if (!ok || code < 0 || code > 0xFFFF) return QString(QChar(0xFFFD));
    return QString(QChar(char16_t(code)));
  });
  out.remove(control);
  out.remove(QLatin1Char('{'));
  out.remove(QLatin1Char('}'));
  return replaceTags(out, QString());
}

ParsedBible readSqliteBible(const QString& path, const QString& lowerPath) {
  db::Database database;
  QHash<QString, QSet<QString>> tables;
  // Reading the table list belongs inside the try: SQLite may open a file that is encrypted or no
  // database at all and fail only at the first read.
  try {
    database = db::Database::open(path, db::OpenMode::Untrusted);
    tables = readTables(database);
  } catch (const db::SqliteError&) {
    throw lockedFileError();
  }
  // This layout is tested first, so it wins in a file that has both. The ending of lowerPath only
  // chooses between RTF and tag cleaning, and must already be in lower case.
  if (hasColumns(tables, "bible", {"book", "chapter", "verse", "scripture"}))
    return readMySword(database, lowerPath.endsWith(QLatin1String(".bblx")));
  if (hasColumns(tables, "verses", {"book_number", "chapter", "verse", "text"})) return readMyBible(database);
  throw BibleImportError(
      localize("이 SQLite 파일에서 성경 표를 찾지 못했습니다 (MySword·e-Sword·MyBible 성경만 읽습니다)."));
}

}  // namespace tarvene::bibleimport
