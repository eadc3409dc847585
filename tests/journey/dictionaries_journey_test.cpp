// The dictionaries through the program's own composition: King James from the
// welcome page, Abbott-Smith from the module manager; the rail's "사전" shows
// the dictionary list, whose Abbott-Smith card opens the dictionary screen.
// "ἀγάπη" finds its one entry and shows it; "Aaron" is no headword, so the
// explanations that name him come under the note; "αγαπη" typed without
// accents finds ἀγάπη. An update of the module while the screen is open lets
// it go ("사전 받기") and takes it up again; the screen reads in English too.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "dictionaries/dictionary_list_page.h"
#include "dictionaries/dictionary_screen.h"
#include "dictionaries/concise_lexicon_page.h"
#include "home/app_update.h"
#include "original/concise_lexicon.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

void clickSection(HomeFrame* frame, Section section) {
  ASSERT_NE(frame->rail(), nullptr);
  RailEntry* entry = frame->rail()->entry(section);
  ASSERT_NE(entry, nullptr) << "the rail offers the section";
  entry->click();
}

QStringList shownHeadwords(const DictionaryScreen& screen) {
  QStringList out;
  for (const DictionaryEntry& e : screen.results()) out << e.headword;
  return out;
}

// A letter at a time, as typed (the test keyboard knows no Greek keys): the search runs on each.
void typeWord(DictionaryScreen* screen, const QString& word) {
  screen->field()->clear();
  screen->field()->setFocus();
  for (const QChar letter : word) screen->field()->insert(QString(letter));
  ASSERT_EQ(screen->field()->text(), word);
}

TEST(JourneyDictionaries, ListScreenFoldedSearchAndAnUpdate) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));

  clickSection(frame, Section::library);
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ModuleManagerPage>(window) != nullptr; }));
  ASSERT_TRUE(journey::downloadFromManager(window, c, QStringLiteral("dict-abbott-smith")));

  clickSection(frame, Section::dictionaries);
  DictionaryListPage* list = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (list = journey::shownChild<DictionaryListPage>(window)) != nullptr; }));
  ListRow* card = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    return (card = journey::shownChild<ListRow>(*list, QStringLiteral("dictionary-card-module-dict-abbott-smith")));
  })) << "the installed dictionary has its card";
  EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("애벗-스미스 신약 헬라어 사전"));
  EXPECT_FALSE(list->findChild<QWidget*>(QStringLiteral("dictionary-card-get")));
  test::grabScreenshot(window, QStringLiteral("journey-dictionary-list-ko"));
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());

  DictionaryScreen* screen = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (screen = journey::shownChild<DictionaryScreen>(window)) != nullptr; }));
  ASSERT_TRUE(screen->module());
  EXPECT_EQ(screen->module()->id(), QStringLiteral("dict-abbott-smith"));
  EXPECT_TRUE(screen->isWide());

  typeWord(screen, QStringLiteral("ἀγάπη"));
  EXPECT_EQ(shownHeadwords(*screen), QStringList{"ἀγάπη"});
  ASSERT_TRUE(screen->selectedEntry());
  EXPECT_TRUE(screen->selectedEntry()->body.contains(QStringLiteral("love")));
  test::grabScreenshot(window, QStringLiteral("journey-dictionary-agape-ko"));

  // λόγος: its opening line whole (the source breaks it inside the brackets), its Hebrew words in the line's order.
  typeWord(screen, QStringLiteral("λόγος"));
  ASSERT_TRUE(screen->selectedEntry());
  EXPECT_TRUE(screen->selectedEntry()->body.startsWith(
      QStringLiteral("λόγος, -ου, ὁ (< λέγω), [in LXX chiefly for דָּבָר, also for אֵמֶר, מִלָּה, etc.;]\n")))
      << screen->selectedEntry()->body.left(120).toStdString();
  EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("dictionary-entry"))
                  ->text()
                  .contains(QStringLiteral("<p dir=\"ltr\"")));
  test::grabScreenshot(window, QStringLiteral("journey-dictionary-logos-ko"));

  typeWord(screen, QStringLiteral("Aaron"));
  EXPECT_TRUE(screen->foundInBodies());
  EXPECT_TRUE(shownHeadwords(*screen).contains(QStringLiteral("Ἀαρών")));
  auto* note = screen->findChild<QLabel*>(QStringLiteral("dictionary-body-note"));
  ASSERT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), QStringLiteral("표제어에는 없어 뜻풀이에서 찾았습니다."));
  test::grabScreenshot(window, QStringLiteral("journey-dictionary-aaron-ko"));

  typeWord(screen, QStringLiteral("αγαπη"));
  EXPECT_FALSE(screen->foundInBodies());
  ASSERT_FALSE(screen->results().empty());
  EXPECT_EQ(screen->results().front().headword, QStringLiteral("ἀγάπη"));

  // An update of the open dictionary: released while its file is replaced, then taken up again.
  const auto& catalogue = c.moduleManager->catalogue();
  ASSERT_TRUE(catalogue);
  const CatalogueEntry* entry = catalogueEntryById(*catalogue, QStringLiteral("dict-abbott-smith"));
  ASSERT_TRUE(entry);
  bool releasedWhileReplaced = false;
  const int listener = c.addModuleListener([&](const QString& id) {
    if (id != QLatin1String("dict-abbott-smith")) return;
    auto* get = screen->findChild<QWidget*>(QStringLiteral("dictionary-get"));
    releasedWhileReplaced = !screen->module() && get && get->isVisible();
  });
  test::await(installCatalogueEntry(c, *entry));
  c.removeModuleListener(listener);
  EXPECT_TRUE(releasedWhileReplaced) << "the page offered \"사전 받기\" while the file was replaced";
  ASSERT_TRUE(test::waitUntil([&] { return screen->module() != nullptr; }));
  EXPECT_EQ(screen->module()->id(), QStringLiteral("dict-abbott-smith"));
  EXPECT_EQ(screen->field()->text(), QStringLiteral("αγαπη"));
  EXPECT_EQ(screen->results().front().headword, QStringLiteral("ἀγάπη"));

  // In English the screen reads again in place and keeps what was typed.
  typeWord(screen, QStringLiteral("Aaron"));
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(test::waitUntil([&] {
    screen = journey::shownChild<DictionaryScreen>(window);
    return screen && screen->findChild<QLabel*>(QStringLiteral("dictionary-body-note"))->text() ==
                         QStringLiteral("Not among the headwords; found in the explanations.");
  }));
  EXPECT_EQ(screen->field()->text(), QStringLiteral("Aaron"));
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::grabScreenshot(window, QStringLiteral("journey-dictionary-aaron-en"));
  setUiLanguage(c, UiLang::ko);
  ASSERT_TRUE(journey::crossFadeDone(window));
  popToFirstPage(screen);
  test::settle();
}

// The concise Greek lexicon from the dictionary list: its Korean search finds
// the words of love by their Korean meaning, in the Korean and the English program.
TEST(JourneyDictionaries, ConciseGreekLexiconFindsWordsByTheirKoreanMeaning) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  clickSection(frame, Section::dictionaries);
  DictionaryListPage* list = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (list = journey::shownChild<DictionaryListPage>(window)) != nullptr; }));
  ListRow* card = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    return (card = journey::shownChild<ListRow>(*list, QStringLiteral("dictionary-card-concise-grc"))) != nullptr;
  })) << "the concise Greek lexicon lies beside the program";
  EXPECT_TRUE(card->subtitleLabel()->text().contains(QStringLiteral("한국어·영어 뜻 검색")));
  QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
  ConciseLexiconPage* page = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    page = journey::shownChild<ConciseLexiconPage>(window);
    return page && page->lexicon();
  }));
  for (const UiLang lang : {UiLang::ko, UiLang::en}) {
    setUiLanguage(c, lang);
    ASSERT_TRUE(test::waitUntil([&] {
      page = journey::shownChild<ConciseLexiconPage>(window);
      return page && page->lexicon();
    }));
    page->field()->clear();
    page->field()->setFocus();
    page->field()->insert(QStringLiteral("사랑"));
    ASSERT_TRUE(test::waitUntil([&] { return !page->results().empty(); }));
    QStringList lemmas;
    for (const ConciseEntry* e : page->results()) lemmas << e->lemma.normalized(QString::NormalizationForm_C);
    EXPECT_TRUE(lemmas.contains(QStringLiteral("ἀγάπη"))) << lemmas.join(' ').toStdString();
    EXPECT_TRUE(lemmas.contains(QStringLiteral("ἀγαπάω"))) << lemmas.join(' ').toStdString();
    for (const ConciseEntry* e : page->results()) {
      if (e->id != QLatin1String("G26")) continue;
      EXPECT_EQ(e->glossKo.value_or(QString()), QStringLiteral("사랑"));
    }
    ASSERT_TRUE(journey::crossFadeDone(window));
    test::grabScreenshot(window, lang == UiLang::ko ? QStringLiteral("journey-concise-greek-love-ko")
                                                    : QStringLiteral("journey-concise-greek-love-en"));
  }
  setUiLanguage(c, UiLang::ko);
  ASSERT_TRUE(journey::crossFadeDone(window));
  popToFirstPage(journey::shownChild<ConciseLexiconPage>(window));
  test::settle();
}

}  // namespace
}  // namespace tarvene
