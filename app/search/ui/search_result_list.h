#pragma once
// The found verses as a lazy list: one model over the hits, one view that
// lays out and paints only the rows it shows (plus a batch ahead), and a
// delegate that draws each row as a line of the rounded result card. The
// model hands the view a screenful of rows and more as it scrolls; verse
// labels and highlighting are made the first time a row is asked for, so a
// search with 500 hits costs the rows on screen, not 500 widgets.
#include <QAbstractListModel>
#include <QListView>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "search/highlight_terms.h"
#include "search/search_types.h"

class QTextDocument;

namespace tarvene {

class SearchResultModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    titleRole = Qt::UserRole + 1,  // "요 3:16": the book's abbreviation, chapter and verse
    subtitleHtmlRole,              // the verse as rich text, the terms in bold
    keyRole,                       // "search-hit-" + row, the row's fixed key
    bookRole,
    chapterRole,
    verseRole,
  };

  // abbreviation: the book's short name for the titles.
  SearchResultModel(std::vector<VerseHit> hits, TermHighlighter highlighter, std::function<QString(int)> abbreviation,
                    QObject* parent = nullptr);
  ~SearchResultModel() override;

  // The rows handed to the view so far: a screenful at first, more as the
  // view scrolls to its end (fetchMore), so the view measures only those.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  // Every found verse, also those not handed out yet.
  int hitCount() const { return static_cast<int>(hits_.size()); }
  // Hands out rows up to the given one.
  void fetchUpTo(int row);

  const VerseHit& hit(int row) const { return hits_[static_cast<size_t>(row)]; }
  const QString& title(int row) const;
  const std::vector<HighlightPiece>& pieces(int row) const;
  // The row whose key is given (tests address rows by it), handed out if needed; -1 when there is none.
  int rowOfKey(const QString& key);

 private:
  struct Made {
    std::optional<QString> title;
    std::optional<std::vector<HighlightPiece>> pieces;
  };
  std::vector<VerseHit> hits_;
  TermHighlighter highlighter_;
  std::function<QString(int)> abbreviation_;
  mutable std::vector<Made> made_;
  int fetched_ = 0;
};

// Paints a row: title over the wrapped, highlighted verse, in one card whose
// first and last rows carry the rounded corners, with a divider between rows.
class SearchResultDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit SearchResultDelegate(QListView* view);
  ~SearchResultDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QTextDocument& document(const QModelIndex& index, int width) const;
  int wrapWidth() const;

  QListView* view_;
  // One laid-out verse per row, made when the row is first measured or shown.
  mutable std::vector<std::unique_ptr<QTextDocument>> documents_;
  // Row heights by width: a view relayout after more rows arrive measures again.
  mutable std::vector<std::pair<int, int>> heights_;
};

class SearchResultView : public QListView {
  Q_OBJECT
 public:
  explicit SearchResultView(QWidget* parent = nullptr);

  SearchResultModel* resultModel() const;
  // The row's rectangle in the viewport, scrolled into view first.
  QRect showRow(int row);
  // Shows the hits; the page calls it once the view sits in the page, so rows
  // are measured once, at their real width.
  void showResults(SearchResultModel* model);

 Q_SIGNALS:
  // A row was tapped, or Enter or Space was pressed on the current row.
  void verseOpened(int book, int chapter, int verse);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void open(const QModelIndex& index);
};

}  // namespace tarvene
