/*
 * Builds the topic browser, a stack that shows either a notice or a list pane with a detail pane
 * beside it when there is room. refresh() picks between the two and reloads when the open index
 * has changed; refreshList() turns the search text into topics_ and one list row per topic.
 * openRow() uses the row number as an index into topics_, so the two must always be filled
 * together. applyWidth() derives wide_ from the page's width, and wide_ decides whether a chosen
 * topic fills the detail pane or is pushed as a page of its own.
 */
#include "search/ui/topical_index_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "reader/ui/reader_host.h"
#include "search/topical_index.h"
#include "search/ui/topic_views.h"

namespace tarvene {

namespace {

// The title stays in Qt::DisplayRole and these roles carry the rest of a row. kIdRole lets
// applyWidth() match rows to selected_.
enum Role { kSubtitleRole = Qt::UserRole + 1, kSizeRole, kIdRole };

// The height of the text as one line: a Chinese or Korean name takes its glyphs
// from a fallback font taller than the UI font, which the font's own metrics miss.
int textLineHeight(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // With no line to measure, the font's own height has to do.
  if (!line.isValid()) {
    layout.endLayout();
    return QFontMetrics(font).height();
  }
  // Far wider than a row, so the text is not wrapped and the height is that of a single line.
  line.setLineWidth(1e6);
  layout.endLayout();
  // Rounded up and never below the font's own height, so a fallback font can only make a row
  // taller.
  return std::max(QFontMetrics(font).height(), static_cast<int>(std::ceil(line.height())));
}

// A QFont is sized either in pixels or in points, and pixelSize() is -1 in the second case, so the
// unit in use is the one scaled. In pixels the result is cut to a whole number but kept at 9 or
// more: 14 px gives 11, 10 px gives 9.
QFont smallFont(const QFont& font) {
  QFont small = font;
  if (font.pixelSize() > 0)
    small.setPixelSize(std::max(9, static_cast<int>(font.pixelSize() * 0.85)));
  else
    small.setPointSizeF(font.pointSizeF() * 0.85);
  return small;
}

// A dense row: the title, the English name under it when the title is Korean,
// the topic's size at the end.
class TopicRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Must use the same line heights and the same 2 px gap as paint(), or the two lines would not
  // fit the row. A title of 20 px gives 36 alone, and 20 + 2 + 17 + 12 = 51 with a subtitle of 17
  // px.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString subtitle = index.data(kSubtitleRole).toString();
    const int title = textLineHeight(index.data(Qt::DisplayRole).toString(), option.font);
    if (subtitle.isEmpty()) return QSize(200, title + 16);
    return QSize(200, title + 2 + textLineHeight(subtitle, smallFont(option.font)) + 12);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const AppTheme& t = currentTheme();
    // The view paints its rows with one painter, so the pen, brush and font set here are put back
    // at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(6, 1, -6, -1);
    // Selection is tested first, so a selected row keeps its colour under the mouse.
    if (option.state & QStyle::State_Selected) {
      p->setPen(Qt::NoPen);
      p->setBrush(t.scheme.secondaryContainer);
      p->drawRoundedRect(r, 8, 8);
    } else if (option.state & QStyle::State_MouseOver) {
      p->setPen(Qt::NoPen);
      p->setBrush(fillColor(t));
      p->drawRoundedRect(r, 8, 8);
    }
    QFont font = option.font;
    const QFont small = smallFont(font);
    const QString size = index.data(kSizeRole).toString();
    const QFontMetrics smallFm(small);
    const int sizeWidth = smallFm.horizontalAdvance(size);
    // Room for the size is taken off before the title is elided: the size ends 12 px from the
    // right edge, which leaves 8 px between it and the title.
    const QRect text = r.adjusted(12, 0, -(sizeWidth + 20), 0);
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(kSubtitleRole).toString();
    const QFontMetrics fm(font);
    p->setFont(font);
    p->setPen(option.state & QStyle::State_Selected ? t.scheme.onSecondaryContainer : t.ink());
    if (subtitle.isEmpty()) {
      p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(title, Qt::ElideRight, text.width()));
    } else {
      const int titleHeight = textLineHeight(title, font), subtitleHeight = textLineHeight(subtitle, small);
      // Centres the two lines as one block. In a 51 px row r is 49 px high, so lines of 20 and 17
      // px start (49 - 20 - 17 - 2) / 2 = 5 px below its top.
      const int top = r.top() + (r.height() - titleHeight - subtitleHeight - 2) / 2;
      p->drawText(QRect(text.left(), top, text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(title, Qt::ElideRight, text.width()));
      p->setFont(small);
      p->setPen(t.secondaryInk());
      p->drawText(QRect(text.left(), top + titleHeight + 2, text.width(), subtitleHeight),
                  Qt::AlignLeft | Qt::AlignVCenter, smallFm.elidedText(subtitle, Qt::ElideRight, text.width()));
    }
    p->setFont(small);
    p->setPen(t.secondaryInk());
    p->drawText(r.adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, size);
    p->restore();
  }
};

QLabel* centredText(const QString& text, const QString& key, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(key);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  setTextRole(label, TextRole::bodyMedium);
  label->setStyleSheet(QStringLiteral("color:%1;").arg(currentTheme().secondaryInk().name()));
  return label;
}

}  // namespace

TopicalIndexPage::TopicalIndexPage(AppController& app, const QString& query, QWidget* parent)
    : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("topical-index-page"));
  setAutoFillBackground(true);
  const AppTheme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(topicAppBar(this, localize("주제 성구 사전")));
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);

  notice_ = new TopicalIndexMissingNotice(app_, stack_);
  stack_->addWidget(notice_);

  content_ = new QWidget(stack_);
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  listPane_ = new QWidget(content_);
  listPane_->setObjectName(QStringLiteral("topic-list-pane"));
  auto* pane = new QVBoxLayout(listPane_);
  pane->setContentsMargins(12, 8, 12, 0);
  pane->setSpacing(8);
  field_ = new QLineEdit(listPane_);
  field_->setObjectName(QStringLiteral("topic-search-field"));
  field_->setPlaceholderText(localize("주제 찾기 (예: 믿음, 기도, 아브라함, prayer)"));
  field_->addAction(themedIcon(IconKind::search, theme.secondaryInk(), 18), QLineEdit::LeadingPosition);
  field_->setMinimumHeight(40);
  // Set before textChanged is connected, because refreshList() uses labels and a list that do not
  // exist yet. The refresh() at the end of the constructor runs the first search.
  field_->setText(query);
  clear_ = new QToolButton(field_);
  clear_->setObjectName(QStringLiteral("topic-search-clear"));
  clear_->setToolTip(localize("지우기"));
  clear_->setIcon(themedIcon(IconKind::close, theme.secondaryInk(), 16));
  clear_->setAutoRaise(true);
  clear_->setCursor(Qt::ArrowCursor);
  // A layout on the line edit itself keeps the clear button at its right edge at any width.
  auto* fieldLayout = new QHBoxLayout(field_);
  fieldLayout->setContentsMargins(0, 0, 6, 0);
  fieldLayout->addStretch();
  fieldLayout->addWidget(clear_);
  // Clearing emits textChanged, so the list reloads and the button hides through refreshList().
  connect(clear_, &QToolButton::clicked, this, guarded([this] { field_->clear(); }));
  connect(field_, &QLineEdit::textChanged, this, guarded([this] { refreshList(); }));
  pane->addWidget(field_);
  largestLabel_ = new QLabel(localize("성경 주소가 많은 주제"), listPane_);
  largestLabel_->setObjectName(QStringLiteral("topic-largest-label"));
  setTextRole(largestLabel_, TextRole::labelLarge);
  largestLabel_->setStyleSheet(QStringLiteral("color:%1;").arg(theme.secondaryInk().name()));
  pane->addWidget(largestLabel_);
  errorLabel_ = new QLabel(listPane_);
  errorLabel_->setObjectName(QStringLiteral("topic-list-error"));
  errorLabel_->setWordWrap(true);
  errorLabel_->setStyleSheet(QStringLiteral("color:%1;").arg(theme.scheme.error.name()));
  errorLabel_->hide();
  pane->addWidget(errorLabel_);
  list_ = new QListWidget(listPane_);
  list_->setObjectName(QStringLiteral("topic-list"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setItemDelegate(new TopicRowDelegate(list_));
  list_->setMouseTracking(true);
  // Rows with a subtitle are taller than the others, so each needs its own size hint.
  list_->setUniformItemSizes(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QListWidget{background:transparent;}"));
  // Clicking and activating, for example with Enter, both lead to openRow(). In the wide layout a
  // second call for the shown topic ends early in refreshDetail().
  connect(list_, &QListWidget::itemClicked, this,
          guarded([this](QListWidgetItem* item) { openRow(list_->row(item)); }));
  connect(list_, &QListWidget::itemActivated, this,
          guarded([this](QListWidgetItem* item) { openRow(list_->row(item)); }));
  pane->addWidget(list_, 1);
  emptyLabel_ = centredText(localize("찾은 주제가 없습니다."), QStringLiteral("topic-list-empty"), listPane_);
  // Has the same stretch as the list, since it takes the list's place when a search finds nothing.
  pane->addWidget(emptyLabel_, 1);
  row->addWidget(listPane_);
  divider_ = new QFrame(content_);
  divider_->setFixedWidth(1);
  divider_->setStyleSheet(QStringLiteral("background:%1;").arg(theme.scheme.outlineVariant.name()));
  row->addWidget(divider_);
  detailPane_ = new QWidget(content_);
  detailPane_->setObjectName(QStringLiteral("topic-detail-pane"));
  auto* detail = new QVBoxLayout(detailPane_);
  detail->setContentsMargins(0, 0, 0, 0);
  row->addWidget(detailPane_, 1);
  stack_->addWidget(content_);

  // Connected only now that every widget refresh() touches has been made.
  connect(&app_, &AppController::changed, this, guarded([this] { refresh(); }));
  refresh();
}

// Null as well while detail_ holds the hint label, which is not a TopicView.
TopicView* TopicalIndexPage::detailView() const { return qobject_cast<TopicView*>(detail_.data()); }

// Opening the index has three outcomes: an index, null when none is installed, or an exception. An
// exception still counts as installed, so the user sees the error above the list and not the
// notice.
void TopicalIndexPage::refresh() {
  std::shared_ptr<TopicalIndex> index;
  bool failed = false;
  try {
    index = openTopicalIndex(app_);
  } catch (const std::exception&) {
    failed = true;  // the list pane reports it
  }
  const bool installed = index || failed;
  stack_->setCurrentWidget(installed ? content_ : notice_);
  if (!installed) {
    // With both forgotten, an index that appears later counts as new and the list and topic are
    // read from it.
    shownIndex_.reset();
    detailShown_.reset();
    return;
  }
  // wide_ must be up to date before refreshList() marks the selected row and refreshDetail()
  // decides whether to build anything.
  applyWidth();
  // Other notifications (the reader moving on, a setting) keep the list's
  // scroll and the open topic's lines as they are.
  if (!failed && !shownIndex_.owner_before(index) && !index.owner_before(shownIndex_) && !shownIndex_.expired()) return;
  // Reached when the index has another owner than the one shown, when the shown one is gone, or
  // when opening failed. Two pointers of which neither orders before the other share an owner.
  // After a failure this stores an empty pointer, so the next notification loads again.
  shownIndex_ = index;
  refreshList();
  // Without this refreshDetail() would keep the old view, because selected_ itself has not
  // changed.
  detailShown_.reset();
  refreshDetail();
}

// The trimmed text is what is searched, while the clear button follows the raw text: a field of
// blanks shows the browsing list and can still be cleared.
void TopicalIndexPage::refreshList() {
  const QString query = field_->text().trimmed();
  clear_->setVisible(!field_->text().isEmpty());
  largestLabel_->setVisible(query.isEmpty());
  // Emptied before the search, so that a failure leaves no rows of the previous query.
  topics_.clear();
  errorLabel_->hide();
  try {
    if (auto index = openTopicalIndex(app_)) topics_ = searchTopics(*index, query, query.isEmpty() ? 100 : 200);
  } catch (const std::exception& e) {
    // A LocalizedError brings its own text for the user; other exceptions offer only what().
    const auto* localized = dynamic_cast<const LocalizedError*>(&e);
    errorLabel_->setText(localized ? localized->text() : QString::fromUtf8(e.what()));
    errorLabel_->show();
  }
  list_->clear();
  for (const Topic& topic : topics_) {
    auto* item = new QListWidgetItem(topicDisplayName(topic));
    // Without an original name the role stays unset, and the delegate draws the row as a single
    // line.
    if (const auto english = topicOriginalName(topic)) item->setData(kSubtitleRole, *english);
    item->setData(kSizeRole, QString::number(topic.size));
    item->setData(kIdRole, topic.id);
    list_->addItem(item);
    // Done after addItem(), since an item outside a list has no selection to set. An empty
    // selected_ equals no id.
    if (wide_ && selected_ == topic.id) item->setSelected(true);
  }
  list_->setVisible(!topics_.empty());
  // After an error neither the list nor this label shows. isHidden() is asked because isVisible()
  // would be false for every child until the page itself is on screen, as in the constructor's
  // first refresh.
  emptyLabel_->setVisible(topics_.empty() && errorLabel_->isHidden());
}

// Does nothing in the narrow layout; applyWidth() calls it again once the page becomes wide.
void TopicalIndexPage::refreshDetail() {
  if (!wide_) return;
  // Keeps the open topic and its scroll position when the same one is chosen again. While nothing
  // is chosen detailShown_ is empty, so the hint does not stop here.
  if (detailShown_ && detailShown_ == selected_ && detail_) return;
  if (detail_) detail_->deleteLater();
  QWidget* view = nullptr;
  if (selected_) {
    view = new TopicView(app_, *selected_, std::nullopt, true, detailPane_);
  } else {
    view = centredText(localize("왼쪽에서 주제를 고르세요."), QStringLiteral("topic-detail-hint"), detailPane_);
  }
  detailPane_->layout()->addWidget(view);
  detail_ = view;
  detailShown_ = selected_;
}

// Runs on every resize, show and refresh, so the selection and the detail pane are only touched
// when the width crosses the limit: 839 px is narrow, 840 px is wide.
void TopicalIndexPage::applyWidth() {
  const bool wide = width() >= kWideWidth;  // the body spans the page
  const bool changed = wide != wide_;
  wide_ = wide;
  divider_->setVisible(wide_);
  detailPane_->setVisible(wide_);
  if (wide_) {
    listPane_->setFixedWidth(kListWidth);
  } else {
    // setFixedWidth() set both the minimum and the maximum, so both have to be undone for the list
    // to fill the page.
    listPane_->setMinimumWidth(0);
    listPane_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  // Going narrow removes the marks but keeps selected_ and the hidden detail view, so going wide
  // again brings back the same topic.
  if (changed) {
    for (int i = 0; i < list_->count(); ++i)
      list_->item(i)->setSelected(wide_ && selected_ == list_->item(i)->data(kIdRole).toInt());
    refreshDetail();
  }
}

void TopicalIndexPage::openRow(int row) {
  // QListWidget::row() gives -1 for an item it does not hold.
  if (row < 0 || row >= static_cast<int>(topics_.size())) return;
  const int id = topics_[static_cast<size_t>(row)].id;
  if (wide_) {
    selected_ = id;
    list_->item(row)->setSelected(true);
    refreshDetail();
    return;
  }
  // The pushed page covers the list, and no row should look chosen on return. selected_ is left
  // alone, as it belongs to the wide layout.
  list_->clearSelection();
  openTopicPage(this, app_, id);
}

void TopicalIndexPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth();
}

void TopicalIndexPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyWidth();
  // The field takes the focus when the screen opens wide, not on a phone-like width.
  if (!focused_ && wide_ && stack_->currentWidget() == content_) field_->setFocus(Qt::OtherFocusReason);
  // Set on the first show whatever the outcome, so coming back to this screen or widening it later
  // does not pull the focus into the field.
  focused_ = true;
}

// The factory can run again long after this call, so it holds its own copy of the query; app is
// held by reference and must outlive the page.
QWidget* openTopicsScreen(QWidget* context, AppController& app, const QString& query) {
  // It holds only a query: made again, with the one it opened with, in a new UI language.
  return openPage(context, retranslatedPage([&app, query]() -> QWidget* { return new TopicalIndexPage(app, query); }));
}

}  // namespace tarvene
