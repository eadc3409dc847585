#pragma once
// The sync files in the hidden application-data folder of the user's Google
// Drive (Drive v3). Every request carries a fresh-enough access token, a
// transfer timeout of its own and the round's deadline; 401 is retried once
// with a forced token, 429 and 5xx twice after 500 ms and 1000 ms.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include "sync/sync_transport.h"

namespace tarvene {

struct DriveResponse {
  int status = 0;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QString reason;
};

class DriveClient : public SyncTransport {
 public:
  using TokenProvider = std::function<QCoro::Task<QString>(bool force)>;
  DriveClient(QUrl apiBase, TokenProvider tokens);

  QCoro::Task<std::vector<SyncFileEntry>> list() override;
  QCoro::Task<QByteArray> read(SyncFileEntry entry) override;
  QCoro::Task<> write(QString name, QByteArray bytes) override;
  QCoro::Task<> remove(QString name) override;

  QCoro::Task<DriveResponse> driveRequest(QByteArray method, QUrl url, std::optional<QByteArray> body = std::nullopt,
                                          QList<std::pair<QByteArray, QByteArray>> headers = {},
                                          qint64 maxBytes = kMaxSyncFileBytes);
  static QString driveErrorMessage(const DriveResponse& response);

  // A stalled connection never holds the sync: each request has its own limit,
  // and every request of a round ends by the round's deadline.
  std::chrono::milliseconds requestTimeout{20000};
  void setDeadline(QDeadlineTimer deadline) { deadline_ = deadline; }
  // The waits between retries (shortened by tests).
  std::chrono::milliseconds retryStep{500};

 private:
  QUrl filesUrl(const QString& id = {}) const;
  QUrl uploadUrl(const QString& id = {}) const;
  QUrl api_;
  TokenProvider tokens_;
  QNetworkAccessManager http_;
  std::map<QString, QString> ids_;  // file name → Drive id, filled by list and write
  QDeadlineTimer deadline_{QDeadlineTimer::Forever};
};

}  // namespace tarvene
