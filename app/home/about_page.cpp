/*
 * Shows the program's version, updates, backup, sync, contact and credits on one page, with a
 * second page for the licences. The about page keeps a few values of its own (a running check, its
 * last message, the reporting switch) and rebuilds its whole content from them and the controller
 * whenever the controller or the theme changes. Only the sync section is carried over from one
 * build to the next. An update check alters those values around its waits and asks for a rebuild
 * each time, so no control is updated in place. The licences page is filled once, when it is
 * opened.
 */
#include "home/about_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/build_config.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/settings_store.h"
#include "core/ui/page_stack.h"
#include "core/ui/grouped_section.h"
#include "core/ui/list_row.h"
#include "core/ui/print_service.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/versions.h"
#include "home/app_update.h"
#include "home/update_prompt.h"
#include "home/home_icons.h"
#include "home/settings_page.h"
#include "home/settings_widgets.h"
#include "modules/actions/module_actions.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "sync/sync_section.h"
#include "userdb/backup_actions.h"

namespace tarvene {

namespace {

QIcon aboutRowIcon(HomeIcon icon) { return homeIcon(icon, true, Qt::white, 22); }

std::optional<CreditEntry> creditOf(const CatalogueEntry& entry, const QString& language) {
  // An entry earns a credit by having an attribution or by a licence id that begins with
  // lower-case "cc-"; others are left out.
  const bool credited = entry.attribution.has_value() || entry.license.startsWith(QLatin1String("cc-"));
  if (!credited) return std::nullopt;
  QStringList parts;
  // An attribution that is present but empty still counts as credited, yet adds no text. With the
  // attribution "A" and the licence "cc-by-4.0" the line is "A · CC-BY-4.0".
  if (entry.attribution && !entry.attribution->isEmpty()) parts << *entry.attribution;
  if (!entry.license.isEmpty()) parts << entry.license.toUpper();
  return CreditEntry{entry.id, localizedCatalogueTitle(entry, language), parts.join(QStringLiteral(" · "))};
}

// For texts that are not translated at this point, such as project names or the licence notes,
// which are translated when their row is made.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Sends the inquiry by mail; without a mail program the address goes to the clipboard.
void contactByEmail(QWidget* page) {
  const QString address = QString::fromUtf8(build::contactAddress);
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(address);
  // The subject is percent-encoded because Korean letters, spaces and signs such as "&" may not
  // stand in a query as they are. The result is plain ASCII, so fromLatin1 loses nothing.
  url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(localize("타르벤 문의"))));
  const auto& urls = platform::plugins().urls;
  // Watches the page across the call to openUrl: if the page is gone when it returns, neither the
  // clipboard nor the snack bar is touched.
  QPointer<QWidget> self(page);
  // Without a URL plugin, or when it reports failure, the address is copied instead.
  if (urls && urls->openUrl(url)) return;
  if (!self) return;
  QApplication::clipboard()->setText(address);
  appMessenger().show(localize("이메일 주소를 복사했습니다: {0}", {address}), std::chrono::milliseconds(4000));
}

// Through the one gate that opens only web addresses, with its snackbar on failure.
void openAddress(QWidget* page, const char* address) { openSiteInBrowser(page, QString::fromUtf8(address)); }

}  // namespace

std::vector<CreditEntry> creditEntries(AppController& controller) {
  std::vector<CreditEntry> out;
  // No module manager or no loaded catalogue gives an empty list, not an error.
  if (!controller.moduleManager || !controller.moduleManager->catalogue()) return out;
  const ModuleCatalogue& catalogue = *controller.moduleManager->catalogue();
  const QString language = titleLanguageOf(controller);
  for (const InstalledModule& record : controller.moduleManager->installed()) {
    const CatalogueEntry* entry = catalogueEntryById(catalogue, record.id);
    // The credit text comes from the catalogue, so an installed module that the catalogue does not
    // list has no credit here. The order is that of the installed modules.
    if (!entry) continue;
    if (auto credit = creditOf(*entry, language)) out.push_back(*credit);
  }
  return out;
}

std::vector<CreditEntry> catalogueCreditEntries(AppController& controller) {
  std::vector<CreditEntry> out;
  if (!controller.moduleManager || !controller.moduleManager->catalogue()) return out;
  const QString language = titleLanguageOf(controller);
  // Goes through the whole catalogue, so texts that are not installed are credited as well, unlike
  // in creditEntries.
  for (const CatalogueEntry& entry : controller.moduleManager->catalogue()->modules)
    if (auto credit = creditOf(entry, language)) out.push_back(*credit);
  return out;
}

std::vector<LicenceEntry> programLicences() {
  // Names and licence ids stay as their projects write them.
  return {
      {text("Qt 6"), text("LGPL-3.0"), text("화면과 네트워크")},
      {text("SQLite"), text("Public domain"), text("자료와 내 기록의 저장")},
      {text("OpenSSL 3"), text("Apache-2.0"), text("서명 확인과 암호화")},
      {text("zlib"), text("Zlib"), text("압축")},
      {text("libzip"), text("BSD-3-Clause"), text("zip 파일 읽기")},
      {text("QCoro"), text("MIT"), text("비동기 작업")},
      {text("nlohmann/json"), text("MIT"), text("JSON 읽기·쓰기")},
      {text("Pretendard"), text("OFL-1.1"), text("화면 글꼴")},
      {text("Material Symbols"), text("Apache-2.0"), text("화면 아이콘")},
      {text("Noto Sans CJK SC, Noto Serif Hebrew"), text("OFL-1.1"), text("중국어·히브리어 본문 글꼴")},
      {text("Gentium Plus"), text("OFL-1.1"), text("그리스어 본문 글꼴")},
      // They ship beside the program for the high-quality voices.
      {text("sherpa-onnx"), text("Apache-2.0"), text("고품질 음성 합성")},
      {text("ONNX Runtime"), text("MIT"), text("음성 모델 실행")},
  };
}

QString updateCheckResult(AppController& controller) {
  // A pending notice takes the place of the whole result, since the versions and counts below
  // would then rest on a check that did not complete.
  if (controller.pendingNotice) return localize("확인하지 못했습니다: {0}", {*controller.pendingNotice});
  const int updatable =
      controller.moduleManager ? static_cast<int>(controller.moduleManager->updatableModules().size()) : 0;
  // The app line and the resource line are worked out independently: a missing release only
  // changes the first. With a current app and two updatable modules the text is "앱은 최신 버전입니다."
  // and, on the next line, "자료 업데이트 2개 …".
  const auto release = latestAppRelease(controller);
  const QString app = !release ? localize("앱 버전 정보를 확인하지 못했습니다. 잠시 후 다시 확인해 주세요.")
                      : appUpdateStatus(controller) == AppUpdateStatus::upToDate
                          ? localize("앱은 최신 버전입니다.")
                          : localize("새 앱 버전 {0}이 있습니다.", {release->version});
  const QString modules =
      updatable > 0 ? localize("자료 업데이트 {0}개 — 자료 관리에서 받을 수 있습니다.", {QString::number(updatable)})
                    : localize("자료도 모두 최신입니다.");
  return app + QLatin1Char('\n') + modules;
}

AboutPage::AboutPage(AppController& controller, QWidget* parent, bool backup)
    : QWidget(parent), controller_(controller), backup_(backup) {
  setObjectName(QStringLiteral("about-page"));
  setAutoFillBackground(true);
  // Read once here; after that the page relies on its own copy, which the switch keeps up to date.
  errorReportingSwitch_ = errorReportingEnabled();
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  // Both signals only ask for a rebuild. The change may come from a control inside the content,
  // which a rebuild throws away. With the page as context the connections end with it.
  connect(&controller_, &AppController::changed, this, [this] { scheduleRebuild(); });
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, [this] { scheduleRebuild(); });
  // Built directly, so the page has its content as soon as it is constructed.
  rebuildNow();
}

void AboutPage::scheduleRebuild() { rebuild_.schedule(); }

void AboutPage::rebuildNow() {
  // This build already covers whatever a waiting rebuild would have shown.
  rebuild_.cancel();
  // The pressed control goes with the old content: the page keeps the focus,
  // else it would move to the next control and scroll the page to it.
  keepFocusFrom(content_, this);
  // The sync section outlives the content it sits in.
  if (syncSection_) syncSection_->setParent(this);
  // The old content can be replaced now that the sync section hangs on the page itself; build()
  // puts it into the new column.
  content_ = rebuildKeepingScroll(outer_, content_, [this] { return build(); });
}

QCoro::Task<> AboutPage::checkUpdatesNow() {
  // One check at a time: a second call during the refresh returns at once.
  if (checking_) co_return;
  // The page may be closed during either wait below. After each one this pointer is tested before
  // a member is touched.
  QPointer<AboutPage> self(this);
  AppController& controller = controller_;
  checking_ = true;
  // Clears the last result, so that it does not stand beside the ring of the new check.
  updateCheckMessage_.reset();
  scheduleRebuild();
  auto refreshing = refreshUpdateInfo(controller);
  co_await std::move(refreshing);
  if (!self) co_return;
  checking_ = false;
  // A newer release is offered first; the two lines follow once its dialog closed.
  if (!controller.pendingNotice) {
    // The dialog comes only after a refresh without a notice, and only for a known release that
    // differs from the up-to-date state; otherwise the message alone tells the outcome.
    if (const auto release = latestAppRelease(controller);
        release && appUpdateStatus(controller) != AppUpdateStatus::upToDate) {
      auto dialog = showUpdateDialog(self, *release);
      co_await std::move(dialog);
      if (!self) co_return;
    }
  }
  // Composed after the dialog has closed, from what the controller holds by then.
  updateCheckMessage_ = updateCheckResult(controller);
  scheduleRebuild();
}

QWidget* AboutPage::build() {
  AppController& c = controller_;
  const auto& theme = currentTheme();
  QVBoxLayout* column = nullptr;
  QWidget* body = nullptr;
  const auto back = [this] { popPage(this); };
  // The scaffold supplies the column that the sections below are added to, in the order they
  // appear on the page. The same page serves as the backup page, with only its title changed.
  QWidget* page = settingsScaffold(QStringLiteral("about-content"),
                                   backup_ ? localize("백업·동기화") : aboutPageTitle(), back, column, body, 12);
  page->setParent(this);

  // 1. Header.
  auto* icon = new QLabel;
  icon->setPixmap(roundedAppIcon(80, 18));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  column->addSpacing(10);
  auto* name = new QLabel(localize("타르벤 (Tarvene)"));
  name->setObjectName(QStringLiteral("about-name"));
  setTextRole(name, TextRole::titleLarge);
  name->setAlignment(Qt::AlignCenter);
  column->addWidget(name);
  auto* version = new QLabel(localize("버전 {0}", {appVersion()}));
  version->setObjectName(QStringLiteral("about-version"));
  setTextRole(version, TextRole::bodySmall);
  version->setProperty("inkRole", QStringLiteral("secondary"));
  version->setAlignment(Qt::AlignCenter);
  column->addWidget(version);
  column->addSpacing(16);

  // 2. Updates: the program's own release first, then the resources.
  auto* check = badgeRow(
      "about-check-now", aboutRowIcon(HomeIcon::refresh), theme.scheme.primary, localize("지금 확인"), {},
      checking_ ? std::function<void()>() : [this] { spawn(checkUpdatesNow()); }, false);
  // The colour is written into the style sheet as a fixed value; a theme change rebuilds the page
  // and so renews it.
  check->titleLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name()));
  // While a check runs the row has an empty click handler and shows a ring at its end.
  if (checking_) {
    auto* ring = new QProgressBar;
    ring->setObjectName(QStringLiteral("about-checking"));
    // A range of 0 to 0 makes Qt draw a busy indicator, as the length of the check is not known.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(18, 18);
    check->setTrailing(ring);
  }
  // The result of the last check is the footer of this section, empty until one has finished.
  column->addWidget(
      new GroupedSection(localize("업데이트"),
                         {switchRow("about-auto-update", aboutRowIcon(HomeIcon::arrowCircle), QColor(0x34C759),
                                    localize("시작할 때 업데이트 확인"),
                                    localize("앱 새 버전과 자료(역본·주석 등) 업데이트를 알려 줍니다"),
                                    autoUpdateCheckEnabled(c), [&c](bool on) { setAutoUpdateCheck(c, on); }),
                          check},
                         60, updateCheckMessage_.value_or(QString())));

  // 3. Backup and restore.
  QPointer<QWidget> self(this);
  // Both tasks get a guarded pointer to the page, as they may still run when it is closed. The
  // file name takes the date at the press, not the date the page was built.
  column->addWidget(new GroupedSection(
      localize("백업·복원"),
      {badgeRow("about-backup", aboutRowIcon(HomeIcon::downloadCircle), QColor(0x007AFF), localize("백업하기"), {},
                [this, self] { spawn(backupUserData(controller_, self, backupFileName(QDate::currentDate()))); }),
       badgeRow("about-restore", aboutRowIcon(HomeIcon::arrowCircle), QColor(0x34C759), localize("백업 가져오기"), {},
                [this, self] { spawn(importBackup(controller_, self)); })},
      60,
      localize("책갈피·형광펜·메모·노트·포스트잇·읽기표·설교안과 첨부 파일을 백업합니다. 가져올 때는 합치며, 같은 것은 "
               "나중에 고친 것이 남습니다.")));

  // 4. Sync between devices.
  auto* syncHeading = new QLabel(localize("기기끼리 자동 동기화"));
  // The heading is a label of its own because the sync section goes straight into the column and
  // not into a GroupedSection.
  syncHeading->setObjectName(QStringLiteral("about-sync-heading"));
  syncHeading->setContentsMargins(32, 0, 16, 6);
  setTextRole(syncHeading, TextRole::labelLarge);
  syncHeading->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(syncHeading);
  // Made on the first build and used again afterwards, so whatever it holds survives a rebuild.
  if (!syncSection_) syncSection_ = new SyncSection(c);
  column->addWidget(syncSection_);
  // Needed after a rebuild: changing a widget's parent hides it, and rebuildNow() has moved this
  // one to the page and back.
  syncSection_->show();

  // 5. Licences.
  column->addWidget(new GroupedSection(
      localize("라이선스"),
      {badgeRow("about-licenses", aboutRowIcon(HomeIcon::document), QColor(0x8E8E93), localize("오픈 소스 라이선스"),
                localize("이 프로그램이 쓰는 라이브러리·글꼴과 본문의 출처·사용 조건"),
                [this] { pushPage(this, new LicencesPage(controller_)); })},
      60));

  // 6. Web site and contact; a row whose build setting is empty is left out.
  QList<QWidget*> contact;
  // The build settings are C strings, so an empty one is seen by its first character being the
  // terminating zero.
  if (*build::inquiryPageAddress)
    contact << badgeRow("about-inquiry", aboutRowIcon(HomeIcon::bubbles), QColor(0xFF9500), text("문의 게시판"),
                        text("문제점·요구 사항·구독 문의 · 공개/비밀 선택"),
                        [this] { openAddress(this, build::inquiryPageAddress); });
  // Reports are only sent to an endpoint fixed in the build.
  if (*build::errorReportUrl)
    contact << switchRow("about-error-reports", aboutRowIcon(HomeIcon::wrench), QColor(0xFF3B30),
                         text("익명 오류 자동 보고"), text("오류 내용·앱 버전·운영체제만 전송 (경로·이메일·키 제거)"),
                         errorReportingSwitch_, [this, &c](bool on) {
                           // The setting is for the program, the member for this page: without the
                           // second assignment the next rebuild would show the switch in its old
                           // position.
                           c.settings().setBool(QStringLiteral("anonymous_error_reporting"), on);
                           errorReportingSwitch_ = on;
                         });
  if (*build::websiteAddress)
    contact << badgeRow("about-website", aboutRowIcon(HomeIcon::globe), QColor(0x007AFF), localize("누리집"),
                        QString::fromUtf8(build::websiteAddress), [this] { openAddress(this, build::websiteAddress); });
  if (*build::contactAddress)
    contact << badgeRow("about-email", aboutRowIcon(HomeIcon::newspaper), QColor(0x5856D6), localize("이메일 문의"),
                        QString::fromUtf8(build::contactAddress), [this] { contactByEmail(this); });
  // With no row at all the heading is left out too.
  if (!contact.isEmpty()) column->addWidget(new GroupedSection(localize("누리집·문의"), contact, 60));

  // 7. Credits of the installed resources.
  QList<QWidget*> credits;
  for (const CreditEntry& credit : creditEntries(c)) {
    auto* row = new ListRow(std::nullopt, credit.title, credit.subtitle);
    row->setObjectName(QStringLiteral("credit-") + credit.id);
    // Attributions can be long, so they wrap and are not cut to one line.
    row->subtitleLabel()->setWordWrap(true);
    credits << row;
  }
  // The section keeps its place with this note, also when the list is empty because no catalogue
  // is loaded.
  if (credits.isEmpty()) {
    auto* none = new QLabel(localize("받은 자료 가운데 따로 출처를 밝힐 자료가 없습니다."));
    none->setObjectName(QStringLiteral("credits-none"));
    none->setWordWrap(true);
    none->setContentsMargins(16, 12, 16, 12);
    setTextRole(none, TextRole::bodySmall);
    credits << none;
  }
  column->addWidget(
      new GroupedSection(localize("자료 출처"), credits, 16,
                         localize("글꼴: Pretendard, Noto Serif Hebrew, Gentium Plus (SIL Open Font License)")));
  // Takes up the spare height, so the sections stay together at the top.
  column->addStretch(1);
  return page;
}

// Unlike the about page this one does not listen for changes: a catalogue or language that changes
// while it is open shows the next time it is opened.
LicencesPage::LicencesPage(AppController& controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("licences-page"));
  setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* column = nullptr;
  QWidget* body = nullptr;
  const auto back = [this] { popPage(this); };
  QWidget* page =
      settingsScaffold(QStringLiteral("licences-content"), localize("오픈 소스 라이선스"), back, column, body, 12);
  outer->addWidget(page);

  QList<QWidget*> rows;
  for (const LicenceEntry& entry : programLicences()) {
    // The note is translated here, while name and licence id stay as they are. SQLite's row reads
    // "Public domain · " and then its note.
    auto* row = new ListRow(std::nullopt, entry.name, entry.licence + QStringLiteral(" · ") + localize(entry.note));
    row->setObjectName(QStringLiteral("licence-row"));
    // Matches "Qt 6" but not "QCoro", whose second letter differs; a renamed entry must keep this
    // beginning to stay clickable.
    if (entry.name.startsWith(QLatin1String("Qt"))) {
      // Qt's own page states its licence and version in full.
      row->setChevron(true);
      // The window is asked for at the click, because the row is not yet placed in the page when
      // this connection is made.
      connect(row, &ListRow::clicked, row, guarded([row] { QMessageBox::aboutQt(row->window()); }));
    }
    rows << row;
  }
  column->addWidget(new GroupedSection(localize("프로그램"), rows));

  QList<QWidget*> texts;
  for (const CreditEntry& credit : catalogueCreditEntries(controller)) {
    auto* row = new ListRow(std::nullopt, credit.title, credit.subtitle);
    row->setObjectName(QStringLiteral("licence-text-") + credit.id);
    row->subtitleLabel()->setWordWrap(true);
    texts << row;
  }
  // Without a catalogue there are no texts to list, and the section is left out.
  if (!texts.isEmpty()) column->addWidget(new GroupedSection(localize("본문과 자료"), texts));
  column->addStretch(1);
}

}  // namespace tarvene
