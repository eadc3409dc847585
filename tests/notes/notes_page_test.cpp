// The notes list: its tags, chips, counts and empty states; the new-note
// dialog and its templates; the paper painter on rendered images.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/error_hooks.h"
#include "core/text_excerpt.h"
#include "core/ui/elided_lines.h"
#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "notes/note_store.h"
#include "notes/note_templates.h"
#include "notes/notes_list.h"
#include "notes/paper_style.h"
#include "notes/ui/new_note_dialog.h"
#include "notes/ui/note_editor_page.h"
#include "notes/ui/notes_page.h"
#include "notes_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::noteTime;

TEST(NoteTags, ExtractionTable) {
  // Each case pairs a text with its tags in order of first appearance. A # opens no tag after a
  // letter, a digit, an underscore, an ampersand or another #, and "#123" is not a tag while "#1a"
  // is. Repeats are dropped but letter case counts: "#x_y, #x_y and #X" gives x_y and X. In "#x#y"
  // the second # follows a letter, so x stands alone.
  const std::vector<std::pair<QString, QStringList>> cases{
      {"a#b", {}},
      {"&#x", {}},
      {"##x", {}},
      {"_#x 1#x", {}},
      {"#123", {}},
      {"#1a", {"1a"}},
      {"(#x", {"x"}},
      {"#x_y, #x_y and #X", {"x_y", "X"}},
      {"오늘 #설교 준비 #묵상노트", {"설교", "묵상노트"}},
      {"말씀#설교", {}},
      {"#", {}},
      {"first\n#second", {"second"}},
      {"#x#y", {"x"}},
      {QString::fromUtf8("#\xF0\x9D\x92\x9C"
                         "b and \xF0\x9D\x92\x9C#z"),
       {QString::fromUtf8("\xF0\x9D\x92\x9C"
                          "b")}},
      {QString::fromUtf8("#\xD9\xA1\xD9\xA2"), {QString::fromUtf8("\xD9\xA1\xD9\xA2")}},
  };
  // The text is streamed so that a failure names the row it came from.
  for (const auto& [text, tags] : cases) EXPECT_EQ(extractNoteTags(text), tags) << text.toStdString();
}

TEST(NoteTemplates, BodiesAreByteExact) {
  setUiLang(UiLang::ko);
  // The day shows up in the sermon body alone, written as 2024-03-05; the devotion, study and
  // blank bodies do not change with it.
  const QDate day(2024, 3, 5);
  // The blank after each of "1.", "2." and "3." and the newline at the end belong to the body, so
  // an editor that strips trailing blanks from these strings would break the comparison.
  EXPECT_EQ(noteTemplateBody(NoteTemplate::sermon, day),
            QStringLiteral(
                "설교 제목\n날짜 : 2024-03-05\n\n본문 말씀\n\n서론\n\n본론\n1. \n2. \n3. \n\n적용과 결론\n\n기도\n"));
  EXPECT_EQ(noteTemplateBody(NoteTemplate::devotion, day),
            QStringLiteral("본문 말씀\n\n관찰\n\n묵상\n\n적용과 결론\n\n기도\n"));
  EXPECT_EQ(noteTemplateBody(NoteTemplate::study, day), QStringLiteral("학습 목표\n\n핵심 내용\n\n새 단어\n\n복습\n"));
  EXPECT_EQ(noteTemplateBody(NoteTemplate::blank, day), QString());
  setUiLang(UiLang::en);
  EXPECT_EQ(noteTemplateBody(NoteTemplate::devotion, day),
            QStringLiteral("Scripture\n\nObservation\n\nMeditation\n\nApplication and conclusion\n\nPrayer\n"));
  // The interface language is shared by the whole program. Korean is put back because some later
  // tests compare Korean texts without setting the language themselves.
  setUiLang(UiLang::ko);
}

// The colour of the pixel nearest (x, y) of a painted canvas.
QImage paintPaper(NotePaper paper, double spacing, double offset, double marginX, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  // A pixel the painter fails to fill stays magenta instead of taking the paper's background, so a
  // gap in the fill shows up in the checks for bare paper.
  image.fill(Qt::magenta);
  QPainter p(&image);
  PaperPainter{&paperStyleOf(paper), spacing, offset, marginX, true}.paint(p, w, h);
  return image;
}

// Anything other than the exact background colour counts as drawn, so the same check serves rules,
// grid lines, dots and the margin.
bool isLine(const QImage& image, int x, int y, NotePaper paper) {
  return image.pixelColor(x, y) != paperStyleOf(paper).background;
}

TEST(PaperPainter, RulesGridDotsAndMargin) {
  // Rules at 12 and 24 only on a canvas 30 high.
  QImage lined = paintPaper(NotePaper::lined, 12, 0, 0, 40, 30);
  // Spacing 12 gives rules at 12 and 24. Row 0 must stay bare although the offset is 0, and the
  // next rule, 36, would fall below the last row, 29.
  for (int y = 0; y < 30; ++y) EXPECT_EQ(isLine(lined, 20, y, NotePaper::lined), y == 12 || y == 24) << y;
  EXPECT_EQ(lined.pixelColor(20, 12), paperStyleOf(NotePaper::lined).line);

  // Grid: pitch 6, horizontal lines from 25 mod 6 = 1, vertical from 0.
  QImage grid = paintPaper(NotePaper::grid, 12, 25, 0, 40, 40);
  // Column 3 lies between the vertical lines at 0 and 6, so a hit there can come only from a
  // horizontal line.
  for (int y : {1, 7, 13, 19}) EXPECT_TRUE(isLine(grid, 3, y, NotePaper::grid)) << y;
  // Row 4 lies between the horizontal lines at 1 and 7 and column 3 between the vertical ones at 0
  // and 6, so this pixel has to be bare paper.
  EXPECT_FALSE(isLine(grid, 3, 4, NotePaper::grid));
  for (int x : {0, 6, 12, 18}) EXPECT_TRUE(isLine(grid, x, 4, NotePaper::grid)) << x;
  EXPECT_FALSE(isLine(grid, 3, 4, NotePaper::grid));
  QImage negative = paintPaper(NotePaper::grid, 12, -25, 0, 40, 40);
  // The remainder is taken as a positive number, -25 + 30 = 5, so a negative offset keeps the
  // lines in step with those of a positive one.
  EXPECT_TRUE(isLine(negative, 3, 5, NotePaper::grid));  // -25 mod 6 = 5

  // Dots: rows 12, 24, 36, 48, columns 6, 14, 22, 30, 38, 46.
  QImage dots = paintPaper(NotePaper::dots, 12, 0, 0, 50, 50);
  for (int y : {12, 24, 36, 48})
    for (int x : {6, 14, 22, 30, 38, 46}) EXPECT_TRUE(isLine(dots, x, y, NotePaper::dots)) << x << "," << y;
  // Column 10 is midway between the dots at 6 and 14, and row 18 below is midway between the rows
  // 12 and 24. Dots that grew into lines would be caught by one of the two checks.
  EXPECT_FALSE(isLine(dots, 10, 12, NotePaper::dots));
  EXPECT_FALSE(isLine(dots, 6, 18, NotePaper::dots));

  // The margin line is the legal pad's only, at the x given.
  QImage legal = paintPaper(NotePaper::legal, 12, 0, 18, 60, 30);
  // Row 5 is above the first rule at 12, so the colour found here comes from the margin line and
  // not from a rule crossing it.
  EXPECT_EQ(legal.pixelColor(18, 5), kMarginLineColor);
  // The other papers get the same margin position, 18, and have to ignore it.
  for (NotePaper paper : kAllPapers) {
    if (paper == NotePaper::legal) continue;
    QImage image = paintPaper(paper, 12, 0, 18, 60, 30);
    EXPECT_NE(image.pixelColor(18, 5), kMarginLineColor) << notePaperName(paper).toStdString();
  }
  // Plain draws only its fill.
  QImage plain = paintPaper(NotePaper::plain, 12, 0, 18, 30, 30);
  for (int y = 0; y < 30; ++y) EXPECT_FALSE(isLine(plain, 10, y, NotePaper::plain));
}

TEST(PaperPainter, RepaintsWhenThePaperOrTheGeometryChanges) {
  // The painter keeps a pointer to the style, so paperStyleOf has to return a reference that
  // outlives the painter, not one to a temporary.
  const PaperPainter a{&paperStyleOf(NotePaper::lined), 12, 0, 18, true};
  PaperPainter b = a;
  b.fillBackground = false;
  // A change of fillBackground alone does not ask for a repaint, so code that flips just this flag
  // cannot count on shouldRepaint to notice.
  EXPECT_FALSE(b.shouldRepaint(a));
  b.style = &paperStyleOf(NotePaper::legal);
  EXPECT_TRUE(b.shouldRepaint(a));
  PaperPainter c = a;
  c.lineSpacing = std::nan("");
  EXPECT_TRUE(c.shouldRepaint(a));
  // NaN is unequal even to itself, so a painter with such a spacing reports a change when compared
  // with itself. A shortcut that returned false for the same object would fail here.
  EXPECT_TRUE(c.shouldRepaint(c));
}

TEST(NewNoteDialogLook, Screenshots) {
  for (auto brightness : {Brightness::light, Brightness::dark}) {
    // The theme is applied before the dialog is built, so the dialog takes its colours from the
    // start.
    applyTheme(buildAppTheme(brightness));
    NewNoteDialog dialog;
    dialog.setTemplate(NoteTemplate::sermon);
    dialog.setPaper(NotePaper::legal);
    test::grabScreenshot(dialog, brightness == Brightness::dark ? QStringLiteral("new-note-dialog-dark")
                                                                : QStringLiteral("new-note-dialog-light"));
  }
  // The theme is shared by the whole program, so the light one is put back for the tests that
  // follow.
  applyTheme(buildAppTheme(Brightness::light));
}

// Each paper as a page shows it (rules 29 px apart, the legal pad's margin at
// 52 px) with its text colour over it.
TEST(PaperPainter, ScreenshotsOfTheSevenPapers) {
  for (NotePaper paper : kAllPapers) {
    // The image is not cleared here, so the painter's own fill has to cover it; otherwise the
    // screenshot would show leftover memory.
    QImage image(420, 260, QImage::Format_RGB32);
    QPainter p(&image);
    const PaperStyle& style = paperStyleOf(paper);
    PaperPainter{&style, 29, 10, 52, true}.paint(p, image.width(), image.height());
    p.setPen(style.text);
    p.setFont(QFont(uiFontFamily(), 15));
    // The baseline is 29 + 10 - 3 = 36, three pixels above the rule at 39; the next line sits at
    // 65, above the rule at 68. Starting at x = 64 leaves 12 pixels between the margin line at 52
    // and the text.
    p.drawText(QPointF(64, 29 + 10 - 3), paperLabel(paper));
    p.drawText(QPointF(64, 2 * 29 + 10 - 3), QStringLiteral("In the beginning was the Word."));
    // Painting is ended before the image is turned into a pixmap, so that no painter is still
    // active on it.
    p.end();
    QLabel label;
    label.setPixmap(QPixmap::fromImage(image));
    label.resize(image.size());
    test::grabScreenshot(label, QStringLiteral("paper-") + notePaperName(paper));
  }
}

// The uids of the rows a model shows, top to bottom.
QStringList shownUids(const NotesListModel& model) {
  QStringList out;
  for (int row = 0; row < model.rowCount(); ++row) out << model.summaryAt(row).uid;
  return out;
}

class NotesPageTest : public test::NotesTest {
 protected:
  // Moves the clock to nine o'clock on the given March day before saving, so the day decides the
  // note's place in a list sorted newest first. The clock stays there afterwards, and a later call
  // with a smaller day turns it back. The result is the stored note, whose uid the tests go on to
  // use; the save has to succeed, since its result is dereferenced unchecked.
  Note store(const QString& title, const QString& body, int day) {
    clock->setNow(noteTime(day));
    Note note = initNote();
    note.title = title;
    note.body = body;
    return *saveNoteWithRefs(*controller, note);
  }
  static QStringList chips(NotesPage& page) {
    QStringList out;
    for (auto* chip : page.findChildren<QAbstractButton*>(QStringLiteral("tag-chip"))) out << chip->text();
    return out;
  }
  static QString text(NotesPage& page, const char* name) {
    auto* label = page.findChild<QLabel*>(QString::fromLatin1(name));
    // A label that does not exist reads as an empty string, so the comparison with the expected
    // text fails instead of the test crashing.
    return label ? label->text() : QString();
  }
};

TEST_F(NotesPageTest, ChipsCountAllNotesWhileTheBarCountsTheShownOnes) {
  setUiLang(UiLang::ko);
  // This note has #설교 in both its title and its body but counts once for the chip; the second note
  // brings the count to 2. Its "요 3:16" is the one linked verse checked further down.
  store("설교 #설교", "요 3:16 #설교 again #은혜", 1);
  store("", "묵상 #설교\n둘째 줄", 2);
  store("Plain", "nothing here", 3);
  NotesPage page(*controller);
  EXPECT_EQ(chips(page), (QStringList{"#설교 2", "#은혜 1"}));
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 3개"));
  EXPECT_EQ(page.findChildren<QWidget*>(QStringLiteral("note-card")).size(), 3);

  page.selectTag(QStringLiteral("설교"));
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 2개"));
  EXPECT_EQ(chips(page), (QStringList{"#설교 2", "#은혜 1"}));
  // The search narrows the chosen tag further: of the two notes with #설교, only the second holds
  // 묵상, so the bar goes from 2 to 1 while the chips keep their counts.
  page.searchField()->setText(QStringLiteral("묵상"));
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 1개"));
  EXPECT_EQ(chips(page), (QStringList{"#설교 2", "#은혜 1"}));
  // The linked note shows its verse count; the untitled one its second line.
  page.searchField()->clear();
  page.selectTag(std::nullopt);
  EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("note-card-links")));
  EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("note-card-links"))->text(), QStringLiteral("이어진 구절 1곳"));
  page.resize(900, 640);
  test::grabScreenshot(page, QStringLiteral("notes-page-tags-light"));
  applyTheme(buildAppTheme(Brightness::dark));
  NotesPage dark(*controller);
  dark.resize(900, 640);
  test::grabScreenshot(dark, QStringLiteral("notes-page-tags-dark"));
  applyTheme(buildAppTheme(Brightness::light));
}

// The cards on screen by their titles.
std::map<QString, QWidget*> notesPageCardsByTitle(NotesPage& page) {
  // Cards are keyed by title, so two cards with the same title would share one entry and the size
  // checks would come out too small. The callers give their notes distinct titles.
  std::map<QString, QWidget*> cards;
  for (auto* card : page.findChildren<QWidget*>(QStringLiteral("note-card")))
    cards[card->findChild<QLabel*>(QStringLiteral("note-card-title"))->text()] = card;
  return cards;
}

TEST_F(NotesPageTest, ASearchKeepsTheCardsOfNotesStillShownAndTheRestAreMadeAnew) {
  setUiLang(UiLang::ko);
  store(QStringLiteral("은혜 #묵상"), QStringLiteral("첫 노트"), 1);
  store(QStringLiteral("Plain"), QStringLiteral("둘째"), 2);
  Note third = store(QStringLiteral("은혜로운 날"), QStringLiteral("셋째"), 3);
  NotesPage page(*controller);
  // Cards are compared by address: the same pointer under the same title means that the widget was
  // kept.
  const auto before = notesPageCardsByTitle(page);
  ASSERT_EQ(before.size(), 3u);

  // The word is part of the first and the third title but nowhere in the Plain note, so two cards
  // remain.
  page.searchField()->setText(QStringLiteral("은혜"));
  auto during = notesPageCardsByTitle(page);
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during.at(QStringLiteral("은혜 #묵상")), before.at(QStringLiteral("은혜 #묵상")));
  EXPECT_EQ(during.at(QStringLiteral("은혜로운 날")), before.at(QStringLiteral("은혜로운 날")));

  // A note changed behind the list's back (a restore) gets a card of its new
  // content at the next read, the others stay.
  third.body = QStringLiteral("은혜 고친 본문");
  third.updated = third.updated.addSecs(60);
  // The row goes straight into the database with no notice to the page, so the page learns of the
  // change only from the rebuild call. The note still matches the search, which keeps its card
  // among the two.
  db().writeNoteRow(third, {});
  page.rebuild();
  auto after = notesPageCardsByTitle(page);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after.at(QStringLiteral("은혜 #묵상")), before.at(QStringLiteral("은혜 #묵상")));
  EXPECT_NE(after.at(QStringLiteral("은혜로운 날")), before.at(QStringLiteral("은혜로운 날")));
  EXPECT_TRUE(after.at(QStringLiteral("은혜로운 날"))
                  ->findChild<ElidedLines*>(QStringLiteral("note-card-preview"))
                  ->text()
                  .contains(QStringLiteral("고친 본문")));

  // A theme change makes every card in its colours.
  applyTheme(buildAppTheme(Brightness::dark));
  // No turn of the event loop lies between the theme change and this check, so the page has to
  // replace its cards while applyTheme runs.
  for (const auto& [title, card] : notesPageCardsByTitle(page)) EXPECT_NE(card, after.at(title)) << title.toStdString();
  applyTheme(buildAppTheme(Brightness::light));
  page.searchField()->clear();
  EXPECT_EQ(notesPageCardsByTitle(page).size(), 3u);
}

TEST_F(NotesPageTest, CardsAreMadeAsTheListScrolls) {
  // The days run from 1 to 20 and start over, which keeps the dates inside March. Three notes
  // share each day.
  for (int i = 0; i < 60; ++i) store(QStringLiteral("note %1").arg(i), QStringLiteral("body"), 1 + i % 20);
  NotesPage page(*controller);
  page.resize(800, 600);
  page.show();
  test::settle();
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 60개"));
  EXPECT_LT(page.findChildren<QWidget*>(QStringLiteral("note-card")).size(), 60);
  auto* bar = page.findChild<QScrollArea*>(QStringLiteral("notes-list"))->verticalScrollBar();
  // Reaching the bottom makes more cards, which lengthens the list and moves the maximum further
  // down, so the jump is repeated with time to settle in between. Five rounds have to be enough
  // for all 60 cards.
  for (int round = 0; round < 5; ++round) {
    bar->setValue(bar->maximum());
    test::settle();
  }
  EXPECT_EQ(page.findChildren<QWidget*>(QStringLiteral("note-card")).size(), 60);
}

TEST_F(NotesPageTest, ASelectedTagThatVanishesIsCleared) {
  Note note = store("t", "#gone", 1);
  store("u", "other", 2);
  NotesPage page(*controller);
  page.selectTag(QStringLiteral("gone"));
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 1개"));
  note.body = QStringLiteral("no tag now");
  saveNoteWithRefs(*controller, note);  // the controller notifies: the page rebuilds
  // The edit took away the only note with the tag. A filter still set to it would leave an empty
  // list, so the page drops the choice and both notes show again.
  EXPECT_EQ(page.selectedTag(), std::nullopt);
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 2개"));
}

TEST_F(NotesPageTest, EmptyStates) {
  setUiLang(UiLang::ko);
  NotesPage page(*controller);
  EXPECT_EQ(
      text(page, "notes-empty"),
      QStringLiteral("노트가 없습니다.\n설교 준비·묵상·공부한 것을 적어 두세요.\n본문에 \"요 3:16\"처럼 쓰면 그 절과 "
                     "이어지고, \"#설교\"처럼 쓰면 태그로 모아 봅니다."));
  // Blanks only: no notes at all still gives the no-match text.
  page.searchField()->setText(QStringLiteral("  "));
  EXPECT_EQ(text(page, "notes-empty"), QStringLiteral("찾는 말이 든 노트가 없습니다."));
  // The save is announced to the page while the search field still holds its two blanks, so the
  // rebuilt list runs with that blank search.
  store("one", "body", 1);
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 1개"));  // blanks list every note
  page.searchField()->setText(QStringLiteral("zzz"));
  EXPECT_EQ(text(page, "notes-empty"), QStringLiteral("찾는 말이 든 노트가 없습니다."));
}

TEST_F(NotesPageTest, PreviewOfAnUntitledOneLineNote) {
  Note note = initNote();
  // The note has no title, so the first line of the body stands in for it on the card and is left
  // out of the preview. A body of one line therefore leaves nothing to preview.
  note.body = QStringLiteral("  only line  ");
  EXPECT_EQ(notePreview(note), QString());
  note.body = QStringLiteral("first\nsecond\nthird");
  EXPECT_EQ(notePreview(note), QStringLiteral("second third"));
  // With a title set, the first line goes back into the preview. Line breaks become blanks in both
  // cases.
  note.title = QStringLiteral("T");
  EXPECT_EQ(notePreview(note), QStringLiteral("first second third"));
}

NewNoteDialog* openDialog() {
  // Looks through the top-level windows of the program. Visibility is required so that a dialog
  // that was closed but not yet deleted is not taken for an open one.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<NewNoteDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

NoteEditorPage* openEditor() {
  // Unlike openDialog, this also returns a hidden editor. The tests delete the editor they opened,
  // because one left behind would satisfy the wait of the next test at once.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* e = qobject_cast<NoteEditorPage*>(w)) return e;
  return nullptr;
}

// A note far longer than any card shows, with a tag at its very end.
Note longNote(const QString& uid, const QString& title, int day) {
  Note note = initNote();
  note.uid = uid;
  note.title = title;
  // The parts are 4 characters, 2000 times 9 and 3, together 18007. The blank before the # is
  // needed, since a tag does not open straight after a letter.
  note.body = QStringLiteral("첫 줄\n") + QStringLiteral("가나다라 마바사 ").repeated(2000) + QStringLiteral(" #끝");
  note.updated = noteTime(day);
  return note;
}

TEST_F(NotesPageTest, ALongNoteIsListedByItsStartAndOpensWhole) {
  setUiLang(UiLang::ko);
  const Note untitled = longNote(QStringLiteral("long"), QString(), 2);
  // Written directly so that the uid and the time set in longNote are kept.
  db().writeNoteRow(untitled, {});
  store("short", "#끝 here too", 1);
  NotesPage page(*controller);
  page.resize(900, 700);
  page.show();
  test::settle();
  // The tag at the end of the megabyte counts; the card holds only the start.
  EXPECT_EQ(chips(page), (QStringList{"#끝 2"}));
  // The long note dates from day 2 and the short one from day 1, so cards[0] is the long note.
  const auto cards = page.findChildren<QWidget*>(QStringLiteral("note-card"));
  ASSERT_EQ(cards.size(), 2);
  auto* preview = cards[0]->findChild<ElidedLines*>(QStringLiteral("note-card-preview"));
  ASSERT_NE(preview, nullptr);
  EXPECT_LE(preview->text().size(), kExcerptChars);
  // The preview starts with the second line of the body, because the first line serves as the
  // title of an untitled note.
  EXPECT_TRUE(preview->text().startsWith(QStringLiteral("가나다라 마바사")));
  // The text held by the label and the text laid out on screen differ: shownText ends in an
  // ellipsis where the visible lines run out.
  EXPECT_TRUE(preview->shownText().endsWith(QChar(0x2026)));
  EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("note-card-title"))->text(), QStringLiteral("첫 줄"));
  // Searching reads the whole body; the chosen tag keeps the long note.
  page.searchField()->setText(QStringLiteral("#끝"));
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 2개"));
  page.searchField()->clear();
  page.selectTag(QStringLiteral("끝"));
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 2개"));

  QTest::mouseClick(page.findChildren<QWidget*>(QStringLiteral("note-card"))[0], Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return openEditor() != nullptr; }));
  EXPECT_EQ(openEditor()->note().body, untitled.body) << "the editor gets the whole note, not the card's start";
  // The editor is a window of its own and not a child of the page, so it is deleted here by hand.
  delete openEditor();
}

TEST_F(NotesPageTest, TheListKeepsItsPlaceAndFocusWhenANoteChangesElsewhere) {
  std::vector<Note> notes;
  for (int i = 0; i < 40; ++i) notes.push_back(store(QStringLiteral("note %1").arg(i), QStringLiteral("body"), 1 + i % 20));
  NotesPage page(*controller);
  page.resize(800, 600);
  page.show();
  // Keyboard focus goes to the active window, so the page is made active before a card is given
  // the focus.
  QApplication::setActiveWindow(&page);
  test::settle();
  auto* bar = page.findChild<QScrollArea*>(QStringLiteral("notes-list"))->verticalScrollBar();
  // The list must be able to scroll past 300. Otherwise setValue would stop at a lower maximum and
  // the later check for 300 would fail for the wrong reason.
  ASSERT_GT(bar->maximum(), 300);
  bar->setValue(300);
  test::settle();
  // The first card wholly in view takes the focus, as a Tab would give it.
  QWidget* focused = nullptr;
  // A card's y is compared with the scroll position, so a card at 300 or below has its top edge in
  // view. The first such card is taken.
  for (auto* card : page.findChildren<QWidget*>(QStringLiteral("note-card")))
    if (card->isVisible() && card->y() >= 300) {
      focused = card;
      break;
    }
  ASSERT_NE(focused, nullptr);
  focused->setFocus(Qt::TabFocusReason);
  const QString focusedTitle = focused->findChild<QLabel*>(QStringLiteral("note-card-title"))->text();
  ASSERT_TRUE(focused->hasFocus());

  // A note saved elsewhere (an older one, so the order stays) is announced to the page.
  Note changed = notes[0];
  changed.body = QStringLiteral("edited elsewhere");
  clock->setNow(changed.updated);
  controller->userDatabase->writeNoteRow(changed, {});
  // Writing the row sends no notice, so the test sends the one that a save would have sent.
  Q_EMIT notices(*controller).noteChanged(changed.uid);
  test::settle();
  EXPECT_EQ(bar->value(), 300) << "the list stays where it was";
  // The focus is looked up again and compared by title, so the test also accepts a card that was
  // made anew, as long as it shows the same note.
  QWidget* now = QApplication::focusWidget();
  ASSERT_NE(now, nullptr);
  ASSERT_EQ(now->objectName(), QStringLiteral("note-card"));
  EXPECT_EQ(now->findChild<QLabel*>(QStringLiteral("note-card-title"))->text(), focusedTitle);

  // A new search starts at the top.
  page.searchField()->setText(QStringLiteral("note"));
  test::settle();
  EXPECT_EQ(bar->value(), 0);
}

// The model behind the cards: one notice changes, moves, adds or removes one
// row and keeps the chips' counts, without reading the list again.
TEST_F(NotesPageTest, ANoteNoticeChangesOnlyItsRow) {
  const Note a = store("a #설교", "요 3:16", 1);
  const Note b = store("b", "#은혜 body", 2);
  const Note c = store("c", "plain", 3);
  NotesListModel model;
  model.reload(controller->userDatabase.get());
  const auto uids = [&] { return shownUids(model); };
  const auto chipTexts = [&] {
    QStringList out;
    for (const auto& [tag, count] : model.tags()) out << QStringLiteral("%1 %2").arg(tag).arg(count);
    return out;
  };
  ASSERT_EQ(uids(), (QStringList{c.uid, b.uid, a.uid}));
  // Row 2 is the oldest note, a, whose body names one verse.
  EXPECT_EQ(model.summaryAt(2).links, 1);
  // The signals are written down in the order they arrive. A "reset" among them would show that
  // the model read the whole list again instead of touching one row.
  QStringList events;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { events << "reset"; });
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int) { events << QStringLiteral("insert %1").arg(first); });
  QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                   [&](const QModelIndex&, int first, int) { events << QStringLiteral("remove %1").arg(first); });
  QObject::connect(&model, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex&) { events << QStringLiteral("change %1").arg(from.row()); });

  // Each step changes the store and then tells the model about one uid. An empty uid stands for a
  // note that is created by the step itself; an empty order leaves out the order check, because
  // the new uid is not known when the table is written.
  struct Step {
    const char* what;
    std::function<void()> act;
    QString uid;
    QStringList events, order, chips;
  };
  // The first two steps change this copy through the lambda's reference, and the filter checks
  // after the loop go on from it, so the steps have to run in the order listed.
  Note edited = b;
  const Step steps[] = {
      {"edited in place, order kept",
       [&] {
         // The time of the note stays as it was, so it keeps row 1 and the model reports a plain
         // change. With the added tag both a and b carry #설교, hence 2.
         edited.body = QStringLiteral("#은혜 #설교 more");
         db().writeNoteRow(edited, {});
       },
       b.uid, {"change 1"}, {c.uid, b.uid, a.uid}, {"설교 2", "은혜 1"}},
      {"saved now: to the top",
       [&] {
         clock->setNow(noteTime(4));
         // Day 4 is newer than day 3 of note c, so b leaves row 1 and comes back at row 0.
         edited = *saveNoteWithRefs(*controller, copyNoteWith(edited, {}, noteTime(4)));
       },
       b.uid, {"remove 1", "insert 0"}, {b.uid, c.uid, a.uid}, {"설교 2", "은혜 1"}},
      // Equal counts: in the order the newest notes first name them.
      {"deleted", [&] { deleteNote(*controller, a.uid); }, a.uid, {"remove 2"}, {b.uid, c.uid}, {"은혜 1", "설교 1"}},
      {"a new one", [&] { store("d", "#새", 6); }, {}, {"insert 0"}, {}, {"새 1", "은혜 1", "설교 1"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    events.clear();
    step.act();
    // The page hears the store; the model here is told directly.
    const QString uid = step.uid.isEmpty() ? db().listNoteSummaries().front().uid : step.uid;
    model.noteChanged(uid);
    EXPECT_EQ(events, step.events);
    if (!step.order.isEmpty()) {
      EXPECT_EQ(uids(), step.order);
    }
    EXPECT_EQ(chipTexts(), step.chips);
  }

  // Searching and a tag filter the rows; a note that stops holding the search leaves them.
  model.setFilter(QStringLiteral("more"), std::nullopt);
  EXPECT_EQ(uids(), QStringList{b.uid});
  edited.body = QStringLiteral("#은혜 gone");
  db().writeNoteRow(edited, {});
  events.clear();
  // The new body no longer holds "more", so the change of a note is reported as the removal of its
  // row.
  model.noteChanged(b.uid);
  EXPECT_EQ(events, QStringList{"remove 0"});
  EXPECT_EQ(model.rowCount(), 0);
  model.setFilter(QString(), QStringLiteral("은혜"));
  EXPECT_EQ(uids(), QStringList{b.uid});
  // The chosen tag's last note drops it: every note shows again.
  edited.body = QStringLiteral("no tags");
  db().writeNoteRow(edited, {});
  model.noteChanged(b.uid);
  EXPECT_EQ(model.selectedTag(), std::nullopt);
  // The three are b, c and the note added last; a was deleted in the third step.
  EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(NotesPageTest, TypingDeletingAndRetypingShowsTheNotesHoldingEachText) {
  const Note a = store("로마서 묵상", "본문은 8:28", 1);
  const Note b = store("Romans", "로마에서 쓴 편지", 2);
  Note c = store("시편", "Psalm 23 은혜", 3);
  NotesListModel model;
  model.reload(controller->userDatabase.get());
  const auto uids = [&] { return shownUids(model); };
  // Newest first; a search matches the title or the body, letter case as typed.
  const std::pair<const char*, QStringList> keys[] = {
      {"로", {b.uid, a.uid}},      {"로마", {b.uid, a.uid}},  {"로마서", {a.uid}},     {"로마서 8", {}},
      {"로마서", {a.uid}},         {"로마", {b.uid, a.uid}},  {"", {c.uid, b.uid, a.uid}}, {"은", {c.uid, a.uid}},
      {"  은혜 ", {c.uid}},        {"psalm", {}},             {"Psalm 2", {c.uid}},    {"8:28", {a.uid}},
  };
  // One model goes through the keys in turn, so each result is reached from the previous filter: a
  // longer word, a shorter one, none at all. The key is sought in one piece: "로마서 8" finds
  // nothing, although note a has 로마서 in its title and 8:28 in its body. Blanks around a key are
  // ignored, as "  은혜 " shows, while "psalm" does not match "Psalm".
  for (const auto& [key, shown] : keys) {
    SCOPED_TRACE(key);
    model.setFilter(QString::fromUtf8(key), std::nullopt);
    EXPECT_EQ(uids(), shown);
  }
  // A note edited elsewhere is searched by its new text, a deleted one not at all.
  c.body = QStringLiteral("8:28 다시");
  db().writeNoteRow(c, {});
  // The filter is still "8:28", the last key of the table. Note c did not match it before and
  // comes in by its new body, above a because it is newer.
  model.noteChanged(c.uid);
  EXPECT_EQ(uids(), (QStringList{c.uid, a.uid}));
  model.setFilter(QStringLiteral("은혜"), std::nullopt);
  // Nothing matches any more: the word stood only in the old body of c.
  EXPECT_EQ(uids(), QStringList{});
  deleteNote(*controller, a.uid);
  model.noteChanged(a.uid);
  model.setFilter(QStringLiteral("8:28"), std::nullopt);
  EXPECT_EQ(uids(), QStringList{c.uid});
}

TEST_F(NotesPageTest, OtherCardsStayAsTheyAreWhenOneNoteChanges) {
  for (int i = 0; i < 5; ++i) store(QStringLiteral("note %1").arg(i), QStringLiteral("body"), 1 + i);
  NotesPage page(*controller);
  page.resize(800, 900);
  page.show();
  test::settle();
  // The cards from top to bottom.
  const auto cards = [&] {
    auto list = page.findChildren<QWidget*>(QStringLiteral("note-card"));
    // Child widgets come in the order of the parent's child list, which need not be their order on
    // screen, so they are sorted by position.
    std::sort(list.begin(), list.end(), [](QWidget* x, QWidget* y) { return x->y() < y->y(); });
    return list;
  };
  const auto before = cards();
  ASSERT_EQ(before.size(), 5);
  // The oldest note, saved now, moves to the top; the four others keep their widgets.
  Note oldest = *db().findNoteByUid(page.model().summaryAt(4).uid);
  clock->setNow(noteTime(9));
  // Only the title is set here; the body of the copy stays that of the old note.
  NoteChanges retitle;
  retitle.title = QStringLiteral("moved");
  saveNoteWithRefs(*controller, copyNoteWith(oldest, retitle, noteTime(9)));
  test::settle();
  const auto after = cards();
  ASSERT_EQ(after.size(), 5);
  EXPECT_EQ(after[0]->findChild<QLabel*>(QStringLiteral("note-card-title"))->text(), QStringLiteral("moved"));
  // Position i + 1 is used because the moved note now takes the top place and pushes the other
  // four down by one.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(before.contains(after[i + 1])) << "card " << i + 1 << " was made again";
  EXPECT_FALSE(before.contains(after[0]));
  EXPECT_EQ(text(page, "notes-count"), QStringLiteral("노트 5개"));
}

TEST_F(NotesPageTest, PreviewsShowWholeLinesAtEveryWidth) {
  setUiLang(UiLang::ko);
  // The sentence has 20 characters and is repeated 20 times. These 400 characters have to overflow
  // two lines even at the widest page, 900.
  store("긴 노트", QStringLiteral("말씀을 묵상하며 적은 긴 글입니다. ").repeated(20), 1);
  store("짧은 노트", "한 줄", 2);
  for (const int width : {480, 640, 900}) {
    SCOPED_TRACE(width);
    NotesPage page(*controller);
    page.resize(width, 800);
    page.show();
    test::settle();
    const auto previews = page.findChildren<ElidedLines*>(QStringLiteral("note-card-preview"));
    ASSERT_EQ(previews.size(), 2);
    for (ElidedLines* preview : previews) {
      const int lines = preview->shownLineCount();
      EXPECT_GE(lines, 1);
      EXPECT_LE(lines, 2);
      // Every line it lays out gets its full height: nothing is cut through.
      EXPECT_GE(preview->height(), lines * preview->fontMetrics().lineSpacing());
      // The width is known only after layout, so the height is checked against what the label asks
      // for at the width it really got.
      EXPECT_GE(preview->height(), preview->heightForWidth(preview->width()));
    }
    // Newest first: the short note in one line, the long one in two ending in an ellipsis.
    EXPECT_EQ(previews[0]->shownLineCount(), 1);
    EXPECT_EQ(previews[1]->shownLineCount(), 2);
    EXPECT_TRUE(previews[1]->shownText().endsWith(QChar(0x2026)));
    if (width == 480) test::grabScreenshot(page, QStringLiteral("notes-page-480"));
  }
}

TEST_F(NotesPageTest, MarkupTypedInANoteShowsAsTyped) {
  store("<b>x</b>", "<i>y</i> &amp; <br>z", 1);
  // This note has no title, so its first line, markup included, takes the title's place and the
  // second becomes the preview. Being newer, it is card 0.
  store("", "<b>first</b>\n<u>second</u>", 2);
  NotesPage page(*controller);
  page.resize(800, 600);
  page.show();
  test::settle();
  const auto cards = page.findChildren<QWidget*>(QStringLiteral("note-card"));
  ASSERT_EQ(cards.size(), 2);
  const struct {
    int card;
    QString title, preview;
  } cases[] = {{0, "<b>first</b>", "<u>second</u>"}, {1, "<b>x</b>", "<i>y</i> &amp; <br>z"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    auto* title = cards[c.card]->findChild<QLabel*>(QStringLiteral("note-card-title"));
    EXPECT_EQ(title->text(), c.title);
    // A QLabel left on its default format guesses whether a text is rich text, and would show
    // "<b>x</b>" as a bold x. The text() check alone would not notice this, as it returns the
    // string that was set.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_TRUE(cards[c.card]->findChild<ElidedLines*>()->shownText().endsWith(c.preview));
  }
  test::grabScreenshot(page, QStringLiteral("notes-page-markup"));
}

TEST_F(NotesPageTest, ABlankTemplateStoresNothingAndOpensTheEditor) {
  NotesPage page(*controller);
  page.show();
  // createNewNote waits for the dialog to be answered, so it is spawned and runs alongside the
  // test, which can then click the buttons.
  spawn(page.createNewNote());
  ASSERT_TRUE(test::waitUntil([] { return openDialog() != nullptr; }));
  NewNoteDialog* dialog = openDialog();
  EXPECT_EQ(dialog->chosenPaper(), NotePaper::lined);
  EXPECT_EQ(dialog->chosenTemplate(), NoteTemplate::blank);
  QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("create-note")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return openEditor() != nullptr; }));
  // The editor is already open at this point, so the note exists there and not in the database.
  EXPECT_EQ(count("notes"), 0);
  delete openEditor();
}

TEST_F(NotesPageTest, ADevotionNoteIsStoredWithItsHeadingsAndPaper) {
  setUiLang(UiLang::ko);
  NotesPage page(*controller);
  page.show();
  spawn(page.createNewNote());
  ASSERT_TRUE(test::waitUntil([] { return openDialog() != nullptr; }));
  NewNoteDialog* dialog = openDialog();
  QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("template-devotion")), Qt::LeftButton);
  QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("new-paper-kraft")), Qt::LeftButton);
  EXPECT_EQ(dialog->chosenPaper(), NotePaper::kraft);
  QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("create-note")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([] { return openEditor() != nullptr; }));
  const auto notes = db().listNotes();
  // Unlike a blank note, one with template text is in the database by the time the editor opens.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].body, QStringLiteral("본문 말씀\n\n관찰\n\n묵상\n\n적용과 결론\n\n기도\n"));
  EXPECT_EQ(notes[0].look.paper, NotePaper::kraft);
  // Only the paper was chosen in the dialog; text size 17 and line spacing 1.7 are what a new note
  // starts with.
  EXPECT_EQ(notes[0].look.size, 17);
  EXPECT_EQ(notes[0].look.lineSpacing, 1.7);
  delete openEditor();
}

TEST_F(NotesPageTest, ASermonNoteCarriesTodaysDate) {
  setUiLang(UiLang::ko);
  // Half an hour before midnight in local time. In a zone behind UTC the UTC date is already 6
  // March, so the expected 2024-03-05 comes out there only if the local date is used.
  clock->setNow(QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::LocalTime));
  // No controller is passed, so the date comes from the process-wide Clock, which the fixture has
  // pointed at its fake one.
  const Note note = createNoteFromTemplate(QStringLiteral(" Title "), NoteTemplate::sermon, NotePaper::grid);
  // Blanks around the title are kept by this function.
  EXPECT_EQ(note.title, QStringLiteral(" Title "));
  EXPECT_TRUE(note.body.startsWith(QStringLiteral("설교 제목\n날짜 : 2024-03-05\n")));
  EXPECT_EQ(note.look.paper, NotePaper::grid);
}

}  // namespace
}  // namespace tarvene
