#pragma once
// The Bible-names dictionary (kind "dictionary", id "dict-bible-names"): an
// entry for each person and place of the facts module, under the name the
// facts module shows (its Korean name, else the English one), so the atlas's
// person and place pages find it. Each entry joins the record to the Strong's
// entries its numbers name: the name in the original languages, what the name
// means, who or what it is, and the verses of the King James text that name it.
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "module_library/dictionary_writer.h"
#include "module_library/module_writer.h"
#include "module_library/strongs_lexicon_writer.h"

namespace tarvene::library {

// One person or place as the facts module holds it.
struct NamedRecord {
  bool place = false;
  QString nameEn;
  QString nameKo;  // the facts module's display name
  std::vector<std::string> strongs;
  std::vector<std::tuple<int, int, int>> verses;  // book, chapter, verse, in Bible order
  int verseCount = 0;
};

// What a Strong's entry says the name means: the last clause of its derivation
// that is neither a derivation ("from H2142 and H3050", "of foreign origin")
// nor a spelling ("or זְכַרְיָהוּ"): "Jah has remembered", "father of a multitude".
// Empty when there is none.
QString nameMeaning(const StrongsEntry& entry);

// The entry of one or more records under one headword; records whose
// numbers name no Strong's entry are left out, and an empty text is returned
// when none is left. Several records (the person and the place Asher) are
// numbered senses.
QString bibleNameEntryText(const std::vector<NamedRecord>& records,
                           const std::map<std::string, const StrongsEntry*>& strongs);

// The people and places of a facts module file (tables people, places,
// mentions), read by their Strong's numbers.
std::vector<NamedRecord> readNamedRecords(const QString& factsFile);

// The dictionary's source: facts writes the facts module the entries are
// joined to (into a temporary folder, so the join reads what that module
// holds whatever its writer does); the Strong's dictionaries give the rest.
DictionarySource bibleNamesDictionary(std::shared_ptr<const ModuleWriter> facts, QString hebrewStrongs,
                                      QString greekStrongs);

}  // namespace tarvene::library
