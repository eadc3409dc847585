// Module sources: "exe:" folders, addresses, the file branch and the bounded GET.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QUuid>

#include "core/build_config.h"
#include "home/startup.h"
#include "module_fixtures.h"
#include "modules/module_errors.h"
#include "modules/module_install.h"
#include "modules/module_source.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::writeFile;

// A folder beside the test program, removed afterwards.
class ExeFolder {
 public:
  // Only a name is made here; the folder appears on disk when a test writes a file into it or
  // calls mkpath. The Id128 form is 32 hex digits without braces or hyphens, so the name fits into
  // an "exe:" text and a path unchanged, and two runs do not share a folder.
  ExeFolder() : name_(QStringLiteral("modsrc-") + QUuid::createUuid().toString(QUuid::Id128)) {}
  ~ExeFolder() { QDir(path()).removeRecursively(); }
  QString name() const { return name_; }
  QString path() const { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name_; }

 private:
  QString name_;
};

// The base has to end in a slash. QUrl::resolved replaces whatever follows the last slash, so
// without it "manifest.json" would land beside the folder instead of inside it.
TEST(ModuleSource, ExeFolderWithManifestIsTheBase) {
  ExeFolder folder;
  writeFile(folder.path() + QStringLiteral("/manifest.json"), "{}");
  const QUrl base = resolveModuleSource(QStringLiteral("exe:") + folder.name());
  EXPECT_TRUE(base.isLocalFile());
  EXPECT_TRUE(base.path().endsWith(folder.name() + QLatin1Char('/')));
  EXPECT_EQ(base.resolved(QUrl(QStringLiteral("manifest.json"))).toLocalFile(),
            folder.path() + QStringLiteral("/manifest.json"));
}

TEST(ModuleSource, ExeFolderWithoutManifestFallsBackAtStartOnly) {
  ExeFolder folder;
  // The folder exists but stays empty, so the missing manifest is the sole reason for the
  // fallback. The exact form skips that check and keeps the folder the user named.
  QDir().mkpath(folder.path());
  const QString text = QStringLiteral("exe:") + folder.name();
  EXPECT_EQ(resolveModuleSource(text), defaultModuleServerAddress());
  EXPECT_EQ(resolveModuleSourceExact(text).toLocalFile(), folder.path() + QLatin1Char('/'));
}

TEST(ModuleSource, AddressesAndTrailingSlashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://m.example/tarvene-modules", "https://m.example/tarvene-modules/"},
      {"https://m.example/tarvene-modules/", "https://m.example/tarvene-modules/"},
      {"http://m.example/a?x=1", "http://m.example/a/?x=1"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(withTrailingSlash(resolveModuleSourceExact(QString::fromUtf8(in))).toString(), QString::fromUtf8(out));
  EXPECT_THROW(resolveModuleSourceExact(QStringLiteral("not an address")), ModuleFormatError);
  EXPECT_THROW(resolveModuleSourceExact(QString()), ModuleFormatError);
}

class GetBytesTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QNetworkAccessManager http;
  // Takes a pointer to http, so it must be declared after it: members are built in this order and
  // destroyed in reverse.
  ModuleServerClient client{&http};
};

// On the file branch a missing file comes back as a status and a body, as a server would answer,
// and not as an exception.
TEST_F(GetBytesTest, MissingFileAnswers404NotFound) {
  auto [status, body] = awaitTask(client.getBytes(QUrl::fromLocalFile(dir.path() + QStringLiteral("/manifest.json"))));
  EXPECT_EQ(status, 404);
  EXPECT_EQ(body, "not found");
}

TEST_F(GetBytesTest, CapIsInclusive) {
  const QString path = dir.path() + QStringLiteral("/manifest.json");
  // No limit is passed, so the cap for this file is kManifestMaxBytes: exactly that many bytes
  // pass, and one more throws.
  writeFile(path, QByteArray(kManifestMaxBytes, 'x'));
  auto [status, body] = awaitTask(client.getBytes(QUrl::fromLocalFile(path)));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body.size(), kManifestMaxBytes);

  writeFile(path, QByteArray(kManifestMaxBytes + 1, 'x'));
  try {
    awaitTask(client.getBytes(QUrl::fromLocalFile(path)));
    // Reached only when nothing was thrown. The catch below takes ModuleFormatError alone, so
    // another exception type also fails the test.
    FAIL() << "accepted";
  } catch (const ModuleFormatError& e) {
    EXPECT_EQ(e.text(), localize("받은 파일이 너무 큽니다 ({0})", {QStringLiteral("manifest.json")}));
  }
}

TEST_F(GetBytesTest, OverTheNetworkTooLargeIsRefused) {
  test::LoopbackServer server;
  server.serve(QStringLiteral("/manifest.json"), {200, QByteArray(101, 'x')});
  // The limit passed here is inclusive as well: a body of 101 bytes passes at 101 and throws at
  // 100.
  EXPECT_EQ(awaitTask(client.getBytes(server.base().resolved(QUrl("manifest.json")), 101)).second.size(), 101);
  EXPECT_THROW(awaitTask(client.getBytes(server.base().resolved(QUrl("manifest.json")), 100)), ModuleFormatError);
}

TEST_F(GetBytesTest, SlowBodyFailsAtTheTotalLimitNotPerChunk) {
  test::UseFakeClock clock;
  test::LoopbackServer server;
  // Each chunk comes well within the limit, the whole body does not.
  server.serve(QStringLiteral("/manifest.json"), {200, QByteArray(40, 'x'), true, 0ms, 4, 150ms});
  client.timeouts.request = 600ms;
  test::Started fetch(client.getBytes(server.base().resolved(QUrl("manifest.json"))));
  // The request must be under way before the fake clock moves, otherwise the advanced time would
  // not count against it.
  ASSERT_TRUE(test::waitUntil([&] { return server.bytesSent() > 0; }));
  // Three steps of 150 ms make 450, still below the 600 of the request. The fourth step after the
  // loop reaches 600 and the fetch fails, although data kept arriving in between.
  for (int i = 0; i < 3; ++i) {
    clock->advance(150ms);
    test::settle();
  }
  EXPECT_FALSE(fetch.done()) << "450 ms of 600";
  EXPECT_LT(server.bytesSent(), 40);
  clock->advance(150ms);
  EXPECT_THROW(fetch.result(), ModuleTimeoutError);
}

TEST_F(GetBytesTest, ConnectionRefusedIsAConnectionError) {
  quint16 port;
  {
    // The server lives only in this block. Once it is destroyed nothing listens on its port, so
    // the connection below is refused.
    test::LoopbackServer gone;
    port = static_cast<quint16>(gone.base().port());
  }
  EXPECT_THROW(awaitTask(client.getBytes(QUrl(QStringLiteral("http://127.0.0.1:%1/manifest.json").arg(port)))),
               ModuleConnectionError);
}

// A stored server address that cannot be used does not stop the start: the
// registry opens on the default source, with a notice.
TEST(ModuleRegistryStart, ABadStoredAddressFallsBackToTheDefaultWithANotice) {
  test::ModuleFixture fx;
  // Both are cleared first, so that the manager and the notice checked below can only come from
  // openModuleRegistry.
  fx.controller->pendingNotice.reset();
  fx.controller->moduleManager.reset();
  const QString bad = QStringLiteral("no scheme here");
  // Guards the premise: if the resolver accepted this text, the fallback would not be tested at
  // all.
  ASSERT_THROW(resolveModuleSource(bad), ModuleFormatError);
  awaitTask(openModuleRegistry(*fx.controller, bad, fx.modulesDir()));
  ASSERT_TRUE(fx.controller->moduleManager);
  EXPECT_EQ(fx.controller->moduleManager->baseUrl(), withTrailingSlash(defaultModuleServerAddress()));
  ASSERT_TRUE(fx.controller->pendingNotice.has_value());
  EXPECT_TRUE(fx.controller->pendingNotice->contains(bad));
}

}  // namespace
}  // namespace tarvene
