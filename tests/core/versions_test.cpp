/*
 * Pins down how version texts are compared and how a release becomes an update decision. A release
 * is weighed against the running version, and where both the module catalogue and the update feed
 * name one, the later is taken. The manifest tests start from JSON instead and check which parts
 * of an AppUpdateInfo survive bad or absent fields. catalogueReleaseHook() is shared by the whole
 * process, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/startup_release.h"
#include "core/versions.h"

namespace tarvene {
namespace {

// Reduces a comparison to -1, 0 or 1, so the table doesn't depend on how large a result
// compareVersions returns.
int sign(int v) { return (v > 0) - (v < 0); }

// Segments compare as numbers, so 1.10 is above 1.9, and absent ones count as 0. A segment gives
// its leading digits: "2a" is 2, while "V1" has none and is 0, which makes V1.2 equal to 0.2. A
// number too large to hold also reads as 0, hence the tie with 0.1.
TEST(Versions, Ordering) {
  const std::tuple<const char*, const char*, int> cases[] = {
      {"1.2", "1.2.0", 0},
      {"1.10", "1.9", 1},
      {"0.3.26+7", "0.3.26", 0},
      {"", "0", 0},
      {"2.0-beta", "2.0", 0},
      {"1.2a", "1.2", 0},
      {"V1.2", "0.2", 0},
      {" 1.4 ", "1.4", 0},
      {"0.3.25", "0.3.26", -1},
      {"1.0.1", "1", 1},
      {"99999999999999999999.1", "0.1", 0},
  };
  for (const auto& [a, b, expected] : cases)
    EXPECT_EQ(sign(compareVersions(QString::fromUtf8(a), QString::fromUtf8(b))), expected) << a << " vs " << b;
  // An unreadable segment keeps its place as 0, so the 3 stays third.
  EXPECT_EQ(parseVersion(QStringLiteral("1.x.3")), (QList<qint64>{1, 0, 3}));
}

AppUpdateInfo release(const char* version, std::optional<QString> min = std::nullopt) {
  AppUpdateInfo info;
  info.version = QString::fromUtf8(version);
  info.minVersion = std::move(min);
  return info;
}

TEST(Versions, ReleaseStatus) {
  // The cases below are chosen around this number and have to move with it when the version is
  // raised.
  EXPECT_EQ(appVersion(), QStringLiteral("0.3.26"));
  EXPECT_EQ(releaseStatus(release("0.3.27")), AppUpdateStatus::available);
  // The running 0.3.26 is below the minimum of 0.3.27, which turns an available update into a
  // required one.
  EXPECT_EQ(releaseStatus(release("0.3.27", QStringLiteral("0.3.27"))), AppUpdateStatus::required);
  EXPECT_EQ(releaseStatus(release("0.3.26")), AppUpdateStatus::upToDate);
  EXPECT_EQ(releaseStatus(release("0.3.25", QStringLiteral("0.3.20"))), AppUpdateStatus::upToDate);
}

TEST(Versions, LatestReleaseOfCatalogueAndFeed) {
  EXPECT_EQ(latestAppRelease(release("0.4.0"), release("0.3.30"))->version, QStringLiteral("0.4.0"));
  // Both carry the same version, so the minimum is what tells which of the two was returned.
  auto tie = latestAppRelease(release("0.4.0"), release("0.4.0", QStringLiteral("0.1")));
  EXPECT_EQ(tie->minVersion, QStringLiteral("0.1"));  // the feed wins a tie
  EXPECT_EQ(latestAppRelease(std::nullopt, release("0.3.1"))->version, QStringLiteral("0.3.1"));
  EXPECT_FALSE(latestAppRelease(std::nullopt, std::nullopt));

  AppController controller;
  EXPECT_EQ(appUpdateStatus(controller), AppUpdateStatus::upToDate);
  controller.appUpdateFeedRelease = release("1.0.0", QStringLiteral("0.9"));
  // The feed's minimum of 0.9 is above the running 0.3.26.
  EXPECT_EQ(appUpdateStatus(controller), AppUpdateStatus::required);
  // The hook stands for the catalogue's release; its 2.0 beats the feed's 1.0.0.
  catalogueReleaseHook() = [](AppController&) { return std::optional<AppUpdateInfo>(release("2.0")); };
  EXPECT_EQ(latestAppRelease(controller)->version, QStringLiteral("2.0"));
  catalogueReleaseHook() = nullptr;
}

TEST(Versions, ReleaseFromManifest) {
  using nlohmann::json;
  auto parsed = appUpdateInfoFromManifest(json::parse(
      std::string(R"({"app": {"version": "0.4.0", "min_version": {"windows": "0.3.0"}, "notes": {"en": "New", "ko": 3},
                  "downloads": {"windows": "https://x.example/get", "mac": []},
                  "windows": {"url": "https://x.example/setup.exe", "sha256": ")") +
      std::string(64, 'a') + R"(", "size": 12}}})"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->version, QStringLiteral("0.4.0"));
  EXPECT_EQ(parsed->minVersion, QStringLiteral("0.3.0"));
  // Entries whose value is not text, here the 3 under "ko" and the list under "mac", are dropped
  // singly and leave their neighbours in place.
  EXPECT_EQ(parsed->notes, (std::map<QString, QString>{{"en", "New"}}));
  EXPECT_EQ(parsed->downloads, (std::map<QString, QString>{{"windows", "https://x.example/get"}}));
  ASSERT_TRUE(parsed->windowsInstaller);
  EXPECT_EQ(parsed->windowsInstaller->size, 12);
  EXPECT_EQ(parsed->windowsInstaller->url, QUrl("https://x.example/setup.exe"));
  EXPECT_EQ(releaseNotes(*parsed), QStringLiteral("New"));

  // Only "version": a release with nothing else.
  auto bare = appUpdateInfoFromManifest(json::parse(R"({"app": {"version": "0.3.30"}})"));
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->minVersion);
  EXPECT_TRUE(bare->notes.empty());
  EXPECT_FALSE(bare->windowsInstaller);
  EXPECT_FALSE(allowedDownloadPage(*bare));
  EXPECT_FALSE(releaseNotes(*bare));

  // A minimum given as plain text is accepted as well as one given by platform.
  EXPECT_EQ(appUpdateInfoFromManifest(json::parse(R"({"app": {"version": "1", "min_version": "0.9"}})"))->minVersion,
            QStringLiteral("0.9"));
  // A minimum named for another platform does not apply here.
  EXPECT_FALSE(appUpdateInfoFromManifest(json::parse(R"({"app": {"version": "1", "min_version": {"mac": "1"}}})"))
                   ->minVersion);
  // A url that is there but no text spoils the whole object.
  for (const char* bad : {R"({})", R"({"app": []})", R"({"app": {"version": 3}})", R"([1])",
                          R"({"app": {"version": "1", "windows": {"url": 5, "sha256": "x", "size": 1}}})"})
    EXPECT_FALSE(appUpdateInfoFromManifest(json::parse(bad))) << bad;
}

// An installer needs an https address, a digest of 64 lowercase hex digits and a positive whole
// size. Failing one of these costs the release its installer, but the release itself is still
// read.
TEST(Versions, InstallerAssetRules) {
  using nlohmann::json;
  const std::string hex(64, 'f');
  struct Case {
    std::string windows;
    bool installer;
  } cases[] = {
      {R"({"url": "https://h.example/s.exe", "sha256": "HEX", "size": 7})", true},
      {R"({"url": "https://h.example/s.exe", "sha256": "UPPER", "size": 7})", false},
      {R"({"url": "https://h.example/s.exe", "sha256": "HEX", "size": 0})", false},
      {R"({"url": "https://h.example/s.exe", "sha256": "HEX", "size": 12.5})", false},
      {R"({"url": "http://h.example/s.exe", "sha256": "HEX", "size": 7})", false},
      {R"({"sha256": "HEX", "size": 7})", false},
      {R"({"url": "https://h.example/s.exe", "sha256": "abc", "size": 7})", false},
  };
  for (const Case& c : cases) {
    std::string text = c.windows;
    // HEX and UPPER are placeholders for full-length digests; a row holds at most one of them, and
    // "abc" is left too short on purpose.
    if (auto at = text.find("HEX"); at != std::string::npos) text.replace(at, 3, hex);
    if (auto at = text.find("UPPER"); at != std::string::npos) text.replace(at, 5, std::string(64, 'F'));
    auto info = appUpdateInfoFromManifest(json::parse(R"({"app": {"version": "2", "windows": )" + text + "}}"));
    ASSERT_TRUE(info) << text;
    EXPECT_EQ(bool(info->windowsInstaller), c.installer) << text;
  }
}

TEST(Versions, DownloadPagesAndInstallerNames) {
  AppUpdateInfo info;
  info.version = QStringLiteral("1.0 beta");
  // The space becomes an underscore, while the plus sign below is kept.
  EXPECT_EQ(installerFileName(info.version), QStringLiteral("Tarvene-Setup-1.0_beta.exe"));
  EXPECT_EQ(installerFileName(QStringLiteral("0.3.26+5")), QStringLiteral("Tarvene-Setup-0.3.26+5.exe"));
  // The app stores are always trusted; any other host, or plain http, is not.
  for (auto [page, allowed] : {std::pair{"https://play.google.com/store/apps/x", true},
                               std::pair{"http://play.google.com/store/apps/x", false},
                               std::pair{"https://apps.apple.com:8443/app/x?y=1", true},
                               std::pair{"https://evil.example/get", false}, std::pair{"not a url", false}}) {
    // Overwrites the same entry on each turn, so one page is judged at a time. The row with port
    // 8443 shows that the host is matched without its port.
    info.downloads[QStringLiteral("windows")] = QString::fromUtf8(page);
    EXPECT_EQ(allowedDownloadPage(info).has_value(), allowed) << page;
  }
  EXPECT_FALSE(isAllowedDownloadHost(std::nullopt));
}

}  // namespace
}  // namespace tarvene
