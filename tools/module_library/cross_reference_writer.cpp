/*
 * Turns translators' notes and lists of related passages into one table of verse-to-verse links.
 * write() takes the reference texts out of each verse's markup with crossReferenceNoteTexts and
 * parses them with crossReferenceTargets. It then reads the related files as sets, expands them
 * with passageLinks and adds the links whose verses exist and whose target is not listed yet.
 * Everything gathers in one map keyed by source verse, and its lists fix the stored order, so the
 * notes have to be read before the related files.
 */
#include "module_library/cross_reference_writer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "core/db/sqlite.h"
#include "module_library/book_table.h"
#include "module_library/sword_source.h"

namespace tarvene::library {

namespace {

constexpr const char* kSwordModule = "engWEB2015eb";

// English names, abbreviations and aliases of the 66 books, lower case.
const std::map<QString, const BookEntry*>& englishBookNames() {
  // emplace keeps the entry already there, so a name shared by two books belongs to the one listed
  // first. The values point into bookTable(), whose entries must therefore live as long as this
  // map.
  static const std::map<QString, const BookEntry*> names = [] {
    std::map<QString, const BookEntry*> map;
    for (const BookEntry& b : bookTable()) {
      for (const BookName& n : b.names) {
        if (n.lang != "en") continue;
        map.emplace(QString::fromUtf8(n.name.data(), qsizetype(n.name.size())).toLower(), &b);
        map.emplace(QString::fromUtf8(n.abbr.data(), qsizetype(n.abbr.size())).toLower(), &b);
        for (std::string_view alias : splitAliases(n.aliases))
          map.emplace(QString::fromUtf8(alias.data(), qsizetype(alias.size())).toLower(), &b);
      }
    }
    return map;
  }();
  return names;
}

// Turns anything outside 1 to 199 into 0, which the callers read as no verse. A failed toInt() is
// 0 too, so missing captures take the same path.
int lastVerseGuard(int verse) { return verse > 0 && verse < 200 ? verse : 0; }

}  // namespace

std::vector<CrossReferenceTarget> crossReferenceTargets(const std::string& text) {
  // "[See ]<book> C:V[-V|-C:V][,V[-V]]…[ LXX]"; the book may be left out after the first.
  static const QRegularExpression part(
      QRegularExpression::anchoredPattern(
          QStringLiteral(R"((?:(?:see|compare|cf\.)\s+)?(?:((?:[123]\s+)?[A-Za-z][A-Za-z ]*?)\s+)?(\d+):(\d+))"
                         R"((?:\s*[-–]\s*(\d+)(?::(\d+))?)?((?:\s*,\s*\d+(?:\s*[-–]\s*\d+)?)*)(?:\s+[A-Za-z]+)?\.?)")),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression more(QStringLiteral(R"(,\s*(\d+)(?:\s*[-–]\s*(\d+))?)"));
  std::vector<CrossReferenceTarget> targets;
  // Kept across pieces, so "Exodus 23:13; 34:4" gives two targets in Exodus. A piece that does not
  // match the pattern leaves it as it was, while an unknown book name clears it.
  const BookEntry* book = nullptr;
  for (const QString& piece : QString::fromStdString(text).split(QLatin1Char(';'))) {
    const auto m = part.match(piece.trimmed());
    if (!m.hasMatch()) continue;
    if (m.capturedLength(1) > 0) {
      const QString name = m.captured(1).simplified().toLower();
      const auto it = englishBookNames().find(name);
      book = it == englishBookNames().end() ? nullptr : it->second;
    }
    if (!book) continue;  // a book outside the 66, or none named yet
    const int chapter = m.captured(2).toInt();
    const int verse = lastVerseGuard(m.captured(3).toInt());
    if (chapter < 1 || chapter > book->chapters || verse == 0) continue;
    CrossReferenceTarget t{book->id, chapter, verse, 0, 0};
    if (m.capturedLength(4) > 0) {
      // Group 5 is filled only for a range across chapters: "1:5-2:3" has 2 in group 4 and 3 in
      // group 5, while "1:5-7" has the end verse 7 in group 4.
      if (m.capturedLength(5) > 0) {
        t.chapterEnd = m.captured(4).toInt();
        t.verseEnd = lastVerseGuard(m.captured(5).toInt());
      } else {
        t.chapterEnd = chapter;
        t.verseEnd = lastVerseGuard(m.captured(4).toInt());
      }
      const bool forward = t.chapterEnd > chapter || (t.chapterEnd == chapter && t.verseEnd > verse);
      // A range that does not run forward loses its end but keeps its start: "5:9-3" becomes the
      // single verse 5:9.
      if (!forward || t.chapterEnd > book->chapters || t.verseEnd == 0) t.chapterEnd = t.verseEnd = 0;
    }
    targets.push_back(t);
    // "18:15,18-19": further verses of the same chapter.
    auto others = more.globalMatch(m.captured(6));
    while (others.hasNext()) {
      const auto o = others.next();
      CrossReferenceTarget extra{book->id, chapter, lastVerseGuard(o.captured(1).toInt()), 0, 0};
      if (extra.verse == 0) continue;
      if (o.capturedLength(2) > 0) {
        const int end = lastVerseGuard(o.captured(2).toInt());
        if (end > extra.verse) extra.chapterEnd = chapter, extra.verseEnd = end;
      }
      targets.push_back(extra);
    }
  }
  return targets;
}

std::vector<std::string> crossReferenceNoteTexts(const std::string& markup) {
  // The lazy body stops at the first closing tag, so two notes in one verse stay apart, and the
  // option lets a note run over several lines.
  static const QRegularExpression note(QStringLiteral(R"(<note\b[^>]*\btype="crossReference"[^>]*>(.*?)</note>)"),
                                       QRegularExpression::DotMatchesEverythingOption);
  // The note's own anchor ("1:23 ", subType x-origin) is not a target.
  static const QRegularExpression reference(QStringLiteral(R"(<reference\b([^>]*)>([^<]*)</reference>)"));
  std::vector<std::string> texts;
  auto notes = note.globalMatch(QString::fromStdString(markup));
  while (notes.hasNext()) {
    const QString body = notes.next().captured(1);
    QStringList parts;
    auto refs = reference.globalMatch(body);
    while (refs.hasNext()) {
      const auto r = refs.next();
      if (r.captured(1).contains(QLatin1String("x-origin"))) continue;
      parts << r.captured(2).trimmed();
    }
    // Joined with the separator crossReferenceTargets splits at, so a reference without a book
    // name takes the book of the one before it in the same note. A note with only its own anchor
    // gives no text.
    if (!parts.isEmpty()) texts.push_back(parts.join(QStringLiteral("; ")).toStdString());
  }
  return texts;
}

std::vector<PassageSet> readPassageSets(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  QXmlStreamReader r(&file);
  std::vector<PassageSet> sets;
  // A member as read: its book may be unknown (0) until its neighbours are known.
  std::vector<CrossReferenceTarget> members;
  // Runs at each closing set tag and empties members for the next set. Neighbours are looked up in
  // members, not in set, so a member with a bad chapter still helps to place the one beside it.
  auto finishSet = [&] {
    PassageSet set;
    for (size_t i = 0; i < members.size(); ++i) {
      CrossReferenceTarget m = members[i];
      if (m.book == 0) {
        const int before = i > 0 ? members[i - 1].book : 0;
        const int after = i + 1 < members.size() ? members[i + 1].book : 0;
        // Books 40, 0, 42 give 41. Two unnamed members in a row are both dropped, since each has
        // an unknown neighbour. The test for 0 keeps an unnamed first member before book 2 from
        // becoming book 1.
        if (before == 0 || after != before + 2) continue;
        m.book = before + 1;
        members[i].book = m.book;
      }
      // Needs the table in id order without gaps, with book 1 at index 0.
      const BookEntry& book = bookTable()[size_t(m.book - 1)];
      if (m.chapter < 1 || m.chapter > book.chapters) continue;
      set.push_back(m);
    }
    members.clear();
    if (set.size() > 1) sets.push_back(std::move(set));
  };
  static const QRegularExpression verses(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
  while (!r.atEnd()) {
    r.readNext();
    if (r.isEndElement() && r.name() == QLatin1String("set")) finishSet();
    if (!r.isStartElement() || r.name() != QLatin1String("reference")) continue;
    const auto attributes = r.attributes();
    const QString name = attributes.value(QLatin1String("book")).toString().simplified().toLower();
    CrossReferenceTarget m;
    if (!name.isEmpty()) {
      const auto it = englishBookNames().find(name);
      // A name missing from the table stops the whole read here, while crossReferenceTargets only
      // skips it.
      if (it == englishBookNames().end())
        throw std::runtime_error(path.toStdString() + ": unknown book \"" + name.toStdString() + "\"");
      m.book = it->second->id;
    }
    m.chapter = attributes.value(QLatin1String("chapter")).toInt();
    const auto v = verses.match(attributes.value(QLatin1String("verse")).toString().trimmed());
    if (!v.hasMatch()) continue;
    m.verse = lastVerseGuard(v.captured(1).toInt());
    if (m.verse == 0) continue;
    // Without a second number end is 0 and the member stays a single verse. A range read here ends
    // in its own chapter, which passageLinks relies on when it counts through the verses.
    if (const int end = lastVerseGuard(v.captured(2).toInt()); end > m.verse) m.chapterEnd = m.chapter, m.verseEnd = end;
    members.push_back(m);
  }
  // The loop also ends on a parse error, so without this test a broken file would pass for a
  // complete one with fewer sets.
  if (r.hasError()) throw std::runtime_error(path.toStdString() + ": " + r.errorString().toStdString());
  return sets;
}

std::vector<PassageLink> passageLinks(const PassageSet& set, bool quotationsOnly) {
  std::vector<PassageLink> links;
  for (const CrossReferenceTarget& from : set) {
    for (const CrossReferenceTarget& to : set) {
      if (&from == &to || (from.book == to.book && from.chapter == to.chapter && from.verse == to.verse)) continue;
      if (quotationsOnly && (from.book >= 40) == (to.book >= 40)) continue;
      const int last = from.verseEnd ? from.verseEnd : from.verse;
      // Only the source range is spread out; the target keeps its own. A set of 40 3:1-2 and 41
      // 1:4 gives three links: 3:1 and 3:2 each to 41 1:4, and 41 1:4 to 40 3:1-2.
      for (int v = from.verse; v <= last; ++v) links.push_back({from.book, from.chapter, v, to});
    }
  }
  return links;
}

CrossReferenceWriter::CrossReferenceWriter(std::shared_ptr<const SwordSource> sword, QString relatedDir)
    : sword_(std::move(sword)), relatedDir_(std::move(relatedDir)) {}

namespace {

// The related files: the New Testament's and the Old's parallel passages, and
// the quotations of the Old in the New.
struct RelatedFile {
  const char* name;
  bool quotationsOnly;
};
// The order counts: links are appended file by file, and the first file to give a target decides
// its range.
constexpr RelatedFile kRelatedFiles[] = {
    {"parallel-passages-nt.xml", false}, {"parallel-passages-ot.xml", false}, {"ot-quotations-in-nt.xml", true}};

}  // namespace

ModuleDescription CrossReferenceWriter::write(const std::string& path) const {
  if (!sword_->hasModule(kSwordModule))
    throw std::runtime_error(std::string("SWORD module ") + kSwordModule + " is not installed");
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  // The first part follows the SWORD module's version. The suffix is fixed here, so a change in
  // what this writer stores shows in the version only when the suffix is raised.
  d.version = numericVersion(sword_->configEntry(kSwordModule, "Version")) + ".2";
  d.language = "mul";
  d.requiredModules = {"core"};
  d.versification = "kjv";

  using Verse = std::tuple<int, int, int>;
  std::map<Verse, std::vector<CrossReferenceTarget>> targets;
  // The verses the SWORD module has. Links from the related files are tested against it; targets
  // from the notes are stored as parsed.
  std::set<Verse> verses;
  int noteSources = 0;
  for (const RawVerse& raw : sword_->readVerses(kSwordModule)) {
    verses.insert({raw.book, raw.chapter, raw.verse});
    for (const std::string& text : crossReferenceNoteTexts(raw.markup)) {
      const auto found = crossReferenceTargets(text);
      if (!found.empty()) ++noteSources;
      auto& list = targets[{raw.book, raw.chapter, raw.verse}];
      list.insert(list.end(), found.begin(), found.end());
    }
  }
  // Counted before the related passages join the same lists, so that the check at the end measures
  // the notes alone.
  const int noteTargets = [&] {
    int n = 0;
    for (const auto& [verse, list] : targets) n += int(list.size());
    return n;
  }();
  // After a verse's own notes, the passages the related files set beside it, each once.
  int related = 0;
  std::vector<std::string> relatedRead;
  if (!relatedDir_.isEmpty()) {
    const QDir dir(relatedDir_);
    for (const RelatedFile& file : kRelatedFiles) {
      const QString filePath = dir.filePath(QString::fromLatin1(file.name));
      if (!QFile::exists(filePath)) continue;
      relatedRead.push_back(file.name);
      for (const PassageSet& set : readPassageSets(filePath)) {
        for (PassageLink& link : passageLinks(set, file.quotationsOnly)) {
          const Verse from{link.book, link.chapter, link.verse};
          CrossReferenceTarget& t = link.target;
          if (!verses.count(from) || !verses.count({t.book, t.chapter, t.verse})) continue;
          while (t.verseEnd > t.verse && !verses.count({t.book, t.chapter, t.verseEnd})) --t.verseEnd;
          // The loop above pulls the end back to a verse that exists: 30-40 in a chapter of 36
          // verses becomes 30-36. When nothing is left beyond the start, both end fields return to
          // 0, the mark of a single verse.
          if (t.verseEnd <= t.verse) t.chapterEnd = t.verseEnd = 0;
          auto& list = targets[from];
          // Compares the starts only, so a note's 3:1 keeps out a related file's 3:1-3 and stays a
          // single verse.
          const bool known = std::any_of(list.begin(), list.end(), [&](const CrossReferenceTarget& o) {
            return o.book == t.book && o.chapter == t.chapter && o.verse == t.verse;
          });
          if (known) continue;
          list.push_back(t);
          ++related;
        }
      }
    }
  }
  if (relatedRead.empty()) {
    d.titles = {{"ko", "WEB 관주"}, {"en", "World English Bible cross references"}, {"zh", "WEB 串珠"}};
    d.attribution =
        "Cross references from the notes of the World English Bible. Public domain; \"World English Bible\" is a "
        "trademark of eBible.org.";
  } else {
    d.titles = {{"ko", "관주 (WEB 난외주, 병행 구절, 신약의 구약 인용)"},
                {"en", "Cross references (World English Bible notes, parallel passages, Old Testament quotations)"},
                {"zh", "串珠（WEB 旁注、平行经文、新约引用的旧约经文）"}};
    d.attribution =
        "Cross references from the notes of the World English Bible. Public domain; \"World English Bible\" is a "
        "trademark of eBible.org. Parallel passages of the Old and New Testaments and Old Testament quotations in "
        "the New from Bibledit's data (Debian package bibledit-data, related/), (c) 2003-2017 Teus Benschop, licensed "
        "under the GNU GPL version 3 or later.";
    d.license = "GPL-3.0-or-later (parallel passages and quotations, Bibledit); public domain (World English Bible notes)";
  }

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  int written = 0;
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE cross_references (book INTEGER NOT NULL, chapter INTEGER NOT NULL, verse INTEGER NOT NULL, "
        "to_book INTEGER NOT NULL, to_chapter INTEGER NOT NULL, to_verse INTEGER NOT NULL, to_chapter_end INTEGER, "
        "to_verse_end INTEGER, sort_order INTEGER NOT NULL)");
    db::Statement insert = db.prepare(
        "INSERT INTO cross_references (book, chapter, verse, to_book, to_chapter, to_verse, to_chapter_end, "
        "to_verse_end, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& [verse, list] : targets) {
      int order = 0;
      for (const CrossReferenceTarget& t : list) {
        // An end of 0 is stored as NULL, and order starts again at 1 for each source verse.
        insert.bindAll(std::get<0>(verse), std::get<1>(verse), std::get<2>(verse), t.book, t.chapter, t.verse,
                       t.chapterEnd ? std::optional<int>(t.chapterEnd) : std::nullopt,
                       t.verseEnd ? std::optional<int>(t.verseEnd) : std::nullopt, ++order);
        insert.run();
        insert.reset();
        ++written;
      }
    }
    db.exec("CREATE INDEX cross_references_verse ON cross_references (book, chapter, verse, sort_order)");
    std::string source = std::string(kSwordModule) + " " + sword_->configEntry(kSwordModule, "Version");
    for (const std::string& file : relatedRead) source += "; bibledit-data related/" + file;
    writeModuleInfo(db, d, {{"source", source}});
  });
  // The counts are tested after this, so an exception from the checks below leaves a finished but
  // thin database at path, which the caller must not take for a good module.
  db.close();
  // A source without notes (or a changed note or file form) would give a thin module silently.
  if (noteSources < 100 || noteTargets < 100)
    throw std::runtime_error("crossref-web: only " + std::to_string(noteTargets) + " cross references were read");
  // Applies once at least one related file was found, and counts only links that were added, not
  // those the lists already had.
  if (!relatedRead.empty() && related < 1000)
    throw std::runtime_error("crossref-web: only " + std::to_string(related) + " parallel passages were read");
  return d;
}

}  // namespace tarvene::library
