#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/snackbar.h"
#include "core/ui/ui_test_support.h"
#include "home/home_dashboard.h"
#include "home/root_view.h"
#include "support/test_support.h"

using namespace tarvene;

class RootViewTest : public test::UiTest {};

TEST_F(RootViewTest, ThemeFollowsModeSystemAndPalettes) {
  struct Case {
    const char* mode;  // "themeMode"; nullptr = absent
    std::optional<bool> systemDark;
    const char* lightName;
    const char* darkName;
    Brightness brightness;
    Palette palette;
  };
  const Case cases[] = {
      {nullptr, std::nullopt, nullptr, nullptr, Brightness::light, Palette::leather},
      {nullptr, true, nullptr, "black", Brightness::dark, Palette::black},  // system mode follows the platform
      {"system", false, "sepia", "black", Brightness::light, Palette::sepia},
      {"dark", false, "sepia", "contrastDark", Brightness::dark, Palette::contrastDark},
      {"light", true, "green", nullptr, Brightness::light, Palette::green},
      {"bogus", true, nullptr, nullptr, Brightness::dark, Palette::night},      // unknown mode = system
      {"light", false, "night", nullptr, Brightness::light, Palette::leather},  // a dark name for light
      {"dark", false, nullptr, "sepia", Brightness::dark, Palette::night},      // a light name for dark
  };
  for (const auto& c : cases) {
    auto controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    auto& s = controller->settings();
    if (c.mode) s.setString("themeMode", c.mode);
    if (c.lightName) s.setString("lightPalette", c.lightName);
    if (c.darkName) s.setString("darkPalette", c.darkName);
    plugins.accent->dark = c.systemDark;
    RootView view(controller);
    const std::string label = std::string(c.mode ? c.mode : "-") + "/" + (c.lightName ? c.lightName : "-");
    EXPECT_EQ(currentTheme().brightness, c.brightness) << label;
    EXPECT_EQ(currentTheme().palette, c.palette) << label;
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), currentTheme().scheme.surface) << label;
  }
}

TEST_F(RootViewTest, SwitchingToDarkRepaintsAtTheNextNotification) {
  RootView view(controller);
  view.resize(600, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QColor before = view.grab().toImage().pixelColor(6, 380);
  EXPECT_EQ(before, cardSurfaceColor(buildAppTheme(Brightness::light)));

  settings().setString("themeMode", "dark");
  controller->notifyListeners();
  ASSERT_TRUE(test::waitUntil([] { return currentTheme().isDark(); }, 1000));
  // The snapshot of the old look fades out over the new one, then goes.
  const QColor dark = cardSurfaceColor(buildAppTheme(Brightness::dark));
  EXPECT_TRUE(test::waitUntil([&] { return view.grab().toImage().pixelColor(6, 380) == dark; }))
      << view.grab().toImage().pixelColor(6, 380).name().toStdString();
}

TEST_F(RootViewTest, DeviceColoursTakeTheSystemAccentUnlessItIsTheDefault) {
  settings().setString("themeMode", "dark");
  settings().setBool("deviceColors", true);
  struct Case {
    std::optional<QColor> system;
    bool seeded;
  };
  const Case cases[] = {{std::nullopt, false}, {QColor(0xC8, 0x10, 0x2E), false}, {QColor(0x20, 0x60, 0xD0), true}};
  for (const auto& c : cases) {
    plugins.accent->accent = c.system;
    RootView view(controller);
    if (c.seeded) {
      EXPECT_NE(currentTheme().scheme.primary, kDefaultAccentDark);
      EXPECT_EQ(view.lightTheme().accent, *c.system);  // the same accent serves both themes
    } else {
      EXPECT_EQ(currentTheme().scheme.primary, kDefaultAccentDark);
      EXPECT_EQ(currentTheme().scheme.onPrimaryContainer, QColor(0xFF, 0xB3, 0xBA));
    }
  }
  // Without the switch the system accent is ignored.
  settings().setBool("deviceColors", false);
  plugins.accent->accent = QColor(0x20, 0x60, 0xD0);
  RootView view(controller);
  EXPECT_EQ(currentTheme().scheme.primary, kDefaultAccentDark);
}

TEST_F(RootViewTest, RequiredUpdateReplacesTheHomeFrameAndBack) {
  int homes = 0;
  rootViewLinks().makeHomeFrame = [&](std::shared_ptr<AppController>, QWidget*) {
    ++homes;
    auto* w = new QLabel(QStringLiteral("home"));
    w->setObjectName(QStringLiteral("home-frame"));
    return w;
  };
  RootView view(controller);
  EXPECT_EQ(view.page()->objectName(), "home-frame");
  EXPECT_FALSE(view.showsForcedUpdate());

  AppUpdateInfo release;
  release.version = QStringLiteral("9.0.0");
  release.minVersion = QStringLiteral("9.0.0");
  controller->appUpdateFeedRelease = release;
  controller->notifyListeners();
  ASSERT_TRUE(test::waitUntil([&] { return view.showsForcedUpdate(); }, 1000));
  EXPECT_EQ(view.page()->objectName(), "forced-update");

  // An available (not required) release leaves the home frame in place, built once more.
  release.minVersion.reset();
  controller->appUpdateFeedRelease = release;
  controller->notifyListeners();
  ASSERT_TRUE(test::waitUntil([&] { return !view.showsForcedUpdate(); }, 1000));
  EXPECT_EQ(view.page()->objectName(), "home-frame");
  EXPECT_EQ(homes, 2);
  controller->notifyListeners();
  test::settle();       // the rebuild it schedules has run
  EXPECT_EQ(homes, 2);  // ordinary notifications keep the page
}

TEST_F(RootViewTest, TitleAndLocaleFollowTheUiLanguage) {
  QWidget window;
  auto* view = new RootView(controller, &window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("타르벤"));
  setUiLang(UiLang::en);
  controller->notifyListeners();
  ASSERT_TRUE(test::waitUntil([&] { return window.windowTitle() == QStringLiteral("Tarvene"); }, 1000));
  EXPECT_EQ(QLocale().language(), QLocale::English);
  setUiLang(UiLang::zh);
  view->rebuildNow();
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  setUiLang(UiLang::ko);
  view->rebuildNow();
  EXPECT_EQ(QLocale().language(), QLocale::Korean);
}

TEST_F(RootViewTest, MessengerShowsOnTheRootViewAndHidesAfterItsTime) {
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  {
    RootView view(controller);
    view.resize(700, 500);
    view.show();
    EXPECT_EQ(appMessenger().root(), &view);
    appMessenger().show(localize("닫기"));
    ASSERT_NE(appMessenger().current(), nullptr);
    EXPECT_EQ(appMessenger().current()->parentWidget(), &view);
    EXPECT_EQ(appMessenger().current()->geometry().bottom(), view.height() - 16 - 1);
    clock->advance(std::chrono::milliseconds(3999));
    EXPECT_NE(appMessenger().current(), nullptr);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(appMessenger().current(), nullptr);

    // A new message replaces the one on screen and gets its own time.
    appMessenger().show(QStringLiteral("a"));
    clock->advance(std::chrono::milliseconds(3000));
    SnackbarRequest second;
    second.text = QStringLiteral("b");
    second.showClose = true;
    appMessenger().show(second);
    clock->advance(std::chrono::milliseconds(3000));
    ASSERT_NE(appMessenger().current(), nullptr);
    EXPECT_EQ(appMessenger().current()->text(), "b");
    QTest::mouseClick(appMessenger().current()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(appMessenger().current(), nullptr);
  }
  Clock::setInstance(nullptr);
}

// A copy confirmation or a pack's failure is read over an open sheet: the
// sheet covers the whole window the root view sits in, so the message floats on
// the window, at the foot of the root view, on top of the sheets opened before
// and after it.
TEST_F(RootViewTest, MessagesShowAboveOpenSheets) {
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 40, 0, 0);  // the root view lies below a strip of the window
    auto* view = new RootView(controller, &window);
    column->addWidget(view);
    window.resize(600, 700);
    window.show();
    test::settle();
    ASSERT_EQ(appMessenger().root(), view);

    auto onTop = [&window](QWidget* bar) {
      const QPoint centre = bar->mapTo(&window, bar->rect().center());
      QWidget* hit = window.childAt(centre);
      return hit && (hit == bar || bar->isAncestorOf(hit));
    };
    auto sheetContent = [] {
      auto* content = new QLabel(QStringLiteral("sheet"));
      content->setMinimumHeight(500);
      return content;
    };

    // A sheet first, then the message.
    QPointer<BottomSheet> first = BottomSheet::open(view, sheetContent());
    test::settle();
    appMessenger().show(QStringLiteral("copied"));
    test::settle();
    Snackbar* bar = appMessenger().current();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().bottom(), 40 + view->height() - 16 - 1) << "at the foot of the root view";
    EXPECT_TRUE(window.rect().contains(bar->geometry()));
    EXPECT_TRUE(onTop(bar)) << "the message is not under the sheet";

    // A sheet opened while the message shows goes under it too.
    QPointer<BottomSheet> second = BottomSheet::open(view, sheetContent());
    test::settle();
    ASSERT_TRUE(second && second->isVisible());
    EXPECT_TRUE(onTop(bar)) << "the second sheet covered the message";
    QTest::mouseClick(bar->findChild<QLabel*>(QStringLiteral("snackbar-text")), Qt::LeftButton);
    EXPECT_TRUE(second && second->isVisible()) << "a click on the message does not reach the sheet's scrim";

    // The window grows: the message follows the root view's foot.
    window.resize(700, 800);
    test::settle();
    EXPECT_EQ(bar->geometry().bottom(), 40 + view->height() - 16 - 1);
    appMessenger().hideCurrent();
    if (second) second->dismiss();
    if (first) first->dismiss();
    test::settle();
  }
  Clock::setInstance(nullptr);
}
