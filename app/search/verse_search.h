#pragma once
// The verse search over one opened Bible module: quoted phrases and words,
// through the module's full-text index or, where the module asks for it (or
// its script has no blanks between words), a LIKE scan.
//
// Nothing typed reaches the SQL text: every term becomes one quoted FTS5
// string (or one LIKE pattern) bound as a parameter.
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/db/sqlite.h"
#include "search/search_sources.h"
#include "search/search_types.h"

namespace tarvene {

// What the search reads of an opened Bible version.
struct SearchBible {
  db::Database* database = nullptr;
  QString language;
  bool searchLike = false;
  bool searchAccentInsensitive = false;
};

// Chinese, Japanese, Thai and Burmese text has no blanks between words, so a
// token index cannot find words inside it.
bool isUnspacedLanguage(const QString& language);
bool usesLikeSearch(const SearchBible& bible);

struct SearchQuery {
  QStringList phrases;  // the quoted parts, trimmed
  QStringList words;    // the rest, split at blanks
  bool isEmpty() const { return phrases.isEmpty() && words.isEmpty(); }
};
SearchQuery parseSearchQuery(const QString& query);
// Phrases as quoted strings, words as quoted prefixes: "a b" "c"*.
QString ftsMatchExpression(const SearchQuery& query);
// "%term%" for LIKE … ESCAPE '\'.
QString likeTermPattern(const QString& term);

// The two statements: MATCH over `verses_fts` in verse-id order, and LIKE
// with one condition per term. Both bind match/terms, first book, last book, limit.
extern const char* const kVerseMatchSql;
std::string verseLikeSql(int termCount);

std::vector<VerseHit> searchVerseText(const SearchBible& bible, const QString& query, int firstBook, int lastBook,
                                      int limit);
std::vector<VerseHit> searchVerseTextLike(const SearchBible& bible, const QStringList& terms, int firstBook,
                                          int lastBook, int limit);

// Reads whole chapters for the related kinds, one statement per chapter. A
// module without an index on (book, chapter) gets its chapters' id ranges
// mapped once, so each chapter is still a range read rather than a table scan.
class ChapterReader {
 public:
  explicit ChapterReader(db::Database& database) : database_(database) {}
  std::vector<VerseHit> read(int book, int chapter);

 private:
  bool hasChapterIndex();
  db::Database& database_;
  std::optional<bool> indexed_;
  std::optional<db::Statement> byChapter_;
  std::optional<db::Statement> byIdRange_;
  std::map<std::pair<int, int>, std::pair<int64_t, int64_t>> idRanges_;
};

// The whole search of the screen. Kind `words` searches the query as typed;
// the other kinds widen it through the related-word table, the facts module
// and the topical index (each may be null). At most 500 verses in Bible order.
SearchResult runBibleSearch(const SearchBible& bible, const QString& query, SearchKind kind, int firstBook,
                            int lastBook, SearchFacts* facts = nullptr, SearchTopics* topics = nullptr);

}  // namespace tarvene
