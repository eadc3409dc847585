/*
 * Fills the start sequence's StartupLinks with the core's views, the start-up notice and the font
 * step. linkCore writes into the one set-up that startupLinks() returns, so it has to run before
 * anything calls these entries: an empty std::function throws when called.
 */
#include "home/startup_views.h"

#include "core/composition.h"
#include "core/ui/fonts.h"
#include "core/ui/snackbar.h"
#include "core/ui/startup_failure_app.h"
#include "core/ui/theme.h"
#include "home/root_view.h"
#include "home/startup.h"

namespace tarvene {

void installCoreUiStartupViews(StartupLinks& services) {
  services.makeRootView = [](std::shared_ptr<AppController> controller, QWidget* parent) -> QWidget* {
    return new RootView(std::move(controller), parent);
  };
  services.makeFailureView = [](const StartupFailure& failure, std::function<QCoro::Task<>()> retry,
                                QWidget* current) -> QWidget* {
    // The default themes only, following the system's light or dark mode.
    applyTheme(buildAppTheme(activeBrightness(ThemeMode::system)));
    return new StartupFailureApp(failure.errorText, std::move(retry), current);
  };
  services.showStartupNotice = [](QWidget* root, QString text) {
    // The messenger may still be attached elsewhere, so it is moved to this root before the notice
    // is shown; when it is already here, attaching again is skipped.
    if (appMessenger().root() != root) appMessenger().attach(root);
    SnackbarRequest request;
    request.text = std::move(text);
    request.duration = std::chrono::seconds(12);
    request.showClose = true;
    appMessenger().show(std::move(request));
  };
}

void linkCore(AppComposition&) {
  StartupLinks& services = startupLinks();
  installCoreUiStartupViews(services);
  services.loadFontModules = [](AppController& controller) { return loadFontModules(controller); };
}

}  // namespace tarvene
