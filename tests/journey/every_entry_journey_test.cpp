// Every entry point of the composed program leads to a real screen: the rail,
// the bottom bar and its menu sheet, the reader's app bar and more-menu, the
// verse sheet's tiles, the home cards in a wide and a narrow window, the study
// tools, the help page's links and every shortcut of the action table. Each is
// used as a person would, and what it opens is checked: a page pushed with a
// body, a section shown, a sheet or a dialog open, or the state it changes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_actions.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/list_row.h"
#include "core/ui/verse_action_button.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "home/study_tools.h"
#include "journey_steps.h"
#include "main_window.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_more_menu.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "speech/speech_controller.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace every_entry_journey {

// What an entry point can change that a person sees.
struct Seen {
  int pushed = 0;
  Section section = Section::home;
  int overlays = 0;  // visible sheets, dialogs and windows of their own
  int book = 0, chapter = 0;
  double scale = 1.0;
  bool reading = false;  // a reading aloud is under way
  bool operator==(const Seen&) const = default;
};

class EveryEntry {
 public:
  EveryEntry(MainWindow& window, HomeFrame* frame) : window_(window), frame_(frame), c_(frame->controller()) {}

  Seen seen() const {
    Seen s;
    s.pushed = frame_->pushedCount();
    s.section = c_.section;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &window_ && w->isVisible()) ++s.overlays;
    for (BottomSheet* sheet : window_.findChildren<BottomSheet*>())
      if (sheet->isVisible()) ++s.overlays;
    const auto& reader = c_.state<ReaderState>();
    s.book = reader.book;
    s.chapter = reader.chapter;
    s.scale = bibleTextScale(c_);
    s.reading = speechController(c_).current.has_value();
    return s;
  }

  // Nothing opened stands in for a missing screen: a pushed page has a body.
  void expectRealScreen(const Seen& before, const std::string& what) {
    const Seen after = seen();
    EXPECT_FALSE(after == before) << what << " opened nothing";
    if (after.pushed > before.pushed) {
      QWidget* top = frame_->topPage();
      ASSERT_NE(top, nullptr) << what;
      EXPECT_FALSE(top->findChildren<QWidget*>().isEmpty()) << what << " pushed an empty page";
    }
    if (after.section != before.section) {
      ASSERT_NE(frame_->page(), nullptr) << what;
      EXPECT_NE(frame_->page()->objectName(), QStringLiteral("home-empty-section")) << what;
      EXPECT_TRUE(routeTable().has(sectionRoute(after.section), c_)) << what;
    }
    // "준비 중" marks a screen standing in for one not built; a page still reading its data says
    // "학습 자료 준비 중…" until it has it.
    for (QLabel* label : window_.findChildren<QLabel*>())
      if (label->objectName() != QLatin1String("extract-loading")) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("준비 중"))) << what;
      }
  }

  // Back to the section's page, nothing over it.
  void reset(Section section = Section::bible) {
    stopListening(c_);
    for (int round = 0; round < 5; ++round) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window_ && w->isVisible()) w->close();
      while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      for (BottomSheet* sheet : window_.findChildren<BottomSheet*>())
        if (sheet->isVisible()) sheet->hide();
      QCoreApplication::processEvents();
    }
    while (frame_->pop()) {
    }
    setSection(c_, section);
    frame_->rebuildNow();
    test::settle();
  }

  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    test::settle();
  }

  MainWindow& window_;
  HomeFrame* frame_;
  AppController& c_;
};

TEST(JourneyEveryEntry, EveryEntryPointOpensARealScreen) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  // The device speaks English: the read-aloud entries start a reading.
  test::fakes().tts->deviceLanguages = {QStringLiteral("en-US")};
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  EveryEntry entry(window, frame);
  goToChapter(c, 43, 3);
  entry.reset(Section::home);

  // The rail: every section it lists, then help and settings.
  ASSERT_NE(frame->rail(), nullptr);
  for (const SectionEntry& section : sectionEntries()) {
    SCOPED_TRACE(section.label.toStdString());
    EXPECT_TRUE(routeTable().has(sectionRoute(section.section), c));
    entry.reset(section.section == Section::home ? Section::bible : Section::home);
    const Seen before = entry.seen();
    entry.click(frame->rail()->entry(section.section));
    entry.expectRealScreen(before, "rail " + section.label.toStdString());
  }
  for (auto* railEntry : {frame->rail()->helpEntry(), frame->rail()->settingsEntry()}) {
    entry.reset(Section::home);
    const Seen before = entry.seen();
    entry.click(railEntry);
    entry.expectRealScreen(before, "rail help or settings");
  }

  // The shortcuts of the action table, each typed on the window.
  entry.reset(Section::home);
  const auto actions = availableFrameActions(c);
  ASSERT_FALSE(actions.empty());
  EXPECT_NE(actionTable().find(QStringLiteral("action-listen")), nullptr) << "Ctrl+R reads aloud";
  for (const AppAction* action : actions) {
    if (action->shortcuts.isEmpty()) continue;
    SCOPED_TRACE(action->id.toStdString());
    entry.reset(Section::bible);
    goToChapter(c, 43, 3);
    setBibleTextScale(c, 1.15);
    test::settle();
    ASSERT_NE(frame->findChild<QAction*>(action->id), nullptr) << "not bound on the window";
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const Seen before = entry.seen();
    QTest::keySequence(frame->page(), action->shortcuts.first());
    test::settle();
    entry.expectRealScreen(before, "shortcut " + action->id.toStdString());
  }
  setBibleTextScale(c, 1.0);

  // The reader's app bar and its more-menu.
  entry.reset(Section::bible);
  ReaderPage* reader = journey::shownReader(frame);
  ASSERT_NE(reader, nullptr);
  for (const char* name : {"book-view", "search", "parallel", "commentary"}) {
    SCOPED_TRACE(name);
    entry.reset(Section::bible);
    reader = journey::shownReader(frame);
    auto* button = reader->findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr);
    const Seen before = entry.seen();
    entry.click(button);
    entry.expectRealScreen(before, std::string("app bar ") + name);
  }
  for (const ReaderMenuItem& item : readerMenuItems(c, {})) {
    SCOPED_TRACE(item.name.toStdString());
    entry.reset(Section::bible);
    reader = journey::shownReader(frame);
    const Seen before = entry.seen();
    runReaderMenuEntry(reader, frame->sharedController(), item.entry);
    test::settle();
    entry.expectRealScreen(before, "more-menu " + item.name.toStdString());
  }

  // The verse sheet's tiles that open something (copy, share and select act in place).
  entry.reset(Section::bible);
  reader = journey::shownReader(frame);
  VerseActionSheet* sheet = journey::tapVerse(reader, 16);
  ASSERT_NE(sheet, nullptr);
  QStringList tiles;
  for (auto* tile : sheet->findChildren<VerseActionButton*>()) tiles << tile->objectName();
  ASSERT_FALSE(tiles.isEmpty());
  for (const QString& name : tiles) {
    if (name.endsWith(localize("복사")) || name.endsWith(localize("공유")) || name.endsWith(localize("여러 절")))
      continue;
    SCOPED_TRACE(name.toStdString());
    entry.reset(Section::bible);
    reader = journey::shownReader(frame);
    sheet = journey::tapVerse(reader, 16);
    ASSERT_NE(sheet, nullptr);
    auto* tile = sheet->findChild<VerseActionButton*>(name);
    ASSERT_NE(tile, nullptr);
    Seen before = entry.seen();
    before.overlays -= 1;  // the verse sheet closes as the tile opens its screen
    entry.click(tile);
    entry.expectRealScreen(before, "verse tile " + name.toStdString());
  }

  // The home cards, the study tools on them and the help page's links, wide and narrow.
  const QStringList cardActions{localize("이어 읽기"),     localize("본문 읽기"),      localize("모두 보기"),
                                localize("새 노트"),       localize("모아 보기"),      localize("도움말 전체 보기"),
                                localize("도움말·단축키"), localize("본문 안내 열기"), localize("자료 관리")};
  for (const int width : {1280, 1000}) {
    SCOPED_TRACE(width);
    window.resize(width, 800);
    entry.reset(Section::home);
    QStringList buttons;
    for (auto* b : frame->page()->findChildren<QPushButton*>())
      if (b->isVisible() && cardActions.contains(b->text().replace(QStringLiteral("&&"), QStringLiteral("&"))))
        buttons << b->text();
    EXPECT_TRUE(buttons.contains(localize("본문 안내 열기")));
    for (const QString& text : buttons) {
      SCOPED_TRACE(text.toStdString());
      entry.reset(Section::home);
      QPushButton* button = nullptr;
      for (auto* b : frame->page()->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text) button = b;
      ASSERT_NE(button, nullptr);
      const Seen before = entry.seen();
      entry.click(button);
      entry.expectRealScreen(before, "card " + text.toStdString());
      if (text == localize("본문 안내 열기") && width < kWideLayoutWidth) {
        ASSERT_NE(frame->topPage(), nullptr);
        EXPECT_EQ(frame->topPage()->objectName(), QStringLiteral("study-pane-page"));
        test::grabScreenshot(window, QStringLiteral("journey-every-entry-study-pane-1000"));
      }
    }
    for (const bool onHelp : {false, true}) {
      entry.reset(Section::home);
      const auto chips = [&] {
        QWidget* where = onHelp ? pushRoute(frame, QString::fromLatin1(kHelpRoute)) : frame->page();
        test::settle();
        StudyToolLinks* links = where ? where->findChild<StudyToolLinks*>() : nullptr;
        QStringList names;
        if (links)
          for (auto* chip : links->findChildren<QToolButton*>()) names << chip->objectName();
        return names;
      };
      const QStringList names = chips();
      ASSERT_FALSE(names.isEmpty());
      for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        entry.reset(Section::home);
        QWidget* where = onHelp ? pushRoute(frame, QString::fromLatin1(kHelpRoute)) : frame->page();
        ASSERT_NE(where, nullptr);
        test::settle();
        auto* chip = where->findChild<StudyToolLinks*>()->findChild<QToolButton*>(name);
        ASSERT_NE(chip, nullptr);
        const Seen before = entry.seen();
        entry.click(chip);
        entry.expectRealScreen(before, (onHelp ? "help link " : "study tool ") + name.toStdString());
      }
    }
  }

  // The bottom bar and the menu sheet of a narrow window.
  window.resize(700, 800);
  entry.reset(Section::home);
  ASSERT_NE(frame->bottomBar(), nullptr);
  for (int position = 0; position < frame->bottomBar()->count(); ++position) {
    SCOPED_TRACE(position);
    entry.reset(position == 0 ? Section::bible : Section::home);
    const Seen before = entry.seen();
    entry.click(frame->bottomBar()->cell(position));
    entry.expectRealScreen(before, "bottom bar " + std::to_string(position));
  }
  entry.reset(Section::home);
  frame->openMenuSheet();
  test::settle();
  QStringList rows;
  for (auto* row : window.findChildren<ListRow*>(QStringLiteral("menu-row")))
    if (row->isVisible()) rows << row->accessibleName();
  ASSERT_FALSE(rows.isEmpty());
  test::grabScreenshot(window, QStringLiteral("journey-every-entry-menu-sheet"));
  EXPECT_TRUE(rows.contains(localize("인물·지명·연표·지도")));
  EXPECT_TRUE(rows.contains(localize("원어 사전")));
  EXPECT_TRUE(rows.contains(localize("원어 문법 검색")));
  EXPECT_TRUE(rows.contains(localize("책갈피·메모")));
  EXPECT_TRUE(rows.contains(localize("주석")));
  EXPECT_TRUE(rows.contains(localize("주제 성구 사전")));
  EXPECT_TRUE(rows.contains(localize("사전")));
  for (const QString& name : rows) {
    SCOPED_TRACE(name.toStdString());
    entry.reset(Section::home);
    frame->openMenuSheet();
    test::settle();
    ListRow* row = nullptr;
    for (auto* r : window.findChildren<ListRow*>(QStringLiteral("menu-row")))
      if (r->isVisible() && r->accessibleName() == name) row = r;
    ASSERT_NE(row, nullptr);
    Seen before = entry.seen();
    before.overlays -= 1;  // the menu sheet closes as the row opens its screen
    entry.click(row);
    entry.expectRealScreen(before, "menu row " + name.toStdString());
  }
  entry.reset(Section::home);
  window.resize(1280, 800);
  test::settle();
}

}  // namespace every_entry_journey
}  // namespace tarvene
