#pragma once
// Small helpers shared by every test program.
#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/clock.h"

#include "core/l10n/localize.h"

namespace tarvene::test {

// The source tree and the build tree, for fixtures and generated data.
QString sourceDir();
QString buildDir();

// The bundled module library built by tools/ (empty when it was not built).
QString moduleLibraryDir();

// Grabs a widget (after pending layout and paint) to <build>/screenshots/<name>.png
// and returns the file's path, so a person can look at the screen.
QString grabScreenshot(QWidget& widget, const QString& name);
// Saves a screenshot as PNG with light compression: a run writes over a
// thousand, and zlib's default level took twice as long for a tenth less size.
bool saveShot(const QPixmap& shot, const QString& path);
bool saveShot(const QImage& shot, const QString& path);

// Runs the event loop until pred() holds or the time is up; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Runs the event loop until every event posted and every zero-delay timer
// started on the main thread before the call has been handled (a deferred
// rebuild, a queued slot), so a test can then check that nothing else happened.
void settle();

// True under CI (CI set and not "false"/"0"), where scripts/setup.sh has
// installed every real data set the tests read.
bool realDataRequired();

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

// A task started now that the event loop runs while the test acts on it
// (moves a fake clock, checks a state halfway); its outcome is kept for result().
template <typename T>
class Started {
 public:
  explicit Started(QCoro::Task<T>&& task) : runner_(detail::capture(std::move(task), value_, error_)) {}
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started() {
    // The runner refers to this object's members: it never outlives them.
    if (!done()) waitUntil([this] { return done(); }, 30000);
  }
  bool done() const { return value_.has_value() || error_ != nullptr; }
  // Waits for the end; rethrows what the task threw.
  T result() {
    if (!waitUntil([this] { return done(); }, 30000)) throw std::runtime_error("the task did not end");
    if (error_) std::rethrow_exception(error_);
    return std::move(*value_);
  }

 private:
  std::optional<T> value_;
  std::exception_ptr error_;
  QCoro::Task<> runner_;
};

// A FakeClock in place of the system clock for the scope of the variable.
struct UseFakeClock {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  UseFakeClock() { Clock::setInstance(clock); }
  ~UseFakeClock() { Clock::setInstance(nullptr); }
  UseFakeClock(const UseFakeClock&) = delete;
  UseFakeClock& operator=(const UseFakeClock&) = delete;
  FakeClock* operator->() const { return clock.get(); }
};

// Writes bytes to a file, making its folder.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// The page a print hands the browser: the browser gets a private local file
// that forwards to the page's loopback address; this is that address (empty
// when `opened` is no such file).
QUrl printPageAddress(const QUrl& opened);

// Switches the UI language for a scope and restores the one before.
class ScopedUiLang {
 public:
  explicit ScopedUiLang(UiLang lang) : saved_(uiLang()) { setUiLang(lang); }
  ~ScopedUiLang() { setUiLang(saved_); }
  ScopedUiLang(const ScopedUiLang&) = delete;
  ScopedUiLang& operator=(const ScopedUiLang&) = delete;

 private:
  UiLang saved_;
};

// The first ASCII , : ; ? ! ( or ) whose nearest neighbour on either side
// (blanks skipped) is Chinese text; -1 when none. Punctuation among Latin
// letters, digits and placeholders ("3:16", "{0}:{1}", "KJV, WEB") is left alone.
qsizetype halfWidthPunctuationInChinese(const QString& zh);

// A full disk, for real: a test that needs a small file system runs itself
// again under `unshare -rm`, whose mount namespace lets it mount a tmpfs.
//   switch (test::inOwnMountNamespace("Suite.Name")) { ... }
// `ran`: the parent ran the child and checked that it passed; `unavailable`:
// no namespace here (skip); `child`: this is the child, go on.
enum class MountNamespace { ran, unavailable, child };
MountNamespace inOwnMountNamespace(const QString& testName, std::string* why = nullptr);
// In the child: a tmpfs of `bytes` bytes on the folder while this lives.
class SmallFileSystem {
 public:
  SmallFileSystem(const QString& folder, qint64 bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  QByteArray folder_;
  bool mounted_ = false;
};

}  // namespace tarvene::test

// For a test whose real data (the bundled module library, Debian's Bible
// texts) is missing: skipped on a developer's machine, a failure under CI,
// where a missing data set means the set-up is broken.
#define TARVENE_SKIP_WITHOUT_DATA(why)                                     \
  do {                                                                     \
    if (::tarvene::test::realDataRequired())                               \
      GTEST_FAIL() << (why) << " (under CI scripts/setup.sh installs it)"; \
    else                                                                   \
      GTEST_SKIP() << (why);                                               \
  } while (0)
