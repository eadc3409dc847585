/*
 * Lists the saved screen sets as rows and lets the user apply, delete or add one. The rows are
 * never edited in place: a click acts on the controller, its notification schedules a rebuild, and
 * rebuildNow makes every row anew from savedScreenSets. Applying a set also emits applied(), which
 * showScreenSetsSheet turns into closing the sheet. Adding goes through the name dialog, whose
 * suggested number comes from the count taken at the last rebuild.
 */
#include "home/screen_sets_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "home/home_icons.h"
#include "reader/data/screen_sets.h"

namespace tarvene {

// `number` only fills the suggested name, which starts out selected so that typing replaces it.
// The dialog saves nothing itself; the caller reads name() once it is accepted.
ScreenSetNameDialog::ScreenSetNameDialog(int number, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("screen-set-name-dialog"));
  setWindowTitle(localize("화면 묶음 이름"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(16);
  auto* title = new QLabel(localize("화면 묶음 이름"), this);
  setTextRole(title, TextRole::titleMedium);
  column->addWidget(title);
  field_ = new QLineEdit(localize("화면 {0}", {QString::number(number)}), this);
  field_->setObjectName(QStringLiteral("screen-set-name"));
  field_->setMinimumWidth(280);
  field_->selectAll();
  column->addWidget(field_);
  connect(field_, &QLineEdit::returnPressed, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"), this);
  cancel->setObjectName(QStringLiteral("screen-set-cancel"));
  // A line edit passes Enter on to its dialog, which would click an auto-default button, and
  // cancel comes first. With this off on both buttons, Enter acts only through returnPressed.
  cancel->setAutoDefault(false);
  setButtonStyle(cancel, "text");
  auto* save = new QPushButton(localize("저장"), this);
  save->setObjectName(QStringLiteral("screen-set-save"));
  save->setAutoDefault(false);
  setButtonStyle(save, "filled");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  column->addLayout(buttons);
  field_->setFocus();
}

// Returns the raw text; openNameDialog does the trimming and the blank check.
QString ScreenSetNameDialog::name() const { return field_->text(); }

// The controller is kept by reference and must outlive this widget.
ScreenSetsSheetContent::ScreenSetsSheetContent(AppController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("screen-sets-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 8, 20, 16);
  column->setSpacing(4);
  auto* title = new QLabel(localize("화면 묶음"), this);
  title->setObjectName(QStringLiteral("screen-sets-title"));
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* line = new QLabel(localize("설교 준비용·묵상용처럼 자주 쓰는 화면을 저장해 두고 한 번에 바꿉니다."), this);
  line->setWordWrap(true);
  line->setProperty("inkRole", QStringLiteral("secondary"));
  setTextRole(line, TextRole::bodyMedium);
  column->addWidget(line);
  column->addSpacing(8);
  // The rows get a container of their own, so a rebuild can empty its layout without touching the
  // title, the description or the stretch below.
  auto* rows = new QWidget(this);
  rows_ = new QVBoxLayout(rows);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  column->addWidget(rows);
  column->addStretch(1);
  connect(&controller_, &AppController::changed, this, [this] { scheduleRebuild(); });
  rebuildNow();
}

// Goes through the deferred update because rebuildNow deletes the rows at once, possibly including
// the one whose click handler led to the notification.
void ScreenSetsSheetContent::scheduleRebuild() { rebuild_.schedule(); }

void ScreenSetsSheetContent::rebuildNow() {
  // Drops a scheduled run, which would only repeat this one.
  rebuild_.cancel();
  while (QLayoutItem* item = rows_->takeAt(0)) {
    // Deleting a layout item does not delete its widget, so both are deleted; the row takes its
    // icon and delete button with it.
    delete item->widget();
    delete item;
  }
  const auto& theme = currentTheme();
  const std::vector<ScreenSet> sets = savedScreenSets(controller_);
  // openNameDialog reads this later: with two sets saved it suggests number 3.
  savedCount_ = static_cast<int>(sets.size());
  int index = 0;
  for (const ScreenSet& set : sets) {
    // The name stays as the user typed it.
    auto* row = new ListRow(std::nullopt, set.name, screenSetSubtitle(controller_, set));
    // Object names follow the position in the list, so they are renumbered after a deletion.
    row->setObjectName(QStringLiteral("screen-set-%1").arg(index));
    auto* icon = new QLabel(row);
    icon->setPixmap(homeIconPixmap(HomeIcon::grid, false, theme.scheme.primary, 22));
    row->setLeading(icon);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("screen-set-delete-%1").arg(index));
    remove->setAutoRaise(true);
    remove->setToolTip(localizeIn("screen-set", "지우기"));
    remove->setIcon(homeIcon(HomeIcon::closeCircle, false, theme.secondaryInk(), 20));
    // `sets` is gone when the button is clicked, so the handler keeps its own copy of the name, by
    // which the set is deleted.
    const QString name = set.name;
    connect(remove, &QToolButton::clicked, this, guarded([this, name] { deleteScreenSet(controller_, name); }));
    row->setTrailing(remove);
    connect(row, &ListRow::clicked, this, guarded([this, set] {
              applyScreenSet(controller_, set);
              Q_EMIT applied();
            }));
    rows_->addWidget(row);
    ++index;
  }
  // Added after the loop, so this row is last and is there even with no saved set.
  auto* add = new ListRow(IconKind::plus, localize("지금 화면 저장"));
  add->setObjectName(QStringLiteral("screen-set-add"));
  connect(add, &ListRow::clicked, this, guarded([this] { openNameDialog(); }));
  rows_->addWidget(add);
}

ScreenSetNameDialog* ScreenSetsSheetContent::openNameDialog() {
  auto* dialog = new ScreenSetNameDialog(savedCount_ + 1, this);
  // The dialog frees itself when closed, so the returned pointer is valid only until then.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<ScreenSetsSheetContent> self(this);
  connect(dialog, &QDialog::accepted, this, guarded([self, dialog] {
            const QString name = dialog->name().trimmed();
            if (self && !name.isEmpty()) saveCurrentScreenSet(self->controller_, name);
          }));
  // open() shows the dialog without blocking; the result arrives through accepted.
  dialog->open();
  dialog->field()->setFocus();
  return dialog;
}

QCoro::Task<> showScreenSetsSheet(QWidget* context, AppController& controller) {
  auto* content = new ScreenSetsSheetContent(controller);
  BottomSheetOptions options;
  // Held weakly, because the sheet may already be gone when applied() fires.
  QPointer<BottomSheet> sheet = BottomSheet::open(context, content, options);
  QObject::connect(content, &ScreenSetsSheetContent::applied, content, [sheet] {
    if (sheet) sheet->dismiss(true);
  });
  // The local variables live in the coroutine until the sheet has closed, whichever way that
  // happens.
  co_await BottomSheet::waitClosed(sheet);
}

}  // namespace tarvene
