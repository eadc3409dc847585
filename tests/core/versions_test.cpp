#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/startup_release.h"
#include "core/versions.h"

namespace tarvene {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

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
  EXPECT_EQ(parseVersion(QStringLiteral("1.x.3")), (QList<qint64>{1, 0, 3}));
}

AppUpdateInfo release(const char* version, std::optional<QString> min = std::nullopt) {
  AppUpdateInfo info;
  info.version = QString::fromUtf8(version);
  info.minVersion = std::move(min);
  return info;
}

TEST(Versions, ReleaseStatus) {
  EXPECT_EQ(appVersion(), QStringLiteral("0.3.26"));
  EXPECT_EQ(releaseStatus(release("0.3.27")), AppUpdateStatus::available);
  EXPECT_EQ(releaseStatus(release("0.3.27", QStringLiteral("0.3.27"))), AppUpdateStatus::required);
  EXPECT_EQ(releaseStatus(release("0.3.26")), AppUpdateStatus::upToDate);
  EXPECT_EQ(releaseStatus(release("0.3.25", QStringLiteral("0.3.20"))), AppUpdateStatus::upToDate);
}

TEST(Versions, LatestReleaseOfCatalogueAndFeed) {
  EXPECT_EQ(latestAppRelease(release("0.4.0"), release("0.3.30"))->version, QStringLiteral("0.4.0"));
  auto tie = latestAppRelease(release("0.4.0"), release("0.4.0", QStringLiteral("0.1")));
  EXPECT_EQ(tie->minVersion, QStringLiteral("0.1"));  // the feed wins a tie
  EXPECT_EQ(latestAppRelease(std::nullopt, release("0.3.1"))->version, QStringLiteral("0.3.1"));
  EXPECT_FALSE(latestAppRelease(std::nullopt, std::nullopt));

  AppController controller;
  EXPECT_EQ(appUpdateStatus(controller), AppUpdateStatus::upToDate);
  controller.appUpdateFeedRelease = release("1.0.0", QStringLiteral("0.9"));
  EXPECT_EQ(appUpdateStatus(controller), AppUpdateStatus::required);
  catalogueReleaseHook() = [](AppController&) { return std::optional<AppUpdateInfo>(release("2.0")); };
  EXPECT_EQ(latestAppRelease(controller)->version, QStringLiteral("2.0"));
  catalogueReleaseHook() = nullptr;
}

TEST(Versions, ReleaseFromManifest) {
  using nlohmann::json;
  auto parsed = appUpdateInfoFromManifest(json::parse(
      R"({"app": {"version": "0.4.0", "min_version": {"windows": "0.3.0"}, "notes": {"en": "New"},
                  "windows": {"url": "https://x/setup.exe", "sha256": "ab", "size": 12}}})"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->version, QStringLiteral("0.4.0"));
  EXPECT_EQ(parsed->minVersion, QStringLiteral("0.3.0"));
  EXPECT_EQ(parsed->notes.at(QStringLiteral("en")), QStringLiteral("New"));
  EXPECT_EQ(parsed->installerSize, 12);
  EXPECT_EQ(appUpdateInfoFromManifest(json::parse(R"({"app": {"version": "1", "min_version": "0.9"}})"))->minVersion,
            QStringLiteral("0.9"));
  for (const char* bad : {R"({})", R"({"app": []})", R"({"app": {"version": 3}})", R"([1])"})
    EXPECT_FALSE(appUpdateInfoFromManifest(json::parse(bad))) << bad;
}

}  // namespace
}  // namespace tarvene
