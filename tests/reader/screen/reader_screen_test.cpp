/*
 * Checks the reader screen from its helper functions up to live widgets. The plain tests pass
 * widths, rates, titles and references to functions and compare what they return. The page tests
 * open a fixture Bible, show a ReaderPage, change the shared controller or click a widget, and
 * call rebuildNow() so the result can be read without waiting for the event loop. A rebuild may
 * replace widgets, so they are looked up again by object name afterwards. The sheet tests open the
 * verse actions over a host widget and look for the effect in the user database, the clipboard and
 * the reader state.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/ui/bottom_sheet.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/data/copy_text.h"
#include "reader/ui/read_aloud_bar.h"
#include "reader/ui/reader_layout.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_selection.h"
#include "reader/ui/version_switching.h"
#include "screen_fixture.h"
#include "speech/speech_controller.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using A = ReaderAction;

// ---- App-bar actions by window width ----

struct BarCase {
  // One window width with its flags, and the actions expected for it, compared in order from first
  // to last.
  int width;
  bool hasRuby, showGuide, wordHelp;
  std::vector<ReaderAction> expected;
};

// Each threshold is tried on both sides. From 600 the bar gains the light/dark toggle, book view,
// listen and search; from 900 the parallel action; from 1100 the guide action, if the guide is not
// shown. Word help removes the commentary at 599 but not at 600, where there is room for it.
TEST(ReaderAppBar, ActionsFollowTheWidthThresholds) {
  const std::vector<BarCase> cases = {
      {499, false, true, false, {A::version, A::commentary, A::more}},
      // Narrow with an English version: the commentary moves to the more-menu.
      {599, false, true, true, {A::version, A::more}},
      {599, true, true, false, {A::version, A::ruby, A::commentary, A::more}},
      {600, false, true, true, {A::version, A::darkWhite, A::bookView, A::listen, A::commentary, A::search, A::more}},
      {899, false, false, false, {A::version, A::darkWhite, A::bookView, A::listen, A::commentary, A::search, A::more}},
      {900,
       true,
       true,
       false,
       {A::version, A::darkWhite, A::ruby, A::bookView, A::parallel, A::listen, A::commentary, A::search, A::more}},
      // The guide action only on a wide window whose guide was closed.
      {1099,
       false,
       false,
       false,
       {A::version, A::darkWhite, A::bookView, A::parallel, A::listen, A::commentary, A::search, A::more}},
      {1100,
       false,
       true,
       false,
       {A::version, A::darkWhite, A::bookView, A::parallel, A::listen, A::commentary, A::search, A::more}},
      {1100,
       false,
       false,
       false,
       {A::version, A::darkWhite, A::bookView, A::parallel, A::listen, A::openGuide, A::commentary, A::search,
        A::more}},
  };
  for (const auto& c : cases) {
    ReaderBarInputs in;
    in.width = c.width;
    in.hasRuby = c.hasRuby;
    in.showGuide = c.showGuide;
    in.shownWordHelp = c.wordHelp;
    EXPECT_EQ(readerAppBarActions(in), c.expected) << "width " << c.width;
  }
}

// Width 499 still gives the abbreviation, 500 the full name. Without a book the name part is
// empty, and the space before the chapter remains.
TEST(ReaderAppBar, TitleUsesTheFullNameFrom500AndAnEmptyNameForAnUnknownBook) {
  setUiLang(UiLang::ko);
  BookInfo genesis;
  genesis.id = 1;
  genesis.name = QStringLiteral("창세기");
  genesis.abbreviation = QStringLiteral("창");
  EXPECT_EQ(readerTitleText(genesis, 3, 499), QStringLiteral("창 3장"));
  EXPECT_EQ(readerTitleText(genesis, 3, 500), QStringLiteral("창세기 3장"));
  EXPECT_EQ(readerTitleText(std::nullopt, 3, 800), QStringLiteral(" 3장"));
}

// The tooltip names what a press will do, not the present state: with the ruby shown (true) it
// offers to hide it, with the ruby hidden (false) to show it.
TEST(ReaderAppBar, RubyToggleTooltips) {
  setUiLang(UiLang::ko);
  EXPECT_EQ(rubyToggleTooltip(RubyKind::furigana, true), QStringLiteral("후리가나 숨기기"));
  EXPECT_EQ(rubyToggleTooltip(RubyKind::furigana, false), QStringLiteral("후리가나 보기"));
  EXPECT_EQ(rubyToggleTooltip(RubyKind::pinyin, true), QStringLiteral("병음 숨기기"));
  EXPECT_EQ(rubyToggleGlyph(RubyKind::pinyin), QStringLiteral("拼"));
}

// ---- Read-aloud controls ----

TEST(ReadAloudBar, RateLabelsKeepADecimalPoint) {
  // The UI language is global and these plain tests have no fixture to set it, so they set it
  // themselves. Whole rates keep one decimal (2.0, not 2), while 0.75 keeps both of its digits and
  // 1.5 gains none.
  setUiLang(UiLang::ko);
  const std::vector<std::pair<double, QString>> cases = {{0.75, "0.75배"}, {1.0, "1.0배"}, {1.25, "1.25배"},
                                                         {1.5, "1.5배"},   {0.9, "0.9배"}, {2.0, "2.0배"}};
  for (const auto& [rate, label] : cases) EXPECT_EQ(readRateLabel(rate), label) << rate;
}

// Only exactly 0 counts as off. Anything above it and below 0.5 is low, and 0.5 itself already
// belongs to the loud band.
TEST(ReadAloudBar, VolumeIconBands) {
  EXPECT_EQ(volumeIcon(0), ReaderIcon::speakerOff);
  EXPECT_EQ(volumeIcon(0.49), ReaderIcon::speakerLow);
  EXPECT_EQ(volumeIcon(0.5), ReaderIcon::speakerLoud);
  EXPECT_EQ(volumeIcon(1), ReaderIcon::speakerLoud);
}

// ---- Cross-reference labels ----

TEST(VerseActionSheetText, CrossReferenceLabels) {
  // The label is as short as the range allows: an end equal to the start is left out, an end in
  // the same chapter shows just its verse (5:3-12), and an end in another chapter shows both
  // numbers (1:1-2:3). Book 70 is not in the map, so its number stands in for the abbreviation.
  const std::map<int, QString> abbr{{43, QStringLiteral("요")}, {40, QStringLiteral("마")}, {1, QStringLiteral("창")}};
  EXPECT_EQ(crossReferenceLabel({43, 3, 16, std::nullopt, std::nullopt}, abbr), QStringLiteral("요 3:16"));
  EXPECT_EQ(crossReferenceLabel({43, 3, 16, 3, 16}, abbr), QStringLiteral("요 3:16"));
  EXPECT_EQ(crossReferenceLabel({40, 5, 3, 5, 12}, abbr), QStringLiteral("마 5:3-12"));
  EXPECT_EQ(crossReferenceLabel({1, 1, 1, 2, 3}, abbr), QStringLiteral("창 1:1-2:3"));
  EXPECT_EQ(crossReferenceLabel({70, 1, 1, std::nullopt, std::nullopt}, abbr), QStringLiteral("70 1:1"));
  setUiLang(UiLang::ko);
  // The number shown stops at 50. Exactly 50 is printed plain, and 120 becomes "50+".
  EXPECT_EQ(moreCrossReferencesLabel(7), QStringLiteral("관주 더 보기 (7)"));
  EXPECT_EQ(moreCrossReferencesLabel(50), QStringLiteral("관주 더 보기 (50)"));
  EXPECT_EQ(moreCrossReferencesLabel(120), QStringLiteral("관주 더 보기 (50+)"));
}

// ---- The version button's face ----

// A title too wide for the button gives way to its own shorter forms before it
// is cut: the name without the bracketed abbreviation, then the abbreviation.
TEST(VersionFace, ShorterWholeFormsBeforeAnEllipsis) {
  // The room in most cases is measured with the same metrics that the function receives, so the
  // cases hold for whatever font the machine has. One pixel less than a form needs forces the next
  // shorter one.
  const QFontMetrics metrics(QApplication::font());
  // The two titles differ in their brackets, ASCII in one and full-width in the other; both kinds
  // have to be recognised as enclosing the abbreviation.
  const QString zh = QStringLiteral("英王钦定本 (KJV)"), ko = QStringLiteral("킹제임스 성경（KJV）");
  auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
  const struct {
    QString title;
    int room;
    QString face;
  } cases[] = {
      {zh, width(zh), zh},
      {zh, width(zh) - 1, QStringLiteral("英王钦定本")},
      {zh, width(QStringLiteral("英王钦定本")) - 1, QStringLiteral("KJV")},
      {ko, width(QStringLiteral("킹제임스 성경")), QStringLiteral("킹제임스 성경")},
      {ko, width(QStringLiteral("KJV")), QStringLiteral("KJV")},
      {QStringLiteral("Reina-Valera 1909"), 40,
       metrics.elidedText(QStringLiteral("Reina-Valera 1909"), Qt::ElideRight, 40)},
  };
  for (const auto& c : cases) EXPECT_EQ(versionFaceText(c.title, metrics, c.room), c.face) << c.title.toStdString();
  // Nothing whole fits: the title is cut as before.
  const int narrow = width(QStringLiteral("KJV")) - 1;
  // With less room than "KJV" needs, the ellipsis is applied to the full title, not to the
  // abbreviation.
  EXPECT_EQ(versionFaceText(zh, metrics, narrow), metrics.elidedText(zh, Qt::ElideRight, narrow));
}

// ---- The reader page ----

class ReaderPageTest : public test::ScreenTest {
 protected:
  // Gives a shown and fully built page with no parent, owned by the caller. As a local in the test
  // body it is destroyed before the fixture's controller that it works on.
  std::unique_ptr<ReaderPage> page(int width, int height = 800) {
    auto p = std::make_unique<ReaderPage>(shared());
    p->resize(width, height);
    p->show();
    p->rebuildNow();
    return p;
  }
  // Looks at direct children only, so a tool button nested deeper in the bar is not counted as an
  // action. The names come in child order and are object names, not visible texts.
  static QStringList actionNames(ReaderPage& p) {
    QStringList names;
    for (auto* b : p.appBar()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
      names << b->objectName();
    return names;
  }
};

// No Bible has been opened here, so the page has no app bar at all; appBar() is null in this state
// and must be checked before use.
TEST_F(ReaderPageTest, WelcomeWhileNoBibleIsOpen) {
  auto p = page(800);
  EXPECT_TRUE(p->showsWelcome());
  EXPECT_EQ(p->appBar(), nullptr);
}

TEST_F(ReaderPageTest, OpensAtGenesisOneAndMovesByChapter) {
  openKjv();
  auto p = page(800);
  ASSERT_FALSE(p->showsWelcome());
  auto* title = p->appBar()->findChild<QToolButton*>(QStringLiteral("reader-title"));
  EXPECT_EQ(title->text(), QStringLiteral("창세기 1장"));
  auto* previous = p->findChild<QPushButton*>(QStringLiteral("previous-chapter"));
  // Genesis 1 has nothing before it. After one step forward the button has to become usable again,
  // which the last check covers.
  EXPECT_FALSE(previous->isEnabled());
  p->findChild<QPushButton*>(QStringLiteral("next-chapter"))->click();
  p->rebuildNow();
  EXPECT_EQ(state().chapter, 2);
  EXPECT_EQ(p->appBar()->findChild<QToolButton*>(QStringLiteral("reader-title"))->text(), QStringLiteral("창세기 2장"));
  EXPECT_TRUE(p->findChild<QPushButton*>(QStringLiteral("previous-chapter"))->isEnabled());
}

// A notification that leaves the bars' make-up alone updates them in place
// (the same widgets, new title and chapter buttons); one that changes it
// (a selection, a narrower window) makes them anew.
TEST_F(ReaderPageTest, BarsFollowANotificationInPlaceUntilTheirMakeUpChanges) {
  openKjv();
  auto p = page(800);
  // One change to the page and what should be seen after it. A null book means that the selection
  // bar has taken the title's place, so the title is not checked.
  struct Step {
    const char* what;
    std::function<void(ReaderPage&)> act;
    bool madeAnew;
    const char* book;  // the book in the app bar's title after the step, when it shows one
    bool previousEnabled, nextEnabled;
  };
  // The steps run in order on one page, each starting from what the previous one left. Asking for
  // chapter 99 of book 66 lands on its last chapter, so the next button is disabled, and it stays
  // so through the selection steps until the jump back to Genesis 1.
  const std::vector<Step> steps{
      {"next chapter", [this](ReaderPage&) { goToChapter(controller, 1, 2); }, false, "창세기", true, true},
      {"the last chapter of the Bible", [this](ReaderPage&) { goToChapter(controller, 66, 99); }, false, "요한계시록",
       true, false},
      {"a notification that changes nothing shown", [this](ReaderPage&) { controller.notifyListeners(); }, false,
       "요한계시록", true, false},
      {"verses selected",
       [this](ReaderPage&) {
         state().selectedVerses = {1};
         controller.notifyListeners();
       },
       true, nullptr, true, false},
      {"selection cleared", [this](ReaderPage&) { clearVerseSelection(controller); }, true, "요한계시록", true, false},
      {"first chapter", [this](ReaderPage&) { goToChapter(controller, 1, 1); }, false, "창세기", false, true},
      {"a narrower window", [](ReaderPage& page) { page.resize(599, 800); }, true, "창세기", false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // QPointer turns null when its widget is deleted. A raw pointer could mislead here, because a
    // new bar may be allocated at the old one's address and look like the same widget.
    const QPointer<QWidget> appBar = p->appBar(), bottomBar = p->bottomBar();
    const int builds = p->frameBuilds();
    step.act(*p);
    p->rebuildNow();
    // Checked in two ways: the page's own build count and the identity of the bars have to agree
    // on whether this step made them anew.
    EXPECT_EQ(p->frameBuilds() != builds, step.madeAnew);
    EXPECT_EQ(p->appBar() != appBar.data() || p->bottomBar() != bottomBar.data(), step.madeAnew);
    if (step.book) {
      auto* title = p->appBar()->findChild<QToolButton*>(QStringLiteral("reader-title"));
      ASSERT_NE(title, nullptr);
      // The chapter comes from the state, so this checks that the title follows the reader,
      // wherever the jump ended.
      EXPECT_EQ(title->text(), QStringLiteral("%1 %2장").arg(QString::fromUtf8(step.book)).arg(state().chapter));
    }
    EXPECT_EQ(p->bottomBar()->findChild<QPushButton*>(QStringLiteral("previous-chapter"))->isEnabled(),
              step.previousEnabled);
    EXPECT_EQ(p->bottomBar()->findChild<QPushButton*>(QStringLiteral("next-chapter"))->isEnabled(), step.nextEnabled);
  }
}

// Revelation 22 is the end of the Bible, so there is no following book to move on to.
TEST_F(ReaderPageTest, NextChapterIsDisabledAtTheLastChapterOfTheLastBook) {
  openKjv(66, 22);
  auto p = page(800);
  EXPECT_FALSE(p->findChild<QPushButton*>(QStringLiteral("next-chapter"))->isEnabled());
}

// The toggle is in exactly one of the two bars: below 600 in the bottom bar, from 600 among the
// app bar's actions. Both pages live side by side on the same controller.
TEST_F(ReaderPageTest, NarrowWindowsKeepTheLightDarkToggleInTheBottomBar) {
  openKjv();
  auto narrow = page(599);
  EXPECT_FALSE(actionNames(*narrow).contains(QStringLiteral("dark-white")));
  EXPECT_NE(narrow->bottomBar()->findChild<QToolButton*>(QStringLiteral("dark-white")), nullptr);
  auto wide = page(600);
  EXPECT_TRUE(actionNames(*wide).contains(QStringLiteral("dark-white")));
  EXPECT_EQ(wide->bottomBar()->findChild<QToolButton*>(QStringLiteral("dark-white")), nullptr);
}

// At 1100 the study pane and the guide action exclude each other. Closing the pane has to add the
// action, and using the action has to bring the pane back and so remove the need for it.
TEST_F(ReaderPageTest, ClosingTheStudyPaneOffersTheGuideActionThatBringsItBack) {
  openKjv();
  auto p = page(1100);
  ASSERT_NE(p->findChild<QWidget*>(QStringLiteral("study-pane")), nullptr);
  EXPECT_FALSE(actionNames(*p).contains(QStringLiteral("open-guide")));
  p->findChild<QToolButton*>(QStringLiteral("study-pane-close"))->click();
  p->rebuildNow();
  EXPECT_EQ(p->findChild<QWidget*>(QStringLiteral("study-pane")), nullptr);
  ASSERT_TRUE(actionNames(*p).contains(QStringLiteral("open-guide")));
  p->appBar()->findChild<QToolButton*>(QStringLiteral("open-guide"))->click();
  p->rebuildNow();
  EXPECT_NE(p->findChild<QWidget*>(QStringLiteral("study-pane")), nullptr);
}

// The shell's page stack as the reader sees it, counting the pops.
class CountingPageStack : public PageStack {
 public:
  // Makes this stack the current one, so a page that wants to leave reaches it. It therefore has
  // to exist before the Escape key is sent.
  CountingPageStack() { becomeCurrent(); }
  // Takes ownership like a real stack, but nothing will show the page, so it is deleted at once.
  QWidget* pushPage(QWidget* page) override {
    delete page;
    return nullptr;
  }
  bool popPage() override {
    ++pops;
    return true;
  }
  // Uses the full width of the window that holds the widget; a null context gives 0.
  int pageAreaWidth(const QWidget* context) const override { return context ? context->window()->width() : 0; }
  int pops = 0;
};

// The first Escape is used up by the selection and must not reach the stack, hence zero pops. Only
// the second, with nothing selected, leaves the page.
TEST_F(ReaderPageTest, BackClearsTheSelectionBeforeItLeaves) {
  openKjv();
  CountingPageStack stack;
  state().selectedVerses = {1, 2, 3};
  auto p = page(800);
  ASSERT_EQ(p->appBar()->objectName(), QStringLiteral("verse-selection-bar"));
  QTest::keyClick(p.get(), Qt::Key_Escape);
  EXPECT_TRUE(state().selectedVerses.empty());
  EXPECT_EQ(stack.pops, 0);
  p->rebuildNow();
  EXPECT_EQ(p->appBar()->objectName(), QStringLiteral("reader-app-bar"));
  QTest::keyClick(p.get(), Qt::Key_Escape);
  EXPECT_EQ(stack.pops, 1);
}

TEST_F(ReaderPageTest, CopyPutsTheCopyTextOnTheClipboardThenClearsTheSelection) {
  openKjv(43, 3);
  state().selectedVerses = {3, 1};
  auto p = page(800);
  // The messenger needs a widget to show its message on, so the page is attached before the copy
  // is made.
  appMessenger().attach(p.get());
  const QString expected = formatVersesForCopy(controller, 43, 3, {1, 3});
  p->appBar()->findChild<QToolButton*>(QStringLiteral("selection-copy"))->click();
  // The selection may be cleared some time after the click, so the test waits for it before
  // reading the clipboard and the message.
  ASSERT_TRUE(test::waitUntil([&] { return state().selectedVerses.empty(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
  ASSERT_NE(appMessenger().current(), nullptr);
  // The message counts the verses copied: verses 1 and 3 make two.
  EXPECT_EQ(appMessenger().current()->text(), QStringLiteral("2절 복사했습니다"));
  p->rebuildNow();
  EXPECT_EQ(p->appBar()->objectName(), QStringLiteral("reader-app-bar"));
}

// The reading is set directly on the speech controller, so no voice is needed. It is in place
// before the page is built, which then takes the read-aloud bar instead of the one with the
// chapter buttons.
TEST_F(ReaderPageTest, ReadingAloudSwapsTheBottomBar) {
  openKjv(43, 3);
  auto& speech = speechController(controller);
  speech.current = SpeechController::Reading{43, 3, 2};
  speech.repeatCount = 3;
  auto p = page(800);
  auto* bar = qobject_cast<ReadAloudBar*>(p->bottomBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("요 3:2 읽는 중"));
  EXPECT_EQ(bar->repeatButton()->text(), QStringLiteral("×3"));
  EXPECT_EQ(p->findChild<QPushButton*>(QStringLiteral("next-chapter")), nullptr);
  // Ends the pretended reading while the page and the controller both still exist.
  speech.current.reset();
  speech.repeatCount = 1;
}

// ---- The verse action sheet ----

class ActionSheetTest : public test::ScreenTest {
 protected:
  // John 3 is opened first because the sheet takes its verse from the rows loaded in the reader
  // state.
  ActionSheetTest() {
    openKjv(43, 3);
    host.resize(800, 900);
    host.show();
  }
  // Verses count from 1 and rows from 0, so verse 2 is row 1; a number outside the chapter makes
  // at() throw. The sheet is remembered for find(), and its content is returned for the memo
  // field.
  VerseActionSheet* open(int verse) {
    BottomSheet* sheet = showVerseActionSheet(&host, controller, state().rows.at(verse - 1));
    this->sheet = sheet;
    return qobject_cast<VerseActionSheet*>(sheet->content());
  }
  template <typename T = QAbstractButton>
  T* find(const char* name) {
    return sheet->findChild<T*>(QString::fromUtf8(name));
  }
  QWidget host;
  // Becomes null once the sheet is deleted, which is how a test sees that it has closed.
  QPointer<BottomSheet> sheet;
};

// No save button is involved: each press writes to the database straight away. The second press
// has to keep the green highlight stored by the first, so a change updates the mark rather than
// replacing it.
TEST_F(ActionSheetTest, MarksAreStoredAtOnce) {
  open(2);
  find("highlight-green")->click();
  auto stored = userDb().findVerseMark(43, 3, 2);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->highlight, HighlightColor::green);
  QApplication::processEvents();  // the sheet rebuilds
  find("mark-bookmark")->click();
  stored = userDb().findVerseMark(43, 3, 2);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->bookmark);
  EXPECT_EQ(stored->highlight, HighlightColor::green);
  EXPECT_TRUE(state().marks.at(2).bookmark);  // the reader's chapter follows
}

TEST_F(ActionSheetTest, TappingTheCurrentColourClearsTheMarkAndLeavesATombstone) {
  open(1);
  find("highlight-yellow")->click();
  ASSERT_TRUE(userDb().findVerseMark(43, 3, 1));
  // Lets the sheet rebuild with yellow as the current colour, so the next press counts as taking
  // it away. The button is then looked up again, since the rebuild may have replaced it.
  QApplication::processEvents();
  find("highlight-yellow")->click();
  EXPECT_FALSE(userDb().findVerseMark(43, 3, 1));
  // The deletion itself is recorded under the verse's key, so a removed mark can be told from one
  // that never existed.
  EXPECT_TRUE(userDb().tombstoneTime(QStringLiteral("mark"), markKey(43, 3, 1)));
}

TEST_F(ActionSheetTest, MemoSaveStoresTheTrimmedMemoAndCloses) {
  auto* content = open(3);
  content->memoField()->setPlainText(QStringLiteral("  born again  "));
  find<QPushButton>("memo-save")->click();
  const auto stored = userDb().findVerseMark(43, 3, 3);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->note, QStringLiteral("born again"));
  // The memo is stored by the time the click returns, but the sheet itself goes away later, so its
  // end is waited for.
  EXPECT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
}

TEST_F(ActionSheetTest, AMemoTypedThenDismissedIsSavedNotLost) {
  auto* content = open(3);
  content->memoField()->setPlainText(QStringLiteral("read again tomorrow"));
  // Escape closes the sheet without the save button. The memo is read back at once, so it has to
  // be saved during the dismissal and not at some later moment.
  QTest::keyClick(sheet.data(), Qt::Key_Escape);
  const auto stored = userDb().findVerseMark(43, 3, 3);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->note, QStringLiteral("read again tomorrow"));
}

// There was no mark to delete, so an empty memo must leave neither a mark nor a tombstone.
TEST_F(ActionSheetTest, AnEmptyMemoOnAnUnmarkedVerseStoresNothing) {
  open(1);
  find<QPushButton>("memo-save")->click();
  EXPECT_FALSE(userDb().findVerseMark(43, 3, 1));
  EXPECT_FALSE(userDb().tombstoneTime(QStringLiteral("mark"), markKey(43, 3, 1)));
}

TEST_F(ActionSheetTest, ClearingAMemoOnDismissRemovesIt) {
  // Stored before the sheet opens, so the memo field starts out with this text. The note is all
  // that the mark holds; once it is cleared nothing is left, and the whole mark is removed with a
  // tombstone.
  VerseMark mark = verseMarkOrEmpty(controller, 2);
  mark.note = QStringLiteral("old");
  saveVerseMark(controller, mark);
  auto* content = open(2);
  EXPECT_EQ(content->memoField()->toPlainText(), QStringLiteral("old"));
  content->memoField()->clear();
  sheet->dismiss(false);
  EXPECT_FALSE(userDb().findVerseMark(43, 3, 2));
  EXPECT_TRUE(userDb().tombstoneTime(QStringLiteral("mark"), markKey(43, 3, 2)));
}

TEST_F(ActionSheetTest, CopyPutsTheVerseAndItsLabelOnTheClipboard) {
  appMessenger().attach(&host);
  open(1);
  // The object name contains the Korean label, so this lookup works only while the UI language is
  // Korean.
  find("action-복사")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), state().rows[0].text + QStringLiteral(" (요한복음 3:1)"));
  ASSERT_TRUE(test::waitUntil([] { return appMessenger().current() != nullptr; }));
  EXPECT_EQ(appMessenger().current()->text(), QStringLiteral("요한복음 3:1 복사했습니다"));
  EXPECT_FALSE(sheet.isNull());  // the sheet stays open
}

TEST_F(ActionSheetTest, SeveralVersesStartsASelection) {
  open(2);
  find("action-여러 절")->click();
  // The selection starts with the verse whose sheet was open, so further verses can be added to
  // it.
  EXPECT_EQ(state().selectedVerses, std::set<int>{2});
}

TEST_F(ActionSheetTest, ActionsDependOnThePlaceAndTheWidth) {
  using V = VerseAction;
  // Without a reading voice there is nothing to listen with.
  EXPECT_EQ(verseActions(controller, 43, 3, false),
            (std::vector<V>{V::copy, V::share, V::select, V::sticky, V::note, V::compare, V::studyGuide}));
  // Set directly, so no real voice has to be installed. Listening is then offered as the last
  // action.
  speechController(controller).voiceInstalled = true;
  EXPECT_EQ(verseActions(controller, 43, 3, false), (std::vector<V>{V::copy, V::share, V::select, V::sticky, V::note,
                                                                    V::compare, V::studyGuide, V::listenHere}));
  // The final argument stands for a wide window, where the study guide is not offered in the
  // sheet.
  EXPECT_EQ(verseActions(controller, 43, 3, true),
            (std::vector<V>{V::copy, V::share, V::select, V::sticky, V::note, V::compare, V::listenHere}));
  // The reader moved on while the sheet was open.
  EXPECT_EQ(verseActions(controller, 43, 2, false),
            (std::vector<V>{V::copy, V::share, V::select, V::sticky, V::note, V::compare}));
}

// Makes no comparison; it leaves a picture to be looked at. The mark is saved before the sheet
// opens so that the highlight, bookmark and stars appear in it, and pending events are handled
// first so that the layout is finished when the picture is taken.
TEST_F(ActionSheetTest, Screenshot) {
  applyTheme(buildAppTheme(Brightness::light));
  host.resize(760, 900);
  VerseMark mark = verseMarkOrEmpty(controller, 1);
  mark.highlight = HighlightColor::yellow;
  mark.bookmark = true;
  mark.stars = 2;
  saveVerseMark(controller, mark);
  open(1);
  QApplication::processEvents();
  test::grabScreenshot(host, QStringLiteral("reader_action_sheet"));
}

}  // namespace
}  // namespace tarvene
