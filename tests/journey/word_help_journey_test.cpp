// A reader of the KJV asking about its words in the program's own reader: a
// click on "grace" pins the word card with its listen and details buttons;
// without the English word help, "자세히" offers "낱말 도우미 받기", which
// installs it through the job dialog, and the card then shows the senses and
// the IPA; "단어장에 넣기" turns into "단어장에 있음"; with the people and places
// installed "Moses" answers "모세 (사람 이름)" and its "자세히" opens his page;
// "hath" shows its archaic entry.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "atlas_ui/atlas_pages.h"
#include "core/app_controller.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/elided_lines.h"
#include "core/ui/hover_card.h"
#include "dictionaries/wordhelp/word_popup.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_manager.h"
#include "reader/data/navigation.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "support/test_support.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

// Where in the list's viewport the word stands in the verse's text.
std::optional<QPoint> wordPoint(VerseList* list, int verse, const QString& word) {
  list->scrollToVerse(verse);
  test::settle();
  VerseListView* view = list->view();
  const int index = list->paragraphIndexForVerse(verse);
  const QRect shown = view->paragraphViewportRect(index);
  const auto& paragraph = view->paragraphs()[static_cast<size_t>(index)];
  for (int y = shown.top() + 2; y < shown.bottom(); y += 4)
    for (int x = shown.left(); x < shown.right(); x += 3) {
      const auto hit = paragraph->wordAt(QPointF(x, y) - QPointF(shown.topLeft()));
      if (hit && hit->word == word) return QPoint(x, y);
    }
  return std::nullopt;
}

// Clicks the word in the reader the frame shows now (a language switch makes
// its lists anew) and waits for its pinned card.
QWidget* clickWord(HomeFrame* frame, int verse, const QString& word) {
  HoverCardHost::instance().hide();
  test::settle();
  ReaderPage* page = journey::shownReader(frame);
  VerseList* list = page ? journey::shownList(page) : nullptr;
  if (!list) return nullptr;
  const auto at = wordPoint(list, verse, word);
  if (!at) return nullptr;
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, *at);
  if (!test::waitUntil([] { return HoverCardHost::instance().isPinned(); })) return nullptr;
  return HoverCardHost::instance().card();
}

QString wordHelpLabelText(QWidget* root, const char* name) {
  if (!root) return {};
  auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

template <typename T>
T* cardChild(const char* name) {
  QWidget* card = HoverCardHost::instance().card();
  return card ? card->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

WordPopupView* shownFullPopup(QWidget& window) {
  WordPopupView* popup = nullptr;
  test::waitUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* p : top->findChildren<WordPopupView*>(QStringLiteral("word-popup")))
        if (p->isVisible()) popup = p;
    if (!popup) popup = journey::shownChild<WordPopupView>(window, QStringLiteral("word-popup"));
    return popup != nullptr;
  });
  return popup;
}

void closeFullPopup(WordPopupView* popup) {
  if (!popup) return;
  if (QWidget* top = popup->window(); top && top->isWindow() && top != popup) top->close();
  test::settle();
}

TEST(JourneyWordHelp, MeaningsDownloadVocabularyNamesAndOldForms) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ReaderPage* page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  goToChapter(c, 1, 6, 8);  // "But Noah found grace in the eyes of the LORD."
  page->rebuildNow();
  VerseList* list = journey::shownList(page);
  ASSERT_NE(list, nullptr);

  // A pinned compact card with its two buttons; the module is offered.
  QWidget* card = clickWord(frame, 8, QStringLiteral("grace"));
  ASSERT_NE(card, nullptr) << "a click on a word pins its card";
  EXPECT_EQ(wordHelpLabelText(card, "word-headline"), QStringLiteral("grace"));
  ASSERT_NE(cardChild<QPushButton>("word-listen"), nullptr);
  auto* details = cardChild<QPushButton>("word-details");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->text(), QStringLiteral("자세히"));
  EXPECT_FALSE(wordHelpLabelText(card, "wordhelp-missing").isEmpty());
  test::grabScreenshot(window, QStringLiteral("word-help-card-without-module"));

  // "자세히": the full popup offers the word help and installs it through the job dialog.
  details->click();
  WordPopupView* popup = shownFullPopup(window);
  ASSERT_NE(popup, nullptr);
  QPushButton* get = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    get = popup->findChild<QPushButton*>(QStringLiteral("wordhelp-download-button"));
    return get && get->isVisible();
  }));
  EXPECT_TRUE(get->text().startsWith(QStringLiteral("낱말 도우미 받기"))) << get->text().toStdString();
  EXPECT_TRUE(get->text().endsWith(QStringLiteral(" MB)"))) << "the catalogue gives its size";
  get->click();
  ASSERT_TRUE(test::waitUntil([&] { return c.moduleManager->installedRecord(QStringLiteral("wordhelp-en")); }, 60000));
  EXPECT_TRUE(test::waitUntil([&] { return journey::shownChild<BottomSheet>(window) != nullptr; }))
      << "the job dialog follows the install";
  for (BottomSheet* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
  closeFullPopup(popup);

  // The card now has the senses and the IPA.
  card = clickWord(frame, 8, QStringLiteral("grace"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(wordHelpLabelText(card, "word-reading"), QStringLiteral("[ɡreɪs]"));
  EXPECT_NE(cardChild<QLabel>("word-section-en"), nullptr);
  EXPECT_EQ(cardChild<QLabel>("wordhelp-missing"), nullptr);
  EXPECT_EQ(cardChild<QLabel>("word-not-found"), nullptr);
  test::grabScreenshot(window, QStringLiteral("word-help-card"));

  // "단어장에 넣기" in the full popup turns into "단어장에 있음".
  cardChild<QPushButton>("word-details")->click();
  popup = shownFullPopup(window);
  ASSERT_NE(popup, nullptr);
  auto* chip = popup->findChild<QPushButton*>(QStringLiteral("vocab-chip"));
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->text(), QStringLiteral("단어장에 넣기"));
  test::grabScreenshot(*popup->window(), QStringLiteral("word-help-popup"));
  chip->click();
  EXPECT_EQ(chip->text(), QStringLiteral("단어장에 있음"));
  EXPECT_FALSE(chip->isEnabled());
  EXPECT_TRUE(vocabStore(c).contains(QStringLiteral("en"), QStringLiteral("grace")));
  closeFullPopup(popup);

  // In English the card reads in English.
  HoverCardHost::instance().hide();
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::settle();
  card = clickWord(frame, 8, QStringLiteral("grace"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(cardChild<QPushButton>("word-details")->text(), QStringLiteral("Details"));
  EXPECT_EQ(wordHelpLabelText(card, "word-section-en"), QStringLiteral("English meaning"));
  test::grabScreenshot(window, QStringLiteral("word-help-card-en"));
  HoverCardHost::instance().hide();
  setUiLanguage(c, UiLang::ko);
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::settle();
  page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);

  // "hath" shows its archaic entry.
  goToChapter(c, 1, 3, 1);  // "Yea, hath God said, Ye shall not eat of every tree of the garden?"
  page->rebuildNow();
  card = clickWord(frame, 1, QStringLiteral("hath"));
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(wordHelpLabelText(card, "word-archaic").contains(QStringLiteral("has"))) << wordHelpLabelText(card, "word-archaic").toStdString();

  // "he" (in "And he said unto the woman") is the pronoun, with its Korean meaning: not helium, not a letter.
  const auto cardTexts = [] {
    QStringList texts;
    if (QWidget* shown = HoverCardHost::instance().card())
      for (QWidget* child : shown->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(child)) texts << label->text();
        if (auto* lines = qobject_cast<ElidedLines*>(child)) texts << lines->text();
      }
    return texts.join(QLatin1Char('\n'));
  };
  card = clickWord(frame, 1, QStringLiteral("he"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(wordHelpLabelText(card, "word-headline"), QStringLiteral("he"));
  const QString he = cardTexts();
  EXPECT_TRUE(he.contains(QStringLiteral("· the male person or animal already spoken of"))) << he.toStdString();
  EXPECT_TRUE(he.contains(QStringLiteral("그, 그가"))) << he.toStdString();
  EXPECT_FALSE(he.contains(QStringLiteral("element"))) << he.toStdString();
  EXPECT_FALSE(he.contains(QStringLiteral("letter of"))) << he.toStdString();
  test::grabScreenshot(window, QStringLiteral("word-help-card-he-ko"));
  cardChild<QPushButton>("word-details")->click();
  popup = shownFullPopup(window);
  ASSERT_NE(popup, nullptr);
  QStringList popupTexts;
  for (QLabel* label : popup->findChildren<QLabel*>()) popupTexts << label->text();
  EXPECT_TRUE(popupTexts.contains(QStringLiteral("대명사"))) << popupTexts.join(" | ").toStdString();
  test::grabScreenshot(*popup->window(), QStringLiteral("word-help-popup-he-ko"));
  closeFullPopup(popup);
  // In English the part of speech reads "Pronoun".
  HoverCardHost::instance().hide();
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::settle();
  card = clickWord(frame, 1, QStringLiteral("he"));
  ASSERT_NE(card, nullptr);
  cardChild<QPushButton>("word-details")->click();
  popup = shownFullPopup(window);
  ASSERT_NE(popup, nullptr);
  popupTexts.clear();
  for (QLabel* label : popup->findChildren<QLabel*>()) popupTexts << label->text();
  EXPECT_TRUE(popupTexts.contains(QStringLiteral("Pronoun"))) << popupTexts.join(" | ").toStdString();
  test::grabScreenshot(*popup->window(), QStringLiteral("word-help-popup-he-en"));
  closeFullPopup(popup);
  HoverCardHost::instance().hide();
  setUiLanguage(c, UiLang::ko);
  ASSERT_TRUE(journey::crossFadeDone(window));
  test::settle();

  // With the people and places: Moses answers with his Korean name and page.
  HoverCardHost::instance().hide();
  ASSERT_TRUE(journey::downloadFromLibrary(window, frame, {"facts-strongs"}));
  frame->rail()->entry(Section::bible)->click();
  page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  goToChapter(c, 2, 2, 10);  // "... and she called his name Moses"
  page->rebuildNow();
  card = clickWord(frame, 10, QStringLiteral("Moses"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(wordHelpLabelText(card, "word-name"), QStringLiteral("모세 (사람 이름)"));
  auto* person = cardChild<QPushButton>("word-name-details");
  ASSERT_NE(person, nullptr);
  person->click();
  FactsPage* moses = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (moses = journey::shownChild<FactsPage>(window)) != nullptr; }));
  EXPECT_FALSE(HoverCardHost::instance().isShown());
}

}  // namespace
}  // namespace tarvene
