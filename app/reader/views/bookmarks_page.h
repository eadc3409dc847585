#pragma once
// "책갈피·메모": every verse mark of the user in reading order, filtered by kind
// and highlight colour. Rows are painted by a delegate and laid out in batches,
// so thousands of marks open at once; tapping a row opens its verse, its delete
// button removes the verse's whole mark (asking first when it has a memo).
#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/deferred_update.h"
#include "reader/views/bookmark_marks.h"

class QListView;
class QStackedWidget;
class QDialog;

namespace tarvene {

struct AnnotationChange;
class AppController;
class Chip;

class BookmarksModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit BookmarksModel(AppController& controller, QObject* parent = nullptr);
  void setMarks(std::vector<VerseMark> marks);
  const std::vector<VerseMark>& marks() const { return marks_; }
  // The stored mark of one verse (none when it went) as the filter lists it:
  // its row is changed, inserted in order or removed. True when a row's height
  // may have changed in place (its memo came, went or changed).
  bool applyMark(int book, int chapter, int verse, const std::optional<VerseMark>& stored, BookmarkFilter filter,
                 std::optional<HighlightColor> colorFilter);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The verse's text in the current version, read when the row is first laid
  // out; empty when there is no version or no such verse.
  const QString& verseText(int row) const;
  QString title(int row) const;
  AppController& controller() const { return controller_; }

 private:
  AppController& controller_;
  std::vector<VerseMark> marks_;
  mutable std::vector<std::optional<QString>> texts_;
};

struct BookmarksRowContent;

class BookmarksDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit BookmarksDelegate(QObject* parent = nullptr);
  ~BookmarksDelegate() override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Where a row's delete button and memo sit, in view coordinates.
  static QRect deleteRect(const QRect& rowRect);
  // The reference link of the memo under a point, or none.
  std::optional<int> memoLinkAt(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint pos) const;
  // Drops the measured row heights (the rows changed).
  void forgetHeights();

 private:
  // A row's lines and memo at its rectangle's width, laid out when first asked.
  const BookmarksRowContent& content(const QRect& rowRect, const BookmarksModel& model, int row) const;

  mutable QHash<int, int> heights_;  // by row, at heightsWidth_
  mutable int heightsWidth_ = -1;
  // The rows laid out last (those on screen and about): a screenful and more.
  mutable QCache<int, BookmarksRowContent> contents_{96};
};

class BookmarksPage : public QWidget {
  Q_OBJECT
 public:
  explicit BookmarksPage(AppController& controller, QWidget* parent = nullptr);

  BookmarkFilter filter() const { return filter_; }
  std::optional<HighlightColor> colorFilter() const { return colorFilter_; }
  void setFilter(BookmarkFilter filter);
  void setColorFilter(std::optional<HighlightColor> color);
  const std::vector<VerseMark>& shown() const { return model_->marks(); }
  QListView* list() const { return list_; }
  BookmarksModel* model() const { return model_; }
  // The row's delete action (the delete button's).
  void deleteRow(int row);
  // The row's tap: opens its verse and closes the page.
  void openRow(int row);
  void rebuildNow();
  // The marks of the verses a notice names, taken into the rows in place.
  void updateMarks(const AnnotationChange& change);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleRebuild();
  AppController& controller_;
  BookmarkFilter filter_ = BookmarkFilter::all;
  std::optional<HighlightColor> colorFilter_;
  std::vector<Chip*> filterChips_;
  std::vector<Chip*> colorChips_;
  QWidget* colorRow_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QListView* list_ = nullptr;
  BookmarksModel* model_ = nullptr;
  BookmarksDelegate* delegate_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

// The memo confirmation; finishes with true only for "지우기".
QDialog* confirmMemoDelete(QWidget* parent, const QString& memo);

}  // namespace tarvene
