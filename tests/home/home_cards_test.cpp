#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimeZone>

#include "core/ui/home_dashboard.h"
#include "core/ui/theme.h"
#include "home/home_cards.h"
#include "home/home_frame.h"
#include "home_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

class HomeCardsTest : public test::HomeTest {
 protected:
  HomeCardsTest() : saved_(homeCardsLink()) {}
  ~HomeCardsTest() override { homeCardsLink() = saved_; }
  void wholeBible() {
    for (const auto& r : dailyVerses) reader->verses[{r.book, r.chapter, r.verse}] = "text";
  }
  HomeCardsLink saved_;
};

TEST_F(HomeCardsTest, VerseOfTheDayRotatesByCalendarDay) {
  wholeBible();
  const struct {
    QDateTime at;
    int book, chapter, verse;
  } cases[] = {
      {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 43, 3, 16},
      {QDateTime(QDate(2026, 1, 1), QTime(23, 59)), 43, 3, 16},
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
  wholeBible();
  // In a zone that springs forward in March, an early-morning time after the
  // change is fewer than whole 24-hour days from 1 January midnight.
  const QTimeZone zone("Europe/Berlin");
  ASSERT_TRUE(zone.isValid());
  const QDateTime morning(QDate(2026, 4, 10), QTime(0, 30), zone);
  const int day = QDate(2026, 1, 1).daysTo(QDate(2026, 4, 10));
  EXPECT_EQ(dayOfYearIndex(morning), day);
  const auto v = verseOfTheDay(*controller, morning);
  ASSERT_TRUE(v);
  const auto& expected = dailyVerses[static_cast<size_t>(day % 40)];
  EXPECT_EQ(std::tuple(v->book, v->chapter, v->verse), std::tuple(expected.book, expected.chapter, expected.verse));
}

TEST_F(HomeCardsTest, VerseOfTheDaySkipsVersesTheVersionLacks) {
  for (const auto& r : dailyVerses)
    if (r.book <= 39) reader->verses[{r.book, r.chapter, r.verse}] = "ot";
  const auto v = verseOfTheDay(*controller, QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
  ASSERT_TRUE(v);
  EXPECT_EQ(std::tuple(v->book, v->chapter, v->verse), std::tuple(19, 23, 1));
  reader->verses.clear();
  EXPECT_FALSE(verseOfTheDay(*controller, QDateTime(QDate(2026, 1, 1), QTime(9, 0))));
}

TEST_F(HomeCardsTest, EmptyVerseCardHasNoButtons) {
  std::unique_ptr<QWidget> card(makeVerseOfTheDayCard(*controller, QDateTime::currentDateTime()));
  EXPECT_TRUE(card->findChildren<QPushButton*>().isEmpty());
  bool found = false;
  for (auto* l : card->findChildren<QLabel*>()) found |= l->text() == "역본을 받으면 보입니다.";
  EXPECT_TRUE(found);
}

TEST_F(HomeCardsTest, TextStudyChipsAndResourceCounts) {
  std::map<QString, int> counts;
  bool original = false;
  homeCardsLink().installedCount = [&counts](AppController&, const QString& kind) {
    const auto it = counts.find(kind);
    return it == counts.end() ? 0 : it->second;
  };
  homeCardsLink().hasOriginalTextBible = [&original](AppController&) { return original; };
  EXPECT_TRUE(textStudyChips(*controller).isEmpty());
  counts = {{"commentary", 2}, {"dictionary", 1}};
  EXPECT_EQ(textStudyChips(*controller), (QStringList{"주석 2", "사전 1"}));
  counts = {{"crossref", 1}, {"lexicon", 1}, {"dictionary", 1}, {"bible", 3}, {"plan", 1}};
  original = true;
  EXPECT_EQ(textStudyChips(*controller), (QStringList{"관주", "원어", "스트롱 사전", "사전 1"}));
  EXPECT_EQ(myResourcesLine(*controller), "성경 역본 3 · 주석 0 · 사전 2 · 읽기표 1");
}

TEST_F(HomeCardsTest, RecentPlacesShowTenChips) {
  std::vector<std::pair<int, int>> places;
  for (int i = 1; i <= 12; ++i) places.push_back({i, 1});
  homeReaderLink().recentPlaces = [places](AppController&) { return places; };
  std::unique_ptr<QWidget> card(makeRecentPlacesCard(*controller));
  EXPECT_EQ(card->findChildren<QWidget*>("recent-place").size(), 10);
}

TEST_F(HomeCardsTest, ClosingTheWelcomeCardStoresIt) {
  std::unique_ptr<QWidget> card(makeWelcomeTipsCard(*controller));
  auto* close = card->findChild<QAbstractButton*>("welcome-dismiss");
  ASSERT_TRUE(close);
  close->click();
  EXPECT_TRUE(controller->settings().flag("welcomeDismissed", false));
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(visibleHomeCards(*controller).contains(HomeCardId::welcomeTips));
}

TEST_F(HomeCardsTest, PassageGuideSwitchesOrPushesByPageWidth) {
  for (int width : {1400, 900}) {
    SCOPED_TRACE(width);
    controller->section = Section::home;
    controller->settings().remove("showGuide");
    HomeFrame frame(controller);
    frame.resize(width, 800);
    frame.show();
    frame.rebuildNow();
    QCoreApplication::processEvents();
    auto* card = makeTextStudyCard(*controller);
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
      EXPECT_EQ(controller->section, Section::home);
      EXPECT_EQ(frame.pushedCount(), 1);
    }
  }
}

TEST_F(HomeCardsTest, DashboardScreenshots) {
  wholeBible();
  reader->book = 43;
  reader->chapter = 3;
  homeReaderLink().bookNames = [](AppController&, int b) -> std::optional<std::pair<QString, QString>> {
    if (b == 43) return std::pair{QStringLiteral("요한복음"), QStringLiteral("요")};
    if (b == 19) return std::pair{QStringLiteral("시편"), QStringLiteral("시")};
    return std::nullopt;
  };
  homeReaderLink().verseRefLabel = [](AppController&, int, int ch, int v) {
    return QStringLiteral("요한복음 %1:%2").arg(ch).arg(v);
  };
  homeReaderLink().versionTitle = [](AppController&) { return QStringLiteral("개역한글"); };
  homeReaderLink().firstVerseText = [](AppController&) {
    return QStringLiteral("그런데 바리새인 중에 니고데모라 하는 사람이 있으니 유대인의 관원이라");
  };
  homeReaderLink().recentPlaces = [](AppController&) {
    return std::vector<std::pair<int, int>>{{43, 3}, {19, 23}, {1, 1}};
  };
  reader->verses[{43, 3, 16}] = QStringLiteral(
      "하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 저를 믿는 자마다 멸망치 않고 영생을 얻게 하려 하심이니라");
  homeCardsLink().installedCount = [](AppController&, const QString& kind) { return kind == "bible" ? 2 : 0; };
  for (auto lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      for (int width : {600, 900, 1300}) {
        controller->section = Section::home;
        HomeFrame frame(controller);
        frame.resize(width, 1000);
        frame.show();
        frame.rebuildNow();
        QCoreApplication::processEvents();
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
