/*
 * Turns a note's plain text into presentation slides or into one manuscript text. Both builders
 * split the body into paragraphs, then collect the verses quoted in passage blocks, and only then
 * walk the paragraphs in order. A passage block is put out from its own lines; other paragraphs
 * are scanned for references, whose verses are looked up in the open Bible version and added after
 * them. One context is shared through the whole walk, and its set of verses already shown is what
 * keeps a verse from appearing twice.
 */
#include "notes/note_slides.h"

#include <QRegularExpression>

#include "core/app_controller.h"
#include "reader/data/book_list.h"
#include "reader/data/verse_ref.h"
#include "reader/reader_state.h"

namespace tarvene {

namespace {

// The reference header of a quoted passage: a book and chapter, a verse list
// ("16-18", "16,18" or the side panel's "16-18, 20") and the version in parentheses.
const QRegularExpression& passageHeader() {
  // Anchored, so the whole line has to fit: words after the closing parenthesis make it an
  // ordinary line.
  static const QRegularExpression re(
      QRegularExpression::anchoredPattern(QStringLiteral("\\S.* \\d+:[\\d\\-]+(?:, ?[\\d\\-]+)* \\(.+\\)")));
  return re;
}
// A verse line: its number, an optional full stop (the side panel's form), one blank, the text.
const QRegularExpression& verseLine() {
  static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("(\\d+)\\.? (.+)")));
  return re;
}

// The verses a passage header lists: its runs after the chapter's colon, up to the version.
std::set<int> headerVerses(const QString& header) {
  // For "John 3:16-18, 20 (Version)" the reference is "John 3:16-18, 20", the list "16-18, 20" and
  // the result 16, 17, 18 and 20.
  const QString ref = header.left(header.indexOf(QStringLiteral(" (")));
  const QString list = ref.mid(ref.lastIndexOf(QLatin1Char(':')) + 1);
  std::set<int> verses;
  for (const QString& run : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QStringList ends = run.trimmed().split(QLatin1Char('-'));
    const int first = ends.front().toInt();
    // toInt gives 0 for an empty end, so the loop adds nothing for "-5" or "16-", nor for a run
    // that goes down, such as "18-16".
    const int last = ends.size() > 1 ? ends.back().toInt() : first;
    // A run is as long as a chapter can be; a longer one is no passage anyone inserted.
    for (int v = first; v >= 1 && v <= last && v <= first + 200; ++v) verses.insert(v);
  }
  return verses;
}

QString trimEnd(const QString& text) {
  // Blanks at the start stay, so an indented line is neither a verse line nor a heading to the
  // code below.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

struct SlideContext {
  AppController& controller;
  QString versionTitle;
  // Starts with the verses of the passage blocks and grows with each cited verse handled, so one
  // context has to serve the whole note.
  std::set<VerseKey> quoted;

  QString bookName(int book) const {
    for (const BookInfo& info : controller.state<ReaderState>().books)
      if (info.id == book) return info.name;
    // A book missing from the reader's list is shown by its number.
    return QString::number(book);
  }
  std::optional<QString> verseText(int book, int chapter, int verse) const {
    const auto& version = controller.state<ReaderState>().currentVersion;
    // Without an open version there is no text, and the callers leave the verse out.
    if (!version || !version->isOpen()) return std::nullopt;
    return version->lookupVerseText(book, chapter, verse);
  }
};

SlideContext slideContext(AppController& controller, const std::vector<QStringList>& paragraphs) {
  QString title;
  if (const auto& version = controller.state<ReaderState>().currentVersion) {
    title = version->titleIn(contentLanguageCode(controller));
  }
  // The quoted verses of all paragraphs are known before anything is put out, so a verse cited
  // above the passage that quotes it is not repeated either.
  return {controller, title, quotedVerseKeys(controller, paragraphs)};
}

void addVerseSlides(SlideContext& context, const QString& text, std::vector<Slide>& slides) {
  for (const FoundVerseRef& found : findVerseRefsInText(context.controller, text)) {
    const VerseRef& ref = found.ref;
    // A reference to a whole chapter brings no verse text.
    if (!ref.verse) continue;
    const int first = *ref.verse;
    const int last = ref.verseEnd.value_or(first);
    // The cap counts verse numbers from the first, including those skipped as already quoted: with
    // a cap of 12, verses 1-30 stop after verse 12.
    for (int v = first; v <= last && v < first + kMaxVerseSlidesPerRef; ++v) {
      const VerseKey key{ref.book, ref.chapter, v};
      if (context.quoted.count(key)) continue;
      // Marked before the lookup, so a verse the version lacks is not looked up again at its next
      // citation.
      context.quoted.insert(key);
      const auto verse = context.verseText(ref.book, ref.chapter, v);
      if (!verse) continue;
      slides.push_back({*verse,
                        context.bookName(ref.book) + QLatin1Char(' ') + QString::number(ref.chapter) +
                            QLatin1Char(':') + QString::number(v) + QStringLiteral(" · ") + context.versionTitle,
                        std::nullopt});
    }
  }
}

}  // namespace

std::vector<QStringList> splitParagraphs(const QString& text) {
  std::vector<QStringList> paragraphs;
  QStringList current;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // A line of blanks alone ends a paragraph too, and several in a row add no empty one. Callers
    // take the first line of each paragraph without a check and rely on this.
    if (line.trimmed().isEmpty()) {
      if (!current.isEmpty()) paragraphs.push_back(current);
      current.clear();
      continue;
    }
    current << trimEnd(line);
  }
  if (!current.isEmpty()) paragraphs.push_back(current);
  return paragraphs;
}

bool isPassageBlock(const QStringList& lines) {
  if (lines.size() < 2) return false;
  const QString header = lines.front().trimmed();
  if (!passageHeader().match(header).hasMatch()) return false;
  // A numbered outline under a reference ("John 3:16 (three points)", then "1. …", "2. …") has the
  // same shape; a quoted passage's lines carry the verses its header lists, in order.
  const std::set<int> listed = headerVerses(header);
  int previous = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const auto match = verseLine().match(lines[i]);
    if (!match.hasMatch()) return false;
    const int verse = match.captured(1).toInt();
    if (!listed.count(verse) || verse <= previous) return false;
    previous = verse;
  }
  return true;
}

std::set<VerseKey> quotedVerseKeys(AppController& controller, const std::vector<QStringList>& paragraphs) {
  std::set<VerseKey> keys;
  for (const QStringList& lines : paragraphs) {
    if (!isPassageBlock(lines)) continue;
    const auto refs = findVerseRefsInText(controller, lines.front());
    // A header can have the right form and still yield no reference; its block then adds no keys.
    if (refs.empty()) continue;
    // Book and chapter come from the header, but the verses from the numbered lines. A verse that
    // is listed without a line of its own does not count as quoted.
    const VerseRef& ref = refs.front().ref;
    for (qsizetype i = 1; i < lines.size(); ++i)
      keys.insert({ref.book, ref.chapter, verseLine().match(lines[i]).captured(1).toInt()});
  }
  return keys;
}

QStringList chunkSlideText(const QString& text) {
  // Text that fits is returned untouched, so even an empty text gives one chunk.
  if (text.size() <= kSlideChunkLength) return {text};
  // A sentence takes its closing marks and the blanks after them along, so joining sentences again
  // keeps their spacing. Line breaks do not end one.
  static const QRegularExpression sentence(QStringLiteral("[^.!?。]+[.!?。]*\\s*"));
  QStringList chunks;
  QString current;
  for (auto it = sentence.globalMatch(text); it.hasNext();) {
    const QString s = it.next().captured(0);
    // The chunk is closed before the sentence that would overfill it: with 150 characters held,
    // one of 80 starts a new chunk, since 230 is over 220. A single sentence above the limit stays
    // whole, as sentences are never cut.
    if (!current.isEmpty() && current.size() + s.size() > kSlideChunkLength) {
      chunks << current.trimmed();
      current.clear();
    }
    current += s;
  }
  if (!current.trimmed().isEmpty()) chunks << current.trimmed();
  return chunks;
}

std::vector<Slide> buildNoteSlides(AppController& controller, const QString& title, const QString& body) {
  const std::vector<QStringList> paragraphs = splitParagraphs(body);
  SlideContext context = slideContext(controller, paragraphs);
  std::vector<Slide> slides;
  if (!title.trimmed().isEmpty()) slides.push_back({title.trimmed(), QString(), std::nullopt});
  for (const QStringList& lines : paragraphs) {
    if (isPassageBlock(lines)) {
      const QString header = lines.front().trimmed();
      // From "John 3:16-18 (Version)" come the reference "John 3:16-18", the book and chapter
      // "John 3" and the source "Version". Each verse line then gets its own label, such as "John
      // 3:16 · Version". The positions need no check because isPassageBlock has matched the
      // header.
      const QString ref = header.left(header.indexOf(QStringLiteral(" (")));
      const QString bookAndChapter = ref.left(ref.indexOf(QLatin1Char(':')));
      const QString source = header.mid(header.indexOf(QLatin1Char('(')) + 1).chopped(1);
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto match = verseLine().match(lines[i]);
        slides.push_back({match.captured(2),
                          bookAndChapter + QLatin1Char(':') + match.captured(1) + QStringLiteral(" · ") + source,
                          std::nullopt});
      }
      // The block's verses are on slides now, so its header is not scanned for references.
      continue;
    }
    const QString joined = lines.join(QLatin1Char('\n'));
    // Any first line starting with "#" makes a heading, with or without a blank after the marks.
    // All the marks are removed, so the heading's level is lost.
    if (lines.front().startsWith(QLatin1Char('#'))) {
      static const QRegularExpression marks(QStringLiteral("^#+\\s*"));
      const QString heading = QString(lines.front()).remove(marks);
      const QString rest = lines.mid(1).join(QLatin1Char('\n')).trimmed();
      if (rest.isEmpty()) {
        // A heading alone becomes a slide's main text; with text below it, it goes along with each
        // chunk instead.
        slides.push_back({heading, QString(), std::nullopt});
      } else {
        for (const QString& chunk : chunkSlideText(rest)) slides.push_back({chunk, QString(), heading});
      }
    } else {
      for (const QString& chunk : chunkSlideText(joined)) slides.push_back({chunk, QString(), std::nullopt});
    }
    // Scans the joined lines, not just the rest, so a reference in the heading gets its verses
    // too. They follow the paragraph's own slides.
    addVerseSlides(context, joined, slides);
  }
  return slides;
}

QString buildManuscript(AppController& controller, const QString& title, const QString& body) {
  const std::vector<QStringList> paragraphs = splitParagraphs(body);
  SlideContext context = slideContext(controller, paragraphs);
  QStringList out;
  if (!title.trimmed().isEmpty()) out << title.trimmed();
  for (const QStringList& lines : paragraphs) {
    const QString joined = lines.join(QLatin1Char('\n'));
    out << joined;
    // The block already stands in the manuscript with its verse text.
    if (isPassageBlock(lines)) continue;
    for (const FoundVerseRef& found : findVerseRefsInText(controller, joined)) {
      const VerseRef& ref = found.ref;
      if (!ref.verse) continue;
      const int first = *ref.verse;
      const int last = ref.verseEnd.value_or(first);
      QStringList verseLines;
      for (int v = first; v <= last && v < first + kMaxManuscriptLinesPerRef; ++v) {
        const VerseKey key{ref.book, ref.chapter, v};
        if (context.quoted.count(key)) continue;
        context.quoted.insert(key);
        if (const auto text = context.verseText(ref.book, ref.chapter, v))
          verseLines << QStringLiteral("  ") + QString::number(v) + QLatin1Char(' ') + *text;
      }
      // With every verse shown before or without text, no label is written either.
      if (verseLines.isEmpty()) continue;
      // The label keeps the range as cited, even where lines are left out: 16-18 with 17 quoted
      // elsewhere still reads "16-18" above verses 16 and 18.
      const QString label = ref.verseEnd && *ref.verseEnd > first
                                ? QString::number(first) + QLatin1Char('-') + QString::number(*ref.verseEnd)
                                : QString::number(first);
      out << QStringLiteral("▶ ") + context.bookName(ref.book) + QLatin1Char(' ') + QString::number(ref.chapter) +
                 QLatin1Char(':') + label + QStringLiteral(" (") + context.versionTitle + QStringLiteral(")\n") +
                 verseLines.join(QLatin1Char('\n'));
    }
  }
  return out.join(QStringLiteral("\n\n"));
}

}  // namespace tarvene
