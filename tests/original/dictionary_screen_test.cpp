// The dictionary screen, the dictionary list and the Bible-dictionary card on
// dictionaries of the test's own: headword hits before explanation hits, the
// one- and two-column layouts, switching, a module job that replaces the open
// dictionary, failures on the page, and the list's cards and counts.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/elided_lines.h"
#include "dictionaries/bible_dictionary_entry_card.h"
#include "dictionaries/dictionaries_setup.h"
#include "dictionaries/dictionary_list_page.h"
#include "dictionaries/dictionary_screen.h"
#include "modules/module_jobs.h"
#include "dictionary_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Drives the dictionary screen, the list page and the entry card as a user would, by typing,
// clicking and pressing keys, and reads the outcome from the widgets found by object name and from
// the page's own getters. The fixture supplies the controller and the installed modules, and a
// page that is already open learns of a change in them when the controller notifies its listeners.
// The list tests also depend on the route table, which they fill before each test and clear after
// it, because a card shows only while its route is there.
QStringList shownHeadwords(const DictionaryScreen& screen) {
  QStringList out;
  for (const DictionaryEntry& e : screen.results()) out << e.headword;
  return out;
}

// Starts each test with one indexed dictionary, dict-first. Its rows are chosen so that some words
// are found as headwords, such as "gra", and others only in explanations, such as "favour" and
// "disgr".
class DictionaryScreenTest : public DictionaryModules {
 protected:
  void SetUp() override {
    // The base has to be set up first, since dictionary() installs into what it prepares.
    DictionaryModules::SetUp();
    dictionary(QStringLiteral("dict-first"),
               {{"grace", "favour\nshown to the unworthy"}, {"gracious", "full of grace"}, {"Canaan", "the land"},
                {"shame", "a disgrace"}},
               true);
  }
  // Builds the page the way a route would, with an optional word and an optional dictionary id.
  // The size is set before show(), so the first layout is already the one for that width. The
  // default of 1000 gives the two-column layout.
  std::unique_ptr<DictionaryScreen> open(std::optional<QString> query = std::nullopt,
                                         std::optional<QString> id = std::nullopt, int width = 1000) {
    auto screen = std::make_unique<DictionaryScreen>(controller, query, id);
    screen->resize(width, 700);
    screen->show();
    return screen;
  }
  // Returns null when no label has that name, so a misspelt name shows up as a crash in the caller
  // rather than as a failed check.
  static QLabel* label(QWidget& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); }
};

TEST_F(DictionaryScreenTest, HeadwordHitsComeBeforeExplanationHitsUnderTheirNote) {
  auto screen = open();
  QLabel* note = label(*screen, "dictionary-body-note");
  QLabel* status = label(*screen, "dictionary-list-status");
  EXPECT_EQ(status->text(), QStringLiteral("찾을 낱말을 넣으세요."));
  EXPECT_FALSE(screen->selectedEntry());
  // Explanations are searched only when no headword begins with the text. "grace" therefore yields
  // one hit, although the explanation of gracious contains the word too. For "zzz" the search has
  // gone on to the explanations and still found nothing, so inBodies is true with an empty list.
  struct Step {
    const char* text;
    QStringList headwords;
    bool inBodies;
  } steps[] = {{"gra", {"grace", "gracious"}, false},
               {"favour", {"grace"}, true},
               {"disgr", {"shame"}, true},
               {"grace", {"grace"}, false},
               {"zzz", {}, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    screen->field()->setText(QString::fromUtf8(step.text));
    // The results are read straight after setText, so the search has to finish within the change
    // of text, without a delay.
    EXPECT_EQ(shownHeadwords(*screen), step.headwords);
    EXPECT_EQ(screen->foundInBodies(), step.inBodies);
    // The note introduces explanation hits, so it stays hidden when that search came back empty,
    // as for "zzz".
    EXPECT_EQ(note->isVisible(), step.inBodies && !step.headwords.isEmpty());
    // Exactly one result is chosen at once.
    EXPECT_EQ(bool(screen->selectedEntry()), step.headwords.size() == 1);
  }
  // This message belongs to "zzz", so that step has to stay the last one in the list.
  EXPECT_EQ(status->text(), QStringLiteral("찾은 낱말이 없습니다."));
  screen->field()->setText(QStringLiteral("disgr"));
  test::grabScreenshot(*screen, QStringLiteral("dictionary-screen-wide"));
}

TEST_F(DictionaryScreenTest, ANarrowPageShowsTheListOrTheEntryAndBackReturnsToTheList) {
  // The two widths sit on either side of the limit: 900 pixels is the first width with two
  // columns.
  const std::pair<int, bool> widths[] = {{899, false}, {900, true}};
  for (const auto& [width, wide] : widths) {
    SCOPED_TRACE(width);
    auto screen = open(QStringLiteral("Canaan"), std::nullopt, width);
    EXPECT_EQ(screen->isWide(), wide);
    // "Canaan" has a single hit, which is chosen at once. That is why the narrow page opens on the
    // entry and not on the list.
    ASSERT_TRUE(screen->selectedEntry());
    auto* list = screen->findChild<QWidget*>(QStringLiteral("dictionary-list-pane"));
    auto* entry = screen->findChild<QWidget*>(QStringLiteral("dictionary-entry-pane"));
    EXPECT_EQ(list->isVisible(), wide);
    EXPECT_TRUE(entry->isVisible());
    // The word came with the page: the field does not take the focus.
    EXPECT_FALSE(screen->field()->hasFocus());
    if (!wide) {
      screen->goBack();
      EXPECT_FALSE(screen->selectedEntry());
      EXPECT_TRUE(list->isVisible());
      EXPECT_FALSE(entry->isVisible());
      // Escape does the same from the field.
      screen->field()->setText(QStringLiteral("Canaa"));
      // "Canaa" is a new text that still finds Canaan alone, so the entry opens again and there is
      // something for Escape to close.
      ASSERT_TRUE(screen->selectedEntry());
      test::grabScreenshot(*screen, QStringLiteral("dictionary-screen-narrow-entry"));
      QTest::keyClick(screen->field(), Qt::Key_Escape);
      EXPECT_FALSE(screen->selectedEntry());
      test::grabScreenshot(*screen, QStringLiteral("dictionary-screen-narrow"));
    } else {
      // Two hits replace the single one, so the earlier choice is dropped and the entry side asks
      // the user to choose.
      screen->field()->setText(QStringLiteral("gra"));
      EXPECT_FALSE(screen->selectedEntry());
      EXPECT_TRUE(label(*screen, "dictionary-choose")->isVisible());
      auto* rows = screen->findChild<QListWidget*>(QStringLiteral("dictionary-results"));
      // visualItemRect() gives coordinates of the viewport, so the click has to be sent there and
      // not to the list widget. Row 1 is the second hit, gracious.
      QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(1)).center());
      ASSERT_TRUE(screen->selectedEntry());
      EXPECT_EQ(screen->selectedEntry()->headword, QStringLiteral("gracious"));
    }
  }
}

TEST_F(DictionaryScreenTest, TheEntryShowsEveryLineAtTheBibleTextScale) {
  // The scale is stored before the page is built. With 1.5 the body size comes to 24, that is 16 ×
  // 1.5.
  controller->settings().setDouble(QStringLiteral("fontScale"), 1.5);
  auto screen = open(QStringLiteral("grace "));
  // The word stands in the explanation of grace only, so that entry is shown although its headword
  // was not typed.
  screen->field()->setText(QStringLiteral("favour"));
  QLabel* entry = label(*screen, "dictionary-entry");
  EXPECT_DOUBLE_EQ(entry->property("bodySize").toDouble(), 24.0);
  // The explanation holds a line break, and each of its two lines must end a paragraph of its own.
  EXPECT_TRUE(entry->text().contains(QStringLiteral("favour</p>")));
  EXPECT_TRUE(entry->text().contains(QStringLiteral("shown to the unworthy</p>")));
  EXPECT_TRUE(entry->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// A Hebrew word at the start of an English line does not turn the line
// right to left, and Hebrew words in a list keep the line's order.
TEST(DictionaryEntryText, MixedLinesKeepTheirOrder) {
  struct Case {
    const char* line;
    const char* dir;   // the paragraph's direction attribute, "" for none
    const char* text;  // what the paragraph holds
  };
  // U+2067 and U+2069 open and close a right-to-left isolate. A line with Latin letters is left to
  // right even when Hebrew comes first, and each Hebrew run in it is isolated, so in "דָּבָר, also
  // for אֵמֶר" the comma stays with the English around it. A line of Hebrew alone needs no
  // isolates, and "1) 2)" has no letters to give it a direction.
  const Case cases[] = {
      {"favour", " dir=\"ltr\"", "favour"},
      {"אָב v. II. אבה.", " dir=\"ltr\"", "\u2067אָב\u2069 v. II. \u2067אבה\u2069."},
      {"for דָּבָר, also for אֵמֶר, מִלָּה, etc.", " dir=\"ltr\"",
       "for \u2067דָּבָר\u2069, also for \u2067אֵמֶר\u2069, \u2067מִלָּה\u2069, etc."},
      {"pr. n. אֶל־אָב לֹא", " dir=\"ltr\"", "pr. n. \u2067אֶל־אָב לֹא\u2069"},  // one phrase, one run
      {"אֵמֶר, מִלָּה", " dir=\"rtl\"", "אֵמֶר, מִלָּה"},                      // all Hebrew: as it is
      {"1) 2)", "", "1) 2)"},
      {"a < b & c", " dir=\"ltr\"", "a &lt; b &amp; c"},
  };
  for (const Case& c : cases) {
    const QString html = entryLineHtml(QString::fromUtf8(c.line), 16);
    // An empty dir makes the expected start "<p style=", so a direction attribute on a line
    // without letters would fail here.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<p") + QString::fromUtf8(c.dir) + QStringLiteral(" style="))) << html.toStdString();
    // The ">" in front ties the check to the whole content of the paragraph, not just to its end.
    EXPECT_TRUE(html.endsWith(QStringLiteral(">") + QString::fromUtf8(c.text) + QStringLiteral("</p>"))) << html.toStdString();
  }
  // An empty paragraph would have no height, so the blank lines of an explanation would vanish
  // without the hard space.
  EXPECT_TRUE(entryLineHtml(QString(), 16).contains(QStringLiteral("&nbsp;")));
}

TEST_F(DictionaryScreenTest, SwitchingKeepsTheTextAndRemembersTheDictionary) {
  dictionary(QStringLiteral("dict-second"), {{"grace", "second grace"}, {"gravel", "stones"}}, false,
             QStringLiteral(R"({"ko":"둘째 사전","en":"Second"})"));
  // Set before the page opens, and pointing at the second dictionary, so the choice cannot be
  // mistaken for the default of the first installed one.
  controller->settings().setString(QStringLiteral("dictionary"), QStringLiteral("dict-second"));
  auto screen = open();
  ASSERT_TRUE(screen->module());
  EXPECT_EQ(screen->module()->id(), QStringLiteral("dict-second"));
  auto* menu = screen->findChild<QToolButton*>(QStringLiteral("dictionary-menu"));
  // The button shows the title from the module file in the interface language, here Korean.
  EXPECT_EQ(menu->text(), QStringLiteral("둘째 사전"));
  EXPECT_EQ(menu->toolTip(), QStringLiteral("사전 바꾸기"));
  screen->field()->setText(QStringLiteral("grav"));
  EXPECT_EQ(shownHeadwords(*screen), QStringList{"gravel"});
  // Without a catalogue the menu names the modules by id.
  QAction* first = menu->menu()->findChild<QAction*>(QStringLiteral("dictionary-menu-dict-first"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text(), QStringLiteral("dict-first"));
  // The text stays and is searched again in the new dictionary. Nothing in dict-first begins with
  // "grav", neither a headword nor a word of an explanation, so the list becomes empty.
  first->trigger();
  EXPECT_EQ(screen->module()->id(), QStringLiteral("dict-first"));
  EXPECT_EQ(screen->field()->text(), QStringLiteral("grav"));
  EXPECT_EQ(shownHeadwords(*screen), QStringList());
  EXPECT_EQ(controller->settings().text(QStringLiteral("dictionary")), QStringLiteral("dict-first"));
  screen->field()->clear();
  // An emptied field brings back the opening prompt, not the message that nothing was found.
  EXPECT_EQ(label(*screen, "dictionary-list-status")->text(), QStringLiteral("찾을 낱말을 넣으세요."));
  EXPECT_FALSE(screen->selectedEntry());
  // A remembered dictionary that is gone: the first installed one shows.
  controller->settings().setString(QStringLiteral("dictionary"), QStringLiteral("dict-gone"));
  EXPECT_EQ(open()->module()->id(), QStringLiteral("dict-first"));
}

TEST_F(DictionaryScreenTest, AFailedSwitchIsALineOnThePage) {
  auto screen = open(QStringLiteral("grace"));
  // An id that is not installed is answered with false and a text on the page, not with an
  // exception.
  EXPECT_FALSE(screen->switchDictionary(QStringLiteral("dict-missing")));
  EXPECT_FALSE(screen->errorText().isEmpty());
  // A broken file: the dictionary shown so far stays.
  dictionary(QStringLiteral("dict-broken"), {{"a", "b"}}, false, QStringLiteral("[]"));
  EXPECT_FALSE(screen->switchDictionary(QStringLiteral("dict-broken")));
  // The reason follows the colon and differs from case to case. Filling the placeholder with an
  // empty text leaves just the fixed beginning to compare with.
  EXPECT_TRUE(screen->errorText().startsWith(localize("사전을 열지 못했습니다: {0}", {QString()})));
  // The new file has to be opened before the old module is let go. Otherwise the failure would
  // leave the page without a dictionary and without its results.
  EXPECT_EQ(screen->module()->id(), QStringLiteral("dict-first"));
  EXPECT_EQ(shownHeadwords(*screen), QStringList{"grace"});
  // Switching to the dictionary already open counts as a success and clears the error line.
  EXPECT_TRUE(screen->switchDictionary(QStringLiteral("dict-first")));
  EXPECT_TRUE(screen->errorText().isEmpty());
}

TEST_F(DictionaryScreenTest, AJobReplacingTheDictionaryReleasesItAndReopensItAfter) {
  auto screen = open(QStringLiteral("Canaan"));
  auto& jobs = controller->state<ModuleJobState>();
  // No job runs here: the flag stands in for one. It has to be set before the notice, because the
  // page decides by it whether it may open a dictionary again.
  jobs.moduleBusy = true;
  controller->notifyModuleChanged(QStringLiteral("dict-first"));
  // The page must hold no module while the job is busy, since the job may replace the file
  // underneath it. Meanwhile it shows the same offer as a page without any dictionary.
  EXPECT_FALSE(screen->module());
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("dictionary-get"))->isVisible());
  controller->notifyListeners();  // still busy: nothing reopens
  EXPECT_FALSE(screen->module());
  jobs.moduleBusy = false;
  // Clearing the flag alone changes nothing on the page; the notice is what makes it look again.
  controller->notifyListeners();
  ASSERT_TRUE(screen->module());
  EXPECT_EQ(screen->module()->id(), QStringLiteral("dict-first"));
  // The typed word outlives the closed module and is searched again in the reopened one, so the
  // user's place is kept.
  EXPECT_EQ(screen->field()->text(), QStringLiteral("Canaan"));
  EXPECT_EQ(shownHeadwords(*screen), QStringList{"Canaan"});
}

TEST_F(DictionaryScreenTest, WithoutADictionaryThePageOffersToGetOneAndOpensTheFirstInstalled) {
  // Removed before the page is built, so the page never had a dictionary to fall back on.
  manager->removeInstalledModule(QStringLiteral("dict-first"));
  auto screen = open();
  EXPECT_FALSE(screen->module());
  EXPECT_EQ(label(*screen, "dictionary-empty-text")->text(), QStringLiteral("받은 사전이 없습니다."));
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("dictionary-get"))->isVisible());
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("dictionary-menu"))->isVisible());
  dictionary(QStringLiteral("dict-new"), {{"word", "body"}}, false);
  // The open page picks up the new dictionary on this notice, without the user choosing it.
  controller->notifyListeners();
  ASSERT_TRUE(screen->module());
  EXPECT_EQ(screen->module()->id(), QStringLiteral("dict-new"));
}

// The list with the program's dictionary routes and, for the cards that lead
// elsewhere, routes of the test's own.
class DictionaryListTest : public DictionaryModules {
 protected:
  void SetUp() override {
    DictionaryModules::SetUp();
    AppComposition app;
    linkDictionaries(app);
    // The list asks only whether a route exists. No test here opens one of these two, so the
    // factory can return null.
    const RouteFactory none = [](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* { return nullptr; };
    routeTable().add({QStringLiteral("original/lexicon"), none, {}});
    routeTable().add({QStringLiteral("search/topical-index"), none, {}});
  }
  // The route table is shared by the whole program, so routes left in it would show cards in later
  // tests.
  void TearDown() override { routeTable().clear(); }
  // Mixes the heading texts with the card names in one list, so a card under the wrong heading
  // fails the comparison as well.
  QStringList names() {
    QStringList out;
    for (const DictionaryListItem& item : dictionaryListItems(*controller))
      out << (item.kind == DictionaryListItem::Kind::heading ? item.text : item.card.name);
    return out;
  }
  const DictionaryListCard* find(const QString& name) {
    // The list is kept in a member because the returned pointer leads into it. The next call to
    // find() replaces the list, so a pointer must not be kept beyond that.
    items = dictionaryListItems(*controller);
    for (const DictionaryListItem& item : items)
      if (item.card.name == name) return &item.card;
    return nullptr;
  }
  std::vector<DictionaryListItem> items;
};

TEST_F(DictionaryListTest, CardsFollowTheRegistryInTheirOrder) {
  // The online cards close the list and keep this order whatever is installed.
  const QStringList sites = {"dictionary-card-site-prpm",  "dictionary-card-site-cambridge-ms",
                             "dictionary-card-site-kbbi",  "dictionary-card-site-cambridge-id",
                             "dictionary-card-site-rae",   "dictionary-card-site-spanishdict",
                             "dictionary-card-site-logeion", "dictionary-card-site-step"};
  // Nothing installed: counts of 0 and the card that leads to the dictionaries to get.
  EXPECT_EQ(names(), QStringList({"원어·성경·언어 사전을 한곳에서", "dictionary-card-lexicon", "설치된 성경·언어 사전",
                                  "dictionary-card-get", "dictionary-card-topics", "온라인 사전"}) +
                         sites);
  EXPECT_TRUE(find(QStringLiteral("dictionary-card-lexicon"))->subtitle.endsWith(QStringLiteral("설치 0종")));
  EXPECT_TRUE(find(QStringLiteral("dictionary-card-topics"))->subtitle.endsWith(QStringLiteral("설치 0종")));
  // Two dictionaries: a card each, by id while no catalogue is loaded; the lexicon counted.
  manager->removeInstalledModule(QStringLiteral("dict-first"));
  dictionary(QStringLiteral("dict-a"), {{"a", "b"}}, false);
  dictionary(QStringLiteral("dict-b"), {{"a", "b"}}, false);
  InstalledModule lexicon;
  lexicon.id = QStringLiteral("lexicon-strongs");
  lexicon.type = QStringLiteral("lexicon");
  lexicon.file = QStringLiteral("lexicon/strongs.sqlite");
  // Only a record is added and no file is written, so the count of lexicons goes by the records.
  // The subtitle ending moves from 0 to 1 below.
  manager->putInstalled(lexicon);
  const QStringList now = names();
  // The offer to get a dictionary stands in for the module cards and goes as soon as there is one.
  EXPECT_FALSE(now.contains(QStringLiteral("dictionary-card-get")));
  EXPECT_EQ(now.indexOf(QStringLiteral("dictionary-card-module-dict-b")),
            now.indexOf(QStringLiteral("dictionary-card-module-dict-a")) + 1);
  EXPECT_EQ(find(QStringLiteral("dictionary-card-module-dict-a"))->title, QStringLiteral("dict-a"));
  // The route value carries the module id, so the card opens the screen on that very dictionary
  // and not on the remembered one.
  EXPECT_EQ(find(QStringLiteral("dictionary-card-module-dict-a"))->routeValues.value(QStringLiteral("dictionary")),
            QStringLiteral("dict-a"));
  EXPECT_TRUE(find(QStringLiteral("dictionary-card-lexicon"))->subtitle.endsWith(QStringLiteral("설치 1종")));
  EXPECT_EQ(find(QStringLiteral("dictionary-card-site-cambridge-id"))->site,
            QStringLiteral("https://dictionary.cambridge.org/dictionary/english-indonesian/"));
  // Cards of screens not in the build are left out.
  routeTable().remove(QStringLiteral("original/lexicon"));
  EXPECT_FALSE(names().contains(QStringLiteral("dictionary-card-lexicon")));
}

TEST_F(DictionaryListTest, TheConciseLexiconCardsShowWhileTheirDataIsThere) {
  QTemporaryDir assets;
  // Points the program at an empty folder, so no concise lexicon is found at first. Each call of
  // names() looks again, and the file copied in below counts at once.
  qputenv("TARVENE_LEARNING_ASSETS", assets.path().toUtf8());
  EXPECT_FALSE(names().contains(QStringLiteral("dictionary-card-concise-grc")));
  QFile::copy(test::sourceDir() + QStringLiteral("/tests/original/data/concise_fixture.json"),
              assets.filePath(QStringLiteral("step_grc.json")));
  const QStringList shown = names();
  // Index 0 is the first heading, so the card comes directly below it.
  EXPECT_EQ(shown.indexOf(QStringLiteral("dictionary-card-concise-grc")), 1);
  EXPECT_FALSE(shown.contains(QStringLiteral("dictionary-card-concise-he")));
  // The name at the end, Fixture Lexicon, comes from the data file itself and not from a text in
  // the program.
  EXPECT_EQ(find(QStringLiteral("dictionary-card-concise-grc"))->subtitle,
            QStringLiteral("오프라인 · 한국어·영어 뜻 검색 · Fixture Lexicon 기반"));
  // The folder is deleted when the test ends, so later tests must not be left pointing at it.
  qunsetenv("TARVENE_LEARNING_ASSETS");
}

TEST_F(DictionaryListTest, ThePageRebuildsItsCardsAfterAModuleJob) {
  dictionary(QStringLiteral("dict-first"), {{"a", "b"}}, false);
  DictionaryListPage page(controller);
  page.resize(700, 900);
  page.show();
  EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("dictionary-card-module-dict-first")));
  // The page is already showing when this dictionary arrives, so its card can come only from a
  // rebuild.
  dictionary(QStringLiteral("dict-later"), {{"a", "b"}}, false);
  controller->notifyListeners();
  test::settle();
  EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("dictionary-card-module-dict-later")));
  test::grabScreenshot(page, QStringLiteral("dictionary-list-page"));
}

TEST(BibleDictionaryEntryCard, ShowsSixLinesAndTogglesOnATap) {
  // The explanation has blank lines and spaces at both ends. They are cut off, so they cannot use
  // up the few lines of the preview, while the breaks between its own lines stay.
  BibleDictionaryEntryCard shortCard({1, QStringLiteral("Abraham"), QStringLiteral("\n\n  one\ntwo\nthree  \n\n")});
  shortCard.resize(400, 300);
  shortCard.show();
  EXPECT_EQ(shortCard.bodyText(), QStringLiteral("one\ntwo\nthree"));
  auto* preview = shortCard.findChild<ElidedLines*>(QStringLiteral("bible-dictionary-preview"));
  EXPECT_EQ(preview->text(), QStringLiteral("one\u2028two\u2028three"));  // a line of its own each
  EXPECT_EQ(preview->shownLineCount(), 3);
  // The prompt to read more shows even though all three lines fit; it goes by the folded state of
  // the card, not by whether text was cut.
  EXPECT_TRUE(shortCard.readMoreShown());
  QTest::mouseClick(&shortCard, Qt::LeftButton);
  EXPECT_TRUE(shortCard.isExpanded());
  EXPECT_FALSE(shortCard.readMoreShown());

  QStringList lines;
  // Twenty lines are well past the six of the preview, so the text has to be cut and end in an
  // ellipsis.
  for (int i = 1; i <= 20; ++i) lines << QStringLiteral("line %1 of a long explanation").arg(i);
  BibleDictionaryEntryCard longCard({2, QStringLiteral("Ur"), lines.join(QLatin1Char('\n'))});
  longCard.resize(400, 600);
  longCard.show();
  preview = longCard.findChild<ElidedLines*>(QStringLiteral("bible-dictionary-preview"));
  EXPECT_EQ(preview->shownLineCount(), 6);
  // Checks that the source lines stay apart in the cut text too, and do not run together into one
  // paragraph.
  EXPECT_TRUE(preview->shownText().startsWith(QStringLiteral("line 1 of a long explanation\u2028line 2 of")))
      << preview->shownText().toStdString();
  EXPECT_TRUE(preview->shownText().endsWith(QString::fromUtf8("…")));
  QTest::mouseClick(&longCard, Qt::LeftButton);
  // Preview and full text are two widgets that take turns: the first tap shows the body and hides
  // the preview, the second reverses it.
  EXPECT_TRUE(longCard.findChild<QLabel*>(QStringLiteral("bible-dictionary-body"))->isVisible());
  EXPECT_FALSE(preview->isVisible());
  QTest::mouseClick(&longCard, Qt::LeftButton);
  EXPECT_FALSE(longCard.isExpanded());
  EXPECT_TRUE(preview->isVisible());
  test::grabScreenshot(longCard, QStringLiteral("bible-dictionary-card"));
}

}  // namespace
}  // namespace tarvene
