/*
 * Maps highlight and sticky colours to what the screen shows: a fixed RGB value and a localized
 * name. The functions are independent switches that share no state. None has a default case, so a
 * compiler that checks enum switches can point out a colour added without its case.
 */
#include "reader/annotations/annotation_colors.h"

#include "core/l10n/localize.h"

namespace tarvene {

QColor highlightColorValue(HighlightColor color) {
  switch (color) {
    case HighlightColor::yellow: return QColor(0xFF, 0xE0, 0x66);
    case HighlightColor::green: return QColor(0x9B, 0xE5, 0x9B);
    case HighlightColor::blue: return QColor(0x9C, 0xCB, 0xFF);
    case HighlightColor::pink: return QColor(0xFF, 0xA8, 0xC5);
  }
  // Reached only by a value outside the cases above; the QColor is then invalid, which isValid()
  // tells.
  return {};
}

QString highlightColorLabel(HighlightColor color) {
  switch (color) {
    case HighlightColor::yellow: return localize("노랑");
    case HighlightColor::green: return localize("초록");
    case HighlightColor::blue: return localize("파랑");
    case HighlightColor::pink: return localize("분홍");
  }
  return {};
}

// Dark mode takes a separate deep shade, not a dimmed light one: yellow is FFF4A3 in light and
// 5B5221 in dark.
QColor stickyPaperColor(StickyColor color, bool dark) {
  switch (color) {
    case StickyColor::yellow: return dark ? QColor(0x5B, 0x52, 0x21) : QColor(0xFF, 0xF4, 0xA3);
    case StickyColor::pink: return dark ? QColor(0x5E, 0x2F, 0x42) : QColor(0xFF, 0xD3, 0xE2);
    case StickyColor::green: return dark ? QColor(0x34, 0x50, 0x2C) : QColor(0xD5, 0xF2, 0xC4);
    case StickyColor::blue: return dark ? QColor(0x2B, 0x45, 0x60) : QColor(0xCF, 0xE6, 0xFF);
    case StickyColor::orange: return dark ? QColor(0x63, 0x40, 0x2A) : QColor(0xFF, 0xDD, 0xB8);
  }
  return {};
}

QString stickyColorLabel(StickyColor color) {
  switch (color) {
    case StickyColor::yellow: return localize("노랑");
    case StickyColor::pink: return localize("분홍");
    case StickyColor::green: return localize("연두");
    case StickyColor::blue: return localize("하늘");
    case StickyColor::orange: return localize("주황");
  }
  return {};
}

}  // namespace tarvene
