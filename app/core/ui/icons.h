#pragma once
// The program's icons: Material Symbols (rounded, weight 400) rendered from the
// SVGs the build copies into the resources, tinted with a theme colour, at any
// size and device pixel ratio. Each set below names what a screen shows; the
// symbol behind every entry is chosen in icon_symbols.cpp, the one list the
// build reads to know which SVGs to take.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace tarvene {

// The shared blocks' icons.
enum class IconKind {
  close,
  chevronRight,
  chevronLeft,
  chevronDown,
  book,
  home,
  search,
  note,
  bookmark,
  check,
  menu,
  alert,
  folder,
  refresh,
  plus,
  settings,
  tag,
  print,
  trash,
  attach,
  save,
  arrowForward,
  cloudDownload,
  splitView,
  exclamation,
  minus,
  calendar,
  upload,
  editNote,
  radioOn,
  radioOff,
  barChart,
  checkCircle,
  circle,
  person,
  place
};
inline constexpr IconKind kLastIconKind = IconKind::place;

// The home screens' icons; the navigation shows the filled form for the selected entry.
enum class HomeIcon {
  house,
  book,
  magnifier,
  searchDocument,
  document,
  pencilSquare,
  calendar,
  folder,
  heart,
  abc,
  bubbles,
  bookCircle,
  grid,
  question,
  gear,
  bookmark,
  people,
  tag,
  globe,
  sun,
  playCircle,
  clock,
  newspaper,
  wrench,
  compass,
  copy,
  append,
  plus,
  arrowCircle,
  refresh,
  downloadCircle,
  closeCircle,
  hand,
  cursor,
  textSize,
  syncArrows,
  speaker,
  headphones,
  swapArrows,
};
inline constexpr HomeIcon kLastHomeIcon = HomeIcon::swapArrows;

// The module screens' icons.
enum class ModuleIcon { cloud, cloudDownload, downloadArrow, clock, trash, padlock, seal, splitPages, document };
inline constexpr ModuleIcon kLastModuleIcon = ModuleIcon::document;

// The reader's icons, including the marker column beside a verse.
enum class ReaderIcon {
  sun,
  moon,
  book,
  panes,
  headphones,
  stopCircle,
  compass,
  commentary,
  search,
  moreDots,
  close,
  copy,
  share,
  noteAdd,
  compare,
  present,
  chevronLeft,
  chevronRight,
  chevronDown,
  bookmark,
  bookmarkFilled,
  underline,
  checkBox,
  stickyNote,
  globe,
  map,
  document,
  pencil,
  repeat,
  speakerOff,
  speakerLow,
  speakerLoud,
  speed,
  check,
  trash,
  hand,
  pencilFilled,
  eraser,
  undo,
  textSize,
  letterSizes,
  stackedSquares,
  fourSquares,
  info,
  tag,
  starFilled,
  memo,
  checkCircleFilled,
  calendar,
  speechBubbles,
};
inline constexpr ReaderIcon kLastReaderIcon = ReaderIcon::speechBubbles;

// The reader's small controls (stars, theme modes, panes, links).
enum class BlockIcon {
  starFilled,
  starOutlined,
  textSmaller,
  textLarger,
  letter,
  systemMode,
  sun,
  moon,
  splitColumns,
  linkChain,
  linkCircled,
  plus,
  clear,
  download
};
inline constexpr BlockIcon kLastBlockIcon = BlockIcon::download;

// The note editor's app bar and toolbars.
enum class NoteIcon {
  back,
  look,
  print,
  passage,
  image,
  paste,
  sticky,
  shape,
  table,
  date,
  findReplace,
  undo,
  redo,
  bold,
  italic,
  underline,
  strike,
  subscript,
  superscript,
  textColor,
  background,
  clearFormat,
  alignLeft,
  alignCenter,
  alignRight,
  justify,
  heading,
  ordered,
  bullet,
  checklist,
  quote,
  indent,
  outdent,
  link,
  search,
};
inline constexpr NoteIcon kLastNoteIcon = NoteIcon::search;

// One symbol of the set: its file name and whether the filled form is meant.
struct Symbol {
  const char* name = "";
  bool filled = false;
};

Symbol symbolOf(IconKind kind);
Symbol symbolOf(HomeIcon icon, bool filled = false);
Symbol symbolOf(ModuleIcon icon);
Symbol symbolOf(ReaderIcon icon);
Symbol symbolOf(BlockIcon icon);
Symbol symbolOf(NoteIcon icon);

// The symbol's resource path, e.g. ":/symbols/home-fill.svg".
QString symbolResource(Symbol symbol);
// A transparent square pixmap of `size` logical pixels with the symbol in `color`;
// cached per symbol, colour, size and ratio. A symbol missing from the resources gives
// an empty (transparent) pixmap and a logged warning, never a crash.
QPixmap symbolPixmap(Symbol symbol, const QColor& color, int size, qreal devicePixelRatio = 2.0);
// An icon that renders the symbol afresh for every size and ratio it is drawn at
// (crisp at any screen scale); disabled, it is drawn at 40 % of the colour's opacity.
QIcon symbolIcon(Symbol symbol, const QColor& color);
// Draws the symbol into `rect` at the painter's device pixel ratio.
void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& color);

inline QPixmap iconPixmap(IconKind kind, const QColor& color, int size, qreal devicePixelRatio = 2.0) {
  return symbolPixmap(symbolOf(kind), color, size, devicePixelRatio);
}
inline QIcon themedIcon(IconKind kind, const QColor& color, int /*size*/ = 22) {
  return symbolIcon(symbolOf(kind), color);
}
inline QPixmap homeIconPixmap(HomeIcon icon, bool filled, const QColor& color, int size, qreal dpr = 2.0) {
  return symbolPixmap(symbolOf(icon, filled), color, size, dpr);
}
inline QIcon homeIcon(HomeIcon icon, bool filled, const QColor& color, int /*size*/ = 22) {
  return symbolIcon(symbolOf(icon, filled), color);
}
inline QIcon moduleIcon(ModuleIcon kind, const QColor& color, int /*size*/ = 22) {
  return symbolIcon(symbolOf(kind), color);
}
inline QPixmap readerIconPixmap(ReaderIcon icon, const QColor& color, int size, qreal dpr = 2.0) {
  return symbolPixmap(symbolOf(icon), color, size, dpr);
}
inline QIcon readerIcon(ReaderIcon icon, const QColor& color, int /*size*/ = 22) {
  return symbolIcon(symbolOf(icon), color);
}
inline QIcon blockIcon(BlockIcon kind, const QColor& color, int /*size*/ = 22) {
  return symbolIcon(symbolOf(kind), color);
}

// A favourite's star: filled in orange when set, an outline in `ink` when not.
inline QIcon favouriteStarIcon(bool favourite, const QColor& ink) {
  return favourite ? symbolIcon(symbolOf(BlockIcon::starFilled), QColor(0xFF, 0x95, 0x00))
                   : symbolIcon(symbolOf(BlockIcon::starOutlined), ink);
}

// A caller's icon recoloured through its alpha (one-colour glyphs).
QPixmap tintedPixmap(const QIcon& icon, const QColor& color, int size, qreal devicePixelRatio = 2.0);

}  // namespace tarvene
