// The views the shell gives the start sequence.
#include <QWidget>

#include "core/ui/snackbar.h"
#include "core/ui/startup_failure_app.h"
#include "core/ui/ui_test_support.h"
#include "home/root_view.h"
#include "home/startup.h"
#include "home/startup_views.h"
#include "support/test_support.h"

using namespace tarvene;

class StartupViewsTest : public test::UiTest {};

TEST_F(StartupViewsTest, StartupViewsPlugIntoTheStartSequence) {
  StartupLinks services;
  installCoreUiStartupViews(services);
  // A fatal check, because calling an empty hook below would throw.
  ASSERT_TRUE(services.makeRootView && services.makeFailureView && services.showStartupNotice);
  // The view is made without a parent, so the unique_ptr is its owner.
  std::unique_ptr<QWidget> root(services.makeRootView(controller, nullptr));
  EXPECT_NE(qobject_cast<RootView*>(root.get()), nullptr);
  root->resize(600, 400);
  services.showStartupNotice(root.get(), QStringLiteral("알림"));
  ASSERT_NE(appMessenger().current(), nullptr);
  EXPECT_NE(appMessenger().current()->closeButton(), nullptr);
  // The messenger is shared, so the message is taken down here and does not stay on into later
  // checks.
  appMessenger().hideCurrent();

  StartupFailure failure{QStringLiteral("boom"), {}};
  // With no current view to keep, the hook has to build one.
  std::unique_ptr<QWidget> first(services.makeFailureView(
      failure, [] { return QCoro::Task<>(); }, nullptr));
  EXPECT_NE(qobject_cast<StartupFailureApp*>(first.get()), nullptr);
}
