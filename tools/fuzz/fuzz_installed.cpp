// The module registry "installed.json" as the start reads it, broken or not:
// the registry loads (recovering from what it cannot read) and answers.
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <QUrl>

#include "fuzz_support.h"
#include "modules/module_manager.h"

// Without the variable this returns at once and fuzzing begins. With it, a manager registers two
// records, and the installed.json in its folder goes to exitWithSeed; that path has no return of
// its own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace tarvene;
  const char* seed = std::getenv("TARVENE_FUZZ_WRITE_SEED");
  if (!seed) return 0;
  const QString modules = fuzz::emptyFolder("seed-modules");
  // The registry takes only records whose file is there.
  for (const char* file : {"/bible/my-seed.sqlite", "/commentary/my-notes.sqlite"}) {
    const QString path = modules + QString::fromLatin1(file);
    // QFile does not create folders, so "bible" and "commentary" must exist before the open. The
    // files stay empty, and their paths must match those given to addLocal below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile made(path);
    if (!made.open(QIODevice::WriteOnly)) std::exit(1);
  }
  {
    // The block ends the manager's life before its installed.json is handed on.
    ModuleManager manager(QUrl::fromLocalFile(modules + QStringLiteral("/server/")), nullptr, modules, QByteArray());
    manager.loadInstalledModulesNow();
    manager.addLocal(InstalledModule{QStringLiteral("my-seed"), QStringLiteral("1"), QStringLiteral("bible"),
                                     QStringLiteral("bible/my-seed.sqlite"), QString(64, u'a'), QStringLiteral("en"),
                                     true, TitleMap{{QStringLiteral("en"), QStringLiteral("Seed")}}});
    manager.addLocal(InstalledModule{QStringLiteral("my-notes"), QStringLiteral("2"), QStringLiteral("commentary"),
                                     QStringLiteral("commentary/my-notes.sqlite"), QString(64, u'b'),
                                     QStringLiteral("ko"), true, TitleMap{{QStringLiteral("ko"), QStringLiteral("주석")}}});
  }
  fuzz::exitWithSeed(modules + QStringLiteral("/installed.json"), seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  const QString modules = fuzz::emptyFolder("modules");
  // The input must be in place before the manager loads, since it takes the role of the registry
  // left by an earlier run.
  fuzz::writeInputAs(modules + QStringLiteral("/installed.json"), data, size);
  fuzz::refusalsAreFine([&] {
    // Built inside the callable, the manager is gone before the next input, and its constructor
    // runs under refusalsAreFine too.
    ModuleManager manager(QUrl::fromLocalFile(modules + QStringLiteral("/server/")), nullptr, modules, QByteArray());
    manager.loadInstalledModulesNow();
    // The paths are dropped; the loop is there to run moduleFilePath on each record that came out
    // of the input.
    for (const InstalledModule& r : manager.installed()) (void)manager.moduleFilePath(r);
  });
  return 0;
}
