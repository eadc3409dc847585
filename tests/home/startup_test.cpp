/*
 * Runs startApp against a small real window and a table of fake start steps, then checks which
 * steps ran, in what order, and what the reader is shown when one fails. The fakes append their
 * names to the host's list, so that list is the record the cases compare. A case first writes
 * settings, sets flags or swaps a step, then awaits startApp, then reads the list, the host's
 * view, the notices and the current controller. The sync links, the log sink and the UI language
 * are shared by the whole process, so the fixture puts them back after each case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/settings_store.h"
#include "core/sync_links.h"
#include "home/startup.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// A shown window whose one child is the application's view.
class FakeHost : public AppHost {
 public:
  FakeHost() {
    window.resize(400, 300);
    // Constructing the layout with the window as parent installs it there. setView relies on this,
    // because it adds views through window.layout().
    new QVBoxLayout(&window);
    window.show();
  }
  void setView(QWidget* v) override {
    // Handing over the view already shown must change nothing. Without this return the next line
    // would schedule that same widget for deletion.
    if (v == current) return;
    // Deletion waits for the event loop, because a view can be replaced from inside its own
    // button's click, as the retry button of the failure view does.
    if (current) current->deleteLater();
    current = v;
    window.layout()->addWidget(v);
    v->show();
  }
  QWidget* view() const override { return current; }
  void attachLifecycle(std::shared_ptr<AppController>) override { order << QStringLiteral("lifecycle"); }

  QWidget window;
  // Turns null by itself when the widget is destroyed, so view() cannot hand out a dangling
  // pointer.
  QPointer<QWidget> current;
  QStringList order;
};

// Every step of the libraries replaced by a fake that writes its name down.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // syncLinks() gives a reference to one shared table. The copy is taken before the fakes go in,
    // so TearDown can restore it.
    savedSync = syncLinks();
    support = applicationSupportFolder();
    // The last case's settings may still be on their way to the file: a write
    // landing after the clean-up would bring them back.
    if (const auto store = SettingsStore::instance()) store->waitForWrites();
    // Takes away the plain files directly in the folder, settings.json among them, so every case
    // begins with nothing stored. Subfolders are left alone.
    for (const QString& f : QDir(support).entryList(QDir::Files)) QFile::remove(support + QLatin1Char('/') + f);
    setDebugLogSink([this](const QString& line) { log << line; });

    auto& s = steps;
    // The lambdas capture what this reference names, the host's list itself, so they stay valid
    // after SetUp has returned, for as long as the fixture lives.
    auto& order = host.order;
    s.registerAttributions = [&order] { order << QStringLiteral("attributions"); };
    s.openModuleRegistry = [this, &order](AppController& c, QString url, QString dir) -> QCoro::Task<> {
      // Connected in the registry step, so changed signals show up as "notify" from this step on.
      // Each run connects its own controller.
      QObject::connect(&c, &AppController::changed, [&order] { order << QStringLiteral("notify"); });
      // Paths are recorded relative to the support folder, which keeps the expected lists
      // independent of where that folder lies on a machine.
      order << QStringLiteral("registry ") + url + QLatin1Char(' ') + QDir(support).relativeFilePath(dir);
      co_return;
    };
    s.openUserDatabase = [this, &order](AppController& c, QString path) {
      order << QStringLiteral("userdb ") + QDir(support).relativeFilePath(path);
      // The pointer only has to be non-null, so a single char serves as the database and nothing
      // here may use it as a real one. The deleter casts back to char so that delete matches the
      // new.
      c.userDatabase = std::shared_ptr<UserDatabase>(reinterpret_cast<UserDatabase*>(new char),
                                                     [](UserDatabase* p) { delete reinterpret_cast<char*>(p); });
      ++openDatabases;
    };
    s.closeUserDatabase = [this, &order](AppController&) {
      order << QStringLiteral("close userdb");
      --openDatabases;
    };
    s.setReadingPosition = [this, &order](AppController&, int book, int chapter) {
      // The name is written before the throw, so a failing step still appears in the list. The
      // core and Bible steps keep the same order.
      order << QStringLiteral("position %1:%2").arg(book).arg(chapter);
      if (failPosition) throw std::runtime_error("position store exploded");
    };
    s.openCoreModule = [this, &order](AppController&) {
      order << QStringLiteral("core");
      if (failCore) throw std::runtime_error("file is not a database");
    };
    s.installedBibleIds = [this](AppController&) { return bibles; };
    s.openBibleVersion = [this, &order](AppController& c, QString id) {
      order << QStringLiteral("bible ") + id;
      if (unopenable.contains(id)) throw std::runtime_error("file is not a database");
      // A successful opening stores its id as the chosen Bible. This lets the case with an
      // unopenable Bible see whether falling back to another one overwrites the reader's choice.
      c.settings().setString(QStringLiteral("bible"), id);
    };
    s.setParallelVersions = [&order](AppController&, QStringList ids) {
      order << QStringLiteral("parallels ") + ids.join(QLatin1Char(','));
    };
    s.loadFontModules = [&order](AppController&) -> QCoro::Task<> {
      order << QStringLiteral("fonts");
      co_return;
    };
    s.runAutomaticUpdateCheck = [&order](AppController&) -> QCoro::Task<> {
      order << QStringLiteral("update check");
      co_return;
    };
    s.makeRootView = [&order](std::shared_ptr<AppController>, QWidget*) -> QWidget* {
      order << QStringLiteral("root view");
      // Made without a parent. FakeHost::setView adds it to the window's layout, and the window
      // then owns it.
      auto* w = new QLabel(QStringLiteral("root"));
      w->setObjectName(QStringLiteral("root-view"));
      return w;
    };
    s.showStartupNotice = [this](QWidget*, QString text) { notices << text; };

    auto& sync = syncLinks();
    // Starts from an empty table so that no link set earlier stays in force, then fills in the
    // ones below.
    sync = SyncLinks{};
    sync.syncEnabled = [](AppController&) { return false; };
    sync.syncNow = [&order](AppController&) { order << QStringLiteral("sync now"); };
    sync.restartSyncTimer = [&order](AppController&) { order << QStringLiteral("sync timer"); };
    s.openSecretStore = [&order](const QString&) {
      order << QStringLiteral("secret store");
      return std::shared_ptr<SecretStore>();
    };
  }
  void TearDown() override {
    syncLinks() = savedSync;
    // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
    setDebugLogSink(nullptr);
    setUiLang(UiLang::ko);
  }
  void writeSettings(const QByteArray& json) { test::writeFile(support + QStringLiteral("/settings.json"), json); }

  StartSteps steps;
  SyncLinks savedSync;
  QString support;
  FakeHost host;
  QStringList log, notices;
  // What installedBibleIds answers. The order matters to the notice case, which expects the
  // skipped modules to be named in it.
  QStringList bibles{QStringLiteral("kjv"), QStringLiteral("web")};
  QStringList unopenable;
  bool failPosition = false, failCore = false;
  // Openings minus closings: 0 after a failed start, 1 while a started program runs.
  int openDatabases = 0;
};

TEST_F(StartupTest, StepsRunInTheFixedOrder) {
  // Book 43 and chapter 3 come back as "position 43:3", and the single "parallel" string reaches
  // the step as a list of one.
  writeSettings(R"({"book": 43, "chapter": 3, "bible": "web", "parallel": "kjv"})");
  test::await(startApp(host, steps));
  // The whole list is compared, so an extra entry fails as well as a missing one. "notify" stands
  // once, after the position, Bible and parallels are restored, which means these do not each
  // signal a change.
  EXPECT_EQ(host.order, (QStringList{
                            QStringLiteral("attributions"),
                            QStringLiteral("registry exe:module-library modules"),
                            QStringLiteral("userdb user.sqlite"),
                            QStringLiteral("secret store"),
                            QStringLiteral("position 43:3"),
                            QStringLiteral("core"),
                            QStringLiteral("bible web"),
                            QStringLiteral("parallels kjv"),  // the legacy single parallel
                            QStringLiteral("notify"),
                            QStringLiteral("fonts"),
                            QStringLiteral("sync timer"),
                            QStringLiteral("root view"),
                            QStringLiteral("sync now"),
                            QStringLiteral("lifecycle"),
                            QStringLiteral("update check"),
                        }));
  ASSERT_TRUE(currentController());
  EXPECT_EQ(currentController()->supportDir, support);
  EXPECT_TRUE(currentController()->deviceId);
  EXPECT_EQ(host.view()->objectName(), QStringLiteral("root-view"));
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(StartupTest, DefaultsWithAnEmptySupportFolder) {
  bibles.clear();
  test::await(startApp(host, steps));
  EXPECT_TRUE(host.order.contains(QStringLiteral("position 1:1")));
  // Joining an empty list gives nothing after the blank, so this exact entry shows that the step
  // ran with no ids.
  EXPECT_TRUE(host.order.contains(QStringLiteral("parallels ")));
  EXPECT_FALSE(host.order.filter(QStringLiteral("bible ")).size());
  EXPECT_EQ(uiLang(), UiLang::ko);  // test mode, nothing stored
  EXPECT_TRUE(host.order.contains(QStringLiteral("root view")));
}

TEST_F(StartupTest, StoredLanguageWins) {
  writeSettings(R"({"uiLang": "en"})");
  test::await(startApp(host, steps));
  EXPECT_EQ(uiLang(), UiLang::en);
}

TEST(ChooseUiLang, StoredTestModeAndLocale) {
  struct Case {
    std::optional<QString> stored;
    bool testMode;
    const char* locale;
    UiLang expected;
  };
  // The rows fix the precedence: a stored choice beats test mode, and test mode beats the locale.
  // "zh-Hant-TW" gives zh from its language part, and "pt_BR", which has no translation here,
  // falls back to en.
  const Case cases[] = {
      {std::nullopt, false, "ko_KR", UiLang::ko}, {std::nullopt, false, "zh-Hant-TW", UiLang::zh},
      {std::nullopt, false, "pt_BR", UiLang::en}, {QStringLiteral("zh"), false, "ko_KR", UiLang::zh},
      {std::nullopt, true, "en_US", UiLang::ko},  {QStringLiteral("en"), true, "ko_KR", UiLang::en},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseUiLang(c.stored, c.testMode, QString::fromUtf8(c.locale)), c.expected) << c.locale;
}

TEST_F(StartupTest, AThrowingStepShowsTheFailureViewWithTheDatabaseClosed) {
  failPosition = true;
  test::await(startApp(host, steps));
  // The database step raised the count to 1 before the position step threw, so 0 means the failure
  // path closed it again.
  EXPECT_EQ(openDatabases, 0);
  EXPECT_TRUE(host.order.contains(QStringLiteral("close userdb")));
  for (const char* never : {"core", "root view", "sync now", "sync timer", "lifecycle", "update check", "fonts"})
    EXPECT_FALSE(host.order.contains(QString::fromUtf8(never))) << never;
  ASSERT_TRUE(host.view());
  EXPECT_EQ(host.view()->objectName(), QStringLiteral("startup-failure"));
  ASSERT_FALSE(log.filter(QStringLiteral("시작 실패: position store exploded")).isEmpty());
  // Watches the failure view, to see at the end that the retry got rid of it.
  QPointer<QWidget> failureView = host.view();

  // Retry runs the whole sequence again in a new controller and opens the database again.
  failPosition = false;
  // Emptied so that the wait below can be met only by entries of the second run.
  host.order.clear();
  auto* retry = host.view()->findChild<QPushButton*>(QStringLiteral("run-retry"));
  ASSERT_TRUE(retry);
  retry->click();
  // The click does not wait for the start to finish, so the test runs the event loop until the
  // last step has been recorded.
  ASSERT_TRUE(test::waitUntil([&] { return host.order.contains(QStringLiteral("update check")); }));
  EXPECT_EQ(openDatabases, 1);
  EXPECT_EQ(host.view()->objectName(), QStringLiteral("root-view"));
  EXPECT_TRUE(test::waitUntil([&] { return failureView.isNull(); }));
}

TEST_F(StartupTest, TheFailureViewHookMayKeepItsView) {
  failPosition = true;
  int made = 0;
  QWidget* first = nullptr;
  steps.makeFailureView = [&](const StartupFailure& failure, std::function<QCoro::Task<>()>,
                              QWidget* current) -> QWidget* {
    ++made;
    EXPECT_EQ(failure.errorText, QStringLiteral("position store exploded"));
    // Returning the view already shown makes FakeHost::setView do nothing, so the label survives
    // the second failure. On the first run there is no current view and a label is made.
    if (current && current == first) return current;
    first = new QLabel(failure.errorText);
    return first;
  };
  test::await(startApp(host, steps));
  test::await(startApp(host, steps));
  EXPECT_EQ(made, 2);
  // Had the second run replaced the label, the host would now hold another widget.
  EXPECT_EQ(host.view(), first);
}

TEST_F(StartupTest, AnUnopenableBibleIsSkippedWithANotice) {
  writeSettings(R"({"bible": "kjv"})");
  unopenable = {QStringLiteral("kjv")};
  test::await(startApp(host, steps));
  EXPECT_TRUE(host.order.contains(QStringLiteral("bible kjv")));
  // Opening web made the fake store "web" as the Bible, so finding "kjv" in the settings below
  // shows that the fallback did not replace the choice.
  EXPECT_TRUE(host.order.contains(QStringLiteral("bible web")));
  EXPECT_TRUE(host.order.contains(QStringLiteral("root view")));
  // The choice stays for the next start.
  EXPECT_EQ(currentController()->settings().getString(QStringLiteral("bible")), QStringLiteral("kjv"));
  // The notice follows the first frame.
  ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }));
  EXPECT_EQ(notices, QStringList{localize("{0} 모듈을 열지 못해 건너뛰었습니다.", {QStringLiteral("kjv")})});
}

TEST_F(StartupTest, AnUnopenableCoreModuleAndEveryBibleStillStart) {
  failCore = true;
  unopenable = bibles;
  // Leaves a notice of its own on the controller, to see that the start adds its lines to it and
  // does not overwrite it.
  steps.openUserDatabase = [](AppController& c, QString) { c.pendingNotice = QStringLiteral("db notice"); };
  test::await(startApp(host, steps));
  EXPECT_TRUE(host.order.contains(QStringLiteral("root view")));
  ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }));
  // Everything arrives as one notice with a line per problem: the pending text first, then the
  // core module, then the Bibles in their installed order.
  const QStringList lines = notices.first().split(QLatin1Char('\n'));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("db notice"),
                                localize("{0} 모듈을 열지 못해 건너뛰었습니다.", {QStringLiteral("core")}),
                                localize("{0} 모듈을 열지 못해 건너뛰었습니다.", {QStringLiteral("kjv")}),
                                localize("{0} 모듈을 열지 못해 건너뛰었습니다.", {QStringLiteral("web")})}));
}

TEST_F(StartupTest, AFailingParallelIsLeftOutAndTheListKept) {
  writeSettings(R"({"parallels": ["kjv", "bad", "web"]})");
  bibles << QStringLiteral("rv");
  // Refuses any list holding "bad" and stores a list it accepts, as the real step would after
  // success.
  steps.setParallelVersions = [this](AppController& c, QStringList ids) {
    host.order << QStringLiteral("parallels ") + ids.join(QLatin1Char(','));
    if (ids.contains(QStringLiteral("bad"))) throw std::runtime_error("broken");
    c.settings().setStringList(QStringLiteral("parallels"), ids);
  };
  test::await(startApp(host, steps));
  // The last call counts, since a refused list is followed by another attempt: "bad" is gone and
  // the order of the rest is kept.
  EXPECT_EQ(host.order.filter(QStringLiteral("parallels ")).last(), QStringLiteral("parallels kjv,web"));
  // The accepted call stored only kjv and web, so three ids here mean the reader's full list was
  // put back afterwards.
  EXPECT_EQ(currentController()->settings().getStringList(QStringLiteral("parallels")),
            (QStringList{QStringLiteral("kjv"), QStringLiteral("bad"), QStringLiteral("web")}));
}

}  // namespace
}  // namespace tarvene
