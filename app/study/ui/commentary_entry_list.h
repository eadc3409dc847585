#pragma once
// The notes of a chapter as one scrolling column: each entry's heading, then
// one row per line of its body. Only the rows in the viewport and a screen's
// margin around it exist as labels; the others are sized by an estimate from
// their length (corrected by what the built rows measured) until they come
// near. The view keeps its place by the row at its top (or its end, once
// scrolled there), so rows above it growing or shrinking as they are built
// never move what the reader is looking at, and a jump lands where it aimed.
// Psalm 119 in the Treasury of David has thousands of paragraphs: laying them
// all out took most of a second; a screen of them takes a few milliseconds.
#include <QAbstractScrollArea>
#include <QFont>
#include <QMargins>
#include <map>
#include <utility>
#include <vector>

#include "study/commentary_module.h"

class QLabel;

namespace tarvene {

// "3절 · subject", or the verse label alone when the entry has no subject.
QString commentaryEntryHeading(const CommentaryEntry& entry);

class CommentaryEntryList : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kHeadingGap = 6;    // below a heading
  static constexpr int kParagraphGap = 8;  // below each paragraph
  static constexpr int kEntryGap = 20;     // below an entry's last paragraph
  static constexpr QMargins kPadding{20, 12, 20, 32};

  // `bodyPixelSize`: the paragraphs' font size (16 times the text scale).
  CommentaryEntryList(std::vector<CommentaryEntry> entries, int bodyPixelSize, QWidget* parent = nullptr);
  ~CommentaryEntryList() override;

  const std::vector<CommentaryEntry>& entries() const { return entries_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The entry a row belongs to, and its first row (the heading).
  int entryOfRow(int row) const { return rows_[row].entry; }
  int headingRow(int entry) const { return entryRows_[entry]; }
  // Rows that are labels now, and those measured at the current width.
  int builtRowCount() const { return static_cast<int>(built_.size()); }
  int measuredRowCount() const;
  // The label of a built row, else null.
  QLabel* rowLabel(int row) const;
  // The entries with a row at least partly inside the viewport, in order.
  std::vector<int> shownEntries() const;

  // Puts the entry's heading at the top of the view, or as near as the end of
  // the list allows.
  void scrollToEntry(int entry);
  // The row at the top of the view and how far the view is scrolled past its top.
  std::pair<int, int> topRow() const { return {anchorRow_, anchorOffset_}; }
  void setTopRow(int row, int offset);
  // Scrolls to the end of the list; the last rows stay in view as they are measured.
  void scrollToEnd();
  bool atEnd() const { return atEnd_; }
  // Every row measured (what laying out the whole chapter costs); the labels
  // far from the view go again.
  void measureAll();
  // The height of the whole column, estimates included.
  int contentHeight() const { return total_; }

 protected:
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    int entry = 0;
    int start = -1;  // the paragraph's first character in the body; -1: the heading
    int length = 0;
    int height = 0;      // the label's height plus the gap below it
    bool exact = false;  // measured at the current width (else an estimate)
  };
  int gapBelow(int row) const;
  // A row's height without its gap; `corrected` scales a paragraph by what the built ones measured.
  int estimate(const Row& row, bool corrected = true) const;
  QLabel* makeLabel(int row);
  // Builds and measures a row; whether its height changed.
  bool measure(int row);
  void recomputeTops();
  int rowAt(int y) const;
  void reestimate();
  // Builds the rows around the anchor, measures them, keeps the anchor in
  // place, then sets the scroll bar and places the labels.
  void layoutView();
  void layoutOnce();
  void placeLabels(int value);
  int maxValue() const;

  std::vector<CommentaryEntry> entries_;
  std::vector<Row> rows_;
  std::vector<int> entryRows_;
  std::vector<int> tops_;
  int total_ = 0;
  std::map<int, QLabel*> built_;
  QFont headingFont_;
  QFont bodyFont_;
  int bodyPixelSize_;
  int width_ = -1;       // the viewport width the rows were measured for
  QMargins padding_ = kPadding;
  qreal charWidth_ = 8;  // estimates: an average character's advance
  qreal lineHeight_ = 27;
  qreal headingHeight_ = 20;
  // What the built paragraphs measured beside what they were estimated at.
  double measuredText_ = 0;
  double estimatedText_ = 0;
  int anchorRow_ = 0;
  int anchorOffset_ = 0;
  bool atEnd_ = false;
  bool ownScroll_ = false;
  bool laying_ = false;
  bool relayout_ = false;
};

}  // namespace tarvene
