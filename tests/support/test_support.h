#pragma once
// Small helpers shared by every test program.
#include <QCoroTask>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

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

// Runs a coroutine to its end on a local event loop and returns its value.
template <typename T>
T await(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

// Writes bytes to a file, making its folder.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace tarvene::test
