// Which Material Symbol each icon of the program shows. The build reads this
// file for the quoted names after `return {` and copies those SVGs (outline
// and filled forms) into the resources, so a name added here is all it takes.
#include "core/ui/icons.h"
#include "core/ui/sync_icons.h"

namespace tarvene {

// This set has no filled parameter, so each entry fixes its own form through the optional second
// value; leaving that out means the outline. Every enumerator has a case and there is no default
// label, so a compiler with switch warnings on can report an icon added to IconKind without a
// symbol. The name is held as a bare pointer and icon engines keep the Symbol, so it must be a
// literal or something else that lives for the whole run.
Symbol symbolOf(IconKind kind) {
  switch (kind) {
    case IconKind::close: return {"close"};
    case IconKind::chevronRight: return {"chevron_right"};
    case IconKind::chevronLeft: return {"chevron_left"};
    case IconKind::chevronDown: return {"keyboard_arrow_down"};
    // The filled form, so symbolResource makes `:/symbols/book-fill.svg` of it. The book entries
    // of the home and reader sets use another symbol, `menu_book`.
    case IconKind::book: return {"book", true};
    case IconKind::home: return {"home"};
    case IconKind::search: return {"search"};
    // The document entries of the home, module and reader sets name the same symbol. Pixmaps are
    // cached by symbol name and not by entry, so they share one rendering when form, colour, size
    // and ratio agree.
    case IconKind::note: return {"description"};
    case IconKind::bookmark: return {"bookmark"};
    case IconKind::check: return {"check"};
    case IconKind::menu: return {"menu"};
    // The exclamation entry below is separate and shows `priority_high`, so changing one leaves
    // the other as it is.
    case IconKind::alert: return {"error"};
    case IconKind::folder: return {"folder"};
    case IconKind::refresh: return {"refresh"};
    case IconKind::plus: return {"add"};
    case IconKind::settings: return {"settings"};
    case IconKind::tag: return {"sell"};
    case IconKind::print: return {"print"};
    case IconKind::trash: return {"delete"};
    case IconKind::attach: return {"attach_file"};
    case IconKind::save: return {"save"};
    case IconKind::arrowForward: return {"arrow_forward"};
    case IconKind::cloudDownload: return {"cloud_download"};
    case IconKind::splitView: return {"vertical_split"};
    case IconKind::exclamation: return {"priority_high"};
    case IconKind::minus: return {"remove"};
    case IconKind::calendar: return {"calendar_month"};
    case IconKind::upload: return {"upload_file"};
    case IconKind::editNote: return {"edit_note"};
    case IconKind::radioOn: return {"radio_button_checked"};
    case IconKind::radioOff: return {"radio_button_unchecked"};
    case IconKind::barChart: return {"bar_chart"};
    case IconKind::checkCircle: return {"check_circle", true};
    case IconKind::circle: return {"circle"};
    case IconKind::person: return {"person"};
    // kLastIconKind in icons.h names this entry; an icon appended after it in the enum has to move
    // that constant too.
    case IconKind::place: return {"location_on"};
  }
  // Reached only by a value that matches no enumerator, such as a cast integer. Without this
  // return, using the result of such a call would be undefined behaviour.
  return {};
}

// The caller chooses the form here, so one entry serves both states: house gives `home` when
// filled is false and `home-fill` when it is true. Both SVGs must therefore be in the resources,
// or the state whose file is absent is drawn as an empty pixmap.
Symbol symbolOf(HomeIcon icon, bool filled) {
  // Joins the caller's flag to the name, so a case decides only the symbol and cannot forget the
  // form.
  auto pick = [filled](const char* name) { return Symbol{name, filled}; };
  switch (icon) {
    case HomeIcon::house: return pick("home");
    case HomeIcon::book: return pick("menu_book");
    case HomeIcon::magnifier: return pick("search");
    case HomeIcon::searchDocument: return pick("find_in_page");
    case HomeIcon::document: return pick("description");
    case HomeIcon::pencilSquare: return pick("edit_square");
    case HomeIcon::calendar: return pick("calendar_month");
    case HomeIcon::folder: return pick("folder");
    case HomeIcon::heart: return pick("favorite");
    case HomeIcon::abc: return pick("abc");
    case HomeIcon::bubbles: return pick("forum");
    case HomeIcon::bookCircle: return pick("auto_stories");
    case HomeIcon::grid: return pick("grid_view");
    case HomeIcon::question: return pick("help");
    case HomeIcon::gear: return pick("settings");
    case HomeIcon::bookmark: return pick("bookmark");
    case HomeIcon::people: return pick("group");
    case HomeIcon::tag: return pick("sell");
    case HomeIcon::globe: return pick("language");
    case HomeIcon::sun: return pick("light_mode");
    case HomeIcon::playCircle: return pick("play_circle");
    case HomeIcon::clock: return pick("schedule");
    case HomeIcon::newspaper: return pick("newspaper");
    case HomeIcon::wrench: return pick("build");
    case HomeIcon::compass: return pick("explore");
    case HomeIcon::copy: return pick("content_copy");
    case HomeIcon::append: return pick("post_add");
    case HomeIcon::plus: return pick("add");
    case HomeIcon::arrowCircle: return pick("arrow_circle_right");
    case HomeIcon::refresh: return pick("refresh");
    case HomeIcon::downloadCircle: return pick("download_for_offline");
    case HomeIcon::closeCircle: return pick("cancel");
    // The reader's hand is a different symbol, `pan_tool`: the same entry name in two sets does
    // not promise the same picture.
    case HomeIcon::hand: return pick("back_hand");
    case HomeIcon::cursor: return pick("arrow_selector_tool");
    case HomeIcon::textSize: return pick("format_size");
    case HomeIcon::syncArrows: return pick("sync");
    case HomeIcon::speaker: return pick("volume_up");
    case HomeIcon::headphones: return pick("headphones");
    // kLastHomeIcon names this entry and has to follow if another is appended.
    case HomeIcon::swapArrows: return pick("swap_horiz");
  }
  return {};
}

// Each entry here is the outline form, and callers have no flag to ask for the other; a filled
// variant would need its own enumerator, as ReaderIcon does it.
Symbol symbolOf(ModuleIcon icon) {
  switch (icon) {
    case ModuleIcon::cloud: return {"cloud"};
    case ModuleIcon::cloudDownload: return {"cloud_download"};
    case ModuleIcon::downloadArrow: return {"download"};
    case ModuleIcon::clock: return {"schedule"};
    case ModuleIcon::trash: return {"delete"};
    case ModuleIcon::padlock: return {"lock"};
    case ModuleIcon::seal: return {"verified"};
    case ModuleIcon::splitPages: return {"vertical_split"};
    case ModuleIcon::document: return {"description"};
  }
  return {};
}

// Where both forms are wanted, each is an entry of its own instead of a parameter: a caller goes
// from bookmark to bookmarkFilled, or from pencil to pencilFilled, to change the look.
Symbol symbolOf(ReaderIcon icon) {
  switch (icon) {
    case ReaderIcon::sun: return {"light_mode"};
    case ReaderIcon::moon: return {"dark_mode"};
    case ReaderIcon::book: return {"menu_book"};
    case ReaderIcon::panes: return {"view_column"};
    case ReaderIcon::headphones: return {"headphones"};
    case ReaderIcon::stopCircle: return {"stop_circle"};
    case ReaderIcon::compass: return {"explore"};
    case ReaderIcon::commentary: return {"import_contacts"};
    case ReaderIcon::search: return {"search"};
    case ReaderIcon::moreDots: return {"more_vert"};
    case ReaderIcon::close: return {"close"};
    case ReaderIcon::copy: return {"content_copy"};
    case ReaderIcon::share: return {"share"};
    case ReaderIcon::noteAdd: return {"note_add"};
    case ReaderIcon::compare: return {"compare_arrows"};
    case ReaderIcon::present: return {"slideshow"};
    case ReaderIcon::chevronLeft: return {"chevron_left"};
    case ReaderIcon::chevronRight: return {"chevron_right"};
    case ReaderIcon::chevronDown: return {"keyboard_arrow_down"};
    case ReaderIcon::bookmark: return {"bookmark"};
    // Differs from the entry above only in the flag. The flag is part of the pixmap cache key and
    // of the resource path, so the two forms are never mistaken for each other.
    case ReaderIcon::bookmarkFilled: return {"bookmark", true};
    case ReaderIcon::underline: return {"format_underlined"};
    case ReaderIcon::checkBox: return {"check_box"};
    case ReaderIcon::stickyNote: return {"sticky_note_2"};
    case ReaderIcon::globe: return {"language"};
    case ReaderIcon::map: return {"map"};
    case ReaderIcon::document: return {"description"};
    case ReaderIcon::pencil: return {"edit"};
    case ReaderIcon::repeat: return {"repeat"};
    // The three speaker entries are three separate symbols, so a change of level means asking for
    // another icon, not redrawing the same one.
    case ReaderIcon::speakerOff: return {"volume_off"};
    case ReaderIcon::speakerLow: return {"volume_down"};
    case ReaderIcon::speakerLoud: return {"volume_up"};
    case ReaderIcon::speed: return {"speed"};
    case ReaderIcon::check: return {"check"};
    case ReaderIcon::trash: return {"delete"};
    case ReaderIcon::hand: return {"pan_tool"};
    case ReaderIcon::pencilFilled: return {"edit", true};
    case ReaderIcon::eraser: return {"ink_eraser"};
    case ReaderIcon::undo: return {"undo"};
    case ReaderIcon::textSize: return {"format_size"};
    case ReaderIcon::letterSizes: return {"text_fields"};
    case ReaderIcon::stackedSquares: return {"library_books"};
    case ReaderIcon::fourSquares: return {"grid_view"};
    case ReaderIcon::info: return {"info"};
    case ReaderIcon::tag: return {"sell"};
    case ReaderIcon::starFilled: return {"star", true};
    // Filled although the entry's name, unlike starFilled or pencilFilled, does not say so.
    case ReaderIcon::memo: return {"chat", true};
    case ReaderIcon::checkCircleFilled: return {"check_circle", true};
    case ReaderIcon::calendar: return {"calendar_month"};
    // kLastReaderIcon names this entry, so a new last entry must take its place there.
    case ReaderIcon::speechBubbles: return {"forum"};
  }
  return {};
}

// Only the star comes in both forms here; the other entries are outlines.
Symbol symbolOf(BlockIcon icon) {
  switch (icon) {
    // favouriteStarIcon in icons.h takes this entry for a set favourite and the next one for an
    // unset one. Both name `star`, so the shape stays the same and only the filling and the colour
    // change.
    case BlockIcon::starFilled: return {"star", true};
    case BlockIcon::starOutlined: return {"star"};
    case BlockIcon::textSmaller: return {"text_decrease"};
    case BlockIcon::textLarger: return {"text_increase"};
    case BlockIcon::letter: return {"font_download"};
    case BlockIcon::systemMode: return {"contrast"};
    case BlockIcon::sun: return {"light_mode"};
    case BlockIcon::moon: return {"dark_mode"};
    case BlockIcon::splitColumns: return {"vertical_split"};
    case BlockIcon::linkChain: return {"link"};
    case BlockIcon::linkCircled: return {"link_off"};
    case BlockIcon::plus: return {"add"};
    case BlockIcon::clear: return {"close"};
    case BlockIcon::download: return {"download"};
  }
  return {};
}

// All entries are outlines, and the editing commands mostly map to the `format_` family. The
// switch covers the whole enum, so a new NoteIcon needs its case here as well as its place in
// icons.h.
Symbol symbolOf(NoteIcon icon) {
  switch (icon) {
    case NoteIcon::back: return {"arrow_back_ios_new"};
    case NoteIcon::look: return {"palette"};
    case NoteIcon::print: return {"print"};
    case NoteIcon::passage: return {"format_quote"};
    case NoteIcon::image: return {"image"};
    case NoteIcon::paste: return {"content_paste"};
    case NoteIcon::sticky: return {"sticky_note_2"};
    case NoteIcon::shape: return {"shapes"};
    case NoteIcon::table: return {"table"};
    case NoteIcon::date: return {"calendar_today"};
    case NoteIcon::findReplace: return {"find_replace"};
    case NoteIcon::undo: return {"undo"};
    case NoteIcon::redo: return {"redo"};
    case NoteIcon::bold: return {"format_bold"};
    case NoteIcon::italic: return {"format_italic"};
    case NoteIcon::underline: return {"format_underlined"};
    case NoteIcon::strike: return {"format_strikethrough"};
    case NoteIcon::subscript: return {"subscript"};
    case NoteIcon::superscript: return {"superscript"};
    case NoteIcon::textColor: return {"format_color_text"};
    case NoteIcon::background: return {"format_color_fill"};
    case NoteIcon::clearFormat: return {"format_clear"};
    case NoteIcon::alignLeft: return {"format_align_left"};
    case NoteIcon::alignCenter: return {"format_align_center"};
    case NoteIcon::alignRight: return {"format_align_right"};
    case NoteIcon::justify: return {"format_align_justify"};
    case NoteIcon::heading: return {"title"};
    case NoteIcon::ordered: return {"format_list_numbered"};
    case NoteIcon::bullet: return {"format_list_bulleted"};
    case NoteIcon::checklist: return {"checklist"};
    // The same symbol as the passage entry above, so the two look alike on screen; giving one of
    // them another picture means changing its line alone.
    case NoteIcon::quote: return {"format_quote"};
    case NoteIcon::indent: return {"format_indent_increase"};
    case NoteIcon::outdent: return {"format_indent_decrease"};
    case NoteIcon::link: return {"link"};
    case NoteIcon::search: return {"search"};
  }
  return {};
}

// SyncIcon comes from sync_icons.h and not from icons.h, which is why that header is included
// above. Its symbols still go through the same path, cache and tinting functions, since those take
// a Symbol and know nothing of the sets.
Symbol symbolOf(SyncIcon icon) {
  switch (icon) {
    case SyncIcon::cloud: return {"cloud"};
    // As in the reader set, the filled form is an entry of its own beside the outline.
    case SyncIcon::cloudFilled: return {"cloud", true};
    case SyncIcon::folder: return {"folder"};
    case SyncIcon::openFolder: return {"folder_open"};
    case SyncIcon::syncArrows: return {"sync"};
    case SyncIcon::laptop: return {"laptop_mac"};
    case SyncIcon::phone: return {"mobile"};
    case SyncIcon::padlock: return {"lock"};
    case SyncIcon::eye: return {"visibility"};
    case SyncIcon::eyeOff: return {"visibility_off"};
    case SyncIcon::copy: return {"content_copy"};
    case SyncIcon::trash: return {"delete"};
    case SyncIcon::personCheck: return {"how_to_reg"};
  }
  return {};
}

}  // namespace tarvene
