#include "core/ui/print_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "core/clock.h"
#include "core/crypto/crypto.h"
#include "core/error_hooks.h"
#include "core/file_write.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/ui/snackbar.h"

namespace tarvene {

namespace {

using namespace std::chrono_literals;

constexpr auto kServerLifetime = 600s;
// A browser asks for the page and reads it within moments over loopback; a
// connection still open after this, idle or not, is not a browser and is
// dropped with whatever it still holds.
constexpr auto kConnectionDeadline = 5s;
constexpr qsizetype kMaxRequestBytes = 16 * 1024;
// A browser opens one or two connections; more at once is a flood, and each
// one costs a descriptor of the program.
constexpr int kMaxConnections = 8;

QString randomToken() { return QString::fromLatin1(crypto::base64UrlEncode(crypto::randomBytes(24))); }

QByteArray response(const QByteArray& status, const QList<std::pair<QByteArray, QByteArray>>& headers,
                    const QByteArray& body) {
  QByteArray out = "HTTP/1.1 " + status + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  return out + body;
}

// The one value of the Host header, or a null array when it is missing or
// given twice.
QByteArray hostHeader(const QByteArray& head) {
  QByteArray host;
  int seen = 0;
  const QList<QByteArray> lines = head.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || line.left(colon).trimmed().toLower() != "host") continue;
    ++seen;
    host = line.mid(colon + 1).trimmed();
  }
  return seen == 1 ? host : QByteArray();
}

class PrintServer;

// One connection: reads the request head (bounded in size), answers once and
// closes, all before its deadline.
class PrintConnection : public QObject {
 public:
  PrintConnection(QTcpSocket* socket, PrintServer& server);
  // No complete request yet.
  bool idle() const { return !answered_; }
  void drop() {
    answered_ = true;
    socket_->abort();
    socket_->deleteLater();
  }

 private:
  void read();

  QTcpSocket* socket_;
  PrintServer& server_;
  QByteArray head_;
  bool answered_ = false;
  std::unique_ptr<Timer> deadline_;
};

class PrintServer {
 public:
  explicit PrintServer(const PrintPageBuilder& pageBuilder)
      : token_(QLatin1Char('/') + randomToken()), nonce_(randomToken()), page_(pageBuilder(nonce_).toUtf8()) {
    if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error(server_.errorString().toStdString());
    host_ = "127.0.0.1:" + QByteArray::number(server_.serverPort());
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
  }
  // Closing drops every open connection with the server's children.
  ~PrintServer() {
    server_.close();
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) socket->abort();
    removeForward();
  }

  // The page the browser is handed instead of the address: a private file that
  // forwards to it, so the token never shows on a command line. It goes once
  // the page is served, or with the server.
  QUrl writeForward() {
    const QString folder = privateRuntimeFolder(QStringLiteral("print"));
    const QString path = QDir(folder).filePath(QStringLiteral("print-") + randomToken() + QStringLiteral(".html"));
    const QByteArray target = escapeHtmlText(address().toString()).toUtf8().replace('"', "&quot;");
    const QByteArray html = "<!doctype html><html><head><meta charset=\"utf-8\">"
                            "<meta name=\"referrer\" content=\"no-referrer\">"
                            "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\"></head>"
                            "<body><a href=\"" + target + "\">Tarvene</a></body></html>";
    if (const QString error = saveWholeFile(path, html, kPrivateFile); !error.isEmpty())
      throw std::runtime_error(error.toStdString());
    removeForward();
    forward_ = path;
    return QUrl::fromLocalFile(path);
  }

  QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(token_)); }

  // The answer to one request head. The page goes out once: the browser's
  // first GET takes it, and whoever finds the address afterwards finds nothing.
  QByteArray answer(const QByteArray& head) {
    const QList<QByteArray> parts = head.left(head.indexOf('\n')).trimmed().split(' ');
    // Only a request naming this server itself: a page of another site that
    // resolves its own name to the loopback address sends its own name here.
    if (parts.size() != 3 || hostHeader(head) != host_) return response("400 Bad Request", {}, {});
    QByteArray path = parts[1];
    if (const qsizetype query = path.indexOf('?'); query >= 0) path.truncate(query);
    if (parts[0] != "GET" || path != token_.toLatin1() || served_) return response("404 Not Found", {}, {});
    served_ = true;
    const QByteArray csp = "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'nonce-" +
                           nonce_.toLatin1() + "'; frame-ancestors 'none'; base-uri 'none'";
    QByteArray out = response("200 OK",
                              {{"Content-Type", "text/html; charset=utf-8"},
                               {"Cache-Control", "no-store"},
                               {"X-Content-Type-Options", "nosniff"},
                               {"Content-Security-Policy", csp}},
                              page_);
    page_ = QByteArray();
    removeForward();
    return out;
  }

 private:
  void removeForward() {
    if (!forward_.isEmpty()) QFile::remove(forward_);
    forward_.clear();
  }

  void accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      // At the limit the oldest connection that has asked nothing yet makes
      // room: idle connections of another program never keep the browser out.
      if (open_.size() >= kMaxConnections) {
        const auto idle = std::find_if(open_.begin(), open_.end(), [](const PrintConnection* c) { return c->idle(); });
        if (idle == open_.end()) {
          socket->abort();
          socket->deleteLater();
          continue;
        }
        (*idle)->drop();
        open_.erase(idle);
      }
      auto* connection = new PrintConnection(socket, *this);
      open_.push_back(connection);
      QObject::connect(connection, &QObject::destroyed, &server_, [this, connection] { std::erase(open_, connection); });
    }
  }

  // Oldest first; before the server: its children leave the list while it goes.
  std::vector<PrintConnection*> open_;
  QTcpServer server_;
  QString token_;
  QString nonce_;
  QByteArray page_;
  QByteArray host_;
  QString forward_;
  bool served_ = false;
};

PrintConnection::PrintConnection(QTcpSocket* socket, PrintServer& server)
    : QObject(socket), socket_(socket), server_(server) {
  // Kept until the answer is written and the socket closed: a client that
  // never reads would otherwise hold the answer's buffer for good.
  deadline_ = Clock::instance().singleShot(kConnectionDeadline, [this] {
    socket_->abort();
    socket_->deleteLater();
  });
  connect(socket_, &QTcpSocket::readyRead, this, [this] { read(); });
  connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
  connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
    if (answered_ && socket_->bytesToWrite() == 0) socket_->disconnectFromHost();
  });
}

void PrintConnection::read() {
  if (answered_) {
    socket_->readAll();
    return;
  }
  head_ += socket_->read(kMaxRequestBytes + 1 - head_.size());
  qsizetype end = head_.indexOf("\r\n\r\n");
  if (end < 0) end = head_.indexOf("\n\n");
  if (end < 0) {
    if (head_.size() > kMaxRequestBytes) socket_->abort();
    return;
  }
  answered_ = true;
  socket_->write(server_.answer(head_.left(end)));
  head_.clear();
}

struct PrintServerState {
  std::unique_ptr<PrintServer> current;
  std::unique_ptr<Timer> idle;
};

PrintServerState& printServerState() {
  static PrintServerState state;
  return state;
}

void showWhileShown(const QPointer<QWidget>& context, const QString& text) {
  if (context && context->isVisible()) appMessenger().show(text);
}

}  // namespace

QString escapeHtmlText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('&'))
      out += QLatin1String("&amp;");
    else if (c == QLatin1Char('<'))
      out += QLatin1String("&lt;");
    else if (c == QLatin1Char('>'))
      out += QLatin1String("&gt;");
    else
      out += c;
  }
  return out;
}

QString printTablePage(const PrintTable& table, const QString& nonce) {
  const QString title = escapeHtmlText(table.title);
  QString html;
  html += QStringLiteral("<!doctype html><html lang=\"") + uiLangCode(uiLang()) +
          QStringLiteral(
              "\"><head><meta charset=\"utf-8\">\n"
              "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>") +
          title + QStringLiteral("</title>");
  html += QStringLiteral(
      "<style>"
      "body{font:14px/1.65 \"Segoe UI\",\"Malgun Gothic\",\"Microsoft YaHei\",sans-serif;color:#111;"
      "max-width:1100px;margin:32px auto;padding:0 20px}"
      "h1{font-size:24px;margin-bottom:8px}"
      "p{white-space:pre-wrap}"
      "table{border-collapse:collapse;width:100%;table-layout:fixed}"
      "th,td{text-align:left;vertical-align:top;border-bottom:1px solid #ddd;padding:9px 7px;"
      "overflow-wrap:anywhere;white-space:pre-wrap}"
      "th{background:#f3f3f3}"
      "thead{display:table-header-group}"
      "tr{break-inside:avoid}"
      "footer{font-size:11px;margin-top:24px;white-space:pre-wrap}"
      "button{padding:10px 16px;background:#b80f2b;color:white;border:0;border-radius:8px;cursor:pointer}"
      "@page{size:A4;margin:14mm}"
      "@media print{.controls{display:none}body{margin:0;padding:0;font-size:11pt;max-width:none}}"
      "</style></head>");
  html += QStringLiteral("<body><div class=\"controls\"><button id=\"print\">") +
          escapeHtmlText(localize("인쇄 / PDF 저장")) + QStringLiteral("</button></div>\n");
  html += QStringLiteral("<h1>") + title + QStringLiteral("</h1><p>") + escapeHtmlText(table.description) +
          QStringLiteral("</p><table>");
  if (table.headers.size() == 2) html += QStringLiteral("<colgroup><col style=\"width:22%\"><col></colgroup>");
  html += QStringLiteral("<thead><tr>");
  for (const QString& header : table.headers)
    html += QStringLiteral("<th>") + escapeHtmlText(header) + QStringLiteral("</th>");
  html += QStringLiteral("</tr></thead>\n<tbody>");
  for (const QStringList& row : table.rows) {
    html += QStringLiteral("<tr>");
    for (const QString& cell : row) html += QStringLiteral("<td>") + escapeHtmlText(cell) + QStringLiteral("</td>");
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</tbody></table>\n<footer>") + escapeHtmlText(table.footer) + QStringLiteral("\nTarvene · ") +
          escapeHtmlText(localize("출력 {0}개", {QString::number(table.rows.size())})) + QStringLiteral("</footer>\n");
  html += QStringLiteral("<script nonce=\"") + nonce +
          QStringLiteral("\">document.getElementById('print').onclick=()=>window.print();</script></body></html>");
  return html;
}

QUrl startPrintServer(const PrintPageBuilder& pageBuilder) {
  PrintServerState& state = printServerState();
  // Sockets must go while the application still runs, not with the statics.
  static const bool stopsAtQuit = [] {
    if (QCoreApplication* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, [] { stopPrintServer(); });
    return true;
  }();
  (void)stopsAtQuit;
  state.idle.reset();
  state.current.reset();
  state.current = std::make_unique<PrintServer>(pageBuilder);
  PrintServer* started = state.current.get();
  state.idle = Clock::instance().singleShot(kServerLifetime, [started] {
    PrintServerState& s = printServerState();
    if (s.current.get() == started) s.current.reset();
  });
  return started->address();
}

void stopPrintServer() {
  PrintServerState& state = printServerState();
  state.idle.reset();
  state.current.reset();
}

QCoro::Task<> openPrintPage(QWidget* context, PrintPageBuilder pageBuilder) {
  const QPointer<QWidget> shown(context);
  try {
    startPrintServer(pageBuilder);
    const QUrl forward = printServerState().current->writeForward();
    const auto& urls = platform::plugins().urls;
    if (!urls || !urls->openUrl(forward)) throw LocalizedError("브라우저를 열지 못했습니다.");
  } catch (const LocalizedError& error) {
    showWhileShown(shown, localize("인쇄 화면을 열지 못했습니다: {0}", {error.text()}));
  } catch (const std::exception& error) {
    showWhileShown(shown, localize("인쇄 화면을 열지 못했습니다: {0}", {QString::fromStdString(error.what())}));
  }
  co_return;
}

QCoro::Task<> printTable(QWidget* context, PrintTable table) {
  auto opening = openPrintPage(context, [table](const QString& nonce) { return printTablePage(table, nonce); });
  co_await std::move(opening);
}

bool openSiteInBrowser(QWidget* context, const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
  const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
  bool opened = false;
  if (url.isValid() && (web || mail)) {
    try {
      const auto& urls = platform::plugins().urls;
      opened = urls && urls->openUrl(url);
    } catch (const std::exception&) {
      opened = false;
    }
  }
  if (!opened)
    showWhileShown(QPointer<QWidget>(context), localize("사이트를 열 수 없습니다. 인터넷 연결을 확인하세요."));
  return opened;
}

}  // namespace tarvene
