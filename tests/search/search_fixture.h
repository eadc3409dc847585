#pragma once
// Small Bible module files for the search tests, written in the module format
// (verses with an optional full-text table and chapter index), and the
// bundled library's modules when they were built.
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "search/verse_search.h"

namespace tarvene::test {

struct SearchVerse {
  int book;
  int chapter;
  int verse;
  QString text;
};

struct SearchModule {
  QString language = QStringLiteral("ko");
  QString search;  // module_info "search", none when empty
  bool fts = true;
  bool chapterIndex = true;
  std::vector<SearchVerse> verses;

  SearchModule& add(int book, int chapter, int verse, const QString& text) {
    verses.push_back({book, chapter, verse, text});
    return *this;
  }
  // Verses 1..count of a chapter, each "<text> <verse>".
  SearchModule& chapter(int book, int chapter, int count, const QString& text);
};

// An opened module file: the database stays open as long as this lives.
struct OpenedModule {
  QTemporaryDir dir;
  db::Database database;
  SearchBible bible;
};

std::unique_ptr<OpenedModule> openModule(const SearchModule& module);
// Writes the module to a file; the text of the search flag decides the flags.
void writeModule(const SearchModule& module, const QString& path);

// Verse places of hits, for comparing with expected lists.
using Places = std::vector<std::tuple<int, int, int>>;
Places places(const std::vector<VerseHit>& hits);

// Sets the UI language for one test and puts the old one back.
class UiLanguage {
 public:
  explicit UiLanguage(UiLang lang) : saved_(uiLang()) { setUiLang(lang); }
  ~UiLanguage() { setUiLang(saved_); }

 private:
  UiLang saved_;
};

// The plain file of a bundled Bible module (decompressed into dir), or empty
// when the library was not built or has no Bible with this id.
QString bundledBible(const QString& id, const QString& dir);
// The flags and language a version reads from module_info.
SearchBible searchBibleOf(db::Database& database);

}  // namespace tarvene::test
