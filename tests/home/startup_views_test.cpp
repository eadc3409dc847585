// The views the program's start steps show: the failure screen, and the start's
// notice on the root view.
#include <QLabel>
#include <QWidget>

#include "core/ui/snackbar.h"
#include "core/ui/startup_failure_app.h"
#include "core/ui/ui_test_support.h"
#include "home/root_view.h"
#include "home/startup.h"
#include "support/test_support.h"

using namespace tarvene;

class StartupViewsTest : public test::UiTest {};

TEST_F(StartupViewsTest, TheProgramsStepsShowTheNoticeAndTheFailureScreen) {
  const StartSteps steps = programStartSteps();
  ASSERT_TRUE(steps.makeRootView && steps.makeFailureView && steps.showStartupNotice);
  for (const auto& [name, filled] : {std::pair{"openModuleRegistry", bool(steps.openModuleRegistry)},
                                     std::pair{"openUserDatabase", bool(steps.openUserDatabase)},
                                     std::pair{"closeUserDatabase", bool(steps.closeUserDatabase)},
                                     std::pair{"openSecretStore", bool(steps.openSecretStore)},
                                     std::pair{"setReadingPosition", bool(steps.setReadingPosition)},
                                     std::pair{"openCoreModule", bool(steps.openCoreModule)},
                                     std::pair{"installedBibleIds", bool(steps.installedBibleIds)},
                                     std::pair{"openBibleVersion", bool(steps.openBibleVersion)},
                                     std::pair{"setParallelVersions", bool(steps.setParallelVersions)},
                                     std::pair{"loadFontModules", bool(steps.loadFontModules)},
                                     std::pair{"runAutomaticUpdateCheck", bool(steps.runAutomaticUpdateCheck)}})
    EXPECT_TRUE(filled) << name;

  RootView root(controller, nullptr, [](std::shared_ptr<AppController>, QWidget* parent) -> QWidget* {
    return new QLabel(QStringLiteral("home"), parent);
  });
  root.resize(600, 400);
  steps.showStartupNotice(&root, QStringLiteral("알림"));
  ASSERT_NE(appMessenger().current(), nullptr);
  EXPECT_NE(appMessenger().current()->closeButton(), nullptr);
  appMessenger().hideCurrent();

  StartupFailure failure{QStringLiteral("boom"), {}};
  std::unique_ptr<QWidget> first(steps.makeFailureView(
      failure, [] { return QCoro::Task<>(); }, nullptr));
  EXPECT_NE(qobject_cast<StartupFailureApp*>(first.get()), nullptr);
}
