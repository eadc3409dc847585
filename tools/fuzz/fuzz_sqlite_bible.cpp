// Foreign SQLite Bibles (MySword, e-Sword, MyBible), read from a file.
#include "fuzz_support.h"
#include "modules/import/sqlite_bible_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene::bibleimport;
  if (size == 0) return 0;
  static const char* names[] = {"bible.bbl.mybible", "bible.bblx", "bible.sqlite3", "bible.SQLite3"};
  // The first byte only picks the name and never reaches the file: 6 gives 6 % 4 = 2, so the bytes
  // after it are stored as "bible.sqlite3".
  const char* name = names[data[0] % 4];
  const QString path = tarvene::fuzz::fileOf(data + 1, size - 1, name);
  tarvene::fuzz::refusalsAreFine([&] { readSqliteBible(path, path.toLower()); });
  return 0;
}
