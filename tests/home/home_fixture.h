#pragma once
// The home screens on real data: a controller served by the bundled module
// library, the King James Version opened by the reader's own operations, the
// settings in memory and a user database in memory. The library is installed
// once for the test program; each test gets a controller of its own over it.
// The frame lists a section only when its route exists: every section gets a
// stand-in page here, and every screen the frame reaches a stand-in, as in a
// program in which each one is built; the actions are the program's own.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QString>
#include <map>
#include <memory>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/app_actions.h"
#include "core/routes.h"

namespace tarvene::test {

class HomeTest : public ::testing::Test {
 protected:
  HomeTest();
  ~HomeTest() override;
  void SetUp() override;

  // The reader's place.
  std::pair<int, int> position() const;
  // Moves to a controller over a library folder of this test's own, with `ids`
  // installed through the real download and `bible` (when given) current; the
  // settings, user database and section carry over.
  void useOwnLibrary(std::initializer_list<const char*> ids, const QString& bible = {});
  // The server offers a newer release of `count` installed modules.
  void offerUpdates(int count);

  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;
  int notifications = 0;

 private:
  RouteTable savedRoutes_;
  ActionTable savedActions_;
  QString skipped_;
};

}  // namespace tarvene::test
