/*
 * Shows a failed start to the user and lets them try again, with or without moving the old files
 * aside. The constructor builds the screen, then asks for the data folder on a later turn of the
 * event loop; refresh() brings the widgets in line with the folder, busy and message state. A
 * reset moves the settings and database files, reports their new paths and then runs the same
 * retry operation as the plain button. Replaceable hooks supply the folder and the database move,
 * with defaults where they are empty.
 */
#include "core/ui/startup_failure_app.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/flow_layout.h"
#include "core/ui/theme.h"

namespace tarvene {

StartupResetHooks& startupResetHooks() {
  static StartupResetHooks hooks;
  return hooks;
}

QStringList moveDatabaseFilesAside(const QString& databasePath, const QString& tag) {
  qint64 stamp = Clock::instance().nowMs();
  // Never over an earlier move of the same millisecond.
  while (QFile::exists(databasePath + QLatin1Char('.') + tag + QLatin1Char('-') + QString::number(stamp))) ++stamp;
  // With the tag "reset" at time 1000, user.sqlite becomes user.sqlite.reset-1000 and its -wal
  // file user.sqlite.reset-1000-wal; if that first name is taken, the stamp goes to 1001.
  const QString target = databasePath + QLatin1Char('.') + tag + QLatin1Char('-') + QString::number(stamp);
  QStringList moved;
  // Without a database file its leftover companions are still moved, so a new database does not
  // pick them up.
  if (QFile::exists(databasePath)) {
    if (!QFile::rename(databasePath, target)) {
      // A journal separated from its database would corrupt it: leave the set together.
      debugLog(QStringLiteral("파일을 옮기지 못함: ") + databasePath);
      return moved;
    }
    moved << target;
  }
  // A companion that cannot be moved is logged and left out of the result; the others still go.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const QString from = databasePath + QLatin1String(suffix);
    if (!QFile::exists(from)) continue;
    const QString to = target + QLatin1String(suffix);
    if (QFile::rename(from, to))
      moved << to;
    else
      debugLog(QStringLiteral("파일을 옮기지 못함: ") + from);
  }
  return moved;
}

QStringList resetFiles(const QString& folder) {
  QStringList moved;
  const QDir dir(folder);
  // The store writes in the background; let it finish before the file moves.
  if (auto store = SettingsStore::instance()) store->waitForWrites();
  if (const auto path = moveFileAside(dir.filePath(settingsFileName()), QStringLiteral("reset"))) moved << *path;
  const QString database = dir.filePath(QStringLiteral("user.sqlite"));
  const auto& move = startupResetHooks().moveDatabaseAside;
  // An empty hook selects the default move. The database is handled whether or not a settings file
  // was moved.
  moved << (move ? move(database, QStringLiteral("reset")) : moveDatabaseFilesAside(database, QStringLiteral("reset")));
  return moved;
}

StartupFailureApp::StartupFailureApp(const QString& errorText, Retry retry, QWidget* previous, QWidget* parent)
    : QWidget(parent), errorText_(errorText), retry_(std::move(retry)) {
  setObjectName(QStringLiteral("startup-failure"));
  setWindowTitle(localize("타르벤"));
  // The cast gives null for no previous widget or one of another type; the folder is then looked
  // up afresh.
  if (auto* earlier = qobject_cast<StartupFailureApp*>(previous)) {
    supportFolder_ = earlier->supportFolder_;
    resetMessage_ = earlier->resetMessage_;
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget;
  auto* centre = new QHBoxLayout(page);
  centre->setContentsMargins(24, 32, 24, 32);
  auto* column = new QWidget(page);
  column->setMaximumWidth(560);
  centre->addWidget(column);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  scroll->setWidget(page);

  auto label = [&](const QString& text, TextRole role, const char* name, bool selectable) {
    auto* l = new QLabel(text, column);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    setTextRole(l, role);
    if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(l);
    return l;
  };
  label(localize("타르벤를 시작하지 못했습니다"), TextRole::headlineSmall, "startup-failure-heading", false);
  auto* error = label(errorText_, TextRole::bodyMedium, "startup-failure-error", true);
  error->setProperty("inkRole", QStringLiteral("error"));
  col->addSpacing(4);
  label(localize("자료 폴더"), TextRole::titleSmall, "startup-failure-folder-label", false);
  folder_ = label(QString(), TextRole::bodyMedium, "startup-failure-folder", true);
  label(
      localize(
          "설정 초기화는 설정과 내 기록 파일을 지우지 않고 이름만 바꿔 옆에 남깁니다. 다시 시작하면 처음 상태로 열립니다."),
      TextRole::bodySmall, "startup-failure-explanation", false);
  message_ = label(QString(), TextRole::bodyMedium, "startup-failure-reset-message", true);

  auto* buttons = new QWidget(column);
  auto* flow = new FlowLayout(buttons, 8, 8);
  retryButton_ = new QPushButton(localize("다시 시도"), buttons);
  retryButton_->setObjectName(QStringLiteral("startup-retry"));
  setButtonStyle(retryButton_, "filled");
  resetButton_ = new QPushButton(localize("설정 초기화하고 다시 시작"), buttons);
  resetButton_->setObjectName(QStringLiteral("startup-reset"));
  setButtonStyle(resetButton_, "outlined");
  flow->addWidget(retryButton_);
  flow->addWidget(resetButton_);
  col->addSpacing(8);
  col->addWidget(buttons);
  col->addStretch(1);

  connect(retryButton_, &QPushButton::clicked, this, guarded([this] { spawn(retryStart()); }));
  connect(resetButton_, &QPushButton::clicked, this, guarded([this] { spawn(resetUserData()); }));

  if (!supportFolder_) {
    // The lookup runs on a later turn of the event loop, with "…" in place of the folder until
    // then; the guarded pointer covers a screen destroyed meanwhile.
    QPointer<StartupFailureApp> self(this);
    QTimer::singleShot(0, this, guarded([self] {
                         const auto& ask = startupResetHooks().supportFolder;
                         std::optional<QString> folder;
                         try {
                           folder = ask ? ask() : std::optional<QString>(applicationSupportFolder());
                         } catch (...) {
                           folder.reset();
                         }
                         if (!self) return;
                         // An empty path counts as no folder, since QDir takes it for the current
                         // directory and a reset would move files there. Without a folder the
                         // reset button stays disabled, while retry remains usable.
                         if (folder && folder->isEmpty()) folder.reset();
                         self->supportFolder_ = folder;
                         self->refresh();
                       }));
  }
  refresh();
}

// Has to run after a change to supportFolder_, busy_ or resetMessage_, as the widgets do not
// follow those fields by themselves.
void StartupFailureApp::refresh() {
  folder_->setText(supportFolder_ ? QDir::toNativeSeparators(*supportFolder_) : QStringLiteral("…"));
  message_->setVisible(resetMessage_.has_value());
  message_->setText(resetMessage_.value_or(QString()));
  retryButton_->setEnabled(!busy_);
  resetButton_->setEnabled(!busy_ && supportFolder_.has_value());
}

QCoro::Task<> StartupFailureApp::retryStart() {
  // The start replaces this screen; hold the operation, not the widget.
  Retry retry = retry_;
  if (retry) co_await retry();
}

QCoro::Task<> StartupFailureApp::resetUserData() {
  // The disabled button already blocks a second click; this check covers direct calls of the
  // public method.
  if (!supportFolder_ || busy_) co_return;
  QPointer<StartupFailureApp> self(this);
  busy_ = true;
  refresh();
  // Copied before the wait because the screen may be gone after it; the files are then still
  // moved, but no retry follows.
  const QString folder = *supportFolder_;
  // Let the disabled buttons paint before the files move.
  co_await Clock::instance().sleep(std::chrono::milliseconds(0));
  const QStringList moved = resetFiles(folder);
  if (!self) co_return;
  busy_ = false;
  resetMessage_ = moved.isEmpty()
                      ? localize("옮길 파일이 없었습니다.")
                      : localize("옛 파일은 지우지 않고 옆에 남겼습니다:\n{0}", {moved.join(QLatin1Char('\n'))});
  refresh();
  // The message is set before the retry, so if the start fails again and the next screen gets this
  // one as `previous`, it still shows where the old files went.
  Retry retry = retry_;
  if (retry) co_await retry();
}

}  // namespace tarvene
