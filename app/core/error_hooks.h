#pragma once
// Unexpected errors neither end the process nor go unnoticed: every slot, timer
// callback, event handler and detached coroutine runs inside one guard that
// logs the error and, when the user allowed it, sends an anonymous report.
#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace tarvene {

// Installs the hooks (Qt message handler for fatal messages, std::terminate
// fallback); called once, first thing in the entry point.
void installErrorHooks();

// Logs "잡지 못한 오류: …" and sends a report; for an exception caught by a guard.
void reportUncaughtError(std::exception_ptr error);
void reportUncaughtError(const QString& errorText, const QString& stackTrace);
// The same for an error thrown while Qt delivered an event (painting, input,
// layout): "Qt 오류: …" in the log, the text on the console, and a report.
void reportToolkitError(std::exception_ptr error);

// The stack where the caller stands (the guards' best view of an error's origin).
QString captureStackTrace();

// The text form of an error: a LocalizedError's localised text, else what().
QString errorText(std::exception_ptr error);

// Runs fn now; an escaping exception is reported, never rethrown.
void runGuarded(const std::function<void()>& fn);
// Wraps a callback for connect() and timers; like a slot, it may take fewer
// arguments than the signal gives (then it takes none). The constraint and the
// declared return type let connect() probe the argument count without
// instantiating the body, which clang (unlike GCC) would otherwise reject.
namespace detail {
template <typename F, typename... Args>
void callLikeASlot(F& fn, Args&&... args) {
  if constexpr (std::is_invocable_v<F&, Args&&...>) {
    fn(std::forward<Args>(args)...);
  } else {
    fn();
  }
}
}  // namespace detail

template <typename F>
auto guarded(F fn) {
  return [fn = std::move(fn)]<typename... Args>(
             Args && ... args) mutable -> void requires(std::is_invocable_v<F&, Args&&...> || std::is_invocable_v<F&>) {
    runGuarded([&] { detail::callLikeASlot(fn, std::forward<Args>(args)...); });
  };
}

// Starts a coroutine without awaiting it; what escapes it is reported.
void spawn(QCoro::Task<> task);

// Builds a view inside the guard; when the build throws, the error is reported
// and a quiet placeholder stands in its place.
QWidget* buildGuarded(const std::function<QWidget*()>& build, QWidget* parent = nullptr);
QWidget* makeErrorPlaceholder(QWidget* parent = nullptr);

// Anonymous error reports.
bool errorReportingEnabled();
QString redactReportText(const QString& text);
// The JSON body: {"error", "stack", "version", "platform"} in this order.
QByteArray errorReportBody(const QString& error, const QString& stack);
// Posts the report when enabled and an endpoint is built in; never throws.
QCoro::Task<> sendErrorReport(QString error, QString stack);
// Endpoint override for tests (empty = the build setting).
void setErrorReportUrlForTesting(const QString& url);

}  // namespace tarvene
