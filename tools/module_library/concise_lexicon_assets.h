#pragma once
// The concise lexicons' assets (learning/step_he.json, learning/step_grc.json):
// every entry of the public-domain Strong's Hebrew and Greek dictionaries with
// its word, transliteration, part of speech, a short English gloss and the
// definition, keyed for a search without accents or points, and the Korean
// meaning written for this program where its table has one.
#include <QByteArray>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "module_library/strongs_lexicon_writer.h"

namespace tarvene::library {

// The asset document of one language ("he" or "grc") from its entries.
QByteArray conciseLexiconAsset(const QString& language, const std::vector<StrongsEntry>& entries,
                               const std::map<std::string, QString>& korean);
// Writes both assets into the folder; throws std::runtime_error on a read or write failure.
void writeConciseLexiconAssets(const QString& hebrewStrongs, const QString& greekStrongs, const QString& folder);

}  // namespace tarvene::library
