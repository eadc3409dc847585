#pragma once
// The study panel's languages and what the installed modules and the loaded
// catalogue offer for each: vocab modules, Bibles, and the ones that can be
// downloaded. Gathered afresh at every build of the panel, never stored.
#include <QString>
#include <QStringList>
#include <vector>

#include "modules/module_catalogue.h"

namespace tarvene {

class AppController;
class SettingsStore;

struct StudyLanguage {
  QString code;
  const char* name;  // Korean source text, shown through localize
  QString ownName;   // the language's own name, the same in every UI language
};

// grc, he, en, zh, ja, es, ms, id, in that order.
const std::vector<StudyLanguage>& studyLanguages();
const StudyLanguage* findStudyLanguage(const QString& code);
// Exactly "grc" and "he".
bool isAncientLanguage(const QString& code);
// The modern-language courses: es, ms, id.
bool isCourseLanguage(const QString& code);
// A module's language as the panel matches it: lower-cased, the part before
// the first "-", "hbo" and "heb" read as "he".
QString studyLanguageOfModule(const QString& language);

struct StudyLanguageResources {
  QStringList vocabIds;  // installed, registry order
  QStringList bibleIds;
  std::vector<CatalogueEntry> vocabOffers;  // not installed and distributable, catalogue order
  std::vector<CatalogueEntry> bibleOffers;
  QString language;  // the code its learning data uses ("hbo" for Hebrew without a vocab module)
};

StudyLanguageResources studyLanguageResources(AppController& controller, const QString& code);

// The tile's status, first rule that holds.
enum class StudyTileStatus { course, vocab, downloadable, bible, coming };
// courseOpens: the modern-language course screen exists in this build; until it
// does, a course language's tile tells what it has like any other.
StudyTileStatus studyTileStatus(const QString& code, const StudyLanguageResources& resources,
                                bool courseOpens = true);
// The status line's Korean text (the course status is a fixed text).
QString studyTileStatusText(StudyTileStatus status);

// The setting "studyLang" when it names one of the languages; unset gives
// "en", anything else the first language.
QString chosenStudyLanguage(const SettingsStore& settings);
// Stores "studyLang" and tells the listeners.
void setStudyLanguage(AppController& controller, const QString& code);

inline constexpr char kStudyLanguageKey[] = "studyLang";

}  // namespace tarvene
