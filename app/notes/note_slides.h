#pragma once
// A note as slides for the full-screen presentation and as a reading
// manuscript: paragraphs, headings, and the Bible text of every verse the note
// cites, each verse once. Passages the note already quotes in full (from the
// insert-passage command or the Bible side panel) are recognised and not repeated.
#include <QString>
#include <QStringList>
#include <set>
#include <tuple>
#include <vector>

#include "reader/ui/presentation_view.h"

namespace tarvene {

class AppController;

// (book, chapter, verse).
using VerseKey = std::tuple<int, int, int>;

// Paragraphs at blank lines, each its lines with trailing blanks removed.
std::vector<QStringList> splitParagraphs(const QString& text);
// A reference header with its verse list and version in parentheses, then only
// numbered verse lines ("16 …", or "16. …" as the side panel writes them) whose
// numbers are verses of the header's list, ascending.
bool isPassageBlock(const QStringList& lines);
std::set<VerseKey> quotedVerseKeys(AppController& controller, const std::vector<QStringList>& paragraphs);
// At most about 220 characters a slide, cut between sentences.
QStringList chunkSlideText(const QString& text);

inline constexpr int kSlideChunkLength = 220;
inline constexpr int kMaxVerseSlidesPerRef = 12;
inline constexpr int kMaxManuscriptLinesPerRef = 30;

std::vector<Slide> buildNoteSlides(AppController& controller, const QString& title, const QString& body);
QString buildManuscript(AppController& controller, const QString& title, const QString& body);

}  // namespace tarvene
