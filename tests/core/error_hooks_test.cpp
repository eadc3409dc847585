/*
 * Checks the redaction of report text against tables of input and expected output, then follows
 * thrown errors through the whole reporting path. For the second part a fixture swaps in an
 * in-memory settings store, collects the debug log and points the report address at a small HTTP
 * server on the loopback interface. An exception caught by a guard thus appears as a log line and,
 * once reporting is allowed, as a redacted JSON body at that server. The store, log sink and
 * address outlive a single test, so they are set before each one and put back afterwards. Posting
 * needs the event loop, so tests wait before they look at the bodies.
 */
#include <gtest/gtest.h>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

TEST(RedactReportText, LocalPathsOnEveryPlatform) {
  // The rows marked "stays" matter as much as the others: web addresses, system libraries and
  // loose slashes must survive, or a report loses what makes it useful. A colon right after a name
  // without blanks goes with the path, as in "a.txt: denied"; after a name with blanks it stays,
  // as the next table shows.
  const std::pair<const char*, const char*> cases[] = {
      {"open /home/alice/Documents/notes.sqlite failed", "open [local-path] failed"},
      {"at /home/John Smith/My Files/a.txt: denied", "at [local-path] denied"},
      {"/Users/bob/Library/x.db", "[local-path]"},
      {"/root/.local/share/Tarvene/user.sqlite", "[local-path]"},
      {R"(C:\Users\Ann\AppData\Roaming\x.db gone)", "[local-path] gone"},
      {R"(C:\Users\Ann Lee\AppData\x.db gone)", "[local-path] gone"},
      {"D:/Bibles/kjv.sqlite missing", "[local-path] missing"},
      {R"(\\server\share\file.txt)", "[local-path]"},
      {"https://example.com/a/b stays", "https://example.com/a/b stays"},
      {"/usr/lib/libQt6Core.so.6 stays", "/usr/lib/libQt6Core.so.6 stays"},
      {"open /media/ruth/USB STICK/kjv.usfm failed", "open [local-path] failed"},
      {"/mnt/backup/user.sqlite: locked", "[local-path] locked"},
      {"cannot read /srv/bibles/web.xml", "cannot read [local-path]"},
      {"/tmp/Tarvene-x1/modules/installed.json moved", "[local-path] moved"},
      {"/data/user/0/tarvene/files/user.sqlite", "[local-path]"},
      {"saved to ~/Documents/notes.txt", "saved to [local-path]"},
      {"in ~ruth/Bibles/x.txt", "in [local-path]"},
      {"1/2 and I/O and N/A stay", "1/2 and I/O and N/A stay"},
      {"a / b stays", "a / b stays"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redactReportText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// A path's last words after a blank belong to it up to the file's extension,
// however the path begins.
TEST(RedactReportText, PathsWithBlanksUpToTheExtension) {
  // A blank does not end a path if an extension still follows: "My Notes.txt" goes as a whole. In
  // "/tmp/dir is missing" none follows, so the path ends at the blank and the message is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"open /home/alice/My Notes.txt failed", "open [local-path] failed"},
      {"open /media/ruth/USB STICK/Old Sermons 2020.docx: denied", "open [local-path]: denied"},
      {R"(C:\Users\Ann\My Documents\Prayer List.txt gone)", "[local-path] gone"},
      {"saved to ~/Bible Study/week 3 notes.md now", "saved to [local-path] now"},
      {"/srv/share/Family Tree.sqlite, locked", "[local-path], locked"},
      {"/tmp/plain.txt and other.txt", "[local-path] and other.txt"},  // the path already ended
      {"/tmp/dir is missing", "[local-path] is missing"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redactReportText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  // The home folder differs between machines, so this case is built at run time and cannot sit in
  // the table.
  EXPECT_EQ(redactReportText(QDir::homePath() + QStringLiteral("/Study Notes/Acts 2 outline.pdf is")),
            QStringLiteral("[local-path] is"));
}

// What the user wrote reaches exception texts in quotes.
TEST(RedactReportText, QuotedUserText) {
  // The marks stay and only the words between them are replaced, so the report still shows that a
  // name stood there. Straight, curly and Korean corner quotes all count.
  const std::pair<const char*, const char*> cases[] = {
      {R"(no note named "My prayer for Sam" found)", R"(no note named "[text]" found)"},
      {"cannot parse 'Ruth loves Boaz' here", "cannot parse '[text]' here"},
      {"제목 「사무엘을 위한 기도」 저장 실패", "제목 「[text]」 저장 실패"},
      {"『나의 일기』 없음", "『[text]』 없음"},
      {"title “Dear Anna” too long", "title “[text]” too long"},
      {"two \"a b\" and \"c\"", "two \"[text]\" and \"[text]\""},
      {"can't open it, don't retry", "can't open it, don't retry"},  // apostrophes are no quotes
      {"empty \"\" stays", "empty \"\" stays"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redactReportText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// The data folder may be set outside the home folder, with blanks in it.
TEST(RedactReportText, DataFoldersOutsideHome) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  // /opt is not among the roots in the tables above, so the variable is what marks this as a
  // user's folder. It has to be set before the call.
  qputenv("XDG_DATA_HOME", "/opt/Shared Data/xdg");
  EXPECT_EQ(redactReportText(QStringLiteral("open /opt/Shared Data/xdg/Tarvene/user.sqlite failed")),
            QStringLiteral("open [local-path] failed"));
  // qgetenv gives an empty array both for an unset variable and for an empty one. The XDG rules
  // treat the two alike, so unsetting restores the same behaviour.
  if (saved.isEmpty())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", saved);
}

TEST(RedactReportText, MailAndSecretLikeWords) {
  // The limits are narrow on purpose: 16 hex digits, the form randomHex(8) produces, are hidden,
  // but 17 are not. Mangled symbols and long identifiers must come through, or stack traces could
  // not be read. A token in a query ends at the next &, so "x=1" is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"from ruth.moab+x@example.org now", "from [email] now"},
      {"uid 0123456789abcdef done", "uid [redacted] done"},
      {"word 0123456789abcdefa stays", "word 0123456789abcdefa stays"},             // 17 characters
      {"key dGhpcyBpcyBhIHRlc3Qga2V5IGZvciByZWRhY3Rp1 end", "key [redacted] end"},  // 43 characters
      {"token ya29.a0AfH6SMBx3kq9_Lm2RtZ7vPq4 end", "token [redacted] end"},
      {"GET /files?alt=media&access_token=abc.DEF-123&x=1", "GET /files?alt=media&access_token=[redacted]&x=1"},
      {"Authorization: Bearer abc", "Authorization: Bearer [redacted]"},
      {"_ZN7tarvene13AppController12scheduleSyncEv+0x1c", "_ZN7tarvene13AppController12scheduleSyncEv+0x1c"},
      {"ModuleManagerLoadInstalledModules", "ModuleManagerLoadInstalledModules"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redactReportText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  EXPECT_EQ(redactReportText(QDir::homePath() + QStringLiteral("/s sx/ss.txt is")), QStringLiteral("[local-path] is"));
}

TEST(ErrorReportBody, MembersInOrderAndCut) {
  // Both texts are longer than their limits, 2500 against 2000 and 10000 against 6000, so both
  // cuts are exercised.
  const QByteArray body = errorReportBody(QString(2500, QLatin1Char('e')), QString(10000, QLatin1Char('s')));
  // The ordered variant keeps members as they were written; plain nlohmann::json sorts its keys
  // and would hide a change of order.
  const auto json = nlohmann::ordered_json::parse(body.toStdString());
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"error", "stack", "version", "platform"}));
  EXPECT_EQ(json["error"].get<std::string>().size(), 2000u);
  EXPECT_EQ(json["stack"].get<std::string>().size(), 6000u);
  // A fixed string, so it has to be changed here whenever the program's version goes up.
  EXPECT_EQ(json["version"], "0.3.26");
}

// A local endpoint and a watched log; reporting is switched on per test.
class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the replacement, so TearDown can hand the same store back to later tests.
    saved = SettingsStore::instance();
    SettingsStore::setInstance(SettingsStore::inMemory());
    // The sink holds a pointer to this fixture, so TearDown must remove it before the fixture is
    // destroyed.
    setDebugLogSink([this](const QString& line) { log << line; });
    // Handlers run from this thread's event loop, so a body arrives only while a test is waiting,
    // and the lists need no lock.
    server.route(QStringLiteral("/wp-json/tarvene/v1/error-report"), QHttpServerRequest::Method::Post,
                 [this](const QHttpServerRequest& request) {
                   bodies << request.body();
                   contentTypes << request.value("Content-Type");
                   return QString();
                 });
    // With no port given, the system picks a free one, so parallel runs do not collide. A result
    // of 0 means listening failed.
    port = server.listen(QHostAddress::LocalHost);
    ASSERT_GT(port, 0);
    setErrorReportUrlForTesting(QStringLiteral("http://127.0.0.1:%1/wp-json/tarvene/v1/error-report").arg(port));
  }
  void TearDown() override {
    setErrorReportUrlForTesting({});
    setDebugLogSink(nullptr);
    SettingsStore::setInstance(saved);
  }
  // The fresh store has reporting off, so a test that expects a post must call this first.
  void allowReports() { SettingsStore::instance()->setBool(QStringLiteral("anonymous_error_reporting"), true); }

  std::shared_ptr<SettingsStore> saved;
  QHttpServer server;
  int port = 0;
  QStringList log;
  // Filled together, one entry per request, so the same index in both refers to the same post.
  QList<QByteArray> bodies, contentTypes;
};

TEST_F(ErrorReportTest, ReportingOffLogsOnceAndSendsNothing) {
  runGuarded([] { throw std::runtime_error("boom"); });
  ASSERT_EQ(log.size(), 1);
  // The prefix ends with a line break: the message has the first line to itself, and what follows
  // it is not compared.
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("잡지 못한 오류: boom\n")));
  // A send awaited to its end: had it posted, the server would hold the body by then.
  test::await(sendErrorReport(QStringLiteral("boom"), captureStackTrace()));
  EXPECT_TRUE(bodies.isEmpty());
  // Having reporting off does not count as a failed send, so the log must not grow.
  EXPECT_EQ(log.size(), 1) << "nothing failed to send either";
}

TEST_F(ErrorReportTest, AllowedReportsAreRedactedAndPosted) {
  allowReports();
  runGuarded([] { throw std::runtime_error("cannot open /home/alice/kjv.sqlite as user 0123456789abcdef"); });
  // runGuarded returns before the post has reached the server; reading bodies[0] without waiting
  // would be out of range.
  ASSERT_TRUE(test::waitUntil([&] { return !bodies.isEmpty(); }));
  const auto json = nlohmann::json::parse(bodies[0].toStdString());
  EXPECT_EQ(json["error"], "cannot open [local-path] as user [redacted]");
  EXPECT_EQ(contentTypes[0], QByteArray("application/json; charset=utf-8"));
  // A successful send adds nothing to the log; the one line is the caught error itself.
  EXPECT_EQ(log.size(), 1);
}

TEST_F(ErrorReportTest, ALocalizedErrorIsReportedInItsText) {
  allowReports();
  setUiLang(UiLang::en);
  runGuarded([] { throw LocalizedError("저장했습니다."); });
  // Switched back while the post may still be under way. The English text below shows that the
  // wording is settled when the error is caught, not when the body arrives.
  setUiLang(UiLang::ko);
  ASSERT_TRUE(test::waitUntil([&] { return !bodies.isEmpty(); }));
  EXPECT_EQ(nlohmann::json::parse(bodies[0].toStdString())["error"], "Saved.");
}

TEST_F(ErrorReportTest, NoEndpointLeavesOneLine) {
  allowReports();
  // Listening and closing again yields a port number that was just free, so the connection is
  // refused at once instead of running into a timeout.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  const quint16 deadPort = closed.serverPort();
  closed.close();
  setErrorReportUrlForTesting(QStringLiteral("http://127.0.0.1:%1/r").arg(deadPort));
  // The awaited send must finish normally: a connection error turns into one log line, not an
  // exception for the caller.
  test::await(sendErrorReport(QStringLiteral("x"), QString()));
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("오류 보고를 보내지 못했습니다: ")));
}

TEST_F(ErrorReportTest, PlainHttpToAnotherHostIsRefused) {
  allowReports();
  // Plain http is accepted for the loopback address, as the fixture relies on, but not for another
  // host. The refusal is logged with the same prefix as a failed connection.
  setErrorReportUrlForTesting(QStringLiteral("http://reports.example.com/r"));
  test::await(sendErrorReport(QStringLiteral("x"), QString()));
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("오류 보고를 보내지 못했습니다: ")));
}

TEST_F(ErrorReportTest, GuardsCatchTimersSlotsCoroutinesAndBuilds) {
  FakeClock clock;
  int after = 0;
  auto t1 = clock.singleShot(std::chrono::seconds(1), [] { throw std::runtime_error("timer"); });
  auto t2 = clock.singleShot(std::chrono::seconds(2), [&] { ++after; });
  // Moves past both timers in one step, so the second must still fire after the first has thrown.
  clock.advance(std::chrono::seconds(3));
  EXPECT_EQ(after, 1);  // a throwing timer does not stop the next one

  QObject sender;
  // Qt does not support exceptions leaving a slot, so the wrapper has to catch it before it gets
  // back to the signal's emitter.
  QObject::connect(&sender, &QObject::objectNameChanged, guarded([] { throw std::runtime_error("slot"); }));
  sender.setObjectName(QStringLiteral("x"));

  // The lambda is a temporary, gone once this statement ends, while its coroutine lives on. That
  // works because it captures nothing; a capture would dangle after the co_await.
  spawn([]() -> QCoro::Task<> {
    co_await Clock::instance().sleep(std::chrono::milliseconds(1));
    throw std::runtime_error("coroutine");
  }());
  // The timer and slot lines are there already; the third comes only when the event loop resumes
  // the coroutine.
  ASSERT_TRUE(test::waitUntil([&] { return log.size() == 3; }));

  QWidget parent;
  // A failed build still returns a widget, never null, so layouts can use the result directly. It
  // belongs to the given parent, which deletes it.
  QWidget* w = buildGuarded([]() -> QWidget* { throw std::runtime_error("build"); }, &parent);
  EXPECT_EQ(w->objectName(), QStringLiteral("error-placeholder"));
  EXPECT_EQ(w->findChild<QLabel*>()->text(), localize("이 부분을 보여 주지 못했습니다"));
  EXPECT_EQ(w->parent(), &parent);

  ASSERT_EQ(log.size(), 4);
  // The line break closes the search text, so the whole message must match, and exactly once: no
  // guard may log an error twice.
  for (const char* what : {"timer", "slot", "coroutine", "build"})
    EXPECT_EQ(log.filter(QStringLiteral("잡지 못한 오류: ") + QString::fromUtf8(what) + QLatin1Char('\n')).size(), 1)
        << what;
}

}  // namespace
}  // namespace tarvene
