#pragma once
// The state and operations of the search screen, without a window: its own
// Bible, kind, scope, the typed reference and the shown result. The screen
// shows this state and rebuilds on changed().
//
// Searches run on a worker over a connection of their own, so the event loop
// never waits for a long search and switching Bibles never closes a
// connection a search is still reading; a newer search, a Bible switch or
// typing makes an older result stale: it is dropped, and the worker's
// statements are interrupted so an abandoned search stops reading.
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "search/highlight_terms.h"
#include "search/search_host.h"
#include "search/search_types.h"
#include "search/search_version.h"

namespace tarvene {

class SearchSession : public QObject {
  Q_OBJECT
 public:
  explicit SearchSession(std::shared_ptr<SearchHost> host, QObject* parent = nullptr);
  ~SearchSession() override;

  // First set-up: the bibles, the current Bible as the own version, and an
  // initial query searched at once as words (a reference only shows its row).
  void start(const QString& initialQuery = QString());

  void onQueryChanged(const QString& text);
  // Goes to the typed reference, or starts the search.
  void submitSearch();
  void goToFoundVerse(int book, int chapter, std::optional<int> verse = std::nullopt);
  // Replaces the own version; an error leaves the screen without one and shows it.
  void openSearchVersion(const QString& id);
  // The language choice: the first Bible of that language.
  void chooseLanguage(const QString& language);
  void chooseBible(const QString& id);
  void setKind(SearchKind kind);
  void setScope(SearchScope scope);
  void setScopeBook(int book);

  PrintTableRequest printRequest() const;
  bool canPrint() const { return searched_ && !verses_.empty() && !error_; }

  // Terms to highlight in a result row.
  QStringList highlightTermsList() const;
  // Marks them in a result row where the searched Bible's engine found them.
  TermHighlighter highlighter() const;
  QString bookNameOf(int book) const;
  QString bookAbbreviationOf(int book) const;
  // "장", "" or "章" by UI language.
  static QString chapterSuffix();
  // "{0} {1}{2}{3}로 가기" for the reference.
  QString goToLabel() const;
  QString countLine() const;

  SearchHost& host() const { return *host_; }
  const std::vector<BibleLabel>& bibles() const { return bibles_; }
  SearchVersion* version() const { return version_.get(); }
  const QString& query() const { return query_; }
  SearchKind kind() const { return kind_; }
  SearchScope scope() const { return scope_; }
  std::optional<int> scopeBook() const { return scopeBook_; }
  const std::optional<SearchRef>& reference() const { return reference_; }
  bool searched() const { return searched_; }
  bool running() const { return running_; }
  const std::optional<QString>& error() const { return error_; }
  const std::vector<VerseHit>& verses() const { return verses_; }
  // Changes whenever a search ends with new results (or an error).
  quint64 resultsGeneration() const { return results_; }
  const QStringList& terms() const { return terms_; }
  const QStringList& labels() const { return labels_; }
  bool more() const { return more_; }
  const QString& searchedQuery() const { return searchedQuery_; }

 Q_SIGNALS:
  void changed();
  // The screen closes itself when it was pushed as a page.
  void finished();

 private:
  QCoro::Task<> runSearch(QString query, SearchKind kind, int first, int last, bool useSources);
  void rereadReference();
  // Makes a result still on its way stale and stops its worker's statements.
  void dropRunningSearch();

  std::shared_ptr<SearchHost> host_;
  std::vector<BibleLabel> bibles_;
  std::unique_ptr<SearchVersion> version_;
  mutable std::optional<std::vector<SearchBook>> books_;
  QString query_;
  SearchKind kind_ = SearchKind::words;
  SearchScope scope_ = SearchScope::all;
  std::optional<int> scopeBook_;
  std::optional<SearchRef> reference_;
  bool searched_ = false;
  bool running_ = false;
  std::optional<QString> error_;
  std::vector<VerseHit> verses_;
  QStringList terms_;
  QStringList labels_;
  bool more_ = false;
  QString searchedQuery_;
  quint64 generation_ = 0;
  quint64 results_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;  // of the search on its way, if any
};

// The error line for a failed search.
QString searchErrorText(const std::exception& error);

}  // namespace tarvene
