/*
 * Builds the two JSON files of the concise lexicon, Hebrew and Greek, from Strong's dictionaries
 * and tables of Korean meanings. writeConciseLexiconAssets reads and checks both dictionaries
 * before it writes anything, then has conciseLexiconAsset turn each into one document with its
 * credits, entries and a search key per entry.
 */
#include "module_library/concise_lexicon_assets.h"

#include <QDir>
#include <QSaveFile>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/normalize_original_text.h"
#include "core/strongs_meaning.h"

namespace tarvene::library {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) { return text.toStdString(); }

// Holds pointers to string literals, which live as long as the program, so the struct can be
// returned by value.
struct AssetText {
  const char* title;
  const char* notice;
  const char* credit;
  const char* license;
  const char* source;
};

// "he" selects the Hebrew credits; any other language gets the Greek ones.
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

// QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves an
// existing file as it was.
void writeAsset(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

QByteArray conciseLexiconAsset(const QString& language, const std::vector<StrongsEntry>& entries,
                               const std::map<std::string, QString>& korean) {
  const AssetText text = assetText(language);
  // The JSON type keeps keys in the order they are added. The explicit array makes "entries" a
  // list even when nothing is added to it.
  Json asset = {{"title", text.title},
                {"notice", text.notice},
                {"translationNotice", "한국어 뜻은 이 프로그램의 개발자가 스트롱 번호마다 짧게 쓴 것입니다."},
                {"credit", text.credit},
                {"license", text.license},
                {"source", text.source},
                {"entries", Json::array()}};
  // Add no further keys to asset while this reference is in use: an ordered JSON object may move
  // its members when it grows.
  Json& list = asset["entries"];
  for (const StrongsEntry& e : entries) {
    if (e.lemma.isEmpty()) continue;
    const QString gloss = strongsShortMeaning(e.defEn);
    const auto ko = korean.find(e.id);
    // An entry without a Korean meaning gets an empty one here and no "glossKo" field below.
    const QString glossKo = ko == korean.end() ? QString() : ko->second;
    // The transliteration also without its Latin accents, as it is typed ("logos" for lógos).
    QString plainTranslit = e.translit.normalized(QString::NormalizationForm_D);
    // Decomposition has split "ó" into "o" and a combining accent; removing the accent leaves the
    // plain letter.
    plainTranslit.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    // One string holds every form a reader may search by, joined with spaces, so a single lookup
    // covers original word, transliterations, meanings and usage.
    const QString key = conciseSearchForm(
        QStringList{e.lemma, e.translit, plainTranslit, koreanTransliteration(e), glossKo, gloss, e.meaning, e.usage}
            .join(QLatin1Char(' ')));
    Json item = {{"id", e.id},
                 {"variant", e.id},
                 {"lemma", utf8(e.lemma)},
                 {"transliteration", utf8(e.translit)},
                 {"morphology", e.pos},
                 {"gloss", utf8(gloss)}};
    // Added between "gloss" and "definition" because insertion order is the order in the file.
    if (!glossKo.isEmpty()) item["glossKo"] = utf8(glossKo);
    item["definition"] = utf8(e.defEn);
    item["key"] = utf8(key);
    list.push_back(std::move(item));
  }
  return QByteArray::fromStdString(asset.dump());
}

void writeConciseLexiconAssets(const QString& hebrewStrongs, const QString& greekStrongs, const QString& folder) {
  const auto hebrew = readStrongsHebrew(hebrewStrongs);
  const auto greek = readStrongsGreek(greekStrongs);
  // Runs before the folder is made, so a badly read dictionary cannot replace existing files.
  if (hebrew.size() < 8000 || greek.size() < 5000) throw std::runtime_error("the Strong's dictionaries are incomplete");
  if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make " + folder.toStdString());
  writeAsset(QDir(folder).filePath(QStringLiteral("step_he.json")),
             conciseLexiconAsset(QStringLiteral("he"), hebrew, readStrongsKoreanMeanings(hebrewKoreanMeaningsTable())));
  writeAsset(QDir(folder).filePath(QStringLiteral("step_grc.json")),
             conciseLexiconAsset(QStringLiteral("grc"), greek, readStrongsKoreanMeanings(greekKoreanMeaningsTable())));
}

}  // namespace tarvene::library
