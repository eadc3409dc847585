// A reader's first steps into the original languages through the program's own
// composition: King James from the welcome page, the Hebrew Bible from the
// module manager; Genesis 1:1's verse sheet offers "원어", whose word sheet
// shows the verse right to left and its seven words, first with the card that
// leads to the module manager for the lexicon, then, once the lexicon is
// installed there, with their meanings. The study pane's word buttons open the
// word study of their number; with the cross-reference module, Matthew 1:23's
// study pane shows one cross reference, which opens Isaiah 7:14, as the row
// of Matthew 1:23's verse sheet does.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <map>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "original/study_section.h"
#include "original_ui/verse_word_sheet.h"
#include "original_ui/word_study_page.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "study/ui/verse_study_pane.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

void clickOriginalRail(HomeFrame* frame, Section section) {
  ASSERT_NE(frame->rail(), nullptr);
  RailEntry* entry = frame->rail()->entry(section);
  ASSERT_NE(entry, nullptr);
  entry->click();
}

QWidget* actionTile(QWidget& window, const QString& label) {
  auto* sheet = journey::shownChild<VerseActionSheet>(window);
  return sheet ? sheet->findChild<QWidget*>(QStringLiteral("action-") + label) : nullptr;
}

void clickWidget(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->click();
    return;
  }
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

std::vector<ListRow*> wordRows(VerseWordSheet* sheet) {
  std::vector<ListRow*> rows;
  for (ListRow* row : sheet->findChildren<ListRow*>(QStringLiteral("word-row")))
    if (row->isVisible()) rows.push_back(row);
  std::sort(rows.begin(), rows.end(),
            [](ListRow* a, ListRow* b) { return a->property("wordIndex").toInt() < b->property("wordIndex").toInt(); });
  return rows;
}

// Every row of a word with a number ends with a Korean meaning, not Strong's English.
void expectKoreanMeanings(const std::vector<ListRow*>& rows) {
  static const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));
  for (ListRow* row : rows) {
    const QString title = row->titleLabel()->text();
    if (title == QStringLiteral("번호 없음")) continue;
    const QStringList lines = row->subtitleLabel()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << title.toStdString();
    EXPECT_TRUE(hangul.match(lines[1]).hasMatch()) << title.toStdString() << ": " << lines[1].toStdString();
  }
}

VerseWordSheet* shownSheet(QWidget& window) {
  VerseWordSheet* sheet = nullptr;
  test::waitUntil([&] { return (sheet = journey::shownChild<VerseWordSheet>(window)) != nullptr; });
  return sheet;
}

TEST(JourneyOriginalWords, WordSheetLexiconAndCrossReferences) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));

  // The Hebrew Bible from the library section.
  clickOriginalRail(frame, Section::library);
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ModuleManagerPage>(window) != nullptr; }));
  ASSERT_TRUE(journey::downloadFromManager(window, c, QStringLiteral("hbo-oshb")));
  clickOriginalRail(frame, Section::bible);
  ReaderPage* page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);

  // Genesis 1:1 → the verse sheet → "원어".
  goToChapter(c, 1, 1, 1);
  page->rebuildNow();
  ASSERT_NE(journey::tapVerse(page, 1), nullptr);
  QWidget* original = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (original = actionTile(window, QStringLiteral("원어"))) != nullptr; }))
      << "the verse sheet offers the original words while the Hebrew Bible holds the book";
  clickWidget(original);
  VerseWordSheet* sheet = shownSheet(window);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->title(), QStringLiteral("창세기 1:1 원어"));
  auto* hebrew = sheet->findChild<QLabel*>("word-sheet-original");
  ASSERT_NE(hebrew, nullptr);
  EXPECT_EQ(hebrew->property("direction").toString(), QStringLiteral("rtl"));

  auto* english = sheet->findChild<QLabel*>("word-sheet-current");
  ASSERT_NE(english, nullptr);
  EXPECT_TRUE(english->text().startsWith(QStringLiteral("In the beginning God created")));
  ASSERT_EQ(wordRows(sheet).size(), 7u);
  // The verse line holds the first word as its row shows it.
  EXPECT_TRUE(hebrew->text().contains(wordRows(sheet)[0]->findChild<QLabel*>("word-surface")->text()));
  EXPECT_EQ(wordRows(sheet)[2]->titleLabel()->text(), QStringLiteral("H430"));
  EXPECT_EQ(wordRows(sheet)[2]->subtitleLabel()->text(), QStringLiteral("명사 남성 복수 절대형"));
  EXPECT_EQ(wordRows(sheet)[0]->subtitleLabel()->text(), QStringLiteral("전치사 + 명사 여성 단수 절대형"));
  test::grabScreenshot(window, QStringLiteral("journey-word-sheet-without-lexicon-ko"));

  // Without the lexicon the card leads to the module manager; the lexicon installed there fills the meanings.
  auto* card = sheet->findChild<ListRow*>("lexicon-missing-card");
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->isVisible());
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ModuleManagerPage>(window) != nullptr; }));
  ASSERT_TRUE(journey::downloadFromManager(window, c, QStringLiteral("lexicon-strongs")));
  ASSERT_TRUE(journey::downloadFromManager(window, c, QStringLiteral("crossref-web")));
  ASSERT_TRUE(popPage(journey::shownChild<ModuleManagerPage>(window)));
  ASSERT_TRUE(test::waitUntil([&] {
    sheet = journey::shownChild<VerseWordSheet>(window);
    return sheet && !sheet->findChild<ListRow*>("lexicon-missing-card") && wordRows(sheet).size() == 7 &&
           wordRows(sheet)[2]->subtitleLabel()->text().contains(QLatin1Char('\n'));
  })) << "the sheet shows the meanings once the lexicon is installed";
  const auto rows = wordRows(sheet);
  expectKoreanMeanings(rows);
  EXPECT_TRUE(rows[2]->titleLabel()->text().contains(QString::fromUtf8("אֱלֹהִים")));
  EXPECT_TRUE(rows[2]->titleLabel()->text().contains(QStringLiteral("엘로힘 · H430")));
  EXPECT_EQ(rows[2]->subtitleLabel()->text(), QStringLiteral("명사 남성 복수 절대형\n하나님, 신들"));
  test::grabScreenshot(window, QStringLiteral("journey-word-sheet-genesis-1-1-ko"));
  // In English the sheet reads again in place: its title, the morphology word by word.
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(test::waitUntil([&] {
    sheet = journey::shownChild<VerseWordSheet>(window);
    return sheet && sheet->title() == QStringLiteral("Genesis 1:1 original text") && wordRows(sheet).size() == 7 &&
           wordRows(sheet)[2]->subtitleLabel()->text() ==
               QStringLiteral("noun masculine plural absolute\ngods in the ordinary sense");
  })) << (sheet ? sheet->title().toStdString() : std::string());
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-word-sheet-genesis-1-1-en"));
  setUiLanguage(c, UiLang::ko);
  ASSERT_TRUE(test::waitUntil([&] {
    sheet = journey::shownChild<VerseWordSheet>(window);
    return sheet && sheet->title() == QStringLiteral("창세기 1:1 원어");
  }));
  ASSERT_TRUE(journey::crossFadeDone(window));
  clickWidget(sheet->findChild<QToolButton*>("page-back"));
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<VerseWordSheet>(window) == nullptr; }));

  // Esther 8:9, the longest verse, with its names and Persian words: a Korean meaning on every numbered row.
  goToChapter(c, 17, 8, 9);
  test::settle();
  page = journey::shownReader(frame);
  ASSERT_NE(journey::tapVerse(page, 9), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return (original = actionTile(window, QStringLiteral("원어"))) != nullptr; }));
  clickWidget(original);
  sheet = shownSheet(window);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return wordRows(sheet).size() > 40; }));
  expectKoreanMeanings(wordRows(sheet));
  test::grabScreenshot(window, QStringLiteral("journey-word-sheet-esther-8-9-ko"));
  clickWidget(sheet->findChild<QToolButton*>("page-back"));
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<VerseWordSheet>(window) == nullptr; }));

  // The study pane's original words: a button per word opens the sheet at it; "자세히" opens it too.
  goToChapter(c, 1, 1, 1);
  // The language switches above remake the section's page on a later turn: take the page once it is settled.
  test::settle();
  page = journey::shownReader(frame);
  ASSERT_NE(journey::tapVerse(page, 1), nullptr);
  QWidget* guide = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (guide = actionTile(window, QStringLiteral("본문 안내"))) != nullptr; }));
  clickWidget(guide);
  VerseStudyPane* pane = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (pane = journey::shownChild<VerseStudyPane>(window)) != nullptr; }));
  QPushButton* word = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    const auto buttons = pane->findChildren<QPushButton*>("study-word-button");
    for (QPushButton* b : buttons)
      if (b->isVisible() && b->property("wordIndex").toInt() == 2) word = b;
    return buttons.size() == 7 && word;
  }));
  EXPECT_TRUE(word->toolTip().contains(QStringLiteral("하나님, 신들")));
  {
    // Hebrew reads from the right: the verse's first word is the rightmost button of its row.
    std::map<int, QPushButton*> byIndex;
    for (QPushButton* b : pane->findChildren<QPushButton*>("study-word-button"))
      byIndex[b->property("wordIndex").toInt()] = b;
    ASSERT_EQ(byIndex.size(), 7u);
    const QRect first(byIndex[0]->mapTo(&window, QPoint(0, 0)), byIndex[0]->size());
    const QRect second(byIndex[1]->mapTo(&window, QPoint(0, 0)), byIndex[1]->size());
    EXPECT_EQ(first.top(), second.top());
    EXPECT_GT(first.left(), second.right()) << "the first word stands right of the second";
  }
  test::grabScreenshot(window, QStringLiteral("journey-study-pane-words-genesis-1-1-ko"));
  // A word with its number opens the number's word study.
  word->click();
  WordStudyPage* study = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (study = journey::shownChild<WordStudyPage>(window)) != nullptr; }));
  EXPECT_EQ(study->strongId(), QStringLiteral("H430"));
  clickWidget(study->findChild<QToolButton*>("page-back"));
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<WordStudyPage>(window) == nullptr; }));
  pane = journey::shownChild<VerseStudyPane>(window);
  ASSERT_NE(pane, nullptr);
  clickWidget(pane->findChild<QPushButton*>("study-words-details"));
  ASSERT_NE(shownSheet(window), nullptr);
  popToFirstPage(journey::shownChild<VerseWordSheet>(window));
  test::settle();

  // Matthew 3:3: the voice in the wilderness, with the other gospels' parallels and the prophet it quotes.
  goToChapter(c, 40, 3, 3);
  page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  page->rebuildNow();
  ASSERT_NE(journey::tapVerse(page, 3), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return (guide = actionTile(window, QStringLiteral("본문 안내"))) != nullptr; }));
  clickWidget(guide);
  StudySection* refs = nullptr;
  QStringList targets;
  ASSERT_TRUE(test::waitUntil([&] {
    pane = journey::shownChild<VerseStudyPane>(window);
    refs = pane ? pane->findChild<StudySection*>("study-crossrefs") : nullptr;
    if (!refs) return false;
    targets.clear();
    for (ListRow* row : refs->findChildren<ListRow*>("study-crossref-row")) targets << row->titleLabel()->text();
    return targets.size() >= 3;
  })) << (refs ? refs->titleLabel()->text().toStdString() : std::string("no section"));
  // Mark 1:2-3, Luke 3:4 and Isaiah 40:3 under the books' abbreviations.
  const auto& books = c.state<ReaderState>().books;
  const auto abbreviation = [&](int id) {
    for (const auto& b : books)
      if (b.id == id) return b.abbreviation;
    return QString();
  };
  for (const auto& [book, place] : std::vector<std::pair<int, const char*>>{{41, "1:2-3"}, {42, "3:4"}, {23, "40:3"}}) {
    const QString expected = abbreviation(book) + QLatin1Char(' ') + QString::fromUtf8(place);
    EXPECT_TRUE(targets.contains(expected)) << expected.toStdString() << " in " << targets.join(", ").toStdString();
  }
  if (auto* scroll = pane->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(refs);
  test::grabScreenshot(window, QStringLiteral("journey-study-pane-crossref-matthew-3-3-ko"));
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(test::waitUntil([&] {
    pane = journey::shownChild<VerseStudyPane>(window);
    refs = pane ? pane->findChild<StudySection*>("study-crossrefs") : nullptr;
    return refs && refs->titleLabel()->text().startsWith(QStringLiteral("Cross references"));
  })) << (refs ? refs->titleLabel()->text().toStdString() : std::string("no section"));
  ASSERT_TRUE(journey::crossFadeDone(window));
  if (auto* scroll = pane->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(refs);
  test::grabScreenshot(window, QStringLiteral("journey-study-pane-crossref-matthew-3-3-en"));
  setUiLanguage(c, UiLang::ko);
  ASSERT_TRUE(journey::crossFadeDone(window));
  if (auto* open = journey::shownChild<VerseStudyPane>(window)) popToFirstPage(open);
  test::settle();

  // Matthew 1:23: the study pane's cross references open Isaiah 7:14, the note's own first.
  goToChapter(c, 40, 1, 23);
  page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  page->rebuildNow();
  ASSERT_NE(journey::tapVerse(page, 23), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return (guide = actionTile(window, QStringLiteral("본문 안내"))) != nullptr; }));
  clickWidget(guide);
  ASSERT_TRUE(test::waitUntil([&] {
    pane = journey::shownChild<VerseStudyPane>(window);
    refs = pane ? pane->findChild<StudySection*>("study-crossrefs") : nullptr;
    return refs && refs->titleLabel()->text().startsWith(QStringLiteral("관주 ")) &&
           refs->findChild<ListRow*>("study-crossref-row");
  })) << (refs ? refs->titleLabel()->text().toStdString() : std::string("no section"));
  auto* target = refs->findChild<ListRow*>("study-crossref-row");
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->titleLabel()->text().endsWith(QStringLiteral("7:14")));
  EXPECT_TRUE(target->subtitleLabel()->text().contains(QStringLiteral("virgin")));
  test::grabScreenshot(window, QStringLiteral("journey-study-pane-crossref-matthew-1-23-ko"));
  QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  auto& reader = c.state<ReaderState>();
  ASSERT_TRUE(test::waitUntil([&] { return reader.book == 23 && reader.chapter == 7; }));
  EXPECT_EQ(reader.flashVerse, 14);

  // The verse sheet's own cross-reference row opens the verse as well, not the top of its chapter.
  if (auto* open = journey::shownChild<VerseStudyPane>(window)) popToFirstPage(open);
  test::settle();
  goToChapter(c, 40, 1, 23);
  page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  page->rebuildNow();
  ASSERT_NE(journey::tapVerse(page, 23), nullptr);
  ListRow* sheetRow = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    auto* verseSheet = journey::shownChild<VerseActionSheet>(window);
    return verseSheet && (sheetRow = verseSheet->findChild<ListRow*>("cross-reference-row")) != nullptr;
  }));
  QTest::mouseClick(sheetRow, Qt::LeftButton, {}, sheetRow->rect().center());
  ASSERT_TRUE(test::waitUntil([&] { return reader.book == 23 && reader.chapter == 7; }));
  EXPECT_EQ(reader.targetVerse, 14);
  EXPECT_EQ(reader.flashVerse, 14);
}

}  // namespace
}  // namespace tarvene
