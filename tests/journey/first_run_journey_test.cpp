// A newcomer on a fresh installation, through the same entry the runner uses:
// the welcome page is the whole window, English retranslates it, "역본 골라
// 받기" reaches the module manager, and installing the King James Version
// there leads to the reader on Genesis 1.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/fonts.h"
#include "core/ui/theme.h"
#include "home/app_update.h"
#include "home/entry.h"
#include "home/home_frame.h"
#include "home/startup.h"
#include "home/ui_language_picker.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

QString labelText(QWidget* root, const char* name) {
  auto* label = root ? root->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
  return label ? label->text() : QString();
}

void choose(SegmentedPicker* picker, int index) {
  QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center());
}

TEST(JourneyFirstRun, WelcomeThenEnglishThenModuleManagerThenReaderOnGenesisOne) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  appMain(window, {});
  window.show();
  // The start handed the UI typeface to fontconfig as its folder, before the
  // toolkit first listed the fonts: later starts read it from the font cache.
  if (registerBundledFonts() > 0) EXPECT_FALSE(bundledFontFolder().isEmpty());

  // The welcome page is the window: no rail, no bottom bar, no text.
  QWidget* welcome = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (welcome = window.findChild<QWidget*>("welcome-page")) != nullptr; }, 20000));
  auto* frame = window.findChild<HomeFrame*>();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->readerOnly());
  EXPECT_EQ(frame->rail(), nullptr);
  EXPECT_EQ(frame->bottomBar(), nullptr);
  EXPECT_EQ(labelText(welcome, "welcome-title"), QString::fromUtf8("타르벤"));
  // The bundled library holds no Korean Bible: both pairs say why they cannot start.
  ASSERT_TRUE(test::waitUntil([&] { return frame->controller().moduleManager->catalogue().has_value(); }, 20000));
  ASSERT_TRUE(test::waitUntil([&] { return window.findChild<QLabel*>("start-pairs-reason") != nullptr; }));
  EXPECT_FALSE(window.findChild<QPushButton*>("start-ko-en")->isEnabled());
  EXPECT_FALSE(window.findChild<QPushButton*>("start-en-ko")->isEnabled());
  // It says so in words, not by the missing Bible's id, and choosing Bibles leads.
  EXPECT_EQ(labelText(&window, "start-pairs-reason"),
            QString::fromUtf8("이 자료 서버에는 이 대역에 필요한 역본이 없어 받을 수 없습니다."));
  EXPECT_TRUE(window.findChild<QPushButton*>("welcome-choose-bibles")->isDefault());
  // Qt's own dialogs speak the UI language too.
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  test::grabScreenshot(window, QStringLiteral("journey-welcome-ko"));

  // English, at once and without a restart.
  auto* picker = window.findChild<UiLanguagePicker*>();
  ASSERT_NE(picker, nullptr);
  choose(picker->picker(), 1);
  EXPECT_EQ(uiLang(), UiLang::en);
  ASSERT_TRUE(test::waitUntil([&] { return labelText(&window, "welcome-title") == QStringLiteral("Tarvene"); }));
  EXPECT_EQ(frame->controller().settings().text(QStringLiteral("uiLang")), QStringLiteral("en"));
  EXPECT_EQ(window.findChild<QPushButton*>("welcome-choose-bibles")->text(),
            QStringLiteral("Choose Bibles to download"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  test::grabScreenshot(window, QStringLiteral("journey-welcome-en"));

  // "역본 골라 받기" opens the module manager over the welcome page.
  window.findChild<QPushButton*>("welcome-choose-bibles")->click();
  ModuleManagerPage* manager = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (manager = window.findChild<ModuleManagerPage*>()) != nullptr; }));
  EXPECT_EQ(frame->pushedCount(), 1);
  QToolButton* download = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        QWidget* row = manager->findChild<QWidget*>("catalogue-en-kjv");
        download = row ? row->findChild<QToolButton*>("catalogue-download") : nullptr;
        return download && download->isEnabled();
      },
      20000));
  download->click();

  // The first Bible takes the newcomer to the reader on Genesis 1.
  ASSERT_TRUE(test::waitUntil([&] { return !frame->readerOnly() && frame->pushedCount() == 0; }, 60000));
  auto& reader = frame->controller().state<ReaderState>();
  ASSERT_TRUE(reader.currentVersion);
  EXPECT_EQ(reader.currentVersion->id, QStringLiteral("en-kjv"));
  EXPECT_EQ(reader.book, 1);
  EXPECT_EQ(reader.chapter, 1);
  EXPECT_FALSE(reader.rows.empty());
  EXPECT_TRUE(reader.rows.front().text.startsWith(QStringLiteral("In the beginning")));
  auto* page = qobject_cast<ReaderPage*>(frame->page());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !page->showsWelcome(); }));
  EXPECT_EQ(window.findChild<QWidget*>("welcome-page"), nullptr);
  // The window opened inside its screen (the offscreen one is 800 × 600), so
  // the navigation is the one of that width: the rail from 840 px, else the bottom bar.
  EXPECT_TRUE(window.screen()->availableGeometry().contains(window.geometry()));
  if (window.width() >= 840)
    EXPECT_NE(frame->rail(), nullptr);
  else
    EXPECT_NE(frame->bottomBar(), nullptr);
  test::grabScreenshot(window, QStringLiteral("journey-reader-en"));
}

// A second start names the parallels in the more-menu by their titles in the UI
// language, in each language and at both widths: the registry keeps no titles
// of downloaded modules, and the first paint comes before the catalogue.
TEST(JourneyFirstRun, TheMoreMenuNamesTheParallelsByTitleAfterEachRestart) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_TRUE(journey::installFromWelcome(window, frame, QStringLiteral("en-kjv")));
    AppController& c = frame->controller();
    ASSERT_TRUE(test::installBundled(c, {"en-web", "es-rv1909"}));
    setParallelBibles(c, {QStringLiteral("es-rv1909"), QStringLiteral("en-web")});
    test::settle();
  }
  struct Case {
    UiLang lang;
    const char* titles;
  };
  const Case cases[] = {
      {UiLang::ko, "레이나 발레라 1909 (RV1909) · 세계 영어 성경 (WEB)"},
      {UiLang::en, "Reina-Valera 1909 (RV1909) · World English Bible (WEB)"},
      {UiLang::zh, "雷纳-瓦莱拉译本 1909 (RV1909) · 世界英文圣经 (WEB)"},
  };
  for (const Case& lang : cases)
    for (const QSize size : {QSize(1280, 800), QSize(480, 800)}) {
      const QString name = QStringLiteral("journey-more-menu-%1-%2").arg(uiLangCode(lang.lang)).arg(size.width());
      SCOPED_TRACE(name.toStdString());
      MainWindow window;
      HomeFrame* frame = journey::startProgram(window, size);
      ASSERT_NE(frame, nullptr);
      // The language is the stored one of the start before; the first switch stores it for the next.
      if (uiLang() != lang.lang) setUiLanguage(frame->controller(), lang.lang);
      ASSERT_TRUE(test::waitUntil([&] { return frame->rail() || frame->bottomBar(); }, 20000));
      setSection(frame->controller(), Section::bible);
      ReaderPage* page = journey::shownReader(frame);
      ASSERT_NE(page, nullptr);
      auto* more = page->appBar()->findChild<QToolButton*>("more");
      ASSERT_TRUE(more && more->menu());
      more->menu()->popup(more->mapToGlobal(QPoint(0, more->height())));
      QLabel* second = nullptr;
      ASSERT_TRUE(test::waitUntil([&] {
        QWidget* row = more->menu()->findChild<QWidget*>("menu-parallel");
        second = row ? row->findChild<QLabel*>("menu-second-line") : nullptr;
        return second && second->isVisible();
      }));
      EXPECT_EQ(second->toolTip(), QString::fromUtf8(lang.titles));
      test::grabScreenshot(*more->menu(), name);
      more->menu()->close();
      test::grabScreenshot(window, name + QStringLiteral("-window"));
    }
  setUiLang(UiLang::ko);
}

}  // namespace
}  // namespace tarvene
