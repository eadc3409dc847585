/*
 * Turns the marked-up entries of a SWORD commentary into plain-text notes and writes them to an
 * SQLite module with compressed bodies. readCommentaryNotes groups the entries by book and chapter
 * and passes each group to the source's notesOfChapter function. For Matthew Henry that function
 * cuts each entry into blocks and sorts them into introductions, outline and verse notes; for the
 * Treasury it runs once over the joined markup and files text under the current part and verse.
 * CommentaryWriter::write holds all notes in memory before the first insert, because the
 * compression dictionary is trained on them.
 */
#include "module_library/commentary_writer.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

#include "core/db/compact_columns.h"
#include "core/db/sqlite.h"
#include "module_library/source_text.h"

namespace tarvene::library {

namespace {

// What opened the block: nothing yet (lead), a book title, a chapter title or a "Verses 3-5"
// heading (section). A section alone carries verse numbers.
enum class BlockKind { lead, book, chapter, section };

// One stretch of an entry between two headings. Rows and prose are kept apart for building notes,
// and together in text, where an outline can be recognised whichever way it is set.
struct Block {
  BlockKind kind = BlockKind::lead;
  QString subject;
  QStringList rows;  // outline rows: "Christ's discourse with Nicodemus. (1-21)"
  QString prose;
  QString text;  // rows and prose in the source's order
  // Both stay 0 outside sections. "Verse 7" gives 7 and 7, "Verses 3-5" gives 3 and 5.
  int verse = 0;
  int verseEnd = 0;
  // The subject does not count: a block with a title and nothing under it is still empty.
  bool empty() const { return rows.isEmpty() && prose.trimmed().isEmpty(); }
};

// "ver. #(11-13)" in the source is a verse reference with a stray mark; a
// note without headings opens with "--".
QString tidyBody(const QString& text) {
  QString body = text;
  body.replace(QStringLiteral("#("), QStringLiteral("("));
  body = tidyLines(body);
  while (body.startsWith(QLatin1Char('-'))) body.remove(0, 1);
  // Trims again because taking the dashes off "-- Though" leaves a space in front. Blank text
  // comes out empty, which flush and the section loop take as "no note".
  return body.trimmed();
}

// Takes off every full stop and comma at the end, so that "Noah finds grace." as an outline item
// becomes the subject "Noah finds grace".
QString tidySubject(QString text) {
  text = text.simplified();
  while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(','))) text.chop(1);
  return text;
}

// Used both ways: to recognise the source's own title and as the subject of the outline note made
// here.
const QString kOutlineSubject = QStringLiteral("Chapter Outline");

// Splits one entry's markup into blocks in reading order. The list starts with a lead block and is
// never empty while parsing, so blocks.back() is always the block being filled.
std::vector<Block> blocksOf(const std::string& markup) {
  // The whole bold text has to match. Other bold text, such as a stressed word inside a sentence,
  // is kept as prose.
  static const QRegularExpression heading(QStringLiteral("^Verses? (\\d+)(?:-(\\d+))?$"));
  std::vector<Block> blocks(1);
  auto start = [&](BlockKind kind) {
    // An unfilled block is dropped when the next one starts, even if it already has a subject. A
    // section stays even when empty, since its presence tells commentaryNotesOfChapter that the
    // entry has verse headings.
    if (blocks.back().empty() && blocks.back().kind != BlockKind::section) blocks.pop_back();
    blocks.push_back({});
    blocks.back().kind = kind;
  };
  auto addProse = [&](const QString& text) {
    blocks.back().prose += text;
    blocks.back().text += text;
  };
  // The wrapper element gives the reader the single root that XML demands; an entry may have
  // several elements, or bare text, at its top level.
  QXmlStreamReader r(QStringLiteral("<r>") + QString::fromStdString(markup) + QStringLiteral("</r>"));
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const auto name = r.name();
      const QString type = r.attributes().value(QLatin1String("type")).toString();
      if (name == QLatin1String("title")) {
        // readElementText also moves the reader past the title's end tag, so the title's words do
        // not turn up again as prose below. Without IncludeChildElements, markup nested in the
        // title would be an error.
        const QString title = r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        if (type == QLatin1String("x-ms") || type == QLatin1String("main")) {
          start(BlockKind::book);
          blocks.back().subject = title;
        } else if (type == QLatin1String("x-s2")) {
          // The words of this title are not kept. The block's subject comes from a plain title
          // that follows, such as "Chapter Outline", or stays empty.
          start(BlockKind::chapter);
        } else if (blocks.back().kind == BlockKind::book && title == kOutlineSubject) {
          // A book title straight before the first chapter's outline (2 Kings): the book has no introduction here.
          start(BlockKind::chapter);
          blocks.back().subject = title;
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
          addProse(text);
        }
      } else if (name == QLatin1String("row")) {
        QStringList cells;
        // The loop ends at the row's own end tag, which works only if each child is consumed
        // whole; a child left half read would end the row early.
        while (r.readNextStartElement()) {
          if (r.name() == QLatin1String("cell")) {
            cells << r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
          } else {
            r.skipCurrentElement();
          }
        }
        cells.removeAll(QString());
        // A row of blank cells must not be added, or it would make an empty block count as filled.
        if (cells.isEmpty()) continue;
        blocks.back().rows << cells.join(QLatin1Char(' '));
        // The line breaks keep a row from running into the prose on either side of it in text.
        blocks.back().text += QLatin1Char('\n') + cells.join(QLatin1Char(' ')) + QLatin1Char('\n');
      } else if (name == QLatin1String("div") &&
                 (type == QLatin1String("x-p") || type == QLatin1String("introduction"))) {
        addProse(QStringLiteral("\n"));
      }
    } else if (r.isCharacters()) {
      addProse(r.text().toString());
    }
  }
  // The loop also ends when the markup is malformed, so this check is what tells a broken entry
  // from a finished one.
  if (r.hasError()) throw std::runtime_error("unreadable commentary markup: " + r.errorString().toStdString());
  return blocks;
}

// Writes the items back one to a line as "Text. (range)", using the cleaned range: "(24-30;
// 36-43)" in the source comes out as "(24-30,36-43)".
QString outlineBody(const std::vector<OutlineItem>& items) {
  QStringList lines;
  for (const OutlineItem& item : items) lines << item.text + QStringLiteral(" (") + item.range + QLatin1Char(')');
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

std::vector<OutlineItem> outlineItems(const QString& text) {
  // "Text (1-3)", "(15)", "(Eccl. 4:7,8)", "(Jr 50:1-3,8-16;)", "(24-30; 36-43)": the book and chapter are the chapter's own.
  static const QRegularExpression item(QStringLiteral(
      R"(\s*([^()]*?)\s*\(\s*(?:[1-3]?\s?[A-Za-z]+\.?\s*)?(?:\d+:)?(\d+(?:\s*[-,;]\s*\d+)*)\s*;?\s*\))"));
  // Puts everything on one line with single spaces, so items split over table rows or paragraphs
  // read the same to the pattern.
  QString rest = text.simplified();
  if (rest.startsWith(kOutlineSubject)) rest = rest.mid(kOutlineSubject.size());
  std::vector<OutlineItem> items;
  qsizetype at = 0;
  while (at < rest.size()) {
    // The match must begin exactly where the last item ended. Without the anchor the search would
    // skip over stray text, and ordinary prose with a bracketed verse in it could pass for an
    // outline.
    const auto m = item.match(rest, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || m.capturedLength(1) == 0) break;
    QString range = m.captured(2);
    range.remove(QLatin1Char(' '));
    range.replace(QLatin1Char(';'), QLatin1Char(','));
    // The number before the first "-" or "," is the item's verse: "(Jr 50:1-3,8-16;)" gives the
    // range "1-3,8-16" and verse 1.
    items.push_back({m.captured(1), range, range.section(QRegularExpression(QStringLiteral("[-,]")), 0, 0).toInt()});
    at = m.capturedEnd();
  }
  // All or nothing: any text left after the last item means this is not an outline, and the caller
  // then keeps the block as an introduction.
  if (items.empty() || !rest.mid(at).trimmed().isEmpty()) return {};
  return items;
}

// Goes through the entries once, filing introductions and range notes at once but holding sections
// back until the outline is known. Introductions come first in the result, then the notes sorted
// by verse.
std::vector<CommentaryNote> commentaryNotesOfChapter(const std::vector<RawCommentaryEntry>& entries,
                                                     const std::set<int>& emptyVerses) {
  std::vector<CommentaryNote> intro;
  std::vector<CommentaryNote> notes;
  std::map<int, QString> outline;
  std::vector<OutlineItem> outlineOfChapter;
  // Points into the caller's entries, which outlive this call's use of it.
  struct Pending {
    Block block;
    const RawCommentaryEntry* entry;
  };
  // Sections wait here because the outline that gives them their subjects may stand in a later
  // block or entry.
  std::vector<Pending> sections;
  // "David's wars. --Though the Lord …": a chapter of one note leads with its subject.
  static const QRegularExpression leadSubject(QStringLiteral(R"(^\s*([^\n]{3,400}?[.!?])\s*--+\s*)"));
  for (const RawCommentaryEntry& e : entries) {
    std::vector<Block> blocks = blocksOf(e.markup);
    // Empty sections survive this so that headed stays true for an entry with headings; the loop
    // over sections drops them later.
    std::erase_if(blocks, [](const Block& b) { return b.kind != BlockKind::section && b.empty(); });
    const bool headed =
        std::any_of(blocks.begin(), blocks.end(), [](const Block& b) { return b.kind == BlockKind::section; });
    // Without headings the last block with prose is the note on the linked verses.
    int rangeBlock = -1;
    // An entry at verse 0 has no linked verses, so its blocks go on to the outline and
    // introduction steps below.
    if (!headed && e.verse > 0) {
      for (int i = static_cast<int>(blocks.size()) - 1; i >= 0 && rangeBlock < 0; --i) {
        if (!blocks[i].prose.trimmed().isEmpty()) rangeBlock = i;
      }
    }
    for (int i = 0; i < static_cast<int>(blocks.size()); ++i) {
      Block& b = blocks[i];
      if (b.kind == BlockKind::section) {
        sections.push_back({b, &e});
        continue;
      }
      if (i == rangeBlock) {
        QString body = b.prose;
        QString subject = tidySubject(b.rows.join(QStringLiteral("; ")));
        QString lead = b.rows.join(QLatin1Char(' ')).simplified();
        // Table rows in the block take precedence; the "--" form is tried only without them.
        // "David's wars. --Though the Lord" gives the lead "David's wars.", and the body then
        // begins at "Though".
        if (const auto m = leadSubject.match(body); m.hasMatch() && lead.isEmpty()) {
          lead = m.captured(1).simplified();
          subject = tidySubject(lead);
          body = body.mid(m.capturedEnd());
        }
        // Only a note that starts at verse 1 can stand for the whole chapter. An entry on verses
        // 1-6 with verse 7 empty in the source gives the one-item range "1-7".
        if (!lead.isEmpty() && outlineOfChapter.empty() && e.verse == 1) {
          QString range = QString::number(e.verse);
          int end = e.endVerse;
          while (emptyVerses.count(end + 1)) ++end;
          if (end > e.verse) range += QLatin1Char('-') + QString::number(end);
          outlineOfChapter.push_back({lead, range, e.verse});
        }
        CommentaryNote note{e.book, e.chapter, e.verse, std::nullopt, subject, tidyBody(body)};
        // verseEnd is set only for a real range; an entry linked to verse 5 alone leaves it unset.
        if (e.endVerse > e.verse) note.verseEnd = e.endVerse;
        notes.push_back(note);
        continue;
      }
      // The outline, however the source sets it; its items name the notes on their verses.
      if (b.kind != BlockKind::book && outlineOfChapter.empty()) {
        if (std::vector<OutlineItem> items = outlineItems(b.text); !items.empty()) {
          // emplace keeps the first item for a verse, so when two items start at the same verse
          // the earlier one names the note.
          for (const OutlineItem& item : items) outline.emplace(item.verse, tidySubject(item.text));
          outlineOfChapter = std::move(items);
          // Skips the introduction step, so the outline is not stored a second time as chapter
          // text.
          continue;
        }
      }
      QString body = b.rows.join(QLatin1Char('\n'));
      if (!b.prose.trimmed().isEmpty()) body += QLatin1Char('\n') + b.prose;
      body = tidyBody(body);
      // Before chapter 1's own title and without a book title, the text is the book's introduction (Obadiah, Jude).
      const bool bookIntroduction =
          b.kind == BlockKind::book || (b.kind == BlockKind::lead && e.chapter == 1 && e.verse == 0);
      if (!body.isEmpty())
        intro.push_back({e.book, e.chapter, 0, std::nullopt, tidySubject(b.subject), body, bookIntroduction});
    }
  }
  if (!outlineOfChapter.empty()) {
    // After the book's introduction, where the source has it.
    const auto at = std::find_if(intro.begin(), intro.end(), [](const CommentaryNote& n) { return !n.bookIntroduction; });
    // entries.front() is valid here because an outline can only have come from an entry.
    intro.insert(at, CommentaryNote{entries.front().book, entries.front().chapter, 0, std::nullopt, kOutlineSubject,
                                    outlineBody(outlineOfChapter)});
  }
  for (const Pending& p : sections) {
    const QString body = tidyBody(p.block.prose);
    if (body.isEmpty()) continue;
    CommentaryNote note{p.entry->book, p.entry->chapter, p.block.verse, std::nullopt, {}, body};
    // The match is on the first verse alone: a section "Verses 8-11" takes the subject of the item
    // starting at 8, and has no subject if no item starts there.
    if (auto it = outline.find(p.block.verse); it != outline.end()) note.subject = it->second;
    if (p.block.verseEnd > p.block.verse) note.verseEnd = p.block.verseEnd;
    notes.push_back(note);
  }
  // Stable, so that notes on the same verse keep the order in which they were collected. The loop
  // below relies on ascending verses.
  std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.verse < b.verse; });
  // A note runs on over the verses the source leaves empty after it.
  for (size_t i = 0; i < notes.size(); ++i) {
    // The next note's verse is the limit. With notes at 3 and 6 and verses 4 and 5 empty, the
    // first ends at 5; if the next note is also on verse 3, the first is not extended.
    const int next = i + 1 < notes.size() ? notes[i + 1].verse : std::numeric_limits<int>::max();
    int end = notes[i].verseEnd.value_or(notes[i].verse);
    while (end + 1 < next && emptyVerses.count(end + 1)) ++end;
    if (end > notes[i].verse) notes[i].verseEnd = end;
  }
  intro.insert(intro.end(), notes.begin(), notes.end());
  return intro;
}

namespace {

// The Treasury's parts by their headings, in the names the notes carry.
QString treasuryPart(const QString& heading) {
  // The order of the tests matters: "HINTS TO THE VILLAGE" has to come before the plain "HINTS",
  // which would catch it too.
  const QString h = heading.toUpper();
  if (h.contains(QLatin1String("OVERVIEW"))) return QStringLiteral("Overview");
  if (h.startsWith(QLatin1String("EXPOSITION"))) return QStringLiteral("Exposition");
  if (h.startsWith(QLatin1String("EXPLANATORY NOTES"))) return QStringLiteral("Explanatory Notes and Quaint Sayings");
  if (h.startsWith(QLatin1String("HINTS TO THE VILLAGE"))) return QStringLiteral("Hints to the Village Preacher");
  if (h.startsWith(QLatin1String("HINTS"))) return QStringLiteral("Hints to Preachers");
  if (h.startsWith(QLatin1String("TITLE"))) return QStringLiteral("Title");
  if (h.startsWith(QLatin1String("DIVISION"))) return QStringLiteral("Division");
  if (h.startsWith(QLatin1String("WORKS UPON")) || h.startsWith(QLatin1String("WORK UPON")))
    return QStringLiteral("Works upon the Psalm");
  // Any other heading of capitals in title case: "NOTES RELATING TO THE PSALM" → "Notes Relating to the Psalm".
  static const QStringList small{"a", "an", "and", "as", "at", "by", "for", "in", "of", "on", "the", "to", "upon"};
  // SkipEmptyParts guarantees that each word has a first letter to raise in the loop.
  QStringList words = tidySubject(heading).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < words.size(); ++i)
    if (i == 0 || !small.contains(words[i])) words[i][0] = words[i][0].toUpper();
  return words.join(QLatin1Char(' '));
}

}  // namespace

// Keeps a current part and verse while reading and collects text until either changes. The unnamed
// set is there to fit the signature of CommentarySource::notesOfChapter.
std::vector<CommentaryNote> treasuryNotesOfPsalm(const std::vector<RawCommentaryEntry>& entries,
                                                 const std::set<int>&) {
  // Accepts "Verse 3.", "Verses 1-4.", "Verses 1, 2." and "Ver. 5."; two numbers joined by a comma
  // are taken as a range, 1 to 2.
  static const QRegularExpression heading(QStringLiteral("^(?:Verses?|Ver\\.) (\\d+)(?:(?:-|, ?)(\\d+))?\\.?$"));
  std::vector<CommentaryNote> notes;
  if (entries.empty()) return notes;
  const int book = entries.front().book, chapter = entries.front().chapter;
  QString part, text;
  int verse = 0, verseEnd = 0;
  // Files the collected text under the current part and verses, so it has to run before any of
  // these change. Text is cleared even when it was blank.
  auto flush = [&] {
    const QString body = tidyBody(text);
    text.clear();
    if (body.isEmpty()) return;
    const std::optional<int> end = verseEnd > verse ? std::optional<int>(verseEnd) : std::nullopt;
    // Several sayings on one verse often each have their own heading; they are joined while part,
    // verse and end all agree with the last note.
    if (!notes.empty() && notes.back().subject == part && notes.back().verse == verse && notes.back().verseEnd == end) {
      notes.back().body += QLatin1Char('\n') + body;
      return;
    }
    notes.push_back({book, chapter, verse, end, part, body});
  };
  QString markup;
  for (const RawCommentaryEntry& e : entries) markup += QString::fromStdString(e.markup);
  QXmlStreamReader r(QStringLiteral("<r>") + markup + QStringLiteral("</r>"));
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const auto name = r.name();
      const QString type = r.attributes().value(QLatin1String("type")).toString();
      if (name == QLatin1String("title")) {
        const QString title = r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        if (title.isEmpty()) continue;
        flush();
        part = treasuryPart(title);
        // A new part starts on the whole psalm, at verse 0, until its first verse heading.
        verse = verseEnd = 0;
      } else if (name == QLatin1String("hi") && type == QLatin1String("bold")) {
        const QString bold = r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        const auto m = heading.match(bold);
        if (m.hasMatch()) {
          flush();
          verse = m.captured(1).toInt();
          verseEnd = m.captured(2).isEmpty() ? verse : m.captured(2).toInt();
        } else {
          text += bold;
        }
      } else if (name == QLatin1String("note")) {
        // Leaves out the note element with all it contains, so its text does not break into the
        // sentence around it.
        r.skipCurrentElement();
      } else if (name == QLatin1String("lb") || (name == QLatin1String("div") && type == QLatin1String("x-p"))) {
        text += QLatin1Char('\n');
      }
    } else if (r.isEndElement() && r.name() == QLatin1String("div")) {
      text += QLatin1Char('\n');
    } else if (r.isCharacters()) {
      text += r.text();
    }
  }
  if (r.hasError()) throw std::runtime_error("unreadable commentary markup: " + r.errorString().toStdString());
  // No heading follows the last stretch of text, so it has to be filed here.
  flush();
  // Parts on the same verse stay in the source's order, for instance the exposition of verse 3
  // before its explanatory notes if the source has them so.
  std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.verse < b.verse; });
  return notes;
}

// The values follow the field order of CommentarySource; the last is minimumNotes, below which
// write refuses the result.
CommentarySource matthewHenrySource() {
  return {"commentary-mhcc",
          "MHCC",
          {{"ko", "매튜 헨리 간추린 주석"}, {"en", "Matthew Henry's Concise Commentary"}, {"zh", "马太·亨利简明圣经注释"}},
          "Matthew Henry, Concise Commentary on the Whole Bible",
          commentaryNotesOfChapter,
          5000};
}

CommentarySource treasuryOfDavidSource() {
  return {"commentary-tdavid",
          "TDavid",
          {{"ko", "스펄전 다윗의 보고 (시편 주석)"},
           {"en", "C. H. Spurgeon's Treasury of David"},
           {"zh", "司布真《大卫的宝库》（诗篇注释）"}},
          "C. H. Spurgeon, The Treasury of David",
          treasuryNotesOfPsalm,
          2000};
}

// The map's (book, chapter) keys give Bible order, while entries within a chapter keep the order
// in which they were read.
std::map<std::pair<int, int>, std::vector<CommentaryNote>> readCommentaryNotes(
    const SwordSource& sword, const CommentarySource& source,
    const std::function<std::string(const std::string&)>& transform) {
  RawCommentary raw = sword.readCommentary(source.swordModule);
  std::map<std::pair<int, int>, std::vector<RawCommentaryEntry>> chapters;
  for (RawCommentaryEntry& e : raw.entries) {
    if (e.chapter < 1) continue;  // the work's own preface
    if (transform) e.markup = transform(e.markup);
    chapters[{e.book, e.chapter}].push_back(std::move(e));
  }
  std::map<std::pair<int, int>, std::set<int>> empty;
  for (const EmptyVerse& v : raw.empty) empty[{v.book, v.chapter}].insert(v.verse);
  std::map<std::pair<int, int>, std::vector<CommentaryNote>> notes;
  // empty[place] makes an empty set for a chapter without empty verses, so the call needs no
  // special case.
  for (const auto& [place, entries] : chapters) notes[place] = source.notesOfChapter(entries, empty[place]);
  return notes;
}

CommentaryWriter::CommentaryWriter(std::shared_ptr<const SwordSource> sword, CommentarySource source)
    : sword_(std::move(sword)), source_(std::move(source)) {}

ModuleDescription CommentaryWriter::write(const std::string& path) const {
  const std::string& module = source_.swordModule;
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = numericVersion(sword_->configEntry(module, "Version"));
  d.titles = source_.titles;
  d.language = "en";
  d.attribution = source_.work + ", public domain. SWORD module \"" + module + "\" " +
                  sword_->configEntry(module, "Version") + " (" + sword_->configEntry(module, "TextSource") + ").";
  const auto chapters = readCommentaryNotes(*sword_, source_);

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  // The file is built in one go, so it does without a rollback journal and disk syncing. SQLite
  // cannot roll back without the journal, so the file is finished only once write returns.
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  size_t count = 0;
  // The bodies are stored as Zstandard frames against a dictionary trained
  // on the module's own notes: alone, a note of a few hundred words shrinks
  // by half; with the dictionary, by about two thirds, and reading a chapter
  // back stays well within a frame (1.4 MB of Psalm 119 in the Treasury).
  std::vector<QByteArray> samples;
  for (const auto& [place, notes] : chapters)
    for (const CommentaryNote& n : notes) samples.push_back(n.body.toUtf8());
  const QByteArray dictionary = db::trainTextDictionary(samples, 64 * 1024);
  if (dictionary.isEmpty()) throw std::runtime_error(d.id + ": no dictionary could be trained on the notes");
  // The UTF-8 copies are needed only for training; they are released before the compressing
  // starts.
  samples.clear();
  db::TextCodec codec(dictionary);
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE entries (id INTEGER PRIMARY KEY, book INTEGER NOT NULL, chapter INTEGER NOT NULL, "
        "verse INTEGER, verse_end INTEGER, subject TEXT, body BLOB NOT NULL)");
    db.exec("CREATE TABLE body_dictionary (bytes BLOB NOT NULL)");
    // The dictionary has to travel with the module: the bodies below are compressed against it and
    // cannot be read back without it.
    db.prepare("INSERT INTO body_dictionary (bytes) VALUES (?)").bind(1, dictionary).run();
    db::Statement insert =
        db.prepare("INSERT INTO entries (book, chapter, verse, verse_end, subject, body) VALUES (?, ?, ?, ?, ?, ?)");
    // Rows go in by chapter and in the order of each notes vector, so rising ids keep the book
    // introduction, outline and chapter introduction, all at verse 0, in sequence.
    for (const auto& [place, notes] : chapters) {
      for (const CommentaryNote& n : notes) {
        insert.bind(1, n.book).bind(2, n.chapter).bind(3, n.verse).bind(4, n.verseEnd);
        // A missing subject is stored as NULL, not as an empty string.
        if (n.subject.isEmpty()) {
          insert.bind(5, nullptr);
        } else {
          insert.bind(5, n.subject);
        }
        const QByteArray body = codec.compress(n.body);
        if (body.isEmpty()) throw std::runtime_error(d.id + ": a note could not be compressed");
        insert.bind(6, body).run();
        // SQLite refuses new bindings on a statement that has run until it is reset.
        insert.reset();
        ++count;
      }
    }
    // The chapter query: WHERE book = ? AND chapter = ? ORDER BY verse, id.
    db.exec("CREATE INDEX entries_chapter ON entries (book, chapter, verse, id)");
    writeModuleInfo(db, d, {{"source", module + " " + sword_->configEntry(module, "Version")}});
  });
  db.close();
  // Counts the rows written, introductions and outlines included. Fewer than 5000 for "MHCC", for
  // example, stops the build.
  if (count < source_.minimumNotes)
    throw std::runtime_error(d.id + ": only " + std::to_string(count) + " notes in " + module);
  return d;
}

}  // namespace tarvene::library
