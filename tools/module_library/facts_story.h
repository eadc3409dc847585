#pragma once
// What the facts module tells beyond the names: the events of the story line
// and the families. Events come from the harmony sections of the Bible-editor
// data (related/parallel-passages-*.xml: a title and the parallel passages of
// the Gospels and of Samuel–Kings–Chronicles) and from the events table
// written beside the tool, which puts both in one chronological order and
// gives each its year. Families come from the order of the names in the
// genealogies of the Strong's-tagged KJV ("Terah begat Abram", "Joshua the son
// of Nun", "the sons of Judah; Er, and Onan"), checked by a reviewed table.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "module_library/facts_writer.h"

namespace tarvene::library {

// One harmony section: its title and every verse of its passages, in file order.
struct ParallelSection {
  QString title;
  std::vector<VerseKey> verses;
};
// Throws std::runtime_error on a file that cannot be read or is no passages file.
std::vector<ParallelSection> readParallelSections(const QString& path);

// The verses a passage list names ("Gen 11:27-12:9; Exod 14; Acts 2:1-4"),
// books by their OSIS codes, in the order of `known` (the verses the Bible
// has): a chapter alone is the whole chapter, a range runs across chapters.
// Throws std::runtime_error naming the text when a part cannot be read.
std::vector<VerseKey> passageVerses(const QString& text, const std::set<VerseKey>& known);

// One line of the events table. `passages` empty: the harmony section of the
// same English title gives them. No Korean title: the section is no event.
struct StoryRow {
  int line = 0;
  QString titleEn;
  QString titleKo;  // empty for a harmony section that tells no event
  std::optional<int> year;
  QString passages;
  QStringList people;  // record keys
  QStringList places;
};
std::vector<StoryRow> readStoryTable(const QString& path);

// A person's family as the records' ids.
struct Kin {
  std::set<int> fathers, mothers, partners;
};

// What a tagged word names in its verse: a person record's id and gender, or none.
struct NamedPerson {
  int id = 0;
  std::optional<QString> gender;
};
using PersonOfTag = std::function<std::optional<NamedPerson>(const std::string& strong, const VerseKey& verse)>;

// The family links the genealogies' wording gives, by person id.
std::map<int, Kin> kinFromGenealogies(const std::vector<TaggedVerse>& kjv, const PersonOfTag& personOf);

// The reviewed family table: a person's key and English name, "father",
// "mother" or "partner", the relative's key and English name.
struct KinLine {
  int line = 0;
  std::string person;
  QString personEn;
  QString relation;
  std::string relative;
  QString relativeEn;
};
std::vector<KinLine> readKinTable(const QString& path);

}  // namespace tarvene::library
