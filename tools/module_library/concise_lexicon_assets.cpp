#include "module_library/concise_lexicon_assets.h"

#include <QDir>
#include <QSaveFile>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/normalize_original_text.h"

namespace tarvene::library {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) { return text.toStdString(); }

// The first sense of the meaning, a short line: up to the first ";" outside
// parentheses, cut at a word before 60 characters.
QString shortGloss(const StrongsEntry& e) {
  QString text = e.meaning.simplified();
  if (text.isEmpty()) text = e.usage.section(QLatin1Char(','), 0, 0).simplified();
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')') && depth > 0) --depth;
    if (depth == 0 && c == QLatin1Char(';')) {
      text.truncate(i);
      break;
    }
  }
  text = text.trimmed();
  while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.')))
    text.chop(1);
  if (text.size() > 60) {
    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), 60);
    text = text.left(blank > 20 ? blank : 60) + QString::fromUtf8("…");
  }
  return text;
}

struct AssetText {
  const char* title;
  const char* notice;
  const char* credit;
  const char* license;
  const char* source;
};

AssetText assetText(const QString& language) {
  if (language == QLatin1String("he")) {
    return {"Strong's Hebrew and Chaldee Dictionary",
            "James Strong, A Concise Dictionary of the Words in the Hebrew Bible (1890). XML edition by the Open "
            "Scriptures project.",
            "James Strong (1890), XML edition by the Open Scriptures project", "Public domain; XML edition CC BY 4.0",
            "https://github.com/openscriptures/HebrewLexicon"};
  }
  return {"Strong's Greek Dictionary",
          "James Strong, A Concise Dictionary of the Words in the Greek Testament (1890). XML edition by Ulrik "
          "Sandborg-Petersen.",
          "James Strong (1890), XML edition by Ulrik Sandborg-Petersen", "Public domain",
          "https://github.com/morphgnt/strongs-dictionary-xml"};
}

void writeAsset(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

QByteArray conciseLexiconAsset(const QString& language, const std::vector<StrongsEntry>& entries) {
  const AssetText text = assetText(language);
  Json asset = {{"title", text.title},  {"notice", text.notice}, {"credit", text.credit},
                {"license", text.license}, {"source", text.source}, {"entries", Json::array()}};
  Json& list = asset["entries"];
  for (const StrongsEntry& e : entries) {
    if (e.lemma.isEmpty()) continue;
    const QString gloss = shortGloss(e);
    // The transliteration also without its Latin accents, as it is typed ("logos" for lógos).
    QString plainTranslit = e.translit.normalized(QString::NormalizationForm_D);
    plainTranslit.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    const QString key = conciseSearchForm(
        QStringList{e.lemma, e.translit, plainTranslit, gloss, e.meaning, e.usage}.join(QLatin1Char(' ')));
    list.push_back({{"id", e.id},
                    {"variant", e.id},
                    {"lemma", utf8(e.lemma)},
                    {"transliteration", utf8(e.translit)},
                    {"morphology", e.pos},
                    {"gloss", utf8(gloss)},
                    {"definition", utf8(e.defEn)},
                    {"key", utf8(key)}});
  }
  return QByteArray::fromStdString(asset.dump());
}

void writeConciseLexiconAssets(const QString& hebrewStrongs, const QString& greekStrongs, const QString& folder) {
  const auto hebrew = readStrongsHebrew(hebrewStrongs);
  const auto greek = readStrongsGreek(greekStrongs);
  if (hebrew.size() < 8000 || greek.size() < 5000) throw std::runtime_error("the Strong's dictionaries are incomplete");
  if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make " + folder.toStdString());
  writeAsset(QDir(folder).filePath(QStringLiteral("step_he.json")), conciseLexiconAsset(QStringLiteral("he"), hebrew));
  writeAsset(QDir(folder).filePath(QStringLiteral("step_grc.json")), conciseLexiconAsset(QStringLiteral("grc"), greek));
}

}  // namespace tarvene::library
