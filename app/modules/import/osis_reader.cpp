#include "modules/import/osis_reader.h"

#include <QRegularExpression>

#include "modules/import/bible_canon.h"
#include "modules/import/bible_import_error.h"
#include "modules/import/markup_text.h"

namespace tarvene::bibleimport {

namespace {

// The element name at `at` when it is one of `names` and ends at a word boundary.
QString elementNameAt(const QString& text, qsizetype at, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const QLatin1String n(name);
    if (QStringView(text).mid(at, n.size()) != n) continue;
    const qsizetype end = at + n.size();
    if (end < text.size() && isAsciiWordChar(text[end])) continue;
    return n;
  }
  return {};
}

// Comments, and note, title, rdg and header elements with their content; empty
// note and title elements. Unclosed ones stay and lose only their tags later.
// They leave nothing behind: the blanks around them in the source are what
// separates the words ("beginning<note>…</note>, and" keeps its comma in place).
std::optional<SpanOpen> nonTextAt(const QString& t, qsizetype at, ForwardFinder& finder) {
  if (QStringView(t).mid(at, 4) == QLatin1String("<!--")) {
    if (finder.find(QStringLiteral("-->"), at + 4) >= 0) return SpanOpen{at + 4, QStringLiteral("-->")};
  }
  const QString name = elementNameAt(t, at + 1, {"note", "title", "rdg", "header"});
  if (name.isEmpty()) return std::nullopt;
  const qsizetype gt = finder.find(QStringLiteral(">"), at + 1);
  if (gt < 0) return std::nullopt;
  if (t[gt - 1] == QLatin1Char('/')) {
    if (name == QLatin1String("note") || name == QLatin1String("title")) return SpanOpen{gt + 1, {}};
    return std::nullopt;
  }
  return SpanOpen{gt + 1, QStringLiteral("</") + name + QLatin1Char('>')};
}

// The end of the closed non-text span that starts at `at`, or -1.
qsizetype nonTextEnd(const QString& t, qsizetype at, ForwardFinder& finder) {
  const auto open = nonTextAt(t, at, finder);
  if (!open) return -1;
  if (open->closer.isEmpty()) return open->contentStart;
  const qsizetype close = finder.find(open->closer, open->contentStart);
  return close < 0 ? -1 : close + open->closer.size();
}

QString removeNonText(const QString& text) { return replaceSpans(text, QLatin1Char('<'), nonTextAt, QString()); }

// Elements that break the text into lines or blocks stand for a blank; every
// other tag (w, divineName, transChange, q, hi…) goes without trace, so the
// text keeps exactly the spacing of the source.
bool breaksText(QStringView tag) {
  qsizetype at = 1;
  if (at < tag.size() && tag[at] == QLatin1Char('/')) ++at;
  qsizetype end = at;
  while (end < tag.size() && isAsciiWordChar(tag[end])) ++end;
  const QStringView name = tag.mid(at, end - at);
  for (const char* block : {"lb", "l", "lg", "p", "div", "milestone", "br", "item", "list", "row", "cell", "table",
                            "note", "chapter", "verse"})
    if (name == QLatin1String(block)) return true;
  return false;
}

struct OpenVerse {
  QString osisId;
  qsizetype contentStart;
};

void finishVerse(ParsedBible& bible, std::optional<OpenVerse>& open, const QString& body, qsizetype end) {
  if (!open) return;
  // The first reference of the list, read in place: an osisID may list many.
  const QString osisId = std::move(open->osisId);
  QStringView id = QStringView(osisId);
  qsizetype first = 0;
  while (first < id.size() && isImportSpace(id[first])) ++first;
  qsizetype last = first;
  while (last < id.size() && !isImportSpace(id[last])) ++last;
  id = id.mid(first, last - first);
  const qsizetype colon = id.indexOf(QLatin1Char(':'));
  if (colon >= 0) id = id.mid(colon + 1);
  QStringView parts[3];
  int found = 0;
  for (qsizetype start = 0; found < 3 && start <= id.size();) {
    qsizetype dot = id.indexOf(QLatin1Char('.'), start);
    if (dot < 0) dot = id.size();
    parts[found++] = id.mid(start, dot - start);
    start = dot + 1;
  }
  const qsizetype length = end - open->contentStart;
  const qsizetype contentStart = open->contentStart;
  open.reset();
  if (found < 3) {
    ++bible.skipped;
    return;
  }
  // The bound is on what the verse holds once its notes and titles are out.
  const QString content = removeNonText(body.mid(contentStart, length));
  if (content.size() > kMaxVerseSourceLength) {
    ++bible.skipped;
    return;
  }
  const auto book = bookFromOsisCode(parts[0].toString());
  const auto chapter = parseDecimal(parts[1].toString());
  const auto verse = parseDecimal(parts[2].toString());
  if (!book || !chapter || !verse) {
    ++bible.skipped;
    return;
  }
  addVerse(bible, *book, *chapter, *verse, cleanOsisText(content));
}

}  // namespace

bool looksLikeOsis(const QString& text) { return text.contains(QLatin1String("<osis")); }

void OsisReader::parse(ParsedBible& into, const QString& text) const { parseOsis(into, text); }

void parseOsis(ParsedBible& bible, const QString& text) {
  // Non-text spans are passed over where they stand, and taken out of each
  // verse's own content: a copy of the whole text without them would cost as
  // much as the text.
  const QString& body = text;
  ForwardFinder finder(body);
  std::optional<OpenVerse> open;
  qsizetype pos = 0;
  int counted = 0;
  while (true) {
    if ((++counted & 4095) == 0) throwIfImportCancelled();
    const qsizetype lt = body.indexOf(QLatin1Char('<'), pos);
    if (lt < 0) break;
    pos = lt + 1;
    if (const qsizetype skipped = nonTextEnd(body, lt, finder); skipped >= 0) {
      pos = skipped;
      continue;
    }
    const bool endTag = lt + 1 < body.size() && body[lt + 1] == QLatin1Char('/');
    const qsizetype nameAt = lt + 1 + (endTag ? 1 : 0);
    const QString name = elementNameAt(body, nameAt, {"verse", "chapter"});
    if (name.isEmpty()) continue;
    const qsizetype gt = body.indexOf(QLatin1Char('>'), nameAt);
    if (gt < 0) break;  // no tag can end after this point
    pos = gt + 1;
    qsizetype attrEnd = gt;
    if (attrEnd > nameAt + name.size() && body[attrEnd - 1] == QLatin1Char('/')) --attrEnd;
    const qsizetype attrStart = nameAt + name.size();
    if (attrEnd - attrStart > kMaxTagLength) throw BibleImportError(partTooLongText());
    const auto attributes = parseXmlAttributes(body.mid(attrStart, attrEnd - attrStart));
    if (name == QLatin1String("chapter") || endTag || attributes.contains(QStringLiteral("eID"))) {
      finishVerse(bible, open, body, lt);
      continue;
    }
    const auto osisId = attributes.constFind(QStringLiteral("osisID"));
    if (osisId == attributes.cend()) continue;
    finishVerse(bible, open, body, lt);
    open = OpenVerse{*osisId, gt + 1};
  }
  finishVerse(bible, open, body, body.size());
}

QHash<QString, QString> parseXmlAttributes(const QString& text) {
  // name = "value" | 'value', names of word characters and ":"; anything else
  // is passed over. One pass: no name is read twice.
  auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u':'; };
  QHash<QString, QString> out;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    if (!isNameChar(text[i])) {
      ++i;
      continue;
    }
    const qsizetype nameStart = i;
    while (i < n && isNameChar(text[i])) ++i;
    const qsizetype nameEnd = i;
    qsizetype j = i;
    while (j < n && text[j].isSpace()) ++j;
    if (j >= n || text[j] != u'=') continue;
    ++j;
    while (j < n && text[j].isSpace()) ++j;
    if (j >= n || (text[j] != u'"' && text[j] != u'\'')) {
      i = j;
      continue;
    }
    const QChar quote = text[j];
    const qsizetype close = text.indexOf(quote, j + 1);
    if (close < 0) {
      i = j + 1;
      continue;
    }
    out.insert(text.mid(nameStart, nameEnd - nameStart), text.mid(j + 1, close - j - 1));
    i = close + 1;
  }
  return out;
}

QString cleanOsisText(const QString& text) {
  return decodeXmlEntities(
      replaceTags(text, [](QStringView tag) { return breaksText(tag) ? QStringLiteral(" ") : QString(); }));
}

}  // namespace tarvene::bibleimport
