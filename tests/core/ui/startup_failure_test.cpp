/*
 * Exercises the screen shown when startup fails, working it through its own labels and buttons,
 * and the reset that renames the user's files out of the way. The fixture points the process-wide
 * startupResetHooks() at a temporary folder, so a screen learns its folder from the test and not
 * from the platform. That answer arrives after construction, so the tests wait for supportFolder()
 * or let pending work settle before they judge the buttons. Retry, and a reset that has a folder,
 * both end in the callback given to the constructor, which the tests count.
 */
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/settings_store.h"
#include "core/ui/startup_failure_app.h"
#include "support/test_support.h"
#include "ui_test_support.h"

using namespace tarvene;

class StartupFailureTest : public test::UiTest {
 protected:
  // If no temporary folder could be made, the ASSERT leaves before the hook is set; GoogleTest
  // then skips the test body but still runs TearDown.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    startupResetHooks().supportFolder = [folder] { return std::optional<QString>(folder); };
  }
  // The hooks outlive the fixture, so they go back to empty here; a later test would otherwise be
  // handed a folder that has been deleted.
  void TearDown() override {
    startupResetHooks() = {};
    UiTest::TearDown();
  }
  void put(const QString& name) { test::writeFile(dir.filePath(name), name.toUtf8()); }
  QPushButton* button(QWidget& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }
  // The named label must exist, because the result of findChild is used at once.
  QString labelText(QWidget& w, const char* name) { return w.findChild<QLabel*>(QLatin1String(name))->text(); }
  QTemporaryDir dir;
};

TEST_F(StartupFailureTest, ShowsHeadingErrorFolderAndBothButtons) {
  int retries = 0;
  StartupFailureApp screen(QStringLiteral("boom: disk full"), [&]() -> QCoro::Task<> {
    ++retries;
    co_return;
  });
  screen.show();
  EXPECT_EQ(labelText(screen, "startup-failure-heading"), QStringLiteral("타르벤를 시작하지 못했습니다"));
  EXPECT_EQ(labelText(screen, "startup-failure-error"), QStringLiteral("boom: disk full"));
  EXPECT_EQ(labelText(screen, "startup-failure-folder"), QStringLiteral("…"));  // until the platform answers
  // Reset has nothing to work on until the folder is known, so its button starts disabled.
  EXPECT_FALSE(button(screen, "startup-reset")->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return screen.supportFolder().has_value(); }));
  EXPECT_EQ(labelText(screen, "startup-failure-folder"), QDir::toNativeSeparators(dir.path()));
  EXPECT_TRUE(button(screen, "startup-reset")->isEnabled());
  EXPECT_EQ(screen.windowTitle(), QStringLiteral("타르벤"));
  QTest::mouseClick(button(screen, "startup-retry"), Qt::LeftButton);
  EXPECT_TRUE(test::waitUntil([&] { return retries == 1; }));
}

TEST_F(StartupFailureTest, UnknownSupportFolderKeepsResetDisabledButRetryWorks) {
  // Replaces the fixture's hook before the screen is built, since the look-up starts with the
  // screen.
  startupResetHooks().supportFolder = [] { return std::optional<QString>(); };
  int retries = 0;
  StartupFailureApp screen(QStringLiteral("x"), [&]() -> QCoro::Task<> {
    ++retries;
    co_return;
  });
  test::settle();  // the deferred look-up of the folder has run
  EXPECT_FALSE(screen.supportFolder().has_value());
  EXPECT_EQ(labelText(screen, "startup-failure-folder"), QStringLiteral("…"));
  EXPECT_FALSE(button(screen, "startup-reset")->isEnabled());
  // Called directly because a disabled button takes no click. Without a folder the reset must also
  // not start the program again, so the count stays at 0.
  test::await(screen.resetUserData());  // nothing to do without a folder
  EXPECT_EQ(retries, 0);
  QTest::mouseClick(button(screen, "startup-retry"), Qt::LeftButton);
  EXPECT_TRUE(test::waitUntil([&] { return retries == 1; }));
}

TEST_F(StartupFailureTest, ResetMovesTheFilesAsideKeepingCompanionsTogetherThenStartsAgain) {
  struct Case {
    QStringList present;
    int moved;
  };
  const QString settingsName = settingsFileName();
  const Case cases[] = {
      {{settingsName, "user.sqlite", "user.sqlite-wal", "user.sqlite-shm", "user.sqlite-journal"}, 5},
      {{settingsName, "user.sqlite"}, 2},
      {{}, 0},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps one case's renamed files out of the next one's count.
    QTemporaryDir fresh;
    const QString folder = fresh.path();
    startupResetHooks().supportFolder = [folder] { return std::optional<QString>(folder); };
    for (const QString& name : c.present) test::writeFile(fresh.filePath(name), name.toUtf8());
    int retries = 0;
    bool buttonsWereDisabled = false;
    StartupFailureApp screen(QStringLiteral("x"), [&]() -> QCoro::Task<> {
      ++retries;
      co_return;
    });
    ASSERT_TRUE(test::waitUntil([&] { return screen.supportFolder().has_value(); }));
    QTest::mouseClick(button(screen, "startup-reset"), Qt::LeftButton);
    // Read straight after the click, before the event loop runs on, while the reset is still in
    // flight.
    buttonsWereDisabled =
        !button(screen, "startup-retry")->isEnabled() && !button(screen, "startup-reset")->isEnabled();
    EXPECT_TRUE(screen.busy());
    ASSERT_TRUE(test::waitUntil([&] { return retries == 1; }));
    EXPECT_TRUE(buttonsWereDisabled);
    EXPECT_FALSE(screen.busy());
    // Nothing is left under the old names; nothing is deleted.
    for (const QString& name : c.present) EXPECT_FALSE(QFile::exists(fresh.filePath(name))) << name.toStdString();
    const QStringList left = QDir(folder).entryList(QDir::Files);
    // The files were renamed, not removed: five put in means five left, under other names.
    EXPECT_EQ(left.size(), c.moved);
    ASSERT_TRUE(screen.resetMessage().has_value());
    if (c.moved == 0) {
      EXPECT_EQ(*screen.resetMessage(), QStringLiteral("옮길 파일이 없었습니다."));
      continue;
    }
    // The first line of the message is a heading and is dropped; with five files moved, six lines
    // become five.
    const QStringList lines = screen.resetMessage()->split(QLatin1Char('\n')).mid(1);
    EXPECT_EQ(lines.size(), c.moved);
    // The name is escaped so that a dot matches only a dot, and the pattern is anchored so that
    // nothing may follow the digits.
    const QRegularExpression stamped(QRegularExpression::anchoredPattern(QRegularExpression::escape(settingsName) +
                                                                         QStringLiteral("\\.reset-\\d+")));
    EXPECT_TRUE(stamped.match(QFileInfo(lines[0]).fileName()).hasMatch()) << lines[0].toStdString();
    // The database keeps its companions under one stamp, so the moved set still opens as one.
    const QString db = QFileInfo(lines[1]).fileName();
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("user\\.sqlite\\.reset-\\d+")))
                    .match(db)
                    .hasMatch());
    // SQLite finds a companion by adding a suffix to the database's full name. If the database
    // became user.sqlite.reset-17, its log has to be user.sqlite.reset-17-wal.
    for (int i = 2; i < lines.size(); ++i)
      EXPECT_TRUE(QFileInfo(lines[i]).fileName().startsWith(db + QLatin1Char('-')));
  }
}

TEST_F(StartupFailureTest, ASecondFailureKeepsFolderAndResetMessage) {
  put(QStringLiteral("user.sqlite"));
  int retries = 0;
  auto retry = [&]() -> QCoro::Task<> {
    ++retries;
    co_return;
  };
  StartupFailureApp first(QStringLiteral("first"), retry);
  ASSERT_TRUE(test::waitUntil([&] { return first.supportFolder().has_value(); }));
  test::await(first.resetUserData());
  ASSERT_TRUE(first.resetMessage().has_value());
  startupResetHooks().supportFolder = [] { return std::optional<QString>(); };  // not asked again
  // Passing the earlier screen hands on its folder and message. The hook now answers nothing, so
  // an equal folder can only have come from there.
  StartupFailureApp second(QStringLiteral("second"), retry, &first);
  test::settle();  // a look-up, had one been started, has run
  EXPECT_EQ(second.supportFolder(), first.supportFolder());
  EXPECT_EQ(second.resetMessage(), first.resetMessage());
  EXPECT_EQ(labelText(second, "startup-failure-error"), QStringLiteral("second"));
  // This screen was never shown, so isVisible() would be false; isVisibleTo() tells whether the
  // label would appear along with it.
  EXPECT_TRUE(second.findChild<QLabel*>(QStringLiteral("startup-failure-reset-message"))->isVisibleTo(&second));
}

TEST_F(StartupFailureTest, TheUserDatabaseLibraryCanTakeOverTheMove) {
  put(QStringLiteral("user.sqlite"));
  QStringList asked;
  startupResetHooks().moveDatabaseAside = [&](const QString& path, const QString& tag) {
    asked << path << tag;
    return QStringList{path + QStringLiteral(".moved")};
  };
  const QStringList moved = resetFiles(dir.path());
  // Exactly two entries, one path and one tag, show that the hook was asked once.
  EXPECT_EQ(asked, (QStringList{dir.filePath(QStringLiteral("user.sqlite")), QStringLiteral("reset")}));
  EXPECT_EQ(moved, (QStringList{dir.filePath(QStringLiteral("user.sqlite.moved"))}));
}
