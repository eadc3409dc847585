/*
 * Draws a list of text rows at its full height and leaves the scrolling to the page around it.
 * setRows hands the rows to an internal model and then fixes the view's height to the sum of the
 * delegate's row heights; the delegate reads the same rows from the model, first to measure and
 * later to paint them. A click, or Return, Enter or Space on the current row, ends in the one
 * signal rowActivated with the row's index. That index refers to the rows last set, so an owner
 * that maps it to its own data must replace both together.
 */
#include "original_ui/hit_list_view.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include "core/error_hooks.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

// Holds the rows. Only plain text goes out through data(); the delegate takes fonts, widths and
// the leading box straight from row().
class HitRowModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void setRows(std::vector<HitRow> rows) {
    // The reset also clears the view's current index, so a keyboard position does not carry over
    // to the new rows.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  // The list is flat: a valid parent is itself a row, and rows have no children.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const HitRow& r = rows_[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return r.accent.isEmpty() ? r.title : r.title + QStringLiteral("  ") + r.accent;
    // The whole subtitle, since painting may cut it after two lines.
    if (role == Qt::ToolTipRole) return r.subtitle;
    return {};
  }
  // Unchecked: i must be at least 0 and below rowCount(). The reference holds only until the next
  // setRows.
  const HitRow& row(int i) const { return rows_[size_t(i)]; }

 private:
  std::vector<HitRow> rows_;
};

constexpr int kPadding = 8;

// Up to two lines of the text in the width, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  if (text.isEmpty() || width <= 0) return lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  if (!first.isValid()) return lines;
  // The width is what breaks the line, so the line's start and length are read only after this.
  first.setLineWidth(width);
  lines << text.mid(first.textStart(), first.textLength()).trimmed();
  const int rest = first.textStart() + first.textLength();
  layout.endLayout();
  // What is left goes into one string, cut only if it is wider than the width. When the first line
  // took the whole text, the list has a single entry.
  if (rest < text.size()) lines << QFontMetrics(font).elidedText(text.mid(rest).trimmed(), Qt::ElideRight, width);
  return lines;
}

class HitRowDelegate : public QStyledItemDelegate {
 public:
  HitRowDelegate(HitRowModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

  // Height of a row without its leading box. With a 20 pixel title line and 18 pixel small lines
  // it is 16 + 20 + 2 + 36 = 74, or 36 without a subtitle.
  static int rowHeight(const QFont& font, bool twoLineSubtitle, int accentHeight) {
    const QFontMetrics fm(font);
    QFont small = font;
    // pointSizeF() is -1 for a font set in pixels; 10 points then stands in. paint() repeats this
    // rule, and the two must agree or the subtitle outgrows its space.
    small.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.9 : 10);
    const QFontMetrics sm(small);
    const int title = std::max(fm.height(), accentHeight);
    return kPadding * 2 + title + (twoLineSubtitle ? 2 + sm.lineSpacing() * 2 : 0);
  }

  // Does not depend on the view's width: two subtitle lines are reserved even where one is enough,
  // so the heights stay right when the view is resized.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const HitRow& r = model_->row(index.row());
    const int accent = r.accentFont ? QFontMetrics(*r.accentFont).height() : 0;
    const int leading = r.leadingFont ? QFontMetrics(*r.leadingFont).height() + kPadding * 2 : 0;
    return QSize(200, std::max(rowHeight(option.font, !r.subtitle.isEmpty(), accent), leading));
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const AppTheme& t = currentTheme();
    const HitRow& r = model_->row(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // One pixel off the top and bottom keeps the highlights of neighbouring rows apart.
    QRect rect = option.rect.adjusted(0, 1, 0, -1);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
      p->setPen(Qt::NoPen);
      p->setBrush(fillColor(t));
      p->drawRoundedRect(rect, 8, 8);
    }
    // One less than kPadding because the pixel above is already gone: together they make the 8
    // that rowHeight counts on each side.
    rect = rect.adjusted(12, kPadding - 1, -12, -kPadding + 1);
    if (r.leadingWidth > 0) {
      const QRect box(rect.left(), rect.top(), r.leadingWidth, rect.height());
      const QFont font = r.leadingFont.value_or(option.font);
      p->setFont(font);
      p->setPen(t.ink());
      // Only the leading text may run right to left; the direction is set back before the title
      // and subtitle are drawn.
      p->setLayoutDirection(r.rightToLeftLeading ? Qt::RightToLeft : Qt::LeftToRight);
      p->drawText(box, Qt::AlignCenter, QFontMetrics(font).elidedText(r.leading, Qt::ElideRight, box.width()));
      p->setLayoutDirection(Qt::LeftToRight);
      // QRect::right() is left + width - 1: a 96 pixel box starting at 12 ends at 107, and the
      // texts start at 119.
      rect.setLeft(box.right() + 12);
    }
    const QFontMetrics fm(option.font);
    const int accentHeight = r.accentFont ? QFontMetrics(*r.accentFont).height() : 0;
    const int titleHeight = std::max(fm.height(), accentHeight);
    QFont bold = option.font;
    bold.setWeight(QFont::DemiBold);
    p->setFont(bold);
    p->setPen(t.ink());
    const QFontMetrics bm(bold);
    const QString title = bm.elidedText(r.title, Qt::ElideRight, rect.width());
    p->drawText(QRect(rect.left(), rect.top(), rect.width(), titleHeight), Qt::AlignVCenter | Qt::AlignLeft, title);
    if (!r.accent.isEmpty()) {
      // Measured from the title as drawn, ellipsis included, and in its bold font, so the accent
      // follows directly after it. If the title fills the row, the width left is held at 0 instead
      // of going negative.
      const int x = rect.left() + bm.horizontalAdvance(title + QStringLiteral("  "));
      const QFont accent = r.accentFont.value_or(option.font);
      p->setFont(accent);
      p->setPen(t.scheme.primary);
      const int width = std::max(0, rect.right() - x);
      p->drawText(QRect(x, rect.top(), width, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                  QFontMetrics(accent).elidedText(r.accent, Qt::ElideRight, width));
    }
    if (!r.subtitle.isEmpty()) {
      QFont small = option.font;
      small.setPointSizeF(option.font.pointSizeF() > 0 ? option.font.pointSizeF() * 0.9 : 10);
      p->setFont(small);
      p->setPen(t.secondaryInk());
      const QFontMetrics sm(small);
      int y = rect.top() + titleHeight + 2;
      for (const QString& line : twoLines(r.subtitle, small, rect.width())) {
        p->drawText(QRect(rect.left(), y, rect.width(), sm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += sm.lineSpacing();
      }
    }
    p->restore();
  }

 private:
  HitRowModel* model_;
};

}  // namespace

HitListView::HitListView(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("hit-list"));
  // Model and delegate are both children of the view, and the delegate keeps a plain pointer to
  // the model. setRows and row cast model() to HitRowModel, so no other model may be set on this
  // view.
  auto* model = new HitRowModel(this);
  setModel(model);
  setItemDelegate(new HitRowDelegate(model, this));
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Heights differ between rows, with or without a subtitle or a tall leading font, so the view
  // must ask for each one.
  setUniformItemSizes(false);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  // Nothing is selected, but the arrow keys still move the current index, which keyPressEvent
  // relies on.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  viewport()->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QListView::clicked, this, guarded([this](const QModelIndex& index) {
            if (index.isValid()) Q_EMIT rowActivated(index.row());
          }));
}

void HitListView::setRows(std::vector<HitRow> rows) {
  static_cast<HitRowModel*>(model())->setRows(std::move(rows));
  fitHeight();
}

int HitListView::rowCountShown() const { return model()->rowCount(); }

const HitRow& HitListView::row(int index) const { return static_cast<HitRowModel*>(model())->row(index); }

QRect HitListView::rowRect(int index) const { return visualRect(model()->index(index, 0)); }

// Adds up the delegate's heights afresh on each call, so the cost grows with the number of rows.
QSize HitListView::sizeHint() const {
  int height = 0;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  for (int i = 0; i < model()->rowCount(); ++i)
    height += itemDelegate()->sizeHint(option, model()->index(i, 0)).height();
  return QSize(QListView::sizeHint().width(), height);
}

// Width 0 lets a layout make the view narrow, where texts are cut; the full height keeps rows from
// being squeezed out.
QSize HitListView::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void HitListView::fitHeight() {
  setFixedHeight(sizeHint().height());
  updateGeometry();
}

void HitListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // The height already fits the rows, so a scroll offset would only hide the first ones, with no
  // bar to bring them back.
  verticalScrollBar()->setValue(0);
}

void HitListView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
      currentIndex().isValid()) {
    Q_EMIT rowActivated(currentIndex().row());
    return;
  }
  QListView::keyPressEvent(event);
}

// The page scrolls, not the list inside it.
void HitListView::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace tarvene
