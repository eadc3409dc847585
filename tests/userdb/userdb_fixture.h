#pragma once
// A user database on a real file in a private folder, with time standing still
// on a fake clock that both the database and the record defaults read.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "core/clock.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

// Options structs are filled with designated initializers that name only what a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tarvene::test {

// Local time of day on 2026-01-05.
inline QDateTime at(int hour, int minute = 0, int second = 0, int ms = 0) {
  return QDateTime(QDate(2026, 1, 5), QTime(hour, minute, second, ms), Qt::LocalTime);
}
inline QString text(const QDateTime& t) { return formatDateTime(t); }
inline std::string iso(const QDateTime& t) { return formatDateTime(t).toStdString(); }

class UserDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    clock = std::make_shared<FakeClock>(at(12));
    Clock::setInstance(clock);
    userDb = open(path());
  }
  void TearDown() override {
    userDb.reset();
    Clock::setInstance(nullptr);
  }

  QString path(const QString& name = QStringLiteral("user.sqlite")) const { return dir.filePath(name); }
  std::shared_ptr<UserDatabase> open(const QString& file) {
    auto fake = clock;
    return UserDatabase::init(db::Database::open(file, db::OpenMode::ReadWriteCreate), [fake] { return fake->now(); });
  }
  std::shared_ptr<UserDatabase> openMemory() {
    auto fake = clock;
    return UserDatabase::init(db::Database::openMemory(), [fake] { return fake->now(); });
  }
  int64_t count(const char* table) {
    return *userDb->connection().scalarInt(std::string("SELECT COUNT(*) FROM ") + table);
  }

  QTemporaryDir dir;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<UserDatabase> userDb;
};

}  // namespace tarvene::test
