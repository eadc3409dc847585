#pragma once
// What the word popup shows for one English or Chinese word, worked out
// without widgets: the headline, reading, a person or place of that name,
// the archaic form, the Korean meanings, the senses or definitions, the line
// that says nothing was found, and the values its buttons store (the reading,
// the one-line meaning and the word for the vocabulary book).
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarvene {

class AppController;

struct WordPopupLine {
  QString text;
  enum class Kind { item, heading, small } kind = Kind::item;
  bool operator==(const WordPopupLine&) const = default;
};

struct WordPopupSection {
  QString key;     // "ko", "en", "zh-en": the section's object name
  QString header;  // localised
  std::vector<WordPopupLine> lines;
};

struct WordPopupName {
  QString label;  // "모세 (사람 이름)"
  QString route;  // "atlas/person" or "atlas/place"
  int id = 0;
};

struct WordPopupModel {
  QString helpLanguage;  // "en" or "zh"
  QString headline;
  std::optional<QString> readingLine;  // en: "[ipa]"; zh: pinyin and the hanja reading
  std::optional<WordPopupName> name;
  std::optional<QString> archaicLine;
  std::optional<QString> posChip;  // zh: the part of speech by name
  std::vector<WordPopupSection> sections;
  bool moduleInstalled = false;
  // Not installed: the offer to get the module (with its download button).
  std::optional<QString> downloadOffer;
  // Installed, and nothing at all was found for the word.
  std::optional<QString> notFound;
  std::optional<QString> koNote;  // zh, full popup without Korean glosses
  std::optional<QString> reading;  // IPA or the first pinyin, for the vocabulary entry
  QString meaning;
  QString vocabWord;
};

// The word as the text shows it, the language ("en", "zh" or a code that maps
// to one), and whether it is the full popup (more lines per section, part of
// speech headings, the Korean note). Lookups that fail throw (a malformed module).
WordPopupModel buildWordPopupModel(AppController& controller, const QString& word, const QString& language,
                                   bool full);

// The Chinese part-of-speech code's name ("nr" → "인명"), none for another code.
std::optional<QString> chinesePosName(const QString& code);

}  // namespace tarvene
