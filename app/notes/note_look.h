#pragma once
// A note's look as the editor, its sheets and the print page change and read
// it: copies with one field replaced, the sticky commands' list edits, and the
// font a font id stands for.
#include <QColor>
#include <QString>
#include <optional>
#include <vector>

#include "userdb/note_records.h"

namespace tarvene {

class AppController;

struct NoteLookChanges {
  std::optional<NotePaper> paper{};
  std::optional<QString> font{};
  std::optional<double> size{};
  std::optional<double> lineSpacing{};
  std::optional<std::vector<NoteSticky>> stickies{};
  bool clearFont = false;  // the font becomes none whatever `font` says
};
NoteLook copyNoteLook(const NoteLook& look, const NoteLookChanges& changes);

struct NoteStickyChanges {
  std::optional<QString> text{};
  std::optional<StickyColor> color{};
  std::optional<double> x{};
  std::optional<double> y{};
};
// The id is kept.
NoteSticky copyNoteSticky(const NoteSticky& sticky, const NoteStickyChanges& changes);

// The paper colour of a sticky wherever one is drawn.
QColor stickyFill(StickyColor color);

// The sticky a new one gets: coloured by the number of stickies already on the
// note, 16 px below the top of the visible part of the page, at x 0.6.
NoteSticky newNoteSticky(const NoteLook& look, double scrollOffset);

// The sticky list after a drag step: x moves by dx ÷ pageWidth within 0..1, y
// by dy within 0..100000. None when the sticky is not in the list.
std::optional<std::vector<NoteSticky>> movedStickies(const std::vector<NoteSticky>& stickies, const QString& id,
                                                     double dx, double dy, double pageWidth);

// What the sticky dialog closes with.
struct StickyDialogResult {
  QString text;
  StickyColor color = StickyColor::yellow;
  bool peelOff = false;
  bool operator==(const StickyDialogResult&) const = default;
};
// The sticky list with the dialog's result applied to the sticky of that id
// (removed when peeled off, else new text and colour in place); none when the
// sticky is gone.
std::optional<std::vector<NoteSticky>> stickiesWithResult(const std::vector<NoteSticky>& stickies, const QString& id,
                                                          const StickyDialogResult& result);

// A sticky's slight tilt in radians, −0.02 to 0.02, the same for its id in every run.
double stickyTilt(const QString& id);

// What a note font id stands for: the family (none for the default note font)
// and the size factor of a font module.
struct ResolvedNoteFont {
  std::optional<QString> family{};
  double scale = 1.0;
  bool operator==(const ResolvedNoteFont&) const = default;
};
inline const QString kModuleFontPrefix = QStringLiteral("module:");
inline const QString kSystemFontPrefix = QStringLiteral("system:");
ResolvedNoteFont resolveNoteFont(const AppController& controller, const std::optional<QString>& fontId);

}  // namespace tarvene
