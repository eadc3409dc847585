#pragma once
// A controller with settings in memory and a fake reader behind the home
// screens' seam: a book list of chapter counts, a position and the places the
// frame asked the reader to open.
#include <gtest/gtest.h>

#include <QDialog>
#include <map>
#include <memory>
#include <vector>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "home/home_links.h"

namespace tarvene::test {

struct FakeReader {
  bool hasBible = true;
  int book = 1, chapter = 1;
  std::map<int, int> chapters;  // book -> chapter count
  std::vector<PlaceRef> opened;
  std::map<std::tuple<int, int, int>, QString> verses;  // the current version's text
};

class HomeTest : public ::testing::Test {
 protected:
  HomeTest();
  ~HomeTest() override;

  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  std::shared_ptr<FakeReader> reader = std::make_shared<FakeReader>();
  int notifications = 0;

 private:
  HomeReaderLink savedLink_;
  std::map<Section, SectionPageFactory> savedSections_;
};

}  // namespace tarvene::test
