// The program's own updates as a user meets them through the program's
// composition, against a signed update feed on loopback: a newer version brings
// the update dialog once a run with "나중에" and the download page; the About
// page's "지금 확인" shows the app's line and the resources'; the automatic
// check does its work only once a day; and a minimum above the running version
// puts the forced-update page in place of everything, with no way back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/app_controller.h"
#include "core/crypto/crypto.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/root_view.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/module_manager.h"
#include "support/fake_plugins.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

QDialog* shownDialog(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == QLatin1String(name)) return d;
  return nullptr;
}

struct SignedFeed {
  SignedFeed() : keys(crypto::ed25519GenerateKeyPair()) {}
  void publish(const std::string& app) {
    const QByteArray bytes = QByteArray::fromStdString(R"({"format": "tarvene-modules", "modules": [], "app": )" + app + "}");
    server.serve(QStringLiteral("/manifest.json"), test::Answer{200, bytes});
    server.serve(QStringLiteral("/manifest.json.sig"),
                 test::Answer{200, crypto::base64UrlEncode(crypto::ed25519Sign(keys.privateSeed, bytes))});
  }
  int reads() const { return server.count(QStringLiteral("/manifest.json")); }
  crypto::Ed25519KeyPair keys;
  test::LoopbackServer server{test::Transport::https};
};

TEST(JourneyUpdates, PromptOnceAboutCheckDailyCheckAndForcedPage) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  auto urls = test::installFakePlugins().urls;
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  EXPECT_FALSE(shownDialog("app-update-dialog")) << "nothing to offer before a release is known";

  // The build's feed, here on loopback under a key of the test's own.
  SignedFeed feed;
  feed.publish(R"({"version": "99.0", "notes": {"ko": "새 기능"},
                   "downloads": {"windows": "https://play.google.com/store/apps/tarvene"}})");
  c.moduleManager->setCataloguePublicKey(feed.keys.publicKey);
  c.updateFeedBase = feed.server.base().toString();

  // The hourly check: the day since the last check (made at start) has not passed.
  auto& settings = c.settings();
  const QString lastKey = QStringLiteral("lastAutomaticUpdateCheckMs");
  ASSERT_TRUE(settings.getInt(lastKey)) << "the start ran the check";
  settings.setInt(lastKey, QDateTime::currentMSecsSinceEpoch() - (24 * 60 - 1) * 60 * 1000LL);
  test::await(runAutomaticUpdateCheck(c));
  EXPECT_EQ(feed.reads(), 0) << "23 h 59 min after the last check: no request";
  settings.setInt(lastKey, QDateTime::currentMSecsSinceEpoch() - 24 * 3600 * 1000LL);
  test::await(runAutomaticUpdateCheck(c));
  EXPECT_EQ(feed.reads(), 1) << "24 h after: the feed is read";

  // The frame's next build offers the release once.
  QDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog("app-update-dialog")); }));
  auto* title = dialog->findChild<QLabel*>(QStringLiteral("app-update-title"));
  EXPECT_EQ(title->text(), QString::fromUtf8("타르벤 99.0이 나왔습니다"));
  test::grabScreenshot(*dialog, QStringLiteral("journey-update-dialog"));
  auto* later = dialog->findChild<QPushButton*>(QStringLiteral("app-update-later"));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->text(), QString::fromUtf8("나중에"));
  QTest::mouseClick(later, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return !shownDialog("app-update-dialog"); }));
  c.notifyListeners();
  QTest::qWait(100);
  EXPECT_FALSE(shownDialog("app-update-dialog")) << "once a run";

  // Settings → 정보·등록 → "지금 확인": the dialog first, with the trusted download page, then the two lines.
  auto* rail = window.findChild<QAbstractButton*>(QStringLiteral("rail-settings"));
  ASSERT_NE(rail, nullptr);
  rail->click();
  ListRow* row = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (row = journey::shownChild<ListRow>(window, "settings-about")); }));
  QTest::mouseClick(row, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return (row = journey::shownChild<ListRow>(window, "about-check-now")); }));
  QTest::mouseClick(row, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog("app-update-dialog")); }, 20000));
  auto* go = dialog->findChild<QPushButton*>(QStringLiteral("app-update-go"));
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->text(), QString::fromUtf8("받기"));
  QTest::mouseClick(go, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !urls->opened.isEmpty(); }));
  EXPECT_EQ(urls->opened.back().host(), QStringLiteral("play.google.com"));
  ASSERT_TRUE(test::waitUntil([&] {
    for (QLabel* line : window.findChildren<QLabel*>())
      if (line->isVisible() && line->text() == QString::fromUtf8("새 앱 버전 99.0이 있습니다.\n자료도 모두 최신입니다."))
        return true;
    return false;
  })) << "the About page's two lines";
  test::grabScreenshot(window, QStringLiteral("journey-update-about"));

  // A minimum above the running version: the forced page replaces the frame, and Escape leads nowhere.
  feed.publish(R"({"version": "99.0", "min_version": "99.0"})");
  settings.remove(lastKey);
  test::await(runAutomaticUpdateCheck(c));
  RootView* root = window.findChild<RootView*>();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return root->showsForcedUpdate(); }));
  QWidget* forced = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (forced = journey::shownChild<QWidget>(window, "forced-update")); }));
  EXPECT_FALSE(journey::shownChild<QAbstractButton>(window, "rail-settings"));
  QTest::keyClick(forced, Qt::Key_Escape);
  QTest::qWait(50);
  EXPECT_TRUE(journey::shownChild<QWidget>(window, "forced-update"));
  test::grabScreenshot(window, QStringLiteral("journey-update-forced"));
}

}  // namespace
}  // namespace tarvene
