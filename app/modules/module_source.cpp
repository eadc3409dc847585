/*
 * Turns the text of a module source into an address and fetches files from it, over HTTP or from
 * the local disk, behind one streaming interface. open() picks the disk or network response by the
 * address; send() and getBytes() build on it by arming a deadline and awaiting the head, and
 * getBytes() also collects the body. A network read is a loop that checks the reply, suspends, and
 * is resumed by the reply's signals to check again. A passed limit is recorded before the reply is
 * aborted, so the woken coroutine can tell a timeout from a broken connection. That state is
 * shared without locks and belongs on one thread.
 */
#include "modules/module_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <coroutine>

#include "core/build_config.h"
#include "core/clock.h"
#include "modules/module_errors.h"

namespace tarvene {

namespace {

// Upper bound of one read() for both kinds of response: a 150000-byte file arrives as 65536, 65536
// and 18928 bytes.
constexpr qint64 kChunkSize = 64 * 1024;
const QString kExePrefix = QStringLiteral("exe:");

// Answers a file address from the disk, as a static server would.
class FileResponse final : public ModuleResponse {
 public:
  // The outcome is settled here, so waitForHead() has nothing to wait for. A folder, or a file
  // that cannot be opened, also answers 404, with a 9-byte body.
  explicit FileResponse(const QString& path) : file_(path) {
    QFileInfo info(path);
    if (info.isFile() && file_.open(QIODevice::ReadOnly)) {
      status_ = 200;
      length_ = file_.size();
    } else {
      status_ = 404;
      notFound_ = QByteArrayLiteral("not found");
      length_ = notFound_.size();
    }
  }
  int status() const override { return status_; }
  std::optional<qint64> contentLength() const override { return length_; }
  QCoro::Task<> waitForHead() override { co_return; }
  QCoro::Task<std::optional<QByteArray>> read() override {
    if (aborted_) co_return std::nullopt;
    if (status_ != 200) {
      if (notFound_.isEmpty()) co_return std::nullopt;
      // The exchange empties the member, so the text is delivered once and the next read ends the
      // body.
      co_return std::exchange(notFound_, {});
    }
    QByteArray chunk = file_.read(kChunkSize);
    if (chunk.isEmpty()) {
      // An empty chunk means either the end of the file or a failed read; only the error state
      // tells them apart.
      if (file_.error() != QFileDevice::NoError)
        throw ModuleFileError(file_.fileName() + QStringLiteral(": ") + file_.errorString());
      co_return std::nullopt;
    }
    co_return chunk;
  }
  void abort() override {
    aborted_ = true;
    file_.close();
  }
  void setDeadline(std::optional<std::chrono::milliseconds>) override {}
  void setIdleLimit(std::optional<std::chrono::milliseconds>) override {}

 private:
  QFile file_;
  int status_ = 404;
  qint64 length_ = 0;
  QByteArray notFound_;
  bool aborted_ = false;
};

// A QNetworkReply read as a stream. A single waiting coroutine is woken by the
// reply's signals; limits abort the reply (queued, never from inside a timer
// callback) and mark the reason.
class NetworkResponse final : public ModuleResponse {
 public:
  explicit NetworkResponse(QNetworkReply* reply) : reply_(reply) {
    auto wake = [this] { resume(); };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, wake);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, wake);
    QObject::connect(reply, &QNetworkReply::finished, reply, wake);
  }
  ~NetworkResponse() override {
    // The timers go first because their callbacks use this object. Disconnecting comes before
    // abort(), which emits finished and would otherwise call resume() on an object being
    // destroyed.
    deadline_.reset();
    idle_.reset();
    if (reply_) {
      QObject::disconnect(reply_, nullptr, nullptr, nullptr);
      if (!reply_->isFinished()) reply_->abort();
      reply_->deleteLater();
    }
  }

  int status() const override {
    return reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
  }
  std::optional<qint64> contentLength() const override {
    if (!reply_) return std::nullopt;
    const QVariant v = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (!v.isValid()) return std::nullopt;
    return v.toLongLong();
  }

  QCoro::Task<> waitForHead() override {
    while (true) {
      // Checked before the reply itself, since the abort that follows a timeout would otherwise
      // look like an ordinary cancelled connection.
      throwIfStopped();
      if (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) co_return;
      if (reply_->isFinished()) {
        throwIfFailed();
        co_return;
      }
      co_await Wait{this};
    }
  }

  QCoro::Task<std::optional<QByteArray>> read() override {
    while (true) {
      throwIfStopped();
      // Buffered bytes are handed out before the finished check, so data that arrived together
      // with the end of the transfer is not lost.
      if (reply_->bytesAvailable() > 0) co_return reply_->read(kChunkSize);
      if (reply_->isFinished()) {
        throwIfFailed();
        co_return std::nullopt;
      }
      // Armed anew for each wait and dropped after it, so it measures silence, not total time:
      // with a 30 s limit, signals every 29 s keep the transfer going.
      if (idleLimit_) idle_ = armStop(*idleLimit_);
      co_await Wait{this};
      idle_.reset();
    }
  }

  void abort() override {
    // The first reason wins: an abort() during clean-up after a timeout leaves the timeout in
    // place. The reason is set before the reply is aborted, because finished can resume the
    // waiting coroutine inside that call.
    if (stop_ == Stop::none) stop_ = Stop::aborted;
    if (reply_ && !reply_->isFinished()) reply_->abort();
  }

  void setDeadline(std::optional<std::chrono::milliseconds> limit) override {
    deadline_ = limit ? armStop(*limit) : nullptr;
  }
  void setIdleLimit(std::optional<std::chrono::milliseconds> limit) override { idleLimit_ = limit; }

 private:
  enum class Stop { none, timeout, aborted };

  struct Wait {
    NetworkResponse* self;
    bool await_ready() const noexcept { return false; }
    // Room for one waiter only: a second concurrent wait would overwrite the first handle, which
    // would then never be resumed.
    void await_suspend(std::coroutine_handle<> h) noexcept { self->waiting_ = h; }
    void await_resume() const noexcept {}
  };

  void resume() {
    // The handle is cleared before resuming, because the coroutine may wait again and store a new
    // one, or destroy this object. Signals that arrive while nobody waits do nothing.
    if (auto h = std::exchange(waiting_, {})) h.resume();  // touches nothing of this afterwards
  }

  std::unique_ptr<Timer> armStop(std::chrono::milliseconds limit) {
    QPointer<QNetworkReply> reply = reply_;
    return Clock::instance().singleShot(limit, [this, reply] {
      if (!reply) return;
      if (stop_ == Stop::none) stop_ = Stop::timeout;
      // The queued call captures only the guarded reply, not this, so it may run after the
      // response is gone.
      QMetaObject::invokeMethod(
          reply,
          [reply] {
            if (reply && !reply->isFinished()) reply->abort();
          },
          Qt::QueuedConnection);
    });
  }

  void throwIfStopped() const {
    if (stop_ == Stop::timeout) throw ModuleTimeoutError("module request timed out");
  }

  void throwIfFailed() const {
    throwIfStopped();
    const auto error = reply_->error();
    if (error == QNetworkReply::NoError) return;
    // A status from the server is the caller's to judge; below 200 the network layer failed.
    if (error >= QNetworkReply::ContentAccessDenied &&
        reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
      return;
    // A deliberate abort() is a quiet end of the body, not a connection failure.
    if (error == QNetworkReply::OperationCanceledError && stop_ == Stop::aborted) return;
    if (error == QNetworkReply::TimeoutError) throw ModuleTimeoutError(reply_->errorString().toStdString());
    throw ModuleConnectionError(reply_->errorString().toStdString());
  }

  QPointer<QNetworkReply> reply_;
  std::coroutine_handle<> waiting_;
  std::unique_ptr<Timer> deadline_;
  std::unique_ptr<Timer> idle_;
  std::optional<std::chrono::milliseconds> idleLimit_;
  Stop stop_ = Stop::none;
};

}  // namespace

bool isExeSource(const QString& text) { return text.startsWith(kExePrefix); }

QUrl resolveModuleSourceExact(const QString& text) {
  if (isExeSource(text)) {
    const QString rest = text.mid(kExePrefix.size());
    // With the program in /opt/app, "exe:data/../modules" gives /opt/app/modules. cleanPath()
    // leaves no trailing slash, so it is put back below; without it, a relative URL resolved
    // against the address would replace the last folder.
    const QString folder = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(rest));
    return withTrailingSlash(QUrl::fromLocalFile(folder));
  }
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  // Text without a scheme, such as "server/modules", is refused rather than completed by guessing
  // one.
  if (text.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty())
    throw ModuleFormatError("자료 서버 주소가 올바르지 않습니다 ({0})", {text});
  return url;
}

QUrl defaultModuleServerAddress() { return resolveModuleSourceExact(QString::fromUtf8(build::defaultModulesUrl)); }

QUrl resolveModuleSource(const QString& text) {
  const QUrl address = resolveModuleSourceExact(text);
  // Only the "exe:" form is checked on disk. The default is resolved exactly, so it gets no
  // manifest check of its own and cannot loop back here.
  if (isExeSource(text) && !QFileInfo(QDir(address.toLocalFile()).filePath(QStringLiteral("manifest.json"))).isFile())
    return defaultModuleServerAddress();
  return address;
}

QUrl withTrailingSlash(const QUrl& address) {
  if (address.path().endsWith(QLatin1Char('/'))) return address;
  QUrl out = address;
  out.setPath(address.path() + QLatin1Char('/'));
  return out;
}

QString lastAddressSegment(const QUrl& address) {
  // Empty parts are skipped, so "/modules/core/" gives "core"; a path of "/" leaves no parts and
  // yields the whole address.
  const QStringList parts = address.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return parts.isEmpty() ? address.toString() : parts.last();
}

ModuleServerClient::ModuleServerClient(QNetworkAccessManager* http) : http_(http) {}

std::unique_ptr<ModuleResponse> ModuleServerClient::open(const QUrl& address) {
  if (address.isLocalFile()) return std::make_unique<FileResponse>(address.toLocalFile());
  // Tested after the file branch, so folder sources still open once close() has cleared the
  // pointer.
  if (!http_) throw ModuleConnectionError("module client is closed");
  QNetworkRequest request(address);
  return std::make_unique<NetworkResponse>(http_->get(request));
}

QCoro::Task<std::unique_ptr<ModuleResponse>> ModuleServerClient::send(
    QUrl address, std::optional<std::chrono::milliseconds> headLimit) {
  auto response = open(address);
  response->setDeadline(headLimit);
  co_await response->waitForHead();
  // The limit covers the head only. Left armed, it would cut off a long body that the caller is
  // still reading.
  response->setDeadline(std::nullopt);
  co_return response;
}

QCoro::Task<std::pair<int, QByteArray>> ModuleServerClient::getBytes(QUrl address, qint64 maxBytes) {
  auto response = open(address);
  response->setDeadline(timeouts.request);
  try {
    co_await response->waitForHead();
    QByteArray body;
    while (auto chunk = co_await response->read()) {
      // Checked before appending, so the body never grows past the cap: with a cap of 100 and 64
      // bytes held, a chunk of 36 passes and one of 37 throws.
      if (body.size() + chunk->size() > maxBytes)
        throw ModuleFormatError("받은 파일이 너무 큽니다 ({0})", {lastAddressSegment(address)});
      body.append(*chunk);
    }
    co_return std::pair{response->status(), body};
  } catch (...) {
    // Stops the transfer on any failure, including the size cap, where the server may still be
    // sending.
    response->abort();
    throw;
  }
}

void ModuleServerClient::close() { http_ = nullptr; }

}  // namespace tarvene
