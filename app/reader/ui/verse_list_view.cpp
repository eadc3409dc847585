/*
 * Shows a column of paragraphs that the view owns, placing them by content coordinates and
 * painting them itself instead of using child widgets. Three parallel arrays hold each paragraph's
 * top, its height and whether that height is exact. A layout pass fills them, makes the paragraphs
 * in view exact first, and leaves the others to short timer slices that start after a paint or a
 * timeout. Hit tests, painting and jumps lay out what they need before they read a position. A
 * held paragraph, if there is one, is aimed at again whenever heights move. Mouse and touch input
 * is mapped to a paragraph and then becomes a selection, a tap, a hover or a swipe signal.
 */
#include "reader/ui/verse_list_view.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QTouchEvent>
#include <algorithm>
#include <chrono>

#include "core/clock.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

// The selected part [from, to) of one text block of paragraph `index`, for a
// selection running from place `from` to place `to`; none when it misses the block.
template <typename Place>
std::optional<std::pair<int, int>> selectedRange(const VerseParagraph& p, int index, int block, const Place& from,
                                                 const Place& to) {
  // Both ends are clamped into the block, so a block before or after the selection gets an empty
  // range and is dropped. With a selection from block 1, position 5 to block 2, position 3 of one
  // paragraph, block 1 of length 20 gives [5, 20), block 2 gives [0, 3), and block 0 of length 8
  // gives 8 to 8, which is none.
  if (index < from.paragraph || index > to.paragraph) return std::nullopt;
  const ParagraphTextPos start{block, 0};
  const ParagraphTextPos end{block, p.blockLength(block)};
  const ParagraphTextPos s = index == from.paragraph ? std::max(start, std::min(end, from.pos)) : start;
  const ParagraphTextPos e = index == to.paragraph ? std::min(end, std::max(start, to.pos)) : end;
  if (s.block > block || e.block < block) return std::nullopt;
  const int a = s.block == block ? s.pos : 0;
  const int z = e.block == block ? e.pos : p.blockLength(block);
  if (z <= a) return std::nullopt;
  return std::pair{a, z};
}

}  // namespace

VerseListView::VerseListView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("verse-list-view"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, Qt sends moves only while a button is down, and the hover targets and cursor
  // shapes would never update.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(40);
  // A scroll the view did not make itself (wheel, keys, the scroll bar) lets go of a held verse.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    // The view's own calls to setValue run under ownScroll_. A scroll animation drives the bar
    // without that flag, so it has to be excluded separately.
    if (!ownScroll_ && !isScrollAnimating()) {
      heldParagraph_.reset();
      heldOffset_.reset();
    }
  });
}

// Defined here because the header only forward-declares Timer, and destroying the unique_ptr to it
// needs the complete type.
VerseListView::~VerseListView() = default;

void VerseListView::setParagraphs(std::vector<std::unique_ptr<VerseParagraph>> paragraphs, int maxContentWidth,
                                  std::optional<int> held) {
  hovered_.reset();  // the next move finds its target among the new paragraphs
  paragraphs_ = std::move(paragraphs);
  maxContentWidth_ = maxContentWidth;
  // Selection places are indexes into the paragraph list, so they mean nothing once the list is
  // replaced. The emit at the end reports the loss if some text was selected.
  anchor_.reset();
  focus_.reset();
  // An index outside the new list counts as no held paragraph. The offset and a running animation
  // survive only together with a valid one; the animation's end is then corrected by the
  // retargeting that placeParagraphs schedules.
  heldParagraph_ = held && *held >= 0 && *held < static_cast<int>(paragraphs_.size()) ? held : std::nullopt;
  if (!heldParagraph_) heldOffset_.reset();
  if (!heldParagraph_ && scrollAnimation_) scrollAnimation_->stop();
  // With a viewport of no width relayout returns early and this stays -1, which keeps the layout
  // functions idle until a resize brings a real width.
  laidOutWidth_ = -1;
  relayout();
  emitSelectionIfChanged();
}

// Hands ownership to the caller. The parallel arrays are emptied along with the list, so a slice
// already posted finds nothing pending and hit tests find no paragraph.
std::vector<std::unique_ptr<VerseParagraph>> VerseListView::takeParagraphs() {
  auto out = std::move(paragraphs_);
  paragraphs_.clear();
  tops_.clear();
  heights_.clear();
  exact_.clear();
  ++layoutGeneration_;
  return out;
}

void VerseListView::refresh() {
  laidOutWidth_ = -1;
  relayout();
}

void VerseListView::paragraphChanged(int index) {
  if (index < 0 || index >= static_cast<int>(paragraphs_.size())) return;
  const auto i = static_cast<size_t>(index);
  // Only a paragraph already exact at the current width can move the others. If it grows from 60
  // to 84, everything below shifts by 24, so the whole viewport is repainted.
  if (i < exact_.size() && exact_[i] && std::abs(paragraphs_[i]->width() - contentWidth_) < 0.5 &&
      paragraphs_[i]->height() != heights_[i]) {
    heights_[i] = paragraphs_[i]->height();
    placeParagraphs();
    viewport()->update();
    return;
  }
  // Asking for this rectangle lays out every paragraph up to the index, because its top depends on
  // all of them. The margin of 2 pixels covers paint at the very edge.
  if (i < tops_.size()) viewport()->update(paragraphViewportRect(index).adjusted(-2, -2, 2, 2));
}

// Runs in a fixed order: width, kept heights, estimates, positions, the held place, then real
// layout of what is in view. Later steps read the arrays that earlier ones fill, and nothing
// happens while the viewport has no width.
void VerseListView::relayout() {
  const int width = viewport()->width();
  if (width <= 0) return;
  const auto [left, right] = centeredInsets(width, maxContentWidth_, kBaseLeft, kBaseRight);
  contentLeft_ = left;
  // The content is never narrower than 100. If the insets come to 12 on each side, a viewport 110
  // wide would leave 86, and 100 is used instead.
  contentWidth_ = std::max(100, width - left - right);
  ++layoutGeneration_;
  const size_t n = paragraphs_.size();
  heights_.assign(n, 0);
  exact_.assign(n, 0);
  // Paragraphs kept from the last build at this width keep their layout.
  qreal laidHeight = 0, laidChars = 0;
  for (size_t i = 0; i < n; ++i) {
    const VerseParagraph& p = *paragraphs_[i];
    if (std::abs(p.width() - contentWidth_) >= 0.5) continue;
    exact_[i] = 1;
    heights_[i] = p.height();
    laidHeight += p.height();
    laidChars += p.textLength();
  }
  heightPerChar_ = laidChars > 0 ? laidHeight / laidChars : 0;
  // A second pass, because the height per character is known only after all the kept paragraphs
  // have been summed.
  for (size_t i = 0; i < n; ++i)
    if (!exact_[i]) heights_[i] = estimatedHeight(i);
  laidOutWidth_ = width;
  placeParagraphs();
  // A place being restored is aimed at before the first paint.
  if (heldParagraph_ && heldOffset_ && *heldParagraph_ < static_cast<int>(paragraphs_.size())) {
    // Finding the target lays out everything down to the held paragraph, so the position rests on
    // real heights. The flag keeps this scroll from releasing the hold.
    const QScopedValueRollback own(ownScroll_, true);
    verticalScrollBar()->setValue(scrollTargetFor(*heldParagraph_));
  }
  // What is in view now; half a screen around it and the rest on the turns
  // after the first paint, so that the new text is painted as soon as it can be.
  const qreal top = verticalScrollBar()->value();
  layoutRange(top, top + viewport()->height());
  // A slice already posted would run before the paint: the new layout posts its own after it.
  ++laterToken_;
  layoutScheduled_ = false;
  paintedSinceLayout_ = false;
  scheduleLaterLayout();
  viewport()->update();
}

void VerseListView::scheduleLaterLayout(bool evenUnpainted) {
  // Retired paragraphs alone are reason enough for a slice, since the slice is also where they are
  // freed.
  if (layoutScheduled_ || (pendingLayoutCount() == 0 && retired_.empty())) return;
  // A shown list waits for its paint (zero-time timers run before the window's
  // repaint), or a while when no paint comes (a window not on screen).
  if (viewport()->isVisible() && !paintedSinceLayout_ && !evenUnpainted) {
    laterAfterPaint_ = true;
    // If a paint comes first, it clears laterAfterPaint_ and this timer does nothing. If another
    // layout came in between, the token differs and the timer is ignored as well.
    QTimer::singleShot(100, this, [self = QPointer<VerseListView>(this), token = laterToken_] {
      if (self && self->laterToken_ == token && self->laterAfterPaint_) self->scheduleLaterLayout(true);
    });
    return;
  }
  laterAfterPaint_ = false;
  postLayoutSlice();
}

void VerseListView::postLayoutSlice() {
  // While this is set no second chain of slices can start. A slice dropped for its old token does
  // not need to clear it, because relayout cleared it when it changed the token.
  layoutScheduled_ = true;
  QTimer::singleShot(0, this, [self = QPointer<VerseListView>(this), token = laterToken_] {
    if (self && self->laterToken_ == token) self->layoutSomeLater();
  });
}

// Takes ownership and leaves the destruction to a later slice, so freeing a long chapter does not
// hold up the caller. Null entries are skipped.
void VerseListView::retire(std::vector<std::unique_ptr<VerseParagraph>> paragraphs) {
  for (auto& p : paragraphs)
    if (p) retired_.push_back(std::move(p));
  scheduleLaterLayout();
}

qreal VerseListView::estimatedHeight(size_t index) const {
  // With nothing laid out yet there is no rate, and 48 stands in. Otherwise, 300 pixels over 600
  // characters give 0.5 per character, so a paragraph of 200 characters is taken as 100 high, and
  // a very short one as at least 24.
  if (heightPerChar_ <= 0) return 48;
  return std::max<qreal>(24, paragraphs_[index]->textLength() * heightPerChar_);
}

// Must run after any change to heights_, as the tops, the content height and the scroll range all
// derive from it.
void VerseListView::placeParagraphs() {
  tops_.resize(paragraphs_.size());
  qreal y = kTop;
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    tops_[i] = y;
    y += heights_[i] + VerseParagraph::kGapBelow;
  }
  contentHeight_ = y + kBottom;
  {
    // Shrinking the range can clamp the bar's value and emit valueChanged. Without the flag that
    // would look like a scroll by hand and release the held paragraph.
    const QScopedValueRollback own(ownScroll_, true);
    verticalScrollBar()->setPageStep(viewport()->height());
    // The height is rounded up so that the last fraction of a pixel can be reached: content of
    // 1200.4 in a viewport of 700 gives a maximum of 501.
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(contentHeight_)) - viewport()->height()));
  }
  // Heights changed under a verse a jump aimed at: aim again once this turn's layout is done.
  if (heldParagraph_ && !retargetScheduled_) {
    retargetScheduled_ = true;
    QTimer::singleShot(0, this, [self = QPointer<VerseListView>(this)] {
      if (self) self->retargetHeldParagraph();
    });
  }
}

// Returns true only if it did the work. The tops are then out of date, so the caller has to run
// placeParagraphs once its loop is done.
bool VerseListView::layoutOne(size_t index) {
  if (index >= exact_.size() || exact_[index]) return false;
  paragraphs_[index]->layout(contentWidth_);
  heights_[index] = paragraphs_[index]->height();
  exact_[index] = 1;
  return true;
}

void VerseListView::layoutRange(qreal top, qreal bottom) {
  if (laidOutWidth_ <= 0) return;
  bool changed = false;
  // The position is summed again from heights_ instead of read from tops_, since each layout in
  // this loop moves the paragraphs after it. An estimate of 48 that turns out to be 120 pushes the
  // next one down by 72, perhaps out of the range.
  qreal y = kTop;
  for (size_t i = 0; i < paragraphs_.size() && y <= bottom; ++i) {
    if (y + heights_[i] >= top) changed |= layoutOne(i);
    y += heights_[i] + VerseParagraph::kGapBelow;
  }
  if (changed) placeParagraphs();
}

void VerseListView::layoutThrough(int index) {
  if (laidOutWidth_ <= 0) return;
  bool changed = false;
  // A top is exact only when every height above it is, so a paragraph far down costs the layout of
  // all before it, at once. The index must not be negative: the cast would turn it into a huge
  // number and lay out everything.
  for (size_t i = 0; i <= static_cast<size_t>(index) && i < paragraphs_.size(); ++i) changed |= layoutOne(i);
  if (changed) placeParagraphs();
}

int VerseListView::pendingLayoutCount() const { return static_cast<int>(std::count(exact_.begin(), exact_.end(), 0)); }

void VerseListView::finishLayout() {
  if (laidOutWidth_ <= 0 || pendingLayoutCount() == 0) return;
  layoutThrough(static_cast<int>(paragraphs_.size()) - 1);
}

void VerseListView::layoutSomeLater() {
  layoutScheduled_ = false;
  // The retired paragraphs go first, even when no layout is left to do.
  retired_.clear();
  if (laidOutWidth_ <= 0 || pendingLayoutCount() == 0) return;
  // The paragraph at the top of the view stays where it is on screen while
  // those above it take their real heights.
  const int scroll = verticalScrollBar()->value();
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), static_cast<qreal>(scroll));
  // The last paragraph whose top is at or above the scroll value. With tops 8, 60 and 130 and a
  // scroll of 100 it is paragraph 1, with an offset of 40. If paragraph 0 then grows by 20, its
  // top becomes 80 and the scroll is set to 120, so the text on screen does not move.
  const size_t anchor = it == tops_.begin() ? 0 : static_cast<size_t>(std::distance(tops_.begin(), it)) - 1;
  const qreal offset = tops_.empty() ? 0 : scroll - tops_[anchor];
  QElapsedTimer slice;
  slice.start();
  constexpr qint64 kSliceNs = 4'000'000;  // well inside a frame
  // Works downward from the top of the view first, then upward from it. The time is checked
  // between paragraphs, so a single long one can overrun the slice.
  for (size_t i = anchor; i < paragraphs_.size() && slice.nsecsElapsed() < kSliceNs; ++i) layoutOne(i);
  for (size_t i = anchor; i-- > 0 && slice.nsecsElapsed() < kSliceNs;) layoutOne(i);
  placeParagraphs();
  // A held paragraph is brought back by the retargeting that placeParagraphs scheduled, so the two
  // do not compete for the scroll value.
  if (!tops_.empty() && !heldParagraph_) {
    const QScopedValueRollback own(ownScroll_, true);
    verticalScrollBar()->setValue(static_cast<int>(std::lround(tops_[anchor] + offset)));
  }
  if (pendingLayoutCount() > 0) postLayoutSlice();
}

qreal VerseListView::contentHeight() const {
  const_cast<VerseListView*>(this)->finishLayout();
  return contentHeight_;
}

void VerseListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A change of height alone comes here too. Paragraphs already at the right width keep their
  // layout, while the page step, the range and the part in view are renewed.
  relayout();
}

void VerseListView::scrollContentsBy(int, int) { viewport()->update(); }

// The result has x from the content's left edge and y from the content's top, so subtracting a
// paragraph's top is enough to get its local point.
QPointF VerseListView::toContent(QPoint viewportPos) const {
  return QPointF(viewportPos.x() - contentLeft_, viewportPos.y() + verticalScrollBar()->value());
}

int VerseListView::paragraphIndexAt(QPoint viewportPos) const {
  const QPointF p = toContent(viewportPos);
  if (p.x() < 0 || p.x() > contentWidth_) return -1;
  // The strip around the point is laid out first, as an estimated height could put the hit in the
  // wrong paragraph.
  const_cast<VerseListView*>(this)->layoutRange(p.y() - 1, p.y() + 1);
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), p.y());
  if (it == tops_.begin()) return -1;
  const int index = static_cast<int>(std::distance(tops_.begin(), it)) - 1;
  // A point in the gap below a paragraph belongs to none: with top 60 and height 50, y from 110 up
  // to the next top gives -1.
  return p.y() < tops_[static_cast<size_t>(index)] + heights_[static_cast<size_t>(index)] ? index : -1;
}

QRectF VerseListView::paragraphRect(int index) const {
  if (index < 0 || index >= static_cast<int>(tops_.size())) return {};
  const_cast<VerseListView*>(this)->layoutThrough(index);
  const auto& p = paragraphs_[static_cast<size_t>(index)];
  return QRectF(contentLeft_, tops_[static_cast<size_t>(index)], p->width(), p->height());
}

QRect VerseListView::paragraphViewportRect(int index) const {
  return paragraphRect(index).translated(0, -verticalScrollBar()->value()).toAlignedRect();
}

int VerseListView::scrollTargetFor(int index) {
  QRectF r = paragraphRect(index);
  if (r.isNull()) return verticalScrollBar()->value();
  // The screen below it too, so that the scroll range is real where it lands.
  layoutRange(r.top(), r.top() + viewport()->height());
  r = paragraphRect(index);
  // The offset applies only to the held paragraph itself. Any other index gets the near-top
  // position below.
  if (heldOffset_ && heldParagraph_ == index)
    return std::clamp(static_cast<int>(std::lround(r.top() + *heldOffset_)), 0, verticalScrollBar()->maximum());
  // A tenth of the free room is left above. For a paragraph 100 high with its top at 1000 in a
  // viewport of 700, the room is 600 and the target 940. One taller than the viewport has no room
  // and is aligned at its top.
  const qreal room = viewport()->height() - r.height();
  return std::clamp(static_cast<int>(r.top() - 0.1 * std::max<qreal>(0, room)), 0, verticalScrollBar()->maximum());
}

std::optional<std::pair<int, qreal>> VerseListView::topParagraph() const {
  if (laidOutWidth_ <= 0 || tops_.empty()) return std::nullopt;
  const qreal scroll = verticalScrollBar()->value();
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), scroll);
  const size_t index = it == tops_.begin() ? 0 : static_cast<size_t>(std::distance(tops_.begin(), it)) - 1;
  // The offset is negative above the first paragraph: at scroll 0 its top is 8, so the result is
  // paragraph 0 with -8. Holding it at -8 leads back to scroll 0.
  return std::pair{static_cast<int>(index), scroll - tops_[index]};
}

void VerseListView::holdParagraphAt(int index, qreal offset) {
  if (index < 0 || index >= static_cast<int>(paragraphs_.size())) return;
  if (scrollAnimation_) scrollAnimation_->stop();
  heldParagraph_ = index;
  heldOffset_ = offset;
  if (laidOutWidth_ <= 0) return;  // the first layout aims at it
  const QScopedValueRollback own(ownScroll_, true);
  verticalScrollBar()->setValue(scrollTargetFor(index));
}

bool VerseListView::isScrollAnimating() const {
  return scrollAnimation_ && scrollAnimation_->state() == QAbstractAnimation::Running;
}

void VerseListView::retargetHeldParagraph() {
  // Cleared before the target is sought, because that may lay out more paragraphs and need another
  // round. The rounds end once no height changes.
  retargetScheduled_ = false;
  if (!heldParagraph_ || *heldParagraph_ >= static_cast<int>(paragraphs_.size())) return;
  const int target = scrollTargetFor(*heldParagraph_);
  if (isScrollAnimating()) {
    // A running jump gets a new end instead of a sudden move, so it glides on to the corrected
    // place.
    scrollAnimation_->setEndValue(target);
    return;
  }
  const QScopedValueRollback own(ownScroll_, true);
  verticalScrollBar()->setValue(target);
}

void VerseListView::ensureParagraphVisible(int index, bool animate) {
  if (paragraphRect(index).isNull()) return;
  heldParagraph_ = index;
  // A jump aims near the top, so an offset left by holdParagraphAt must go before the target is
  // worked out.
  heldOffset_.reset();
  const int target = scrollTargetFor(index);
  if (scrollAnimation_) scrollAnimation_->stop();
  if (!animate) {
    const QScopedValueRollback own(ownScroll_, true);
    verticalScrollBar()->setValue(target);
    return;
  }
  // No start value is set, so it runs from the bar's current value. It deletes itself when
  // stopped, and the QPointer then turns null, which the other methods check.
  auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
  animation->setDuration(250);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setEndValue(target);
  scrollAnimation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VerseListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect exposed = event->rect();
  layoutRange(exposed.top() + verticalScrollBar()->value(), exposed.bottom() + verticalScrollBar()->value());
  // Read only after the layout above, which may have changed the range and with it the scroll
  // value.
  const int scroll = verticalScrollBar()->value();
  std::optional<Place> from, to;
  if (anchor_ && focus_ && *anchor_ != *focus_) {
    // The focus lies before the anchor when the drag went upward, so the two are put in order
    // first.
    from = std::min(*anchor_, *focus_);
    to = std::max(*anchor_, *focus_);
  }
  const auto first = std::upper_bound(tops_.begin(), tops_.end(), static_cast<qreal>(exposed.top() + scroll));
  size_t i = first == tops_.begin() ? 0 : static_cast<size_t>(std::distance(tops_.begin(), first)) - 1;
  for (; i < paragraphs_.size() && tops_[i] - scroll <= exposed.bottom(); ++i) {
    std::map<int, std::pair<int, int>> selection;
    const int index = static_cast<int>(i);
    if (from && to) {
      for (int b = 0; b < paragraphs_[i]->blockCount(); ++b)
        if (const auto range = selectedRange(*paragraphs_[i], index, b, *from, *to)) selection[b] = *range;
    }
    paragraphs_[i]->paint(painter, QPointF(contentLeft_, tops_[i] - scroll), selection);
  }
  paintedSinceLayout_ = true;
  // Inside a paint this only posts a timer; the slice itself runs on a later turn.
  if (laterAfterPaint_) scheduleLaterLayout();
}

std::optional<VerseListView::Place> VerseListView::placeAt(QPoint viewportPos, bool clamp) const {
  if (paragraphs_.empty()) return std::nullopt;
  QPointF p = toContent(viewportPos);
  int index = paragraphIndexAt(viewportPos);
  if (index < 0) {
    if (!clamp) return std::nullopt;
    // With clamp, a point in a margin, in a gap or past the end goes to the last paragraph
    // starting at or above it, or to the first. Its x is pulled into the content, so a drag can
    // leave the text and still select. The layout that follows makes its top exact before it is
    // subtracted.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), p.y());
    index = it == tops_.begin() ? 0 : static_cast<int>(std::distance(tops_.begin(), it)) - 1;
    p.setX(std::clamp<qreal>(p.x(), 0, contentWidth_));
    const_cast<VerseListView*>(this)->layoutThrough(index);
  }
  const auto& paragraph = *paragraphs_[static_cast<size_t>(index)];
  const auto pos = paragraph.textPositionAt(p - QPointF(0, tops_[static_cast<size_t>(index)]), clamp);
  if (!pos) return std::nullopt;
  return Place{index, *pos};
}

QString VerseListView::selectedText() const {
  if (!anchor_ || !focus_ || *anchor_ == *focus_) return {};
  const Place from = std::min(*anchor_, *focus_);
  const Place to = std::max(*anchor_, *focus_);
  QStringList parts;
  // Each block the selection touches gives one line, in reading order, whichever way the drag
  // went.
  for (int i = from.paragraph; i <= to.paragraph; ++i) {
    const auto& p = *paragraphs_[static_cast<size_t>(i)];
    for (int b = 0; b < p.blockCount(); ++b)
      if (const auto range = selectedRange(p, i, b, from, to)) parts << p.blockText(b, range->first, range->second);
  }
  return parts.join(QLatin1Char('\n')).trimmed();
}

void VerseListView::clearSelection() {
  anchor_.reset();
  focus_.reset();
  viewport()->update();
  emitSelectionIfChanged();
}

void VerseListView::selectAll() {
  if (paragraphs_.empty()) return;
  anchor_ = Place{0, {0, 0}};
  const auto& last = *paragraphs_.back();
  const int lastBlock = last.blockCount() - 1;
  focus_ = Place{static_cast<int>(paragraphs_.size()) - 1, {lastBlock, last.blockLength(lastBlock)}};
  viewport()->update();
  emitSelectionIfChanged();
}

// Both indexes must name existing paragraphs, since selectedText uses them without a check. The
// two places may come in either order.
void VerseListView::setSelection(int fromParagraph, ParagraphTextPos from, int toParagraph, ParagraphTextPos to) {
  anchor_ = Place{fromParagraph, from};
  focus_ = Place{toParagraph, to};
  viewport()->update();
  emitSelectionIfChanged();
}

void VerseListView::emitSelectionIfChanged() {
  const QString text = selectedText();
  // The comparison is by text, so a drag that moves within one character emits nothing.
  if (text == lastSelection_) return;
  lastSelection_ = text;
  Q_EMIT selectionChanged(text);
}

void VerseListView::mousePressEvent(QMouseEvent* event) {
  pressPos_ = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  dragging_ = false;
  // A press starts a new selection from here, keeping the old one until the drag begins.
  pressedOnSelection_ = !selectedText().isEmpty();
}

void VerseListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (pressed_ && (event->buttons() & Qt::LeftButton)) {
    if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
      dragging_ = true;
      pendingTap_.reset();
      // The anchor is where the button went down, not where the drag was recognised, so the
      // characters passed in between are selected too.
      anchor_ = placeAt(pressPos_, true);
    }
    if (dragging_) {
      focus_ = placeAt(pos, true);
      viewport()->update();
      emitSelectionIfChanged();
    }
    return;
  }
  const int index = paragraphIndexAt(pos);
  bool overWord = false;
  if (gestures_ && index >= 0) {
    const QPointF local = toContent(pos) - QPointF(0, tops_[static_cast<size_t>(index)]);
    overWord = paragraphs_[static_cast<size_t>(index)]->wordAt(local).has_value();
  }
  const auto target = hoverTargetAt(pos);
  setHovered(target, pos);
  if (target && target->second.kind == ParagraphHoverTarget::Kind::verseNumber)
    viewport()->setCursor(Qt::WhatsThisCursor);
  else
    viewport()->setCursor(overWord || target ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void VerseListView::setHoverTargetsEnabled(bool enabled) {
  hoverTargets_ = enabled;
  if (!enabled) setHovered(std::nullopt, {});
}

std::optional<std::pair<int, ParagraphHoverTarget>> VerseListView::hoverTargetAt(QPoint viewportPos) const {
  // Needs both switches: with gestures off nothing is reported, even if hover targets are on.
  if (!hoverTargets_ || !gestures_) return std::nullopt;
  const int index = paragraphIndexAt(viewportPos);
  if (index < 0) return std::nullopt;
  const QPointF local = toContent(viewportPos) - QPointF(0, tops_[static_cast<size_t>(index)]);
  if (auto target = paragraphs_[static_cast<size_t>(index)]->hoverTargetAt(local))
    return std::pair{index, std::move(*target)};
  // The paragraph's own targets come first. A help word is wrapped in the same type, so one signal
  // serves both.
  if (auto word = paragraphs_[static_cast<size_t>(index)]->wordAt(local)) {
    ParagraphHoverTarget target;
    target.kind = ParagraphHoverTarget::Kind::helpWord;
    target.word = word->word;
    target.language = word->language;
    target.rect = word->rect;
    return std::pair{index, std::move(target)};
  }
  return std::nullopt;
}

void VerseListView::setHovered(std::optional<std::pair<int, ParagraphHoverTarget>> target, QPoint viewportPos) {
  // Moving within one target asks for nothing new: the card's delay counts from entering it.
  if (target == hovered_) return;
  const bool had = hovered_.has_value();
  hovered_ = std::move(target);
  if (hovered_)
    Q_EMIT hoverTargetChanged(hovered_->first, hovered_->second, viewportPos);
  else if (had)
    Q_EMIT hoverTargetChanged(-1, std::nullopt, viewportPos);
}

void VerseListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    const int index = paragraphIndexAt(pos);
    // Sent even when no paragraph lies under the pointer, so receivers must expect an index of -1.
    Q_EMIT secondaryTapped(index, event->globalPosition().toPoint());
    return;
  }
  // A handled double click has already cleared pressed_, so the release that ends it does not
  // count as another tap.
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
  } else {
    // The selection is cleared before the tap is handled, so receivers hear of the empty selection
    // first.
    if (pressedOnSelection_) clearSelection();
    if (gestures_) handleTap(pos);
  }
  Q_EMIT mouseReleased(event->globalPosition().toPoint());
}

// Mouse and touch both end here. A sticky wins over a hover target, that over a word, and the
// verse itself comes last. Only the verse tap waits for the double-tap interval; the others are
// sent at once.
void VerseListView::handleTap(QPoint viewportPos) {
  const int index = paragraphIndexAt(viewportPos);
  if (index < 0) return;
  const auto& paragraph = *paragraphs_[static_cast<size_t>(index)];
  const QPointF local = toContent(viewportPos) - QPointF(0, tops_[static_cast<size_t>(index)]);
  if (const auto sticky = paragraph.stickyAt(local)) {
    Q_EMIT stickyTapped(index, *sticky);
    return;
  }
  // A help word's tap pins its card with actions (wordTapped), not the hover form.
  if (const auto target = hoverTargetAt(viewportPos);
      target && target->second.kind != ParagraphHoverTarget::Kind::helpWord) {
    Q_EMIT hoverTargetTapped(target->first, target->second, viewportPos);
    return;
  }
  if (const auto word = paragraph.wordAt(local)) {
    Q_EMIT wordTapped(index, *word);
    return;
  }
  if (!doubleTap_) {
    Q_EMIT tapped(index, viewportPos);
    return;
  }
  // The tap counts once the double-tap interval has passed without a second one.
  const QPointer<VerseListView> self(this);
  pendingTap_ = Clock::instance().singleShot(std::chrono::milliseconds(QApplication::doubleClickInterval()),
                                             [self, index, viewportPos] {
                                               if (self) Q_EMIT self->tapped(index, viewportPos);
                                             });
}

void VerseListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (!gestures_ || !doubleTap_) {
    mousePressEvent(event);  // without a double-tap action the second press is a tap of its own
    return;
  }
  // The first click's release has left a tap waiting; dropping it here keeps a double tap from
  // being reported as a single one too.
  pendingTap_.reset();
  pressed_ = false;
  const int index = paragraphIndexAt(event->position().toPoint());
  if (index >= 0) Q_EMIT doubleTapped(index);
}

bool VerseListView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      const int index = paragraphIndexAt(help->pos());
      std::optional<QString> tip;
      if (index >= 0) {
        const QPointF local = toContent(help->pos()) - QPointF(0, tops_[static_cast<size_t>(index)]);
        tip = paragraphs_[static_cast<size_t>(index)]->tooltipAt(local);
      }
      if (tip)
        QToolTip::showText(help->globalPos(), *tip, viewport());
      else
        QToolTip::hideText();
      return true;
    }
    case QEvent::Leave:
      // No move event tells that the pointer has left the viewport, so the hover is ended here.
      setHovered(std::nullopt, {});
      return QAbstractScrollArea::viewportEvent(event);
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: return handleTouch(event);
    default: return QAbstractScrollArea::viewportEvent(event);
  }
}

bool VerseListView::handleTouch(QEvent* event) {
  auto* touch = static_cast<QTouchEvent*>(event);
  if (touch->points().isEmpty()) return true;
  // Only the first finger is followed; others have no effect on the scroll or the swipe.
  const QEventPoint& point = touch->points().first();
  if (event->type() == QEvent::TouchBegin) {
    touch_.clear();
    touchClock_.start();
  }
  if (!touchClock_.isValid()) touchClock_.start();
  touch_.push_back({point.position(), touchClock_.elapsed()});
  if (event->type() == QEvent::TouchUpdate && touch_.size() >= 2) {
    // Vertical drags scroll the list as a finger would.
    const QPointF delta = touch_.back().pos - touch_[touch_.size() - 2].pos;
    if (std::abs(delta.y()) > std::abs(delta.x()))
      verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(delta.y()));
  }
  // Only a lifted finger can become a tap or a swipe; a cancelled touch ends with neither.
  if (event->type() != QEvent::TouchEnd) return true;
  const TouchSample last = touch_.back();
  // The velocity over the last 100 ms of the drag.
  TouchSample ref = touch_.front();
  for (const TouchSample& s : touch_)
    if (last.ms - s.ms <= 100) {
      ref = s;
      break;
    }
  const QPointF moved = last.pos - touch_.front().pos;
  if (moved.manhattanLength() < QApplication::startDragDistance()) {
    if (gestures_) handleTap(last.pos.toPoint());
    return true;
  }
  // At least 1 ms, since the reference may be the last sample itself, and the division would then
  // be by zero.
  const qint64 dt = std::max<qint64>(1, last.ms - ref.ms);
  const double vx = (last.pos.x() - ref.pos.x()) * 1000.0 / static_cast<double>(dt);
  // The direction is judged over the whole drag, not the last 100 ms, so a mostly vertical scroll
  // that ends with a sideways flick is no swipe.
  if (std::abs(moved.x()) > std::abs(moved.y())) Q_EMIT swiped(vx);
  return true;
}

}  // namespace tarvene
