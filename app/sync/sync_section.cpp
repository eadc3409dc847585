/*
 * Builds the settings section for syncing, with one card for Google Drive and one for a shared
 * folder. The section edits no widgets in place: build() makes both cards anew from the
 * controller's state and a few members, and rebuildNow() swaps them for the old ones, either after
 * the controller's changed signal or directly. What must outlive a rebuild, such as the typed key,
 * its error message, the busy flag and whether the key is revealed, is therefore kept in the
 * section. Buttons start coroutines that ask for confirmation where needed and then call the sync
 * service. The section can be destroyed while such a coroutine waits, so those that use it
 * afterwards check a QPointer first.
 */
#include "sync/sync_section.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/ui/flow_layout.h"
#include "core/ui/modal_result.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/sync_icons.h"
#include "core/ui/theme.h"
#include "sync/google_sync.h"
#include "sync/sync_file.h"
#include "sync/sync_service.h"

namespace tarvene {

namespace {

// A dialog of the section: a text, an optional check box, "취소" and the emphasised answer.
class SyncConfirmDialog : public QDialog {
 public:
  // An empty title leaves out both the window title and the heading, and an empty check text
  // leaves out the check box.
  SyncConfirmDialog(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                    const QString& check = {})
      : QDialog(parent) {
    setObjectName(QStringLiteral("sync-confirm"));
    if (!title.isEmpty()) setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (!title.isEmpty()) {
      auto* heading = new QLabel(title);
      setTextRole(heading, TextRole::titleMedium);
      layout->addWidget(heading);
    }
    auto* body = new QLabel(text);
    body->setWordWrap(true);
    body->setMinimumWidth(320);
    layout->addWidget(body);
    if (!check.isEmpty()) {
      check_ = new QCheckBox(check);
      check_->setObjectName(QStringLiteral("sync-confirm-check"));
      layout->addWidget(check_);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localize("취소"));
    cancel->setObjectName(QStringLiteral("sync-confirm-cancel"));
    auto* ok = new QPushButton(yes);
    ok->setObjectName(QStringLiteral("sync-confirm-yes"));
    // Enter gives the confirming answer, also in the dialogs that delete files.
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(ok, &QPushButton::clicked, this, guarded([this] { accept(); }));
  }
  // Also false when the dialog was built without a check box.
  bool checked() const { return check_ && check_->isChecked(); }

 private:
  QCheckBox* check_ = nullptr;
};

struct ConfirmAnswer {
  bool yes = false;
  bool checked = false;
};

// The strings are taken by value because a coroutine's reference parameters could dangle once it
// suspends. Closing the dialog in any way other than accepting it, Escape included, leaves yes
// false.
QCoro::Task<ConfirmAnswer> askSync(QWidget* parent, QString title, QString text, QString yes, QString check = {}) {
  auto* dialog = new SyncConfirmDialog(parent->window(), title, text, yes, check);
  auto answer = modalResult(dialog, [](SyncConfirmDialog& d) {
    return ConfirmAnswer{d.result() == QDialog::Accepted, d.checked()};
  });
  co_return co_await std::move(answer);
}

// The name is used twice, as object name and in the style's # selector. That confines background
// and rounding to the card itself; a plain QFrame rule would also reach labels inside it, since
// QLabel is a QFrame.
QFrame* raisedCard(const char* name) {
  auto* card = new QFrame;
  card->setObjectName(QString::fromLatin1(name));
  const auto& theme = currentTheme();
  card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                          .arg(QString::fromLatin1(name), panelSurfaceColor(theme).name(QColor::HexArgb)));
  return card;
}

QLabel* wrapped(const QString& text, TextRole role = TextRole::bodyMedium) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

QPushButton* actionButton(const char* name, const QString& text, std::optional<SyncIcon> icon, bool emphasised = false) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  // An emphasised button is drawn on the primary colour, so its icon takes the contrasting one.
  if (icon) button->setIcon(syncIcon(*icon, emphasised ? currentTheme().scheme.onPrimary : currentTheme().scheme.primary));
  if (emphasised) button->setDefault(true);
  return button;
}

QWidget* headerRow(const QIcon& icon, const QString& title, QWidget* trailing = nullptr) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* glyph = new QLabel;
  glyph->setPixmap(icon.pixmap(24, 24));
  layout->addWidget(glyph);
  auto* heading = new QLabel(title);
  setTextRole(heading, TextRole::titleMedium);
  // The stretch gives the heading all spare width and pushes the trailing widget to the right
  // edge.
  layout->addWidget(heading, 1);
  if (trailing) layout->addWidget(trailing);
  return row;
}

// Even-width figures for the key (this Qt has no font-feature switch).
QFont keyFont(const QFont& base) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A QFont holds its size either in pixels or in points, and the getter of the unused unit
  // returns -1. Whichever is set is copied, so the key has the size of the text around it.
  if (base.pixelSize() > 0)
    font.setPixelSize(base.pixelSize());
  else if (base.pointSizeF() > 0)
    font.setPointSizeF(base.pointSizeF());
  return font;
}

void tell(const QString& text) {
  SnackbarRequest request;
  request.text = text;
  appMessenger().show(std::move(request));
}

}  // namespace

// Both times are converted to local time before the dates are compared, because near midnight the
// UTC date can be another day. A sync earlier today reads "14:05"; one from yesterday shows its
// date too.
QString formatSyncTime(const QDateTime& time, const QDateTime& now) {
  const QDateTime local = time.toLocalTime();
  if (local.date() == now.toLocalTime().date()) return local.toString(QStringLiteral("HH:mm"));
  return local.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
}

// The order decides what wins: a running sync hides the last failure, and a failure hides the time
// of the last success.
QString syncStatusText(AppController& controller) {
  if (controller.syncRunning) return localize("동기화하는 중…");
  if (controller.syncMessage) return localize("동기화하지 못했습니다: {0}", {*controller.syncMessage});
  const auto& last = syncState(controller).lastSyncAt;
  if (!last) return localize("아직 동기화하지 않았습니다");
  return localize("마지막 동기화 {0}", {formatSyncTime(*last, controller.clock().now())});
}

// Another device without a name, or with an empty one, is told apart by the start of its id:
// "3f9c21ab" is shown with "3f9c".
QString syncDeviceTitle(const SyncDevice& device) {
  if (device.isThisDevice) return localize("{0} (이 기기)", {device.name.value_or(syncDeviceName())});
  if (device.name && !device.name->isEmpty()) return *device.name;
  return localize("다른 기기 {0}", {device.id.left(4)});
}

// The first cards are built at once, so the section is never empty. Later changes of the
// controller only schedule a rebuild.
SyncSection::SyncSection(AppController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("sync-section"));
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  connect(&controller_, &AppController::changed, this, guarded([this] { rebuild_.schedule(); }));
  rebuildNow();
}

void SyncSection::rebuildNow() {
  // The cards built now already show the current state, so a rebuild still pending would only
  // repeat the work.
  rebuild_.cancel();
  // The new cards are complete before the old ones are touched, so the layout passes straight from
  // one to the other.
  QWidget* next = build();
  if (content_) {
    // The pressed button goes with the old cards: the section keeps the focus,
    // else it would move to the next control and scroll the page to it.
    keepFocusFrom(content_, this);
    // replaceWidget hands back the layout item of the old widget, and the caller owns it. Deleting
    // it frees the item only, not the widget.
    delete outer_->replaceWidget(content_, next);
    content_->hide();
    // Not deleted directly: submitSyncKey() rebuilds while the click of a button inside the old
    // cards is still being delivered, and that button must exist until its signal returns.
    content_->deleteLater();
  } else {
    outer_->addWidget(next);
  }
  content_ = next;
  // Shown now, not on the layout's later turn: the page keeps its height meanwhile.
  if (isVisible()) next->show();
}

QWidget* SyncSection::build() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(16, 0, 16, 18);
  layout->setSpacing(12);
  layout->addWidget(googleCard());
  layout->addWidget(folderCard());
  return column;
}

QWidget* SyncSection::googleCard() {
  AppController& c = controller_;
  const auto& scheme = currentTheme().scheme;
  const bool on = currentSyncMode(c) == SyncMode::google;
  // Both cards read the same message, so it counts as a failure only on the card whose mode is on.
  const bool failed = on && c.syncMessage.has_value();
  auto* card = raisedCard("sync-google");
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 14, 16, 14);
  QWidget* chip = nullptr;
  // While the key of another device is still to be entered, the connection is not complete, and
  // the "on" chip is left out.
  if (on && !needsSyncKeyEntry(c)) {
    auto* label = new QLabel(localize("켜짐"));
    label->setObjectName(QStringLiteral("sync-google-on"));
    label->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 2px 8px; background: %1; color: %2;")
                             .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
    chip = label;
  }
  layout->addWidget(headerRow(syncIcon(on ? SyncIcon::cloudFilled : SyncIcon::cloud, failed ? scheme.error : scheme.primary),
                              localize("Google Drive로 동기화"), chip));
  if (!on) {
    layout->addWidget(wrapped(localize(
        "휴대폰·태블릿·컴퓨터 어디서나 책갈피·형광펜·노트·포스트잇·손글씨·읽기표가 저절로 맞춰집니다. 자료는 내 Google "
        "Drive 안의 앱 전용 숨은 공간에, 기기끼리만 아는 동기화 키로 암호화해 둡니다 — 타르벤 개발자도 볼 수 없습니다.")));
  } else {
    auto* account = wrapped(connectedDriveAccount(c).value_or(localize("Google 계정")), TextRole::titleSmall);
    account->setObjectName(QStringLiteral("sync-google-account"));
    layout->addWidget(account);
    auto* status = wrapped(syncStatusText(c), TextRole::bodySmall);
    status->setObjectName(QStringLiteral("sync-google-status"));
    if (c.syncMessage) status->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    layout->addWidget(status);
    if (needsSyncKeyEntry(c)) layout->addWidget(keyEntryCard());
    const auto& devices = syncState(c).devices;
    const bool otherDevice =
        std::any_of(devices.begin(), devices.end(), [](const SyncDevice& d) { return !d.isThisDevice; });
    // A list holding nothing but this device tells the user nothing and stays hidden. A single
    // entry is shown if it is another device.
    if (devices.size() >= 2 || otherDevice) {
      layout->addWidget(wrapped(localize("맞추는 기기"), TextRole::labelLarge));
      for (const SyncDevice& device : devices) layout->addWidget(deviceRow(device));
    }
    if (shownSyncKey(c)) layout->addWidget(keyCard());
  }

  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons);
  QPointer<SyncSection> self(this);
  if (on) {
    auto* now = actionButton("sync-google-now", localize("지금 동기화"), SyncIcon::syncArrows);
    now->setEnabled(!c.syncRunning);
    // The lambda holds the controller, not the section. The button is disabled while a sync runs,
    // and the next rebuild after the run enables it again.
    connect(now, &QPushButton::clicked, this, guarded([&c] { c.syncNow(); }));
    flow->addWidget(now);
    if (syncState(c).needsReconnect) {
      auto* again = actionButton("sync-google-reconnect", localize("다시 연결"), std::nullopt);
      connect(again, &QPushButton::clicked, this, guarded([this] { spawn(connectGoogleAction()); }));
      flow->addWidget(again);
    }
    auto* off = actionButton("sync-google-off", localize("끄기"), std::nullopt);
    connect(off, &QPushButton::clicked, this, guarded([this] { spawn(confirmTurnOff()); }));
    flow->addWidget(off);
    // Starting over with a new key is offered in both situations: when this device has a key to
    // show, and when it is waiting for one the user may no longer have.
    if (shownSyncKey(c) || needsSyncKeyEntry(c)) {
      auto* lost = actionButton("sync-google-new-key", localize("키를 잊었을 때"), std::nullopt);
      connect(lost, &QPushButton::clicked, this, guarded([this] { spawn(confirmNewKey()); }));
      flow->addWidget(lost);
    }
  } else if (googleSignInConfigured()) {
    // Connecting is offered only if this build has a sign-in configuration; otherwise a note takes
    // the button's place.
    auto* connectButton = actionButton("sync-google-connect", localize("Google 계정 연결"), SyncIcon::personCheck);
    connect(connectButton, &QPushButton::clicked, this, guarded([this] { spawn(connectGoogleAction()); }));
    flow->addWidget(connectButton);
  } else {
    auto* missing = wrapped(localize("이 빌드에는 Google 로그인 설정이 없어 Google Drive로 동기화할 수 없습니다."),
                            TextRole::bodySmall);
    missing->setObjectName(QStringLiteral("sync-google-unconfigured"));
    missing->setProperty("inkRole", QStringLiteral("secondary"));
    layout->addWidget(missing);
  }
  // Without a sign-in configuration no button was added. The row then has no parent that would
  // delete it, so it is deleted here.
  if (!flow->isEmpty()) layout->addWidget(buttons);
  else delete buttons;
  return card;
}

QWidget* SyncSection::folderCard() {
  AppController& c = controller_;
  const auto& scheme = currentTheme().scheme;
  const bool on = currentSyncMode(c) == SyncMode::folder;
  const bool failed = on && c.syncMessage.has_value();
  auto* card = raisedCard("sync-folder");
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 14, 16, 14);
  layout->addWidget(headerRow(syncIcon(on ? SyncIcon::syncArrows : SyncIcon::folder, failed ? scheme.error : scheme.primary),
                              localize("폴더로 동기화 (컴퓨터끼리)")));
  layout->addWidget(wrapped(
      localize("OneDrive·Google Drive·Dropbox처럼 기기끼리 맞춰지는 폴더를 고르면, 그 폴더를 거쳐 다른 컴퓨터와 "
               "맞춰집니다. 암호화하지 않은 파일로 둡니다.")));
  // The path and status appear only while folder mode is on and a folder is set. The status text
  // is the same one the Google card uses.
  if (const auto folder = syncFolderPath(c); on && folder) {
    auto* path = new QLabel;
    path->setObjectName(QStringLiteral("sync-folder-path"));
    path->setToolTip(*folder);
    // Long paths lose their middle, so the drive and the last folder stay readable within 420
    // pixels. The tooltip has the whole path.
    path->setText(path->fontMetrics().elidedText(*folder, Qt::ElideMiddle, 420));
    layout->addWidget(path);
    auto* status = wrapped(syncStatusText(c), TextRole::bodySmall);
    status->setObjectName(QStringLiteral("sync-folder-status"));
    if (c.syncMessage) status->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    layout->addWidget(status);
  }
  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons);
  auto* choose = actionButton("sync-folder-choose", on ? localize("폴더 바꾸기") : localize("동기화 폴더 고르기"),
                              SyncIcon::openFolder);
  connect(choose, &QPushButton::clicked, this, guarded([this] { spawn(chooseSyncFolder()); }));
  flow->addWidget(choose);
  if (on) {
    auto* now = actionButton("sync-folder-now", localize("지금 동기화"), SyncIcon::syncArrows);
    now->setEnabled(!c.syncRunning);
    connect(now, &QPushButton::clicked, this, guarded([&c] { c.syncNow(); }));
    flow->addWidget(now);
    auto* off = actionButton("sync-folder-off", localize("끄기"), std::nullopt);
    // Turning off means setting no folder. Unlike on the Google card, no question is asked first.
    connect(off, &QPushButton::clicked, this, guarded([&c] { spawn(setSyncFolder(c, std::nullopt)); }));
    flow->addWidget(off);
  }
  layout->addWidget(buttons);
  return card;
}

QWidget* SyncSection::deviceRow(const SyncDevice& device) {
  const auto& scheme = currentTheme().scheme;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("sync-device-") + device.id);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  // This device falls back to its own computed name. Another device without a name gives an empty
  // string, which matches neither prefix below and so gets the laptop icon.
  const QString name = device.isThisDevice ? device.name.value_or(syncDeviceName()) : device.name.value_or(QString());
  const bool phone = name.startsWith(QLatin1String("Android")) || name.startsWith(QLatin1String("iPhone"));
  auto* glyph = new QLabel;
  // The padlock takes precedence over the device type, since a file sealed with another key needs
  // the user's attention.
  glyph->setPixmap(device.isUnreadable ? syncIcon(SyncIcon::padlock, scheme.error).pixmap(20, 20)
                                       : syncIcon(phone ? SyncIcon::phone : SyncIcon::laptop, scheme.onSurfaceVariant).pixmap(20, 20));
  layout->addWidget(glyph);
  auto* text = new QVBoxLayout;
  auto* title = new QLabel(syncDeviceTitle(device));
  title->setObjectName(QStringLiteral("sync-device-title"));
  text->addWidget(title);
  // An unreadable device shows the reason instead of a time. If the time is unknown, the text is
  // left with an empty place for it.
  auto* subtitle = new QLabel(device.isUnreadable
                                  ? localize("동기화 키가 달라 열 수 없음")
                                  : localize("고친 때 {0}", {device.modified ? formatSyncTime(*device.modified, controller_.clock().now()) : QString()}));
  subtitle->setObjectName(QStringLiteral("sync-device-subtitle"));
  setTextRole(subtitle, TextRole::bodySmall);
  text->addWidget(subtitle);
  layout->addLayout(text, 1);
  // Only other devices can be removed; the own file would be written again in the next round
  // because it is missing.
  if (!device.isThisDevice) {
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("sync-device-remove"));
    remove->setIcon(syncIcon(SyncIcon::trash, scheme.onSurfaceVariant));
    remove->setIconSize(QSize(18, 18));
    remove->setToolTip(localize("목록에서 지우기"));
    remove->setAutoRaise(true);
    // The id is copied because the reference points into the controller's device list, which can
    // be replaced before the button is clicked.
    const QString id = device.id;
    connect(remove, &QToolButton::clicked, this, guarded([this, id] { spawn(confirmRemoveDevice(id)); }));
    layout->addWidget(remove);
  }
  return row;
}

QWidget* SyncSection::keyEntryCard() {
  const auto& scheme = currentTheme().scheme;
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("sync-key-entry"));
  box->setStyleSheet(QStringLiteral("QFrame#sync-key-entry { background: %1; border: 1px solid %2; border-radius: 10px; }")
                         .arg(scheme.primaryContainer.name(), scheme.outlineVariant.name()));
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(wrapped(localize("이미 다른 기기에서 동기화하고 있습니다. 그 기기의 설정 → 백업·동기화에 보이는 "
                                     "동기화 키를 넣어 주세요.")));
  layout->addWidget(wrapped(localize("동기화 키"), TextRole::labelMedium));
  // Filled from the member, so a rebuild in the middle of typing doesn't lose the text.
  auto* field = new QLineEdit(keyText_);
  field->setObjectName(QStringLiteral("sync-key-input"));
  field->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX-XXXX-XXXX"));
  field->setFont(keyFont(field->font()));
  // textEdited reports only the user's edits, so the setText below does not call this handler
  // again.
  connect(field, &QLineEdit::textEdited, this, guarded([this, field](const QString& text) {
            const int at = field->cursorPosition();
            keyText_ = text.toUpper();
            if (keyText_ != text) {
              field->setText(keyText_);
              // setText moves the cursor to the end. Without this line, a small letter typed in
              // the middle of "AB-CD" would send the next one to the end of the field.
              field->setCursorPosition(at);
            }
          }));
  // Enter doesn't go through the disabled button, so the busy flag is checked here as well.
  connect(field, &QLineEdit::returnPressed, this, guarded([this] {
            if (!keyBusy_) spawn(submitSyncKey());
          }));
  layout->addWidget(field);
  if (keyMessage_) {
    auto* error = wrapped(*keyMessage_, TextRole::bodySmall);
    error->setObjectName(QStringLiteral("sync-key-message"));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    layout->addWidget(error);
  }
  auto* submit = actionButton("sync-key-submit", localize("키 넣기"), std::nullopt, true);
  // The flag is read once, while building. submitSyncKey() therefore rebuilds after each change of
  // it.
  submit->setEnabled(!keyBusy_);
  connect(submit, &QPushButton::clicked, this, guarded([this] { spawn(submitSyncKey()); }));
  layout->addWidget(submit, 0, Qt::AlignRight);
  return box;
}

QWidget* SyncSection::keyCard() {
  const auto& scheme = currentTheme().scheme;
  // Copied into the handler of the copy button below, so copying yields the real key even while
  // the label shows the mask.
  const QString key = shownSyncKey(controller_).value_or(QString());
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("sync-key-card"));
  box->setStyleSheet(QStringLiteral("QFrame#sync-key-card { border: 1px solid %1; border-radius: 10px; }")
                         .arg(scheme.outlineVariant.name()));
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(wrapped(localize("동기화 키"), TextRole::titleSmall));
  layout->addWidget(wrapped(localize("다른 기기에서 Google 계정을 연결할 때 이 키를 넣습니다. 남에게 보여 주지 마세요."),
                            TextRole::bodySmall));
  auto* row = new QHBoxLayout;
  auto* code = new QLabel(keyRevealed_ ? key : QStringLiteral("****-****-****-****-****"));
  code->setObjectName(QStringLiteral("sync-key-code"));
  QFont mono = keyFont(code->font());
  // One fifth larger than the surrounding text. Multiplying first keeps the integer division exact
  // to the pixel: 15 gives 90 / 5 = 18, and 14 gives 84 / 5 = 16, rounded down.
  if (mono.pixelSize() > 0)
    mono.setPixelSize(mono.pixelSize() * 6 / 5);
  else if (mono.pointSizeF() > 0)
    mono.setPointSizeF(mono.pointSizeF() * 1.2);
  code->setFont(mono);
  // The mask can't be selected, so nobody copies asterisks by mistake.
  if (keyRevealed_) code->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(code, 1);
  auto* reveal = new QToolButton;
  reveal->setObjectName(QStringLiteral("sync-key-reveal"));
  reveal->setAutoRaise(true);
  reveal->setIcon(syncIcon(keyRevealed_ ? SyncIcon::eyeOff : SyncIcon::eye, scheme.onSurfaceVariant));
  reveal->setToolTip(keyRevealed_ ? localize("가리기") : localize("보기"));
  connect(reveal, &QToolButton::clicked, this, guarded([this] {
            // Only the flag changes here; the rebuild that follows swaps the text, icon and
            // tooltip together.
            keyRevealed_ = !keyRevealed_;
            rebuild_.schedule();
          }));
  row->addWidget(reveal);
  auto* copy = new QToolButton;
  copy->setObjectName(QStringLiteral("sync-key-copy"));
  copy->setAutoRaise(true);
  copy->setIcon(syncIcon(SyncIcon::copy, scheme.onSurfaceVariant));
  copy->setToolTip(localize("복사"));
  connect(copy, &QToolButton::clicked, this, guarded([key] {
            QApplication::clipboard()->setText(key);
            tell(localize("동기화 키를 복사했습니다"));
          }));
  row->addWidget(copy);
  layout->addLayout(row);
  return box;
}

// Switches to folder mode, or to another folder. Coming from Google mode it asks first, then opens
// the folder dialog, and turns Google off only once a folder is chosen, so cancelling at either
// point leaves everything as it was.
QCoro::Task<> SyncSection::chooseSyncFolder() {
  QPointer<SyncSection> self(this);
  // Taken before the first wait, so the steps after the dialogs reach the controller without going
  // through the section.
  AppController& c = controller_;
  if (currentSyncMode(c) == SyncMode::google) {
    auto asking = askSync(this, QString(), localize("Google Drive 동기화를 끄고 폴더 동기화로 바꿀까요?"), localize("바꾸기"));
    const ConfirmAnswer answer = co_await std::move(asking);
    if (!self || !answer.yes) co_return;
  }
  const auto& dialogs = platform::plugins().fileDialogs;
  // Without a dialog plugin the path stays empty, which is handled like a cancelled dialog.
  const QString path = dialogs ? dialogs->pickDirectory(localize("이 폴더로 동기화"), syncFolderPath(c).value_or(QString()),
                                                         localize("이 폴더로 동기화")) : QString();
  if (path.isEmpty() || !self) co_return;
  // The mode is read again, since it can have changed while the dialogs were open. The false keeps
  // the files on Drive; confirmTurnOff() passes its check box in the same place.
  if (currentSyncMode(c) == SyncMode::google) {
    auto off = turnOffGoogleSync(c, false);
    co_await std::move(off);
  }
  auto setting = setSyncFolder(c, path);
  co_await std::move(setting);
}

// Serves both the first connection and reconnecting. A sign-in the user cancelled ends silently,
// and any other failure is shown in a snackbar. Nothing after the wait touches the section, so no
// QPointer is needed.
QCoro::Task<> SyncSection::connectGoogleAction() {
  AppController& c = controller_;
  try {
    auto connecting = connectGoogle(c);
    co_await std::move(connecting);
  } catch (const SignInCancelled&) {
  } catch (...) {
    // Needed only as an argument for syncFailureText; its value is not used here.
    bool reconnect = false;
    tell(localize("Google 계정을 연결하지 못했습니다: {0}", {syncFailureText(std::current_exception(), reconnect)}));
  }
}

// Checks the typed key in two rebuilds: the first removes the old message and disables the button,
// the second shows the outcome.
QCoro::Task<> SyncSection::submitSyncKey() {
  // A second start while a check is waiting ends here, so two checks never run side by side.
  if (keyBusy_) co_return;
  QPointer<SyncSection> self(this);
  keyBusy_ = true;
  keyMessage_.reset();
  rebuildNow();
  auto checking = enterSyncKey(controller_, keyText_);
  const SyncKeyCheck result = co_await std::move(checking);
  // The members below belong to the section and must not be touched once it is gone.
  if (!self) co_return;
  keyBusy_ = false;
  switch (result) {
    case SyncKeyCheck::ok:
      keyMessage_.reset();
      // Only an accepted key is cleared. After every other result the text stays in the field, so
      // the user can correct it or send it again.
      keyText_.clear();
      break;
    case SyncKeyCheck::badFormat: keyMessage_ = localize("동기화 키는 4자씩 5묶음(20자)입니다."); break;
    case SyncKeyCheck::wrong: keyMessage_ = localize("다른 기기의 키와 맞지 않습니다. 다시 확인해 주세요."); break;
    case SyncKeyCheck::offline: keyMessage_ = localize("인터넷에 연결되어 있지 않습니다. 연결되면 다시 맞춥니다."); break;
  }
  // Needed even when the controller reports no change, because message and busy flag are known
  // only to the section.
  rebuildNow();
}

// The id is a value in the coroutine frame, so it outlives the row and the button that started
// this, which a rebuild can delete while the question is open.
QCoro::Task<> SyncSection::confirmRemoveDevice(QString id) {
  QPointer<SyncSection> self(this);
  auto asking = askSync(this, localize("이 기기를 지울까요?"),
                        localize("더 쓰지 않는 기기만 지우세요. 그 기기의 동기화 파일만 지워지고, 이미 맞춘 자료는 "
                                 "남습니다. 그 기기에서 다시 동기화하면 다시 나타납니다."),
                        localize("지우기"));
  const ConfirmAnswer answer = co_await std::move(asking);
  // Leaves if the user declined, or if the section went away during the question; controller_
  // below is read through the section.
  if (!self || !answer.yes) co_return;
  auto removing = removeSyncDevice(controller_, id);
  co_await std::move(removing);
}

QCoro::Task<> SyncSection::confirmTurnOff() {
  QPointer<SyncSection> self(this);
  auto asking = askSync(this, localize("Google 동기화 끄기"),
                        localize("이 기기의 책갈피·노트 등은 그대로 남습니다. 다른 기기와 더 이상 맞추지 않습니다."),
                        localize("끄기"), localize("Google Drive에 둔 동기화 파일도 지우기 (모든 기기 것)"));
  const ConfirmAnswer answer = co_await std::move(asking);
  if (!self || !answer.yes) co_return;
  // The check box decides whether the files of all devices on Drive are deleted too. It starts
  // unchecked, so plain confirmation keeps them.
  auto off = turnOffGoogleSync(controller_, answer.checked);
  co_await std::move(off);
}

// Asks first because the reset affects every device: each of them needs the new key before it can
// sync again.
QCoro::Task<> SyncSection::confirmNewKey() {
  QPointer<SyncSection> self(this);
  auto asking = askSync(this, localize("새 동기화 키로 다시 시작"),
                        localize("동기화 키를 잃었을 때 씁니다. Google Drive의 동기화 파일을 모두 지우고 새 키를 만듭니다. "
                                 "각 기기의 자료는 지워지지 않으며, 다른 기기에서 새 키를 넣으면 다시 맞춰집니다."),
                        localize("새 키 만들기"));
  const ConfirmAnswer answer = co_await std::move(asking);
  if (!self || !answer.yes) co_return;
  auto reset = resetSyncKey(controller_);
  co_await std::move(reset);
}

}  // namespace tarvene
