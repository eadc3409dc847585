/*
 * An in-process HTTP server on the loopback address that plays a Google token endpoint and a small
 * Drive, with the files held in memory. Bytes from each socket gather in its own buffer until a
 * whole request is there, then handle() logs it, picks a branch by method and path, and sends one
 * answer that ends the connection. Token requests add to the set of access tokens that the Drive
 * branches check, so a client must get a token first. Test-set fields such as stalled and
 * forcedStatuses bend the answers, and useForProgram() points the program here.
 */
#include "support/fake_google.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrlQuery>

namespace tarvene::test {

namespace {

QByteArray answer(int status, const QByteArray& body, const QByteArray& type = "application/json; charset=UTF-8") {
  return "HTTP/1.1 " + QByteArray::number(status) + " Fake\r\nContent-Type: " + type +
         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QByteArray driveError(int status, const QString& message) {
  return json({{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), status}, {QStringLiteral("message"), message}}}});
}

// Decodes a urlencoded form; a piece without '=' is skipped and a repeated key keeps its last
// value. In values '+' becomes a space before percent-decoding, so an encoded plus survives:
// "a+b%2Bc" gives "a b+c".
QHash<QString, QString> formOf(const QByteArray& body) {
  QHash<QString, QString> out;
  for (const QByteArray& pair : body.split('&')) {
    const qsizetype eq = pair.indexOf('=');
    if (eq < 0) continue;
    out.insert(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(QByteArray(pair.mid(eq + 1)).replace('+', ' ')));
  }
  return out;
}

}  // namespace

FakeGoogle::FakeGoogle() : server_(std::make_unique<QTcpServer>()) {
  // Port 0 lets the system pick a free port, which base() then reads back from the server.
  server_->listen(QHostAddress::LocalHost, 0);
  connect(server_.get(), &QTcpServer::newConnection, this, [this] { onConnection(); });
}

FakeGoogle::~FakeGoogle() {
  // The sockets go first, while the buffers their signals touch still exist.
  for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
    // Destroying an open socket can emit disconnected, and its handler would then call
    // deleteLater() on an object already being deleted.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    delete socket;
  }
}

QUrl FakeGoogle::base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_->serverPort())); }

void FakeGoogle::useForProgram() const {
  const QByteArray url = base().toString().toUtf8();
  qputenv("TARVENE_GOOGLE_OAUTH_URL", url);
  qputenv("TARVENE_GOOGLE_API_URL", url);
}

// Each call is one second later than the last, so two changes never share a time however fast a
// test runs.
QString FakeGoogle::nextModifiedTime() {
  ++clock_;
  return QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addMSecs(clock_ * 1000).toString(Qt::ISODateWithMs);
}

// An empty modifiedTime takes the next tick of the clock; a given one is stored as it is and
// leaves the clock alone.
QString FakeGoogle::addFile(const QString& name, const QByteArray& bytes, const QString& modifiedTime) {
  const QString id = QStringLiteral("id%1").arg(nextId_++);
  files[id] = {id, name, bytes, modifiedTime.isEmpty() ? nextModifiedTime() : modifiedTime};
  return id;
}

std::vector<FakeGoogle::File> FakeGoogle::filesNamed(const QString& name) const {
  std::vector<File> out;
  for (const auto& [id, file] : files)
    if (file.name == name) out.push_back(file);
  return out;
}

// Entries look like "GET /path?query", so a prefix needs the method too; "GET /drive/v3/files"
// counts listings and downloads together.
int FakeGoogle::count(const QString& prefix) const {
  return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const QString& r) { return r.startsWith(prefix); }));
}

void FakeGoogle::onConnection() {
  // One newConnection signal may stand for several waiting sockets, hence the loop.
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    // A pending socket belongs to the server; taking it over is what lets the destructor find it
    // among this object's children.
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
      buffers_.remove(socket);
      // Deferred, because the socket is still emitting the signal that runs this.
      socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      QByteArray& buffer = buffers_[socket];
      buffer += socket->readAll();
      const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
      if (headEnd < 0) return;
      const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
      QHash<QByteArray, QByteArray> headers;
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
      }
      const qint64 length = headers.value("content-length", "0").toLongLong();
      // The 4 is the blank line after the head: with headEnd 100 and length 20, it waits for 124
      // bytes.
      if (buffer.size() < headEnd + 4 + length) return;
      const QList<QByteArray> first = lines[0].trimmed().split(' ');
      const QByteArray body = buffer.mid(headEnd + 4, length);
      // Must come before handle(): closing the socket there can run the disconnected handler,
      // which removes this buffer and leaves the reference dangling.
      buffer.clear();
      if (first.size() < 2) return;
      handle(socket, first[0], QString::fromLatin1(first[1]), headers, body);
    });
  }
}

void FakeGoogle::handle(QTcpSocket* socket, const QByteArray& method, const QString& target,
                        const QHash<QByteArray, QByteArray>& headers, const QByteArray& body) {
  // Logged before any check, so stalled and refused requests count as well.
  requests << QString::fromLatin1(method) + u' ' + target;
  if (stalled) return;  // the connection stays open, unanswered
  const QUrl url(target);
  const QString path = url.path();
  const QUrlQuery query(url);
  auto send = [socket](const QByteArray& bytes) {
    socket->write(bytes);
    socket->flush();
    // Closes only once the pending bytes are written.
    socket->disconnectFromHost();
  };

  if (path == QLatin1String("/token")) {
    const auto form = formOf(body);
    tokenForms << QString::fromUtf8(body);
    const QString grant = form.value(QStringLiteral("grant_type"));
    // The code is not used up, so it can be exchanged again; revocation matters only to the
    // refresh grant.
    const bool fromCode = grant == QLatin1String("authorization_code") && form.value(QStringLiteral("code")) == code;
    const bool fromRefresh = grant == QLatin1String("refresh_token") && form.value(QStringLiteral("refresh_token")) == refreshToken &&
                             !revoked.contains(refreshToken);
    if (!fromCode && !fromRefresh) {
      send(answer(400, json({{QStringLiteral("error"), QStringLiteral("invalid_grant")},
                             {QStringLiteral("error_description"), QStringLiteral("Token has been expired or revoked.")}})));
      return;
    }
    const QString access = QStringLiteral("access-%1").arg(nextToken_++);
    validAccessTokens.insert(access);
    // expiresIn is only reported. A token stays valid here while it is in validAccessTokens,
    // whatever time passes.
    QJsonObject out{{QStringLiteral("access_token"), access}, {QStringLiteral("expires_in"), expiresIn}};
    if (fromCode) {
      out.insert(QStringLiteral("refresh_token"), refreshToken);
      // The middle of the three dot-separated parts of id_token carries the email, as unpadded
      // base64url JSON.
      const QByteArray payload = QJsonDocument(QJsonObject{{QStringLiteral("email"), email}})
                                     .toJson(QJsonDocument::Compact)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
      out.insert(QStringLiteral("id_token"), QStringLiteral("e30.") + QString::fromLatin1(payload) + QStringLiteral(".sig"));
    }
    send(answer(200, json(out)));
    return;
  }
  if (path == QLatin1String("/revoke")) {
    revoked << formOf(body).value(QStringLiteral("token"));
    send(answer(200, "{}"));
    return;
  }

  // Drive.
  if (!forcedStatuses.empty()) {
    // Each forced status serves one request, in order and ahead of the bearer check; token and
    // revoke requests have returned by now and use none up.
    const int status = forcedStatuses.front();
    forcedStatuses.pop_front();
    send(answer(status, driveError(status, QStringLiteral("forced"))));
    return;
  }
  const QByteArray bearer = headers.value("authorization");
  if (!bearer.startsWith("Bearer ") || !validAccessTokens.contains(QString::fromUtf8(bearer.mid(7)))) {
    send(answer(401, driveError(401, QStringLiteral("Invalid Credentials"))));
    return;
  }
  const QString filesPath = QStringLiteral("/drive/v3/files");
  const QString uploadPath = QStringLiteral("/upload/drive/v3/files");
  if (method == "GET" && path == filesPath) {
    QJsonArray list;
    for (const auto& [id, file] : files) {
      // The query is not read: this name test alone decides what is listed, while other files can
      // still be reached by id.
      if (!file.name.contains(QLatin1String("tarvene-sync-"))) continue;
      list.append(QJsonObject{{QStringLiteral("id"), id},
                              {QStringLiteral("name"), file.name},
                              {QStringLiteral("modifiedTime"), file.modifiedTime},
                              {QStringLiteral("md5Checksum"), QString::fromLatin1(QCryptographicHash::hash(file.bytes, QCryptographicHash::Md5).toHex())},
                              {QStringLiteral("size"), QString::number(file.bytes.size())}});
    }
    send(answer(200, json({{QStringLiteral("files"), list}})));
    return;
  }
  // The last path segment, "id3" for "/drive/v3/files/id3"; a query string is not part of path.
  const QString id = path.section(u'/', -1);
  if (method == "GET" && path.startsWith(filesPath + u'/')) {
    // Tested first because files[id] would create an empty entry for an unknown id.
    if (!files.contains(id)) return send(answer(404, driveError(404, QStringLiteral("File not found"))));
    send(answer(200, files[id].bytes, "application/octet-stream"));
    return;
  }
  if (method == "DELETE" && path.startsWith(filesPath + u'/')) {
    if (files.erase(id) == 0) return send(answer(404, driveError(404, QStringLiteral("File not found"))));
    send(answer(204, {}));
    return;
  }
  if (method == "PATCH" && path.startsWith(uploadPath + u'/')) {
    if (!files.contains(id)) return send(answer(404, driveError(404, QStringLiteral("File not found"))));
    // The whole request body becomes the content; id and name stay, and the new time marks the
    // change.
    files[id].bytes = body;
    files[id].modifiedTime = nextModifiedTime();
    send(answer(200, json({{QStringLiteral("id"), id}})));
    return;
  }
  if (method == "POST" && path == uploadPath && query.queryItemValue(QStringLiteral("uploadType")) == QLatin1String("multipart")) {
    const QByteArray type = headers.value("content-type");
    // The 9 is the length of "boundary=". Everything after it is taken, so boundary must be the
    // last parameter and unquoted.
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    // The first part holds the JSON metadata, from its blank line to the next boundary; the second
    // holds the file's bytes.
    const qsizetype metaStart = body.indexOf("\r\n\r\n") + 4;
    const qsizetype metaEnd = body.indexOf("\r\n" + boundary, metaStart);
    const QJsonObject meta = QJsonDocument::fromJson(body.mid(metaStart, metaEnd - metaStart)).object();
    const qsizetype dataStart = body.indexOf("\r\n\r\n", metaEnd) + 4;
    // Searched from the end for the closing boundary, so line breaks within the data do not cut it
    // short.
    const qsizetype dataEnd = body.lastIndexOf("\r\n" + boundary + "--");
    const QString created = addFile(meta.value(QStringLiteral("name")).toString(), body.mid(dataStart, dataEnd - dataStart));
    send(answer(200, json({{QStringLiteral("id"), created}})));
    return;
  }
  send(answer(404, driveError(404, QStringLiteral("no such endpoint"))));
}

}  // namespace tarvene::test
