/*
 * Supplies dictionary tests with real SQLite files that the module code sees as installed. SetUp
 * connects a module manager on an empty temporary folder to a controller with settings in memory;
 * a test then calls dictionary(), which writes the database and records it with that same manager,
 * so that code given the controller can find it.
 */
#pragma once
// A modules folder of a test's own, on a controller whose registry records the
// dictionaries a test writes there as installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"

namespace tarvene {

using Rows = std::vector<std::pair<QString, QString>>;

// A modules folder of its own; dictionaries written here are recorded as installed.
class DictionaryModules : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    manager = std::make_shared<ModuleManager>(QUrl(QStringLiteral("http://127.0.0.1:9/")), &http, modulesDir());
    // Runs while the folder is still empty; dictionaries come in later through putInstalled.
    manager->loadInstalledModulesNow();
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    controller->moduleManager = manager;
  }
  QString modulesDir() const { return dir.path() + QStringLiteral("/modules"); }
  QString path(const QString& id) const { return modulesDir() + QStringLiteral("/dictionary/") + id + ".sqlite"; }

  // title: the module_info "title" as stored (none: no row).
  QString dictionary(const QString& id, const Rows& rows, bool fts,
                     std::optional<QString> title = QStringLiteral(R"({"ko":"사전","en":"Dictionary"})")) {
    QDir().mkpath(modulesDir() + QStringLiteral("/dictionary"));
    // Writing the same id twice replaces the dictionary; on the old file CREATE TABLE would fail.
    QFile::remove(path(id));
    db::Database db = db::Database::open(path(id), db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
    db.prepare("INSERT INTO module_info VALUES ('id', ?)").bind(1, id).run();
    if (title) db.prepare("INSERT INTO module_info VALUES ('title', ?)").bind(1, *title).run();
    db.exec("CREATE TABLE entries (id INTEGER PRIMARY KEY, headword TEXT, body TEXT)");
    auto insert = db.prepare("INSERT INTO entries (headword, body) VALUES (?, ?)");
    for (const auto& [headword, body] : rows) {
      insert.bindAll(headword, body).run();
      // The one prepared statement serves all rows and must be reset before it is bound again.
      insert.reset();
    }
    if (fts) {
      db.exec("CREATE VIRTUAL TABLE entries_fts USING fts5(headword, body, content='entries', content_rowid='id')");
      // The index takes its text from entries and does not follow inserts by itself, so it is
      // rebuilt once the rows are in.
      db.exec("INSERT INTO entries_fts(entries_fts) VALUES ('rebuild')");
    }
    InstalledModule record;
    record.id = id;
    record.version = QStringLiteral("1");
    record.type = QStringLiteral("dictionary");
    record.file = QStringLiteral("dictionary/") + id + ".sqlite";
    manager->putInstalled(record);
    return path(id);
  }

  QTemporaryDir dir;
  // The manager keeps a pointer to this, so it is declared earlier and destroyed later.
  QNetworkAccessManager http;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller;
};

}  // namespace tarvene
