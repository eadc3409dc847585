/*
 * Provides the buttons, tappable rows and grouped cards of the search screen. Button labels are
 * stored with each ampersand doubled; the segment button undoes this because it paints its own
 * label, wrapped over several lines if needed. Its measuring and painting share the same paddings
 * and text flags, so a change to one has to reach the other. Colours are read from the theme when
 * a widget is built or filled.
 */
#include "search/ui/search_widgets.h"

#include <QFontMetrics>
#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "core/ui/color_scheme.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

// "&" in a button label marks a shortcut letter; labels like "Terrain & places" mean it literally.
QString literalLabel(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The style sheet's border and padding around a segment's label.
constexpr int kSegmentPadX = 1 + 8;
constexpr int kSegmentPadY = 1 + 4;
constexpr int kSegmentMinHeight = 34;
constexpr int kSegmentFlags = Qt::AlignCenter | Qt::TextWordWrap;
// "A & B" is stored in the button as "A && B"; text that is measured and painted directly needs
// the single sign back.
QString segmentLabel(const QPushButton& button) {
  return button.text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}
}  // namespace

SegmentButton::SegmentButton(const QString& text, QWidget* parent) : QPushButton(literalLabel(text), parent) {
  setCheckable(true);
  setMinimumHeight(kSegmentMinHeight);
  // Taller than its hint when its label wraps (a fixed height would clip the second line).
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  const AppTheme& t = currentTheme();
  // paintEvent draws the label itself and does not read the style sheet, so it needs these two
  // colours; they have to match %2 and %4 below.
  ink_ = t.ink();
  checkedInk_ = t.scheme.onSecondaryContainer;
  setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;background:transparent;color:%2;padding:4px 8px;"
                               "border-radius:0}QPushButton:checked{background:%3;color:%4}")
                    .arg(t.scheme.outline.name(), t.ink().name(), t.scheme.secondaryContainer.name(),
                         t.scheme.onSecondaryContainer.name()));
}

QSize SegmentButton::sizeHint() const {
  const QFontMetrics fm(font());
  // A label 60 wide and 16 high gives 60 + 18 = 78 by 34, since 16 + 10 stays below the minimum
  // height.
  return QSize(fm.horizontalAdvance(segmentLabel(*this)) + 2 * kSegmentPadX,
               std::max(kSegmentMinHeight, fm.height() + 2 * kSegmentPadY));
}

QSize SegmentButton::minimumSizeHint() const {
  // The longest word still fits; the rest wraps.
  const QFontMetrics fm(font());
  int widest = 0;
  for (const QString& word : segmentLabel(*this).split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, fm.horizontalAdvance(word));
  return QSize(widest + 2 * kSegmentPadX, kSegmentMinHeight);
}

int SegmentButton::heightForWidth(int width) const {
  const QFontMetrics fm(font());
  // The 10000 is just ample height to wrap into. Two lines of 16 give 32 + 10 = 42, above the
  // minimum of 34. A width smaller than the paddings is raised to 1.
  const QRect bounds =
      fm.boundingRect(QRect(0, 0, std::max(1, width - 2 * kSegmentPadX), 10000), kSegmentFlags, segmentLabel(*this));
  return std::max(kSegmentMinHeight, bounds.height() + 2 * kSegmentPadY);
}

QRect SegmentButton::labelRect() const {
  return rect().adjusted(kSegmentPadX, kSegmentPadY, -kSegmentPadX, -kSegmentPadY);
}

void SegmentButton::paintEvent(QPaintEvent*) {
  // The style draws the frame and the fill of the state; the label is ours, wrapped.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Cleared so that the style does not draw a second, unwrapped label under ours.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  painter.setPen(isChecked() ? checkedInk_ : ink_);
  painter.setFont(font());
  painter.drawText(labelRect(), kSegmentFlags, segmentLabel(*this));
}

ChipButton::ChipButton(const QString& text, QWidget* parent) : QPushButton(literalLabel(text), parent) {
  setCheckable(true);
  setMinimumHeight(32);
  const AppTheme& t = currentTheme();
  setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:8px;background:transparent;"
                               "color:%2;padding:4px 12px}QPushButton:checked{background:%3;color:%4;"
                               "border-color:%3}")
                    .arg(t.scheme.outlineVariant.name(), t.ink().name(), t.scheme.secondaryContainer.name(),
                         t.scheme.onSecondaryContainer.name()));
}

QSize ChipButton::sizeHint() const {
  QFont bold = font();
  bold.setBold(true);
  // The width is enough for the label in both normal and bold weight. A label 50 wide asks for 50
  // + 24 + 2 + 8 = 84: padding, border and 8 to spare.
  const int label = std::max(fontMetrics().horizontalAdvance(text()), QFontMetrics(bold).horizontalAdvance(text()));
  return QPushButton::sizeHint().expandedTo(QSize(label + 2 * 12 + 2 + 8, 32));
}

ClickableRow::ClickableRow(QWidget* parent) : QFrame(parent) {
  setCursor(Qt::PointingHandCursor);
  // Focus by Tab or click is what lets keyPressEvent receive keys.
  setFocusPolicy(Qt::StrongFocus);
}

// Call this once per row: a widget keeps its first layout, and a second one would not be
// installed. subtitleHtml is read as rich text, so a caller with plain text must escape it first.
// An empty subtitle makes no label and gives the title the larger body style.
QLabel* ClickableRow::setContent(std::optional<IconKind> icon, const QString& title, const QString& subtitleHtml,
                                 bool chevron) {
  const AppTheme& theme = currentTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 10, 10);
  row->setSpacing(12);
  if (icon) {
    auto* badge = new QLabel;
    badge->setPixmap(iconPixmap(*icon, theme.scheme.primary, 20));
    row->addWidget(badge, 0, Qt::AlignTop);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleLabel = new QLabel;
  titleLabel->setObjectName(QStringLiteral("row-title"));
  titleLabel->setTextFormat(Qt::PlainText);
  titleLabel->setText(title);
  setTextRole(titleLabel, subtitleHtml.isEmpty() ? TextRole::bodyLarge : TextRole::labelLarge);
  texts->addWidget(titleLabel);
  if (!subtitleHtml.isEmpty()) {
    subtitle_ = new QLabel(subtitleHtml);
    subtitle_->setObjectName(QStringLiteral("row-subtitle"));
    subtitle_->setTextFormat(Qt::RichText);
    subtitle_->setWordWrap(true);
    setTextRole(subtitle_, TextRole::bodyMedium);
    texts->addWidget(subtitle_);
  }
  row->addLayout(texts, 1);
  if (chevron) {
    auto* mark = new QLabel;
    mark->setPixmap(iconPixmap(IconKind::chevronRight, theme.secondaryInk(), 18));
    row->addWidget(mark);
  }
  return titleLabel;
}

void ClickableRow::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the row cancels the tap. The base handler still runs after the signal, so a
  // slot must not delete the row at once; deleteLater is fine.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
  QFrame::mouseReleaseEvent(event);
}

void ClickableRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    Q_EMIT clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

GroupedBlock::GroupedBlock(const QString& heading, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(6);
  if (!heading.isEmpty()) {
    auto* title = new QLabel(heading);
    title->setObjectName(QStringLiteral("block-heading"));
    setTextRole(title, TextRole::titleSmall);
    layout->addWidget(title);
  }
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("block-card"));
  const AppTheme& theme = currentTheme();
  // The selector names the card because rows and dividers inside it are frames too and would
  // otherwise take on its background and corners.
  card->setStyleSheet(
      QStringLiteral("QFrame#block-card{background:%1;border-radius:12px}").arg(panelSurfaceColor(theme).name()));
  card_ = new QVBoxLayout(card);
  card_->setContentsMargins(0, 0, 0, 0);
  card_->setSpacing(0);
  layout->addWidget(card);
}

void GroupedBlock::addRow(QWidget* row) {
  // A divider goes before each row but the first: three rows give two dividers. rows_ leaves the
  // dividers out, unlike the item count of the layout.
  if (rows_ > 0) {
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background:%1;margin-left:14px").arg(currentTheme().scheme.outlineVariant.name()));
    card_->addWidget(divider);
  }
  card_->addWidget(row);
  ++rows_;
}

QScrollArea* sideways(QWidget* content, int height) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFixedHeight(height);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content is widened to fill the strip when there is room, and scrolls sideways when its
  // minimum width is larger. setWidget also hands the content's ownership to the strip.
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  return scroll;
}

}  // namespace tarvene
