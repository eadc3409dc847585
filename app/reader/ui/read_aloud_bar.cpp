/*
 * Builds the row of listening controls and the volume dialog that one of them opens. The
 * constructor reads the speech controller once to fill the label, icons, texts and check marks,
 * and connects no notification, so a bar shows the state at the moment it was made. Clicks and
 * menu choices go the other way, through guarded lambdas into the read-aloud operations. The
 * dialog differs: it stays subscribed to the app controller and refreshes itself on every change.
 */
#include "reader/ui/read_aloud_bar.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "reader/data/book_list.h"
#include "speech/speech_controller.h"

namespace tarvene {

QString readAloudStatusText(AppController& controller) {
  const auto& current = speechController(controller).current;
  if (!current) return {};
  const auto info = bookInfo(controller, current->book);
  const QString book = info ? info->abbreviation : QString::number(current->book);
  return localize("{0} {1}:{2} 읽는 중", {book, QString::number(current->chapter), QString::number(current->verse)});
}

// Fifteen significant digits hide binary noise (0.9 does not become 0.90000000000000002) and 'g'
// drops trailing zeros. So 1.0 first comes out as "1" and gets ".0" back, while 0.75 is left as it
// is. A number in exponent form is left alone, since ".0" after the exponent would make no sense.
QString readRateLabel(double rate) {
  QString number = QString::number(rate, 'g', 15);
  if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e'))) number += QStringLiteral(".0");
  return localize("{0}배", {number});
}

// Zero and below is silent; the low icon covers values under 0.5, so 0.4 is low and exactly 0.5 is
// already loud.
ReaderIcon volumeIcon(double volume) {
  if (volume <= 0) return ReaderIcon::speakerOff;
  return volume < 0.5 ? ReaderIcon::speakerLow : ReaderIcon::speakerLoud;
}

QString readRepeatTooltip(bool repeatRange) {
  return repeatRange ? localize("선택한 범위 반복") : localize("절 반복 듣기");
}

// Counts of 1 and below share the "once" wording, so a count of 0 never reads as "0 times".
QString readRepeatItemLabel(int count) {
  return count <= 1 ? localize("한 번씩") : localize("{0}번 반복", {QString::number(count)});
}

ReadAloudBar::ReadAloudBar(AppController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("read-aloud-bar"));
  const auto& theme = currentTheme();
  const auto& speech = speechController(controller);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(4);

  auto* stop = new QToolButton(this);
  stop->setObjectName(QStringLiteral("listen-stop"));
  stop->setIcon(readerIcon(ReaderIcon::stopCircle, theme.scheme.primary, 26));
  stop->setIconSize(QSize(26, 26));
  stop->setToolTip(localize("읽기 멈추기"));
  stop->setAutoRaise(true);
  connect(stop, &QToolButton::clicked, this, guarded([this] { stopListening(controller_); }));
  row->addWidget(stop);

  status_ = new QLabel(readAloudStatusText(controller), this);
  status_->setObjectName(QStringLiteral("listen-status"));
  setTextRole(status_, TextRole::bodyMedium);
  status_->setMinimumWidth(0);
  // Ignored takes the text's width out of the layout: a long status is cut off instead of pushing
  // the buttons out of a narrow window.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(status_, 1);

  repeat_ = new QToolButton(this);
  repeat_->setObjectName(QStringLiteral("listen-repeat"));
  repeat_->setToolTip(readRepeatTooltip(speech.repeatRange));
  // A count of 1 means plain reading: ink-coloured icon and no text. From 2 on the icon takes the
  // primary colour and "×2" stands beside it.
  const bool repeating = speech.repeatCount >= 2;
  repeat_->setIcon(readerIcon(ReaderIcon::repeat, repeating ? theme.scheme.primary : theme.ink(), 20));
  repeat_->setIconSize(QSize(20, 20));
  if (speech.repeatCount > 1) {
    repeat_->setText(QStringLiteral("×%1").arg(speech.repeatCount));
    repeat_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  repeat_->setAutoRaise(true);
  repeat_->setPopupMode(QToolButton::InstantPopup);
  // The button is given as parent because setMenu does not take ownership; this way the menu is
  // deleted with the bar.
  auto* repeatMenu = new QMenu(repeat_);
  for (int count = 1; count <= 3; ++count) {
    QAction* item = repeatMenu->addAction(readRepeatItemLabel(count));
    item->setCheckable(true);
    item->setChecked(count == speech.repeatCount);
    // The count is captured by value, since the loop variable is gone by the time an item is
    // chosen.
    connect(item, &QAction::triggered, this, guarded([this, count] { setReadRepeat(controller_, count); }));
  }
  repeat_->setMenu(repeatMenu);
  row->addWidget(repeat_);

  volume_ = new QToolButton(this);
  volume_->setObjectName(QStringLiteral("listen-volume"));
  volume_->setToolTip(localize("소리 크기"));
  volume_->setIcon(readerIcon(volumeIcon(speech.volume), theme.ink()));
  volume_->setAutoRaise(true);
  connect(volume_, &QToolButton::clicked, this, guarded([this] { showReadVolumeDialog(this, controller_); }));
  row->addWidget(volume_);

  rate_ = new QToolButton(this);
  rate_->setObjectName(QStringLiteral("listen-rate"));
  rate_->setToolTip(localize("읽는 빠르기"));
  rate_->setIcon(readerIcon(ReaderIcon::speed, theme.ink(), 20));
  rate_->setIconSize(QSize(20, 20));
  rate_->setText(readRateLabel(speech.rate));
  rate_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  rate_->setAutoRaise(true);
  rate_->setPopupMode(QToolButton::InstantPopup);
  auto* rateMenu = new QMenu(rate_);
  // The menu marks no current rate; the button's own text shows it.
  for (double rate : kReadRates) {
    QAction* item = rateMenu->addAction(readRateLabel(rate));
    connect(item, &QAction::triggered, this, guarded([this, rate] { setReadRate(controller_, rate); }));
  }
  rate_->setMenu(rateMenu);
  row->addWidget(rate_);
}

QWidget* showReadVolumeDialog(QWidget* context, AppController& controller) {
  // The parent is the window, not the bar, so the dialog outlives a bar that is deleted while it
  // is open. A null context gives a dialog without a parent.
  auto* dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(QStringLiteral("read-volume-dialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(localize("소리 크기"));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(localize("소리 크기"), dialog);
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* row = new QHBoxLayout;
  const auto& theme = currentTheme();
  auto* low = new QLabel(dialog);
  low->setPixmap(readerIconPixmap(ReaderIcon::speakerLow, theme.secondaryInk(), 18));
  row->addWidget(low);
  auto* slider = new QSlider(Qt::Horizontal, dialog);
  slider->setObjectName(QStringLiteral("read-volume-slider"));
  // Whole steps 0 to 10 stand for volumes 0.0 to 1.0, because QSlider holds integers.
  slider->setRange(0, 10);
  slider->setPageStep(1);
  slider->setMinimumWidth(220);
  row->addWidget(slider, 1);
  auto* value = new QLabel(dialog);
  value->setObjectName(QStringLiteral("read-volume-value"));
  value->setMinimumWidth(44);
  row->addWidget(value);
  auto* loud = new QLabel(dialog);
  loud->setPixmap(readerIconPixmap(ReaderIcon::speakerLoud, theme.secondaryInk(), 18));
  row->addWidget(loud);
  column->addLayout(row);
  auto* buttons = new QDialogButtonBox(dialog);
  auto* close = buttons->addButton(localize("닫기"), QDialogButtonBox::AcceptRole);
  setButtonStyle(close, "text");
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  column->addWidget(buttons);

  // The slider shows the stored volume after every notification.
  auto sync = [slider, value, &controller] {
    // Slider and label round separately: a stored 0.37 puts the slider at 4 but reads "37%".
    // Rounding also matters for values such as 0.29, where times 100 gives slightly under 29 and a
    // plain cast would show 28.
    const double volume = speechController(controller).volume;
    // Without the blocker setValue would emit valueChanged and write the rounded step back,
    // turning a stored 0.37 into 0.4.
    const QSignalBlocker block(slider);
    slider->setValue(static_cast<int>(std::lround(volume * 10)));
    value->setText(QStringLiteral("%1%").arg(std::lround(volume * 100)));
  };
  sync();
  // With the dialog as context object the connection ends when the dialog is destroyed, so the
  // captured slider and label are not touched afterwards.
  QObject::connect(&controller, &AppController::changed, dialog, sync);
  QObject::connect(slider, &QSlider::valueChanged, dialog,
                   guarded([&controller](int step) { setReadVolume(controller, step / 10.0); }));
  // open() returns at once, so the caller gets a live dialog; the pointer dangles after closing
  // because of WA_DeleteOnClose.
  dialog->open();
  return dialog;
}

}  // namespace tarvene
