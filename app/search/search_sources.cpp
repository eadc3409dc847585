/*
 * Prepares topic names and search text for the topical index. Topic names are shown in Korean or
 * Chinese when the interface uses that language and the topic has such a name; otherwise the
 * English name is used, recased outside the English interface. The LIKE helper turns typed text
 * into a literal "contains" pattern.
 */
#include "search/search_sources.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>
#include <algorithm>

#include "core/l10n/localize.h"

namespace tarvene {

// With a backslash as escape, 50%_a becomes %50\%\_a%. Empty text gives %%, which matches any
// text.
QString likeContainsPattern(const QString& text, QChar escape) {
  QString escaped = text;
  escaped.replace(escape, QString(2, escape));  // the escape first, so the ones added below stay single
  escaped.replace(QLatin1Char('%'), QString(escape) + QLatin1Char('%'));
  escaped.replace(QLatin1Char('_'), QString(escape) + QLatin1Char('_'));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString naveReadableCase(const QString& text) {
  // Text without a small letter is recased throughout; one small letter limits the change to whole
  // words in capitals.
  const bool allCapitals = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLower(); });
  static const QStringList small{"a",    "an",  "and", "as",   "at",   "but", "by", "for",  "from", "in",
                                 "into", "nor", "of",  "on",   "or",   "the", "to", "unto", "upon", "with"};
  // The apostrophes belong to the word, so AARON'S becomes "Aaron's"; split off, the single S
  // would stay a capital.
  static const QRegularExpression word(QStringLiteral("[A-Z][A-Z'\\x{2019}]*"));
  static const QRegularExpression roman(QStringLiteral("^[IVXL]+$"));
  QString out;
  qsizetype at = 0;
  bool first = true;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += QStringView(text).mid(at, m.capturedStart() - at);
    at = m.capturedEnd();
    const QString w = m.captured();
    // In "McDONALD" the run DONALD follows a small letter, so it is no whole word and stays as it
    // is.
    const bool wholeWord = (m.capturedStart() == 0 || !text.at(m.capturedStart() - 1).isLetter()) &&
                           (at == text.size() || !text.at(at).isLetter());
    const QString lower = w.toLower();
    if (!allCapitals && (!wholeWord || w.size() < 2)) {
      out += w;  // in Nave's sentences only the names in capitals ("Called DIDYMUS") change
    } else if (!first && small.contains(lower)) {
      out += lower;
    } else if ((w.size() == 1 && w != QLatin1String("A")) || (w.size() > 1 && roman.match(w).hasMatch())) {
      out += w;  // "R. V.", "I", "II"
    } else {
      out += lower.left(1).toUpper() + lower.mid(1);
    }
    // Any match ends the first position, even one copied unchanged: "A MAN OF WAR" gives "A Man of
    // War".
    first = false;
  }
  out += QStringView(text).mid(at);
  return out;
}

QString topicEnglishText(const QString& text) { return uiLang() == UiLang::en ? text : naveReadableCase(text); }

namespace {

const std::optional<QString>& localTopicName(const Topic& topic) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::optional<QString> none;
  if (uiLang() == UiLang::ko) return topic.nameKo;
  if (uiLang() == UiLang::zh) return topic.nameZh;
  return none;
}

// A blank name counts as missing, so the English one is shown instead.
bool hasLocalTopicName(const Topic& topic) {
  const std::optional<QString>& local = localTopicName(topic);
  return local && !local->trimmed().isEmpty();
}

}  // namespace

QString topicDisplayName(const Topic& topic) {
  if (hasLocalTopicName(topic)) return *localTopicName(topic);
  return topicEnglishText(topic.name);
}

std::optional<QString> topicOriginalName(const Topic& topic) {
  if (!hasLocalTopicName(topic)) return std::nullopt;
  return topicEnglishText(topic.name);
}

}  // namespace tarvene
