#pragma once
// The cards of the home dashboard, each built from the controller at every
// rebuild, and the verse of the day.
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "userdb/annotation_records.h"
#include "userdb/note_records.h"

namespace tarvene {

class AppController;

struct DailyVerseRef {
  int book, chapter, verse;
};
extern const std::array<DailyVerseRef, 40> dailyVerses;

struct DailyVerse {
  int book = 0, chapter = 0, verse = 0;
  QString text;
};
// Counted by calendar days from 1 January, so a daylight-saving change never shifts the day.
int dayOfYearIndex(const QDateTime& now);
std::optional<DailyVerse> verseOfTheDay(AppController& controller, const QDateTime& now);

QWidget* makeVerseOfTheDayCard(AppController& controller, const QDateTime& now);
QWidget* makeContinueReadingCard(AppController& controller);
QWidget* makeRecentPlacesCard(AppController& controller);
QWidget* makeRecentNotesCard(AppController& controller);
QWidget* makeStickiesCard(AppController& controller);
QWidget* makeWelcomeTipsCard(AppController& controller);
QWidget* makeStudyToolsCard(AppController& controller);
QWidget* makeTextStudyCard(AppController& controller);
QWidget* makeMyResourcesCard(AppController& controller);
// The chips of the text-study card; empty when nothing applies.
QStringList textStudyChips(AppController& controller);
QString myResourcesLine(AppController& controller);
// The most recently updated notes and stickies, newest first; empty without a user database.
std::vector<NoteSummary> recentNotes(AppController& controller, int limit = 3);
std::vector<Sticky> recentStickies(AppController& controller, int limit = 3);
// The start of a note's plain body on one line: trimmed, every line break a blank.
QString notePreviewLine(const Note& note);
QString notePreviewLine(const NoteSummary& note);

}  // namespace tarvene
