#pragma once
// A settings store whose file can never be written: the folder it would be
// written in is a file (root writes into a read-only folder anyway, so a file
// in the folder's place is what stops every writer).

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "core/settings_store.h"
#include "support/test_support.h"

namespace tarvene::test {

inline std::shared_ptr<SettingsStore> unwritableSettings(const QTemporaryDir& data) {
  const QString folder = data.filePath(QStringLiteral("data"));
  EXPECT_TRUE(QDir().mkpath(folder));
  auto store = SettingsStore::load(folder + QStringLiteral("/settings.json"));
  EXPECT_TRUE(QDir(data.path()).rmdir(QStringLiteral("data")));
  writeFile(folder, "not a folder");
  return store;
}

}  // namespace tarvene::test
