// Fills the home screens' reader seam from the reader library when it is built.
#include "home/home_links.h"

#ifdef TARVENE_HOME_HAS_READER
#include "core/app_controller.h"
#include "reader/data/book_list.h"
#include "reader/data/copy_text.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"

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
}

namespace {
const bool linked = (linkHomeToReader(), true);
}

}  // namespace tarvene
#endif
