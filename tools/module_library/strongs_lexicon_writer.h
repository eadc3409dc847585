#pragma once
// The Strong's lexicon module (kind "lexicon", table strongs) from the Hebrew
// and Greek dictionaries in the Bible-editor data: the Hebrew one of the Open
// Scriptures project (HebrewStrong.xml) and Ulrik Sandborg-Petersen's Greek one
// (strongsgreek.xml), both with the original word in its own script.
#include <QString>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

struct StrongsEntry {
  std::string id;  // "H430", "G3056": the same form as words.strong and strong_tags
  int number = 0;
  QString lemma;     // the original word
  QString translit;  // as the source romanises it
  QString pron;      // Strong's pronunciation
  QString defEn;     // derivation and meaning, then a line "KJV: " with the renderings
};

// Both throw std::runtime_error when the file cannot be read or parsed.
std::vector<StrongsEntry> readStrongsHebrew(const QString& path);
std::vector<StrongsEntry> readStrongsGreek(const QString& path);

class StrongsLexiconWriter : public ModuleWriter {
 public:
  StrongsLexiconWriter(QString hebrewPath, QString greekPath);
  std::string id() const override { return "lexicon-strongs"; }
  std::string kind() const override { return "lexicon"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  QString hebrewPath_;
  QString greekPath_;
};

}  // namespace tarvene::library
