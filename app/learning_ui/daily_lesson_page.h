#pragma once
// The word and sentence of the day, the first block of the home page: a month
// calendar (Monday first) whose days the program was used carry a dot, and for
// one or two chosen languages the seven words and the Bible sentence of the
// selected day, each to listen to, the words also into the vocabulary book.
// The lessons are fixed in the user database the first time a day is shown;
// they are fetched when the day, the languages or the bank change, never while
// a card is drawn.
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/deferred_update.h"
#include "core/routes.h"
#include "learning/daily_lessons.h"

class QLabel;
class QVBoxLayout;
class QGridLayout;

namespace tarvene {

class AppController;
class DailySplit;
struct DailyCardParts;

inline constexpr const char* kDailyLessonRoute = "learning_ui/daily-lessons";

class DailyLessonPage : public QWidget {
  Q_OBJECT
 public:
  // Over the program's bank load, or over `load` (tests).
  explicit DailyLessonPage(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  DailyLessonPage(std::shared_ptr<AppController> controller, DailyBankLoad& load, QWidget* parent = nullptr);
  ~DailyLessonPage() override;

  QDate today() const { return today_; }
  QDate selected() const { return selected_; }
  QDate shownMonth() const { return shownMonth_; }
  const DailyLanguageChoice& choice() const { return choice_; }
  // The lessons the cards show, one per shown card.
  std::vector<DailyLesson> shownLessons() const;

  // What the controls do (the widgets call these).
  void selectDate(const QDate& date);
  void showMonth(const QDate& firstOfMonth);
  void setLanguageCount(int count);
  void chooseLanguage(int slot, const QString& code);
  void retryLoad();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void bankArrived();
  void tick();
  void refreshLessons();
  enum : int { kDailyCalendar = 1, kDailyMain = 2, kDailyBoth = 3 };
  // Builds the calendar, the main column or both anew.
  void redraw(int parts = kDailyBoth);
  // What the block's look depends on beyond its own state (language, theme, book names, visits, fonts).
  QString look() const;
  QWidget* buildCalendar();
  QWidget* buildMain();
  // The lesson cards of the shown column, anew.
  void buildCards();
  DailyCardParts* buildLessonCard(int slot);
  void fillLessonCard(int slot);
  void addWord(const DailyLesson& lesson, int index);
  void speak(const QString& text, const QString& language);

  std::shared_ptr<AppController> controller_;
  DailyBankLoad& load_;
  QDate today_, selected_, shownMonth_;
  DailyLanguageChoice choice_;
  std::array<std::optional<DailyLesson>, 2> lessons_;
  std::unique_ptr<Timer> timer_;
  DailySplit* split_ = nullptr;
  std::vector<std::pair<QDate, QPointer<QWidget>>> cells_;  // the shown month's day cells
  QString drawnLook_;
  // Parts of the shown main column that a picked day changes in place.
  QPointer<QLabel> dateLabel_;
  QPointer<QWidget> todayButton_;
  QPointer<DailySplit> cards_;
  std::array<std::unique_ptr<DailyCardParts>, 2> cardParts_;
  DeferredUpdate redraw_{this, [this] { redraw(); }};
};

QWidget* makeDailyLessonPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
