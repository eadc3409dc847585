#include "study/ui/commentary_entry_list.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"
#include "modules/ui/page_functions.h"

namespace tarvene {

namespace {

// One line of a note's body as the label's markup; an empty line keeps a line's height.
QString commentaryParagraphHtml(QStringView line) {
  QString html = QStringLiteral("<p style=\"line-height: 170%; margin: 0;\">");
  html += line.isEmpty() ? QStringLiteral("&nbsp;") : line.toString().toHtmlEscaped();
  html += QStringLiteral("</p>");
  return html;
}

}  // namespace

QString commentaryEntryHeading(const CommentaryEntry& entry) {
  QString heading = commentaryVerseLabel(entry);
  if (!entry.subject.isEmpty()) heading += QStringLiteral(" · ") + entry.subject;
  return heading;
}

CommentaryEntryList::CommentaryEntryList(std::vector<CommentaryEntry> entries, int bodyPixelSize, QWidget* parent)
    : QAbstractScrollArea(parent), entries_(std::move(entries)), bodyPixelSize_(bodyPixelSize) {
  setObjectName(QStringLiteral("commentary-list"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Window);
  viewport()->setAutoFillBackground(false);
  const auto& theme = currentTheme();
  headingFont_ = theme.text.get(TextRole::titleSmall).font();
  bodyFont_ = theme.text.get(TextRole::bodyLarge).font();
  bodyFont_.setPixelSize(bodyPixelSize_);
  const QFontMetricsF body(bodyFont_);
  charWidth_ = std::max<qreal>(1, body.averageCharWidth());
  lineHeight_ = body.height() * 1.7;
  headingHeight_ = QFontMetricsF(headingFont_).height();

  // A heading per entry, then a row per line of its body. The lines are kept
  // as places in the body: the text is cut out only for a row that is built.
  entryRows_.reserve(entries_.size());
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
  reestimate();
}

CommentaryEntryList::~CommentaryEntryList() = default;

int CommentaryEntryList::gapBelow(int row) const {
  if (rows_[row].start < 0) return kHeadingGap;
  const bool lastOfEntry = row + 1 == rowCount() || rows_[row + 1].entry != rows_[row].entry;
  return kParagraphGap + (lastOfEntry ? kEntryGap : 0);
}

int CommentaryEntryList::estimate(const Row& row, bool corrected) const {
  const int width = width_ > 0 ? std::max(1, width_ - padding_.left() - padding_.right()) : 640;
  if (row.start < 0) {
    const qreal lines = std::max<qreal>(1, std::ceil(row.length * charWidth_ / width));
    return static_cast<int>(std::lround(lines * headingHeight_));
  }
  const qreal lines = std::max<qreal>(1, std::ceil(row.length * charWidth_ / width));
  qreal text = lines * lineHeight_;
  // The rows measured so far say how far off the average character is for this text.
  if (corrected && estimatedText_ > 0) text *= measuredText_ / estimatedText_;
  return static_cast<int>(std::lround(text));
}

void CommentaryEntryList::reestimate() {
  for (int r = 0; r < rowCount(); ++r)
    if (!rows_[r].exact) rows_[r].height = estimate(rows_[r]) + gapBelow(r);
  recomputeTops();
}

void CommentaryEntryList::recomputeTops() {
  tops_.resize(rows_.size());
  int y = padding_.top();
  for (size_t r = 0; r < rows_.size(); ++r) {
    tops_[r] = y;
    y += rows_[r].height;
  }
  total_ = y + padding_.bottom();
}

int CommentaryEntryList::rowAt(int y) const {
  if (rows_.empty()) return 0;
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
  return std::clamp(static_cast<int>(it - tops_.begin()) - 1, 0, rowCount() - 1);
}

int CommentaryEntryList::maxValue() const { return std::max(0, total_ - viewport()->height()); }

int CommentaryEntryList::measuredRowCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.exact; }));
}

QLabel* CommentaryEntryList::rowLabel(int row) const {
  const auto it = built_.find(row);
  return it == built_.end() ? nullptr : it->second;
}

QLabel* CommentaryEntryList::makeLabel(int row) {
  const Row& r = rows_[row];
  const CommentaryEntry& entry = entries_[r.entry];
  WrapLabel* label = nullptr;
  if (r.start < 0) {
    label = new WrapLabel(commentaryEntryHeading(entry), viewport());
    label->setObjectName(QStringLiteral("commentary-entry-heading"));
    setTextRole(label, TextRole::titleSmall);
    label->setProperty("inkRole", QStringLiteral("primary"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  } else {
    label = new WrapLabel(QString(), viewport());
    label->setObjectName(QStringLiteral("commentary-entry-body"));
    label->setTextFormat(Qt::RichText);
    label->setText(commentaryParagraphHtml(QStringView(entry.body).mid(r.start, r.length)));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTextRole(label, TextRole::bodyLarge);
    label->setFont(bodyFont_);
  }
  label->ensurePolished();
  built_.emplace(row, label);
  return label;
}

bool CommentaryEntryList::measure(int row) {
  Row& r = rows_[row];
  QLabel* label = rowLabel(row);
  if (r.exact && label) return false;
  if (!label) label = makeLabel(row);
  if (r.exact) return false;
  const int width = std::max(1, width_ - padding_.left() - padding_.right());
  const int text = label->heightForWidth(width);
  if (r.start >= 0) {
    measuredText_ += text;
    estimatedText_ += estimate(r, false);
  }
  const int height = text + gapBelow(row);
  const bool changed = height != r.height;
  r.height = height;
  r.exact = true;
  return changed;
}

void CommentaryEntryList::layoutView() {
  // The scroll bar showing or hiding while the view is laid out narrows or
  // widens the viewport: the layout then runs again at the new width.
  if (laying_) {
    relayout_ = true;
    return;
  }
  for (int round = 0; round < 4; ++round) {
    relayout_ = false;
    layoutOnce();
    if (!relayout_) break;
  }
}

void CommentaryEntryList::layoutOnce() {
  if (rows_.empty()) return;
  // A hidden list has no size worth measuring for: it lays out when shown.
  if (!isVisible()) return;
  const int viewWidth = viewport()->width();
  const int viewHeight = viewport()->height();
  if (viewWidth <= 0 || viewHeight <= 0) return;
  laying_ = true;
  if (viewWidth != width_) {
    // Another width: every height is an estimate again, the place is kept by the anchor.
    width_ = viewWidth;
    padding_ = centeredSheetPadding(this, kPadding, viewWidth);
    for (Row& r : rows_) r.exact = false;
    measuredText_ = estimatedText_ = 0;
    reestimate();
  }
  // What is built beyond the viewport's edges, and how far away labels are kept.
  const int margin = viewHeight / 3;
  const auto valueNow = [&] {
    return atEnd_ ? maxValue() : std::clamp(tops_[anchorRow_] + anchorOffset_, 0, maxValue());
  };
  int value = valueNow();
  for (int pass = 0; pass < 16; ++pass) {
    bool changed = false;
    const int last = rowAt(value + viewHeight + margin);
    for (int r = rowAt(value - margin); r <= last; ++r) changed |= measure(r);
    if (changed) reestimate();
    const int next = valueNow();
    if (!changed && next == value) break;
    value = next;
  }
  if (atEnd_) {
    anchorRow_ = rowAt(value);
    anchorOffset_ = value - tops_[anchorRow_];
  }
  // Labels well out of view go; the one holding the keyboard (and its selection) stays.
  for (auto it = built_.begin(); it != built_.end();) {
    const int top = tops_[it->first];
    const bool far = top + rows_[it->first].height < value - 2 * margin || top > value + viewHeight + 2 * margin;
    if (far && !it->second->hasFocus()) {
      delete it->second;
      it = built_.erase(it);
    } else {
      ++it;
    }
  }
  ownScroll_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, maxValue());
  bar->setPageStep(viewHeight);
  bar->setSingleStep(static_cast<int>(lineHeight_));
  bar->setValue(value);
  ownScroll_ = false;
  placeLabels(value);
  laying_ = false;
}

void CommentaryEntryList::placeLabels(int value) {
  const int width = std::max(1, width_ - padding_.left() - padding_.right());
  for (const auto& [row, label] : built_) {
    label->setGeometry(padding_.left(), tops_[row] - value, width, rows_[row].height - gapBelow(row));
    if (label->isHidden()) label->show();
  }
}

std::vector<int> CommentaryEntryList::shownEntries() const {
  std::vector<int> shown;
  if (rows_.empty() || width_ <= 0) return shown;
  const int value = verticalScrollBar()->value();
  const int bottom = value + viewport()->height();
  for (int r = rowAt(value); r < rowCount() && tops_[r] < bottom; ++r) {
    if (tops_[r] + rows_[r].height - gapBelow(r) <= value) continue;
    if (shown.empty() || shown.back() != rows_[r].entry) shown.push_back(rows_[r].entry);
  }
  return shown;
}

void CommentaryEntryList::scrollToEntry(int entry) {
  if (entry < 0 || entry >= static_cast<int>(entries_.size())) return;
  atEnd_ = false;
  anchorRow_ = entryRows_[entry];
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

void CommentaryEntryList::scrollToEnd() {
  atEnd_ = true;
  layoutView();
}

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
  const int value = verticalScrollBar()->value();
  atEnd_ = value > 0 && value >= maxValue();
  anchorRow_ = rowAt(value);
  anchorOffset_ = value - tops_[anchorRow_];
  layoutView();
}

}  // namespace tarvene
