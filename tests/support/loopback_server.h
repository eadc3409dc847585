#pragma once
// A small static file server on 127.0.0.1 for tests: fixed answers per path,
// with slow heads, slow bodies and missing lengths on request. Its delays run on
// the injected clock, so a test with a FakeClock moves them by hand. With TLS it
// answers https under a certificate made for the run, which the process trusts.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <vector>

#include "core/clock.h"

namespace tarvene::test {

struct Answer {
  int status = 200;
  QByteArray body;
  bool sendLength = true;
  std::chrono::milliseconds headDelay{0};
  // The body in pieces of chunkSize: the first with the head, then one every
  // chunkDelay (0: all at once).
  int chunkSize = 0;
  std::chrono::milliseconds chunkDelay{0};
  // Stop sending after this many body bytes and keep the connection open.
  qint64 stallAfter = -1;
};

enum class Transport { http, https };

class LoopbackServer : public QObject {
 public:
  explicit LoopbackServer(Transport transport = Transport::http);
  ~LoopbackServer() override;
  QUrl base() const;  // "http(s)://127.0.0.1:<port>/"
  void serve(const QString& path, Answer answer);
  void remove(const QString& path);
  // Paths (with their query) asked for, in order.
  const QStringList& requests() const { return requests_; }
  int count(const QString& path) const;
  // Body bytes written so far, over every answer.
  qint64 bytesSent() const { return bytesSent_; }

 private:
  void handle(QTcpSocket* socket);
  void respond(QTcpSocket* socket, const Answer& answer);
  std::unique_ptr<QTcpServer> server_;
  Transport transport_;
  QHash<QString, Answer> answers_;
  QStringList requests_;
  qint64 bytesSent_ = 0;
  std::vector<std::unique_ptr<Timer>> timers_;
};

QByteArray gzip(const QByteArray& data);

// A self-signed certificate for 127.0.0.1 made once per process, and added to
// the certificates the process's TLS connections trust.
struct LoopbackIdentity {
  QSslCertificate certificate;
  QSslKey key;
};
const LoopbackIdentity& loopbackIdentity();

}  // namespace tarvene::test
