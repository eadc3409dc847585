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
// found; people and places are named in the interface language (Paul,
// Abraham, Jerusalem) and found by their names in any of the three; Abraham's
// page shows Terah, Sarah and Isaac, Jericho's map shows the Jordan and the
// Dead Sea, and the verse sheet names the people of Genesis 23:2. A person's
// page open during a language switch is named anew in place.
#include <gtest/gtest.h>

#include <map>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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
#include "search/ui/search_page.h"
#include "search/ui/search_widgets.h"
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

// The program started on the King James Version from the welcome page, with
// the bundled facts module from the library; null when a step fails.
HomeFrame* startWithBundledFacts(MainWindow& window) {
  HomeFrame* frame = journey::startProgram(window);
  if (!frame || !journey::installFromWelcome(window, frame) ||
      !journey::downloadFromLibrary(window, frame, {"facts-strongs"}))
    return nullptr;
  return frame;
}

// A name of the bundled module as each interface language shows it.
struct ShownName {
  const char* ko;
  const char* en;
  const char* zh;
  QString in(UiLang lang) const {
    return QString::fromUtf8(lang == UiLang::ko ? ko : lang == UiLang::en ? en : zh);
  }
};
constexpr ShownName kAbraham{"아브라함", "Abraham", "亚伯拉罕"};
constexpr ShownName kTerah{"데라", "Terah", "他拉"};
constexpr ShownName kSarah{"사라", "Sarah", "撒拉"};
constexpr ShownName kIsaac{"이삭", "Isaac", "以撒"};
constexpr ShownName kPaul{"바울", "Paul", "保罗"};
constexpr ShownName kJerusalem{"예루살렘", "Jerusalem", "耶路撒冷"};
constexpr ShownName kJericho{"여리고", "Jericho", "耶利哥"};

QString shownText(QWidget* within, const char* name) {
  auto* label = within ? within->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
  return label ? label->text() : QString();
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
  // The page stays, now named in English.
  EXPECT_EQ(shownText(shownChild<FactsPage>(window), "atlas-page-title"), QStringLiteral("Abraham"));
  EXPECT_EQ(shownText(shownChild<FactsPage>(window), "atlas-person-name"), QStringLiteral("Abraham"));
  test::grabScreenshot(window, QStringLiteral("journey-bible-dictionary-card-abraham-en"));
  setUiLanguage(c, UiLang::zh);
  ASSERT_TRUE(journey::crossFadeDone(window));
  ASSERT_TRUE(test::waitUntil(
      [&] { return shownText(shownChild<FactsPage>(window), "atlas-person-name") == QStringLiteral("亚伯拉罕"); }));
  EXPECT_EQ(shownText(shownChild<FactsPage>(window), "atlas-page-title"), QStringLiteral("亚伯拉罕"));
  card = shownChild<FactsPage>(window)->findChild<BibleDictionaryEntryCard*>(QStringLiteral("bible-dictionary-card"));
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->bodyText().contains(QStringLiteral("Father of a multitude"))) << "found by the Korean name still";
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
  HomeFrame* frame = startWithBundledFacts(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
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
      // Each event under the era it belongs to, in the interface's language: the crucifixion and Pentecost
      // share AD 33 but not their era.
      {
        const QString crucifixion = lang == UiLang::ko   ? QStringLiteral("십자가에 못 박히시다")
                                    : lang == UiLang::en ? QStringLiteral("The crucifixion")
                                                         : QStringLiteral("耶稣被钉十字架");
        const QString pentecost = lang == UiLang::ko   ? QStringLiteral("오순절 성령 강림")
                                  : lang == UiLang::en ? QStringLiteral("Pentecost")
                                                       : QStringLiteral("五旬节圣灵降临");
        std::map<QString, QString> eraOf;
        QString era;
        for (const AtlasListRow& r : hub->list(AtlasHub::timelineTab)->listModel()->rows()) {
          if (r.heading) era = *r.heading;
          eraOf[r.title] = era;
        }
        EXPECT_EQ(eraOf[crucifixion], QStringLiteral("예수님의 생애"));
        EXPECT_EQ(eraOf[pentecost], QStringLiteral("초대 교회"));
      }
      const QString exodus = lang == UiLang::ko   ? QStringLiteral("출애굽")
                             : lang == UiLang::en ? QStringLiteral("The Exodus")
                                                  : QStringLiteral("出埃及");
      hub->setSearchText(lang == UiLang::en ? QStringLiteral("Exodus") : exodus);
      AtlasListView* timeline = hub->list(AtlasHub::timelineTab);
      ASSERT_TRUE(rowTitlesContain(timeline, exodus));
      for (const AtlasListRow& r : timeline->listModel()->rows())
        if (r.title == exodus) EXPECT_EQ(r.year, yearLabel(-1491));
      grabSettled(window, QStringLiteral("journey-atlas-bundled-timeline") + suffix);
      hub->setSearchText(QStringLiteral("없는 사건"));
      ASSERT_EQ(timeline->listModel()->rows().size(), 1u);
      EXPECT_EQ(timeline->listModel()->rows()[0].title,
                localize("\"{0}\"에 맞는 사건이 없습니다.", {QStringLiteral("없는 사건")}));
      EXPECT_EQ(timeline->listModel()->rows()[0].leading, AtlasListRow::Leading::message);

      // People and places are named in the interface language and found by their names in each language.
      hub->setCurrentTab(AtlasHub::peopleTab);
      AtlasListView* people = hub->list(AtlasHub::peopleTab);
      for (const ShownName* typed : {&kPaul, &kAbraham})
        for (const UiLang in : {UiLang::ko, UiLang::en, UiLang::zh}) {
          hub->setSearchText(typed->in(in));
          ASSERT_FALSE(people->listModel()->rows().empty()) << typed->in(in).toStdString();
          EXPECT_EQ(people->listModel()->rows().front().title, typed->in(lang)) << typed->in(in).toStdString();
        }
      hub->setCurrentTab(AtlasHub::placesTab);
      hub->setSearchText(kJerusalem.in(lang));
      ASSERT_FALSE(hub->list(AtlasHub::placesTab)->listModel()->rows().empty());
      EXPECT_EQ(hub->list(AtlasHub::placesTab)->listModel()->rows().front().title, kJerusalem.in(lang));
      // Beside a Korean or Chinese name stands the English one, not beside itself.
      EXPECT_EQ(hub->list(AtlasHub::placesTab)->listModel()->rows().front().subtitle.startsWith(kJerusalem.en),
                lang != UiLang::en);
      grabSettled(window, QStringLiteral("journey-atlas-bundled-jerusalem") + suffix);

      // Abraham: father Terah, wife Sarah, son Isaac.
      hub->setCurrentTab(AtlasHub::peopleTab);
      hub->setSearchText(kAbraham.in(lang));
      tapListRow(people, kAbraham.in(lang));
      FactsPage* abraham = nullptr;
      ASSERT_TRUE(test::waitUntil([&] {
        abraham = shownChild<FactsPage>(window);
        return abraham && abraham->kind() == FactsPage::Kind::person;
      }));
      EXPECT_EQ(shownText(abraham, "atlas-page-title"), kAbraham.in(lang));
      EXPECT_EQ(shownText(abraham, "atlas-person-name"), kAbraham.in(lang));
      EXPECT_EQ(familyChips(abraham, localize("아버지")), QStringList{kTerah.in(lang)});
      EXPECT_TRUE(familyChips(abraham, localize("배우자")).contains(kSarah.in(lang)));
      EXPECT_TRUE(familyChips(abraham, localize("자녀")).contains(kIsaac.in(lang)));
      auto* info = abraham->findChild<QLabel*>(QStringLiteral("atlas-person-info"));
      ASSERT_NE(info, nullptr);
      EXPECT_TRUE(info->text().contains(yearLabel(-1996))) << info->text().toStdString();
      grabSettled(window, QStringLiteral("journey-atlas-bundled-abraham") + suffix);
      popPage(abraham);
      ASSERT_TRUE(test::waitUntil([&] { return !shownChild<FactsPage>(window); }));

      // Jericho's page: its map shows the Jordan and the Dead Sea beside it.
      hub->setCurrentTab(AtlasHub::placesTab);
      hub->setSearchText(QString::fromUtf8(kJericho.ko));
      tapListRow(hub->list(AtlasHub::placesTab), kJericho.in(lang));
      FactsPage* jericho = nullptr;
      ASSERT_TRUE(test::waitUntil([&] {
        jericho = shownChild<FactsPage>(window);
        return jericho && jericho->kind() == FactsPage::Kind::place && jericho->map() &&
               jericho->map()->view().fitted();
      }));
      EXPECT_EQ(shownText(jericho, "atlas-place-name"), kJericho.in(lang));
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

      // The verse sheet of Genesis 23:2 names Abraham, Sarah and Hebron the same way; Sarah's chip opens her page.
      ReaderPage* reader = journey::shownReader(frame);
      ASSERT_NE(reader, nullptr);
      goToChapter(c, 1, 23, 2);
      reader->rebuildNow();
      VerseActionSheet* sheet = journey::tapVerse(reader, 2, Qt::RightButton);
      ASSERT_NE(sheet, nullptr);
      QStringList names;
      ASSERT_TRUE(test::waitUntil([&] {
        names.clear();
        for (const char* kind : {"verse-person", "verse-place"})
          for (auto* chip : sheet->findChildren<QPushButton*>(QString::fromLatin1(kind))) names << chip->accessibleName();
        return !names.isEmpty();
      }));
      for (const QString& name : {kAbraham.in(lang), kSarah.in(lang), ShownName{"헤브론", "Hebron", "希伯仑"}.in(lang)})
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " among " << names.join(u',').toStdString();
      grabSettled(window, QStringLiteral("journey-atlas-bundled-verse-sheet") + suffix);
      QPushButton* sarah = nullptr;
      for (auto* chip : sheet->findChildren<QPushButton*>(QStringLiteral("verse-person")))
        if (chip->accessibleName() == kSarah.in(lang)) sarah = chip;
      ASSERT_NE(sarah, nullptr);
      sarah->click();
      FactsPage* sarahPage = nullptr;
      ASSERT_TRUE(test::waitUntil([&] {
        sarahPage = shownChild<FactsPage>(window);
        return sarahPage && !shownChild<VerseActionSheet>(window);
      }));
      EXPECT_EQ(shownText(sarahPage, "atlas-page-title"), kSarah.in(lang));
      popToFirstPage(sarahPage);
      ASSERT_TRUE(test::waitUntil([&] { return noAtlasPageShown(window); }));
    }
  }

  // The hub open on a search while the language changes: the same hub, tab and search, the names anew.
  setUiLanguage(c, UiLang::ko);
  ASSERT_TRUE(journey::crossFadeDone(window));
  QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
  QPointer<AtlasHub> hub = waitShown<AtlasHub>(window);
  ASSERT_TRUE(hub);
  hub->setCurrentTab(AtlasHub::peopleTab);
  hub->setSearchText(QString::fromUtf8(kPaul.ko));
  for (const UiLang lang : {UiLang::en, UiLang::zh, UiLang::ko}) {
    setUiLanguage(c, lang);
    ASSERT_TRUE(journey::crossFadeDone(window));
    test::settle();
    ASSERT_TRUE(hub && hub->isVisible());
    EXPECT_EQ(hub->currentTab(), AtlasHub::peopleTab);
    EXPECT_EQ(hub->searchField()->text(), QString::fromUtf8(kPaul.ko));
    ASSERT_FALSE(hub->list(AtlasHub::peopleTab)->listModel()->rows().empty());
    EXPECT_EQ(hub->list(AtlasHub::peopleTab)->listModel()->rows().front().title, kPaul.in(lang));
    EXPECT_EQ(hub->findChild<QLabel*>(QStringLiteral("atlas-hub-title"))->text(), localize("인물·지명·연표"));
  }
  popToFirstPage(hub);
}

// The search page's "인물·지명" rows name people and places in the interface
// language, whichever language the name is typed in, and open their pages.
TEST(JourneyAtlas, TheSearchPageNamesPeopleAndPlacesInTheInterfaceLanguage) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = startWithBundledFacts(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  // The titles of the start panel's rows of one kind.
  const auto rowTitles = [](SearchPage* page, const char* name) {
    QStringList out;
    for (auto* r : page->findChildren<ClickableRow*>(QString::fromLatin1(name)))
      if (r->isVisible())
        for (auto* label : r->findChildren<QLabel*>())
          if (label != r->subtitleLabel() && !label->text().isEmpty()) out << label->text();
    return out;
  };
  const std::pair<UiLang, const char*> languages[] = {{UiLang::en, "en"}, {UiLang::zh, "zh"}};
  for (const auto& language : languages) {
    const UiLang lang = language.first;
    const char* code = language.second;
    setUiLanguage(c, lang);
    ASSERT_TRUE(journey::crossFadeDone(window));
    for (const int width : {480, 1280}) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(width));
      window.resize(width, 800);
      test::settle();
      frame = shownChild<HomeFrame>(window);
      ASSERT_NE(frame, nullptr);
      setSection(c, Section::search);
      SearchPage* page = nullptr;
      ASSERT_TRUE(test::waitUntil([&] { return (page = shownChild<SearchPage>(window)) != nullptr; }));
      for (const ShownName* typed : {&kPaul, &kAbraham})
        for (const UiLang in : {UiLang::ko, UiLang::en, UiLang::zh}) {
          page->setQueryText(typed->in(in));
          EXPECT_TRUE(test::waitUntil([&] { return rowTitles(page, "start-person").contains(typed->in(lang)); }))
              << typed->in(in).toStdString() << ": " << rowTitles(page, "start-person").join(u',').toStdString();
        }
      page->setQueryText(kJerusalem.in(lang));
      EXPECT_TRUE(test::waitUntil([&] { return rowTitles(page, "start-place").contains(kJerusalem.in(lang)); }))
          << rowTitles(page, "start-place").join(u',').toStdString();
      grabSettled(window, QStringLiteral("journey-search-start-jerusalem-%1-%2").arg(QLatin1String(code)).arg(width));
      // Its row opens the place's page.
      auto* row = page->findChild<ClickableRow*>(QStringLiteral("start-place"));
      ASSERT_NE(row, nullptr);
      QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
      FactsPage* jerusalem = nullptr;
      ASSERT_TRUE(test::waitUntil([&] {
        jerusalem = shownChild<FactsPage>(window);
        return jerusalem && jerusalem->kind() == FactsPage::Kind::place;
      }));
      EXPECT_EQ(shownText(jerusalem, "atlas-place-name"), kJerusalem.in(lang));
      popToFirstPage(jerusalem);
      ASSERT_TRUE(test::waitUntil([&] { return noAtlasPageShown(window); }));
      page = shownChild<SearchPage>(window);
      ASSERT_NE(page, nullptr);
      page->setQueryText({});
    }
  }
  setUiLanguage(c, UiLang::ko);
}

}  // namespace
}  // namespace tarvene
