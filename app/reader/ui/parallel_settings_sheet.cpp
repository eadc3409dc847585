/*
 * Builds a sheet for arranging Bibles side by side and keeps the edits in a local list until a
 * button hands it to the reader. Ticks, status changes and theme changes end in rebuild, which
 * throws away the controls and makes them anew from the chosen list, the status and the reader's
 * state. Tapping a pack starts a coroutine that can outlive the sheet, so it holds a guarded
 * pointer and reports progress through setStatus. The sheet doesn't close itself: it emits
 * closeRequested, and the bottom sheet around it is dismissed in answer.
 */
#include "reader/ui/parallel_settings_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "modules/manager/catalogue_list.h"
#include "modules/module_errors.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/block_icons.h"
#include "reader/ui/block_rebuild.h"

namespace tarvene {

namespace {

// The 1-based place of a ticked version: a filled circle of radius 13.
class PositionBadge : public QWidget {
 public:
  PositionBadge(int position, QWidget* parent) : QWidget(parent), position_(position) { setFixedSize(26, 26); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Position 0 means not ticked: nothing is drawn, but the fixed size still holds the badge's
    // room in the row.
    if (position_ <= 0) return;
    const AppTheme& theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.scheme.primary);
    p.drawEllipse(QRectF(0, 0, 26, 26));
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(theme.scheme.onPrimary);
    p.drawText(rect(), Qt::AlignCenter, QString::number(position_));
  }

 private:
  int position_;
};

// A pack the server cannot give is drawn disabled, yet a tap on it still says why.
class UnavailablePackTap : public QObject {
 public:
  // The chip is the parent, so the filter goes away together with the chip it watches.
  UnavailablePackTap(QString reason, QWidget* chip) : QObject(chip), reason_(std::move(reason)) {
    chip->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* chip = static_cast<QWidget*>(watched);
    // An enabled chip keeps its release event and clicks as usual. The type check above has to
    // come first, as the cast to QMouseEvent relies on it.
    if (chip->isEnabled() || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    appMessenger().show(reason_);
    return true;
  }

 private:
  QString reason_;
};

// The parameters are taken by value because the coroutine runs on after its caller has returned.
// The sheet may be destroyed during a download, so it is tested before each use; the controller is
// a plain pointer and has to outlive the flow.
QCoro::Task<> runPackFlow(QPointer<ParallelSettingsSheet> sheet, AppController* controller, BilingualPack pack) {
  auto onInstalling = [sheet, controller](const QString& id) {
    if (!sheet) return;
    QStringList args;
    args << moduleTitle(*controller, id);
    sheet->setStatus(localize("{0} 받는 중…", args));
  };
  QString failure;
  QStringList args;
  try {
    auto flow = openBiblePack(*controller, pack.modules, onInstalling);
    co_await std::move(flow);
    if (sheet) Q_EMIT sheet->closeRequested();
    co_return;
  } catch (const ModuleStateError& e) {
    // A module state problem gets its own wording; the two handlers below tell the reader to check
    // the connection instead.
    args << e.text();
    failure = localize("펼치지 못했습니다: {0}", args);
  } catch (const LocalizedError& e) {
    args << e.text();
    failure = localize("받지 못했습니다 (인터넷 연결을 확인해 주세요): {0}", args);
  } catch (const std::exception& e) {
    args << QString::fromUtf8(e.what());
    failure = localize("받지 못했습니다 (인터넷 연결을 확인해 주세요): {0}", args);
  }
  // The chosen list and the reader are as they were; only the status goes.
  if (sheet) {
    // Dropping the status rebuilds the sheet, which also makes the pack chips that can be opened
    // tappable again.
    sheet->setStatus(std::nullopt);
    appMessenger().show(failure);
  }
}

}  // namespace

// With A, B, C chosen, ticking D gives B, C, D, and ticking B again changes nothing, so B keeps
// its place. Unticking B from A, B, C leaves A, C, and C moves from place 3 to place 2.
QStringList tickParallelChoice(QStringList chosen, const QString& id, bool ticked) {
  if (!ticked) {
    chosen.removeAll(id);
    return chosen;
  }
  if (chosen.contains(id)) return chosen;
  if (chosen.size() >= kMaxParallels) chosen.removeFirst();
  chosen.append(id);
  return chosen;
}

bool packIsCurrentArrangement(const BilingualPack& pack, const QString& currentId, const QStringList& parallelIds) {
  // The empty check also guards front(), which must not be called on an empty list.
  if (pack.modules.isEmpty() || currentId != pack.modules.front()) return false;
  // A pack A, B, C matches the current version A with the parallels B, C, but not with C, B:
  // joining the ids makes the order count.
  return parallelIds.join(QLatin1Char(',')) == pack.modules.mid(1).join(QLatin1Char(','));
}

QString packTooltip(AppController& controller, const BilingualPack& pack) {
  QStringList parts;
  for (const QString& id : pack.modules) parts << moduleTitle(controller, id);
  // The count covers the pack's Bibles that still have to be downloaded; with none missing, the
  // tooltip is the titles alone.
  const QStringList missing = missingPackBibles(*controller.moduleManager, pack);
  if (!missing.isEmpty()) parts << localize("(받을 역본 {0}개)", {QString::number(missing.size())});
  return parts.join(QStringLiteral(" · "));
}

QStringList parallelCandidates(AppController& controller) {
  const auto& state = controller.state<ReaderState>();
  const QString current = state.currentVersion ? state.currentVersion->id : QString();
  QStringList ids;
  for (const QString& id : installedBibleIds(controller))
    if (id != current) ids << id;
  return ids;
}

ParallelSettingsSheet::ParallelSettingsSheet(AppController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("parallel-settings"));
  // The sheet starts from the parallels the reader shows now. This is a copy of their ids, so
  // ticking boxes leaves the reader alone until applyChosen.
  for (const auto& version : parallelBibles(controller)) chosen_ << version->id;
  body_ = addScrollingColumn(this, QStringLiteral("parallel-settings-column"), QMargins(20, 4, 20, 16));
  // The download icon is drawn in a colour picked while building, so a theme change needs new
  // controls and not just a repaint.
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, &ParallelSettingsSheet::rebuild);
  rebuild();
}

// Looks the box up by object name and gives null when no row has that id. The next rebuild
// replaces the boxes, so the pointer shouldn't be kept.
QCheckBox* ParallelSettingsSheet::checkBox(const QString& id) const {
  return findChild<QCheckBox*>(QStringLiteral("parallel-") + id);
}

void ParallelSettingsSheet::toggle(const QString& id, bool ticked) {
  chosen_ = tickParallelChoice(chosen_, id, ticked);
  // One tick can change several rows, since the other badges may move up a place or lose their
  // tick.
  rebuild();
}

void ParallelSettingsSheet::clearChosen() {
  chosen_.clear();
  rebuild();
}

void ParallelSettingsSheet::applyChosen() {
  setParallelBibles(controller_, chosen_);
  close();
}

void ParallelSettingsSheet::turnOff() {
  setParallelBibles(controller_, {});
  close();
}

void ParallelSettingsSheet::setStatus(std::optional<QString> status) {
  status_ = std::move(status);
  rebuild();
}

void ParallelSettingsSheet::openPack(const BilingualPack& pack) {
  // The flow isn't awaited here; the guarded pointer lets it notice that the sheet has gone.
  spawn(runPackFlow(QPointer<ParallelSettingsSheet>(this), &controller_, pack));
}

void ParallelSettingsSheet::close() { Q_EMIT closeRequested(); }

// Empties the column and fills it again from top to bottom: headings, status, packs, check boxes,
// buttons. State that must survive belongs in the members or the reader, not in a control.
void ParallelSettingsSheet::rebuild() {
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  // The box just ticked has the focus and goes now: handed on to the next
  // control, the focus would scroll the list to it under the pointer. It lets
  // go quietly instead and returns to the box's successor below.
  QString focusedName;
  if (QWidget* focused = QApplication::focusWidget(); focused && body_->isAncestorOf(focused)) {
    focusedName = focused->objectName();
    focused->clearFocus();
  }
  clearRebuiltLayout(column);
  AppController& c = controller_;
  // The reader's state is read afresh on each rebuild, so the checked pack and the off button
  // follow what is shown at that moment.
  const auto& state = c.state<ReaderState>();
  const QString currentId = state.currentVersion ? state.currentVersion->id : QString();
  const QStringList parallels = parallelIds(c);
  const QString language = titleLanguageOf(c);

  auto* title = new QLabel(localize("나란히 보기"), body_);
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* explanation =
      new QLabel(localize("넓은 화면은 역본마다 한 단씩 좌우로, 휴대폰은 절마다 위아래로 보입니다."), body_);
  explanation->setWordWrap(true);
  setTextRole(explanation, TextRole::bodyMedium);
  column->addWidget(explanation);

  auto* packsHeading = new QLabel(localize("대역 성경"), body_);
  setTextRole(packsHeading, TextRole::titleSmall);
  packsHeading->setContentsMargins(0, 12, 0, 4);
  column->addWidget(packsHeading);
  if (status_) {
    auto* statusRow = new QWidget(body_);
    statusRow->setObjectName(QStringLiteral("parallel-status"));
    auto* row = new QHBoxLayout(statusRow);
    row->setContentsMargins(0, 0, 0, 4);
    auto* spinner = new QProgressBar(statusRow);
    // A range from 0 to 0 turns the bar into a busy indicator, as the status carries text but no
    // percentage.
    spinner->setRange(0, 0);
    spinner->setFixedSize(48, 6);
    spinner->setTextVisible(false);
    row->addWidget(spinner);
    auto* text = new QLabel(*status_, statusRow);
    setTextRole(text, TextRole::bodySmall);
    row->addWidget(text, 1);
    column->addWidget(statusRow);
  }
  auto* packs = new QWidget(body_);
  packs->setObjectName(QStringLiteral("parallel-packs"));
  auto* flow = new FlowLayout(packs, 8, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const BilingualPack& pack : bilingualPacks(*c.moduleManager)) {
    auto* chip = new Chip(localizedName(pack, language), true, packs);
    chip->setObjectName(QStringLiteral("pack-") + pack.id);
    if (!missingPackBibles(*c.moduleManager, pack).isEmpty())
      chip->setIcon(blockIcon(BlockIcon::download, currentTheme().scheme.onSurface, 16));
    // The reason serves three ends below: it replaces the titles in the tooltip, disables the
    // chip, and is what a tap on the disabled chip shows.
    const std::optional<QString> unavailable = packUnavailableReason(*c.moduleManager, pack.modules, language);
    chip->setToolTip(unavailable ? *unavailable : packTooltip(c, pack));
    chip->setChecked(packIsCurrentArrangement(pack, currentId, parallels));
    // While a status is shown, every chip is disabled, so a second pack can't be started from this
    // sheet. A chip disabled for that reason alone has no tap filter and stays silent.
    chip->setEnabled(!status_ && !unavailable);
    if (unavailable) new UnavailablePackTap(*unavailable, chip);
    // The pack is captured by value because the loop variable is gone by the time of the tap. The
    // clicked signal comes from the user and not from setChecked, so marking the current
    // arrangement opens nothing.
    connect(chip, &QAbstractButton::clicked, this, guarded([this, pack] {
              // A chip shows the arrangement; a tap never unselects it by itself.
              openPack(pack);
            }));
    flow->addWidget(chip);
  }
  column->addWidget(packs);

  auto* chooseRow = new QWidget(body_);
  auto* chooseLayout = new QHBoxLayout(chooseRow);
  chooseLayout->setContentsMargins(0, 12, 0, 0);
  auto* chooseLabel =
      new QLabel(localize("직접 고르기 (최대 {0}개, 고른 순서대로)", {QString::number(kMaxParallels)}), chooseRow);
  setTextRole(chooseLabel, TextRole::titleSmall);
  chooseLabel->setWordWrap(true);
  chooseLayout->addWidget(chooseLabel, 1);
  {
    // Hidden while nothing is chosen, its room kept: the first tick must not
    // move the list under the pointer (the heading wrapping anew, the row growing).
    auto* clear = new QPushButton(localize("모두 빼기"), chooseRow);
    clear->setObjectName(QStringLiteral("parallel-clear"));
    setButtonStyle(clear, "text");
    connect(clear, &QPushButton::clicked, this, &ParallelSettingsSheet::clearChosen);
    QSizePolicy policy = clear->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    clear->setSizePolicy(policy);
    // The button follows the local list, not the parallels shown in the reader.
    clear->setVisible(!chosen_.isEmpty());
    chooseLayout->addWidget(clear);
  }
  column->addWidget(chooseRow);

  const QStringList candidates = parallelCandidates(c);
  // The loop below then adds no rows, and the hint points to the packs, which can bring in a
  // second Bible.
  if (candidates.isEmpty()) {
    auto* hint = new QLabel(localize("역본을 하나 더 받으면 나란히 볼 수 있습니다. 위의 대역 성경을 누르면 받아서 "
                                     "바로 펼칩니다."),
                            body_);
    hint->setObjectName(QStringLiteral("parallel-hint"));
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::bodySmall);
    column->addWidget(hint);
  }
  for (const QString& id : candidates) {
    auto* row = new QWidget(body_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* box = new QCheckBox(moduleTitle(c, id), row);
    box->setObjectName(QStringLiteral("parallel-") + id);
    // indexOf gives -1 for an id that isn't chosen, so adding 1 yields 0 for unticked and 1, 2, 3
    // for the places in order.
    const int position = static_cast<int>(chosen_.indexOf(id)) + 1;
    // Set before the signal is connected; the other way round, restoring a tick would count as a
    // toggle and ask for another rebuild.
    box->setChecked(position > 0);
    // Toggling ends in a rebuild that replaces this very box, so it can't run inside the box's own
    // signal. With the sheet as context, the pending call is dropped if the sheet is destroyed
    // first.
    connect(box, &QCheckBox::toggled, this, guarded([this, id](bool on) {
              // Rebuilt after the click has been delivered.
              QTimer::singleShot(0, this, [this, id, on] { toggle(id, on); });
            }));
    layout->addWidget(box, 1);
    auto* badge = new PositionBadge(position, row);
    badge->setObjectName(QStringLiteral("parallel-position-") + id);
    badge->setProperty("position", position);
    layout->addWidget(badge);
    column->addWidget(row);
  }

  auto* buttons = new QWidget(body_);
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 12, 0, 0);
  buttonRow->addStretch();
  // Depends on what the reader shows now, whatever is ticked here. Applying with nothing ticked
  // hands over the same empty list as this button.
  if (!parallels.isEmpty()) {
    auto* off = new QPushButton(localize("나란히 보기 끄기"), buttons);
    off->setObjectName(QStringLiteral("parallel-off"));
    setButtonStyle(off, "text");
    connect(off, &QPushButton::clicked, this, &ParallelSettingsSheet::turnOff);
    buttonRow->addWidget(off);
  }
  auto* apply = new QPushButton(localize("이대로 보기"), buttons);
  apply->setObjectName(QStringLiteral("parallel-apply"));
  setButtonStyle(apply, "filled");
  connect(apply, &QPushButton::clicked, this, &ParallelSettingsSheet::applyChosen);
  buttonRow->addWidget(apply);
  column->addWidget(buttons);
  column->addStretch();
  if (!focusedName.isEmpty()) {
    // Controls keep their object names across rebuilds, which is how the new one is found. If the
    // name no longer exists, the focus stays released.
    if (auto* successor = body_->findChild<QWidget*>(focusedName)) successor->setFocus(Qt::OtherFocusReason);
  }
}

BottomSheet* openParallelSettingsSheet(QWidget* context, AppController& controller) {
  BottomSheetOptions options;
  options.draggable = true;
  options.maxHeightFraction = 1.0;
  auto* content = new ParallelSettingsSheet(controller);
  // The column takes at most 85 % of the window's height.
  const int windowHeight = context && context->window() ? context->window()->height() : 800;
  content->setMaximumHeight(static_cast<int>(windowHeight * 0.85));
  // The smaller value wins so that the minimum can't pass the maximum: a window 400 high gives 340
  // for both, one 800 high gives 420 and 680.
  content->setMinimumHeight(std::min(420, static_cast<int>(windowHeight * 0.85)));
  BottomSheet* sheet = BottomSheet::open(context, content, options);
  QPointer<BottomSheet> guard(sheet);
  // The bottom sheet is the connection's context, so the link ends with it, and the guard covers a
  // pointer already cleared.
  QObject::connect(content, &ParallelSettingsSheet::closeRequested, sheet, guarded([guard] {
                     if (guard) guard->dismiss(true);
                   }));
  return sheet;
}

QCoro::Task<> showParallelSettingsSheet(QWidget* context, AppController& controller) {
  // A guarded pointer is kept across the wait, since the bottom sheet may be destroyed before the
  // coroutine resumes.
  QPointer<BottomSheet> sheet = openParallelSettingsSheet(context, controller);
  co_await BottomSheet::waitClosed(sheet);
}

}  // namespace tarvene
