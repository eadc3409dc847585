// A reader resting the pointer in the program's own reader: on the number of
// Genesis 1:1 a card shows after a moment, first with nothing but the line that
// nothing is there, then with the memo just written, then with the Hebrew text
// once the Hebrew Bible is installed; with the reader on the Hebrew Bible the
// word אֱלֹהִים shows its lexical form, number and parsing, a tap pins the card,
// the pointer leaving keeps it and a tap beside it closes it; in English the
// card reads in English. With the people-and-places module, Genesis 23:2's card
// and verse sheet name Abraham, Sarah and Hebron (with Canaan and Kirjath-arba).
#include <gtest/gtest.h>

#include <tuple>

#include <QLabel>
#include <QTest>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/elided_lines.h"
#include "core/ui/hover_card.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "original/original_modules.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

void openRailSection(HomeFrame* frame, Section section) {
  ASSERT_NE(frame->rail(), nullptr);
  RailEntry* entry = frame->rail()->entry(section);
  ASSERT_NE(entry, nullptr);
  entry->click();
}

// Where in the list's viewport the pointer finds a target of the verse's first
// line that `wanted` accepts; none when the line has none.
std::optional<QPoint> hoverTargetPoint(VerseList* list, int verse,
                                  const std::function<bool(const ParagraphHoverTarget&)>& wanted) {
  if (!journey::verseInView(list, verse)) list->scrollToVerse(verse);
  test::settle();
  VerseListView* view = list->view();
  const int index = list->paragraphIndexForVerse(verse);
  const QRect shown = view->paragraphViewportRect(index);
  for (int y = shown.top() + 8; y < shown.top() + 40; y += 4)
    for (int x = shown.left(); x < shown.right(); x += 2) {
      const auto target = view->paragraphs()[static_cast<size_t>(index)]->hoverTargetAt(QPointF(x, y) - QPointF(shown.topLeft()));
      if (target && wanted(*target)) return target->rect.center().toPoint() + shown.topLeft();
    }
  return std::nullopt;
}

bool isVerseNumberTarget(const ParagraphHoverTarget& t) { return t.kind == ParagraphHoverTarget::Kind::verseNumber; }

// Beside the text in the verse's marker column, level with `at`: no target there.
QPoint besideHoverTargets(VerseList* list, int verse, QPoint at) {
  const QRect shown = list->view()->paragraphViewportRect(list->paragraphIndexForVerse(verse));
  return {shown.right() - 8, at.y()};
}

QStringList hoverCardTexts(const char* name) {
  QStringList out;
  QWidget* card = HoverCardHost::instance().card();
  if (!card) return out;
  for (auto* w : card->findChildren<QWidget*>(QString::fromLatin1(name))) {
    if (auto* label = qobject_cast<QLabel*>(w)) out << label->text();
    if (auto* lines = qobject_cast<ElidedLines*>(w)) out << lines->text();
  }
  return out;
}

// Rests the pointer on `at` and waits for the card, which must not come at once.
bool restUntilCardShown(VerseList* list, QPoint at) {
  auto& host = HoverCardHost::instance();
  QTest::mouseMove(list->view()->viewport(), at);
  if (host.isShown()) return false;
  return test::waitUntil([&] { return host.isShown(); });
}

bool leaveUntilCardHidden(VerseList* list, int verse, QPoint from) {
  QTest::mouseMove(list->view()->viewport(), besideHoverTargets(list, verse, from));
  return test::waitUntil([] { return !HoverCardHost::instance().isShown(); });
}

TEST(JourneyHoverCards, VerseNumbersOriginalWordsAndPeople) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ReaderPage* page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  goToChapter(c, 1, 1, 1);
  page->rebuildNow();
  VerseList* list = journey::shownList(page);
  ASSERT_NE(list, nullptr);

  // Without the Hebrew Bible: the line that the verse has nothing of its own.
  auto number = hoverTargetPoint(list, 1, isVerseNumberTarget);
  ASSERT_TRUE(number) << "the verse number is a target";
  ASSERT_TRUE(restUntilCardShown(list, *number));
  EXPECT_EQ(hoverCardTexts("verse-info-title"), QStringList{QStringLiteral("창세기 1:1")});
  EXPECT_EQ(hoverCardTexts("verse-info-empty"), QStringList{QStringLiteral("관주·메모·노트가 없습니다.")});
  ASSERT_TRUE(leaveUntilCardHidden(list, 1, *number));

  // A memo written now shows on the next hover.
  VerseMark mark = verseMarkOrEmpty(c, 1);
  mark.note = QStringLiteral("하나님이 먼저 계심");
  saveVerseMark(c, mark);
  test::settle();
  number = hoverTargetPoint(list, 1, isVerseNumberTarget);
  ASSERT_TRUE(number);
  ASSERT_TRUE(restUntilCardShown(list, *number));
  EXPECT_EQ(hoverCardTexts("verse-info-memo"), QStringList{QStringLiteral("하나님이 먼저 계심")});
  EXPECT_TRUE(hoverCardTexts("verse-info-empty").isEmpty());
  ASSERT_TRUE(leaveUntilCardHidden(list, 1, *number));

  // The Hebrew Bible and the lexicon from the module manager: the card shows "원어" with the verse.
  openRailSection(frame, Section::library);
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ModuleManagerPage>(window) != nullptr; }));
  for (const char* id : {"hbo-oshb", "lexicon-strongs", "facts-strongs"})
    ASSERT_TRUE(journey::downloadFromManager(window, c, QString::fromLatin1(id))) << id;
  openRailSection(frame, Section::bible);
  page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  goToChapter(c, 1, 1, 1);
  page->rebuildNow();
  list = journey::shownList(page);
  number = hoverTargetPoint(list, 1, isVerseNumberTarget);
  ASSERT_TRUE(number);
  ASSERT_TRUE(restUntilCardShown(list, *number));
  EXPECT_TRUE(hoverCardTexts("card-label").contains(QStringLiteral("원어")));
  const QStringList hebrew = hoverCardTexts("verse-info-original");
  ASSERT_EQ(hebrew.size(), 1);
  EXPECT_TRUE(hebrew[0].contains(QChar(0x05D0))) << "Hebrew letters";
  EXPECT_EQ(hoverCardTexts("verse-info-memo"), QStringList{QStringLiteral("하나님이 먼저 계심")});
  test::grabScreenshot(window, QStringLiteral("journey-hover-verse-card-genesis-1-1-ko"));
  ASSERT_TRUE(leaveUntilCardHidden(list, 1, *number));

  // The reader on the Hebrew Bible: אֱלֹהִים, its lexical form, number and parsing.
  applyVersionSet(c, QStringLiteral("hbo-oshb"), {});
  test::settle();
  page = journey::shownReader(frame);
  page->rebuildNow();
  list = journey::shownList(page);
  ASSERT_NE(list, nullptr);
  auto& bible = *c.state<ReaderState>().currentVersion;
  ASSERT_EQ(bible.id, QStringLiteral("hbo-oshb"));
  const QString text = bible.lookupVerseText(1, 1, 1).value_or(QString());
  const auto words = loadVerseWords(bible.database, true, 1, 1, 1);
  ASSERT_EQ(words.size(), 7u);
  const int elohim = static_cast<int>(text.indexOf(words[2].surface));
  auto word = hoverTargetPoint(list, 1, [&](const ParagraphHoverTarget& t) {
    return t.kind == ParagraphHoverTarget::Kind::originalWord && t.position == elohim;
  });
  ASSERT_TRUE(word) << "the third word is a target";
  ASSERT_TRUE(restUntilCardShown(list, *word));
  EXPECT_EQ(hoverCardTexts("word-card-lemma"), QStringList{QString::fromUtf8("원형 אֱלֹהִים")});
  ASSERT_EQ(hoverCardTexts("word-card-detail").size(), 1);
  EXPECT_TRUE(hoverCardTexts("word-card-detail")[0].startsWith(QStringLiteral("H430")));
  EXPECT_EQ(hoverCardTexts("word-card-morphology"), QStringList{QStringLiteral("명사 남성 복수 절대형")});
  test::grabScreenshot(window, QStringLiteral("journey-hover-word-card-elohim-ko"));

  // A tap pins it: the pointer leaving keeps it; a tap beside it closes it.
  auto& host = HoverCardHost::instance();
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, *word);
  ASSERT_TRUE(host.isPinned());
  QTest::mouseMove(list->view()->viewport(), besideHoverTargets(list, 1, *word));
  QTest::qWait(HoverCardHost::kHideDelay.count() * 3);
  EXPECT_TRUE(host.isPinned()) << "the pointer leaving keeps a pinned card";
  QWidget* layer = journey::shownChild<QWidget>(window, QStringLiteral("hover-card-layer"));
  ASSERT_NE(layer, nullptr);
  const QPoint beside(layer->width() - 20, layer->height() - 20);
  ASSERT_FALSE(host.card()->geometry().contains(beside));
  QTest::mouseClick(layer, Qt::LeftButton, {}, beside);
  EXPECT_FALSE(host.isShown());
  // Pinned again, Escape closes it.
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, *word);
  ASSERT_TRUE(host.isPinned());
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(host.isShown());

  // In English the same card reads in English.
  setUiLanguage(c, UiLang::en);
  test::settle();
  page = journey::shownReader(frame);
  page->rebuildNow();
  list = journey::shownList(page);
  word = hoverTargetPoint(list, 1, [&](const ParagraphHoverTarget& t) {
    return t.kind == ParagraphHoverTarget::Kind::originalWord && t.position == elohim;
  });
  ASSERT_TRUE(word);
  ASSERT_TRUE(journey::crossFadeDone(window));
  ASSERT_TRUE(restUntilCardShown(list, *word));
  EXPECT_EQ(hoverCardTexts("word-card-lemma"), QStringList{QString::fromUtf8("Lexical form אֱלֹהִים")});
  EXPECT_EQ(hoverCardTexts("word-card-morphology"), QStringList{QStringLiteral("noun masculine plural absolute")});
  test::grabScreenshot(window, QStringLiteral("journey-hover-word-card-elohim-en"));
  ASSERT_TRUE(leaveUntilCardHidden(list, 1, *word));
  setUiLanguage(c, UiLang::ko);
  test::settle();

  // Genesis 23:2: the card names Abraham, Sarah and Hebron in each interface language, the verse sheet too.
  goToChapter(c, 1, 23, 2);
  const std::tuple<UiLang, const char*, const char*, const char*> cards[] = {
      {UiLang::en, "en", "Abraham · Sarah · 📍", "📍Hebron"},
      {UiLang::zh, "zh", "亚伯拉罕 · 撒拉 · 📍", "📍希伯仑"},
      {UiLang::ko, "ko", "아브라함 · 사라 · 📍", "📍헤브론"},
  };
  for (const auto& [lang, code, people, hebron] : cards) {
    SCOPED_TRACE(code);
    setUiLanguage(c, lang);
    test::settle();
    page = journey::shownReader(frame);
    page->rebuildNow();
    list = journey::shownList(page);
    ASSERT_TRUE(journey::crossFadeDone(window));
    number = hoverTargetPoint(list, 2, isVerseNumberTarget);
    ASSERT_TRUE(number);
    ASSERT_TRUE(restUntilCardShown(list, *number));
    EXPECT_TRUE(hoverCardTexts("card-label").contains(localize("인물·지명")));
    ASSERT_EQ(hoverCardTexts("verse-info-people").size(), 1);
    const QString line = hoverCardTexts("verse-info-people")[0];
    EXPECT_TRUE(line.startsWith(QString::fromUtf8(people))) << line.toStdString();
    EXPECT_TRUE(line.contains(QString::fromUtf8(hebron))) << line.toStdString();
    test::grabScreenshot(window, QStringLiteral("journey-hover-verse-card-genesis-23-2-") + QLatin1String(code));
    ASSERT_TRUE(leaveUntilCardHidden(list, 2, *number));
  }
  // The right button opens the verse sheet (a tap on a Hebrew word pins its card).
  VerseActionSheet* sheet = journey::tapVerse(page, 2, Qt::RightButton);
  ASSERT_NE(sheet, nullptr);
  QStringList names;
  for (auto* tag : sheet->findChildren<QWidget*>(QStringLiteral("verse-person"))) names << tag->accessibleName();
  for (auto* tag : sheet->findChildren<QWidget*>(QStringLiteral("verse-place"))) names << tag->accessibleName();
  EXPECT_EQ(names.mid(0, 2), (QStringList{QStringLiteral("아브라함"), QStringLiteral("사라")}));
  EXPECT_TRUE(names.contains(QStringLiteral("헤브론")));
  test::grabScreenshot(window, QStringLiteral("journey-verse-sheet-people-genesis-23-2-ko"));
}

}  // namespace
}  // namespace tarvene
