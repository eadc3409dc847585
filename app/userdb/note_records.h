#pragma once
// Notes as the user database stores, exports and merges them. The note editor
// makes and shows them; the look and rich-body rules live here because the
// merge reads incoming notes through them.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "userdb/annotation_records.h"

namespace tarvene {

enum class NotePaper { plain, lined, legal, grid, dots, kraft, blackboard };
QString notePaperName(NotePaper paper);
// A missing or unknown name gives lined.
NotePaper notePaperByName(const std::optional<QString>& name);

// A sticky note placed on a note page.
struct NoteSticky {
  QString id;
  StickyColor color = StickyColor::yellow;
  QString text;
  double x = 0.6;  // fraction of the page width
  double y = 24;   // pixels from the top
  bool operator==(const NoteSticky&) const = default;
};

NoteSticky initNoteSticky(StickyColor color, double y, std::optional<QString> id = std::nullopt, QString text = {},
                          double x = 0.6);

struct NoteLook {
  NotePaper paper = NotePaper::lined;
  std::optional<QString> font;
  double size = 17;
  double lineSpacing = 1.7;
  std::vector<NoteSticky> stickies;
  bool operator==(const NoteLook&) const = default;
};

// Compact JSON: "paper", "font" (when set), "size", "lineSpacing", "stickies" (when any).
QString noteLookToJson(const NoteLook& look);
// Never fails: none, empty, malformed or mistyped text gives the default look.
NoteLook parseNoteLook(const std::optional<QString>& text);

struct Note {
  std::optional<qint64> id;  // row id once stored
  QString uid;
  QString title;
  QString body;                 // plain text
  std::optional<QString> rich;  // the rich-text body
  NoteLook look;
  QDateTime created, updated;
  bool operator==(const Note&) const = default;
};

// A note as lists show it: the title and the start of the plain body, each cut
// to kExcerptChars in SQL, so a note of megabytes costs a list what a short one
// does. It is never edited or stored: open the whole note by uid for that.
struct NoteSummary {
  qint64 id = 0;
  QString uid;
  QString title;
  QString bodyStart;
  QDateTime created, updated;
  QStringList tags;  // only where the caller had them read
  int links = 0;     // verse links, likewise
};

// A verse link of a note.
struct NoteLink {
  int book = 0, chapter = 0, verse = 0, verseEnd = 0;
  bool operator==(const NoteLink&) const = default;
};

// An empty note with a fresh uid, created = updated = now.
Note initNote();
Note parseNoteRow(const db::Statement& row);
// Blank title and body, no note stickies and no image, shape or table embed.
bool isBlankNote(const Note& note);

// Applied to every incoming rich body: keeps only list-of-operation JSON and
// drops videos and images that are neither our own nor small data images.
std::optional<QString> sanitizeRichBody(const std::optional<QString>& text);

// Standard Base64 with its "=" fill; FormatError for anything else.
QByteArray base64ToBytes(const QString& text);
QString bytesToBase64(const QByteArray& bytes);

}  // namespace tarvene
