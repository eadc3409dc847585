#include "module_library/cross_reference_writer.h"

#include <QRegularExpression>
#include <QString>
#include <map>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "module_library/book_table.h"
#include "module_library/sword_source.h"

namespace tarvene::library {

namespace {

constexpr const char* kSwordModule = "engWEB2015eb";

// English names, abbreviations and aliases of the 66 books, lower case.
const std::map<QString, const BookEntry*>& englishBookNames() {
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
      if (m.capturedLength(5) > 0) {
        t.chapterEnd = m.captured(4).toInt();
        t.verseEnd = lastVerseGuard(m.captured(5).toInt());
      } else {
        t.chapterEnd = chapter;
        t.verseEnd = lastVerseGuard(m.captured(4).toInt());
      }
      const bool forward = t.chapterEnd > chapter || (t.chapterEnd == chapter && t.verseEnd > verse);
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
    if (!parts.isEmpty()) texts.push_back(parts.join(QStringLiteral("; ")).toStdString());
  }
  return texts;
}

CrossReferenceWriter::CrossReferenceWriter(std::shared_ptr<const SwordSource> sword) : sword_(std::move(sword)) {}

ModuleDescription CrossReferenceWriter::write(const std::string& path) const {
  if (!sword_->hasModule(kSwordModule))
    throw std::runtime_error(std::string("SWORD module ") + kSwordModule + " is not installed");
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = numericVersion(sword_->configEntry(kSwordModule, "Version")) + ".1";
  d.titles = {{"ko", "WEB 관주"}, {"en", "World English Bible cross references"}, {"zh", "WEB 串珠"}};
  d.language = "mul";
  d.attribution =
      "Cross references from the notes of the World English Bible. Public domain; \"World English Bible\" is a "
      "trademark of eBible.org.";
  d.requiredModules = {"core"};
  d.versification = "kjv";

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  int sources = 0, written = 0;
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE cross_references (book INTEGER NOT NULL, chapter INTEGER NOT NULL, verse INTEGER NOT NULL, "
        "to_book INTEGER NOT NULL, to_chapter INTEGER NOT NULL, to_verse INTEGER NOT NULL, to_chapter_end INTEGER, "
        "to_verse_end INTEGER, sort_order INTEGER NOT NULL)");
    db::Statement insert = db.prepare(
        "INSERT INTO cross_references (book, chapter, verse, to_book, to_chapter, to_verse, to_chapter_end, "
        "to_verse_end, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const RawVerse& raw : sword_->readVerses(kSwordModule)) {
      int order = 0;
      for (const std::string& text : crossReferenceNoteTexts(raw.markup)) {
        const auto targets = crossReferenceTargets(text);
        if (!targets.empty()) ++sources;
        for (const CrossReferenceTarget& t : targets) {
          insert.bindAll(raw.book, raw.chapter, raw.verse, t.book, t.chapter, t.verse,
                         t.chapterEnd ? std::optional<int>(t.chapterEnd) : std::nullopt,
                         t.verseEnd ? std::optional<int>(t.verseEnd) : std::nullopt, ++order);
          insert.run();
          insert.reset();
          ++written;
        }
      }
    }
    db.exec("CREATE INDEX cross_references_verse ON cross_references (book, chapter, verse, sort_order)");
    writeModuleInfo(db, d,
                    {{"source", std::string(kSwordModule) + " " + sword_->configEntry(kSwordModule, "Version")}});
  });
  db.close();
  // A source without notes (or a changed note form) would give an empty module silently.
  if (sources < 100 || written < 100)
    throw std::runtime_error("crossref-web: only " + std::to_string(written) + " cross references were read");
  return d;
}

}  // namespace tarvene::library
