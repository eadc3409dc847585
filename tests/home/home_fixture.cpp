#include "home_fixture.h"

namespace tarvene::test {

HomeTest::HomeTest() : savedLink_(homeReaderLink()), savedSections_(sectionPageFactories()) {
  setUiLang(UiLang::ko);
  // The frame lists a section only when its page exists; these tests walk the
  // navigation of a program in which every section has one.
  for (const Section section : {Section::bible, Section::search, Section::notes, Section::stickies, Section::plan,
                                Section::sermons, Section::prayers, Section::dictionaries, Section::language,
                                Section::library}) {
    auto& factory = sectionPageFactories()[section];
    if (!factory) factory = [](std::shared_ptr<AppController>) -> QWidget* { return new QWidget; };
  }
  controller->settingsStore = SettingsStore::inMemory();
  QObject::connect(controller.get(), &AppController::changed, [this] { ++notifications; });
  auto r = reader;
  auto& link = homeReaderLink();
  link = {};
  link.hasBible = [r](AppController&) { return r->hasBible; };
  link.position = [r](AppController&) { return std::pair{r->book, r->chapter}; };
  link.goToChapter = [r](AppController& c, int b, int ch, std::optional<int> v) {
    r->book = b;
    r->chapter = ch;
    r->opened.push_back({b, ch, v});
    c.section = Section::bible;
    c.notifyListeners();
  };
  // The reader's rule, over the fake book list; a book missing from the list counts one chapter.
  link.goToPreviousChapter = [r, &link](AppController& c) {
    if (r->chapter >= 2) return link.goToChapter(c, r->book, r->chapter - 1, std::nullopt);
    if (r->book < 2) return;
    const auto it = r->chapters.find(r->book - 1);
    link.goToChapter(c, r->book - 1, it == r->chapters.end() ? 1 : it->second, std::nullopt);
  };
  link.hasNextChapter = [r](AppController&) { return r->book < static_cast<int>(r->chapters.size()); };
  link.goToNextChapter = [r, &link](AppController& c) { link.goToChapter(c, r->book + 1, 1, std::nullopt); };
  link.lookupVerseText = [r](AppController&, int b, int ch, int v) -> std::optional<QString> {
    const auto it = r->verses.find({b, ch, v});
    if (it == r->verses.end()) return std::nullopt;
    return it->second;
  };
  link.verseRefLabel = [](AppController&, int b, int ch, int v) {
    return QStringLiteral("%1 %2:%3").arg(b).arg(ch).arg(v);
  };
}

HomeTest::~HomeTest() {
  homeReaderLink() = savedLink_;
  sectionPageFactories() = savedSections_;
  setUiLang(UiLang::ko);
}

}  // namespace tarvene::test
