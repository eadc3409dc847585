#pragma once
// The 66-book reading chart: every chapter of the Bible as a check list. A
// book opens to its chapter chips; a tick is stored at once. The chart keeps
// its books and updates what a mark changes in place: the chip, its book's
// count and the total.
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "plans/reading_chart_data.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tarvene {

class AppController;
class ProgressLine;
class SegmentedPicker;
class ChartBookRow;

class BibleReadingChart : public QScrollArea {
  Q_OBJECT
 public:
  explicit BibleReadingChart(AppController& controller, QWidget* parent = nullptr);

  int testament() const { return testament_; }
  void setTestament(int testament);
  const QString& query() const { return query_; }
  void setQuery(const QString& query);

  const ChartTally& tally() const { return tally_; }
  const std::set<int>& marked() const { return marked_; }
  // The numbers of the books the filter lets through, in order.
  std::vector<int> shownBooks() const;
  ChartBookRow* bookRow(int book) const;
  QLabel* progressLabel() const { return progress_; }

 private:
  void rebuild();
  void reloadMarks();
  void refreshCounts();
  void applyFilter();
  void onDayChanged(const QString& plan, int day, bool done);

  AppController& controller_;
  int testament_ = 0;
  QString query_;
  std::vector<BookInfo> books_;
  std::set<int> marked_;
  ChartTally tally_;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QLabel* progress_ = nullptr;
  ProgressLine* bar_ = nullptr;
  QLabel* loading_ = nullptr;
  std::map<int, QPointer<ChartBookRow>> rows_;
};

// One book of the chart: its name and count, and once opened its chapter chips.
class ChartBookRow : public QWidget {
  Q_OBJECT
 public:
  // marks: the chart's marks, read when the chips are made.
  ChartBookRow(AppController& controller, const BookInfo& book, std::function<const std::set<int>&()> marks,
               QWidget* parent = nullptr);
  const BookInfo& book() const { return book_; }
  bool expanded() const { return chips_ != nullptr && chips_->isVisible(); }
  void setExpanded(bool expanded);
  // "50장 중 3장".
  QString subtitle() const;
  void setReadCount(int read);
  // Sets the chips' ticks from the marks (the chips exist once the book was opened).
  void refreshChips(const std::set<int>& marked);
  void refreshChip(int chapter, bool ticked);
  QAbstractButton* chip(int chapter) const;


 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 Q_SIGNALS:
  void chapterToggled(int chapter, bool ticked);

 private:
  void buildChips();
  int headerHeight() const { return 56; }
  // The card inside the row: the chart's side margins and the gap below it.
  static constexpr QMargins kCardInset{16, 0, 16, 10};
  QRect cardRect() const;
  AppController& controller_;
  BookInfo book_;
  int read_ = 0;
  QWidget* chips_ = nullptr;
  std::vector<QAbstractButton*> chipButtons_;
  std::function<const std::set<int>&()> marks_;
};

}  // namespace tarvene
