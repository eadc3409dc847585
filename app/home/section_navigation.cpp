/*
 * Draws the ways to move between sections: a rail in a full and a compact form, a bottom bar, and
 * a menu sheet with the sections the bar leaves out. Rail and bar hold no navigation state of
 * their own. A click only emits a signal, and the owner passes the new selection and badge counts
 * back through setCurrent or setItems, which update the existing cells. The menu sheet acts
 * directly instead: a row closes the sheet, then sets the section on the controller or pushes a
 * route. Most painting is done by hand from the current theme, read at paint time.
 */
#include "home/section_navigation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/routes.h"
#include "home/home_frame.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"
#include "core/versions.h"

namespace tarvene {

// The tint is the badge colour of a menu row and also decides which sections the menu lists, since
// SectionMenuSheet::open skips those without one. Home, bible, search and notes have none because
// the bottom bar already shows them; a section given a colour here appears in the menu.
std::optional<QColor> sectionTint(Section section) {
  switch (section) {
    case Section::stickies: return QColor(0xFFCC00);
    case Section::plan: return QColor(0xFF3B30);
    case Section::sermons: return QColor(0xFF9500);
    case Section::prayers: return QColor(0xAF52DE);
    case Section::language: return QColor(0x00C7BE);
    case Section::dictionaries: return QColor(0x30B0C7);
    case Section::library: return QColor(0x007AFF);
    default: return std::nullopt;
  }
}

QColor navigationBackground() { return currentTheme().isDark() ? QColor(0x12, 0x12, 0x14) : QColor(0xF2, 0xF2, 0xF5); }

QColor navigationDivider() { return currentTheme().scheme.outlineVariant; }

// `corner` is the point the badge hangs on: it reaches 4 px to the right of it and 4 px above, and
// grows to the left as the text gets wider. Counts below 1 draw nothing, and 100 or more reads
// "99+". The painter's state is restored afterwards.
void paintCountBadge(QPainter& p, QPointF corner, int count) {
  if (count < 1) return;
  const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
  QFont font = p.font();
  font.setPixelSize(10);
  font.setWeight(QFont::Bold);
  // The text gets 8 px of padding in all, but never less than the 16 px height. Text 6 px wide
  // would give 14, so the badge stays 16 wide and, with its 8 px radius, round; text 20 px wide
  // gives 28.
  const qreal w = std::max<qreal>(16, QFontMetricsF(font).horizontalAdvance(text) + 8);
  const QRectF r(corner.x() - w + 4, corner.y() - 4, w, 16);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(currentTheme().scheme.error);
  p.drawRoundedRect(r, 8, 8);
  p.setPen(currentTheme().scheme.onError);
  p.setFont(font);
  p.drawText(r, Qt::AlignCenter, text);
  p.restore();
}

namespace {

// A tint of the ink colour, so it shows on either background; the dark theme gets a little more of
// it.
QColor selectionFill() {
  const AppTheme& t = currentTheme();
  return withOpacity(t.ink(), t.isDark() ? 0.12 : 0.08);
}

// Takes the family from the theme's label style. The size is in pixels and its fraction is
// dropped; `weight` is a QFont weight number, such as 600.
QFont labelFont(double size, int weight) {
  QFont f = currentTheme().text.labelMedium.font();
  f.setPixelSize(static_cast<int>(size));
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

// The application mark of the rail header.
class AppMark : public QWidget {
 public:
  explicit AppMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(34, 34);
    setToolTip(localize("타르벤"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().scheme.primary);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    // The 22 px icon is centred in the 34 px square: (34 - 22) / 2 = 6.
    p.drawPixmap(6, 6, homeIconPixmap(HomeIcon::book, true, currentTheme().scheme.onPrimary, 22));
  }
};

}  // namespace

// ---- RailEntry ----

RailEntry::RailEntry(HomeIcon icon, bool filled, const QString& label, const QString& tooltip, bool selected, int badge,
                     bool compact, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), filled_(filled), selected_(selected), badge_(badge), compact_(compact) {
  // The paint code reads the label back through text(), so the button's text is what appears on
  // screen.
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(label);
  if (!tooltip.isEmpty())
    setToolTip(tooltip);
  else if (compact)
    setToolTip(label);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Changes what the entry shows without replacing the widget, and repaints only on a real
// difference, so the owner may call it on every notification. The label and the compact form stay
// as constructed.
void RailEntry::setState(HomeIcon icon, bool filled, bool selected, int badge) {
  if (icon_ == icon && filled_ == filled && selected_ == selected && badge_ == badge) return;
  icon_ = icon;
  filled_ = filled;
  selected_ = selected;
  badge_ = badge;
  update();
}

// The vertical size policy is fixed, so 52 or 34 is the actual height, while the width is only a
// hint that the layout stretches.
QSize RailEntry::sizeHint() const { return compact_ ? QSize(72, 52) : QSize(200, 34); }

// Paints one of two layouts: compact puts the icon above a small centred label, full puts icon,
// label and count on one line. Selection shows as a stronger fill and a heavier label, plus the
// icon the owner passed in.
void RailEntry::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const AppTheme& t = currentTheme();
  // Inset by half a pixel so the antialiased edge stays inside the widget.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (selected_ || underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(selected_ ? selectionFill() : withOpacity(t.ink(), 0.04));
    p.drawRoundedRect(r, 10, 10);
  }
  const QColor labelColor = selected_ ? t.ink() : (compact_ ? t.secondaryInk() : t.ink());
  if (compact_) {
    const int size = 22;
    // At a width of 72 the icon starts at x = 25 and y = 6, and the label below it takes y = 31 to
    // 47 of the 52 px height.
    const QPointF iconAt((width() - size) / 2.0, 6);
    p.drawPixmap(iconAt, homeIconPixmap(icon_, filled_, t.scheme.primary, size));
    // The badge hangs 6 px right of the icon's edge and, being 4 px higher than its corner, starts
    // at y = 2, still inside the entry.
    paintCountBadge(p, iconAt + QPointF(size + 6, 0), badge_);
    p.setFont(labelFont(11, selected_ ? 600 : 500));
    p.setPen(labelColor);
    const QRect textRect(2, 6 + size + 3, width() - 4, 16);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    return;
  }
  const int size = 19;
  p.drawPixmap(QPointF(12, (height() - size) / 2.0), homeIconPixmap(icon_, filled_, t.scheme.primary, size));
  // `right` is where the label must end; a count moves it to the left so that the two cannot
  // overlap.
  int right = width() - 12;
  if (badge_ > 0) {
    QFont small = t.text.labelSmall.font();
    p.setFont(small);
    p.setPen(t.secondaryInk());
    const QString count = QString::number(badge_);
    const int w = QFontMetrics(small).horizontalAdvance(count);
    p.drawText(QRect(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, count);
    // At a width of 200 a count 12 px wide sits at 176 to 188 and `right` becomes 168. The label
    // starts at 12 + 19 + 12 = 43, so it has 125 px before it is elided.
    right -= w + 8;
  }
  p.setFont(labelFont(14, selected_ ? 600 : 400));
  p.setPen(labelColor);
  const QRect textRect(12 + size + 12, 0, right - (12 + size + 12), height());
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

// ---- SectionRail ----

SectionRail::SectionRail(const std::vector<SectionEntry>& entries, Section current, bool compact,
                         std::map<Section, int> badges, QWidget* parent)
    : QWidget(parent), compact_(compact), sections_(entries) {
  // Both forms are built here once; `compact` picks widths, margins and header and cannot change
  // later. From top to bottom come the header, the scrolling section list, and the help and
  // settings entries, which stay outside the scroll area so that a short window cannot hide them.
  setObjectName(compact ? QStringLiteral("section-rail-compact") : QStringLiteral("section-rail"));
  setFixedWidth(compact ? kCompactWidth : kFullWidth);
  auto* column = new QVBoxLayout(this);
  // The right margin is one pixel more than the left because paintEvent draws the divider in the
  // last column.
  column->setContentsMargins(compact ? 6 : 12, 14, compact ? 7 : 13, 10);
  column->setSpacing(4);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* mark = new AppMark(this);
  if (compact) {
    header->addStretch(1);
    header->addWidget(mark);
    header->addStretch(1);
  } else {
    header->setContentsMargins(6, 0, 0, 0);
    header->addWidget(mark, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* product = new QLabel(localize("타르벤"), this);
    product->setObjectName(QStringLiteral("rail-product"));
    setTextRole(product, TextRole::titleSmall);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    names->addWidget(product);
    auto* version = new WrapLabel(localize("버전 {0}", {appVersion()}), this);
    version->setObjectName(QStringLiteral("rail-version"));
    setTextRole(version, TextRole::labelSmall);
    version->setProperty("inkRole", QStringLiteral("secondary"));
    names->addWidget(version);
    header->addLayout(names, 1);
  }
  column->addLayout(header);
  column->addSpacing(12);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A scroll bar would squeeze the narrow rail; the wheel still scrolls it.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The entries take the keyboard focus, not the list around them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("rail-list"));
  // The rail paints its own background behind the list.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#rail-list { background: transparent; }"));
  auto* listColumn = new QVBoxLayout(list);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(compact ? 4 : 2);
  for (const SectionEntry& e : entries) {
    const bool selected = e.section == current;
    const auto b = badges.find(e.section);
    // A section missing from `badges` counts as 0. The filled look applies only while the entry is
    // selected.
    auto* entry = new RailEntry(selected ? e.selectedIcon : e.icon, selected && e.selectedFilled, e.label, {}, selected,
                                b == badges.end() ? 0 : b->second, compact, list);
    entry->setObjectName(QStringLiteral("rail-entry-%1").arg(static_cast<int>(e.section)));
    const Section s = e.section;
    // Only reports the click. The highlight moves when the owner calls setCurrent.
    connect(entry, &QAbstractButton::clicked, this, guarded([this, s] { Q_EMIT sectionSelected(s); }));
    listColumn->addWidget(entry);
    // Lets entry() find the widget for a section, which setCurrent relies on.
    entries_[s] = entry;
  }
  listColumn->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  // Without a scroll bar a short window would hide the last entries without a
  // trace: a chevron over a fade says there is more and scrolls to it.
  auto* hint = new QToolButton(scroll);
  hint->setObjectName(QStringLiteral("rail-scroll-hint"));
  hint->setIcon(themedIcon(IconKind::chevronDown, currentTheme().secondaryInk(), 18));
  hint->setToolTip(localize("더 보기"));
  hint->setAccessibleName(localize("더 보기"));
  hint->setCursor(Qt::PointingHandCursor);
  const QColor fade = navigationBackground();
  QColor clear = fade;
  // Fades from the same colour at zero alpha, so the gradient changes only in opacity and not in
  // hue.
  clear.setAlpha(0);
  // The colours are written with HexArgb because the default name() leaves out the alpha. The fade
  // is complete at 55 % of the height, about 14 of the 26 px.
  hint->setStyleSheet(QStringLiteral("QToolButton#rail-scroll-hint { border: none; border-radius: 0px; padding: 0px;"
                                     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.55 %2); }")
                          .arg(clear.name(QColor::HexArgb), fade.name(QColor::HexArgb)));
  hint->hide();
  scrollHint_ = hint;
  scrollArea_ = scroll;
  QScrollBar* bar = scroll->verticalScrollBar();
  // The range changes when the list or the visible area changes height, the value when the user
  // scrolls; either can decide whether entries remain below.
  connect(bar, &QScrollBar::rangeChanged, this, guarded([this] { placeScrollHint(); }));
  connect(bar, &QScrollBar::valueChanged, this, guarded([this] { placeScrollHint(); }));
  // Jumps to the very end, where value equals maximum, so the hint then hides itself.
  connect(hint, &QToolButton::clicked, this, guarded([bar] { bar->setValue(bar->maximum()); }));
  // Needed to follow the area's size: a resize has to move the hint even when the scroll range
  // stays the same.
  scroll->installEventFilter(this);

  // Help and settings are not sections: they are absent from entries_, so setCurrent never
  // highlights them, and they have signals of their own.
  help_ = new RailEntry(HomeIcon::question, false, localize("도움말"), localize("도움말·단축키 (F1)"), false, 0,
                        compact, this);
  help_->setObjectName(QStringLiteral("rail-help"));
  connect(help_, &QAbstractButton::clicked, this, &SectionRail::helpRequested);
  column->addWidget(help_);
  settings_ = new RailEntry(HomeIcon::gear, false, localize("설정"), localize("설정"), false, 0, compact, this);
  settings_->setObjectName(QStringLiteral("rail-settings"));
  connect(settings_, &QAbstractButton::clicked, this, &SectionRail::settingsRequested);
  column->addWidget(settings_);
}

// Updates the entries in place, which keeps the scroll position and the keyboard focus. It walks
// the section list copied at construction, so it neither adds nor removes entries; a `current`
// outside that list leaves every entry unselected.
void SectionRail::setCurrent(Section current, const std::map<Section, int>& badges) {
  for (const SectionEntry& e : sections_) {
    // The local variable hides the method of the same name, hence this->.
    RailEntry* entry = this->entry(e.section);
    if (!entry) continue;
    const bool selected = e.section == current;
    const auto b = badges.find(e.section);
    entry->setState(selected ? e.selectedIcon : e.icon, selected && e.selectedFilled, selected,
                    b == badges.end() ? 0 : b->second);
  }
}

// Lays the hint over the bottom 26 px of the scroll area and shows it only while something lies
// below. With a list of 400 px in a view of 300 the maximum is 100: visible at 0 to 99, hidden at
// 100. A list that fits has value and maximum both 0, so the hint stays hidden.
void SectionRail::placeScrollHint() {
  constexpr int kHintHeight = 26;
  scrollHint_->setGeometry(0, scrollArea_->height() - kHintHeight, scrollArea_->width(), kHintHeight);
  const QScrollBar* bar = scrollArea_->verticalScrollBar();
  scrollHint_->setVisible(bar->value() < bar->maximum());
  // Keeps the hint above the viewport, its sibling in the scroll area.
  scrollHint_->raise();
}

bool SectionRail::eventFilter(QObject* watched, QEvent* event) {
  // The area already has its new size when this event arrives. The event is only observed and
  // passed on, so the scroll area still does its own layout.
  if (watched == scrollArea_ && event->type() == QEvent::Resize) placeScrollHint();
  return QWidget::eventFilter(watched, event);
}

// Gives null for a section the rail was not built with; callers must check.
RailEntry* SectionRail::entry(Section section) const {
  const auto it = entries_.find(section);
  return it == entries_.end() ? nullptr : it->second;
}

void SectionRail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), navigationBackground());
  // The divider is one pixel wide, on the side facing the page.
  p.fillRect(QRectF(width() - 1, 0, 1, height()), navigationDivider());
}

// ---- bottom bar ----

std::vector<BottomBarItem> bottomBarItems(Section current, int updatableCount) {
  (void)current;
  // The result follows the order of sectionEntries(), while bottomBarSelection has fixed
  // positions. Home, bible, search and notes must therefore come in that order there, or the wrong
  // cell lights up.
  std::vector<BottomBarItem> items;
  for (const SectionEntry& e : sectionEntries()) {
    if (e.section == Section::home || e.section == Section::bible || e.section == Section::search ||
        e.section == Section::notes)
      items.push_back({0, e.icon, e.label, e.selectedIcon, e.selectedFilled});
  }
  // Always last, at index 4 after the four sections. It alone carries a count, and
  // bottomBarSelection never returns its position.
  items.push_back({updatableCount, HomeIcon::grid, localize("메뉴"), HomeIcon::grid, true});
  return items;
}

// Maps a section to its cell in bottomBarItems. Sections reached through the menu give no value,
// and then no cell is highlighted.
std::optional<int> bottomBarSelection(Section current) {
  switch (current) {
    case Section::home: return 0;
    case Section::bible: return 1;
    case Section::search: return 2;
    case Section::notes: return 3;
    default: return std::nullopt;
  }
}

// The checked state mirrors `selected` for the button's own state, including accessibility; the
// painting goes by selected_.
BottomBarCell::BottomBarCell(const BottomBarItem& item, bool selected, QWidget* parent)
    : QAbstractButton(parent), item_(item), selected_(selected) {
  setText(item.label);
  setAccessibleName(item.label);
  setCheckable(true);
  setChecked(selected);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BottomBarCell::setItem(const BottomBarItem& item, bool selected) {
  item_ = item;
  selected_ = selected;
  // A click on a checkable button toggles it before the owner has decided anything, so the checked
  // state is set again here from the real selection.
  setChecked(selected);
  update();
}

void BottomBarCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const AppTheme& t = currentTheme();
  const QColor color = selected_ ? t.scheme.primary : QColor(0x8E, 0x8E, 0x93);
  const int size = 24;
  // In a cell 80 px wide the icon spans x = 28 to 52 and the badge ends at 62. The label starts at
  // y = 5 + 24 + 3 = 32 and is 14 px high.
  const QPointF at((width() - size) / 2.0, 5);
  p.drawPixmap(
      at, homeIconPixmap(selected_ ? item_.selectedIcon : item_.icon, selected_ && item_.selectedFilled, color, size));
  paintCountBadge(p, at + QPointF(size + 6, 0), item_.badge);
  p.setFont(labelFont(10, selected_ ? 600 : 500));
  p.setPen(color);
  const QRect textRect(2, 5 + size + 3, width() - 4, 14);
  p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
             QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

SectionBottomBar::SectionBottomBar(const std::vector<BottomBarItem>& items, std::optional<int> selected,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("section-bottom-bar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  // The top pixel is left free for the divider that paintEvent draws there.
  row->setContentsMargins(0, 1, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // `selected` is an optional compared with a number: an empty one equals no index, so every
    // cell starts unselected.
    auto* cell = new BottomBarCell(items[i], selected == i, this);
    cell->setObjectName(QStringLiteral("bottom-bar-item-%1").arg(i));
    // Reports only the position; what the cell stands for is known to whoever built the item list.
    connect(cell, &QAbstractButton::clicked, this, guarded([this, i] { Q_EMIT tapped(i); }));
    row->addWidget(cell, 1);
    cells_.push_back(cell);
  }
}

// Updates as many cells as both lists have. It creates and removes none, so extra items are
// ignored and cells without a new item keep what they showed.
void SectionBottomBar::setItems(const std::vector<BottomBarItem>& items, std::optional<int> selected) {
  for (int i = 0; i < count() && i < static_cast<int>(items.size()); ++i) cell(i)->setItem(items[i], selected == i);
}

void SectionBottomBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), navigationBackground());
  p.fillRect(QRectF(0, 0, width(), 1), navigationDivider());
}

// ---- menu sheet ----

namespace {

// One row of the menu sheet before its widget exists; `action` runs after the sheet has been told
// to close.
struct MenuRow {
  QString label;
  HomeIcon icon;
  bool filled;
  QColor tint;
  std::function<void()> action;
};

using SheetSlot = std::shared_ptr<QPointer<BottomSheet>>;

// Turns the rows into one group of the sheet. `sheet` may still be empty at this point, because it
// is read only when a row is clicked.
QWidget* menuSection(const QString& header, const std::vector<MenuRow>& rows, const SheetSlot& sheet, QWidget* parent) {
  QList<QWidget*> items;
  for (const MenuRow& r : rows) {
    auto* row = new ListRow(std::nullopt, r.label);
    row->setLeading(new IconBadge(homeIcon(r.icon, r.filled, Qt::white, 24), r.tint, 30));
    row->setChevron(true);
    row->setObjectName(QStringLiteral("menu-row"));
    row->setAccessibleName(r.label);
    // Copied because the vector behind `r` is local to SectionMenuSheet::open and gone by the time
    // of a click.
    auto action = r.action;
    QObject::connect(row, &ListRow::clicked, row, guarded([sheet, action] {
                       // The sheet goes first, so a pushed page lands on the frame.
                       if (*sheet) (*sheet)->dismiss();
                       action();
                     }));
    items << row;
  }
  auto* section = new GroupedSection(header, items, 60, {}, GroupedSection::defaultMargin(), parent);
  return section;
}

}  // namespace

// Builds the rows, then the sheet around them, and returns without waiting for a choice. The rows
// keep a plain pointer to the controller, which must outlive the sheet.
BottomSheet* SectionMenuSheet::open(QWidget* frame, AppController& controller) {
  QPointer<QWidget> anchor(frame);
  // The rows need the sheet in order to close it but are made before it exists. They share this
  // slot, which is filled once the sheet is open; the QPointer in it turns null when the sheet is
  // destroyed.
  auto sheetSlot = std::make_shared<QPointer<BottomSheet>>();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("section-menu"));
  auto* scroll = new QScrollArea(content);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  AppController* c = &controller;

  std::vector<MenuRow> sections;
  for (const SectionEntry& e : sectionEntries()) {
    const auto tint = sectionTint(e.section);
    if (!tint) continue;
    const Section s = e.section;
    // The pointer and the section are captured by value, as the loop's variables end before any
    // click.
    sections.push_back({e.label, e.selectedIcon, e.selectedFilled, *tint, [c, s] { setSection(*c, s); }});
  }
  // A row for each screen that exists; a group without any is left out.
  std::vector<MenuRow> study, general;
  // Adds a row only if the route table has `id` for this controller at the moment the menu opens.
  // The click checks the frame again, since it may be gone by then.
  const auto route = [anchor, c](std::vector<MenuRow>& rows, const QString& label, HomeIcon icon, bool filled,
                                 QColor tint, const QString& id) {
    if (!routeTable().has(id, *c)) return;
    rows.push_back({label, icon, filled, tint, [anchor, id] {
                      if (anchor) pushRoute(anchor, id);
                    }});
  };
  route(study, localize("주석"), HomeIcon::book, true, QColor(0xA2845E), QStringLiteral("commentary/pane"));
  route(study, localize("책갈피·메모"), HomeIcon::bookmark, true, QColor(0xC8102E), QStringLiteral("reader/bookmarks"));
  route(study, localize("인물·지명·연표·지도"), HomeIcon::people, false, QColor(0x34C759), QStringLiteral("atlas/hub"));
  route(study, localize("주제 성구 사전"), HomeIcon::tag, false, QColor(0xFF9500),
        QStringLiteral("search/topical-index"));
  route(study, localize("사전"), HomeIcon::abc, false, QColor(0x30B0C7), QStringLiteral("dictionary/screen"));
  route(study, localize("원어 사전"), HomeIcon::globe, false, QColor(0x5856D6), QStringLiteral("original/lexicon"));
  route(study, localize("원어 문법 검색"), HomeIcon::searchDocument, false, QColor(0xAF52DE),
        QStringLiteral("original/grammar-search"));
  route(general, localize("설정"), HomeIcon::gear, false, QColor(0x8E8E93), QString::fromLatin1(kSettingsRoute));
  route(general, localize("도움말·단축키"), HomeIcon::question, false, QColor(0x007AFF), QString::fromLatin1(kHelpRoute));
  // This group has no header and is added unconditionally, unlike the two below.
  column->addWidget(menuSection({}, sections, sheetSlot, list));
  if (!study.empty()) column->addWidget(menuSection(localize("공부"), study, sheetSlot, list));
  if (!general.empty()) column->addWidget(menuSection({}, general, sheetSlot, list));
  column->addStretch(1);
  scroll->setWidget(list);
  auto* box = new QVBoxLayout(content);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(scroll);
  // Opens at 72 % of the window's height.
  if (anchor) content->setFixedHeight(static_cast<int>(anchor->window()->height() * 0.72));

  BottomSheetOptions options;
  options.draggable = true;
  options.maxHeightFraction = 0.95;
  // The slot must be filled after this call and before the user can click, or a row would run its
  // action and leave the sheet open.
  BottomSheet* sheet = BottomSheet::open(frame, content, options);
  sheet->setObjectName(QStringLiteral("section-menu-sheet"));
  *sheetSlot = sheet;
  return sheet;
}

}  // namespace tarvene
