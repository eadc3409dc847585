/*
 * Shows a calendar of visited days and a column with the picked day's words and sentence in one or
 * two languages. The picked date, the shown month and the language choice are the page's state;
 * lessons are worked out from these and the bank, and the cards are filled from the lessons, so a
 * change of date or language runs refreshLessons before it draws. The bank may arrive later, and
 * until then the column holds a waiting text or a retry button. Calendar and column are redrawn
 * separately, and a card whose language stays the same is refilled in place. A splitter widget
 * places calendar beside column, and card beside card, by setting geometry itself.
 */
#include "learning_ui/daily_lesson_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/ui/elided_lines.h"
#include "core/ui/fonts.h"
#include "core/ui/icons.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/show_child.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"
#include "reader/data/book_list.h"
#include "speech/speak_text.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

// The height a child wants at `width`: wrapped text answers through heightForWidth, a widget
// without that gives its size hint whatever the width.
int dailyChildHeight(const QWidget* w, int width) {
  return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

// Plain text is forced because a QLabel otherwise guesses the format and could take a text with
// tags for rich text.
QLabel* dailyText(const QString& text, const char* name, TextRole role, QWidget* parent, bool wrap = true) {
  auto* label = new WrapLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  setTextRole(label, role);
  return label;
}

void dailySecondary(QWidget* w) { w->setProperty("inkRole", QStringLiteral("secondary")); }

// Replaces the family alone, so a size or weight set earlier survives; the cards therefore set
// role and weight first. No family leaves the font as it is.
void dailyUseFont(QWidget* w, const std::optional<QString>& family) {
  if (!family) return;
  QFont f = w->font();
  f.setFamilies({*family});
  w->setFont(f);
}

// A rounded panel in the panel colour with 16 px inside, or a language card
// in the card colour inside it: painted, not styled, so building one costs no
// style sheet polish of everything in it.
class DailyPanel : public QWidget {
 public:
  explicit DailyPanel(const char* name, bool card = false, QWidget* parent = nullptr) : QWidget(parent), card_(card) {
    setObjectName(QString::fromLatin1(name));
    column = new QVBoxLayout(this);
    column->setContentsMargins(card ? 14 : 16, card ? 12 : 16, card ? 14 : 16, card ? 12 : 16);
    column->setSpacing(card ? 6 : 10);
  }
  // Public so that the builders can add rows directly; as the widget's layout it is owned by the
  // panel.
  QVBoxLayout* column;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The theme is read at each paint, so no colour is stored here that could go out of date.
    p.setBrush(card_ ? cardSurfaceColor(currentTheme()) : panelSurfaceColor(currentTheme()));
    const int radius = card_ ? 12 : 16;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }

 private:
  bool card_;
};

// One day of the calendar: its number, the visit dot under it, the selected fill.
class DailyDayCell : public QAbstractButton {
 public:
  // `selected` is kept as a dynamic property, so selectDate can move the highlight with
  // setProperty; it must call update() as well, because a changed property does not repaint this
  // cell. A future day is disabled and takes no clicks, and selectDate refuses such a date too.
  DailyDayCell(const QDate& date, bool visited, bool selected, bool future, QWidget* parent)
      : QAbstractButton(parent), day_(date.day()), visited_(visited) {
    setProperty("dailySelected", selected);
    const QString key = formatIsoDate(date);
    setObjectName(QStringLiteral("learning-date-") + key);
    setToolTip(visited ? key + QStringLiteral(" · ") + localize("방문") : key);
    setEnabled(!future);
    setFixedHeight(38);
    setMinimumWidth(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(future ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setAccessibleName(key);
  }
  bool visited() const { return visited_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -1);
    const bool selected = property("dailySelected").toBool();
    if (selected) {
      p.setPen(Qt::NoPen);
      p.setBrush(theme.scheme.primaryContainer);
      p.drawRoundedRect(box, 9, 9);
    } else if (underMouse() && isEnabled()) {
      p.setPen(Qt::NoPen);
      p.setBrush(fillOverlayColor(theme));
      p.drawRoundedRect(box, 9, 9);
    }
    QColor ink = selected ? theme.scheme.onPrimaryContainer : theme.scheme.onSurface;
    // Comes after the choice of the selected ink, so being disabled wins over it.
    if (!isEnabled()) ink = withOpacity(theme.scheme.onSurface, 0.35);
    p.setPen(ink);
    QFont f = font();
    if (selected) f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.drawText(QRectF(0, 2, width(), 24), Qt::AlignCenter, QString::number(day_));
    p.setPen(Qt::NoPen);
    p.setBrush(visited_ ? QColor(0x34, 0xC7, 0x59) : QColor(Qt::transparent));
    // A dot 4 px across, centred under the number: in a cell 40 px wide it runs from x 18 to 22.
    // On a day without a visit it is painted transparent.
    p.drawEllipse(QRectF(width() / 2.0 - 2, 28, 4, 4));
  }
  // The hover fill depends on underMouse(), so both entering and leaving have to ask for a
  // repaint.
  void enterEvent(QEnterEvent* e) override {
    QAbstractButton::enterEvent(e);
    update();
  }
  void leaveEvent(QEvent* e) override {
    QAbstractButton::leaveEvent(e);
    update();
  }

 private:
  int day_;
  bool visited_;
};

}  // namespace

// Two children side by side from `breakpoint` on (the first `firstWidth` wide,
// or half), else one above the other (the first centred, at most `narrowFirst`
// wide when that is given).
class DailySplit : public QWidget {
 public:
  // Zero or less means "not given" for the two widths. The page passes 900, 260 and 360, the cards
  // pass 700, -1 and -1.
  DailySplit(int breakpoint, int firstWidth, int narrowFirst, QWidget* parent = nullptr)
      : QWidget(parent), breakpoint_(breakpoint), firstWidth_(firstWidth), narrowFirst_(narrowFirst) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  // Takes over both widgets; either may be null or the one already held. An old child not passed
  // again is hidden at once but deleted later, since the call can come from a click on one of its
  // own buttons.
  void setChildren(QWidget* first, QWidget* second) {
    for (QWidget* old : {first_.data(), second_.data()}) {
      if (old && old != first && old != second) {
        old->hide();
        old->deleteLater();
      }
    }
    first_ = first;
    second_ = second;
    for (QWidget* w : {first, second}) {
      if (!w) continue;
      // A child added to a parent that is already visible stays hidden until it is shown, hence
      // the explicit show.
      w->setParent(this);
      showChild(w);
    }
    updateGeometry();
    // Not shown yet: the show places them once at the real size. Placed now,
    // every text of the cards was measured at whatever size this had meanwhile.
    if (isVisible())
      place();
    else
      placeOnShow_ = true;
  }
  // Needs a second child too: a lone first child gets the whole width, whatever the breakpoint
  // says.
  bool wide(int width) const { return width >= breakpoint_ && second_; }
  QWidget* first() const { return first_; }
  QWidget* second() const { return second_; }
  bool hasHeightForWidth() const override { return true; }
  // The taller child when side by side, both heights plus the gap when stacked. These must stay
  // the same rules as in place(), or the layout outside reserves a height that does not fit. The
  // width is remembered for sizeHint, which is why askedWidth_ is mutable.
  int heightForWidth(int width) const override {
    askedWidth_ = width;
    if (!first_) return 0;
    if (!second_) return dailyChildHeight(first_, width);
    if (wide(width)) {
      const auto [a, b] = widths(width);
      return std::max(dailyChildHeight(first_, a), dailyChildHeight(second_, b));
    }
    return dailyChildHeight(first_, narrowWidth(width)) + kGap + dailyChildHeight(second_, width);
  }
  // The height at the width last asked for or placed (none before one is
  // known; layouts ask heightForWidth for the real one): measured at the
  // breakpoint instead, every text of the cards would be shaped once more at
  // a width nobody shows.
  QSize sizeHint() const override { return {breakpoint_, askedWidth_ >= 0 ? heightForWidth(askedWidth_) : 0}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  // There is no QLayout here to react when a child's wishes change. The request is therefore
  // handled by hand: it is announced upward, and the children are placed anew.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::LayoutRequest) {
      updateGeometry();
      place();
    }
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent*) override {
    // Qt delivers a hidden widget's pending resize before its show event, so clearing the flag
    // here keeps showEvent from placing the children a second time.
    placeOnShow_ = false;
    place();
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    // Shown at the size it had: no resize came to place the children.
    if (placeOnShow_) {
      placeOnShow_ = false;
      place();
    }
  }

 private:
  static constexpr int kGap = 16;
  // With the page's first width of 260, a total of 1000 gives 260 and 1000 - 16 - 260 = 724. With
  // halves, 816 gives 400 and 400. The second width is kept from going below 0.
  std::pair<int, int> widths(int width) const {
    const int a = firstWidth_ > 0 ? firstWidth_ : (width - kGap) / 2;
    return {a, std::max(0, width - kGap - a)};
  }
  // Stacked with a limit of 360 in a width of 600, the first child is 360 wide and place() centres
  // it at x 120.
  int narrowWidth(int width) const { return narrowFirst_ > 0 ? std::min(width, narrowFirst_) : width; }
  // A lone child fills the whole widget. Two children get just the height they ask for, so the
  // shorter of two side by side leaves empty space beneath it.
  void place() {
    if (!first_) return;
    const int w = width();
    askedWidth_ = w;
    if (!second_) {
      first_->setGeometry(0, 0, w, height());
      return;
    }
    if (wide(w)) {
      const auto [a, b] = widths(w);
      first_->setGeometry(0, 0, a, dailyChildHeight(first_, a));
      second_->setGeometry(a + kGap, 0, b, dailyChildHeight(second_, b));
    } else {
      const int a = narrowWidth(w);
      const int h = dailyChildHeight(first_, a);
      first_->setGeometry((w - a) / 2, 0, a, h);
      second_->setGeometry(0, h + kGap, w, dailyChildHeight(second_, w));
    }
  }
  int breakpoint_, firstWidth_, narrowFirst_;
  bool placeOnShow_ = false;
  mutable int askedWidth_ = -1;
  // Guarded pointers turn null when a child is deleted elsewhere, so the null checks above cover
  // that case too.
  QPointer<QWidget> first_, second_;
};

DailyLessonPage::DailyLessonPage(std::shared_ptr<AppController> controller, QWidget* parent)
    : DailyLessonPage(std::move(controller), DailyBankLoad::shared(), parent) {}

// The load is kept by reference and has to outlive the page. State is set up first, then the
// split, then the connections, and the first drawing comes last because it needs them.
DailyLessonPage::DailyLessonPage(std::shared_ptr<AppController> controller, DailyBankLoad& load, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), load_(load) {
  setObjectName(QStringLiteral("daily-lesson-page"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  AppController& c = *controller_;
  today_ = c.clock().now().date();
  selected_ = today_;
  shownMonth_ = QDate(today_.year(), today_.month(), 1);
  // Recorded before the calendar is built, so the first drawing can already mark today as visited.
  // A sync is scheduled only when recordVisit returned true.
  if (c.userDatabase && c.userDatabase->recordVisit(c.clock().now())) c.scheduleSync();
  choice_ = loadDailyLanguages(c);
  // A bank read ahead by the start is drawn now, in the first layout and paint.
  load_.collectIfDone();
  // From 900 px the calendar stands on the left, 260 px wide; below that it is on top, centred and
  // at most 360 px wide.
  split_ = new DailySplit(900, 260, 360, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(split_);

  connect(&load_, &DailyBankLoad::finished, this, guarded([this] { bankArrived(); }));
  // Every screen hears `changed`; the block draws again only when what it shows changed.
  connect(controller_.get(), &AppController::changed, this, guarded([this] {
            if (look() != drawnLook_) redraw_.schedule();
          }));
  connect(&notices(c), &Notices::userDataRestored, this, guarded([this] {
    refreshLessons();
    redraw_.schedule();
  }));
  // A word into the book turns its add button into a check mark in place.
  connect(&vocabStore(c), &VocabStore::vocabChanged, this, guarded([this] {
    // cards_ is null while the column has no cards, as before the bank arrives, and buildCards
    // uses it unchecked.
    if (cards_)
      buildCards();
    else
      redraw(kDailyMain);
  }));
  // The timer's callback checks a guarded pointer, so a call arriving after the page is gone does
  // nothing.
  QPointer<DailyLessonPage> self(this);
  timer_ = c.clock().periodic(std::chrono::seconds(60), [self] {
    if (self) self->tick();
  });
  // The page was not yet connected when the load was collected above, so a bank already there is
  // taken up directly. Otherwise the request comes before the drawing, because buildMain picks the
  // waiting text or the retry button from the load's state.
  if (load_.bank()) {
    bankArrived();
  } else {
    load_.request();
    redraw();
  }
}

DailyLessonPage::~DailyLessonPage() = default;

// The choice is fitted to the bank first, since refreshLessons skips a language the bank lacks.
// Without a bank the lessons stay empty, and buildMain decides what to show instead.
void DailyLessonPage::bankArrived() {
  if (const auto& bank = load_.bank()) normalizeDailyLanguages(choice_, bankLanguages(*bank));
  refreshLessons();
  // The calendar does not depend on the bank: only the column of lessons is made anew.
  redraw(split_->first() ? kDailyMain : kDailyBoth);
}

void DailyLessonPage::retryLoad() {
  load_.request();
  redraw(kDailyMain);
}

// Does nothing until the date changes. A page standing on today moves on with the day, so at the
// end of a month it turns to the new month as well; a past day picked by the user stays picked.
// The new day is recorded as a visit before the redraw, which reads the visits.
void DailyLessonPage::tick() {
  AppController& c = *controller_;
  const QDate now = c.clock().now().date();
  if (now == today_) return;
  if (selected_ == today_) {
    selected_ = now;
    shownMonth_ = QDate(now.year(), now.month(), 1);
  }
  today_ = now;
  if (c.userDatabase && c.userDatabase->recordVisit(c.clock().now())) c.scheduleSync();
  refreshLessons();
  redraw();
}

// Has to run after a change of date, language or bank and before drawing. It starts from empty
// slots, so a slot beyond the count, or one whose language the bank lacks, has no lesson; without
// a bank or a user database there are none at all.
void DailyLessonPage::refreshLessons() {
  lessons_ = {};
  const auto& bank = load_.bank();
  if (!bank || !controller_->userDatabase) return;
  const QStringList languages = bankLanguages(*bank);
  for (int slot = 0; slot < choice_.count; ++slot) {
    const QString& code = choice_.languages[static_cast<size_t>(slot)];
    // The choice is fitted to the bank before any lesson is asked for.
    if (!languages.contains(code)) continue;
    lessons_[static_cast<size_t>(slot)] = dailyLessonFor(*controller_, *bank, selected_, code);
  }
}

// Copies the filled slots in slot order; a slot without a lesson is left out, so the result can be
// shorter than the language count.
std::vector<DailyLesson> DailyLessonPage::shownLessons() const {
  std::vector<DailyLesson> out;
  for (int slot = 0; slot < choice_.count; ++slot)
    if (const auto& l = lessons_[static_cast<size_t>(slot)]) out.push_back(*l);
  return out;
}

// Ignores an invalid date, a future one and the one already selected. The shown month stays as it
// is.
void DailyLessonPage::selectDate(const QDate& date) {
  if (!date.isValid() || date > today_ || date == selected_) return;
  selected_ = date;
  // The calendar keeps its cells: only the highlighted one changes.
  for (const auto& [day, cell] : cells_) {
    if (!cell) continue;
    cell->setProperty("dailySelected", day == selected_);
    cell->update();
  }
  refreshLessons();
  // The column's controls stay: its date, its "오늘" and the cards change.
  if (cards_ && dateLabel_ && todayButton_ && drawnLook_ == look()) {
    dateLabel_->setText(formatIsoDate(selected_));
    todayButton_->setVisible(selected_ != today_);
    buildCards();
    updateGeometry();
    return;
  }
  redraw(kDailyMain);
}

// Takes a day anywhere in the month and cuts it to the first. The picked day does not change, so
// the lessons and the main column are left alone.
void DailyLessonPage::showMonth(const QDate& firstOfMonth) {
  const QDate month(firstOfMonth.year(), firstOfMonth.month(), 1);
  // No month after today's can be shown.
  if (month > QDate(today_.year(), today_.month(), 1)) return;
  shownMonth_ = month;
  redraw(kDailyCalendar);
}

// Anything other than 1 counts as 2. The second language stays in choice_ when the count drops to
// 1, so it is still there when two are asked for again.
void DailyLessonPage::setLanguageCount(int count) {
  const int n = count == 1 ? 1 : 2;
  if (n == choice_.count) return;
  choice_.count = n;
  refreshLessons();
  redraw(kDailyMain);
  saveDailyLanguages(*controller_, choice_);
}

// Refuses a slot other than 0 and 1, the language already in that slot, and a code the bank does
// not have. The column is built anew afterwards, so the pickers show the choice as
// chooseDailyLanguage left it.
void DailyLessonPage::chooseLanguage(int slot, const QString& code) {
  if (slot < 0 || slot > 1 || choice_.languages[static_cast<size_t>(slot)] == code) return;
  const auto& bank = load_.bank();
  if (!bank || !bankLanguages(*bank).contains(code)) return;
  chooseDailyLanguage(choice_, slot, code);
  refreshLessons();
  redraw(kDailyMain);
  saveDailyLanguages(*controller_, choice_);
}

int DailyLessonPage::heightForWidth(int width) const { return split_->heightForWidth(width); }

QSize DailyLessonPage::sizeHint() const { return split_->sizeHint(); }

bool DailyLessonPage::event(QEvent* event) {
  // New contents can change the height the page needs, so its own geometry is announced to the
  // layout around it.
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

// Joins what the drawing depends on into one string: interface language, two theme colours, the
// name of book 1 as a sample of the book names, the number of visits and the Bible fonts.
// Comparing it with drawnLook_ tells whether a changed signal matters. Something new drawn from
// settings or theme belongs in here too, or it will stay old until another redraw.
QString DailyLessonPage::look() const {
  AppController& c = *controller_;
  const AppTheme& theme = currentTheme();
  const std::optional<BookInfo> book = bookInfo(c, 1);
  const size_t visits = c.userDatabase ? c.userDatabase->visitDates().size() : 0;
  return QStringList{uiLangCode(uiLang()),
                     theme.scheme.primary.name(QColor::HexArgb),
                     theme.scheme.surface.name(QColor::HexArgb),
                     book ? book->name : QString(),
                     QString::number(visits),
                     c.settings().text(QStringLiteral("bibleFonts"))}
      .join(QLatin1Char('\n'));
}

// `parts` is a set of flags. A part not asked for is handed back to the split as it is, which
// keeps it. A full redraw makes a scheduled one needless and cancels it; a partial one leaves it
// standing.
void DailyLessonPage::redraw(int parts) {
  if (parts == kDailyBoth) redraw_.cancel();
  drawnLook_ = look();
  QWidget* calendar = (parts & kDailyCalendar) ? buildCalendar() : split_->first();
  QWidget* main = (parts & kDailyMain) ? buildMain() : split_->second();
  split_->setChildren(calendar, main);
  updateGeometry();
}

// The panels and cards are made inside the split that shows them: made apart
// and moved in, every widget of theirs took the style (and its change event)
// once more at the move.
QWidget* DailyLessonPage::buildCalendar() {
  auto* panel = new DailyPanel("daily-calendar", false, split_);
  const AppTheme& theme = currentTheme();
  auto* header = new QHBoxLayout;
  auto* previous = new QToolButton(panel);
  previous->setObjectName(QStringLiteral("daily-previous-month"));
  previous->setAutoRaise(true);
  previous->setIcon(themedIcon(IconKind::chevronLeft, theme.scheme.onSurface));
  previous->setToolTip(localize("이전 달"));
  connect(previous, &QToolButton::clicked, this, guarded([this] { showMonth(shownMonth_.addMonths(-1)); }));
  auto* title =
      dailyText(localize("{0}년 {1}월", {QString::number(shownMonth_.year()), QString::number(shownMonth_.month())}),
                "daily-month-title", TextRole::titleSmall, panel, false);
  title->setAlignment(Qt::AlignCenter);
  auto* next = new QToolButton(panel);
  next->setObjectName(QStringLiteral("daily-next-month"));
  next->setAutoRaise(true);
  next->setIcon(themedIcon(IconKind::chevronRight, theme.scheme.onSurface));
  next->setToolTip(localize("다음 달"));
  // While today's month is shown, the first of the next one lies after today and the button is
  // off. For an earlier month that day is today or before, so it is on.
  next->setEnabled(shownMonth_.addMonths(1) <= today_);
  connect(next, &QToolButton::clicked, this, guarded([this] { showMonth(shownMonth_.addMonths(1)); }));
  header->addWidget(previous);
  header->addWidget(title, 1);
  header->addWidget(next);
  panel->column->addLayout(header);

  auto* grid = new QGridLayout;
  grid->setSpacing(0);
  const char* weekdays[] = {"월", "화", "수", "목", "금", "토", "일"};
  for (int c = 0; c < 7; ++c) {
    // Looked up in a context of their own, because "월" and "일" also mean month and day.
    auto* label = dailyText(localizeIn(QStringLiteral("calendar"), QString::fromUtf8(weekdays[c])), "daily-weekday",
                            TextRole::labelSmall, panel, false);
    label->setAlignment(Qt::AlignCenter);
    dailySecondary(label);
    grid->addWidget(label, 0, c);
  }
  const std::set<QString> visits =
      controller_->userDatabase ? controller_->userDatabase->visitDates() : std::set<QString>{};
  const DailyMonthGrid g = dailyMonthGrid(shownMonth_);
  // The old cells belong to the calendar being replaced, and selectDate must no longer reach them.
  cells_.clear();
  for (int r = 0; r < g.rows; ++r) {
    grid->setRowMinimumHeight(r + 1, 38);
    for (int c = 0; c < 7; ++c) {
      // With 2 blanks, row 0 gives -1 and 0 in the first two columns, which are skipped, and day 1
      // in the third; row 1 starts with 7 + 0 - 2 + 1 = 6. Numbers past the month's end are
      // skipped too. Grid row 0 holds the weekdays, hence r + 1 below.
      const int n = 7 * r + c - g.blanks + 1;
      if (n < 1 || n > g.days) continue;
      const QDate date(shownMonth_.year(), shownMonth_.month(), n);
      auto* cell =
          new DailyDayCell(date, visits.count(formatIsoDate(date)) > 0, date == selected_, date > today_, panel);
      connect(cell, &QAbstractButton::clicked, this, guarded([this, date] { selectDate(date); }));
      cells_.emplace_back(date, cell);
      grid->addWidget(cell, r + 1, c);
    }
  }
  panel->column->addLayout(grid);
  // The first seven characters of an ISO date are its year and month, the same for each day of the
  // month, so a prefix test is enough to count its visits.
  const QString monthKey = formatIsoDate(shownMonth_).left(7);
  int visitedThisMonth = 0;
  for (const QString& day : visits)
    if (day.startsWith(monthKey)) ++visitedThisMonth;
  auto* footer = dailyText(localize("방문한 날에 ● 표시 · 이번 달 {0}일", {QString::number(visitedThisMonth)}),
                           "daily-visit-count", TextRole::bodySmall, panel);
  dailySecondary(footer);
  panel->column->addWidget(footer);
  return panel;
}

// Builds the title line, the controls and, once there is a bank, the cards. Without a bank it
// returns early with cards_ still null, which selectDate and the vocabulary handler test for.
QWidget* DailyLessonPage::buildMain() {
  cards_ = nullptr;  // the column being replaced goes later; nothing may change it in place meanwhile
  // The kept widgets belong to the old column, so they are forgotten and buildCards makes new
  // cards.
  for (auto& parts : cardParts_) parts.reset();
  auto* panel = new DailyPanel("daily-main", false, split_);
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  auto* title = dailyText(localize("오늘의 단어와 문장"), "daily-title", TextRole::titleMedium, panel, false);
  title->setProperty("inkRole", QStringLiteral("primary"));
  top->addWidget(title);
  auto* date = dailyText(formatIsoDate(selected_), "daily-selected-date", TextRole::bodyMedium, panel, false);
  dailySecondary(date);
  top->addWidget(date);
  dateLabel_ = date;
  top->addStretch(1);
  // Made hidden on today, so picking another day only shows it.
  auto* todayButton = new QPushButton(localize("오늘"), panel);
  todayButton->setObjectName(QStringLiteral("daily-today"));
  setButtonStyle(todayButton, "outlined");
  // Turns the calendar back to today's month as well, which selectDate would not do, and so both
  // parts are redrawn.
  connect(todayButton, &QPushButton::clicked, this, guarded([this] {
            shownMonth_ = QDate(today_.year(), today_.month(), 1);
            selected_ = today_;
            refreshLessons();
            redraw();
          }));
  todayButton->setVisible(selected_ != today_);
  top->addWidget(todayButton);
  todayButton_ = todayButton;
  panel->column->addLayout(top);
  auto* hint = dailyText(localize("선택한 언어마다 7단어와 1문장 · 날짜를 눌러 다시 보기"), "daily-hint",
                         TextRole::bodySmall, panel);
  dailySecondary(hint);
  panel->column->addWidget(hint);

  auto* controls = new QHBoxLayout;
  controls->setSpacing(8);
  auto* count = makeSegmentedPicker<int>(
      {{1, localize("한 언어")}, {2, localize("두 언어")}}, choice_.count,
      [this](const int& n) { setLanguageCount(n); }, panel);
  count->setObjectName(QStringLiteral("daily-language-count"));
  // Wide enough for the longer label twice over, in every language.
  const QFontMetrics metrics(count->font());
  const int label =
      std::max(metrics.horizontalAdvance(localize("한 언어")), metrics.horizontalAdvance(localize("두 언어")));
  // Two equal segments, each the longer label plus 28 px: labels of 40 and 52 px give 2 * (52 +
  // 28) = 160.
  count->setMinimumWidth(2 * (label + 28));
  controls->addWidget(count);
  const auto& bank = load_.bank();
  if (bank) {
    const QStringList languages = bankLanguages(*bank);
    for (int slot = 0; slot < choice_.count; ++slot) {
      auto* picker = new QComboBox(panel);
      picker->setObjectName(QStringLiteral("daily-language-%1").arg(slot));
      for (const QString& code : languages) picker->addItem(dailyLanguageLabel(code), code);
      // A language missing from the bank gives index -1, and the box then shows no choice.
      picker->setCurrentIndex(static_cast<int>(languages.indexOf(choice_.languages[static_cast<size_t>(slot)])));
      connect(picker, &QComboBox::activated, this,
              guarded([this, picker, slot](int index) { chooseLanguage(slot, picker->itemData(index).toString()); }));
      controls->addWidget(picker);
    }
  }
  controls->addStretch(1);
  panel->column->addLayout(controls);
  auto* more = dailyText(localize("언어 학습 자료는 타르벤 업데이트로 계속 추가할 수 있습니다."), "daily-more",
                         TextRole::bodySmall, panel);
  dailySecondary(more);
  panel->column->addWidget(more);

  if (!bank) {
    // The retry button needs a recorded error and no load under way; while a new attempt runs, the
    // waiting text is shown even if an error is still recorded.
    if (load_.error() && !load_.loading()) {
      auto* retry = new QPushButton(localize("다시 시도"), panel);
      retry->setObjectName(QStringLiteral("daily-retry"));
      setButtonStyle(retry, "outlined");
      connect(retry, &QPushButton::clicked, this, guarded([this] { retryLoad(); }));
      panel->column->addWidget(retry, 0, Qt::AlignLeft);
    } else {
      auto* waiting = dailyText(localize("학습 자료 준비 중…"), "daily-loading", TextRole::bodyMedium, panel);
      dailySecondary(waiting);
      panel->column->addWidget(waiting);
    }
    return panel;
  }
  // Side by side in equal halves from 700 px on, otherwise stacked at full width. cards_ has to be
  // set before buildCards, which uses it as the parent of new cards.
  auto* cards = new DailySplit(700, -1, -1, panel);
  cards_ = cards;
  cards->setObjectName(QStringLiteral("daily-cards"));
  buildCards();
  panel->column->addWidget(cards);
  return panel;
}

// The widgets of one language card that a picked day fills anew.
struct DailyCardParts {
  // Turns null when the card is deleted, which tells buildCards to make a new one. The plain
  // pointers below are widgets inside this card and are valid only as long as it is.
  QPointer<QWidget> card;
  // The heading and the font are fixed when the card is built, so a card can be refilled only with
  // a lesson in this language.
  QString language;
  // The three lists run in step: index i is the same word row in each.
  std::vector<QLabel*> words;
  std::vector<ElidedLines*> meanings;
  std::vector<QToolButton*> adds;
  QLabel* sentence = nullptr;
  QLabel* sentenceMeaning = nullptr;
  QPushButton* listen = nullptr;
};

// Brings the cards in line with lessons_ and hands them to the split, which disposes of those not
// passed again. cards_ must be set and the lessons refreshed before.
void DailyLessonPage::buildCards() {
  QWidget* shown[2] = {nullptr, nullptr};
  for (int slot = 0; slot < 2; ++slot) {
    const auto& lesson = lessons_[static_cast<size_t>(slot)];
    auto& parts = cardParts_[static_cast<size_t>(slot)];
    if (!lesson || (slot == 1 && choice_.count != 2)) continue;
    // A card of the same language keeps its widgets; only its texts change.
    if (!parts || !parts->card || parts->language != lesson->language) parts.reset(buildLessonCard(slot));
    fillLessonCard(slot);
    shown[slot] = parts->card;
  }
  // A single lesson in slot 1 moves to the first place, because DailySplit gives no height and
  // places nothing without a first child.
  if (!shown[0]) std::swap(shown[0], shown[1]);
  cards_->setChildren(shown[0], shown[1]);
}

// Makes the widgets without the lesson's texts, which fillLessonCard puts in. The slot must hold a
// lesson. The caller owns the returned struct, while the card itself belongs to cards_.
DailyCardParts* DailyLessonPage::buildLessonCard(int slot) {
  const DailyLesson& lesson = *lessons_[static_cast<size_t>(slot)];
  const AppTheme& theme = currentTheme();
  auto parts = std::make_unique<DailyCardParts>();
  auto* card = new DailyPanel("daily-card", true, cards_);
  card->setObjectName(QStringLiteral("daily-card-") + lesson.language);
  parts->card = card;
  parts->language = lesson.language;
  QVBoxLayout* column = card->column;
  // English keeps the interface font; another language takes its Bible font when there is one.
  const std::optional<QString> family =
      lesson.language == QLatin1String("en") ? std::nullopt : bibleFontFamily(*controller_, lesson.language);
  auto* heading = dailyText(dailyLanguageLabel(lesson.language), "daily-card-language", TextRole::titleSmall, card);
  dailyUseFont(heading, family);
  column->addWidget(heading);
  // Seven rows are made whatever the lesson holds; filling stops at the shorter of rows and words.
  for (int i = 0; i < 7; ++i) {
    auto* row = new QWidget(card);
    row->setObjectName(QStringLiteral("daily-word"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* word = dailyText(QString(), "daily-word-text", TextRole::bodyLarge, row);
    QFont bold = word->font();
    bold.setWeight(QFont::DemiBold);
    word->setFont(bold);
    dailyUseFont(word, family);
    texts->addWidget(word);
    auto* meaning = new ElidedLines(QString(), 2, row);
    meaning->setObjectName(QStringLiteral("daily-word-meaning"));
    setTextRole(meaning, TextRole::bodySmall);
    dailySecondary(meaning);
    texts->addWidget(meaning);
    line->addLayout(texts, 1);
    auto* listen = new QToolButton(row);
    listen->setObjectName(QStringLiteral("daily-word-listen"));
    listen->setAutoRaise(true);
    listen->setIcon(homeIcon(HomeIcon::speaker, false, theme.scheme.primary, 20));
    listen->setToolTip(localize("듣기"));
    // The buttons read the lesson the card shows when pressed.
    connect(listen, &QToolButton::clicked, this, guarded([this, slot, i] {
              if (const auto& l = lessons_[static_cast<size_t>(slot)])
                speak(l->words.at(static_cast<size_t>(i)).word, l->language);
            }));
    line->addWidget(listen, 0, Qt::AlignTop);
    auto* add = new QToolButton(row);
    add->setObjectName(QStringLiteral("daily-word-add"));
    add->setAutoRaise(true);
    add->setToolTip(localize("내 단어장에 넣기"));
    connect(add, &QToolButton::clicked, this, guarded([this, slot, i] {
              if (const auto& l = lessons_[static_cast<size_t>(slot)]) addWord(*l, i);
            }));
    line->addWidget(add, 0, Qt::AlignTop);
    column->addWidget(row);
    parts->words.push_back(word);
    parts->meanings.push_back(meaning);
    parts->adds.push_back(add);
  }
  parts->sentence = dailyText(QString(), "daily-sentence", TextRole::bodyLarge, card);
  dailyUseFont(parts->sentence, family);
  column->addSpacing(4);
  column->addWidget(parts->sentence);
  parts->sentenceMeaning = dailyText(QString(), "daily-sentence-meaning", TextRole::bodySmall, card);
  dailySecondary(parts->sentenceMeaning);
  column->addWidget(parts->sentenceMeaning);
  parts->listen = new QPushButton(homeIcon(HomeIcon::speaker, false, theme.scheme.primary, 18), QString(), card);
  parts->listen->setObjectName(QStringLiteral("daily-sentence-listen"));
  setButtonStyle(parts->listen, "text");
  connect(parts->listen, &QPushButton::clicked, this, guarded([this, slot] {
            if (const auto& l = lessons_[static_cast<size_t>(slot)]) speak(l->sentence, l->language);
          }));
  column->addWidget(parts->listen, 0, Qt::AlignLeft);
  return parts.release();
}

// Both the lesson and the card parts of the slot must exist, in the same language; buildCards sees
// to that. Because widgets are reused from day to day, a state that can differ is set both ways,
// on and off.
void DailyLessonPage::fillLessonCard(int slot) {
  const DailyLesson& lesson = *lessons_[static_cast<size_t>(slot)];
  DailyCardParts& parts = *cardParts_[static_cast<size_t>(slot)];
  const QColor accent = currentTheme().scheme.primary;
  QStringList words;
  for (const auto& w : lesson.words) words << w.word;
  // The word book is asked once for the whole lesson, and each row then looks itself up in the
  // answer.
  const std::set<QString> inBook = vocabStore(*controller_).containedWords(lesson.language, words);
  const QString ui = uiLangCode(uiLang());
  for (size_t i = 0; i < parts.words.size() && i < lesson.words.size(); ++i) {
    const DailyLessonWord& w = lesson.words[i];
    parts.words[i]->setText(w.reading.isEmpty() ? w.word : w.word + QStringLiteral("  ") + w.reading);
    const QString meaning = dailyWordMeaningIn(load_.bank().get(), lesson.language, ui, w.word, w.meaning);
    parts.meanings[i]->setText(meaning);
    // An empty meaning hides its line, and a later lesson that has one shows it again.
    parts.meanings[i]->setVisible(!meaning.isEmpty());
    const bool contained = inBook.count(w.word) > 0;
    parts.adds[i]->setIcon(themedIcon(contained ? IconKind::check : IconKind::plus, accent));
    // A word already in the book gets a check mark and a disabled button; the next lesson may turn
    // the same button back into a plus.
    parts.adds[i]->setEnabled(!contained);
  }
  parts.sentence->setText(lesson.sentence);
  const QString meaning = dailySentenceMeaningIn(load_.bank().get(), lesson.language, ui, lesson.sentence, lesson.meaning);
  parts.sentenceMeaning->setText(meaning);
  parts.sentenceMeaning->setVisible(!meaning.isEmpty());
  // The reference holds the book number and then the two numbers shown as "{1}:{2}". A book
  // without a name is shown by its number, so 1, 2, 3 would read "1 2:3".
  const int book = static_cast<int>(lesson.ref.at(0));
  const std::optional<BookInfo> info = bookInfo(*controller_, book);
  parts.listen->setText(
      localize("문장 듣기 · {0} {1}:{2}", {info ? info->name : QString::number(book), QString::number(lesson.ref.at(1)),
                                           QString::number(lesson.ref.at(2))}));
}

// `index` is the row pressed. The word is looked up in the lesson passed in, with a checked
// access.
void DailyLessonPage::addWord(const DailyLesson& lesson, int index) {
  const DailyLessonWord& w = lesson.words.at(static_cast<size_t>(index));
  VocabStore& store = vocabStore(*controller_);
  // A word already in the book keeps its review progress: the button is disabled then, and stays a no-op here.
  if (store.contains(lesson.language, w.word)) return;
  VocabOptions at;
  // One reading of the clock serves all three times, so a new word is due from the moment it is
  // added.
  at.due = at.created = at.updated = controller_->clock().now();
  // The word book keeps the meaning the card shows, in the interface language.
  const QString shown = dailyWordMeaningIn(load_.bank().get(), lesson.language, uiLangCode(uiLang()), w.word, w.meaning);
  // When there is no meaning in the interface language, the lesson's own meaning is stored
  // instead.
  store.add(initVocabEntry(lesson.language, w.word, w.reading, shown.isEmpty() ? w.meaning : shown, at));
}

namespace {

// A coroutine started without anyone waiting for it, so errors are turned into messages here. The
// texts are taken by value because they must survive its suspension. `context` only decides
// whether a message is still shown: once the page is gone, a failure passes silently. The
// controller has to outlive the speech.
QCoro::Task<> dailySpeak(QPointer<QWidget> context, AppController* controller, QString text, QString locale) {
  try {
    auto task = speakText(*controller, std::move(text), std::move(locale));
    co_await std::move(task);
  } catch (const SpeechError& error) {
    if (context) appMessenger().show(error.text());
  } catch (const std::exception& error) {
    if (context) appMessenger().show(localize("발음을 재생하지 못했습니다: {0}", {QString::fromUtf8(error.what())}));
  }
}

}  // namespace

// Starts the speech and returns at once; its outcome is not known here.
void DailyLessonPage::speak(const QString& text, const QString& language) {
  spawn(dailySpeak(QPointer<QWidget>(this), controller_.get(), text, dailySpeechLocale(language)));
}

// The route's arguments are not used. The page is returned without a parent, so the caller has to
// take it over.
QWidget* makeDailyLessonPage(const std::shared_ptr<AppController>& controller, const RouteArgs&) {
  return new DailyLessonPage(controller);
}

}  // namespace tarvene
