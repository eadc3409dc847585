// The program's own updates: the automatic check and its day, the signed feed,
// the installer download into a private folder, the stale-file cleanup, and
// the dialogs and forced-update page a newer release brings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/crypto/crypto.h"
#include "core/settings_store.h"
#include "core/versions.h"
#include "home/app_installer.h"
#include "home/app_update.h"
#include "home/update_prompt.h"
#include "modules/app_update_feed.h"
#include "modules/module_manager.h"
#include "support/fake_plugins.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::LoopbackServer;
using test::Transport;

// A module server and an update feed on loopback, both signed with a key of the test's own.
struct UpdateFixture {
  // Leaves a test with a readable, empty catalogue and a feed that serves nothing until
  // publishRelease is called. The keys come first because the manager is built with the public
  // half, against which signatures are checked.
  UpdateFixture() {
    keys = crypto::ed25519GenerateKeyPair();
    controller->settingsStore = SettingsStore::inMemory();
    // A plain pointer: the fixture owns the client, and the manager is given the same one.
    controller->httpClient = &http;
    controller->setClock(clock);
    manager = std::make_shared<ModuleManager>(modules.base(), &http, dir.path(), keys.publicKey);
    manager->loadInstalledModulesNow();
    controller->moduleManager = manager;
    controller->updateFeedBase = feed.base().toString();
    publish(modules, R"({"format": "tarvene-modules", "modules": []})");
  }
  // Gives up the controller's share, so that the manager goes with the fixture's own member, ahead
  // of the client and servers it was built on.
  ~UpdateFixture() { controller->moduleManager.reset(); }
  void publish(LoopbackServer& server, const std::string& manifest, bool signedByUs = true) {
    // The signature covers these exact bytes, so the same array is both signed and served; the
    // JSON written out differently would no longer match.
    const QByteArray bytes = QByteArray::fromStdString(manifest);
    server.serve(QStringLiteral("/manifest.json"), Answer{200, bytes});
    // A throwaway key gives a well-formed signature that simply belongs to someone else, which
    // tests the check itself and not the decoding.
    const QByteArray signature = crypto::base64UrlEncode(crypto::ed25519Sign(
        signedByUs ? keys.privateSeed : crypto::ed25519GenerateKeyPair().privateSeed, bytes));
    server.serve(QStringLiteral("/manifest.json.sig"), Answer{200, signature});
  }
  // The argument is the JSON text of the "app" object, for example {"version": "9.1"}, spliced in
  // as it stands.
  void publishRelease(const std::string& app, bool signedByUs = true) {
    publish(feed, R"({"format": "tarvene-modules", "modules": [], "app": )" + app + "}", signedByUs);
  }
  // Counts requests for the manifest and leaves out its signature, so one complete read adds one.
  int feedReads() const { return feed.count(QStringLiteral("/manifest.json")); }
  int catalogueReads() const { return modules.count(QStringLiteral("/manifest.json")); }

  // Members are destroyed in reverse order, so the folder, client and servers declared here
  // outlast the controller and manager below.
  QTemporaryDir dir;
  QNetworkAccessManager http;
  crypto::Ed25519KeyPair keys;
  LoopbackServer modules{Transport::https};
  LoopbackServer feed{Transport::https};
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  std::shared_ptr<ModuleManager> manager;
};

TEST(AppUpdateFeed, OnlyASignedHttpsFeedOtherThanTheModuleServerNamesARelease) {
  UpdateFixture fx;
  fx.publishRelease(R"({"version": "9.1"})", /*signedByUs=*/false);
  test::await(fetchAppUpdateFeed(*fx.controller));
  EXPECT_EQ(fx.feedReads(), 2);  // read once more after a bad signature, then refused
  EXPECT_FALSE(fx.controller->appUpdateFeedRelease);

  // The same release under the right key; the refusal before it must not stop a later read from
  // succeeding.
  fx.publishRelease(R"({"version": "9.1"})");
  test::await(fetchAppUpdateFeed(*fx.controller));
  ASSERT_TRUE(fx.controller->appUpdateFeedRelease);
  EXPECT_EQ(fx.controller->appUpdateFeedRelease->version, QStringLiteral("9.1"));
  EXPECT_EQ(appUpdateStatus(*fx.controller), AppUpdateStatus::available);

  // A failed read keeps the release it had.
  fx.feed.remove(QStringLiteral("/manifest.json"));
  test::await(fetchAppUpdateFeed(*fx.controller));
  EXPECT_EQ(fx.controller->appUpdateFeedRelease->version, QStringLiteral("9.1"));

  // The module server's own address, apart from a trailing "/", is not read again.
  const int reads = fx.catalogueReads();
  // Two slashes show that every trailing one is ignored when the addresses are compared, not just
  // the last.
  fx.controller->updateFeedBase = fx.modules.base().toString() + QStringLiteral("//");
  test::await(fetchAppUpdateFeed(*fx.controller));
  EXPECT_EQ(fx.catalogueReads(), reads);
  // Neither is plain http.
  fx.controller->updateFeedBase = QStringLiteral("http://127.0.0.1:9/");
  // Cleared first, because a failed read keeps the release it had and the old 9.1 would still be
  // there.
  fx.controller->appUpdateFeedRelease.reset();
  test::await(fetchAppUpdateFeed(*fx.controller));
  EXPECT_FALSE(fx.controller->appUpdateFeedRelease);
}

// The stored time decides whether a check is due, and it is written only once the catalogue has
// been read. The request counts of the two servers show what each run really did.
TEST(AppUpdateCheck, RealWorkAtMostOnceADayAndOnlyAfterTheCatalogueWasRead) {
  UpdateFixture fx;
  fx.publishRelease(R"({"version": "9.1"})");
  auto& settings = fx.controller->settings();
  const qint64 now = fx.clock->nowMs();
  const QString key = QStringLiteral("lastAutomaticUpdateCheckMs");

  // 24 * 60 - 1 is 1439 minutes, one short of a day, so no check is due yet.
  settings.setInt(key, now - (24 * 60 - 1) * 60 * 1000LL);  // 23 h 59 min ago
  test::await(runAutomaticUpdateCheck(*fx.controller));
  EXPECT_EQ(fx.catalogueReads() + fx.feedReads(), 0);
  EXPECT_TRUE(fx.controller->updateCheckTimer);  // armed all the same

  // Exactly 24 hours, 86,400,000 ms, already counts as due.
  settings.setInt(key, now - 24 * 3600 * 1000LL);
  test::await(runAutomaticUpdateCheck(*fx.controller));
  EXPECT_EQ(fx.catalogueReads(), 1);
  EXPECT_EQ(fx.feedReads(), 1);
  // The time comes from the controller's clock, which the test has not moved since it read now.
  EXPECT_EQ(settings.getInt(key), now);
  EXPECT_EQ(appUpdateStatus(*fx.controller), AppUpdateStatus::available);
  EXPECT_FALSE(fx.controller->updateCheckRunning);

  // A catalogue that cannot be read leaves the time unwritten, so the next hour tries again.
  settings.remove(key);
  fx.modules.remove(QStringLiteral("/manifest.json"));
  test::await(runAutomaticUpdateCheck(*fx.controller));
  // With no stored time a check was due, and the failed catalogue read left the key absent.
  EXPECT_FALSE(settings.getInt(key));
  // The feed was still read, so a failing catalogue doesn't hold back news of a release.
  EXPECT_EQ(fx.feedReads(), 2);

  // Switched off: no timer, no request.
  setAutoUpdateCheck(*fx.controller, false);
  EXPECT_FALSE(fx.controller->updateCheckTimer);
  const int before = fx.feedReads();
  // The key is still absent, so a check would be due; the switch alone prevents it.
  test::await(runAutomaticUpdateCheck(*fx.controller));
  EXPECT_EQ(fx.feedReads(), before);
  EXPECT_FALSE(fx.controller->updateCheckTimer);
}

// A file goes if its name has the exact prefix, case included, and ends in .exe or .exe.part. The
// lowercase name, the .msi and the text file therefore stay.
TEST(AppInstaller, StaleInstallersAreRemovedAndNothingElse) {
  QTemporaryDir temp;
  const QDir dir(temp.path());
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this lambda, not
  // the test.
  const auto touch = [&](const QString& name) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  for (const char* name : {"Tarvene-Setup-0.3.25.exe", "Tarvene-Setup-0.3.25.exe.part", "tarvene-setup-0.3.25.exe",
                           "Tarvene-Setup-0.3.25.msi", "notes.txt"})
    touch(QString::fromUtf8(name));
  // The name alone is not enough: a directory called like an installer is kept.
  dir.mkdir(QStringLiteral("Tarvene-Setup-0.3.20.exe"));  // a folder with an installer's name
  // A download folder of this form goes as a whole, together with the installer inside it.
  dir.mkpath(QStringLiteral("tarvene-update-abc123"));
  touch(QStringLiteral("tarvene-update-abc123/Tarvene-Setup-0.3.24.exe"));
  deleteStaleInstallers(temp.path());
  QStringList left = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  // The sort compares character codes, so capitals come first, and the expected list is written in
  // that order.
  left.sort();
  EXPECT_EQ(left, (QStringList{"Tarvene-Setup-0.3.20.exe", "Tarvene-Setup-0.3.25.msi", "notes.txt",
                               "tarvene-setup-0.3.25.exe"}));
}

TEST(AppInstaller, ProgressLineAndErrorTexts) {
  setUiLang(UiLang::ko);
  // The sizes are in units of 1,048,576 bytes: 12897484 gives 12.3 and 47815065 gives 45.6. The
  // share is 26.97 percent and is cut down to 26, not rounded up.
  EXPECT_EQ(updateProgressLine(std::pair<qint64, qint64>{12897484, 47815065}, false),
            QString::fromUtf8("받는 중 · 12.3 / 45.6 MB · 26%"));
  // Once every byte is in, the line changes to the checking text although the work isn't reported
  // as done.
  EXPECT_EQ(updateProgressLine(std::pair<qint64, qint64>{100, 100}, false), QString::fromUtf8("확인 중"));
  EXPECT_EQ(updateProgressLine(std::nullopt, false), QString::fromUtf8("받는 중"));
  // A total of 0 gives no share to work out, so the line falls back to the one without numbers.
  EXPECT_EQ(updateProgressLine(std::pair<qint64, qint64>{5, 0}, false), QString::fromUtf8("받는 중"));
  EXPECT_TRUE(updateProgressLine(std::nullopt, true).startsWith(QString::fromUtf8("✓ ")));
  // Known prefixes are taken off the front; an unknown one such as "Timeout: " is left as part of
  // the text.
  for (auto [in, out] : {std::pair{"HttpException: 설치 파일을 받지 못했습니다 (HTTP 404)", "설치 파일을 받지 못했습니다 (HTTP 404)"},
                         std::pair{"Bad state: x", "x"}, std::pair{"FormatException: y", "y"},
                         std::pair{"Exception: z", "z"}, std::pair{"Timeout: w", "Timeout: w"}})
    EXPECT_EQ(cleanErrorText(QString::fromUtf8(in)), QString::fromUtf8(out));
}

// A negative size means the body's true length. Passing one explicitly lets a test promise a size
// that the body doesn't have while its digest still matches.
AppUpdateInfo releaseWithInstaller(const QUrl& url, const QByteArray& body, qint64 size = -1) {
  AppUpdateInfo info;
  info.version = QStringLiteral("1.0 beta");
  info.windowsInstaller = InstallerAsset{
      url, QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()),
      size < 0 ? body.size() : size};
  return info;
}

TEST(AppInstaller, DownloadChecksSizeAndDigestAndLeavesNoPartialFile) {
  LoopbackServer server(Transport::https);
  QByteArray body(300000, 'x');
  // Varies every 97th byte, because equal stretches of 'x' could change places without altering
  // the digest.
  for (int i = 0; i < body.size(); i += 97) body[i] = char(i % 251);
  const QUrl url = server.base().resolved(QUrl(QStringLiteral("setup.exe")));
  // An empty folder leaves the choice of place to the downloader. If the download fails, the await
  // throws, so the check on progress is reached only after a success.
  const auto download = [&](const AppUpdateInfo& info, QString folder) {
    std::vector<std::pair<qint64, qint64>> progress;
    auto task = downloadInstaller(info, {folder, {}}, [&](qint64 r, qint64 t) { progress.emplace_back(r, t); });
    auto result = test::await(std::move(task));
    EXPECT_FALSE(progress.empty());
    return result;
  };
  // Returns the failure's text after checking that neither the partial nor the finished file is
  // left in the folder. A download that unexpectedly succeeds gives an empty string, which matches
  // none of the expected messages.
  const auto failure = [&](const AppUpdateInfo& info, const QString& folder) -> QString {
    try {
      download(info, folder);
    } catch (...) {
      const QString text = installerFailureText(std::current_exception());
      EXPECT_FALSE(QFile::exists(QDir(folder).filePath(installerFileName(info.version) + ".part"))) << text.toStdString();
      EXPECT_FALSE(QFile::exists(QDir(folder).filePath(installerFileName(info.version))));
      return text;
    }
    return {};
  };
  setUiLang(UiLang::ko);

  // No announced length, exactly the size and the digest: taken, in a folder of its own.
  server.serve(QStringLiteral("/setup.exe"), Answer{200, body, /*sendLength=*/false, {}, 4096, 1ms});
  const DownloadedInstaller done = download(releaseWithInstaller(url, body), {});
  EXPECT_EQ(QFileInfo(done.path).fileName(), QStringLiteral("Tarvene-Setup-1.0_beta.exe"));
  // The folder made for the download must be closed to the group and to others.
  EXPECT_EQ(QFileInfo(QFileInfo(done.path).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  EXPECT_EQ(test::readFile(done.path), body);
  // The hourly clean-up takes what earlier runs left, never this run's download.
  deleteStaleInstallers(QFileInfo(QFileInfo(done.path).path()).path());
  // The clean-up was run on the parent of the private folder, where it would have found this
  // download.
  EXPECT_TRUE(QFile::exists(done.path));

  QTemporaryDir folder;
  // One byte more than the size fails at that chunk.
  server.serve(QStringLiteral("/setup.exe"), Answer{200, body + "!", false});
  // With no length announced, the excess can only be noticed by counting: 300001 bytes arrive
  // against 300000 promised.
  EXPECT_EQ(failure(releaseWithInstaller(url, body), folder.path()),
            QString::fromUtf8("FormatException: 설치 파일 크기가 맞지 않습니다"));
  // An announced length above the size fails before any byte is written.
  server.serve(QStringLiteral("/setup.exe"), Answer{200, body + "!"});
  EXPECT_EQ(failure(releaseWithInstaller(url, body), folder.path()),
            QString::fromUtf8("FormatException: 설치 파일 크기가 맞지 않습니다"));
  // Fewer bytes than promised.
  server.serve(QStringLiteral("/setup.exe"), Answer{200, body.left(1000)});
  // The digest is that of the 1000 bytes really sent, so the size check alone can refuse them.
  EXPECT_EQ(failure(releaseWithInstaller(url, body.left(1000), body.size()), folder.path()),
            QString::fromUtf8("FormatException: 설치 파일 크기가 맞지 않습니다"));
  // Other bytes of the right size.
  QByteArray other = body;
  // Index 10 isn't a multiple of 97, so the byte there was 'x'; the length stays the same and only
  // the digest differs.
  other[10] = 'y';
  server.serve(QStringLiteral("/setup.exe"), Answer{200, other});
  EXPECT_EQ(failure(releaseWithInstaller(url, body), folder.path()),
            QString::fromUtf8("FormatException: 설치 파일의 sha256이 맞지 않습니다"));
  server.remove(QStringLiteral("/setup.exe"));
  EXPECT_EQ(failure(releaseWithInstaller(url, body), folder.path()),
            QString::fromUtf8("HttpException: 설치 파일을 받지 못했습니다 (HTTP 404)"));
  AppUpdateInfo plain = releaseWithInstaller(QUrl(QStringLiteral("http://127.0.0.1:9/setup.exe")), body);
  // The text speaks of the address and not of a failed connection, so the scheme is judged first.
  EXPECT_EQ(failure(plain, folder.path()), QString::fromUtf8("HttpException: 설치 파일 주소가 https가 아닙니다"));
  plain.windowsInstaller.reset();
  // Without an installer asset the download is refused as a state error, not as a network one.
  EXPECT_EQ(failure(plain, folder.path()), QString::fromUtf8("Bad state: 이 버전은 앱 안에서 설치할 수 없습니다"));
  // This platform runs no installer, so nothing offers to.
  EXPECT_FALSE(canInstallInApp(releaseWithInstaller(url, body)));
}

// The failure text of a download awaited as the program does: the download's
// frame ends right where its failure resumes this one.
QCoro::Task<QString> failureOfDownload(AppUpdateInfo info, InstallerDownload where) {
  try {
    // The arguments are taken by value and moved on, since a coroutine's frame has to own what it
    // uses across a suspension.
    co_await downloadInstaller(std::move(info), std::move(where), {});
  } catch (...) {
    // A handler may hold co_return but not co_await, so the text is made by an ordinary call.
    co_return installerFailureText(std::current_exception());
  }
  // An empty text means that the download succeeded.
  co_return QString();
}

// A stream that stalls, or runs past the size, ends the download with its
// message and nothing else: no crash, no partial file, no empty folder.
TEST(AppInstaller, AStalledOrEndlessDownloadEndsWithItsMessage) {
  LoopbackServer server(Transport::https);
  const QByteArray body(300000, 'x');
  const QUrl url = server.base().resolved(QUrl(QStringLiteral("setup.exe")));
  QTemporaryDir temp;
  // Pointing TMPDIR at an empty folder makes the downloader create its private folder there, where
  // anything left behind can be seen.
  const QByteArray savedTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", temp.path().toLocal8Bit());
  setUiLang(UiLang::ko);
  struct Case {
    const char* what;
    Answer answer;
    qint64 size;
  };
  const Case cases[] = {
      {"stalls after a few chunks", Answer{200, body, true, 0ms, 4096, 1ms, 20000}, body.size()},
      {"sends more than promised, without a length", Answer{200, body + body, false, 0ms, 4096, 1ms}, body.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.serve(QStringLiteral("/setup.exe"), c.answer);
    // No folder is named, so the downloader makes its own. The idle limit is cut to 300 ms so that
    // the stalled case ends quickly.
    InstallerDownload where;
    where.timeouts.idle = 300ms;
    const QString text = test::await(failureOfDownload(releaseWithInstaller(url, body, c.size), where));
    EXPECT_FALSE(text.isEmpty());
    // Let deferred deletions run: a freed reply touched after them would show here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs what those deletions may have queued, before the folder is looked at.
    QCoreApplication::processEvents();
    // Even the private folder itself has to be gone, not just the file in it.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{}) << text.toStdString();
  }
  // qgetenv reads an unset variable and an empty one alike, so an empty value is restored as
  // unset.
  if (savedTemp.isEmpty())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", savedTemp);
}

TEST(AppInstaller, HandOverChecksTheFileAgainAndPassesTheSwitches) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("Tarvene-Setup-9.exe"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("installer");
  // Closing flushes the text to disk, where the hand-over reads it again for the digest.
  f.close();
  const QString digest =
      QString::fromLatin1(QCryptographicHash::hash("installer", QCryptographicHash::Sha256).toHex());
  QStringList started;
  // The starter is shared by the whole process, so it is kept here and put back at the end.
  const InstallerStarter saved = installerStarter();
  // Records the call and starts nothing. Returning false makes the hand-over throw, where a
  // successful start would end the test program.
  installerStarter() = [&](const QString& program, const QStringList& arguments) {
    started = QStringList{program} + arguments;
    return false;  // the program stays: a failed start is reported
  };
  // The digest given here doesn't match the file, so the call throws before the starter is
  // reached.
  EXPECT_THROW(launchInstallerAndExit({path, QString(64, QLatin1Char('0'))}), InstallerError);
  EXPECT_TRUE(started.isEmpty());  // a changed file is never started
  EXPECT_THROW(launchInstallerAndExit({path, digest}), InstallerError);
  EXPECT_EQ(started, (QStringList{path, "/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS"}));
  AppUpdateInfo newer;
  newer.version = QStringLiteral("99.0");
  newer.windowsInstaller = InstallerAsset{QUrl("https://h.example/s.exe"), digest, 9};
  // Setting a starter is what makes this true: the download test expects false for a newer release
  // with an installer when none was set.
  EXPECT_TRUE(canInstallInApp(newer));
  newer.version = appVersion();
  EXPECT_FALSE(canInstallInApp(newer));  // not for the running version
  installerStarter() = saved;
}

template <typename W>
W* child(QWidget* root, const char* name) {
  // Searches the whole tree below root and gives null if no widget has both the name and the type,
  // which lets a test check that a button is absent.
  return root->findChild<W*>(QString::fromUtf8(name));
}

// A dialog is a top-level window, so it is looked for there. Hidden ones are passed over, because
// a closed dialog may still exist, and null lets callers poll until one opens.
QDialog* openDialog(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == QLatin1String(name)) return d;
  return nullptr;
}

TEST(UpdatePrompt, OnceARunForANewerReleaseAndItsButtonOpensTheTrustedPage) {
  setUiLang(UiLang::ko);
  // The fake records the addresses to be opened, so no browser starts.
  auto urls = test::installFakePlugins().urls;
  AppController controller;
  controller.settingsStore = SettingsStore::inMemory();
  AppUpdateInfo release;
  release.version = QStringLiteral("99.0");
  release.notes[QStringLiteral("ko")] = QStringLiteral("고친 것들");
  release.downloads[QStringLiteral("windows")] = QStringLiteral("https://play.google.com/store/apps/x");
  controller.appUpdateFeedRelease = release;
  QWidget view;
  view.show();
  scheduleUpdatePrompt(&view, controller);
  // The prompt is scheduled and not opened within the call, so the test has to wait for it.
  ASSERT_TRUE(test::waitUntil([] { return openDialog("app-update-dialog") != nullptr; }));
  QDialog* dialog = openDialog("app-update-dialog");
  EXPECT_EQ(child<QLabel>(dialog, "app-update-title")->text(), QString::fromUtf8("타르벤 99.0이 나왔습니다"));
  EXPECT_EQ(child<QLabel>(dialog, "app-update-body")->text(),
            QString::fromUtf8("지금 버전: ") + appVersion() + QString::fromUtf8("\n\n고친 것들"));
  EXPECT_EQ(child<QPushButton>(dialog, "app-update-later")->text(), QString::fromUtf8("나중에"));
  test::grabScreenshot(*dialog, QStringLiteral("app_update_dialog"));
  QPushButton* go = child<QPushButton>(dialog, "app-update-go");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->text(), QString::fromUtf8("받기"));
  QTest::mouseClick(go, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !urls->opened.isEmpty(); }));
  EXPECT_EQ(urls->opened.front(), QUrl(QStringLiteral("https://play.google.com/store/apps/x")));
  // Not again in this run.
  scheduleUpdatePrompt(&view, controller);
  // Gives a wrongly scheduled prompt time to appear before its absence is judged.
  QTest::qWait(20);
  EXPECT_FALSE(openDialog("app-update-dialog"));

  // A required release is the forced page's, never the prompt's.
  AppController required;
  // That the prompt was shown is remembered in the controller, so this case needs a fresh one; the
  // used one would stay silent for the wrong reason.
  required.settingsStore = SettingsStore::inMemory();
  release.minVersion = QStringLiteral("99.0");
  required.appUpdateFeedRelease = release;
  scheduleUpdatePrompt(&view, required);
  // The flag is down straight after the call, so the prompt was turned away at once and isn't
  // merely late.
  EXPECT_FALSE(required.updatePromptShown);
}

TEST(UpdatePrompt, ForcedPageOffersOnlyWhatCanBeDone) {
  setUiLang(UiLang::ko);
  AppUpdateInfo release;
  release.version = QStringLiteral("2.0");
  // A minimum of 2.0 is above the running version, which is the state this page exists for.
  release.minVersion = QStringLiteral("2.0");
  {
    ForcedUpdatePage page(release);
    page.resize(600, 500);
    EXPECT_EQ(child<QLabel>(&page, "forced-update-title")->text(), QString::fromUtf8("새 버전으로 업데이트해 주세요"));
    EXPECT_EQ(child<QLabel>(&page, "forced-update-text")->text(),
              QString::fromUtf8("지금 버전 ") + appVersion() + QString::fromUtf8("은 더 이상 쓸 수 없습니다. 최신 버전: 2.0"));
    // No page to trust and no web site in this build: nothing to press.
    EXPECT_FALSE(child<QPushButton>(&page, "forced-update-go"));
    EXPECT_FALSE(child<QPushButton>(&page, "forced-update-website"));
  }
  release.downloads[QStringLiteral("windows")] = QStringLiteral("https://apps.apple.com/app/x");
  release.notes[QStringLiteral("en")] = QStringLiteral("Fixes");
  ForcedUpdatePage page(release);
  page.resize(600, 500);
  page.show();
  QPushButton* go = child<QPushButton>(&page, "forced-update-go");
  // The page now has a download address on an accepted host, and that is what brings the button.
  ASSERT_TRUE(go);
  EXPECT_EQ(go->text(), QString::fromUtf8("새 버전 받기"));
  // The interface is Korean but the notes exist only in English, so the page falls back to those
  // instead of showing none.
  EXPECT_EQ(child<QLabel>(&page, "forced-update-notes")->text(), QStringLiteral("Fixes"));
  test::grabScreenshot(page, QStringLiteral("forced_update_page"));
}

}  // namespace
}  // namespace tarvene
