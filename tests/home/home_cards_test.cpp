/*
 * Tests the single home cards and the data behind them: the verse of the day, the study chips and
 * resource counts, recent places, the welcome tips and the passage guide button. Most tests call a
 * card's make function with the fixture's controller, look at the labels and buttons inside, and
 * click one to see what changes in the settings, the section or the reading place. The last two
 * build a whole HomeFrame, because the result depends on the page around the card. The route
 * table, theme and language are shared by the process, so the tests that change them set them
 * again before they end.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimeZone>

#include "core/ui/chip.h"
#include "core/ui/theme.h"
#include "home/home_cards.h"
#include "home/home_dashboard.h"
#include "home/home_frame.h"
#include "home_fixture.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class HomeCardsTest : public test::HomeTest {};

// The King James Version holds every verse of the list.
TEST_F(HomeCardsTest, VerseOfTheDayRotatesByCalendarDay) {
  // The list has 40 verses and is indexed by the day of the year from 0. 9 February is 31 + 8 =
  // 39, the last entry, and 10 February is 40, which wraps to entry 0. The first two cases show
  // that the time of day does not matter, and 2 January of the next year that the count restarts
  // at each new year.
  const struct {
    QDateTime at;
    int book, chapter, verse;
  } cases[] = {
      {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 43, 3, 16},  {QDateTime(QDate(2026, 1, 1), QTime(23, 59)), 43, 3, 16},
      {QDateTime(QDate(2026, 2, 9), QTime(8, 0)), 52, 5, 16},   // day 39
      {QDateTime(QDate(2026, 2, 10), QTime(0, 1)), 43, 3, 16},  // day 40
      {QDateTime(QDate(2027, 1, 2), QTime(12, 0)), 19, 23, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
    const auto v = verseOfTheDay(*controller, c.at);
    ASSERT_TRUE(v);
    EXPECT_EQ(std::tuple(v->book, v->chapter, v->verse), std::tuple(c.book, c.chapter, c.verse));
  }
}

TEST_F(HomeCardsTest, DaylightSavingDoesNotShiftTheDay) {
  // In a zone that springs forward in March, an early-morning time after the
  // change is fewer than whole 24-hour days from 1 January midnight.
  const QTimeZone zone("Europe/Berlin");
  // The zone comes from the system's time zone data; without it the date below would test nothing
  // about the clock change.
  ASSERT_TRUE(zone.isValid());
  const QDateTime morning(QDate(2026, 4, 10), QTime(0, 30), zone);
  // Counted in dates this is 31 + 28 + 31 + 9 = 99. In elapsed time the lost hour leaves it half
  // an hour short of 99 days, so dividing by 24 hours would give 98.
  const int day = QDate(2026, 1, 1).daysTo(QDate(2026, 4, 10));
  EXPECT_EQ(dayOfYearIndex(morning), day);
  const auto v = verseOfTheDay(*controller, morning);
  ASSERT_TRUE(v);
  // Day 99 leaves 19 when divided by 40, so the expected verse is entry 19.
  const auto& expected = dailyVerses[static_cast<size_t>(day % 40)];
  EXPECT_EQ(std::tuple(v->book, v->chapter, v->verse), std::tuple(expected.book, expected.chapter, expected.verse));
}

// The Hebrew Bible has no John 3:16, the first day's verse: the next one it holds is shown.
TEST_F(HomeCardsTest, VerseOfTheDaySkipsVersesTheVersionLacks) {
  useOwnLibrary({"core", "hbo-oshb"}, QStringLiteral("hbo-oshb"));
  const auto v = verseOfTheDay(*controller, QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
  ASSERT_TRUE(v);
  // Psalm 23:1 is the entry after John 3:16, the same one that 2 January shows when every verse is
  // present.
  EXPECT_EQ(std::tuple(v->book, v->chapter, v->verse), std::tuple(19, 23, 1));
  EXPECT_FALSE(v->text.isEmpty());
  closeCurrentVersion(*controller);
  // With no version open there is no text to search, so the result is empty and not a verse
  // without text.
  EXPECT_FALSE(verseOfTheDay(*controller, QDateTime(QDate(2026, 1, 1), QTime(9, 0))));
}

TEST_F(HomeCardsTest, EmptyVerseCardHasNoButtons) {
  closeCurrentVersion(*controller);
  // The card is made without a parent, so the test owns it and must delete it.
  std::unique_ptr<QWidget> card(makeVerseOfTheDayCard(*controller, QDateTime::currentDateTime()));
  // Without a verse there is nothing for a button to act on, so the card holds only its message.
  EXPECT_TRUE(card->findChildren<QPushButton*>().isEmpty());
  bool found = false;
  for (auto* l : card->findChildren<QLabel*>()) found |= l->text() == "역본을 받으면 보입니다.";
  EXPECT_TRUE(found);
}

// The chips and counts follow what the registry has installed.
TEST_F(HomeCardsTest, TextStudyChipsAndResourceCounts) {
  EXPECT_TRUE(textStudyChips(*controller).isEmpty());
  EXPECT_EQ(myResourcesLine(*controller), "성경 역본 1 · 주석 0 · 사전 0 · 읽기표 0");
  useOwnLibrary({"commentary-mhcc", "dict-bdb"});
  EXPECT_EQ(textStudyChips(*controller), (QStringList{"주석 1", "사전 1"}));
  // A Greek New Testament with word data brings the original-language chip.
  ASSERT_TRUE(test::installBundled(*controller, {"lexicon-strongs", "grc-sblgnt"}));
  // The Strong's lexicon gets a chip of its own and is left out of the dictionary chip, which
  // stays at 1, while the resources line below counts both and says 2.
  EXPECT_EQ(textStudyChips(*controller), (QStringList{"주석 1", "원어", "스트롱 사전", "사전 1"}));
  EXPECT_EQ(myResourcesLine(*controller), "성경 역본 1 · 주석 1 · 사전 2 · 읽기표 0");
}

// The chips of the places read last, newest first, at most ten; a chip opens its chapter.
TEST_F(HomeCardsTest, RecentPlacesShowTenChipsAndOpenTheirChapter) {
  // Twelve visits are more than the card shows. Newest first, books 12 down to 3 remain and books
  // 1 and 2 drop off, so the first chip is book 12 and the last is book 3.
  for (int book = 1; book <= 12; ++book) goToChapter(*controller, book, 1);
  // Moves off the Bible section, so the check at the end can pass only if the click itself
  // switches to it.
  controller->section = Section::home;
  std::unique_ptr<QWidget> card(makeRecentPlacesCard(*controller));
  const auto chips = card->findChildren<Chip*>("recent-place");
  ASSERT_EQ(chips.size(), 10);
  EXPECT_EQ(chips.front()->text(), "왕하 1장");
  chips.back()->click();
  EXPECT_EQ(position(), (std::pair{3, 1}));
  EXPECT_EQ(controller->section, Section::bible);
}

TEST_F(HomeCardsTest, ClosingTheWelcomeCardStoresIt) {
  std::unique_ptr<QWidget> card(makeWelcomeTipsCard(*controller));
  auto* close = card->findChild<QAbstractButton*>("welcome-dismiss");
  ASSERT_TRUE(close);
  close->click();
  EXPECT_TRUE(controller->settings().flag("welcomeDismissed", false));
  // Closing must notify exactly once: without a notification an open dashboard would not learn
  // that the card has to go.
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(visibleHomeCards(*controller).contains(HomeCardId::welcomeTips));
}

// A tip naming the dictionary or the sync shows only while that screen is built.
TEST_F(HomeCardsTest, WelcomeTipsNameOnlyScreensThatExist) {
  const QString dictionaryTip = QString::fromUtf8("글을 고르면 사전·검색·노트로 바로 보내기");
  const QString syncTip = QString::fromUtf8("설정 → 백업·동기화로 휴대폰·컴퓨터끼리 맞추기");
  // Builds a new card on each call, so the tips reflect the route table as it is at that moment.
  // The texts are copied out before the card is deleted.
  const auto tips = [this] {
    std::unique_ptr<QWidget> card(makeWelcomeTipsCard(*controller));
    QStringList texts;
    for (auto* label : card->findChildren<QLabel*>()) texts << label->text();
    return texts;
  };
  // Both routes are removed first, since the table may already hold them from other set-up in the
  // same process.
  routeTable().remove(QStringLiteral("dictionary/screen"));
  routeTable().remove(QStringLiteral("sync/settings"));
  QStringList shown = tips();
  EXPECT_FALSE(shown.contains(dictionaryTip));
  EXPECT_FALSE(shown.contains(syncTip));
  // This tip depends on neither route, which shows that the card still lists tips when the other
  // two are left out.
  EXPECT_TRUE(shown.contains(QString::fromUtf8("절을 누르면 책갈피·형광펜·메모·역본 비교")));

  const auto screen = [](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* { return new QWidget; };
  // The routes are added one at a time to show that each tip follows its own screen and not the
  // other's.
  routeTable().add({QStringLiteral("dictionary/screen"), screen, {}});
  shown = tips();
  EXPECT_TRUE(shown.contains(dictionaryTip));
  EXPECT_FALSE(shown.contains(syncTip));
  routeTable().add({QStringLiteral("sync/settings"), screen, {}});
  EXPECT_TRUE(tips().contains(syncTip));
  // The table outlives the test, so routes left here would make other tests see screens that only
  // return an empty widget.
  routeTable().remove(QStringLiteral("dictionary/screen"));
  routeTable().remove(QStringLiteral("sync/settings"));
}

TEST_F(HomeCardsTest, PassageGuideSwitchesOrPushesByPageWidth) {
  for (int width : {1400, 900}) {
    SCOPED_TRACE(width);
    controller->section = Section::home;
    // Clears what the previous width stored, so the flag checked after the click was set by that
    // click.
    controller->settings().remove("showGuide");
    HomeFrame frame(controller);
    frame.resize(width, 800);
    frame.show();
    frame.rebuildNow();
    QCoreApplication::processEvents();
    auto* card = makeTextStudyCard(*controller);
    // As a child of the page, the card sits inside this frame when its button is clicked, and it
    // is deleted with the page.
    card->setParent(frame.page());
    QPushButton* open = nullptr;
    for (auto* b : card->findChildren<QPushButton*>())
      if (b->text() == "본문 안내 열기") open = b;
    ASSERT_TRUE(open);
    open->click();
    EXPECT_TRUE(controller->settings().flag("showGuide", false));
    // 1400 leaves 1168 beside the full rail, 900 leaves 816 beside the compact one.
    if (width == 1400) {
      EXPECT_EQ(controller->section, Section::bible);
      EXPECT_EQ(frame.pushedCount(), 0);
    } else {
      // The narrow page stays on home and puts the guide on top as one pushed page, where the wide
      // one changes section and pushes nothing.
      EXPECT_EQ(controller->section, Section::home);
      EXPECT_EQ(frame.pushedCount(), 1);
    }
  }
}

TEST_F(HomeCardsTest, DashboardScreenshots) {
  // The dashboard and its cards, as the home set-up gives them to the frame.
  routeTable().add({sectionRoute(Section::home),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new HomeDashboard(c);
                    },
                    {}});
  // Three different chapters are visited, so the recent places card has the three chips that are
  // counted for every frame below.
  for (const auto& [book, chapter] : {std::pair{1, 1}, std::pair{19, 23}, std::pair{43, 3}})
    goToChapter(*controller, book, chapter);
  for (auto lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    reloadBookList(*controller);  // the book names in the content language
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      for (int width : {600, 900, 1300}) {
        // Going to the chapters may have left another section chosen, and the cast below needs the
        // frame to open on the dashboard.
        controller->section = Section::home;
        HomeFrame frame(controller);
        frame.resize(width, 1000);
        frame.show();
        frame.rebuildNow();
        QCoreApplication::processEvents();
        auto* dashboard = qobject_cast<HomeDashboard*>(frame.page());
        ASSERT_TRUE(dashboard);
        ASSERT_TRUE(dashboard->card(HomeCardId::recentPlaces));
        EXPECT_EQ(dashboard->card(HomeCardId::recentPlaces)->findChildren<Chip*>("recent-place").size(), 3);
        test::grabScreenshot(frame, QStringLiteral("home_dashboard_%1_%2_%3")
                                        .arg(uiLangCode(lang))
                                        .arg(brightness == Brightness::dark ? "dark" : "light")
                                        .arg(width));
      }
    }
  }
  applyTheme(buildAppTheme(Brightness::light));
  setUiLang(UiLang::ko);
}

}  // namespace
}  // namespace tarvene
