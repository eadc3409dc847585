// The settings, about and Bible-font pages on a controller of their own: rows
// and subtitles by state, backup and restore through the about page, the font
// page's grouping and sizes, the installed-font filter, and the UI language.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "core/app_controller.h"
#include "core/composition.h"
#include "core/db/sqlite.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/fonts.h"
#include "core/ui/list_row.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/versions.h"
#include "home/about_page.h"
#include "home/app_update.h"
#include "home/bible_fonts_page.h"
#include "home/home_links.h"
#include "home/root_view.h"
#include "home/settings_page.h"
#include "home/ui_language_picker.h"
#include "home/welcome_page.h"
#include "support/loopback_server.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/reader_setup.h"
#include "reader/reader_state.h"
#include "speech/speech_controller.h"
#include "support/bundled_library.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/backup_actions.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// Real pages and their helper functions run against an AppController with in-memory settings,
// mostly with no server or library behind them. A test puts a catalogue, a setting or a link in
// place, builds a page, finds its widgets by object name and acts on them. The result is then read
// from the settings, the controller's changed signal or the page after a rebuild. UI language,
// theme, backup links and the snack bar host are shared by the whole process, so fixtures and
// tests put them back. The welcome and screenshot tests use the bundled library and skip
// themselves when it was not built, except the offline one, which runs its own loopback server.
CatalogueEntry fontEntry(const char* id, const char* group, std::optional<QString> style, qint64 size,
                         const char* title) {
  CatalogueEntry e;
  e.id = QString::fromLatin1(id);
  e.type = QStringLiteral("font");
  e.language = QString::fromLatin1(group);
  e.style = std::move(style);
  e.gzSize = size;
  e.note = QStringLiteral("note");
  e.title.set(QStringLiteral("ko"), QString::fromUtf8(title));
  return e;
}

class SettingsPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is process-wide and the expected texts below are Korean, so it is set before
    // any page is built.
    setUiLang(UiLang::ko);
    controller->settingsStore = SettingsStore::inMemory();
    // The source is a folder nothing creates, and there is no HTTP client, so a catalogue check or
    // a download is bound to fail. Tests that need a catalogue set one by hand.
    controller->moduleManager =
        std::make_shared<ModuleManager>(QUrl::fromLocalFile(dir.path() + QStringLiteral("/nowhere/")), nullptr,
                                        dir.path() + QStringLiteral("/modules"));
    // The modules folder is empty as well, so each test starts with nothing installed.
    controller->moduleManager->loadInstalledModulesNow();
    // Connected at the end of the set-up, so what the steps above may emit is not counted.
    QObject::connect(controller.get(), &AppController::changed, [this] { ++notifications; });
  }
  // Tests here change the language, so both process-wide values go back to what later tests
  // expect.
  void TearDown() override {
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
  }

  template <typename T = QWidget>
  static T* child(QWidget& root, const char* name) {
    // The search goes down through all descendants and gives null when nothing matches. Several
    // tests rely on that null to show that a row is absent.
    return root.findChild<T*>(QString::fromLatin1(name));
  }
  static QString subtitle(QWidget& root, const char* row) {
    auto* r = child<ListRow>(root, row);
    return r ? r->subtitleLabel()->text() : QStringLiteral("<no row>");
  }

  // Declared before the controller on purpose of order: members are destroyed in reverse, so this
  // fixture lets go of the controller before the folder is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  int notifications = 0;
};

// The book names following the switch are checked on the bundled library below.
TEST_F(SettingsPagesTest, SetUiLanguageIsANoOpForTheSameLanguageAndStoresAnother) {
  setUiLanguage(*controller, UiLang::ko);
  EXPECT_EQ(notifications, 0);
  // An empty optional means the key was never written, which a read with a default could not tell
  // apart from a stored "ko".
  EXPECT_FALSE(controller->settings().getString(QStringLiteral("uiLang")).has_value());

  setUiLanguage(*controller, UiLang::en);
  EXPECT_EQ(uiLang(), UiLang::en);
  EXPECT_EQ(controller->settings().text(QStringLiteral("uiLang")), QStringLiteral("en"));
  EXPECT_EQ(notifications, 1);
}

TEST_F(SettingsPagesTest, LanguagePickerShowsTheCurrentLanguageAndSwitchesIt) {
  UiLanguagePicker picker(*controller);
  picker.resize(480, 40);
  picker.show();
  // The clicks below go to points taken from segmentRect, so the picker has to be laid out and on
  // screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  EXPECT_EQ(picker.picker()->selected().toString(), QStringLiteral("ko"));
  // The order matters for the clicks: segment 0 is Korean, already selected, and segment 2 is
  // Chinese.
  ASSERT_EQ(picker.picker()->options().size(), 3);
  EXPECT_EQ(picker.picker()->options()[2].second, QString::fromUtf8("中文 (简体)"));
  // The selected segment again: nothing changes, nothing is written.
  QTest::mouseClick(picker.picker(), Qt::LeftButton, {}, picker.picker()->segmentRect(0).center());
  EXPECT_EQ(notifications, 0);
  QTest::mouseClick(picker.picker(), Qt::LeftButton, {}, picker.picker()->segmentRect(2).center());
  EXPECT_EQ(uiLang(), UiLang::zh);
  EXPECT_EQ(controller->settings().text(QStringLiteral("uiLang")), QStringLiteral("zh"));
}

TEST_F(SettingsPagesTest, DisplayRowSubtitleFollowsScaleAndThemeMode) {
  // The scale is shown as a percentage, 1.15 giving 115%. The system mode names both themes, while
  // light and dark name just the one in use.
  EXPECT_EQ(displayRowSubtitle(1.15, ThemeMode::system, QStringLiteral("L"), QStringLiteral("D")),
            QString::fromUtf8("글자 115% · 기기 설정 (L / D)"));
  EXPECT_EQ(displayRowSubtitle(1.0, ThemeMode::light, QStringLiteral("L"), QStringLiteral("D")),
            QString::fromUtf8("글자 100% · 밝게 (L)"));
  EXPECT_EQ(displayRowSubtitle(0.85, ThemeMode::dark, QStringLiteral("L"), QStringLiteral("D")),
            QString::fromUtf8("글자 85% · 어둡게 (D)"));
}

TEST_F(SettingsPagesTest, SettingsPageRowsFollowTheStateAndLeaveOutWhatIsNotBuilt) {
  speechController(*controller).rate = 0.9;  // set elsewhere: none of the four
  controller->settings().setDouble(QStringLiteral("fontScale"), 1.15);
  // A link that is set brings its row onto the page; the page named bare below is built with none
  // to show the reverse.
  SettingsActions links;
  links.openDisplaySettings = [](QWidget*) {};
  links.openModuleManager = [](QWidget*) {};
  SettingsPage page(*controller, links);
  page.resize(800, 1400);

  EXPECT_NE(page.findChild<UiLanguagePicker*>(), nullptr);
  EXPECT_TRUE(subtitle(page, "settings-display").startsWith(QString::fromUtf8("글자 115% · 기기 설정 (")));
  // The three counts are Bibles, commentaries and dictionaries, all zero because the fixture's
  // modules folder is empty.
  EXPECT_EQ(subtitle(page, "settings-modules"), QString::fromUtf8("역본 0 · 주석 0 · 사전 0"));
  EXPECT_EQ(subtitle(page, "settings-backup"), QString::fromUtf8("백업 파일 · 동기화 꺼짐"));
  EXPECT_EQ(subtitle(page, "settings-about"), QString::fromUtf8("버전 ") + appVersion());
  // No updatable modules: no count on the badge.
  EXPECT_EQ(child(page, "settings-modules-count"), nullptr);
  // Rate 0.9 selects no segment.
  auto* rate = child<SegmentedPicker>(page, "settings-read-rate");
  ASSERT_NE(rate, nullptr);
  // The picker's selection must match none of its options. Showing the nearest one would claim a
  // rate that is not in use.
  for (const auto& option : rate->options()) EXPECT_NE(option.first, rate->selected());
  // Screens that are not part of this build have no rows: voices, screen sets, sync, help.
  EXPECT_EQ(child(page, "settings-read-voice"), nullptr);
  EXPECT_EQ(child(page, "settings-help"), nullptr);

  // Without the reader's sheet or the module manager their rows go too.
  SettingsPage bare(*controller, {});
  EXPECT_EQ(child(bare, "settings-display"), nullptr);
  EXPECT_EQ(child(bare, "settings-modules"), nullptr);
  // The Bible fonts row needs no link, so it stays on a page that was given none.
  EXPECT_NE(child(bare, "settings-bible-fonts"), nullptr);
}

TEST_F(SettingsPagesTest, ScreenSetAndHelpRowsOpenTheirScreens) {
  int sets = 0;
  QStringList opened;
  SettingsActions links;
  links.openScreenSets = [&opened](QWidget*) { opened << "sets"; };
  // The count is captured by reference and asked for when a page is built, so a page built after
  // the variable changes shows the new number.
  links.screenSetCount = [&sets](AppController&) { return sets; };
  links.openHelp = [&opened](QWidget*) { opened << "help"; };
  {
    SettingsPage page(*controller, links);
    // With no saved sets the row explains what the feature does instead of showing a zero.
    EXPECT_EQ(subtitle(page, "settings-screen-sets"),
              QString::fromUtf8("자주 쓰는 화면을 저장해 두고 한 번에 바꿉니다"));
    // The signal is emitted directly, so the page needs neither a window nor a real click.
    emit child<ListRow>(page, "settings-screen-sets")->clicked();
    emit child<ListRow>(page, "settings-help")->clicked();
  }
  sets = 2;
  // A second page is built because the first took its count while it was still 0.
  SettingsPage page(*controller, links);
  EXPECT_EQ(subtitle(page, "settings-screen-sets"), QString::fromUtf8("2개 저장됨"));
  EXPECT_EQ(opened, (QStringList{"sets", "help"}));
}

TEST_F(SettingsPagesTest, AutoUpdateSwitchCancelsTheHourlyCheckAndRearmsIt) {
  SettingsPage page(*controller, {});
  // Stands in for the hourly check with an empty callback. The test looks only at whether the
  // controller holds a timer, never at what it does.
  controller->updateCheckTimer = controller->clock().periodic(std::chrono::hours(1), [] {});
  auto* box = page.findChild<QCheckBox*>(QStringLiteral("settings-auto-update-switch"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  box->setChecked(false);
  EXPECT_FALSE(controller->updateCheckTimer);
  EXPECT_FALSE(autoUpdateCheckEnabled(*controller));
  // The comma makes the rebuild run before the lookup. The rebuild makes new widgets, so the
  // earlier pointer must not be used again, and the new box has to take its state from the stored
  // setting.
  box = (page.rebuildNow(), page.findChild<QCheckBox*>(QStringLiteral("settings-auto-update-switch")));
  EXPECT_FALSE(box->isChecked());
  box->setChecked(true);
  EXPECT_TRUE(autoUpdateCheckEnabled(*controller));
  // Switching back on must put a new timer in place, since the old one was dropped when the box
  // was cleared.
  EXPECT_TRUE(controller->updateCheckTimer);
}

TEST_F(SettingsPagesTest, ShowGuideAndRubySwitchesStoreAndNotify) {
  SettingsPage page(*controller, {});
  page.findChild<QCheckBox*>(QStringLiteral("settings-show-ruby-switch"))->setChecked(false);
  // The default passed here is true, so a false result proves that the value was really stored.
  EXPECT_FALSE(controller->settings().flag(QStringLiteral("showRuby"), true));
  // Looked up only now, after the first switch has notified, rather than held from before, because
  // a rebuild replaces the page's widgets.
  page.findChild<QCheckBox*>(QStringLiteral("settings-show-guide-switch"))->setChecked(false);
  EXPECT_FALSE(controller->settings().flag(QStringLiteral("showGuide"), true));
  // One notification for each switch, with no extra one from the page itself.
  EXPECT_EQ(notifications, 2);
}

// The volume slider is dragged and keyed like any slider: each step is stored,
// the slider stays the one under the pointer or the focus, and a notice from
// elsewhere while it is held waits for its release.
TEST_F(SettingsPagesTest, VolumeSliderDragsAndKeysInPlace) {
  // The slider counts in tenths, so a volume of 0.2 has to appear as position 2.
  speechController(*controller).volume = 0.2;
  SettingsPage page(*controller, {});
  page.resize(800, 1400);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  // A QPointer turns null when its widget is deleted. That is how this test notices that the page
  // has replaced the slider during a drag or a key press.
  QPointer<QSlider> slider = page.findChild<QSlider*>(QStringLiteral("settings-read-volume"));
  ASSERT_TRUE(slider);
  ASSERT_EQ(slider->value(), 2);
  auto* area = page.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // The slider may lie below the visible part of the page, so it is scrolled into view before
  // events are sent to it.
  area->ensureWidgetVisible(slider);
  QCoreApplication::processEvents();

  // QSlider's own initStyleOption is protected, so the option is filled by hand. The style needs
  // the range and the position to work out where the handle is drawn.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
  // The distance the handle's left edge can travel: the groove's width less the handle's own.
  const int span = groove.width() - handle.width();
  // Gives the point at the middle of the handle for a value from 0 to 10. With a groove 200 wide
  // and a handle 20 wide the span is 180; value 6 lies 108 along, and half the handle makes it 118
  // from the groove's left edge.
  const auto handleCentreAt = [&](int value) {
    return QPoint(groove.x() + QStyle::sliderPositionFromValue(0, 10, value, span) + handle.width() / 2,
                  handle.center().y());
  };
  // The buttons argument is the state after the event: left held for the press and the moves, none
  // for the release. Pending events are processed afterwards, so a rebuild that was queued gets
  // its chance to run before the test looks at the slider.
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
    QCoreApplication::processEvents();
  };

  // The press lands on the middle of the handle, so it takes hold of it instead of paging along
  // the groove.
  send(QEvent::MouseButtonPress, handle.center(), Qt::LeftButton);
  ASSERT_TRUE(slider && slider->isSliderDown());
  for (int value = 3; value <= 6; ++value) {
    send(QEvent::MouseMove, handleCentreAt(value), Qt::LeftButton);
    ASSERT_TRUE(slider) << "the slider went from under the pointer at " << value;
    // The fallback of -1 lies outside the range, so a setting that was never written cannot pass
    // as a volume.
    EXPECT_DOUBLE_EQ(controller->settings().real(QStringLiteral("readVolume"), -1), value / 10.0);
  }
  // A notice from elsewhere while the slider is held keeps it.
  controller->notifyListeners();
  QCoreApplication::processEvents();
  ASSERT_TRUE(slider);
  send(QEvent::MouseButtonRelease, handleCentreAt(6), Qt::NoButton);
  // The speech controller and the stored setting must agree, or the volume would change at the
  // next start.
  EXPECT_DOUBLE_EQ(speechController(*controller).volume, 0.6);
  EXPECT_DOUBLE_EQ(controller->settings().real(QStringLiteral("readVolume"), -1), 0.6);
  // Let go, the page catches up with that notice: a new slider on the stored value.
  QCoreApplication::processEvents();
  EXPECT_FALSE(slider);
  slider = page.findChild<QSlider*>(QStringLiteral("settings-read-volume"));
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->value(), 6);

  // The keys step it and the focus stays on it.
  slider->setFocus(Qt::TabFocusReason);
  // The slider stands at 6 after the drag, so two presses of the right arrow give 7 and 8, stored
  // as 0.7 and 0.8 and shown as 70% and 80%.
  for (int expected : {7, 8}) {
    QTest::keyClick(slider, Qt::Key_Right);
    QCoreApplication::processEvents();
    ASSERT_TRUE(slider) << "the slider went from under the focus at " << expected;
    EXPECT_TRUE(slider->hasFocus());
    EXPECT_DOUBLE_EQ(controller->settings().real(QStringLiteral("readVolume"), -1), expected / 10.0);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("settings-read-volume-text"))->text(),
              QString::number(expected * 10) + QStringLiteral("%"));
  }
}

TEST(FontFamilyList, FiltersVariantsAndSymbolsKeepsExactDuplicatesApartAndSortsCaseBlind) {
  const QString out =
      parseFontFamilyList(QStringLiteral("Arial\r\n@Batang\r\nWingdings\r\n  Batang  \r\nArial\r\nbatang"))
          .join(QLatin1Char('|'));
  // "@Batang" and "Wingdings" are dropped, the padded line is trimmed to "Batang", and the second
  // "Arial" is merged into the first. "Batang" and "batang" differ in case, so both stay, next to
  // each other because the sorting ignores case.
  EXPECT_EQ(out, QStringLiteral("Arial|Batang|batang"));
  // Lines that are empty or hold just blanks and carriage returns give no entry, not an empty
  // name.
  EXPECT_TRUE(parseFontFamilyList(QStringLiteral("\n\r\n  \r")).isEmpty());
  // Test mode: nothing is listed.
  AppController controller;
  EXPECT_TRUE(installedFontFamilies(controller).isEmpty());
}

TEST_F(SettingsPagesTest, FontPageGroupsByStyleAndShowsSizes) {
  ModuleCatalogue catalogue;
  // Four cases: a font with a style that has its own heading, one without a style, one in a style
  // the page leaves out, and one that belongs to another script.
  catalogue.modules = {fontEntry("ko-hand", "ko", QStringLiteral("hand"), 800000, "손글씨체"),
                       fontEntry("ko-plain", "ko", std::nullopt, 3500000, "이름 없는 글꼴"),
                       fontEntry("ko-mono", "ko", QStringLiteral("mono"), 1000, "고정폭"),
                       fontEntry("he-serif", "he", QStringLiteral("serif"), 2000000, "히브리 명조")};
  controller->moduleManager->setCatalogue(catalogue);

  const auto ko = fontCategories(&*controller->moduleManager->catalogue(), FontGroup::ko);
  // Three Korean fonts give two categories. The font without a style goes under the general
  // heading at the end, and the mono font appears nowhere.
  ASSERT_EQ(ko.size(), 2u);
  EXPECT_EQ(ko[0].heading, QString::fromUtf8("손글씨·붓글씨"));
  EXPECT_EQ(ko[1].heading, QString::fromUtf8("그 밖의 글꼴"));
  // The small size keeps a decimal, 800000 bytes as 0.8 MB, while 3500000 is shown as a whole 3
  // MB.
  EXPECT_EQ(fontDownloadLine(catalogue.modules[0]), QStringLiteral("note · 0.8 MB"));
  EXPECT_EQ(fontDownloadLine(catalogue.modules[1]), QStringLiteral("note · 3 MB"));
  // No catalogue has been read yet: the function takes null and gives an empty list.
  EXPECT_TRUE(fontCategories(nullptr, FontGroup::ko).empty());

  BibleFontsPage page(*controller);
  QWidget* koSection = child(page, "fonts-group-ko");
  ASSERT_NE(koSection, nullptr);
  EXPECT_NE(koSection->findChild<QWidget*>(QStringLiteral("fonts-category-hand")), nullptr);
  EXPECT_NE(koSection->findChild<QWidget*>(QStringLiteral("fonts-category-other")), nullptr);
  // Searched inside the Korean section, so a font that landed in the wrong group would be found
  // out here.
  EXPECT_EQ(koSection->findChild<QWidget*>(QStringLiteral("font-ko-mono")), nullptr);
  EXPECT_EQ(koSection->findChild<QWidget*>(QStringLiteral("font-he-serif")), nullptr);
  EXPECT_NE(child(page, "fonts-group-he")->findChild<QWidget*>(QStringLiteral("font-he-serif")), nullptr);
  // Not installed: the note and size, and a "받기" button.
  QWidget* hand = child(page, "font-ko-hand");
  EXPECT_EQ(hand->findChild<QLabel*>(QStringLiteral("font-download-line"))->text(), QStringLiteral("note · 0.8 MB"));
  EXPECT_NE(hand->findChild<QWidget*>(QStringLiteral("font-get")), nullptr);
  // No stored choice: the built-in rows carry the check.
  EXPECT_NE(child(page, "font-builtin-ko")->findChild<QWidget*>(QStringLiteral("font-check")), nullptr);
}

TEST_F(SettingsPagesTest, BuiltInFontRemovesOnlyItsGroupsChoice) {
  // The setting is a JSON object from font group to font id. Neither id is installed here; the
  // page goes by the stored choice alone.
  controller->settings().setString(QStringLiteral("bibleFonts"), QStringLiteral(R"({"ko":"ko-hand","grc":"grc-x"})"));
  BibleFontsPage page(*controller);
  EXPECT_EQ(child(page, "font-builtin-ko")->findChild<QWidget*>(QStringLiteral("font-check")), nullptr);
  emit child<ListRow>(page, "font-builtin-ko")->clicked();
  // Picking the built-in font removes the group's key instead of storing a name for it, and the
  // Greek choice beside it must be left as it was.
  const auto choices = bibleFontChoices(controller->settings());
  EXPECT_EQ(choices.count(QStringLiteral("ko")), 0u);
  EXPECT_EQ(choices.at(QStringLiteral("grc")), QStringLiteral("grc-x"));
  // A malformed setting reads as no choices and is overwritten whole.
  controller->settings().setString(QStringLiteral("bibleFonts"), QStringLiteral("[1,2"));
  // One entry is left afterwards, the new Hebrew one, so nothing of the unreadable text has been
  // carried over.
  setBibleFont(*controller, FontGroup::he, QStringLiteral("he-serif"));
  EXPECT_EQ(bibleFontChoices(controller->settings()).size(), 1u);
}

class AboutPageTest : public SettingsPagesTest {
 protected:
  void SetUp() override {
    SettingsPagesTest::SetUp();
    // The reader's own set-up fills the repaint a restore asks for.
    AppComposition app;
    linkReader(app);
    // The callback captures this fixture and is kept in process-wide links, which is why TearDown
    // has to clear them before the fixture is gone.
    backupLinks().showSnackbar = [this](const QString& text) { shown << text; };
    dialogs = std::dynamic_pointer_cast<test::FakeFileDialogs>(platform::plugins().fileDialogs);
    ASSERT_TRUE(dialogs);
    // The fake dialogs belong to the process-wide plugins, so answers left by an earlier test
    // would be used up by this one.
    dialogs->openAnswers.clear();
    dialogs->saveAnswers.clear();
    dialogs->suggestedNames.clear();
  }
  void TearDown() override {
    backupLinks() = {};
    SettingsPagesTest::TearDown();
  }

  // Each call gives an independent empty database in memory, running on the real clock.
  static std::shared_ptr<UserDatabase> freshDatabase() {
    return UserDatabase::init(db::Database::openMemory(), [] { return QDateTime::currentDateTime(); });
  }

  std::shared_ptr<test::FakeFileDialogs> dialogs;
  QStringList shown;
};

TEST_F(AboutPageTest, BackupFromThePageRestoresEveryMarkNoteAndStickyAndRepaintsTheChapter) {
  auto source = freshDatabase();
  const QDateTime when = QDateTime::currentDateTime().addDays(-1);
  VerseMark mark;
  mark.book = 43, mark.chapter = 3, mark.verse = 16;
  mark.bookmark = true;
  mark.highlight = HighlightColor::green;
  mark.note = QStringLiteral("사랑");
  mark.stars = 2;
  mark.updated = when;
  source->storeVerseMark(mark);
  // A second mark in another book, with an underline and without a note, so the restore is checked
  // beyond the chapter that is open.
  VerseMark other = mark;
  other.book = 19, other.chapter = 23, other.verse = 1, other.note.reset(), other.underline = true;
  source->storeVerseMark(other);
  Note note = initNote();
  note.title = QStringLiteral("주일 설교");
  note.body = QStringLiteral("요 3:16");
  source->writeNoteRow(note, {});
  source->upsertSticky(initSticky(43, 3, 16, StickyColor::yellow, QStringLiteral("외울 말씀")));
  controller->userDatabase = source;

  AboutPage about(*controller);
  about.show();
  const QString path = dir.path() + QStringLiteral("/backup.json");
  dialogs->saveAnswers.push_back(path);
  emit about.findChild<ListRow*>(QStringLiteral("about-backup"))->clicked();
  // Waits for the message as well as the file, because the file can exist before the backup has
  // finished.
  ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(path) && !shown.isEmpty(); }));
  ASSERT_EQ(dialogs->suggestedNames.size(), 1);
  // The suggested name carries today's date without separators, for example
  // tarvene-backup-20260104.json.
  EXPECT_EQ(dialogs->suggestedNames.front(), QStringLiteral("tarvene-backup-") +
                                                 QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                                 QStringLiteral(".json"));

  // A fresh database with John 3 open in the reader.
  controller->userDatabase = freshDatabase();
  auto& reader = controller->state<ReaderState>();
  reader.book = 43;
  reader.chapter = 3;
  // Emptied so that marks found later were put there by the restore's repaint and not left from
  // before.
  reader.marks.clear();
  dialogs->openAnswers.push_back(path);
  // Cleared so that the backup's own message does not end the wait for the restore.
  shown.clear();
  emit about.findChild<ListRow*>(QStringLiteral("about-restore"))->clicked();
  ASSERT_TRUE(test::waitUntil([&] { return !shown.isEmpty(); }));

  // Painted at once: the open chapter's mark and sticky are on the controller.
  ASSERT_EQ(reader.marks.count(16), 1u);
  EXPECT_EQ(reader.marks.at(16).highlight, HighlightColor::green);
  ASSERT_EQ(reader.stickies.count(16), 1u);
  // The note mentions 요 3:16 in its body, but that alone marks no verse of the open chapter as
  // having a note.
  EXPECT_TRUE(reader.noteVerses.empty());
  // And everything is in the database.
  auto& restored = *controller->userDatabase;
  const auto john = restored.findVerseMark(43, 3, 16);
  ASSERT_TRUE(john);
  EXPECT_TRUE(john->bookmark);
  EXPECT_EQ(john->note, QStringLiteral("사랑"));
  EXPECT_EQ(john->stars, 2);
  const auto psalm = restored.findVerseMark(19, 23, 1);
  ASSERT_TRUE(psalm);
  EXPECT_TRUE(psalm->underline);
  // Exactly one note and one sticky: the restore must bring each back once.
  ASSERT_EQ(restored.listNotes().size(), 1u);
  EXPECT_EQ(restored.listNotes().front().title, QStringLiteral("주일 설교"));
  ASSERT_EQ(restored.listStickies().size(), 1u);
  EXPECT_EQ(restored.listStickies().front().text, QStringLiteral("외울 말씀"));
}

TEST_F(AboutPageTest, CreditsListAttributedAndCreativeCommonsModulesOnly) {
  auto entry = [](const char* id, const char* licence, std::optional<QString> attribution) {
    CatalogueEntry e;
    e.id = QString::fromLatin1(id);
    e.type = QStringLiteral("bible");
    e.license = QString::fromLatin1(licence);
    e.attribution = std::move(attribution);
    e.title.set(QStringLiteral("ko"), QString::fromLatin1(id));
    return e;
  };
  ModuleCatalogue catalogue;
  // The four entries differ in one respect each: "cc" qualifies by its licence, "kjv" by its
  // attribution although it is public domain, "pd" by neither, and "absent" has a fitting licence
  // but is not installed below.
  catalogue.modules = {entry("cc", "cc-by-4.0", std::nullopt), entry("pd", "public-domain", std::nullopt),
                       entry("kjv", "public-domain", QStringLiteral("Crown")), entry("absent", "cc-by", std::nullopt)};
  controller->moduleManager->setCatalogue(catalogue);
  // Installed in an order unlike the catalogue's. "kjv" goes in first and also comes first in the
  // credits, although the catalogue lists "cc" ahead of it.
  for (const char* id : {"kjv", "pd", "cc"}) {
    InstalledModule record;
    record.id = QString::fromLatin1(id);
    record.type = QStringLiteral("bible");
    record.version = QStringLiteral("1");
    record.file = QString::fromLatin1(id) + QStringLiteral(".sqlite");
    controller->moduleManager->putInstalled(record);
  }
  const auto credits = creditEntries(*controller);
  ASSERT_EQ(credits.size(), 2u);
  EXPECT_EQ(credits[0].id, QStringLiteral("kjv"));
  // The line is the attribution, then the licence in capitals; without an attribution the licence
  // stands alone.
  EXPECT_EQ(credits[0].subtitle, QStringLiteral("Crown · PUBLIC-DOMAIN"));
  EXPECT_EQ(credits[1].id, QStringLiteral("cc"));
  EXPECT_EQ(credits[1].subtitle, QStringLiteral("CC-BY-4.0"));

  // The licences come from the catalogue, so without one nothing can be credited even though three
  // modules are still installed.
  controller->moduleManager->setCatalogue(std::nullopt);
  AboutPage about(*controller);
  EXPECT_NE(about.findChild<QLabel*>(QStringLiteral("credits-none")), nullptr);
}

TEST_F(AboutPageTest, UpdateCheckShowsNothingUntilRunThenTheFailure) {
  AboutPage about(*controller);
  EXPECT_FALSE(about.updateCheckMessage());
  // The fixture's module source does not exist, so the check runs to its end and fails, without
  // touching a network.
  test::await(about.checkUpdatesNow());
  ASSERT_TRUE(about.updateCheckMessage());
  EXPECT_TRUE(about.updateCheckMessage()->startsWith(QString::fromUtf8("확인하지 못했습니다: ")));
  EXPECT_FALSE(about.checking());
  // Once the catalogue is read: the app's line, then the resources'.
  controller->pendingNotice.reset();
  // An empty catalogue has nothing newer to offer, so the resources count as current. The app's
  // line still reports a failure, because no release information has been set yet.
  controller->moduleManager->setCatalogue(ModuleCatalogue{});
  EXPECT_EQ(updateCheckResult(*controller),
            QString::fromUtf8("앱 버전 정보를 확인하지 못했습니다. 잠시 후 다시 확인해 주세요.\n자료도 모두 최신입니다."));
  // The same version as the running app counts as up to date; 99.1 further down counts as new.
  AppUpdateInfo same;
  same.version = appVersion();
  controller->appUpdateFeedRelease = same;
  EXPECT_EQ(updateCheckResult(*controller), QString::fromUtf8("앱은 최신 버전입니다.\n자료도 모두 최신입니다."));
  same.version = QStringLiteral("99.1");
  controller->appUpdateFeedRelease = same;
  EXPECT_TRUE(updateCheckResult(*controller).startsWith(QString::fromUtf8("새 앱 버전 99.1이 있습니다.\n")));
  controller->appUpdateFeedRelease.reset();
}

TEST_F(SettingsPagesTest, DownloadingAFontDisablesTheOtherButtonsUntilItEnds) {
  ModuleCatalogue catalogue;
  catalogue.modules = {fontEntry("ko-hand", "ko", QStringLiteral("hand"), 800000, "손글씨체"),
                       fontEntry("ko-serif", "ko", QStringLiteral("serif"), 900000, "바탕체")};
  controller->moduleManager->setCatalogue(catalogue);
  BibleFontsPage page(*controller);
  // What the page shows at the download's first notification.
  std::optional<QString> downloading;
  // Both flags start at the opposite of what is expected, so the test fails if the handler below
  // never fills them in.
  bool ring = false, otherEnabled = true;
  // The page is the connection's context object, so the handler is cut off when the page is
  // destroyed, before the locals it refers to.
  QObject::connect(controller.get(), &AppController::changed, &page, [&] {
    // Takes only the first notification that comes while a download is under way; later ones must
    // not overwrite what was seen.
    if (downloading || !page.downloadingId()) return;
    downloading = page.downloadingId();
    // Rebuilt at once, so that the widgets read next show the download state and not the one
    // before it.
    page.rebuildNow();
    ring = child(page, "font-ko-hand")->findChild<QWidget*>(QStringLiteral("font-downloading")) != nullptr;
    otherEnabled = child(page, "font-ko-serif")->findChild<QPushButton*>(QStringLiteral("font-get"))->isEnabled();
  });
  // Started without waiting for its end, because the test needs to look at the page while the
  // download is still running.
  spawn(page.installBibleFont(catalogue.modules[0], FontGroup::ko));
  ASSERT_TRUE(test::waitUntil([&] { return downloading.has_value(); }));
  EXPECT_EQ(downloading, QStringLiteral("ko-hand"));
  EXPECT_TRUE(ring);
  EXPECT_FALSE(otherEnabled);
  // The server is unreachable: the download fails, its error shows, the buttons come back
  // and nothing is chosen.
  ASSERT_TRUE(test::waitUntil([&] { return !page.downloadingId(); }));
  // The page is brought up to date by hand before its buttons are read, as the state can change
  // ahead of the widgets.
  page.rebuildNow();
  EXPECT_TRUE(child(page, "font-ko-serif")->findChild<QPushButton*>(QStringLiteral("font-get"))->isEnabled());
  EXPECT_TRUE(child(page, "font-ko-hand")->findChild<QPushButton*>(QStringLiteral("font-get"))->isEnabled());
  EXPECT_NE(child(page, "fonts-error"), nullptr);
  EXPECT_TRUE(bibleFontChoices(controller->settings()).empty());
}

// A pair whose Bibles the bundled library holds: the busy line names it, the
// three buttons wait, then the first is current and the second its parallel.
TEST(WelcomePairs, PairDownloadsBothBiblesAndOpensThemSideBySide) {
  QTemporaryDir dir;
  QNetworkAccessManager http;
  // Gives null when the library was not built. The test is then skipped, since there would be
  // nothing to download.
  auto controller = test::bundledController(http, dir.path());
  if (!controller) GTEST_SKIP() << "the bundled module library was not built";
  setUiLang(UiLang::ko);
  attachReader(*controller);
  ModuleCatalogue catalogue = test::await(controller->moduleManager->refreshCatalogue());
  TitleMap name;
  name.set(QStringLiteral("ko"), QString::fromUtf8("영어 두 역본"));
  // The catalogue's packs are replaced by a single one. It keeps the id "ko-en", because the
  // page's button start-ko-en goes by that id, but names two Bibles that the library does hold.
  catalogue.bilingualPacks = {
      BilingualPack{QStringLiteral("ko-en"), name, {QStringLiteral("en-kjv"), QStringLiteral("en-web")}}};
  controller->moduleManager->setCatalogue(catalogue);

  WelcomePage welcome(*controller, {});
  EXPECT_TRUE(packButtonState(*controller, QStringLiteral("ko-en"), false).enabled);
  // "en-ko" is not in this catalogue's packs: disabled, with its reason.
  const PackButtonState absent = packButtonState(*controller, QStringLiteral("en-ko"), false);
  EXPECT_FALSE(absent.enabled);
  EXPECT_FALSE(absent.reason.isEmpty());

  // What the page shows at the download's first notification.
  std::optional<QString> busy;
  // Set to the opposite of the expected values, as in the font download test, so a handler that
  // never ran cannot pass.
  bool pairEnabled = true, chooseEnabled = true, busyLine = false;
  QObject::connect(controller.get(), &AppController::changed, &welcome, [&] {
    // The first notification with a busy text is the one recorded; the guard also keeps later ones
    // from rebuilding the page here.
    if (busy || !welcome.busyText()) return;
    busy = welcome.busyText();
    welcome.rebuildNow();
    pairEnabled = welcome.findChild<QPushButton*>(QStringLiteral("start-ko-en"))->isEnabled();
    chooseEnabled = welcome.findChild<QPushButton*>(QStringLiteral("welcome-choose-bibles"))->isEnabled();
    busyLine = welcome.findChild<QWidget*>(QStringLiteral("welcome-busy")) != nullptr;
  });
  welcome.findChild<QPushButton*>(QStringLiteral("start-ko-en"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return busy.has_value(); }));
  EXPECT_EQ(*busy, QString::fromUtf8("영어 두 역본 받는 중…"));
  EXPECT_FALSE(pairEnabled);
  EXPECT_FALSE(chooseEnabled);
  EXPECT_TRUE(busyLine);

  // Given a longer limit than the other waits, since it covers fetching and installing both
  // Bibles.
  ASSERT_TRUE(test::waitUntil([&] { return !welcome.busyText(); }, 60000));
  const auto& reader = controller->state<ReaderState>();
  ASSERT_TRUE(reader.currentVersion);
  // The order within the pack decides: its first Bible becomes the current version and its second
  // the parallel.
  EXPECT_EQ(reader.currentVersion->id, QStringLiteral("en-kjv"));
  ASSERT_EQ(reader.parallels.size(), 1u);
  EXPECT_EQ(reader.parallels.front()->id, QStringLiteral("en-web"));
  EXPECT_EQ(controller->section, Section::bible);

  // Switching to English re-reads the book list: the reader's names follow at once.
  ASSERT_TRUE(bookInfo(*controller, 1));
  EXPECT_EQ(bookInfo(*controller, 1)->name, QString::fromUtf8("창세기"));
  // Goes through the controller, unlike the bare setUiLang, so the reader gets to re-read its book
  // names.
  setUiLanguage(*controller, UiLang::en);
  EXPECT_EQ(bookInfo(*controller, 1)->name, QStringLiteral("Genesis"));
  // The parser has to know the English names after the switch too, not just the list that is
  // shown.
  const auto ref = parseVerseRef(*controller, QStringLiteral("Gen 2:3"));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->book, 1);
  // There is no fixture here to put the language back, so the test does it itself.
  setUiLang(UiLang::ko);
}

// A first start without a reachable server: the pair button must not leave the
// page waiting for good. It says why in the snack bar and gives the page back.
TEST(WelcomeOffline, AFailedPairStartSaysWhyAndGivesThePageBack) {
  struct Case {
    const char* name;
    bool refuse;  // else the server answers 500
    // The reason expected inside the snack bar's message, which wraps it in a general sentence
    // about the failed download.
    QString why;
  };
  const Case cases[] = {
      {"refused", true, localize("자료 서버에 연결할 수 없습니다. 인터넷 연결을 확인한 뒤 다시 시도해 주세요.")},
      {"server error", false, localize("manifest.json을 받지 못했습니다 (HTTP {0})", {QStringLiteral("500")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUiLang(UiLang::ko);
    QTemporaryDir dir;
    QNetworkAccessManager http;
    test::LoopbackServer server;
    QUrl base = server.base();
    if (c.refuse) {
      // The server is destroyed at the end of this block, so connections to the address it had are
      // refused. The address has to be copied out before that.
      test::LoopbackServer gone;  // its port is free again once it goes
      base = gone.base();
    } else {
      // The manifest is the first thing asked for when the catalogue is read, so a 500 there fails
      // the whole start.
      server.serve(QStringLiteral("/manifest.json"), test::Answer{500, "down"});
    }
    // Declared before the root widget, so it is destroyed after it. The welcome page is a child of
    // that widget and holds a reference to this controller.
    auto controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    controller->httpClient = &http;
    controller->moduleManager = std::make_shared<ModuleManager>(base, &http, dir.path() + QStringLiteral("/modules"));
    controller->moduleManager->loadInstalledModulesNow();

    QWidget root;
    root.resize(480, 800);
    // The snack bar needs a host widget. This one lives for a single case, so it is detached again
    // at the end of the loop.
    appMessenger().attach(&root);
    WelcomeLinks links;
    links.openModuleManager = [](QWidget*) {};
    auto* welcome = new WelcomePage(*controller, links, &root);
    welcome->resize(root.size());
    root.show();
    // The page asks for the list as it shows; that fails first.
    ASSERT_TRUE(test::waitUntil([&] {
      return controller->pendingNotice && !controller->state<ModuleJobState>().moduleBusy;
    }));
    // Rebuilt so that the button reflects the finished job; otherwise it could still be disabled
    // from the first attempt.
    welcome->rebuildNow();
    auto* start = welcome->findChild<QPushButton*>(QStringLiteral("start-ko-en"));
    ASSERT_TRUE(start && start->isEnabled());
    start->click();
    // The busy text is there as soon as the click returns, so the wait that follows cannot end
    // before the start has begun.
    ASSERT_TRUE(welcome->busyText());
    ASSERT_TRUE(test::waitUntil([&] { return !welcome->busyText(); }, 15000));
    welcome->rebuildNow();
    EXPECT_EQ(welcome->findChild<QWidget*>(QStringLiteral("welcome-busy")), nullptr);
    // All three buttons have to work again, or the user could neither retry nor choose another way
    // on.
    for (const char* key : {"start-ko-en", "start-en-ko", "welcome-choose-bibles"})
      EXPECT_TRUE(welcome->findChild<QPushButton*>(QString::fromLatin1(key))->isEnabled()) << key;
    ASSERT_NE(appMessenger().current(), nullptr);
    // The message must hold the actual cause, which differs between the refused connection and the
    // HTTP error.
    EXPECT_EQ(appMessenger().current()->text(), localize("받지 못했습니다 (인터넷 연결을 확인해 주세요): {0}", {c.why}));
    // The messenger outlives the root widget, which is destroyed at the end of this round, so it
    // must let go of it first.
    appMessenger().attach(nullptr);
  }
}

// The bundled library has no Korean Bible, so neither pair can start. The page
// says so by title or in general words, never by an id, and the way on,
// choosing Bibles, becomes its main button. Screens for people to look at too.
TEST(WelcomeFirstRun, WithoutAnyPairTheReasonNamesNoIdAndChoosingBiblesLeads) {
  QTemporaryDir dir;
  QNetworkAccessManager http;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) GTEST_SKIP() << "the bundled module library was not built";
  test::await(controller->moduleManager->refreshCatalogue());
  // The premise of the test: if the bundled library gained this Bible, a pair could start and the
  // checks below would no longer apply.
  ASSERT_FALSE(catalogueEntryById(*controller->moduleManager->catalogue(), QStringLiteral("ko-krv")));
  applyTheme(buildAppTheme(Brightness::light));
  WelcomeLinks links;
  links.openModuleManager = [](QWidget*) {};
  for (UiLang lang : {UiLang::ko, UiLang::en, UiLang::zh}) {
    // Restores the previous language at the end of each round, also when an assertion leaves the
    // test early.
    test::ScopedUiLang scoped(lang);
    SCOPED_TRACE(uiLangCode(lang).toStdString());
    for (const char* pack : {"ko-en", "en-ko"}) {
      const PackButtonState state = packButtonState(*controller, QString::fromLatin1(pack), false);
      EXPECT_FALSE(state.enabled);
      // Unavailable is more than disabled: the pack cannot be had from this server at all, so
      // waiting would not help.
      EXPECT_TRUE(state.unavailable);
      EXPECT_EQ(state.reason, localize("이 자료 서버에는 이 대역에 필요한 역본이 없어 받을 수 없습니다."));
    }
    for (int width : {1280, 480}) {
      WelcomePage welcome(*controller, links);
      welcome.resize(width, 800);
      welcome.show();
      welcome.rebuildNow();
      auto* choose = welcome.findChild<QPushButton*>(QStringLiteral("welcome-choose-bibles"));
      ASSERT_NE(choose, nullptr);
      EXPECT_TRUE(choose->isEnabled());
      // Being the default button, it also answers the Enter key, in keeping with its filled look.
      EXPECT_TRUE(choose->isDefault());
      EXPECT_EQ(choose->property("buttonStyle").toString(), QStringLiteral("filled"));
      // Both pair buttons step back to the outlined style, so that one filled button is left to
      // lead.
      for (const char* key : {"start-ko-en", "start-en-ko"})
        EXPECT_EQ(welcome.findChild<QPushButton*>(QString::fromLatin1(key))->property("buttonStyle").toString(),
                  QStringLiteral("outlined"));
      auto* reason = welcome.findChild<QLabel*>(QStringLiteral("start-pairs-reason"));
      ASSERT_NE(reason, nullptr);
      EXPECT_FALSE(reason->text().contains(QStringLiteral("ko-krv")));
      // Language and width are part of the name, for example welcome-first-run-ko-1280, so the six
      // pictures do not overwrite one another.
      test::grabScreenshot(welcome, QStringLiteral("welcome-first-run-%1-%2").arg(uiLangCode(lang)).arg(width));
    }
  }
}

// Screens for people to look at: the welcome page over the bundled library in
// the three languages at two widths, and the settings and about pages, light and dark.
TEST(SettingsScreens, WelcomeSettingsAndAboutInEachLanguageAndTheme) {
  QTemporaryDir dir;
  QNetworkAccessManager http;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) GTEST_SKIP() << "the bundled module library was not built";
  test::await(controller->moduleManager->refreshCatalogue());
  // One Bible is installed so that the pages have a module to count and to show.
  ASSERT_TRUE(test::installBundled(*controller, {"en-kjv"}));
  controller->userDatabase = UserDatabase::init(db::Database::openMemory());
  WelcomeLinks welcomeLinks;
  welcomeLinks.openModuleManager = [](QWidget*) {};
  SettingsActions links;
  links.openDisplaySettings = [](QWidget*) {};
  links.openModuleManager = [](QWidget*) {};
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    // Applied before the pages of this round are built, so they are made with the right colours
    // from the start.
    applyTheme(buildAppTheme(brightness));
    const QString theme = brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (UiLang lang : {UiLang::ko, UiLang::en, UiLang::zh}) {
      setUiLang(lang);
      for (int width : {1280, 480}) {
        // A new page for each combination, so it is built in the language and theme in force and
        // carries nothing over from the last one.
        WelcomePage welcome(*controller, welcomeLinks);
        welcome.resize(width, 900);
        welcome.show();
        welcome.rebuildNow();
        // Twelve pictures in all: two themes, three languages and two widths. Nothing is asserted
        // about them, so the run shows only that the pages can be built and drawn.
        test::grabScreenshot(welcome, QStringLiteral("welcome-%1-%2-%3").arg(uiLangCode(lang)).arg(width).arg(theme));
      }
    }
    for (UiLang lang : {UiLang::ko, UiLang::en}) {
      setUiLang(lang);
      // The same links as on a page with a reader and a module manager, so the display and module
      // rows are in the picture.
      SettingsPage settings(*controller, links);
      settings.resize(800, 1500);
      settings.show();
      test::grabScreenshot(settings, QStringLiteral("settings-%1-%2").arg(uiLangCode(lang), theme));
      AboutPage about(*controller);
      about.resize(800, 1200);
      about.show();
      test::grabScreenshot(about, QStringLiteral("about-%1-%2").arg(uiLangCode(lang), theme));
      BibleFontsPage fonts(*controller);
      fonts.resize(800, 1300);
      fonts.show();
      test::grabScreenshot(fonts, QStringLiteral("fonts-%1-%2").arg(uiLangCode(lang), theme));
    }
  }
  // These are process-wide and no fixture resets them here, so the test leaves Korean and the
  // light theme for those that follow.
  setUiLang(UiLang::ko);
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene
