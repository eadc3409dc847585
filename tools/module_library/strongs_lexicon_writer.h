#pragma once
// The Strong's lexicon module (kind "lexicon", table strongs) from the Hebrew
// and Greek dictionaries in the Bible-editor data: the Hebrew one of the Open
// Scriptures project (HebrewStrong.xml) and Ulrik Sandborg-Petersen's Greek one
// (strongsgreek.xml), both with the original word in its own script.
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

struct StrongsEntry {
  std::string id;  // "H430", "G3056": the same form as words.strong and strong_tags
  int number = 0;
  QString lemma;     // the original word
  QStringList forms;  // every form the entry heads with, the lemma first (οὕτω, οὕτως)
  QString translit;  // as the source romanises it
  QString pron;      // Strong's pronunciation
  QString defEn;     // derivation and meaning, then a line "KJV: " with the renderings
  // What tells a proper name: the Hebrew part of speech ("n-pr-m", "n-pr-loc
  // n-pr-m" …), a Greek headword written with a capital; the meaning alone
  // (Hebrew <meaning>, Greek <strongs_def>) and the renderings alone.
  std::string pos;
  bool capitalised = false;
  QString meaning;
  QString usage;
};

// Both throw std::runtime_error when the file cannot be read or parsed.
std::vector<StrongsEntry> readStrongsHebrew(const QString& path);
std::vector<StrongsEntry> readStrongsGreek(const QString& path);

// The Strong's number of a lemma of the tagged Greek text. The dictionary and
// the text spell some words apart: it heads an entry with an active form
// where the text has the middle (φοβέω, φοβέομαι), lists a second spelling
// only after the first (Μωσῆς, Μωϋσῆς), marks an enclitic with a grave accent
// (τὶς beside τίς), and for a few words the spellings differ outright
// (spellings: the text's lemma to the dictionary's headword). A number is
// never guessed: a lemma two entries answer for stays without one.
class GreekStrongsByLemma {
 public:
  GreekStrongsByLemma(const std::vector<StrongsEntry>& entries, const std::map<QString, QString>& spellings);
  // Empty when no entry, or more than one, answers.
  std::string find(const QString& lemma) const;

 private:
  struct Forms {
    std::map<QString, std::set<std::string>> loose;
    std::map<QString, std::set<std::string>> exact;  // without grave accents
    void add(const QString& form, const std::string& id);
    // nullopt: no entry has the form; "": more than one does.
    std::optional<std::string> findExact(const QString& lemma) const;
    std::optional<std::string> findLoose(const QString& lemma) const;
  };
  std::optional<std::string> findForm(const QString& lemma) const;
  std::optional<std::string> findAny(const QStringList& lemmas) const;

  Forms headwords_;
  Forms others_;
  std::map<QString, QString> spellings_;
};

// The table of the text's lemmas the dictionary spells otherwise (lemma, tab,
// headword; "#" starts a comment line); throws on a malformed line.
std::map<QString, QString> readGreekLemmaSpellings(const QString& path);
inline QString greekLemmaSpellingsTable() {
  return QStringLiteral(TARVENE_LIBRARY_TABLES "/greek_lemma_spellings.tsv");
}

// The Korean meanings written for this program, by Strong's number ("H430",
// "G26": the id as the module keys it), a tab and a few words ("#" starts a
// comment line). Throws when the file cannot be read (it is part of the
// source data, never optional), on a malformed line or a number listed twice.
std::map<std::string, QString> readStrongsKoreanMeanings(const QString& path);
inline QString hebrewKoreanMeaningsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/strongs_ko_hebrew.tsv"); }
inline QString greekKoreanMeaningsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/strongs_ko_greek.tsv"); }

// The Korean transliteration of an entry's lemma, by its language.
QString koreanTransliteration(const StrongsEntry& entry);

class StrongsLexiconWriter : public ModuleWriter {
 public:
  StrongsLexiconWriter(QString hebrewPath, QString greekPath, QString hebrewKoreanPath = hebrewKoreanMeaningsTable(),
                       QString greekKoreanPath = greekKoreanMeaningsTable());
  std::string id() const override { return "lexicon-strongs"; }
  std::string kind() const override { return "lexicon"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  QString hebrewPath_;
  QString greekPath_;
  QString hebrewKoreanPath_;
  QString greekKoreanPath_;
};

}  // namespace tarvene::library
