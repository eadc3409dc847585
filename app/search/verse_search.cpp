/*
 * Finds verses in a Bible's SQLite database. searchVerseText() parses the query and runs it
 * against the full-text index, or as a LIKE scan for Bibles that need one. runBibleSearch()
 * returns that result alone for a words search; for the other kinds it also gathers verses from
 * related-term ranges, facts and topic references. These all pass through one HitCollector, which
 * drops duplicates, caps the number and sorts, while ChapterReader supplies the text of verses
 * known only by their numbers.
 */
#include "search/verse_search.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <set>

#include "core/l10n/localize.h"
#include "core/accent_fold.h"
#include "search/related_terms.h"

namespace tarvene {

namespace {

const QRegularExpression& phrasePattern() {
  static const QRegularExpression re(QStringLiteral("\"([^\"]+)\""));
  return re;
}

// Unlike phrasePattern() this also matches an empty pair of quotes, so that it leaves nothing
// behind among the words.
const QRegularExpression& quotedPartPattern() {
  static const QRegularExpression re(QStringLiteral("\"[^\"]*\""));
  return re;
}

const QRegularExpression& blanksPattern() {
  static const QRegularExpression re(QStringLiteral("\\s+"));
  return re;
}

// Makes one string of the full-text query syntax, in which a quote is written twice. Words such as
// AND or OR are then searched for and not read as operators.
QString quoted(QString term) {
  term.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + term + QLatin1Char('"');
}

// A module is outside input: a row that is not (integer, integer, integer,
// text) fails the search rather than showing a made-up verse.
VerseHit hitFromRow(const db::Statement& st) {
  // The stored type is checked on the raw handle because SQLite converts silently: text read as an
  // integer would come back as 0.
  sqlite3_stmt* handle = st.handle();
  for (int i = 0; i < 3; ++i) {
    if (sqlite3_column_type(handle, i) != SQLITE_INTEGER)
      throw LocalizedError("성경 파일의 구절 번호가 잘못되었습니다.");
  }
  if (sqlite3_column_type(handle, 3) != SQLITE_TEXT) throw LocalizedError("성경 파일의 구절 본문이 잘못되었습니다.");
  return {st.integer(0), st.integer(1), st.integer(2), st.text(3)};
}

std::vector<VerseHit> collectHits(db::Statement& st) {
  std::vector<VerseHit> hits;
  while (st.step()) hits.push_back(hitFromRow(st));
  return hits;
}

}  // namespace

// The full-text index hands its rows out in rowid order, which is the verse
// id: ordering by it lets the limit end the scan, where ordering by the joined
// column would sort every match of a common word first.
const char* const kVerseMatchSql =
    "      SELECT v.book, v.chapter, v.verse, v.text\n"
    "      FROM verses_fts f JOIN verses v ON v.id = f.rowid\n"
    "      WHERE verses_fts MATCH ? AND v.book BETWEEN ? AND ? ORDER BY f.rowid LIMIT ?";

// The caller binds the terms first, then the first book, the last book and the limit. termCount
// must be at least 1, or the WHERE clause would begin with AND.
std::string verseLikeSql(int termCount) {
  // Only fixed fragments go into the SQL text; the terms are bound.
  std::string sql = "SELECT book, chapter, verse, text FROM verses WHERE ";
  for (int i = 0; i < termCount; ++i) {
    if (i > 0) sql += " AND ";
    // char(8203) is the zero-width space; it is removed so that a term is also found where the
    // text has such a break inside it.
    sql += "replace(text, char(8203), '') LIKE ? ESCAPE '\\'";
  }
  sql += " AND book BETWEEN ? AND ? ORDER BY id LIMIT ?";
  return sql;
}

// Only the primary part of the tag counts, so zh-Hant and zh_TW both become zh. These languages
// are written without spaces between words, which a search by words relies on.
bool isUnspacedLanguage(const QString& language) {
  const QString first = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
  static const QStringList unspaced{QStringLiteral("zh"), QStringLiteral("cmn"), QStringLiteral("ja"),
                                    QStringLiteral("th"), QStringLiteral("my")};
  return unspaced.contains(first);
}

bool usesLikeSearch(const SearchBible& bible) { return bible.searchLike || isUnspacedLanguage(bible.language); }

// Splits a query into quoted phrases and single words: "living water" well gives the phrase living
// water and the word well. A quote that is never closed stays part of its word, and quoted()
// escapes it later.
SearchQuery parseSearchQuery(const QString& query) {
  SearchQuery parsed;
  auto matches = phrasePattern().globalMatch(query);
  while (matches.hasNext()) {
    const QString phrase = matches.next().captured(1).trimmed();
    if (!phrase.isEmpty()) parsed.phrases << phrase;
  }
  QString rest = query;
  rest.replace(quotedPartPattern(), QStringLiteral(" "));
  for (const QString& piece : rest.split(blanksPattern(), Qt::SkipEmptyParts)) {
    if (piece == QLatin1String("\"")) continue;
    parsed.words << piece;
  }
  return parsed;
}

// Parts side by side must all match. Only words get the star, which makes them prefixes: pray also
// finds prayer, while a phrase has to match whole words.
QString ftsMatchExpression(const SearchQuery& query) {
  QStringList parts;
  for (const QString& phrase : query.phrases) parts << quoted(phrase);
  for (const QString& word : query.words) parts << quoted(word) + QLatin1Char('*');
  return parts.join(QLatin1Char(' '));
}

// The escape character has to be the one named in the ESCAPE clause of verseLikeSql().
QString likeTermPattern(const QString& term) { return likeContainsPattern(term, QLatin1Char('\\')); }

std::vector<VerseHit> searchVerseText(const SearchBible& bible, const QString& query, int firstBook, int lastBook,
                                      int limit) {
  const SearchQuery parsed = parseSearchQuery(bible.searchAccentInsensitive ? foldAccents(query) : query);
  // A query of blanks or empty quotes ends here, before any SQL is run.
  if (parsed.isEmpty()) return {};
  if (usesLikeSearch(bible)) {
    // The scan treats phrases and words alike: each must occur somewhere in the verse, at the
    // start of a word or inside one.
    return searchVerseTextLike(bible, parsed.phrases + parsed.words, firstBook, lastBook, limit);
  }
  auto st = bible.database->prepare(kVerseMatchSql);
  st.bindAll(ftsMatchExpression(parsed), firstBook, lastBook, limit);
  return collectHits(st);
}

std::vector<VerseHit> searchVerseTextLike(const SearchBible& bible, const QStringList& terms, int firstBook,
                                          int lastBook, int limit) {
  if (terms.isEmpty()) return {};
  auto st = bible.database->prepare(verseLikeSql(static_cast<int>(terms.size())));
  // Parameters count from 1. Two terms take 1 and 2, the books 3 and 4, the limit 5.
  int index = 0;
  for (const QString& term : terms) st.bind(++index, likeTermPattern(term));
  st.bind(++index, firstBook);
  st.bind(++index, lastBook);
  st.bind(++index, limit);
  return collectHits(st);
}

// Looks at the database once and keeps the answer. When there is no usable index it also fills
// idRanges_, which read() depends on, so read() has to call this first.
bool ChapterReader::hasChapterIndex() {
  if (indexed_) return *indexed_;
  indexed_ = false;
  auto indexes = database_.prepare("SELECT name FROM pragma_index_list('verses')");
  std::vector<QString> names;
  while (indexes.step()) names.push_back(indexes.text(0));
  for (const QString& name : names) {
    auto columns = database_.prepare("SELECT seqno, name FROM pragma_index_info(?) ORDER BY seqno");
    columns.bind(1, name);
    QStringList leading;
    while (columns.step() && leading.size() < 2) leading << columns.text(1);
    // Only the first two columns matter: an index on (book, chapter, verse) serves, one on
    // (chapter, book) does not.
    if (leading == QStringList{QStringLiteral("book"), QStringLiteral("chapter")}) {
      indexed_ = true;
      break;
    }
  }
  if (!*indexed_) {
    // One pass over the table notes the lowest and highest id of each chapter, so later reads can
    // go by id and need not scan all verses.
    auto ranges = database_.prepare("SELECT book, chapter, min(id), max(id) FROM verses GROUP BY book, chapter");
    while (ranges.step()) {
      idRanges_[{ranges.integer(0), ranges.integer(1)}] = {ranges.int64(2), ranges.int64(3)};
    }
  }
  return *indexed_;
}

std::vector<VerseHit> ChapterReader::read(int book, int chapter) {
  db::Statement* st = nullptr;
  if (hasChapterIndex()) {
    if (!byChapter_) {
      byChapter_ = database_.prepare(
          "SELECT book, chapter, verse, text FROM verses WHERE book = ? AND chapter = ? ORDER BY verse");
    }
    st = &*byChapter_;
    // The statement is kept between calls, and SQLite refuses new values on one that has been
    // stepped and not reset.
    st->reset();
    st->bindAll(book, chapter);
  } else {
    const auto range = idRanges_.find({book, chapter});
    // A chapter the Bible does not have gives no verses and is not an error.
    if (range == idRanges_.end()) return {};
    if (!byIdRange_) {
      // The ids between a chapter's lowest and highest may include rows of other chapters, so book
      // and chapter are still compared.
      byIdRange_ = database_.prepare(
          "SELECT book, chapter, verse, text FROM verses WHERE id BETWEEN ? AND ? AND book = ? AND chapter = ? "
          "ORDER BY verse");
    }
    st = &*byIdRange_;
    st->reset();
    st->bindAll(range->second.first, range->second.second, book, chapter);
  }
  return collectHits(*st);
}

namespace {

SearchResult runWordsSearch(const SearchBible& bible, const QString& query, int firstBook, int lastBook) {
  std::vector<VerseHit> hits = searchVerseText(bible, query, firstBook, lastBook, kSearchRowLimit);
  SearchResult result;
  // Judged by the row limit, and before the list is cut to kMaxSearchVerses.
  result.more = hits.size() >= static_cast<size_t>(kSearchRowLimit);
  if (hits.size() > static_cast<size_t>(kMaxSearchVerses)) hits.resize(kMaxSearchVerses);
  result.verses = std::move(hits);
  result.terms = QStringList{query};
  return result;
}

// Distinct verses in the order they were found, capped; sorted at the end.
class HitCollector {
 public:
  HitCollector(const SearchBible& bible, int firstBook, int lastBook)
      : chapters_(*bible.database), firstBook_(firstBook), lastBook_(lastBook) {}

  void add(VerseHit hit) {
    if (hit.book < firstBook_ || hit.book > lastBook_) return;
    const VerseKey key{hit.book, hit.chapter, hit.verse};
    // Checked before the cap, so finding a known verse again does not report that there are more.
    if (found_.contains(key)) return;
    if (found_.size() >= static_cast<size_t>(kMaxSearchVerses)) {
      more_ = true;
      return;
    }
    found_.emplace(key, std::move(hit));
  }

  // A bound of 0 is open: 0 and 5 take the verses up to 5, 0 and 0 the whole chapter.
  void addRange(int book, int chapter, int fromVerse, int toVerse) {
    if (book < firstBook_ || book > lastBook_) return;
    for (VerseHit& row : chapters_.read(book, chapter)) {
      if (fromVerse != 0 && row.verse < fromVerse) continue;
      if (toVerse != 0 && row.verse > toVerse) continue;
      add(std::move(row));
    }
  }

  bool more() const { return more_; }
  // std::map keeps (book, chapter, verse) order, which is the result's order.
  std::vector<VerseHit> sorted() && {
    std::vector<VerseHit> verses;
    verses.reserve(found_.size());
    for (auto& [key, hit] : found_) verses.push_back(std::move(hit));
    return verses;
  }

 private:
  ChapterReader chapters_;
  int firstBook_;
  int lastBook_;
  std::map<VerseKey, VerseHit> found_;
  bool more_ = false;
};

// Looks the query up among people, places and events, all three for a related search and otherwise
// the one kind asked for, with at most 20 targets of each.
void addFactsMentions(HitCollector& hits, SearchFacts& facts, const QString& t, SearchKind kind) {
  std::vector<std::pair<QString, QString>> targets;
  const bool related = kind == SearchKind::related;
  if (related || kind == SearchKind::people) {
    for (const FactsName& person : facts.searchPeople(t, 20)) targets.emplace_back(QStringLiteral("person"), person.id);
  }
  if (related || kind == SearchKind::geography) {
    for (const FactsName& place : facts.searchPlaces(t, 20)) targets.emplace_back(QStringLiteral("place"), place.id);
  }
  if (related || kind == SearchKind::events) {
    const std::vector<QString> events = facts.searchEvents(t);
    for (size_t i = 0; i < events.size() && i < 20; ++i) targets.emplace_back(QStringLiteral("event"), events[i]);
  }
  for (const auto& [targetKind, id] : targets) {
    for (const VerseKey& v : facts.mentionVerses(targetKind, id, kSearchRowLimit)) {
      // A mention gives only numbers; reading the range from the verse to itself fetches its text
      // from this Bible.
      hits.addRange(v.book, v.chapter, v.verse, v.verse);
    }
  }
}

// A reference spans at most 151 chapters, so one bad row cannot make the
// search read a whole book hundreds of times.
void addTopicReferences(HitCollector& hits, SearchTopics& topics, const QString& t) {
  for (const Topic& topic : topics.searchTopics(t, 6)) {
    for (const TopicRef& ref : topics.topicRefs(topic.id)) {
      for (int c = ref.chapter; c <= ref.endChapter && c - ref.chapter <= 150; ++c) {
        // Only the first chapter has a lower bound and only the last its own upper one. For 5:3 to
        // 7:2 this reads chapter 5 from verse 3, all of chapter 6, and chapter 7 up to verse 2.
        hits.addRange(ref.book, c, c == ref.chapter ? ref.verse : 0, c == ref.endChapter ? ref.endVerse : 999);
      }
    }
  }
}

}  // namespace

// facts and topics may be null, and their step is then skipped. The order of the steps matters
// once the collector is full: verses from ranges, facts and topics are kept ahead of plain text
// matches.
SearchResult runBibleSearch(const SearchBible& bible, const QString& query, SearchKind kind, int firstBook,
                            int lastBook, SearchFacts* facts, SearchTopics* topics) {
  if (kind == SearchKind::words) return runWordsSearch(bible, query, firstBook, lastBook);

  const QString t = query.trimmed();
  const std::vector<const RelatedTerms*> entries = matchRelatedTerms(t, kind);
  QStringList terms;
  std::set<QString> seen;
  // Keeps the first occurrence of each term, so the user's own words stay in front and no term is
  // searched twice.
  const auto addTerm = [&](const QString& term) {
    if (seen.insert(term).second) terms << term;
  };
  if (!t.isEmpty()) addTerm(t);
  for (const RelatedTerms* entry : entries) {
    for (const QString& term : termsInLanguage(*entry, bible.language)) addTerm(term);
  }

  HitCollector hits(bible, firstBook, lastBook);
  for (const RelatedTerms* entry : entries) {
    for (const RelatedTerms::Range& range : entry->ranges) {
      hits.addRange(range.book, range.chapter, range.fromVerse, range.toVerse);
    }
  }
  if (facts && !t.isEmpty()) addFactsMentions(hits, *facts, t, kind);
  if (topics && !t.isEmpty()) addTopicReferences(hits, *topics, t);
  for (const QString& term : terms) {
    for (VerseHit& hit : searchVerseText(bible, term, firstBook, lastBook, kSearchRowLimit)) hits.add(std::move(hit));
  }

  SearchResult result;
  result.more = hits.more();
  // Moves the verses out of the collector, which must not be used after this.
  result.verses = std::move(hits).sorted();
  result.terms = terms;
  for (const RelatedTerms* entry : entries) result.labels << relatedTermsLabel(*entry);
  return result;
}

}  // namespace tarvene
