#pragma once
// The two cards the reader shows in the hover card: the verse card (the
// verse's original text, its first cross references, the people and places it
// names, the user's memo and notes) and the original word card (surface,
// lexical form, Strong's number, transliteration, parsing, short meaning).
// Each is read into plain data first, then set as widgets; a query that fails
// becomes one line of the card and the rest still shows.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "original/original_modules.h"

class QWidget;

namespace tarvene {

class AppController;

// The reader makes them through its routes kVerseCardRoute and kWordCardRoute
// (RouteTable::make, never pushed): values "book", "chapter", "verse"; the
// word card also "version" (the shown Bible's id) and "position" (a character
// of the verse's text).

struct VerseInfo {
  QString title;  // "창세기 1:1"
  std::optional<QString> originalText;
  QString originalLanguage;  // "hbo" or "grc", for the font
  bool originalRtl = false;
  int crossReferenceCount = 0;
  struct Target {
    QString label;  // "요 1:1"
    QString text;   // in the reader's version; empty without one
  };
  std::vector<Target> targets;  // at most three
  std::vector<QString> people;  // Korean names, at most six
  std::vector<QString> places;
  std::vector<QString> events;  // Korean titles of the events the verse tells, at most two
  std::optional<QString> memo;
  int noteCount = 0;
  std::vector<QString> noteTitles;  // at most three
  QStringList errors;               // one line per query that failed
  // Nothing but the title (people and places do not count).
  bool empty() const { return !originalText && targets.empty() && !memo && noteCount == 0; }
  // The people, then each place after "📍", " · "-joined; empty without any.
  QString peopleLine() const;
};

VerseInfo loadVerseInfo(AppController& controller, int book, int chapter, int verse);
QWidget* makeVerseInfoCard(AppController& controller, const VerseInfo& info);

// The word of `words` whose surface covers `position` of the verse text, the
// surfaces found in order; -1 for a blank or a mark between words.
int originalWordIndexAt(const QString& text, const std::vector<OriginalWord>& words, int position);

struct OriginalWordInfo {
  OriginalWord word;
  QString language;  // the Bible's: "hbo" or "grc"
  std::optional<StrongEntry> entry;
  bool lexiconInstalled = false;
  QString morphology;
  std::optional<QString> error;
};

// The word at `position` of the verse in the open version `versionId`; none
// when nothing is there (or the version is not open in the reader).
std::optional<OriginalWordInfo> loadOriginalWordInfo(AppController& controller, const QString& versionId, int book,
                                                     int chapter, int verse, int position);
// From a word and its Bible's language ("hbo", "grc"), for the word lists that have both.
OriginalWordInfo originalWordInfo(AppController& controller, OriginalWord word, const QString& language);
QWidget* makeOriginalWordCard(AppController& controller, const OriginalWordInfo& info);

}  // namespace tarvene
