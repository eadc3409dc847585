/*
 * Reads the Hebrew and Greek dictionary files into one list of entries, joins Korean meanings to
 * them by id and stores the result as a SQLite table. The two readers share the hook that flattens
 * markup inside definitions and the function that lays out the English text. The writer loads and
 * checks its sources first, then lets bare cross-reference entries borrow renderings, and opens
 * the database last. Separately, GreekStrongsByLemma indexes entries by exact and loose spelling
 * and answers lemma lookups, with an empty string standing for an unclear or missing match.
 */
#include "module_library/strongs_lexicon_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <set>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "module_library/korean_transliteration.h"
#include "module_library/osis_text.h"
#include "module_library/source_text.h"

namespace tarvene::library {
namespace {

QByteArray readLexiconSource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return f.readAll();
}

// Cross references inside a definition read as ids ("from G3004"), whatever the
// source's own spelling of them.
bool strongRefHook(QXmlStreamReader& r, QString& out) {
  // A branch that returns true has already skipped to the element's end tag, as appendElementText
  // requires. The attributes are a copy, so they stay readable after the reader moves on.
  const auto attrs = r.attributes();
  if (r.name() == QLatin1String("strongsref")) {
    const QString lang = attrs.value(QLatin1String("language")).toString();
    // Any language other than HEBREW counts as Greek, so a reference with strongs 3004 and no
    // language is read as G3004.
    const std::string id = normalizeStrong((lang == QLatin1String("HEBREW") ? "H" : "G") +
                                           attrs.value(QLatin1String("strongs")).toString().toStdString());
    out += QString::fromStdString(id);
    r.skipCurrentElement();
    return true;
  }
  // A w element without src falls through to the end, and its own text is kept.
  if (r.name() == QLatin1String("w") && attrs.hasAttribute(QLatin1String("src"))) {
    out += QString::fromStdString(normalizeStrong(attrs.value(QLatin1String("src")).toString().toStdString()));
    r.skipCurrentElement();
    return true;
  }
  // The Greek word stands in the unicode attribute, so the element's content is not needed.
  if (r.name() == QLatin1String("greek")) {
    out += attrs.value(QLatin1String("unicode"));
    r.skipCurrentElement();
    return true;
  }
  if (r.name() == QLatin1String("pronunciation")) {
    r.skipCurrentElement();
    return true;
  }
  // On false, appendElementText descends with the same hook, so references nested in other markup
  // are still found.
  return false;
}

// Needs the reader at the element's start and leaves it at the end tag, so the entry loops can go
// straight on to the next child.
QString childText(QXmlStreamReader& r) {
  QString text;
  appendElementText(r, text, strongRefHook);
  return text.simplified();
}

// Where the word comes from on a line of its own, then what it means, then
// the renderings: "plural of H433;\ngods in the ordinary sense; …\nKJV: …".
// A derivation that runs on into the meaning ("properly, to twist, i.e. to
// be large") stays one line with it.
QString definition(const QString& source, const QString& meaning, QString usage) {
  usage = usage.simplified();
  // The source may open its renderings with ":--"; those three characters go, so ":--angel"
  // becomes "angel".
  if (usage.startsWith(QLatin1String(":--"))) usage = usage.mid(3).trimmed();
  QString text = source.simplified();
  const QString m = meaning.simplified();
  if (!text.isEmpty() && !m.isEmpty()) {
    // Only closing punctuation ends the derivation: "from H1;" gets a line break before the
    // meaning, while "to twist, i.e." gets a blank, because the full stop of "i.e." closes
    // nothing. With either part empty, no separator is added.
    const bool ends = text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char(':')) ||
                      (text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String("i.e.")));
    text += ends ? QStringLiteral("\n") : QStringLiteral(" ");
  }
  text += m;
  // The line break is left out when there is no text yet, so an entry with renderings alone starts
  // at "KJV: ".
  if (!usage.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("KJV: ") + usage;
  return text;
}

}  // namespace

// The outer loop looks for entry elements at any depth, the inner one walks an entry's direct
// children. Each inner branch must consume its child, or readNextStartElement would step down into
// it and lose track of where the entry ends.
std::vector<StrongsEntry> readStrongsHebrew(const QString& path) {
  QXmlStreamReader r(readLexiconSource(path));
  std::vector<StrongsEntry> entries;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement() || r.name() != QLatin1String("entry")) continue;
    StrongsEntry e;
    e.id = normalizeStrong(r.attributes().value(QLatin1String("id")).toString().toStdString());
    QString source, usage;
    while (r.readNextStartElement()) {
      const auto name = r.name();
      // Once a lemma is set, further w children go to the last branch and are skipped, so the
      // first one with text is the headword.
      if (name == QLatin1String("w") && e.lemma.isEmpty()) {
        // The attributes have to be read before readElementText, which moves the reader on to the
        // end tag, where they are gone.
        e.pos = r.attributes().value(QLatin1String("pos")).toString().toStdString();
        e.translit = r.attributes().value(QLatin1String("xlit")).toString();
        e.pron = r.attributes().value(QLatin1String("pron")).toString();
        e.lemma = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
      } else if (name == QLatin1String("source")) {
        // Several source elements add up, parted by blanks, while a later meaning or usage
        // replaces the earlier one. The leading blank is removed in definition().
        source += QLatin1Char(' ') + childText(r);
      } else if (name == QLatin1String("meaning")) {
        e.meaning = childText(r);
      } else if (name == QLatin1String("usage")) {
        usage = childText(r);
      } else {
        r.skipCurrentElement();
      }
    }
    if (e.id.empty()) continue;
    // Drops the language letter, H430 giving 430. std::stoi throws if no digit follows it, and the
    // check above makes substr(1) valid.
    e.number = std::stoi(e.id.substr(1));
    e.usage = usage;
    e.defEn = definition(source, e.meaning, usage);
    entries.push_back(std::move(e));
  }
  // The loop also ends on a parse error, since atEnd() is then true. Without this call a damaged
  // file would pass as a shorter dictionary.
  throwIfXmlError(r, path);
  return entries;
}

// Walks the file as readStrongsHebrew does, but here the headword, its romanisation and the
// pronunciation come from attributes, so those elements are skipped once read.
std::vector<StrongsEntry> readStrongsGreek(const QString& path) {
  QXmlStreamReader r(readLexiconSource(path));
  std::vector<StrongsEntry> entries;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement() || r.name() != QLatin1String("entry")) continue;
    StrongsEntry e;
    e.id = normalizeStrong("G" + r.attributes().value(QLatin1String("strongs")).toString().toStdString());
    QString source, usage;
    while (r.readNextStartElement()) {
      const auto name = r.name();
      const auto attrs = r.attributes();
      // The first form is the headword; more follow for words like ὅς, ἥ, ὅ.
      if (name == QLatin1String("greek")) {
        // Composed form gives one spelling of a letter with its accents, however the file encodes
        // it.
        const QString form = attrs.value(QLatin1String("unicode")).toString().normalized(QString::NormalizationForm_C);
        if (e.lemma.isEmpty()) {
          e.lemma = form;
          e.translit = attrs.value(QLatin1String("translit")).toString();
          // Beta code marks a capital with "*".
          e.capitalised = attrs.value(QLatin1String("BETA")).startsWith(QLatin1Char('*'));
        }
        // Because empty forms are left out here and cannot become the lemma above, forms[0] equals
        // the lemma whenever there is one. GreekStrongsByLemma relies on that when it starts at
        // index 1.
        if (!form.isEmpty()) e.forms << form;
        r.skipCurrentElement();
      } else if (name == QLatin1String("pronunciation")) {
        e.pron = attrs.value(QLatin1String("strongs")).toString();
        r.skipCurrentElement();
      } else if (name == QLatin1String("strongs_derivation")) {
        source += QLatin1Char(' ') + childText(r);
      } else if (name == QLatin1String("strongs_def")) {
        e.meaning = childText(r);
      } else if (name == QLatin1String("kjv_def")) {
        usage = childText(r);
      } else {
        r.skipCurrentElement();
      }
    }
    if (e.id.empty()) continue;
    e.number = std::stoi(e.id.substr(1));
    // The stored renderings lose the ":--" marker because write() may copy them into another
    // entry's text. definition() gets the raw string and strips the marker itself.
    e.usage = usage.startsWith(QLatin1String(":--")) ? usage.mid(3).trimmed() : usage;
    e.defEn = definition(source, e.meaning, usage);
    entries.push_back(std::move(e));
  }
  throwIfXmlError(r, path);
  return entries;
}

namespace {

// τὶς and τις are one form: the grave only marks the enclitic.
QString withoutGraveAccents(const QString& text) {
  // Decomposing makes the grave a separate character that can be removed. Acute accents and
  // breathings stay, so τὶς becomes τις but τίς remains a different word.
  QString d = text.normalized(QString::NormalizationForm_D);
  d.remove(QChar(0x0300));
  return d.normalized(QString::NormalizationForm_C);
}

// "οὕτω(ς)", "ἔξεστι(ν)": the text writes a movable letter in parentheses.
QStringList movableLetterForms(const QString& lemma) {
  // The parentheses must close the lemma: "οὕτω(ς)" gives "οὕτως" and "οὕτω", and a lemma without
  // them gives an empty list.
  static const QRegularExpression movable(QStringLiteral("^(.+)\\(([^()]+)\\)$"));
  const auto m = movable.match(lemma);
  if (!m.hasMatch()) return {};
  return {m.captured(1) + m.captured(2), m.captured(1)};
}

// A middle or passive lemma the dictionary heads with its active form.
QStringList activeForms(const QString& lemma) {
  // The letters before μαι differ from pair to pair, so a lemma matches at most one ending:
  // φοβέομαι loses ομαι and gains ω, giving φοβέω. The accented endings need their own rows
  // because the comparison is exact.
  static const std::pair<const char*, const char*> endings[] = {
      {"ομαι", "ω"}, {"οῦμαι", "ῶ"}, {"ῶμαι", "ῶ"}, {"αμαι", "ημι"}, {"εμαι", "ημι"}, {"υμαι", "υμι"}};
  QStringList forms;
  for (const auto& [middle, active] : endings) {
    const QString m = QString::fromUtf8(middle);
    if (lemma.endsWith(m)) forms << lemma.chopped(m.size()) + QString::fromUtf8(active);
  }
  return forms;
}

}  // namespace

// The ids are held in sets, so an entry that adds the same form twice still counts as one answer
// and does not make the form ambiguous.
void GreekStrongsByLemma::Forms::add(const QString& form, const std::string& id) {
  loose[looseOriginalText(form)].insert(id);
  exact[withoutGraveAccents(form)].insert(id);
}

namespace {

// Keeps "unknown" apart from "ambiguous": nullopt lets the caller go on to its next index, while
// an empty string is an answer that stops the search.
std::optional<std::string> onlyGreekEntry(const std::map<QString, std::set<std::string>>& forms, const QString& key) {
  auto it = forms.find(key);
  if (it == forms.end()) return std::nullopt;
  return it->second.size() == 1 ? *it->second.begin() : std::string();
}

}  // namespace

// The key must be built by the same function that add() uses for this index, or stored forms would
// not be found. The same goes for findLoose.
std::optional<std::string> GreekStrongsByLemma::Forms::findExact(const QString& lemma) const {
  return onlyGreekEntry(exact, withoutGraveAccents(lemma));
}

std::optional<std::string> GreekStrongsByLemma::Forms::findLoose(const QString& lemma) const {
  return onlyGreekEntry(loose, looseOriginalText(lemma));
}

GreekStrongsByLemma::GreekStrongsByLemma(const std::vector<StrongsEntry>& entries,
                                         const std::map<QString, QString>& spellings) {
  for (const StrongsEntry& e : entries) {
    if (e.lemma.isEmpty()) continue;
    headwords_.add(e.lemma, e.id);
    // Starts at 1 because forms[0] is the lemma, already entered as a headword.
    for (qsizetype i = 1; i < e.forms.size(); ++i) others_.add(e.forms[i], e.id);
  }
  for (const auto& [lemma, headword] : spellings) {
    // Both sides are composed because find() composes the lemma before it looks it up here.
    spellings_.emplace(lemma.normalized(QString::NormalizationForm_C), headword.normalized(QString::NormalizationForm_C));
  }
}

// The same spelling answers before one that differs only in its marks (ἥ is
// a form of ὅς, not the word ἤ), a headword before an entry's further forms.
std::optional<std::string> GreekStrongsByLemma::findForm(const QString& lemma) const {
  // An ambiguous exact match returns at once as an empty string. Going on to the looser indexes
  // could only hide the doubt, since dropping marks merges more words.
  for (const Forms* forms : {&headwords_, &others_}) {
    if (auto found = forms->findExact(lemma)) return found;
  }
  for (const Forms* forms : {&headwords_, &others_}) {
    if (auto found = forms->findLoose(lemma)) return found;
  }
  return std::nullopt;
}

// Several spellings of one lemma: they must not point at different entries.
std::optional<std::string> GreekStrongsByLemma::findAny(const QStringList& lemmas) const {
  std::optional<std::string> answer;
  for (const QString& l : lemmas) {
    const auto found = findForm(l);
    if (!found) continue;
    // One ambiguous spelling, or two that lead to different entries, makes the whole group
    // ambiguous. Spellings that no entry has are passed over and do not count against the others.
    if (found->empty() || (answer && *answer != *found)) return std::string();
    answer = found;
  }
  return answer;
}

// Tries the lemma as written, then without its parentheses, then its active forms, and stops at
// the first group that gives any answer, even an ambiguous one. The spellings table is therefore
// consulted only for lemmas that none of these steps knows.
std::string GreekStrongsByLemma::find(const QString& rawLemma) const {
  const QString lemma = rawLemma.normalized(QString::NormalizationForm_C);
  for (const QStringList& tries : {QStringList{lemma}, movableLetterForms(lemma), activeForms(lemma)}) {
    if (tries.isEmpty()) continue;
    if (auto found = findAny(tries)) return *found;
  }
  // The table's headword is looked up as it stands, without the parenthesis or active-form steps,
  // so it must be a spelling the dictionary has, at least apart from marks and case.
  if (auto it = spellings_.find(lemma); it != spellings_.end()) return findForm(it->second).value_or(std::string());
  return {};
}

std::map<QString, QString> readGreekLemmaSpellings(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the Greek spellings " + path.toStdString());
  std::map<QString, QString> spellings;
  int number = 0;
  while (!file.atEnd()) {
    ++number;
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(QLatin1Char('\t'));
    // The insertion is the last test of the condition, so it runs only for a well-formed line, and
    // a lemma listed twice fails like a malformed one.
    if (fields.size() != 2 || fields[0].trimmed().isEmpty() || fields[1].trimmed().isEmpty() ||
        !spellings.emplace(fields[0].trimmed(), fields[1].trimmed()).second) {
      throw std::runtime_error(path.toStdString() + ":" + std::to_string(number) +
                               ": a line needs one lemma of the text and the dictionary's headword for it");
    }
  }
  return spellings;
}

std::map<std::string, QString> readStrongsKoreanMeanings(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read the Korean meanings " + path.toStdString());
  // Leading zeros are refused: "H0430" would not match the key H430.
  static const QRegularExpression number(QStringLiteral("^[HG][1-9][0-9]*$"));
  std::map<std::string, QString> meanings;
  int lineNumber = 0;
  while (!file.atEnd()) {
    ++lineNumber;
    // Removes only the line ending. A full trim would also swallow the tab before an empty
    // meaning, and would hide blanks before the number, which the pattern is meant to refuse.
    const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(QLatin1Char('\t'));
    const auto where = [&] { return path.toStdString() + ":" + std::to_string(lineNumber) + ": "; };
    if (fields.size() != 2 || !number.match(fields[0]).hasMatch() || fields[1].simplified().isEmpty())
      throw std::runtime_error(where() + "a line needs a Strong's number (H430, G26), a tab and its Korean meaning");
    if (!meanings.emplace(fields[0].toStdString(), fields[1].simplified()).second)
      throw std::runtime_error(where() + fields[0].toStdString() + " is listed twice");
  }
  return meanings;
}

QString koreanTransliteration(const StrongsEntry& entry) {
  if (entry.lemma.isEmpty()) return {};
  // Reading id[0] needs a non-empty id, which both dictionary readers ensure by skipping entries
  // without one. Any letter but H is treated as Greek.
  return entry.id[0] == 'H' ? koreanTransliterationOfHebrew(entry.lemma) : koreanTransliterationOfGreek(entry.lemma);
}

StrongsLexiconWriter::StrongsLexiconWriter(QString hebrewPath, QString greekPath, QString hebrewKoreanPath,
                                           QString greekKoreanPath)
    : hebrewPath_(std::move(hebrewPath)),
      greekPath_(std::move(greekPath)),
      hebrewKoreanPath_(std::move(hebrewKoreanPath)),
      greekKoreanPath_(std::move(greekKoreanPath)) {}

// Source files are read and checked before the database is opened, so a missing table or a stray
// Korean meaning throws before anything is written to path.
ModuleDescription StrongsLexiconWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1.1.0";
  d.titles = {{"ko", "스트롱 히브리어·헬라어 사전"},
              {"en", "Strong's Hebrew and Greek Dictionaries"},
              {"zh", "斯特朗希伯来文及希腊文词典"}};
  d.language = "en";
  d.license = "CC BY 4.0 (Hebrew XML edition by the Open Scriptures project); public domain (dictionary text)";
  d.attribution =
      "James Strong, A Concise Dictionary of the Words in the Hebrew Bible and A Concise Dictionary of the "
      "Words in the Greek Testament (1890), public domain. Hebrew XML edition by the Open Scriptures "
      "project (https://github.com/openscriptures/HebrewLexicon), licensed under CC BY 4.0 "
      "(https://creativecommons.org/licenses/by/4.0/); Greek XML edition by Ulrik "
      "Sandborg-Petersen (https://github.com/morphgnt/strongs-dictionary-xml). Korean meanings and "
      "transliterations written for Tarvene by its developers.";

  std::vector<StrongsEntry> entries = readStrongsHebrew(hebrewPath_);
  // Taken before the Greek entries are appended, so the difference in size afterwards is the Greek
  // count.
  const size_t hebrew = entries.size();
  for (StrongsEntry& e : readStrongsGreek(greekPath_)) entries.push_back(std::move(e));
  // A source cut short can still parse, so too few entries in either language stop the write: 7999
  // Hebrew entries would fail.
  if (hebrew < 8000 || entries.size() - hebrew < 5000) {
    throw std::runtime_error("lexicon-strongs: the dictionaries have only " + std::to_string(hebrew) + " Hebrew and " +
                             std::to_string(entries.size() - hebrew) + " Greek entries");
  }

  // An entry that says only which word it corresponds to ("(Aramaic)
  // corresponding to H3389") and lists no renderings takes that word's.
  {
    // The pattern covers the whole definition, so an entry with any meaning of its own is left
    // alone. "(Aramaic) corresponding to H3389" captures H3389.
    static const QRegularExpression only(QStringLiteral(R"(^(?:\(Aramaic\),?\s*)?corresponding to ([HG]\d+)\.?$)"));
    // The map points into entries, so the vector must not grow or be reordered while it is in use.
    // For a repeated id the first entry is kept, the same one that is stored below.
    std::map<std::string, const StrongsEntry*> byId;
    for (const StrongsEntry& e : entries) byId.emplace(e.id, &e);
    for (StrongsEntry& e : entries) {
      const auto m = only.match(e.defEn);
      if (!m.hasMatch() || !e.usage.isEmpty()) continue;
      const auto other = byId.find(m.captured(1).toStdString());
      if (other == byId.end() || other->second->usage.isEmpty()) continue;
      e.usage = other->second->usage;
      // The English text was put together when the entry was read, so setting usage alone would
      // not show in def_en.
      e.defEn += QStringLiteral("\nKJV: ") + e.usage;
    }
  }

  std::map<std::string, QString> korean = readStrongsKoreanMeanings(hebrewKoreanPath_);
  // An id already present keeps its meaning, as emplace does not overwrite.
  for (auto& [id, ko] : readStrongsKoreanMeanings(greekKoreanPath_)) korean.emplace(id, std::move(ko));
  {
    std::set<std::string> ids;
    // The check runs one way: a meaning without an entry is an error, while an entry without a
    // meaning is allowed and gets a NULL def_ko.
    for (const StrongsEntry& e : entries) ids.insert(e.id);
    for (const auto& [id, ko] : korean)
      if (!ids.count(id)) throw std::runtime_error("lexicon-strongs: the Korean meanings name " + id + ", no entry");
  }

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db::inTransaction(db, [&] {
    // lang sorts Hebrew before Greek when the lexicon page orders by it descending.
    db.exec(
        "CREATE TABLE strongs (id TEXT PRIMARY KEY, lang TEXT NOT NULL, number INTEGER NOT NULL, lemma TEXT, "
        "translit TEXT, pron TEXT, translit_ko TEXT, def_ko TEXT, def_en TEXT)");
    db::Statement insert = db.prepare(
        "INSERT INTO strongs (id, lang, number, lemma, translit, pron, translit_ko, def_ko, def_en) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The id is the primary key, so a second row with the same number would fail the insert and
    // abort the whole write.
    std::set<std::string> seen;
    for (const StrongsEntry& e : entries) {
      // A number the source lists twice keeps its first entry.
      if (!seen.insert(e.id).second) continue;
      // Empty text is stored as NULL, so a query can test for a missing value in one way.
      const auto orNull = [](const QString& s) { return s.isEmpty() ? std::optional<QString>() : std::optional(s); };
      const auto ko = korean.find(e.id);
      insert
          .bindAll(std::string_view(e.id), e.id[0] == 'H' ? "hbo" : "grc", e.number, orNull(e.lemma),
                   orNull(e.translit), orNull(e.pron), orNull(koreanTransliteration(e)),
                   ko == korean.end() ? std::optional<QString>() : std::optional(ko->second), orNull(e.defEn))
          .run();
      // SQLite refuses new bindings on a statement that has been stepped until it is reset.
      insert.reset();
    }
    // Created after the rows, so the index is built once and not updated with every insert.
    db.exec("CREATE INDEX strongs_lang_number ON strongs (lang, number)");
    writeModuleInfo(db, d, {{"source", "bibledit-data HebrewStrong.xml, strongsgreek.xml"}});
  });
  db.close();
  return d;
}

}  // namespace tarvene::library
