/*
 * Loads a lexicon from a JSON asset into memory and searches it there. Loading works out a search
 * form for each lemma, and a search brings the typed text to the same form. That text is then
 * either read as a Strong's number and compared by value, or looked for inside the entries' keys,
 * with the hits ranked by lemma. Results point into the entry list passed in, so that list must
 * stay unchanged while they are used.
 */
#include "original/concise_lexicon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "core/normalize_original_text.h"

namespace tarvene {

namespace {

// Keeps a missing or non-string value apart from an empty string, which text below does not.
std::optional<QString> optionalText(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

QString text(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

struct StrongQuery {
  QChar letter;
  qint64 number = 0;
  QString suffix;
};

std::optional<StrongQuery> strongQuery(const QString& q) {
  // Matches lower-case letters only, so the text must already be lowered. "h 0430b" is captured as
  // h, 430 and b and stored as H, 430 and B.
  static const QRegularExpression pattern(QStringLiteral("^([gh])\\s*0*(\\d+)([a-z]*)$"));
  const auto m = pattern.match(q);
  if (!m.hasMatch()) return std::nullopt;
  bool fits = false;
  StrongQuery query{m.captured(1).toUpper().at(0), m.captured(2).toLongLong(&fits), m.captured(3).toUpper()};
  // A number too large for 64 bits is no Strong's query; the text is then searched in the keys
  // instead.
  if (!fits) return std::nullopt;
  return query;
}

bool matchesStrong(const QString& identifier, const StrongQuery& query) {
  static const QRegularExpression pattern(QStringLiteral("^([GH])(\\d+)([A-Z]*)"));
  const auto m = pattern.match(identifier);
  if (!m.hasMatch() || m.captured(1).at(0) != query.letter) return false;
  bool fits = false;
  // Compared as numbers, so H0430 equals 430. A failed conversion gives 0, and without the check
  // of fits an oversized identifier would match a query for 0.
  if (m.captured(2).toLongLong(&fits) != query.number || !fits) return false;
  // A query without letters accepts any variant; otherwise all the letters must agree.
  return query.suffix.isEmpty() || m.captured(3) == query.suffix;
}

}  // namespace

QString conciseLexiconLanguage(const QString& language) {
  return language == QLatin1String("he") ? QStringLiteral("he") : QStringLiteral("grc");
}

QString learningAssetsFolder() {
  const QString configured = qEnvironmentVariable("TARVENE_LEARNING_ASSETS");
  if (!configured.isEmpty()) return configured;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/learning"));
}

QString conciseLexiconAssetPath(const QString& language) {
  return QDir(learningAssetsFolder())
      .filePath(QStringLiteral("step_%1.json").arg(conciseLexiconLanguage(language)));
}

ConciseLexicon loadConciseLexicon(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable lexicon asset " + path.toStdString());
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw std::runtime_error("unreadable lexicon asset " + path.toStdString());
  const QJsonObject object = document.object();
  ConciseLexicon lexicon;
  lexicon.title = text(object, "title");
  lexicon.notice = text(object, "notice");
  lexicon.credit = text(object, "credit");
  lexicon.license = text(object, "license");
  lexicon.source = text(object, "source");
  lexicon.translationNotice = optionalText(object, "translationNotice");
  const QJsonArray entries = object.value(QLatin1String("entries")).toArray();
  lexicon.entries.reserve(entries.size());
  for (const QJsonValue& value : entries) {
    const QJsonObject e = value.toObject();
    // Values follow the order in which the struct declares its fields, so a field added there
    // needs its place here too. lemmaForm is last and left empty until it is derived from the
    // lemma just below.
    ConciseEntry entry{text(e, "id"),         text(e, "variant"),    text(e, "lemma"),
                       text(e, "transliteration"), text(e, "morphology"), text(e, "gloss"),
                       optionalText(e, "glossKo"), text(e, "definition"), optionalText(e, "definitionKo"),
                       text(e, "key"),        {}};
    entry.lemmaForm = conciseSearchForm(entry.lemma);
    lexicon.entries.push_back(std::move(entry));
  }
  return lexicon;
}

QString conciseLexiconTitle(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable lexicon asset " + path.toStdString());
  // The asset names itself before its entries: the head up to them, closed,
  // is a document of its own.
  const QByteArray head = file.read(64 * 1024);
  // {"title":"A","entries":[ is cut before the comma and closed to {"title":"A"}. The marker must
  // appear without spaces; if it does not, or the title stands after the entries, the whole file
  // is loaded below.
  if (const qsizetype at = head.indexOf(",\"entries\""); at > 0) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(head.left(at) + '}', &error);
    if (error.error == QJsonParseError::NoError && document.isObject() && document.object().contains(QLatin1String("title")))
      return text(document.object(), "title");
  }
  return loadConciseLexicon(path).title;
}

std::vector<const ConciseEntry*> searchConciseLexicon(const std::vector<ConciseEntry>& entries, const QString& text) {
  const QString q = conciseSearchForm(text.trimmed());
  std::vector<const ConciseEntry*> results;
  if (q.isEmpty()) return results;
  if (const auto strong = strongQuery(q)) {
    // Once the text reads as a number the answer is final: without a match the list stays empty
    // and no key search follows.
    for (const ConciseEntry& entry : entries)
      if (matchesStrong(strong->suffix.isEmpty() ? entry.id : entry.variant, *strong)) results.push_back(&entry);
    return results;
  }
  for (const ConciseEntry& entry : entries)
    if (entry.key.contains(q)) results.push_back(&entry);
  // For "ab", the lemma form "ab" ranks 0, "abc" 1 and "cab" 2; the stable sort keeps file order
  // within a rank.
  const auto rank = [&q](const ConciseEntry* entry) {
    if (entry->lemmaForm == q) return 0;
    return entry->lemmaForm.startsWith(q) ? 1 : 2;
  };
  std::stable_sort(results.begin(), results.end(),
                   [&rank](const ConciseEntry* a, const ConciseEntry* b) { return rank(a) < rank(b); });
  return results;
}

QString conciseEntryClipboardText(const ConciseLexicon& lexicon, const ConciseEntry& entry) {
  // Missing Korean texts become empty strings, so the lines after them keep their places.
  return QStringList{entry.lemma + QStringLiteral(" (") + entry.id + QLatin1Char(')'),
                     QStringLiteral("한국어(자동 번역): ") + entry.glossKo.value_or(QString()),
                     entry.definitionKo.value_or(QString()),
                     QStringLiteral("영어 원문: ") + entry.gloss,
                     entry.definition,
                     lexicon.credit + QStringLiteral(" · ") + lexicon.license,
                     lexicon.source}
      .join(QLatin1Char('\n'));
}

}  // namespace tarvene
