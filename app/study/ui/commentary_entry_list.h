#pragma once
// The notes of a chapter as one scrolling, painted column: each entry's
// heading, then one paragraph per line of its body. Only the rows in the
// viewport are laid out at once (those a third of a screen around it on the
// next turn); the others are sized by an estimate from their length,
// corrected by what the laid-out rows measured, until they come near. The view
// keeps its place by the row at its top (or its end, once scrolled there), so
// rows above it growing or shrinking as they are laid out never move what the
// reader is looking at, and a jump lands where it aimed. Text is selected with
// the mouse across rows and copied with the keyboard or the context menu.
// Psalm 119 in the Treasury of David has thousands of paragraphs: laying them
// all out as labels took most of a second; a screen of them takes a few
// milliseconds.
#include <QAbstractScrollArea>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QTextLayout>
#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/deferred_update.h"
#include "study/commentary_module.h"

namespace tarvene {

// "3절 · subject", or the verse label alone when the entry has no subject.
QString commentaryEntryHeading(const CommentaryEntry& entry);

class CommentaryEntryList : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kHeadingGap = 6;    // below a heading
  static constexpr int kParagraphGap = 8;  // below each paragraph
  static constexpr int kEntryGap = 20;     // below an entry's last paragraph, besides its own gap
  static constexpr QMargins kPadding{20, 12, 20, 32};
  static constexpr qreal kLineHeight = 1.7;  // of the body text

  // `bodyPixelSize`: the paragraphs' font size (16 times the text scale).
  CommentaryEntryList(std::vector<CommentaryEntry> entries, int bodyPixelSize, QWidget* parent = nullptr);
  ~CommentaryEntryList() override;

  const std::vector<CommentaryEntry>& entries() const { return entries_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The entry a row belongs to, and its first row (the heading).
  int entryOfRow(int row) const { return rows_[row].entry; }
  int headingRow(int entry) const { return entryRows_[entry]; }
  bool isHeading(int row) const { return rows_[row].start < 0; }
  // A row's text: the heading, or the line of the body.
  QString rowText(int row) const;
  QFont rowFont(int row) const { return isHeading(row) ? headingFont_ : bodyFont_; }
  // Rows laid out now, and those measured at the current width.
  int builtRowCount() const { return static_cast<int>(built_.size()); }
  bool rowBuilt(int row) const { return built_.count(row) > 0; }
  int measuredRowCount() const;
  // Where a laid-out row's text stands in the viewport; empty for a row not laid out.
  QRect rowRect(int row) const;
  // The entries with a row at least partly inside the viewport, in order.
  std::vector<int> shownEntries() const;

  // Puts the entry's heading at the top of the view, or as near as the end of
  // the list allows.
  void scrollToEntry(int entry);
  // The row at the top of the view and how far the view is scrolled past its top.
  std::pair<int, int> topRow() const { return {anchorRow_, anchorOffset_}; }
  void setTopRow(int row, int offset);
  bool atEnd() const { return atEnd_; }
  // Every row measured (what laying out the whole chapter costs); the rows
  // far from the view let go of their layouts again.
  void measureAll();
  // The height of the whole column, estimates included.
  int contentHeight() const { return total_; }

  // The selection: rows joined by line feeds; empty without one.
  QString selectedText() const;
  void selectAll();
  void clearSelection();
  // From a place to another: a row and a character of its text.
  void setSelection(int fromRow, int fromPos, int toRow, int toPos);

 protected:
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct Row {
    int entry = 0;
    int start = -1;  // the paragraph's first character in the body; -1: the heading
    int length = 0;
    int height = 0;      // the text's height plus the gap below it
    bool exact = false;  // measured at the current width (else an estimate)
  };
  struct Place {
    int row = 0;
    int pos = 0;
    auto operator<=>(const Place&) const = default;
  };
  int gapBelow(int row) const;
  // A row's text height; `corrected` scales a paragraph by what the laid-out ones measured.
  int estimate(const Row& row, bool corrected = true) const;
  int contentWidth() const;
  std::unique_ptr<QTextLayout> makeLayout(int row, int* height) const;
  // Lays out and measures a row; whether its height changed.
  bool measure(int row);
  void recomputeTops();
  int rowAt(int y) const;
  void reestimate();
  // Lays out the rows around the anchor, measures them, keeps the anchor in
  // place, then sets the scroll bar and repaints. `margin`: how far beyond
  // the viewport's edges rows are laid out.
  void layoutView(int margin = 0);
  void layoutOnce(int margin);
  int maxValue() const;
  int value() const;
  Place placeAt(QPoint viewportPos) const;
  std::optional<std::pair<Place, Place>> selection() const;
  void copySelection() const;

  std::vector<CommentaryEntry> entries_;
  std::vector<Row> rows_;
  std::vector<int> entryRows_;
  std::vector<int> tops_;
  int total_ = 0;
  std::map<int, std::unique_ptr<QTextLayout>> built_;
  QFont headingFont_;
  QFont bodyFont_;
  int width_ = -1;  // the viewport width the rows were measured for
  QMargins padding_ = kPadding;
  qreal charWidth_ = 8;  // estimates: an average character's advance
  qreal bodyStep_ = 27;  // a body line's height
  qreal headingStep_ = 20;
  // What the laid-out paragraphs measured beside what they were estimated at.
  double measuredText_ = 0;
  double estimatedText_ = 0;
  int anchorRow_ = 0;
  int anchorOffset_ = -kPadding.top();
  bool atEnd_ = false;
  bool ownScroll_ = false;
  bool laying_ = false;
  bool relayout_ = false;
  // The rows around the viewport, laid out on the turn after the view's own.
  DeferredUpdate surroundings_;
  std::optional<Place> anchorPlace_, focusPlace_;
  bool selecting_ = false;
};

}  // namespace tarvene
