#include "modules/import/osis_reader.h"

#include <QRegularExpression>

#include "modules/import/bible_canon.h"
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
QString removeNonText(const QString& text) {
  return replaceSpans(
      text, QLatin1Char('<'),
      [](const QString& t, qsizetype at, ForwardFinder& finder) -> std::optional<SpanOpen> {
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
      },
      QString());
}

// Elements that break the text into lines or blocks stand for a blank; every
// other tag (w, divineName, transChange, q, hi…) goes without trace, so the
// text keeps exactly the spacing of the source.
bool breaksText(QStringView tag) {
  qsizetype at = 1;
  if (at < tag.size() && tag[at] == QLatin1Char('/')) ++at;
  qsizetype end = at;
  while (end < tag.size() && isAsciiWordChar(tag[end])) ++end;
  const QStringView name = tag.mid(at, end - at);
  for (const char* block : {"lb", "l", "lg", "p", "div", "milestone", "br", "item", "list", "row", "cell", "table", "note",
                            "chapter", "verse"})
    if (name == QLatin1String(block)) return true;
  return false;
}

struct OpenVerse {
  QString osisId;
  qsizetype contentStart;
};

void finishVerse(ParsedBible& bible, std::optional<OpenVerse>& open, const QString& body, qsizetype end) {
  if (!open) return;
  QString id = trimImportSpace(open->osisId);
  for (qsizetype i = 0; i < id.size(); ++i) {
    if (isImportSpace(id[i])) {
      id.truncate(i);
      break;
    }
  }
  const qsizetype colon = id.indexOf(QLatin1Char(':'));
  if (colon >= 0) id = id.mid(colon + 1);
  const QStringList parts = id.split(QLatin1Char('.'));
  const QString content = body.mid(open->contentStart, end - open->contentStart);
  open.reset();
  if (parts.size() < 3) {
    ++bible.skipped;
    return;
  }
  const auto book = bookFromOsisCode(parts[0]);
  const auto chapter = parseDecimal(parts[1]);
  const auto verse = parseDecimal(parts[2]);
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
  const QString body = removeNonText(text);
  std::optional<OpenVerse> open;
  qsizetype pos = 0;
  while (true) {
    const qsizetype lt = body.indexOf(QLatin1Char('<'), pos);
    if (lt < 0) break;
    pos = lt + 1;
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
  static const QRegularExpression attribute(
      QStringLiteral("([\\w:]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
  QHash<QString, QString> out;
  for (auto it = attribute.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out.insert(m.captured(1), m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3));
  }
  return out;
}

QString cleanOsisText(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('<'), pos);
    if (open < 0) break;
    const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
    if (close < 0) break;  // no later tag can close either
    out += QStringView(text).mid(pos, open - pos);
    if (breaksText(QStringView(text).mid(open, close - open))) out += QLatin1Char(' ');
    pos = close + 1;
  }
  out += QStringView(text).mid(pos);
  return decodeXmlEntities(out);
}

}  // namespace tarvene::bibleimport
