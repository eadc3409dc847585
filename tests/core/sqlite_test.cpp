/*
 * Runs the SQLite wrapper against real databases: in memory where only statements matter, and in a
 * temporary directory where the open mode or the file's bytes decide the outcome. Each test builds
 * its own database, so nothing passes between them and their order is free. Failures of the
 * database are expected as SqliteError, while an exception thrown by a transaction body must reach
 * the caller with its own type.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "core/db/sqlite.h"
#include "support/test_support.h"

using namespace tarvene::db;

TEST(Sqlite, BindsAndReadsEveryTypeByIndexAndName) {
  auto db = Database::openMemory();
  db.exec("CREATE TABLE t (a INTEGER, b REAL, c TEXT, d BLOB, e TEXT)");
  auto ins = db.prepare("INSERT INTO t VALUES (:a, :b, :c, :d, :e)");
  // The value 1 << 40 needs more than 32 bits, so a bind or a read that narrowed to int would lose
  // it.
  ins.bind(":a", int64_t{1} << 40).bind(":b", 2.5).bind(":c", QStringLiteral("창세기 ἀρχῇ"));
  // The explicit length of 3 keeps the leading zero byte; without it QByteArray would stop there
  // and be empty.
  ins.bind(":d", QByteArray("\0\1\2", 3)).bind(":e", Null{});
  EXPECT_EQ(ins.run(), 1);
  auto st = db.prepare("SELECT * FROM t");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.int64("a"), int64_t{1} << 40);
  EXPECT_DOUBLE_EQ(st.real("b"), 2.5);
  EXPECT_EQ(st.text("c"), QStringLiteral("창세기 ἀρχῇ"));
  EXPECT_EQ(st.blob("d"), QByteArray("\0\1\2", 3));
  EXPECT_TRUE(st.isNull("e"));
  EXPECT_FALSE(st.optText("e").has_value());
  EXPECT_EQ(st.columnIndex("missing"), -1);
  // An unknown name gives -1 when asked for its index, but throws when a value is read by it.
  EXPECT_THROW(st.text("missing"), SqliteError);
  EXPECT_FALSE(st.step());
}

TEST(Sqlite, TransactionRollsBackWhenTheBodyThrows) {
  auto db = Database::openMemory();
  db.exec("CREATE TABLE t (x INTEGER)");
  EXPECT_THROW(inTransaction(db,
                             [&] {
                               db.exec("INSERT INTO t VALUES (1)");
                               throw std::runtime_error("boom");
                             }),
               std::runtime_error);
  // The insert itself succeeded before the throw, so a count of 0 can only come from the rollback.
  EXPECT_EQ(db.scalarInt("SELECT count(*) FROM t"), 0);
  // The connection must still be usable after the rollback, and a final count of 1, not 2, shows
  // the first row did not come back.
  inTransaction(db, [&] { db.exec("INSERT INTO t VALUES (2)"); });
  EXPECT_EQ(db.scalarInt("SELECT count(*) FROM t"), 1);
}

TEST(Sqlite, CorruptFileReportsTheExtendedCode) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bad.sqlite"));
  tarvene::test::writeFile(path, QByteArray(4096, 'x'));
  try {
    auto db = Database::open(path, OpenMode::ReadOnly);
    // SQLite reads the file lazily, so opening may succeed on garbage; the query forces the first
    // page to be read.
    db.scalarInt("SELECT count(*) FROM sqlite_master");
    FAIL() << "a corrupt file was read";
  } catch (const SqliteError& e) {
    EXPECT_EQ(e.code(), SQLITE_NOTADB);
    EXPECT_EQ(e.extendedCode(), SQLITE_NOTADB);
  }
}

TEST(Sqlite, UntrustedFilesAreReadOnlyAndDefensive) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("m.sqlite"));
  {
    // The inner block destroys the writing Database before the same path is opened again.
    auto db = Database::open(path, OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT, value TEXT); INSERT INTO module_info VALUES ('id','kjv')");
  }
  auto db = Database::open(path, OpenMode::Untrusted);
  EXPECT_TRUE(db.readOnly());
  EXPECT_EQ(db.scalarText("SELECT value FROM module_info"), QStringLiteral("kjv"));
  EXPECT_THROW(db.exec("INSERT INTO module_info VALUES ('a','b')"), SqliteError);
  EXPECT_EQ(db.scalarInt("PRAGMA trusted_schema"), 0);
  // This mode does not create a missing file; opening one throws.
  EXPECT_THROW(Database::open(dir.filePath(QStringLiteral("none.sqlite")), OpenMode::Untrusted), SqliteError);
}

TEST(Sqlite, QuotedIdentifiersCannotEscape) {
  auto db = Database::openMemory();
  // Left undoubled, the quote would end the identifier and let exec, which runs several
  // statements, drop t.
  const QString evil = QStringLiteral("x\"; DROP TABLE t; --");
  db.exec("CREATE TABLE t (v)");
  db.exec(("CREATE TABLE " + quoteIdentifier(evil) + " (v)").toStdString());
  EXPECT_TRUE(db.tableExists(evil));
  EXPECT_TRUE(db.tableExists(QStringLiteral("t")));
}
