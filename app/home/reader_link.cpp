// Fills the home screens' reader seam from the reader library.
#include "home/home_links.h"

#include "core/app_controller.h"
#include "reader/data/book_list.h"
#include "reader/data/copy_text.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "home/home_frame.h"
#include "reader/ui/go_to_panel.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/stickies_page.h"
#include "reader/views/bookmarks_page.h"
#include "home/about_page.h"
#include "home/settings_links.h"
#include "home/settings_page.h"

namespace tarvene {

void linkHomeToReader() {
  auto& link = homeReaderLink();
  link.hasBible = [](AppController& c) {
    const auto& s = c.state<ReaderState>();
    return s.coreModule && s.currentVersion;
  };
  link.position = [](AppController& c) {
    const auto& s = c.state<ReaderState>();
    return std::pair{s.book, s.chapter};
  };
  link.goToChapter = [](AppController& c, int b, int ch, std::optional<int> v) { goToChapter(c, b, ch, v); };
  link.goToPreviousChapter = [](AppController& c) { goToPreviousChapter(c); };
  link.goToNextChapter = [](AppController& c) { goToNextChapter(c); };
  link.hasNextChapter = [](AppController& c) { return hasNextChapter(c); };
  link.parseVerseRef = [](AppController& c, const QString& text) -> std::optional<PlaceRef> {
    const auto ref = parseVerseRef(c, text);
    if (!ref) return std::nullopt;
    return PlaceRef{ref->book, ref->chapter, ref->verse};
  };
  link.verseRefLabel = [](AppController& c, int b, int ch, int v) { return verseRefLabel(c, b, ch, v); };
  link.lookupVerseText = [](AppController& c, int b, int ch, int v) -> std::optional<QString> {
    const auto& version = c.state<ReaderState>().currentVersion;
    if (!version) return std::nullopt;
    return version->lookupVerseText(b, ch, v);
  };
  link.versionTitle = [](AppController& c) -> QString {
    const auto& version = c.state<ReaderState>().currentVersion;
    if (!version) return {};
    const auto it = version->titles.find(contentLanguageCode(c));
    return it == version->titles.end() ? QString() : it->second;
  };
  link.versionLanguage = [](AppController& c) -> QString {
    const auto& version = c.state<ReaderState>().currentVersion;
    return version ? version->language : QString();
  };
  link.bookNames = [](AppController& c, int b) -> std::optional<std::pair<QString, QString>> {
    const auto info = bookInfo(c, b);
    if (!info) return std::nullopt;
    return std::pair{info->name, info->abbreviation};
  };
  link.firstVerseText = [](AppController& c) -> QString {
    const auto& rows = c.state<ReaderState>().rows;
    return rows.empty() ? QString() : rows.front().text;
  };
  link.recentPlaces = [](AppController& c) { return recentPlaces(c); };
  link.copyText = [](AppController& c, int b, int ch, int v) { return formatVersesForCopy(c, b, ch, {v}); };
  link.reloadBookList = [](AppController& c) { reloadBookList(c); };
}

// The reader's page for the Bible section, its stickies page for that section,
// its go-to panel, and the frame's page stack for the pages the reader opens.
void linkReaderScreens() {
  sectionPageFactories()[Section::bible] = [](std::shared_ptr<AppController> c) -> QWidget* {
    return new ReaderPage(std::move(c));
  };
  sectionPageFactories()[Section::stickies] = [](std::shared_ptr<AppController> c) -> QWidget* {
    return new StickiesPage(*c, StickiesPage::Placement::section);
  };
  // Ctrl+B and the home frame's entries open the book-page view.
  destinationFactories()[HomeDestination::bookPage] = [](std::shared_ptr<AppController> c,
                                                         const QString&) -> QWidget* { return makeBookPageView(*c); };
  auto& host = readerHost();
  host.scheduleUpdatePrompt = [](QWidget* context, AppController& c) {
    if (const auto& prompt = homeFrameHooks().scheduleUpdatePrompt) prompt(context, c);
  };
  // The bookmarks list, pushed from the home frame as from the reader.
  destinationFactories()[HomeDestination::bookmarks] = [](std::shared_ptr<AppController> c, const QString&) -> QWidget* {
    return new BookmarksPage(*c);
  };
  host.aboutPage = [](AppController& c) -> QWidget* { return new AboutPage(c, settingsPageLinks()); };
  host.aboutPageTitle = [] { return aboutPageTitle(); };
}

}  // namespace tarvene
