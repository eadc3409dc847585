/*
 * Answers HTTP requests on the local machine from a table of paths, with late heads, missing
 * lengths, slow bodies and bodies that stop halfway. Each connection is tied to handle(), which
 * waits for a whole request head, records the target and hands the matching answer, or a 404, to
 * respond(). That sends head and body at once or through timers of the shared Clock, which timers_
 * keeps alive. gzip() packs data for tests that need compressed bodies.
 */
#include "loopback_server.h"

#include <zlib.h>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

namespace tarvene::test {

LoopbackServer::LoopbackServer() {
  // Port 0 lets the system pick a free port, which base() then reads back.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
    }
  });
}

QUrl LoopbackServer::base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

void LoopbackServer::serve(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
void LoopbackServer::remove(const QString& path) { answers_.remove(path); }

// Requests are stored with their query, which is cut off here: "/a?x=1" counts for "/a". Requests
// answered with 404 count too.
int LoopbackServer::count(const QString& path) const {
  int n = 0;
  for (const auto& r : requests_)
    if (r.section(QLatin1Char('?'), 0, 0) == path) ++n;
  return n;
}

void LoopbackServer::handle(QTcpSocket* socket) {
  // Peeking leaves the bytes in the socket, so a head that arrives in two parts is looked at again
  // as a whole on the next readyRead.
  const QByteArray head = socket->peek(socket->bytesAvailable());
  if (!head.contains("\r\n\r\n")) return;
  socket->readAll();
  const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
  const QString target = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
  requests_ << target;
  if (qEnvironmentVariableIsSet("LOOPBACK_DEBUG")) qInfo("loopback: %s", qPrintable(target));
  const QString path = QUrl(target).path();
  auto it = answers_.find(path);
  respond(socket, it == answers_.end() ? Answer{404, "missing", true, {}, 0, {}, -1} : *it);
}

void LoopbackServer::respond(QTcpSocket* socket, const Answer& answer) {
  // Delayed steps can run after the socket is deleted. The guarded pointer is null by then, and
  // they check it before they write.
  QPointer<QTcpSocket> s = socket;
  auto write = [this, s](const QByteArray& bytes) {
    s->write(bytes);
    bytesSent_ += bytes.size();
  };
  auto sendBody = [this, s, answer, write] {
    if (!s) return;
    QByteArray body = answer.body;
    // The head still announces the full length. With 100 bytes and stallAfter 40, the client gets
    // 40, and the connection stays open without the rest.
    if (answer.stallAfter >= 0) body = body.left(answer.stallAfter);
    if (answer.chunkSize <= 0 || answer.chunkDelay.count() == 0) {
      write(body);
      if (answer.stallAfter < 0) s->disconnectFromHost();
      return;
    }
    // The callback is copied into the timer, so the position is shared; ten bytes in chunks of
    // four go out as 4, 4 and 2.
    auto offset = std::make_shared<qsizetype>(0);
    auto next = [s, offset, body, answer, write]() -> bool {  // false once the body is out
      if (!s || *offset >= body.size()) return false;
      write(body.mid(*offset, answer.chunkSize));
      *offset += answer.chunkSize;
      if (*offset < body.size()) return true;
      if (answer.stallAfter < 0) s->disconnectFromHost();
      return false;
    };
    if (!next()) return;
    // The callback must cancel a timer that exists only once periodic() has returned, so it
    // reaches it through this holder, filled in afterwards.
    auto timer = std::make_shared<Timer*>(nullptr);
    timers_.push_back(Clock::instance().periodic(answer.chunkDelay, [next, timer] {
      if (!next() && *timer) (*timer)->cancel();
    }));
    *timer = timers_.back().get();
  };
  auto sendHead = [s, answer, sendBody] {
    if (!s) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
    if (answer.sendLength) head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    // Written directly, so bytesSent_ counts body bytes only.
    s->write(head);
    sendBody();
  };
  if (answer.headDelay.count() > 0)
    timers_.push_back(Clock::instance().singleShot(answer.headDelay, sendHead));
  else
    sendHead();
}

QByteArray gzip(const QByteArray& data) {
  z_stream z{};
  // Adding 16 to the window bits asks zlib for a gzip wrapper instead of its own.
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound covers the worst case, so a single deflate call with Z_FINISH can complete the
  // stream; total_out then gives the real length.
  QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size())) + 64), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(static_cast<qsizetype>(z.total_out));
  deflateEnd(&z);
  return out;
}

}  // namespace tarvene::test
