#include "userdb/open_user_database.h"

#include <sqlite3.h>
#include <QPointer>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/file_write.h"
#include "core/l10n/localize.h"
#include "home/startup_links.h"
#include "userdb/record_time.h"
#include "userdb/user_schema.h"

namespace tarvene {

namespace {

UserDatabase::NowFunction clockOf(AppController& controller) {
  return [c = QPointer<AppController>(&controller)] { return c ? c->clock().now() : recordNow(); };
}

std::shared_ptr<UserDatabase> inMemory(AppController& controller, const QString& errorText) {
  addPendingNotice(controller, localize("내 기록 파일을 열 수 없어 이번에는 저장되지 않습니다: {0}", {errorText}));
  controller.notSavedFlag = true;
  return UserDatabase::init(db::Database::openMemory(), clockOf(controller));
}

// SQLite makes the file with its own mode (0644 less the umask) and gives the
// journal, "-wal" and "-shm" files the mode of the database: a file made
// private first keeps all of them to the user.
void makeDatabasePrivate(const QString& path) {
  makePrivateFile(path, true);
  for (const char* companion : {"-journal", "-wal", "-shm"}) makePrivateFile(path + QLatin1String(companion));
}

}  // namespace

std::shared_ptr<UserDatabase> openUserDatabase(AppController& controller, const QString& path) {
  makeDatabasePrivate(path);
  try {
    db::Database connection = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    // SQLite opens a file it may not write read-only without a word; the first
    // write of the run (today's visit) would then stop the start.
    if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
      const QString errorText = QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY));
      debugLog(QStringLiteral("내 기록 파일이 읽기 전용: ") + path);
      return inMemory(controller, errorText);
    }
    return UserDatabase::init(std::move(connection), clockOf(controller));
  } catch (const std::exception& error) {
    const QString errorText = QString::fromUtf8(error.what());
    if (!isCorruptDatabaseError(error)) {
      debugLog(QStringLiteral("내 기록을 열지 못함: ") + errorText);
      return inMemory(controller, errorText);
    }
    const MovedAside moved = moveDatabaseAside(path, QStringLiteral("broken"), controller.clock().nowMs());
    if (moved.error) {
      debugLog(QStringLiteral("손상된 내 기록 파일을 옮기지 못함: ") + *moved.error);
      return inMemory(controller, errorText);
    }
    addPendingNotice(
        controller,
        localize("내 기록 파일이 손상되어 새로 시작했습니다. 옛 파일은 {0} 에 남겼습니다. 백업이 있으면 가져와 주세요.",
                 {moved.database}));
  }
  makeDatabasePrivate(path);
  return UserDatabase::init(db::Database::open(path, db::OpenMode::ReadWriteCreate), clockOf(controller));
}

void linkUserDatabase(AppComposition&) {
  auto& services = startupLinks();
  services.openUserDatabase = [](AppController& controller, QString path) {
    controller.userDatabase = openUserDatabase(controller, path);
    controller.userDatabase->recordVisit(controller.clock().now());
  };
  services.closeUserDatabase = [](AppController& controller) {
    if (controller.userDatabase) controller.userDatabase->connection().close();
    controller.userDatabase.reset();
  };
  services.recordVisit = [](AppController& controller, QDateTime now) {
    return controller.userDatabase && controller.userDatabase->recordVisit(now);
  };
}

}  // namespace tarvene
