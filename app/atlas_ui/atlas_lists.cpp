/*
 * Searches the facts module for people, places or events and paints the results as rows.
 * AtlasListView::search turns a query into AtlasListRow values through peopleRows, placeRows or
 * timelineRows, swaps an error or an empty result for a single message row, and hands the rows to
 * AtlasListModel::setRows. The delegate reads them back by role, in sizeHint to measure and in
 * paint to draw, so the margins and fonts used in the two must agree. Clicks and the Return, Enter
 * and Space keys end in one clicked handler, which calls the open callback except for message
 * rows.
 */
#include "atlas_ui/atlas_lists.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <array>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "modules/ui/page_functions.h"

namespace tarvene {

namespace {

constexpr int kGroupInset = 16;  // the grouped panel's margin on either side
constexpr double kGroupRadius = 12;
// Where the text and the separator start, from the panel's left edge: 14 margin + 38 avatar + 16
// gap = 68.
constexpr int kPersonIndent = 68;
// The same sum with the 30 px badge: 14 + 30 + 16 = 60. Changing a picture's size in
// paintGroupedRow means changing its indent here.
constexpr int kPlaceIndent = 60;
constexpr int kGroupedRowHeight = 60;
constexpr int kYearColumn = 92;
constexpr int kConnectorColumn = 20;

// One era, lasting until the next entry starts; years before Christ are negative.
struct TimelineEra {
  int start;
  const char* title;
  int book = 0;  // in its first year, only the events told in this book or later
};
// Must stay sorted by start year: timelineEraOf walks the whole table and keeps the last entry
// that matches, so an entry out of order would override a later era.
constexpr std::array<TimelineEra, 9> kTimelineEras{{
    {-5000, "창조와 족장 이전"},
    {-2100, "족장 시대"},
    {-1500, "출애굽과 광야"},
    {-1400, "가나안 정복과 사사 시대"},
    {-1100, "통일 왕국"},
    {-975, "분열 왕국"},
    {-586, "포로와 귀환"},
    {-10, "예수님의 생애"},
    // James Ussher's chronology, which the events follow, dates both the crucifixion and Pentecost AD 33.
    {33, "초대 교회", 44},
}};

// Outlines a row with separate radii for its top and bottom corners, each corner a quadratic curve
// pulled towards the rectangle's own corner. A radius of 0 leaves square corners, so neighbouring
// rows join into one panel.
QPainterPath atlasRoundedRows(const QRectF& r, double top, double bottom) {
  QPainterPath path;
  path.moveTo(r.left() + top, r.top());
  path.lineTo(r.right() - top, r.top());
  if (top > 0) path.quadTo(r.topRight(), QPointF(r.right(), r.top() + top));
  path.lineTo(r.right(), r.bottom() - bottom);
  if (bottom > 0) path.quadTo(r.bottomRight(), QPointF(r.right() - bottom, r.bottom()));
  path.lineTo(r.left() + bottom, r.bottom());
  if (bottom > 0) path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bottom));
  path.lineTo(r.left(), r.top() + top);
  if (top > 0) path.quadTo(r.topLeft(), QPointF(r.left() + top, r.top()));
  path.closeSubpath();
  return path;
}

// Looks the font up in the current theme at each call, so nothing here holds a font from an
// earlier theme. Measuring and painting both go through it and therefore see the same metrics.
QFont atlasFont(TextRole role, std::optional<int> weight = std::nullopt) {
  QFont font = currentTheme().text.get(role).font();
  if (weight) font.setWeight(static_cast<QFont::Weight>(*weight));
  return font;
}

// The timeline title's wrapped height at the width the row leaves it.
int timelineTitleHeight(const QString& title, int width) {
  // The width is held to at least 40, so a very narrow or not yet laid out view still gives a
  // usable wrapping width. The 10000 is only a height the text will not reach.
  const QFontMetrics metrics(atlasFont(TextRole::bodyLarge));
  return metrics.boundingRect(QRect(0, 0, std::max(width, 40), 10000), Qt::TextWordWrap, title).height();
}

// 16 above the heading and 4 below it; paintTimelineRow takes the same 20 off again to get the
// height of the text itself.
int timelineHeadingHeight() { return 16 + QFontMetrics(atlasFont(TextRole::titleSmall, 700)).height() + 4; }

// Measures and paints the rows for all three lists, choosing the layout by the row's leading value
// and the view's kind. It keeps no state per row; what it draws comes from the model's roles, the
// theme and the view.
class AtlasRowDelegate : public QStyledItemDelegate {
 public:
  AtlasRowDelegate(AtlasListView* view) : QStyledItemDelegate(view), view_(view) {}

  // Heights come from the viewport's width rather than the option's rectangle, because wrapped
  // text needs the width to be known first.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int width = view_->viewport()->width();
    const auto leading = static_cast<AtlasListRow::Leading>(index.data(AtlasListModel::leadingRole).toInt());
    if (leading == AtlasListRow::Leading::message) {
      const QFontMetrics metrics(atlasFont(TextRole::bodyMedium));
      // 32 and 24 are the sums of the 16 px side and 12 px top and bottom margins that paint gives
      // a message.
      return {width, metrics.boundingRect(QRect(0, 0, width - 32, 10000), Qt::TextWordWrap,
                                          index.data(Qt::DisplayRole).toString()).height() + 24};
    }
    if (view_->kind() != AtlasListView::Kind::timeline) return {width, kGroupedRowHeight};
    // The width paintTimelineRow leaves the title: both columns, then 4 before the text and 12
    // after it. A 400 px viewport gives 400 - 92 - 20 - 4 - 12 = 272.
    const int titleWidth = width - kYearColumn - kConnectorColumn - 4 - 12;
    // The 20 is the title's 10 px margin above and below. The minimum of 40 puts the dot, drawn 20
    // from the top, in the middle of a one-line row.
    int height = std::max(40, timelineTitleHeight(index.data(Qt::DisplayRole).toString(), titleWidth) + 20);
    if (index.data(AtlasListModel::headingRole).isValid()) height += timelineHeadingHeight();
    return {width, height};
  }

  // The save and restore around the branches keep pens, brushes and fonts set for one row from
  // leaking into the next, as the view paints its rows with a shared painter.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const AppTheme& theme = currentTheme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const auto leading = static_cast<AtlasListRow::Leading>(index.data(AtlasListModel::leadingRole).toInt());
    const QString title = index.data(Qt::DisplayRole).toString();
    if (leading == AtlasListRow::Leading::message) {
      p->setFont(atlasFont(TextRole::bodyMedium));
      p->setPen(theme.secondaryInk());
      p->drawText(QRectF(option.rect).adjusted(16, 12, -16, -12), Qt::TextWordWrap, title);
    } else if (view_->kind() == AtlasListView::Kind::timeline) {
      paintTimelineRow(*p, option, index, title);
    } else {
      paintGroupedRow(*p, option, index, title, leading);
    }
    p->restore();
  }

 private:
  void paintGroupedRow(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index, const QString& title,
                       AtlasListRow::Leading leading) const {
    const AppTheme& theme = currentTheme();
    const int row = index.row(), count = index.model()->rowCount();
    const QRectF surface = QRectF(option.rect).adjusted(kGroupInset, 0, -kGroupInset, 0);
    // Only the ends of the list are rounded: of three rows the first gets radii 12 and 0, the
    // second 0 and 0, the last 0 and 12. A single row is both first and last and gets 12 and 12.
    const QPainterPath shape =
        atlasRoundedRows(surface, row == 0 ? kGroupRadius : 0, row == count - 1 ? kGroupRadius : 0);
    p.fillPath(shape, panelSurfaceColor(theme));
    if (option.state & QStyle::State_MouseOver) p.fillPath(shape, fillOverlayColor(theme));
    const int indent = view_->kind() == AtlasListView::Kind::people ? kPersonIndent : kPlaceIndent;
    // The separator belongs to the top of the lower row, so the first row has none and the panel
    // does not end in a line.
    if (row > 0)
      p.fillRect(QRectF(surface.left() + indent, surface.top(), surface.width() - indent, 0.5),
                 theme.scheme.outlineVariant);
    if (leading == AtlasListRow::Leading::avatar) {
      paintNameAvatar(p, QRectF(surface.left() + 14, surface.center().y() - 19, 38, 38), title);
    } else {
      const QRectF badge(surface.left() + 14, surface.center().y() - 15, 30, 30);
      QPainterPath square;
      square.addRoundedRect(badge, 0.24 * 30, 0.24 * 30);
      p.fillPath(square, leading == AtlasListRow::Leading::locatedPlace ? QColor(0x34C759) : QColor(0x8E8E93));
      const double icon = 0.62 * 30;
      paintSymbol(p, Symbol{"location_on", true},
                  QRectF(badge.center().x() - icon / 2, badge.center().y() - icon / 2, icon, icon), Qt::white);
    }
    const QRectF text(surface.left() + indent, surface.top() + 9, surface.width() - indent - 14, surface.height() - 18);
    const QString subtitle = index.data(AtlasListModel::subtitleRole).toString();
    const QFont titleFont = atlasFont(TextRole::bodyLarge);
    const QFont subtitleFont = atlasFont(TextRole::bodySmall);
    const QFontMetricsF tm(titleFont), sm(subtitleFont);
    // Title and subtitle are centred as one block with 2 px between them. In a 60 px row the text
    // area is 42 high; a 20 px title and a 16 px subtitle make 38, so the title starts 2 px below
    // its top. Without a subtitle the title is centred alone.
    const double total = tm.height() + (subtitle.isEmpty() ? 0 : 2 + sm.height());
    double y = text.top() + (text.height() - total) / 2;
    p.setFont(titleFont);
    p.setPen(theme.ink());
    p.drawText(QRectF(text.left(), y, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title, Qt::ElideRight, text.width()));
    if (!subtitle.isEmpty()) {
      y += tm.height() + 2;
      p.setFont(subtitleFont);
      p.setPen(theme.secondaryInk());
      p.drawText(QRectF(text.left(), y, text.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 sm.elidedText(subtitle, Qt::ElideRight, text.width()));
    }
    if ((option.state & QStyle::State_HasFocus) && view_->hasFocus()) {
      p.setPen(QPen(theme.scheme.primary, 2));
      p.setBrush(Qt::NoBrush);
      // Inset by 1 so that the 2 px pen stays within the row instead of being cut at its edge.
      p.drawPath(atlasRoundedRows(surface.adjusted(1, 1, -1, -1), row == 0 ? kGroupRadius : 0,
                                  row == count - 1 ? kGroupRadius : 0));
    }
  }

  // Draws the optional heading first, then moves the top of the working rectangle below it. The
  // year, dot and title are placed from that new top, so a row with a heading looks like any other
  // beneath it.
  void paintTimelineRow(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index,
                        const QString& title) const {
    const AppTheme& theme = currentTheme();
    QRectF r = option.rect;
    if (const QVariant heading = index.data(AtlasListModel::headingRole); heading.isValid()) {
      const QFont font = atlasFont(TextRole::titleSmall, 700);
      const double h = timelineHeadingHeight();
      p.setFont(font);
      p.setPen(theme.scheme.primary);
      p.drawText(QRectF(r.left() + 16, r.top() + 16, r.width() - 32, h - 20), Qt::AlignLeft | Qt::AlignVCenter,
                 localize(heading.toString()));
      r.setTop(r.top() + h);
    }
    // The year, right-aligned, 14 from the top and 8 from the right of its column.
    p.setFont(atlasFont(TextRole::labelSmall));
    p.setPen(theme.secondaryInk());
    p.drawText(QRectF(r.left(), r.top() + 14, kYearColumn - 8, r.height() - 14), Qt::AlignRight | Qt::AlignTop,
               index.data(AtlasListModel::yearRole).toString());
    // The connector: a line at 35 % down the row (from the dot on the first row) and the dot.
    const double cx = r.left() + kYearColumn + kConnectorColumn / 2.0;
    QColor line = theme.scheme.primary;
    line.setAlphaF(0.35);
    p.setPen(QPen(line, 2));
    p.drawLine(QPointF(cx, index.row() == 0 ? r.top() + 20 : r.top()), QPointF(cx, r.bottom() + 1));
    p.setPen(Qt::NoPen);
    p.setBrush(theme.scheme.primary);
    p.drawEllipse(QPointF(cx, r.top() + 20), 5, 5);
    const QRectF titleArea(r.left() + kYearColumn + kConnectorColumn, r.top(), r.width() - kYearColumn - kConnectorColumn,
                           r.height());
    if (option.state & QStyle::State_MouseOver) p.fillRect(titleArea, fillOverlayColor(theme));
    p.setFont(atlasFont(TextRole::bodyLarge));
    p.setPen(theme.ink());
    // These margins must match the ones sizeHint subtracts, or the title would wrap differently
    // from how it was measured and lose its last line.
    p.drawText(titleArea.adjusted(4, 10, -12, -10), Qt::TextWordWrap, title);
    if ((option.state & QStyle::State_HasFocus) && view_->hasFocus()) {
      p.setPen(QPen(theme.scheme.primary, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(titleArea.adjusted(1, 1, -1, -1), 6, 6);
    }
  }

  AtlasListView* view_;
};

}  // namespace

// Cuts at a grapheme boundary, not after one UTF-16 unit, so a surrogate pair or a letter with
// combining marks stays whole. If no boundary is found it falls back to one unit; empty text gives
// an empty string.
QString firstGrapheme(const QString& text) {
  if (text.isEmpty()) return {};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  const qsizetype end = finder.toNextBoundary();
  return text.left(end > 0 ? end : 1);
}

void paintNameAvatar(QPainter& painter, const QRectF& circle, const QString& name) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(circle.topLeft(), circle.bottomLeft());
  gradient.setColorAt(0, QColor(0xA8ADB8));
  gradient.setColorAt(1, QColor(0x858A94));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawEllipse(circle);
  if (const QString first = firstGrapheme(name); !first.isEmpty()) {
    QFont font = currentTheme().text.bodyLarge.font();
    // The letter scales with the circle: a 38 px avatar gives 17.1, cut to 17. The lower limit of
    // 1 is there because QFont does not accept a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(circle.height() * 0.45)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, first);
  }
  painter.restore();
}

// With only one year known the other still goes through yearLabel, so the text keeps both sides of
// the tilde.
QString lifeSpanText(const Person& person) {
  if (!person.birthYear && !person.deathYear) return {};
  return yearLabel(person.birthYear) + QStringLiteral(" ~ ") + yearLabel(person.deathYear);
}

QString personSubtitle(const Person& person) {
  QStringList parts;
  if (person.nameEn != shownName(person)) parts << person.nameEn;
  if (const QString span = lifeSpanText(person); !span.isEmpty()) parts << span;
  parts << localize("{0}절", {QString::number(person.verseCount)});
  return parts.join(QStringLiteral(" · "));
}

// Built like personSubtitle, with the feature's label in place of the life span; a feature that
// has no label is left out together with its separator.
QString placeSubtitle(const Place& place) {
  QStringList parts;
  if (place.nameEn != shownName(place)) parts << place.nameEn;
  if (const auto feature = placeFeatureLabel(place.feature)) parts << *feature;
  parts << localize("{0}절", {QString::number(place.verseCount)});
  return parts.join(QStringLiteral(" · "));
}

// An event later than an era's first year matches whatever its book; the book counts only in that
// year itself. Year 33 with lastBook 43 passes the entry starting at -10 but fails 43 >= 44, so it
// stays there; with lastBook 44 it moves on to the entry starting at 33. Year 34 reaches that
// entry with any book.
QString timelineEraOf(std::optional<int> year, int lastBook) {
  // No year is treated as the table's first year, and a year before it matches no entry, so both
  // end in the first era.
  const int y = year.value_or(kTimelineEras.front().start);
  QString era = QString::fromUtf8(kTimelineEras.front().title);
  for (const TimelineEra& e : kTimelineEras)
    if (e.start < y || (e.start == y && lastBook >= e.book)) era = QString::fromUtf8(e.title);
  return era;
}

// The rows must change between the two reset calls: the view drops its old indexes and its current
// row there, and asks for the new count and sizes afterwards.
void AtlasListModel::setRows(std::vector<AtlasListRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int AtlasListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AtlasListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const AtlasListRow& r = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return r.title;
    case Qt::AccessibleTextRole: return r.subtitle.isEmpty() ? r.title : r.title + QStringLiteral(", ") + r.subtitle;
    case idRole: return r.id;
    case subtitleRole: return r.subtitle;
    case leadingRole: return static_cast<int>(r.leading);
    case yearRole: return r.year;
    // Rows without a heading return an invalid QVariant, not an empty string; sizeHint and
    // paintTimelineRow both test isValid() to decide whether to reserve and draw the heading.
    case headingRole: return r.heading ? QVariant(*r.heading) : QVariant();
    default: return {};
  }
}

AtlasRows peopleRows(FactsModule& module, const QString& query) {
  const auto found = searchPeople(module, query, 200);
  AtlasRows out{{}, found.error};
  out.rows.reserve(found.value.size());
  for (const Person& p : found.value)
    out.rows.push_back({p.id, shownName(p), personSubtitle(p), AtlasListRow::Leading::avatar, {}, {}});
  return out;
}

AtlasRows placeRows(FactsModule& module, const QString& query) {
  const auto found = searchPlaces(module, query, false, 200);
  AtlasRows out{{}, found.error};
  out.rows.reserve(found.value.size());
  for (const Place& p : found.value) {
    out.rows.push_back({p.id, shownName(p), placeSubtitle(p),
                        p.located() ? AtlasListRow::Leading::locatedPlace : AtlasListRow::Leading::unlocatedPlace,
                        {}, {}});
  }
  return out;
}

// Adds a heading wherever the era differs from the row before, so headings depend on the rows
// found: a narrower search can put one on an event that had none in the full list.
AtlasRows timelineRows(FactsModule& module, const QString& query) {
  const auto found = searchEvents(module, query);
  AtlasRows out{{}, found.error};
  QString previousEra;
  for (size_t i = 0; i < found.value.size(); ++i) {
    const BibleEvent& e = found.value[i];
    // The list keeps the sort key's order, so an era may head the list again.
    const QString era = timelineEraOf(e.startYear, e.lastBook);
    AtlasListRow row{e.id, eventTitle(e), {}, AtlasListRow::Leading::timeline, yearLabel(e.startYear), {}};
    if (i == 0 || era != previousEra) row.heading = era;
    previousEra = era;
    out.rows.push_back(std::move(row));
  }
  return out;
}

AtlasListView::AtlasListView(Kind kind, std::function<void(int id)> open, QWidget* parent)
    : QListView(parent), kind_(kind), model_(new AtlasListModel(this)), open_(std::move(open)) {
  setObjectName(kind == Kind::people ? QStringLiteral("atlas-people-list")
                : kind == Kind::places ? QStringLiteral("atlas-place-list")
                                       : QStringLiteral("atlas-timeline"));
  setModel(model_);
  setItemDelegate(new AtlasRowDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Rows are never selected, but the current index still moves with the arrow keys; the delegate's
  // focus ring and keyPressEvent rely on it.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Needed for the hover fill, since without tracking the view gets mouse moves only while a
  // button is down.
  setMouseTracking(true);
  // Lets Qt measure one row and reuse its size. People and place rows share one height, and a
  // message row is always alone in its list, so this holds for it too; timeline rows vary with
  // their titles and headings.
  setUniformItemSizes(kind != Kind::timeline);
  setViewportMargins(0, 0, 0, 0);
  // 24 below the last row.
  setSpacing(0);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView{background:transparent;padding-bottom:24px;}"));
  connect(this, &QListView::clicked, this, guarded([this](const QModelIndex& index) {
            const QVariant id = index.data(AtlasListModel::idRole);
            if (open_ && index.data(AtlasListModel::leadingRole).toInt() !=
                             static_cast<int>(AtlasListRow::Leading::message))
              open_(id.toInt());
          }));
}

// Replaces the whole list on each call. error_ is overwritten every time, so a successful search
// clears an earlier error, and a search that merely finds nothing leaves it unset although a
// message row is shown.
void AtlasListView::search(FactsModule& module, const QString& query) {
  AtlasRows rows = kind_ == Kind::people   ? peopleRows(module, query)
                   : kind_ == Kind::places ? placeRows(module, query)
                                           : timelineRows(module, query);
  error_ = rows.error;
  if (rows.error) rows.rows = {{0, *rows.error, {}, AtlasListRow::Leading::message, {}, {}}};
  // A tab with nothing to list says why instead of standing empty.
  if (rows.rows.empty()) {
    // Trimmed only for the message: a query of blanks is reported as an empty list rather than as
    // a failed match. The search itself received the query as typed.
    const QString trimmed = query.trimmed();
    QString why;
    if (kind_ == Kind::people) {
      why = trimmed.isEmpty() ? localize("이 자료에는 인물이 없습니다.") : localize("\"{0}\"에 맞는 인물이 없습니다.", {trimmed});
    } else if (kind_ == Kind::places) {
      why = trimmed.isEmpty() ? localize("이 자료에는 지명이 없습니다.") : localize("\"{0}\"에 맞는 지명이 없습니다.", {trimmed});
    } else {
      why = trimmed.isEmpty() ? localize("이 자료에는 사건이 없습니다.") : localize("\"{0}\"에 맞는 사건이 없습니다.", {trimmed});
    }
    rows.rows = {{0, why, {}, AtlasListRow::Leading::message, {}, {}}};
  }
  model_->setRows(std::move(rows.rows));
}

void AtlasListView::resizeEvent(QResizeEvent* event) {
  // On a wide page the rows keep the sheet's width, centred like the search field above them.
  const QMargins m = centeredSheetPadding(this, QMargins(0, 0, 0, 0));
  // Changing the margins resizes the viewport, which brings another resize event here; setting
  // them only when they differ ends that loop.
  if (viewportMargins().left() != m.left() || viewportMargins().right() != m.right())
    setViewportMargins(m.left(), 0, m.right(), 0);
  QListView::resizeEvent(event);
}

QRect AtlasListView::rowRect(int row) const { return visualRect(model_->index(row, 0)); }

// Emits clicked for the current row, so the keys take the same path as the mouse, including the
// check for message rows. Without a current row they go to QListView like any other key.
void AtlasListView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
      currentIndex().isValid()) {
    Q_EMIT clicked(currentIndex());
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace tarvene
