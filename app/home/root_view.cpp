/*
 * Keeps one page in a stacked layout and holds the window title, Qt's own translations and the
 * application theme in step with the controller. Notifications and system theme changes only
 * schedule work; rebuildNow then applies the shell first and swaps the page only when the forced
 * state flips, so an ordinary notification leaves the current page alone. built_ and forced_ carry
 * the result of one rebuild into the next.
 */
#include "home/root_view.h"

#include "core/ui/focus_ring.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/snackbar.h"
#include "core/versions.h"
#include "home/home_frame.h"
#include "home/update_prompt.h"

namespace tarvene {

// Ends with a direct rebuildNow, so page() is set when the constructor returns; built_ is still
// false during that run, which keeps crossFade out of it.
RootView::RootView(std::shared_ptr<AppController> controller, QWidget* parent, HomePageMaker makeHome)
    : QWidget(parent), controller_(std::move(controller)), makeHome_(std::move(makeHome)) {
  setObjectName(QStringLiteral("root-view"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  connect(controller_.get(), &AppController::changed, this, guarded([this] { scheduleRebuild(); }));
  appMessenger().attach(this);
  installFocusRing();
  rebuildNow();
}

RootView::~RootView() {
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
}

void RootView::scheduleRebuild() { rebuild_.schedule(); }

void RootView::rebuildNow() {
  rebuild_.cancel();
  // Must come before the page is made, so that the page's constructor already reads the new theme.
  applyShell();

  const AppUpdateStatus status = appUpdateStatus(*controller_);
  const bool forced = status == AppUpdateStatus::required;
  if (!built_ || forced != forced_) {
    QWidget* next = nullptr;
    if (forced) {
      const auto release = latestAppRelease(*controller_).value_or(AppUpdateInfo{});
      next = new ForcedUpdatePage(release, this);
    } else {
      // Made inside the root view, so it sees the window's width from its first build.
      next = makeHome_ ? makeHome_(controller_, this) : new HomeFrame(controller_, this);
    }
    if (page_) {
      stack_->removeWidget(page_);
      page_->deleteLater();
    }
    page_ = next;
    stack_->addWidget(next);
    stack_->setCurrentWidget(next);
    forced_ = forced;
    built_ = true;
  }
  appMessenger().attach(this);
}

void RootView::applyShell() {
  const QString title = localize("타르벤");
  if (window()) window()->setWindowTitle(title);
  setWindowTitle(title);

  // Locale and the toolkit's own texts follow the UI language.
  const QString lang = uiLangCode(uiLang());
  // Only the language part is compared, so a system locale such as ko_KR keeps its region while
  // the UI language is "ko".
  if (QLocale().name().left(2) != lang) QLocale::setDefault(QLocale(lang));
  if (lang != translatorLang_) {
    // Recorded before loading: when no Qt translation is found the translator is reset, and
    // loading is not tried again until the language changes.
    translatorLang_ = lang;
    if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
    qtTranslator_ = std::make_unique<QTranslator>();
    if (lang != QLatin1String("en") &&
        qtTranslator_->load(QStringLiteral("qtbase_") + (lang == QLatin1String("zh") ? QStringLiteral("zh_CN") : lang),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(qtTranslator_.get());
    else
      qtTranslator_.reset();
  }

  const QColor accent = appAccent(*controller_);
  light_ = buildAppTheme(Brightness::light, lightPalette(*controller_), accent);
  dark_ = buildAppTheme(Brightness::dark, darkPalette(*controller_), accent);
  const AppTheme& wanted = activeBrightness(themeModeSetting(*controller_)) == Brightness::dark ? dark_ : light_;
  // The first build applies the theme even if it equals the current one.
  if (!(wanted == currentTheme()) || !built_) {
    // The snapshot must be taken before applyTheme, or it would already show the new look.
    if (built_) crossFade();
    applyTheme(wanted);
  }
}

void RootView::crossFade() {
  // A snapshot of the old look fades out over the new one (200 ms).
  if (!isVisible() || width() <= 0 || height() <= 0) return;
  auto* shot = new QLabel(this);
  shot->setPixmap(grab());
  shot->setGeometry(rect());
  shot->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* effect = new QGraphicsOpacityEffect(shot);
  shot->setGraphicsEffect(effect);
  shot->show();
  shot->raise();
  auto* fade = new QPropertyAnimation(effect, "opacity", shot);
  fade->setDuration(200);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  // The effect and the animation are children of the label, so deleting it frees all three.
  connect(fade, &QPropertyAnimation::finished, shot, &QObject::deleteLater);
  fade->start();
}

void RootView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The system switched between light and dark.
  if (event->type() == QEvent::ThemeChange) scheduleRebuild();
}

void RootView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // window() can be a different widget by the time the view is shown than it was in the
  // constructor, so the title is set again.
  applyShell();
}

}  // namespace tarvene
