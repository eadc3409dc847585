#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <set>
#include <thread>
#include <unistd.h>

#include "core/clock.h"
#include "core/db/sqlite.h"
#include "core/debug_log.h"
#include "support/test_support.h"
#include "sync/folder_transport.h"
#include "sync/sync_round.h"
#include "userdb/annotation_records.h"
#include "userdb/note_records.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"

namespace tarvene {
namespace {

// The folder as the round sees it, counting what crosses and failing on request.
class WatchedFolder : public SyncTransport {
 public:
  explicit WatchedFolder(QString path) : inner_(std::move(path)) {}
  QCoro::Task<std::vector<SyncFileEntry>> list() override { co_return co_await inner_.list(); }
  QCoro::Task<QByteArray> read(SyncFileEntry entry) override {
    ++reads;
    if (failReads > 0) {
      --failReads;
      throw std::runtime_error("connection reset");
    }
    co_return co_await inner_.read(std::move(entry));
  }
  QCoro::Task<> write(QString name, QByteArray bytes) override {
    ++writes;
    co_await inner_.write(std::move(name), std::move(bytes));
  }
  QCoro::Task<> remove(QString name) override {
    removed << name;
    co_await inner_.remove(std::move(name));
  }
  int reads = 0, writes = 0, failReads = 0;
  QStringList removed;

 private:
  FolderTransport inner_;
};

struct Device {
  QString id;
  std::shared_ptr<UserDatabase> db;
  SyncMemo memo;
};

class SyncRoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = {QStringLiteral("aaaa000000000001"), open("a.sqlite"), {}};
    b = {QStringLiteral("bbbb000000000002"), open("b.sqlite"), {}};
    shared = QDir(dir.path()).filePath(QStringLiteral("shared"));
    QDir().mkpath(shared);
    folder = std::make_shared<WatchedFolder>(shared);
  }
  std::shared_ptr<UserDatabase> open(const char* name) {
    return UserDatabase::init(db::Database::open(dir.filePath(QString::fromLatin1(name)), db::OpenMode::ReadWriteCreate));
  }
  SyncResult round(Device& device, std::optional<SyncKey> key = std::nullopt) {
    SyncTarget target{folder, {device.id, QStringLiteral("Linux · ") + device.id.left(4), key}, device.memo};
    SyncResult result = test::await(runSyncRound(target, device.db));
    device.memo = result.memo;
    return result;
  }
  QString fileOf(const Device& device, const char* suffix = ".json") const {
    return QDir(shared).filePath(QStringLiteral("tarvene-sync-") + device.id + QString::fromLatin1(suffix));
  }
  static Note note(const char* uid, const char* title) {
    Note n = initNote();
    n.uid = QString::fromLatin1(uid);
    n.title = QString::fromUtf8(title);
    return n;
  }
  QTemporaryDir dir;
  QString shared;
  std::shared_ptr<WatchedFolder> folder;
  Device a, b;
};

TEST_F(SyncRoundTest, ChangesTravelOnceAndQuietRoundsMoveNothing) {
  a.db->storeNote(note("1111111111111111", "빛과 소금"), {});
  EXPECT_EQ(round(a).merged, 0);
  EXPECT_TRUE(QFileInfo::exists(fileOf(a)));
  const SyncResult first = round(b);
  EXPECT_EQ(first.merged, 1);
  ASSERT_TRUE(b.db->findNoteByUid(QStringLiteral("1111111111111111")));
  ASSERT_EQ(first.devices.size(), 2u);
  EXPECT_TRUE(first.devices[0].isThisDevice);
  EXPECT_EQ(first.devices[1].id, a.id);
  EXPECT_EQ(first.devices[1].name, QStringLiteral("Linux · aaaa"));

  // Nothing changed anywhere: the next rounds read nothing and write nothing.
  round(a);
  folder->reads = folder->writes = 0;
  EXPECT_EQ(round(b).merged, 0);
  EXPECT_EQ(round(a).merged, 0);
  EXPECT_EQ(folder->reads, 0);
  EXPECT_EQ(folder->writes, 0);

  // A deleted note travels as a tombstone.
  a.db->deleteNoteByUid(QStringLiteral("1111111111111111"));
  round(a);
  EXPECT_EQ(round(b).merged, 1);
  EXPECT_FALSE(b.db->findNoteByUid(QStringLiteral("1111111111111111")));
}

TEST_F(SyncRoundTest, AMissingOwnFileIsWrittenAgainAndStrayOwnFilesGo) {
  round(a);
  QFile::remove(fileOf(a));
  test::writeFile(fileOf(a, ".enc"), "old own file of the other mode");
  test::writeFile(fileOf(a) + QStringLiteral(".tmp"), "half written");
  test::writeFile(fileOf(a) + QStringLiteral(".k1ll3d.tmp"), "left by a killed run");
  folder->writes = 0;
  round(a);
  EXPECT_FALSE(QFileInfo::exists(fileOf(a) + QStringLiteral(".k1ll3d.tmp")));
  EXPECT_EQ(folder->writes, 1);  // although the hash did not change
  EXPECT_TRUE(QFileInfo::exists(fileOf(a)));
  EXPECT_EQ(folder->removed, QStringList{QFileInfo(fileOf(a, ".enc")).fileName()});
}

TEST_F(SyncRoundTest, ATransientFailureIsTriedAgainButABrokenFileIsGivenUp) {
  a.db->storeNote(note("2222222222222222", "첫째"), {});
  round(a);
  // A read that fails in transit is not marked seen: the next round merges the file.
  folder->failReads = 1;
  EXPECT_EQ(round(b).merged, 0);
  EXPECT_FALSE(b.memo.seen.contains(QFileInfo(fileOf(a)).fileName()));
  EXPECT_EQ(round(b).merged, 1);
  EXPECT_TRUE(b.db->findNoteByUid(QStringLiteral("2222222222222222")));

  // A file that is not a document is logged and not tried again until it changes.
  QStringList log;
  setDebugLogSink([&](const QString& line) { log << line; });
  const Device c{QStringLiteral("cccc000000000003"), nullptr, {}};
  test::writeFile(fileOf(c), "not json");
  folder->reads = 0;
  EXPECT_EQ(round(b).merged, 0);
  EXPECT_EQ(round(b).merged, 0);
  setDebugLogSink(nullptr);
  EXPECT_EQ(folder->reads, 1);
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log.front().startsWith(QStringLiteral("동기화 파일을 건너뜀: tarvene-sync-cccc000000000003.json: ")));
}

TEST_F(SyncRoundTest, SealedFilesListTheirDeviceAsUnreadableInAFolder) {
  const SyncKey key = deriveSyncKey(QStringLiteral("ABCDEFGHJKLMNPQRSTUV"));
  round(a, key);  // a writes an ".enc" (as in Google mode)
  const SyncResult result = round(b);
  ASSERT_EQ(result.devices.size(), 2u);
  EXPECT_TRUE(result.devices[1].isUnreadable);
  EXPECT_EQ(result.merged, 0);
  // With another key the file stays unreadable every round, and is never marked seen.
  const SyncKey other = deriveSyncKey(QStringLiteral("ABCDEFGHJKLMNPQRSTUW"));
  for (int i = 0; i < 2; ++i) {
    const SyncResult keyed = round(b, other);
    ASSERT_EQ(keyed.devices.size(), 2u);
    EXPECT_TRUE(keyed.devices[1].isUnreadable);
  }
  EXPECT_FALSE(b.memo.seen.contains(QFileInfo(fileOf(a, ".enc")).fileName()));
  EXPECT_EQ(round(b, key).merged, 1);
}

TEST_F(SyncRoundTest, AFailedListingEndsTheRound) {
  for (const QString& path : {QDir(dir.path()).filePath(QStringLiteral("gone")), QString(), QStringLiteral("relative")}) {
    SCOPED_TRACE(path.toStdString());
    SyncTarget target{std::make_shared<FolderTransport>(path), {a.id, QStringLiteral("Linux"), std::nullopt}, {}};
    EXPECT_THROW(test::await(runSyncRound(target, a.db)), SyncFileSystemError);
  }
  // Nothing was written into the program's current folder.
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("tarvene-sync-") + a.id + ".json")));
}

// Others can write to a shared folder: planted symlinks are neither followed
// when writing the own file nor merged when reading a peer's.
TEST_F(SyncRoundTest, PlantedSymlinksAreLeftAloneAndNothingOutsideChanges) {
  const QString outside = QDir(dir.path()).filePath(QStringLiteral("outside"));
  QDir().mkpath(outside);
  const QString victim = QDir(outside).filePath(QStringLiteral("user.sqlite"));
  test::writeFile(victim, "precious");
  // A valid peer file kept outside the folder and linked in under a peer's name.
  b.db->storeNote(note("3333333333333333", "밖의 노트"), {});
  round(b);
  const QString peerOutside = QDir(outside).filePath(QStringLiteral("peer.json"));
  ASSERT_TRUE(QFile::rename(fileOf(b), peerOutside));
  ASSERT_TRUE(QFile::link(peerOutside, fileOf(b)));
  // Every temporary name the own file might go through points at the victim.
  for (const char* suffix : {".json.tmp", ".json.part", ".enc.tmp"})
    ASSERT_TRUE(QFile::link(victim, fileOf(a, suffix)));

  const SyncResult result = round(a);
  EXPECT_EQ(result.merged, 0);
  EXPECT_FALSE(a.db->findNoteByUid(QStringLiteral("3333333333333333")));
  EXPECT_EQ(test::readFile(victim), QByteArray("precious"));
  for (const char* suffix : {".json.tmp", ".json.part", ".enc.tmp"})
    EXPECT_EQ(QFileInfo(fileOf(a, suffix)).symLinkTarget(), victim) << suffix;
  EXPECT_TRUE(QFileInfo(fileOf(b)).isSymLink());
  // The own file is a regular file that only its user can read.
  const QFileInfo own(fileOf(a));
  EXPECT_FALSE(own.isSymLink());
  EXPECT_EQ(own.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions{});
  // No temporary is left behind.
  for (const QFileInfo& info : QDir(shared).entryInfoList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden))
    EXPECT_TRUE(info.isSymLink()) << info.fileName().toStdString();
}

// The folder as a hostile user changes it: a peer file becomes a FIFO between
// the listing and the read.
class SwappingFolder : public SyncTransport {
 public:
  explicit SwappingFolder(QString path) : path_(path), inner_(std::move(path)) {}
  QCoro::Task<std::vector<SyncFileEntry>> list() override { co_return co_await inner_.list(); }
  QCoro::Task<QByteArray> read(SyncFileEntry entry) override {
    if (entry.name == swapped) {
      const QByteArray native = QFile::encodeName(QDir(path_).filePath(entry.name));
      ::unlink(native.constData());
      ::mkfifo(native.constData(), 0600);
    }
    co_return co_await inner_.read(std::move(entry));
  }
  QCoro::Task<> write(QString name, QByteArray bytes) override { co_await inner_.write(std::move(name), std::move(bytes)); }
  QCoro::Task<> remove(QString name) override { co_await inner_.remove(std::move(name)); }
  QString swapped;

 private:
  QString path_;
  FolderTransport inner_;
};

TEST_F(SyncRoundTest, AFifoPeerFileIsSkippedWithoutBlockingTheRound) {
  const Device c{QStringLiteral("cccc000000000003"), open("c.sqlite"), {}};
  c.db->storeNote(note("5555555555555555", "셋째"), {});
  {
    Device copy = c;
    round(copy);  // before b's note exists, so only b's own file carries it
  }
  b.db->storeNote(note("4444444444444444", "둘째"), {});
  round(b);
  auto swapping = std::make_shared<SwappingFolder>(shared);
  swapping->swapped = QFileInfo(fileOf(b)).fileName();
  // Should the read block on the FIFO, a writer frees it after a while and the test fails.
  std::atomic<bool> unblocked{false};
  std::atomic<bool> done{false};
  const QByteArray fifo = QFile::encodeName(fileOf(b));
  std::thread guard([&] {
    for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done) return;
    unblocked = true;
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  SyncTarget target{swapping, {a.id, QStringLiteral("Linux"), std::nullopt}, {}};
  const SyncResult result = test::await(runSyncRound(target, a.db));
  done = true;
  guard.join();
  EXPECT_FALSE(unblocked);
  EXPECT_EQ(result.merged, 1);  // the other peer still merges
  EXPECT_TRUE(a.db->findNoteByUid(QStringLiteral("5555555555555555")));
  EXPECT_FALSE(a.db->findNoteByUid(QStringLiteral("4444444444444444")));

  // A round past its deadline ends at once rather than waiting on the folder.
  auto late = std::make_shared<FolderTransport>(shared);
  late->setDeadline(QDeadlineTimer(0));
  SyncTarget expired{late, {a.id, QStringLiteral("Linux"), std::nullopt}, {}};
  EXPECT_THROW(test::await(runSyncRound(expired, a.db)), SyncFileSystemError);
}

// Marks written at the same instant on several devices end as one mark on
// all of them, whichever device merges first.
TEST_F(SyncRoundTest, ThreeDevicesWithTiedMarksConverge) {
  Device c{QStringLiteral("cccc000000000003"), open("c.sqlite"), {}};
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1760000000000, QTimeZone::utc());
  const std::optional<HighlightColor> colors[] = {HighlightColor::yellow, HighlightColor::blue, std::nullopt};
  Device* devices[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i)
    devices[i]->db->storeVerseMark(VerseMark{43, 3, 16, i == 2, colors[i], i == 1, std::nullopt, i, when});
  for (int pass = 0; pass < 3; ++pass)
    for (Device* device : {&b, &c, &a}) round(*device);
  std::vector<VerseMark> ends;
  for (Device* device : devices) {
    const auto mark = device->db->findVerseMark(43, 3, 16);
    ASSERT_TRUE(mark) << device->id.toStdString();
    ends.push_back(*mark);
  }
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_EQ(ends[1], ends[2]);
}

// A large peer file is merged beside the event loop: the program reads its
// own database while the merge goes on, and sees it arrive step by step.
TEST_F(SyncRoundTest, ALargePeerFileMergesWhileTheEventLoopRuns) {
  constexpr int kNotes = 2000;
  for (int i = 0; i < kNotes; ++i) {
    Note n = note("", "긴 동기화");
    n.uid = QStringLiteral("%1").arg(i, 16, 10, QLatin1Char('0'));
    n.body = QStringLiteral("본문 %1 ").arg(i).repeated(40);
    b.db->storeNote(n, {});
  }
  round(b);
  const auto notesOfA = [&] { return a.db->connection().scalarInt("SELECT count(*) FROM notes").value_or(-1); };
  SyncTarget target{folder, {a.id, QStringLiteral("Linux · aaaa"), std::nullopt}, a.memo};
  test::Started<SyncResult> started(runSyncRound(target, a.db));
  std::set<int64_t> seen;
  // A look every few milliseconds, the loop asleep between: a loop spinning
  // on the count would take the processor from the merge it waits for.
  while (!started.done()) {
    QTest::qWait(5);
    seen.insert(notesOfA());
  }
  const SyncResult result = started.result();
  EXPECT_EQ(result.merged, 1);
  EXPECT_EQ(notesOfA(), kNotes);
  // Counts between none and all: the loop ran between the merge's steps.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int64_t n) { return n > 0 && n < kNotes; }))
      << seen.size() << " counts seen";
  // Unchanged, the file is not read again.
  a.memo = result.memo;
  folder->reads = 0;
  EXPECT_EQ(round(a).merged, 0);
  EXPECT_EQ(folder->reads, 0);
}

TEST(SyncMemo, ParsesOnlyWellFormedMemos) {
  SyncMemo memo;
  memo.seen[QStringLiteral("f")] = QStringLiteral("1:2");
  memo.names[QStringLiteral("f")] = QStringLiteral("Linux · desk");
  memo.hash = QStringLiteral("abc");
  EXPECT_EQ(parseSyncMemo(serializeSyncMemo(memo)), memo);
  const char* empty[] = {"[]", "nope", R"({"seen": []})", R"({"names": 5})", R"({"hash": 5})"};
  for (const char* text : empty) EXPECT_EQ(parseSyncMemo(QString::fromLatin1(text)), SyncMemo{}) << text;
  EXPECT_EQ(parseSyncMemo(std::nullopt), SyncMemo{});
  EXPECT_EQ(parseSyncMemo(QStringLiteral(R"({"hash": "h"})")).hash, QStringLiteral("h"));
}

}  // namespace
}  // namespace tarvene
