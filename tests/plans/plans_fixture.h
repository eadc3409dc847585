#pragma once
// The reading plans on real data: the core module, the King James Version and
// the bundled one-year plan installed once through the real download, then a
// controller per test with the reader open, the settings and the user database
// in memory and a clock that stands at a chosen moment.
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/l10n/localize.h"
#include "support/bundled_library.h"
#include "support/plan_fixtures.h"

namespace tarvene::test {

class PlansTest : public BundledSuite<PlansTest> {
 public:
  static bool install(AppController& c);

 protected:
  void prepare() override;
  void TearDown() override;
  // Writes a fixture plan into the modules folder and records it as installed.
  void installFixturePlan(const PlanFixture& plan);

  std::shared_ptr<FakeClock> clock;
  QTemporaryDir fixtures;
};

}  // namespace tarvene::test
