#include "home/settings_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/ui/page_stack.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/list_row.h"
#include "core/ui/palette.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/theme.h"
#include "core/versions.h"
#include "home/about_page.h"
#include "home/app_update.h"
#include "home/bible_fonts_page.h"
#include "home/home_frame.h"
#include "home/home_icons.h"
#include "home/root_view.h"
#include "home/settings_widgets.h"
#include "home/ui_language_picker.h"
#include "modules/module_manager.h"
#include "speech/speech_controller.h"
#include "sync/sync_service.h"
#include "core/ui/sync_icons.h"

namespace tarvene {

namespace {

const QString kShowGuide = QStringLiteral("showGuide");
const QString kShowRuby = QStringLiteral("showRuby");

QIcon white(HomeIcon icon) { return homeIcon(icon, true, Qt::white, 22); }

// The ruby switch's badge: the two scripts' reading marks instead of an icon.
QWidget* rubyBadge() {
  auto* badge = new QLabel(QString::fromUtf8("拼ふ"));
  badge->setFixedSize(30, 30);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(
      QStringLiteral("background: #FF2D55; color: white; font-weight: 700; font-size: 12px;"
                     "border-radius: 7px;"));
  return badge;
}

// A badge with a count bubble at its top-right corner (none below 1).
QWidget* countedBadge(const QIcon& icon, const QColor& colour, int count) {
  auto* box = new QWidget;
  box->setFixedSize(30, 34);
  auto* badge = new IconBadge(icon, colour, 30, box);
  badge->move(0, 4);
  if (count >= 1) {
    auto* bubble = new QLabel(QString::number(count), box);
    bubble->setObjectName(QStringLiteral("settings-modules-count"));
    bubble->setAlignment(Qt::AlignCenter);
    bubble->setStyleSheet(
        QStringLiteral("background: #FF3B30; color: white; font-size: 10px; font-weight: 700;"
                       "border-radius: 8px; padding: 0 4px;"));
    bubble->adjustSize();
    bubble->setMinimumWidth(16);
    bubble->setFixedHeight(16);
    bubble->move(box->width() - bubble->width(), 0);
  }
  return box;
}

// A row with a control under its title, aligned to the start.
QWidget* controlRow(const char* key, const QIcon& icon, const QColor& colour, const QString& title, QWidget* control,
                    QWidget* trailing = nullptr) {
  auto* row = new QWidget;
  row->setObjectName(QString::fromLatin1(key));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 10, 16, 10);
  line->setSpacing(14);
  line->addWidget(new IconBadge(icon, colour, 30), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  auto* label = new QLabel(title);
  setTextRole(label, TextRole::bodyLarge);
  top->addWidget(label, 1);
  if (trailing) top->addWidget(trailing);
  column->addLayout(top);
  column->addWidget(control);
  line->addLayout(column, 1);
  return row;
}

QString rateLabel(double rate) {
  QString text = QString::number(rate, 'f', 2);
  while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0"))) text.chop(1);
  return text;
}

}  // namespace

QString displayRowSubtitle(double textScale, ThemeMode mode, const QString& lightLabel, const QString& darkLabel) {
  QString theme;
  switch (mode) {
    case ThemeMode::light: theme = localize("밝게 ({0})", {lightLabel}); break;
    case ThemeMode::dark: theme = localize("어둡게 ({0})", {darkLabel}); break;
    case ThemeMode::system: theme = localize("기기 설정 ({0} / {1})", {lightLabel, darkLabel}); break;
  }
  return localize("글자 {0}% · {1}", {QString::number(std::lround(textScale * 100)), theme});
}

QString modulesRowSubtitle(AppController& controller) {
  auto count = [&](const char* kind) {
    return controller.moduleManager
               ? static_cast<int>(controller.moduleManager->installedModulesOfKind(QString::fromLatin1(kind)).size())
               : 0;
  };
  return localize("역본 {0} · 주석 {1} · 사전 {2}",
                  {QString::number(count("bible")), QString::number(count("commentary")),
                   QString::number(count("dictionary") + count("lexicon"))});
}

QString aboutPageTitle() { return localize("정보·등록"); }

SettingsPage::SettingsPage(AppController& controller, SettingsActions links, QWidget* parent)
    : QWidget(parent), controller_(controller), links_(std::move(links)) {
  setObjectName(QStringLiteral("settings-page"));
  setAutoFillBackground(true);
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  connect(&controller_, &AppController::changed, this, [this] {
    if (!ownNotice_) scheduleRebuild();
  });
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, [this] { scheduleRebuild(); });
  rebuildNow();
}

void SettingsPage::scheduleRebuild() { rebuild_.schedule(); }

void SettingsPage::rebuildNow() {
  if (volume_ && volume_->isSliderDown()) {
    heldBySlider_ = true;  // rebuilt when the slider is let go
    return;
  }
  rebuild_.cancel();
  heldBySlider_ = false;
  content_ = rebuildKeepingScroll(outer_, content_, [this] { return build(); });
}

QWidget* SettingsPage::build() {
  AppController& c = controller_;
  auto& settings = c.settings();
  QVBoxLayout* column = nullptr;
  QWidget* body = nullptr;
  const auto back = [this] { popPage(this); };
  QWidget* page = settingsScaffold(QStringLiteral("settings-content"), localize("설정"), back, column, body, 8);
  page->setParent(this);
  auto push = [this](QWidget* view) { pushPage(this, view); };

  // 1. The UI language, headed in all three languages.
  auto* pickerBox = new QWidget;
  auto* pickerInset = new QVBoxLayout(pickerBox);
  pickerInset->setContentsMargins(12, 12, 12, 12);
  pickerInset->addWidget(new UiLanguagePicker(c, pickerBox));
  column->addWidget(new GroupedSection(QString::fromUtf8("화면 말 · Language · 语言"), {pickerBox}));

  // 2. Display.
  QList<QWidget*> display;
  display << badgeRow(
      "settings-bible-fonts", white(HomeIcon::textSize), QColor(0x5856D6), localize("성경 글꼴"),
      localize("언어마다 본문 글꼴 고르기"),
      [this, push] { push(new BibleFontsPage(controller_)); });
  if (links_.openDisplaySettings) {
    const double scale = bibleTextScale(c);
    display << badgeRow(
        "settings-display", white(HomeIcon::sun), QColor(0xFF9500), localize("글자 크기·화면 색·포스트잇"),
        displayRowSubtitle(scale, themeModeSetting(c), paletteLabel(lightPalette(c)), paletteLabel(darkPalette(c))),
        [this] { links_.openDisplaySettings(this); });
  }
  if (links_.openScreenSets) {
    const int sets = links_.screenSetCount ? links_.screenSetCount(controller_) : 0;
    display << badgeRow("settings-screen-sets", white(HomeIcon::grid), QColor(0x007AFF), localize("화면 묶음"),
                        sets == 0 ? localize("자주 쓰는 화면을 저장해 두고 한 번에 바꿉니다")
                                  : localize("{0}개 저장됨", {QString::number(sets)}),
                        [this] { links_.openScreenSets(this); });
  }
  display << switchRow("settings-show-guide", white(HomeIcon::compass), QColor(0x34C759),
                       localize("넓은 화면에서 본문 안내 보이기"), {}, settings.flag(kShowGuide, true), [&c](bool on) {
                         c.settings().setBool(kShowGuide, on);
                         Q_EMIT notices(c).settingChanged(kShowGuide);
                         c.notifyListeners();
                       });
  ListRow* ruby =
      switchRow("settings-show-ruby", {}, {}, localize("병음·후리가나 보이기"),
                localize("중국어·일본어 역본에서 글자 위 읽기"), settings.flag(kShowRuby, true), [&c](bool on) {
                  c.settings().setBool(kShowRuby, on);
                  Q_EMIT notices(c).settingChanged(kShowRuby);
                  c.notifyListeners();
                });
  ruby->setLeading(rubyBadge());
  display << ruby;
  column->addWidget(new GroupedSection(localize("보기"), display, 60));

  // 3. Reading aloud: the voices' page, rate, volume and repeat.
  SpeechController& speech = speechController(c);
  QList<QPair<double, QString>> rates;
  for (double r : {0.75, 1.0, 1.25, 1.5}) rates.append({r, rateLabel(r)});
  // A rate set elsewhere that is none of the four selects no segment.
  auto* ratePicker = makeSegmentedPicker<double>(rates, speech.rate, [&c](const double& r) { setReadRate(c, r); });
  ratePicker->setObjectName(QStringLiteral("settings-read-rate"));
  auto* volume = new QSlider(Qt::Horizontal);
  volume->setObjectName(QStringLiteral("settings-read-volume"));
  volume->setRange(0, 10);
  volume->setValue(static_cast<int>(std::lround(speech.volume * 10)));
  auto* volumeText = new QLabel(QString::number(std::lround(speech.volume * 100)) + QStringLiteral("%"));
  volumeText->setObjectName(QStringLiteral("settings-read-volume-text"));
  connect(volume, &QSlider::valueChanged, volume, guarded([this, &c, volumeText](int step) {
            volumeText->setText(QString::number(step * 10) + QStringLiteral("%"));
            ownNotice_ = true;
            const auto reset = qScopeGuard([this] { ownNotice_ = false; });
            setReadVolume(c, step / 10.0);
          }));
  // Not now: the slider is still in its own release handler.
  connect(volume, &QSlider::sliderReleased, this, guarded([this] {
            if (!heldBySlider_) return;
            heldBySlider_ = false;
            scheduleRebuild();
          }));
  volume_ = volume;
  QList<QPair<int, QString>> repeats{{1, localize("한 번씩")},
                                     {2, localize("{0}번 반복", {QStringLiteral("2")})},
                                     {3, localize("{0}번 반복", {QStringLiteral("3")})}};
  auto* repeatPicker =
      makeSegmentedPicker<int>(repeats, speech.repeatCount, [&c](const int& n) { setReadRepeat(c, n); });
  repeatPicker->setObjectName(QStringLiteral("settings-read-repeat"));
  QList<QWidget*> readAloud;
  if (routeTable().has(QStringLiteral("speech/reading-voices"), c))
    readAloud << badgeRow("settings-reading-voices", white(HomeIcon::playCircle), QColor(0x5856D6),
                          localize("읽기 음성"), localize("언어마다 읽는 음성 고르기·고품질 음성 팩"), [this] {
                            routeTable().open(this, QStringLiteral("speech/reading-voices"), controller_);
                          });
  column->addWidget(new GroupedSection(localize("소리 내어 읽기"),
                                       readAloud + QList<QWidget*>{controlRow("settings-rate-row", white(HomeIcon::playCircle), QColor(0xFF2D55),
                                                   localize("읽는 빠르기"), ratePicker),
                                        controlRow("settings-volume-row", white(HomeIcon::playCircle), QColor(0xFF9500),
                                                   localize("소리 크기"), volume, volumeText),
                                        controlRow("settings-repeat-row", white(HomeIcon::refresh), QColor(0x34C759),
                                                   localize("절 반복 듣기"), repeatPicker)},
                                       60));

  // 4. Resources.
  const int updatable = c.moduleManager ? static_cast<int>(c.moduleManager->updatableModules().size()) : 0;
  ListRow* modules = badgeRow("settings-modules", {}, {}, localize("자료 관리"), modulesRowSubtitle(c), [this] {
    if (links_.openModuleManager) links_.openModuleManager(this);
  });
  modules->setLeading(countedBadge(white(HomeIcon::bookCircle), QColor(0x007AFF), updatable));
  QList<QWidget*> resources;
  if (links_.openModuleManager)
    resources << modules;
  else
    delete modules;
  resources << switchRow("settings-auto-update", white(HomeIcon::arrowCircle), QColor(0x34C759),
                         localize("시작할 때 업데이트 확인"), {}, autoUpdateCheckEnabled(c),
                         [&c](bool on) { setAutoUpdateCheck(c, on); });
  column->addWidget(new GroupedSection(localize("자료"), resources, 60));

  // 5. Backup and sync, and the About page that holds them.
  auto about = [this, push] { push(new AboutPage(controller_)); };
  auto backup = [this, push] { push(new AboutPage(controller_, nullptr, true)); };
  QString syncLine = localize("백업 파일 · 동기화 꺼짐");
  if (currentSyncMode(c) == SyncMode::google)
    syncLine = localize("Google Drive 동기화: {0}", {connectedDriveAccount(c).value_or(QString())});
  else if (currentSyncMode(c) == SyncMode::folder)
    syncLine = localize("동기화: {0}", {syncFolderPath(c).value_or(QString())});
  ListRow* backupRow = badgeRow("settings-backup", white(HomeIcon::syncArrows), QColor(0x007AFF), localize("백업·동기화"),
                                syncLine, backup);
  if (currentSyncMode(c) == SyncMode::google) backupRow->setLeading(new IconBadge(syncIcon(SyncIcon::cloud, Qt::white), QColor(0x007AFF)));
  backupRow->subtitleLabel()->setWordWrap(false);
  backupRow->subtitleLabel()->setText(backupRow->subtitleLabel()->fontMetrics().elidedText(syncLine, Qt::ElideRight, 360));
  backupRow->subtitleLabel()->setToolTip(syncLine);
  column->addWidget(new GroupedSection(localize("백업·정보"),
                                       {backupRow,
                                        badgeRow("settings-about", white(HomeIcon::question), QColor(0x8E8E93),
                                                 aboutPageTitle(), localize("버전 {0}", {appVersion()}), about)},
                                       60));

  // 6. Help, once its page is part of the build.
  if (links_.openHelp)
    column->addWidget(new GroupedSection(
        localize("도움말"),
        {badgeRow("settings-help", white(HomeIcon::question), QColor(0x007AFF), localize("도움말·단축키"),
                  localize("기능 안내와 키보드 단축키"), [this] { links_.openHelp(this); })},
        60));
  column->addStretch(1);
  return page;
}

}  // namespace tarvene
