// The display settings sheet, the parallel-view sheet, the go-to panel and
// version switching, on a controller over fixture modules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "../reader_fixture.h"
#include "block_support.h"
#include "core/section.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/snackbar.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/go_to_panel.h"
#include "reader/ui/pane_positions.h"
#include "reader/ui/parallel_settings_sheet.h"
#include "reader/ui/version_switching.h"

namespace tarvene::test {
namespace {

// Brings the widgets to rest after a rebuild. processEvents does not by itself carry out every
// deleteLater, so those events are sent explicitly; otherwise old widgets could still be found by
// name. It runs three rounds because handling one event may post others.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Finds a widget by object name and records a failure if it is absent. ASSERT cannot be used in a
// function that returns a value, so the null pointer still reaches the caller. Where absence is
// the expected result, the tests call findChild directly.
template <typename T = QWidget>
T* child(QWidget& root, const QString& name) {
  T* found = root.findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name.toStdString();
  return found;
}

// Common ground for the tests that need a controller. The standard core module is registered
// before it is opened, because opening needs it in the registry.
class BlocksTest : public ReaderTest {
 protected:
  BlocksTest() {
    registry->addCore(standardCore());
    openCoreModule(controller);
  }
  // Versions "a" … with every book of the list given; the first becomes current.
  void installVersions(const QStringList& ids, std::initializer_list<int> books = {1, 19, 43, 45}) {
    // The list must not be empty, since its first id is opened as the current version. All
    // versions are installed with the same books.
    for (const QString& id : ids) install(id, "en", books);
    openBibleVersion(controller, ids.front());
  }
};

// ---- Display settings ------------------------------------------------------

TEST(DisplaySettingsRules, TextScaleStepsAndLineSpacings) {
  // The steps used in these tests are 0.85 at index 0, 1.0 at 1, 1.15 at 2 and 1.75 at 5. A scale
  // that is not a step is not rounded to the nearest one: 1.2 gives index 1, although 1.15 is
  // closer.
  EXPECT_EQ(textScaleStepIndex(0.85), 0);
  EXPECT_EQ(textScaleStepIndex(1.75), 5);
  EXPECT_EQ(textScaleStepIndex(1.2), 1) << "a scale between the steps counts as 100 %";
  EXPECT_EQ(textScalePercent(1.15), QStringLiteral("115%"));
  EXPECT_EQ(textScalePercent(0.85), QStringLiteral("85%"));
  // The same goes for line height: 1.6 lies nearer to 1.55 but falls back to the normal 1.7.
  EXPECT_DOUBLE_EQ(lineHeightChoice(1.6), 1.7);
  EXPECT_DOUBLE_EQ(lineHeightChoice(1.55), 1.55);
  EXPECT_EQ(lineHeightLabel(1.55), QStringLiteral("·"));
  EXPECT_EQ(lineHeightLabel(2.2), QStringLiteral("넓게"));
}

// Starting from 1.2, which counts as step 1, smaller goes to step 0 (0.85) and larger to step 2
// (1.15). Larger therefore ends below the odd value it started from.
TEST_F(BlocksTest, TextSizeButtonsStepFromAnOddScaleAndStopAtTheEnds) {
  settings().setDouble("fontScale", 1.2);
  DisplaySettingsSheet sheet(controller);
  EXPECT_EQ(child<QSlider>(sheet, "text-size")->value(), 1);
  EXPECT_EQ(child<QLabel>(sheet, "text-size-value")->text(), QStringLiteral("100%"));
  QTest::mouseClick(child<QToolButton>(sheet, "text-smaller"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(*settings().getDouble("fontScale"), 0.85);
  EXPECT_EQ(notifications, 1);
  // The rebuild replaces the buttons, so each one is looked up again afterwards; a pointer kept
  // from before could refer to a deleted widget.
  sheet.rebuildNow();
  settle();
  EXPECT_FALSE(child<QToolButton>(sheet, "text-smaller")->isEnabled());
  EXPECT_TRUE(child<QToolButton>(sheet, "text-larger")->isEnabled());

  // Written straight to the settings, past the sheet, so the sheet has to be rebuilt by hand to
  // pick the value up.
  settings().setDouble("fontScale", 1.2);
  sheet.rebuildNow();
  settle();
  QTest::mouseClick(child<QToolButton>(sheet, "text-larger"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(*settings().getDouble("fontScale"), 1.15);

  settings().setDouble("fontScale", 1.75);
  sheet.rebuildNow();
  settle();
  EXPECT_FALSE(child<QToolButton>(sheet, "text-larger")->isEnabled());
  EXPECT_EQ(child<QToolButton>(sheet, "text-larger")->toolTip(), QStringLiteral("크게"));
  // Setting the value from code emits valueChanged just as dragging does, so step 2 is saved as
  // 1.15.
  child<QSlider>(sheet, "text-size")->setValue(2);
  EXPECT_DOUBLE_EQ(*settings().getDouble("fontScale"), 1.15);
}

// An odd stored height selects the normal segment for display only. The setting keeps 1.6 until a
// segment is clicked, so merely opening the sheet never changes the reader's spacing.
TEST_F(BlocksTest, OddLineHeightShowsNormalUntilASegmentIsChosen) {
  settings().setDouble("lineHeight", 1.6);
  DisplaySettingsSheet sheet(controller);
  EXPECT_TRUE(child<QPushButton>(sheet, "line-height-2")->property("selected").toBool());
  EXPECT_DOUBLE_EQ(*settings().getDouble("lineHeight"), 1.6);
  EXPECT_EQ(child<QPushButton>(sheet, "line-height-1")->toolTip(), QStringLiteral("줄 간격 1.55"));
  QTest::mouseClick(child<QPushButton>(sheet, "line-height-4"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(*settings().getDouble("lineHeight"), 2.2);
  EXPECT_DOUBLE_EQ(readerLineHeight(controller), 2.2);
}

// Following the system needs a palette for both brightnesses, while a fixed mode needs only its
// own and uses the neutral heading. An unknown mode is treated like "system".
TEST_F(BlocksTest, PaletteGroupsFollowTheThemeMode) {
  struct Case {
    const char* mode;
    std::vector<Brightness> groups;
    QStringList headings;
  };
  const Case cases[] = {
      {"system", {Brightness::light, Brightness::dark}, {"밝을 때 색", "어두울 때 색"}},
      {"light", {Brightness::light}, {"화면 색"}},
      {"dark", {Brightness::dark}, {"화면 색"}},
      {"nonsense", {Brightness::light, Brightness::dark}, {"밝을 때 색", "어두울 때 색"}},
  };
  for (const Case& c : cases) {
    settings().setString("themeMode", c.mode);
    const auto groups = displayPaletteGroups(controller);
    ASSERT_EQ(groups.size(), c.groups.size()) << c.mode;
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].brightness, c.groups[i]) << c.mode;
      EXPECT_EQ(groups[i].heading, c.headings[int(i)]) << c.mode;
    }
  }
  // A light palette setting naming a dark or unknown palette shows leather.
  for (const char* stored : {"night", "nope"}) {
    // Only a light palette may be current in the light group, so "night" is refused although it is
    // a real palette, just as the unknown "nope" is.
    settings().setString("themeMode", "light");
    settings().setString("lightPalette", stored);
    EXPECT_EQ(displayPaletteGroups(controller).front().current, Palette::leather);
  }
}

// Changing the mode changes which groups exist, so the sheet has to rebuild itself after the
// click, with no call to rebuildNow from the test.
TEST_F(BlocksTest, SwitchingToSystemInTheSheetBringsBothGroups) {
  settings().setString("themeMode", "light");
  DisplaySettingsSheet sheet(controller);
  EXPECT_NE(sheet.findChild<QWidget*>("palettes-light"), nullptr);
  EXPECT_EQ(sheet.findChild<QWidget*>("palettes-dark"), nullptr);
  EXPECT_EQ(child<QLabel>(sheet, "palettes-light-heading")->text(), QStringLiteral("화면 색"));
  QTest::mouseClick(child<QPushButton>(sheet, "theme-mode-system"), Qt::LeftButton);
  EXPECT_EQ(settings().getString("themeMode"), "system");
  // The rebuild does not have to be finished when the click returns, so the new group is looked up
  // only after the events have run.
  settle();
  EXPECT_NE(sheet.findChild<QWidget*>("palettes-dark"), nullptr);
  EXPECT_EQ(child<QLabel>(sheet, "palettes-light-heading")->text(), QStringLiteral("밝을 때 색"));
  EXPECT_EQ(child<QLabel>(sheet, "palettes-dark-heading")->text(), QStringLiteral("어두울 때 색"));

  QTest::mouseClick(child<QAbstractButton>(sheet, "palette-sepia"), Qt::LeftButton);
  EXPECT_EQ(settings().getString("lightPalette"), "sepia");
  settle();
  EXPECT_TRUE(child<QAbstractButton>(sheet, "palette-sepia")->property("selected").toBool());
  // The spoken name keeps the general "화면 색" prefix even while the visible heading of the group
  // reads "밝을 때 색".
  EXPECT_EQ(child<QAbstractButton>(sheet, "palette-sepia")->accessibleName(),
            QStringLiteral("화면 색 ") + paletteLabel(Palette::sepia));
  // Light and dark palettes are stored under separate keys, so choosing black leaves the sepia
  // chosen above in place.
  QTest::mouseClick(child<QAbstractButton>(sheet, "palette-black"), Qt::LeftButton);
  EXPECT_EQ(settings().getString("darkPalette"), "black");
}

// The two switches have opposite defaults: with nothing stored, stickies are shown and device
// colours are off. Each click saves and notifies once, with no apply button in between.
TEST_F(BlocksTest, SwitchesWriteAtOnceAndNotify) {
  DisplaySettingsSheet sheet(controller);
  EXPECT_TRUE(child<QCheckBox>(sheet, "show-stickies")->isChecked()) << "missing means shown";
  EXPECT_FALSE(child<QCheckBox>(sheet, "device-colors")->isChecked());
  child<QCheckBox>(sheet, "show-stickies")->click();
  EXPECT_EQ(settings().getBool("showStickies"), false);
  settle();
  child<QCheckBox>(sheet, "device-colors")->click();
  EXPECT_EQ(settings().getBool("deviceColors"), true);
  EXPECT_EQ(notifications, 2);
}

// The second argument is the brightness on screen now, and the toggle goes to the other one. Going
// dark keeps the dark palette already chosen, while going light always sets the white palette.
TEST_F(BlocksTest, ToggleDarkWhiteAndFontScale) {
  settings().setString("darkPalette", "black");
  toggleDarkWhite(controller, Brightness::light);
  EXPECT_EQ(settings().getString("themeMode"), "dark");
  EXPECT_EQ(settings().getString("darkPalette"), "black");
  toggleDarkWhite(controller, Brightness::dark);
  EXPECT_EQ(settings().getString("themeMode"), "light");
  EXPECT_EQ(settings().getString("lightPalette"), "white");

  EXPECT_DOUBLE_EQ(bibleFontScale(controller, "ko"), 1.0);
  settings().setString("bibleFonts", R"({"ko":"font-myeongjo"})");
  controller.fontScales["font-myeongjo"] = 1.2;
  // A scale belongs to a font that is in use. Until the family has been registered in fontFamilies
  // the text is drawn in another font, so the scale stays at 1.0.
  EXPECT_DOUBLE_EQ(bibleFontScale(controller, "ko"), 1.0) << "installed but not loaded";
  controller.fontFamilies["font-myeongjo"] = "Myeongjo";
  EXPECT_DOUBLE_EQ(bibleFontScale(controller, "ko"), 1.2);
  // No font is chosen for "xx", so the scale of the Korean font does not reach it.
  EXPECT_DOUBLE_EQ(bibleFontScale(controller, "xx"), 1.0);
}

// The font chooser opens on the host window, so the sheet has to be out of the way before the
// callback runs. The callback must also receive the window, not the sheet that is going away.
TEST_F(BlocksTest, FontChoiceClosesTheSheetFirst) {
  QWidget window;
  window.resize(500, 900);
  window.show();
  QWidget* host = nullptr;
  bool sheetGoneWhenCalled = false;
  QPointer<BottomSheet> sheet = showDisplaySettingsSheet(&window, controller, [&](QWidget* h) {
    host = h;
    // The sheet counts as gone if it has been deleted, has left the window or is merely hidden, so
    // the test does not depend on how it closes. The variable is captured by reference because it
    // is assigned only when the call that takes this callback has returned.
    sheetGoneWhenCalled = window.findChildren<BottomSheet*>().isEmpty() || !sheet || !sheet->isVisible();
  });
  ASSERT_TRUE(sheet);
  QTest::mouseClick(child<QPushButton>(*sheet, "font-choice"), Qt::LeftButton);
  EXPECT_EQ(host, &window);
  EXPECT_TRUE(sheetGoneWhenCalled);
}

// Both pickers are segmented controls: a rounded track in the field fill with the
// chosen segment in the segment colour, the track showing around and between.
TEST_F(BlocksTest, DisplaySheetPickersAreSegmentedControls) {
  // The colours are read from a real rendering in both brightnesses, because the look of the track
  // and its segments cannot be seen from widget properties.
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    applyTheme(buildAppTheme(brightness));
    const QColor thumb = segmentThumbColor(currentTheme());
    QWidget frame;
    frame.setAutoFillBackground(true);
    frame.resize(480, 960);
    // The frame is the parent and deletes the sheet at the end of each round.
    auto* sheet = new DisplaySettingsSheet(
        controller, [](QWidget*) {}, &frame);
    sheet->setGeometry(frame.rect());
    frame.show();
    settle();
    for (const char* name : {"line-height", "theme-mode"}) {
      QWidget* row = child(*sheet, name);
      const QImage shot = frame.grab().toImage();
      // The picture is of the whole frame, so the position of the row is translated into frame
      // coordinates. Using these as pixel positions requires a device pixel ratio of 1.
      const QPoint origin = row->mapTo(&frame, QPoint(0, 0));
      const auto pixel = [&](QPoint at) { return shot.pixelColor(origin + at).rgb(); };
      const int mid = row->height() / 2;
      const auto segments = row->findChildren<QPushButton*>();
      ASSERT_GE(segments.size(), 3) << name;
      // One pixel in from the left at half height lies on the track, beside the first segment and
      // clear of the rounded corners.
      const QColor track = shot.pixelColor(origin + QPoint(1, mid));
      for (QPushButton* segment : segments) {
        // Four pixels in from the left edge of the segment is past its border and ahead of its
        // centred content, so the fill itself is sampled. Only the selected segment may differ
        // from the track.
        const QPoint inside = segment->geometry().topLeft() + QPoint(4, segment->height() / 2);
        const bool selected = segment->property("selected").toBool();
        EXPECT_EQ(pixel(inside), selected ? thumb.rgb() : track.rgb()) << segment->objectName().toStdString();
        EXPECT_FALSE(segment->text().contains(QStringLiteral("✓"))) << segment->objectName().toStdString();
      }
      EXPECT_NE(track.rgb(), thumb.rgb()) << name;
      // The right end must show the track as well, or the last segment would be covering it.
      EXPECT_EQ(pixel(QPoint(row->width() - 2, mid)), track.rgb()) << name;
      // Round corners: the frame behind shows at the very corner.
      EXPECT_NE(pixel(QPoint(0, 0)), track.rgb()) << name;
      EXPECT_NE(pixel(QPoint(row->width() - 1, row->height() - 1)), track.rgb()) << name;
    }
    // The chosen theme mode carries the check icon in place of its own.
    auto* chosen = child<QPushButton>(*sheet, "theme-mode-system");
    // Nothing in this test stores a theme mode, so "system" is the default selection.
    EXPECT_TRUE(chosen->property("selected").toBool());
    EXPECT_FALSE(chosen->icon().isNull());
    EXPECT_EQ(chosen->text(), QStringLiteral("기기 설정"));
  }
}

// The factory returns a sheet without a parent; shootLooks puts it in a frame that owns and
// deletes it. The callback is empty because nothing is clicked.
TEST_F(BlocksTest, DisplaySheetScreenshots) {
  shootLooks(
      QStringLiteral("display-settings"), [this] { return new DisplaySettingsSheet(controller, [](QWidget*) {}); },
      QSize(480, 960));
}

// ---- Parallel-view sheet ---------------------------------------------------

TEST(ParallelRules, AFourthTickDropsTheFirst) {
  QStringList chosen;
  // The choice is a list in the order of ticking, and each call returns a new list instead of
  // changing the one passed in.
  for (const QString id : {"a", "b", "c"}) chosen = tickParallelChoice(chosen, id, true);
  // Three is the limit: with a, b and c chosen, ticking d pushes out a, the oldest, and leaves b,
  // c, d.
  chosen = tickParallelChoice(chosen, "d", true);
  EXPECT_EQ(chosen, (QStringList{"b", "c", "d"}));
  EXPECT_EQ(tickParallelChoice(chosen, "c", false), (QStringList{"b", "d"}));
  EXPECT_EQ(tickParallelChoice(chosen, "b", true), chosen) << "ticking a ticked id changes nothing";

  // The first id of a pack is the current version and the rest are the parallels. Order and length
  // both count: ko with en, zh matches, while ko with zh, en and ko with en alone do not.
  BilingualPack pack{"ko-en", {}, {"ko", "en", "zh"}};
  EXPECT_TRUE(packIsCurrentArrangement(pack, "ko", {"en", "zh"}));
  EXPECT_FALSE(packIsCurrentArrangement(pack, "ko", {"zh", "en"}));
  EXPECT_FALSE(packIsCurrentArrangement(pack, "en", {"ko", "zh"}));
  EXPECT_FALSE(packIsCurrentArrangement(pack, "ko", {"en"}));
}

// Ticks build up a choice inside the sheet, and the reader sees nothing of it until the apply
// button is pressed. Four versions are ticked to exercise the limit of three through the real
// boxes.
TEST_F(BlocksTest, TickingInTheSheetNumbersTheChoiceAndAppliesItInOrder) {
  installVersions({"cur", "a", "b", "c", "d"});
  ParallelSettingsSheet sheet(controller);
  EXPECT_EQ(sheet.findChild<QCheckBox*>("parallel-cur"), nullptr) << "the current version is never offered";
  EXPECT_TRUE(child(sheet, "parallel-clear")->isHidden()) << "nothing to clear yet";
  EXPECT_EQ(sheet.findChild<QWidget*>("parallel-off"), nullptr);
  for (const QString id : {"a", "b", "c", "d"}) {
    // Each box is fetched by id at the moment of clicking, because the list may have been rebuilt
    // after the tick before.
    sheet.checkBox(id)->click();
    settle();
  }
  EXPECT_EQ(sheet.chosenIds(), (QStringList{"b", "c", "d"}));
  EXPECT_FALSE(sheet.checkBox("a")->isChecked());
  // The number shown beside a version is its place in the choice, counted from 1, and 0 means not
  // chosen. After a has been dropped, b moves up from 2 to 1.
  EXPECT_EQ(child(sheet, "parallel-position-b")->property("position").toInt(), 1);
  EXPECT_EQ(child(sheet, "parallel-position-d")->property("position").toInt(), 3);
  EXPECT_EQ(child(sheet, "parallel-position-a")->property("position").toInt(), 0);
  EXPECT_EQ(notifications, 0) << "nothing is applied before a button";

  int closes = 0;
  QObject::connect(&sheet, &ParallelSettingsSheet::closeRequested, [&] { ++closes; });
  QTest::mouseClick(child<QPushButton>(sheet, "parallel-apply"), Qt::LeftButton);
  // Applying has to change both the open parallels and the stored list, or the arrangement would
  // be lost at the next start.
  EXPECT_EQ(parallelIds(controller), (QStringList{"b", "c", "d"}));
  EXPECT_EQ(settings().textList("parallels"), (QStringList{"b", "c", "d"}));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(notifications, 1);
}

// The parallels are set before the sheet is built, since it takes its starting choice from the
// reader. The off button exists only while parallels are open, and the clear button is visible
// only while something is ticked.
TEST_F(BlocksTest, EmptyChoiceTurnsParallelsOffAndButtonsFollowTheState) {
  installVersions({"cur", "a", "b"});
  setParallelBibles(controller, {"a"});
  ParallelSettingsSheet sheet(controller);
  EXPECT_EQ(sheet.chosenIds(), QStringList{"a"});
  ASSERT_NE(sheet.findChild<QWidget*>("parallel-off"), nullptr);
  QTest::mouseClick(child<QPushButton>(sheet, "parallel-clear"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(sheet.chosenIds().isEmpty());
  EXPECT_TRUE(child(sheet, "parallel-clear")->isHidden());
  // An empty choice is valid: applying it closes the parallels, the same as turning them off.
  QTest::mouseClick(child<QPushButton>(sheet, "parallel-apply"), Qt::LeftButton);
  EXPECT_TRUE(parallelIds(controller).isEmpty());
}

// With one Bible installed there is nothing to set beside it, so a hint takes the place of the
// boxes.
TEST_F(BlocksTest, SingleBibleShowsTheHintAndPacksMarkTheCurrentArrangement) {
  installVersions({"ko-krv"});
  ParallelSettingsSheet lone(controller);
  EXPECT_NE(lone.findChild<QWidget*>("parallel-hint"), nullptr);
  EXPECT_TRUE(lone.findChildren<QCheckBox*>().isEmpty());

  ModuleCatalogue catalogue;
  // The pack names ko-krv first, which is the current version, and en-kjv second, which becomes
  // the only parallel below. That is exactly its arrangement, so its chip is shown as checked.
  catalogue.bilingualPacks.push_back({"pair", {{"ko", "한영"}, {"en", "Korean-English"}}, {"ko-krv", "en-kjv"}});
  controller.moduleManager->setCatalogue(catalogue);
  install("en-kjv", "en", {1, 19, 43, 45});
  setParallelBibles(controller, {"en-kjv"});
  ParallelSettingsSheet sheet(controller);
  auto* chip = child<QAbstractButton>(sheet, "pack-pair");
  EXPECT_TRUE(chip->isChecked());
  // The title follows the interface language, which is Korean here.
  EXPECT_EQ(chip->text(), QStringLiteral("한영"));
  // Both versions are installed by now, so the tooltip has no downloads to announce.
  EXPECT_FALSE(chip->toolTip().contains(QStringLiteral("받을 역본")));
}

// If a pack cannot be completed, opening it must leave the reader as it was: the status is
// cleared, the earlier choice stays and a message says why.
TEST_F(BlocksTest, PackThatCannotBeFetchedClearsTheStatusAndKeepsTheChoice) {
  installVersions({"cur", "a"});
  QWidget root;
  root.resize(600, 800);
  root.show();
  // Messages need a window to appear in, so the messenger is attached before anything can fail.
  appMessenger().attach(&root);
  ModuleCatalogue catalogue;  // lists the pack but not its missing version
  catalogue.bilingualPacks.push_back({"pair", {{"en", "Pair"}}, {"cur", "missing-one"}});
  controller.moduleManager->setCatalogue(catalogue);
  setParallelBibles(controller, {"a"});
  ParallelSettingsSheet sheet(controller);
  // Nobody has a title for the missing version: general words, not its id.
  const QString why = QStringLiteral("이 자료 서버에는 이 대역에 필요한 역본이 없어 받을 수 없습니다.");
  EXPECT_EQ(child<QAbstractButton>(sheet, "pack-pair")->toolTip(), why);
  EXPECT_FALSE(child<QAbstractButton>(sheet, "pack-pair")->isEnabled());
  // The chip is disabled and cannot be clicked, so the method behind it is called directly to
  // reach the failure path.
  sheet.openPack(catalogue.bilingualPacks.front());
  // The status is what blocks the sheet while a pack is being prepared. If it stayed set after a
  // failure, the packs would remain disabled.
  ASSERT_TRUE(waitUntil([&] { return !sheet.status(); }));
  EXPECT_EQ(sheet.chosenIds(), QStringList{"a"});
  EXPECT_EQ(parallelIds(controller), QStringList{"a"});
  ASSERT_NE(appMessenger().current(), nullptr);
  EXPECT_EQ(appMessenger().current()->text(),
            QStringLiteral("펼치지 못했습니다: 필요한 역본을 이 자료 서버에서 받을 수 없습니다"));
  EXPECT_FALSE(appMessenger().current()->text().contains(QStringLiteral("missing-one")));

  // A version the catalogue lists may be fetched: the pack waits on the status only.
  CatalogueEntry listedEntry;
  listedEntry.id = QStringLiteral("missing-one");
  listedEntry.type = QStringLiteral("bible");
  listedEntry.title.set(QStringLiteral("ko"), QStringLiteral("없던 역본"));
  catalogue.modules.push_back(listedEntry);
  controller.moduleManager->setCatalogue(catalogue);
  // A second sheet is built so that its chips reflect the new catalogue. One version is still
  // missing but now listed, so the tooltip counts one download.
  ParallelSettingsSheet listed(controller);
  EXPECT_TRUE(child<QAbstractButton>(listed, "pack-pair")->isEnabled());
  EXPECT_TRUE(child<QAbstractButton>(listed, "pack-pair")->toolTip().contains(QStringLiteral("(받을 역본 1개)")));
  // Any status text disables the packs, so a second one cannot be started while the first is in
  // progress.
  listed.setStatus(QStringLiteral("busy"));
  EXPECT_FALSE(child<QAbstractButton>(listed, "pack-pair")->isEnabled());
}

// A pack the server cannot give is disabled; a tap on it says why, and Escape
// still closes the sheet afterwards.
TEST_F(BlocksTest, TappingAPackTheServerCannotGiveSaysWhyAndEscapeStillCloses) {
  // The pack needs ko-krv, which is neither installed nor in the catalogue. The sheet is opened in
  // a real window because both the tap and the Escape key depend on how events are delivered
  // there.
  installVersions({"cur"});
  QWidget root;
  root.resize(600, 800);
  root.show();
  appMessenger().attach(&root);
  ModuleCatalogue catalogue;
  catalogue.bilingualPacks.push_back({"pair", {{"ko", "한영"}}, {"cur", "ko-krv"}});
  controller.moduleManager->setCatalogue(catalogue);
  QPointer<BottomSheet> sheet = openParallelSettingsSheet(&root, controller);
  ASSERT_TRUE(sheet);
  auto* chip = sheet->findChild<QAbstractButton*>(QStringLiteral("pack-pair"));
  ASSERT_NE(chip, nullptr);
  ASSERT_TRUE(waitUntil([&] { return chip->isVisible(); }));
  EXPECT_FALSE(chip->isEnabled());
  // A disabled button emits no clicked signal, so the explanation has to come by another route
  // than the normal handler of the chip.
  QTest::mouseClick(chip, Qt::LeftButton);
  ASSERT_NE(appMessenger().current(), nullptr);
  EXPECT_EQ(appMessenger().current()->text(), QStringLiteral("이 자료 서버에는 이 대역에 필요한 역본이 없어 받을 수 없습니다."));
  // No status may appear, because the tap only explains and starts nothing.
  EXPECT_FALSE(static_cast<bool>(sheet->findChild<QWidget*>(QStringLiteral("parallel-status"))));
  test::grabScreenshot(root, QStringLiteral("parallel-settings-unavailable-pack"));

  QWidget* focused = QApplication::focusWidget();
  // The key goes to whichever widget has the focus, as it would from a keyboard, so the test also
  // notices if the tap has left the focus where Escape no longer reaches the sheet.
  QTest::keyClick(focused ? focused : sheet.data(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
  // The messenger is shared by the application while this window is local, so it is detached
  // before the window is destroyed.
  appMessenger().attach(nullptr);
}

// Ticking a version leaves every row where it was: at 480 px in each
// language the second tick lands on the row the pointer is over (neither a
// button appearing nor the focus leaving the rebuilt box moves the list).
TEST_F(BlocksTest, TickingKeepsTheChecklistInPlace) {
  installVersions({"cur", "a", "b", "c"});
  // Texts wrap differently in each language, so a row that holds still in one could shift in
  // another.
  for (UiLang lang : {UiLang::ko, UiLang::en, UiLang::zh}) {
    setUiLang(lang);
    QWidget window;
    window.resize(480, 800);
    window.show();
    window.activateWindow();  // focus moves as on a screen in use
    QApplication::setActiveWindow(&window);
    QPointer<BottomSheet> sheet = openParallelSettingsSheet(&window, controller);
    for (int i = 0; i < 3; ++i) settle();  // the panel takes its content's height
    // Scrolled to the list, as a person would to tick in it.
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(window.findChild<QCheckBox*>(QStringLiteral("parallel-c")));
    settle();
    // Measures the boxes in window coordinates, which makes a change of scroll position show up as
    // well as a change of layout. A missing box gives an empty rectangle, so a row that vanishes
    // after the tick fails the comparison instead of crashing.
    auto rowsAt = [&] {
      std::vector<QRect> rows;
      for (const QString id : {"a", "b", "c"}) {
        // Boxes are found by name on each call, because ticking may replace them.
        QWidget* box = window.findChild<QCheckBox*>(QStringLiteral("parallel-") + id);
        rows.push_back(box ? QRect(box->mapTo(&window, QPoint(0, 0)), box->size()) : QRect());
      }
      return rows;
    };
    const auto before = rowsAt();
    test::grabScreenshot(window, QStringLiteral("parallel-sheet-480-") + uiLangCode(lang));
    auto* box = window.findChild<QCheckBox*>(QStringLiteral("parallel-a"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));  // on the box itself
    for (int i = 0; i < 3; ++i) settle();
    ASSERT_TRUE(sheet);
    // The choice is read from the sheet's content, to prove that the click really ticked the box.
    // Without that, rows that stayed still would prove nothing.
    auto* content = qobject_cast<ParallelSettingsSheet*>(sheet->content());
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->chosenIds(), QStringList{"a"});
    // The clear button has just become visible, and its appearance must not push the list down.
    EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("parallel-clear"))->isVisible())
        << uiLangCode(lang).toStdString();
    EXPECT_EQ(rowsAt(), before) << uiLangCode(lang).toStdString() << ", scrolled to "
                                << scroll->verticalScrollBar()->value();
    test::grabScreenshot(window, QStringLiteral("parallel-sheet-ticked-480-") + uiLangCode(lang));
    // Dismissed before the window goes out of scope, so the next language starts with a sheet of
    // its own.
    if (sheet) sheet->dismiss();
    settle();
  }
  // Other tests compare Korean texts, so the language is put back.
  setUiLang(UiLang::ko);
}

// The parallels are set as b, a, so the numbers in the picture follow the order of choice and not
// the alphabet.
TEST_F(BlocksTest, ParallelSheetScreenshots) {
  installVersions({"cur", "a", "b", "c"});
  setParallelBibles(controller, {"b", "a"});
  shootLooks(
      QStringLiteral("parallel-settings"), [this] { return new ParallelSettingsSheet(controller); }, QSize(480, 720));
}

// ---- Go-to panel -----------------------------------------------------------

TEST_F(BlocksTest, MatchBooksByNameAbbreviationAndOsis) {
  const auto& books = state().books;
  // Reduces the matches to book numbers, which are easier to compare than whole entries.
  auto ids = [&](const QString& text) {
    std::vector<int> out;
    for (const BookInfo& b : matchBooks(books, text)) out.push_back(b.id);
    return out;
  };
  // Blank input matches nothing rather than every book. Matching takes Korean abbreviations and
  // ignores the case of OSIS names, so "GEN" finds book 1.
  EXPECT_TRUE(ids("  ").empty());
  EXPECT_EQ(ids("롬"), std::vector<int>{45});
  EXPECT_EQ(ids("GEN"), std::vector<int>{1});
  EXPECT_EQ(ids("요 3:16"), std::vector<int>{}) << "numbers match no book name";
  // Several Korean book names begin with this syllable, so the test asks only that something is
  // found and does not fix the list.
  EXPECT_FALSE(ids("요").empty());
}

// Return on text that leaves a single book chooses that book and moves on to its chapters. The
// field is emptied so that the typed text no longer filters the grid.
TEST_F(BlocksTest, TypedAbbreviationChoosesTheOnlyBookPresent) {
  installVersions({"kjv"});
  GoToPanel panel(controller);
  panel.addressField()->setText(QStringLiteral("롬"));
  settle();
  EXPECT_NE(panel.findChild<QWidget*>("book-45"), nullptr);
  QTest::keyClick(panel.addressField(), Qt::Key_Return);
  settle();
  EXPECT_TRUE(panel.addressField()->text().isEmpty());
  ASSERT_TRUE(panel.model().chosenBook);
  EXPECT_EQ(panel.model().chosenBook->id, 45);
  EXPECT_EQ(panel.model().body(), GoToPanelModel::Body::chapters);
  // Romans has 16 chapters. The grid takes its length from the book itself, not from the chapters
  // the small fixture module contains.
  EXPECT_NE(panel.findChild<QWidget*>("chapter-16"), nullptr);
}

// The label, the notice and the grid are checked on the model alone, without building a panel.
TEST_F(BlocksTest, GoButtonLabelsAndTheNoBookNotice) {
  installVersions({"kjv"});
  struct Case {
    UiLang lang;
    const char* typed;
    const char* label;  // empty: no go button
    bool noBook;
  };
  const Case cases[] = {
      {UiLang::ko, "요 3:16", "요한복음 3:16로 가기", false},
      {UiLang::ko, "요 3", "요한복음 3장로 가기", false},
      {UiLang::ko, "요 99", "", true},
  };
  for (const Case& c : cases) {
    setUiLang(c.lang);
    GoToPanelModel model(controller);
    model.address = c.typed;
    // No label at all and an empty one are treated alike, so the empty string in the table stands
    // for the absence of a go button.
    EXPECT_EQ(model.goLabel().value_or(QString()), QString::fromUtf8(c.label)) << c.typed;
    // John has no chapter 99, so the text is not a valid address and gives the notice in place of
    // a go button. In none of the cases does the grid of matching books show.
    EXPECT_EQ(model.showsNoBookFound(), c.noBook) << c.typed;
    EXPECT_TRUE(model.gridBooks().empty()) << c.typed;
  }
  setUiLang(UiLang::ko);
}

// With a callback the panel only reports the place picked; neither the position of the reader nor
// the list of recent places may change. The reader is put at Genesis 1 first, so that a jump to
// John would be noticed.
TEST_F(BlocksTest, PickWithACallbackLeavesTheReaderAlone) {
  installVersions({"kjv"});
  state().book = 1;
  state().chapter = 1;
  std::optional<std::tuple<int, int, std::optional<int>>> got;
  QWidget window;
  window.resize(400, 800);  // narrow: a bottom sheet
  window.show();
  QPointer<QWidget> host =
      openGoToPanel(&window, controller, [&](int b, int c, std::optional<int> v) { got.emplace(b, c, v); });
  ASSERT_TRUE(qobject_cast<BottomSheet*>(host.data()));
  auto* panel = host->findChild<GoToPanel*>();
  panel->addressField()->setText(QStringLiteral("요 3:16"));
  settle();
  QTest::mouseClick(child<QPushButton>(*host, "goto-go"), Qt::LeftButton);
  // The callback has run by the time the click returns, so the result can be read without waiting.
  // The closing of the sheet is waited for separately.
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::make_tuple(43, 3, std::optional<int>(16)));
  EXPECT_EQ(state().book, 1);
  EXPECT_TRUE(recentPlaces(controller).empty());
  EXPECT_TRUE(waitUntil([&] { return !host || !host->isVisible(); }));
}

// Walks through the grids by mouse and checks at each level that the current place is marked. The
// loaded chapter supplies the marked book and chapter, and the flashed verse supplies the marked
// verse.
TEST_F(BlocksTest, GridsWalkTestamentBookChapterVerseAndBack) {
  installVersions({"kjv"}, {1, 19, 43});
  state().book = 43;
  state().chapter = 3;
  loadChapter(controller);
  state().flashVerse = 2;
  QWidget window;
  window.resize(1000, 800);  // wide: a dialog
  window.show();
  QPointer<QWidget> host = openGoToPanel(&window, controller);
  ASSERT_TRUE(qobject_cast<QDialog*>(host.data()));
  GoToPanel& panel = *host->findChild<GoToPanel*>();
  EXPECT_EQ(panel.model().testament, "NT") << "the current book's testament first";
  // Books the version lacks stay in the grid but are disabled, so the layout is the same for every
  // version.
  EXPECT_FALSE(child<QPushButton>(panel, "book-45")->isEnabled()) << "a book the version lacks";
  EXPECT_TRUE(child<QPushButton>(panel, "book-43")->property("filled").toBool());
  QTest::mouseClick(child<QPushButton>(panel, "book-43"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(child<QPushButton>(panel, "chapter-3")->property("filled").toBool());
  QTest::mouseClick(child<QPushButton>(panel, "chapter-3"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(child<QPushButton>(panel, "verse-2")->property("filled").toBool());
  // The fixture chapter has three verses. The pattern is anchored at the start so that other
  // buttons are not counted.
  EXPECT_EQ(panel.findChildren<QPushButton*>(QRegularExpression("^verse-")).size(), 3);
  // The book in the path leads back to its chapters, not to the list of books, so another chapter
  // can be chosen without picking the book again.
  QTest::mouseClick(child<QPushButton>(panel, "goto-path-book"), Qt::LeftButton);
  settle();
  EXPECT_EQ(panel.model().body(), GoToPanelModel::Body::chapters);
  QTest::mouseClick(child<QPushButton>(panel, "chapter-2"), Qt::LeftButton);
  settle();
  // Picking a verse is the last step: without a callback it moves the reader, switches to the
  // Bible section and closes the dialog.
  QTest::mouseClick(child<QPushButton>(panel, "verse-3"), Qt::LeftButton);
  EXPECT_EQ(state().book, 43);
  EXPECT_EQ(state().chapter, 2);
  EXPECT_EQ(controller.section, Section::bible);
  EXPECT_TRUE(waitUntil([&] { return !host || !host->isVisible(); }));
}

// Genesis has 50 chapters, so 40 is a proper choice for the book even though the module has no
// text there. The verse count is then 0, and picking the chapter without a verse must still open
// it.
TEST_F(BlocksTest, ChapterTheVersionLacksHasNoVersesButStillOpens) {
  installVersions({"kjv"}, {1, 43});
  GoToPanel panel(controller);
  panel.show();
  GoToPanelModel& model = panel.model();
  model.chooseBook(*bookInfo(controller, 1));
  model.chooseChapter(40);  // the fixture has three chapters
  EXPECT_EQ(model.verseCount(), 0);
  int closes = 0;
  QObject::connect(&panel, &GoToPanel::closeRequested, [&] { ++closes; });
  panel.pickTarget(1, 40, std::nullopt);
  // The panel asks to be closed exactly once, so a host that reacts to the signal does not close
  // twice.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(state().book, 1);
}

// The three pictures show the books, a typed address and the chapters of one book. Each factory
// brings its panel into the wanted state before it is shown.
TEST_F(BlocksTest, GoToPanelScreenshots) {
  installVersions({"kjv"}, {1, 19, 43, 45});
  shootLooks(
      QStringLiteral("go-to-books"), [this] { return new GoToPanel(controller); }, QSize(680, 640));
  shootLooks(
      QStringLiteral("go-to-typed"),
      [this] {
        auto* p = new GoToPanel(controller);
        // The book name is put into the interface language, so the address fits the language of
        // each picture.
        p->addressField()->setText(localize("요") + " 3:16");
        settle();
        return p;
      },
      QSize(420, 520));
  shootLooks(
      QStringLiteral("go-to-chapters"),
      [this] {
        auto* p = new GoToPanel(controller, {}, 19);
        // The click goes to the button at once, so starting the panel with book 19 must already
        // show the testament that contains it.
        QTest::mouseClick(p->findChild<QPushButton*>("book-19"), Qt::LeftButton);
        settle();
        return p;
      },
      QSize(680, 640));
}

// ---- Version switching -----------------------------------------------------

TEST_F(BlocksTest, ChoosingTheVersionOfParallelTwoSwapsAndKeepsPositions) {
  // Choosing for the current pane a version that is already open as a parallel swaps the two, so
  // no version appears twice. Here p2 becomes current and cur takes its place as the third
  // parallel.
  installVersions({"cur", "p0", "p1", "p2"});
  setParallelVersions(controller, {"p0", "p1", "p2"});
  state().panePositions = {{1, 1}, {19, 2}, {45, 3}};
  choosePaneVersion(controller, kCurrentPane, "p2");
  EXPECT_EQ(state().currentVersion->id, "p2");
  EXPECT_EQ(parallelIds(controller), (QStringList{"p0", "p1", "cur"}));
  // Positions belong to the pane and not to the version: the third pane stays at book 45 chapter 3
  // although it now shows cur.
  EXPECT_EQ(state().panePositions, (std::vector<std::pair<int, int>>{{1, 1}, {19, 2}, {45, 3}}));
}

// Calls that change nothing must not notify, since a notification makes the views refresh for no
// reason.
TEST_F(BlocksTest, ChoosingThePanesOwnVersionSendsNoNotification) {
  installVersions({"cur", "p0", "other"});
  setParallelVersions(controller, {"p0"});
  // Reset here because the setup may already have sent notifications.
  notifications = 0;
  choosePaneVersion(controller, 0, "p0");
  choosePaneVersion(controller, kCurrentPane, "cur");
  // Only pane 0 exists, so index 2 is out of range and the call is ignored.
  choosePaneVersion(controller, 2, "other");  // no such pane
  EXPECT_EQ(notifications, 0);
  choosePaneVersion(controller, 0, "other");
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(parallelIds(controller), QStringList{"other"});
  EXPECT_EQ(state().currentVersion->id, "cur");
}

// Versions and positions are kept in two parallel lists, so removing a pane must take the same
// index out of both. With pane 0 gone, 19:2 still belongs to p1 and 45:3 to p2.
TEST_F(BlocksTest, RemovingAPaneMovesTheLaterOnesUpWithTheirPositions) {
  installVersions({"cur", "p0", "p1", "p2"});
  setParallelVersions(controller, {"p0", "p1", "p2"});
  state().panePositions = {{1, 1}, {19, 2}, {45, 3}};
  removeParallelPane(controller, 0);
  EXPECT_EQ(parallelIds(controller), (QStringList{"p1", "p2"}));
  EXPECT_EQ(state().panePositions, (std::vector<std::pair<int, int>>{{19, 2}, {45, 3}}));
}

// While linked, the panes follow the reader, and unlinking lets each keep a place of its own.
// Linking again gives up those separate places, so a later unlinking starts with every pane at the
// current chapter, here 43:2.
TEST_F(BlocksTest, TogglingTheLinkTwiceBringsEveryPaneToTheChapter) {
  installVersions({"cur", "p0", "p1"});
  setParallelVersions(controller, {"p0", "p1"});
  state().book = 43;
  state().chapter = 2;
  notifications = 0;
  setParallelLinked(controller, true);
  EXPECT_EQ(notifications, 0) << "already linked";
  setParallelLinked(controller, false);
  state().panePositions = {{1, 3}, {19, 1}};
  LinkToggleButton toggle(controller);
  EXPECT_FALSE(toggle.isChecked());
  QTest::mouseClick(&toggle, Qt::LeftButton);
  setParallelLinked(controller, false);
  EXPECT_EQ(state().panePositions, (std::vector<std::pair<int, int>>{{43, 2}, {43, 2}}));
  // Three real changes: unlink, link by the button and unlink again. The first call, which asked
  // for the state already in force, is not among them.
  EXPECT_EQ(notifications, 3);
}

// Each chip carries a menu for its own pane. The number in its name is the index of the parallel,
// and -1 is the current version, which cannot be removed.
TEST_F(BlocksTest, ChipMenusAndTheAddButton) {
  installVersions({"cur", "p0", "p1", "p2"});
  setParallelVersions(controller, {"p0", "p1"});
  VersionChipBar bar(controller);
  EXPECT_NE(bar.findChild<QWidget*>("version-add"), nullptr);
  auto* chip = child<QToolButton>(bar, "version-1");
  QStringList checked;
  // The version id travels as the data of the action, so the check mark can be tested without
  // relying on the visible title.
  for (QAction* a : chip->menu()->actions())
    if (a->isChecked()) checked << a->data().toString();
  EXPECT_EQ(checked, QStringList{"p1"});
  EXPECT_NE(chip->menu()->findChild<QAction*>("version-remove"), nullptr);
  EXPECT_EQ(child<QToolButton>(bar, "version--1")->menu()->findChild<QAction*>("version-remove"), nullptr);
  chip->menu()->findChild<QAction*>("pane-version-p2")->trigger();
  EXPECT_EQ(parallelIds(controller), (QStringList{"p0", "p2"}));

  // Three parallels are the maximum, so the add button disappears.
  setParallelVersions(controller, {"p0", "p1", "p2"});
  VersionChipBar full(controller);
  EXPECT_EQ(full.findChild<QWidget*>("version-add"), nullptr);

  VersionSwitcher switcher(controller);
  for (QAction* a : switcher.menu()->actions()) EXPECT_FALSE(a->isChecked());
  // Unlike the swap in a chip menu, the switcher drops the new current version from the parallels:
  // with p0, p1 and p2 open, switching to p1 leaves p0 and p2, and cur is no longer shown.
  switcher.menu()->findChild<QAction*>("switch-p1")->trigger();
  EXPECT_EQ(state().currentVersion->id, "p1");
  EXPECT_EQ(parallelIds(controller), (QStringList{"p0", "p2"}));
}

// The Greek New Testament module has only book 43 here, so at book 1 its pane shows a notice. A
// link to download the Septuagint, which has the Old Testament in Greek, is offered only if the
// catalogue lists it.
TEST_F(BlocksTest, MissingBookNoticeOffersTheCompanion) {
  registry->addBible(bible("cur", "en", {1, 43}), QStringLiteral("en"));
  registry->addBible(bible("grc-sblgnt", "grc", {43}), QStringLiteral("grc"));
  openBibleVersion(controller, "cur");
  setParallelVersions(controller, {"grc-sblgnt"});
  state().book = 1;
  EXPECT_FALSE(paneHasCurrentBook(controller, 0));
  {
    MissingBookNotice notice(controller, 0, state().parallels[0]);
    EXPECT_EQ(notice.text(), QStringLiteral("이 역본에는 이 책이 없습니다"));
    EXPECT_EQ(notice.downloadLink(), nullptr) << "no catalogue loaded";
  }
  ModuleCatalogue catalogue;
  CatalogueEntry lxx;
  lxx.id = "grc-lxx";
  lxx.type = "bible";
  // Only an English title is given while the interface is Korean, so the link text also shows that
  // the title falls back to another language.
  lxx.title = {{"en", "Septuagint"}};
  catalogue.modules.push_back(lxx);
  controller.moduleManager->setCatalogue(catalogue);
  MissingBookNotice notice(controller, 0, state().parallels[0]);
  ASSERT_NE(notice.downloadLink(), nullptr);
  EXPECT_EQ(static_cast<QPushButton*>(notice.downloadLink())->text(), QStringLiteral("Septuagint 받기"));
  // While a module job is running the link stays visible but disabled, so a second download cannot
  // be started beside it.
  controller.state<ModuleJobState>().moduleBusy = true;
  MissingBookNotice busy(controller, 0, state().parallels[0]);
  EXPECT_FALSE(busy.downloadLink()->isEnabled());
  controller.state<ModuleJobState>().moduleBusy = false;
  state().book = 43;
  EXPECT_TRUE(paneHasCurrentBook(controller, 0));
  // Once the pane has the book, the notice has no text.
  EXPECT_TRUE(MissingBookNotice(controller, 0, state().parallels[0]).text().isEmpty());
}

TEST_F(BlocksTest, VersionChipScreenshots) {
  installVersions({"cur", "p0", "p1"});
  setParallelVersions(controller, {"p0", "p1"});
  shootLooks(
      QStringLiteral("version-chips"),
      [this] {
        // Puts the switcher, the chips and the column header in one picture. The layout makes the
        // box the parent of all three, so they are deleted together with it.
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addWidget(new VersionSwitcher(controller));
        column->addWidget(new VersionChipBar(controller));
        column->addWidget(new VersionColumnHeader(controller));
        // The stretch takes up the spare height and keeps the three rows at their natural size at
        // the top.
        column->addStretch();
        return box;
      },
      QSize(900, 200));
}

}  // namespace
}  // namespace tarvene::test
