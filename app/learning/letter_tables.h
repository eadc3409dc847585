#pragma once
// The letters charts: the Greek alphabet with its breathings and diphthongs,
// the Hebrew consonants with the vowel points, each with its Korean name,
// romanisation and nearest Korean sound. Constant data, the same in every UI
// language; only the section titles and notes are localised.
#include <vector>

namespace tarvene {

struct LetterInfo {
  const char* letter;  // several forms separated by single blanks
  const char* name;
  const char* roman;
  const char* sound;
};

struct LetterSection {
  const char* title;  // Korean source texts, through localize
  const char* note;
  const std::vector<LetterInfo>* letters;
};

// "grc" gives the Greek sections, any other code the Hebrew ones.
std::vector<LetterSection> letterSections(const char* languageCode);
const std::vector<LetterInfo>& greekLetters();
const std::vector<LetterInfo>& greekMarks();
const std::vector<LetterInfo>& hebrewConsonants();
const std::vector<LetterInfo>& hebrewVowelPoints();

}  // namespace tarvene
