// The atlas as a reader walks it through the program's own composition, on
// the King James Version from the welcome page and the test facts module
// imported from a file (it has family, events and Genesis 23's places):
// Ctrl+M opens "인물·지명·연표"; "아브" finds Abraham, whose page shows his
// family and "나오는 곳 {n}절"; a verse tapped there opens the reader at it
// with every page closed; a place page shows its map and a tap on a
// neighbour pushes that page; the map tab has no search field; the timeline
// has its era headings; the hub's chapter button, the study pane's and the
// verse sheet's "이 장 지도" frame Hebron on "창세기 23장 지도"; the menu
// sheet, the study tools and the verse sheet's people chips lead in too.
// On the bundled module, in Korean, English and Chinese at 480 and 1280 px:
// the timeline finds the Exodus with its year and says why when nothing is
// found, Abraham's page shows Terah, Sarah and Isaac, and Jericho's map shows
// the Jordan and the Dead Sea.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "atlas/atlas_map_view.h"
#include "atlas_ui/atlas_hub.h"
#include "atlas_ui/atlas_lists.h"
#include "atlas_ui/atlas_map_canvas.h"
#include "atlas_ui/atlas_pages.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/segmented_picker.h"
#include "dictionaries/bible_dictionary_entry_card.h"
#include "facts_fixture.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "home/study_tools.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/actions/module_actions.h"
#include "modules/module_manager.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using journey::shownChild;

template <typename T>
T* waitShown(QWidget& window, const QString& name = {}) {
  T* found = nullptr;
  test::waitUntil([&] { return (found = shownChild<T>(window, name)) != nullptr; });
  return found;
}

bool rowTitlesContain(AtlasListView* list, const QString& title) {
  if (!list) return false;
  for (const AtlasListRow& r : list->listModel()->rows())
    if (r.title == title) return true;
  return false;
}

void tapListRow(AtlasListView* list, const QString& title) {
  const auto& rows = list->listModel()->rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].title != title) continue;
    list->scrollTo(list->listModel()->index(static_cast<int>(i), 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(static_cast<int>(i)).center());
    return;
  }
  ADD_FAILURE() << "no row " << title.toStdString();
}

QStringList shownButtonTexts(QWidget* within, const char* name) {
  QStringList out;
  for (auto* b : within->findChildren<QPushButton*>(QString::fromLatin1(name)))
    if (b->isVisible()) out << b->text();
  return out;
}

bool noAtlasPageShown(QWidget& window) {
  return !shownChild<FactsPage>(window) && !shownChild<AtlasHub>(window) && !shownChild<ChapterMapView>(window);
}

// Whether the chapter map shows Hebron highlighted inside its view.
bool framesHebron(ChapterMapView* view) {
  if (!view || !view->map() || !view->map()->view().fitted()) return false;
  const QPointF at = projectLonLat(view->map()->view(), 35.11, 31.524);
  return view->map()->highlighted().contains(test::facts::hebron) && QRectF(view->map()->rect()).contains(at);
}

TEST(JourneyAtlas, PeoplePlacesTimelineAndTheChapterMap) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  // Without a facts module the reader offers no chapter map.
  EXPECT_FALSE(routeTable().has(QStringLiteral("atlas/chapter-map"), c));

  // The facts module, imported from a file as the module manager's row does.
  QTemporaryDir files;
  const QString path = files.filePath(QStringLiteral("facts.sqlite"));
  test::writeFactsFixture(path);
  ModulePageLink link;
  link.isShown = [] { return true; };
  link.showPageNotice = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  link.askImportConsent = [](QString) -> QCoro::Task<bool> { co_return true; };
  test::await(confirmAndImportModuleFile(c, path, std::nullopt, link));
  ASSERT_TRUE(c.moduleManager->installedRecord(QStringLiteral("facts-fixture")));

  // Ctrl+M: the hub on its people tab.
  frame->rail()->entry(Section::bible)->click();
  ReaderPage* reader = journey::shownReader(frame);
  ASSERT_NE(reader, nullptr);
  QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
  AtlasHub* hub = waitShown<AtlasHub>(window);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->findChild<QLabel*>(QStringLiteral("atlas-hub-title"))->text(), QStringLiteral("인물·지명·연표"));
  EXPECT_EQ(hub->currentTab(), AtlasHub::peopleTab);
  ASSERT_TRUE(hub->searchField() && hub->searchField()->isVisible());
  for (const QString& letter : {QStringLiteral("아"), QStringLiteral("브")}) hub->searchField()->insert(letter);
  AtlasListView* people = hub->list(AtlasHub::peopleTab);
  ASSERT_TRUE(rowTitlesContain(people, QStringLiteral("아브라함")));
  test::grabScreenshot(window, QStringLiteral("journey-atlas-search-abraham-ko"));
  tapListRow(people, QStringLiteral("아브라함"));

  // Abraham's page: his family and the verses that name him.
  FactsPage* abraham = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    abraham = shownChild<FactsPage>(window);
    return abraham && abraham->recordId() == test::facts::abraham;
  }));
  EXPECT_EQ(shownButtonTexts(abraham, "atlas-family-chip"), (QStringList{QStringLiteral("사라"), QStringLiteral("이삭")}));
  EXPECT_EQ(abraham->findChild<QLabel*>(QStringLiteral("atlas-verse-header"))->text(), QStringLiteral("나오는 곳 2절"));
  const auto verseRows = abraham->findChildren<ListRow*>(QStringLiteral("atlas-verse-row"));
  ASSERT_EQ(verseRows.size(), 2);
  EXPECT_EQ(verseRows[1]->titleLabel()->text(), QStringLiteral("창 23:3"));
  test::grabScreenshot(window, QStringLiteral("journey-atlas-abraham-ko"));
  // His verse opens the reader there, with the hub and the page closed.
  QTest::mouseClick(verseRows[1], Qt::LeftButton, {}, verseRows[1]->rect().center());
  auto& state = c.state<ReaderState>();
  ASSERT_TRUE(test::waitUntil([&] { return noAtlasPageShown(window) && state.book == 1 && state.chapter == 23; }));
  EXPECT_EQ(state.flashVerse, 3);

  // The menu sheet's "인물·지명·연표·지도", the places tab: Hebron's page and its map.
  frame->openMenuSheet();
  ListRow* entry = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* row : window.findChildren<ListRow*>(QStringLiteral("menu-row")))
      if (row->isVisible() && row->accessibleName() == QStringLiteral("인물·지명·연표·지도")) entry = row;
    return entry != nullptr;
  }));
  QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  ASSERT_TRUE(test::waitUntil([&] { return (hub = shownChild<AtlasHub>(window)) != nullptr; }));
  hub->setCurrentTab(AtlasHub::placesTab);
  tapListRow(hub->list(AtlasHub::placesTab), QStringLiteral("헤브론"));
  FactsPage* hebron = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    hebron = shownChild<FactsPage>(window);
    return hebron && hebron->recordId() == test::facts::hebron && hebron->map() && hebron->map()->view().fitted();
  }));
  test::settle();
  test::grabScreenshot(window, QStringLiteral("journey-atlas-hebron-ko"));
  AtlasMapCanvas* map = hebron->map();
  const QPointF bethlehem = projectLonLat(map->view(), 35.2, 31.705);
  QTest::mouseClick(map, Qt::LeftButton, {}, bethlehem.toPoint());
  ASSERT_TRUE(test::waitUntil([&] {
    auto* page = shownChild<FactsPage>(window);
    return page && page->recordId() == test::facts::bethlehem;
  }));
  popPage(shownChild<FactsPage>(window));
  popPage(shownChild<FactsPage>(window));
  ASSERT_TRUE(test::waitUntil([&] { return shownChild<AtlasHub>(window) && !shownChild<FactsPage>(window); }));

  // The map tab has no search field; the timeline heads its eras.
  hub->setCurrentTab(AtlasHub::mapTab);
  test::settle();
  EXPECT_FALSE(hub->searchField()->isVisible());
  EXPECT_TRUE(hub->map()->isVisible());
  test::grabScreenshot(window, QStringLiteral("journey-atlas-map-tab-ko"));
  hub->setSearchText({});
  hub->setCurrentTab(AtlasHub::timelineTab);
  std::vector<std::optional<QString>> headings;
  for (const AtlasListRow& r : hub->list(AtlasHub::timelineTab)->listModel()->rows()) headings.push_back(r.heading);
  EXPECT_EQ(headings, (std::vector<std::optional<QString>>{QStringLiteral("족장 시대"), QStringLiteral("예수님의 생애")}));
  test::grabScreenshot(window, QStringLiteral("journey-atlas-timeline-ko"));

  // The hub's chapter button: "창세기 23장 지도" frames Hebron.
  auto* chapterButton = hub->findChild<QPushButton*>(QStringLiteral("atlas-hub-chapter-map"));
  ASSERT_TRUE(chapterButton && chapterButton->isVisible());
  EXPECT_EQ(chapterButton->text(), QStringLiteral("창 23장 지도"));
  chapterButton->click();
  ChapterMapView* chapterMap = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return framesHebron(chapterMap = shownChild<ChapterMapView>(window)); }));
  EXPECT_EQ(chapterMap->findChild<QLabel*>(QStringLiteral("atlas-chapter-map-title"))->text(),
            QStringLiteral("창세기 23장 지도"));
  test::grabScreenshot(window, QStringLiteral("journey-atlas-genesis-23-map-ko"));
  popToFirstPage(chapterMap);
  ASSERT_TRUE(test::waitUntil([&] { return noAtlasPageShown(window); }));

  // The verse sheet: "이 장 지도" and a person chip.
  reader = journey::shownReader(frame);
  VerseActionSheet* sheet = journey::tapVerse(reader, 2, Qt::RightButton);
  ASSERT_NE(sheet, nullptr);
  auto* sheetMap = shownChild<QPushButton>(*sheet, QStringLiteral("chapter-map"));
  ASSERT_NE(sheetMap, nullptr);
  sheetMap->click();
  ASSERT_TRUE(test::waitUntil([&] { return framesHebron(shownChild<ChapterMapView>(window)); }));
  popToFirstPage(shownChild<ChapterMapView>(window));
  ASSERT_TRUE(test::waitUntil([&] { return noAtlasPageShown(window); }));
  sheet = journey::tapVerse(reader, 2, Qt::RightButton);
  ASSERT_NE(sheet, nullptr);
  QPushButton* sarah = nullptr;
  for (auto* chip : sheet->findChildren<QPushButton*>(QStringLiteral("verse-person")))
    if (chip->accessibleName() == QStringLiteral("사라")) sarah = chip;
  ASSERT_NE(sarah, nullptr);
  sarah->click();
  ASSERT_TRUE(test::waitUntil([&] {
    auto* page = shownChild<FactsPage>(window);
    return page && page->recordId() == test::facts::sarah && !shownChild<VerseActionSheet>(window);
  }));
  popToFirstPage(shownChild<FactsPage>(window));
  ASSERT_TRUE(test::waitUntil([&] { return noAtlasPageShown(window); }));

  // The study tools' "성경 지도" opens the hub on its map.
  bool opened = false;
  for (const StudyToolEntry& e : studyToolEntries(c)) {
    if (e.key != QStringLiteral("study-tool-map")) continue;
    e.action(journey::shownReader(frame));
    opened = true;
  }
  ASSERT_TRUE(opened);
  ASSERT_TRUE(test::waitUntil([&] { return (hub = shownChild<AtlasHub>(window)) != nullptr; }));
  EXPECT_EQ(hub->currentTab(), AtlasHub::mapTab);
  EXPECT_FALSE(hub->searchField()->isVisible());
  popToFirstPage(hub);
}

// On the bundled library: a name of the verse sheet opens the person's page,
// and the Bible-names dictionary's card on it tells what the name means.
TEST(JourneyAtlas, TheBibleDictionaryCardOpensFromANameOfTheVerseSheet) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 800));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ASSERT_TRUE(journey::downloadFromLibrary(window, frame, {"facts-strongs", "dict-bible-names"}));
  frame->rail()->entry(Section::bible)->click();
  ReaderPage* reader = journey::shownReader(frame);
  ASSERT_NE(reader, nullptr);
  goToChapter(c, 1, 17, 5);  // "... but thy name shall be Abraham; for a father of many nations have I made thee."
  reader->rebuildNow();
  VerseActionSheet* sheet = journey::tapVerse(reader, 5, Qt::RightButton);
  ASSERT_NE(sheet, nullptr);
  QPushButton* abraham = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* chip : sheet->findChildren<QPushButton*>(QStringLiteral("verse-person")))
      if (chip->accessibleName() == QStringLiteral("아브라함")) abraham = chip;
    return abraham != nullptr;
  }));
  abraham->click();
  BibleDictionaryEntryCard* card = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    auto* page = shownChild<FactsPage>(window);
    card = page ? page->findChild<BibleDictionaryEntryCard*>(QStringLiteral("bible-dictionary-card")) : nullptr;
    return card && card->isVisible();
  }));
  EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("bible-dictionary-label"))->text(), QStringLiteral("성경 사전"));
  for (const char* part : {"Abraham", "Meaning of the name: Father of a multitude.", "Genesis 12:1"})
    EXPECT_TRUE(card->bodyText().contains(QString::fromUtf8(part))) << part;
  test::grabScreenshot(window, QStringLiteral("journey-bible-dictionary-card-abraham-ko"));
  // A tap shows the whole entry.
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_TRUE(test::waitUntil([&] {
    auto* more = card->findChild<QWidget*>(QStringLiteral("bible-dictionary-more"));
    return !more || !more->isVisible();
  }));
  test::grabScreenshot(window, QStringLiteral("journey-bible-dictionary-card-abraham-open-ko"));
  setUiLanguage(c, UiLang::en);
  ASSERT_TRUE(journey::crossFadeDone(window));
  ASSERT_TRUE(test::waitUntil([&] {
    auto* page = shownChild<FactsPage>(window);
    card = page ? page->findChild<BibleDictionaryEntryCard*>(QStringLiteral("bible-dictionary-card")) : nullptr;
    return card && card->isVisible() &&
           card->findChild<QLabel*>(QStringLiteral("bible-dictionary-label"))->text() != QStringLiteral("성경 사전");
  }));
  test::grabScreenshot(window, QStringLiteral("journey-bible-dictionary-card-abraham-en"));
  setUiLanguage(c, UiLang::ko);
  ASSERT_TRUE(journey::crossFadeDone(window));
}

// The screen once the picker's slide between tabs has ended.
void grabSettled(QWidget& window, const QString& name) {
  test::settle();
  EXPECT_TRUE(test::waitUntil([&] {
    const auto pickers = window.findChildren<SegmentedPicker*>();
    return std::none_of(pickers.begin(), pickers.end(), [](const SegmentedPicker* p) { return p->sliding(); });
  }));
  test::settle();
  test::grabScreenshot(window, name);
}

// The chips of one family row ("아버지", "배우자", "자녀"), by the row's label.
QStringList familyChips(FactsPage* page, const QString& relation) {
  for (auto* row : page->findChildren<QWidget*>(QStringLiteral("atlas-family-row"))) {
    auto* label = row->findChild<QLabel*>(QStringLiteral("atlas-family-relation"));
    if (label && label->text() == relation) return shownButtonTexts(row, "atlas-family-chip");
  }
  return {};
}

TEST(JourneyAtlas, TheBundledTimelineFamilyAndWatersInEveryLanguage) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  ASSERT_TRUE(journey::downloadFromLibrary(window, frame, {"facts-strongs"}));
  frame->rail()->entry(Section::bible)->click();
  ASSERT_NE(journey::shownReader(frame), nullptr);

  const std::pair<UiLang, const char*> languages[] = {{UiLang::ko, "ko"}, {UiLang::en, "en"}, {UiLang::zh, "zh"}};
  for (const auto& [lang, code] : languages) {
    setUiLanguage(c, lang);
    ASSERT_TRUE(journey::crossFadeDone(window));
    test::settle();
    for (const int width : {480, 1280}) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(width));
      const QString suffix = QStringLiteral("-%1-%2").arg(QLatin1String(code)).arg(width);
      window.resize(width, 800);
      test::settle();
      frame = shownChild<HomeFrame>(window);
      ASSERT_NE(frame, nullptr);
      ASSERT_NE(journey::shownReader(frame), nullptr);
      QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
      AtlasHub* hub = waitShown<AtlasHub>(window);
      ASSERT_NE(hub, nullptr);

      // The timeline on the Exodus, with its year; a search that finds nothing says so.
      hub->setCurrentTab(AtlasHub::timelineTab);
      hub->setSearchText({});
      EXPECT_GE(hub->list(AtlasHub::timelineTab)->listModel()->rows().size(), 250u);
      grabSettled(window, QStringLiteral("journey-atlas-bundled-timeline-all") + suffix);
      hub->setSearchText(QStringLiteral("출애굽"));
      AtlasListView* timeline = hub->list(AtlasHub::timelineTab);
      ASSERT_TRUE(rowTitlesContain(timeline, QStringLiteral("출애굽")));
      for (const AtlasListRow& r : timeline->listModel()->rows())
        if (r.title == QStringLiteral("출애굽")) EXPECT_EQ(r.year, yearLabel(-1491));
      grabSettled(window, QStringLiteral("journey-atlas-bundled-timeline") + suffix);
      hub->setSearchText(QStringLiteral("없는 사건"));
      ASSERT_EQ(timeline->listModel()->rows().size(), 1u);
      EXPECT_EQ(timeline->listModel()->rows()[0].title,
                localize("\"{0}\"에 맞는 사건이 없습니다.", {QStringLiteral("없는 사건")}));
      EXPECT_EQ(timeline->listModel()->rows()[0].leading, AtlasListRow::Leading::message);

      // Abraham, found by his Chinese name too: father Terah, wife Sarah, son Isaac.
      hub->setCurrentTab(AtlasHub::peopleTab);
      hub->setSearchText(lang == UiLang::zh ? QStringLiteral("亚伯拉罕") : QStringLiteral("아브라함"));
      AtlasListView* people = hub->list(AtlasHub::peopleTab);
      ASSERT_TRUE(rowTitlesContain(people, QStringLiteral("아브라함")));
      tapListRow(people, QStringLiteral("아브라함"));
      FactsPage* abraham = nullptr;
      ASSERT_TRUE(test::waitUntil([&] {
        abraham = shownChild<FactsPage>(window);
        return abraham && abraham->kind() == FactsPage::Kind::person;
      }));
      EXPECT_EQ(familyChips(abraham, localize("아버지")), QStringList{QStringLiteral("데라")});
      EXPECT_TRUE(familyChips(abraham, localize("배우자")).contains(QStringLiteral("사라")));
      EXPECT_TRUE(familyChips(abraham, localize("자녀")).contains(QStringLiteral("이삭")));
      auto* info = abraham->findChild<QLabel*>(QStringLiteral("atlas-person-info"));
      ASSERT_NE(info, nullptr);
      EXPECT_TRUE(info->text().contains(yearLabel(-1996))) << info->text().toStdString();
      grabSettled(window, QStringLiteral("journey-atlas-bundled-abraham") + suffix);
      popPage(abraham);
      ASSERT_TRUE(test::waitUntil([&] { return !shownChild<FactsPage>(window); }));

      // Jericho's page: its map shows the Jordan and the Dead Sea beside it.
      hub->setCurrentTab(AtlasHub::placesTab);
      hub->setSearchText(QStringLiteral("여리고"));
      tapListRow(hub->list(AtlasHub::placesTab), QStringLiteral("여리고"));
      FactsPage* jericho = nullptr;
      ASSERT_TRUE(test::waitUntil([&] {
        jericho = shownChild<FactsPage>(window);
        return jericho && jericho->kind() == FactsPage::Kind::place && jericho->map() &&
               jericho->map()->view().fitted();
      }));
      AtlasMapCanvas* map = jericho->map();
      const QRectF shown(map->rect());
      EXPECT_TRUE(shown.contains(projectLonLat(map->view(), 35.5, 31.5))) << "the Dead Sea";
      EXPECT_TRUE(shown.contains(projectLonLat(map->view(), 35.55, 31.9))) << "the Jordan";
      ASSERT_NE(map->outlines(), nullptr);
      EXPECT_TRUE(map->outlines()->levels.back().lakes.contains(QPointF(35.5, 31.5)));
      EXPECT_TRUE(map->outlines()->levels.back().rivers.intersects(QRectF(35.5, 31.75, 0.1, 0.3))) << "the Jordan";
      grabSettled(window, QStringLiteral("journey-atlas-bundled-jericho") + suffix);
      popToFirstPage(jericho);
      ASSERT_TRUE(test::waitUntil([&] { return noAtlasPageShown(window); }));
    }
  }
  setUiLanguage(c, UiLang::ko);
}

}  // namespace
}  // namespace tarvene
