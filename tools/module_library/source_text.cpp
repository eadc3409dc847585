/*
 * Turns mixed XML content and tab-separated tables into plain text, and Greek and Hebrew words
 * into keys for matching. Element text is gathered by recursion over a pull reader, and a caller's
 * hook may take over single child elements. That loop just ends when the XML is malformed, so a
 * caller has to follow it with throwIfXmlError. The functions keep no state between calls.
 */
#include "module_library/source_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace tarvene::library {

void appendElementText(QXmlStreamReader& reader, QString& out, const ElementHook& hook, bool lineBreaksAreSpaces) {
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      // Hook and recursion must both leave the reader at the child's end tag: the next end tag
      // seen at this level is taken as this element's own and ends the call.
      if (!hook || !hook(reader, out)) appendElementText(reader, out, hook, lineBreaksAreSpaces);
    } else if (token == QXmlStreamReader::Characters) {
      if (lineBreaksAreSpaces) {
        QString text = reader.text().toString();
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += text;
      } else {
        out += reader.text();
      }
    } else if (token == QXmlStreamReader::EndElement) {
      return;
    }
  }
}

QString tidyLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString tidy = line.simplified();
    if (!tidy.isEmpty()) lines << tidy;
  }
  return lines.join(QLatin1Char('\n'));
}

namespace {

bool isGreek(char32_t c) { return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF); }

// The Hebrew ranges leave out U+05BE, U+05C0 and U+05C3, which are punctuation and not points, so
// a hyphenated word keeps its maqaf.
bool isStrippedMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 || c == 0x05C2 ||
         c == 0x05C4 || c == 0x05C5 || c == 0x05C7;
}

}  // namespace

QString looseOriginalText(const QString& text) {
  QString decomposed;
  for (char32_t c : text.toUcs4()) {
    const QString one = QString::fromUcs4(&c, 1);
    // Decomposing splits ᾧ into ω and its marks, which the second loop can then drop one by one.
    decomposed += isGreek(c) ? one.normalized(QString::NormalizationForm_D) : one;
  }
  QString out;
  for (char32_t c : decomposed.toUcs4()) {
    // Simple per-letter lower case: a capital sigma becomes σ, never ς.
    const char32_t lower = QChar::toLower(c);
    if (!isStrippedMark(lower)) out += QString::fromUcs4(&lower, 1);
  }
  return out.simplified();
}

void throwIfXmlError(const QXmlStreamReader& reader, const QString& path) {
  if (!reader.hasError()) return;
  throw std::runtime_error(path.toStdString() + ":" + std::to_string(reader.lineNumber()) + ": " +
                           reader.errorString().toStdString());
}

std::vector<std::pair<int, QStringList>> tableLines(const QString& path, qsizetype fields, const char* what,
                                                    const char* shape) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("cannot read the ") + what + " " + path.toStdString());
  std::vector<std::pair<int, QStringList>> lines;
  int number = 0;
  while (!file.atEnd()) {
    ++number;
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    QStringList parts = line.split(QLatin1Char('\t'));
    for (QString& part : parts) part = part.trimmed();
    // The line was trimmed before the split, so an empty last field shows up as a wrong count, an
    // empty middle one as an empty string.
    if (parts.size() != fields || parts.contains(QString()))
      throw std::runtime_error(path.toStdString() + ":" + std::to_string(number) + ": " + shape);
    parts[0] = parts[0].simplified();
    lines.emplace_back(number, std::move(parts));
  }
  return lines;
}

}  // namespace tarvene::library
