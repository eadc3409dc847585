#pragma once
// The settings page "설정": the UI language, the display, reading aloud, the
// resources, backup and the About page, and help, as grouped sections. It holds
// no state: every notification of the controller rebuilds it, except the one its
// own volume slider causes (the slider shows that value already, and a rebuild
// would take it from under the pointer) and those that come while the slider is
// held, which wait for its release.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/deferred_update.h"
#include "home/settings_links.h"

class QSlider;
class QVBoxLayout;

namespace tarvene {

class AppController;
enum class ThemeMode;

// "글자 {0}% · {1}" of the display row: the text scale and the theme mode with its palettes.
QString displayRowSubtitle(double textScale, ThemeMode mode, const QString& lightLabel, const QString& darkLabel);
// "역본 {0} · 주석 {1} · 사전 {2}" of the resources row.
QString modulesRowSubtitle(AppController& controller);
// The About page's title, also the settings row that opens it.
QString aboutPageTitle();

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  SettingsPage(AppController& controller, SettingsActions actions, QWidget* parent = nullptr);
  void rebuildNow();

 private:
  void scheduleRebuild();
  QWidget* build();
  AppController& controller_;
  SettingsActions links_;
  QVBoxLayout* outer_ = nullptr;
  QWidget* content_ = nullptr;
  QPointer<QSlider> volume_;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  bool heldBySlider_ = false;  // a rebuild waits for the volume slider's release
  bool ownNotice_ = false;
};

}  // namespace tarvene
