// Zip archives of module files: the directory reader's limits, refused
// members, the bound on inflation, and one job for the whole archive.
#include <gtest/gtest.h>

#include <zip.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "module_fixtures.h"
#include "modules/module_file_import.h"
#include "modules/module_jobs.h"
#include "modules/zip_import.h"

namespace tarvene {
namespace {

// Builds zip archives with libzip, alters chosen header fields and checks what the reader and the
// import make of them. Bytes go from zipOf() through put16() and put32(), which patch them, to
// write(), and from there to list(), import() or importZipJob(). The helpers use fixed file names
// again and again, so each result is read into memory before the next build overwrites it. Limits
// are tested on the directory alone, refusals per member, and the last test looks at the job that
// covers a whole archive.
struct Member {
  QString name;
  QByteArray bytes;
  zip_int32_t method = ZIP_CM_DEFLATE;
  bool encrypted = false;
};

// EXPECT only records a failed open; the function goes on and returns an empty array, and the
// comparison in the test fails as well.
QByteArray readAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Writes the members in the given order and returns the finished archive as bytes. The order
// matters to callers, which find results and directory entries by position.
QByteArray zipOf(const QString& dir, const std::vector<Member>& members, const QByteArray& comment = {}) {
  const QString path = dir + QStringLiteral("/built.zip");
  QFile::remove(path);
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  for (const auto& m : members) {
    // libzip only keeps a pointer to these bytes, and the final 0 tells it not to free them. The
    // members therefore have to stay alive until zip_close, which reads and compresses them.
    zip_source_t* source =
        zip_source_buffer(archive, m.bytes.constData(), static_cast<zip_uint64_t>(m.bytes.size()), 0);
    // Once the file is added the archive owns the source, so it is not freed here. The flag marks
    // the name as UTF-8.
    const zip_int64_t index = zip_file_add(archive, m.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(index, 0);
    EXPECT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), m.method, 0), 0);
    if (m.encrypted) {
      EXPECT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_128, "pw"), 0);
    }
  }
  if (!comment.isEmpty()) {
    // The zip format stores the comment length in 16 bits, so 65535 bytes is the longest possible.
    EXPECT_EQ(zip_set_archive_comment(archive, comment.constData(), static_cast<zip_uint16_t>(comment.size())), 0);
  }
  // The archive is written to disk only here; reading the file earlier would not give the finished
  // bytes.
  EXPECT_EQ(zip_close(archive), 0);
  return readAll(path);
}

// Makes a very small Bible module: the two tables, an id and a type, without any verse.
QByteArray moduleBytes(const QString& dir, const QString& id) {
  const QString path = dir + QStringLiteral("/m.sqlite");
  QFile::remove(path);
  {
    // The inner block closes the database before the file is read, so that the bytes are complete.
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT, value TEXT)");
    db.exec("CREATE TABLE verses (book INTEGER, chapter INTEGER, verse INTEGER, text TEXT)");
    db.prepare("INSERT INTO module_info VALUES ('id', ?), ('type', 'bible')").bindAll(id).run();
  }
  return readAll(path);
}

// Zip stores numbers with the low byte first: 3 becomes 03 00. The array must already reach to at
// + 1, since bytes are replaced and none are added.
void put16(QByteArray& b, qsizetype at, quint16 v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
// Low half first, in the same byte order: 100 becomes 64 00 00 00.
void put32(QByteArray& b, qsizetype at, quint32 v) {
  put16(b, at, static_cast<quint16>(v & 0xFFFF));
  put16(b, at + 2, static_cast<quint16>(v >> 16));
}
// Searched from the back because the end record closes the archive and the same four bytes could
// also occur in member data. The result is -1 if there is none.
qsizetype endRecord(const QByteArray& zip) { return zip.lastIndexOf(QByteArray("PK\x05\x06", 4)); }
qsizetype centralRecord(const QByteArray& zip) { return zip.indexOf(QByteArray("PK\x01\x02", 4)); }

class ZipImportTest : public ::testing::Test {
 protected:
  void SetUp() override { setUiLang(UiLang::ko); }
  // Always the same path, so a path returned earlier points to the newest bytes after another
  // call.
  QString write(const QByteArray& bytes) {
    const QString path = fx.dir.path() + QStringLiteral("/picked.zip");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  // Reads only the directory; no member is unpacked.
  std::vector<ZipMember> list(const QByteArray& bytes) {
    QFile f(write(bytes));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return readZipDirectory(f);
  }
  // Returns the message of the refusal, or "(read)" when the directory was accepted. That marker
  // equals none of the expected messages, so an archive wrongly accepted fails the comparison.
  QString listingError(const QByteArray& bytes) {
    try {
      list(bytes);
    } catch (const ModuleImportError& e) {
      return e.message();
    }
    return QStringLiteral("(read)");
  }
  std::vector<ZipImportResult> import(const QByteArray& bytes) {
    return test::awaitTask(importZip(*fx.manager, write(bytes), {}, {}, {}));
  }
  // Part files directly in the modules folder; there must be none after an import, whether it
  // succeeded or not.
  QStringList leftovers() const { return QDir(fx.modulesDir()).entryList({QStringLiteral("*.part")}, QDir::Files); }

  test::ModuleFixture fx;
};

TEST_F(ZipImportTest, DirectoryLimits) {
  const QString damaged = localize(".zip 파일이 손상되었습니다.");
  const QString method = localize("이 .zip의 압축 방식은 읽을 수 없습니다. 일반 zip으로 다시 묶어 주세요.");
  const std::vector<Member> one = {{QStringLiteral("a.sqlite"), "abc"}};

  // The longest comment pushes the end record as far from the end of the file as it can be: 22
  // bytes of record plus 65535 of comment. The reader has to search that far back.
  const QByteArray commented = zipOf(fx.dir.path(), one, QByteArray(65535, 'c'));
  EXPECT_EQ(list(commented).size(), 1u);
  // The signature is there, but 10 bytes cannot hold an end record of 22.
  EXPECT_EQ(listingError("PK\x05\x06 short"), damaged);

  QByteArray zip64 = zipOf(fx.dir.path(), one);
  // Offset 10 holds the total number of entries. 0xFFFF there means that the real number is in a
  // zip64 record, a form that is refused.
  put16(zip64, endRecord(zip64) + 10, 0xFFFF);
  EXPECT_EQ(listingError(zip64), method);
  QByteArray offset64 = zipOf(fx.dir.path(), one);
  // Offset 16 holds the start of the directory; all bits set points to zip64 in the same way.
  put32(offset64, endRecord(offset64) + 16, 0xFFFFFFFFu);
  EXPECT_EQ(listingError(offset64), method);

  std::vector<Member> many;
  for (int i = 0; i < 500; ++i) many.push_back({QStringLiteral("f%1.txt").arg(i), "x", ZIP_CM_STORE});
  // Exactly 500 members still pass; the one added next makes 501 and is refused.
  EXPECT_EQ(list(zipOf(fx.dir.path(), many)).size(), 500u);
  many.push_back({QStringLiteral("last.txt"), "x", ZIP_CM_STORE});
  EXPECT_EQ(listingError(zipOf(fx.dir.path(), many)), localize(".zip 안 파일이 너무 많습니다 ({0}개까지)", {"500"}));

  QByteArray overCounted = zipOf(fx.dir.path(), {{"a.txt", "a"}, {"b.txt", "b"}});
  put16(overCounted, endRecord(overCounted) + 10, 3);
  // Offset 8 counts the entries on this disk. It is changed along with the total so that the two
  // agree, and the only thing wrong is a third entry that does not exist.
  put16(overCounted, endRecord(overCounted) + 8, 3);
  EXPECT_EQ(listingError(overCounted), damaged);
}

TEST_F(ZipImportTest, MembersAreImportedSkippedOrRefusedOneByOne) {
  const QByteArray a = moduleBytes(fx.dir.path(), QStringLiteral("alpha"));
  const QByteArray b = moduleBytes(fx.dir.path(), QStringLiteral("beta"));
  const QByteArray c = moduleBytes(fx.dir.path(), QStringLiteral("gamma"));
  // Seven members but five results: the __MACOSX entry and the one whose name starts with ._ are
  // passed over without a word. The others cover an upper-case ending, a gzip file in a subfolder,
  // a foreign file, an encrypted member and an unsupported method.
  QByteArray zip = zipOf(fx.dir.path(), {
                                            {QStringLiteral("ALPHA.SQLITE"), a},
                                            {QStringLiteral("sub/beta.sqlite.gz"), test::gzip(b)},
                                            {QStringLiteral("__MACOSX/._alpha.sqlite"), "junk"},
                                            {QStringLiteral("sub/._beta.sqlite"), "junk"},
                                            {QStringLiteral("readme.txt"), "hello"},
                                            {QStringLiteral("locked.sqlite"), c, ZIP_CM_DEFLATE, true},
                                            {QStringLiteral("odd.sqlite"), c, ZIP_CM_STORE},
                                        });
  // The last member claims bzip2, which the reader refuses.
  qsizetype at = centralRecord(zip);
  // Six steps lead from the first directory entry to the seventh. An entry is 46 bytes plus the
  // lengths of name, extra field and comment, stored at 28, 30 and 32. ALPHA.SQLITE alone adds 12.
  // The casts matter because a plain char may be negative from 0x80 on, which would shorten the
  // step.
  for (int i = 0; i < 6; ++i)
    at += 46 + static_cast<uchar>(zip[at + 28]) + (static_cast<uchar>(zip[at + 29]) << 8) +
          static_cast<uchar>(zip[at + 30]) + (static_cast<uchar>(zip[at + 31]) << 8) +
          static_cast<uchar>(zip[at + 32]) + (static_cast<uchar>(zip[at + 33]) << 8);
  // Offset 10 of a directory entry is the compression method, and 12 stands for bzip2.
  put16(zip, at + 10, 12);

  const auto results = import(zip);
  // Results keep the order of the archive, so the indexes below match the members that were not
  // passed over.
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0].module->id, QStringLiteral("alpha"));
  EXPECT_EQ(results[1].module->id, QStringLiteral("beta"));
  EXPECT_EQ(results[2].error, localize("타르벤 모듈 파일(.sqlite·.sqlite.gz)이 아닙니다"));
  EXPECT_EQ(results[3].error, localize("암호가 걸린 .zip은 가져올 수 없습니다."));
  EXPECT_EQ(results[4].error, localize("이 .zip의 압축 방식은 읽을 수 없습니다. 일반 zip으로 다시 묶어 주세요."));
  // Equal to the bytes before gzip: the installed file is the unpacked module, not the .gz from
  // the archive.
  EXPECT_EQ(readAll(fx.manager->moduleFilePath(*results[1].module)), b);
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ZipImportTest, InflationStopsBeyondTheDeclaredSize) {
  // It starts as a module file would, so only its size gives it away.
  QByteArray bomb = QByteArray("SQLite format 3\0", 16) + QByteArray(4 * 1024 * 1024, '\0');
  QByteArray zip = zipOf(fx.dir.path(), {{QStringLiteral("bomb.sqlite"), bomb}});
  // Offset 24 holds the unpacked size. The directory now claims 100 bytes while the data unpacks
  // to 16 bytes plus 4 MiB.
  put32(zip, centralRecord(zip) + 24, 100);
  const auto results = import(zip);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, localize("파일이 너무 큽니다 ({0} MB까지)", {"1024"}));
  // The part file begun for this member must be gone after the refusal.
  EXPECT_TRUE(leftovers().isEmpty());
}

// An honest member that is no module is refused on its first bytes: the rest
// is never inflated.
TEST_F(ZipImportTest, AMemberThatIsNoModuleIsRefusedBeforeItIsInflated) {
  // 64 MiB of zeros shrink to very little, so the archive stays small while unpacking it in full
  // would be plain to see.
  const qsizetype size = 64 * 1024 * 1024;
  const QByteArray zip = zipOf(fx.dir.path(), {{QStringLiteral("big.sqlite"), QByteArray(size, '\0')}});
  const QString path = write(zip);
  const auto members = list(zip);
  ASSERT_EQ(members.size(), 1u);
  // The declared size is the true one here, so the refusal cannot come from a wrong size.
  ASSERT_EQ(members[0].uncompressedSize, quint32(size));
  const QString out = fx.dir.path() + QStringLiteral("/out.part");
  // Returns the error text, or no value if the member came out. Zeros are not how an SQLite file
  // begins, so the first bytes decide.
  EXPECT_EQ(extractZipMember(path, members[0], out, QStringLiteral("ko")),
            localize("타르벤 모듈 파일(SQLite)이 아닙니다"));
  // Far less than 64 MiB was written, which shows that unpacking stopped early and was not judged
  // only at the end.
  EXPECT_LT(QFileInfo(out).size(), 1024 * 1024);
  // A real module still comes out whole.
  const QByteArray module = moduleBytes(fx.dir.path(), QStringLiteral("m"));
  const QByteArray good = zipOf(fx.dir.path(), {{QStringLiteral("m.sqlite"), module}});
  const QString goodPath = write(good);
  // list() writes the same bytes to the same path again, so goodPath still names the right
  // archive. The output file of the refused member is used again and must hold only the new
  // module.
  EXPECT_EQ(extractZipMember(goodPath, list(good)[0], out, QStringLiteral("ko")), std::nullopt);
  EXPECT_EQ(readAll(out), module);
}

TEST_F(ZipImportTest, TheArchiveIsOneJob) {
  const QByteArray zip = zipOf(fx.dir.path(), {{QStringLiteral("a.sqlite"), moduleBytes(fx.dir.path(), "one")},
                                               {QStringLiteral("notes.txt"), "x"}});
  const auto results = test::awaitTask(importZipJob(*fx.controller, write(zip)));
  ASSERT_EQ(results.size(), 2u);
  const auto job = fx.controller->state<ModuleJobState>().moduleJob;
  ASSERT_TRUE(job && job->finished);
  ASSERT_EQ(job->items.size(), 2u);
  // The item bears the id stored inside the module, "one", not the file name a.sqlite.
  EXPECT_EQ(job->items[0]->id, QStringLiteral("one"));
  EXPECT_EQ(job->items[0]->step, UpdateStep::done);
  // A file that is no module counts as skipped, so it does not turn the archive's job into a
  // failed one.
  EXPECT_EQ(job->items[1]->step, UpdateStep::skipped);
  EXPECT_EQ(job->plannedCount, 0);

  // Only a bare signature, so the directory cannot be read. The caller gets the exception, and the
  // job must still be closed with the same reason.
  EXPECT_THROW(test::awaitTask(importZipJob(*fx.controller, write("PK\x05\x06"))), ModuleImportError);
  // Read from the state again, because the failed import has put its own job there.
  const auto failed = fx.controller->state<ModuleJobState>().moduleJob;
  EXPECT_TRUE(failed->finished);
  EXPECT_TRUE(failed->items.empty());
  EXPECT_EQ(failed->error, localize(".zip 파일이 손상되었습니다."));
  // The flag has to drop on the way out through the exception too, or later jobs would find the
  // state busy.
  EXPECT_FALSE(fx.controller->state<ModuleJobState>().moduleBusy);
  EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
}  // namespace tarvene
