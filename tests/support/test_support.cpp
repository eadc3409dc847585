/*
 * Helpers that drive the Qt event loop, read and write fixture files, save screenshots and check
 * texts. waitUntil() and settle() both run the loop: one until a condition holds, the other until
 * the work queued so far is done. The mount part works across two processes: inOwnMountNamespace()
 * starts this program again, and what SmallFileSystem prints there tells the parent that no mount
 * was possible.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/mount.h>

namespace tarvene::test {

QString sourceDir() { return QStringLiteral(TARVENE_SOURCE_DIR); }
QString buildDir() { return QStringLiteral(TARVENE_BUILD_DIR); }

QString moduleLibraryDir() {
  const QString dir =
      qEnvironmentVariable("TARVENE_MODULE_LIBRARY", buildDir() + QStringLiteral("/runner/module-library"));
  // The manifest decides: a folder without manifest.json counts as not built, even when the
  // environment variable names it.
  return QFileInfo::exists(dir + QStringLiteral("/manifest.json")) ? dir : QString();
}

QString grabScreenshot(QWidget& widget, const QString& name) {
  if (!widget.isVisible()) widget.show();
  QApplication::processEvents();
  QTest::qWait(20);
  const QString dir = buildDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  saveShot(widget.grab(), path);
  return path;
}

bool saveShot(const QPixmap& shot, const QString& path) { return shot.save(path, "PNG", 80); }
bool saveShot(const QImage& shot, const QString& path) { return shot.save(path, "PNG", 80); }

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    // The condition is checked before the clock, so it runs at least once, even with a timeout of
    // 0.
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return true;
}

void settle() {
  // Posted events are handled in the order they were posted, and zero-delay
  // timers fire in the order they were started: a marker of each kind, queued
  // now, runs after everything of its kind queued before.
  QEventLoop loop;
  QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  loop.exec();
  // This marker starts only after the posted events have run, so zero-delay timers those events
  // started are waited for too.
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
}

bool realDataRequired() {
  const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
  return !ci.isEmpty() && ci != QLatin1String("false") && ci != QLatin1String("0");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QUrl printPageAddress(const QUrl& opened) {
  if (!opened.isLocalFile()) return {};
  const QByteArray html = readFile(opened.toLocalFile());
  const qsizetype at = html.indexOf("url=");
  if (at < 0) return {};
  const qsizetype end = html.indexOf('"', at);
  return QUrl(QString::fromLatin1(html.mid(at + 4, end - at - 4)));
}

namespace {
// Han characters, CJK punctuation and full-width forms.
bool isCjk(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x303F) ||
         (u >= 0xFF00 && u <= 0xFFEF);
}
}  // namespace

qsizetype halfWidthPunctuationInChinese(const QString& zh) {
  static const QString ascii = QStringLiteral(",:;?!()");
  auto neighbour = [&](qsizetype i, int step) -> QChar {
    for (i += step; i >= 0 && i < zh.size(); i += step)
      if (zh[i] != QLatin1Char(' ')) return zh[i];
    // An edge of the text gives a null character, which isCjk() rejects.
    return QChar();
  };
  // In "3:16" both neighbours of the colon are digits, so it passes; in "你好 , a" the comma's left
  // neighbour is 好 once the blank is skipped, so 3 is returned.
  for (qsizetype i = 0; i < zh.size(); ++i)
    if (ascii.contains(zh[i]) && (isCjk(neighbour(i, -1)) || isCjk(neighbour(i, +1)))) return i;
  return -1;
}

MountNamespace inOwnMountNamespace(const QString& testName, std::string* why) {
  // The variable is set for the child below and stops it from starting a child of its own.
  if (qEnvironmentVariableIsSet("TARVENE_MOUNT_NAMESPACE_CHILD")) return MountNamespace::child;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TARVENE_MOUNT_NAMESPACE_CHILD"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral("unshare"),
              {QStringLiteral("-rm"), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
               QStringLiteral("--gtest_filter=") + testName});
  if (!child.waitForStarted(10000)) {
    if (why) *why = "no unshare";
    return MountNamespace::unavailable;
  }
  EXPECT_TRUE(child.waitForFinished(120000));
  const QByteArray output = child.readAll();
  if (why) *why = output.toStdString();
  // Checked before the exit code, because a child that could not mount may fail for that reason
  // alone, and that counts as unavailable.
  if (output.contains("unshare failed") || output.contains("no-small-file-system")) return MountNamespace::unavailable;
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // An exit code of 0 is not enough: a filter that matches nothing, or a skipped test, also ends
  // with 0.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
  return MountNamespace::ran;
}

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes) : folder_(QFile::encodeName(folder)) {
  const QByteArray options = "size=" + QByteArray::number(bytes);
  // While mounted, the tmpfs hides whatever the folder held before; nothing in it is deleted.
  mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
  if (!mounted_) std::printf("no-small-file-system: %s\n", std::strerror(errno));
}

SmallFileSystem::~SmallFileSystem() {
  // Detaching works even while files on the mount are still open.
  if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
}

}  // namespace tarvene::test
