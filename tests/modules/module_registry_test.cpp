// installed.json: loading with its recovery, the path checks, saving, statuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "modules/module_errors.h"
#include "modules/module_manager.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::readFile;
using test::writeFile;

class RegistryTest : public ::testing::Test {
 protected:
  QString modulesDir() const { return dir.path() + QStringLiteral("/modules"); }
  QString installedJson() const { return modulesDir() + QStringLiteral("/installed.json"); }
  void moduleFile(const QString& file) { writeFile(modulesDir() + QLatin1Char('/') + file, "sqlite"); }
  std::unique_ptr<ModuleManager> load() {
    auto m = std::make_unique<ModuleManager>(QUrl(QStringLiteral("https://modules.example/base")), nullptr,
                                             modulesDir(), QByteArray());
    m->loadInstalledModulesNow();
    return m;
  }
  QStringList ids(const ModuleManager& m) {
    QStringList out;
    for (const auto& r : m.installed()) out << r.id;
    return out;
  }
  QTemporaryDir dir;
};

TEST_F(RegistryTest, BrokenFilesMoveToBakAndLeaveAnEmptyRegistry) {
  const QByteArray cases[] = {
      "not json",
      R"({"id": "kjv"})",
      R"([{"id": 7, "version": "1", "type": "bible", "file": "bible/kjv.sqlite", "sha256": "x"}])",
      R"([{"id": "kjv", "version": "1", "type": "bible", "file": "bible/kjv.sqlite", "sha256": "x", "title": {"ko": 1}}])",
  };
  for (const QByteArray& text : cases) {
    SCOPED_TRACE(text.toStdString());
    QDir(modulesDir()).removeRecursively();
    moduleFile(QStringLiteral("bible/kjv.sqlite"));
    writeFile(installedJson() + QStringLiteral(".bak"), "older backup");
    writeFile(installedJson(), text);
    auto m = load();
    EXPECT_TRUE(m->installed().empty());
    EXPECT_FALSE(QFileInfo::exists(installedJson()));
    EXPECT_EQ(readFile(installedJson() + QStringLiteral(".bak")), text);
    m->saveInstalled();
    EXPECT_EQ(readFile(installedJson()), "[]");
  }
}

TEST_F(RegistryTest, EmptyListLoadsAndStays) {
  writeFile(installedJson(), "[]");
  auto m = load();
  EXPECT_TRUE(m->installed().empty());
  EXPECT_EQ(readFile(installedJson()), "[]");
}

TEST_F(RegistryTest, UnsafeSharedAndMissingRecordsAreDropped) {
  const char* files[] = {"bible/a.sqlite", "bible/b.sqlite", "bible/c.sqlite"};
  for (const char* f : files) moduleFile(QString::fromUtf8(f));
  auto record = [](const char* id, const char* file) {
    return QStringLiteral(R"({"id": "%1", "version": "1", "type": "bible", "file": "%2", "sha256": "0"})")
        .arg(QString::fromUtf8(id), QString::fromUtf8(file));
  };
  const QStringList records = {
      record("a", "bible/a.sqlite"),
      record("up", "bible/../a.sqlite"),
      record("bs", "bible\\\\a.sqlite"),
      record("colon", "c:/a.sqlite"),
      record("abs", "/bible/a.sqlite"),
      record("empty", "bible//a.sqlite"),
      record("dot", "./bible/a.sqlite"),
      record("ext", "bible/a.db"),
      record("shares", "bible/a.sqlite"),
      record("gone", "bible/gone.sqlite"),
      record("b", "bible/b.sqlite"),
      record("a", "bible/c.sqlite"),
  };
  writeFile(installedJson(), ("[" + records.join(QStringLiteral(",")) + "]").toUtf8());
  auto m = load();
  // The second "a" keeps the first one's place with its own values.
  EXPECT_EQ(ids(*m), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(m->installedRecord(QStringLiteral("a"))->file, QStringLiteral("bible/c.sqlite"));
  m->saveInstalled();
  EXPECT_FALSE(readFile(installedJson()).contains("gone"));
}

TEST_F(RegistryTest, SafeFileNames) {
  const std::pair<const char*, bool> cases[] = {
      {"bible/kjv.sqlite", true},   {"kjv.sqlite", true},        {"", false},
      {"bible/../kjv.sqlite", false}, {"../kjv.sqlite", false},  {"bible\\kjv.sqlite", false},
      {"c:kjv.sqlite", false},      {"/bible/kjv.sqlite", false}, {"bible//kjv.sqlite", false},
      {"bible/./kjv.sqlite", false}, {"bible/kjv.sqlite.gz", false}, {"bible/", false},
  };
  for (const auto& [file, safe] : cases)
    EXPECT_EQ(ModuleManager::isSafeModuleFile(QString::fromUtf8(file)), safe) << file;
}

TEST_F(RegistryTest, WritesBackExactlyWhatItRead) {
  moduleFile(QStringLiteral("bible/a.sqlite"));
  moduleFile(QStringLiteral("bible/p.sqlite"));
  writeFile(installedJson(), R"([
    {"id": "a", "version": "1.0", "type": "bible", "file": "bible/a.sqlite", "sha256": "ab", "personal": "true", "extra": 1},
    {"id": "p", "version": "2", "type": "bible", "file": "bible/p.sqlite", "sha256": "cd", "language": "ko",
     "personal": true, "title": {"zh": "中", "ko": "한"}}
  ])");
  auto m = load();
  EXPECT_FALSE(m->installedRecord(QStringLiteral("a"))->personal);
  EXPECT_TRUE(m->installedRecord(QStringLiteral("p"))->personal);
  m->saveInstalled();
  EXPECT_EQ(QString::fromUtf8(readFile(installedJson())),
            QStringLiteral(R"([
  {
    "id": "a",
    "version": "1.0",
    "type": "bible",
    "file": "bible/a.sqlite",
    "sha256": "ab"
  },
  {
    "id": "p",
    "version": "2",
    "type": "bible",
    "file": "bible/p.sqlite",
    "sha256": "cd",
    "language": "ko",
    "personal": true,
    "title": {
      "zh": "中",
      "ko": "한"
    }
  }
])"));
  EXPECT_FALSE(QFileInfo::exists(installedJson() + QStringLiteral(".tmp")));
}

TEST_F(RegistryTest, SweepsPartFilesAtAnyDepthButNotFolders) {
  writeFile(modulesDir() + QStringLiteral("/x.part"), "a");
  writeFile(modulesDir() + QStringLiteral("/bible/deep/y.sqlite.part"), "b");
  QDir().mkpath(modulesDir() + QStringLiteral("/folder.part"));
  auto m = load();
  EXPECT_FALSE(QFileInfo::exists(modulesDir() + QStringLiteral("/x.part")));
  EXPECT_FALSE(QFileInfo::exists(modulesDir() + QStringLiteral("/bible/deep/y.sqlite.part")));
  EXPECT_TRUE(QFileInfo(modulesDir() + QStringLiteral("/folder.part")).isDir());
}

TEST_F(RegistryTest, StatusesAndUpdates) {
  moduleFile(QStringLiteral("bible/a.sqlite"));
  moduleFile(QStringLiteral("bible/b.sqlite"));
  moduleFile(QStringLiteral("bible/p.sqlite"));
  writeFile(installedJson(), R"([
    {"id": "a", "version": "1.9", "type": "bible", "file": "bible/a.sqlite", "sha256": "0"},
    {"id": "b", "version": "1.0.0", "type": "bible", "file": "bible/b.sqlite", "sha256": "0"},
    {"id": "p", "version": "1", "type": "bible", "file": "bible/p.sqlite", "sha256": "0", "personal": true}
  ])");
  auto m = load();
  auto entry = [](const char* id, const char* version) {
    CatalogueEntry e;
    e.id = QString::fromUtf8(id);
    e.version = QString::fromUtf8(version);
    return e;
  };
  EXPECT_EQ(m->moduleStatusOf(entry("a", "1.10")), ModuleStatus::updateAvailable);
  EXPECT_EQ(m->moduleStatusOf(entry("b", "1.0")), ModuleStatus::installed);
  EXPECT_EQ(m->moduleStatusOf(entry("z", "1")), ModuleStatus::notInstalled);

  ModuleCatalogue c;
  c.modules = {entry("a", "1.10"), entry("b", "1.0"), entry("p", "9")};
  m->setCatalogue(c);
  ASSERT_EQ(m->updatableModules().size(), 1u);  // the personal module is never offered
  EXPECT_EQ(m->updatableModules()[0].id, QStringLiteral("a"));
  c.minAppSchema = 2;
  m->setCatalogue(c);
  EXPECT_TRUE(m->updatableModules().empty());
}

TEST_F(RegistryTest, AddLocalTakesOnlyPersonalModulesInPlace) {
  auto m = load();
  moduleFile(QStringLiteral("bible/mine.sqlite"));
  InstalledModule r{QStringLiteral("mine"), QStringLiteral("1"), QStringLiteral("bible"),
                    QStringLiteral("bible/mine.sqlite"), QStringLiteral("0"), std::nullopt, false, std::nullopt};
  try {
    m->addLocal(r);
    FAIL() << "not refused";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "addLocal: personal modules only");
  }
  EXPECT_TRUE(m->installed().empty());
  r.personal = true;
  m->addLocal(r);
  EXPECT_EQ(m->installed().size(), 1u);
  // Another id may not take the same file, nor a file that is not there.
  InstalledModule other = r;
  other.id = QStringLiteral("other");
  EXPECT_THROW(m->addLocal(other), ModuleStateError);
  other.file = QStringLiteral("bible/none.sqlite");
  EXPECT_THROW(m->addLocal(other), ModuleStateError);
  EXPECT_EQ(m->installed().size(), 1u);
}

}  // namespace
}  // namespace tarvene
