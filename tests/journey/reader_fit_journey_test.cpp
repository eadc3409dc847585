// The reader's text, verse sheet and study pane as they fit the window,
// through the program's own composition: markers beside verse numbers of one,
// two and three digits, the verse sheet inside the window at the sizes people
// use (long verses, topics shown), and the study pane following the page
// area's width from the first install on.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <utility>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/page_stack.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/module_manager.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "search/ui/topic_views.h"
#include "support/test_support.h"

namespace tarvene {
namespace reader_fit_journey {
namespace {

constexpr int kEsther = 17;
constexpr int kPsalms = 19;
constexpr int kJohn = 43;

using journey::shownReader;
using journey::startProgram;
using journey::tapVerse;

void resizeAndSettle(MainWindow& window, int width, int height) {
  window.resize(width, height);
  test::settle();
  test::settle();
}

void closeVerseSheet(MainWindow& window) {
  auto* sheet = journey::shownChild<BottomSheet>(window);
  if (!sheet) return;
  QTest::keyClick(sheet, Qt::Key_Escape);
  test::waitUntil([&] { return journey::shownChild<VerseActionSheet>(window) == nullptr; });
  test::settle();
}

// Every marker of the verse's paragraph stands clear of its text, inside its box.
void expectMarkersBesideText(VerseList* list, int verse, size_t markers) {
  SCOPED_TRACE(verse);
  ASSERT_NE(list, nullptr);
  // Verses out of view are laid out later: bring this one in.
  ASSERT_TRUE(test::waitUntil([&] {
    list->scrollToVerse(verse);
    test::settle();
    const VerseParagraph* p = list->paragraphForVerse(verse);
    return p && p->markers().size() == markers && p->width() > 0;
  }));
  const VerseParagraph* p = list->paragraphForVerse(verse);
  const QRectF text = p->blockInfo(0).rect;
  for (size_t m = 0; m < markers; ++m) {
    const QRectF r = p->markerRect(static_cast<int>(m));
    EXPECT_GE(r.left(), text.right()) << "marker " << m;
    EXPECT_LE(r.right(), p->width()) << "marker " << m;
    EXPECT_LE(r.bottom(), p->height()) << "marker " << m;
  }
}

// The verse scrolled into view, for a screenshot that shows it.
void bringIntoView(HomeFrame* frame, int verse) {
  VerseList* list = journey::shownList(shownReader(frame));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(test::waitUntil([&] {
    list->scrollToVerse(verse);
    test::settle();
    return journey::verseInView(list, verse);
  }));
  test::settle();
}

// English and dark, once the old look has faded out.
void englishAndDark(MainWindow& window, AppController& c) {
  setUiLanguage(c, UiLang::en);
  setThemeMode(c, ThemeMode::dark);
  test::settle();
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::settle();
}

void markVerse(VerseActionSheet* sheet, const char* control) {
  auto* button = sheet->findChild<QAbstractButton*>(QString::fromLatin1(control));
  ASSERT_NE(button, nullptr) << control;
  button->click();
  test::settle();
}

TEST(JourneyReaderFit, MarkersStandBesideVerseNumbersOfEveryLength) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startProgram(window);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  const auto& reader = c.state<ReaderState>();

  goToChapter(c, kJohn, 3);
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  // John 3:16 bookmarked from its sheet, then two stars and a memo on 3:3.
  VerseActionSheet* sheet = tapVerse(page, 16);
  ASSERT_NE(sheet, nullptr);
  markVerse(sheet, "mark-bookmark");
  ASSERT_TRUE(test::waitUntil([&] { return reader.marks.contains(16) && reader.marks.at(16).bookmark; }));
  closeVerseSheet(window);
  expectMarkersBesideText(journey::shownList(page), 16, 1);

  sheet = tapVerse(page, 3);
  ASSERT_NE(sheet, nullptr);
  auto* memo = sheet->findChild<QWidget*>("memo-field");
  ASSERT_NE(memo, nullptr);
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("born again"));
  markVerse(sheet, "mark-bookmark");
  if (auto* star = sheet->findChild<QAbstractButton*>("star-2")) star->click();
  test::settle();
  auto* save = window.findChild<QPushButton*>("memo-save");
  ASSERT_NE(save, nullptr);
  save->click();
  ASSERT_TRUE(test::waitUntil([&] { return reader.marks.contains(3) && reader.marks.at(3).note.has_value(); }));
  test::settle();
  const size_t markers3 = reader.marks.at(3).stars + 2;  // the stars, the bookmark and the memo
  expectMarkersBesideText(journey::shownList(page), 3, markers3);

  // Psalm 119:176, a three-digit verse at the end of the longest chapter.
  goToChapter(c, kPsalms, 119, 176);
  test::settle();
  page = shownReader(frame);
  sheet = tapVerse(page, 176);
  ASSERT_NE(sheet, nullptr);
  markVerse(sheet, "mark-bookmark");
  ASSERT_TRUE(test::waitUntil([&] { return reader.marks.contains(176) && reader.marks.at(176).bookmark; }));
  closeVerseSheet(window);
  expectMarkersBesideText(journey::shownList(page), 176, 1);
  bringIntoView(frame, 176);
  test::grabScreenshot(window, QStringLiteral("journey-fit-markers-psalm-ko-light"));

  goToChapter(c, kJohn, 3, 16);
  test::settle();
  page = shownReader(frame);
  expectMarkersBesideText(journey::shownList(page), 16, 1);
  bringIntoView(frame, 3);
  test::grabScreenshot(window, QStringLiteral("journey-fit-markers-john-3-ko-light"));
  bringIntoView(frame, 16);
  test::grabScreenshot(window, QStringLiteral("journey-fit-markers-john-16-ko-light"));
  ASSERT_NO_FATAL_FAILURE(englishAndDark(window, c));
  page = shownReader(frame);
  expectMarkersBesideText(journey::shownList(page), 16, 1);
  expectMarkersBesideText(journey::shownList(page), 3, markers3);
  bringIntoView(frame, 3);
  test::grabScreenshot(window, QStringLiteral("journey-fit-markers-john-3-en-dark"));
  bringIntoView(frame, 16);
  test::grabScreenshot(window, QStringLiteral("journey-fit-markers-john-16-en-dark"));
}

// The sheet's panel lies inside the window, and its memo field and "메모 저장"
// can be scrolled into the part of the sheet that shows.
void expectSheetFits(MainWindow& window, VerseActionSheet* sheet) {
  ASSERT_NE(sheet, nullptr);
  auto* host = journey::shownChild<BottomSheet>(window);
  ASSERT_NE(host, nullptr);
  test::settle();
  const QRect panel(host->panel()->mapTo(&window, QPoint(0, 0)), host->panel()->size());
  EXPECT_TRUE(window.rect().contains(panel))
      << "panel " << panel.y() << "+" << panel.height() << " in " << window.height();
  EXPECT_GE(panel.top(), kBottomSheetTopMargin) << "the window's top stays in view above the sheet";
  const QRect content(sheet->mapTo(&window, QPoint(0, 0)), sheet->size());
  EXPECT_TRUE(panel.contains(content)) << "content " << content.y() << "+" << content.height();
  auto* scroll = sheet->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // The memo row ends the sheet: scrolled to the end, it shows whole.
  QScrollBar* bar = scroll->verticalScrollBar();
  bar->setValue(bar->maximum());
  test::settle();
  EXPECT_EQ(bar->value(), bar->maximum()) << "the sheet stays where it was scrolled";
  for (const char* name : {"memo-field", "memo-save"}) {
    auto* w = sheet->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(w, nullptr) << name;
    const QRect shown(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << name << " reachable by scrolling";
    const QRect inWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
    EXPECT_TRUE(panel.contains(inWindow)) << name << " inside the panel";
  }
}

// The program from its first window with the bundled library and Nave's topics installed, on the reader.
void startWithTopics(MainWindow& window, HomeFrame*& frame) {
  frame = startProgram(window);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  frame->rail()->entry(Section::library)->click();
  ASSERT_TRUE(journey::downloadFromManager(window, frame->controller(), QStringLiteral("topics-nave")));
  frame->rail()->entry(Section::bible)->click();
  test::settle();
}

TEST(JourneyReaderFit, TheVerseSheetFitsTheWindowAndScrollsItsContent) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = nullptr;
  // The topical index puts its topics into the sheet.
  ASSERT_NO_FATAL_FAILURE(startWithTopics(window, frame));
  AppController& c = frame->controller();

  const struct {
    int width, height, book, chapter, verse;
    const char* shot;
  } cases[] = {
      {1280, 800, kJohn, 3, 16, "journey-fit-sheet-1280x800-ko-light"},
      {1280, 600, kJohn, 3, 16, nullptr},
      {480, 700, kJohn, 3, 16, nullptr},
      {1280, 800, kEsther, 8, 9, nullptr},
      {1280, 600, kEsther, 8, 9, "journey-fit-sheet-esther-1280x600-ko-light"},
      {480, 700, kEsther, 8, 9, "journey-fit-sheet-esther-480x700-ko-light"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " " << k.book << ":" << k.chapter << ":"
                                    << k.verse);
    resizeAndSettle(window, k.width, k.height);
    goToChapter(c, k.book, k.chapter, k.verse);
    test::settle();
    ReaderPage* page = shownReader(frame);
    ASSERT_NE(page, nullptr);
    VerseActionSheet* sheet = tapVerse(page, k.verse);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return sheet->findChild<QWidget*>("verse-topic-chip") != nullptr; }))
        << "the topics are shown";
    expectSheetFits(window, sheet);
    if (k.shot) {
      test::grabScreenshot(window, QString::fromLatin1(k.shot));
    }
    // The window made smaller with the sheet open: the sheet follows.
    if (k.height == 800) {
      resizeAndSettle(window, k.width, 600);
      expectSheetFits(window, journey::shownChild<VerseActionSheet>(window));
    }
    closeVerseSheet(window);
  }

  ASSERT_NO_FATAL_FAILURE(englishAndDark(window, c));
  for (const QSize size : {QSize(1280, 800), QSize(480, 700)}) {
    resizeAndSettle(window, size.width(), size.height());
    goToChapter(c, kEsther, 8, 9);
    test::settle();
    VerseActionSheet* sheet = tapVerse(shownReader(frame), 9);
    expectSheetFits(window, sheet);
    test::grabScreenshot(window,
                         QStringLiteral("journey-fit-sheet-esther-%1x%2-en-dark").arg(size.width()).arg(size.height()));
    closeVerseSheet(window);
  }
}

// A text that shouts: two capitals in a row and no small letter (Nave's own headings are in capitals);
// "R. V." and Roman numerals are no shouting.
bool shouts(const QString& text) {
  static const QRegularExpression capitals(QStringLiteral("[A-Z]{2,}"));
  static const QRegularExpression roman(QStringLiteral("^[IVXL]+$"));
  for (auto it = capitals.globalMatch(text); it.hasNext();)
    if (!roman.match(it.next().captured()).hasMatch()) return true;
  return false;
}

// In the Korean interface a verse's topics and a topic's page read in Korean, or where the index has no
// Korean for a name or heading, in readable case: of John 21:2's topics (Cana, fishermen, Nathanael,
// Thomas) the smaller ones have no Korean names.
TEST(JourneyReaderFit, TopicNamesAndHeadingsDoNotShoutInTheKoreanInterface) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(startWithTopics(window, frame));
  AppController& c = frame->controller();
  ASSERT_EQ(uiLang(), UiLang::ko);
  for (const auto& [chapter, verse] : {std::pair{3, 16}, std::pair{21, 2}}) {
    SCOPED_TRACE(testing::Message() << "John " << chapter << ":" << verse);
    goToChapter(c, kJohn, chapter, verse);
    test::settle();
    VerseActionSheet* sheet = tapVerse(shownReader(frame), verse);
    ASSERT_NE(sheet, nullptr);
    QList<QPushButton*> chips;
    ASSERT_TRUE(test::waitUntil([&] {
      chips = sheet->findChildren<QPushButton*>(QStringLiteral("verse-topic-chip"));
      return !chips.isEmpty();
    }));
    QStringList names;
    for (QPushButton* chip : chips) {
      names << chip->text();
      EXPECT_FALSE(shouts(chip->text())) << chip->text().toStdString();
      EXPECT_FALSE(shouts(chip->toolTip())) << chip->toolTip().toStdString();
    }
    if (chapter != 21) {
      closeVerseSheet(window);
      continue;
    }
    // A topic the index has no Korean name for, in readable case ("Cana", "Fishermen").
    static const QRegularExpression latin(QStringLiteral("^[A-Z][a-z]+"));
    const qsizetype english = names.indexOf(latin);
    ASSERT_GE(english, 0) << names.join(", ").toStdString();
    const QString name = names.at(english);
    test::grabScreenshot(window, QStringLiteral("journey-topics-readable-case-ko"));
    // Its page: the title, the line under it and its headings.
    QTest::mouseClick(chips.at(english), Qt::LeftButton);
    TopicPage* page = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      page = journey::shownChild<TopicPage>(window);
      return page != nullptr;
    }));
    test::settle();
    auto* title = page->findChild<QLabel*>(QStringLiteral("page-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), name);
    const auto lines = page->findChildren<QLabel*>(QStringLiteral("topic-line-text"));
    EXPECT_FALSE(lines.isEmpty());
    for (QLabel* line : lines) EXPECT_FALSE(shouts(line->text())) << line->text().toStdString();
    for (QLabel* line : page->findChildren<QLabel*>(QStringLiteral("topic-info")))
      EXPECT_FALSE(shouts(line->text())) << line->text().toStdString();
    test::grabScreenshot(window, QStringLiteral("journey-topic-page-readable-case-ko"));
  }
}

TEST(JourneyReaderFit, TheStudyPaneFollowsThePageAreaFromTheFirstInstall) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  auto paneShown = [&] {
    ReaderPage* shown = shownReader(frame);
    return shown && shown->studyPane() && shown->studyPane()->isVisible();
  };
  // With the pane beside the text the verse it shows is tinted as focused.
  auto listFollowsTaps = [&] {
    VerseList* list = journey::shownList(shownReader(frame));
    const VerseParagraph* first = list ? list->paragraphForVerse(1) : nullptr;
    return first && first->look().kind == ParagraphBackground::focused;
  };
  // Right after the install: Genesis 1 beside the full rail, narrower than the wide layout.
  test::settle();
  ASSERT_NE(frame->rail(), nullptr);
  EXPECT_FALSE(frame->rail()->compact());
  ASSERT_LT(pageAreaWidth(page), kWideLayoutWidth);
  EXPECT_FALSE(paneShown()) << "page area " << pageAreaWidth(page);
  EXPECT_FALSE(listFollowsTaps());
  test::grabScreenshot(window, QStringLiteral("journey-fit-first-install-1280-ko-light"));

  const struct {
    int width;
    bool pane;
  } widths[] = {{1400, true}, {1280, false}, {1500, true}, {1000, false}};
  for (const auto& w : widths) {
    SCOPED_TRACE(w.width);
    resizeAndSettle(window, w.width, 800);
    page = shownReader(frame);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pageAreaWidth(page) >= kWideLayoutWidth, w.pane);
    EXPECT_TRUE(test::waitUntil([&] { return paneShown() == w.pane; })) << "page area " << pageAreaWidth(page);
    EXPECT_EQ(listFollowsTaps(), w.pane);
    if (w.width == 1400) test::grabScreenshot(window, QStringLiteral("journey-fit-study-pane-1400-ko-light"));
  }
  AppController& c = frame->controller();
  ASSERT_NO_FATAL_FAILURE(englishAndDark(window, c));
  for (const auto& w : widths) {
    resizeAndSettle(window, w.width, 800);
    EXPECT_TRUE(test::waitUntil([&] { return paneShown() == w.pane; })) << w.width;
  }
  resizeAndSettle(window, 1280, 800);
  test::grabScreenshot(window, QStringLiteral("journey-fit-first-install-1280-en-dark"));
  resizeAndSettle(window, 1400, 800);
  test::grabScreenshot(window, QStringLiteral("journey-fit-study-pane-1400-en-dark"));
}

}  // namespace
}  // namespace reader_fit_journey
}  // namespace tarvene
