// The README's pictures, taken from the program as a newcomer sets it up on
// the bundled library, in English: the reader on John 3 with the World
// English Bible beside it and the study pane; the atlas map; the language
// section on Greek. Each picture is taken only once its screen shows what the
// README says it shows. They land in the build's screenshots folder, and in
// docs/images/ when TARVENE_UPDATE_DOC_IMAGES=1 (that is how the README's
// copies are kept current).
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTest>

#include "atlas_ui/atlas_hub.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/page_stack.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "learning_ui/study_panel.h"
#include "main_window.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_list.h"
#include "study/ui/verse_study_pane.h"
#include "support/test_support.h"

namespace tarvene {
namespace readme_pictures_journey {
namespace {

using journey::shownChild;

constexpr int kJohn = 43;

// Saves the window's picture among the screenshots, and over the README's copy when asked to.
void takePicture(QWidget& window, const QString& name) {
  const QString path = test::grabScreenshot(window, QStringLiteral("readme-") + name);
  if (qEnvironmentVariable("TARVENE_UPDATE_DOC_IMAGES") != QLatin1String("1")) return;
  const QString docs = QStringLiteral(TARVENE_SOURCE_DIR "/docs/images");
  QDir().mkpath(docs);
  const QString target = docs + QLatin1Char('/') + name + QStringLiteral(".png");
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
}

TEST(JourneyReadmePictures, ReaderAtlasAndLanguageSection) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  const test::FakePlugins plugins = test::installFakePlugins();
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1600, 1000));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ASSERT_TRUE(journey::downloadFromLibrary(window, frame,
                                           {"en-web", "commentary-mhcc", "summary-mhcc", "topics-nave", "crossref-web",
                                            "facts-strongs", "grc-sblgnt", "lexicon-strongs"}));
  setUiLanguage(c, UiLang::en);
  test::settle();
  ASSERT_TRUE(journey::crossFadeDone(window));

  // The reader: John 3:16 beside the World English Bible, the study pane on the verse.
  frame->rail()->entry(Section::bible)->click();
  ReaderPage* page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  setParallelBibles(c, {QStringLiteral("en-web")});
  goToChapter(c, kJohn, 3, 16);
  auto& reader = c.state<ReaderState>();
  ASSERT_TRUE(test::waitUntil([&] { return reader.parallels.size() == 1 && reader.parallels[0]; }));
  test::settle();
  page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return page->studyPane() && page->studyPane()->isVisible(); }))
      << "the study pane stands beside the text at 1600 px";
  // Beside the pane a tap puts the verse in it (a sheet, where one opens, is closed with Escape).
  journey::tapVerse(page, 16);
  if (auto* sheet = shownChild<BottomSheet>(window)) QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return shownChild<VerseActionSheet>(window) == nullptr; }));
  ASSERT_TRUE(test::waitUntil([&] {
    ReaderPage* shown = journey::shownReader(frame);
    auto* pane = shown ? shownChild<VerseStudyPane>(*shown) : nullptr;
    return pane && pane->shownVerse() == 16;
  }));
  test::settle();
  EXPECT_TRUE(journey::verseInView(journey::shownList(journey::shownReader(frame)), 16));
  ASSERT_NO_FATAL_FAILURE(takePicture(window, QStringLiteral("reader")));

  // The atlas map (Ctrl+M, its map tab).
  QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
  AtlasHub* hub = journey::waitShown<AtlasHub>(window);
  ASSERT_NE(hub, nullptr);
  hub->setCurrentTab(AtlasHub::mapTab);
  test::settle();
  ASSERT_TRUE(hub->map() && hub->map()->isVisible());
  ASSERT_NO_FATAL_FAILURE(takePicture(window, QStringLiteral("atlas")));
  popToFirstPage(hub);
  test::settle();

  // The language section on Greek.
  frame->rail()->entry(Section::language)->click();
  StudyPanel* panel = journey::waitShown<StudyPanel>(window);
  ASSERT_NE(panel, nullptr);
  auto* greek = panel->findChild<StudyLanguageTile*>(QStringLiteral("study-language-grc"));
  ASSERT_NE(greek, nullptr);
  QTest::mouseClick(greek, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] {
    StudyPanel* p = shownChild<StudyPanel>(window);
    return p && p->language() == QLatin1String("grc");
  }));
  test::settle();
  ASSERT_NO_FATAL_FAILURE(takePicture(window, QStringLiteral("language")));
}

}  // namespace
}  // namespace readme_pictures_journey
}  // namespace tarvene
