#pragma once
// Text helpers shared by the Bible-file readers: decoding of file bytes,
// XML entities and tags, and a span remover that stays linear on unbalanced
// input (an unclosed note or footnote must not make an import run for hours).
#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>

namespace tarvene::bibleimport {

// UTF-8 (strict, one leading U+FEFF dropped), else UTF-16 with a byte-order
// mark; anything else raises the encoding BibleImportError.
QString decodeBibleText(const QByteArray& bytes);

// &#x..; &#..; and the named entities amp, lt, gt, quot, apos, nbsp. A numeric
// reference that names no Unicode scalar value stays as written.
QString decodeXmlEntities(const QString& text);

// Replaces every tag ("<", anything but ">", then ">") by `replacement`.
QString replaceTags(const QString& text, const QString& replacement);
// The same, with the replacement chosen per tag (the tag is given with its brackets).
QString replaceTags(const QString& text, const std::function<QString(QStringView tag)>& replacement);

// Replaces every match of `re` by what `fn` makes of it.
QString replaceMatches(const QString& text, const QRegularExpression& re,
                       const std::function<QString(const QRegularExpressionMatch&)>& fn);

// First occurrences of needles at or after a position that only moves
// forward, each text searched at most once per needle.
class ForwardFinder {
 public:
  explicit ForwardFinder(const QString& text) : text_(text) {}
  // -1 when the needle does not occur at or after `from`.
  qsizetype find(const QString& needle, qsizetype from);

 private:
  struct Hit {
    qsizetype from;
    qsizetype at;
  };
  const QString& text_;
  QHash<QString, Hit> hits_;
};

// The start of a span: where its content starts and the text that closes it.
// An empty closer makes the opener the whole span.
struct SpanOpen {
  qsizetype contentStart;
  QString closer;
};
using SpanOpener = std::function<std::optional<SpanOpen>(const QString& text, qsizetype at, ForwardFinder& finder)>;

// Walks the text; wherever `lead` stands and `opener` accepts, the span up to
// and including the first closer after its content is replaced by
// `replacement`. An opener whose closer never comes is left as it stands.
QString replaceSpans(const QString& text, QChar lead, const SpanOpener& opener, const QString& replacement);

inline bool isAsciiSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}
inline bool isAsciiWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// A decimal integer, optionally signed, that fits 64 bits.
std::optional<int64_t> parseDecimal(const QString& text);
// The refusal of a file with a tag or token far beyond any real Bible's.
QString partTooLongText();
// Ends the import with its cancel message when the job was cancelled or the
// program quits; the readers call it as they go.
void throwIfImportCancelled();
// Digits only, saturating at a value no canon check accepts.
int64_t parseDigits(QStringView digits);

}  // namespace tarvene::bibleimport
