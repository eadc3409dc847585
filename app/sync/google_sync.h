#pragma once
// Google Drive sync as the run and the settings see it: the error kinds, the
// run's target, and the operations the Google card starts.
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tarvene {

class AppController;
class SyncTransport;

// The sign-in is missing or no longer valid.
class GoogleAuthExpired : public std::runtime_error {
 public:
  explicit GoogleAuthExpired(const QString& detail = {})
      : std::runtime_error(("GoogleAuthExpired " + detail).toStdString()), detail_(detail) {}
  const QString& detail() const { return detail_; }

 private:
  QString detail_;
};

// The browser flow ended without an authorization code.
class SignInCancelled : public std::runtime_error {
 public:
  SignInCancelled() : std::runtime_error("SignInCancelled") {}
};

class DriveError : public std::runtime_error {
 public:
  DriveError(int status, const QString& message)
      : std::runtime_error(("Google Drive " + QString::number(status) + ": " + message).toStdString()),
        status_(status),
        message_(message) {}
  int status() const { return status_; }
  const QString& message() const { return message_; }
  bool isAuthError() const { return status_ == 401 || (status_ == 403 && message_.contains(QLatin1String("insufficient"))); }

 private:
  int status_;
  QString message_;
};

// No connection, a stalled server, or a round past its deadline.
class SyncConnectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GoogleTarget {
  std::shared_ptr<SyncTransport> transport;
};

// Loads the stored key and sign-in, and makes a key when no other device has
// sealed files. None when another device's key must be entered first (the
// device list then says so).
QCoro::Task<std::optional<GoogleTarget>> prepareGoogleTarget(AppController& controller);
// The Drive client of the run (made on first use).
QCoro::Task<std::shared_ptr<SyncTransport>> googleTransport(AppController& controller);
std::optional<QString> googleAccountEmail(AppController& controller);
// The OAuth client of this build is set (a build setting).
bool googleSignInConfigured();

enum class SyncKeyCheck { ok, badFormat, wrong, offline };

// Signs in through the browser (waiting for a running sync first), then, under
// the exclusive hold, makes a key or asks for another device's. False when the
// sign-in was cancelled.
QCoro::Task<bool> connectGoogle(AppController& controller);
// Empties the Drive folder and starts over with a new key.
QCoro::Task<> resetSyncKey(AppController& controller);
// Signs out and forgets the key; the Drive files go too when asked (failures ignored).
QCoro::Task<> turnOffGoogleSync(AppController& controller, bool deleteDriveFiles = false);
// Checks a typed key against another device's sealed file and stores it.
QCoro::Task<SyncKeyCheck> enterSyncKey(AppController& controller, QString text);

}  // namespace tarvene
