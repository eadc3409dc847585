/*
 * Keeps named sync files in the app data folder of Google Drive, over its REST interface. Requests
 * go through driveRequest(), which adds the token, limits time and size, repeats some failures and
 * turns the rest into exceptions. Drive addresses files by id while callers use names, so list()
 * rebuilds the map ids_ from name to id, and read(), write() and remove() look names up there. A
 * list() therefore has to come before reading files that this object did not write itself.
 */
#include "sync/drive_client.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUrlQuery>
#include <algorithm>

#include "core/crypto/crypto.h"
#include "core/error_hooks.h"
#include "sync/google_sync.h"
#include "userdb/user_errors.h"

namespace tarvene {

DriveClient::DriveClient(QUrl apiBase, TokenProvider tokens) : api_(std::move(apiBase)), tokens_(std::move(tokens)) {}

// An empty id gives the collection, and "abc" gives /drive/v3/files/abc. The path starts with a
// slash, so resolving it replaces any path in the base URL and keeps its scheme and host.
QUrl DriveClient::filesUrl(const QString& id) const {
  return api_.resolved(QUrl(QStringLiteral("/drive/v3/files") + (id.isEmpty() ? QString() : QLatin1Char('/') + id)));
}

QUrl DriveClient::uploadUrl(const QString& id) const {
  return api_.resolved(
      QUrl(QStringLiteral("/upload/drive/v3/files") + (id.isEmpty() ? QString() : QLatin1Char('/') + id)));
}

// Prefers the text at error.message in a JSON body and falls back to the HTTP reason phrase. A
// body that is not JSON needs no check of its own: it parses to an empty document, whose lookups
// yield no string.
QString DriveClient::driveErrorMessage(const DriveResponse& response) {
  QString type;
  for (const auto& [name, value] : response.headers)
    if (name.compare("content-type", Qt::CaseInsensitive) == 0) type = QString::fromLatin1(value);
  // The body is read as UTF-8 unless the header names Latin-1. The text is then encoded as UTF-8
  // again because QJsonDocument parses only that.
  QStringDecoder decoder(type.contains(QLatin1String("charset=iso-8859-1"), Qt::CaseInsensitive)
                             ? QStringDecoder::Latin1
                             : QStringDecoder::Utf8);
  const QString text = decoder(response.body);
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  const QJsonValue message = doc.object().value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
  if (message.isString()) return message.toString();
  return response.reason;
}

// Returns only for a status below 300; otherwise it throws SyncConnectionError when there was no
// answer, FormatError when the answer is too large, or DriveError with the status. At most three
// requests are sent, and each asks for the token and checks the deadline anew.
QCoro::Task<DriveResponse> DriveClient::driveRequest(QByteArray method, QUrl url, std::optional<QByteArray> body,
                                                     QList<std::pair<QByteArray, QByteArray>> headers,
                                                     qint64 maxBytes) {
  for (int attempt = 0;; ++attempt) {
    if (deadline_.hasExpired()) throw SyncConnectionError("the round ran past its deadline");
    // The argument is false on the first try and true on every repeat, whether a 401 or a busy
    // server caused it.
    auto asking = tokens_(attempt > 0);
    const QString token = co_await std::move(asking);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // With 5000 ms left and a requestTimeout of 30000 ms, the request gets 5000 ms. The floor of 1
    // matters because Qt takes a transfer timeout of 0 as no timeout.
    const qint64 left = deadline_.isForever() ? requestTimeout.count() : std::max<qint64>(1, deadline_.remainingTime());
    request.setTransferTimeout(static_cast<int>(std::min<qint64>(requestTimeout.count(), left)));
    std::unique_ptr<QNetworkReply> reply(body ? http_.sendCustomRequest(request, method, *body)
                                              : http_.sendCustomRequest(request, method));
    bool tooLarge = false;
    QNetworkReply* raw = reply.get();
    // The cap holds while the body arrives, not after it is all in memory.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     guarded([raw, maxBytes, &tooLarge](qint64 received, qint64 total) {
                       // The total is -1 while the length is unknown, so an announced length can
                       // stop the transfer early and the received count covers the other case.
                       if (received > maxBytes || total > maxBytes) {
                         tooLarge = true;
                         raw->abort();
                       }
                     }));
    co_await raw;
    // Comes before the status is looked at, since an aborted reply would otherwise pass for a lost
    // connection or a complete answer.
    if (tooLarge) throw FormatError("동기화 파일이 너무 큽니다");
    DriveResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.headers = reply->rawHeaderPairs();
    if (reply->isOpen()) response.body = reply->readAll();
    if (response.status == 0) {
      // No answer at all: no connection, a stall past the timeout, or the deadline.
      throw SyncConnectionError("Google Drive: " + reply->errorString().toStdString());
    }
    // Repeated once, without a pause, and only if the very first try was refused; a 401 on a later
    // try ends in DriveError.
    if (response.status == 401 && attempt == 0) continue;
    // Attempts 0 and 1 wait one and then two retrySteps; a third busy answer falls through to the
    // throw below.
    if ((response.status == 429 || response.status >= 500) && attempt <= 1) {
      auto pause = QCoro::sleepFor(retryStep * (attempt + 1));
      co_await std::move(pause);
      continue;
    }
    if (response.status < 300) co_return response;
    throw DriveError(response.status, driveErrorMessage(response));
  }
}

// Collects all pages first, then keeps one entry per name, newest first, and deletes the older
// duplicates on Drive.
QCoro::Task<std::vector<SyncFileEntry>> DriveClient::list() {
  QJsonArray files;
  std::optional<QString> pageToken;
  do {
    QUrl url = filesUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("spaces"), QStringLiteral("appDataFolder"));
    query.addQueryItem(QStringLiteral("q"), QStringLiteral("name contains 'tarvene-sync-' and trashed = false"));
    query.addQueryItem(QStringLiteral("fields"), QStringLiteral("nextPageToken,files(id,name,modifiedTime,md5Checksum,size)"));
    query.addQueryItem(QStringLiteral("pageSize"), QStringLiteral("1000"));
    if (pageToken) query.addQueryItem(QStringLiteral("pageToken"), *pageToken);
    url.setQuery(query);
    auto driveRequestTask = driveRequest("GET", url);
    const DriveResponse response = co_await std::move(driveRequestTask);
    const QJsonObject page = QJsonDocument::fromJson(response.body).object();
    for (const QJsonValue file : page.value(QStringLiteral("files")).toArray()) files.append(file);
    const QJsonValue next = page.value(QStringLiteral("nextPageToken"));
    pageToken = next.isString() ? std::optional<QString>(next.toString()) : std::nullopt;
  } while (pageToken);

  std::vector<QJsonObject> sorted;
  for (const QJsonValue file : files) sorted.push_back(file.toObject());
  // The times are compared as text, which works because ISO timestamps of one format and zone sort
  // in time order. The loop below relies on the newest file of a name coming first.
  std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
    return a.value(QStringLiteral("modifiedTime")).toString() > b.value(QStringLiteral("modifiedTime")).toString();
  });
  // Cleared only after the last page has arrived, so a failed page request leaves the former map
  // usable.
  ids_.clear();
  std::vector<SyncFileEntry> entries;
  for (const QJsonObject& file : sorted) {
    const QString name = file.value(QStringLiteral("name")).toString();
    const QString id = file.value(QStringLiteral("id")).toString();
    if (ids_.contains(name)) {
      // An older duplicate: the newest of a name is the file.
      try {
        // A refused deletion is ignored, as the duplicate is left out of the result anyway; a
        // connection error still ends the listing.
        auto driveRequestTask2 = driveRequest("DELETE", filesUrl(id));
        co_await std::move(driveRequestTask2);
      } catch (const DriveError&) {
      }
      continue;
    }
    ids_[name] = id;
    SyncFileEntry entry;
    entry.name = name;
    const QString modified = file.value(QStringLiteral("modifiedTime")).toString();
    // Changes when either the content's checksum or the modification time does.
    entry.version = file.value(QStringLiteral("md5Checksum")).toString() + u':' + modified;
    const QDateTime time = QDateTime::fromString(modified, Qt::ISODateWithMs);
    if (time.isValid()) entry.modified = time.toLocalTime();
    const QJsonValue size = file.value(QStringLiteral("size"));
    // Drive sends this 64-bit number as a JSON string, hence the string test.
    if (size.isString()) entry.size = size.toString().toLongLong();
    entries.push_back(std::move(entry));
  }
  co_return entries;
}

QCoro::Task<QByteArray> DriveClient::read(SyncFileEntry entry) {
  const auto it = ids_.find(entry.name);
  if (it == ids_.end()) throw SyncFileSystemError(QStringLiteral("Drive에 없음"), entry.name);
  QUrl url = filesUrl(it->second);
  url.setQuery(QStringLiteral("alt=media"));
  auto driveRequestTask3 = driveRequest("GET", url);
  const DriveResponse response = co_await std::move(driveRequestTask3);
  co_return response.body;
}

// Replaces the content under the known id, or creates the file when the name has no id or its id
// has vanished from Drive.
QCoro::Task<> DriveClient::write(QString name, QByteArray bytes) {
  if (const auto it = ids_.find(name); it != ids_.end()) {
    QUrl url = uploadUrl(it->second);
    url.setQuery(QStringLiteral("uploadType=media"));
    bool gone = false;
    try {
      const QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/octet-stream"}};
      auto driveRequestTask4 = driveRequest("PATCH", url, bytes, headers);
      co_await std::move(driveRequestTask4);
      co_return;
    } catch (const DriveError& e) {
      // A 404 means the file was deleted elsewhere, so the stale id is dropped and the upload goes
      // on as a creation. That happens after the handler because co_await is not allowed inside
      // one.
      if (e.status() != 404) throw;
      gone = true;
    }
    if (gone) ids_.erase(name);
  }
  const QByteArray random = crypto::randomBytes(4);
  // The bytes 0, 0, 1, 2 give 258 and the boundary "tarvene258". Without the quint8 casts, a byte
  // from 0x80 up could be sign-extended and overwrite the higher bits.
  const quint32 number = (quint32(quint8(random[0])) << 24) | (quint32(quint8(random[1])) << 16) |
                         (quint32(quint8(random[2])) << 8) | quint32(quint8(random[3]));
  const QByteArray boundary = "tarvene" + QByteArray::number(number);
  QJsonObject metadata{{QStringLiteral("name"), name}, {QStringLiteral("parents"), QJsonArray{QStringLiteral("appDataFolder")}}};
  // Two parts in the order Drive expects: the JSON metadata with name and folder, then the raw
  // bytes. The blank line after each part's header and the closing "--" belong to the multipart
  // format.
  QByteArray body = "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n";
  body += QJsonDocument(metadata).toJson(QJsonDocument::Compact);
  body += "\r\n--" + boundary + "\r\nContent-Type: application/octet-stream\r\n\r\n";
  body += bytes;
  body += "\r\n--" + boundary + "--\r\n";
  QUrl url = uploadUrl();
  url.setQuery(QStringLiteral("uploadType=multipart&fields=id"));
  const QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "multipart/related; boundary=" + boundary}};
  auto driveRequestTask5 = driveRequest("POST", url, body, headers);
  const DriveResponse response = co_await std::move(driveRequestTask5);
  const QString id = QJsonDocument::fromJson(response.body).object().value(QStringLiteral("id")).toString();
  // Remembering the id makes the next write() of this name an update instead of a second file with
  // the same name.
  if (!id.isEmpty()) ids_[name] = id;
}

// An unknown name is no error and sends nothing.
QCoro::Task<> DriveClient::remove(QString name) {
  const auto it = ids_.find(name);
  if (it == ids_.end()) co_return;
  // Copied before the erase, which invalidates the iterator.
  const QString id = it->second;
  ids_.erase(it);
  try {
    auto driveRequestTask6 = driveRequest("DELETE", filesUrl(id));
    co_await std::move(driveRequestTask6);
  } catch (const DriveError& e) {
    // A 404 counts as success, since the file is already gone.
    if (e.status() != 404) throw;
  }
}

}  // namespace tarvene
