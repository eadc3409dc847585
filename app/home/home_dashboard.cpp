#include "home/home_dashboard.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/bookmark_ribbon.h"
#include "core/ui/flow_layout.h"
#include "core/ui/list_row.h"
#include "core/ui/show_child.h"
#include "core/ui/theme.h"

namespace tarvene {

double DashboardGrid::cardWidth(CardSpan span) const {
  if (columns == 1 || span == CardSpan::full) return width;
  if (span == CardSpan::wide && columns == 3) return 2 * column + kDashboardGap;
  return column;
}

DashboardGrid dashboardGrid(double width) {
  DashboardGrid g;
  g.width = std::max(0.0, width);
  g.columns = g.width >= 1100 ? 3 : (g.width >= 700 ? 2 : 1);
  g.column = (g.width - (g.columns - 1) * kDashboardGap) / g.columns;
  return g;
}

// ---- HomeCard ----

HomeCard::HomeCard(IconKind icon, const QString& title, QWidget* body, QList<QWidget*> actions, bool ribbon,
                   QWidget* parent)
    : QFrame(parent), iconKind_(icon), body_(body) {
  build(title, std::move(actions), ribbon);
}

HomeCard::HomeCard(const QIcon& icon, const QString& title, QWidget* body, QList<QWidget*> actions, bool ribbon,
                   QWidget* parent)
    : QFrame(parent), icon_(icon), body_(body) {
  build(title, std::move(actions), ribbon);
}

void HomeCard::build(const QString& title, QList<QWidget*> actions, bool ribbon) {
  setObjectName(QStringLiteral("home-card"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 16, 18, 12);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  iconLabel_ = new QLabel(this);
  iconLabel_->setFixedSize(17, 17);
  header->addWidget(iconLabel_);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("home-card-title"));
  setTextRole(title_, TextRole::titleSmall);
  title_->setProperty("inkRole", QStringLiteral("primary"));
  header->addWidget(title_, 1);
  if (ribbon) header->addSpacing(24);
  column->addLayout(header);
  column->addSpacing(10);
  if (body_) column->addWidget(body_);
  if (!actions.isEmpty()) {
    column->addSpacing(8);
    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(row, 4, 4);
    flow->setRightAligned(true);
    for (QWidget* action : actions) flow->addWidget(action);
    column->addWidget(row);
  }
  if (ribbon) {
    ribbon_ = new HomeCardRibbon(16, 40, this);
    ribbon_->raise();
  }
  refreshIcon();
}

void HomeCard::refreshIcon() {
  const QColor primary = currentTheme().scheme.primary;
  iconLabel_->setPixmap(iconKind_ ? iconPixmap(*iconKind_, primary, 17) : icon_.pixmap(17, 17));
}

void HomeCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(panelSurfaceColor(currentTheme()));
  p.drawRoundedRect(QRectF(rect()), 16, 16);
}

void HomeCard::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (ribbon_) ribbon_->move(width() - 22 - ribbon_->width(), 0);
}

void HomeCard::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshIcon();
}

// ---- cards ----

CardSpan homeCardSpan(HomeCardId id) {
  switch (id) {
    case HomeCardId::dailyWords:
    case HomeCardId::welcomeTips:
    case HomeCardId::dictionaries: return CardSpan::full;
    case HomeCardId::verseOfTheDay:
    case HomeCardId::studyTools: return CardSpan::wide;
    default: return CardSpan::single;
  }
}

QList<HomeCardId> visibleHomeCards(AppController& controller) {
  QList<HomeCardId> out;
  const bool dismissed =
      controller.settingsStore && controller.settings().flag(QStringLiteral("welcomeDismissed"), false);
  for (int i = 0; i <= static_cast<int>(HomeCardId::myResources); ++i) {
    const auto id = static_cast<HomeCardId>(i);
    if (id == HomeCardId::welcomeTips && dismissed) continue;
    out << id;
  }
  return out;
}

QWidget* makeDictionariesCard(AppController& controller) {
  auto* row = new ListRow(IconKind::book, localize("사전"), localize("헬라어·히브리어·성경·영한·주제 사전"));
  row->setObjectName(QStringLiteral("home-dictionaries"));
  row->setChevron(true);
  row->setSurface(ListRow::Surface::panel);
  QPointer<AppController> target(&controller);
  QObject::connect(row, &ListRow::clicked, row, guarded([target] {
                     if (!target || target->section == Section::dictionaries) return;
                     target->section = Section::dictionaries;
                     target->notifyListeners();
                   }));
  return row;
}

// ---- HomeDashboard ----

namespace {
bool cardsAfterFirstPaint = false;
// The start's dashboard makes its cards below the first screen a slice a
// turn, while the window has just come up and a click may come at any moment;
// one made again later (the section shown anew) makes them in one turn.
bool startFillLeft = true;
}  // namespace

void HomeDashboard::setCardsBelowFirstScreenAfterPaint(bool on) { cardsAfterFirstPaint = on; }

HomeDashboard::HomeDashboard(std::shared_ptr<AppController> controller, QWidget* parent)
    : HomeDashboard(std::move(controller), homeDashboardCards(), parent) {}

HomeDashboard::HomeDashboard(std::shared_ptr<AppController> controller, DashboardCards cards, QWidget* parent)
    : ShownScrollArea(parent),
      controller_(std::move(controller)),
      makers_(std::move(cards)),
      now_(Clock::instance().now()),
      deferring_(cardsAfterFirstPaint) {
  setObjectName(QStringLiteral("home-dashboard"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Set while the content is empty: the scroll area measures its widget here.
  setWidget(content_);
  // setWidget() turns filling on; the page paints its own background.
  content_->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  if (makers_.header) {
    if ((header_ = makers_.header(*controller_, now_))) column->addWidget(header_);
  }
  // The grid: centred, at most 1,240 wide, 16 at the sides, 8 above and 40 below.
  auto* gridRow = new QHBoxLayout;
  gridRow->setContentsMargins(16, 8, 16, 40);
  grid_ = new QWidget(content_);
  grid_->setObjectName(QStringLiteral("home-grid"));
  grid_->setMaximumWidth(static_cast<int>(kDashboardMaxWidth));
  flow_ = new FlowLayout(grid_, static_cast<int>(kDashboardGap), static_cast<int>(kDashboardGap));
  flow_->setWidthRule([](QLayoutItem* item, double available) {
    const QVariant id = item->widget() ? item->widget()->property("homeCardId") : QVariant();
    const auto span = id.isValid() ? homeCardSpan(static_cast<HomeCardId>(id.toInt())) : CardSpan::full;
    return dashboardGrid(available).cardWidth(span);
  });
  gridRow->addWidget(grid_, 1);
  column->addLayout(gridRow);
  column->addStretch(1);
  connect(controller_.get(), &AppController::changed, this, guarded([this] { rebuild_.schedule(); }));
  rebuild();
}

void HomeDashboard::resizeEvent(QResizeEvent* event) {
  // The first real size: the cards that fill it are made before it is measured.
  // The viewport's resizes come here too; narrower by the scroll bar that
  // first screen already counts, they would only measure every card again.
  if (deferring_ && unbuilt_ && !event->size().isEmpty() && event->size() == size() && event->size() != firstScreen_) {
    firstScreen_ = event->size();
    rebuild();
  }
  ShownScrollArea::resizeEvent(event);  // measures the content at the new size
}

void HomeDashboard::paintEvent(QPaintEvent* event) {
  if (deferring_) {
    // The first screen is up: the cards below it are made from the next turn
    // on (at the start a few at a time, so a click on what is shown is never
    // held long).
    deferring_ = false;
    if (unbuilt_ && startFillLeft) {
      startFillLeft = false;
      filling_ = true;
      QTimer::singleShot(0, this, guarded([this] { fillSlice(); }));
    } else if (unbuilt_) {
      QTimer::singleShot(0, this, guarded([this] { rebuild(); }));
    }
  }
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), cardSurfaceColor(currentTheme()));
  QScrollArea::paintEvent(event);
}

void HomeDashboard::fillSlice() {
  if (!filling_) return;
  slice_.start();
  rebuild();
  if (unbuilt_) {
    QTimer::singleShot(0, this, guarded([this] { fillSlice(); }));
  } else {
    filling_ = false;
    slice_.invalidate();
  }
}

bool HomeDashboard::sliceSpent() const {
  // A few milliseconds of making cards, then the turn goes back to the loop.
  constexpr qint64 kSliceNs = 4'000'000;
  return slice_.isValid() && slice_.nsecsElapsed() >= kSliceNs;
}

bool HomeDashboard::firstScreenFilled() const {
  // Before a size is known nothing below the header is needed yet.
  const QSize area = firstScreen_;
  if (area.width() <= 0 || area.height() <= 0) return true;
  // Measured at the width the first layout will use (a full screen shows the
  // scroll bar), so what is measured here is what that layout finds measured.
  const int width = area.width() - verticalScrollBar()->sizeHint().width();
  const int gridWidth = std::min(width - 32, static_cast<int>(kDashboardMaxWidth));
  int used = 8;  // the grid's top margin
  if (header_) used += header_->hasHeightForWidth() ? header_->heightForWidth(width) : header_->sizeHint().height();
  return used + flow_->heightForWidth(std::max(0, gridWidth)) >= area.height();
}

void HomeDashboard::rebuild() {
  rebuild_.cancel();
  unbuilt_ = false;
  const QList<HomeCardId> wanted = visibleHomeCards(*controller_);
  // Cards listen to the controller themselves; here only the set and the order change.
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (!wanted.contains(it->first) || !it->second) {
      if (it->second) it->second->deleteLater();
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
  while (flow_->count() > 0) delete flow_->takeAt(0);
  for (HomeCardId id : wanted) {
    if (!cards_.contains(id) && ((deferring_ && (unbuilt_ || firstScreenFilled())) ||
                                 (filling_ && (unbuilt_ || sliceSpent())))) {
      // Below the first screen: made once that screen has painted, in order.
      unbuilt_ = true;
      continue;
    }
    QPointer<QWidget>& slot = cards_[id];
    if (!slot) {
      QWidget* card = nullptr;
      const auto f = makers_.cards.find(id);
      if (f != makers_.cards.end() && f->second) card = f->second(*controller_, now_);
      if (!card) {
        cards_.erase(id);
        continue;
      }
      card->setParent(grid_);
      card->setProperty("homeCardId", static_cast<int>(id));
      // Measured for the first screen below: polished first, so the fonts it
      // is measured with are those it is shown with (and the measure is kept).
      if (deferring_) card->ensurePolished();
      showChild(card);
      slot = card;
    }
    flow_->addWidget(slot);
  }
  flow_->invalidate();
}

QList<HomeCardId> HomeDashboard::shownCards() const {
  QList<HomeCardId> out;
  for (int i = 0; i < flow_->count(); ++i)
    if (QWidget* w = flow_->itemAt(i)->widget()) out << static_cast<HomeCardId>(w->property("homeCardId").toInt());
  return out;
}

QWidget* HomeDashboard::card(HomeCardId id) const {
  const auto it = cards_.find(id);
  return it == cards_.end() ? nullptr : it->second.data();
}

}  // namespace tarvene
