#pragma once
// One running instance per user: a lock file decides who is first, a local
// socket of the same name carries a second start's arguments to the first.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The name stands for the per-logon mutex "Local\TarveneSingleInstance".
  explicit SingleInstance(const QString& name = QStringLiteral("TarveneSingleInstance"), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process is the first; otherwise the arguments were handed
  // to the first instance (when it could be reached) and the caller exits.
  bool claim(const QStringList& arguments);
  bool isPrimary() const { return primary_; }

 Q_SIGNALS:
  void activated(const QStringList& arguments);

 private:
  void listen();
  bool handOver(const QStringList& arguments) const;

  QString name_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  bool primary_ = false;
};
