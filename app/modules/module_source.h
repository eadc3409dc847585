#pragma once
// Where modules come from: the module server address (an https tree or a
// folder beside the program) and the one client every module request goes
// through, with its time limits.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace tarvene {

inline constexpr qint64 kManifestMaxBytes = 32LL * 1024 * 1024;

// "exe:<path>" names a folder relative to the running program's folder.
bool isExeSource(const QString& text);
// The address the text names, without any fallback. Throws ModuleFormatError
// for text that is not an address.
QUrl resolveModuleSourceExact(const QString& text);
// As above, but an "exe:" folder without "manifest.json" gives the default
// module server instead (used once at start-up).
QUrl resolveModuleSource(const QString& text);
// The build's default source, resolved exactly.
QUrl defaultModuleServerAddress();
QUrl withTrailingSlash(const QUrl& address);
// "manifest.json", a module's file name …: the last segment of the path, or
// the whole address when the path has none.
QString lastAddressSegment(const QUrl& address);

// Time limits of module requests; tests shorten them.
struct ModuleTimeouts {
  std::chrono::milliseconds request{20000};   // getBytes: sending, head and whole body
  std::chrono::milliseconds response{20000};  // download: to the status and headers
  std::chrono::milliseconds idle{30000};      // download: silence between two body chunks
};

// A streamed response. Reads run on the event loop; every wait honours the
// limits armed on it, and a passed limit aborts the transfer.
class ModuleResponse {
 public:
  virtual ~ModuleResponse() = default;
  virtual int status() const = 0;
  virtual std::optional<qint64> contentLength() const = 0;
  // Completes when the status and headers are known. Throws ModuleTimeoutError
  // or ModuleConnectionError.
  virtual QCoro::Task<> waitForHead() = 0;
  // The next piece of the body, none at its end. Throws as waitForHead.
  virtual QCoro::Task<std::optional<QByteArray>> read() = 0;
  // Stops the transfer; later reads end at once.
  virtual void abort() = 0;
  // A limit from now over everything that follows (none cancels it).
  virtual void setDeadline(std::optional<std::chrono::milliseconds> limit) = 0;
  // The longest wait for the next chunk (none: no limit).
  virtual void setIdleLimit(std::optional<std::chrono::milliseconds> limit) = 0;
};

class ModuleServerClient {
 public:
  explicit ModuleServerClient(QNetworkAccessManager* http);

  // Starts a GET: a file address is answered from the disk (200 with the file,
  // 404 "not found" when it is missing), anything else by the shared HTTP client.
  std::unique_ptr<ModuleResponse> open(const QUrl& address);
  // open() and wait for the head, at most headLimit.
  QCoro::Task<std::unique_ptr<ModuleResponse>> send(QUrl address, std::optional<std::chrono::milliseconds> headLimit);
  // The whole body under one limit (timeouts.request) and a size cap; a body of
  // exactly maxBytes is accepted. The status is the caller's to judge.
  QCoro::Task<std::pair<int, QByteArray>> getBytes(QUrl address, qint64 maxBytes = kManifestMaxBytes);
  // No further network requests go out.
  void close();

  ModuleTimeouts timeouts;

 private:
  QNetworkAccessManager* http_;
};

}  // namespace tarvene
