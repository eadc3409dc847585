#include "single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
QString userScopedName(const QString& name) {
  // Local sockets live in a shared folder: the user id keeps logons apart.
  const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
  return name + QLatin1Char('-') + (user.isEmpty() ? QStringLiteral("user") : user);
}
}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), name_(userScopedName(name)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::claim(const QStringList& arguments) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  QDir().mkpath(dir);
  lock_ = std::make_unique<QLockFile>(dir + QLatin1Char('/') + name_ + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);  // a crashed owner's lock is detected by its process id
  if (lock_->tryLock(100)) {
    primary_ = true;
    listen();
    return true;
  }
  if (lock_->error() == QLockFile::LockFailedError) {
    handOver(arguments);  // the first one may still be starting: then nothing is raised
    return false;
  }
  // The lock could not be made at all: start without protection.
  primary_ = true;
  return true;
}

void SingleInstance::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(name_);  // we hold the lock, so any socket left is stale
  if (!server_->listen(name_)) return;
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        QDataStream in(socket);
        in.startTransaction();
        QStringList args;
        in >> args;
        if (!in.commitTransaction()) return;
        Q_EMIT activated(args);
        socket->disconnectFromServer();
      });
    }
  });
}

bool SingleInstance::handOver(const QStringList& arguments) const {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(1000)) return false;
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out << arguments;
  socket.write(data);
  socket.waitForBytesWritten(1000);
  socket.waitForDisconnected(1000);
  return true;
}
