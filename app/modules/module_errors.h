#pragma once
// The failures of module code. Errors whose message the user reads carry a
// Korean source text (LocalizedError); the network, time-out and file errors
// are reduced to fixed texts by moduleErrorText.
#include <QString>
#include <stdexcept>

#include "core/l10n/localize.h"

namespace tarvene {

// Something is not as the module or catalogue says (sizes, names, hashes).
class ModuleFormatError : public LocalizedError {
 public:
  using LocalizedError::LocalizedError;
};

// The server answered with a status other than the one expected.
class ModuleHttpError : public LocalizedError {
 public:
  ModuleHttpError(int status, QString korean, QStringList args = {})
      : LocalizedError(std::move(korean), std::move(args)), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// A refused operation whose message is shown unchanged.
class ModuleStateError : public LocalizedError {
 public:
  using LocalizedError::LocalizedError;
};

// The catalogue's signature is missing or wrong.
class CatalogueSignatureError : public LocalizedError {
 public:
  using LocalizedError::LocalizedError;
};

// The server did not answer in time.
class ModuleTimeoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The network layer could not reach the server (refused, host lookup, reset).
class ModuleConnectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file of the modules folder could not be read, written, moved or deleted.
class ModuleFileError : public std::runtime_error {
 public:
  explicit ModuleFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

}  // namespace tarvene
