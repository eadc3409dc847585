/*
 * Checks the home frame as a window: which navigation it shows at a given width, when it makes its
 * page anew, where the focus goes, and which shortcuts run while pages or dialogs lie over it. A
 * typical test prepares the controller, builds a frame with makeFrame and then acts through keys,
 * clicks or controller changes. Where the effect of a change is wanted at once, rebuildNow applies
 * it before the checks. Results are read from the controller, from the frame's accessors and from
 * widgets found by object name.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalSpy>
#include <QTest>

#include "core/ui/theme.h"
#include "core/versions.h"
#include "home/app_update.h"
#include "home/help_page.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "home_fixture.h"
#include "modules/module_manager.h"
#include "notes/ui/notes_page.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Adds the steps that tests with a frame share; the controller, the routes and the notification
// count come from the base fixture.
class HomeFrameTest : public test::HomeTest {
 protected:
  // The frame is sized and shown first, then rebuilt and its pending events run, so the caller
  // gets it with its navigation and page in place. A plain write to controller->section sends no
  // notification, so tests make it before this call or call rebuildNow afterwards.
  std::unique_ptr<HomeFrame> makeFrame(int width, int height = 760) {
    auto frame = std::make_unique<HomeFrame>(controller);
    frame->resize(width, height);
    frame->show();
    frame->rebuildNow();
    QCoreApplication::processEvents();
    return frame;
  }
  // The help page with every section in (those below its first view come once
  // it has painted), then out of sight again with the frame's window active.
  static void completeHelp(HelpPage& page, HomeFrame& frame) {
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.complete(); }));
    page.hide();
    frame.activateWindow();
    // Fatal checks return from this helper only; the calling test goes on after a failure here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  }
  void press(HomeFrame& frame, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The key goes to the section's page even while pushed pages cover it, so a shortcut that does
    // not run was held back by the frame's rules and not by a wrong target. Without a page the
    // frame itself gets the key.
    QTest::keyClick(frame.page() ? frame.page() : &frame, static_cast<Qt::Key>(key), mods);
  }
};

TEST_F(HomeFrameTest, WidthChoosesBottomBarCompactRailOrFullRail) {
  // The widths sit on both sides of each limit: 839 and 840 for bar against rail, 1099 and 1100
  // for compact against full.
  const struct {
    int width;
    bool bar, rail, compact;
    int railWidth;
  } cases[] = {
      {839, true, false, false, 0},
      {840, false, true, true, SectionRail::kCompactWidth},
      {1099, false, true, true, SectionRail::kCompactWidth},
      {1100, false, true, false, SectionRail::kFullWidth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    auto frame = makeFrame(c.width);
    EXPECT_EQ(frame->bottomBar() != nullptr, c.bar);
    EXPECT_EQ(frame->rail() != nullptr, c.rail);
    if (frame->rail()) {
      EXPECT_EQ(frame->rail()->compact(), c.compact);
      EXPECT_EQ(frame->rail()->width(), c.railWidth);
      // The page gets exactly what the rail leaves, with no gap or overlap between them.
      EXPECT_EQ(frame->pageArea()->width(), c.width - c.railWidth);
    }
  }
}

TEST_F(HomeFrameTest, PagesMeasureTheAreaBesideTheRail) {
  auto frame = makeFrame(1300);
  ASSERT_TRUE(frame->rail());
  // The full rail takes 232 of the 1300, which leaves 1068 for the page.
  EXPECT_EQ(pageAreaWidth(frame->page()), 1300 - 232);
  // The layout has to be judged by those 1068, not by the window's 1300; a page that measured the
  // window would lay itself out for room it does not have.
  EXPECT_FALSE(isWideLayout(frame->page()));
}

TEST_F(HomeFrameTest, ResizingAcrossAThresholdSwapsTheNavigation) {
  auto frame = makeFrame(1200);
  ASSERT_TRUE(frame->rail());
  frame->resize(800, 700);
  // No rebuildNow here: the resize alone must bring the change, which arrives through the event
  // loop, hence the wait. Going from 1200 to 800 passes both limits, from the full rail straight
  // to the bar.
  ASSERT_TRUE(test::waitUntil([&] { return frame->bottomBar() != nullptr; }));
  EXPECT_FALSE(frame->rail());
}

TEST_F(HomeFrameTest, WithoutABibleOnlyTheReaderShowsAndShortcutsAreOff) {
  closeCurrentVersion(*controller);
  // The stored section is notes on purpose: without a Bible the frame must show the reader
  // whatever section the controller holds.
  controller->section = Section::notes;
  auto frame = makeFrame(1200);
  EXPECT_TRUE(frame->readerOnly());
  EXPECT_FALSE(frame->rail());
  EXPECT_FALSE(frame->bottomBar());
  // A page carries its section as a number in this property, so a test can tell which section is
  // shown without knowing the page's class.
  EXPECT_EQ(frame->page()->property("homeSection").toInt(), static_cast<int>(Section::bible));
  press(*frame, Qt::Key_F1);
  // With a Bible open the same key pushes a page, so a count of zero shows that the shortcut is
  // off.
  EXPECT_EQ(frame->pushedCount(), 0);
}

TEST_F(HomeFrameTest, ChangingSectionRebuildsThePage) {
  controller->section = Section::notes;
  auto frame = makeFrame(1200);
  // A QPointer turns null when its widget is deleted, which makes the discarded page visible to
  // the check below.
  QPointer<QWidget> notes = frame->page();
  // Each change is rebuilt on its own. With a single rebuild at the end the frame would find notes
  // again, see no change and keep the page.
  setSection(*controller, Section::search);
  frame->rebuildNow();
  setSection(*controller, Section::notes);
  frame->rebuildNow();
  // Deletions queued with deleteLater are not carried out by simply running pending events here,
  // so they are sent explicitly before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(notes) << "the first notes page was discarded";
  EXPECT_EQ(frame->page()->property("homeSection").toInt(), static_cast<int>(Section::notes));

  // A notification that keeps the section keeps the page.
  QPointer<QWidget> page = frame->page();
  controller->notifyListeners();
  frame->rebuildNow();
  EXPECT_EQ(frame->page(), page.data());
}

TEST_F(HomeFrameTest, TheRailsScrollingListNeverTakesTheFocus) {
  // When a focused page goes, or the reader tabs along, the focus moves on
  // along the chain: it may reach the rail's entries, never the list around
  // them, which would draw a focus frame around the whole rail.
  controller->section = Section::notes;
  auto frame = makeFrame(1200);
  ASSERT_TRUE(frame->rail());
  // Qt reports a focus widget only while a window of the program is active.
  QApplication::setActiveWindow(frame.get());
  frame->setFocus();
  for (int i = 0; i < 60; ++i) {
    // The Tab goes to whatever holds the focus, so each step continues from the last one; the
    // frame stands in when nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame.get(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    // Stops outside the rail are passed over, since a page may well hold a scrolling list that
    // takes the focus.
    if (!focused || !frame->rail()->isAncestorOf(focused)) continue;
    // The cast gives null for an ordinary entry and a pointer for a scrolling list, so null is the
    // good result.
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(focused), nullptr) << "step " << i;
  }
}

TEST_F(HomeFrameTest, SetSectionNotifiesOnlyOnChange) {
  // The fixture starts on home, so this call changes nothing and must stay silent.
  setSection(*controller, Section::home);
  EXPECT_EQ(notifications, 0);
  setSection(*controller, Section::plan);
  EXPECT_EQ(controller->section, Section::plan);
  EXPECT_EQ(notifications, 1);
}

TEST_F(HomeFrameTest, CtrlFIsIgnoredWhileADialogIsOpen) {
  auto frame = makeFrame(1200);
  auto* dialog = new QDialog(frame.get());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, unlike exec(), so the test can go on typing while the dialog is up.
  dialog->open();
  QCoreApplication::processEvents();
  // The key is sent to the page and not to the dialog, so it is the open dialog that must stop it.
  // The same press after closing changes the section, which shows that the key itself works.
  press(*frame, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(controller->section, Section::home);
  dialog->close();
  frame->activateWindow();  // what the window manager does when the dialog goes
  QCoreApplication::processEvents();
  press(*frame, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(controller->section, Section::search);
}

TEST_F(HomeFrameTest, CtrlFNeedsExactlyControl) {
  auto frame = makeFrame(1200);
  // The first two rows hold one modifier too many, the last none at all; each must leave the
  // section at home.
  for (auto mods : {Qt::ControlModifier | Qt::MetaModifier, Qt::ControlModifier | Qt::ShiftModifier,
                    Qt::KeyboardModifiers(Qt::NoModifier)}) {
    press(*frame, Qt::Key_F, mods);
    EXPECT_EQ(controller->section, Section::home);
  }
}

TEST_F(HomeFrameTest, AutoRepeatIsIgnored) {
  auto frame = makeFrame(1200);
  // Built by hand because QTest::keyClick cannot mark a key as repeated; the final argument does
  // that.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier, QString(), true);
  QApplication::sendEvent(frame->page(), &repeat);
  EXPECT_EQ(controller->section, Section::home);
}

TEST_F(HomeFrameTest, PushedPagesCoverTheShortcuts) {
  auto frame = makeFrame(1200);
  press(*frame, Qt::Key_F1);
  ASSERT_EQ(frame->pushedCount(), 1);
  press(*frame, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(controller->section, Section::home);
  // Pops from the pushed page's side, as a page closes itself, where other tests call pop on the
  // frame.
  EXPECT_TRUE(popPage(frame->topPage()));
  EXPECT_EQ(frame->pushedCount(), 0);
}

// A pushed page whose field takes the focus each time it shows, as the search screen's does.
class FieldOnShowPage : public QWidget {
 public:
  FieldOnShowPage() : field(new QLineEdit(this)) { field->setObjectName(QStringLiteral("field-on-show")); }
  QLineEdit* field;

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Only a show made by the program moves the focus, so pushing the page and
    // uncovering it both count.
    if (!event->spontaneous()) field->setFocus(Qt::OtherFocusReason);
  }
};

// Neither the page nor its label accepts focus by tab or click, so it can hold the focus only when
// setFocus is called on it.
QWidget* labelsOnlyPage() {
  auto* page = new QWidget;
  new QLabel(QStringLiteral("words"), page);
  return page;
}

// A page with a field that waits for a click: the first stop of the tab chain, never focused by itself.
QWidget* quietFieldPage() {
  auto* page = new QWidget;
  (new QLineEdit(page))->setObjectName(QStringLiteral("quiet-field"));
  return page;
}

TEST_F(HomeFrameTest, APushedPageTakesTheKeysAndKeepsThemOnAFieldItFocusedAsItShowed) {
  auto frame = makeFrame(1200);
  // Without an active window focusWidget() is null and each check below would fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  QWidget* labels = frame->push(labelsOnlyPage());
  EXPECT_EQ(QApplication::focusWidget(), labels) << "a page of labels takes the keys itself";

  auto* searchLike = new FieldOnShowPage;
  frame->push(searchLike);
  EXPECT_EQ(QApplication::focusWidget(), searchLike->field) << "the page's own field keeps the focus it took";

  QWidget* above = frame->push(labelsOnlyPage());
  EXPECT_EQ(QApplication::focusWidget(), above);
  // Uncovering the page shows it again, so its showEvent runs a second time and its field takes
  // the focus back from the frame.
  ASSERT_TRUE(frame->pop());
  EXPECT_EQ(QApplication::focusWidget(), searchLike->field) << "shown again, the page below focuses its field again";

  ASSERT_TRUE(frame->pop());
  EXPECT_EQ(QApplication::focusWidget(), labels) << "a field of a popped page leaves no focus behind";

  // Neither the stack nor the toolkit passes the keys on to a field the page leaves alone.
  QWidget* quiet = frame->push(quietFieldPage());
  EXPECT_EQ(QApplication::focusWidget(), quiet) << "pushed over a focused page";
  // The field above takes the focus, and hiding a focused widget makes Qt move the focus along the
  // tab chain. The quiet field is a stop on that chain, so the frame has to give the focus to the
  // page itself after the pop.
  frame->push(new FieldOnShowPage);
  ASSERT_TRUE(frame->pop());
  EXPECT_EQ(QApplication::focusWidget(), quiet) << "shown again when the focused field above it closes";
}

TEST_F(HomeFrameTest, CtrlNStartsANoteOverPushedPagesToo) {
  auto frame = makeFrame(1200);
  press(*frame, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(frame->pushedCount(), 1);
  press(*frame, Qt::Key_F1);
  EXPECT_EQ(frame->pushedCount(), 1) << "other shortcuts stay covered";
  // The count goes from 1 to 2 with the first editor still open: a new note is stacked over it and
  // does not replace it.
  press(*frame, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(frame->pushedCount(), 2);
}

TEST_F(HomeFrameTest, AltLeftAndRightStepAcrossBooks) {
  auto frame = makeFrame(1200);
  // Each row gives the key, the place to start from and the place expected. From 2:1, Left crosses
  // into the book before and lands on its last chapter, 1:50; from 1:50, Right makes the same
  // crossing the other way. At both ends of the Bible the place stays as it was.
  const struct {
    int key, book, chapter;
    std::pair<int, int> expected;
  } cases[] = {
      {Qt::Key_Left, 1, 1, {1, 1}},   // nothing before Genesis 1
      {Qt::Key_Left, 2, 1, {1, 50}},  // to the last chapter of Genesis
      {Qt::Key_Left, 2, 7, {2, 6}},      {Qt::Key_Right, 1, 50, {2, 1}},
      {Qt::Key_Right, 66, 22, {66, 22}},  // nothing after Revelation 22
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.book << ":" << c.chapter << " key " << c.key);
    goToChapter(*controller, c.book, c.chapter);
    // The section is put back after the move, whatever the move did to it, so each row presses its
    // key on a home page.
    controller->section = Section::home;
    frame->rebuildNow();
    press(*frame, c.key, Qt::AltModifier);
    EXPECT_EQ(position(), c.expected);
  }
}

TEST_F(HomeFrameTest, TextScaleStepsStayInTheList) {
  auto frame = makeFrame(1200);
  // Each row stores a scale, presses a key with Control and expects the resulting scale. The value
  // 1.2 is not one of the steps: going up gives 1.15 and going down 0.85, the same results as from
  // 1.0. With nothing stored, going up gives 1.15 too. At 1.75 and 0.85 a further step changes
  // nothing.
  const struct {
    std::optional<double> stored;
    int key;
    Qt::KeyboardModifiers extra;
    double expected;
  } cases[] = {
      {1.75, Qt::Key_Equal, {}, 1.75},
      {0.85, Qt::Key_Minus, {}, 0.85},
      {1.2, Qt::Key_Equal, {}, 1.15},
      {1.2, Qt::Key_Minus, {}, 0.85},
      {std::nullopt, Qt::Key_Plus, Qt::KeypadModifier, 1.15},
      {1.0, Qt::Key_Minus, Qt::KeypadModifier, 0.85},
      // Ctrl++ as typed on a keyboard whose + needs Shift.
      {1.0, Qt::Key_Equal, Qt::ShiftModifier, 1.15},
      {1.0, Qt::Key_Plus, Qt::ShiftModifier, 1.15},
      // Ctrl+0 goes back to the normal size.
      {1.5, Qt::Key_0, {}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored.value_or(-1) << " key " << c.key);
    // A row without a value removes the key, or the scale left by the row before would still be
    // read.
    if (c.stored)
      controller->settings().setDouble("fontScale", *c.stored);
    else
      controller->settings().remove("fontScale");
    // Taken after the scale is stored, so only what the key press causes is counted.
    const int before = notifications;
    press(*frame, c.key, Qt::ControlModifier | c.extra);
    EXPECT_DOUBLE_EQ(bibleTextScale(*controller), c.expected);
    EXPECT_EQ(notifications, before + 1) << "written and notified even at the ends";
  }
  // Ctrl with the "+" that Shift gives on the main keyboard, as the help page lists it.
  controller->settings().setDouble("fontScale", 1.0);
  press(*frame, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(bibleTextScale(*controller), 1.15);
}

// The help page lists what the window runs: each key it shows for a frame
// action, typed on the window, triggers that action, and every bound action is
// listed. An action whose screen is not built is neither listed nor bound.
TEST_F(HomeFrameTest, EveryShortcutTheHelpListsTriggersItsActionOnTheWindow) {
  // Brings the window back to a known state between two rows: an action may have opened a dialog,
  // pushed a page or changed the section, and each of these could stop the next key from working.
  // Dialogs and modal windows go first, then the pushed pages, then the section; the window is
  // made active last because closing the others can leave it inactive.
  const auto settle = [&](HomeFrame& frame) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    // pop() returns false once no pushed page is left, which ends the loop.
    while (frame.pop()) {
    }
    setSection(*controller, Section::home);
    frame.rebuildNow();
    QCoreApplication::processEvents();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  };
  // A library's own action, as the atlas will bring it: Ctrl+M while its route exists.
  int atlasRuns = 0;
  // Added before the frame and the help page are built, so both take it in. Its condition asks the
  // route table, so removing the route further down is enough to withdraw it. The handler holds a
  // reference to a local of this test; the fixture drops the action when it restores the table.
  actionTable().add({QStringLiteral("action-atlas"), QStringLiteral("인물·지명·지도"), {},
                     {QKeySequence(Qt::CTRL | Qt::Key_M)},
                     [](const AppController& c) { return routeTable().has(QStringLiteral("atlas/hub"), c); },
                     [&atlasRuns](QWidget*, const std::shared_ptr<AppController>&) { ++atlasRuns; }, false, 70});
  auto frame = makeFrame(1200);
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  HelpPage help(*controller, {});
  completeHelp(help, *frame);
  bool atlasRow = false;
  // A first pass over the rows, for the added action alone: its row must exist and show its key in
  // the same form as the others.
  for (auto* key : help.findChildren<QLabel*>(QStringLiteral("help-shortcut-key")))
    if (key->property("frameAction").toString() == QStringLiteral("action-atlas")) {
      atlasRow = true;
      EXPECT_EQ(key->text(), shortcutText(QKeySequence(Qt::CTRL | Qt::Key_M)));
    }
  EXPECT_TRUE(atlasRow) << "the added action has no row on the help page";
  QStringList listed;
  for (auto* key : help.findChildren<QLabel*>(QStringLiteral("help-shortcut-key"))) {
    const QString action = key->property("frameAction").toString();
    if (action.isEmpty()) continue;  // the keys of the book-page view and the presentation
    SCOPED_TRACE(key->text().toStdString() + " " + action.toStdString());
    listed << action;
    // The text shown is read back into a key sequence, so what gets typed is what a user would
    // read on the page, not what the action table holds.
    const QKeySequence sequence = QKeySequence::fromString(key->text(), QKeySequence::NativeText);
    // The count is the number of key strokes: zero for text that cannot be read, more than one for
    // a chain of strokes.
    ASSERT_EQ(sequence.count(), 1) << "the help shows a key that cannot be typed";
    // The property on the help row and the object name of the window's action are the same id,
    // which ties the two together.
    auto* bound = frame->findChild<QAction*>(action);
    ASSERT_NE(bound, nullptr);
    QSignalSpy triggered(bound, &QAction::triggered);
    QTest::keySequence(frame->page(), sequence);
    // Exactly one: a key bound to two actions is ambiguous for Qt and triggers neither, which
    // would show here as zero.
    EXPECT_EQ(triggered.count(), 1);
    settle(*frame);
  }
  // A known row must be among them, since the loop above would also pass with no rows at all.
  EXPECT_TRUE(listed.contains(QStringLiteral("action-text-larger")));
  EXPECT_EQ(atlasRuns, 1);
  // The other direction: each bound action must have a row. Only ids with the prefix count,
  // because widgets inside the frame may hold actions of their own.
  for (QAction* action : frame->findChildren<QAction*>()) {
    if (action->objectName().startsWith(QStringLiteral("action-"))) {
      EXPECT_TRUE(listed.contains(action->objectName())) << action->objectName().toStdString() << " is not listed";
    }
  }

  // Without its screen the atlas action goes from the window and the list.
  routeTable().remove(QStringLiteral("atlas/hub"));
  // The old frame goes first; assignment alone would build the new one while the old window and
  // its shortcuts are still alive.
  frame.reset();
  frame = makeFrame(1200);
  EXPECT_EQ(frame->findChild<QAction*>(QStringLiteral("action-atlas")), nullptr);
  HelpPage bare(*controller, {});
  completeHelp(bare, *frame);
  for (auto* key : bare.findChildren<QLabel*>(QStringLiteral("help-shortcut-key"))) {
    EXPECT_NE(key->property("frameAction").toString(), QStringLiteral("action-atlas"));
  }
  // The first help page was filled before the route went and still has its rows, so it serves as
  // the measure: exactly one row fewer, and nothing else lost with it.
  EXPECT_EQ(bare.findChildren<QLabel*>(QStringLiteral("help-shortcut-key")).size(),
            help.findChildren<QLabel*>(QStringLiteral("help-shortcut-key")).size() - 1);
}

// Switching the UI language puts every open page in the new language: the
// section's page, the pages pushed over it and the navigation beside it.
TEST_F(HomeFrameTest, SwitchingTheLanguageRetranslatesEveryOpenPage) {
  routeTable().add({sectionRoute(Section::notes),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new NotesPage(*c);
                    },
                    {}});
  controller->section = Section::notes;
  auto frame = makeFrame(1200);
  QWidget* pushed = frame->push(new NotesPage(*controller, true));
  // Takes four texts from a page by object name: the title, both buttons for a new note and the
  // hint in the search field. The lookups are not checked for null, so it may be used only on a
  // notes page.
  const auto texts = [](QWidget* page) {
    return QStringList{page->findChild<QLabel*>(QStringLiteral("notes-title"))->text(),
                       page->findChild<QPushButton*>(QStringLiteral("new-note"))->text(),
                       page->findChild<QPushButton*>(QStringLiteral("new-note-bottom"))->text(),
                       page->findChild<QLineEdit*>(QStringLiteral("notes-search"))->placeholderText()};
  };
  ASSERT_EQ(texts(pushed), (QStringList{QString::fromUtf8("노트"), QString::fromUtf8("새 노트"),
                                        QString::fromUtf8("새 노트"), QString::fromUtf8("노트에서 찾기")}));
  ASSERT_EQ(texts(frame->page()), texts(pushed));

  setUiLanguage(*controller, UiLang::en);
  frame->rebuildNow();
  QCoreApplication::processEvents();
  // Three texts are written out, while the fourth comes from the same lookup the page uses. The
  // next check makes sure it was translated at all; otherwise Korean on both sides would still
  // match.
  const QStringList english{"Notes", "New note", "New note", localize("노트에서 찾기")};
  EXPECT_NE(english.last(), QString::fromUtf8("노트에서 찾기"));
  // The pointer from before the switch is used again, so the pushed page has to stay alive and
  // change its texts in place.
  EXPECT_EQ(texts(pushed), english) << "the pushed page";
  EXPECT_EQ(texts(frame->page()), english) << "the section's page";
  ASSERT_TRUE(frame->rail());
  EXPECT_EQ(frame->rail()->entry(Section::notes)->text(), QStringLiteral("Notes"));

  // A second switch, this time starting from English, shows that the texts do not depend on
  // leaving the first language.
  setUiLanguage(*controller, UiLang::zh);
  frame->rebuildNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(texts(pushed).first(), localize("노트"));
  EXPECT_EQ(texts(frame->page()).first(), QString::fromUtf8("笔记"));
  test::grabScreenshot(*frame, QStringLiteral("home_frame_notes_pushed_zh"));
  ASSERT_TRUE(frame->pop());
  test::grabScreenshot(*frame, QStringLiteral("home_frame_notes_section_zh"));
  setUiLang(UiLang::ko);
}

TEST_F(HomeFrameTest, BadgesShowTheUpdatableCount) {
  offerUpdates(2);
  // One width for each form of the navigation: bar, compact rail and full rail.
  for (int width : {839, 840, 1100}) {
    SCOPED_TRACE(width);
    auto frame = makeFrame(width);
    if (frame->rail()) {
      EXPECT_EQ(frame->rail()->entry(Section::library)->badge(), 2);
      EXPECT_EQ(frame->rail()->entry(Section::notes)->badge(), 0);
    } else {
      // Cell 4 opens the section menu and carries the library's count here; cell 0, home, must
      // stay without one.
      EXPECT_EQ(frame->bottomBar()->cell(4)->badge(), 2);
      EXPECT_EQ(frame->bottomBar()->cell(0)->badge(), 0);
    }
  }
}

TEST_F(HomeFrameTest, NotificationsUpdateTheNavigationInPlace) {
  for (int width : {600, 1100}) {
    SCOPED_TRACE(width);
    // The pass before ended on search, so the section is set back before the next frame is built.
    controller->section = Section::home;
    auto frame = makeFrame(width);
    // The cast gives both branches a common pointer type. The pointer is kept only for comparing,
    // to prove that the same navigation object lives through both notifications.
    QWidget* const navigation = frame->rail() ? static_cast<QWidget*>(frame->rail()) : frame->bottomBar();
    QWidget* const homePage = frame->page();
    offerUpdates(2);
    controller->notifyListeners();  // a badge change keeps the page and the navigation
    frame->rebuildNow();
    EXPECT_EQ(frame->page(), homePage);
    setSection(*controller, Section::search);  // a section change makes only the page anew
    frame->rebuildNow();
    EXPECT_NE(frame->page(), homePage);
    if (auto* rail = frame->rail()) {
      EXPECT_EQ(rail, navigation);
      EXPECT_TRUE(rail->entry(Section::search)->selected());
      EXPECT_FALSE(rail->entry(Section::home)->selected());
      EXPECT_EQ(rail->entry(Section::library)->badge(), 2);
    } else {
      EXPECT_EQ(frame->bottomBar(), navigation);
      EXPECT_TRUE(frame->bottomBar()->cell(2)->selected());
      EXPECT_FALSE(frame->bottomBar()->cell(0)->selected());
      EXPECT_EQ(frame->bottomBar()->cell(4)->badge(), 2);
    }
    // Clears the offered updates, so the frame of the next width starts without them.
    controller->moduleManager->setCatalogue(std::nullopt);
  }
}

TEST_F(HomeFrameTest, BottomBarSelectsOnlyItsOwnSections) {
  const struct {
    Section section;
    // The index of the selected cell; -1 matches no index, so for plan each cell must be
    // unselected.
    int selected;
  } cases[] = {{Section::home, 0}, {Section::notes, 3}, {Section::plan, -1}};
  for (const auto& c : cases) {
    controller->section = c.section;
    auto frame = makeFrame(600);
    for (int i = 0; i < frame->bottomBar()->count(); ++i)
      EXPECT_EQ(frame->bottomBar()->cell(i)->selected(), i == c.selected) << i;
  }
}

TEST_F(HomeFrameTest, TooltipsOfTheRailForms) {
  // 900 gives the compact rail and 1200 the full one.
  for (int width : {900, 1200}) {
    auto frame = makeFrame(width);
    EXPECT_EQ(frame->rail()->helpEntry()->toolTip(), "도움말·단축키 (F1)");
    const QString notesTip = frame->rail()->entry(Section::notes)->toolTip();
    // Only the compact form names the section in a tooltip. The help entry above has one in both
    // forms, and it names the shortcut too.
    EXPECT_EQ(notesTip, frame->rail()->compact() ? QString("노트") : QString());
  }
}

// The build number belongs to the program file's resources, not to what the user reads.
TEST_F(HomeFrameTest, RailHeaderShowsTheRunningVersionWithoutTheBuildNumber) {
  auto frame = makeFrame(1200);
  auto* version = frame->rail()->findChild<QLabel*>(QStringLiteral("rail-version"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text(), QStringLiteral("버전 ") + appVersion());
  // The line above follows whatever appVersion() returns, so a build number in that value would
  // pass it; this check would catch it.
  EXPECT_FALSE(version->text().contains(QLatin1Char('+')));
}

TEST_F(HomeFrameTest, BottomBarTapsSwitchOrOpenTheMenu) {
  auto frame = makeFrame(600);
  QTest::mouseClick(frame->bottomBar()->cell(2), Qt::LeftButton);
  EXPECT_EQ(controller->section, Section::search);
  // The tap changed the section, so the frame is brought up to date before the next cell is
  // clicked.
  frame->rebuildNow();
  QTest::mouseClick(frame->bottomBar()->cell(4), Qt::LeftButton);
  // The menu cell opens a sheet and leaves the section where it was.
  EXPECT_EQ(controller->section, Section::search);
  auto sheets = frame->findChildren<QWidget*>("section-menu-sheet");
  ASSERT_EQ(sheets.size(), 1);
  // While the sheet is open the shortcuts rest.
  press(*frame, Qt::Key_F1);
  EXPECT_EQ(frame->pushedCount(), 0);
}

TEST_F(HomeFrameTest, Screenshots) {
  controller->section = Section::home;
  offerUpdates(2);
  for (auto lang : {UiLang::ko, UiLang::en}) {
    // Set before the frames are built, so they come up in this language without a switch.
    setUiLang(lang);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      for (int width : {600, 900, 1200}) {
        auto frame = makeFrame(width, 720);
        // The frame was built on home and moves to notes only now, so the picture shows a
        // navigation updated in place. The plain write sends no notification; rebuildNow applies
        // it.
        controller->section = Section::notes;
        frame->rebuildNow();
        QCoreApplication::processEvents();
        test::grabScreenshot(*frame, QStringLiteral("home_frame_%1_%2_%3")
                                         .arg(uiLangCode(lang))
                                         .arg(brightness == Brightness::dark ? "dark" : "light")
                                         .arg(width));
        // Back to home, so the next frame starts from the same section as the first.
        controller->section = Section::home;
      }
    }
  }
  // The theme is global and the fixture does not restore it, so a dark one would carry over into
  // later tests.
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene
