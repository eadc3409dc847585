#pragma once
// The project's own stand-in for Google's OAuth and Drive v3 endpoints, on
// 127.0.0.1: the token and revocation endpoints, and the files of one
// application-data folder. It checks every bearer token, can answer the next
// requests with given statuses, and can stall (take requests, never answer).
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <deque>
#include <map>
#include <memory>

namespace tarvene::test {

class FakeGoogle : public QObject {
 public:
  FakeGoogle();
  ~FakeGoogle() override;
  QUrl base() const;
  // Points the program's Google endpoints here (a test build reads these).
  void useForProgram() const;

  struct File {
    QString id, name;
    QByteArray bytes;
    QString modifiedTime;
  };
  std::map<QString, File> files;  // by id
  QString addFile(const QString& name, const QByteArray& bytes, const QString& modifiedTime = {});
  std::vector<File> filesNamed(const QString& name) const;

  // OAuth: the code the browser brings back, and what the token endpoint hands out.
  QString code = QStringLiteral("fake-code");
  QString refreshToken = QStringLiteral("fake-refresh");
  QString email = QStringLiteral("person@example.com");
  int expiresIn = 3600;
  QSet<QString> validAccessTokens;
  QStringList revoked;
  QStringList tokenForms;  // the token endpoint's request bodies, for tests of the flow only

  // Drive: the next answers with these statuses instead of the real one.
  std::deque<int> forcedStatuses;
  bool stalled = false;
  QStringList requests;  // "METHOD /path?query"
  int count(const QString& methodAndPathPrefix) const;

 private:
  void onConnection();
  void handle(class QTcpSocket* socket, const QByteArray& method, const QString& target,
              const QHash<QByteArray, QByteArray>& headers, const QByteArray& body);
  QString nextModifiedTime();
  std::unique_ptr<QTcpServer> server_;
  QHash<class QTcpSocket*, QByteArray> buffers_;
  int nextId_ = 1;
  int nextToken_ = 1;
  qint64 clock_ = 0;
};

}  // namespace tarvene::test
