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
  static const QRegularExpression reference(QRegularExpression::anchoredPattern(QStringLiteral(
      "\\s*(\\d?\\s*[^\\d\\s:.]+(?:\\s+[^\\d\\s:.]+)*?)\\.?\\s*(\\d+)\\s*(?:장|편|:|\\.|,)?\\s*"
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
  if (name.isEmpty()) return std::nullopt;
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

void TextBibleReader::parse(ParsedBible& into, const QString& text) const {
  parseTextBible(into, text, extra_, csv_);
}

void parseTextBible(ParsedBible& bible, const QString& text, const ExtraBookNames& extra, bool csv) {
  static const QRegularExpression verseLine(QRegularExpression::anchoredPattern(QStringLiteral(
      "\\s*((?:[1-3]\\s?)?[^\\d\\s:：.][^\\d:：\\t]*?)\\.?\\s*(\\d+)\\s*[:：.]\\s*(\\d+)(?:\\s*[-–]\\s*\\d+)?"
      "[\\t ,;]+(.*\\S)\\s*")));
  BookNameResolver resolver(extra);
  for (const QString& line : splitLines(text)) {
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
    const auto m = verseLine.match(line);
    if (!m.hasMatch()) {
      ++bible.skipped;
      continue;
    }
    const auto book = resolver.resolve(m.captured(1));
    if (!book) {
      ++bible.skipped;
      continue;
    }
    QString verseText = m.captured(4);
    if (csv && verseText.size() >= 2 && verseText.startsWith(QLatin1Char('"')) &&
        verseText.endsWith(QLatin1Char('"'))) {
      verseText = verseText.mid(1, verseText.size() - 2);
      verseText.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    addVerse(bible, *book, parseDigits(m.capturedView(2)), parseDigits(m.capturedView(3)), verseText);
  }
}

}  // namespace tarvene::bibleimport
