/*
 * Keeps the state behind one Bible search screen and runs its searches on a worker thread. The
 * setters change the query, kind, scope or Bible; submitSearch then opens a typed reference or
 * passes the current choices to runSearch. That coroutine copies what the worker needs into a job,
 * awaits the outcome and stores it unless generation_ has moved on meanwhile. A search needs an
 * open version_, because the job takes its path and language from there. The labels, highlighting
 * and print table are computed from the stored state on request.
 */
#include "search/search_session.h"

#include <QCoroFuture>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent>

#include <sqlite3.h>

#include "core/db/sqlite.h"
#include "atlas/facts_module.h"
#include "core/l10n/localize.h"
#include "search/facts_source.h"
#include "search/topical_index.h"
#include "search/verse_search.h"

namespace tarvene {

// A LocalizedError carries its own interface text; the what() of other exceptions is read as
// UTF-8.
QString searchErrorText(const std::exception& error) {
  if (const auto* localized = dynamic_cast<const LocalizedError*>(&error)) return localized->text();
  return QString::fromUtf8(error.what());
}

SearchSession::SearchSession(std::shared_ptr<SearchHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

SearchSession::~SearchSession() { dropRunningSearch(); }

// Raising generation_ makes the waiting coroutine discard its outcome, and the flag stops the
// worker. Resetting cancel_ lets go of this side's share alone; the job holds another, so the
// worker can still read the flag.
void SearchSession::dropRunningSearch() {
  ++generation_;
  if (cancel_) cancel_->store(true);
  cancel_.reset();
}

void SearchSession::start(const QString& initialQuery) {
  bibles_ = host_->installedBibles();
  if (const auto current = host_->currentBibleId()) openSearchVersion(*current);
  const QString q = initialQuery.trimmed();
  // Without an opened Bible the initial query is neither stored nor searched.
  if (q.isEmpty() || !host_->currentBibleId() || !version_) {
    Q_EMIT changed();
    return;
  }
  query_ = q;
  reference_ = host_->parseVerseRef(q);
  if (reference_) {
    Q_EMIT changed();
    return;
  }
  // The initial query is a plain words search over the whole Bible.
  runSearch(q, SearchKind::words, 1, 66, false);
}

// A reference is recognised in the words kind alone; in the other kinds the same text stays a
// search term.
void SearchSession::rereadReference() {
  reference_ = kind_ == SearchKind::words ? host_->parseVerseRef(query_) : std::nullopt;
}

void SearchSession::onQueryChanged(const QString& text) {
  query_ = text;
  rereadReference();
  error_.reset();
  searched_ = false;
  // The dropped coroutine returns before it would clear running_, so it is cleared here.
  running_ = false;
  dropRunningSearch();  // a result still on its way belongs to the old text
  Q_EMIT changed();
}

// A recognised reference takes precedence over a search, but even that needs an open version.
void SearchSession::submitSearch() {
  if (!version_) return;
  if (reference_) {
    goToFoundVerse(reference_->book, reference_->chapter, reference_->verse);
    return;
  }
  // With the book scope and no book chosen yet, book 1 is searched: the range is 1 to 1.
  const auto [first, last] = scopeBookRange(scope_, scopeBook_.value_or(1));
  runSearch(query_, kind_, first, last, true);
}

namespace {

// One search as plain values: the worker shares nothing with the screen.
struct SearchJob {
  QString path;
  QString language;
  bool like = false;
  bool folded = false;
  UiLang lang = UiLang::ko;
  QString topicsPath;  // empty: no topical index
  QString factsPath;   // empty: no facts module
  QString query;
  SearchKind kind = SearchKind::words;
  int first = 1;
  int last = 66;
  // Shared with the session, so the flag outlives whichever side finishes first.
  std::shared_ptr<std::atomic<bool>> cancel;
};

// Holds either a result or an error text; an empty result optional marks the failure.
struct SearchOutcome {
  std::optional<SearchResult> result;
  QString error;
};

// Opens a connection of its own: the screen may switch or close its version
// while the search still runs.
SearchOutcome runSearchJob(const SearchJob& job) {
  // The worker's thread takes over the language the job was made with, so texts localised here
  // match the screen.
  setThreadUiLang(job.lang);
  try {
    auto database = db::Database::open(job.path, db::OpenMode::Untrusted);
    // A newer search sets the flag; the statement then stops with an interrupt.
    sqlite3_progress_handler(
        database.handle(), 1000, [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        job.cancel.get());
    // Borrows the local connection, so the database must stay in scope until runBibleSearch
    // returns.
    const SearchBible bible{&database, job.language, job.like, job.folded};
    std::unique_ptr<SearchTopics> topics =
        job.topicsPath.isEmpty() ? nullptr : searchTopicsOf(TopicalIndex::open(job.topicsPath));
    std::unique_ptr<SearchFacts> facts =
        job.factsPath.isEmpty() ? nullptr : searchFactsOf(FactsModule::open(job.factsPath));
    // A source that was not opened is passed as null. A failure to open one ends the whole search
    // through the catch below.
    return {runBibleSearch(bible, job.query, job.kind, job.first, job.last, facts.get(), topics.get()), {}};
  } catch (const std::exception& e) {
    // The exception becomes text on this thread, so the awaiting coroutine gets an ordinary value
    // instead of a rethrow.
    return {std::nullopt, searchErrorText(e)};
  }
}

}  // namespace

// The query is taken by value because the coroutine outlives its caller's statement and query_ may
// change while it is suspended.
QCoro::Task<> SearchSession::runSearch(QString query, SearchKind kind, int first, int last, bool useSources) {
  dropRunningSearch();
  // Read after dropRunningSearch has raised the counter, so it names this search; any later drop
  // makes the two differ.
  const quint64 generation = generation_;
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  running_ = true;
  Q_EMIT changed();

  SearchJob job;
  job.path = version_->path;
  job.language = version_->language;
  job.like = version_->searchLike;
  job.folded = version_->searchAccentInsensitive;
  job.lang = uiLang();
  // The words kind reads no other source: opening them would only delay its rows.
  if (useSources && kind != SearchKind::words) {
    job.topicsPath = host_->topicalIndexFile();
    job.factsPath = host_->factsModuleFile();
  }
  job.query = query;
  job.kind = kind;
  job.first = first;
  job.last = last;
  job.cancel = cancel_;
  QPointer<SearchSession> self(this);
  QFuture<SearchOutcome> future = QtConcurrent::run(runSearchJob, job);
  const SearchOutcome outcome = co_await future;
  // self is tested first, since generation_ is gone with a deleted session. A stale search leaves
  // running_ and cancel_ alone, as they may already belong to a newer one.
  if (!self || generation != generation_) co_return;
  running_ = false;
  cancel_.reset();
  if (outcome.result) {
    verses_ = outcome.result->verses;
    terms_ = outcome.result->terms;
    labels_ = outcome.result->labels;
    more_ = outcome.result->more;
    searchedQuery_ = query;
    error_.reset();
  } else {
    // The rows of an earlier search stay in place on failure; canPrint refuses them because error_
    // is set.
    error_ = localize("검색어를 확인해 주세요 ({0})", {outcome.error});
  }
  searched_ = true;
  ++results_;
  Q_EMIT changed();
}

void SearchSession::goToFoundVerse(int book, int chapter, std::optional<int> verse) {
  host_->openInReader(version_ ? std::optional<QString>(version_->id) : std::nullopt, book, chapter, verse);
  Q_EMIT finished();
}

void SearchSession::openSearchVersion(const QString& id) {
  dropRunningSearch();
  running_ = false;
  // The old version goes before the new one is opened, so a failure leaves version_ null and
  // submitSearch does nothing.
  version_.reset();
  try {
    const auto path = host_->bibleFilePath(id);
    if (!path) throw LocalizedError("설치된 성경을 찾을 수 없습니다: {0}", {id});
    version_ = SearchVersion::open(*path);
  } catch (const std::exception& e) {
    error_ = localize("성경을 열지 못했습니다: {0}", {searchErrorText(e)});
  }
  Q_EMIT changed();
}

// A language that no installed Bible has changes nothing and emits nothing.
void SearchSession::chooseLanguage(const QString& language) {
  for (const BibleLabel& b : bibles_) {
    if (b.language == language) {
      chooseBible(b.id);
      return;
    }
  }
}

void SearchSession::chooseBible(const QString& id) {
  // Results already shown are searched again in the new Bible, provided it opened.
  const bool rerun = searched_;
  openSearchVersion(id);
  if (rerun && version_) submitSearch();
}

void SearchSession::setKind(SearchKind kind) {
  kind_ = kind;
  // The kind decides whether the text counts as a reference, so this must come before
  // submitSearch.
  rereadReference();
  if (searched_)
    submitSearch();
  else
    Q_EMIT changed();
}

void SearchSession::setScope(SearchScope scope) {
  scope_ = scope;
  if (searched_)
    submitSearch();
  else
    Q_EMIT changed();
}

// Choosing a book also switches the scope to that book.
void SearchSession::setScopeBook(int book) {
  scopeBook_ = book;
  scope_ = SearchScope::book;
  if (searched_)
    submitSearch();
  else
    Q_EMIT changed();
}

// The book list is fetched from the host on first use and then shared with bookAbbreviationOf. An
// unknown id is shown as its number.
QString SearchSession::bookNameOf(int book) const {
  if (!books_) books_ = host_->books();
  for (const SearchBook& b : *books_) {
    if (b.id == book) return b.name;
  }
  return QString::number(book);
}

QString SearchSession::bookAbbreviationOf(int book) const {
  if (!books_) books_ = host_->books();
  for (const SearchBook& b : *books_) {
    if (b.id == book) return b.abbreviation.isEmpty() ? b.name : b.abbreviation;
  }
  return QString::number(book);
}

QString SearchSession::chapterSuffix() {
  switch (uiLang()) {
    case UiLang::ko: return QStringLiteral("장");
    case UiLang::zh: return QStringLiteral("章");
    case UiLang::en: return QString();
  }
  return QString();
}

// Chapter 3, verse 16 to 18 gives "3:16-18"; without a verse the chapter suffix follows instead,
// as in "3장" in Korean or plain "3" in English.
QString SearchSession::goToLabel() const {
  if (!reference_) return {};
  const SearchRef& r = *reference_;
  const QString verse = r.verse ? QStringLiteral(":") + QString::number(*r.verse) : chapterSuffix();
  const QString end = r.verseEnd ? QStringLiteral("-") + QString::number(*r.verseEnd) : QString();
  return localize("{0} {1}{2}{3}로 가기", {bookNameOf(r.book), QString::number(r.chapter), verse, end});
}

// more_ means that matches went past the cap of 500, so the line gives the cap rather than a
// total.
QString SearchSession::countLine() const {
  if (more_) return localize("{0}절 넘게 찾았습니다 (앞 {0}절)", {QString::number(kMaxSearchVerses)});
  return localize("{0}절", {QString::number(verses_.size())});
}

// In the words kind the terms come from the query itself: "living water" in quotes followed by
// well gives two terms, the phrase and the word. The other kinds use the terms the search
// returned.
QStringList SearchSession::highlightTermsList() const {
  if (kind_ != SearchKind::words) return terms_;
  static const QRegularExpression piece(QStringLiteral("\"([^\"]+)\"|(\\S+)"));
  QStringList out;
  auto it = piece.globalMatch(query_);
  while (it.hasNext()) {
    const auto m = it.next();
    // Group 1 is null when the piece was not a closed phrase. An unclosed quote then arrives with
    // its word and is removed; a lone quote leaves nothing and is skipped.
    QString t = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
    t.remove(QLatin1Char('"'));
    if (!t.isEmpty()) out << t;
  }
  return out;
}

TermHighlighter SearchSession::highlighter() const {
  HighlightRules rules;
  if (version_) {
    // Only the language and search flags are filled in here, with no connection. A LIKE search
    // also matches inside words, so marking is then not limited to word starts.
    rules.wordStarts = !usesLikeSearch(
        SearchBible{nullptr, version_->language, version_->searchLike, version_->searchAccentInsensitive});
    rules.accentInsensitive = version_->searchAccentInsensitive;
  }
  std::vector<HighlightTerm> terms;
  if (kind_ == SearchKind::words) {
    terms = TermHighlighter::termsOfQuery(query_);
  } else {
    // Each related term was searched as a query of its own.
    for (const QString& term : terms_) {
      for (HighlightTerm& t : TermHighlighter::termsOfQuery(term)) terms.push_back(std::move(t));
    }
  }
  return TermHighlighter(terms, rules);
}

// Describes the shown rows for printing, under the query that found them (searchedQuery_) rather
// than the text now in the field. When more_ is set, the count line says that just the first 500
// are listed.
PrintTableRequest SearchSession::printRequest() const {
  PrintTableRequest table;
  table.title = localize("성경 검색 결과");
  const QString versionTitle = version_ ? version_->titleIn(host_->contentLanguage()) : QString();
  const QString scopeLabel =
      scope_ == SearchScope::book && scopeBook_ ? bookNameOf(*scopeBook_) : searchScopeLabel(scope_);
  const QString countText = more_ ? localize("앞 {0}개 결과만 표시합니다.", {QString::number(kMaxSearchVerses)})
                                  : localize("{0}절", {QString::number(verses_.size())});
  table.description =
      QStringList{localize("검색어") + QStringLiteral(": ") + searchedQuery_,
                  versionTitle + QStringLiteral(" · ") +
                      host_->languageName(version_ ? version_->language : QString()) + QStringLiteral(" · ") +
                      searchKindLabel(kind_) + QStringLiteral(" · ") + scopeLabel,
                  countText}
          .join(QLatin1Char('\n'));
  table.headers = {localize("성경"), localize("본문")};
  for (const VerseHit& hit : verses_) {
    table.rows.push_back({bookNameOf(hit.book) + QLatin1Char(' ') + QString::number(hit.chapter) + QLatin1Char(':') +
                              QString::number(hit.verse),
                          hit.text});
  }
  QStringList footer;
  if (!labels_.isEmpty()) footer << localize("연결된 주제") + QStringLiteral(": ") + labels_.join(QStringLiteral(", "));
  footer << (version_ && version_->attribution ? *version_->attribution : QString());
  table.footer = footer.join(QLatin1Char('\n'));
  return table;
}

}  // namespace tarvene
