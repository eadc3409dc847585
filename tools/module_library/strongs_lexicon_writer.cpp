#include "module_library/strongs_lexicon_writer.h"

#include <QFile>
#include <QXmlStreamReader>
#include <set>
#include <stdexcept>

#include "core/db/sqlite.h"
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
  const auto attrs = r.attributes();
  if (r.name() == QLatin1String("strongsref")) {
    const QString lang = attrs.value(QLatin1String("language")).toString();
    const std::string id = normalizeStrong((lang == QLatin1String("HEBREW") ? "H" : "G") +
                                           attrs.value(QLatin1String("strongs")).toString().toStdString());
    out += QString::fromStdString(id);
    r.skipCurrentElement();
    return true;
  }
  if (r.name() == QLatin1String("w") && attrs.hasAttribute(QLatin1String("src"))) {
    out += QString::fromStdString(normalizeStrong(attrs.value(QLatin1String("src")).toString().toStdString()));
    r.skipCurrentElement();
    return true;
  }
  if (r.name() == QLatin1String("greek")) {
    out += attrs.value(QLatin1String("unicode"));
    r.skipCurrentElement();
    return true;
  }
  if (r.name() == QLatin1String("pronunciation")) {
    r.skipCurrentElement();
    return true;
  }
  return false;
}

QString childText(QXmlStreamReader& r) {
  QString text;
  appendElementText(r, text, strongRefHook);
  return text.simplified();
}

QString definition(const QString& meaning, QString usage) {
  usage = usage.simplified();
  if (usage.startsWith(QLatin1String(":--"))) usage = usage.mid(3).trimmed();
  QString def = meaning.simplified();
  if (!usage.isEmpty()) def += (def.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("KJV: ") + usage;
  return def;
}

}  // namespace

std::vector<StrongsEntry> readStrongsHebrew(const QString& path) {
  QXmlStreamReader r(readLexiconSource(path));
  std::vector<StrongsEntry> entries;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement() || r.name() != QLatin1String("entry")) continue;
    StrongsEntry e;
    e.id = normalizeStrong(r.attributes().value(QLatin1String("id")).toString().toStdString());
    QString meaning, usage;
    while (r.readNextStartElement()) {
      const auto name = r.name();
      if (name == QLatin1String("w") && e.lemma.isEmpty()) {
        e.translit = r.attributes().value(QLatin1String("xlit")).toString();
        e.pron = r.attributes().value(QLatin1String("pron")).toString();
        e.lemma = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
      } else if (name == QLatin1String("source") || name == QLatin1String("meaning")) {
        meaning += QLatin1Char(' ') + childText(r);
      } else if (name == QLatin1String("usage")) {
        usage = childText(r);
      } else {
        r.skipCurrentElement();
      }
    }
    if (e.id.empty()) continue;
    e.number = std::stoi(e.id.substr(1));
    e.defEn = definition(meaning, usage);
    entries.push_back(std::move(e));
  }
  throwIfXmlError(r, path);
  return entries;
}

std::vector<StrongsEntry> readStrongsGreek(const QString& path) {
  QXmlStreamReader r(readLexiconSource(path));
  std::vector<StrongsEntry> entries;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement() || r.name() != QLatin1String("entry")) continue;
    StrongsEntry e;
    e.id = normalizeStrong("G" + r.attributes().value(QLatin1String("strongs")).toString().toStdString());
    QString meaning, usage;
    while (r.readNextStartElement()) {
      const auto name = r.name();
      const auto attrs = r.attributes();
      // The first form is the headword; more follow for words like ὅς, ἥ, ὅ.
      if (name == QLatin1String("greek") && e.lemma.isEmpty()) {
        e.lemma = attrs.value(QLatin1String("unicode")).toString().normalized(QString::NormalizationForm_C);
        e.translit = attrs.value(QLatin1String("translit")).toString();
        r.skipCurrentElement();
      } else if (name == QLatin1String("pronunciation")) {
        e.pron = attrs.value(QLatin1String("strongs")).toString();
        r.skipCurrentElement();
      } else if (name == QLatin1String("strongs_derivation") || name == QLatin1String("strongs_def")) {
        meaning += QLatin1Char(' ') + childText(r);
      } else if (name == QLatin1String("kjv_def")) {
        usage = childText(r);
      } else {
        r.skipCurrentElement();
      }
    }
    if (e.id.empty()) continue;
    e.number = std::stoi(e.id.substr(1));
    e.defEn = definition(meaning, usage);
    entries.push_back(std::move(e));
  }
  throwIfXmlError(r, path);
  return entries;
}

StrongsLexiconWriter::StrongsLexiconWriter(QString hebrewPath, QString greekPath)
    : hebrewPath_(std::move(hebrewPath)), greekPath_(std::move(greekPath)) {}

ModuleDescription StrongsLexiconWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1.0.1";
  d.titles = {{"ko", "스트롱 히브리어·헬라어 사전"},
              {"en", "Strong's Hebrew and Greek Dictionaries"},
              {"zh", "斯特朗希伯来文及希腊文词典"}};
  d.language = "en";
  d.attribution =
      "James Strong, A Concise Dictionary of the Words in the Hebrew Bible and A Concise Dictionary of the "
      "Words in the Greek Testament (1890), public domain. Hebrew XML edition by the Open Scriptures "
      "project (https://github.com/openscriptures/HebrewLexicon); Greek XML edition by Ulrik "
      "Sandborg-Petersen (https://github.com/morphgnt/strongs-dictionary-xml).";

  std::vector<StrongsEntry> entries = readStrongsHebrew(hebrewPath_);
  const size_t hebrew = entries.size();
  for (StrongsEntry& e : readStrongsGreek(greekPath_)) entries.push_back(std::move(e));
  if (hebrew < 8000 || entries.size() - hebrew < 5000) {
    throw std::runtime_error("lexicon-strongs: the dictionaries have only " + std::to_string(hebrew) + " Hebrew and " +
                             std::to_string(entries.size() - hebrew) + " Greek entries");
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
        "VALUES (?, ?, ?, ?, ?, ?, NULL, NULL, ?)");
    std::set<std::string> seen;
    for (const StrongsEntry& e : entries) {
      // A number the source lists twice keeps its first entry.
      if (!seen.insert(e.id).second) continue;
      const auto orNull = [](const QString& s) { return s.isEmpty() ? std::optional<QString>() : std::optional(s); };
      insert
          .bindAll(std::string_view(e.id), e.id[0] == 'H' ? "hbo" : "grc", e.number, orNull(e.lemma),
                   orNull(e.translit), orNull(e.pron), orNull(e.defEn))
          .run();
      insert.reset();
    }
    db.exec("CREATE INDEX strongs_lang_number ON strongs (lang, number)");
    writeModuleInfo(db, d, {{"source", "bibledit-data HebrewStrong.xml, strongsgreek.xml"}});
  });
  db.close();
  return d;
}

}  // namespace tarvene::library
