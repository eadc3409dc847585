#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QTemporaryDir>
#include "core/error_hooks.h"
#include "core/ui/snackbar.h"

#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/home_header.h"
#include "home_fixture.h"
#include "modules/actions/module_actions.h"
#include "modules/app_update_feed.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "reader/reader_state.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

TEST(HomeGreeting, FollowsTheHour) {
  setUiLang(UiLang::ko);
  const struct {
    int h, m;
    const char* greeting;
  } cases[] = {
      {0, 0, "고요한 밤입니다"},    {4, 59, "고요한 밤입니다"},    {5, 0, "좋은 아침입니다"},
      {11, 59, "좋은 아침입니다"},  {12, 0, "평안한 오후입니다"},  {17, 59, "평안한 오후입니다"},
      {18, 0, "평안한 저녁입니다"}, {23, 59, "평안한 저녁입니다"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(homeGreeting(QDateTime(QDate(2026, 3, 5), QTime(c.h, c.m))), QString::fromUtf8(c.greeting))
        << c.h << ":" << c.m;
}

TEST(HomeDateLine, NumbersWithoutZerosAndWeekdayFromMonday) {
  setUiLang(UiLang::ko);
  EXPECT_EQ(homeDateLine(QDateTime(QDate(2026, 3, 5), QTime(9, 0))), "2026년 3월 5일 목요일");
  EXPECT_EQ(homeDateLine(QDateTime(QDate(2026, 3, 8), QTime(23, 59))), "2026년 3월 8일 일요일");
  EXPECT_EQ(homeDateLine(QDateTime(QDate(2026, 3, 9), QTime(0, 0))), "2026년 3월 9일 월요일");
  setUiLang(UiLang::en);
  EXPECT_EQ(homeDateLine(QDateTime(QDate(2026, 3, 5), QTime(9, 0))), "Thursday, 3/5/2026");
  setUiLang(UiLang::ko);
}

class HomePageTest : public test::HomeTest {
 protected:
  HomePageTest() {
    root_.resize(800, 600);
    root_.show();
    appMessenger().attach(&root_);
  }
  QWidget root_;  // where the snackbars float
};

TEST_F(HomePageTest, QuickBoxOpensAReferenceOrSearches) {
  HomeFrame frame(controller);
  frame.resize(1200, 800);
  frame.show();
  HomePage page(*controller, QDateTime(QDate(2026, 3, 5), QTime(9, 0)), &frame);

  page.quickBox()->setText("   ");
  page.submitQuickBox(page.quickBox()->text());
  EXPECT_EQ(page.quickBox()->text(), "   ") << "blanks stay";
  EXPECT_EQ(position(), (std::pair{1, 1}));
  EXPECT_EQ(frame.pushedCount(), 0);

  page.quickBox()->setText(" 요 3:16 ");
  QTest::keyClick(page.quickBox(), Qt::Key_Return);
  EXPECT_EQ(position(), (std::pair{43, 3}));
  EXPECT_EQ(controller->state<ReaderState>().targetVerse, 16);
  EXPECT_TRUE(page.quickBox()->text().isEmpty());
  EXPECT_EQ(controller->section, Section::bible);

  controller->section = Section::home;
  page.submitQuickBox("사랑");
  EXPECT_EQ(frame.pushedCount(), 1) << "the search page is pushed";
  EXPECT_EQ(controller->section, Section::home);
  EXPECT_EQ(position(), (std::pair{43, 3}));
}

// The check reads the module server's catalogue (the bundled library here) and
// finds the installed modules newest. While it runs the button is disabled and
// another press starts no second check.
TEST_F(HomePageTest, OneCheckAtATimeAndUpToDateMessage) {
  HomePage page(*controller, QDateTime::currentDateTime());
  page.show();
  int steps = 0;
  bool wasBusy = false, disabledWhileBusy = true;
  QObject::connect(controller.get(), &AppController::changed, &page, [&] {
    const bool busy = controller->state<ModuleJobState>().moduleBusy;
    if (busy && !wasBusy) {
      ++steps;
      disabledWhileBusy = disabledWhileBusy && page.checking() && !page.updateButton()->isEnabled();
      spawn(page.checkForUpdatesFromHome());  // pressed again while the first check runs
    }
    wasBusy = busy;
  });
  QTest::mouseClick(page.updateButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !page.checking(); }));
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(disabledWhileBusy);
  EXPECT_TRUE(controller->moduleManager->catalogue());
  EXPECT_TRUE(page.updateButton()->isEnabled());
  ASSERT_TRUE(appMessenger().current());
  EXPECT_EQ(appMessenger().current()->text(), "앱과 자료가 모두 최신입니다.");
}

// A module server without a catalogue: the button says why the check failed.
TEST_F(HomePageTest, FailedRefreshShowsTheModuleError) {
  QTemporaryDir missing;
  controller->moduleManager = std::make_shared<ModuleManager>(
      QUrl::fromLocalFile(missing.filePath(QStringLiteral("no-server")) + QLatin1Char('/')), &http,
      missing.filePath(QStringLiteral("modules")), QByteArray());
  HomePage page(*controller, QDateTime::currentDateTime());
  test::await(page.checkForUpdatesFromHome());
  ASSERT_TRUE(appMessenger().current());
  EXPECT_EQ(appMessenger().current()->text(),
            "업데이트를 확인하지 못했습니다: manifest.json을 받지 못했습니다 (HTTP 404)");
  EXPECT_FALSE(page.checking());
}

// The catalogue is read but the app's own update feed cannot be reached: the
// check says so instead of "up to date".
TEST_F(HomePageTest, AnUnreachableUpdateFeedIsNoUpToDate) {
  controller->updateFeedBase = QStringLiteral("https://127.0.0.1:1/");
  HomePage page(*controller, QDateTime::currentDateTime());
  test::await(page.checkForUpdatesFromHome());
  EXPECT_TRUE(controller->moduleManager->catalogue());
  ASSERT_TRUE(appMessenger().current());
  EXPECT_TRUE(appMessenger().current()->text().startsWith(QStringLiteral("업데이트를 확인하지 못했습니다: ")))
      << appMessenger().current()->text().toStdString();
  EXPECT_TRUE(appUpdateFeedFailure(*controller).has_value());
}

// After a restart within the day the update check does no network work, but
// the module library in its local folder is read: the catalogue is there for the
// screens that offer modules (the study panel's Spanish Bible among them).
TEST_F(HomePageTest, TheStartReadsALocalModuleLibrary) {
  controller->moduleManager->setCatalogue(std::nullopt);
  controller->settings().setInt(QStringLiteral("lastAutomaticUpdateCheckMs"), controller->clock().nowMs());
  int notified = 0;
  QObject::connect(controller.get(), &AppController::changed, [&] { ++notified; });
  test::await(runAutomaticUpdateCheck(*controller));
  ASSERT_TRUE(controller->moduleManager->catalogue());
  EXPECT_TRUE(catalogueEntryById(*controller->moduleManager->catalogue(), QStringLiteral("es-rv1909")));
  EXPECT_GE(notified, 1) << "the screens follow it";
}

// The module manager's own check of the catalogue disables the button while it runs.
TEST_F(HomePageTest, DisabledWhileAModuleStepRuns) {
  HomePage page(*controller, QDateTime::currentDateTime());
  EXPECT_TRUE(page.updateButton()->isEnabled());
  std::vector<bool> enabledWhileBusy;
  QObject::connect(controller.get(), &AppController::changed, &page, [&] {
    if (controller->state<ModuleJobState>().moduleBusy) enabledWhileBusy.push_back(page.updateButton()->isEnabled());
  });
  test::await(refreshUpdateInfo(*controller));
  EXPECT_EQ(enabledWhileBusy, std::vector<bool>{false});
  EXPECT_TRUE(page.updateButton()->isEnabled());
}

TEST_F(HomePageTest, RequiredReleaseAnnouncesOnlyAnOpenedPage) {
  AppUpdateInfo release;
  release.version = "99.0.0";
  release.minVersion = "99.0.0";
  controller->appUpdateFeedRelease = release;
  // This build names no web site, so only a trusted download page the browser opened counts.
  const struct {
    const char* page;
    bool browserOpens;
    const char* message;
  } cases[] = {
      {"https://play.google.com/store/apps/tarvene", true, "타르벤 99.0.0 업데이트 파일 다운로드를 시작했습니다."},
      {"https://play.google.com/store/apps/tarvene", false, "사이트를 열 수 없습니다. 인터넷 연결을 확인하세요."},
      {"https://elsewhere.example/get", true, "사이트를 열 수 없습니다. 인터넷 연결을 확인하세요."},
  };
  for (const auto& c : cases) {
    auto urls = test::installFakePlugins().urls;
    urls->succeed = c.browserOpens;
    release.downloads[QStringLiteral("windows")] = QString::fromUtf8(c.page);
    controller->appUpdateFeedRelease = release;
    HomePage page(*controller, QDateTime::currentDateTime());
    EXPECT_TRUE(page.pulsing());
    EXPECT_EQ(page.updateButton()->text(), "새 업데이트 설치");
    test::await(page.checkForUpdatesFromHome());
    // An untrusted page is never handed to the browser.
    EXPECT_EQ(urls->opened.size(), QString::fromUtf8(c.page).contains("google") ? 1 : 0);
    ASSERT_TRUE(appMessenger().current());
    EXPECT_EQ(appMessenger().current()->text(), QString::fromUtf8(c.message));
    EXPECT_FALSE(page.checking());
  }
  controller->appUpdateFeedRelease.reset();
  HomePage quiet(*controller, QDateTime::currentDateTime());
  EXPECT_FALSE(quiet.pulsing());
  EXPECT_EQ(quiet.updateButton()->text(), "바로 업데이트");
}

}  // namespace
}  // namespace tarvene
