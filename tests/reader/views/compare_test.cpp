// The version comparison: candidates and paging, the hidden list, labels and
// copy text, reading on in a version, and a broken module among many.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "reader/views/version_compare.h"
#include "reader/views/version_compare_page.h"
#include "screen_fixture.h"
#include "support/test_support.h"

namespace tarvene::test {
namespace {

// Exercises the comparison page and its helper functions on small generated Bibles. A test
// installs its modules, opens one as the current version, builds a page for some verses of a
// chapter, and reads back the rows or the widgets it finds by object name. Installing and opening
// come before the page, because the page takes its candidates and its leading row from the
// controller. Expected verse text relies on generated verses reading as module id and address,
// such as "kjv 43:3:1".
class CompareTest : public ScreenTest {
 protected:
  // `count` generated Bibles b00, b01, … with John 1 (verses 1-3); b00 is current.
  void installMany(int count) {
    // Ids are padded to two digits, so 7 becomes b07. The paging test needs this: its search for
    // "B6" must match b60 alone, and an unpadded b6 would match as well.
    for (int i = 0; i < count; ++i) install(QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')), "en", {43}, 1);
    openBibleVersion(controller, QStringLiteral("b00"));
    goToChapter(controller, 43, 1);
  }
  // The pager reads "page / pages · candidates": "3 / 3 · 61" is the last of three pages over 61
  // versions.
  QString pagerText(VersionComparePage& page) {
    return page.findChild<QLabel*>(QStringLiteral("compare-pager"))->text();
  }
  static QStringList ids(const std::vector<CompareRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.id;
    return out;
  }
};

TEST_F(CompareTest, SixtyOneBiblesMakeThreePages) {
  // With 25 rows to a page, 61 versions split into 25 + 25 + 11, hence three pages and 11 rows on
  // the last.
  installMany(61);
  VersionComparePage page(controller, 43, 1, {1});
  EXPECT_EQ(pagerText(page), QStringLiteral("1 / 3 · 61"));
  EXPECT_EQ(page.rows().size(), 25u);
  EXPECT_EQ(page.rows().front().id, QStringLiteral("b00")) << "the current version leads";
  // The row of the current version has no read button, as there is nothing to switch to; the other
  // rows have one.
  EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("compare-read-b00")), nullptr);
  EXPECT_NE(page.findChild<QToolButton*>(QStringLiteral("compare-read-b01")), nullptr);
  EXPECT_FALSE(page.findChild<QToolButton*>(QStringLiteral("compare-previous"))->isEnabled());
  // The button is looked up again for each click, so the test does not depend on one widget
  // surviving the page change.
  page.findChild<QToolButton*>(QStringLiteral("compare-next"))->click();
  page.findChild<QToolButton*>(QStringLiteral("compare-next"))->click();
  EXPECT_EQ(pagerText(page), QStringLiteral("3 / 3 · 61"));
  EXPECT_EQ(page.rows().size(), 11u);
  EXPECT_FALSE(page.findChild<QToolButton*>(QStringLiteral("compare-next"))->isEnabled());
  // A search that narrows the candidates takes the page back to the first.
  page.findChild<QLineEdit*>(QStringLiteral("compare-search"))->setText(QStringLiteral("B6"));
  // The upper-case search still finds the lower-case id b60, so matching ignores case.
  EXPECT_EQ(pagerText(page), QStringLiteral("1 / 1 · 1"));
  page.findChild<QLineEdit*>(QStringLiteral("compare-search"))->setText(QStringLiteral("nothing like it"));
  // Without a match the pager still shows one page. Only the candidate count falls to 0, and
  // copying is switched off.
  EXPECT_EQ(pagerText(page), QStringLiteral("1 / 1 · 0"));
  EXPECT_NE(page.findChild<QLabel*>(QStringLiteral("compare-empty")), nullptr);
  EXPECT_FALSE(page.findChild<QToolButton*>(QStringLiteral("compare-copy"))->isEnabled());
}

// Notifications rebuild the page from the rows already read: the 25 module
// files are opened once, not at every notification.
TEST_F(CompareTest, NotificationsDoNotReopenTheFiles) {
  installMany(30);
  VersionComparePage page(controller, 43, 1, {1, 2});
  const int opened = page.cache().opened;
  // The first page holds 25 of the 30 versions, and b00 is one of them, so 25 - 1 = 24 files are
  // opened.
  EXPECT_EQ(opened, 24) << "the current version is read through its open handle";
  for (int i = 0; i < 5; ++i) {
    controller.notifyListeners();
    // Lets work queued by the notification run before the counter is read again; otherwise a late
    // reopening could go unnoticed.
    QApplication::processEvents();
  }
  EXPECT_EQ(page.cache().opened, opened);
  EXPECT_EQ(page.rows().size(), 25u);
}

TEST_F(CompareTest, HiddenVersionsPersistAndStayHiddenAcrossPages) {
  installMany(30);
  VersionComparePage page(controller, 43, 1, {1});
  // The chooser comes back as a dialog while the test goes on, so its boxes and buttons can be
  // driven directly.
  QDialog* chooser = page.chooseCompareVersions();
  auto* box = chooser->findChild<QCheckBox*>(QStringLiteral("compare-choose-b03"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  box->setChecked(false);
  chooser->findChild<QPushButton*>(QStringLiteral("compare-choose-ok"))->click();
  EXPECT_EQ(settings().textList(QStringLiteral("compareHidden")), QStringList{QStringLiteral("b03")});
  // Gives a rebuild that waits in the event queue the chance to run before the rows are read.
  QApplication::processEvents();
  EXPECT_FALSE(ids(page.rows()).contains(QStringLiteral("b03")));
  // Hidden versions still count for paging: the first page covers b00 to b24 and loses b03, which
  // leaves 24 rows, and b25 stays on the second page.
  EXPECT_EQ(page.rows().size(), 24u) << "the page shows fewer rows rather than pulling one forward";
  // Reopened on that page it shows the version cleared.
  chooser = page.chooseCompareVersions();
  EXPECT_FALSE(chooser->findChild<QCheckBox*>(QStringLiteral("compare-choose-b03"))->isChecked());
  chooser->reject();
  // The chooser of another page keeps b03 hidden when confirmed.
  page.setPageIndex(1);
  chooser = page.chooseCompareVersions();
  EXPECT_EQ(chooser->findChild<QCheckBox*>(QStringLiteral("compare-choose-b03")), nullptr);
  chooser->findChild<QCheckBox*>(QStringLiteral("compare-choose-b27"))->setChecked(false);
  chooser->findChild<QPushButton*>(QStringLiteral("compare-choose-ok"))->click();
  EXPECT_EQ(settings().textList(QStringLiteral("compareHidden")),
            (QStringList{QStringLiteral("b03"), QStringLiteral("b27")}));
  // Closing without OK leaves the setting alone.
  chooser = page.chooseCompareVersions();
  chooser->findChild<QCheckBox*>(QStringLiteral("compare-choose-b26"))->setChecked(false);
  chooser->reject();
  // The stored two are b03 and b27; a saved b26 would make three.
  EXPECT_EQ(compareHiddenVersions(controller).size(), 2u);
}

TEST_F(CompareTest, LabelsRowsAndCopyText) {
  install("kjv", "en", {43}, 3);
  install("web", "en", {43}, 3);
  openBibleVersion(controller, QStringLiteral("kjv"));
  goToChapter(controller, 43, 3);
  struct Case {
    std::vector<int> verses;
    QString label;
  };
  // Taken from the book list, so the expected labels hold whatever language the book names are in.
  const QString john = bookInfo(controller, 43)->abbreviation;
  for (const Case& c : {Case{{3, 4, 5}, john + " 3:3-5"}, Case{{1, 3, 5}, john + " 3:1,3,5"},
                        Case{{5, 3, 4}, john + " 3:3-5"}, Case{{2}, john + " 3:2"}}) {
    // Verses are sorted for the label, a consecutive run becomes a range and gaps become commas:
    // 5, 3, 4 gives "3:3-5", while 1, 3, 5 gives "3:1,3,5".
    EXPECT_EQ(compareRefLabel(controller, 43, 3, c.verses), c.label);
  }
  VersionComparePage page(controller, 43, 3, {3, 1, 2});
  ASSERT_EQ(page.rows().size(), 2u);
  const CompareRow& first = page.rows().front();
  ASSERT_EQ(first.entries.size(), 3u);
  EXPECT_EQ(first.entries[0].first, 3) << "rows keep the given order";
  EXPECT_EQ(first.entries[1].first, 1);
  page.copyVersesInVersions();
  const QString kjv = first.title, web = page.rows()[1].title;
  // The two orders meet here: the heading sorts 3, 1, 2 into "3:1-3", while each version's line
  // keeps the given order and puts the number before each verse.
  EXPECT_EQ(QApplication::clipboard()->text(), john + " 3:1-3\n[" + kjv +
                                                   "] 3 kjv 43:3:3 1 kjv 43:3:1 2 kjv 43:3:2\n[" + web +
                                                   "] 3 web 43:3:3 1 web 43:3:1 2 web 43:3:2");
  // One verse: the text alone.
  EXPECT_EQ(compareCopyText(QStringLiteral("L"), {CompareRow{"a", "A", "en", "ltr", {{7, "seven"}}}}, 1),
            QStringLiteral("L\n[A] seven"));
}

TEST_F(CompareTest, AVersionLackingAVerseShowsOnlyWhatItHas) {
  // Starts with no generated books, so the verse added next is the only one this module has.
  BibleFixture partial = bible("part", "en", {});
  partial.verses.push_back({43, 1, 3, "only three", std::nullopt});
  registry->addBible(partial, "en");
  installMany(1);
  const auto result = compareVerses(controller, 43, 1, {3, 4}, {QStringLiteral("b00"), QStringLiteral("part")});
  ASSERT_EQ(result.rows.size(), 2u);
  // A missing verse leaves no empty entry: 3 and 4 were asked for, and the row holds verse 3
  // alone.
  EXPECT_EQ(result.rows[1].entries, (std::vector<std::pair<int, QString>>{{3, "only three"}}));
}

TEST_F(CompareTest, ReadInThisVersionSwitchesAndReturnsToTheReader) {
  install("kjv", "en", {43}, 3);
  install("web", "en", {43}, 3);
  openBibleVersion(controller, QStringLiteral("kjv"));
  // The reader starts in another book, so book 43 and chapter 2 below can only come from the
  // button.
  goToChapter(controller, 1, 1);
  QWidget reader;
  reader.resize(600, 600);
  reader.show();
  // The guarded pointer turns null if the page is deleted on closing, which lets the wait at the
  // end accept a deleted page as well as a hidden one.
  QPointer<QWidget> page = openPage(&reader, new VersionComparePage(controller, 43, 2, {3, 2}));
  ASSERT_TRUE(page);
  page->findChild<QToolButton*>(QStringLiteral("compare-read-web"))->click();
  EXPECT_EQ(state().currentVersion->id, QStringLiteral("web"));
  EXPECT_EQ(state().book, 43);
  EXPECT_EQ(state().chapter, 2);
  // The list is 3, 2, so the target is the verse listed first and not the lowest one.
  EXPECT_EQ(state().targetVerse, 3) << "the first verse of the page's list";
  EXPECT_TRUE(waitUntil([&] { return !page || !page->isVisible(); }));
}

// A module whose file is not a Bible is skipped with a notice; the rest compare.
TEST_F(CompareTest, CorruptModuleIsSkippedWithANotice) {
  installMany(3);
  writeFile(dir.filePath("modules/broken.sqlite"), QByteArray("this is not a database at all"));
  // Registered like any other Bible, so the page does take it as a candidate and only finds out on
  // reading that the file is no database.
  registry->add(QStringLiteral("broken"), QStringLiteral("bible"), QStringLiteral("broken.sqlite"),
                QStringLiteral("en"));
  VersionComparePage page(controller, 43, 1, {1});
  EXPECT_EQ(ids(page.rows()), (QStringList{"b00", "b01", "b02"}));
  auto* notice = page.findChild<QLabel*>(QStringLiteral("compare-skipped"));
  // The page is never shown, so isVisible() would be false for its children in any case;
  // isHidden() tells whether the notice itself was hidden.
  EXPECT_FALSE(notice->isHidden());
  EXPECT_TRUE(notice->text().contains(QStringLiteral("broken"))) << notice->text().toStdString();
}

// Module text is shown as text: markup in a verse never becomes markup.
TEST_F(CompareTest, VerseTextCannotInjectMarkup) {
  BibleFixture evil = bible("evil", "en", {});
  evil.verses.push_back({43, 1, 1, "<img src=x><b>bold</b> & more", std::nullopt});
  registry->addBible(evil, "en");
  // Makes b00 the current version, so the verse with markup is read as the row of another version.
  installMany(1);
  VersionComparePage page(controller, 43, 1, {1});
  QLabel* text = nullptr;
  // Each row has a label of this name. The word "bold" picks the right one, since it reads the
  // same whether or not the tags around it are escaped.
  for (auto* label : page.findChildren<QLabel*>(QStringLiteral("compare-row-text")))
    if (label->text().contains(QStringLiteral("bold"))) text = label;
  ASSERT_NE(text, nullptr);
  // The label's text is markup, so the characters of the verse must stand in it as entities to
  // appear as they were written.
  EXPECT_TRUE(text->text().contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; more")));
  EXPECT_FALSE(text->text().contains(QStringLiteral("<img")));
}

}  // namespace
}  // namespace tarvene::test
