/*
 * Exports the user data to a JSON file and merges such a file back in. Both actions are
 * coroutines: they ask for a path, hand the slow file work to a worker thread and resume on the
 * event loop, where the database, the localised texts and the snackbar are used. The worker shows
 * no message itself; it returns an error text or a refusal, which the coroutine turns into the
 * snackbar's text. The controller and the screen are held through QPointers, since either may be
 * gone when the worker finishes.
 */
#include "userdb/backup_actions.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QtConcurrent>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/notices.h"
#include "core/bounded_file.h"
#include "core/debug_log.h"
#include "core/file_write.h"
#include "core/json_depth.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"

namespace tarvene {

namespace {

QList<platform::FileFilter> jsonFilter() { return {{QStringLiteral("JSON"), {QStringLiteral("*.json")}}}; }

// Does nothing once the screen is gone or while no hook is set; calling an empty std::function
// would throw.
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

// What the worker hands back: the decoded document, or why there is none.
// Texts are localised on the event loop, not in the worker.
struct DecodedBackup {
  // Any value but none leaves document null, which is what importBackup tests before it merges.
  enum class Refusal { none, unreadable, tooLarge, notJson, tooDeep, notBackup };
  std::shared_ptr<const nlohmann::json> document;  // shared: a large document is never copied
  Refusal refusal = Refusal::none;
  QString reason;  // the parser's, for notJson
};

// Off the event loop: reading and parsing a large backup takes seconds.
DecodedBackup readAndDecode(const QString& path) {
  using Refusal = DecodedBackup::Refusal;
  const BoundedRead read = readBoundedFile(path, kMaxBackupFileBytes);
  // Answered ahead of the general check, so that the message can name the size limit.
  if (read.outcome == BoundedRead::Outcome::tooLarge) return {{}, Refusal::tooLarge, {}};
  if (!read.ok()) {
    debugLog(QStringLiteral("백업 파일을 읽지 못함: ") + path + QStringLiteral(": ") +
             (read.error.isEmpty() ? QStringLiteral("not a regular file") : read.error));
    return {{}, Refusal::unreadable, {}};
  }
  // Only these three errors become refusals. Any other exception is carried by the future to the
  // co_await in importBackup.
  try {
    return {std::make_shared<const nlohmann::json>(UserDatabase::decodeUserDocument(read.bytes)), Refusal::none, {}};
  } catch (const NotJsonError& e) {
    return {{}, Refusal::notJson, QString::fromUtf8(e.what())};
  } catch (const TooDeepJsonError&) {
    return {{}, Refusal::tooDeep, {}};
  } catch (const NotBackupError&) {
    return {{}, Refusal::notBackup, {}};
  }
}

// What follows "가져오지 못했습니다: " for a refused file.
QString refusalText(const DecodedBackup& decoded) {
  using Refusal = DecodedBackup::Refusal;
  switch (decoded.refusal) {
    case Refusal::tooLarge:
      // The shift turns bytes into the MB shown: 268435456 >> 20 = 256.
      return localize("백업 파일이 너무 큽니다 (최대 {0}MB)", {QString::number(kMaxBackupFileBytes >> 20)});
    case Refusal::notJson: return localize("JSON 파일이 아닙니다: {0}", {decoded.reason});
    case Refusal::tooDeep:
      return localize("JSON이 너무 깊이 중첩되어 있습니다 (최대 {0}단계)", {QString::number(kMaxJsonDepth)});
    // importBackup answers unreadable with a text of its own, and none comes with a document, so
    // neither is expected here.
    case Refusal::notBackup:
    case Refusal::unreadable:
    case Refusal::none: break;
  }
  return localize("타르벤 백업 파일이 아닙니다");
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
  // Taken before the co_await, because the plain reference cannot tell afterwards whether the
  // controller still lives.
  QPointer<AppController> owner(&controller);
  // Taken before the dialog opens, so the file holds the data as of this moment.
  const QByteArray document = controller.userDatabase->exportUserData();
  const auto& dialogs = platform::plugins().fileDialogs;
  // Without a dialog plugin the path is empty, which ends the action just as cancelling does.
  const QString path = dialogs ? dialogs->saveFile(localize("백업하기"), suggestedName, jsonFilter()) : QString();
  if (path.isEmpty()) co_return;

  // The task keeps its own copies of both arguments; QByteArray shares its data, so the document's
  // bytes are not duplicated.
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

  const DecodedBackup decoded = co_await QtConcurrent::run(readAndDecode, path);
  // The order matters: controller may be read only after owner has shown that it still exists.
  if (!owner || !controller.userDatabase) co_return;
  if (decoded.refusal == DecodedBackup::Refusal::unreadable) {
    tell(screen, localize("백업 파일을 읽지 못했습니다: {0}", {path}));
    co_return;
  }
  if (!decoded.document) {
    // The merge never began: nothing changed.
    tell(screen, localize("가져오지 못했습니다: {0}", {refusalText(decoded)}));
    co_return;
  }

  UserDatabase& userDb = *controller.userDatabase;
  // An exception here skips the reload, the signal and the report, and leaves through the task.
  const ImportCounts counts = userDb.importUserDocument(*decoded.document);
  // Annotations are re-read before anyone is notified, so that listeners do not redraw the chapter
  // from the old ones.
  if (const auto& reload = backupLinks().reloadChapterAnnotations) reload(controller);
  Q_EMIT notices(controller).userDataRestored();
  controller.notifyListeners();
  // The first five numbers come from the merge; the sermon number is asked of the database
  // afterwards, so it is not a count of merged rows.
  QString report = localize(
      "가져왔습니다: 표시 {0}개, 읽기표 {1}일, 노트 {2}편, 포스트잇 {3}장, 손글씨 {4}획. 설교 보관함 {5}편도 확인할 수 있습니다.",
      {QString::number(counts.marks), QString::number(counts.planDays), QString::number(counts.notes),
       QString::number(counts.stickies), QString::number(counts.ink), QString::number(userDb.sermonCount())});
  // A row the merge could not take is never lost silently.
  if (counts.skipped > 0)
    report += QLatin1Char(' ') + localize("읽을 수 없는 항목 {0}개는 가져오지 않았습니다.", {QString::number(counts.skipped)});
  // If the screen was closed meanwhile, the merge still stands and only the report is dropped.
  tell(screen, report);
}

}  // namespace tarvene
