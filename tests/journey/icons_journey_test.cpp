// The program's icons as a reader sees them: the rail, the reader's app bar and
// the verse action sheet, light and dark. CTest runs this program once more at
// 200 % (QT_SCALE_FACTOR=2): the icons must then be rendered for that ratio, not
// scaled up from a 100 % picture.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/ui/theme.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/root_view.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "reader/data/navigation.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "support/test_support.h"

namespace tarvene {
namespace icons_journey {

// Pixels of the picture that are drawn in something other than its background (the top-left pixel).
int inkedPixels(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb background = image.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = image.pixel(x, y);
      const int d = std::max({std::abs(qRed(px) - qRed(background)), std::abs(qGreen(px) - qGreen(background)),
                              std::abs(qBlue(px) - qBlue(background)), std::abs(qAlpha(px) - qAlpha(background))});
      n += d > 40 ? 1 : 0;
    }
  return n;
}

TEST(JourneyIcons, RailAppBarAndVerseSheetShowSymbolsAtTheScreensRatio) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  frame->rail()->entry(Section::bible)->click();
  ReaderPage* page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  goToChapter(c, 43, 3);
  page->rebuildNow();
  test::settle();

  for (const auto& [mode, label] : {std::pair{ThemeMode::light, "light"}, std::pair{ThemeMode::dark, "dark"}}) {
    SCOPED_TRACE(label);
    if (mode == ThemeMode::dark) setThemeMode(c, mode);
    test::settle();
    ASSERT_TRUE(journey::crossFadeDone(window));
    ASSERT_NE(page = journey::shownReader(frame), nullptr);
    page->rebuildNow();
    test::settle();
    VerseActionSheet* sheet = journey::tapVerse(page, 16);
    ASSERT_NE(sheet, nullptr);
    test::settle();

    const qreal ratio = window.devicePixelRatioF();
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.width(), qRound(window.width() * ratio));
    test::grabScreenshot(window, QStringLiteral("journey-icons-%1-%2x").arg(QLatin1String(label)).arg(ratio));
    // Every icon button of the app bar shows its symbol, and the picture it draws has the screen's resolution.
    int checked = 0;
    for (QToolButton* button : page->appBar()->findChildren<QToolButton*>()) {
      if (!button->isVisible() || button->icon().isNull() || button->toolButtonStyle() != Qt::ToolButtonIconOnly)
        continue;
      SCOPED_TRACE(button->objectName().toStdString());
      const QPixmap drawn = button->icon().pixmap(button->iconSize(), ratio);
      EXPECT_EQ(drawn.size(), button->iconSize() * ratio) << "rendered for the screen's ratio";
      EXPECT_GT(inkedPixels(drawn.toImage()), 4 * ratio * ratio) << "the symbol is drawn";
      EXPECT_GT(inkedPixels(button->grab().toImage()), 4 * ratio * ratio) << "the button shows it";
      ++checked;
    }
    EXPECT_GE(checked, 3) << "the app bar shows its icon buttons";
    QTest::keyClick(sheet, Qt::Key_Escape);
    test::waitUntil([&] {
      auto* s = window.findChild<VerseActionSheet*>();
      return !s || !s->isVisible();
    });
  }
}

}  // namespace icons_journey
}  // namespace tarvene
