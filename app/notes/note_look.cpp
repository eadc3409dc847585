/*
 * Works out changed copies of a note's look and stickies, and the colour, tilt and font to draw
 * them with. The arguments stay untouched and nothing is stored: a list from movedStickies or
 * stickiesWithResult takes effect once the caller puts it into a look, for instance through
 * copyNoteLook. Stickies are found by id, and the first match is the one changed.
 */
#include "notes/note_look.h"

#include <QCryptographicHash>
#include <algorithm>

#include "core/app_controller.h"

namespace tarvene {

NoteLook copyNoteLook(const NoteLook& look, const NoteLookChanges& changes) {
  NoteLook copy = look;
  if (changes.paper) copy.paper = *changes.paper;
  // An empty `font` already means no change, so removing the font needs its own flag, tested
  // first.
  if (changes.clearFont)
    copy.font.reset();
  else if (changes.font)
    copy.font = changes.font;
  if (changes.size) copy.size = *changes.size;
  if (changes.lineSpacing) copy.lineSpacing = *changes.lineSpacing;
  if (changes.stickies) copy.stickies = *changes.stickies;
  return copy;
}

NoteSticky copyNoteSticky(const NoteSticky& sticky, const NoteStickyChanges& changes) {
  NoteSticky copy = sticky;
  if (changes.text) copy.text = *changes.text;
  if (changes.color) copy.color = *changes.color;
  if (changes.x) copy.x = *changes.x;
  if (changes.y) copy.y = *changes.y;
  return copy;
}

QColor stickyFill(StickyColor color) {
  switch (color) {
    case StickyColor::yellow: return QColor(0xFFF4A3);
    case StickyColor::pink: return QColor(0xFFD3E2);
    case StickyColor::green: return QColor(0xD5F2C4);
    case StickyColor::blue: return QColor(0xCFE6FF);
    case StickyColor::orange: return QColor(0xFFDDB8);
  }
  // Reached only by a value outside the enum, which gets the yellow fill.
  return QColor(0xFFF4A3);
}

NoteSticky newNoteSticky(const NoteLook& look, double scrollOffset) {
  // Goes by count and wraps round the palette, so after a sticky is removed the next one can
  // repeat a colour still on the page.
  const StickyColor color = kStickyColors[look.stickies.size() % kStickyColors.size()];
  // A negative offset counts as 0: offset 300 gives y 316, offset -40 gives 16.
  return initNoteSticky(color, std::max(0.0, scrollOffset) + 16, std::nullopt, QString(), 0.6);
}

// x is a fraction of the page width and y a plain distance, so only dx is divided. On a page 800
// wide, dx 80 takes x from 0.6 to 0.7, while dx 400 would give 1.1 and is held at 1.0. Each step
// starts from the clamped place, so overshoot is not remembered.
std::optional<std::vector<NoteSticky>> movedStickies(const std::vector<NoteSticky>& stickies, const QString& id,
                                                     double dx, double dy, double pageWidth) {
  std::vector<NoteSticky> list = stickies;
  const auto it = std::find_if(list.begin(), list.end(), [&](const NoteSticky& s) { return s.id == id; });
  if (it == list.end()) return std::nullopt;
  // A page of no width cannot turn a drag into a fraction of it.
  const double x = pageWidth > 0 ? it->x + dx / pageWidth : it->x;
  *it = copyNoteSticky(*it, {.x = std::clamp(x, 0.0, 1.0), .y = std::clamp(it->y + dy, 0.0, 100000.0)});
  return list;
}

std::optional<std::vector<NoteSticky>> stickiesWithResult(const std::vector<NoteSticky>& stickies, const QString& id,
                                                          const StickyDialogResult& result) {
  std::vector<NoteSticky> list = stickies;
  const auto it = std::find_if(list.begin(), list.end(), [&](const NoteSticky& s) { return s.id == id; });
  if (it == list.end()) return std::nullopt;
  // Replacing in place keeps the list's order, and x and y stay because only text and colour are
  // passed.
  if (result.peelOff)
    list.erase(it);
  else
    *it = copyNoteSticky(*it, {.text = result.text, .color = result.color});
  return list;
}

double stickyTilt(const QString& id) {
  // qHash is seeded per process: the tilt must not change between runs.
  const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1);
  // The byte is read as unsigned because a negative one would leave a negative remainder and push
  // the tilt past -0.02. Byte 9 gives (4 - 2) * 0.01 = 0.02, byte 10 gives -0.02.
  const int h = static_cast<unsigned char>(digest.at(0));
  return ((h % 5) - 2) * 0.01;
}

ResolvedNoteFont resolveNoteFont(const AppController& controller, const std::optional<QString>& fontId) {
  if (!fontId) return {};
  if (fontId->startsWith(kModuleFontPrefix)) {
    const QString id = fontId->mid(kModuleFontPrefix.size());
    const auto family = controller.fontFamilies.find(id);
    // A module whose family is not registered resolves like no font at all, with factor 1.0; a
    // missing scale alone keeps the family.
    if (family == controller.fontFamilies.end()) return {};
    const auto scale = controller.fontScales.find(id);
    return {family->second, scale == controller.fontScales.end() ? 1.0 : scale->second};
  }
  if (fontId->startsWith(kSystemFontPrefix)) return {fontId->mid(kSystemFontPrefix.size()), 1.0};
  return {};
}

}  // namespace tarvene
