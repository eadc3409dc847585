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
// arguments than the signal gives (then it takes none).
template <typename F>
auto guarded(F fn) {
  return [fn = std::move(fn)](auto&&... args) mutable {
    runGuarded([&] {
      if constexpr (std::is_invocable_v<F&, decltype(args)...>) {
        fn(std::forward<decltype(args)>(args)...);
      } else {
        fn();
      }
    });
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
