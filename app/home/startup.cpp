#include "home/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "core/app_controller.h"
#include "core/platform/plugins.h"
#include "core/build_config.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/settings_store.h"
#include "core/ui/fonts.h"
#include "core/ui/snackbar.h"
#include "core/ui/startup_failure_app.h"
#include "core/ui/theme.h"
#include "home/app_installer.h"
#include "home/app_update.h"
#include "home/root_view.h"
#include "modules/module_handles.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "sync/secret_store.h"
#include "userdb/open_user_database.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// Every controller ever made stays alive: views of a run keep pointing at theirs.
std::vector<std::shared_ptr<AppController>>& allControllers() {
  static std::vector<std::shared_ptr<AppController>> controllers;
  return controllers;
}

std::shared_ptr<AppController>& lastGoodController() {
  static std::shared_ptr<AppController> controller;
  return controller;
}

// The controllers outlive the application object (they are let go with the
// program's statics), but their HTTP clients must not: a client's connection
// threads close their TLS sockets as it goes, and after the application the
// TLS backend is gone ("No TLS backend is available", and what those sockets
// held is never freed). They go while the application is still there.
void releaseHttpClients() {
  for (const auto& controller : allControllers()) {
    delete controller->httpClient;
    controller->httpClient = nullptr;
  }
}

// Runs fn once after the widget's first paint.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* widget, std::function<void()> fn) : QObject(widget), fn_(std::move(fn)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && fn_) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this, fn = std::move(fn_)] {
        runGuarded(fn);
        deleteLater();
      });
      fn_ = nullptr;
    }
    return false;
  }

 private:
  std::function<void()> fn_;
};

// Listing the device's voices takes seconds: begun a moment after the window
// has painted its first screen (on the speech service's own thread), neither
// that paint nor a click on it waits for it, and the first reading aloud
// speaks at once.
constexpr std::chrono::milliseconds kVoicesAfterFirstFrame{300};

// Opens one module; a failure skips it with a notice instead of ending the start.
bool openSkipping(AppController& controller, const QString& moduleId, const std::function<void()>& open) {
  try {
    open();
    return true;
  } catch (...) {
    debugLog(QStringLiteral("모듈을 열지 못함 ") + moduleId + QStringLiteral(": ") +
             errorText(std::current_exception()));
    addPendingNotice(controller, localize("{0} 모듈을 열지 못해 건너뛰었습니다.", {moduleId}));
    return false;
  }
}

void openCurrentBible(AppController& controller, const StartSteps& services) {
  if (!services.installedBibleIds || !services.openBibleVersion) return;
  const QStringList installed = services.installedBibleIds(controller);
  if (installed.isEmpty()) return;
  const auto stored = controller.settings().getString(QStringLiteral("bible"));
  QStringList candidates = installed;
  if (stored && installed.contains(*stored)) {
    candidates.removeAll(*stored);
    candidates.prepend(*stored);
  }
  for (const QString& id : candidates) {
    if (!openSkipping(controller, id, [&] { services.openBibleVersion(controller, id); })) continue;
    // A stand-in opened for an unopenable choice: the choice stays for the next start.
    if (stored && installed.contains(*stored) && id != *stored)
      controller.settings().setString(QStringLiteral("bible"), *stored);
    return;
  }
}

void openParallels(AppController& controller, const StartSteps& services) {
  if (!services.setParallelVersions) return;
  auto& settings = controller.settings();
  const auto storedList = settings.getStringList(QStringLiteral("parallels"));
  QStringList ids;
  if (storedList) {
    ids = *storedList;
  } else if (const auto legacy = settings.getString(QStringLiteral("parallel")); legacy && !legacy->isEmpty()) {
    ids = {*legacy};
  }
  try {
    services.setParallelVersions(controller, ids);
    return;
  } catch (...) {
    debugLog(QStringLiteral("병행 역본을 열지 못함: ") + errorText(std::current_exception()));
  }
  // Find the ones that fail, one at a time, and keep the rest.
  QStringList accepted;
  for (const QString& id : ids) {
    QStringList trial = accepted;
    trial << id;
    if (openSkipping(controller, id, [&] { services.setParallelVersions(controller, trial); })) accepted = trial;
  }
  runGuarded([&] { services.setParallelVersions(controller, accepted); });
  if (storedList) settings.setStringList(QStringLiteral("parallels"), *storedList);
}

QWidget* placeholderRootView() {
  auto* label = new QLabel(localize("타르벤"));
  label->setObjectName(QStringLiteral("root-view"));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QWidget* placeholderFailureView(const StartupFailure& failure, std::function<QCoro::Task<>()> retry) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("startup-failure"));
  auto* layout = new QVBoxLayout(page);
  layout->addStretch();
  auto* heading = new QLabel(localize("타르벤를 시작하지 못했습니다"), page);
  QFont f = heading->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  heading->setFont(f);
  layout->addWidget(heading, 0, Qt::AlignHCenter);
  auto* error = new QLabel(failure.errorText, page);
  error->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error->setWordWrap(true);
  layout->addWidget(error, 0, Qt::AlignHCenter);
  auto* button = new QPushButton(localize("다시 시도"), page);
  button->setObjectName(QStringLiteral("run-retry"));
  QObject::connect(button, &QPushButton::clicked, page, guarded([retry] { spawn(retry()); }));
  layout->addWidget(button, 0, Qt::AlignHCenter);
  layout->addStretch();
  return page;
}

// The installed font modules in registry order.
QList<FontModuleRef> fontModuleRefs(AppController& controller) {
  QList<FontModuleRef> refs;
  if (!controller.moduleManager) return refs;
  try {
    for (const InstalledModule& record : controller.moduleManager->installedModulesOfKind(QStringLiteral("font")))
      refs.append({record.id, controller.moduleManager->moduleFilePath(record)});
  } catch (...) {
    return {};  // an unreadable registry loads no font modules
  }
  return refs;
}

}  // namespace

StartSteps programStartSteps() {
  StartSteps steps;
  steps.openModuleRegistry = [](AppController& controller, QString modulesUrl, QString modulesDir) {
    return openModuleRegistry(controller, std::move(modulesUrl), std::move(modulesDir));
  };
  steps.openUserDatabase = [](AppController& controller, QString path) {
    controller.userDatabase = openUserDatabase(controller, path);
    controller.userDatabase->recordVisit(controller.clock().now());
  };
  steps.closeUserDatabase = [](AppController& controller) {
    if (controller.userDatabase) controller.userDatabase->connection().close();
    controller.userDatabase.reset();
  };
  steps.openSecretStore = [](const QString& folder) { return std::make_shared<SecretStore>(folder); };
  steps.setReadingPosition = [](AppController& controller, int book, int chapter) {
    attachReader(controller);
    auto& state = controller.state<ReaderState>();
    state.book = book;
    state.chapter = chapter;
    // The verse read last is focused again and scrolled into view.
    if (const auto verse = static_cast<int>(controller.settings().integer(QStringLiteral("verse"), 0)); verse > 0) {
      state.flashVerse = verse;
      state.targetVerse = verse;
    }
  };
  steps.openCoreModule = [](AppController& controller) {
    attachReader(controller);
    openCoreModule(controller);
  };
  steps.installedBibleIds = [](AppController& controller) { return installedBibleIds(controller); };
  steps.openBibleVersion = [](AppController& controller, QString id) {
    attachReader(controller);
    openBibleVersion(controller, id);
  };
  steps.setParallelVersions = [](AppController& controller, QStringList ids) {
    attachReader(controller);
    setParallelVersions(controller, ids);
  };
  steps.loadFontModules = [](AppController& controller) {
    // An install, update or import of a font module loads its faces the same way.
    controller.state<ModuleHandleRegistry>().reloadFontModules = [c = &controller] {
      return loadFontModules(*c, fontModuleRefs(*c));
    };
    return loadFontModules(controller, fontModuleRefs(controller));
  };
  steps.runAutomaticUpdateCheck = [](AppController& controller) { return runAutomaticUpdateCheck(controller); };
  steps.makeRootView = [](std::shared_ptr<AppController> controller, QWidget* parent) -> QWidget* {
    auto* root = new RootView(std::move(controller), parent);
    new FirstPaint(root, [] {
      QTimer::singleShot(kVoicesAfterFirstFrame, QCoreApplication::instance(), guarded([] {
        if (const auto& tts = platform::plugins().tts) tts->prepare();
      }));
      // What earlier runs' updates left: the listing of the whole temporary
      // folder waits for the first screen too.
      QTimer::singleShot(kVoicesAfterFirstFrame, QCoreApplication::instance(),
                         guarded([] { deleteStaleInstallers(QDir::tempPath()); }));
    });
    return root;
  };
  steps.makeFailureView = [](const StartupFailure& failure, std::function<QCoro::Task<>()> retry,
                             QWidget* current) -> QWidget* {
    // The default themes only, following the system's light or dark mode.
    applyTheme(buildAppTheme(activeBrightness(ThemeMode::system)));
    return new StartupFailureApp(failure.errorText, std::move(retry), current);
  };
  steps.showStartupNotice = [](QWidget* root, QString text) {
    if (appMessenger().root() != root) appMessenger().attach(root);
    SnackbarRequest request;
    request.text = std::move(text);
    request.duration = std::chrono::seconds(12);
    request.showClose = true;
    appMessenger().show(std::move(request));
  };
  return steps;
}

std::shared_ptr<AppController> currentController() { return lastGoodController(); }

UiLang chooseUiLang(const std::optional<QString>& stored, bool testMode, const QString& localeName) {
  if (stored) return appLanguageFromTag(*stored);
  if (testMode) return UiLang::ko;
  return appLanguageFromTag(localeName);
}

QCoro::Task<> loadAppState(AppController& controller, const StartSteps& services) {
  // 1. Settings (a broken file is moved aside inside).
  controller.settingsStore = openSettingsStore();
  auto& settings = controller.settings();
  if (const auto& reason = settings.unreadableReason())
    addPendingNotice(
        controller,
        localize("설정 파일을 읽을 수 없어 이번에는 기본 설정으로 시작하고 바꾼 설정은 저장하지 않습니다: {0}",
                 {*reason}));

  // 2. UI language.
  setUiLang(chooseUiLang(settings.getString(QStringLiteral("uiLang")), qEnvironmentVariableIsSet("TARVENE_TEST_MODE"),
                         QLocale::system().name()));

  // 3. Support folder.
  const QString support = applicationSupportFolder();
  if (support.isEmpty() || !QFileInfo(support).isDir())
    throw LocalizedError("자료 폴더를 열지 못했습니다: {0}", {support});
  controller.supportDir = support;

  // 4. One HTTP client for the run.
  controller.httpClient = new QNetworkAccessManager(&controller);
  controller.httpClient->setTransferTimeout(20000);
  static const bool releaseWithTheApplication = [] {
    qAddPostRoutine(releaseHttpClients);
    return true;
  }();
  (void)releaseWithTheApplication;

  // 5. Module registry.
  if (services.openModuleRegistry) {
    const QString url = settings.text(QStringLiteral("modulesUrl"), QString::fromUtf8(build::defaultModulesUrl));
    co_await services.openModuleRegistry(controller, url, QDir(support).filePath(QStringLiteral("modules")));
  }

  // 6. User database and today's visit (falls back by itself).
  if (services.openUserDatabase)
    services.openUserDatabase(controller, QDir(support).filePath(QStringLiteral("user.sqlite")));

  // 7. Secret store and device id.
  if (services.openSecretStore) controller.secretStore = services.openSecretStore(support);
  co_await controller.loadDeviceId();

  // 8. Reading position, as stored; the reader clamps it.
  if (services.setReadingPosition)
    services.setReadingPosition(controller, static_cast<int>(settings.integer(QStringLiteral("book"), 1)),
                                static_cast<int>(settings.integer(QStringLiteral("chapter"), 1)));

  // 9. Core module and book list.
  if (services.openCoreModule)
    openSkipping(controller, QStringLiteral("core"), [&] { services.openCoreModule(controller); });

  // 10. Current Bible; 11. parallels.
  openCurrentBible(controller, services);
  openParallels(controller, services);

  // 12.
  controller.notifyListeners();

  // 13. Font modules, while the start goes on.
  if (services.loadFontModules) spawn(services.loadFontModules(controller));

  // 14.
  controller.restartSyncTimer();
}

QCoro::Task<> startApp(AppHost& host) { return startApp(host, programStartSteps()); }

QCoro::Task<> startApp(AppHost& host, StartSteps services) {
  if (services.registerAttributions) runGuarded(services.registerAttributions);

  auto controller = std::make_shared<AppController>();
  allControllers().push_back(controller);

  std::exception_ptr failure;
  QString stack;
  try {
    co_await loadAppState(*controller, services);
  } catch (...) {
    failure = std::current_exception();
    stack = captureStackTrace();
  }

  auto retry = [&host, services]() -> QCoro::Task<> { return startApp(host, services); };

  if (failure) {
    const StartupFailure info{errorText(failure), stack};
    debugLog(QStringLiteral("시작 실패: ") + info.errorText + QLatin1Char('\n') + info.stackTrace);
    if (controller->userDatabase && services.closeUserDatabase) {
      try {
        services.closeUserDatabase(*controller);
      } catch (...) {
      }
    }
    QWidget* view = nullptr;
    if (services.makeFailureView) {
      view = buildGuarded([&] { return services.makeFailureView(info, retry, host.view()); });
    } else {
      view = placeholderFailureView(info, retry);
    }
    host.setView(view);
    co_return;
  }

  controller->changeHook = [] {};
  lastGoodController() = controller;
  QWidget* root = services.makeRootView
                      ? buildGuarded([&] { return services.makeRootView(controller, host.viewParent()); })
                      : placeholderRootView();
  host.setView(root);

  if (controller->pendingNotice && services.showStartupNotice) {
    const QString notice = *controller->pendingNotice;  // later changes do not change the snackbar
    QPointer<QWidget> target = root;
    new FirstPaint(root, [target, notice, show = services.showStartupNotice] {
      if (target) show(target, notice);
    });
  }

  controller->syncNow();
  host.attachLifecycle(controller);
  if (services.runAutomaticUpdateCheck) spawn(services.runAutomaticUpdateCheck(*controller));
}

void resumeApp(AppController& controller) {
  controller.onAppResumed(controller.userDatabase && controller.userDatabase->recordVisit(controller.clock().now()));
}

}  // namespace tarvene
