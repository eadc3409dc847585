#pragma once
// Shown in place of the application when the start-up load fails: the error,
// the data folder, and two ways out — retry the start, or move the settings and
// the user database aside (never deleting them) and start from a clean state.
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tarvene {

struct StartupResetHooks {
  // The per-user support folder; none when the platform cannot say.
  std::function<std::optional<QString>()> supportFolder;
  // Moves "user.sqlite" and its "-journal", "-wal", "-shm" companions aside under one
  // time stamp; returns the new paths. The user-database library fills this in.
  std::function<QStringList(const QString& databasePath, const QString& tag)> moveDatabaseAside;
};
StartupResetHooks& startupResetHooks();

// The default database move: the companions keep their suffixes after the stamped
// name, so the moved set still opens as one database. A companion is left in place
// when the database itself could not be moved.
QStringList moveDatabaseFilesAside(const QString& databasePath, const QString& tag);

// Moves the settings file, then the user database with its companions, aside with the tag "reset".
QStringList resetFiles(const QString& folder);

class StartupFailureApp : public QWidget {
  Q_OBJECT
 public:
  using Retry = std::function<QCoro::Task<>()>;
  // `previous` is a failure screen shown before; its folder and reset message carry over.
  StartupFailureApp(const QString& errorText, Retry retry, QWidget* previous = nullptr, QWidget* parent = nullptr);

  const std::optional<QString>& supportFolder() const { return supportFolder_; }
  bool busy() const { return busy_; }
  const std::optional<QString>& resetMessage() const { return resetMessage_; }

  QCoro::Task<> retryStart();
  QCoro::Task<> resetUserData();

 private:
  void refresh();
  QString errorText_;
  Retry retry_;
  std::optional<QString> supportFolder_;
  bool busy_ = false;
  std::optional<QString> resetMessage_;
  QLabel* folder_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* retryButton_ = nullptr;
  QPushButton* resetButton_ = nullptr;
};

}  // namespace tarvene
