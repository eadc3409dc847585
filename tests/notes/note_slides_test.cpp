// Slides and the filled manuscript from a note, over the bundled King James Version.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "core/l10n/localize.h"
#include "notes/note_slides.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editor_page.h"
#include "notes_fixture.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "reader/ui/presentation_view.h"
#include "support/test_support.h"

namespace tarvene {
namespace note_slides_test {

// `count` sentences of exactly `length` characters each, the last one ending the text.
QString sentences(std::initializer_list<int> lengths) {
  QString text;
  // Each sentence is length - 2 letters plus a full stop and a blank, so a length counts that
  // blank. The trim below takes the last one: {100, 100, 100} gives 299 characters, not 300.
  for (int length : lengths) text += QString(length - 2, QLatin1Char('a')) + QStringLiteral(". ");
  return text.trimmed();
}

// Whole sentences are packed into a chunk while they fit, and the blank at a cut belongs to
// neither side. With three sentences of 100, two make 200 and a third would pass 220, so the
// chunks measure 199 and 99. The full-width stop ends a sentence with no blank after it: 110 + 1
// and 120 + 1 give 111 and 121.
TEST(NoteSlideText, ChunksAtSentencesUpTo220Characters) {
  struct Case {
    QString text;
    std::vector<int> chunkLengths;
  };
  // The limit itself still fits: 220 characters without any sentence end stay one chunk.
  const QString exactly220 = QString(220, QLatin1Char('b'));
  // One sentence over the limit is not cut inside; all 300 characters stay together.
  const QString oneLong = QString(299, QLatin1Char('c')) + QLatin1Char('.');
  const Case cases[] = {
      {exactly220, {220}},
      // 221 characters: a sentence of 150 (with its blank) and one of 71.
      {QString(148, QLatin1Char('a')) + QStringLiteral(". ") + QString(70, QLatin1Char('d')) + QLatin1Char('.'),
       {149, 71}},
      {oneLong, {300}},
      {sentences({100, 100, 100}), {199, 99}},
      {QStringLiteral("?!") + QString(230, QLatin1Char('e')), {230}},  // sentence ends at the very start are dropped
      {QString(110, QLatin1Char('f')) + QStringLiteral("。") + QString(120, QLatin1Char('g')) + QStringLiteral("!"),
       {111, 121}},
  };
  for (const Case& c : cases) {
    const QStringList chunks = chunkSlideText(c.text);
    std::vector<int> lengths;
    for (const QString& chunk : chunks) lengths.push_back(static_cast<int>(chunk.size()));
    EXPECT_EQ(lengths, c.chunkLengths) << c.text.size();
  }
  // The table compares lengths only; this also checks that the characters come through unchanged.
  EXPECT_EQ(chunkSlideText(exactly220), QStringList{exactly220});
}

TEST(NoteSlideText, ParagraphsAndPassageBlocks) {
  // A line holding only blanks separates paragraphs just as an empty one does, and several in a
  // row make one break. Blanks at the end of a line go, those at its start stay, and the final
  // newline adds no empty paragraph.
  EXPECT_EQ(splitParagraphs(QStringLiteral("  a  \nb\n \n\n c\n")),
            (std::vector<QStringList>{{QStringLiteral("  a"), QStringLiteral("b")}, {QStringLiteral(" c")}}));
  struct Case {
    const char* text;
    bool passage;
  };
  // A passage needs a header with a verse list and a source in brackets, then at least one line,
  // each opening with a number. Those numbers must come from the header's list and rise strictly,
  // but need not cover it: 17 alone under 3:16-18 passes, 17 under 3:16,18 does not.
  const Case cases[] = {
      {"John 3:16-18 (KJV)\n16 For God\n17 For God sent\n18 He that", true},
      {"Jn 3:16,18 (King James Version)\n16 For God\n18 He that", true},
      // The Bible side panel's form: runs joined by ", " and a full stop after each number.
      {"John 3:16-17, 19 (KJV)\n16. For God\n17. For God sent\n19. And this", true},
      {"John 3:16 (KJV)", false},                           // one line
      {"John 3:16 (KJV)\n16 For God\nnot a verse", false},  // a line without a number
      {"John 3:16\n16 For God", false},                     // no version
      {"John 3 (KJV)\n16 For God", false},                  // no verse list
      {"  John 3:16 (KJV)  \n16 For God", true},            // the header is trimmed
      // A numbered outline under a reference line is no quoted passage: its numbers are not the header's verses.
      {"본론 요 3:16 (세 가지 요점)\n1. 하나님의 사랑\n2. 독생자를 주심\n3. 영생", false},
      {"Main part John 3:16-18 (three points)\n1. Love\n2. Gift", false},
      {"John 3:16-18 (KJV)\n16 For God\n19 And this", false},     // a verse past the list
      {"John 3:16-18 (KJV)\n17 For God sent\n16 For God", false},  // out of order
      {"John 3:16 (KJV)\n16 For God\n16 For God", false},          // a verse twice
      {"John 3:16-18 (KJV)\n17 For God sent", true},               // part of the listed verses
      {"John 3:16,18 (KJV)\n16 For God\n17 For God sent", false},  // 17 is not listed
  };
  for (const Case& c : cases)
    EXPECT_EQ(isPassageBlock(QString::fromUtf8(c.text).split(QLatin1Char('\n'))), c.passage) << c.text;
}

class NoteSlidesTest : public test::NotesTest {
 protected:
  QString versionTitle() {
    // Expected captions are built from the version and content language in use, so no title is
    // written into the tests. A current version must be set, so this can't be called once a test
    // has reset it.
    return controller->state<ReaderState>().currentVersion->titleIn(contentLanguageCode(*controller));
  }
  QString verse(int book, int chapter, int verse) {
    // The lookup result is dereferenced unchecked: ask only for verses the current version has.
    return *controller->state<ReaderState>().currentVersion->lookupVerseText(book, chapter, verse);
  }
  // Drops the last blank-separated part, the "3:16", and keeps the rest, so a book name that
  // itself contains blanks stays whole.
  QString john() { return verseRefLabel(*controller, 43, 3, 16).section(QLatin1Char(' '), 0, -2); }
  std::vector<Slide> slides(const QString& title, const QString& body) {
    return buildNoteSlides(*controller, title, body);
  }
};

// A heading line makes no slide of its own but travels as the third member of the paragraph slide
// after it. A verse slide follows the paragraph that cites it, which is why John 3:16 lands
// between the last two paragraphs.
TEST_F(NoteSlidesTest, TitleHeadingsParagraphsAndVerses) {
  const auto s = slides(
      QStringLiteral("  Sermon  "),
      QStringLiteral("# Intro\nfirst line\nsecond line\n\n###\n\nGod so loved (John 3:16).\n\nJohn 3 is a chapter."));
  // Asserted, not just expected, since the lines below index up to s[5].
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], (Slide{QStringLiteral("Sermon"), QString(), std::nullopt}));
  EXPECT_EQ(s[1], (Slide{QStringLiteral("first line\nsecond line"), QString(), QStringLiteral("Intro")}));
  EXPECT_EQ(s[2], (Slide{QString(), QString(), std::nullopt})) << "a line of # signs alone";
  EXPECT_EQ(s[3].text, QStringLiteral("God so loved (John 3:16)."));
  EXPECT_EQ(s[4], (Slide{verse(43, 3, 16), john() + QStringLiteral(" 3:16 · ") + versionTitle(), std::nullopt}));
  EXPECT_EQ(s[5], (Slide{QStringLiteral("John 3 is a chapter."), QString(), std::nullopt}))
      << "no verse, no verse slide";
  EXPECT_TRUE(slides(QStringLiteral("  "), QStringLiteral(" \n ")).empty());
}

TEST_F(NoteSlidesTest, EachVerseOnceAndAtMost12PerReference) {
  const auto twenty = slides({}, QStringLiteral("Psalm 119:1-20"));
  // The first slide is the paragraph itself, then come twelve verses. The last being verse 12
  // shows that the cap keeps the start of the range.
  EXPECT_EQ(twenty.size(), 1u + 12u);
  EXPECT_EQ(twenty.back().text, verse(19, 119, 12));
  // Cited twice, shown once; a later reference to a quoted verse adds nothing.
  const auto twice = slides({}, QStringLiteral("John 3:16\n\nAgain John 3:16-17"));
  // In order: the first paragraph, verse 16, the second paragraph, verse 17.
  ASSERT_EQ(twice.size(), 4u);
  EXPECT_EQ(twice[1].text, verse(43, 3, 16));
  EXPECT_EQ(twice[3].text, verse(43, 3, 17));
}

TEST_F(NoteSlidesTest, QuotedPassagesAreSlidesOfTheirOwnAndNotRepeated) {
  for (const char* block :
       {"John 3:16-18 (Quoted Bible)\n16 For God so loved\n17 For God sent\n18 He that believeth",
        // As the side panel inserts it.
        "John 3:16-18 (Quoted Bible)\n16. For God so loved\n17. For God sent\n18. He that believeth"}) {
    const auto s = slides({}, QString::fromUtf8(block) + QStringLiteral("\n\nRead John 3:16-19 again."));
    // Three quoted verses, the paragraph after the block, and verse 19.
    ASSERT_EQ(s.size(), 5u) << block;
    // The verse number, with or without its full stop, is taken off the text, and the caption
    // names the source as the header writes it instead of the current version.
    EXPECT_EQ(s[0],
              (Slide{QStringLiteral("For God so loved"), QStringLiteral("John 3:16 · Quoted Bible"), std::nullopt}));
    EXPECT_EQ(s[2].caption, QStringLiteral("John 3:18 · Quoted Bible"));
    EXPECT_EQ(s[3].text, QStringLiteral("Read John 3:16-19 again."));
    EXPECT_EQ(s[4].text, verse(43, 3, 19)) << "only the verse the block did not quote";
  }
}

TEST_F(NoteSlidesTest, ANumberedOutlineUnderAReferenceIsNoQuotedPassage) {
  struct Case {
    const char* body;
    std::vector<Slide> expected;  // "%b": the book's name, "%v": the version title, "%16": John 3:16 in it
  };
  const Case cases[] = {
      {"Main part John 3:16 (three points)\n1. God loves\n2. God gives",
       {{"Main part John 3:16 (three points)\n1. God loves\n2. God gives", "", std::nullopt},
        {"%16", "%b 3:16 · %v", std::nullopt}}},
      {"# Body\nJohn 3:16 (three points)\n1. God loves",
       {{"John 3:16 (three points)\n1. God loves", "", "Body"}, {"%16", "%b 3:16 · %v", std::nullopt}}},
      // A quoted verse keeps its own slide, with the header's source.
      {"John 3:16 (Quoted Bible)\n16 For God so loved", {{"For God so loved", "John 3:16 · Quoted Bible", std::nullopt}}},
  };
  auto fill = [&](QString text) {
    // QString::replace changes the string in place, so the lambda takes its text by value and the
    // case table keeps its placeholders.
    return text.replace(QStringLiteral("%16"), verse(43, 3, 16))
        .replace(QStringLiteral("%v"), versionTitle())
        .replace(QStringLiteral("%b"), john());
  };
  for (const Case& c : cases) {
    std::vector<Slide> expected;
    for (const Slide& e : c.expected) {
      Slide slide = e;
      slide.text = fill(e.text);
      slide.caption = fill(e.caption);
      expected.push_back(slide);
    }
    EXPECT_EQ(slides({}, QString::fromUtf8(c.body)), expected) << c.body;
  }
  // The Korean outline as written: the reference's verse is shown, no verses 1 and 2 of the chapter.
  const auto korean = slides({}, QStringLiteral("본론 요 3:16 (세 가지 요점)\n1. 하나님의 사랑\n2. 독생자를 주심"));
  ASSERT_EQ(korean.size(), 2u);
  EXPECT_EQ(korean[0].text, QStringLiteral("본론 요 3:16 (세 가지 요점)\n1. 하나님의 사랑\n2. 독생자를 주심"));
  EXPECT_EQ(korean[1].text, verse(43, 3, 16));
  // Only the end of the caption is compared, which leaves open how the book is named before it.
  EXPECT_TRUE(korean[1].caption.endsWith(QStringLiteral(" 3:16 · ") + versionTitle())) << korean[1].caption.toStdString();
  // The manuscript fills the verse in after the outline.
  const QString manuscript =
      buildManuscript(*controller, {}, QStringLiteral("Main part John 3:16 (three points)\n1. God loves"));
  EXPECT_TRUE(manuscript.endsWith(QStringLiteral(")\n  16 ") + verse(43, 3, 16))) << manuscript.toStdString();
}

TEST_F(NoteSlidesTest, TheManuscriptFillsInVersesUpTo30PerReference) {
  const QString manuscript =
      buildManuscript(*controller, QStringLiteral("Title"), QStringLiteral("Psalm 119:1-40\n\nJohn 3\nJohn 3:16"));
  // Blank lines part the blocks: the title, then each of the two paragraphs followed by its
  // filled-in verses.
  const QStringList blocks = manuscript.split(QStringLiteral("\n\n"));
  ASSERT_EQ(blocks.size(), 5) << manuscript.right(400).toStdString();
  EXPECT_EQ(blocks[0], QStringLiteral("Title"));
  EXPECT_EQ(blocks[1], QStringLiteral("Psalm 119:1-40"));
  const QString psalms = verseRefLabel(*controller, 19, 119, 1).section(QLatin1Char(' '), 0, -2);
  const QStringList psalmLines = blocks[2].split(QLatin1Char('\n'));
  EXPECT_EQ(psalmLines[0],
            QStringLiteral("▶ ") + psalms + QStringLiteral(" 119:1-40 (") + versionTitle() + QLatin1Char(')'))
      << "the label keeps the whole range";
  // One label line and 30 verses; with the label at index 0, index 30 holds verse 30.
  EXPECT_EQ(psalmLines.size(), 31);
  EXPECT_EQ(psalmLines[30], QStringLiteral("  30 ") + verse(19, 119, 30));
  // The bare chapter reference is filled in with nothing, so only John 3:16 follows this
  // paragraph.
  EXPECT_EQ(blocks[3], QStringLiteral("John 3\nJohn 3:16"));
  EXPECT_EQ(blocks[4], QStringLiteral("▶ ") + john() + QStringLiteral(" 3:16 (") + versionTitle() +
                           QStringLiteral(")\n  16 ") + verse(43, 3, 16));
  const QString twenty = buildManuscript(*controller, {}, QStringLiteral("Psalm 119:1-20"));
  // The paragraph, a blank line, the label and 20 verses. All 20 appear, as the limit of 12
  // applies to slides and not to the manuscript.
  EXPECT_EQ(twenty.split(QLatin1Char('\n')).size(), 1 + 1 + 1 + 20);
}

TEST_F(NoteSlidesTest, WithoutABibleOnlyTheText) {
  controller->state<ReaderState>().currentVersion.reset();
  // The title is still trimmed and runs of blank lines still shrink to one; only the verse blocks
  // are left out.
  EXPECT_EQ(buildManuscript(*controller, QStringLiteral(" T "), QStringLiteral("John 3:16\nline\n\n\nnext")),
            QStringLiteral("T\n\nJohn 3:16\nline\n\nnext"));
  EXPECT_EQ(slides({}, QStringLiteral("John 3:16")).size(), 1u);
}

TEST_F(NoteSlidesTest, TheEditorPresentsSlidesAndCopiesTheManuscript) {
  Note note = initNote();
  note.title = QStringLiteral("Love");
  note.body = QStringLiteral("John 3:16");
  NoteEditorPage page(*controller, note);
  page.resize(900, 700);
  page.show();
  QApplication::processEvents();
  page.handleNoteMenu(QStringLiteral("slides"));
  PresentationView* view = nullptr;
  // The presentation is a window of its own, so it is looked for among the top-level widgets and
  // not below the page.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<PresentationView*>(w)) view = v;
  ASSERT_TRUE(view);
  // The title, the paragraph and the verse.
  EXPECT_EQ(view->deck().slides().size(), 3u);
  EXPECT_EQ(view->deck().slides()[0].text, QStringLiteral("Love"));
  // Closed before going on, because the search at the end fails on any presentation still visible.
  // The pointer isn't used after this.
  view->requestClose();
  QApplication::processEvents();

  page.handleNoteMenu(QStringLiteral("manuscript"));
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Love\n\nJohn 3:16\n\n▶ ")));
  EXPECT_EQ(page.lastMessage(), localize("구절 본문을 채운 원고를 복사했습니다"));

  // An empty note opens nothing.
  NoteEditorPage empty(*controller, initNote());
  empty.show();
  empty.handleNoteMenu(QStringLiteral("slides"));
  QApplication::processEvents();
  // Visibility is part of the test so that a closed view that still exists doesn't count as
  // opened.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<PresentationView*>(w) && w->isVisible());
}

}  // namespace note_slides_test
}  // namespace tarvene
