#pragma once
// One running instance per data folder: a lock file in the data folder decides
// who is first, a local socket named for the user and the folder carries a
// second start's arguments to the first.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The name stands for the per-logon mutex "Local\TarveneSingleInstance". An
  // empty data folder means the application's own.
  explicit SingleInstance(const QString& name = QStringLiteral("TarveneSingleInstance"), QString dataFolder = {},
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is the first; otherwise the arguments were handed
  // to the first instance (when it could be reached) and the caller exits.
  bool claim(const QStringList& arguments);
  bool isPrimary() const { return primary_; }

  // The local socket of the instance that owns the data folder: one per user
  // and folder, so that neither two users nor two folders meet.
  static QString serverName(const QString& name, const QString& dataFolder);

 Q_SIGNALS:
  void activated(const QStringList& arguments);

 private:
  void listen();
  bool handOver(const QStringList& arguments) const;

  QString name_;
  QString dataFolder_;
  QString serverName_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  bool primary_ = false;
};
