/*
 * Builds the form for a sermon's information and a small calendar for its date. The form works on
 * a copy of the sermon: the fields are filled from it, save() checks them and puts the edited copy
 * in result_, and accepting the dialog lets the waiting coroutine pick that up. Cancelling leaves
 * result_ empty. The calendar is opened by a coroutine of the form and writes its answer back as
 * text, so a picked date goes through the same check as a typed one.
 */
#include "notes/sermons/sermon_info_dialog.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/chip.h"
#include "core/ui/icons.h"
#include "core/ui/modal_result.h"
#include "core/ui/theme.h"
#include "notes/sermons/sermon_archive.h"
#include "notes/sermons/sermon_attachments.h"
#include "userdb/record_time.h"

namespace tarvene {

namespace {

// These index kFieldLabels, inputValue, lines_, errors_ and the "sermon-field-N" object names
// alike, so moving a field means changing them together. The memo has to stay last: lines_ has
// only six places, 0 to 5, and index 6 would run past its end.
constexpr int kDateField = 2;
constexpr int kMemoField = 6;

const char* const kFieldLabels[7] = {"제목",      "설교자·작성자", "설교 날짜", "분류",
                                     "성경 본문", "출처·주소",     "보관 메모"};

// The order must match the one in which save() reads the fields back; otherwise opening and saving
// would swap values. An index outside 0 to 5 yields the memo.
QString inputValue(const Sermon& s, int index) {
  switch (index) {
    case 0: return s.title;
    case 1: return s.author;
    case 2: return s.date;
    case 3: return s.category;
    case 4: return s.reference;
    case 5: return s.source;
    default: return s.memo;
  }
}

// The application's sheet gives item views a transparent ground and tool buttons primary ink,
// which leaves the calendar's cells black and its month and year invisible on the primary
// navigation row; the calendar gets its colours from the theme instead.
void styleCalendar(QCalendarWidget& calendar) {
  const AppTheme& t = currentTheme();
  const auto& s = t.scheme;
  const QColor ground = t.dialogBackground();
  const QColor ink = s.onSurface;
  calendar.setStyleSheet(
      QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar{background:%1;}"
                     "QCalendarWidget QToolButton{color:%2;background:transparent;font-size:16px;font-weight:600;"
                     "padding:4px 8px;}"
                     "QCalendarWidget QToolButton:hover{background:%3;}"
                     "QCalendarWidget QToolButton::menu-indicator{image:none;width:0px;}"
                     "QCalendarWidget QSpinBox{padding:2px 6px;}"
                     "QCalendarWidget QAbstractItemView{background:%1;color:%2;font-size:15px;"
                     "selection-background-color:%4;selection-color:%5;outline:0;}"
                     "QCalendarWidget QAbstractItemView:disabled{color:%6;}")
          .arg(cssRgba(ground), cssRgba(ink), cssRgba(withOpacity(ink, 0.06)), cssRgba(s.primary),
               cssRgba(s.onPrimary), cssRgba(withOpacity(s.onSurfaceVariant, 0.5))));
  // Weekday names in the secondary ink, weekends in the theme's own accent rather than pure red.
  QTextCharFormat header;
  header.setForeground(s.onSurfaceVariant);
  calendar.setHeaderTextFormat(header);
  QTextCharFormat weekend;
  weekend.setForeground(s.error);
  calendar.setWeekdayTextFormat(Qt::Saturday, weekend);
  calendar.setWeekdayTextFormat(Qt::Sunday, weekend);
  // The button is found by an object name internal to Qt. Where a Qt build has no such child, the
  // null check leaves the arrow as Qt draws it.
  if (auto* prev = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
    prev->setIcon(themedIcon(IconKind::chevronLeft, s.primary));
  if (auto* next = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
    next->setIcon(themedIcon(IconKind::chevronRight, s.primary));
}

// The picker: a month calendar from 1000-01-01 to 9999-01-01; a click on a day picks it.
class SermonDatePicker : public QDialog {
 public:
  // The owner opens the picker, waits for `finished` and then reads picked(), which stays empty
  // after a cancel.
  SermonDatePicker(const QDate& start, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sermon-date-picker"));
    setWindowTitle(localize("날짜 선택"));
    auto* column = new QVBoxLayout(this);
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("sermon-date-calendar"));
    calendar_->setDateRange(QDate(1000, 1, 1), QDate(9999, 1, 1));
    calendar_->setSelectedDate(start);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Month and weekday names in the UI language, whatever the system's locale.
    calendar_->setLocale(QLocale(uiLangCode(uiLang())));
    styleCalendar(*calendar_);
    column->addWidget(calendar_);
    // The date is stored before accept(), because accept() emits `finished` and the waiting code
    // may read picked() from then on.
    connect(calendar_, &QCalendarWidget::clicked, this, guarded([this](QDate date) {
              picked_ = date;
              accept();
            }));
    // Qt emits `activated` for Enter or a double click, so the calendar can be answered from the
    // keyboard as well as by the single click above.
    connect(calendar_, &QCalendarWidget::activated, this, guarded([this](QDate date) {
              picked_ = date;
              accept();
            }));
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(localize("취소"), this);
    setButtonStyle(cancel, "text");
    connect(cancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
    actions->addWidget(cancel);
    column->addLayout(actions);
  }
  const std::optional<QDate>& picked() const { return picked_; }

 private:
  QCalendarWidget* calendar_ = nullptr;
  std::optional<QDate> picked_;
};

}  // namespace

QDate sermonPickerStartDate(const QString& text, const QDate& today) {
  const auto parsed = tryParseDateTime(text);
  if (!parsed) return today;
  const QDate date = parsed->date();
  // The lower bound agrees with the calendar's first day: a text that reads as a day in the year
  // 999 opens the picker on today, while one in the year 1000 opens it there.
  return date.year() < 1000 || date.year() > 9999 ? today : date;
}

// Builds the chips, the seven fields with an error line under each, and the buttons. external_ and
// input_ are set first, since the chips are marked from the one and save() starts from the other.
SermonInfoDialog::SermonInfoDialog(const Sermon& sermon, bool isNew, QWidget* parent)
    : QDialog(parent), input_(sermon), external_(sermon.external) {
  setObjectName(QStringLiteral("sermon-info-dialog"));
  const QString heading = isNew ? localize("설교안 정보") : localize("설교안 정보 수정");
  setWindowTitle(heading);
  auto* outer = new QVBoxLayout(this);
  auto* title = new QLabel(heading, this);
  setTextRole(title, TextRole::titleLarge);
  outer->addWidget(title);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The dialog's own surface shows through, as in the theme's other dialogs.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
  auto* content = new QWidget;
  // The horizontal scroll bar is off, so anything wider than the view could not be reached. The
  // dialog opens at 572, which leaves 52 for margins and the vertical scroll bar.
  content->setFixedWidth(520);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* chipRow = new QHBoxLayout;
  externalChip_ = new Chip(localize("외부 설교안"), true, content);
  externalChip_->setObjectName(QStringLiteral("sermon-kind-external"));
  ownChip_ = new Chip(localize("직접 작성"), true, content);
  ownChip_->setObjectName(QStringLiteral("sermon-kind-own"));
  connect(externalChip_, &QAbstractButton::clicked, this, guarded([this] { setExternal(true); }));
  connect(ownChip_, &QAbstractButton::clicked, this, guarded([this] { setExternal(false); }));
  chipRow->addWidget(externalChip_);
  chipRow->addWidget(ownChip_);
  chipRow->addStretch();
  column->addLayout(chipRow);
  // Has to come after both chips are created, because setExternal uses them without a null check.
  setExternal(external_);

  for (int i = 0; i < 7; ++i) {
    auto* label = new QLabel(localize(kFieldLabels[i]), content);
    setTextRole(label, TextRole::labelLarge);
    column->addWidget(label);
    const QString key = QStringLiteral("sermon-field-%1").arg(i);
    if (i == kMemoField) {
      memo_ = new QPlainTextEdit(inputValue(sermon, i), content);
      memo_->setObjectName(key);
      // Tab would otherwise put a tab character into the memo and hold keyboard users in the
      // field.
      memo_->setTabChangesFocus(true);
      const int line = memo_->fontMetrics().lineSpacing();
      // Room for three lines plus 16 pixels for frame and padding: with a line spacing of 20 that
      // makes 76.
      memo_->setFixedHeight(line * 3 + 16);
      column->addWidget(memo_);
    } else {
      auto* edit = new QLineEdit(inputValue(sermon, i), content);
      edit->setObjectName(key);
      lines_[i] = edit;
      if (i == kDateField) {
        edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto* pick = new QToolButton(content);
        pick->setObjectName(QStringLiteral("sermon-pick-date"));
        pick->setIcon(themedIcon(IconKind::calendar, currentTheme().scheme.primary));
        pick->setIconSize(QSize(22, 22));
        pick->setToolTip(localize("날짜 선택"));
        pick->setAutoRaise(true);
        // A slot cannot co_await, so the coroutine is handed to spawn and the click returns while
        // the picker is still open.
        connect(pick, &QToolButton::clicked, this, guarded([this] { spawn(pickDate()); }));
        row->addWidget(pick);
        column->addLayout(row);
      } else {
        column->addWidget(edit);
      }
    }
    auto* error = new QLabel(content);
    error->setObjectName(QStringLiteral("sermon-field-error-%1").arg(i));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
    setTextRole(error, TextRole::bodySmall);
    // The line stays hidden until save() gives it a text. Fields without a rule of their own get
    // one too, because save() walks over all seven.
    error->hide();
    errors_[i] = error;
    column->addWidget(error);
  }
  column->addStretch();
  // `content` was created without a parent; the scroll area takes ownership of it here.
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* cancel = new QPushButton(localize("취소"), this);
  cancel->setObjectName(QStringLiteral("cancel-sermon-info"));
  setButtonStyle(cancel, "text");
  connect(cancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
  auto* saveButton = new QPushButton(localize("저장"), this);
  saveButton->setObjectName(QStringLiteral("save-sermon-info"));
  setButtonStyle(saveButton, "filled");
  saveButton->setDefault(true);
  connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
  actions->addWidget(cancel);
  actions->addWidget(saveButton);
  outer->addLayout(actions);
  resize(572, 720);
}

// Sets both chips from one value, so they stay opposite even when the chip that is already marked
// is clicked again.
void SermonInfoDialog::setExternal(bool external) {
  external_ = external;
  externalChip_->setChecked(external);
  ownChip_->setChecked(!external);
}

// Needs an index from 0 to 6; the memo is a different kind of widget and has no entry in lines_.
QString SermonInfoDialog::fieldText(int index) const {
  return index == kMemoField ? memo_->toPlainText() : lines_[index]->text();
}

// Returns false and leaves the dialog open when a rule is broken, with result_ untouched. The date
// is checked as typed and trimmed only when it is stored, whereas a title of blanks counts as
// empty.
bool SermonInfoDialog::save() {
  std::array<QString, 7> problems;
  if (fieldText(0).trimmed().isEmpty()) problems[0] = localize("제목을 입력해 주세요.");
  if (!isValidSermonDate(fieldText(kDateField)))
    problems[kDateField] = localize("날짜를 YYYY-MM-DD 형식으로 입력해 주세요.");
  bool ok = true;
  // Walks over every field instead of stopping at the first problem, so all messages appear
  // together and those already dealt with disappear.
  for (int i = 0; i < 7; ++i) {
    errors_[i]->setText(problems[i]);
    errors_[i]->setVisible(!problems[i].isEmpty());
    ok = ok && problems[i].isEmpty();
  }
  if (!ok) return false;
  // Starting from the input keeps what the form does not show: the uid, the linked note, the
  // favourite mark and the creation time.
  Sermon edited = input_;
  edited.title = fieldText(0).trimmed();
  edited.author = fieldText(1).trimmed();
  edited.date = fieldText(2).trimmed();
  edited.category = fieldText(3).trimmed();
  edited.reference = fieldText(4).trimmed();
  edited.source = fieldText(5).trimmed();
  edited.memo = fieldText(6).trimmed();
  edited.external = external_;
  // The archive lists sermons by this time and a merge keeps the later one, so an edit without it
  // could lose to an older copy.
  edited.updated = recordNow();
  // Must be set before accept(), which emits `finished`; a waiting caller would otherwise find no
  // sermon.
  result_ = std::move(edited);
  accept();
  return true;
}

// Runs up to the co_await within the click and goes on once the picker has closed.
QCoro::Task<> SermonInfoDialog::pickDate() {
  QPointer<SermonInfoDialog> self(this);
  QPointer<SermonDatePicker> picker =
      new SermonDatePicker(sermonPickerStartDate(lines_[kDateField]->text(), recordNow().date()), this);
  picker->setModal(true);
  // open() returns at once. No event is handled between here and the co_await, so the answer
  // cannot slip past before someone is waiting for it.
  picker->open();
  auto finished = qCoro(picker.data(), &QDialog::finished);
  co_await std::move(finished);
  // The form, and the picker as its child, may be destroyed during the wait; the guarded pointers
  // are then null, and touching lines_ would reach a dead object.
  if (!picker || !self) co_return;
  if (const auto date = picker->picked()) {
    lines_[kDateField]->setText(formatIsoDate(*date));
    lines_[kDateField]->deselect();
  }
  // Without this each picker would live on as a child until the form is destroyed. It is deferred
  // because this code may still be running inside the picker's own `finished` signal.
  picker->deleteLater();
}

QCoro::Task<std::optional<Sermon>> showSermonInfoDialog(QWidget* context, Sermon sermon, bool isNew) {
  // result() here is the edited sermon: the class's own function hides QDialog::result(), which is
  // an int code.
  auto answer = modalResult(new SermonInfoDialog(sermon, isNew, context ? context->window() : nullptr),
                            [](SermonInfoDialog& dialog) { return dialog.result(); });
  co_return co_await std::move(answer);
}

}  // namespace tarvene
