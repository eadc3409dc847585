/*
 * Turns two lexicon XML files into SQLite dictionary modules with full-text indexes.
 * DictionaryWriter::write calls the reader stored in its DictionarySource, which streams the XML,
 * flattens each entry to plain text through element hooks and returns pairs of headword and body.
 * The hooks recurse through appendSense, so nested senses are treated like outer ones. The reader
 * has to run before the module info is written, because it may set the attribution in the
 * description it is handed. XML errors and too few entries throw before the database is opened.
 */
#include "module_library/dictionary_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <stdexcept>

#include "core/accent_fold.h"
#include "core/db/sqlite.h"
#include "module_library/source_text.h"

namespace tarvene::library {
namespace {

QByteArray readDictionarySource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return f.readAll();
}

// Senses start lines of their own, led by their number ("1) …", "(a) …").
void appendSense(QXmlStreamReader& r, QString& out, const ElementHook& hook) {
  QString n = r.attributes().value(QLatin1String("n")).toString().trimmed();
  // Bare numbers and numbers with a full stop come out alike: "1" and "1." both become "1)", and
  // "a" becomes "a)". "(a)" and "II." stay as they are.
  if (!n.isEmpty() && n.back().isLetterOrNumber()) n += QLatin1Char(')');
  if (n.endsWith(QLatin1String(".")) && n.size() > 1 && n[n.size() - 2].isDigit()) n.back() = QLatin1Char(')');
  out += QLatin1Char('\n');
  if (!n.isEmpty()) out += n + QLatin1Char(' ');
  appendElementText(r, out, hook, true);
  out += QLatin1Char('\n');
}

}  // namespace

// Each line is tested against the last line built so far, not the last one read, so a sentence
// broken twice grows back into one: "he went", "to the", "city." gives "he went to the city.".
// Empty lines are dropped.
QString joinBrokenLines(const QString& body) {
  // A sense's number ("1)", "(a)", "II.") begins a line of its own.
  static const QRegularExpression senseMark(QStringLiteral(R"(^(?:\(?[a-z]{1,2}\)|\(?\d+[a-z]?[.)]|[IVX]+\.)(?:\s|$))"));
  static const QRegularExpression ended(QStringLiteral(R"([.;:!?†\]]$)"));
  static const QRegularExpression goesOn(QStringLiteral(R"(^[a-z\[(<])"));
  QStringList lines;
  for (const QString& line : body.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // A line such as "a) strong" passes the lower-case test, and only the sense mark keeps it from
    // being joined to the line above.
    if (!lines.isEmpty() && !ended.match(lines.back()).hasMatch() && goesOn.match(line).hasMatch() &&
        !senseMark.match(line).hasMatch()) {
      lines.back() += QLatin1Char(' ') + line;
    } else {
      lines << line;
    }
  }
  return lines.join(QLatin1Char('\n'));
}

std::vector<DictionaryEntryText> readBrownDriverBriggs(const QString& path, ModuleDescription&) {
  QXmlStreamReader r(readDictionarySource(path));
  std::vector<DictionaryEntryText> entries;
  // A hook that returns true has consumed its element up to the end tag; false leaves the element
  // to appendElementText. The lambda refers to the variable it is stored in, so that a sense can
  // apply the same rules to its own children, and it must therefore not outlive this function.
  ElementHook hook = [&hook](QXmlStreamReader& x, QString& out) {
    const auto name = x.name();
    if (name == QLatin1String("status") || name == QLatin1String("page")) {
      x.skipCurrentElement();
      return true;
    }
    if (name == QLatin1String("lb")) {
      x.skipCurrentElement();
      out += QLatin1Char('\n');
      return true;
    }
    if (name == QLatin1String("sense")) {
      appendSense(x, out, hook);
      return true;
    }
    return false;
  };
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement() || r.name() != QLatin1String("entry")) continue;
    QString headword;
    QString body;
    const QString mod = r.attributes().value(QLatin1String("mod")).toString();
    if (!mod.isEmpty()) body += mod + QStringLiteral(". ");
    ElementHook entryHook = [&](QXmlStreamReader& x, QString& out) {
      // The first w element with text gives the headword and stays in the body too. Words inside a
      // sense are read with hook, not entryHook, so they cannot become the headword.
      if (headword.isEmpty() && x.name() == QLatin1String("w")) {
        const QString w = x.readElementText(QXmlStreamReader::IncludeChildElements);
        headword = w.simplified();
        out += w;
        return true;
      }
      return hook(x, out);
    };
    appendElementText(r, body, entryHook, true);
    body = joinBrokenLines(tidyLines(body));
    if (headword.isEmpty() || body.isEmpty()) continue;
    entries.push_back({headword, body});
  }
  // The loop also ends on malformed XML, as atEnd() is then true; without this check a cut-off
  // list would pass for a complete one.
  throwIfXmlError(r, path);
  return entries;
}

std::vector<DictionaryEntryText> readAbbottSmith(const QString& path, ModuleDescription& d) {
  QXmlStreamReader r(readDictionarySource(path));
  std::vector<DictionaryEntryText> entries;
  QStringList header;
  ElementHook hook = [&hook](QXmlStreamReader& x, QString& out) {
    const auto name = x.name();
    if (name == QLatin1String("pb") || name == QLatin1String("note")) {
      x.skipCurrentElement();
      return true;
    }
    if (name == QLatin1String("lb")) {
      x.skipCurrentElement();
      out += QLatin1Char('\n');
      return true;
    }
    if (name == QLatin1String("sense")) {
      appendSense(x, out, hook);
      return true;
    }
    if (name == QLatin1String("etym") || name == QLatin1String("re") || name == QLatin1String("p") ||
        name == QLatin1String("row")) {
      out += QLatin1Char('\n');
      appendElementText(x, out, hook, true);
      out += QLatin1Char('\n');
      return true;
    }
    if (name == QLatin1String("cell")) {
      appendElementText(x, out, hook, true);
      out += QLatin1Char(' ');
      return true;
    }
    return false;
  };
  bool inHeader = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == QLatin1String("fileDesc")) inHeader = true;
    if (r.isEndElement() && r.name() == QLatin1String("fileDesc")) inHeader = false;
    // readElementText takes in the children, so a matching element nested in another adds to the
    // outer text and makes no header item of its own.
    if (inHeader && r.isStartElement() &&
        (r.name() == QLatin1String("title") || r.name() == QLatin1String("author") ||
         r.name() == QLatin1String("date") || r.name() == QLatin1String("p"))) {
      header << r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
      continue;
    }
    if (!r.isStartElement() || r.name() != QLatin1String("entry")) continue;
    QString headword =
        r.attributes().value(QLatin1String("lemma")).toString().normalized(QString::NormalizationForm_C).simplified();
    QString body;
    // Entries of a verb's principal parts name their word only in the lemma form.
    ElementHook entryHook = [&](QXmlStreamReader& x, QString& out) {
      if (headword.isEmpty() && x.name() == QLatin1String("form") &&
          x.attributes().value(QLatin1String("type")) == QLatin1String("lemma")) {
        QString form;
        appendElementText(x, form, hook, true);
        headword = form.normalized(QString::NormalizationForm_C).simplified();
        out += form;
        return true;
      }
      return hook(x, out);
    };
    appendElementText(r, body, entryHook, true);
    body = joinBrokenLines(tidyLines(body));
    if (headword.isEmpty() || body.isEmpty()) continue;
    entries.push_back({headword, body});
  }
  throwIfXmlError(r, path);
  // title, author, year and the scanned original, as the file's header gives them
  if (header.size() < 3) throw std::runtime_error("dict-abbott-smith: the TEI header has no title");
  d.attribution =
      (header.join(QStringLiteral(", ")) +
       QStringLiteral(". Public domain. TEI edition: https://github.com/translatable-exegetical-tools/Abbott-Smith."))
          .toStdString();
  return entries;
}

ModuleDescription DictionaryWriter::write(const std::string& path) const {
  ModuleDescription d = source_.description;
  d.type = kind();
  const std::vector<DictionaryEntryText> entries = source_.read(source_.path, d);
  // A file can be well-formed XML and still give few or no entries when its layout is not the one
  // the reader expects. 999 entries throw, 1000 pass.
  if (entries.size() < 1000) {
    throw std::runtime_error(d.id + ": only " + std::to_string(entries.size()) + " entries in " +
                             source_.path.toStdString());
  }
  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db::inTransaction(db, [&] {
    // fold: the headword as a search folds it (foldAccents), so a word typed
    // without accents or points finds its entry; entries_fold indexes the
    // folded headword and text (contentless: rowid = entries.id).
    db.exec(
        "CREATE TABLE entries (id INTEGER PRIMARY KEY, headword TEXT NOT NULL, body TEXT NOT NULL, fold TEXT NOT NULL)");
    db.exec("CREATE INDEX entries_headword ON entries (headword COLLATE NOCASE)");
    db.exec("CREATE INDEX entries_fold_headword ON entries (fold COLLATE NOCASE)");
    // The text arrives already folded, so the tokenizer leaves diacritics alone, and a query has
    // to go through foldAccents as well. An index without content cannot give its text back; hits
    // are read from entries by their rowid.
    db.exec(
        "CREATE VIRTUAL TABLE entries_fold USING fts5(headword, body, content='', "
        "tokenize='unicode61 remove_diacritics 0')");
    db::Statement insert = db.prepare("INSERT INTO entries (headword, body, fold) VALUES (?, ?, ?)");
    db::Statement insertFold = db.prepare("INSERT INTO entries_fold (rowid, headword, body) VALUES (?, ?, ?)");
    for (const DictionaryEntryText& e : entries) {
      const QString fold = foldAccents(e.headword);
      insert.bindAll(e.headword, e.body, fold).run();
      insert.reset();
      // The id is read after the entries row went in and before the index row does, which ties the
      // two together.
      insertFold.bindAll(db.lastInsertRowId(), fold, foldAccents(e.body)).run();
      insertFold.reset();
    }
    // This index reads its text from entries, and no trigger keeps the two in step. The rebuild
    // therefore has to follow the inserts, and a later change to entries would need another one.
    db.exec(
        "CREATE VIRTUAL TABLE entries_fts USING fts5(headword, body, content='entries', content_rowid='id', "
        "tokenize='unicode61')");
    db.exec("INSERT INTO entries_fts(entries_fts) VALUES ('rebuild')");
    writeModuleInfo(db, d, {{"source", "bibledit-data " + QFileInfo(source_.path).fileName().toStdString()}});
  });
  db.close();
  return d;
}

std::vector<DictionarySource> bundledDictionaries(const QString& sourcesDir) {
  ModuleDescription bdb;
  bdb.id = "dict-bdb";
  bdb.version = "1.0.2";
  bdb.titles = {{"ko", "브라운-드라이버-브릭스 히브리어 사전 (BDB)"},
                {"en", "Brown-Driver-Briggs Hebrew and English Lexicon (BDB)"},
                {"zh", "布朗-德赖弗-布里格斯希伯来文英文词典 (BDB)"}};
  bdb.language = "en";
  // The lexicon is public domain; the XML edition it is read from is CC BY 4.0.
  bdb.license = "CC BY 4.0 (XML edition by the Open Scriptures project); public domain (lexicon text)";
  bdb.attribution =
      "Francis Brown, S. R. Driver and Charles A. Briggs, A Hebrew and English Lexicon of the Old Testament "
      "(1906), public domain. XML edition by the Open Scriptures project "
      "(https://github.com/openscriptures/HebrewLexicon), licensed under CC BY 4.0 "
      "(https://creativecommons.org/licenses/by/4.0/).";
  // No attribution is set here: readAbbottSmith builds it from the file's header, and throws when
  // that gives fewer than three items.
  ModuleDescription abbott;
  abbott.id = "dict-abbott-smith";
  abbott.version = "1.0.2";
  abbott.titles = {{"ko", "애벗-스미스 신약 헬라어 사전"},
                   {"en", "Abbott-Smith, A Manual Greek Lexicon of the New Testament"},
                   {"zh", "阿博特-史密斯新约希腊文词典"}};
  abbott.language = "en";
  return {{bdb, sourcesDir + QStringLiteral("/hebrewlexicon/BrownDriverBriggs.xml"), readBrownDriverBriggs},
          {abbott, sourcesDir + QStringLiteral("/abbott-smith/abbott-smith.tei_lemma.xml"), readAbbottSmith}};
}

}  // namespace tarvene::library
