#pragma once
// The chapter vocabularies (kind "vocab"): for each chapter the words worth
// learning that stand in it, each with its Korean meaning, how often it occurs
// in the chapter and the first verse it occurs in as the example, with the
// word's place in that verse.
//   vocab-en-kjv      the 600 most frequent content words of the King James
//                     Version, brought to their dictionary form
//   vocab-grc-sblgnt  the lemmas of the Greek New Testament that occur 30
//                     times or more, with the English gloss of Strong's
//   vocab-hbo-oshb    the Strong's numbers of the Hebrew Bible that occur 30
//                     times or more, with the Korean meanings of the lexicon
// The Korean meanings come from tables written for this program; a word the
// counts choose that the table lacks (or one the table has that they do not
// choose) stops the build, so the two never drift apart.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

class SwordSource;

// One table line: the word or lemma and its Korean meaning ("#" starts a
// comment line); throws on a malformed line or a word listed twice.
std::map<QString, QString> readVocabMeanings(const QString& path);
inline QString englishMeaningsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/vocab_en_meanings.tsv"); }
inline QString greekMeaningsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/vocab_grc_meanings.tsv"); }
inline QString englishWordFormsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/kjv_word_forms.tsv"); }

// How the words of an English text come to their dictionary form: the forms
// table first (a listed form maps to its word, "-" leaves it out), else the
// ending rules (-ieth, -eth, -edst, -iest, -est, -ied, -ed, -ying, -ing, -ies,
// -s), which take the candidate form that occurs most often in the text
// itself, and whose result is looked up in the table once more.
class EnglishLemmatizer {
 public:
  // forms: the forms table; counts: how often each lower-case form occurs in the text.
  EnglishLemmatizer(std::map<QString, QString> forms, std::map<QString, int> counts);
  // The dictionary form of a lower-case word; empty when the word is left out.
  QString lemma(const QString& word) const;

  static std::map<QString, QString> readForms(const QString& path);

 private:
  QString byRules(const QString& word) const;
  QString mostFrequent(std::initializer_list<QString> candidates) const;
  int count(const QString& form) const;

  std::map<QString, QString> forms_;
  std::map<QString, int> counts_;
  mutable std::map<QString, QString> cache_;
};

// The words of one verse of the English text: the matches of
// [A-Za-z]+(?:['’-][A-Za-z]+)*, with their place in the verse.
struct EnglishToken {
  QString text;
  qsizetype start = 0;
  qsizetype end = 0;
};
std::vector<EnglishToken> englishTokens(const QString& verse);

class EnglishVocabWriter : public ModuleWriter {
 public:
  EnglishVocabWriter(std::shared_ptr<const SwordSource> sword, QString formsPath, QString meaningsPath);
  std::string id() const override { return "vocab-en-kjv"; }
  std::string kind() const override { return "vocab"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  QString formsPath_;
  QString meaningsPath_;
};

class GreekVocabWriter : public ModuleWriter {
 public:
  GreekVocabWriter(QString morphgntDir, QString sblgntXmlPath, QString strongsGreekPath, QString meaningsPath);
  std::string id() const override { return "vocab-grc-sblgnt"; }
  std::string kind() const override { return "vocab"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  QString dir_;
  QString sblgntPath_;
  QString strongsPath_;
  QString meaningsPath_;
};

class HebrewVocabWriter : public ModuleWriter {
 public:
  // morphhbDir as HebrewBibleWriter's; meaningsPath: the lexicon's Korean meanings of the Hebrew numbers.
  HebrewVocabWriter(QString morphhbDir, QString strongsHebrewPath, QString meaningsPath);
  std::string id() const override { return "vocab-hbo-oshb"; }
  std::string kind() const override { return "vocab"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  QString dir_;
  QString strongsPath_;
  QString meaningsPath_;
};

}  // namespace tarvene::library
