/*
 * Builds a dictionary of names by joining the people and places of a facts file to Strong's
 * entries through their numbers. The source's read step writes the facts into a temporary folder,
 * reads the records back, indexes both Strong's dictionaries by id, groups the records by Korean
 * name and composes one text for a group. That index holds plain pointers into the lexicon vector,
 * so the vector must be complete before it is indexed and must live until the last text is
 * composed.
 */
#include "module_library/bible_names_writer.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "module_library/book_table.h"

namespace tarvene::library {

namespace {

// Verses listed in an entry; the rest are counted.
constexpr size_t kListedVerses = 12;

QString englishBookName(int book) {
  // Rows stand in book order from 1, so book 43 is at index 42; the number must be 1 to 66.
  for (const BookName& n : bookTable()[size_t(book - 1)].names)
    if (n.lang == "en") return QString::fromUtf8(n.name.data(), qsizetype(n.name.size()));
  return {};
}

QString verseText(const std::tuple<int, int, int>& v) {
  return englishBookName(std::get<0>(v)) + QLatin1Char(' ') + QString::number(std::get<1>(v)) + QLatin1Char(':') +
         QString::number(std::get<2>(v));
}

// The derivation: the definition's first line without the meaning that closes it.
QString derivationOf(const StrongsEntry& entry) {
  QString first = entry.defEn.section(QLatin1Char('\n'), 0, 0).trimmed();
  const QString meaning = entry.meaning.trimmed();
  // The meaning is cut only when the line ends with exactly that text: "from H48; high father;
  // Abram" with the meaning "Abram" leaves "from H48; high father; ", and the loop below strips
  // the separators in whatever order they come.
  if (!meaning.isEmpty() && first.endsWith(meaning)) first.chop(meaning.size());
  while (first.endsWith(QLatin1Char(';')) || first.endsWith(QLatin1Char(' ')) || first.endsWith(QLatin1Char(',')))
    first.chop(1);
  return first;
}

QString sentence(QString text) {
  text = text.simplified();
  while (text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char(','))) text.chop(1);
  // Text made only of separators is empty by now, and text[0] below needs at least one character.
  if (text.isEmpty()) return text;
  text[0] = text[0].toUpper();
  // A closing bracket counts as an ending too, so no full stop follows it.
  if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('?')) && !text.endsWith(QLatin1Char(')')))
    text += QLatin1Char('.');
  return text;
}

}  // namespace

QString nameMeaning(const StrongsEntry& entry) {
  static const QRegularExpression number(QStringLiteral("\\b[HG]\\d+\\b"));
  // Tested against a whole clause from its first word. The \b after each word keeps longer words
  // out: "or Abiram" is refused, "order" is not.
  static const QRegularExpression notAMeaning(QStringLiteral(
      "^(?:(?:probably|perhaps|apparently|prolonged|contracted|a form|the same|another|corresponding|feminine|"
      "masculine|plural|patronymic|partly)\\b.*|from\\b.*|of\\b.*|or\\b.*|rarely\\b.*|also\\b.*|a dual\\b.*|"
      "compare\\b.*|see\\b.*|by\\b.*|[(].*)$"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression script(QStringLiteral("[\\x{0590}-\\x{05FF}\\x{0370}-\\x{03FF}\\x{1F00}-\\x{1FFF}]"));
  const QStringList clauses = derivationOf(entry).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // Walks from the last clause back, since the meaning follows the derivation. In "from H48; high
  // father; or Abiram" the last clause is refused for its "or", and "high father" is returned.
  for (auto it = clauses.rbegin(); it != clauses.rend(); ++it) {
    const QString clause = it->simplified();
    if (clause.isEmpty() || clause.contains(number) || clause.contains(script) || notAMeaning.match(clause).hasMatch())
      continue;
    return clause;
  }
  return {};
}

QString bibleNameEntryText(const std::vector<NamedRecord>& records,
                           const std::map<std::string, const StrongsEntry*>& strongs) {
  static const QRegularExpression hebrewOrigin(QStringLiteral("\\(([H]\\d+)\\)"));
  QStringList senses;
  for (const NamedRecord& record : records) {
    std::vector<const StrongsEntry*> entries;
    // Numbers without a Strong's entry are passed over; the record is dropped only when none of
    // its numbers resolves.
    for (const std::string& id : record.strongs)
      if (const auto it = strongs.find(id); it != strongs.end()) entries.push_back(it->second);
    if (entries.empty()) continue;
    QStringList lines;
    // The name, then its forms in the original languages.
    QStringList originals;
    std::set<QString> seen;
    // The original word isolated, so a Hebrew one keeps its place before its romanisation.
    for (const StrongsEntry* e : entries) {
      const QString lemma = e->lemma.simplified();
      QString form = lemma.isEmpty() ? QString() : QStringLiteral("\u2068%1\u2069").arg(lemma);
      // Without a lemma the form is the romanisation alone, with no leading space; with neither,
      // the form stays empty and is not listed.
      if (!e->translit.trimmed().isEmpty()) form += (form.isEmpty() ? QString() : QStringLiteral(" ")) + e->translit.trimmed();
      if (!form.isEmpty() && seen.insert(form).second) originals << form;
    }
    QString head = record.nameEn;
    if (!originals.isEmpty()) head += QStringLiteral(" (") + originals.join(QStringLiteral("; ")) + QLatin1Char(')');
    lines << head;
    // What the name means: a Greek name of Hebrew origin means what its Hebrew one does.
    QString meaning;
    // The first entry that yields a meaning decides. Each entry's own derivation is tried before
    // the Hebrew entry it points to, and that link is followed one step only, from the first
    // bracketed number such as "(H87)".
    for (const StrongsEntry* e : entries) {
      meaning = nameMeaning(*e);
      if (!meaning.isEmpty()) break;
      if (const auto m = hebrewOrigin.match(e->defEn); m.hasMatch())
        if (const auto h = strongs.find(m.captured(1).toStdString()); h != strongs.end()) meaning = nameMeaning(*h->second);
      if (!meaning.isEmpty()) break;
    }
    if (!meaning.isEmpty()) lines << QStringLiteral("Meaning of the name: ") + sentence(meaning);
    // Who or what it is, as each dictionary says.
    QStringList said;
    for (const StrongsEntry* e : entries) {
      const QString what = sentence(e->meaning);
      // Compared after sentence() has tidied both, so "a patriarch;" and "A patriarch" are said
      // once.
      if (!what.isEmpty() && !said.contains(what)) said << what;
    }
    if (!said.isEmpty())
      lines << (record.place ? QStringLiteral("Place: ") : QStringLiteral("Person: ")) + said.join(QLatin1Char(' '));
    // Where the King James text names it.
    if (!record.verses.empty()) {
      QStringList listed;
      for (size_t i = 0; i < record.verses.size() && i < kListedVerses; ++i) listed << verseText(record.verses[i]);
      QString verses = QStringLiteral("Named in %1 %2 of the King James Version: ")
                           .arg(record.verseCount)
                           .arg(record.verseCount == 1 ? QStringLiteral("verse") : QStringLiteral("verses")) +
                       listed.join(QStringLiteral("; "));
      // The count may exceed the verses shown: 30 mentions list 12 and end in "; …". The same
      // happens when the stored count is higher than the number of mention rows.
      if (record.verseCount > listed.size()) verses += QStringLiteral("; …");
      lines << verses;
    }
    lines << QStringLiteral("Strong's ") + QString::fromStdString([&] {
               std::string ids;
               // Built from the resolved entries, so a number that found no entry is not printed.
               for (const StrongsEntry* e : entries) ids += (ids.empty() ? "" : ", ") + e->id;
               return ids;
             }());
    senses << lines.join(QLatin1Char('\n'));
  }
  // A single sense stays unnumbered. With no senses the join below gives an empty text, which the
  // dictionary's reader takes as a sign to leave the headword out.
  if (senses.size() == 1) return senses.front();
  for (qsizetype i = 0; i < senses.size(); ++i) senses[i] = QString::number(i + 1) + QStringLiteral(". ") + senses[i];
  return senses.join(QStringLiteral("\n\n"));
}

std::vector<NamedRecord> readNamedRecords(const QString& factsFile) {
  db::Database db = db::Database::open(factsFile, db::OpenMode::ReadOnly);
  std::vector<NamedRecord> records;
  for (const bool place : {false, true}) {
    // Kept separately for each pass, because people and places are numbered in their own tables
    // and the same id may occur in both.
    std::map<int, size_t> byId;
    db::Statement rows =
        db.prepare(place ? "SELECT id, name_en, name_ko, strongs, coalesce(verse_count, 0) FROM places ORDER BY id"
                         : "SELECT id, name_en, name_ko, strongs, coalesce(verse_count, 0) FROM people ORDER BY id");
    while (rows.step()) {
      NamedRecord r;
      r.place = place;
      r.nameEn = rows.text(1).trimmed();
      r.nameKo = rows.text(2).trimmed();
      for (const QString& id : rows.text(3).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts))
        r.strongs.push_back(id.toStdString());
      r.verseCount = rows.integer(4);
      // A record skipped here never enters byId, so its mentions are ignored below as well.
      if (r.nameKo.isEmpty() || r.strongs.empty()) continue;
      // Stores the position the record is about to take, so this must come before the push_back.
      // Positions stay valid while the vector grows, where pointers would not.
      byId[rows.integer(0)] = records.size();
      records.push_back(std::move(r));
    }
    db::Statement mentions = db.prepare(
        "SELECT target, book, chapter, verse FROM mentions WHERE kind = ? ORDER BY target, book, chapter, verse");
    mentions.bindAll(place ? QStringLiteral("place") : QStringLiteral("person"));
    while (mentions.step()) {
      const auto it = byId.find(mentions.integer(0));
      if (it == byId.end()) continue;
      records[it->second].verses.emplace_back(mentions.integer(1), mentions.integer(2), mentions.integer(3));
    }
    // The stored count is only ever raised: 0 with 5 mentions becomes 5, while 8 with 5 mentions
    // stays 8.
    for (const auto& [id, index] : byId)
      records[index].verseCount = std::max(records[index].verseCount, int(records[index].verses.size()));
  }
  return records;
}

DictionarySource bibleNamesDictionary(std::shared_ptr<const ModuleWriter> facts, QString hebrewStrongs,
                                      QString greekStrongs) {
  ModuleDescription d;
  d.id = "dict-bible-names";
  d.version = "1.0.0";
  d.titles = {{"ko", "성경 인명·지명 사전"}, {"en", "Dictionary of Bible Names"}, {"zh", "圣经人名地名词典"}};
  d.language = "en";
  d.license = "CC BY 4.0 (Hebrew XML edition by the Open Scriptures project); public domain (dictionary and KJV)";
  d.attribution =
      "The people and places of the facts module with what James Strong's Hebrew and Greek dictionaries (1890, "
      "public domain; Hebrew XML edition by the Open Scriptures project, CC BY 4.0, "
      "https://github.com/openscriptures/HebrewLexicon; Greek XML edition by Ulrik Sandborg-Petersen) say of their "
      "names, and the verses of the King James Version (public domain) that name them. Headwords: the Korean names "
      "written for Tarvene by its developers.";
  // Everything is captured by value, so the reader can run after this function has returned.
  auto read = [facts = std::move(facts), hebrewStrongs, greekStrongs](const QString&, ModuleDescription&) {
    // The folder and the facts file go when the reader returns; by then the records are in memory.
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw std::runtime_error("dict-bible-names: no temporary folder");
    const QString factsFile = scratch.filePath(QStringLiteral("facts.sqlite"));
    facts->write(factsFile.toStdString());
    const std::vector<NamedRecord> records = readNamedRecords(factsFile);
    std::vector<StrongsEntry> lexicon = readStrongsHebrew(hebrewStrongs);
    // Greek entries are added before any address is taken below, since growing the vector could
    // move its elements.
    for (StrongsEntry& e : readStrongsGreek(greekStrongs)) lexicon.push_back(std::move(e));
    std::map<std::string, const StrongsEntry*> byId;
    // The reference matters: the address must be that of the element in lexicon, not of a loop
    // copy. On a repeated id, emplace keeps the first entry.
    for (const StrongsEntry& e : lexicon) byId.emplace(e.id, &e);
    // One entry a headword, in the order the facts module lists its records.
    std::vector<QString> order;
    std::map<QString, std::vector<NamedRecord>> byName;
    for (const NamedRecord& r : records) {
      auto& group = byName[r.nameKo];
      // byName sorts by its key, so the order of first appearance is kept apart. People are read
      // before places, so a name shared by both takes its person's position.
      if (group.empty()) order.push_back(r.nameKo);
      group.push_back(r);
    }
    std::vector<DictionaryEntryText> entries;
    for (const QString& name : order) {
      const QString body = bibleNameEntryText(byName[name], byId);
      if (!body.isEmpty()) entries.push_back({name, body});
    }
    return entries;
  };
  return {d, hebrewStrongs, read};
}

}  // namespace tarvene::library
