// Reference-linked text and the verse-range preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "core/ui/bottom_sheet.h"
#include "reader/ui/sticky_card.h"
#include "reader/ui/version_switching.h"
#include "reader/views/verse_link_text.h"
#include "screen_fixture.h"
#include "support/test_support.h"

namespace tarvene::test {
namespace {

// Checks how references in running text become links and how a range of verses is previewed. Text
// is searched for references first, and the finds become numbered anchors in a label or areas on a
// sticky card; a reference can then be given to the preview, which reads its verses from the
// current version. The constructor opens kjv at John 1, so a test that needs another version, or
// none, must change that before it asks for a preview.
class VerseLinkTest : public ScreenTest {
 protected:
  VerseLinkTest() {
    install("kjv", "en", {43}, 3);
    BibleFixture longer = bible("long", "en", {});
    // One chapter of 40 verses: long enough to pass the preview's limit of 15, and short enough
    // for a range to run beyond its end.
    longer.chapter(19, 119, 40, QStringLiteral("long"));
    registry->addBible(longer, "en");
    install("web", "en", {43}, 3);
    openBibleVersion(controller, QStringLiteral("kjv"));
    goToChapter(controller, 43, 1);
  }
  static std::vector<int> previewVerses(const VersePreview& p) {
    std::vector<int> out;
    for (const auto& [v, text] : p.verses) out.push_back(v);
    return out;
  }
};

TEST_F(VerseLinkTest, TwoReferencesGiveTwoLinksAndTheRestStaysPlain) {
  const QString text = QStringLiteral("See John 3:16 and John 1:1-2 <b>today</b>.");
  VerseLinkText label(controller, text);
  ASSERT_EQ(label.references().size(), 2u);
  EXPECT_EQ(label.references()[0].ref, VerseRef(43, 3, 16));
  // The fourth number is the last verse of the range, so "1:1-2" gives 1 and 2.
  EXPECT_EQ(label.references()[1].ref, VerseRef(43, 1, 1, 2));
  const QString html = label.text();
  EXPECT_EQ(html.count(QStringLiteral("<a href=")), 2);
  // The link carries an index into references(), not the address itself, so anchors and list must
  // keep the same order.
  EXPECT_TRUE(html.startsWith(QStringLiteral("See <a href=\"ref:0\"")));
  EXPECT_TRUE(html.contains(QStringLiteral(">John 3:16</a> and <a href=\"ref:1\"")));
  // A label with links is rich text, so everything outside the links has to be escaped or the tags
  // in the text would take effect.
  EXPECT_TRUE(html.endsWith(QStringLiteral(" &lt;b&gt;today&lt;/b&gt;.")));
  EXPECT_EQ(label.textFormat(), Qt::RichText);
}

TEST_F(VerseLinkTest, TextWithoutReferencesIsPlain) {
  VerseLinkText label(controller, QStringLiteral("<i>no</i> references here"));
  EXPECT_TRUE(label.references().empty());
  // Without references the label stays plain text and keeps the string unescaped; entities would
  // show up literally here.
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
  EXPECT_EQ(label.text(), QStringLiteral("<i>no</i> references here"));
}

TEST_F(VerseLinkTest, PreviewRanges) {
  struct Case {
    VerseRef ref;
    std::vector<int> verses;
    QString titleEnd;
  };
  std::vector<int> first15;
  for (int v = 1; v <= 15; ++v) first15.push_back(v);
  openBibleVersion(controller, QStringLiteral("long"));
  // The range 1-30 is cut to 15 verses and the title follows, ending in 1-15. A reference without
  // a verse previews verse 1. The range 38-45 is within the limit, so its title stays as asked
  // although the chapter ends at 40 and only three verses are found.
  for (const Case& c : {Case{VerseRef(19, 119, 1, 30), first15, QStringLiteral(" 119:1-15")},
                        Case{VerseRef(19, 119, 7), {7}, QStringLiteral(" 119:7")},
                        Case{VerseRef(19, 119), {1}, QStringLiteral(" 119:1")},
                        Case{VerseRef(19, 119, 38, 45), {38, 39, 40}, QStringLiteral(" 119:38-45")}}) {
    const VersePreview preview = readVersePreview(controller, c.ref);
    EXPECT_EQ(previewVerses(preview), c.verses) << verseRefText(c.ref).toStdString();
    EXPECT_TRUE(preview.title.endsWith(c.titleEnd)) << preview.title.toStdString();
    EXPECT_TRUE(preview.title.startsWith(bookInfo(controller, 19)->name));
  }
}

// The sheet keeps the verses of the version current when it opened, even after
// a switch closed that version's handle.
TEST_F(VerseLinkTest, PreviewStaysCorrectAfterTheVersionChanges) {
  QWidget host;
  host.resize(600, 700);
  host.show();
  QPointer<BottomSheet> sheet = showVerseRangePreview(&host, controller, VerseRef(43, 2, 1, 2));
  ASSERT_TRUE(sheet);
  // Holding the shared pointer keeps the old version object alive after the switch, so it can
  // still be asked whether it is open.
  const std::shared_ptr<BibleVersion> old = state().currentVersion;
  switchToVersion(controller, QStringLiteral("web"));
  EXPECT_FALSE(old->isOpen()) << "the controller closed the handle the sheet was opened with";
  // Lets the sheet handle whatever the switch queued; a sheet that read its verses again would now
  // show text from web.
  QApplication::processEvents();
  QStringList texts;
  for (auto* verse : sheet->findChildren<QLabel*>(QStringLiteral("verse-preview-verse"))) texts << verse->text();
  ASSERT_EQ(texts.size(), 2);
  // Generated verses start with their module's id, so the text itself tells which version it was
  // read from.
  EXPECT_TRUE(texts[0].contains(QStringLiteral("kjv 43:2:1")));
  EXPECT_TRUE(texts[1].contains(QStringLiteral("kjv 43:2:2")));
  sheet->dismiss();
}

TEST_F(VerseLinkTest, OpenInTheBibleGoesToTheFirstPreviewedVerse) {
  QWidget host;
  host.resize(600, 700);
  host.show();
  // The fixture stands at chapter 1, so chapter 3 and target verse 2 below prove that the button
  // moved the reader.
  QPointer<BottomSheet> sheet = showVerseRangePreview(&host, controller, VerseRef(43, 3, 2, 3));
  sheet->findChild<QPushButton*>(QStringLiteral("verse-preview-open"))->click();
  EXPECT_EQ(state().chapter, 3);
  EXPECT_EQ(state().targetVerse, 2);
  // Closing may take several turns of the event loop and may delete the sheet, so either outcome
  // ends the wait.
  EXPECT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
}

TEST_F(VerseLinkTest, NoBibleShowsTheNotice) {
  closeCurrentVersion(controller);
  QWidget host;
  host.resize(600, 700);
  host.show();
  QPointer<BottomSheet> sheet = showVerseRangePreview(&host, controller, VerseRef(43, 3, 16));
  ASSERT_NE(sheet->findChild<QLabel*>(QStringLiteral("verse-preview-none")), nullptr);
  EXPECT_TRUE(sheet->findChildren<QLabel*>(QStringLiteral("verse-preview-verse")).isEmpty());
  // The open button is there even when no verse could be read.
  EXPECT_NE(sheet->findChild<QPushButton*>(QStringLiteral("verse-preview-open")), nullptr);
  sheet->dismiss();
}

}  // namespace
}  // namespace tarvene::test

namespace tarvene::test {
namespace {

// A sticky's references are links on its card; the rest of the card still
// opens the verse.
TEST_F(VerseLinkTest, StickyCardLinksItsReferences) {
  Sticky sticky = initSticky(43, 1, 1, StickyColor::yellow, QStringLiteral("Read John 3:16 again"));
  StickyCard card(
      sticky, {}, [] {}, 8);
  std::optional<VerseRef> opened;
  card.setReferenceLinks(findVerseRefsInText(controller, sticky.text), Qt::red,
                         [&](const VerseRef& ref) { opened = ref; });
  // No layout sizes the card here, and the positions of its links depend on its size, so it is set
  // before probing.
  card.resize(card.sizeHint());
  std::set<QString> hits;
  int plain = 0;
  // Where the link lies depends on font and wrapping, so a grid with steps of two pixels is probed
  // instead of a fixed point. The set counts a reference once however many points hit it.
  for (int y = 0; y < card.height(); y += 2)
    for (int x = 0; x < card.width(); x += 2) {
      if (auto ref = card.referenceAt(QPointF(x, y)))
        hits.insert(verseRefText(*ref));
      else
        ++plain;
    }
  // Only the reference in the text is a link; the sticky's own verse, 43 1:1, must not turn up.
  EXPECT_EQ(hits, std::set<QString>{verseRefText(VerseRef(43, 3, 16))});
  // Some points must miss the link, or no part of the card would be left for opening its verse.
  EXPECT_GT(plain, 0);
}

}  // namespace
}  // namespace tarvene::test
