// installed.json: loading with its recovery, the path checks, saving, statuses.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

#include "core/db/sqlite.h"
#include "modules/module_errors.h"
#include "modules/module_manager.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::readFile;
using test::writeFile;

// Drives a ModuleManager against real files in a temporary folder and checks the list it loads,
// what it writes back and what it clears away. A test lays out module files and usually an
// installed.json, calls load(), then looks at the records and at the folder. The files on disk are
// the only state carried from one manager to the next, so a second load() stands for a restart.
// What exists when load() runs matters, because loading may recover, heal, drop or sweep.
class RegistryTest : public ::testing::Test {
 protected:
  QString modulesDir() const { return dir.path() + QStringLiteral("/modules"); }
  QString installedJson() const { return modulesDir() + QStringLiteral("/installed.json"); }
  // The content is the plain text "sqlite", not a database, so this suits tests that need the file
  // to exist but read no module_info from it.
  void moduleFile(const QString& file) { writeFile(modulesDir() + QLatin1Char('/') + file, "sqlite"); }
  // A module file that names itself in its module_info, at "<kind>/<id>.sqlite".
  void realModule(const QString& id, const QString& kind, const QString& version, bool personal = false) {
    // The kind serves twice, as the folder name and as the "type" row, so path and content agree:
    // "my-bible" of kind "bible" lands at bible/my-bible.sqlite.
    const QString path = modulesDir() + QLatin1Char('/') + kind + QLatin1Char('/') + id + QStringLiteral(".sqlite");
    // SQLite can create a missing file but not its missing parent folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
    // Declared after db, so it is destroyed before the database it belongs to.
    auto insert = db.prepare("INSERT INTO module_info VALUES (?, ?)");
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), kind},
        {QStringLiteral("version"), version},
        {QStringLiteral("title"), QStringLiteral(R"({"ko": "내 것", "en": "Mine"})")},
        {QStringLiteral("personal"), personal ? QStringLiteral("true") : QString()}};
    for (const auto& [key, value] : rows) {
      // An ordinary module thus has no "personal" row at all, rather than one that says false.
      if (value.isEmpty()) continue;
      // SQLite takes no new bindings on a statement that has been stepped until it is reset; on
      // the first round there is nothing to undo.
      insert.reset();
      insert.bindAll(key, value);
      insert.run();
    }
  }
  // Each call builds a fresh manager over the same folder and loads before returning, so callers
  // can check records and files at once.
  std::unique_ptr<ModuleManager> load() {
    auto m = std::make_unique<ModuleManager>(QUrl(QStringLiteral("https://modules.example/base")), nullptr,
                                             modulesDir(), QByteArray());
    m->loadInstalledModulesNow();
    return m;
  }
  // Keeps the order of installed(), so comparing with a list checks the order of the records as
  // well as their ids.
  QStringList ids(const ModuleManager& m) {
    QStringList out;
    for (const auto& r : m.installed()) out << r.id;
    return out;
  }
  // GoogleTest makes a new fixture for each test, so no test sees another's files. The modules
  // live in a subfolder, which lets a looping test delete and rebuild them while this folder
  // stays.
  QTemporaryDir dir;
};

// A broken registry is kept aside and the modules are found again: first from
// the last good ".bak", then from the module files' own module_info.
TEST_F(RegistryTest, BrokenRegistryIsRecoveredFromTheBackupOrTheModuleFiles) {
  // The brackets balance, so the syntax is fine and only the depth of one million is extreme; a
  // parser that recurses per level could exhaust its stack here.
  QByteArray deep(1000000, '[');
  deep += QByteArray(1000000, ']');
  QByteArray noise;
  // A fixed formula gives the same bytes on every run. It starts 13, 252 (7932 % 256), and because
  // 7919 is odd, every 256 steps pass through all byte values once, zero included.
  for (int i = 0; i < 4096; ++i) noise += char((i * 7919 + 13) % 256);
  // Lists only kjv. In the cases that use this backup, my-bible therefore has to come from its own
  // file.
  const QByteArray good =
      R"([{"id": "kjv", "version": "3", "type": "bible", "file": "bible/kjv.sqlite", "sha256": "ab"}])";
  struct Case {
    const char* name;
    QByteArray registry;  // empty: a folder stands where the file should be (it cannot be read)
    QByteArray backup;    // empty: none
  };
  // Every case must end in the same two records, whichever source supplied them. The last one
  // shows that an id of the wrong JSON type makes the whole registry count as broken, unlike an
  // unsafe path, which costs only its own record.
  const Case cases[] = {
      {"random bytes, good backup", noise, good},
      {"deep array, good backup", deep, good},
      {"unreadable, good backup", {}, good},
      {"random bytes, broken backup", noise, "older broken"},
      {"deep array, no backup", deep, {}},
      {"object instead of a list", R"({"id": "kjv"})", {}},
      {"unreadable, no backup", {}, {}},
      {"id of the wrong type",
       R"([{"id": 7, "version": "1", "type": "bible", "file": "bible/kjv.sqlite", "sha256": "x"}])",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, including its broken-* copy; the count of exactly one
    // further down relies on this.
    QDir(modulesDir()).removeRecursively();
    realModule(QStringLiteral("kjv"), QStringLiteral("bible"), QStringLiteral("3"));
    realModule(QStringLiteral("my-bible"), QStringLiteral("bible"), QStringLiteral("2025.1.1.1"), true);
    if (c.registry.isEmpty()) {
      // Creates installed.json as a folder with something in it, so it exists but cannot be opened
      // and read as a file.
      QDir().mkpath(installedJson() + QStringLiteral("/sub"));
    } else {
      writeFile(installedJson(), c.registry);
    }
    if (!c.backup.isEmpty()) writeFile(installedJson() + QStringLiteral(".bak"), c.backup);

    auto m = load();
    EXPECT_EQ(ids(*m), (QStringList{QStringLiteral("kjv"), QStringLiteral("my-bible")}));
    const InstalledModule* kjv = m->installedRecord(QStringLiteral("kjv"));
    // A null record would be dereferenced next, so this ends the whole test, remaining cases
    // included.
    ASSERT_TRUE(kjv);
    EXPECT_EQ(kjv->file, QStringLiteral("bible/kjv.sqlite"));
    EXPECT_EQ(kjv->version, QStringLiteral("3"));
    EXPECT_FALSE(kjv->personal);
    const InstalledModule* mine = m->installedRecord(QStringLiteral("my-bible"));
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->personal);
    EXPECT_EQ(mine->type, QStringLiteral("bible"));
    ASSERT_TRUE(mine->title);
    EXPECT_EQ(mine->title->get(QStringLiteral("en")).value_or(QString()), QStringLiteral("Mine"));
    // No registry or backup in the table mentions my-bible, so its hash must have been worked out
    // during recovery: 32 bytes of SHA-256 written as 64 hex digits.
    EXPECT_EQ(mine->sha256.size(), 64);
    // Told once.
    EXPECT_TRUE(m->takeRecoveryNotice());
    EXPECT_FALSE(m->takeRecoveryNotice());
    // The broken file is kept; the recovered list is written; the backup stays as it was.
    const QStringList broken =
        QDir(modulesDir())
            .entryList({QStringLiteral("installed.json.broken-*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(broken.size(), 1);
    // This covers the broken backup as well: "older broken" must still be there byte for byte.
    if (!c.backup.isEmpty()) {
      EXPECT_EQ(readFile(installedJson() + QStringLiteral(".bak")), c.backup);
    }
    // The second start finds the same ids without a notice, so it read a sound registry and did
    // not have to recover again.
    auto again = load();
    EXPECT_EQ(ids(*again), ids(*m));
    EXPECT_FALSE(again->takeRecoveryNotice());
  }
}

TEST_F(RegistryTest, SavingKeepsThePreviousRegistryAsTheBackup) {
  realModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
  writeFile(installedJson(),
            R"([{"id": "a", "version": "1", "type": "bible", "file": "bible/a.sqlite", "sha256": "0"}])");
  auto m = load();
  // Made only after load(), so the start saw no module file without a record.
  realModule(QStringLiteral("b"), QStringLiteral("bible"), QStringLiteral("1"));
  // Taken after load() and not from the literal above, since a start may itself rewrite the
  // registry to heal a record.
  const QByteArray first = readFile(installedJson());
  m->putInstalled({QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("bible"), QStringLiteral("bible/b.sqlite"),
                   QStringLiteral("0"), std::nullopt, false, std::nullopt});
  m->saveInstalled();
  EXPECT_EQ(readFile(installedJson() + QStringLiteral(".bak")), first);
  EXPECT_FALSE(QFileInfo::exists(installedJson() + QStringLiteral(".bak.tmp")));
  // The newer list is lost to a crash: the start takes the backup and the file b names itself with.
  writeFile(installedJson(), "\x01\x02garbage");
  // The backup knows only a. Finding b depends on realModule() having given it a module_info to be
  // identified by.
  auto recovered = load();
  EXPECT_EQ(ids(*recovered), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// The registry tells which works the user keeps; under a loose umask, and
// from an earlier version's open file, it and its backup are the user's alone.
TEST_F(RegistryTest, TheRegistryAndItsBackupAreTheUsersAlone) {
  // With 022 a newly created file would normally come out as 0644, readable by everyone. The umask
  // belongs to the whole process, so the old one is put back before the checks.
  const mode_t umaskBefore = ::umask(022);
  realModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
  writeFile(installedJson(),
            R"([{"id": "a", "version": "1", "type": "bible", "file": "bible/a.sqlite", "sha256": "0"}])");
  ::chmod(QFile::encodeName(installedJson()).constData(), 0644);
  auto m = load();
  // One save covers both files: the registry that was 0644 becomes the backup, and a new registry
  // takes its place.
  m->saveInstalled();
  ::umask(umaskBefore);
  const auto modeOf = [](const QString& path) {
    // The word struct is needed because stat is also a function. Zeroing means a failed call
    // yields mode 0, which cannot pass for 0600.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Drops the file type bits and keeps the nine permission bits.
    return info.st_mode & 0777;
  };
  EXPECT_EQ(modeOf(installedJson()), 0600u);
  EXPECT_EQ(modeOf(installedJson() + QStringLiteral(".bak")), 0600u);
}

// Leftovers of a kill during an import: journals of part files and module
// files that no record names. Only the names the program writes go.
TEST_F(RegistryTest, SweepsJournalsAndUnrecordedModuleFilesOnly) {
  realModule(QStringLiteral("kept"), QStringLiteral("bible"), QStringLiteral("1"));
  // The registry here is readable, so a file it does not name is removed. Under a broken registry
  // the same kind of file is taken back into the list instead.
  realModule(QStringLiteral("my-orphan"), QStringLiteral("bible"), QStringLiteral("1"), true);
  writeFile(installedJson(),
            R"([{"id": "kept", "version": "1", "type": "bible", "file": "bible/kept.sqlite", "sha256": "0"}])");
  writeFile(modulesDir() + QStringLiteral("/bible/my-x.sqlite.part-journal"), "j");
  // The registry's temporary files of a save the kill cut short.
  writeFile(installedJson() + QStringLiteral(".tmp"), "[");
  writeFile(installedJson() + QStringLiteral(".bak.tmp"), "[]");
  writeFile(modulesDir() + QStringLiteral("/notes.txt"), "mine");
  writeFile(modulesDir() + QStringLiteral("/other/x.sqlite"), "not a kind the program writes");
  // Differs from the swept journal only in lacking ".part" before "-journal", which is enough for
  // it to stay.
  writeFile(modulesDir() + QStringLiteral("/bible/kept.sqlite-journal"), "not a name of the import");
  auto m = load();
  EXPECT_EQ(ids(*m), QStringList{QStringLiteral("kept")});
  EXPECT_FALSE(QFileInfo::exists(modulesDir() + QStringLiteral("/bible/my-x.sqlite.part-journal")));
  EXPECT_FALSE(QFileInfo::exists(installedJson() + QStringLiteral(".tmp")));
  EXPECT_FALSE(QFileInfo::exists(installedJson() + QStringLiteral(".bak.tmp")));
  EXPECT_FALSE(QFileInfo::exists(modulesDir() + QStringLiteral("/bible/my-orphan.sqlite")));
  EXPECT_TRUE(QFileInfo::exists(modulesDir() + QStringLiteral("/bible/kept.sqlite")));
  EXPECT_TRUE(QFileInfo::exists(modulesDir() + QStringLiteral("/notes.txt")));
  EXPECT_TRUE(QFileInfo::exists(modulesDir() + QStringLiteral("/other/x.sqlite")));
  EXPECT_TRUE(QFileInfo::exists(modulesDir() + QStringLiteral("/bible/kept.sqlite-journal")));
  // Sweeping leftovers is not a recovery, so the user is told nothing.
  EXPECT_FALSE(m->takeRecoveryNotice());
}

// An empty list is a valid registry, not a broken one: it stays "[]" to the byte.
TEST_F(RegistryTest, EmptyListLoadsAndStays) {
  writeFile(installedJson(), "[]");
  auto m = load();
  EXPECT_TRUE(m->installed().empty());
  EXPECT_EQ(readFile(installedJson()), "[]");
}

TEST_F(RegistryTest, UnsafeSharedAndMissingRecordsAreDropped) {
  const char* files[] = {"bible/a.sqlite", "bible/b.sqlite", "bible/c.sqlite"};
  // Only these three exist, so "gone" has a well-formed path with no file behind it.
  for (const char* f : files) moduleFile(QString::fromUtf8(f));
  auto record = [](const char* id, const char* file) {
    return QStringLiteral(R"({"id": "%1", "version": "1", "type": "bible", "file": "%2", "sha256": "0"})")
        .arg(QString::fromUtf8(id), QString::fromUtf8(file));
  };
  // Twelve records go in and two come out. The doubled escaping in "bs" passes through C++ and
  // then JSON, leaving one backslash in the path. "shares" loses to the first "a" over a.sqlite,
  // and stays dropped even though the second "a" moves that record to c.sqlite.
  const QStringList records = {
      record("a", "bible/a.sqlite"),       record("up", "bible/../a.sqlite"), record("bs", "bible\\\\a.sqlite"),
      record("colon", "c:/a.sqlite"),      record("abs", "/bible/a.sqlite"),  record("empty", "bible//a.sqlite"),
      record("dot", "./bible/a.sqlite"),   record("ext", "bible/a.db"),       record("shares", "bible/a.sqlite"),
      record("gone", "bible/gone.sqlite"), record("b", "bible/b.sqlite"),     record("a", "bible/c.sqlite"),
  };
  writeFile(installedJson(), ("[" + records.join(QStringLiteral(",")) + "]").toUtf8());
  auto m = load();
  // The second "a" keeps the first one's place with its own values.
  EXPECT_EQ(ids(*m), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(m->installedRecord(QStringLiteral("a"))->file, QStringLiteral("bible/c.sqlite"));
  // Dropped records are not carried along: the next save writes only the list in memory.
  m->saveInstalled();
  EXPECT_FALSE(readFile(installedJson()).contains("gone"));
}

// No files are created here, so the answer comes from the text of the path alone. A bare
// "kjv.sqlite" without a folder is accepted; "bible/kjv.sqlite.gz" fails because .sqlite must be
// the ending.
TEST_F(RegistryTest, SafeFileNames) {
  const std::pair<const char*, bool> cases[] = {
      {"bible/kjv.sqlite", true},     {"kjv.sqlite", true},           {"", false},
      {"bible/../kjv.sqlite", false}, {"../kjv.sqlite", false},       {"bible\\kjv.sqlite", false},
      {"c:kjv.sqlite", false},        {"/bible/kjv.sqlite", false},   {"bible//kjv.sqlite", false},
      {"bible/./kjv.sqlite", false},  {"bible/kjv.sqlite.gz", false}, {"bible/", false},
  };
  for (const auto& [file, safe] : cases)
    EXPECT_EQ(ModuleManager::isSafeModuleFile(QString::fromUtf8(file)), safe) << file;
}

// What is kept is the known fields with valid types. In "a", "personal" is a string and not a
// boolean, so it reads as false and is left out on saving, as is the unknown "extra".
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
  // The comparison is on exact text, so field order and indentation count. The title keeps "zh"
  // before "ko" as read; a QJsonObject would sort its keys and swap them.
  EXPECT_EQ(QString::fromUtf8(readFile(installedJson())), QStringLiteral(R"([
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

// Also a start with no installed.json at all.
TEST_F(RegistryTest, SweepsPartFilesAtAnyDepthButNotFolders) {
  writeFile(modulesDir() + QStringLiteral("/x.part"), "a");
  writeFile(modulesDir() + QStringLiteral("/bible/deep/y.sqlite.part"), "b");
  // The name matches but it is a folder, and the sweep takes files only.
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
  // Sets only id and version; the other fields keep their defaults.
  auto entry = [](const char* id, const char* version) {
    CatalogueEntry e;
    e.id = QString::fromUtf8(id);
    e.version = QString::fromUtf8(version);
    return e;
  };
  // Version parts compare as numbers: 10 is above 9, although as text "1.10" sorts before "1.9".
  EXPECT_EQ(m->moduleStatusOf(entry("a", "1.10")), ModuleStatus::updateAvailable);
  // Missing parts count as zero, so 1.0 and 1.0.0 are the same version and no update is due.
  EXPECT_EQ(m->moduleStatusOf(entry("b", "1.0")), ModuleStatus::installed);
  EXPECT_EQ(m->moduleStatusOf(entry("z", "1")), ModuleStatus::notInstalled);

  ModuleCatalogue c;
  // For p, 9 is well above the installed 1, so only its personal flag can keep it out of the
  // updates.
  c.modules = {entry("a", "1.10"), entry("b", "1.0"), entry("p", "9")};
  m->setCatalogue(c);
  ASSERT_EQ(m->updatableModules().size(), 1u);  // the personal module is never offered
  EXPECT_EQ(m->updatableModules()[0].id, QStringLiteral("a"));
  // The entries are unchanged; the higher schema demand alone withdraws the update for a.
  c.minAppSchema = 2;
  m->setCatalogue(c);
  EXPECT_TRUE(m->updatableModules().empty());
}

TEST_F(RegistryTest, AddLocalTakesOnlyPersonalModulesInPlace) {
  auto m = load();
  moduleFile(QStringLiteral("bible/mine.sqlite"));
  // Filled by position, so reordering the struct's fields would silently change what this record
  // says.
  InstalledModule r{QStringLiteral("mine"),
                    QStringLiteral("1"),
                    QStringLiteral("bible"),
                    QStringLiteral("bible/mine.sqlite"),
                    QStringLiteral("0"),
                    std::nullopt,
                    false,
                    std::nullopt};
  try {
    m->addLocal(r);
    // FAIL() returns from the test rather than throwing, so the handler below cannot swallow it.
    FAIL() << "not refused";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "addLocal: personal modules only");
  }
  // The refusal must come before the list is touched.
  EXPECT_TRUE(m->installed().empty());
  r.personal = true;
  m->addLocal(r);
  EXPECT_EQ(m->installed().size(), 1u);
  // Another id may not take the same file, nor a file that is not there.
  InstalledModule other = r;
  other.id = QStringLiteral("other");
  // The id is new, so the clash is over the file alone. This and the missing file raise
  // ModuleStateError, while a record that is not personal is an invalid argument.
  EXPECT_THROW(m->addLocal(other), ModuleStateError);
  other.file = QStringLiteral("bible/none.sqlite");
  EXPECT_THROW(m->addLocal(other), ModuleStateError);
  EXPECT_EQ(m->installed().size(), 1u);
}

// A kill between moving a new module file into place and saving the registry
// leaves the old version and hash recorded for the new file; the next start
// puts the record right and writes it.
TEST_F(RegistryTest, RecordsAreHealedFromTheirFilesAtStart) {
  const QString file = modulesDir() + QStringLiteral("/bible/a.sqlite");
  // Reads the file anew on each call, so it gives the old hash before a rewrite and the new one
  // after.
  auto sha = [&] {
    return QString::fromLatin1(QCryptographicHash::hash(readFile(file), QCryptographicHash::Sha256).toHex());
  };
  auto record = [](const QString& version, const QString& hash) {
    return QStringLiteral(R"([{"id": "a", "version": "%1", "type": "bible", "file": "bible/a.sqlite", "sha256": "%2"}])")
        .arg(version, hash)
        .toUtf8();
  };
  struct Case {
    const char* name;
    const char* newVersion;  // the file written after the registry; empty: the file stays
    // Looked at only when newVersion is set; an extra row on its own would change nothing.
    const char* extraRow;    // changes the bytes at the same version
    const char* healedVersion;
  };
  // The second case is the subtle one: the version stays "1", so only the changed bytes show that
  // the record is out of date.
  const Case cases[] = {
      {"new version renamed in", "2", "", "2"},
      {"same version, other bytes", "1", "other", "1"},
      {"untouched", "", "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(modulesDir()).removeRecursively();
    realModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
    const QString oldSha = sha();
    writeFile(installedJson(), record(QStringLiteral("1"), oldSha));
    const QByteArray registryBefore = readFile(installedJson());
    if (*c.newVersion) {
      // realModule() runs CREATE TABLE, which would fail on the database already there.
      QFile::remove(file);
      realModule(QStringLiteral("a"), QStringLiteral("bible"), QString::fromUtf8(c.newVersion));
      if (*c.extraRow) {
        auto db = db::Database::open(file, db::OpenMode::ReadWrite);
        db.exec("INSERT INTO module_info VALUES ('note', 'other')");
      }
      // The registry was written before the file, as a kill after the rename leaves it.
      QFile registry(installedJson());
      ASSERT_TRUE(registry.open(QIODevice::ReadWrite));
      // Both files were written moments apart; putting the registry back by 60 seconds makes the
      // module file plainly the newer one. Opening with ReadWrite keeps the content, and
      // setFileTime needs an open file.
      registry.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    const QString fileSha = sha();

    auto m = load();
    const InstalledModule* a = m->installedRecord(QStringLiteral("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->version, QString::fromUtf8(c.healedVersion));
    EXPECT_EQ(a->sha256, fileSha);
    // The file's own title, read in the same look at the file as its version.
    EXPECT_EQ(m->moduleOwnTitles(QStringLiteral("a")).get(QStringLiteral("ko")).value_or(QString()),
              QStringLiteral("내 것"));
    if (*c.newVersion) {
      // Checks the setup itself: if the bytes had not changed, the hash comparison above would
      // prove nothing.
      EXPECT_NE(fileSha, oldSha);
      EXPECT_EQ(readFile(installedJson()).contains(fileSha.toUtf8()), true);
      // The healed values must come from disk this time. The temporary manager lives until the end
      // of the statement, so the record pointer stays valid while it is read.
      EXPECT_EQ(load()->installedRecord(QStringLiteral("a"))->version, QString::fromUtf8(c.healedVersion));
    } else {
      EXPECT_EQ(readFile(installedJson()), registryBefore);  // nothing to heal, nothing written
    }
  }
}

// The start reads the module files' versions ahead, while the window is made;
// a file rewritten after that read (an install finishing meanwhile) is looked
// at again, so its record is healed as if nothing had been read ahead.
TEST_F(RegistryTest, TheStartsReadAheadCountsOnlyForFilesUnchangedSince) {
  const QString file = modulesDir() + QStringLiteral("/bible/a.sqlite");
  // Runs the given work at once on the calling thread, so the read-ahead is finished before the
  // file is rewritten. The trailing underscore is there because inline is a keyword.
  const auto inline_ = [](std::function<void()> fn) { fn(); };
  struct Case {
    const char* name;
    bool rewritten;
    const char* version;
  };
  for (const Case& c : {Case{"unchanged since", false, "1"}, Case{"rewritten since", true, "2"}}) {
    SCOPED_TRACE(c.name);
    QDir(modulesDir()).removeRecursively();
    realModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("1"));
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(readFile(file), QCryptographicHash::Sha256).toHex());
    writeFile(installedJson(),
              QStringLiteral(R"([{"id": "a", "version": "1", "type": "bible", "file": "bible/a.sqlite", "sha256": "%1"}])")
                  .arg(sha)
                  .toUtf8());
    // Has to run after the first file is written and before the rewrite; otherwise the second case
    // would have no outdated reading to reject.
    readModuleInfoAhead(modulesDir(), inline_);
    if (c.rewritten) {
      QFile::remove(file);
      realModule(QStringLiteral("a"), QStringLiteral("bible"), QStringLiteral("2"));
      QFile rewritten(file);
      ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
      // The rewrite may fall within the same clock tick as the first write, so the time is set 5
      // seconds ahead to make the change visible.
      rewritten.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    auto m = load();
    const InstalledModule* a = m->installedRecord(QStringLiteral("a"));
    ASSERT_TRUE(a);
    // In the rewritten case both the registry and the earlier reading say "1"; only a new look at
    // the file can give "2".
    EXPECT_EQ(a->version, QString::fromUtf8(c.version));
    EXPECT_EQ(m->moduleOwnTitles(QStringLiteral("a")).get(QStringLiteral("en")).value_or(QString()),
              QStringLiteral("Mine"));
  }
}

}  // namespace
}  // namespace tarvene
