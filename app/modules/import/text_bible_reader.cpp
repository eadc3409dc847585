#include "modules/import/text_bible_reader.h"

#include <QRegularExpression>

#include "modules/import/bible_canon.h"
#include "modules/import/markup_text.h"

namespace tarvene::bibleimport {

namespace {

QString foldName(const QString& name) {
  QString out = name.toLower();
  out.remove(QLatin1Char(' '));
  return out;
}

}  // namespace

BookNameResolver::BookNameResolver(const ExtraBookNames& extra) {
  // Insertion order matters for the folded lookup: the first entry wins there.
  QList<QString> order;
  auto put = [&](const QString& name, int book) {
    if (!names_.contains(name)) order.append(name);
    names_.insert(name, book);
  };
  for (int i = 0; i < kBookCount; ++i) {
    put(QString::fromLatin1(osisBookCodes()[i]), i + 1);
    put(QString::fromLatin1(usfmBookCodes()[i]), i + 1);
    put(QString::fromLatin1(englishBookNames()[i]), i + 1);
  }
  put(QStringLiteral("Psalm"), 19);
  put(QStringLiteral("Song of Songs"), 22);
  for (const auto& [name, book] : extra) put(name, book);
  for (const QString& name : order) {
    const QString key = foldName(name);
    if (!folded_.contains(key)) folded_.insert(key, names_.value(name));
  }
}

std::optional<int> BookNameResolver::lookup(const QString& name) const {
  // A reference of the name and chapter 1, read as the reader's reference
  // parser reads one: the name must look like words, then the table decides.
  static const QRegularExpression reference(QRegularExpression::anchoredPattern(
      QStringLiteral("\\s*(\\d?\\s*[^\\d\\s:.]+(?:\\s+[^\\d\\s:.]+)*?)\\.?\\s*(\\d+)\\s*(?:장|편|:|\\.|,)?\\s*"
                     "(?:(\\d+)\\s*절?\\s*(?:[-~]\\s*(\\d+)\\s*절?)?)?\\s*")));
  QString probe = name;
  if (probe.endsWith(QLatin1Char('.'))) probe.chop(1);
  const auto m = reference.match(probe + QStringLiteral(" 1"));
  if (!m.hasMatch()) return std::nullopt;
  const QString bookName = m.captured(1).trimmed();
  if (auto it = names_.constFind(bookName); it != names_.cend()) return *it;
  QString compact = bookName;
  compact.remove(QLatin1Char(' '));
  if (auto it = names_.constFind(compact); it != names_.cend()) return *it;
  if (auto it = folded_.constFind(foldName(bookName)); it != folded_.cend()) return *it;
  return std::nullopt;
}

std::optional<int> BookNameResolver::resolve(const QString& name) {
  // No book is named in more than a few words; a longer "name" is some other
  // line, and is not handed to the reference pattern at all.
  if (name.isEmpty() || name.size() > kMaxBookNameLength) return std::nullopt;
  if (const auto number = parseDecimal(name)) {
    if (*number >= 1 && *number <= kBookCount) return int(*number);
    return std::nullopt;
  }
  if (auto it = cache_.constFind(name); it != cache_.cend()) return *it;
  const auto book = lookup(name);
  cache_.insert(name, book);
  return book;
}

QStringList splitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines.append(text.mid(start, i - start));
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QStringList splitCsvLine(const QString& line) {
  QStringList fields;
  QString buffer;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (!quoted) {
      if (c == QLatin1Char('"')) {
        quoted = true;
      } else if (c == QLatin1Char(',')) {
        fields.append(buffer);
        buffer.clear();
      } else {
        buffer += c;
      }
    } else if (c == QLatin1Char('"')) {
      if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        buffer += c;
        ++i;
      } else {
        quoted = false;
      }
    } else {
      buffer += c;
    }
  }
  fields.append(buffer);
  return fields;
}

void TextBibleReader::parse(ParsedBible& into, const QString& text) const { parseTextBible(into, text, extra_, csv_); }

namespace {

// ASCII classes, as the pattern this replaces had them.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isRefColon(QChar c) { return c == u':' || c == u'\uFF1A' || c == u'.'; }
bool isSeparator(QChar c) { return c == u'\t' || c == u' ' || c == u',' || c == u';'; }

// "<book> <chapter>:<verse>[-<verse>] <text>", read left to right once. Each
// step takes what it can without looking back, except the two short give-backs
// the reference form allows (a range read as text, a lone comma as the text).
std::optional<VerseLine> scanVerseLine(QStringView line) {
  const qsizetype n = line.size();
  qsizetype i = 0;
  while (i < n && isBlank(line[i])) ++i;
  const qsizetype nameStart = i;
  if (i < n && line[i] >= u'1' && line[i] <= u'3') {
    ++i;
    if (i < n && isBlank(line[i])) ++i;
  }
  if (i >= n || isDigit(line[i]) || isBlank(line[i]) || line[i] == u':' || line[i] == u'\uFF1A' || line[i] == u'.')
    return std::nullopt;
  const qsizetype firstChar = i++;
  // The rest of the name runs to the chapter's first digit and holds no colon.
  while (i < n && !isDigit(line[i])) {
    if (line[i] == u':' || line[i] == u'\uFF1A') return std::nullopt;
    ++i;
  }
  if (i >= n) return std::nullopt;
  const qsizetype chapterStart = i;
  // Between the name and the chapter: an optional point, then blanks (tabs
  // may stand only there).
  qsizetype nameEnd = chapterStart;
  while (isBlank(line[nameEnd - 1])) --nameEnd;  // stops at the name's first character at the latest
  if (nameEnd - 1 > firstChar && line[nameEnd - 1] == u'.') --nameEnd;
  for (qsizetype k = firstChar; k < nameEnd; ++k)
    if (line[k] == u'\t') return std::nullopt;
  while (i < n && isDigit(line[i])) ++i;
  const QStringView chapter = line.mid(chapterStart, i - chapterStart);
  while (i < n && isBlank(line[i])) ++i;
  if (i >= n || !isRefColon(line[i])) return std::nullopt;
  ++i;
  while (i < n && isBlank(line[i])) ++i;
  const qsizetype verseStart = i;
  while (i < n && isDigit(line[i])) ++i;
  if (i == verseStart) return std::nullopt;
  const QStringView verse = line.mid(verseStart, i - verseStart);

  qsizetype lastText = n;
  while (lastText > 0 && isBlank(line[lastText - 1])) --lastText;
  // The text after at least one separator; none left but separators → the last comma or semicolon is the text.
  auto textFrom = [&](qsizetype p) -> std::optional<QStringView> {
    qsizetype q = p;
    while (q < n && isSeparator(line[q])) ++q;
    if (q == p) return std::nullopt;
    if (q < lastText) return line.mid(q, lastText - q);
    for (qsizetype k = std::min(q, lastText) - 1; k > p; --k)
      if (line[k] == u',' || line[k] == u';') return line.mid(k, lastText - k);
    return std::nullopt;
  };
  std::optional<QStringView> text;
  qsizetype r = i;
  while (r < n && isBlank(line[r])) ++r;
  if (r < n && (line[r] == u'-' || line[r] == u'\u2013')) {
    ++r;
    while (r < n && isBlank(line[r])) ++r;
    const qsizetype toStart = r;
    while (r < n && isDigit(line[r])) ++r;
    if (r > toStart) text = textFrom(r);
  }
  if (!text) text = textFrom(i);
  if (!text) return std::nullopt;
  return VerseLine{line.mid(nameStart, nameEnd - nameStart), chapter, verse, *text};
}

}  // namespace

std::optional<VerseLine> matchVerseLine(QStringView line) { return scanVerseLine(line); }

void parseTextBible(ParsedBible& bible, const QString& text, const ExtraBookNames& extra, bool csv) {
  BookNameResolver resolver(extra);
  int counted = 0;
  for (const QString& line : splitLines(text)) {
    if ((++counted & 1023) == 0) throwIfImportCancelled();
    const QString trimmed = trimImportSpace(line);
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields =
        !csv || line.contains(QLatin1Char('\t')) ? line.split(QLatin1Char('\t')) : splitCsvLine(line);
    if (fields.size() >= 4) {
      const auto book = resolver.resolve(trimImportSpace(fields[0]));
      const auto chapter = parseDecimal(fields[1]);
      const auto verse = parseDecimal(fields[2]);
      if (book && chapter && verse) {
        addVerse(bible, *book, *chapter, *verse, fields.mid(3).join(csv ? QStringLiteral(", ") : QStringLiteral(" ")));
        continue;
      }
    }
    const auto m = matchVerseLine(line);
    if (!m) {
      ++bible.skipped;
      continue;
    }
    const auto book = resolver.resolve(m->book.toString());
    if (!book) {
      ++bible.skipped;
      continue;
    }
    QString verseText = m->text.toString();
    if (csv && verseText.size() >= 2 && verseText.startsWith(QLatin1Char('"')) &&
        verseText.endsWith(QLatin1Char('"'))) {
      verseText = verseText.mid(1, verseText.size() - 2);
      verseText.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    addVerse(bible, *book, parseDigits(m->chapter), parseDigits(m->verse), verseText);
  }
}

}  // namespace tarvene::bibleimport
