/*
 * Builds the input files that the import tests read: zip archives put together from plain bytes,
 * and small SQLite Bibles in two layouts. makeZip goes through its entries once, writing headers
 * and bodies to one buffer while the directory grows in a second, then joins the two and closes
 * with the end record. The SQLite writers differ only in their SQL and share one routine that
 * inserts in a single transaction. verseText works at the other end, looking up a verse in a
 * parsed Bible so that a test can compare it.
 */
#include "import_fixtures.h"

#include <zlib.h>

#include "core/db/sqlite.h"

namespace tarvene::bibleimport::test {

namespace {

// Writes the low byte first whatever the machine's order, as zip requires. Anything above 16 bits
// is dropped silently.
void put16(QByteArray& b, quint32 v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

QByteArray deflateRaw(const QByteArray& data) {
  z_stream zs{};
  // The negative window size asks for raw deflate data without a zlib header or checksum, which is
  // the form zip members use.
  deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size for this stream, so one deflate call with Z_FINISH can
  // take the whole input. The spare room is cut off afterwards by total_out.
  QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  zs.avail_in = uInt(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(int(zs.total_out));
  deflateEnd(&zs);
  return out;
}

}  // namespace

QByteArray makeZip(const std::vector<ZipEntry>& entries) {
  QByteArray out;
  QByteArray central;
  for (const ZipEntry& e : entries) {
    const QByteArray name = e.name.toUtf8();
    const QByteArray body = e.deflate ? deflateRaw(e.data) : e.data;
    // An explicit method changes only the number in the two headers. The body is still deflated or
    // stored as e.deflate says, so a test can label stored bytes with a method that was never
    // applied.
    const quint32 method = e.method >= 0 ? quint32(e.method) : (e.deflate ? 8u : 0u);
    // Taken over the unpacked data, as the zip format defines it, even when the body is deflated.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), uInt(e.data.size())));
    // Must be read before the local header is appended, because the directory entry points back to
    // that header's first byte.
    const quint32 offset = quint32(out.size());
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, quint32(e.flags));
    put16(out, method);
    put32(out, 0);
    put32(out, crc);
    put32(out, quint32(body.size()));
    put32(out, quint32(e.data.size()));
    put16(out, quint32(name.size()));
    put16(out, 0);
    out += name;
    out += body;

    // Repeats the local header's values, so the two agree unless a test patches the bytes later.
    // The unpacked size lands at offset 24 of this record, which the tests that change it rely on.
    put32(central, 0x02014B50);
    put16(central, 20);
    put16(central, 20);
    put16(central, quint32(e.flags));
    put16(central, method);
    put32(central, 0);
    put32(central, crc);
    put32(central, quint32(body.size()));
    put32(central, quint32(e.data.size()));
    put16(central, quint32(name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central += name;
  }
  // Noted before the directory is appended, as the end record must give the place where the
  // directory starts.
  const quint32 centralOffset = quint32(out.size());
  out += central;
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, quint32(entries.size()));
  put16(out, quint32(entries.size()));
  put32(out, quint32(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}

namespace {

void writeTable(const QString& path, const char* create, const char* insertSql,
                const std::vector<FixtureVerse>& verses) {
  auto database = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  // May hold more than one statement, as the MyBible layout creates two tables here.
  database.exec(create);
  db::inTransaction(database, [&] {
    auto insert = database.prepare(insertSql);
    for (const auto& v : verses) {
      // The one prepared statement is used for every row, so it has to be reset before new values
      // are bound. The SQL must take book, chapter, verse and text in that order.
      insert.reset();
      insert.bindAll(v.book, v.chapter, v.verse, v.text);
      insert.run();
    }
  });
}

}  // namespace

void writeMySwordFile(const QString& path, const std::vector<FixtureVerse>& verses) {
  writeTable(path, "CREATE TABLE Bible (Book INT, Chapter INT, Verse INT, Scripture TEXT)",
             "INSERT INTO Bible VALUES (?, ?, ?, ?)", verses);
}

void writeMyBibleFile(const QString& path, const std::vector<FixtureVerse>& verses) {
  writeTable(path,
             "CREATE TABLE verses (book_number NUMERIC, chapter NUMERIC, verse NUMERIC, text TEXT);"
             "CREATE TABLE info (name TEXT, value TEXT)",
             "INSERT INTO verses VALUES (?, ?, ?, ?)", verses);
}

QString verseText(const ParsedBible& bible, int book, int chapter, int verse) {
  // A missing verse and a verse with an empty text look the same to the caller; tests that care
  // also check the number of verses.
  const auto it = bible.verses.find(verseKey(book, chapter, verse));
  return it == bible.verses.end() ? QString() : it->second;
}

}  // namespace tarvene::bibleimport::test
