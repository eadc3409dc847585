// Every test program starts here: an offscreen QApplication and a private
// support folder, so no test touches the user's real data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "support/fake_plugins.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  qputenv("TARVENE_TEST_MODE", "1");
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
  qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/run")).toUtf8());
  QDir().mkpath(home.path() + QStringLiteral("/run"));
  // Test programs run side by side: each has a temporary folder of its own, so
  // one program's clean-up of the temporary folder never takes another's files.
  QDir().mkpath(home.path() + QStringLiteral("/tmp"));
  qputenv("TMPDIR", (home.path() + QStringLiteral("/tmp")).toUtf8());
  QFile::setPermissions(home.path() + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QApplication::setApplicationName(QStringLiteral("Tarvene"));
  QApplication::setOrganizationName(QStringLiteral("Tarvene"));
  QApplication app(argc, argv);
  tarvene::test::installFakePlugins();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
