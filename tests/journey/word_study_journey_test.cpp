// A reader studies a Hebrew word through the program's own composition: the
// KJV from the welcome page, the Hebrew Bible, the Greek New Testament and the
// lexicon from the module manager; Genesis 1:1's word sheet opens H430's word
// study (2,598 occurrences, the book chart, the KJV's renderings with "god"
// one group of ten), whose "문법으로 찾기" lists the noun's verses; a Greek
// search for aorist active imperatives lists its words and a tapped hit shows
// the verse in the reader with every page closed; the menu sheet's "원어 사전"
// finds H430 however it is spelled, in Korean and in English.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/normalize_original_text.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/segmented_picker.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "original_ui/grammar_search_page.h"
#include "original_ui/hit_list_view.h"
#include "original_ui/original_lexicon_page.h"
#include "original_ui/verse_word_sheet.h"
#include "original_ui/word_study_page.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// One window is carried through the whole journey: each stage starts on the page the stage before
// left open, so the stages can't be reordered. The modules are installed first, then a verse's
// action sheet leads to its word sheet, the word study and the grammar search, and the lexicon is
// reached from the menu afterwards. Pages and search results can appear late, so the test polls
// for them with waitUntil before touching them. The helpers tap a hit list's row through its
// rectangle and set one grammar selector. What a click did is then read from the pages' accessors
// and the reader's state.
void tapRow(HitListView* list, int row) {
  ASSERT_NE(list, nullptr);
  ASSERT_LT(row, list->rowCountShown());
  const QRect rect = list->rowRect(row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Finds the selector by object name, so the key "tense" leads to "grammar-selector-tense", and
// waits for it to be visible. The option is picked by its data code, not by its label, which keeps
// the choice independent of the interface language.
void chooseOption(GrammarSearchPage* page, const char* key, const QString& code) {
  QComboBox* combo = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    combo = page->findChild<QComboBox*>(QStringLiteral("grammar-selector-") + QLatin1String(key));
    return combo && combo->isVisible();
  })) << key;
  // findData gives -1 for a code the selector doesn't offer.
  const int index = combo->findData(code);
  ASSERT_GE(index, 0) << key;
  combo->setCurrentIndex(index);
  // QComboBox sends activated only when a user picks an item; setCurrentIndex alone doesn't send
  // it, so it is emitted by hand.
  Q_EMIT combo->activated(index);  // as the user's choice
  // Returning only once the page holds this choice keeps the next selector or the search from
  // running ahead of it.
  ASSERT_TRUE(test::waitUntil([&] { return page->selection().count(QString::fromLatin1(key)) == 1; })) << key;
}

// The exact figures checked here (2598, 2605, ten renderings) come from the installed modules'
// data, so a module with other data needs other figures.
TEST(JourneyWordStudy, FromTheWordSheetToTheGrammarSearchAndTheLexicon) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ASSERT_NE(frame->rail(), nullptr);
  frame->rail()->entry(Section::library)->click();
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ModuleManagerPage>(window) != nullptr; }));
  // The later stages need all three: the Hebrew text for the word sheet, the Greek one for the
  // imperatives, the lexicon for the dictionary page. The first failed install ends the test.
  for (const char* id : {"hbo-oshb", "grc-sblgnt", "lexicon-strongs"})
    ASSERT_TRUE(journey::downloadFromManager(window, c, QString::fromLatin1(id))) << id;
  frame->rail()->entry(Section::bible)->click();
  ReaderPage* reader = journey::shownReader(frame);
  ASSERT_NE(reader, nullptr);

  // Genesis 1:1 → "원어" → the row of H430.
  goToChapter(c, 1, 1, 1);
  // Rebuilds the list at once, so that the verse tapped next is the one in Genesis 1.
  reader->rebuildNow();
  VerseActionSheet* sheet = journey::tapVerse(reader, 1);
  ASSERT_NE(sheet, nullptr);
  QWidget* original = nullptr;
  // The entry is looked for in whichever action sheet is shown at each poll; the pointer from
  // tapVerse is only checked for null.
  ASSERT_TRUE(test::waitUntil([&] {
    auto* shown = journey::shownChild<VerseActionSheet>(window);
    return shown && (original = shown->findChild<QWidget*>(QStringLiteral("action-원어"))) != nullptr;
  }));
  QTest::mouseClick(original, Qt::LeftButton, {}, original->rect().center());
  VerseWordSheet* words = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (words = journey::shownChild<VerseWordSheet>(window)) != nullptr; }));
  ListRow* elohim = nullptr;
  // Word indexes count from 0, so index 2 is the verse's third word, אֱלֹהִים, after בְּרֵאשִׁית
  // and בָּרָא.
  for (ListRow* row : words->findChildren<ListRow*>(QStringLiteral("word-row")))
    if (row->property("wordIndex").toInt() == 2) elohim = row;
  ASSERT_NE(elohim, nullptr);
  QTest::mouseClick(elohim, Qt::LeftButton, {}, elohim->rect().center());

  WordStudyPage* study = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (study = journey::shownChild<WordStudyPage>(window)) != nullptr; }));
  EXPECT_EQ(study->strongId(), QStringLiteral("H430"));
  EXPECT_EQ(study->findChild<ListRow*>("word-study-occurrences")->titleLabel()->text(),
            QStringLiteral("이 낱말이 나오는 곳 2598번"));
  EXPECT_NE(study->findChild<QWidget*>("word-study-book-chart"), nullptr);
  auto* graph = study->findChild<QLabel*>("translation-graph-header");
  ASSERT_NE(graph, nullptr);
  // This total needn't equal the occurrences above: 2598 counts places in the Hebrew, 2605 the
  // renderings in the KJV.
  EXPECT_EQ(graph->text(), QStringLiteral("킹제임스 성경 (KJV)에서 옮긴 말 (10가지, 2605번)"));
  QWidget* first = study->findChild<QWidget*>("rendering-row");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->property("key"), QStringLiteral("god"));
  // The Korean meaning under the word, and its forms whatever their accents: אֱלֹהִים once, first.
  auto* meaning = study->findChild<QLabel*>("word-study-definition");
  ASSERT_NE(meaning, nullptr);
  EXPECT_EQ(meaning->text(), QStringLiteral("하나님, 신들"));
  std::vector<ListRow*> forms;
  for (ListRow* row : study->findChildren<ListRow*>("word-study-form")) forms.push_back(row);
  // findChildren follows the object tree, not the screen, so the rows are sorted by their y to
  // make forms[0] the topmost.
  std::sort(forms.begin(), forms.end(), [](ListRow* a, ListRow* b) { return a->y() < b->y(); });
  ASSERT_FALSE(forms.empty());
  int elohimRows = 0;
  for (ListRow* row : forms) {
    auto* surface = row->findChild<QLabel*>("word-study-form-surface");
    ASSERT_NE(surface, nullptr);
    // Both sides go through originalFormKey, so rows that differ only in accents get the same key;
    // a count of 2 would mean such spellings were listed apart.
    if (originalFormKey(surface->text()) == originalFormKey(QString::fromUtf8("אֱלֹהִים"))) ++elohimRows;
  }
  EXPECT_EQ(elohimRows, 1);
  EXPECT_EQ(originalFormKey(forms[0]->findChild<QLabel*>("word-study-form-surface")->text()),
            originalFormKey(QString::fromUtf8("אֱלֹהִים")));
  const QString firstCount = forms[0]->findChild<QLabel*>("word-study-form-count")->text();
  // chopped(1) takes off the one character after the number; toInt gives 0 for text that isn't
  // purely a number, which would fail the check.
  EXPECT_GE(firstCount.chopped(1).toInt(), 600) << firstCount.toStdString();
  // A picture taken during the cross-fade would show two pages blended.
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-word-study-h430-ko"));
  // Serves only the second picture: it scrolls to the last form and back to the top, and no check
  // depends on it.
  if (auto* scroll = study->findChild<QScrollArea*>()) {
    scroll->ensureWidgetVisible(forms.back());
    test::settle();
    test::grabScreenshot(window, QStringLiteral("journey-word-study-h430-forms-ko"));
    scroll->verticalScrollBar()->setValue(0);
  }

  // "문법으로 찾기": the noun's verses, searched at once.
  auto* grammarButton = study->findChild<QPushButton*>("word-study-grammar");
  ASSERT_NE(grammarButton, nullptr);
  grammarButton->click();
  GrammarSearchPage* grammar = nullptr;
  // The page can be up before its search has finished, and the checks below dereference result(),
  // so both are waited for.
  ASSERT_TRUE(test::waitUntil([&] {
    grammar = journey::shownChild<GrammarSearchPage>(window);
    return grammar && grammar->result();
  }));
  EXPECT_FALSE(grammar->greek());
  EXPECT_EQ(grammar->result()->wordCount, 2598);
  // The total and the list are separate figures: wordCount covers all 2598 words found, while the
  // list shows 500 rows.
  EXPECT_EQ(grammar->findChild<HitListView*>("grammar-hits")->rowCountShown(), 500);
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-grammar-search-h430-ko"));

  // Greek: verb, aorist, active, imperative, and no number.
  auto* testament = grammar->findChild<SegmentedPicker*>("grammar-testament");
  ASSERT_NE(testament, nullptr);
  QTest::mouseClick(testament, Qt::LeftButton, {}, testament->segmentRect(0).center());
  ASSERT_TRUE(test::waitUntil([&] { return grammar->greek(); }));
  // Emptied so that no word number carried into this page narrows the Greek search.
  grammar->wordField()->clear();
  chooseOption(grammar, "pos", QStringLiteral("V-"));
  chooseOption(grammar, "tense", QStringLiteral("A"));
  chooseOption(grammar, "voice", QStringLiteral("A"));
  chooseOption(grammar, "mood", QStringLiteral("D"));
  auto* find = grammar->findChild<QPushButton*>("grammar-search-button");
  ASSERT_NE(find, nullptr);
  find->click();
  HitListView* hits = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    hits = grammar->findChild<HitListView*>("grammar-hits");
    return grammar->result() && hits && hits->isVisible();
  }));
  EXPECT_GT(grammar->result()->wordCount, 500);
  // Copied by value, because the tap closes the page that owns the result and the hit is compared
  // afterwards.
  const GrammarHit hit = grammar->result()->hits[3];
  EXPECT_FALSE(hits->row(3).accent.isEmpty()) << "each hit shows its matching forms";
  test::grabScreenshot(window, QStringLiteral("journey-grammar-search-imperatives-ko"));
  tapRow(hits, 3);
  auto& state = c.state<ReaderState>();
  // The reader must have moved to the hit's chapter and the search page must be gone; either alone
  // could come first.
  ASSERT_TRUE(test::waitUntil([&] {
    return state.book == hit.book && state.chapter == hit.chapter && !journey::shownChild<GrammarSearchPage>(window);
  }));
  EXPECT_EQ(state.flashVerse, hit.verse);
  // The word study and the word sheet were opened before the search page, so they have to close
  // along with it.
  EXPECT_EQ(journey::shownChild<WordStudyPage>(window), nullptr);
  EXPECT_EQ(journey::shownChild<VerseWordSheet>(window), nullptr);

  // The menu sheet's "원어 사전" finds H430 however it is spelled.
  for (const UiLang lang : {UiLang::ko, UiLang::en}) {
    setUiLanguage(c, lang);
    test::settle();
    // Both rounds open the menu from the home section, wherever the round before ended.
    setSection(c, Section::home);
    frame->openMenuSheet();
    ListRow* entry = nullptr;
    // The Korean text is the key for localize, so the same comparison finds the entry in either
    // language. Rows that aren't visible are passed over.
    ASSERT_TRUE(test::waitUntil([&] {
      for (auto* row : window.findChildren<ListRow*>(QStringLiteral("menu-row")))
        if (row->isVisible() && row->accessibleName() == localize("원어 사전")) entry = row;
      return entry != nullptr;
    }));
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    OriginalLexiconPage* lexicon = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (lexicon = journey::shownChild<OriginalLexiconPage>(window)) != nullptr; }));
    // Lower case, an inner space and a leading zero must each lead to the single entry H430. The
    // results are read straight after setText, so the search has to answer without a delay.
    for (const char* spelling : {"h430", "H 430", "H0430"}) {
      lexicon->searchField()->setText(QString::fromLatin1(spelling));
      ASSERT_EQ(lexicon->results().size(), 1u) << spelling;
      EXPECT_EQ(lexicon->results()[0].id, QStringLiteral("H430")) << spelling;
    }
    ASSERT_TRUE(journey::crossFadeDone(window));
    test::grabScreenshot(window,
                         QStringLiteral("journey-lexicon-h430-") + QLatin1String(lang == UiLang::ko ? "ko" : "en"));
    // Its row opens the word study.
    tapRow(lexicon->resultList(), 0);
    // study is assigned anew here, as the page it pointed to earlier has been closed.
    ASSERT_TRUE(test::waitUntil([&] {
      study = journey::shownChild<WordStudyPage>(window);
      return study && study->strongId() == QStringLiteral("H430");
    }));
    if (lang == UiLang::en) {
      EXPECT_EQ(study->findChild<ListRow*>("word-study-occurrences")->titleLabel()->text(),
                QStringLiteral("Where this word occurs: 2598 times"));
      ASSERT_TRUE(journey::crossFadeDone(window));
      test::grabScreenshot(window, QStringLiteral("journey-word-study-h430-en"));
    }
    // Closes the study and the lexicon beneath it, so the second round doesn't build on the first
    // one's pages.
    popToFirstPage(study);
    test::settle();
  }
  // localize takes no controller, so the language is shared by the process; Korean is put back for
  // the tests that run after this one.
  setUiLanguage(c, UiLang::ko);
  test::settle();
}

}  // namespace
}  // namespace tarvene
