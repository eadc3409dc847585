// Importing module files of the user's own: plain and gzip, every refusal, and
// no staging file left behind.
#include <gtest/gtest.h>

#include <zlib.h>
#include <QDir>
#include <QFile>

#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "module_fixtures.h"
#include "modules/module_errors.h"
#include "modules/module_file_import.h"
#include "modules/module_jobs.h"

namespace tarvene {
namespace {

using Info = std::vector<std::pair<QString, QString>>;

// Builds a real SQLite file in dir, closes it and returns its bytes. The flags leave out one table
// at a time, so that a test can make a file that is a sound database but not a sound module.
QByteArray moduleBytes(const QString& dir, const Info& info, bool withInfoTable = true, bool withVerses = true,
                       const char* extraSql = nullptr) {
  const QString path = dir + QStringLiteral("/built.sqlite");
  // Each call reuses the same path, so the database of the call before has to go first; otherwise
  // CREATE TABLE would meet a table that already exists.
  QFile::remove(path);
  {
    // The inner block ends the connection's life before the file is read back below, so the bytes
    // are those of a closed database.
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    if (withInfoTable) {
      db.exec("CREATE TABLE module_info (key TEXT, value TEXT)");
      for (const auto& [k, v] : info) db.prepare("INSERT INTO module_info VALUES (?, ?)").bindAll(k, v).run();
    }
    if (withVerses) db.exec("CREATE TABLE verses (book INTEGER, chapter INTEGER, verse INTEGER, text TEXT)");
    // Runs last, after the optional tables. A caller that wants to create its own object called
    // verses must pass withVerses as false, or the name is already taken.
    if (extraSql) db.exec(extraSql);
  }
  QFile f(path);
  // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Compresses in a single deflate call, which works because the output buffer is sized for the
// worst case beforehand.
QByteArray gzipped(const QByteArray& bytes) {
  z_stream z{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer in place of its
  // own zlib wrapper.
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound needs the initialised stream, since the bound depends on its settings; hence the
  // order after deflateInit2.
  QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(bytes.size()))) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // Z_STREAM_END means that all input was taken and the trailer written. Z_OK here would mean that
  // the buffer was too small and the result cut short.
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // The buffer was made larger than needed; without this cut the gzip data would be followed by
  // zero bytes.
  out.resize(static_cast<qsizetype>(z.total_out));
  deflateEnd(&z);
  return out;
}

// A complete set of rows for a Bible that can be imported. The English title is empty on purpose:
// the import is expected to drop it and keep the Korean one.
Info bibleInfo(const QString& id, const QString& version = QStringLiteral("1.0")) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("type"), QStringLiteral("bible")},
          {QStringLiteral("version"), version},
          {QStringLiteral("title"), QStringLiteral(R"({"ko":"내 성경","en":""})")}};
}

class ModuleFileImportTest : public ::testing::Test {
 protected:
  // The language is fixed before each test, so that the refusal texts and the localize calls they
  // are compared with are made under the same one.
  void SetUp() override { setUiLang(UiLang::ko); }
  // Opening for writing truncates, so a name can be used again for the next case. The QFile closes
  // as it leaves the scope, which puts the bytes on disk before the caller imports the path.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = fx.dir.path() + QStringLiteral("/") + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Runs the import to its end and rethrows what it threw. The callback notes each id announced
  // for replacement, so a test can tell how far the import came.
  InstalledModule import(const QString& path, std::optional<QString> expectedId = std::nullopt,
                         std::optional<QString> expectedType = std::nullopt) {
    return test::awaitTask(importModuleFile(
        *fx.manager, path, [this](const QString& id) { replacing << id; }, expectedId, expectedType));
  }
  // Turns a refusal into its message. Only ModuleImportError is caught: an error of another type
  // passes through and fails the test instead of looking like a refusal.
  QString failure(const QString& path, std::optional<QString> expectedId = std::nullopt,
                  std::optional<QString> expectedType = std::nullopt) {
    try {
      import(path, expectedId, expectedType);
    } catch (const ModuleImportError& e) {
      return e.message();
    }
    // Returned when nothing was thrown, so that a file accepted by mistake shows up as a plain
    // text mismatch.
    return QStringLiteral("(imported)");
  }
  // Looks directly in the modules folder and not in its subfolders, so it sees staged copies lying
  // at the top level.
  QStringList leftovers() const { return QDir(fx.modulesDir()).entryList({QStringLiteral("*.part")}, QDir::Files); }

  test::ModuleFixture fx;
  QStringList replacing;
};

TEST_F(ModuleFileImportTest, PlainAndGzipFilesInstallAsPersonalModules) {
  const QByteArray plain = moduleBytes(fx.dir.path(), bibleInfo(QStringLiteral("mine")));
  const InstalledModule a = import(write(QStringLiteral("mine.sqlite"), plain));
  // The installed path is built from the kind and the id in module_info.
  EXPECT_EQ(a.file, QStringLiteral("bible/mine.sqlite"));
  EXPECT_TRUE(a.personal);
  EXPECT_EQ(a.version, QStringLiteral("1.0"));
  // The recorded checksum is that of the file's plain bytes; the second half of the test shows the
  // same for a compressed source.
  EXPECT_EQ(a.sha256, QString::fromLatin1(QCryptographicHash::hash(plain, QCryptographicHash::Sha256).toHex()));
  EXPECT_EQ(a.title, (TitleMap{{QStringLiteral("ko"), QStringLiteral("내 성경")}}));
  // The callback runs for a first import too, when there is no older module to replace.
  EXPECT_EQ(replacing, QStringList{QStringLiteral("mine")});
  ASSERT_NE(fx.manager->installedRecord(QStringLiteral("mine")), nullptr);

  // The second module has a version of blanks and no title row, which brings in both defaults:
  // version "0", and the id as the title in Korean and English.
  const QByteArray other = moduleBytes(fx.dir.path(), {{QStringLiteral("id"), QStringLiteral("notes.x")},
                                                       {QStringLiteral("type"), QStringLiteral("commentary")},
                                                       {QStringLiteral("version"), QStringLiteral("  ")}});
  const InstalledModule b = import(write(QStringLiteral("notes.sqlite.gz"), gzipped(other)));
  EXPECT_EQ(b.version, QStringLiteral("0"));
  // The hash is taken over the unpacked database, not over the .gz file that was picked, and the
  // installed file holds those same unpacked bytes.
  EXPECT_EQ(b.sha256, QString::fromLatin1(QCryptographicHash::hash(other, QCryptographicHash::Sha256).toHex()));
  EXPECT_EQ(b.title, (TitleMap{{QStringLiteral("ko"), QStringLiteral("notes.x")},
                               {QStringLiteral("en"), QStringLiteral("notes.x")}}));
  QFile installed(fx.manager->moduleFilePath(b));
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_EQ(installed.readAll(), other);
  EXPECT_TRUE(leftovers().isEmpty());
}

// The rows below are filled in by position, so the order of the fields matters. Since expected has
// no default and stands after the three flags, a row must spell out gzip, infoTable and verses
// before it.
struct Refusal {
  const char* name;
  Info info;
  bool gzip = false;
  bool infoTable = true;
  bool verses = true;
  const char* expected;
  // Values for the {0} placeholders of the expected text.
  QStringList args = {};
  // Extra statement handed to moduleBytes, used to create a view where a table is required.
  const char* sql = nullptr;
};

TEST_F(ModuleFileImportTest, RefusesWhatItCannotInstallAndLeavesNoStagingFile) {
  // Starts from a module that would be accepted and changes one value, so that each refusal has a
  // single cause. A key that bibleInfo does not list is ignored, apart from schema_version.
  auto with = [](const QString& key, const QString& value) {
    Info info = bibleInfo(QStringLiteral("ok"));
    for (auto& [k, v] : info)
      if (k == key) v = value;
    // bibleInfo has no schema_version row, so the loop above finds nothing to change and the pair
    // has to be added.
    if (key == QStringLiteral("schema_version")) info.push_back({key, value});
    return info;
  };
  // A schema newer than the program knows asks for an update, while 0, -1 and text are called
  // invalid. A view named verses is refused in spite of having the right columns, since a table is
  // required.
  const std::vector<Refusal> cases = {
      {"upper-case id", with("id", "Mine"), false, true, true, "모듈 id가 올바르지 않습니다 ({0})", {"Mine"}},
      {"id starting with a dot", with("id", ".x"), false, true, true, "모듈 id가 올바르지 않습니다 ({0})", {".x"}},
      {"id starting with a dash", with("id", "-x"), false, true, true, "모듈 id가 올바르지 않습니다 ({0})", {"-x"}},
      {"id of 65 characters",
       with("id", QString(65, 'a')),
       false,
       true,
       true,
       "모듈 id가 올바르지 않습니다 ({0})",
       {QString(65, 'a')}},
      {"reserved id core", with("id", "core"), false, true, true, "모듈 id가 올바르지 않습니다 ({0})", {"core"}},
      {"kind core", with("type", "core"), false, true, true, "가져올 수 없는 자료 종류입니다 ({0})", {"core"}},
      {"kind voice", with("type", "voice"), false, true, true, "가져올 수 없는 자료 종류입니다 ({0})", {"voice"}},
      {"schema 2", with("schema_version", "2"), false, true, true,
       "이 자료를 읽으려면 타르벤를 새 버전으로 업데이트해야 합니다."},
      {"schema 0", with("schema_version", "0"), false, true, true, "모듈 schema_version이 올바르지 않습니다"},
      {"schema -1", with("schema_version", "-1"), false, true, true, "모듈 schema_version이 올바르지 않습니다"},
      {"schema text", with("schema_version", "one"), false, true, true, "모듈 schema_version이 올바르지 않습니다"},
      {"no module_info", {}, true, false, true, "타르벤 모듈 파일이 아닙니다 (module_info 표가 없음)"},
      {"bible without verses", bibleInfo("empty"), false, true, false, "성경 모듈에 verses 표가 없습니다"},
      {"verses is a view",
       bibleInfo("view"),
       false,
       true,
       false,
       "성경 모듈에 verses 표가 없습니다",
       {},
       "CREATE VIEW verses AS SELECT 1 AS book, 1 AS chapter, 1 AS verse, 'x' AS text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = moduleBytes(fx.dir.path(), c.info, c.infoTable, c.verses, c.sql);
    // The compressed case is still written under the name case.sqlite, yet its missing module_info
    // is expected to be found. The import must therefore recognise gzip by content and not by the
    // file name.
    if (c.gzip) bytes = gzipped(bytes);
    EXPECT_EQ(failure(write(QStringLiteral("case.sqlite"), bytes)), localize(c.expected, c.args));
    // Checked inside the loop, so that the trace names the case which left a staged copy behind.
    EXPECT_TRUE(leftovers().isEmpty());
  }
  EXPECT_TRUE(fx.manager->installed().empty() || !fx.manager->installedRecord(QStringLiteral("ok")));
  // No refusal in the table may come after the replacement callback: by then the caller may
  // already have closed the module that is about to be replaced.
  EXPECT_TRUE(replacing.isEmpty());
}

TEST_F(ModuleFileImportTest, RefusesDamagedAndForeignFiles) {
  const QByteArray good = gzipped(moduleBytes(fx.dir.path(), bibleInfo(QStringLiteral("g"))));
  QByteArray corrupt = good;
  // The gzip header written by gzipped takes ten bytes, so starting at 20 leaves it intact and
  // damages the compressed data. The file still looks like gzip and fails while being unpacked.
  for (qsizetype i = 20; i < 60 && i < corrupt.size(); ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
  const QString gzipText = localize("압축(.gz)을 풀 수 없습니다 — 파일이 깨졌습니다");
  EXPECT_EQ(failure(write(QStringLiteral("bad.gz"), corrupt)), gzipText);
  // Half of the stream has no end marker, so input that runs out early must count as damage and
  // not as a shorter file.
  EXPECT_EQ(failure(write(QStringLiteral("cut.gz"), good.left(good.size() / 2))), gzipText);
  // This one unpacks without trouble; it is the content that is not a database, which gives a
  // different message from the two above.
  EXPECT_EQ(failure(write(QStringLiteral("text.gz"), gzipped("just some text, no database"))),
            localize("타르벤 모듈 파일(SQLite)이 아닙니다"));
  // The text starts like the SQLite header but has a space where the header string ends in a zero
  // byte, so a look at the first words is not enough.
  EXPECT_EQ(failure(write(QStringLiteral("text.sqlite"), "SQLite format 3 but not really")),
            localize("타르벤 모듈 파일(SQLite)이 아닙니다"));
  EXPECT_EQ(failure(fx.dir.path() + QStringLiteral("/missing.sqlite")), localize("파일을 찾을 수 없습니다"));
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ModuleFileImportTest, ExpectedIdAndKindMustMatch) {
  const QString path = write(QStringLiteral("m.sqlite"), moduleBytes(fx.dir.path(), bibleInfo(QStringLiteral("m"))));
  EXPECT_EQ(failure(path, QStringLiteral("other")),
            localize("다른 자료의 파일입니다 — 필요한 자료: {0}, 고른 파일: {1}", {"other", "m"}));
  // The id fits here, so the wrong kind is the sole reason left for the refusal.
  EXPECT_EQ(failure(path, QStringLiteral("m"), QStringLiteral("lexicon")),
            localize("자료 종류가 다릅니다 — 필요한 종류: {0}, 고른 파일: {1}", {"lexicon", "bible"}));
  // The same file goes in once both expectations hold, which also shows that the two refusals left
  // nothing in the way.
  EXPECT_EQ(import(path, QStringLiteral("m"), QStringLiteral("bible")).id, QStringLiteral("m"));
}

TEST_F(ModuleFileImportTest, ServerModuleBlocksTheImportUntilDeleted) {
  // Installed without the personal flag, which is what marks the record as a server module.
  fx.install(QStringLiteral("kjv"), QStringLiteral("bible"), QStringLiteral("3"));
  const QString path =
      write(QStringLiteral("kjv.sqlite"), moduleBytes(fx.dir.path(), bibleInfo(QStringLiteral("kjv"))));
  EXPECT_EQ(failure(path), localize("이미 서버에서 받은 자료입니다 ({0}) — 바꾸려면 먼저 지우세요", {"kjv"}));
  // Once the record is gone the same path imports, and the new record is a personal one.
  fx.manager->removeInstalledModule(QStringLiteral("kjv"));
  EXPECT_TRUE(import(path).personal);
}

// The staged copy goes over the old file in one rename: when that rename
// fails, the old module stays whole and recorded.
TEST_F(ModuleFileImportTest, ReplacingAPersonalModuleNeverLeavesItWithoutAFile) {
  // These bytes are kept to compare with the installed file after the failed replacement.
  const QByteArray v1 = moduleBytes(fx.dir.path(), bibleInfo(QStringLiteral("p"), "1"));
  const InstalledModule first = import(write(QStringLiteral("p1.sqlite"), v1));
  const QString target = fx.manager->moduleFilePath(first);
  const QString v2 =
      write(QStringLiteral("p2.sqlite"), moduleBytes(fx.dir.path(), bibleInfo(QStringLiteral("p"), "2")));
  // A folder in place of the staged copy makes the move into place fail.
  auto sabotage = [this](const QString&) {
    // Relies on the staged copy being in the modules folder by the time the callback runs. If
    // there were none, the loop would do nothing, the import would succeed and the EXPECT_THROW
    // below would fail.
    for (const QString& part : QDir(fx.modulesDir()).entryList({QStringLiteral("*.part")}, QDir::Files)) {
      const QString path = fx.modulesDir() + QLatin1Char('/') + part;
      QFile::remove(path);
      QDir().mkpath(path + QStringLiteral("/inside"));
    }
  };
  // Calls importModuleFile directly, because the fixture's import helper passes a callback of its
  // own.
  EXPECT_THROW(test::awaitTask(importModuleFile(*fx.manager, v2, sabotage)), ModuleFileError);
  QFile kept(target);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), v1);
  ASSERT_NE(fx.manager->installedRecord(QStringLiteral("p")), nullptr);
  EXPECT_EQ(fx.manager->installedRecord(QStringLiteral("p"))->version, QStringLiteral("1"));
}

TEST_F(ModuleFileImportTest, TitlesFromModuleInfo) {
  const TitleMap fallback{{QStringLiteral("ko"), QStringLiteral("f")}};
  // Both a missing value and a blank one yield the fallback titles.
  EXPECT_EQ(titleFromModuleInfo(std::nullopt, fallback), fallback);
  EXPECT_EQ(titleFromModuleInfo(QStringLiteral("   "), fallback), fallback);
  // A value that is not JSON is taken as the title itself, trimmed and used for both languages.
  EXPECT_EQ(
      titleFromModuleInfo(QStringLiteral(" Plain "), fallback),
      (TitleMap{{QStringLiteral("ko"), QStringLiteral("Plain")}, {QStringLiteral("en"), QStringLiteral("Plain")}}));
  EXPECT_EQ(titleFromModuleInfo(QStringLiteral(R"({"ko":"가","en":""})"), fallback),
            (TitleMap{{QStringLiteral("ko"), QStringLiteral("가")}}));
  // JSON whose title is not a string does not count as a title map, so the raw text is used like
  // any plain title.
  EXPECT_EQ(titleFromModuleInfo(QStringLiteral(R"({"ko":1})"), fallback),
            (TitleMap{{QStringLiteral("ko"), QStringLiteral(R"({"ko":1})")},
                      {QStringLiteral("en"), QStringLiteral(R"({"ko":1})")}}));
}

TEST_F(ModuleFileImportTest, JobShowsTheOldVersionOfAReimportedPersonalModule) {
  const QString v1 =
      write(QStringLiteral("p1.sqlite"), moduleBytes(fx.dir.path(), bibleInfo(QStringLiteral("p"), "1")));
  // The first import leaves the record from which the second job takes its old version.
  test::awaitTask(importModuleFileJob(*fx.controller, v1));
  const QString v2 =
      write(QStringLiteral("p2.sqlite"), moduleBytes(fx.dir.path(), bibleInfo(QStringLiteral("p"), "2")));
  const InstalledModule m = test::awaitTask(importModuleFileJob(*fx.controller, v2));
  EXPECT_EQ(m.version, QStringLiteral("2"));
  const auto job = fx.controller->state<ModuleJobState>().moduleJob;
  ASSERT_TRUE(job && job->finished);
  ASSERT_EQ(job->items.size(), 1u);
  EXPECT_EQ(job->items[0]->step, UpdateStep::done);
  EXPECT_EQ(job->items[0]->fromVersion, QStringLiteral("1"));
  EXPECT_EQ(job->items[0]->toVersion, QStringLiteral("2"));
  EXPECT_GT(job->items[0]->downloadSize, 0);
  EXPECT_FALSE(fx.controller->state<ModuleJobState>().moduleBusy);
  EXPECT_FALSE(fx.controller->state<ModuleJobState>().replacingModules);

  // A failed import has to do two things: throw to its caller, and leave a finished job whose item
  // carries the same error text for the screen.
  const QString bad = write(QStringLiteral("bad.sqlite"), "nope");
  EXPECT_THROW(test::awaitTask(importModuleFileJob(*fx.controller, bad)), ModuleImportError);
  const auto failedJob = fx.controller->state<ModuleJobState>().moduleJob;
  ASSERT_TRUE(failedJob && failedJob->finished);
  EXPECT_EQ(failedJob->items[0]->step, UpdateStep::failed);
  EXPECT_EQ(failedJob->items[0]->error, localize("타르벤 모듈 파일(SQLite)이 아닙니다"));
  EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
}  // namespace tarvene
