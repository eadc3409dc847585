/*
 * Turns a list of commentary entries into a flat list of rows and paints the ones near the view,
 * with scrolling, text selection and copying built on the same rows. Scrolls, jumps, resizes and
 * showing lead to layoutView, which turns the anchor (a row and an offset, or the end) into a
 * scroll position and measures the rows there. Measuring replaces estimated heights with exact
 * ones, and the row tops must then be summed again before a position is looked up. Painting and
 * hit testing read the kept layouts and those tops, while copying reads the entry texts, so it
 * also covers rows without a layout.
 */
#include "study/ui/commentary_entry_list.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "modules/ui/page_functions.h"

namespace tarvene {

QString commentaryEntryHeading(const CommentaryEntry& entry) {
  QString heading = commentaryVerseLabel(entry);
  if (!entry.subject.isEmpty()) heading += QStringLiteral(" · ") + entry.subject;
  return heading;
}

// The callback handed to surroundings_ runs the layout again with a margin of a third of the
// viewport height. It reads the height when it runs, so a resize in between is taken into account.
CommentaryEntryList::CommentaryEntryList(std::vector<CommentaryEntry> entries, int bodyPixelSize, QWidget* parent)
    : QAbstractScrollArea(parent), entries_(std::move(entries)), surroundings_(this, [this] {
        const int margin = viewport()->height() / 3;
        layoutView(margin);
      }) {
  setObjectName(QStringLiteral("commentary-list"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  viewport()->setCursor(Qt::IBeamCursor);
  const auto& theme = currentTheme();
  headingFont_ = theme.text.get(TextRole::titleSmall).font();
  bodyFont_ = theme.text.get(TextRole::bodyLarge).font();
  bodyFont_.setPixelSize(bodyPixelSize);
  const QFontMetricsF body(bodyFont_);
  charWidth_ = std::max<qreal>(1, body.averageCharWidth());
  bodyStep_ = std::ceil(body.height() * kLineHeight);
  headingStep_ = std::ceil(QFontMetricsF(headingFont_).lineSpacing());

  // A heading per entry, then a row per line of its body. The lines are kept
  // as places in the body: the text is cut out only for a row laid out.
  entryRows_.reserve(entries_.size());
  // Rows are grouped by entry and in text order, which rowAt, gapBelow and shownEntries depend on.
  // A body "a\n\nb" gives a heading and the paragraphs (0,1), (2,0) and (3,1) as start and length.
  // An empty body still gives one paragraph of length 0.
  for (int e = 0; e < static_cast<int>(entries_.size()); ++e) {
    entryRows_.push_back(static_cast<int>(rows_.size()));
    rows_.push_back({e, -1, static_cast<int>(commentaryEntryHeading(entries_[e]).size())});
    const QString& text = entries_[e].body;
    qsizetype start = 0;
    while (true) {
      const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
      const qsizetype stop = end < 0 ? text.size() : end;
      rows_.push_back({e, static_cast<int>(start), static_cast<int>(stop - start)});
      if (end < 0) break;
      start = end + 1;
    }
  }
  // No width is known yet, so these first heights come from the fallback width in contentWidth.
  reestimate();
}

CommentaryEntryList::~CommentaryEntryList() = default;

QString CommentaryEntryList::rowText(int row) const {
  const Row& r = rows_[row];
  if (r.start < 0) return commentaryEntryHeading(entries_[r.entry]);
  return entries_[r.entry].body.mid(r.start, r.length);
}

// The gap is part of the row's stored height, so text height is always height minus this. A
// heading gets 6, a paragraph 8, and the last paragraph of an entry 8 + 20 = 28.
int CommentaryEntryList::gapBelow(int row) const {
  if (rows_[row].start < 0) return kHeadingGap;
  const bool lastOfEntry = row + 1 == rowCount() || rows_[row + 1].entry != rows_[row].entry;
  return kParagraphGap + (lastOfEntry ? kEntryGap : 0);
}

// Before the first layout 680 stands in for the viewport width, which leaves 640 with the default
// side padding of 20. The minimum of 1 keeps estimate from dividing by zero in a very narrow view.
int CommentaryEntryList::contentWidth() const {
  return std::max(1, (width_ > 0 ? width_ : 680) - padding_.left() - padding_.right());
}

// Counts lines as length times average character width over the content width, rounded up. With
// 200 characters of 8 pixels in 640 the result is 2.5, so 3 lines, or 81 pixels at a step of 27.
// If measured paragraphs came to 120 where 100 was estimated, that becomes 97. An empty paragraph
// still takes one line.
int CommentaryEntryList::estimate(const Row& row, bool corrected) const {
  const qreal lines = std::max<qreal>(1, std::ceil(row.length * charWidth_ / contentWidth()));
  if (row.start < 0) return static_cast<int>(lines * headingStep_);
  qreal text = lines * bodyStep_;
  // The rows measured so far say how far off the average character is for this text.
  if (corrected && estimatedText_ > 0) text *= measuredText_ / estimatedText_;
  return static_cast<int>(std::lround(text));
}

// Measured rows keep their heights. The others are estimated again because the correction ratio
// may have moved, and the tops are then rebuilt from both.
void CommentaryEntryList::reestimate() {
  for (int r = 0; r < rowCount(); ++r)
    if (!rows_[r].exact) rows_[r].height = estimate(rows_[r]) + gapBelow(r);
  recomputeTops();
}

// A running sum that has to follow any change of a row height, since rowAt searches these tops in
// ascending order.
void CommentaryEntryList::recomputeTops() {
  tops_.resize(rows_.size());
  int y = padding_.top();
  for (size_t r = 0; r < rows_.size(); ++r) {
    tops_[r] = y;
    y += rows_[r].height;
  }
  total_ = y + padding_.bottom();
}

// Finds the last row whose top is at or above y. With tops 12, 45 and 90, y = 50 gives row 1; y =
// 5, in the padding, is clamped to row 0, and a y below the column gives the last row.
int CommentaryEntryList::rowAt(int y) const {
  if (rows_.empty()) return 0;
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
  return std::clamp(static_cast<int>(it - tops_.begin()) - 1, 0, rowCount() - 1);
}

int CommentaryEntryList::maxValue() const { return std::max(0, total_ - viewport()->height()); }

int CommentaryEntryList::value() const { return verticalScrollBar()->value(); }

int CommentaryEntryList::measuredRowCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.exact; }));
}

// The height handed back is the number of lines times the step, without the gap below the row. It
// depends on contentWidth, so a layout is valid for the current width only.
std::unique_ptr<QTextLayout> CommentaryEntryList::makeLayout(int row, int* height) const {
  const bool heading = isHeading(row);
  auto layout = std::make_unique<QTextLayout>(rowText(row), heading ? headingFont_ : bodyFont_);
  layout->setCacheEnabled(true);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  // Each line centred in a step of the row's line height.
  const qreal step = heading ? headingStep_ : bodyStep_;
  const int width = contentWidth();
  qreal y = 0;
  layout->beginLayout();
  while (true) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y + (step - line.height()) / 2));
    y += step;
  }
  layout->endLayout();
  *height = static_cast<int>(std::ceil(y));
  return layout;
}

// Changes the row's height but not the tops, so a caller must run reestimate when this returns
// true.
bool CommentaryEntryList::measure(int row) {
  Row& r = rows_[row];
  const bool built = rowBuilt(row);
  if (r.exact && built) return false;
  int text = 0;
  built_[row] = makeLayout(row, &text);
  // Leaving here also keeps the row from being added to the correction sums a second time.
  if (r.exact) return false;  // laid out again after it went: the same height
  if (r.start >= 0) {
    measuredText_ += text;
    // The uncorrected estimate is summed, so that the ratio compares real heights with the plain
    // formula and does not feed on its own earlier corrections.
    estimatedText_ += estimate(r, false);
  }
  const int height = text + gapBelow(row);
  const bool changed = height != r.height;
  r.height = height;
  r.exact = true;
  return changed;
}

// Margin 0 lays out the view itself and schedules the deferred run. That run passes a margin of
// its own, so it does not schedule another in turn.
void CommentaryEntryList::layoutView(int margin) {
  // The scroll bar showing or hiding while the view is laid out narrows or
  // widens the viewport: the layout then runs again at the new width.
  if (laying_) {
    relayout_ = true;
    return;
  }
  // The limit ends the case where the scroll bar keeps appearing at one width and vanishing at the
  // other.
  for (int round = 0; round < 4; ++round) {
    relayout_ = false;
    layoutOnce(margin);
    if (!relayout_) break;
  }
  // What is around the view follows on the next turn, after the view is painted.
  if (margin == 0 && isVisible()) surroundings_.schedule();
}

void CommentaryEntryList::layoutOnce(int margin) {
  // A hidden list has no size worth measuring for: it lays out when shown.
  if (rows_.empty() || !isVisible()) return;
  const int viewWidth = viewport()->width();
  const int viewHeight = viewport()->height();
  if (viewWidth <= 0 || viewHeight <= 0) return;
  laying_ = true;
  if (viewWidth != width_) {
    // Another width: every height is an estimate again, the place is kept by the anchor.
    width_ = viewWidth;
    padding_ = centeredSheetPadding(this, kPadding, viewWidth);
    for (Row& r : rows_) r.exact = false;
    // The line breaks belong to the old width, so the layouts go together with the exact heights
    // and the correction sums.
    built_.clear();
    measuredText_ = estimatedText_ = 0;
    reestimate();
  }
  // The anchor is resolved against the current tops. With its row at 500 and an offset of 30 the
  // view stands at 530; if rows above grow by 40, the row moves to 540 and the view to 570,
  // showing the same text.
  const auto aimed = [&] { return atEnd_ ? maxValue() : std::clamp(tops_[anchorRow_] + anchorOffset_, 0, maxValue()); };
  int at = aimed();
  // Measuring moves rows, which can bring other rows into the view, so this repeats until no
  // height changes and the position holds. The number of passes is bounded in case it does not
  // settle. The tops stay as they were during one pass, because measure leaves them alone.
  for (int pass = 0; pass < 16; ++pass) {
    bool changed = false;
    const int last = rowAt(at + viewHeight + margin);
    for (int r = rowAt(at - margin); r <= last; ++r) changed |= measure(r);
    if (changed) reestimate();
    const int next = aimed();
    if (!changed && next == at) break;
    at = next;
  }
  // At the end the position comes from maxValue, so the anchor is derived from it to keep topRow
  // current. Otherwise the anchor is left as asked for, even when the position was clamped, so a
  // later pass with a taller column can still reach it.
  if (atEnd_) {
    anchorRow_ = rowAt(at);
    anchorOffset_ = at - tops_[anchorRow_];
  }
  // Layouts a screen or more away from the view go.
  for (auto it = built_.begin(); it != built_.end();) {
    const int top = tops_[it->first];
    const bool far = top + rows_[it->first].height < at - viewHeight || top > at + 2 * viewHeight;
    it = far ? built_.erase(it) : std::next(it);
  }
  // Setting the range or value calls scrollContentsBy at once. Without this flag that would count
  // as a scroll by the reader and replace the anchor.
  ownScroll_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, maxValue());
  bar->setPageStep(viewHeight);
  bar->setSingleStep(static_cast<int>(bodyStep_));
  bar->setValue(at);
  ownScroll_ = false;
  viewport()->update();
  laying_ = false;
}

QRect CommentaryEntryList::rowRect(int row) const {
  if (!rowBuilt(row) || width_ <= 0) return {};
  return QRect(padding_.left(), tops_[row] - value(), contentWidth(), rows_[row].height - gapBelow(row));
}

// The gap below a row does not count as showing it. Rows of an entry are adjacent, so comparing
// with the last entry added is enough to avoid duplicates.
std::vector<int> CommentaryEntryList::shownEntries() const {
  std::vector<int> shown;
  if (rows_.empty() || width_ <= 0) return shown;
  const int top = value();
  const int bottom = top + viewport()->height();
  for (int r = rowAt(top); r < rowCount() && tops_[r] < bottom; ++r) {
    if (tops_[r] + rows_[r].height - gapBelow(r) <= top) continue;
    if (shown.empty() || shown.back() != rows_[r].entry) shown.push_back(rows_[r].entry);
  }
  return shown;
}

void CommentaryEntryList::scrollToEntry(int entry) {
  if (entry < 0 || entry >= static_cast<int>(entries_.size())) return;
  atEnd_ = false;
  anchorRow_ = entryRows_[entry];
  // The negative offset leaves the top padding visible above the heading: with a padding of 12, a
  // heading at 500 puts the view at 488. In a hidden list the anchor simply waits for showEvent.
  anchorOffset_ = -padding_.top();
  layoutView();
}

void CommentaryEntryList::setTopRow(int row, int offset) {
  if (rows_.empty()) return;
  atEnd_ = false;
  anchorRow_ = std::clamp(row, 0, rowCount() - 1);
  anchorOffset_ = offset;
  layoutView();
}

// Does nothing before the first layout has set a width. The tops are summed once after the loop
// rather than per row.
void CommentaryEntryList::measureAll() {
  if (width_ <= 0) return;
  for (int r = 0; r < rowCount(); ++r) measure(r);
  reestimate();
  layoutView();
}

bool CommentaryEntryList::viewportEvent(QEvent* event) {
  const bool handled = QAbstractScrollArea::viewportEvent(event);
  if (event->type() == QEvent::Resize) layoutView();
  return handled;
}

void CommentaryEntryList::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  layoutView();
}

void CommentaryEntryList::scrollContentsBy(int, int) {
  if (ownScroll_ || laying_) return;
  // A scroll by the reader: the row now at the top becomes the anchor.
  const int at = value();
  // A list that fits its viewport has a maximum of 0, and the first test keeps it from counting as
  // scrolled to the end. Once set, the view stays at the end while estimates above it change.
  atEnd_ = at > 0 && at >= maxValue();
  anchorRow_ = rowAt(at);
  anchorOffset_ = at - tops_[anchorRow_];
  layoutView();
}

void CommentaryEntryList::paintEvent(QPaintEvent* event) {
  if (rows_.empty() || width_ <= 0) return;
  QPainter painter(viewport());
  const auto& theme = currentTheme();
  const int top = value();
  const QRect clip = event->rect();
  const auto chosen = selection();
  QTextCharFormat selected;
  selected.setBackground(palette().color(QPalette::Highlight));
  selected.setForeground(palette().color(QPalette::HighlightedText));
  for (int r = rowAt(top + clip.top()); r < rowCount() && tops_[r] - top <= clip.bottom(); ++r) {
    const auto it = built_.find(r);
    // A row without a layout is left blank instead of being laid out during painting.
    if (it == built_.end()) continue;
    QList<QTextLayout::FormatRange> ranges;
    if (chosen && chosen->first.row <= r && r <= chosen->second.row) {
      // The first and last rows of the selection are cut at its places, and rows between them are
      // highlighted whole.
      const int from = r == chosen->first.row ? chosen->first.pos : 0;
      const int to = r == chosen->second.row ? chosen->second.pos : static_cast<int>(rowText(r).size());
      if (to > from) ranges.append({from, to - from, selected});
    }
    painter.setPen(isHeading(r) ? theme.scheme.primary : theme.ink());
    it->second->draw(&painter, QPointF(padding_.left(), tops_[r] - top), ranges);
  }
}

// Needs at least one row, which the mouse handlers check before a selection starts. A point above
// the first row gives the very start, a row without a layout gives its first character, and a
// point below the last line falls to that line.
CommentaryEntryList::Place CommentaryEntryList::placeAt(QPoint viewportPos) const {
  const int y = viewportPos.y() + value();
  if (y < tops_.front()) return {0, 0};
  const int row = rowAt(y);
  const auto it = built_.find(row);
  if (it == built_.end()) return {row, 0};
  const QTextLayout& layout = *it->second;
  const QPointF local(viewportPos.x() - padding_.left(), y - tops_[row]);
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    if (local.y() < line.y() + line.height() + (isHeading(row) ? headingStep_ : bodyStep_) / 2 ||
        i + 1 == layout.lineCount())
      return {row, line.xToCursor(local.x())};
  }
  return {row, static_cast<int>(rowText(row).size())};
}

// Puts the two places in text order whichever way the drag went: anchor (5,3) and focus (2,7) come
// back as (2,7) and (5,3). Equal places count as no selection.
std::optional<std::pair<CommentaryEntryList::Place, CommentaryEntryList::Place>> CommentaryEntryList::selection()
    const {
  if (!anchorPlace_ || !focusPlace_ || *anchorPlace_ == *focusPlace_) return std::nullopt;
  return std::minmax(*anchorPlace_, *focusPlace_);
}

QString CommentaryEntryList::selectedText() const {
  const auto chosen = selection();
  if (!chosen) return {};
  QStringList pieces;
  for (int r = chosen->first.row; r <= chosen->second.row; ++r) {
    const QString text = rowText(r);
    const int from = r == chosen->first.row ? chosen->first.pos : 0;
    const int to = r == chosen->second.row ? chosen->second.pos : static_cast<int>(text.size());
    pieces << text.mid(from, std::max(0, to - from));
  }
  return pieces.join(QLatin1Char('\n')).trimmed();
}

// Out of range places are pulled in, so position 99 in a row of 10 characters becomes 10. The
// first place becomes the anchor that a later Shift click extends from.
void CommentaryEntryList::setSelection(int fromRow, int fromPos, int toRow, int toPos) {
  if (rows_.empty()) return;
  const auto clamped = [&](int row, int pos) {
    row = std::clamp(row, 0, rowCount() - 1);
    return Place{row, std::clamp(pos, 0, static_cast<int>(rowText(row).size()))};
  };
  anchorPlace_ = clamped(fromRow, fromPos);
  focusPlace_ = clamped(toRow, toPos);
  viewport()->update();
}

void CommentaryEntryList::selectAll() {
  if (rows_.empty()) return;
  setSelection(0, 0, rowCount() - 1, static_cast<int>(rowText(rowCount() - 1).size()));
}

void CommentaryEntryList::clearSelection() {
  anchorPlace_.reset();
  focusPlace_.reset();
  viewport()->update();
}

void CommentaryEntryList::copySelection() const {
  const QString text = selectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void CommentaryEntryList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || rows_.empty()) return QAbstractScrollArea::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  const Place at = placeAt(event->position().toPoint());
  if (event->modifiers() & Qt::ShiftModifier && anchorPlace_) {
    focusPlace_ = at;
  } else {
    // Equal places make an empty selection, so a plain click also clears the old one.
    anchorPlace_ = focusPlace_ = at;
  }
  selecting_ = true;
  viewport()->update();
  event->accept();
}

void CommentaryEntryList::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_) return QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint pos = event->position().toPoint();
  // Dragged past an edge: the view follows.
  if (pos.y() < 0) verticalScrollBar()->setValue(value() - static_cast<int>(bodyStep_));
  if (pos.y() > viewport()->height()) verticalScrollBar()->setValue(value() + static_cast<int>(bodyStep_));
  focusPlace_ = placeAt(pos);
  viewport()->update();
  event->accept();
}

void CommentaryEntryList::mouseReleaseEvent(QMouseEvent* event) {
  if (!selecting_) return QAbstractScrollArea::mouseReleaseEvent(event);
  selecting_ = false;
  // The separate mouse selection exists on platforms such as X11; elsewhere supportsSelection is
  // false and the ordinary clipboard is left alone.
  if (const QString text = selectedText(); !text.isEmpty() && QApplication::clipboard()->supportsSelection())
    QApplication::clipboard()->setText(text, QClipboard::Selection);
  event->accept();
}

void CommentaryEntryList::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || rows_.empty()) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  // The word under the pointer.
  const Place at = placeAt(event->position().toPoint());
  const QString text = rowText(at.row);
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
  words.setPosition(std::min<int>(at.pos, static_cast<int>(text.size())));
  // A pointer exactly at a word's start keeps that position, since stepping back would select what
  // comes before it. In "In the beginning", position 5 steps back to 3 and the next boundary is 6,
  // which selects "the". A result of -1 means no boundary was found and falls back to the start or
  // end of the row.
  const int start = words.isAtBoundary() && words.boundaryReasons() & QTextBoundaryFinder::StartOfItem
                        ? at.pos
                        : static_cast<int>(std::max<qsizetype>(0, words.toPreviousBoundary()));
  words.setPosition(start);
  const qsizetype end = words.toNextBoundary();
  setSelection(at.row, start, at.row, end < 0 ? static_cast<int>(text.size()) : static_cast<int>(end));
  event->accept();
}

void CommentaryEntryList::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    copySelection();
    event->accept();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    selectAll();
    event->accept();
    return;
  }
  // Other keys go to the base class, which handles scrolling with the arrow and page keys.
  QAbstractScrollArea::keyPressEvent(event);
}

void CommentaryEntryList::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("commentary-list-menu"));
  // popup returns at once, so the menu has to outlive this function and deletes itself when
  // closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(localize("복사"));
  copy->setEnabled(selection().has_value());
  connect(copy, &QAction::triggered, this, guarded([this] { copySelection(); }));
  QAction* all = menu->addAction(localize("모두 선택"));
  connect(all, &QAction::triggered, this, guarded([this] { selectAll(); }));
  menu->popup(event->globalPos());
  event->accept();
}

}  // namespace tarvene
