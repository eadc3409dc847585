/*
 * Checks that file reads and JSON parsing refuse input that could block, grow without end or nest
 * too deeply. The file tests build ordinary files, links, a folder and a FIFO in a temporary
 * folder and compare the outcome of each read. Reads that meet the FIFO go through withinDeadline,
 * which turns a hang into a failure. The JSON test needs no files and compares nesting depth with
 * a limit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <future>
#include <unistd.h>

#include "core/bounded_file.h"
#include "core/db/sqlite.h"
#include "core/json_depth.h"
#include "support/test_support.h"

namespace tarvene::test {
namespace {

// Runs the read with a deadline; a read that blocks on the FIFO is released by
// opening the FIFO's other end, so a fault fails the test instead of hanging it.
template <typename Read>
auto withinDeadline(const QString& fifo, Read read) {
  // The read needs a thread of its own so that this one can stop waiting after five seconds.
  auto pending = std::async(std::launch::async, read);
  if (pending.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "blocked on " << fifo.toStdString();
    // A reader blocked in open goes on once a writer appears, and closing the writer gives it end
    // of file. O_NONBLOCK makes this open fail instead of blocking when no reader is there.
    // Without the release, get() below would wait for ever.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return pending.get();
}

class BoundedFileTest : public ::testing::Test {
 protected:
  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  QString fifo() {
    const QString p = path("fifo");
    EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    return p;
  }
  QTemporaryDir dir;
};

TEST_F(BoundedFileTest, ReadsRegularFilesUpToTheLimitOnly) {
  using Outcome = BoundedRead::Outcome;
  writeFile(path("exact"), QByteArray(1000, 'x'));
  QFile::link(path("exact"), path("link-to-exact"));
  {
    // Sparse: the size says one byte over, nothing needs to be written.
    QFile over(path("over"));
    ASSERT_TRUE(over.open(QIODevice::WriteOnly));
    ASSERT_TRUE(over.resize(1001));
  }
  writeFile(path("empty"), {});
  // A link to an endless device: the type has to be checked, because reading to the end would
  // never finish.
  QFile::link(QStringLiteral("/dev/zero"), path("zero"));
  QDir(dir.path()).mkdir(QStringLiteral("folder"));
  struct Case {
    const char* name;
    Outcome outcome;
    qsizetype size;
  };
  // The limit is 1000 bytes, so "exact" just fits and "over", at 1001, does not. Every refusal
  // hands back no bytes, not a shortened text.
  const Case cases[] = {
      {"exact", Outcome::read, 1000},      {"link-to-exact", Outcome::read, 1000}, {"empty", Outcome::read, 0},
      {"over", Outcome::tooLarge, 0},      {"zero", Outcome::notRegular, 0},       {"folder", Outcome::notRegular, 0},
      {"missing", Outcome::unreadable, 0},
  };
  for (const Case& c : cases) {
    const BoundedRead read = readBoundedFile(path(c.name), 1000);
    EXPECT_EQ(read.outcome, c.outcome) << c.name;
    EXPECT_EQ(read.bytes.size(), c.size) << c.name;
    // isRegularFile judges the type alone, so a file that is too large still counts as regular.
    EXPECT_EQ(isRegularFile(path(c.name)), c.outcome == Outcome::read || c.outcome == Outcome::tooLarge) << c.name;
  }
  EXPECT_FALSE(readBoundedFile(path("missing"), 1000).error.isEmpty());
}

TEST_F(BoundedFileTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  const QString p = fifo();
  QFile::link(p, path("link-to-fifo"));
  for (const QString& name : {p, path("link-to-fifo")}) {
    const BoundedRead read = withinDeadline(p, [&] { return readBoundedFile(name, 1000); });
    EXPECT_EQ(read.outcome, BoundedRead::Outcome::notRegular);
    EXPECT_FALSE(isRegularFile(name));
  }
}

TEST_F(BoundedFileTest, AModuleThatIsAFifoFailsToOpen) {
  const QString p = fifo();
  for (const db::OpenMode mode : {db::OpenMode::Untrusted, db::OpenMode::ReadOnly}) {
    const bool refused = withinDeadline(p, [&] {
      try {
        // The query matters because SQLite may put off reading the file until the first statement;
        // a refusal at either point counts.
        db::Database::open(p, mode).exec("SELECT count(*) FROM sqlite_master");
        return false;
      } catch (const db::SqliteError&) {
        return true;
      }
    });
    EXPECT_TRUE(refused);
  }
}

TEST(JsonDepth, CountsOnlyNestingOutsideStrings) {
  const QByteArray deep = QByteArray(200000, '[');
  struct Case {
    QByteArray text;
    bool tooDeep;
  };
  // The limit is 4. In the third case the openers [ { [ { make exactly 4 and pass; the fourth case
  // adds one more [ and fails. In the case with two backslashes the first escapes the second, so
  // the quote after them ends the string and the brackets that follow count.
  const Case cases[] = {
      {QByteArray(4, '[') + QByteArray(4, ']'), false},
      {QByteArray(5, '[') + QByteArray(5, ']'), true},
      {"[{\"a\": [{}]}]", false},
      {"[{\"a\": [{\"b\": []}]}]", true},
      {deep, true},
      // Brackets inside strings, escaped quotes included, are text.
      {"[\"" + deep + "\"]", false},
      {"[\"\\\"" + deep + "\"]", false},
      {"[\"\\\\\"" + QByteArray(5, '['), true},
      // Stray closers first do not make room for more openers.
      {QByteArray(10, ']') + QByteArray(5, '['), true},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonNestsDeeperThan(c.text, 4), c.tooDeep) << c.text.left(40).toStdString();

  EXPECT_THROW(parseJsonWithin(deep), nlohmann::json::parse_error);
  EXPECT_TRUE(parseJsonWithinOrDiscarded<nlohmann::ordered_json>(deep).is_discarded());
  // The limit is inclusive: kMaxJsonDepth levels parse. One more level is still valid JSON and
  // parses when the caller raises the limit, so the last throw is down to depth alone.
  const QByteArray atLimit = QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']');
  EXPECT_TRUE(parseJsonWithin(atLimit).is_array());
  EXPECT_TRUE(parseJsonWithin("[" + atLimit + "]", kMaxJsonDepth + 1).is_array());
  EXPECT_THROW(parseJsonWithin("[" + atLimit + "]"), nlohmann::json::parse_error);
}

}  // namespace
}  // namespace tarvene::test
