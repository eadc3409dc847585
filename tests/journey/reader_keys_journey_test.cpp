// The reader by keyboard and by hand, through the program's own composition.
#include <gtest/gtest.h>

#include "core/ui/hover_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/focus_ring.h"
#include "core/ui/theme.h"
#include "home/app_update.h"
#include "home/bible_fonts_page.h"
#include "home/help_page.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "reader/bookpage/book_page_view.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/text_pane_rules.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/views/version_compare_page.h"
#include "search/ui/search_page.h"
#include "search/ui/search_result_list.h"
#include "speech/speech_controller.h"
#include "support/test_support.h"

namespace tarvene {
namespace reader_keys_journey {

constexpr int kJohn = 43;

// The program on empty folders with the King James Version installed from the welcome page.
HomeFrame* startWithKjv(MainWindow& window) {
  HomeFrame* frame = journey::startProgram(window);
  return journey::installFromWelcome(window, frame) ? frame : nullptr;
}

using journey::shownReader;
using journey::tapVerse;
VerseList* listOf(ReaderPage* page) { return journey::shownList(page); }

// The widget with the window's keyboard focus (a closed popup menu leaves the
// offscreen window inactive, so not the application's), else the window.
QWidget* focused(QWidget& window) {
  QWidget* f = window.focusWidget();
  return f ? f : &window;
}

void press(QWidget& window, int key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(focused(window), static_cast<Qt::Key>(key), modifiers);
  test::settle();
}

bool sheetOpen(QWidget& window) {
  for (auto* s : window.findChildren<VerseActionSheet*>())
    if (s->isVisible()) return true;
  return false;
}

// The action tiles top-left first, and the room between the tiles and the memo heading.
struct SheetShape {
  QStringList tiles;
  int gapBelowTiles = -1;
};
SheetShape shapeOf(VerseActionSheet* sheet) {
  SheetShape shape;
  QWidget* row = nullptr;
  for (auto* tile : sheet->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^action-")))) {
    if (!tile->isVisible()) continue;
    shape.tiles << tile->objectName();
    row = tile->parentWidget();
  }
  auto* memo = sheet->memoField();
  if (row && memo)
    shape.gapBelowTiles = memo->mapTo(sheet, QPoint(0, 0)).y() - row->mapTo(sheet, QPoint(0, row->height())).y();
  return shape;
}

// Marks change the sheet in place: same tiles in the same order, "본문 안내"
// kept, no room opening up; pages a tile opens go over a closed sheet, and
// Escape closes the top sheet, then the top pushed page.
TEST(JourneyReaderKeys, VerseSheetKeepsItsShapeAndEscapeClosesTheTopScreen) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startWithKjv(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  auto& reader = c.state<ReaderState>();
  goToChapter(c, kJohn, 3);
  test::settle();
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  VerseActionSheet* sheet = tapVerse(page, 16);
  ASSERT_NE(sheet, nullptr);
  test::settle();
  const SheetShape first = shapeOf(sheet);
  const QString guide = QStringLiteral("action-") + verseActionLabel(VerseAction::studyGuide);
  EXPECT_TRUE(first.tiles.contains(guide)) << "the page beside the rail is narrower than the wide layout";
  EXPECT_TRUE(first.tiles.contains(QStringLiteral("action-") + verseActionLabel(VerseAction::listenHere)))
      << "the device's voices read from this verse";
  EXPECT_GE(first.gapBelowTiles, 0);

  struct Mark {
    const char* control;
    std::function<bool()> stored;
  };
  const std::vector<Mark> marks{
      {"mark-bookmark", [&] { return reader.marks.contains(16) && reader.marks.at(16).bookmark; }},
      {"highlight-green", [&] { return reader.marks.contains(16) && reader.marks.at(16).highlight.has_value(); }},
      {"mark-underline", [&] { return reader.marks.contains(16) && reader.marks.at(16).underline; }},
      {"highlight-green", [&] { return reader.marks.contains(16) && !reader.marks.at(16).highlight.has_value(); }},
  };
  for (const Mark& mark : marks) {
    auto* control = sheet->findChild<QAbstractButton*>(QString::fromLatin1(mark.control));
    ASSERT_NE(control, nullptr) << mark.control;
    control->click();
    ASSERT_TRUE(test::waitUntil(mark.stored)) << mark.control;
    test::settle();
    test::settle();
    sheet = window.findChild<VerseActionSheet*>();
    ASSERT_NE(sheet, nullptr);
    const SheetShape now = shapeOf(sheet);
    EXPECT_EQ(now.tiles, first.tiles) << "after " << mark.control;
    EXPECT_EQ(now.gapBelowTiles, first.gapBelowTiles) << "after " << mark.control;
  }
  EXPECT_TRUE(sheet->findChild<QAbstractButton*>("mark-bookmark")->isChecked()) << "the sheet shows what is stored";
  test::grabScreenshot(window, QStringLiteral("journey-keys-sheet-after-marks-ko"));

  // Escape closes the sheet and nothing else.
  press(window, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return !sheetOpen(window); }));
  EXPECT_EQ(frame->pushedCount(), 0);
  EXPECT_TRUE(page->isVisible());

  // "역본 비교" closes the sheet, then its page goes on top; Escape closes that page.
  sheet = tapVerse(page, 16);
  ASSERT_NE(sheet, nullptr);
  {
    auto* tile = sheet->findChild<QWidget*>(QStringLiteral("action-") + verseActionLabel(VerseAction::compare));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
  }
  ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 1; }));
  EXPECT_NE(qobject_cast<VersionComparePage*>(frame->topPage()) ? frame->topPage()
                                                                : frame->topPage()->findChild<VersionComparePage*>(),
            nullptr);
  EXPECT_FALSE(sheetOpen(window)) << "the sheet closed before the page was pushed";
  test::grabScreenshot(window, QStringLiteral("journey-keys-compare-ko"));
  press(window, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 0; })) << "Escape closes the comparison";

  // Help from F1, closed by Escape; the reader has the keys again.
  press(window, Qt::Key_F1);
  ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 1; }));
  press(window, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 0; })) << "Escape closes Help";
  press(window, Qt::Key_F1);
  EXPECT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 1; })) << "F1 works after Escape";
  press(window, Qt::Key_Escape);
}

// The reader's more-menu opens the display sheet; its size slider follows a
// whole drag across the steps, and "글꼴 고르기" leads to the Bible fonts.
TEST(JourneyReaderKeys, DisplaySheetFromTheReaderFollowsAWholeDrag) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startWithKjv(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  const auto openSheet = [&] {
    ReaderPage* p = shownReader(frame);
    auto* more = p->appBar()->findChild<QToolButton*>("more");
    if (!more || !more->menu()) return false;
    more->menu()->popup(more->mapToGlobal(QPoint(0, more->height())));
    QAction* view = nullptr;
    if (!test::waitUntil([&] { return (view = more->menu()->findChild<QAction*>("menu-view")) != nullptr; }))
      return false;
    view->trigger();
    return test::waitUntil([&] {
      auto* slider = window.findChild<QSlider*>("text-size");
      return slider && slider->isVisible();
    });
  };
  ASSERT_TRUE(openSheet()) << "the more-menu's entry opens the display sheet";
  test::settle();
  QSlider* slider = window.findChild<QSlider*>("text-size");
  ASSERT_EQ(slider->value(), 1);
  test::grabScreenshot(window, QStringLiteral("journey-keys-display-sheet-ko"));

  // Press on the handle, move across every step to the right end, release.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->value();
  option.sliderValue = slider->value();
  const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  QPoint at = handle.center();
  QTest::mousePress(slider, Qt::LeftButton, {}, at);
  std::vector<double> seen;
  const int stepWidth = (slider->width() - handle.width()) / (slider->maximum() - slider->minimum());
  for (int step = 2; step <= 5; ++step) {
    at.rx() += stepWidth;
    QMouseEvent move(QEvent::MouseMove, QPointF(at), slider->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    test::settle();
    seen.push_back(c.settings().getDouble(QStringLiteral("fontScale")).value_or(1.0));
    ASSERT_EQ(window.findChild<QSlider*>("text-size"), slider) << "the slider stays under the pointer";
    EXPECT_EQ(window.findChild<QLabel*>("text-size-value")->text(), textScalePercent(kTextScaleSteps[step]));
  }
  QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
  test::settle();
  EXPECT_EQ(seen, (std::vector<double>{1.15, 1.3, 1.5, 1.75})) << "every step of the drag is stored";
  ASSERT_TRUE(test::waitUntil([&] {
    auto* larger = window.findChild<QToolButton*>("text-larger");
    return larger && larger->isVisible() && !larger->isEnabled();
  })) << "the sheet shows the end of the scale after the drag";

  // "글꼴 고르기" closes the sheet and pushes the Bible fonts over the reader.
  auto* fonts = window.findChild<QPushButton*>("font-choice");
  ASSERT_NE(fonts, nullptr);
  fonts->click();
  ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 1; }));
  EXPECT_NE(frame->topPage()->findChild<BibleFontsPage*>() ? frame->topPage()->findChild<BibleFontsPage*>()
                                                           : qobject_cast<BibleFontsPage*>(frame->topPage()),
            nullptr);
  EXPECT_FALSE(window.findChild<QSlider*>("text-size") && window.findChild<QSlider*>("text-size")->isVisible());
  press(window, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 0; }));

  // The same sheet in English and dark.
  {
    setUiLanguage(c, UiLang::en);
    setThemeMode(c, ThemeMode::dark);
    for (int i = 0; i < 4; ++i) test::settle();
    ASSERT_TRUE(openSheet());
    test::settle();
    test::grabScreenshot(window, QStringLiteral("journey-keys-display-sheet-en-dark"));
    press(window, Qt::Key_Escape);
    setThemeMode(c, ThemeMode::light);
    setUiLanguage(c, UiLang::ko);
    test::settle();
  }
}

// Selected text offers only entries that run, and "성경에서 찾기" opens the
// search with the text; an English word tap pins the word's card, a tap
// beside the words is a verse tap; nothing offers to read aloud without a voice.
TEST(JourneyReaderKeys, SelectionMenuRunsAndEnglishWordsPinTheirCard) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startWithKjv(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  goToChapter(c, kJohn, 3);
  test::settle();
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  page->rebuildNow();
  EXPECT_NE(page->appBar()->findChild<QToolButton*>("listen"), nullptr) << "the device's voices: a listen button";
  ASSERT_TRUE(hasReadingVoice(c));

  // A tap on "begotten" in 3:16 pins its word card.
  VerseList* list = listOf(page);
  ASSERT_NE(list, nullptr);
  list->scrollToVerse(16);
  ASSERT_TRUE(test::waitUntil([&] { return journey::verseInView(list, 16); }));
  test::settle();
  const int index = list->paragraphIndexForVerse(16);
  const QRect shown = list->view()->paragraphViewportRect(index);
  std::optional<QPoint> begotten;
  for (int y = shown.top() + 2; y < shown.bottom() && !begotten; y += 4)
    for (int x = shown.left(); x < shown.right() && !begotten; x += 3) {
      const auto hit = list->view()->paragraphs()[static_cast<size_t>(index)]->wordAt(QPointF(x, y) - QPointF(shown.topLeft()));
      if (hit && hit->word == QLatin1String("begotten")) begotten = QPoint(x, y);
    }
  ASSERT_TRUE(begotten) << "the verse's words answer a tap";
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, *begotten);
  ASSERT_TRUE(test::waitUntil([] { return HoverCardHost::instance().isPinned(); })) << "a word of the KJV has its card";
  EXPECT_FALSE(sheetOpen(window));
  test::grabScreenshot(window, QStringLiteral("journey-keys-word-tap-en-ko"));
  HoverCardHost::instance().hide();
  test::settle();

  // Select "loved the world" and open the menu with the right button.
  list->view()->setSelection(index, {0, 11}, index, {0, 26});
  ASSERT_FALSE(list->selectedText().isEmpty());
  const QString selected = list->selectedText();
  QMenu* menu = list->makeSelectionMenu(list);
  QStringList labels;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) labels << a->text();
  EXPECT_EQ(labels,
            (QStringList{localize("복사"), localize("모두 선택"), localize("영어로 듣기"), localize("성경에서 찾기"),
                         localize("사전"), localize("노트에 넣기")}));
  QAction* find = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == localize("성경에서 찾기")) find = a;
  ASSERT_NE(find, nullptr);
  find->trigger();
  ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 1; }));
  SearchPage* search = frame->topPage()->findChild<SearchPage*>();
  ASSERT_NE(search, nullptr) << "the entry opens the search";
  EXPECT_EQ(search->findChild<QLineEdit*>("search-field")->text(), normalizedSelection(selected).left(60));
  test::grabScreenshot(window, QStringLiteral("journey-keys-selection-search-ko"));
  press(window, Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 0; }));
  delete menu;
}

// PageDown/PageUp and ↓/↑ scroll the text wherever the reader's focus is; Tab
// shows a focus ring on the bar's controls in both themes; ← / → turn the
// book view's pages; the book view leaves the focused verse and the scroll
// position as they were.
TEST(JourneyReaderKeys, KeysScrollTurnAndShowTheFocus) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startWithKjv(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  auto& reader = c.state<ReaderState>();
  goToChapter(c, kJohn, 3);
  test::settle();
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  VerseList* list = listOf(page);
  test::settle();
  QScrollBar* bar = list->view()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);

  // Keys with the focus on the reader page and on a bar button alike.
  page->setFocus();
  struct Step {
    int key;
    int sign;
  };
  for (QWidget* holder :
       {static_cast<QWidget*>(page), static_cast<QWidget*>(page->appBar()->findChild<QToolButton*>("reader-title"))}) {
    ASSERT_NE(holder, nullptr);
    holder->setFocus();
    bar->setValue(bar->maximum() / 2);
    for (const Step& step :
         {Step{Qt::Key_PageDown, +1}, Step{Qt::Key_PageUp, -1}, Step{Qt::Key_Down, +1}, Step{Qt::Key_Up, -1}}) {
      const int before = bar->value();
      press(window, step.key);
      EXPECT_EQ((bar->value() - before > 0) - (bar->value() - before < 0), step.sign)
          << "key " << step.key << " with the focus on " << holder->objectName().toStdString() << " now "
          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
      if (step.key == Qt::Key_PageDown) {
        EXPECT_GT(bar->value() - before, list->view()->viewport()->height() / 2);
      }
    }
  }

  // Tab moves through the bar with a ring round the control, light and dark.
  for (const char* mode : {"light", "dark"}) {
    setThemeMode(c, QLatin1String(mode) == QLatin1String("dark") ? ThemeMode::dark : ThemeMode::light);
    for (int i = 0; i < 4; ++i) test::settle();
    page = shownReader(frame);
    page->appBar()->findChild<QToolButton*>("reader-title")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focused(window), Qt::Key_Tab);
    test::settle();
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(page->appBar()->isAncestorOf(now)) << "Tab stays in the bar: " << now->objectName().toStdString();
    EXPECT_EQ(FocusRing::instance().target(), now) << mode;
    EXPECT_TRUE(FocusRing::instance().isVisible());
    test::grabScreenshot(window, QStringLiteral("journey-keys-focus-ring-") + QString::fromLatin1(mode));
    // A press of the mouse puts the ring away.
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(FocusRing::instance().target(), nullptr);
    test::waitUntil([&] { return !sheetOpen(window); }, 300);
    if (sheetOpen(window)) press(window, Qt::Key_Escape);
  }
  setThemeMode(c, ThemeMode::light);
  test::settle();

  // The book view from Ctrl+B: → and ← turn its pages; Escape leaves it.
  page = shownReader(frame);
  list = listOf(page);
  goToChapter(c, kJohn, 3, 16);
  ASSERT_TRUE(test::waitUntil([&] { return journey::verseInView(list, 16); }));
  ASSERT_TRUE(test::waitUntil([&] { return !list->flashVerse(); }, 4000));
  test::settle();
  const int scrolled = list->view()->verticalScrollBar()->value();
  page->setFocus();
  press(window, Qt::Key_B, Qt::ControlModifier);
  BookPageView* book = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        book = window.findChild<BookPageView*>();
        return book && book->isVisible() && book->currentPageAt(book->pageIndex()) != nullptr;
      },
      10000));
  test::settle();
  const int opened = book->pageIndex();
  press(window, Qt::Key_Right);
  ASSERT_TRUE(test::waitUntil([&] { return !book->turnAnimating(); }));
  test::settle();
  EXPECT_GT(book->pageIndex(), opened) << "→ turns forward";
  press(window, Qt::Key_Left);
  ASSERT_TRUE(test::waitUntil([&] { return !book->turnAnimating(); }));
  test::settle();
  EXPECT_EQ(book->pageIndex(), opened) << "← turns back";
  press(window, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return frame->pushedCount() == 0; }));
  test::settle();
  page = shownReader(frame);
  list = listOf(page);
  EXPECT_EQ(reader.book, kJohn);
  EXPECT_EQ(reader.chapter, 3);
  EXPECT_EQ(reader.flashVerse, 16) << "the focused verse is kept";
  EXPECT_TRUE(journey::verseInView(list, 16));
  EXPECT_EQ(list->view()->verticalScrollBar()->value(), scrolled) << "and so is the scroll position";
  EXPECT_EQ(c.settings().integer(QStringLiteral("verse"), 0), 16);
}

// The reader keeps its place while the reader visits another section: scrolled
// by hand to verse 20 (a little into it), it leaves for Home, Search and the
// module manager by the rail and comes back to verse 20 at the top, as far into
// it as before; another chapter still opens at its top.
TEST(JourneyReaderKeys, ReaderKeepsItsPlaceAcrossOtherSections) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startWithKjv(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  goToChapter(c, kJohn, 3);
  test::settle();
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  VerseList* list = listOf(page);
  ASSERT_NE(list, nullptr);
  test::settle();
  constexpr int kVerse = 20;
  constexpr int kInto = 6;
  const int index = list->paragraphIndexForVerse(kVerse);
  ASSERT_GE(index, 0);
  // By hand, as the wheel or the scroll bar would.
  list->view()->verticalScrollBar()->setValue(static_cast<int>(list->view()->paragraphRect(index).top()) + kInto);
  test::settle();
  auto topVerseAndOffset = [](VerseList* shown) -> std::pair<int, int> {
    const int value = shown->view()->verticalScrollBar()->value();
    for (int v = 1; v <= 36; ++v) {
      const QRectF r = shown->view()->paragraphRect(shown->paragraphIndexForVerse(v));
      if (!r.isNull() && r.top() <= value && value < r.bottom() + VerseParagraph::kGapBelow)
        return {v, value - static_cast<int>(r.top())};
    }
    return {0, 0};
  };
  ASSERT_EQ(topVerseAndOffset(list), std::make_pair(kVerse, kInto));

  auto clickRail = [&](Section section) {
    auto* entry =
        journey::shownChild<QAbstractButton>(window, QStringLiteral("rail-entry-%1").arg(static_cast<int>(section)));
    if (!entry) return false;
    QTest::mouseClick(entry, Qt::LeftButton);
    test::settle();
    return true;
  };
  for (Section away : {Section::home, Section::search, Section::library}) {
    SCOPED_TRACE(sectionLabelSource(away));
    ASSERT_TRUE(clickRail(away));
    ASSERT_TRUE(test::waitUntil([&] { return !journey::shownChild<ReaderPage>(window); }));
    ASSERT_TRUE(clickRail(Section::bible));
    page = shownReader(frame);
    ASSERT_NE(page, nullptr);
    list = listOf(page);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return list->view()->isLaidOut(); }));
    for (int i = 0; i < 3; ++i) test::settle();  // the lazy layout around it has settled
    EXPECT_EQ(topVerseAndOffset(list), std::make_pair(kVerse, kInto));
    test::grabScreenshot(window,
                         QStringLiteral("journey-reader-place-after-") + QString::number(static_cast<int>(away)));
  }

  // A chapter not read before opens at its top.
  goToChapter(c, kJohn, 4);
  test::settle();
  list = listOf(shownReader(frame));
  ASSERT_NE(list, nullptr);
  test::settle();
  EXPECT_EQ(list->view()->verticalScrollBar()->value(), 0);
}

// The visible one-line labels and button texts of a screen that do not fit
// their room, as "objectName: text".
QStringList clippedLabels(QWidget& root) {
  QStringList clipped;
  for (QLabel* label : root.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
        Qt::mightBeRichText(label->text()) || label->text().contains(QLatin1Char('\n')))
      continue;
    const int room = label->contentsRect().width() - 2 * label->margin() - label->indent();
    if (label->fontMetrics().horizontalAdvance(label->text()) > room + 1)
      clipped << label->objectName() + QStringLiteral(": ") + label->text();
  }
  for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty() || qobject_cast<QCheckBox*>(button)) continue;
    const int room = button->width() - (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    if (button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) > room)
      clipped << button->objectName() + QStringLiteral(": ") + button->text();
  }
  return clipped;
}

// The reader and the search on a 480 x 800 window in each language: no label is
// cut off.
TEST(JourneyReaderKeys, NarrowReaderAndSearchLabelsStayWhole) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(480, 800));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  for (const UiLang lang : {UiLang::ko, UiLang::en, UiLang::zh}) {
    const QString tag = uiLangCode(lang);
    SCOPED_TRACE(tag.toStdString());
    setUiLanguage(c, lang);
    setSection(c, Section::bible);
    goToChapter(c, kJohn, 3);
    for (int i = 0; i < 4; ++i) test::settle();
    ReaderPage* page = shownReader(frame);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return journey::crossFadeDone(window); }));
    test::settle();
    EXPECT_EQ(clippedLabels(window), QStringList()) << "reader";
    // The version's title shows whole in the narrow bar: all of it, or its name or its
    // abbreviation alone ("英王钦定本", "KJV"), never cut with an ellipsis.
    auto* switcher = page->appBar()->findChild<QToolButton*>(QStringLiteral("version-switcher"));
    ASSERT_NE(switcher, nullptr);
    EXPECT_FALSE(switcher->text().isEmpty());
    EXPECT_FALSE(switcher->text().contains(QChar(0x2026))) << switcher->text().toStdString();
    EXPECT_TRUE(switcher->accessibleName().contains(switcher->text()))
        << switcher->text().toStdString() << " of " << switcher->accessibleName().toStdString();
    EXPECT_LE(switcher->fontMetrics().horizontalAdvance(switcher->text()) + switcher->iconSize().width() + 8,
              switcher->width());
    test::grabScreenshot(window, QStringLiteral("journey-480-reader-") + tag);

    setSection(c, Section::search);
    for (int i = 0; i < 4; ++i) test::settle();
    auto* search = journey::shownChild<SearchPage>(window);
    ASSERT_NE(search, nullptr);
    auto* field = search->findChild<QLineEdit*>(QStringLiteral("search-field"));
    ASSERT_NE(field, nullptr);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("love"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] {
          auto* results = search->findChild<SearchResultView*>();
          return results && results->model() && results->isVisible();
        },
        20000));
    for (int i = 0; i < 4; ++i) test::settle();
    EXPECT_EQ(clippedLabels(window), QStringList()) << "search";
    // A language chosen while the search was shown: the page speaks it.
    EXPECT_EQ(search->findChild<QPushButton*>(QStringLiteral("scope-all"))->text(), localize("전체"));
    EXPECT_EQ(search->findChild<QPushButton*>(QStringLiteral("scope-book"))->text(), localize("성경 선택"));
    test::grabScreenshot(window, QStringLiteral("journey-480-search-") + tag);
  }
  setUiLanguage(c, UiLang::ko);
}

// A hit clicked as soon as the results show, on a program that starts on its
// home page, opens its verse in view and tinted.
TEST(JourneyReaderKeys, SearchHitClickedAsTheResultsArriveOpensItsVerse) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  {
    MainWindow window;
    ASSERT_NE(startWithKjv(window), nullptr);
  }
  MainWindow window;
  window.resize(1280, 800);
  appMain(window, {});
  window.show();
  HomeFrame* frame = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (frame = window.findChild<HomeFrame*>()) && frame->rail(); }, 20000));
  AppController& c = frame->controller();
  auto& reader = c.state<ReaderState>();
  frame->rail()->entry(Section::search)->click();
  SearchPage* searchPage = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (searchPage = window.findChild<SearchPage*>()) && searchPage->isVisible(); }));
  auto* field = searchPage->findChild<QLineEdit*>("search-field");
  QTest::keyClicks(field, QStringLiteral("living water"));
  QTest::keyClick(field, Qt::Key_Return);
  SearchResultView* results = nullptr;
  int row = -1;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        results = searchPage->findChild<SearchResultView*>();
        if (!results || !results->model() || !results->isVisible()) return false;
        for (int i = 0; i < results->model()->rowCount(); ++i) {
          const QModelIndex index = results->model()->index(i, 0);
          if (index.data(SearchResultModel::bookRole).toInt() == kJohn &&
              index.data(SearchResultModel::verseRole).toInt() == 10)
            row = i;
        }
        return row >= 0;
      },
      20000));
  // Pressed at once; whatever the page does before the release, the click holds.
  const QPoint at = results->showRow(row).center();
  QTest::mousePress(results->viewport(), Qt::LeftButton, {}, at);
  test::settle();
  QTest::mouseRelease(results->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(test::waitUntil([&] { return reader.book == kJohn && reader.chapter == 4; }));
  ReaderPage* page = shownReader(frame);
  ASSERT_NE(page, nullptr);
  // The list takes the target (its tint lasts two seconds, which a loaded machine can miss).
  ASSERT_TRUE(test::waitUntil([&] { return listOf(page) && !reader.targetVerse && reader.flashVerse == 10; }));
  ASSERT_TRUE(test::waitUntil([&] { return journey::verseInView(listOf(page), 10); })) << "John 4:10 is in view";
  EXPECT_EQ(reader.flashVerse, 10);
  test::grabScreenshot(window, QStringLiteral("journey-keys-search-hit-ko"));
}

}  // namespace reader_keys_journey
}  // namespace tarvene
