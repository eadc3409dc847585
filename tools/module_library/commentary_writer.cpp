#include "module_library/commentary_writer.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "module_library/source_text.h"

namespace tarvene::library {

namespace {

enum class BlockKind { lead, book, chapter, section };

struct Block {
  BlockKind kind = BlockKind::lead;
  QString subject;
  QStringList rows;  // outline rows: "Christ's discourse with Nicodemus. (1-21)"
  QString prose;
  int verse = 0;
  int verseEnd = 0;
  bool empty() const { return rows.isEmpty() && prose.trimmed().isEmpty(); }
};

// "ver. #(11-13)" in the source is a verse reference with a stray mark; a
// note without headings opens with "--".
QString tidyBody(const QString& text) {
  QString body = text;
  body.replace(QStringLiteral("#("), QStringLiteral("("));
  body = tidyLines(body);
  while (body.startsWith(QLatin1Char('-'))) body.remove(0, 1);
  return body.trimmed();
}

QString tidySubject(QString text) {
  text = text.simplified();
  while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(','))) text.chop(1);
  return text;
}

std::vector<Block> blocksOf(const std::string& markup, std::map<int, QString>& outline) {
  static const QRegularExpression heading(QStringLiteral("^Verses? (\\d+)(?:-(\\d+))?$"));
  static const QRegularExpression rowRange(QStringLiteral("^\\((\\d+)(?:-\\d+)?\\)$"));
  std::vector<Block> blocks(1);
  auto start = [&](BlockKind kind) {
    if (blocks.back().empty() && blocks.back().kind != BlockKind::section) blocks.pop_back();
    blocks.push_back({});
    blocks.back().kind = kind;
  };
  QXmlStreamReader r(QStringLiteral("<r>") + QString::fromStdString(markup) + QStringLiteral("</r>"));
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const auto name = r.name();
      const QString type = r.attributes().value(QLatin1String("type")).toString();
      if (name == QLatin1String("title")) {
        const QString title = r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        if (type == QLatin1String("x-ms") || type == QLatin1String("main")) {
          start(BlockKind::book);
          blocks.back().subject = title;
        } else if (type == QLatin1String("x-s2")) {
          start(BlockKind::chapter);
        } else if (blocks.back().kind != BlockKind::section) {
          blocks.back().subject = title;  // "Chapter Outline"
        }
      } else if (name == QLatin1String("hi") && type == QLatin1String("bold")) {
        const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        const auto m = heading.match(text);
        if (m.hasMatch()) {
          start(BlockKind::section);
          blocks.back().verse = m.captured(1).toInt();
          blocks.back().verseEnd = m.captured(2).isEmpty() ? blocks.back().verse : m.captured(2).toInt();
        } else {
          blocks.back().prose += text;
        }
      } else if (name == QLatin1String("row")) {
        QStringList cells;
        while (r.readNextStartElement()) {
          if (r.name() == QLatin1String("cell")) {
            cells << r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
          } else {
            r.skipCurrentElement();
          }
        }
        cells.removeAll(QString());
        if (cells.isEmpty()) continue;
        if (cells.size() > 1) {
          const auto m = rowRange.match(cells.back());
          if (m.hasMatch())
            outline.emplace(m.captured(1).toInt(), tidySubject(cells.mid(0, cells.size() - 1).join(' ')));
        }
        blocks.back().rows << cells.join(QLatin1Char(' '));
      } else if (name == QLatin1String("div") &&
                 (type == QLatin1String("x-p") || type == QLatin1String("introduction"))) {
        blocks.back().prose += QLatin1Char('\n');
      }
    } else if (r.isCharacters()) {
      blocks.back().prose += r.text();
    }
  }
  if (r.hasError()) throw std::runtime_error("unreadable commentary markup: " + r.errorString().toStdString());
  return blocks;
}

}  // namespace

std::vector<CommentaryNote> commentaryNotesOfChapter(const std::vector<RawCommentaryEntry>& entries,
                                                     const std::set<int>& emptyVerses) {
  std::vector<CommentaryNote> intro;
  std::vector<CommentaryNote> notes;
  std::map<int, QString> outline;
  struct Pending {
    Block block;
    const RawCommentaryEntry* entry;
  };
  std::vector<Pending> sections;
  for (const RawCommentaryEntry& e : entries) {
    std::vector<Block> blocks = blocksOf(e.markup, outline);
    std::erase_if(blocks, [](const Block& b) { return b.kind != BlockKind::section && b.empty(); });
    const bool headed =
        std::any_of(blocks.begin(), blocks.end(), [](const Block& b) { return b.kind == BlockKind::section; });
    // Without headings the last block with prose is the note on the linked verses.
    int rangeBlock = -1;
    if (!headed && e.verse > 0) {
      for (int i = static_cast<int>(blocks.size()) - 1; i >= 0 && rangeBlock < 0; --i) {
        if (!blocks[i].prose.trimmed().isEmpty()) rangeBlock = i;
      }
    }
    for (int i = 0; i < static_cast<int>(blocks.size()); ++i) {
      Block& b = blocks[i];
      if (b.kind == BlockKind::section) {
        sections.push_back({b, &e});
      } else if (i == rangeBlock) {
        CommentaryNote note{
            e.book,           e.chapter, e.verse, std::nullopt, tidySubject(b.rows.join(QStringLiteral("; "))),
            tidyBody(b.prose)};
        if (e.endVerse > e.verse) note.verseEnd = e.endVerse;
        notes.push_back(note);
      } else {
        QString body = b.rows.join(QLatin1Char('\n'));
        if (!b.prose.trimmed().isEmpty()) body += QLatin1Char('\n') + b.prose;
        body = tidyBody(body);
        if (!body.isEmpty()) intro.push_back({e.book, e.chapter, 0, std::nullopt, tidySubject(b.subject), body});
      }
    }
  }
  for (const Pending& p : sections) {
    const QString body = tidyBody(p.block.prose);
    if (body.isEmpty()) continue;
    CommentaryNote note{p.entry->book, p.entry->chapter, p.block.verse, std::nullopt, {}, body};
    if (auto it = outline.find(p.block.verse); it != outline.end()) note.subject = it->second;
    if (p.block.verseEnd > p.block.verse) note.verseEnd = p.block.verseEnd;
    notes.push_back(note);
  }
  std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.verse < b.verse; });
  // A note runs on over the verses the source leaves empty after it.
  for (size_t i = 0; i < notes.size(); ++i) {
    const int next = i + 1 < notes.size() ? notes[i + 1].verse : std::numeric_limits<int>::max();
    int end = notes[i].verseEnd.value_or(notes[i].verse);
    while (end + 1 < next && emptyVerses.count(end + 1)) ++end;
    if (end > notes[i].verse) notes[i].verseEnd = end;
  }
  intro.insert(intro.end(), notes.begin(), notes.end());
  return intro;
}

CommentaryWriter::CommentaryWriter(std::shared_ptr<const SwordSource> sword, std::string swordModule)
    : sword_(std::move(sword)), swordModule_(std::move(swordModule)) {}

ModuleDescription CommentaryWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = numericVersion(sword_->configEntry(swordModule_, "Version"));
  d.titles = {
      {"ko", "매튜 헨리 간추린 주석"}, {"en", "Matthew Henry's Concise Commentary"}, {"zh", "马太·亨利简明圣经注释"}};
  d.language = "en";
  d.attribution = "Matthew Henry, Concise Commentary on the Whole Bible, public domain. SWORD module \"" +
                  swordModule_ + "\" " + sword_->configEntry(swordModule_, "Version") + " from the CCEL text (" +
                  sword_->configEntry(swordModule_, "TextSource") + ").";

  const RawCommentary raw = sword_->readCommentary(swordModule_);
  std::map<std::pair<int, int>, std::vector<RawCommentaryEntry>> chapters;
  for (const RawCommentaryEntry& e : raw.entries) chapters[{e.book, e.chapter}].push_back(e);
  std::map<std::pair<int, int>, std::set<int>> empty;
  for (const EmptyVerse& v : raw.empty) empty[{v.book, v.chapter}].insert(v.verse);

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  size_t count = 0;
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE entries (id INTEGER PRIMARY KEY, book INTEGER NOT NULL, chapter INTEGER NOT NULL, "
        "verse INTEGER, verse_end INTEGER, subject TEXT, body TEXT NOT NULL)");
    db::Statement insert =
        db.prepare("INSERT INTO entries (book, chapter, verse, verse_end, subject, body) VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& [place, entries] : chapters) {
      for (const CommentaryNote& n : commentaryNotesOfChapter(entries, empty[place])) {
        insert.bind(1, n.book).bind(2, n.chapter).bind(3, n.verse).bind(4, n.verseEnd);
        if (n.subject.isEmpty()) {
          insert.bind(5, nullptr);
        } else {
          insert.bind(5, n.subject);
        }
        insert.bind(6, n.body).run();
        insert.reset();
        ++count;
      }
    }
    // The chapter query: WHERE book = ? AND chapter = ? ORDER BY verse, id.
    db.exec("CREATE INDEX entries_chapter ON entries (book, chapter, verse, id)");
    writeModuleInfo(db, d, {{"source", swordModule_ + " " + sword_->configEntry(swordModule_, "Version")}});
  });
  db.close();
  if (count < 5000) throw std::runtime_error(d.id + ": only " + std::to_string(count) + " notes in " + swordModule_);
  return d;
}

}  // namespace tarvene::library
