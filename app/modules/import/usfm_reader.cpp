/*
 * Reads USFM markup into verses of a ParsedBible. parseUsfm cuts the text at its \id lines and
 * hands each section with a known book code to parseUsfmBook. That function removes notes first,
 * then walks the lines and splits them at \c and \v, while BookState gathers the source of the
 * open verse. Closing a verse cleans its markup and passes it to addVerse, so a verse is stored
 * only when the next number or the end of the section is reached.
 */
#include "modules/import/usfm_reader.h"

#include <QRegularExpression>
#include <QSet>

#include "modules/import/bible_canon.h"
#include "modules/import/markup_text.h"

namespace tarvene::bibleimport {

namespace {

// A line that starts with one of these is dropped whole, with whatever follows the marker on that
// line.
const QSet<QString>& skipMarkers() {
  static const QSet<QString> markers = [] {
    QSet<QString> s;
    for (const char* m :
         {"s",   "s1",  "s2",  "s3",   "s4",      "ms",   "ms1",  "ms2",  "ms3",   "mr",    "r",     "d",
          "sp",  "h",   "h1",  "h2",   "h3",      "toc1", "toc2", "toc3", "toca1", "toca2", "toca3", "mt",
          "mt1", "mt2", "mt3", "mt4",  "mte",     "mte1", "mte2", "ide",  "rem",   "sr",    "cl",    "cp",
          "cd",  "id",  "sts", "usfm", "restore", "is",   "is1",  "is2",  "ip",    "ipi",   "im",    "imi",
          "ipq", "imq", "ipr", "iq",   "iq1",     "iq2",  "ib",   "ili",  "ili1",  "ili2",  "iot",   "io",
          "io1", "io2", "io3", "ior",  "iex",     "imt",  "imt1", "imt2", "ie"})
      s.insert(QString::fromLatin1(m));
    return s;
  }();
  return markers;
}

bool isLowerAscii(QChar c) { return c.unicode() >= 'a' && c.unicode() <= 'z'; }
bool isDigitAscii(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Removes "\name … \name*" spans of the given marker names, across lines.
QString removeMarkerSpans(const QString& text, const QSet<QString>& names) {
  return replaceSpans(
      text, QLatin1Char('\\'),
      [&names](const QString& t, qsizetype at, ForwardFinder&) -> std::optional<SpanOpen> {
        qsizetype end = at + 1;
        while (end < t.size() && isLowerAscii(t[end])) ++end;
        // A name must be followed by a blank, so closers such as \f* open nothing, and \fe is
        // looked up as "fe", not as "f".
        if (end == at + 1 || end >= t.size() || !isAsciiSpace(t[end])) return std::nullopt;
        const QString name = t.mid(at + 1, end - at - 1);
        if (!names.contains(name)) return std::nullopt;
        // The closer repeats the opening name, so inner markers such as \ft do not end a \f span.
        return SpanOpen{end + 1, QLatin1Char('\\') + name + QLatin1Char('*')};
      },
      QString());
}

// The marker a line starts with ("\q1"), or an empty text.
QString leadingMarker(QStringView line) {
  if (!line.startsWith(QLatin1Char('\\'))) return {};
  qsizetype end = 1;
  while (end < line.size() && isLowerAscii(line[end])) ++end;
  if (end == 1) return {};
  while (end < line.size() && isDigitAscii(line[end])) ++end;
  // A blank, a backslash or the line's end must follow: "\q1 text" gives "q1", while "\nd*" and
  // "\zaln-s" give an empty text.
  if (end < line.size() && !isAsciiSpace(line[end]) && line[end] != QLatin1Char('\\')) return {};
  return line.mid(1, end - 1).toString();
}

QStringView trimmedImportSpace(QStringView text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isImportSpace(text[start])) ++start;
  while (end > start && isImportSpace(text[end - 1])) --end;
  return text.mid(start, end - start);
}

// The verse being collected. While verse is empty, the parser appends nothing, which drops text
// before the first verse number.
struct BookState {
  ParsedBible& bible;
  int book;
  int64_t chapter = 0;
  std::optional<int64_t> verse;
  QString buffer;

  // Stays set until close(), so later parts of the same verse are ignored and the verse counts as
  // one skip.
  bool overlong = false;

  // A verse's source beyond any real verse is not collected: it could only be
  // refused after its markup was cleaned.
  void append(QStringView part) {
    if (overlong) return;
    // The 1 is the blank put before each part, which keeps words of neighbouring lines apart.
    if (buffer.size() + 1 + part.size() > kMaxVerseSourceLength) {
      overlong = true;
      buffer.clear();
      buffer.squeeze();
      return;
    }
    buffer += QLatin1Char(' ');
    buffer += part;
  }
  // Must run before chapter or verse changes, because the collected text still belongs to the old
  // numbers. Without an open verse it only resets the state.
  void close() {
    if (verse && overlong)
      ++bible.skipped;
    else if (verse)
      addVerse(bible, book, chapter, *verse, cleanUsfmText(buffer));
    verse.reset();
    overlong = false;
    buffer.clear();
  }
};

}  // namespace

bool looksLikeUsfm(const QString& text) {
  // Without the multiline option ^ matches at the very start, so only white space may come before
  // \id.
  static const QRegularExpression id(QStringLiteral("^\\s*\\\\id\\s+\\w"));
  return id.match(text).hasMatch();
}

void UsfmReader::parse(ParsedBible& into, const QString& text) const { parseUsfm(into, text); }

void parseUsfm(ParsedBible& bible, const QString& text) {
  // Here ^ matches at each line start, so one text can hold many books. Text before the first \id
  // falls in no section.
  static const QRegularExpression idLine(QStringLiteral("^\\s*\\\\id\\s+(\\w+)"), QRegularExpression::MultilineOption);
  struct Section {
    QString code;
    qsizetype start;
  };
  std::vector<Section> sections;
  for (auto it = idLine.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    sections.push_back({m.captured(1).toUpper(), m.capturedStart()});
  }
  for (size_t i = 0; i < sections.size(); ++i) {
    // An unknown code drops its section, but its start still ends the section before it.
    const auto book = bookFromUsfmCode(sections[i].code);
    if (!book) continue;
    const qsizetype end = i + 1 < sections.size() ? sections[i + 1].start : text.size();
    parseUsfmBook(bible, *book, text.mid(sections[i].start, end - sections[i].start));
  }
}

void parseUsfmBook(ParsedBible& bible, int book, const QString& section) {
  static const QSet<QString> notes = {"f", "fe", "ef", "x", "ex", "fig", "rq"};
  static const QSet<QString> alternates = {"ca", "va", "vp"};
  // A bridge or a part verse is filed under its first number: "\v 4b-5 " is read as verse 4.
  static const QRegularExpression number(QStringLiteral("\\\\([cv])\\s+(\\d+)[a-z]?(?:-\\d+[a-z]?)?\\s?"));
  // Spans go before the text is split into lines, since a note may run over several of them and
  // its words would otherwise join the verse.
  const QString text = removeMarkerSpans(removeMarkerSpans(section, notes), alternates);

  BookState state{bible, book, 0, std::nullopt, {}};
  // Lines are read in place: a file of one long line is never copied whole.
  int counted = 0;
  // lineStart moves past the line break, or to size + 1 after the last line, which ends the loop.
  for (qsizetype lineStart = 0; lineStart <= text.size();) {
    if ((++counted & 1023) == 0) throwIfImportCancelled();
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    const QStringView line = trimmedImportSpace(QStringView(text).mid(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
    if (line.isEmpty()) continue;
    const QString marker = leadingMarker(line);
    // The open verse is not closed here, so its text goes on after a heading in its middle.
    if (!marker.isEmpty() && skipMarkers().contains(marker)) continue;
    qsizetype pos = 0;
    for (auto it = number.globalMatch(line); it.hasNext();) {
      const auto m = it.next();
      // Text in front of a number still belongs to the verse before it.
      if (state.verse) state.append(line.mid(pos, m.capturedStart() - pos));
      const int64_t n = parseDigits(m.capturedView(2));
      state.close();
      if (m.capturedView(1) == QLatin1String("c")) {
        state.chapter = n;
      } else if (state.chapter > 0) {
        // A verse number before any chapter opens nothing, so its text is dropped too.
        state.verse = n;
      }
      pos = m.capturedEnd();
    }
    // On a line without numbers pos is 0, so the whole line continues the open verse. Its leading
    // marker is removed later by cleanUsfmText.
    if (state.verse) state.append(line.mid(pos));
  }
  // No further number follows to close the last verse.
  state.close();
}

// Attributes of a character marker: from "|" up to the closing marker
// ("\\w*", "\\+nd*"). Every "|" before the same backslash meets the same
// closer, so each stretch is looked at once.
static QString removeMarkerAttributes(const QString& text) {
  // True for a backslash that starts a closer like \w* or \+nd*. An opening marker such as "\q1 "
  // fails for want of the star.
  auto closesMarker = [&text](qsizetype at) {
    qsizetype k = at + 1;
    if (k < text.size() && text[k] == u'+') ++k;
    if (k >= text.size() || !isLowerAscii(text[k])) return false;
    ++k;
    while (k < text.size() && (isLowerAscii(text[k]) || isDigitAscii(text[k]))) ++k;
    return k < text.size() && text[k] == u'*';
  };
  QString out;
  qsizetype copied = 0;
  qsizetype pos = 0;
  while (true) {
    const qsizetype bar = text.indexOf(QLatin1Char('|'), pos);
    if (bar < 0) break;
    const qsizetype backslash = text.indexOf(QLatin1Char('\\'), bar + 1);
    if (backslash < 0) break;
    pos = backslash;
    if (!closesMarker(backslash)) continue;
    // The closer itself stays for the marker pattern: \nd LORD|x="1"\nd* becomes \nd LORD\nd*.
    out += QStringView(text).mid(copied, bar - copied);
    copied = backslash;
  }
  // A cut sets copied to a position after a bar, so 0 means that nothing was cut.
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

QString cleanUsfmText(const QString& text) {
  if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('~')) && !text.contains(QLatin1String("//")))
    return text;
  // Milestones such as \zaln-s |x-strong="G1"\*, \qt-e\* or \ts\* go whole,
  // attributes and all.
  static const QRegularExpression milestone(
      QStringLiteral("\\\\\\+?[a-z][a-z0-9]*(?:-[se])?\\s*(?:\\|[^\\\\]*)?\\\\\\*"));
  static const QRegularExpression word(QStringLiteral("\\\\\\+?w\\s+([^|\\\\]*?)(\\|[^\\\\]*)?\\\\\\+?w\\*"));

  static const QRegularExpression markers(QStringLiteral("\\\\\\+?[a-z0-9]+\\*?"));
  QString out = text;
  // Milestones must go before the general marker pattern, which would take only \zaln from \zaln-s
  // and leave "-s" in the verse.
  out.remove(milestone);
  out = replaceMatches(out, word, [](const QRegularExpressionMatch& m) { return m.captured(1); });
  // Needs the closers still in place, as they mark where the attributes end.
  out = removeMarkerAttributes(out);
  out.remove(markers);
  out.replace(QLatin1String("//"), QLatin1String(" "));
  out.replace(QLatin1Char('~'), QLatin1Char(' '));
  return out;
}

}  // namespace tarvene::bibleimport
