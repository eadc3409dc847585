// Screens grabbed to <build>/screenshots for a person to look at: the reader
// wide with parallels, narrow, in the dark palette and in English.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/ui/theme.h"
#include "reader/ui/reader_page.h"
#include "screen_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Verses 1 to 6 of Genesis 1, in order: addBible numbers them by position, so a line inserted or
// moved here renumbers the ones after it. kWeb has the same six places, which gives each verse of
// the main text a partner in the parallel column.
const char* const kKjv[] = {
    "In the beginning God created the heaven and the earth.",
    "And the earth was without form, and void; and darkness was upon the face of the deep. And the Spirit of God "
    "moved upon the face of the waters.",
    "And God said, Let there be light: and there was light.",
    "And God saw the light, that it was good: and God divided the light from the darkness.",
    "And God called the light Day, and the darkness he called Night. And the evening and the morning were the first "
    "day.",
    "And God said, Let there be a firmament in the midst of the waters, and let it divide the waters from the waters.",
};
const char* const kWeb[] = {
    "In the beginning, God created the heavens and the earth.",
    "The earth was formless and empty. Darkness was on the surface of the deep and God's Spirit was hovering over the "
    "surface of the waters.",
    "God said, \"Let there be light,\" and there was light.",
    "God saw the light, and saw that it was good. God divided the light from the darkness.",
    "God called the light \"day\", and the darkness he called \"night\". There was evening and there was morning, the "
    "first day.",
    "God said, \"Let there be an expanse in the middle of the waters, and let it divide the waters from the waters.\"",
};

// The theme is applied to the whole application rather than to one page, so the fixture sets light
// on the way in and again on the way out. Without the second call the dark test would pass its
// palette on to whatever test runs next.
class ReaderScreenshots : public test::ScreenTest {
 protected:
  // The order matters: a version has to be in the registry before it is opened, and the version is
  // open before the chapter is chosen.
  ReaderScreenshots() {
    applyTheme(buildAppTheme(Brightness::light));
    addBible("kjv", "King James Version", kKjv);
    addBible("web", "World English Bible", kWeb);
    openBibleVersion(controller, "kjv");
    goToChapter(controller, 1, 1);
  }
  ~ReaderScreenshots() override { applyTheme(buildAppTheme(Brightness::light)); }
  // N is deduced from the array, so the loop follows its length: index 0 is stored as verse 1 and
  // index 5 as verse 6.
  template <size_t N>
  void addBible(const QString& id, const QString& title, const char* const (&verses)[N]) {
    test::BibleFixture fixture;
    fixture.id = id;
    fixture.titles = {{"en", title}};
    fixture.info["language"] = QStringLiteral("en");
    for (size_t i = 0; i < N; ++i) fixture.verses.push_back({1, 1, int(i) + 1, QString::fromUtf8(verses[i]), {}});
    fixture.chapter(1, 2, 3, id);
    registry->addBible(fixture, QStringLiteral("en"));
  }
  // Rebuilds the page directly and then runs the pending events, so the grab sees laid-out text.
  // The only check is that the picture file exists; how it looks is judged by eye.
  void shoot(int width, int height, const QString& name) {
    // The page gets a shared pointer that does not own the fixture's controller. Being local, the
    // page is gone before the controller is.
    ReaderPage page(shared());
    page.resize(width, height);
    page.show();
    page.rebuildNow();
    QApplication::processEvents();
    const QString path = test::grabScreenshot(page, name);
    EXPECT_TRUE(QFile::exists(path));
  }
};

TEST_F(ReaderScreenshots, WideWithAParallel) {
  setParallelVersions(controller, {QStringLiteral("web")});
  shoot(1280, 800, QStringLiteral("reader_wide_parallel"));
}

TEST_F(ReaderScreenshots, Narrow) { shoot(420, 780, QStringLiteral("reader_narrow")); }

TEST_F(ReaderScreenshots, DarkPalette) {
  applyTheme(buildAppTheme(Brightness::dark));
  shoot(900, 700, QStringLiteral("reader_dark"));
}

TEST_F(ReaderScreenshots, English) {
  // The language is set before the book list is reloaded, so the reload runs under the new one.
  setUiLang(UiLang::en);
  reloadBookList(controller);
  state().selectedVerses = {1, 3};
  shoot(900, 700, QStringLiteral("reader_english_selection"));
}

// A 480 px window in each language, with a parallel and a selection: every
// label of the bar and the selection strip is whole.
TEST_F(ReaderScreenshots, Narrow480InEachLanguage) {
  setParallelVersions(controller, {QStringLiteral("web")});
  for (UiLang lang : {UiLang::ko, UiLang::en, UiLang::zh}) {
    setUiLang(lang);
    reloadBookList(controller);
    // The pass before left verses 1 and 3 selected, and they would show up in this language's
    // plain picture.
    state().selectedVerses.clear();
    shoot(480, 800, QStringLiteral("reader_480_") + uiLangCode(lang));
    state().selectedVerses = {1, 3};
    shoot(480, 800, QStringLiteral("reader_480_selection_") + uiLangCode(lang));
  }
  setUiLang(UiLang::ko);
}

}  // namespace
}  // namespace tarvene
