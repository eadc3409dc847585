// The commentary pane, the chapter-summary page and the article library's
// pages: the pane over the bundled King James Version with Matthew Henry's
// commentary and the Treasury of David (installed once through the real
// registry), the summaries and library pages over small fixtures.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/elided_lines.h"
#include "core/ui/grouped_section.h"
#include "core/ui/theme.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "reader/views/verse_link_text.h"
#include "study/study_fixtures.h"
#include "study/ui/article_library_page.h"
#include "study/ui/article_reader_page.h"
#include "study/ui/chapter_summaries.h"
#include "study/ui/commentary_entry_list.h"
#include "study/ui/commentary_pane.h"
#include "study/ui/study_tap_row.h"
#include "support/bundled_library.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using Language = test::ScopedUiLang;

// Returns the texts in the order findChildren meets the labels, which the callers compare as a
// list. A label that was hidden is still included while it belongs to the root's window.
QStringList texts(QWidget& root, const char* name) {
  QStringList out;
  for (auto* label : root.findChildren<QLabel*>(QString::fromLatin1(name)))
    if (!label->isHidden() || !label->parentWidget() || label->window() == root.window()) out << label->text();
  return out;
}

// Reads the first label of that name. A missing label gives a null string, so comparing it with a
// real text fails the check without dereferencing a null pointer.
QString text(QWidget& root, const char* name) {
  auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

// The chapter's notes read back through the lazy list: each entry scrolled to,
// its heading label as built.
QStringList builtHeadings(CommentaryPane& p) {
  QStringList out;
  CommentaryEntryList* list = p.list();
  // A pane without a commentary or without notes may have no list; the caller then gets no
  // headings and its size check fails.
  if (!list) return out;
  for (int e = 0; e < static_cast<int>(list->entries().size()); ++e) {
    list->scrollToEntry(e);
    // An entry whose heading was not built after scrolling to it is left out, so comparing the
    // result's size with the number of entries shows that one is missing.
    if (list->rowBuilt(list->headingRow(e))) out << list->rowText(list->headingRow(e));
  }
  // Leaves the view at the top again, as the caller may go on to use the same pane.
  list->scrollToEntry(0);
  return out;
}

// Where a laid-out row stands in the list's viewport; an empty rectangle when it is not laid out.
QRect rowRect(CommentaryEntryList& list, int row) { return list.isVisible() ? list.rowRect(row) : QRect(); }

// QRect::bottom() is the last pixel inside the row, hence the strict comparison: in a viewport 900
// high, a row 20 high at 880 ends at 899 and still counts. A row taller than the viewport does
// not.
bool rowInView(CommentaryEntryList& list, int row) {
  const QRect r = rowRect(list, row);
  return !r.isEmpty() && r.top() >= 0 && r.bottom() < list.viewport()->height();
}

// The built rows stand one under another: 6 below a heading, 8 below a
// paragraph and 20 more below an entry's last one.
void expectAColumn(CommentaryEntryList& list) {
  int checked = 0;
  for (int r = 0; r + 1 < list.rowCount(); ++r) {
    const QRect here = rowRect(list, r), next = rowRect(list, r + 1);
    // A pair is compared only when both its rows are laid out, so this can run at any scroll
    // position and checks just the stretch around the view.
    if (here.isEmpty() || next.isEmpty()) continue;
    const bool heading = list.headingRow(list.entryOfRow(r)) == r;
    // The gap depends on the upper row. Below a heading it is 6, between two paragraphs of one
    // entry 8, and between an entry's last paragraph and the next heading 8 + 20 = 28.
    const int gap = heading ? CommentaryEntryList::kHeadingGap
                            : CommentaryEntryList::kParagraphGap +
                                  (list.entryOfRow(r + 1) != list.entryOfRow(r) ? CommentaryEntryList::kEntryGap : 0);
    // The added 1 turns the last pixel into the edge below it: a heading from 100 with height 20
    // has bottom 119, and its paragraph starts at 126. A failed ASSERT leaves this helper but not
    // the test that called it.
    ASSERT_EQ(next.top(), here.bottom() + 1 + gap) << "rows " << r << " and " << r + 1;
    EXPECT_EQ(here.left(), next.left());
    ++checked;
  }
  // Without this, a list that had laid out no two neighbouring rows would pass with nothing
  // compared.
  EXPECT_GT(checked, 0);
}

// The first entry covering the verse.
int entryOfVerse(const std::vector<CommentaryEntry>& entries, int verse) {
  // A note on verses 1 to 2 covers verse 2 because 1 < 2 and its end is at least 2. A note without
  // an end counts as ending at 0, so it matches by its own verse alone. Without a match the result
  // is -1, which callers check before they use it as an index.
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    if (entries[i].verse == verse || (entries[i].verse < verse && entries[i].verseEnd.value_or(0) >= verse)) return i;
  return -1;
}

// Fixture for the tests over real texts. Each test sets the settings and the chapter it needs and
// then calls makePane, which shows the pane; a later goToChapter tests how an open pane follows
// the reader.
class BundledCommentaryPane : public test::BundledSuite<BundledCommentaryPane> {
 public:
  static bool install(AppController& c) {
    return test::installBundled(c, {"en-kjv", "commentary-mhcc", "commentary-tdavid"});
  }

 protected:
  // The starting point is Genesis 1. The reader is attached before a text is opened and a chapter
  // chosen, since both act on the reader's state.
  void prepare() override {
    attachReader(*controller);
    openCoreModule(*controller);
    goToChapter(*controller, 1, 1);
  }
  void TearDown() override { pane.reset(); }
  // Shown, as the list builds only what a viewport shows.
  CommentaryPane& makePane(std::optional<int> verse = std::nullopt) {
    // The fixture owns one pane. A second call destroys the one before it, so a reference from an
    // earlier call must not be used afterwards.
    pane = std::make_unique<CommentaryPane>(controller, verse);
    pane->resize(720, 900);
    pane->show();
    test::settle();
    return *pane;
  }
  CommentaryPane& treasuryOnPsalm119(std::optional<int> verse = std::nullopt) {
    // The choice is stored and the chapter set before the pane is made, so it opens on the
    // Treasury at once and the verse is looked up in the right notes.
    controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-tdavid"));
    goToChapter(*controller, 19, 119);
    return makePane(verse);
  }
  std::unique_ptr<CommentaryPane> pane;
};

TEST_F(BundledCommentaryPane, GenesisOneThenTheNextChapterIsReadAgain) {
  Language ko(UiLang::ko);
  CommentaryPane& p = makePane();
  ASSERT_TRUE(p.module());
  EXPECT_EQ(p.module()->id(), "commentary-mhcc");
  EXPECT_EQ(p.titleText(), QStringLiteral("창세기 1장 주석"));
  EXPECT_EQ(text(p, "commentary-title"), QStringLiteral("창세기 1장 주석"));
  const QStringList headings = builtHeadings(p);
  ASSERT_EQ(headings.size(), static_cast<int>(p.entries().size()));
  // Notes that belong to the whole chapter stand under verse 0, and their heading says so just as
  // for a numbered verse.
  EXPECT_TRUE(headings.contains(QStringLiteral("0절 · Chapter Outline"))) << headings.join('\n').toStdString();
  EXPECT_TRUE(headings.contains(QStringLiteral("1-2절 · God creates heaven and earth")))
      << headings.join('\n').toStdString();
  // A copy, because the pane's own entries are replaced below; a reference could end up being
  // compared with itself.
  const auto genesisOne = p.entries();

  goToChapter(*controller, 1, 2);
  test::settle();
  EXPECT_EQ(text(p, "commentary-title"), QStringLiteral("창세기 2장 주석"));
  EXPECT_NE(p.entries(), genesisOne);
  ASSERT_FALSE(p.entries().empty());
  // Being different from Genesis 1 is not enough: the notes must be the ones the module gives for
  // chapter 2.
  EXPECT_EQ(p.entries(), commentaryEntriesForChapter(*p.module(), 1, 2));

  // Stays in force beside ko until the end of the test. The two are undone in reverse order of
  // their declaration, en first.
  Language en(UiLang::en);
  // The title holds a book name, so the names are read again in the new language before the
  // listeners hear of the change.
  reloadBookList(*controller);
  controller->notifyListeners();
  test::settle();
  EXPECT_EQ(text(p, "commentary-title"), QStringLiteral("Genesis 2 commentary"));
  ASSERT_TRUE(p.list());
  EXPECT_TRUE(p.list()->rowText(0).startsWith(QStringLiteral("Verse 0"))) << p.list()->rowText(0).toStdString();
}

TEST_F(BundledCommentaryPane, TextIsSelectedAcrossRowsAndCopied) {
  Language ko(UiLang::ko);
  CommentaryPane& p = makePane();
  CommentaryEntryList* list = p.list();
  ASSERT_TRUE(list);
  ASSERT_GT(list->rowCount(), 3);
  // Takes the heading from its first character and the first five characters of the paragraph
  // below. Rows are joined by one line break in the selected text.
  list->setSelection(0, 0, 1, 5);
  EXPECT_EQ(list->selectedText(), list->rowText(0) + QLatin1Char('\n') + list->rowText(1).left(5));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), list->selectedText());
  // A drag from the heading into the paragraph under it.
  const QRect heading = rowRect(*list, 0), body = rowRect(*list, 1);
  ASSERT_FALSE(heading.isEmpty());
  ASSERT_FALSE(body.isEmpty());
  // One pixel in from the left edge at half the height, so the drag begins before the heading's
  // first character.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, heading.topLeft() + QPoint(1, heading.height() / 2));
  QTest::mouseMove(list->viewport(), body.topLeft() + QPoint(body.width() / 2, 10));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, body.topLeft() + QPoint(body.width() / 2, 10));
  const QString dragged = list->selectedText();
  EXPECT_TRUE(dragged.startsWith(list->rowText(0))) << dragged.toStdString();
  EXPECT_TRUE(dragged.contains(QLatin1Char('\n')));
  // The pointer was let go halfway across the paragraph, so the selection must be shorter than the
  // heading, the line break and the whole paragraph together.
  EXPECT_LT(dragged.size(), list->rowText(0).size() + 1 + list->rowText(1).size());
  // Everything: every row, the last one whole.
  QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(list->selectedText().endsWith(list->rowText(list->rowCount() - 1).trimmed()));
  list->clearSelection();
  EXPECT_TRUE(list->selectedText().isEmpty());
}

TEST_F(BundledCommentaryPane, TheSwitchMenuOpensTheTreasuryOnPsalmTwentyThreeAndStoresTheChoice) {
  Language ko(UiLang::ko);
  goToChapter(*controller, 19, 23);
  CommentaryPane& p = makePane();
  auto* button = p.findChild<QToolButton*>(QStringLiteral("commentary-switch"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->toolTip(), QStringLiteral("주석 바꾸기"));
  EXPECT_EQ(button->text(), QStringLiteral("매튜 헨리 간추린 주석"));  // in the content language
  QStringList items;
  QAction* treasury = nullptr;
  for (QAction* a : button->menu()->actions()) {
    items << a->objectName();
    if (a->objectName() == "commentary-switch-commentary-tdavid") treasury = a;
    // This check runs only if the action is there; the comparison of the collected names below
    // makes sure that it is, and also fixes the order of the menu.
    if (a->objectName() == "commentary-switch-commentary-mhcc") {
      EXPECT_TRUE(a->isChecked());
    }
  }
  EXPECT_EQ(items, (QStringList{"commentary-switch-commentary-mhcc", "commentary-switch-commentary-tdavid"}));
  ASSERT_TRUE(treasury);
  // Triggers the action as a click on the menu item would, so the pane's own connection is tested
  // and not just its switch method.
  treasury->trigger();
  test::settle();
  ASSERT_TRUE(p.module());
  EXPECT_EQ(p.module()->id(), "commentary-tdavid");
  // The choice is kept under the module's id, which the pane opened further down reads back.
  EXPECT_EQ(controller->settings().text(QStringLiteral("commentary")), "commentary-tdavid");
  const QStringList headings = builtHeadings(p);
  EXPECT_EQ(headings.first(), QStringLiteral("0절 · Overview"));
  EXPECT_TRUE(headings.contains(QStringLiteral("1절 · Exposition")));
  EXPECT_TRUE(headings.contains(QStringLiteral("4절 · Explanatory Notes and Quaint Sayings")));
  bool shepherd = false;
  // The sentence is looked for in the note itself, under verse 1 and the right subject, so a
  // correct heading over the wrong body does not pass.
  for (const CommentaryEntry& e : p.entries())
    shepherd |= e.verse == 1 && e.subject == "Exposition" && e.body.contains("The Lord is my shepherd");
  EXPECT_TRUE(shepherd);
  // Another pane opens with the stored choice.
  CommentaryPane again(controller);
  EXPECT_EQ(again.module()->id(), "commentary-tdavid");
}

TEST_F(BundledCommentaryPane, AJobOnTheShownCommentaryClosesItAndTheNextNoticeReopensIt) {
  Language ko(UiLang::ko);
  CommentaryPane& p = makePane();
  ASSERT_TRUE(p.module());
  controller->notifyModuleChanged(QStringLiteral("en-kjv"));  // another module: nothing changes
  EXPECT_TRUE(p.module());
  // The flag is set before the notice goes out, so the pane finds a job running when it hears that
  // its module is changing.
  controller->state<ModuleJobState>().moduleBusy = true;
  controller->notifyModuleChanged(QStringLiteral("commentary-mhcc"));
  // Checked before settle: the module must be let go while the notice is being handled. The line
  // that replaces the notes is read only afterwards.
  EXPECT_FALSE(p.module());
  test::settle();
  EXPECT_EQ(text(p, "commentary-none-text"), QStringLiteral("받은 주석이 없습니다."));
  controller->notifyListeners();  // still busy: stays closed
  EXPECT_FALSE(p.module());
  // Clearing the flag alone tells the pane nothing; it is the notice after it that makes the pane
  // look again and open the commentary.
  controller->state<ModuleJobState>().moduleBusy = false;
  controller->notifyListeners();
  ASSERT_TRUE(p.module());
  EXPECT_EQ(p.module()->id(), "commentary-mhcc");
  EXPECT_FALSE(p.entries().empty());
}

TEST_F(BundledCommentaryPane, ARemovedChoiceFallsBackToTheFirstAndAFileThatWillNotOpenIsOneLine) {
  Language ko(UiLang::ko);
  controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-gone"));
  CommentaryPane& p = makePane();
  ASSERT_TRUE(p.module());
  EXPECT_EQ(p.module()->id(), "commentary-mhcc");
  // The fallback is stored too, so the id of the missing commentary does not remain in the
  // settings.
  EXPECT_EQ(controller->settings().text(QStringLiteral("commentary")), "commentary-mhcc");
  // A commentary whose file is no database.
  const QString file = QStringLiteral("commentary/broken.sqlite");
  test::writeFile(controller->moduleManager->moduleFilePath(file), "not a database");
  // The record is entered by hand, so the registry knows the module and its path. What fails is
  // opening the file, not finding it.
  controller->moduleManager->putInstalled({QStringLiteral("commentary-broken"), QStringLiteral("1"),
                                           QStringLiteral("commentary"), file, QString(), std::nullopt, false,
                                           std::nullopt});
  EXPECT_FALSE(p.switchCommentary(QStringLiteral("commentary-broken")));
  test::settle();
  ASSERT_TRUE(p.module());  // the commentary shown stays
  EXPECT_EQ(p.module()->id(), "commentary-mhcc");
  ASSERT_TRUE(p.errorLine());
  // Only the beginning is fixed; what follows the colon is the message of the error itself.
  EXPECT_TRUE(text(p, "commentary-error").startsWith(QStringLiteral("주석을 열지 못했습니다: ")))
      << text(p, "commentary-error").toStdString();
  ASSERT_TRUE(p.list());
  // A failed switch leaves the earlier notes on screen as well, not only the earlier module.
  EXPECT_FALSE(p.list()->shownEntries().empty());
  // A good switch clears the line.
  EXPECT_TRUE(p.switchCommentary(QStringLiteral("commentary-tdavid")));
  EXPECT_FALSE(p.errorLine());
  // The record is taken out again, so nothing that uses this module manager later meets the broken
  // file.
  controller->moduleManager->removeInstalledModule(QStringLiteral("commentary-broken"));
}

TEST_F(BundledCommentaryPane, ABookTheCommentaryLeavesOutAndTheTextScale) {
  Language ko(UiLang::ko);
  controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-tdavid"));
  // Set before the pane is made, together with the choice, so the first layout already uses the
  // larger text.
  controller->settings().setDouble(QStringLiteral("fontScale"), 1.5);
  CommentaryPane& p = makePane();
  EXPECT_EQ(text(p, "commentary-empty"), QStringLiteral("이 장에는 주석이 없습니다."));  // no Psalms in Genesis
  goToChapter(*controller, 19, 1);
  test::settle();
  ASSERT_TRUE(p.list());
  // The size expected next is that of a paragraph, so row 1 must not be a heading.
  ASSERT_FALSE(p.list()->isHeading(1));
  // A paragraph has 16 pixels at scale 1, and 16 * 1.5 = 24.
  EXPECT_EQ(p.list()->rowFont(1).pixelSize(), 24);
  // The scale goes back to 1, since a row's height and with it the number of rows on a screen
  // depend on it.
  controller->settings().setDouble(QStringLiteral("fontScale"), 1.0);
}

TEST_F(BundledCommentaryPane, PsalmOneHundredNineteenBuildsAScreenOfRowsNotTheChapter) {
  CommentaryPane& p = treasuryOnPsalm119();
  CommentaryEntryList* list = p.list();
  ASSERT_TRUE(list);
  // The psalm has 176 verses, and the commentary has at least one note for each of them on
  // average.
  ASSERT_GE(p.entries().size(), 176u);
  EXPECT_EQ(list->entries(), p.entries());
  // The contrast is the point of the test: more than a thousand rows exist, while fewer than a
  // hundred have labels.
  EXPECT_GT(list->rowCount(), 1000);
  EXPECT_GT(list->builtRowCount(), 0);
  EXPECT_LT(list->builtRowCount(), 100);
  ASSERT_FALSE(list->shownEntries().empty());
  EXPECT_EQ(list->shownEntries().front(), 0);
  EXPECT_EQ(rowRect(*list, 0).top(), CommentaryEntryList::kPadding.top());
  expectAColumn(*list);
  // Laid out whole, the column is as long as its rows say.
  p.layOutAll();
  EXPECT_EQ(list->measuredRowCount(), list->rowCount());
  // The bar's value is the offset of the viewport's top edge, so its maximum is what does not fit:
  // a column of 50000 in a viewport of 900 gives 49100.
  EXPECT_EQ(list->verticalScrollBar()->maximum(), list->contentHeight() - list->viewport()->height());
  EXPECT_LT(list->builtRowCount(), 100);  // the labels far from the view went again
}

TEST_F(BundledCommentaryPane, TheScrollBarDraggedToTheEndShowsTheLastNote) {
  CommentaryPane& p = treasuryOnPsalm119();
  CommentaryEntryList* list = p.list();
  ASSERT_TRUE(list);
  QScrollBar* bar = list->verticalScrollBar();
  // The thumb pulled to the bottom: the rows measured there change the range,
  // the view stays at its end.
  bar->setValue(bar->maximum());
  test::settle();
  EXPECT_TRUE(list->atEnd());
  EXPECT_EQ(bar->value(), bar->maximum());
  const int last = list->rowCount() - 1;
  ASSERT_TRUE(rowInView(*list, last));
  // At the very end, the last row's lower edge, its paragraph gap of 8, the entry gap of 20 and
  // the bottom padding together reach exactly to the viewport's edge.
  EXPECT_EQ(rowRect(*list, last).bottom() + 1 + CommentaryEntryList::kParagraphGap + CommentaryEntryList::kEntryGap +
                CommentaryEntryList::kPadding.bottom(),
            list->viewport()->height());
  EXPECT_EQ(list->shownEntries().back(), static_cast<int>(p.entries().size()) - 1);
  expectAColumn(*list);
  // The wheel back up builds the rows above, still one column.
  for (int i = 0; i < 6; ++i) {
    const QPoint at(list->viewport()->width() / 2, 20);
    // One notch of a wheel is 120, and a positive y turns it up. Six events of three notches make
    // 18 notches towards the start.
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * 3), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
  }
  test::settle();
  EXPECT_FALSE(list->atEnd());
  // The maximum may change as rows above are measured, so the value is compared with the present
  // maximum and not with a remembered one.
  EXPECT_LT(bar->value(), bar->maximum());
  expectAColumn(*list);
}

TEST_F(BundledCommentaryPane, VerseOneHundredSeventySixOpensAtItsNoteAndStaysThere) {
  CommentaryPane& p = treasuryOnPsalm119(176);
  CommentaryEntryList* list = p.list();
  ASSERT_TRUE(list);
  // An index into the entries, which headingRow turns into a row of the list; the two differ
  // because an entry takes a heading row and its paragraphs.
  const int note = entryOfVerse(p.entries(), 176);
  ASSERT_GE(note, 0);
  const int heading = list->headingRow(note);
  // In view is asked for, not at the top: near the end of the chapter the notes left may be too
  // short to fill the viewport below the heading.
  ASSERT_TRUE(rowInView(*list, heading));
  // A Korean heading begins with the number itself, while an English one begins with the word
  // Verse, so this check depends on the interface language.
  EXPECT_TRUE(list->rowText(heading).startsWith(QStringLiteral("176")));
  // Far fewer rows built than lie above it.
  EXPECT_LT(list->builtRowCount(), heading / 4);
  expectAColumn(*list);
  // Narrower: every height is estimated again, the note stays in view.
  pane->resize(480, 900);
  test::settle();
  EXPECT_TRUE(rowInView(*list, heading));
  expectAColumn(*list);

  // A jump within the open pane puts the verse's first note at the top.
  const int eighty = entryOfVerse(p.entries(), 88);
  ASSERT_GE(eighty, 0);
  EXPECT_TRUE(p.showVerse(88));
  EXPECT_EQ(list->topRow().first, list->headingRow(eighty));
  // At the top means below the list's padding, the same place the first row has in a list that is
  // not scrolled.
  EXPECT_EQ(rowRect(*list, list->headingRow(eighty)).top(), CommentaryEntryList::kPadding.top());
  // A verse the chapter has no note on: nothing to show there (Psalm 119 has 176).
  EXPECT_FALSE(p.showVerse(300));
}

TEST_F(BundledCommentaryPane, AnotherChapterReplacesTheNotesAndAThemeKeepsThePlace) {
  Language ko(UiLang::ko);
  CommentaryPane& p = treasuryOnPsalm119();
  ASSERT_TRUE(p.showVerse(100));
  // Kept as a value, since the list it came from is about to be destroyed.
  const auto place = p.list()->topRow();
  // QPointer becomes null when its object is deleted. The check below uses that to prove that the
  // list was built anew, so the place was carried over and not merely left alone.
  QPointer<CommentaryEntryList> before = p.list();

  // A theme rebuilds the pane: the same notes, the same place.
  applyTheme(buildAppTheme(Brightness::dark));
  controller->notifyListeners();
  test::settle();
  // The light theme comes back before the next ASSERT, which could leave the test early and pass
  // the dark theme on to later ones. The listeners are not told, so the pane is not rebuilt a
  // second time here.
  applyTheme(buildAppTheme(Brightness::light));
  EXPECT_FALSE(before);
  ASSERT_TRUE(p.list());
  EXPECT_EQ(p.list()->topRow(), place);
  // The row number alone could match by chance; this ties it to the note on verse 100.
  EXPECT_EQ(p.list()->entryOfRow(place.first), entryOfVerse(p.entries(), 100));

  // Psalm 120: its notes from the top, none of Psalm 119's left on screen.
  goToChapter(*controller, 19, 120);
  test::settle();
  EXPECT_EQ(text(p, "commentary-title"), QStringLiteral("시편 120장 주석"));
  ASSERT_TRUE(p.list());
  EXPECT_EQ(p.list()->entries(), commentaryEntriesForChapter(*p.module(), 19, 120));
  // Psalm 119 was scrolled far down, so a position kept from it would show here.
  EXPECT_EQ(p.list()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(p.list()->shownEntries().front(), 0);
  // Lists are found as children of the pane and counted only if visible. A replaced list that was
  // still shown over or under the new one would make this 2.
  int lists = 0;
  for (auto* list : p.findChildren<CommentaryEntryList*>())
    if (list->isVisible()) {
      EXPECT_EQ(list, p.list());
      ++lists;
    }
  EXPECT_EQ(lists, 1);
}

TEST_F(BundledCommentaryPane, Screenshots) {
  goToChapter(*controller, 19, 23);
  for (const auto lang : {UiLang::ko, UiLang::en}) {
    for (const auto brightness : {Brightness::light, Brightness::dark}) {
      Language language(lang);
      applyTheme(buildAppTheme(brightness));
      // The book names follow the language chosen for this round, so they are read again before
      // the pane builds its title.
      reloadBookList(*controller);
      // Made anew for each of the four combinations, after the language and theme are set; the
      // pane of the round before is destroyed here.
      CommentaryPane& p = makePane();
      p.resize(760, 900);
      const QString suffix =
          uiLangCode(lang) + (brightness == Brightness::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
      // The test asks only that a picture came out; how it looks is left to whoever opens it.
      EXPECT_FALSE(test::grabScreenshot(p, QStringLiteral("commentary-pane-psalm-23-") + suffix).isEmpty());
    }
  }
  applyTheme(buildAppTheme(Brightness::light));
}

TEST_F(BundledCommentaryPane, ScreenshotsOfPsalm119) {
  Language ko(UiLang::ko);
  controller->settings().setString(QStringLiteral("commentary"), QStringLiteral("commentary-tdavid"));
  goToChapter(*controller, 19, 119);
  for (const auto brightness : {Brightness::light, Brightness::dark}) {
    applyTheme(buildAppTheme(brightness));
    const QString suffix = brightness == Brightness::dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    CommentaryPane& p = makePane();
    EXPECT_FALSE(test::grabScreenshot(p, QStringLiteral("commentary-pane-psalm-119") + suffix).isEmpty());
    // The same pane gives a second picture at the far end of the chapter, with 176 in its name
    // before the theme's suffix.
    ASSERT_TRUE(p.showVerse(176));
    test::settle();
    EXPECT_FALSE(test::grabScreenshot(p, QStringLiteral("commentary-pane-psalm-119-176") + suffix).isEmpty());
  }
  applyTheme(buildAppTheme(Brightness::light));
}

TEST(CommentaryPaneWithoutCommentary, SaysSoAndOffersTheModuleManager) {
  Language ko(UiLang::ko);
  QTemporaryDir dir;
  auto controller = std::make_shared<AppController>();
  test::attachFixtureRegistry(*controller, dir.path());
  CommentaryPane p(controller);
  EXPECT_FALSE(p.module());
  EXPECT_EQ(text(p, "commentary-none-text"), QStringLiteral("받은 주석이 없습니다."));
  // Without a commentary there is nothing whose rights could be stated and nothing to switch
  // between; the button that leads to the modules stands in their place.
  EXPECT_FALSE(p.findChild<QLabel*>(QStringLiteral("commentary-rights-note")));
  EXPECT_TRUE(p.findChild<QWidget*>(QStringLiteral("commentary-get")));
  EXPECT_FALSE(p.findChild<QToolButton*>(QStringLiteral("commentary-switch")));
}

// Notes of every shape: long and short paragraphs, empty lines, a subject or none, a range.
std::vector<CommentaryEntry> madeUpNotes(int count) {
  // The notes follow from the index alone, so a failure can be repeated. Note 3 covers verses 3 to
  // 5 and has no subject; its four lines are 112 words, an empty line, 74 words and 175 words.
  std::vector<CommentaryEntry> notes;
  for (int i = 0; i < count; ++i) {
    CommentaryEntry e;
    e.verse = i;
    // Holds for notes 3, 10, 17 and so on, while notes 0, 3, 6 and so on go without a subject;
    // note 3 is thus the first with a range and no subject.
    if (i % 7 == 3) e.verseEnd = i + 2;
    if (i % 3) e.subject = QStringLiteral("Subject %1").arg(i);
    QStringList lines;
    for (int l = 0; l <= i % 5; ++l)
      lines << (l == 1 ? QString() : QStringLiteral("word ").repeated(1 + (i * 37 + l * 101) % 240).trimmed());
    e.body = lines.join(QLatin1Char('\n'));
    notes.push_back(std::move(e));
  }
  return notes;
}

TEST(CommentaryEntryListPaging, EveryRowComesIntoViewAndTheEndIsExact) {
  CommentaryEntryList list(madeUpNotes(90), 16);
  list.resize(600, 700);
  list.show();
  test::settle();
  QScrollBar* bar = list.verticalScrollBar();
  // One mark for each row, set once any part of it has been inside the viewport.
  std::vector<char> seen(list.rowCount(), 0);
  // The limit only keeps a bar that never reaches its maximum from looping for ever; the checks
  // after the loop then fail.
  for (int step = 0; step < 10000; ++step) {
    for (int r = 0; r < list.rowCount(); ++r) {
      const QRect rect = rowRect(list, r);
      if (!rect.isEmpty() && rect.bottom() >= 0 && rect.top() < list.viewport()->height()) seen[r] = 1;
    }
    expectAColumn(list);
    // Tested after the visible rows are marked, so the last page counts too. The maximum is read
    // afresh each time, since it changes as rows are measured.
    if (bar->value() == bar->maximum()) break;
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), list.rowCount());
  EXPECT_TRUE(list.atEnd());
  const int last = list.rowCount() - 1;
  EXPECT_EQ(rowRect(list, last).bottom() + 1 + CommentaryEntryList::kParagraphGap + CommentaryEntryList::kEntryGap +
                CommentaryEntryList::kPadding.bottom(),
            list.viewport()->height());
  // Measured whole, the estimates are gone and the range is the column's.
  const int atEnd = bar->maximum();
  list.measureAll();
  EXPECT_EQ(list.measuredRowCount(), list.rowCount());
  EXPECT_EQ(bar->maximum(), list.contentHeight() - list.viewport()->height());
  EXPECT_EQ(atEnd, bar->maximum());  // every row was measured on the way down
  // Back to the top of an entry with a range: its heading at the top.
  list.scrollToEntry(3);
  EXPECT_EQ(rowRect(list, list.headingRow(3)).top(), CommentaryEntryList::kPadding.top());
  EXPECT_EQ(list.rowText(list.headingRow(3)), commentaryEntryHeading(list.entries()[3]));
}

// Fills the reader's state by hand instead of opening a text: one book, Genesis with 50 chapters,
// and chapter 2 as the current one. The summaries themselves are installed by the tests that need
// them.
class SummaryPage : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_shared<AppController>();
    test::attachFixtureRegistry(*controller, dir.path());
    auto& reader = controller->state<ReaderState>();
    reader.books = {BookInfo{1, "Gen", "OT", 50, QStringLiteral("창세기"), QStringLiteral("창")}};
    reader.book = 1;
    reader.chapter = 2;
  }
  // Declared before the controller and therefore destroyed after it, so the folder is removed only
  // once the fixture has let go of the controller.
  QTemporaryDir dir;
  std::shared_ptr<AppController> controller;
};

TEST_F(SummaryPage, ListsTheBooksChaptersWithTheCurrentOneBoldAndATapOpensTheReader) {
  Language ko(UiLang::ko);
  test::installSummaryFixture(*controller, "summary-a");
  ChapterSummarySheet sheet(controller, 1);
  EXPECT_EQ(text(sheet, "chapter-summary-sheet-title"), QStringLiteral("창세기 장 요약"));
  ASSERT_EQ(sheet.summaries().size(), 2u);
  const auto numbers = sheet.findChildren<QLabel*>(QStringLiteral("chapter-summary-number"));
  ASSERT_EQ(numbers.size(), 2);
  EXPECT_EQ(numbers[0]->font().weight(), QFont::DemiBold);
  EXPECT_EQ(numbers[1]->font().weight(), QFont::ExtraBold);  // the reader's chapter 2
  EXPECT_EQ(texts(sheet, "chapter-summary-title"), (QStringList{"Creation", "Rest"}));
  // The number at the end of the object name is the chapter, so this is the row of chapter 1 and
  // the tap must move the reader away from chapter 2.
  auto* row = sheet.findChild<StudyTapRow*>(QStringLiteral("chapter-summary-row-1"));
  ASSERT_TRUE(row);
  row->tap();
  EXPECT_EQ(controller->state<ReaderState>().chapter, 1);
  // Another book: nothing is bold; a book without rows says what is missing.
  controller->state<ReaderState>().book = 2;
  ChapterSummarySheet other(controller, 1);
  for (auto* n : other.findChildren<QLabel*>(QStringLiteral("chapter-summary-number")))
    EXPECT_EQ(n->font().weight(), QFont::DemiBold);
  ChapterSummarySheet exodus(controller, 2);
  EXPECT_EQ(text(exodus, "chapter-summary-none"),
            QStringLiteral("장 요약 자료가 없습니다. 자료 관리에서 받을 수 있습니다."));
  // The study pane's tile of one chapter, none for a chapter without a summary.
  std::unique_ptr<QWidget> tile(chapterSummaryTileFor(*controller, 1, 1));
  ASSERT_TRUE(tile);
  EXPECT_EQ(text(*tile, "chapter-summary-title"), "Creation");
  // A null pointer, not an empty tile, so the study pane can leave the place out.
  EXPECT_FALSE(chapterSummaryTileFor(*controller, 1, 3));
}

TEST_F(SummaryPage, WithoutAModuleOrWithABrokenOneTheLineSaysSo) {
  Language ko(UiLang::ko);
  ChapterSummarySheet none(controller, 1);
  EXPECT_EQ(text(none, "chapter-summary-none"), QStringLiteral("장 요약 자료가 없습니다. 자료 관리에서 받을 수 있습니다."));
  const QString file = QStringLiteral("summary/broken.sqlite");
  // As with the commentary, the module is registered but its file is no database, which leads to
  // another line than having no module.
  test::writeFile(controller->moduleManager->moduleFilePath(file), "not a database");
  controller->moduleManager->putInstalled({QStringLiteral("summary-broken"), QStringLiteral("1"),
                                           QStringLiteral("summary"), file, QString(), std::nullopt, false,
                                           std::nullopt});
  ChapterSummarySheet broken(controller, 1);
  EXPECT_TRUE(text(broken, "chapter-summary-error").startsWith(QStringLiteral("장 요약을 열지 못했습니다: ")));
  // The tile has no line for an error: a module that will not open gives none, the same as a
  // chapter without a summary.
  EXPECT_FALSE(chapterSummaryTileFor(*controller, 1, 1));
}

// Each test opens the page inside a page stack, because a tap on a row pushes another page; top()
// then gives the page that the tap opened.
class LibraryPage : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_shared<AppController>();
    test::attachFixtureRegistry(*controller, dir.path());
    test::installLibraryFixture(*controller, "library-a", "First library");
  }
  ArticleLibraryPage& open(std::optional<QString> preferred = std::nullopt) {
    // A new stack replaces the one of an earlier call along with the pages on it, so pages
    // obtained before must not be used again.
    stack = std::make_unique<test::StackedPageStack>(QSize(720, 900));
    page = new ArticleLibraryPage(controller, preferred);
    stack->pushPage(page);
    test::settle();
    return *page;
  }
  QWidget* top() const { return stack->currentWidget(); }
  QTemporaryDir dir;
  std::shared_ptr<AppController> controller;
  // Declared after the controller and the folder, so the pages are destroyed first, while what
  // they read from still exists.
  std::unique_ptr<test::StackedPageStack> stack;
  ArticleLibraryPage* page = nullptr;
};

TEST_F(LibraryPage, TheTreeShowsTwoLevelsWithTheLoneRootsUnderOtherCategories) {
  Language ko(UiLang::ko);
  ArticleLibraryPage& p = open();
  ASSERT_TRUE(p.library());
  EXPECT_EQ(text(p, "article-library-title"), QStringLiteral("시험 서고"));
  EXPECT_FALSE(p.findChild<QToolButton*>(QStringLiteral("article-library-switch")));  // one library
  QStringList headers;
  test::settle();  // the bodies of earlier builds go
  // One pattern finds both kinds of section, so their order on the page can be compared in a
  // single list.
  for (auto* s : p.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^article-category-(section|others)$"))))
    headers << static_cast<GroupedSection*>(s)->headerLabel()->text();
  EXPECT_EQ(headers, (QStringList{"Doctrine", QStringLiteral("그 밖의 분류")}));
  QStringList rows;
  for (auto* r : p.findChildren<StudyTapRow*>(QStringLiteral("article-category-row"))) rows << r->accessibleName();
  EXPECT_EQ(rows, (QStringList{"Grace", "Faith", "Notices"}));  // Deep, a third level, is not shown
  // Every category's own articles are counted, the hidden ones too.
  EXPECT_EQ(text(p, "article-library-footer"), QStringLiteral("글 6편 · Written for the tests"));
  // A category row lists its articles, newest first, without category names.
  p.findChildren<StudyTapRow*>(QStringLiteral("article-category-row")).first()->tap();
  QWidget* category = top();
  ASSERT_TRUE(category);
  EXPECT_EQ(text(*category, "article-category-title"), "Grace");
  // The dates stand alone because the page is already about one category; in the search results
  // the name comes before the date.
  EXPECT_EQ(texts(*category, "article-row-meta"), (QStringList{"2024.05.01", "2024.05.01"}));
}

TEST_F(LibraryPage, SearchShowsCategoryNamesAndOpensTheReader) {
  Language ko(UiLang::ko);
  ArticleLibraryPage& p = open();
  p.setSearchText(QStringLiteral("grace"));
  test::settle();
  QStringList titles;
  for (auto* r : p.findChildren<StudyTapRow*>(QStringLiteral("article-row"))) titles << r->accessibleName();
  // The title of the third holds no "grace", so the search reaches beyond titles, and such a match
  // is listed after the two with the word in the title.
  EXPECT_EQ(titles, (QStringList{"On grace", "Grace abounding", "Faith and works"}));
  EXPECT_EQ(texts(p, "article-row-meta").first(), QStringLiteral("Grace · 2024.05.01"));
  p.setSearchText(QStringLiteral("nothing like it"));
  test::settle();
  EXPECT_EQ(text(p, "article-search-none"), QStringLiteral("찾은 글이 없습니다."));
  // The percent sign has to be taken literally; in an SQL LIKE pattern it would stand for any run
  // of characters.
  p.setSearchText(QStringLiteral("50%"));
  test::settle();
  auto rows = p.findChildren<StudyTapRow*>(QStringLiteral("article-row"));
  ASSERT_EQ(rows.size(), 1);
  rows.first()->tap();
  // The cast gives null if the tap opened some other kind of page or none at all.
  auto* reader = qobject_cast<ArticleReaderPage*>(top());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->titleText(), "Grace");
  EXPECT_EQ(text(*reader, "article-meta"), QStringLiteral("Grace · 2024.05.01"));
  EXPECT_EQ(text(*reader, "article-heading"), "Heading");
  // The address is shown with its Korean letters readable, while the plus sign in the query stays
  // a plus and does not become a space.
  EXPECT_EQ(text(*reader, "article-source"), QStringLiteral("원문: https://example.org/한글?q=a+b"));
  EXPECT_EQ(text(*reader, "article-credit"), "Written for the tests");
  EXPECT_EQ(text(*reader, "article-attribution"), "Someone");
  // The link card opens the other article.
  auto* link = reader->findChild<StudyTapRow*>(QStringLiteral("article-link"));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->accessibleName(), "The second");
  link->tap();
  auto* second = qobject_cast<ArticleReaderPage*>(top());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->article().id, 2);
}

TEST_F(LibraryPage, SwitchingKeepsTheSearchAndAJobClosesAndReopensTheLibrary) {
  Language ko(UiLang::ko);
  test::installLibraryFixture(*controller, "library-b", "Second library");
  // Opens on the library asked for, although library-a was installed first.
  ArticleLibraryPage& p = open(QStringLiteral("library-b"));
  ASSERT_TRUE(p.library());
  EXPECT_EQ(p.library()->id(), "library-b");
  auto* button = p.findChild<QToolButton*>(QStringLiteral("article-library-switch"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->menu()->actions().size(), 2);
  p.setSearchText(QStringLiteral("grace"));
  test::settle();
  ASSERT_TRUE(p.switchLibrary(QStringLiteral("library-a")));
  test::settle();
  EXPECT_EQ(p.library()->id(), "library-a");
  // The three articles found show that the search text was applied to the new library without
  // being typed again.
  EXPECT_EQ(p.results().size(), 3u);
  EXPECT_EQ(controller->settings().text(QStringLiteral("library")), "library-a");

  // No job is marked as running here, so the first notice closes the library and the very next one
  // may reopen it.
  controller->notifyModuleChanged(QStringLiteral("library-a"));
  EXPECT_FALSE(p.library());
  controller->notifyListeners();
  ASSERT_TRUE(p.library());
  EXPECT_EQ(p.library()->id(), "library-a");
}

TEST(LibraryPageWithoutLibrary, SaysSoAndOffersTheModuleManager) {
  Language ko(UiLang::ko);
  QTemporaryDir dir;
  auto controller = std::make_shared<AppController>();
  test::attachFixtureRegistry(*controller, dir.path());
  ArticleLibraryPage p(controller, std::nullopt);
  // With no library whose name could be shown, the title is the general word.
  EXPECT_EQ(text(p, "article-library-title"), QStringLiteral("서고"));
  EXPECT_EQ(text(p, "article-library-none-text"), QStringLiteral("받은 서고 자료가 없습니다."));
  EXPECT_TRUE(p.findChild<QWidget*>(QStringLiteral("article-library-get")));
}

TEST(ArticleSource, PercentEscapesDecodeAsUtf8AndAMalformedOneStaysAsStored) {
  // ED 95 9C are the three UTF-8 bytes of one Korean letter, so the escapes must be decoded
  // together and not one character each.
  EXPECT_EQ(articleSourceText("https://example.org/%ED%95%9C?q=a+b"), QStringLiteral("https://example.org/한?q=a+b"));
  // FF cannot occur in UTF-8, so there is nothing to decode to and the text is given back as it
  // was stored.
  EXPECT_EQ(articleSourceText("https://example.org/%FF"), "https://example.org/%FF");
}

TEST_F(LibraryPage, Screenshots) {
  for (const auto lang : {UiLang::ko, UiLang::en}) {
    for (const auto brightness : {Brightness::light, Brightness::dark}) {
      Language language(lang);
      applyTheme(buildAppTheme(brightness));
      // Fetched again in each round, as open() has just replaced the stack and the page with it.
      ArticleLibraryPage& p = open();
      const QString suffix =
          uiLangCode(lang) + (brightness == Brightness::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
      // The stack is grabbed and not the page, so the same call shows the library here and the
      // article reader after the tap.
      EXPECT_FALSE(test::grabScreenshot(*stack, QStringLiteral("article-library-") + suffix).isEmpty());
      p.setSearchText(QStringLiteral("50%"));
      test::settle();
      p.findChildren<StudyTapRow*>(QStringLiteral("article-row")).first()->tap();
      EXPECT_FALSE(test::grabScreenshot(*stack, QStringLiteral("article-reader-") + suffix).isEmpty());
    }
  }
  // The theme applies to the whole application, so the light one is put back for the tests that
  // follow.
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene
