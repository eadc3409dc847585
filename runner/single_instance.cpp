#include "single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

SingleInstance::SingleInstance(const QString& name, QString dataFolder, QObject* parent)
    : QObject(parent), name_(name), dataFolder_(std::move(dataFolder)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

QString SingleInstance::serverName(const QString& name, const QString& dataFolder) {
  // Local sockets live in a folder all users share: the user id keeps logons
  // apart (an environment variable may be unset or the same for two users),
  // and a digest of the folder keeps apart two runs on two data folders.
  const QFileInfo info(dataFolder);
  QString folder = info.canonicalFilePath();
  if (folder.isEmpty()) folder = QDir::cleanPath(info.absoluteFilePath());
  const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex();
  return name + QLatin1Char('-') + QString::number(::getuid()) + QLatin1Char('-') +
         QString::fromLatin1(digest.left(16));
}

bool SingleInstance::claim(const QStringList& arguments) {
  QString dir = dataFolder_;
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // The lock belongs with the data it guards: runtime folders differ between
  // sessions and machines (a home shared over the network), the data folder
  // does not. Made for the owner alone, as the program keeps it.
  if (!QFileInfo(dir).isDir()) {
    QDir().mkpath(QFileInfo(dir).absolutePath());
    QDir().mkdir(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  serverName_ = serverName(name_, dir);
  lock_ = std::make_unique<QLockFile>(dir + QLatin1Char('/') + name_ + QStringLiteral(".lock"));
  // A crashed owner's lock is detected by its process id on this machine; one
  // of another machine is never taken for stale.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(100)) {
    primary_ = true;
    listen();
    return true;
  }
  if (lock_->error() == QLockFile::LockFailedError) {
    handOver(arguments);  // the first one may still be starting, or on another machine: then nothing is raised
    return false;
  }
  // The lock could not be made at all: start without protection.
  primary_ = true;
  return true;
}

void SingleInstance::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(serverName_);  // we hold the lock, so any socket left is stale
  if (!server_->listen(serverName_)) return;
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
  socket.connectToServer(serverName_);
  if (!socket.waitForConnected(1000)) return false;
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out << arguments;
  socket.write(data);
  socket.waitForBytesWritten(1000);
  socket.waitForDisconnected(1000);
  return true;
}
