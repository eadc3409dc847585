/*
 * Turns raw file bytes into text and takes markup out of it for the Bible readers. The verse
 * cleaners drop whole spans first, then single tags, and resolve entities last, so that a "<" made
 * from "&lt;" is not taken for a tag. The replacing functions walk forward once, copy the
 * stretches between hits, and do not look again at what they inserted.
 */
#include "modules/import/markup_text.h"

#include <QStringDecoder>

#include "core/background_work.h"
#include "modules/import/bible_import_error.h"

namespace tarvene::bibleimport {

QString decodeBibleText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) {
    // ConvertInitialBom keeps the mark in the decoded text, so it has to be dropped by hand here.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
  }
  // UTF-16 with a mark always gets this far, because the bytes FF and FE cannot occur in valid
  // UTF-8. For example FF FE 00 AC is little-endian and gives U+AC00.
  if (bytes.size() >= 2) {
    const auto b0 = uchar(bytes[0]);
    const auto b1 = uchar(bytes[1]);
    const bool little = b0 == 0xFF && b1 == 0xFE;
    const bool big = b0 == 0xFE && b1 == 0xFF;
    if (little || big) {
      QString out;
      out.reserve((bytes.size() - 2) / 2);
      // Stops before a last unpaired byte, which is left out. Surrogate pairs need no care, since
      // each half is copied as its own code unit.
      for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto lo = uchar(bytes[little ? i : i + 1]);
        const auto hi = uchar(bytes[little ? i + 1 : i]);
        out += QChar(char16_t((hi << 8) | lo));
      }
      return out;
    }
  }
  throw BibleImportError(localize("글자 인코딩을 읽을 수 없습니다. 파일을 UTF-8로 저장한 뒤 다시 가져와 주세요."));
}

QString replaceMatches(const QString& text, const QRegularExpression& re,
                       const std::function<QString(const QRegularExpressionMatch&)>& fn) {
  QString out;
  qsizetype last = 0;
  auto it = re.globalMatch(text);
  if (!it.hasNext()) return text;
  out.reserve(text.size());
  while (it.hasNext()) {
    const auto m = it.next();
    out += QStringView(text).mid(last, m.capturedStart() - last);
    out += fn(m);
    last = m.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

// One pass only, so "&amp;lt;" becomes "&lt;" and not "<".
QString decodeXmlEntities(const QString& text) {
  if (!text.contains(QLatin1Char('&'))) return text;
  static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#\\d+|amp|lt|gt|quot|apos|nbsp);"));
  return replaceMatches(text, entity, [](const QRegularExpressionMatch& m) -> QString {
    const QString name = m.captured(1);
    if (name.startsWith(QLatin1Char('#'))) {
      const bool hex = name.size() > 1 && name[1] == QLatin1Char('x');
      const QStringView digits = QStringView(name).mid(hex ? 2 : 1);
      bool ok = false;
      // More than 8 digits leaves ok false, so the reference stays as written, as it does for
      // surrogates and for values past U+10FFFF.
      const qulonglong code = digits.size() <= 8 ? digits.toULongLong(&ok, hex ? 16 : 10) : 0;
      const bool scalar = ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
      if (!scalar) return m.captured(0);
      const char32_t ucs = char32_t(code);
      return QString::fromUcs4(&ucs, 1);
    }
    if (name == QLatin1String("amp")) return QStringLiteral("&");
    if (name == QLatin1String("lt")) return QStringLiteral("<");
    if (name == QLatin1String("gt")) return QStringLiteral(">");
    if (name == QLatin1String("quot")) return QStringLiteral("\"");
    if (name == QLatin1String("apos")) return QStringLiteral("'");
    return QString(QChar(0x00A0));
  });
}

QString replaceTags(const QString& text, const QString& replacement) {
  return replaceTags(text, [&replacement](QStringView) { return replacement; });
}

QString replaceTags(const QString& text, const std::function<QString(QStringView tag)>& replacement) {
  QString out;
  out.reserve(text.size());
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('<'), pos);
    if (open < 0) break;
    const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
    if (close < 0) break;  // no later tag can close either
    out += QStringView(text).mid(pos, open - pos);
    out += replacement(QStringView(text).mid(open, close + 1 - open));
    pos = close + 1;
  }
  out += QStringView(text).mid(pos);
  return out;
}

qsizetype ForwardFinder::find(const QString& needle, qsizetype from) {
  auto it = hits_.find(needle);
  // A remembered hit still holds when the new start lies between the old start and the hit, as
  // nothing was found in between. After a search from 10 that hit 50, a start of 30 answers 50 at
  // once, while 51 or 5 searches again. A remembered miss holds for every later start.
  if (it != hits_.end() && from >= it->from && (it->at < 0 || it->at >= from)) return it->at;
  const qsizetype at = text_.indexOf(needle, from);
  hits_.insert(needle, Hit{from, at});
  return at;
}

QString replaceSpans(const QString& text, QChar lead, const SpanOpener& opener, const QString& replacement) {
  ForwardFinder finder(text);
  QString out;
  qsizetype copied = 0;
  qsizetype pos = 0;
  while (true) {
    const qsizetype at = text.indexOf(lead, pos);
    if (at < 0) break;
    // Moves past the lead before asking the opener, so a refused or unclosed opener costs one step
    // and spans inside it are still found.
    pos = at + 1;
    const auto open = opener(text, at, finder);
    if (!open) continue;
    qsizetype end = open->contentStart;
    if (!open->closer.isEmpty()) {
      const qsizetype close = finder.find(open->closer, open->contentStart);
      if (close < 0) continue;
      end = close + open->closer.size();
    }
    if (out.isEmpty()) out.reserve(text.size());
    out += QStringView(text).mid(copied, at - copied);
    out += replacement;
    // Only a replaced span moves this mark; text passed over at refused openers is copied along
    // with the next stretch.
    copied = end;
    pos = end;
  }
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

void throwIfImportCancelled() {
  if (threadWorkCancelled()) throw BibleImportError(localize("가져오기를 취소했습니다."));
}

QString partTooLongText() {
  return localize(
      "성경 파일에 지나치게 긴 표시나 구절이 있어 읽을 수 없습니다. 파일이 손상되지 않았는지 확인해 주세요.");
}

// Blanks around the number are allowed. Empty text, "3a" or a value past 64 bits gives nullopt.
std::optional<int64_t> parseDecimal(const QString& text) {
  bool ok = false;
  const qlonglong value = QStringView(text).trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return int64_t(value);
}

// The characters are not checked, so the caller must pass digits only; an empty view gives 0.
// Testing the cap after every digit keeps the value far below the 64-bit limit however long the
// input is.
int64_t parseDigits(QStringView digits) {
  int64_t value = 0;
  for (const QChar c : digits) {
    value = value * 10 + (c.unicode() - '0');
    if (value > 1000000000) return 1000000000;  // beyond every chapter and verse
  }
  return value;
}

}  // namespace tarvene::bibleimport
