#include "userdb/backup_actions.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/file_write.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"

namespace tarvene {

namespace {

QList<platform::FileFilter> jsonFilter() { return {{QStringLiteral("JSON"), {QStringLiteral("*.json")}}}; }

void tell(const QPointer<QWidget>& screen, const QString& text) {
  const auto& show = backupLinks().showSnackbar;
  if (screen && show) show(text);
}

struct FileResult {
  QByteArray bytes;
  QString error;  // empty on success
};

// Off the event loop: the document may hold every image and attachment.
FileResult writeWhole(const QString& path, const QByteArray& bytes) { return {{}, saveWholeFile(path, bytes)}; }

FileResult readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {{}, file.errorString()};
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {{}, file.errorString()};
  return {std::move(bytes), {}};
}

}  // namespace

QString backupFileName(const QDate& day) {
  return QStringLiteral("tarvene-backup-") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".json");
}

BackupLinks& backupLinks() {
  static BackupLinks hooks;
  return hooks;
}

QCoro::Task<> backupUserData(AppController& controller, QPointer<QWidget> screen, QString suggestedName) {
  QPointer<AppController> owner(&controller);
  const QByteArray document = controller.userDatabase->exportUserData();
  const auto& dialogs = platform::plugins().fileDialogs;
  const QString path = dialogs ? dialogs->saveFile(localize("백업하기"), suggestedName, jsonFilter()) : QString();
  if (path.isEmpty()) co_return;

  const FileResult written = co_await QtConcurrent::run(writeWhole, path, document);
  if (!owner) co_return;
  if (!written.error.isEmpty()) {
    debugLog(QStringLiteral("백업 파일을 쓰지 못함: ") + path + QStringLiteral(": ") + written.error);
    tell(screen, localize("백업 파일을 저장하지 못했습니다: {0} ({1})", {path, written.error}));
    co_return;
  }
  tell(screen, localize("백업했습니다: {0}", {path}));
}

QCoro::Task<> importBackup(AppController& controller, QPointer<QWidget> screen) {
  QPointer<AppController> owner(&controller);
  const auto& dialogs = platform::plugins().fileDialogs;
  const QString path = dialogs ? dialogs->openFile(localize("백업 가져오기"), jsonFilter()) : QString();
  if (path.isEmpty()) co_return;

  const FileResult read = co_await QtConcurrent::run(readWhole, path);
  if (!owner || !controller.userDatabase) co_return;
  if (!read.error.isEmpty()) {
    debugLog(QStringLiteral("백업 파일을 읽지 못함: ") + path + QStringLiteral(": ") + read.error);
    tell(screen, localize("백업 파일을 읽지 못했습니다: {0}", {path}));
    co_return;
  }

  UserDatabase& userDb = *controller.userDatabase;
  ImportCounts counts;
  try {
    counts = userDb.importUserData(read.bytes);
  } catch (const FormatError&) {
    // Not JSON, or JSON that is not an export document: the merge never began.
    tell(screen, localize("가져오지 못했습니다: {0}", {localize("타르벤 백업 파일이 아닙니다")}));
    co_return;
  }
  if (const auto& reload = backupLinks().reloadChapterAnnotations) reload(controller);
  controller.notifyListeners();
  tell(
      screen,
      localize(
          "가져왔습니다: 표시 {0}개, 읽기표 {1}일, 노트 {2}편, 포스트잇 {3}장, 손글씨 {4}획. 설교 보관함 {5}편도 확인할 수 있습니다.",
          {QString::number(counts.marks), QString::number(counts.planDays), QString::number(counts.notes),
           QString::number(counts.stickies), QString::number(counts.ink), QString::number(userDb.sermonCount())}));
}

}  // namespace tarvene
