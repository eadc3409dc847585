/*
 * Turns found verses into a scrolling card that is measured and painted row by row. The model
 * reveals its hits in batches by raising fetched_ and builds a row's title and highlight pieces on
 * first request. The delegate lays the pieces out in one text document per row and caches it with
 * the measured height; the view turns clicks and keys into verseOpened. These caches are keyed by
 * row number alone, so they hold for one model whose hits keep their order. Measuring and painting
 * must agree on wrap width and on which row is first or last.
 */
#include "search/ui/search_result_list.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "core/ui/theme.h"

namespace tarvene {

namespace {

// The look of the rounded result card, as the other grouped rows draw it.
constexpr int kCardGap = 6;  // above the first row and below the last
constexpr int kRadius = 12;
constexpr int kLeft = 14;
constexpr int kRight = 10;
constexpr int kTop = 10;
constexpr int kBottom = 10;
constexpr int kTitleGap = 2;
// Rows handed to the view at a time: more than a tall window shows.
constexpr int kFetchRows = 24;

// rowOfKey reads the number back by skipping the 11 characters of this prefix, so the two must
// change together.
QString hitKey(int row) { return QStringLiteral("search-hit-%1").arg(row); }

int textWidth(int rowWidth) { return std::max(40, rowWidth - kLeft - kRight); }

}  // namespace

// hits_ is declared before made_ and fetched_, so both can take its size after the move has
// emptied the parameter. With 500 hits 24 rows are handed out at first, with 7 hits all 7.
SearchResultModel::SearchResultModel(std::vector<VerseHit> hits, TermHighlighter highlighter,
                                     std::function<QString(int)> abbreviation, QObject* parent)
    : QAbstractListModel(parent),
      hits_(std::move(hits)),
      highlighter_(std::move(highlighter)),
      abbreviation_(std::move(abbreviation)),
      made_(hits_.size()),
      fetched_(std::min(kFetchRows, static_cast<int>(hits_.size()))) {}

SearchResultModel::~SearchResultModel() = default;

int SearchResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : fetched_; }

bool SearchResultModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && fetched_ < hitCount();
}

void SearchResultModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  fetchUpTo(fetched_ + kFetchRows - 1);
}

// beginInsertRows takes inclusive row numbers, and fetched_ must change between the begin and end
// calls, or the view and rowCount disagree. With 24 of 30 rows out, fetchMore asks for row 47,
// which is cut to 29, so rows 24 to 29 are announced. A row already out, or an empty hit list,
// returns early.
void SearchResultModel::fetchUpTo(int row) {
  const int last = std::min(row, hitCount() - 1);
  if (last < fetched_) return;
  beginInsertRows(QModelIndex(), fetched_, last);
  fetched_ = last + 1;
  endInsertRows();
}

// made_ gets its full size in the constructor and is not resized, so the returned reference stays
// valid as long as the model. The row is not checked here and must lie within the hits.
const QString& SearchResultModel::title(int row) const {
  Made& m = made_[static_cast<size_t>(row)];
  if (!m.title) {
    const VerseHit& h = hit(row);
    m.title = abbreviation_(h.book) + QLatin1Char(' ') + QString::number(h.chapter) + QLatin1Char(':') +
              QString::number(h.verse);
  }
  return *m.title;
}

const std::vector<HighlightPiece>& SearchResultModel::pieces(int row) const {
  Made& m = made_[static_cast<size_t>(row)];
  if (!m.pieces) m.pieces = highlighter_.pieces(hit(row).text);
  return *m.pieces;
}

int SearchResultModel::rowOfKey(const QString& key) {
  if (!key.startsWith(QLatin1String("search-hit-"))) return -1;
  bool ok = false;
  const int row = key.mid(11).toInt(&ok);
  // The check is against all hits, not the rows handed out, because fetchUpTo then reveals the
  // row: asking for row 30 with 24 out leaves 31 out.
  if (!ok || row < 0 || row >= hitCount()) return -1;
  fetchUpTo(row);
  return row;
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return title(row) + QLatin1Char(' ') + hit(row).text;
    case titleRole: return title(row);
    case subtitleHtmlRole: return highlightHtml(pieces(row), currentTheme().scheme.primary);
    case keyRole: return hitKey(row);
    case bookRole: return hit(row).book;
    case chapterRole: return hit(row).chapter;
    case verseRole: return hit(row).verse;
    default: return {};
  }
}

SearchResultDelegate::SearchResultDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

SearchResultDelegate::~SearchResultDelegate() = default;

// sizeHint and paint both take the width from here, so a row's measured height fits the text drawn
// in it. A view 400 wide with a 12 pixel bar leaves 400 - 12 - 24 = 364.
int SearchResultDelegate::wrapWidth() const {
  // The scroll bar's room is always kept: its coming and going then never
  // re-wraps and re-measures every row.
  return textWidth(view_->width() - view_->verticalScrollBar()->sizeHint().width());
}

QTextDocument& SearchResultDelegate::document(const QModelIndex& index, int width) const {
  const auto* model = static_cast<const SearchResultModel*>(index.model());
  const auto row = static_cast<size_t>(index.row());
  // Growing the vector moves only the pointers; the documents stay where they are on the heap, so
  // references handed out earlier remain valid.
  if (documents_.size() < static_cast<size_t>(model->rowCount())) documents_.resize(model->rowCount());
  std::unique_ptr<QTextDocument>& doc = documents_[row];
  if (!doc) {
    const AppTheme& theme = currentTheme();
    const TextStyle& body = theme.text.get(TextRole::bodyMedium);
    doc = std::make_unique<QTextDocument>();
    // The default margin would add to the height and shift the verse away from the title's left
    // edge.
    doc->setDocumentMargin(0);
    doc->setDefaultFont(body.font());
    doc->setUndoRedoEnabled(false);
    QTextCharFormat plain;
    plain.setForeground(body.color.isValid() ? body.color : theme.ink());
    QTextCharFormat match = plain;
    match.setFontWeight(QFont::Bold);
    match.setForeground(theme.scheme.primary);
    QTextCursor cursor(doc.get());
    for (const HighlightPiece& piece : model->pieces(index.row())) {
      cursor.insertText(piece.text, piece.match ? match : plain);
    }
  }
  if (doc->textWidth() != width) doc->setTextWidth(width);
  return *doc;
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const int width = view_->viewport()->width();
  const int wrap = wrapWidth();
  const auto row = static_cast<size_t>(index.row());
  if (heights_.size() <= row) heights_.resize(row + 1, {-1, 0});
  // The wrap width is at least 40, so the initial -1 never matches and a new row is measured. A
  // change of width misses the cache in the same way.
  if (heights_[row].first == wrap) return {width, heights_[row].second};
  const QFontMetrics title(currentTheme().text.get(TextRole::labelLarge).font());
  const int rows = index.model()->rowCount();
  const bool first = index.row() == 0;
  // The end of a batch is not the end of the card while more hits wait. A row cached as a middle
  // row therefore never turns into the last one when more arrive, and its height stays right.
  const bool last = index.row() == rows - 1 && !index.model()->canFetchMore(QModelIndex());
  const int text = static_cast<int>(std::ceil(document(index, wrap).size().height()));
  // With a title 18 high and a verse 40 high the common parts add up to 80: the first of several
  // rows gets 87, a middle row 81 with the divider's pixel, the last 86.
  const int height =
      (first ? kCardGap : 0) + kTop + title.height() + kTitleGap + text + kBottom + (last ? kCardGap : 1);
  heights_[row] = {wrap, height};
  return {width, height};
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto* model = static_cast<const SearchResultModel*>(index.model());
  const AppTheme& theme = currentTheme();
  const bool first = index.row() == 0;
  const bool last = index.row() == model->rowCount() - 1 && !model->canFetchMore(QModelIndex());
  QRect card = option.rect;
  if (first) card.setTop(card.top() + kCardGap);
  if (last) card.setBottom(card.bottom() - kCardGap);

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Only the card's first and last rows are rounded: the path runs past the
  // row's open edges and is cut at the row.
  QRectF shape = card;
  // A middle row is stretched by the radius at both ends, so its curves fall outside the clip and
  // its edges stay straight.
  if (!first) shape.setTop(shape.top() - kRadius);
  if (!last) shape.setBottom(shape.bottom() + kRadius);
  QPainterPath path;
  path.addRoundedRect(shape, kRadius, kRadius);
  painter->setClipRect(card);
  painter->fillPath(path, panelSurfaceColor(theme));
  if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
    QColor layer = theme.ink();
    layer.setAlphaF(option.state & QStyle::State_HasFocus ? 0.10 : 0.05);
    painter->fillPath(path, layer);
  }
  painter->setClipping(false);

  const TextStyle& titleStyle = theme.text.get(TextRole::labelLarge);
  const QFont titleFont = titleStyle.font();
  const QFontMetrics metrics(titleFont);
  const int x = card.left() + kLeft;
  const int width = wrapWidth();
  int y = card.top() + kTop;
  painter->setFont(titleFont);
  painter->setPen(titleStyle.color.isValid() ? titleStyle.color : theme.ink());
  painter->drawText(QRect(x, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(model->title(index.row()), Qt::ElideRight, width));
  y += metrics.height() + kTitleGap;

  QTextDocument& doc = document(index, width);
  // The document layout draws from the origin, so the painter is moved to the verse's corner, then
  // back before the divider, which uses the row's own coordinates.
  painter->translate(x, y);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = QRectF(0, 0, width, doc.size().height());
  doc.documentLayout()->draw(painter, context);
  painter->translate(-x, -y);

  if (!last) {
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(QRect(x, card.bottom(), card.right() - x + 1, 1), theme.scheme.outlineVariant);
  }
  painter->restore();
}

SearchResultView::SearchResultView(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("search-results"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalScrollBar()->setSingleStep(24);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(false);
  setResizeMode(QListView::Adjust);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setCursor(Qt::PointingHandCursor);
  setItemDelegate(new SearchResultDelegate(this));
  connect(this, &QListView::clicked, this, &SearchResultView::open);
}

void SearchResultView::showResults(SearchResultModel* results) {
  // setModel does not take ownership, so the view becomes the parent and deletes the model with
  // itself.
  results->setParent(this);
  setModel(results);
}

SearchResultModel* SearchResultView::resultModel() const { return qobject_cast<SearchResultModel*>(model()); }

QRect SearchResultView::showRow(int row) {
  if (SearchResultModel* results = resultModel()) results->fetchUpTo(row);
  const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
  if (!index.isValid()) return {};
  // Newly inserted rows are laid out later by the view, so the pending layout must run before the
  // row is scrolled to and its rectangle read.
  executeDelayedItemsLayout();
  scrollTo(index);
  return visualRect(index);
}

void SearchResultView::open(const QModelIndex& index) {
  if (!index.isValid()) return;
  Q_EMIT verseOpened(index.data(SearchResultModel::bookRole).toInt(),
                     index.data(SearchResultModel::chapterRole).toInt(),
                     index.data(SearchResultModel::verseRole).toInt());
}

void SearchResultView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A handled key returns before the base class sees it; with no current row it goes on to
      // QListView.
      if (currentIndex().isValid()) {
        open(currentIndex());
        return;
      }
      break;
    default: break;
  }
  QListView::keyPressEvent(event);
}

void SearchResultView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Wrapped verses change height with the width.
  if (event->oldSize().width() != event->size().width() && model()) scheduleDelayedItemsLayout();
}

}  // namespace tarvene
