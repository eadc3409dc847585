// Staged downloads from a loopback server: order of requirements, the checks
// and their texts, time-outs, and that no ".part" file outlives a failure.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "core/clock.h"
#include "core/crypto/crypto.h"
#include "module_fixtures.h"
#include "modules/module_errors.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::offeredModule;

// The helpers here cover the path from a catalogue entry to its staged ".part" files. Both failure
// helpers check the error's type, its text where it has one, and that no part file is left. A test
// whose download succeeds has to discard or commit the staged files itself.
class DownloadTest : public ::testing::Test, public test::ModuleFixture {
 protected:
  // Searches subfolders as well, since modules lie in folders such as "bible/".
  QStringList partFiles() const {
    QStringList out;
    QDirIterator it(modulesDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString p = it.next();
      if (p.endsWith(QStringLiteral(".part"))) out << p;
    }
    return out;
  }
  // Keeps the order of the staged list, which is what the requirement tests compare.
  QStringList stagedIds(const std::vector<StagedDownload>& staged) {
    QStringList ids;
    for (const auto& s : staged) ids << s.entry.id;
    return ids;
  }
  // Needs a catalogue that is set and contains the id: neither of the two dereferences is checked.
  const CatalogueEntry& entry(const QString& id) { return *catalogueEntryById(*manager->catalogue(), id); }
  // The started download must fail with this text and leave nothing behind.
  template <typename Error>
  void expectFailureOf(test::Started<std::vector<StagedDownload>>& download, const QString& text) {
    // An exception of another type passes through to the test framework, so the type is checked
    // along with the text.
    try {
      download.result();
      ADD_FAILURE() << "the download did not fail";
    } catch (const Error& e) {
      // The text is compared for localized errors alone; for another type the argument is ignored,
      // and this keeps e.text() from having to compile.
      if constexpr (std::is_base_of_v<LocalizedError, Error>) {
        EXPECT_EQ(e.text(), text);
      }
    }
    EXPECT_TRUE(partFiles().isEmpty()) << partFiles().join(' ').toStdString();
  }
  // The download must fail with this text and leave nothing behind.
  template <typename Error>
  void expectFailure(const QString& id, const QString& text) {
    // Starts the download and waits for it in one go. Tests that must move the clock in between
    // use expectFailureOf with a started download instead.
    try {
      awaitTask(manager->prepareDownloads(entry(id), {}, {}));
      ADD_FAILURE() << "download of " << id.toStdString() << " did not fail";
    } catch (const Error& e) {
      if constexpr (std::is_base_of_v<LocalizedError, Error>) {
        EXPECT_EQ(e.text(), text);
      }
    }
    EXPECT_TRUE(partFiles().isEmpty()) << partFiles().join(' ').toStdString();
  }
};

TEST_F(DownloadTest, RequirementsComeFirstAndOnlyWhenOutdated) {
  auto core = offeredModule(QStringLiteral("core"), QStringLiteral("core"), QStringLiteral("2"));
  auto kjv =
      offeredModule(QStringLiteral("kjv"), QStringLiteral("bible"), QStringLiteral("1"), {QStringLiteral("core")});
  offer(core);
  offer(kjv);
  // The installed version equals the offered "2", so the requirement is met and kjv is staged
  // alone.
  install(QStringLiteral("core"), QStringLiteral("core"), QStringLiteral("2"));
  auto alone = awaitTask(manager->prepareDownloads(entry(QStringLiteral("kjv")), {}, {}));
  EXPECT_EQ(stagedIds(alone), QStringList{QStringLiteral("kjv")});
  // Removes the first round's part file, so that the check at the end of the test sees the second
  // round's files only.
  manager->discardStagedDownloads(alone);

  // Version "1" is now older than the offered "2", so core has to be fetched too, and ahead of the
  // module that needs it.
  install(QStringLiteral("core"), QStringLiteral("core"), QStringLiteral("1"));
  std::vector<UpdateStep> steps;
  qint64 lastReceived = 0;
  auto staged = awaitTask(manager->prepareDownloads(
      entry(QStringLiteral("kjv")),
      [&](qint64 r, qint64 total) {
        lastReceived = r;
        // The total is the compressed size of kjv alone, although core is downloaded in the same
        // call.
        EXPECT_EQ(total, kjv.entry.gzSize);
      },
      [&](UpdateStep s) { steps.push_back(s); }));
  EXPECT_EQ(stagedIds(staged), (QStringList{QStringLiteral("core"), QStringLiteral("kjv")}));
  // Two modules are fetched, but each step is reported once.
  EXPECT_EQ(steps, (std::vector<UpdateStep>{UpdateStep::downloading, UpdateStep::verifying}));
  EXPECT_EQ(lastReceived, kjv.entry.gzSize);
  // The part file already holds the unpacked bytes, not the gzip stream.
  EXPECT_EQ(test::readFile(staged[1].partFile), kjv.bytes);
  // The target is the module's final path; commitDownloads is what puts the file there.
  EXPECT_EQ(staged[1].targetFile, manager->moduleFilePath(kjv.entry.file));
  manager->discardStagedDownloads(staged);
  EXPECT_TRUE(partFiles().isEmpty());
}

// Each module requires the other. The walk must stop at an entry it has already met, or it would
// never end. Asking for "a" stages "b" first, as its requirement, and then "a".
TEST_F(DownloadTest, RequirementCycleDownloadsEachOnce) {
  offer(offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"), {QStringLiteral("b")}));
  offer(offeredModule(QStringLiteral("b"), QStringLiteral("bible"), QStringLiteral("1"), {QStringLiteral("a")}));
  auto staged = awaitTask(manager->prepareDownloads(entry(QStringLiteral("a")), {}, {}));
  EXPECT_EQ(stagedIds(staged), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
  manager->discardStagedDownloads(staged);
}

TEST_F(DownloadTest, MissingRequirementFailsBeforeAnyDownload) {
  offer(offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"), {QStringLiteral("zzz")}));
  expectFailure<ModuleStateError>(QStringLiteral("a"),
                                  localize("필수 모듈 {0}이(가) manifest에 없습니다", {QStringLiteral("zzz")}));
  // The requirements are resolved in full before the first request, so a gap in them costs no
  // download.
  EXPECT_TRUE(server.requests().isEmpty());
}

// Each case spoils one property of a valid module of 3000 bytes before it is offered, then expects
// the matching text.
TEST_F(DownloadTest, ChecksOfTheStream) {
  struct Case {
    const char* name;
    // Runs before the module is offered, so catalogue and server both see the spoilt values.
    std::function<void(test::OfferedModule&)> spoil;
    QString text;
  };
  const QString a = QStringLiteral("a");
  // With a size of 2999 the stream passes the limit, so the text names the limit only. With 3001
  // the shortfall is known when the stream ends, so the text gives both numbers. The upper-case
  // hash has the right value and must still fail: the comparison is case-sensitive.
  const std::vector<Case> cases = {
      {"one byte more", [](auto& m) { m.entry.size -= 1; },
       localize("{0}: 크기가 다릅니다 ({1}보다 큼)", {a, QStringLiteral("2999")})},
      {"one byte less", [](auto& m) { m.entry.size += 1; },
       localize("{0}: 크기가 다릅니다 ({1} ≠ {2})", {a, QStringLiteral("3000"), QStringLiteral("3001")})},
      {"other hash", [](auto& m) { m.entry.sha256 = crypto::sha256Hex("x"); },
       localize("{0}: sha256이 맞지 않습니다", {a})},
      {"upper-case hash", [](auto& m) { m.entry.sha256 = m.entry.sha256.toUpper(); },
       localize("{0}: sha256이 맞지 않습니다", {a})},
      {"unsafe file", [](auto& m) { m.entry.file = QStringLiteral("../a.sqlite"); },
       localize("{0}: 자료 파일 이름이 올바르지 않습니다 ({1})", {a, QStringLiteral("../a.sqlite")})},
      {"size zero", [](auto& m) { m.entry.size = 0; },
       localize("{0}: 자료 크기가 올바르지 않습니다 ({1})", {a, QStringLiteral("0")})},
      {"declared length",
       [](auto& m) {
         // The limit is the listed gz_size plus 65,536, here 65,537 bytes, and 70,000 random bytes
         // do not shrink below that.
         m.bytes = crypto::randomBytes(70000);  // incompressible: the declared length passes the limit
         // Matches the real length, so the check of the unpacked size cannot be what fails.
         m.entry.size = 70000;
         m.entry.gzSize = 1;
       },
       localize("{0}: 받는 자료가 목록에 적힌 크기보다 큽니다", {a})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new module for each case, so that one case's damage does not reach the next.
    auto m = offeredModule(a, QStringLiteral("bible"), QStringLiteral("1"));
    c.spoil(m);
    offer(m);  // serves the spoilt entry's bytes
    expectFailure<ModuleFormatError>(a, c.text);
  }
}

TEST_F(DownloadTest, BodyOverTheLimitWithoutALengthFailsAsSoonAsPassed) {
  auto m = offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
  m.entry.gzSize = 10;
  m.entry.size = 1000000;  // the compressed count must be what trips
  offer(m);
  QByteArray noise = crypto::randomBytes(200000);  // incompressible, far beyond 10 + 65,536
  // The last value, false, leaves out the declared length, so the excess shows only as bytes are
  // counted. The limit is 10 + 65,536 = 65,546, and about 200,000 arrive.
  server.serve(QStringLiteral("/bible/a.sqlite.gz"), {200, test::gzip(noise), false});
  expectFailure<ModuleFormatError>(QStringLiteral("a"),
                                   localize("{0}: 받는 자료가 목록에 적힌 크기보다 큽니다", {QStringLiteral("a")}));
}

TEST_F(DownloadTest, HttpStatusesFailWithTheirText) {
  auto m = offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
  offer(m);
  // 304 is not an error status in HTTP, but it brings no module, so it must fail just like 404.
  for (int status : {304, 404}) {
    server.serve(QStringLiteral("/bible/a.sqlite.gz"), {status, "no"});
    expectFailure<ModuleHttpError>(
        QStringLiteral("a"), localize("{0} 다운로드 실패 (HTTP {1})", {QStringLiteral("a"), QString::number(status)}));
  }
  // The address carries the first 16 characters of the hash, so a module with new content gets a
  // new address.
  EXPECT_TRUE(server.requests().last().contains(QStringLiteral("?v=") + m.entry.sha256.left(16)));
}

// The limits run on the injected clock: the test moves it past a limit, or
// short of it, once the client is waiting, and no test waits the limits out.
TEST_F(DownloadTest, SilenceAndSlowHeadsTimeOut) {
  test::UseFakeClock clock;
  // No requirements, and 200,000 bytes, so that the body can be cut into chunks well over a
  // hundred bytes long.
  auto m = offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"), {}, 200000);
  offer(m);
  manager->serverClient().timeouts.idle = 300ms;
  manager->serverClient().timeouts.response = 300ms;
  const QString path = QStringLiteral("/bible/a.sqlite.gz");
  const QByteArray gz = test::gzip(m.bytes);
  qint64 received = 0;
  auto progress = [&](qint64 r, qint64) { received = r; };

  // Silence after the first bytes: the idle limit ends it, and not earlier.
  test::Answer stall{200, gz};
  // The server sends 100 bytes and then nothing, without closing.
  stall.stallAfter = 100;
  server.serve(path, stall);
  {
    test::Started silent(manager->prepareDownloads(entry(QStringLiteral("a")), progress, {}));
    // The clock may move only once these bytes have arrived; otherwise the 300 ms could run out
    // before the silence being tested has begun.
    ASSERT_TRUE(test::waitUntil([&] { return received == 100; }));
    clock->advance(299ms);
    // Gives the client a chance to act on the new time, so a limit that fires too early shows up
    // in the next check.
    test::settle();
    EXPECT_FALSE(silent.done());
    // 299 + 1 reaches the limit of 300 ms exactly, and that must be enough.
    clock->advance(1ms);
    expectFailureOf<ModuleTimeoutError>(silent, {});
  }

  // Chunks that keep coming within the idle limit are fine however long it takes.
  const qint64 chunk = gz.size() / 8 + 1;
  server.serve(path, {200, gz, true, 0ms, int(chunk), 200ms});
  // Still 100 from the stalled download, which would upset the comparison in the loop.
  received = 0;
  // bytesSent() counts over the server's whole life, the stalled answer included, so this download
  // is measured from here.
  const qint64 sentBefore = server.bytesSent();
  {
    test::Started steady(manager->prepareDownloads(entry(QStringLiteral("a")), progress, {}));
    const QDateTime start = clock->now();
    // The first chunk comes without a wait, so the loop advances seven times: 7 × 200 = 1400 ms,
    // the figure checked below. Each step stays under the idle limit of 300 ms.
    while (server.bytesSent() - sentBefore < gz.size()) {
      // The client holds all that was sent and waits for the next chunk.
      ASSERT_TRUE(test::waitUntil([&] { return received > 0 && received == server.bytesSent() - sentBefore; }));
      clock->advance(200ms);
    }
    auto staged = steady.result();
    EXPECT_GE(start.msecsTo(clock->now()), 1400) << "longer in all than the idle limit";
    EXPECT_EQ(test::readFile(staged[0].partFile), m.bytes);
    manager->discardStagedDownloads(staged);
  }

  // A head that comes later than the response limit (last: its answer stays due).
  test::Answer slowHead{200, gz};
  // Due long after the response limit of 300 ms, so the head cannot arrive before the time-out.
  slowHead.headDelay = 1500ms;
  server.serve(path, slowHead);
  {
    // The path has been requested before in this test, so the wait below looks for a count above
    // this one.
    const int asked = server.count(path);
    test::Started late(manager->prepareDownloads(entry(QStringLiteral("a")), {}, {}));
    ASSERT_TRUE(test::waitUntil([&] { return server.count(path) > asked; }));
    clock->advance(299ms);
    test::settle();
    EXPECT_FALSE(late.done());
    clock->advance(1ms);
    expectFailureOf<ModuleTimeoutError>(late, {});
  }
}

TEST_F(DownloadTest, ExeSourceIsReadFromTheFolderWithoutAQuery) {
  auto m = offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
  // The folder source mirrors the server's layout: the entry's file name with ".gz" added, below
  // the base folder.
  test::writeFile(dir.path() + QStringLiteral("/lib/bible/a.sqlite.gz"), test::gzip(m.bytes));
  manager->setBaseUrl(QUrl::fromLocalFile(dir.path() + QStringLiteral("/lib")));
  offer(m);
  // A folder address has to name the file exactly, so the "?v=" of network addresses must be
  // missing.
  EXPECT_FALSE(manager->moduleDownloadUrl(m.entry).hasQuery());
  auto staged = awaitTask(manager->prepareDownloads(entry(QStringLiteral("a")), {}, {}));
  EXPECT_EQ(test::readFile(staged[0].partFile), m.bytes);
  // Moves the staged file to its final path; afterwards the content is there and no part file
  // remains.
  manager->commitDownloads(staged);
  EXPECT_EQ(test::readFile(manager->moduleFilePath(m.entry.file)), m.bytes);
  EXPECT_TRUE(partFiles().isEmpty());
}

// A local-folder source reads addresses decoded: an escaped "/" must not lead
// out of the folder.
TEST_F(DownloadTest, EscapedSeparatorsCannotLeaveALocalSource) {
  auto m = offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
  // A real, valid module lies where the escaped names lead: from lib/bible two levels up. If one
  // of them got through, the download would succeed and the test would notice.
  test::writeFile(dir.path() + QStringLiteral("/outside.sqlite.gz"), test::gzip(m.bytes));
  // Creates the "lib" folder that serves as the base.
  test::writeFile(dir.path() + QStringLiteral("/lib/manifest.json"), "{}");
  manager->setBaseUrl(QUrl::fromLocalFile(dir.path() + QStringLiteral("/lib")));
  // Lower-case and upper-case escapes of "/", and escaped dots between plain slashes; all three
  // decode to "bible/../../outside.sqlite".
  const char* names[] = {"bible/..%2f..%2foutside.sqlite", "bible/..%2F..%2Foutside.sqlite",
                         "bible/%2e%2e/%2e%2e/outside.sqlite"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    m.entry.file = QString::fromUtf8(name);
    // Calls downloadEntry directly, so the name need not be in a catalogue. The error is one of
    // format, not a 404: the name is refused, not merely not found.
    EXPECT_THROW(awaitTask(manager->downloadEntry(m.entry, {}, {})), ModuleFormatError);
    EXPECT_TRUE(partFiles().isEmpty());
  }
  // Decoded once only: a doubly escaped name stays one file name inside the folder.
  m.entry.file = QStringLiteral("bible/a%252f.sqlite");
  EXPECT_THROW(awaitTask(manager->downloadEntry(m.entry, {}, {})), ModuleHttpError);  // not there: 404
}

TEST_F(DownloadTest, TwoModulesMayNotShareAFile) {
  auto a = offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
  auto b = offeredModule(QStringLiteral("b"), QStringLiteral("bible"), QStringLiteral("1"));
  // Both entries now point to one file, and "a" is installed in it. Staging and committing "b"
  // would replace the content of "a".
  b.entry.file = a.entry.file;
  offer(a);
  offer(b);
  install(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
  expectFailure<ModuleFormatError>(QStringLiteral("b"), localize("{0}: 자료 파일 이름이 올바르지 않습니다 ({1})",
                                                                 {QStringLiteral("b"), a.entry.file}));
  // The refusal comes before any request.
  EXPECT_TRUE(server.requests().isEmpty());
}

// The disk fills up while a module streams in: the error says why, and the
// part file goes.
TEST_F(DownloadTest, AFullDiskSaysWhy) {
  std::string why;
  // Runs this same test again by name in a child that has its own mounts. The parent stops at
  // "ran" or skips; only the child goes on below. The name passed in has to follow any renaming of
  // the test.
  switch (test::inOwnMountNamespace(QStringLiteral("DownloadTest.AFullDiskSaysWhy"), &why)) {
    case test::MountNamespace::ran: return;
    case test::MountNamespace::unavailable: GTEST_SKIP() << why;
    case test::MountNamespace::child: break;
  }
  const QString folder = modulesDir() + QStringLiteral("/bible");
  // The folder must exist before the small file system is mounted on it.
  ASSERT_TRUE(QDir().mkpath(folder));
  // Not a whole number of the 64 KiB pieces the stream is written in: one of
  // them is written only in part.
  const test::SmallFileSystem disk(folder, 96 * 1024);
  if (!disk.mounted()) GTEST_SKIP();
  // 1 MiB of content against 96 KiB of space, so the disk fills after one whole piece of 64 KiB
  // and part of the next.
  offer(offeredModule(QStringLiteral("big"), QStringLiteral("bible"), QStringLiteral("1"), {}, 1024 * 1024));
  try {
    awaitTask(manager->prepareDownloads(entry(QStringLiteral("big")), {}, {}));
    ADD_FAILURE() << "the download did not fail";
  } catch (const ModuleFileError& e) {
    // The message has to end with the part file's name and the system's own text for ENOSPC. That
    // text depends on the locale, so it is taken from strerror and not written out.
    EXPECT_TRUE(
        QString::fromUtf8(e.what()).endsWith(QStringLiteral(".part: ") + QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << e.what();
  }
  EXPECT_TRUE(partFiles().isEmpty()) << partFiles().join(' ').toStdString();
}

TEST_F(DownloadTest, AppTooOldForTheCatalogue) {
  offer(offeredModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1")));
  // Works on a copy and sets it back, so the offered module stays listed and the required schema
  // is the one thing that differs.
  ModuleCatalogue c = *manager->catalogue();
  // A manifest that states no schema gets 1; asking for 2 must stop the download with a request to
  // update the app.
  c.minAppSchema = 2;
  manager->setCatalogue(c);
  expectFailure<ModuleStateError>(QStringLiteral("a"),
                                  localize("이 자료를 읽으려면 타르벤를 새 버전으로 업데이트해야 합니다."));
}

}  // namespace
}  // namespace tarvene
