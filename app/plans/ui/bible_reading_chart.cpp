/*
 * Shows the Bible's chapters as a scrolling check list with one row per book, and keeps it in step
 * with the stored marks. A click on a chip travels up as chapterToggled and is written to the
 * progress store; counts, bar and chips then follow from the store's dayChanged signal. The
 * handlers change marked_ first, recount tally_ from it and update the rows last, so the three
 * agree. A changed book list replaces the whole content, while a filter change merely shows or
 * hides rows.
 */
#include "plans/ui/bible_reading_chart.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <map>
#include <optional>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icons.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"
#include "plans/reading_chart_data.h"
#include "plans/ui/plan_widgets.h"
#include "userdb/plan_progress.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

QLabel* chartText(const QString& text, TextRole role, QWidget* parent) {
  auto* label = new WrapLabel(text, parent);
  setTextRole(label, role);
  return label;
}

}  // namespace

// rebuild() creates the labels and rows that both handlers write to, so it runs before they are
// connected.
BibleReadingChart::BibleReadingChart(AppController& controller, QWidget* parent)
    : QScrollArea(parent), controller_(controller) {
  setObjectName(QStringLiteral("bible-reading-chart"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  rebuild();
  connect(&planProgress(controller), &PlanProgressStore::dayChanged, this,
          guarded([this](const QString& plan, int day, bool done) { onDayChanged(plan, day, done); }));
  // A restore, a language switch or a new core module: the marks are read
  // again; the books are laid out again only when the list itself changed.
  connect(&controller, &AppController::changed, this, guarded([this] {
            if (controller_.state<ReaderState>().books != books_)
              rebuild();
            else
              reloadMarks();
          }));
}

// Builds the whole content anew from the reader's books and the stored marks. testament_ and
// query_ are members, so the filter outlives the widgets that show it.
void BibleReadingChart::rebuild() {
  books_ = controller_.state<ReaderState>().books;
  // Without a user database the chart still works and shows nothing as read.
  marked_ = controller_.userDatabase ? planDoneDays(*controller_.userDatabase, kChartPlanId) : std::set<int>{};
  tally_ = tallyChart(books_, marked_);
  // The old rows are deleted with the old content further down; a book missing from the new list
  // must not keep its entry.
  rows_.clear();

  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("bible-chart-content"));
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 8, 0, 16);
  column_->setSpacing(0);

  // The header card: title, count, bar and hint.
  auto* head = new QWidget(content_);
  auto* headColumn = new QVBoxLayout(head);
  headColumn->setContentsMargins(16, 14, 16, 14);
  headColumn->setSpacing(8);
  auto* title = chartText(localize("성경 66권 읽기표"), TextRole::titleMedium, head);
  title->setObjectName(QStringLiteral("bible-chart-title"));
  headColumn->addWidget(title);
  // Text and bar start empty; refreshCounts() fills them once the rows exist.
  progress_ = chartText(QString(), TextRole::bodyMedium, head);
  progress_->setObjectName(QStringLiteral("bible-chart-progress"));
  headColumn->addWidget(progress_);
  bar_ = new ProgressLine(0, 6, head);
  bar_->setObjectName(QStringLiteral("bible-chart-bar"));
  headColumn->addWidget(bar_);
  auto* hint = chartText(localize("책을 펼치고 읽은 장을 체크하세요. 체크한 기록은 자동 저장됩니다."),
                         TextRole::bodySmall, head);
  hint->setProperty("inkRole", QStringLiteral("secondary"));
  headColumn->addWidget(hint);
  column_->addWidget(new GroupedSection(QString(), {head}, 16, QString(), GroupedSection::defaultMargin(), content_));

  auto* filters = new QWidget(content_);
  auto* filterColumn = new QVBoxLayout(filters);
  filterColumn->setContentsMargins(16, 0, 16, 12);
  filterColumn->setSpacing(10);
  auto* picker = makeSegmentedPicker<int>({{0, localize("전체")}, {1, localize("구약")}, {2, localize("신약")}},
                                          testament_, [this](const int& t) { setTestament(t); }, filters);
  picker->setObjectName(QStringLiteral("bible-chart-testament"));
  filterColumn->addWidget(picker);
  auto* search = new QLineEdit(filters);
  search->setObjectName(QStringLiteral("bible-chart-search"));
  search->setPlaceholderText(localize("성경 이름 찾기"));
  search->setClearButtonEnabled(true);
  search->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk()), QLineEdit::LeadingPosition);
  // Set before the signal is connected, so putting the old query back does not run the filter
  // while the rows are still missing.
  search->setText(query_);
  connect(search, &QLineEdit::textChanged, this, guarded([this](const QString& text) { setQuery(text.trimmed()); }));
  filterColumn->addWidget(search);
  column_->addWidget(filters);

  loading_ = chartText(localize("기본 성경 목록을 불러오고 있습니다."), TextRole::bodyMedium, content_);
  loading_->setObjectName(QStringLiteral("bible-chart-loading"));
  loading_->setContentsMargins(16, 8, 16, 8);
  // Visible while the book list is empty; when the books arrive, the controller's changed signal
  // leads to a rebuild without it.
  loading_->setVisible(books_.empty());
  column_->addWidget(loading_);

  // Hands out the live set and not a copy: a row makes its chips when first opened, perhaps long
  // after this, and must see the marks of that moment.
  auto marks = [this]() -> const std::set<int>& { return marked_; };
  for (const BookInfo& book : books_) {
    // Each row paints its own card: 66 books of nested card widgets cost the
    // style sheet's polish and a paint apiece on every open.
    auto* row = new ChartBookRow(controller_, book, marks, content_);
    // Copied for the slot, because book refers to an element of books_, which a later rebuild
    // replaces.
    const int id = book.id;
    connect(row, &ChartBookRow::chapterToggled, this, guarded([this, id](int chapter, bool ticked) {
              toggleChartChapter(controller_, id, chapter, ticked);
            }));
    column_->addWidget(row);
    rows_[book.id] = row;
  }
  // Takes the spare height, so the rows stay together at the top when the filter leaves few of
  // them.
  column_->addStretch(1);
  setWidget(content_);  // deletes the previous content
  // The page's colour shows between the cards (setWidget fills the content).
  content_->setAutoFillBackground(false);
  // Both calls walk rows_ and so come after the loop that fills it.
  refreshCounts();
  applyFilter();
}

// Rereads all marks but keeps the widgets, so opened books stay open and the scroll position is
// not lost. The rows' chips are compared with the new set and the counts follow.
void BibleReadingChart::reloadMarks() {
  marked_ = controller_.userDatabase ? planDoneDays(*controller_.userDatabase, kChartPlanId) : std::set<int>{};
  tally_ = tallyChart(books_, marked_);
  for (auto& [book, row] : rows_)
    if (row) row->refreshChips(marked_);
  refreshCounts();
}

// Handles one mark, whether it was set in this chart or elsewhere. Day 1003 with done true enters
// marked_, raises the tally and ticks chip 3 in the row of book 1. Other plans use the same signal
// and are ignored.
void BibleReadingChart::onDayChanged(const QString& plan, int day, bool done) {
  if (plan != kChartPlanId) return;
  if (done)
    marked_.insert(day);
  else
    marked_.erase(day);
  tally_ = tallyChart(books_, marked_);
  if (auto it = rows_.find(day / 1000); it != rows_.end() && it->second) it->second->refreshChip(day % 1000, done);
  refreshCounts();
}

// Copies tally_ into the widgets, so it must run after each recount. A row compares the number
// with its own and repaints just when it differs.
void BibleReadingChart::refreshCounts() {
  progress_->setText(localize("전체 {0}장 중 {1}장 읽음",
                              {QString::number(tally_.totalChapters), QString::number(tally_.readChapters)}));
  // An empty book list has 0 chapters in total; the test keeps that from being a division by zero.
  bar_->setValue(tally_.totalChapters > 0 ? double(tally_.readChapters) / tally_.totalChapters : 0.0);
  for (auto& [book, row] : rows_)
    if (row) row->setReadCount(tally_.readByBook[book]);
}

void BibleReadingChart::setTestament(int testament) {
  if (testament_ == testament) return;
  testament_ = testament;
  applyFilter();
}

// The search field passes trimmed text, so typing a space after a word gives the same query and
// returns here.
void BibleReadingChart::setQuery(const QString& query) {
  if (query_ == query) return;
  query_ = query;
  applyFilter();
}

// Changes visibility alone: a hidden row keeps its chips, and an opened book is still open when
// the filter lets it through again.
void BibleReadingChart::applyFilter() {
  for (const BookInfo& book : books_)
    if (auto it = rows_.find(book.id); it != rows_.end() && it->second)
      it->second->setVisible(chartShowsBook(book, testament_, query_));
}

// Asks the filter and not the widgets, since isVisible() is false for all rows while the chart
// itself is not on screen.
std::vector<int> BibleReadingChart::shownBooks() const {
  std::vector<int> out;
  for (const BookInfo& book : books_)
    if (chartShowsBook(book, testament_, query_)) out.push_back(book.id);
  return out;
}

// Null for a book that is not in the chart, so callers must test the result.
ChartBookRow* BibleReadingChart::bookRow(int book) const {
  const auto it = rows_.find(book);
  return it == rows_.end() ? nullptr : it->second.data();
}

// Makes no chips; a row that is never opened stays a single widget. Name and count are painted,
// not laid out, so the layout's top margin keeps the header's 56 pixels free for them.
ChartBookRow::ChartBookRow(AppController& controller, const BookInfo& book,
                           std::function<const std::set<int>&()> marks, QWidget* parent)
    : QWidget(parent), controller_(controller), book_(book), marks_(std::move(marks)) {
  setObjectName(QStringLiteral("bible-chart-book-") + QString::number(book.id));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(book.name);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kCardInset.left() + 16, headerHeight(), kCardInset.right() + 16, kCardInset.bottom());
  column->setSpacing(0);
}

// A closed row 400 wide and 66 high has a card 368 wide and 56 high that starts at x 16; the
// lowest 10 pixels are the gap to the next card.
QRect ChartBookRow::cardRect() const { return rect().marginsRemoved(kCardInset); }

QString ChartBookRow::subtitle() const {
  return localize("{0}장 중 {1}장", {QString::number(book_.chapters), QString::number(read_)});
}

// The count appears in the painted header, so that strip is all that needs repainting.
void ChartBookRow::setReadCount(int read) {
  if (read_ == read) return;
  read_ = read;
  setAccessibleDescription(subtitle());
  update(0, 0, width(), headerHeight());
}

// The first opening makes the chips, later calls show or hide them. Closing a row that was never
// opened does nothing. An open card gets 14 more pixels below the chips: the bottom margin goes
// from 10 to 24.
void ChartBookRow::setExpanded(bool expanded) {
  if (expanded && !chips_) buildChips();
  if (!chips_) return;
  chips_->setVisible(expanded);
  layout()->setContentsMargins(kCardInset.left() + 16, headerHeight(), kCardInset.right() + 16,
                               kCardInset.bottom() + (expanded ? 14 : 0));
  update(0, 0, width(), headerHeight());
}

// Runs once per row, from setExpanded(). Chips are added in chapter order, so chapter c is at
// index c - 1 of chipButtons_; refreshChips(), refreshChip() and chip() depend on that.
void ChartBookRow::buildChips() {
  chips_ = new QWidget(this);
  chips_->setObjectName(QStringLiteral("bible-chart-chips-") + QString::number(book_.id));
  auto* flow = new FlowLayout(chips_, 7, 7);
  flow->setContentsMargins(0, 0, 0, 0);
  const std::set<int>& marked = marks_();
  std::map<int, ReadingRecord> records;
  // Fetches the book's records in one read before the loop.
  if (controller_.userDatabase) records = chartBookRecords(*controller_.userDatabase, book_.id);
  chipButtons_.reserve(static_cast<size_t>(book_.chapters));
  for (int c = 1; c <= book_.chapters; ++c) {
    auto* chip = new Chip(QString::number(c), true, chips_);
    chip->setObjectName(QStringLiteral("bible-chart-") + QString::number(book_.id) + QLatin1Char('-') +
                        QString::number(c));
    chip->setAccessibleName(localize("{0} {1}장", {book_.name, QString::number(c)}));
    chip->setChecked(marked.contains(chartDayKey(book_.id, c)));
    const auto record = records.find(c);
    chip->setToolTip(chartChipTooltip(controller_, book_.id, c,
                                      record == records.end() ? std::nullopt : std::optional(record->second)));
    // Listens to clicked, which setChecked() does not emit. With toggled, a tick set from the
    // store would be sent back to the store as if the user had made it.
    connect(chip, &QAbstractButton::clicked, this, guarded([this, c](bool ticked) { Q_EMIT chapterToggled(c, ticked); }));
    flow->addWidget(chip);
    chipButtons_.push_back(chip);
  }
  layout()->addWidget(chips_);
}

// Chips whose tick is already right are skipped, because a refresh looks up the chapter's record
// again for the tooltip. A row without chips has nothing to loop over.
void ChartBookRow::refreshChips(const std::set<int>& marked) {
  for (int c = 1; c <= static_cast<int>(chipButtons_.size()); ++c) {
    const bool ticked = marked.contains(chartDayKey(book_.id, c));
    if (chipButtons_[static_cast<size_t>(c - 1)]->isChecked() != ticked) refreshChip(c, ticked);
  }
}

// The range test also covers a row that was never opened, whose list is empty, and a mark beyond
// the book's end, such as chapter 51 of 50. The tooltip is renewed along with the tick, since it
// names the record that has just come or gone.
void ChartBookRow::refreshChip(int chapter, bool ticked) {
  if (chapter < 1 || chapter > static_cast<int>(chipButtons_.size())) return;
  QAbstractButton* chip = chipButtons_[static_cast<size_t>(chapter - 1)];
  chip->setChecked(ticked);
  chip->setToolTip(chartChipTooltip(controller_, book_.id, chapter));
}

QAbstractButton* ChartBookRow::chip(int chapter) const {
  if (chapter < 1 || chapter > static_cast<int>(chipButtons_.size())) return nullptr;
  return chipButtons_[static_cast<size_t>(chapter - 1)];
}

// Paints the card, the focus tint and the header; the chips are child widgets and draw themselves
// above this. The order matters, as later shapes cover earlier ones.
void ChartBookRow::paintEvent(QPaintEvent*) {
  const AppTheme& t = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect card = cardRect();
  p.setPen(Qt::NoPen);
  p.setBrush(panelSurfaceColor(t));
  p.drawRoundedRect(QRectF(card), 12, 12);
  // Inset 16 on both sides: in a row 400 wide the header text starts at x 32 and has 336 pixels,
  // of which names and count leave the last 28 to the chevron.
  const QRect head(card.left() + 16, 0, card.width() - 32, headerHeight());
  if (hasFocus()) {
    p.setBrush(fillOverlayColor(t));
    p.drawRoundedRect(QRectF(card).adjusted(2, 2, -2, -2), 10, 10);
  }
  const QFont titleFont = makeTextStyle(16, 600).font();
  const QFont subFont = makeTextStyle(13, 400).font();
  p.setFont(titleFont);
  p.setPen(t.ink());
  const QRect titleRect(head.left(), head.top() + 9, head.width() - 28, QFontMetrics(titleFont).height());
  p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, book_.name);
  p.setFont(subFont);
  p.setPen(t.secondaryInk());
  p.drawText(QRect(head.left(), titleRect.bottom() + 2, head.width() - 28, QFontMetrics(subFont).height()),
             Qt::AlignLeft | Qt::AlignVCenter, subtitle());
  // Centred in the header's height: (56 - 20) / 2 puts its top at 18. It stays there when the row
  // grows, because the height is the header's and not the card's.
  const QRect chevron(head.right() - 20, head.top() + (head.height() - 20) / 2, 20, 20);
  p.drawPixmap(chevron, iconPixmap(expanded() ? IconKind::chevronDown : IconKind::chevronRight, t.secondaryInk(), 20));
}

// Toggles on release inside the header part of the card. The side margins and the space between
// the chips do not react, so a click that just misses a chip leaves the book open.
void ChartBookRow::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && event->position().y() < headerHeight() &&
      cardRect().contains(event->position().toPoint()))
    guarded([this] { setExpanded(!expanded()); })();
}

// The handled keys stop here. Others go to the base class, which ignores them, so they reach the
// scroll area and can still scroll the chart.
void ChartBookRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    guarded([this] { setExpanded(!expanded()); })();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tarvene
