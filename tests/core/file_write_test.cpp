// Files the program writes: a full disk is reported with the system's reason
// and leaves the file before it whole; the user's own files and folders are
// kept to the user whatever the umask.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "core/debug_log.h"
#include "core/file_write.h"
#include "core/settings_store.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

QString noSpace() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

// The device that is always full: every write to it fails at once.
TEST(FileWrite, TheAlwaysFullDeviceSaysWhy) {
  QFile full(QStringLiteral("/dev/full"));
  if (!full.open(QIODevice::WriteOnly)) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(writeAll(full, QByteArray(200 * 1024, 'x')), noSpace());
  EXPECT_TRUE(writeAll(full, "small").isEmpty());  // buffered; the flush finds the disk full
  EXPECT_EQ(flushFile(full), noSpace());
}

// A real file system that fills up mid-write: a 64 KiB tmpfs.
TEST(FileWrite, AFullDiskSaysWhyAndKeepsTheFileBefore) {
  std::string why;
  switch (test::inOwnMountNamespace(QStringLiteral("FileWrite.AFullDiskSaysWhyAndKeepsTheFileBefore"), &why)) {
    case test::MountNamespace::ran: return;
    case test::MountNamespace::unavailable: GTEST_SKIP() << why;
    case test::MountNamespace::child: break;
  }
  QTemporaryDir mountPoint;
  ASSERT_TRUE(mountPoint.isValid());
  const QString dir = mountPoint.path();
  const test::SmallFileSystem disk(dir, 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP();

  // More than the disk holds: the write stops part-way.
  EXPECT_EQ(saveWholeFile(dir + QStringLiteral("/big.json"), QByteArray(200 * 1024, 'x')), noSpace());
  EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/big.json")));

  // Earlier files, then the disk filled to the last byte.
  const QString settingsPath = dir + QStringLiteral("/settings.json");
  writeFile(settingsPath, R"({"uiLang": "en"})");
  writeFile(dir + QStringLiteral("/backup.json"), "earlier backup");
  {
    QFile filler(dir + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }

  // A small file fits in the write buffer; only its flush meets the full disk.
  EXPECT_EQ(saveWholeFile(dir + QStringLiteral("/backup.json"), "new backup"), noSpace());
  EXPECT_EQ(readAll(dir + QStringLiteral("/backup.json")), QByteArray("earlier backup"));

  // The settings store's own write, off the event loop, logs the reason.
  QStringList log;
  setDebugLogSink([&log](const QString& line) { log << line; });
  {
    const auto store = SettingsStore::load(settingsPath);
    store->setString(QStringLiteral("uiLang"), QStringLiteral("zh"));
    store->waitForWrites();
  }
  setDebugLogSink(nullptr);
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].endsWith(QStringLiteral(": ") + noSpace())) << log[0].toStdString();
  EXPECT_EQ(readAll(settingsPath), QByteArray(R"({"uiLang": "en"})"));
}

class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override { saved = ::umask(022); }
  void TearDown() override { ::umask(saved); }
  mode_t saved = 0;
  QTemporaryDir temp;
};

TEST_F(PrivateFiles, TheDataFolderAndSettingsAreTheUsersAlone) {
  const QString data = applicationSupportFolder();
  ASSERT_FALSE(data.isEmpty());
  EXPECT_EQ(modeOf(data), 0700u);

  const QString settingsPath = settingsFilePath();
  {
    const auto store = SettingsStore::load(settingsPath);
    store->setString(QStringLiteral("uiLang"), QStringLiteral("en"));
    store->waitForWrites();
  }
  EXPECT_EQ(modeOf(settingsPath), 0600u);

  // Left open by an earlier version: taken back at the next start and save.
  ::chmod(QFile::encodeName(data).constData(), 0755);
  ::chmod(QFile::encodeName(settingsPath).constData(), 0644);
  EXPECT_EQ(applicationSupportFolder(), data);
  EXPECT_EQ(modeOf(data), 0700u);
  {
    const auto store = SettingsStore::load(settingsPath);
    store->setString(QStringLiteral("uiLang"), QStringLiteral("ko"));
    store->waitForWrites();
  }
  EXPECT_EQ(modeOf(settingsPath), 0600u);
}

TEST_F(PrivateFiles, SavedFilesFoldersAndPreparedFiles) {
  const QString saved = temp.filePath(QStringLiteral("backup.json"));
  ASSERT_TRUE(saveWholeFile(saved, "{}").isEmpty());
  EXPECT_EQ(modeOf(saved), 0600u);
  ASSERT_TRUE(saveWholeFile(saved, "{ }").isEmpty());  // over a file that is there
  EXPECT_EQ(modeOf(saved), 0600u);
  EXPECT_EQ(readAll(saved), QByteArray("{ }"));

  const QString nested = temp.filePath(QStringLiteral("a/b/Tarvene"));
  ASSERT_TRUE(makePrivateFolder(nested));
  EXPECT_EQ(modeOf(nested), 0700u);

  const QString made = temp.filePath(QStringLiteral("user.sqlite"));
  makePrivateFile(made);  // not asked to create it
  EXPECT_FALSE(QFile::exists(made));
  makePrivateFile(made, true);
  EXPECT_EQ(modeOf(made), 0600u);
  writeFile(made, "content");
  ::chmod(QFile::encodeName(made).constData(), 0664);
  makePrivateFile(made, true);
  EXPECT_EQ(modeOf(made), 0600u);
  EXPECT_EQ(readAll(made), QByteArray("content"));
}

}  // namespace
}  // namespace tarvene
