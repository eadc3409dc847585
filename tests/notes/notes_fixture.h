/*
 * Installs the bundled modules once per suite and gives each test its own controller, in-memory
 * user database and fake clock on top of them. The suite step leaves a static directory and a flag
 * behind; SetUp skips the test when the flag is unset, and otherwise opens the modules from that
 * directory. The process-wide Clock, the controller and the database all follow the one FakeClock,
 * so a test that moves it moves time for all three.
 */
#pragma once
// A controller on the bundled library (core module and the King James Version
// installed once per program) with a user database in memory and time standing
// still on a fake clock.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

#include "core/clock.h"
#include "core/notices.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "userdb/user_database.h"

namespace tarvene::test {

inline QDateTime noteTime(int day, int hour = 9, int minute = 0) {
  return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime);
}

class NotesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    installDir_ = new QTemporaryDir;
    QNetworkAccessManager http;
    auto controller = bundledController(http, installDir_->path());
    // The flag stays false on this path, so each test is skipped instead of failing.
    if (!controller) return;
    attachReader(*controller);
    installed_ = installBundled(*controller, {"en-kjv"});
  }
  static void TearDownTestSuite() {
    delete installDir_;
    installDir_ = nullptr;
    installed_ = false;
  }
  void SetUp() override {
    if (!installed_) GTEST_SKIP() << "the bundled module library was not built";
    clock = std::make_shared<FakeClock>(noteTime(5, 12));
    Clock::setInstance(clock);
    controller = bundledController(http, installDir_->path());
    controller->setClock(clock);
    attachReader(*controller);
    openCoreModule(*controller);
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    ASSERT_TRUE(controller->state<ReaderState>().currentVersion);
    // The callback owns a share of the clock, so it reads the current fake time for as long as the
    // database keeps it.
    auto fake = clock;
    controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [fake] { return fake->now(); });
    // What the note store announces: one notice per note stored or deleted.
    QObject::connect(&notices(*controller), &Notices::noteChanged, [this] { ++notifications; });
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when the controller is still null; resetting it
    // then does nothing.
    controller.reset();
    Clock::setInstance(nullptr);
  }

  UserDatabase& db() { return *controller->userDatabase; }
  int64_t count(const char* table) {
    return *db().connection().scalarInt(std::string("SELECT COUNT(*) FROM ") + table);
  }
  int64_t count(const char* table, const QString& noteUid) {
    auto st = db().connection().prepare(std::string("SELECT COUNT(*) FROM ") + table + " WHERE note = ?");
    st.bindAll(noteUid);
    // COUNT(*) yields one row even when no note matches, so a single step is enough.
    st.step();
    return st.int64(0);
  }

  static inline QTemporaryDir* installDir_ = nullptr;
  static inline bool installed_ = false;
  QNetworkAccessManager http;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<AppController> controller;
  int notifications = 0;
};

}  // namespace tarvene::test
