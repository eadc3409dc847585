// Screens a person looks at: the root view in every palette, Korean and English,
// with cards built from the shared blocks; the failure screen in light and dark.
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/list_row.h"
#include "core/ui/navigation_bar.h"
#include "core/ui/pill_button.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/startup_failure_app.h"
#include "core/ui/ui_test_support.h"
#include "home/home_dashboard.h"
#include "home/home_dashboard_links.h"
#include "home/root_view.h"
#include "support/test_support.h"

using namespace tarvene;

namespace {

// Renders whole screens to image files for a person to judge, and checks by itself little more
// than that a root view image can be loaded and its palette was applied. The fixture registers
// three sample card factories with the dashboard links, and the root view is then drawn beside a
// navigation rail for each language and palette. The factories ignore the controller and time they
// are given, so their content is fixed. Language and theme are set before each screen is built,
// because the screen takes its look from them.
QWidget* sampleSettingsCard(AppController&, const QDateTime&) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row1 = new ListRow(std::nullopt, QStringLiteral("글자 크기"), QStringLiteral("성경 본문"));
  row1->setLeading(new IconBadge(IconKind::note, QColor(0x34, 0x7D, 0xF6), 30));
  row1->setTrailing(new PillButton(QStringLiteral("바꾸기"), [] {}));
  auto* row2 = new ListRow(std::nullopt, QStringLiteral("배경"));
  row2->setLeading(new IconBadge(IconKind::bookmark, QColor(0xC4, 0x6A, 0x00), 30));
  row2->setChevron(true);
  column->addWidget(
      new GroupedSection(QStringLiteral("보기"), {row1, row2}, 60, QStringLiteral("설명 문구"), QMargins(0, 0, 0, 0)));
  column->addWidget(makeSegmentedPicker<int>(
      {{0, QStringLiteral("시스템")}, {1, QStringLiteral("밝게")}, {2, QStringLiteral("어둡게")}}, 1, {}));
  return new HomeCard(IconKind::settings, QStringLiteral("설정"), body, {new PillButton(QStringLiteral("열기"), [] {})},
                      true);
}

QWidget* sampleChipsCard(AppController&, const QDateTime&) {
  auto* body = new QWidget;
  auto* flow = new FlowLayout(body, 6, 6);
  // One chip is checked and three are not, so a single picture shows both states.
  for (const char* label : {"창세기", "출애굽기", "시편", "요한복음"}) {
    auto* chip = new Chip(QString::fromUtf8(label));
    chip->setChecked(QString::fromUtf8(label) == QStringLiteral("시편"));
    flow->addWidget(chip);
  }
  return new HomeCard(IconKind::book, QStringLiteral("최근 읽은 곳"), body);
}

QWidget* sampleVerseCard(AppController&, const QDateTime&) {
  auto* text = new QLabel(QStringLiteral("태초에 하나님이 천지를 창조하시니라 (창 1:1)"));
  text->setWordWrap(true);
  setTextRole(text, TextRole::bodyLarge);
  return new HomeCard(IconKind::bookmark, QStringLiteral("오늘의 말씀"), text);
}

}  // namespace

// The dashboard links are shared by the whole process, so they are emptied before the samples go
// in and again afterwards. Only these three factories are registered while a test runs.
class ScreenshotTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    homeDashboardLinks() = {};
    homeDashboardLinks().cards[HomeCardId::verseOfTheDay] = sampleVerseCard;
    homeDashboardLinks().cards[HomeCardId::continueReading] = sampleChipsCard;
    homeDashboardLinks().cards[HomeCardId::studyTools] = sampleSettingsCard;
  }
  // Undoes the set-up in reverse: the links are cleared while the base fixture is still in place.
  void TearDown() override {
    homeDashboardLinks() = {};
    UiTest::TearDown();
  }
};

TEST_F(ScreenshotTest, RootViewInEveryPaletteAndLanguage) {
  for (UiLang lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    for (Palette palette : allPalettes()) {
      // Mode and settings key must agree with the palette's own brightness, since a dark name
      // under the light key is not used. Sepia, for example, needs mode "light" and the key
      // "lightPalette".
      const bool dark = paletteInfo(palette).brightness == Brightness::dark;
      settings().setString("themeMode", dark ? "dark" : "light");
      settings().setString(dark ? "darkPalette" : "lightPalette", paletteName(palette));
      // A new window for each picture; the layout makes it the parent of the rail and root view,
      // so both go with it at the end of the pass.
      QWidget window;
      window.resize(1180, 760);
      auto* layout = new QHBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(0);
      auto* rail = new NavigationRail;
      rail->addDestination(IconKind::home, localize("사전"));
      rail->addDestination(IconKind::book, QStringLiteral("성경"));
      rail->addDestination(IconKind::search, QStringLiteral("검색"));
      layout->addWidget(rail);
      auto* root = new RootView(controller);
      layout->addWidget(root, 1);
      window.show();
      // Rebuilds now instead of waiting for a notification, so the grab below shows the current
      // settings.
      root->rebuildNow();
      // Palette and language are both in the name, which keeps one pass from overwriting another's
      // picture.
      const QString name = QStringLiteral("root_%1_%2").arg(paletteName(palette), uiLangCode(lang));
      const QString path = test::grabScreenshot(window, name);
      // QImage is null when the file is absent or cannot be decoded, so this covers both saving
      // and format.
      EXPECT_FALSE(QImage(path).isNull()) << name.toStdString();
      EXPECT_EQ(currentTheme().palette, palette);
    }
  }
}

TEST_F(ScreenshotTest, FailureScreenLightAndDark) {
  // A fixed folder keeps the path in the picture the same on every machine.
  startupResetHooks().supportFolder = [] {
    return std::optional<QString>(QStringLiteral("/home/user/.local/share/Tarvene"));
  };
  for (UiLang lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    for (bool dark : {false, true}) {
      // No root view is involved here to derive the theme from the settings, so it is applied by
      // hand before the screen is built.
      applyTheme(buildAppTheme(dark ? Brightness::dark : Brightness::light));
      StartupFailureApp screen(QStringLiteral("database disk image is malformed (user.sqlite)"),
                               [] { return QCoro::Task<>(); });
      screen.resize(720, 560);
      screen.show();
      // The folder may arrive only after the event loop has run; grabbing earlier could picture
      // the screen without it.
      ASSERT_TRUE(test::waitUntil([&] { return screen.supportFolder().has_value(); }));
      test::grabScreenshot(screen, QStringLiteral("failure_%1_%2").arg(dark ? "dark" : "light", uiLangCode(lang)));
    }
  }
  // The fixture's tear-down clears only the dashboard links, so this hook is removed here.
  startupResetHooks() = {};
}
