#pragma once
// The home section's dashboard: the header on top, then a responsive grid of
// cards (1, 2 or 3 columns), and the common frame of a home card.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "core/deferred_update.h"
#include "core/ui/icons.h"
#include "core/ui/shown_scroll_area.h"

class QLabel;
class QVBoxLayout;

namespace tarvene {

class AppController;
class FlowLayout;
class HomeCardRibbon;

enum class CardSpan { full, single, wide };  // wide: two columns of three

struct DashboardGrid {
  int columns = 1;
  double width = 0;   // available to the grid
  double column = 0;  // one column's width
  double cardWidth(CardSpan span) const;
};
inline constexpr double kDashboardGap = 16;
inline constexpr double kDashboardMaxWidth = 1240;
DashboardGrid dashboardGrid(double width);

// The frame every home card but the welcome card uses.
class HomeCard : public QFrame {
  Q_OBJECT
 public:
  HomeCard(IconKind icon, const QString& title, QWidget* body, QList<QWidget*> actions = {}, bool ribbon = false,
           QWidget* parent = nullptr);
  HomeCard(const QIcon& icon, const QString& title, QWidget* body, QList<QWidget*> actions = {}, bool ribbon = false,
           QWidget* parent = nullptr);
  QWidget* body() const { return body_; }
  QLabel* titleLabel() const { return title_; }
  HomeCardRibbon* ribbon() const { return ribbon_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void build(const QString& title, QList<QWidget*> actions, bool ribbon);
  void refreshIcon();
  std::optional<IconKind> iconKind_;
  QIcon icon_;
  QLabel* iconLabel_ = nullptr;
  QLabel* title_ = nullptr;
  QWidget* body_ = nullptr;
  HomeCardRibbon* ribbon_ = nullptr;
};

// The cards of the dashboard in their order; an empty factory leaves its card out.
enum class HomeCardId {
  dailyWords,
  welcomeTips,
  dictionaries,
  verseOfTheDay,
  continueReading,
  readingRecord,
  todayPlan,
  recentNotes,
  stickies,
  studyTools,
  textStudy,
  recentPlaces,
  myResources,
};
CardSpan homeCardSpan(HomeCardId id);

// The header and the cards a dashboard makes; an empty factory leaves its card out.
struct DashboardCards {
  using CardFactory = std::function<QWidget*(AppController&, const QDateTime& now)>;
  std::function<QWidget*(AppController&, const QDateTime& now)> header;
  std::map<HomeCardId, CardFactory> cards;
};
// The program's: the home header and the home cards (home_cards.cpp).
DashboardCards homeDashboardCards();
// The reading plans' two cards, while the plan section exists (plan_link.cpp).
void addPlanCards(DashboardCards& cards);
// The cards shown for the settings: every card, the welcome tips only while not dismissed.
QList<HomeCardId> visibleHomeCards(AppController& controller);

// The "사전" card: one row that opens the dictionaries section.
QWidget* makeDictionariesCard(AppController& controller);

class HomeDashboard : public ShownScrollArea {
  Q_OBJECT
 public:
  // Over the program's cards, or over `cards` (tests).
  explicit HomeDashboard(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  HomeDashboard(std::shared_ptr<AppController> controller, DashboardCards cards, QWidget* parent = nullptr);
  // The program's dashboards make the cards that fill their first screen, and
  // the rest once that screen has painted (off by default: a dashboard that is
  // never shown makes every card at once).
  static void setCardsBelowFirstScreenAfterPaint(bool on);
  const QDateTime& now() const { return now_; }
  QList<HomeCardId> shownCards() const;
  QWidget* card(HomeCardId id) const;
  QWidget* grid() const { return grid_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  bool firstScreenFilled() const;
  // One turn's share of the cards below the first screen.
  void fillSlice();
  bool sliceSpent() const;
  std::shared_ptr<AppController> controller_;
  DashboardCards makers_;
  QDateTime now_;
  QWidget* content_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* grid_ = nullptr;
  FlowLayout* flow_ = nullptr;
  std::map<HomeCardId, QPointer<QWidget>> cards_;
  DeferredUpdate rebuild_{this, [this] { rebuild(); }};
  bool deferring_ = false;  // until the first paint
  bool unbuilt_ = false;    // cards left for after it
  bool filling_ = false;    // those cards are being made, a slice a turn
  QElapsedTimer slice_;     // since the current slice began
  QSize firstScreen_;       // the size the first screen is filled for
};

}  // namespace tarvene
