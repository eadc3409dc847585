// The print service: the page served once over loopback with its headers,
// refusals, bounded connections that idle ones cannot fill, one server at a
// time, the 600-second lifetime, the private forward the browser is handed,
// and safe browser addresses.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/l10n/localize.h"
#include "core/ui/print_service.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using namespace std::chrono_literals;

struct RawAnswer {
  bool connected = false;
  QByteArray bytes;
  QByteArray statusLine() const { return bytes.left(bytes.indexOf("\r\n")); }
  QByteArray body() const { return bytes.mid(bytes.indexOf("\r\n\r\n") + 4); }
};

// Sends one raw request to the server of `url` and reads until it closes.
RawAnswer rawRequest(const QUrl& url, const QByteArray& request) {
  RawAnswer answer;
  QTcpSocket socket;
  QEventLoop loop;
  QObject::connect(&socket, &QTcpSocket::connected, [&] {
    answer.connected = true;
    socket.write(request);
  });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer.bytes += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
  QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  socket.connectToHost(url.host(), quint16(url.port()));
  loop.exec();
  answer.bytes += socket.readAll();
  return answer;
}

// A request as the browser sends it for `url`: the Host names the server itself.
QByteArray requestFor(const char* method, const QString& target, const QUrl& url) {
  return QByteArray(method) + ' ' + target.toLatin1() +
         " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(url.port()) + "\r\n\r\n";
}

class PrintServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUiLang(UiLang::ko);
    test::installFakePlugins();
  }
  void TearDown() override {
    stopPrintServer();
    Clock::setInstance(nullptr);
  }
};

TEST_F(PrintServiceTest, ABrowserFetchesThePageWithItsHeaders) {
  QString usedNonce;
  const QUrl address = startPrintServer([&](const QString& nonce) {
    usedNonce = nonce;
    return QStringLiteral("<p>말씀</p>");
  });
  EXPECT_EQ(address.host(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(address.path().size(), 33);  // "/" and 32 base64url characters
  EXPECT_EQ(usedNonce.size(), 32);

  QNetworkAccessManager network;
  QNetworkReply* reply = network.get(QNetworkRequest(address));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(reply->isFinished());
  EXPECT_EQ(reply->error(), QNetworkReply::NoError);
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  EXPECT_EQ(reply->rawHeader("Content-Type"), QByteArray("text/html; charset=utf-8"));
  EXPECT_EQ(reply->rawHeader("Cache-Control"), QByteArray("no-store"));
  EXPECT_EQ(reply->rawHeader("X-Content-Type-Options"), QByteArray("nosniff"));
  EXPECT_EQ(reply->rawHeader("Content-Security-Policy"),
            "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'nonce-" + usedNonce.toLatin1() +
                "'; frame-ancestors 'none'; base-uri 'none'");
  EXPECT_EQ(QString::fromUtf8(reply->readAll()), QStringLiteral("<p>말씀</p>"));
  delete reply;

  // The page went to its browser: a second GET, by whoever read the address
  // off the browser's command line, finds nothing.
  const RawAnswer again = rawRequest(address, requestFor("GET", address.path(), address));
  EXPECT_EQ(again.statusLine(), QByteArray("HTTP/1.1 404 Not Found"));
  EXPECT_TRUE(again.body().isEmpty());
}

TEST_F(PrintServiceTest, AQueryAfterThePathIsAllowed) {
  const QUrl address = startPrintServer([](const QString&) { return QStringLiteral("page"); });
  const RawAnswer answer = rawRequest(address, requestFor("GET", address.path() + QStringLiteral("?x=1"), address));
  EXPECT_EQ(answer.statusLine(), QByteArray("HTTP/1.1 200 OK"));
  EXPECT_EQ(answer.body(), QByteArray("page"));
}

TEST_F(PrintServiceTest, OnlyARequestNamingTheServerItselfIsServed) {
  const QUrl address = startPrintServer([](const QString&) { return QStringLiteral("secret page"); });
  const QByteArray line = "GET " + address.path().toLatin1() + " HTTP/1.1\r\n";
  const QByteArray port = QByteArray::number(address.port());
  // A page of another site whose name resolves to the loopback address sends
  // its own name; none of these may see the page, nor use it up.
  const QByteArray heads[] = {
      "",
      "Host: localhost:" + port + "\r\n",
      "Host: evil.example:" + port + "\r\n",
      "Host: 127.0.0.1\r\n",
      "Host: 127.0.0.1:" + port + "0\r\n",
      "Host: 127.0.0.1:" + port + ".evil.example\r\n",
      "Host: 127.0.0.1:" + port + "\r\nHost: evil.example\r\n",
      "X-Host: 127.0.0.1:" + port + "\r\n",
  };
  for (const QByteArray& head : heads) {
    const RawAnswer answer = rawRequest(address, line + head + "\r\n");
    EXPECT_EQ(answer.statusLine(), QByteArray("HTTP/1.1 400 Bad Request")) << head.toStdString();
    EXPECT_FALSE(answer.bytes.contains("secret page")) << head.toStdString();
  }
  // The header's name in any case, as HTTP allows; the browser still gets it.
  const RawAnswer browser = rawRequest(address, line + "hOsT:  127.0.0.1:" + port + "\r\n\r\n");
  EXPECT_EQ(browser.statusLine(), QByteArray("HTTP/1.1 200 OK"));
  EXPECT_EQ(browser.body(), QByteArray("secret page"));
}

TEST_F(PrintServiceTest, IdleConnectionsNeverKeepTheBrowserOut) {
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  const QUrl address = startPrintServer([](const QString&) { return QStringLiteral("page"); });
  // Idle connections that never send a byte, as many as the server keeps.
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  for (int i = 0; i < 8; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(address.host(), quint16(address.port()));
    ASSERT_TRUE(idle.back()->waitForConnected(5000));
  }
  QTRY_COMPARE_WITH_TIMEOUT(clock->pendingTimers(), 1 + 8, 5000);  // the lifetime and each connection's deadline

  // The browser still gets its page at once: the oldest idle one made room.
  EXPECT_EQ(rawRequest(address, requestFor("GET", address.path(), address)).body(), QByteArray("page"));
  QTRY_COMPARE_WITH_TIMEOUT(idle.front()->state(), QAbstractSocket::UnconnectedState, 5000);
  for (std::size_t i = 1; i < idle.size(); ++i) EXPECT_EQ(idle[i]->state(), QAbstractSocket::ConnectedState) << i;

  // At their deadline the idle ones go.
  clock->advance(5s);
  for (const auto& socket : idle) QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 5000);
  QTRY_COMPARE_WITH_TIMEOUT(clock->pendingTimers(), 1, 5000);
}

TEST_F(PrintServiceTest, AClientThatNeverReadsIsDroppedAtItsDeadline) {
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  const QByteArray page(32 * 1024 * 1024, 'x');  // far more than the loopback's socket buffers hold
  const QUrl address = startPrintServer([&](const QString&) { return QString::fromLatin1(page); });
  QTcpSocket reader;
  reader.setReadBufferSize(4096);  // takes what the buffer holds and then reads no more
  reader.connectToHost(address.host(), quint16(address.port()));
  ASSERT_TRUE(reader.waitForConnected(5000));
  reader.write(requestFor("GET", address.path(), address));
  ASSERT_TRUE(reader.waitForBytesWritten(5000));
  QTRY_VERIFY_WITH_TIMEOUT(reader.bytesAvailable() > 0, 5000);  // the answer has begun
  QTest::qWait(200);
  ASSERT_EQ(reader.state(), QAbstractSocket::ConnectedState);

  // The answer is still being written; the deadline does not wait for it.
  clock->advance(5s);
  QTest::qWait(200);
  reader.setReadBufferSize(0);
  QByteArray got;
  QElapsedTimer waited;
  waited.start();
  while (reader.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 10000) {
    reader.waitForReadyRead(200);
    got += reader.readAll();
  }
  got += reader.readAll();
  EXPECT_EQ(reader.state(), QAbstractSocket::UnconnectedState);
  EXPECT_LT(got.size(), page.size()) << got.size();
}

TEST_F(PrintServiceTest, OtherPathsAndMethodsGetAnEmpty404) {
  const QUrl address = startPrintServer([](const QString&) { return QStringLiteral("page"); });
  const struct {
    const char* method;
    QString target;
  } cases[] = {{"GET", QStringLiteral("/")},
               {"GET", address.path() + QStringLiteral("x")},
               {"GET", address.path().chopped(1)},
               {"HEAD", address.path()},
               {"POST", address.path()}};
  for (const auto& c : cases) {
    const RawAnswer answer = rawRequest(address, requestFor(c.method, c.target, address));
    EXPECT_EQ(answer.statusLine(), QByteArray("HTTP/1.1 404 Not Found")) << c.method << ' ' << c.target.toStdString();
    EXPECT_TRUE(answer.body().isEmpty());
  }
}

TEST_F(PrintServiceTest, AHugeRequestIsDroppedWithoutAnAnswer) {
  const QUrl address = startPrintServer([](const QString&) { return QStringLiteral("page"); });
  const QByteArray huge = "GET " + address.path().toLatin1() + " HTTP/1.1\r\nX: " + QByteArray(64 * 1024, 'a');
  const RawAnswer answer = rawRequest(address, huge);
  EXPECT_TRUE(answer.connected);
  EXPECT_TRUE(answer.bytes.isEmpty());
  // The server still answers the next browser.
  EXPECT_EQ(rawRequest(address, requestFor("GET", address.path(), address)).statusLine(),
            QByteArray("HTTP/1.1 200 OK"));
}

TEST_F(PrintServiceTest, ASlowRequestIsDroppedAtItsDeadline) {
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  const QUrl address = startPrintServer([](const QString&) { return QStringLiteral("page"); });
  QTcpSocket socket;
  socket.connectToHost(address.host(), quint16(address.port()));
  ASSERT_TRUE(socket.waitForConnected(5000));
  socket.write("GET " + address.path().toLatin1());  // and never the rest
  ASSERT_TRUE(socket.waitForBytesWritten(5000));
  QTRY_COMPARE_WITH_TIMEOUT(clock->pendingTimers(), 2, 5000);  // the server's lifetime and this request
  clock->advance(10s);
  QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
  EXPECT_TRUE(socket.readAll().isEmpty());
}

TEST_F(PrintServiceTest, TheSecondPrintStopsTheFirstAndTheLastEndsAfterTenMinutes) {
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  const QUrl first = startPrintServer([](const QString&) { return QStringLiteral("one"); });
  const QUrl second = startPrintServer([](const QString&) { return QStringLiteral("two"); });
  EXPECT_NE(first.path(), second.path());
  EXPECT_TRUE(rawRequest(first, requestFor("GET", first.path(), first)).bytes.isEmpty());
  EXPECT_EQ(rawRequest(second, requestFor("GET", second.path(), second)).body(), QByteArray("two"));

  clock->advance(599s);
  EXPECT_EQ(rawRequest(second, requestFor("GET", second.path(), second)).statusLine(),
            QByteArray("HTTP/1.1 404 Not Found"));  // still answering, the page already served
  clock->advance(1s);
  const RawAnswer late = rawRequest(second, requestFor("GET", second.path(), second));
  EXPECT_TRUE(late.bytes.isEmpty());
}

TEST_F(PrintServiceTest, TheTablePageEscapesTextAndShapesItsColumns) {
  PrintTable table;
  table.title = QStringLiteral("<b>Grace & truth</b>");
  table.headers = {QStringLiteral("절"), QStringLiteral("본문")};
  table.rows = {{QStringLiteral("요 1:14"), QStringLiteral("a < b > c & d \"q\"")}};
  table.description = QStringLiteral("설명");
  table.footer = QStringLiteral("첫 줄\n둘째 줄");
  const QString page = printTablePage(table, QStringLiteral("NONCE"));
  EXPECT_TRUE(page.startsWith(QStringLiteral("<!doctype html><html lang=\"ko\"><head><meta charset=\"utf-8\">\n")));
  EXPECT_TRUE(page.contains(QStringLiteral("<title>&lt;b&gt;Grace &amp; truth&lt;/b&gt;</title>")));
  EXPECT_TRUE(page.contains(QStringLiteral("<h1>&lt;b&gt;Grace &amp; truth&lt;/b&gt;</h1>")));
  EXPECT_TRUE(page.contains(QStringLiteral("<td>a &lt; b &gt; c &amp; d \"q\"</td>")));
  EXPECT_TRUE(page.contains(QStringLiteral("<colgroup><col style=\"width:22%\"><col></colgroup>")));
  EXPECT_TRUE(page.contains(QStringLiteral("<footer>첫 줄\n둘째 줄\nTarvene · 출력 1개</footer>")));
  EXPECT_TRUE(page.contains(
      QStringLiteral("<script nonce=\"NONCE\">document.getElementById('print').onclick=()=>window.print();</script>")));
  EXPECT_TRUE(page.contains(QStringLiteral("<button id=\"print\">인쇄 / PDF 저장</button>")));

  table.headers << QStringLiteral("역본");
  EXPECT_FALSE(printTablePage(table, QStringLiteral("N")).contains(QStringLiteral("colgroup")));
}

// Whatever the browser is started with can be read by every local user (a
// process list): it gets a private file that forwards to the page, never the
// page's address.
TEST_F(PrintServiceTest, PrintTableOpensAPrivateForwardAndTheTokenIsOnNoCommandLine) {
  PrintTable table;
  table.title = QStringLiteral("검색");
  test::await(printTable(nullptr, table));
  ASSERT_EQ(test::fakes().urls->opened.size(), 1);
  const QUrl opened = test::fakes().urls->opened.first();
  ASSERT_TRUE(opened.isLocalFile()) << opened.toString().toStdString();
  const QString forward = opened.toLocalFile();
  const QFileInfo info(forward);
  EXPECT_EQ(info.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
            QFile::Permissions{});
  EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
            QFile::Permissions{});
  const QUrl address = test::printPageAddress(opened);
  ASSERT_EQ(address.scheme(), QStringLiteral("http")) << test::readFile(forward).toStdString();
  const QByteArray token = address.path().mid(1).toLatin1();
  ASSERT_GE(token.size(), 24);
  EXPECT_FALSE(opened.toString().toLatin1().contains(token));
  // No process of this machine carries it in its arguments.
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
      EXPECT_FALSE(cmdline.readAll().contains(token)) << pid.toStdString();
    }
  }
  const QByteArray body = rawRequest(address, requestFor("GET", address.path(), address)).body();
  EXPECT_TRUE(body.contains("<h1>검색</h1>"));
  // Served once, the forward has done its work and goes.
  EXPECT_FALSE(QFile::exists(forward));
}

TEST_F(PrintServiceTest, OnlyWebAndMailAddressesReachTheBrowser) {
  const struct {
    const char* address;
    bool opens;
  } cases[] = {{"https://example.org/lexicon?q=logos", true},
               {"http://example.org", true},
               {"mailto:someone@example.org", true},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"tarvene-custom://run", false},
               {"smb://host/share", false},
               {"https://", false},
               {"not an address", false},
               {"", false}};
  for (const auto& c : cases) {
    test::fakes().urls->opened.clear();
    EXPECT_EQ(openSiteInBrowser(nullptr, QString::fromUtf8(c.address)), c.opens) << c.address;
    EXPECT_EQ(test::fakes().urls->opened.size(), c.opens ? 1 : 0) << c.address;
  }
  test::fakes().urls->succeed = false;
  EXPECT_FALSE(openSiteInBrowser(nullptr, QStringLiteral("https://example.org")));
}

}  // namespace
}  // namespace tarvene
