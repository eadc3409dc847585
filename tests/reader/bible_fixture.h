#pragma once
// Small module files for reader tests: Bible versions with or without readings
// and study tables, a core module with the 66 books in English and Korean, and
// a registry over a folder of them.
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include <memory>

#include "modules/module_manager.h"

namespace tarvene::test {

struct FixtureVerse {
  int book = 1;
  int chapter = 1;
  int verse = 1;
  QString text;
  std::optional<QString> ruby;  // pinyin syllables or furigana JSON
};

struct BibleFixture {
  QString id = QStringLiteral("test");
  std::map<QString, QString> titles{{QStringLiteral("en"), QStringLiteral("Test Bible")}};
  // module_info rows beyond id and title; a value of none writes NULL.
  std::map<QString, std::optional<QString>> info;
  bool writeId = true;
  std::optional<QString> rawTitle;  // written in place of the JSON of titles
  bool pinyinTable = false;
  bool rubyTable = false;
  bool wordsTable = false;
  bool wordsRow = false;
  bool strongTagsTable = false;
  bool moduleInfoTable = true;
  std::vector<FixtureVerse> verses;

  // Adds verses 1..count of a chapter reading "<prefix> b:c:v".
  BibleFixture& chapter(int book, int chapter, int count, const QString& prefix = QString());
  // Writes the file; returns its path.
  QString write(const QString& path) const;
};

struct CoreBook {
  int id;
  QString osis;
  QString testament;
  int chapters;
};
struct CoreName {
  int book;
  QString lang;
  QString name;
  QString abbr;
  std::optional<QString> aliases;
};
struct CoreFixture {
  std::vector<CoreBook> books;
  std::vector<CoreName> names;
  QString write(const QString& path) const;
};

// The 66 books with their chapter counts, named in "en" and "ko".
CoreFixture standardCore();
// English name, Korean name and chapter count of book 1..66.
int standardChapterCount(int book);
QString standardEnglishName(int book);

// A whole Bible (every chapter of the 66 books; Psalm 119 has 176 verses, other
// chapters `versesPerChapter`), for benchmarks.
BibleFixture wholeBibleFixture(const QString& id, int versesPerChapter = 25);

// A real module registry over one folder, with records put in by hand, in order.
class ModuleFixture {
 public:
  explicit ModuleFixture(const QString& dir);
  std::shared_ptr<ModuleManager> manager;

  // Records a module whose file is <dir>/<file>.
  void add(const QString& id, const QString& type, const QString& file, std::optional<QString> language = std::nullopt);
  // Forgets the record and deletes its file.
  void remove(const QString& id);
  // Writes the fixture under <id>.sqlite and records it as a Bible.
  void addBible(const BibleFixture& fixture, std::optional<QString> language = std::nullopt);
  void addCore(const CoreFixture& fixture);
};

}  // namespace tarvene::test
