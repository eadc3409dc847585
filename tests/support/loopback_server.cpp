#include "support/loopback_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <zlib.h>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpSocket>
#include <memory>
#include <stdexcept>

namespace tarvene::test {

namespace {
// The bytes belong to the BIO, so they are copied out before the caller frees it.
QByteArray pem(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return QByteArray(data, static_cast<qsizetype>(size));
}

LoopbackIdentity makeIdentity() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) throw std::runtime_error("no test certificate");
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (const char* ext : {"subjectAltName=IP:127.0.0.1", "basicConstraints=critical,CA:TRUE"}) {
    const QByteArray text(ext);
    // Splits at the first equals sign, for example into the name basicConstraints and the value
    // critical,CA:TRUE.
    const int eq = text.indexOf('=');
    X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, text.left(eq).constData(), text.mid(eq + 1).constData());
    X509_add_ext(cert, e, -1);
    X509_EXTENSION_free(e);
  }
  X509_sign(cert, key, EVP_sha256());
  BIO* certBio = BIO_new(BIO_s_mem());
  BIO* keyBio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(certBio, cert);
  PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
  LoopbackIdentity identity{QSslCertificate(pem(certBio)), QSslKey(pem(keyBio), QSsl::Ec)};
  BIO_free(certBio);
  BIO_free(keyBio);
  X509_free(cert);
  EVP_PKEY_free(key);
  return identity;
}
}  // namespace

const LoopbackIdentity& loopbackIdentity() {
  // The static's initialiser runs once, so the certificate joins the default configuration a
  // single time. A configuration copied from the default before this call does not contain it.
  static const LoopbackIdentity identity = [] {
    LoopbackIdentity made = makeIdentity();
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificate(made.certificate);
    QSslConfiguration::setDefaultConfiguration(trusted);
    return made;
  }();
  return identity;
}

LoopbackServer::LoopbackServer(Transport transport) : transport_(transport) {
  if (transport == Transport::https) {
    const LoopbackIdentity& identity = loopbackIdentity();
    auto tls = std::make_unique<QSslServer>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(identity.certificate);
    config.setPrivateKey(identity.key);
    tls->setSslConfiguration(config);
    server_ = std::move(tls);
  } else {
    server_ = std::make_unique<QTcpServer>();
  }
  // Port 0 lets the system choose a free port, so test programs running side by side do not
  // collide; base() reports the one chosen.
  server_->listen(QHostAddress::LocalHost, 0);
  connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      socket->setParent(this);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
    }
  });
}

LoopbackServer::~LoopbackServer() = default;

QUrl LoopbackServer::base() const {
  return QUrl(QStringLiteral("%1://127.0.0.1:%2/")
                  .arg(transport_ == Transport::https ? QStringLiteral("https") : QStringLiteral("http"))
                  .arg(server_->serverPort()));
}

void LoopbackServer::serve(const QString& path, Answer answer) { answers_[path] = std::move(answer); }
void LoopbackServer::remove(const QString& path) { answers_.remove(path); }

int LoopbackServer::count(const QString& path) const {
  int n = 0;
  for (const auto& r : requests_)
    if (r.section(QLatin1Char('?'), 0, 0) == path) ++n;
  return n;
}

void LoopbackServer::handle(QTcpSocket* socket) {
  // Peeks, because a head can arrive in several pieces: until the blank line is there, the bytes
  // stay in the socket for the next readyRead.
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

// The lambdas hold the answer by value and the socket by a QPointer, since a delay can outlast
// both the entry in answers_ and the socket.
void LoopbackServer::respond(QTcpSocket* socket, const Answer& answer) {
  QPointer<QTcpSocket> s = socket;
  auto write = [this, s](const QByteArray& bytes) {
    s->write(bytes);
    bytesSent_ += bytes.size();
  };
  auto sendBody = [this, s, answer, write] {
    if (!s) return;
    QByteArray body = answer.body;
    // A Content-Length, when sent, still gives the whole body: with 100 bytes and stallAfter 30
    // the client is promised 100, gets 30 and waits.
    if (answer.stallAfter >= 0) body = body.left(answer.stallAfter);
    if (answer.chunkSize <= 0 || answer.chunkDelay.count() == 0) {
      write(body);
      if (answer.stallAfter < 0) s->disconnectFromHost();
      return;
    }
    auto offset = std::make_shared<qsizetype>(0);
    // With 10 bytes and chunkSize 4 the calls write 4, 4 and 2; the last one returns false and
    // closes the connection unless the answer stalls.
    auto next = [s, offset, body, answer, write]() -> bool {  // false once the body is out
      if (!s || *offset >= body.size()) return false;
      write(body.mid(*offset, answer.chunkSize));
      *offset += answer.chunkSize;
      if (*offset < body.size()) return true;
      if (answer.stallAfter < 0) s->disconnectFromHost();
      return false;
    };
    if (!next()) return;
    // The callback must cancel a timer that does not exist until periodic() returns, so it gets a
    // shared slot that is filled in afterwards.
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
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own format.
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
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
