/*
 * Shows the user's verse marks as a list that can be filtered, opened and deleted from.
 * BookmarksPage loads the filtered marks from the user database into BookmarksModel, and
 * BookmarksDelegate lays out a row once and keeps that layout for measuring, painting and finding
 * memo links. Changes arrive by two paths: a controller change schedules a full rebuild, while an
 * annotation notice goes through applyMark, which edits single rows. The model's signals empty the
 * delegate's caches, which are keyed by row number. Deleting only saves an empty mark, so the row
 * itself leaves through one of those two paths.
 */
#include "reader/views/bookmarks_page.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/views/verse_link_text.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

constexpr int kSideMargin = 16;  // the panel's distance from the list's sides
constexpr int kLeadWidth = 34;   // the signs' column
constexpr int kTextLeft = 60;    // text column and divider indent, from the panel's left
// Both sides of the delete button's square; textWidthOf also keeps this much room free at the
// right of the text.
constexpr int kDeleteSide = 40;
// The space above the title and below the last line of a row.
constexpr int kPad = 12;
constexpr double kRadius = 12;
// The floor for a row's height. The page's event filter also divides by it to work out how many
// rows can fill the viewport, so no row may be laid out lower than this.
constexpr int kLeastRowHeight = 60;
const QColor kStarColor(0xE0A800);

// Computed at each call, so it follows the current theme.
QColor mutedColor() { return currentTheme().secondaryInk().lighter(130); }

// Top and bottom corners have separate radii, so the rows join into one panel: the first row
// passes 12 for the top, the last 12 for the bottom, and the rows between pass 0. With a radius of
// 0 the curve shrinks to a point and the corner is square.
QPainterPath roundedRect(const QRectF& r, double top, double bottom) {
  QPainterPath path;
  path.moveTo(r.left() + top, r.top());
  path.lineTo(r.right() - top, r.top());
  path.quadTo(r.right(), r.top(), r.right(), r.top() + top);
  path.lineTo(r.right(), r.bottom() - bottom);
  path.quadTo(r.right(), r.bottom(), r.right() - bottom, r.bottom());
  path.lineTo(r.left() + bottom, r.bottom());
  path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bottom);
  path.lineTo(r.left(), r.top() + top);
  path.quadTo(r.left(), r.top(), r.left() + top, r.top());
  return path;
}

QFont roleFont(TextRole role) { return currentTheme().text.get(role).font(); }

// The verse text cut to two lines with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width) {
  // Empty text or a width without room gives no lines, and the row is then laid out without a
  // verse.
  QStringList lines;
  if (text.isEmpty() || width <= 0) return lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (lines.size() < 2) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // This is the second line and text remains after it. The whole remainder goes to elidedText,
    // not just this line's share, since otherwise it would fit and get no ellipsis. For 120
    // characters with a second line covering 40 to 77, 78 is less than 120, so everything from 40
    // on is elided.
    if (lines.size() == 1 && line.textStart() + line.textLength() < text.size()) {
      lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

}  // namespace

// What a row shows at one width, laid out: measured for its height, then
// painted from the same lines (a verse shaped once, not again at each paint).
struct BookmarksRowContent {
  int width = -1;  // the row's width it was laid out for
  QStringList verseLines;
  int titleHeight = 0, lineHeight = 0;
  // Null when the mark has no note or an empty one; paint and memoLinkAt test this before using
  // memoTop.
  std::unique_ptr<QTextDocument> memo;
  int memoTop = 0;  // from the row's top
  int height = 0;
};

namespace {

int textLeftOf(const QRect& rowRect) { return rowRect.left() + kSideMargin + kTextLeft; }

// For a row 400 wide starting at 0, right() is 399, so the text ends at 399 - 16 - 40 - 8 = 335,
// starts at 76 and is 259 wide. The floor of 40 keeps the width positive in a very narrow list.
int textWidthOf(const QRect& rowRect) {
  const int textRight = rowRect.right() - kSideMargin - kDeleteSide - 8;
  return std::max(40, textRight - textLeftOf(rowRect));
}

// Adds up the row from top to bottom while building its parts. With a title 20 high and two verse
// lines of 20, y is 12 + 20 + 2 + 40 = 74 and the row is 86 high; without verse lines it would be
// 46, so the least height of 60 applies.
std::unique_ptr<BookmarksRowContent> layOutRow(const QRect& rowRect, const BookmarksModel& model, int row) {
  auto c = std::make_unique<BookmarksRowContent>();
  const VerseMark& mark = model.marks()[static_cast<size_t>(row)];
  c->width = rowRect.width();
  const int width = textWidthOf(rowRect);
  const QFont titleFont = roleFont(TextRole::titleSmall), bodyFont = roleFont(TextRole::bodyMedium);
  c->titleHeight = QFontMetrics(titleFont).height();
  c->lineHeight = QFontMetrics(bodyFont).lineSpacing();
  c->verseLines = twoLines(model.verseText(row), bodyFont, width);
  int y = kPad + c->titleHeight + 2 + c->lineHeight * static_cast<int>(c->verseLines.size());
  if (mark.note && !mark.note->isEmpty()) {
    c->memo = std::make_unique<QTextDocument>();
    c->memo->setDefaultFont(bodyFont);
    c->memo->setDocumentMargin(0);
    // The sign is part of the text searched for references. The page's event filter must search
    // the same string with the same prefix, because a link carries only an index into the
    // references found.
    const QString memo = QStringLiteral("✎ ") + *mark.note;
    const auto refs = findVerseRefsInText(model.controller(), memo);
    const QColor accent = currentTheme().scheme.primary;
    // A default style sheet affects only HTML set after it, so this has to come before setHtml.
    c->memo->setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(accent.name()));
    c->memo->setHtml(QStringLiteral("<body style=\"color:%1\">%2</body>")
                         .arg(accent.name(), verseLinkHtml(memo, refs, accent, true)));
    // The document's height depends on where its lines wrap, so the width must be set before
    // size() is read below.
    c->memo->setTextWidth(width);
    c->memoTop = y + 2;
    y += 2 + static_cast<int>(std::ceil(c->memo->size().height()));
  }
  c->height = std::max(y + kPad, kLeastRowHeight);
  return c;
}

// A row's content placed in its rectangle.
struct RowGeometry {
  // Refers into the delegate's cache, so a RowGeometry is good only until the next row is laid out
  // or the caches are emptied. Use it within the call that made it.
  const BookmarksRowContent& content;
  QRectF panel;
  QRect text;  // the text column
  QPoint memoAt;
};

// Moves offsets counted from the row's top into the view: with the row at 200 and memoTop at 76,
// the memo starts at 276. Painting and link lookup both go through here, so a link is found where
// it was drawn.
RowGeometry placeRow(const QRect& rowRect, const BookmarksRowContent& c) {
  const QRectF panel = QRectF(rowRect).adjusted(kSideMargin, 0, -kSideMargin, 0);
  const int left = textLeftOf(rowRect);
  return {c, panel, QRect(left, rowRect.top(), textWidthOf(rowRect), c.height), QPoint(left, rowRect.top() + c.memoTop)};
}

}  // namespace

BookmarksModel::BookmarksModel(AppController& controller, QObject* parent)
    : QAbstractListModel(parent), controller_(controller) {}

// The marks must come in the order marksListedBefore gives for the current filter, since applyMark
// searches them as a sorted list.
void BookmarksModel::setMarks(std::vector<VerseMark> marks) {
  beginResetModel();
  marks_ = std::move(marks);
  // texts_ runs parallel to marks_ and must keep the same length. Emptying every slot also makes
  // the verses be read again, from whichever version is current by then.
  texts_.assign(marks_.size(), std::nullopt);
  endResetModel();
}

// Finds the verse's row, then either overwrites it, or removes it and, if it is still listed,
// inserts it where it now belongs. The filters passed in must be those the present rows were built
// with, or the order tests and the search below mean nothing.
bool BookmarksModel::applyMark(int book, int chapter, int verse, const std::optional<VerseMark>& stored,
                               BookmarkFilter filter, std::optional<HighlightColor> colorFilter) {
  const auto at = std::find_if(marks_.begin(), marks_.end(), [&](const VerseMark& m) {
    return m.book == book && m.chapter == chapter && m.verse == verse;
  });
  const int row = at == marks_.end() ? -1 : static_cast<int>(at - marks_.begin());
  // False both when the mark is gone and when it exists but the filter leaves it out; in either
  // case a row that is there gets removed.
  const bool listed = stored && markListedBy(*stored, filter, colorFilter);
  // The neighbours of a row that came or went draw their corners again.
  const auto neighbours = [this](int r) {
    // After row 3 of five is removed, rows 2 and 3 are refreshed. After the last one, row 4, is
    // removed, the upper bound drops to 3 and only row 3 is refreshed. An emptied list gives a
    // last of -1 and no signal.
    const int first = std::max(0, r - 1), last = std::min(rowCount() - 1, r);
    if (first <= last) Q_EMIT dataChanged(index(first), index(last));
  };
  if (row >= 0) {
    // Copied before the row is overwritten, because the old note is compared with the new one
    // afterwards.
    const auto memo = marks_[static_cast<size_t>(row)].note;
    // The same place in the order: the row changes where it is.
    const bool stays =
        listed && (row == 0 || !marksListedBefore(*stored, marks_[static_cast<size_t>(row) - 1], filter)) &&
        (row + 1 == rowCount() || !marksListedBefore(marks_[static_cast<size_t>(row) + 1], *stored, filter));
    // The cached verse text stays, since the row still shows the same verse. The result tells the
    // caller to lay the list out again only when the note differs.
    if (stays) {
      marks_[static_cast<size_t>(row)] = *stored;
      Q_EMIT dataChanged(index(row), index(row));
      return memo != stored->note;
    }
    // The row is dropped or has to move. A move is done as a removal followed by an insertion, so
    // the views never need a separate move signal.
    beginRemoveRows({}, row, row);
    marks_.erase(marks_.begin() + row);
    texts_.erase(texts_.begin() + row);
    endRemoveRows();
    neighbours(row);
  }
  if (!listed) return false;
  const auto place =
      std::upper_bound(marks_.begin(), marks_.end(), *stored,
                       [filter](const VerseMark& a, const VerseMark& b) { return marksListedBefore(a, b, filter); });
  // The index is taken before the insertion, which may invalidate the iterator, and it places the
  // empty text slot at the same position in texts_.
  const int insertAt = static_cast<int>(place - marks_.begin());
  beginInsertRows({}, insertAt, insertAt);
  marks_.insert(place, *stored);
  texts_.insert(texts_.begin() + insertAt, std::nullopt);
  endInsertRows();
  neighbours(insertAt);
  // The row pushed down needs repainting too: after an insertion at 0, the former first row loses
  // its rounded top and gains a divider.
  if (insertAt + 1 < rowCount()) Q_EMIT dataChanged(index(insertAt + 1), index(insertAt + 1));
  return false;
}

int BookmarksModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(marks_.size());
}

QVariant BookmarksModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const VerseMark& mark = marks_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return title(index.row());
    case Qt::ToolTipRole: return mark.note ? QVariant(*mark.note) : QVariant();
    case Qt::AccessibleTextRole: return title(index.row()) + QLatin1Char(' ') + verseText(index.row());
    default: return {};
  }
}

// Fills the row's slot at the first call. A failed lookup is stored as an empty string, so it
// isn't tried again until setMarks empties the slots. The row must be in range, and the reference
// holds only until the rows change.
const QString& BookmarksModel::verseText(int row) const {
  auto& slot = texts_[static_cast<size_t>(row)];
  if (!slot) {
    const VerseMark& mark = marks_[static_cast<size_t>(row)];
    const auto& version = controller_.state<ReaderState>().currentVersion;
    std::optional<QString> text;
    if (version && version->isOpen()) text = version->lookupVerseText(mark.book, mark.chapter, mark.verse);
    slot = text.value_or(QString());
  }
  return *slot;
}

QString BookmarksModel::title(int row) const {
  const VerseMark& mark = marks_[static_cast<size_t>(row)];
  return verseRefLabel(controller_, mark.book, mark.chapter, mark.verse);
}

// Shared by paint and the page's click test, so the button reacts where it is drawn. For a row 400
// wide starting at 0 it covers 339 to 378, clear of the text, which ends at 334.
QRect BookmarksDelegate::deleteRect(const QRect& rowRect) {
  return QRect(rowRect.right() - kSideMargin - kDeleteSide - 4, rowRect.center().y() - kDeleteSide / 2, kDeleteSide,
               kDeleteSide);
}

BookmarksDelegate::BookmarksDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Defined here because the header only declares BookmarksRowContent, and destroying the cache
// needs the complete type to delete its entries.
BookmarksDelegate::~BookmarksDelegate() = default;

QSize BookmarksDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const BookmarksModel*>(index.model());
  if (!model) return {};
  QRect rect = option.rect;
  // The list's own width is used when there is a widget, because the rectangle passed for
  // measuring need not have the row's final width.
  rect.setWidth(option.widget ? option.widget->width() : rect.width());
  // The list lays its rows out again at every reset, resize and show: a row's
  // height is measured once for a width.
  if (rect.width() != heightsWidth_) {
    // All stored heights belong to one width, so a new width discards them together. The laid out
    // contents can stay, as each records its own width and content() checks it.
    heights_.clear();
    heightsWidth_ = rect.width();
  }
  if (const auto it = heights_.constFind(index.row()); it != heights_.constEnd()) return QSize(rect.width(), *it);
  const int height = content(rect, *model, index.row()).height;
  heights_.insert(index.row(), height);
  return QSize(rect.width(), height);
}

// Returns the cached layout if it was made for this width, otherwise makes a new one. The
// reference may dangle after the next call, since inserting a row can push another out of the
// cache.
const BookmarksRowContent& BookmarksDelegate::content(const QRect& rowRect, const BookmarksModel& model,
                                                      int row) const {
  if (BookmarksRowContent* c = contents_.object(row); c && c->width == rowRect.width()) return *c;
  auto made = layOutRow(rowRect, model, row);
  // QCache takes ownership of the raw pointer and deletes it on replacement, eviction or clear.
  // Each entry has the default cost of 1 against a limit of 96, so the new entry itself is kept
  // and can be returned.
  BookmarksRowContent* kept = made.release();
  contents_.insert(row, kept);
  return *kept;
}

// Empties both caches whole: after a row comes or goes, every number below it means another mark.
void BookmarksDelegate::forgetHeights() {
  heights_.clear();
  contents_.clear();
}

void BookmarksDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const BookmarksModel*>(index.model());
  if (!model) return;
  const AppTheme& t = currentTheme();
  const int row = index.row();
  const VerseMark& mark = model->marks()[static_cast<size_t>(row)];
  const RowGeometry g = placeRow(option.rect, content(option.rect, *model, row));
  const BookmarksRowContent& c = g.content;
  const bool first = row == 0, last = row + 1 == model->rowCount();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->fillPath(roundedRect(g.panel, first ? kRadius : 0, last ? kRadius : 0), panelSurfaceColor(t));
  if (option.state & QStyle::State_MouseOver)
    p->fillPath(roundedRect(g.panel, first ? kRadius : 0, last ? kRadius : 0), fillOverlayColor(t));
  // The ring needs the list itself to hold the keyboard focus, not just the row's state flag.
  if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
    p->setPen(QPen(t.scheme.primary, 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(g.panel.adjusted(1, 1, -1, -1), 6, 6);
  }
  if (!first)
    p->fillRect(QRectF(g.panel.left() + kTextLeft, g.panel.top(), g.panel.width() - kTextLeft, 0.5),
                t.scheme.outlineVariant);

  // The signs, centred one under the other in the leading column.
  struct Sign {
    int height;
    std::function<void(QRect)> draw;
  };
  // The order of the pushes is the order from top to bottom. The functions capture this call's
  // painter and mark by reference, so they must not be kept beyond it.
  std::vector<Sign> signs;
  if (mark.stars > 0)
    signs.push_back({13, [&](QRect r) {
                       QFont f = p->font();
                       f.setPixelSize(11);
                       f.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
                       p->setFont(f);
                       p->setPen(kStarColor);
                       p->drawText(r, Qt::AlignCenter, QString(mark.stars, QChar(0x2605)));
                     }});
  if (mark.bookmark)
    signs.push_back({20, [&](QRect r) {
                       p->drawPixmap(QRect(r.center().x() - 10, r.top(), 20, 20),
                                     readerIconPixmap(ReaderIcon::bookmarkFilled, t.scheme.primary, 20));
                     }});
  if (mark.underline)
    signs.push_back({18, [&](QRect r) {
                       p->drawPixmap(QRect(r.center().x() - 9, r.top(), 18, 18),
                                     readerIconPixmap(ReaderIcon::underline, t.ink(), 18));
                     }});
  if (mark.highlight)
    signs.push_back({14, [&](QRect r) {
                       p->setPen(Qt::NoPen);
                       p->setBrush(highlightColorValue(*mark.highlight));
                       p->drawEllipse(QRectF(r.center().x() - 7, r.top(), 14, 14));
                     }});
  // Each sign counts its height plus a gap of 2. A bookmark and a highlight make 22 + 16 = 38; in
  // a row 86 high they start (86 - 38) / 2 = 24 below the top, with the highlight at 46.
  int total = 0;
  for (const auto& s : signs) total += s.height + 2;
  int y = option.rect.top() + (c.height - total) / 2;
  // Centres the column of 34 in the 60 before the text: 13 from the panel's left edge.
  const int leadLeft = static_cast<int>(g.panel.left()) + (kTextLeft - kLeadWidth) / 2;
  for (const auto& s : signs) {
    s.draw(QRect(leadLeft, y, kLeadWidth, s.height));
    y += s.height + 2;
  }

  int ty = option.rect.top() + kPad;
  // Font and pen are set anew, because the signs' functions may have changed both.
  p->setFont(roleFont(TextRole::titleSmall));
  p->setPen(t.ink());
  p->drawText(QRect(g.text.left(), ty, g.text.width(), c.titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(p->font()).elidedText(model->title(row), Qt::ElideRight, g.text.width()));
  ty += c.titleHeight + 2;
  p->setFont(roleFont(TextRole::bodyMedium));
  for (const QString& line : c.verseLines) {
    p->drawText(QRect(g.text.left(), ty, g.text.width(), c.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
    ty += c.lineHeight;
  }
  if (c.memo) {
    // drawContents paints from the painter's origin, so the origin is moved to the memo and back
    // again before the trash icon is drawn.
    p->translate(g.memoAt);
    c.memo->drawContents(p);
    p->translate(-g.memoAt);
  }
  const QRect del = deleteRect(option.rect);
  p->drawPixmap(QRect(del.center().x() - 10, del.center().y() - 10, 20, 20),
                readerIconPixmap(ReaderIcon::trash, mutedColor(), 20));
  p->restore();
}

// Gives the index of the reference under the point, counted in the order findVerseRefsInText
// returned them for the memo with its sign. Only option.rect is read, so the caller needs to fill
// in little else.
std::optional<int> BookmarksDelegate::memoLinkAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                 QPoint pos) const {
  const auto* model = qobject_cast<const BookmarksModel*>(index.model());
  if (!model) return std::nullopt;
  const RowGeometry g = placeRow(option.rect, content(option.rect, *model, index.row()));
  if (!g.content.memo) return std::nullopt;
  // anchorAt expects the document's own coordinates, so the memo's position is subtracted. Away
  // from a link it returns an empty string, which fails the prefix test below.
  const QString href = g.content.memo->documentLayout()->anchorAt(QPointF(pos - g.memoAt));
  if (!href.startsWith(QStringLiteral("ref:"))) return std::nullopt;
  // Drops the four characters of the prefix: "ref:2" gives 2.
  return href.mid(4).toInt();
}

QDialog* confirmMemoDelete(QWidget* parent, const QString& memo) {
  // Returned without being shown: the caller connects to finished and then opens it. It deletes
  // itself on closing, so the pointer must not be kept past that.
  auto* dialog = new QDialog(parent ? parent->window() : nullptr);
  dialog->setObjectName(QStringLiteral("memo-delete-dialog"));
  dialog->setWindowTitle(localize("메모도 지울까요?"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  auto* title = new QLabel(localize("메모도 지울까요?"), dialog);
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* text = new QLabel(dialog);
  text->setObjectName(QStringLiteral("memo-delete-text"));
  text->setWordWrap(true);
  // The memo is the user's own text; without this the label could take it for markup and hide
  // parts of it.
  text->setTextFormat(Qt::PlainText);
  setTextRole(text, TextRole::bodyMedium);
  // At most five lines, cut with an ellipsis.
  const QFontMetrics fm(text->font());
  const int width = 320;
  QStringList lines;
  QTextLayout layout(memo, text->font());
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // Four lines are done and this fifth one doesn't reach the end, so the rest is elided into it.
    // A memo of exactly five lines skips this branch and is shown whole.
    if (lines.size() == 4 && line.textStart() + line.textLength() < memo.size()) {
      lines << fm.elidedText(memo.mid(line.textStart()).simplified(), Qt::ElideRight, width);
      break;
    }
    lines << memo.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  text->setText(lines.join(QLatin1Char('\n')));
  // The same width the lines were broken at, so that the label doesn't wrap them differently.
  text->setFixedWidth(width);
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"), dialog);
  cancel->setObjectName(QStringLiteral("memo-delete-cancel"));
  setButtonStyle(cancel, "text");
  auto* remove = new QPushButton(localizeIn("memo-delete", "지우기"), dialog);
  remove->setObjectName(QStringLiteral("memo-delete-confirm"));
  setButtonStyle(remove, "filled");
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
  buttons->addWidget(cancel);
  buttons->addWidget(remove);
  column->addLayout(buttons);
  return dialog;
}

BookmarksPage::BookmarksPage(AppController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("bookmarks-page"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  PageHeader header = makePageHeader(this, localize("책갈피·메모"), QStringLiteral("bookmarks-title"),
                                      [this] { closePage(this); });
  column->addWidget(header.bar);

  auto* chips = new QWidget(this);
  auto* flow = new FlowLayout(chips, 6, 6);
  flow->setContentsMargins(16, 4, 16, 0);
  for (BookmarkFilter f : kBookmarkFilters) {
    auto* chip = new Chip(localize(bookmarkFilterLabelSource(f)), true, chips);
    chip->setObjectName(QStringLiteral("bookmark-filter-") + bookmarkFilterName(f));
    connect(chip, &QAbstractButton::clicked, this, guarded([this, f] { setFilter(f); }));
    flow->addWidget(chip);
    // Kept in the order of kBookmarkFilters, since rebuildNow pairs chips and filters by index.
    filterChips_.push_back(chip);
  }
  column->addWidget(chips);

  colorRow_ = new QWidget(this);
  auto* colors = new FlowLayout(colorRow_, 6, 6);
  colors->setContentsMargins(16, 0, 16, 0);
  auto* anyColor = new Chip(localize("모든 색"), true, colorRow_);
  anyColor->setObjectName(QStringLiteral("bookmark-color-all"));
  connect(anyColor, &QAbstractButton::clicked, this, guarded([this] { setColorFilter(std::nullopt); }));
  colors->addWidget(anyColor);
  // The chip for all colours takes index 0, so the chip of colour i is found at i + 1.
  colorChips_.push_back(anyColor);
  for (HighlightColor color : kHighlightColors) {
    auto* chip = new DotChip(highlightColorLabel(color), highlightColorValue(color), colorRow_);
    chip->setObjectName(QStringLiteral("bookmark-color-") + highlightColorName(color));
    connect(chip, &QAbstractButton::clicked, this, guarded([this, color] { setColorFilter(color); }));
    colors->addWidget(chip);
    colorChips_.push_back(chip);
  }
  column->addWidget(colorRow_);

  stack_ = new QStackedWidget(this);
  list_ = new QListView(stack_);
  list_->setObjectName(QStringLiteral("bookmarks-list"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(16);  // until the viewport has its height
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setMouseTracking(true);
  list_->setSpacing(0);
  list_->viewport()->setAutoFillBackground(false);
  // Mouse and resize events of a scrolling view go to its viewport, so that is what the filter has
  // to watch.
  list_->viewport()->installEventFilter(this);
  model_ = new BookmarksModel(controller_, this);
  delegate_ = new BookmarksDelegate(this);
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  // Rows that came, went or changed are measured afresh.
  connect(model_, &QAbstractItemModel::modelReset, delegate_, [d = delegate_] { d->forgetHeights(); });
  connect(model_, &QAbstractItemModel::layoutChanged, delegate_, [d = delegate_] { d->forgetHeights(); });
  // An insertion or removal shifts the numbers of the rows below, so entries stored by row number
  // would belong to the wrong marks.
  connect(model_, &QAbstractItemModel::rowsInserted, delegate_, [d = delegate_] { d->forgetHeights(); });
  connect(model_, &QAbstractItemModel::rowsRemoved, delegate_, [d = delegate_] { d->forgetHeights(); });
  connect(model_, &QAbstractItemModel::dataChanged, delegate_, [d = delegate_] { d->forgetHeights(); });
  // The list is page 0 of the stack and the empty notice page 1; rebuildNow and updateMarks choose
  // by these numbers.
  stack_->addWidget(list_);
  // The keyboard reaches the rows too: Enter opens the verse, Delete removes the mark.
  connect(list_, &QListView::activated, this, guarded([this](const QModelIndex& index) { openRow(index.row()); }));
  auto* remove = new QAction(list_);
  remove->setShortcut(QKeySequence::Delete);
  // Delete works only while the list itself has the focus.
  remove->setShortcutContext(Qt::WidgetShortcut);
  connect(remove, &QAction::triggered, this, guarded([this] {
            if (list_->currentIndex().isValid()) deleteRow(list_->currentIndex().row());
          }));
  list_->addAction(remove);

  auto* empty = new QWidget(stack_);
  empty->setObjectName(QStringLiteral("bookmarks-empty"));
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch(1);
  auto* icon = new QLabel(empty);
  icon->setPixmap(readerIconPixmap(ReaderIcon::bookmark, mutedColor(), 44));
  icon->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(icon);
  auto* text =
      new QLabel(localize("아직 없습니다.\n읽기 화면에서 절을 누르면 책갈피·형광펜·메모를 남길 수 있습니다."), empty);
  text->setObjectName(QStringLiteral("bookmarks-empty-text"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  setTextRole(text, TextRole::bodyMedium);
  text->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().secondaryInk().name()));
  emptyColumn->addWidget(text);
  emptyColumn->addStretch(2);
  stack_->addWidget(empty);
  column->addWidget(stack_, 1);

  connect(&controller, &AppController::changed, this, [this] { scheduleRebuild(); });
  connect(&notices(controller), &Notices::annotationsChanged, this,
          guarded([this](const AnnotationChange& change) { updateMarks(change); }));
  rebuildNow();
}

// Takes single verses into the rows without reloading. Notices about other kinds of annotation are
// ignored, and so is any notice while a rebuild is pending, because that will read all the marks
// again anyway.
void BookmarksPage::updateMarks(const AnnotationChange& change) {
  if (!change.has(AnnotationKind::mark) || rebuild_.pending() || !controller_.userDatabase) return;
  // No verses named means it isn't known which rows are affected, so everything is reloaded.
  if (change.verses.empty()) {
    scheduleRebuild();
    return;
  }
  bool heights = false;
  // The |= operator doesn't stop at the first true, so applyMark runs for every verse even after
  // one has reported a new height.
  for (const int verse : change.verses)
    heights |= model_->applyMark(change.book, change.chapter, verse,
                                 controller_.userDatabase->findVerseMark(change.book, change.chapter, verse), filter_,
                                 colorFilter_);
  // A memo that came, went or changed changes its row's height.
  if (heights) list_->doItemsLayout();
  stack_->setCurrentIndex(model_->rowCount() > 0 ? 0 : 1);
}

// The colour choice is left as it was, so returning to the highlights finds the same colour chip
// on.
void BookmarksPage::setFilter(BookmarkFilter filter) {
  filter_ = filter;
  rebuildNow();
}

void BookmarksPage::setColorFilter(std::optional<HighlightColor> color) {
  colorFilter_ = color;
  rebuildNow();
}

void BookmarksPage::scheduleRebuild() { rebuild_.schedule(); }

// Brings palette, chips, rows and the visible stack page in line with the current filters, theme
// and database. It may be called directly at any time.
void BookmarksPage::rebuildNow() {
  // A rebuild still waiting would only repeat this one.
  rebuild_.cancel();
  // Grouped rows stand on the raised-panel colour, as in the settings lists.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  pal.setColor(QPalette::Base, cardSurfaceColor(currentTheme()));
  setPalette(pal);
  // The chips follow filter_, whatever state a click left them in, so clicking the active chip
  // doesn't switch it off.
  for (size_t i = 0; i < filterChips_.size(); ++i) filterChips_[i]->setChecked(kBookmarkFilters[i] == filter_);
  colorChips_[0]->setChecked(!colorFilter_);
  for (size_t i = 0; i < kHighlightColors.size(); ++i)
    colorChips_[i + 1]->setChecked(colorFilter_ == kHighlightColors[i]);
  colorRow_->setVisible(filter_ == BookmarkFilter::highlights);
  std::vector<VerseMark> marks;
  // Without a user database the list stays empty and the notice page is shown.
  if (controller_.userDatabase) marks = filteredMarks(*controller_.userDatabase, filter_, colorFilter_);
  model_->setMarks(std::move(marks));
  stack_->setCurrentIndex(model_->rowCount() > 0 ? 0 : 1);
}

void BookmarksPage::openRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // A copy, because a reference into the model would dangle if the rows were replaced during
  // navigation.
  const VerseMark mark = model_->marks()[static_cast<size_t>(row)];
  goToChapter(controller_, mark.book, mark.chapter, mark.verse);
  closePage(this);
}

// Writes an empty mark over the verse's, at once or after the memo dialog is accepted. The model
// isn't touched here, and an index out of range does nothing.
void BookmarksPage::deleteRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const VerseMark mark = model_->marks()[static_cast<size_t>(row)];
  // Holds the mark by value: rows may move or go while the dialog is open, so a row number could
  // point to another verse by the time it is answered.
  const auto remove = [&controller = controller_, mark] {
    VerseMark empty;
    empty.book = mark.book;
    empty.chapter = mark.chapter;
    empty.verse = mark.verse;
    empty.updated = controller.clock().now();
    saveVerseMark(controller, empty);
  };
  if (!mark.note || mark.note->isEmpty()) {
    remove();
    return;
  }
  QDialog* dialog = confirmMemoDelete(this, *mark.note);
  // Becomes null when the page is destroyed, so a late answer then removes nothing.
  QPointer<BookmarksPage> self(this);
  connect(dialog, &QDialog::finished, this, guarded([self, remove](int result) {
            if (self && result == QDialog::Accepted) remove();
          }));
  // open() returns at once and the answer comes through finished, which is why the connection is
  // made first.
  dialog->open();
}

bool BookmarksPage::eventFilter(QObject* watched, QEvent* event) {
  // For a viewport 800 high the batch is 800 / 60 + 1 = 14 rows; for one 100 high it would be 2,
  // so the minimum of 4 applies.
  if (watched == list_->viewport() && event->type() == QEvent::Resize) {
    // The first batch the list lays out fills the screen and no more; the
    // rows below are measured in later batches, after it is painted.
    list_->setBatchSize(std::max(4, list_->viewport()->height() / kLeastRowHeight + 1));
    // Not consumed, since the list still has to handle its own resize.
    return false;
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint pos = mouse->position().toPoint();
    const QModelIndex index = list_->indexAt(pos);
    if (!index.isValid()) return false;
    // In viewport coordinates, like the mouse position, so the two can be compared directly.
    const QRect rect = list_->visualRect(index);
    guarded([&] {
      // Checked in order: delete button, memo link, then the row as a whole. Each of the first two
      // returns, so one click never also opens the verse.
      if (BookmarksDelegate::deleteRect(rect).contains(pos)) {
        deleteRow(index.row());
        return;
      }
      QStyleOptionViewItem option;
      option.rect = rect;
      option.widget = list_;
      if (auto link = delegate_->memoLinkAt(option, index, pos)) {
        const VerseMark& mark = model_->marks()[static_cast<size_t>(index.row())];
        const auto refs = findVerseRefsInText(controller_, QStringLiteral("✎ ") + mark.note.value_or(QString()));
        // An index outside the references found is passed over, and the click then opens the row
        // as usual.
        if (*link >= 0 && *link < static_cast<int>(refs.size())) {
          showVerseRangePreview(this, controller_, refs[static_cast<size_t>(*link)].ref);
          return;
        }
      }
      openRow(index.row());
    })();
    // Consumed, so the list doesn't act on the same release a second time.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tarvene
