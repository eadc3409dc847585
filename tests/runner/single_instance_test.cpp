#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include <unistd.h>

#include "main_window.h"
#include "single_instance.h"
#include "support/test_support.h"

using tarvene::test::waitUntil;

namespace {
QString uniqueName() { return QStringLiteral("TarveneTest-%1").arg(QCoreApplication::applicationPid()); }
}  // namespace

TEST(SingleInstance, SecondClaimHandsItsArgumentsToTheFirst) {
  SingleInstance first(uniqueName());
  ASSERT_TRUE(first.claim({}));
  QSignalSpy activated(&first, &SingleInstance::activated);

  QStringList received;
  bool handed = false;
  // The second start blocks while it hands over, so it runs beside the event loop.
  auto second = std::async(std::launch::async, [&] {
    SingleInstance other(uniqueName());
    handed = !other.claim({QStringLiteral("--open"), QStringLiteral("요 3:16 with blanks")});
  });
  ASSERT_TRUE(waitUntil([&] { return activated.count() == 1; }));
  second.wait();
  EXPECT_TRUE(handed);
  received = activated.at(0).at(0).toStringList();
  EXPECT_EQ(received, (QStringList{QStringLiteral("--open"), QStringLiteral("요 3:16 with blanks")}));
}

TEST(SingleInstance, ALockLeftByAnEndedProcessDoesNotBlockTheNextStart) {
  const QString name = uniqueName() + QStringLiteral("-stale");
  {
    SingleInstance first(name);
    ASSERT_TRUE(first.claim({}));
  }
  SingleInstance next(name);
  EXPECT_TRUE(next.claim({}));
}

// The lock lives in the data folder: two starts on one data folder meet even
// when their runtime folders differ (two sessions, or a home shared by two
// machines), and two data folders do not stop each other.
TEST(SingleInstance, OneDataFolderHasOneInstanceWhateverTheRuntimeFolder) {
  QTemporaryDir data, runtimeA, runtimeB;
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  const QString name = uniqueName() + QStringLiteral("-data");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeA.path()));
  SingleInstance first(name, data.filePath(QStringLiteral("Tarvene")));
  ASSERT_TRUE(first.claim({}));
  EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("Tarvene"))).isDir());
  EXPECT_EQ(QFileInfo(data.filePath(QStringLiteral("Tarvene"))).permissions() & QFileDevice::ReadOther,
            QFileDevice::Permissions());

  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeB.path()));
  bool refused = false;
  auto second = std::async(std::launch::async, [&] {
    SingleInstance other(name, data.filePath(QStringLiteral("Tarvene")));
    refused = !other.claim({});
  });
  QSignalSpy activated(&first, &SingleInstance::activated);
  ASSERT_TRUE(waitUntil([&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_TRUE(refused);

  QTemporaryDir otherData;
  SingleInstance elsewhere(name, otherData.path());
  EXPECT_TRUE(elsewhere.claim({}));
  qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

// The socket is named for the user's id, never for a shared stand-in when the
// user's name is not in the environment, and for the data folder.
TEST(SingleInstance, TheSocketNameKeepsUsersAndFoldersApart) {
  const QByteArray savedUser = qgetenv("USER");
  qunsetenv("USER");
  QTemporaryDir one, two;
  const QString name = SingleInstance::serverName(QStringLiteral("T"), one.path());
  EXPECT_TRUE(name.startsWith(QStringLiteral("T-%1-").arg(::getuid()))) << name.toStdString();
  EXPECT_EQ(name, SingleInstance::serverName(QStringLiteral("T"), one.path() + QStringLiteral("/.")));
  EXPECT_NE(name, SingleInstance::serverName(QStringLiteral("T"), two.path()));
  qputenv("USER", savedUser);
}

TEST(MainWindow, TitleSizeAndMinimum) {
  MainWindow window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("타르벤 (Tarvene)"));
  // 1280 × 720 at (10, 10) where the screen has the room; on this one (the
  // offscreen platform's 800 × 600) the window is made to fit inside it.
  const QRect available = window.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window.geometry())) << available.width() << "x" << available.height();
  EXPECT_EQ(window.geometry(), fittedWindowGeometry(available, QPoint(10, 10), QSize(1280, 720), QSize(480, 400)));
  EXPECT_EQ(window.minimumSize(), QSize(480, 400));
  window.show();
  window.showMinimized();
  window.raiseToFront();
  EXPECT_FALSE(window.isMinimized());
}

TEST(MainWindow, OpensInsideTheScreenItOpensOn) {
  const struct {
    QRect available;
    QRect expected;
  } cases[] = {
      {{0, 0, 1920, 1080}, {10, 10, 1280, 720}},  // room to spare: the wanted place and size
      {{0, 0, 1300, 740}, {10, 10, 1280, 720}},   // exactly room for the margins
      {{0, 0, 1280, 800}, {10, 10, 1260, 720}},   // a 1280-wide screen: narrower, the right edge on screen
      {{0, 0, 1280, 720}, {10, 10, 1260, 700}},       {{0, 0, 800, 600}, {10, 10, 780, 580}},
      {{1920, 40, 1366, 728}, {1930, 50, 1280, 708}},  // a second screen below a top panel
      {{0, 0, 470, 390}, {0, 0, 480, 400}},            // smaller than the minimum: from its corner
  };
  for (const auto& c : cases) {
    const QRect got = fittedWindowGeometry(c.available, MainWindow::kOrigin, MainWindow::kSize, MainWindow::kMinimum);
    EXPECT_EQ(got, c.expected) << c.available.x() << "," << c.available.y() << " " << c.available.width() << "x"
                               << c.available.height();
  }
}

TEST(Program, ASecondStartExitsWithZeroWhileTheFirstRuns) {
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("USER"), QStringLiteral("tarvene-test-%1").arg(QCoreApplication::applicationPid()));

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(QStringLiteral(TARVENE_PROGRAM), {});
  ASSERT_TRUE(first.waitForStarted());
  // The first instance is ready once its socket accepts a connection (the lock
  // comes first), so the second one below really hands over.
  // The data folder as the program finds it, from the environment it gets.
  const QString dataFolder = home.filePath(QStringLiteral("data/Tarvene/Tarvene"));
  const QString serverName = SingleInstance::serverName(QStringLiteral("TarveneSingleInstance"), dataFolder);
  ASSERT_TRUE(waitUntil(
      [&] {
        QLocalSocket probe;
        probe.connectToServer(serverName);
        const bool listening = probe.waitForConnected(200);
        probe.abort();
        return listening;
      },
      20000));
  ASSERT_TRUE(QFileInfo::exists(dataFolder + QStringLiteral("/TarveneSingleInstance.lock")));

  // Another session's runtime folder, the same data folder: still the second.
  QTemporaryDir otherRuntime;
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
  QProcess second;
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(TARVENE_PROGRAM), {QStringLiteral("a"), QStringLiteral("b c")});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  if (!first.waitForFinished(10000)) first.kill();
}
