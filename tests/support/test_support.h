#pragma once
// Small helpers shared by every test program.
#include <QCoroTask>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

namespace tarvene::test {

// The source tree and the build tree, for fixtures and generated data.
QString sourceDir();
QString buildDir();

// The bundled module library built by tools/ (empty when it was not built).
QString moduleLibraryDir();

// Grabs a widget (after pending layout and paint) to <build>/screenshots/<name>.png
// and returns the file's path, so a person can look at the screen.
QString grabScreenshot(QWidget& widget, const QString& name);

// Runs the event loop until pred() holds or the time is up; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Runs a coroutine to its end on a local event loop and returns its value; an
// exception the task ends with is rethrown here (waiting on the bare task would
// never return).
namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error) {
  try {
    value.emplace(co_await std::move(task));
  } catch (...) {
    error = std::current_exception();
  }
}
inline QCoro::Task<> capture(QCoro::Task<> task, std::exception_ptr& error) {
  try {
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
}
}  // namespace detail

template <typename T>
T await(QCoro::Task<T>&& task) {
  std::optional<T> value;
  std::exception_ptr error;
  QCoro::waitFor(detail::capture(std::move(task), value, error));
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}
inline void await(QCoro::Task<>&& task) {
  std::exception_ptr error;
  QCoro::waitFor(detail::capture(std::move(task), error));
  if (error) std::rethrow_exception(error);
}

// Writes bytes to a file, making its folder.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace tarvene::test
