// The search screen over the program's own host: the bundled King James
// Version installed through the real registry, the reader's book list and
// references, and opening a hit in the reader (skipped when the bundled
// library was not built).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "core/ui/theme.h"
#include "modules/module_catalogue.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "search/search_host.h"
#include "search/ui/search_page.h"
#include "search_fixture.h"
#include "search_page_driver.h"
#include "support/bundled_library.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::UiLanguage;

// One installation of the bundled library for the whole suite; every test
// starts a controller of its own on it.
class ControllerHostTest : public test::BundledSuite<ControllerHostTest> {
 public:
  // The tests below depend on exactly these two Bibles.
  // HostListsTheInstalledBiblesAndReadsTheReadersBookList expects their ids in this order and no
  // others, and OpeningAHitOfAnotherBibleMakesItTheReadersVersion needs the second one to switch
  // to. A Bible added here changes that expected list.
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"en-kjv", "es-rv1909"});
  }

 protected:
  // Leaves the reader on en-kjv, the starting point that the tests of a version change or of an
  // unchanged version compare against. A fatal assertion returns only from this function, not from
  // its caller.
  void prepare() override {
    attachReader(*controller);
    openCoreModule(*controller);
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    ASSERT_TRUE(reader().currentVersion);
  }

  // The state belongs to the controller, so this reference is good only while the controller
  // lives. The tests read it to see what opening a hit did.
  ReaderState& reader() { return controller->state<ReaderState>(); }

  // A non-empty initial text starts the search without a key press:
  // KoreanUiResultsOverTheEnglishBible passes "faith hope" and goes straight to waiting for the
  // result. With the empty default, a test types its query and sends Return itself. The page has
  // no parent widget, so the returned pointer is its sole owner.
  std::unique_ptr<SearchPage> makePage(const QString& initial = QString()) {
    auto page = std::make_unique<SearchPage>(*controller, initial);
    page->resize(560, 780);
    page->show();
    QApplication::processEvents();
    return page;
  }
  static QLineEdit* field(SearchPage& page) { return test::searchField(page); }
  static void type(SearchPage& page, const QString& text) { test::typeQuery(page, text); }
  static bool waitForResult(SearchPage& page) { return test::waitForSearchResult(page, 20000); }
};

TEST_F(ControllerHostTest, HostListsTheInstalledBiblesAndReadsTheReadersBookList) {
  UiLanguage ui(UiLang::en);
  auto host = controllerSearchHost(*controller);
  QStringList ids;
  // Id and language are joined into one string so that a single list comparison checks both, along
  // with the order and the number of Bibles.
  for (const BibleLabel& b : host->installedBibles()) ids << b.id + "/" + b.language;
  EXPECT_EQ(ids, (QStringList{"en-kjv/en", "es-rv1909/es"}));
  EXPECT_EQ(host->currentBibleId(), QStringLiteral("en-kjv"));
  // The optional is tested for holding a path; the file behind it is not opened here.
  EXPECT_TRUE(host->bibleFilePath("en-kjv"));
  EXPECT_FALSE(host->bibleFilePath("core"));  // installed, but not a Bible
  EXPECT_FALSE(host->bibleFilePath("missing"));
  ASSERT_EQ(host->books().size(), 66u);
  // The list counts from zero, so index 42 is book number 43, the number that the reference on the
  // next line carries.
  EXPECT_EQ(host->books()[42].osis, QStringLiteral("John"));
  EXPECT_EQ(host->parseVerseRef("John 3:16"), (SearchRef{43, 3, 16, std::nullopt}));
  // A plain word must not parse as a reference, because Enter on a reference goes to the passage
  // instead of searching.
  EXPECT_FALSE(host->parseVerseRef("love"));
}

TEST_F(ControllerHostTest, FindsHighlightsAndOpensAHitInTheReader) {
  UiLanguage ui(UiLang::en);
  // The book list is loaded again once the language is set, as the hit titles checked below are in
  // English.
  reloadBookList(*controller);
  applyTheme(buildAppTheme(Brightness::light));
  auto page = makePage();
  bool closed = false;
  // The page only asks to be closed. Nothing around it acts on the signal here, so the flag
  // records the request and the page stays usable.
  QObject::connect(page.get(), &SearchPage::closeRequested, [&] { closed = true; });
  // The quotation marks make this one phrase: the two words have to stand next to each other, in
  // this order.
  type(*page, QStringLiteral("\"only begotten\""));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  // John 1:14, 1:18, 3:16, 3:18, Hebrews 11:17 and 1 John 4:9.
  ASSERT_EQ(page->session().verses().size(), 6u);
  EXPECT_EQ(page->findChild<QLabel*>("search-count")->text(), QStringLiteral("6 verses"));
  // Hit names count from zero, so search-hit-2 is the third of the six verses listed above.
  EXPECT_EQ(test::resultTitle(*page, "search-hit-2"), QStringLiteral("John 3:16"));
  // The subtitle is rich text. The fragment begins at the closing bracket of the opening tag, so
  // the check holds whatever style that tag carries.
  EXPECT_TRUE(test::resultSubtitle(*page, "search-hit-2").contains(QStringLiteral(">only begotten</b>")));
  test::grabScreenshot(*page, QStringLiteral("search-kjv-results-en"));

  // Set to the search section first, so that finding the Bible section after the tap proves that
  // the tap changed it.
  controller->section = Section::search;
  ASSERT_TRUE(test::tapResult(*page, "search-hit-2"));
  EXPECT_TRUE(closed);
  EXPECT_EQ(controller->section, Section::bible);
  EXPECT_EQ(reader().book, 43);
  EXPECT_EQ(reader().chapter, 3);
  EXPECT_EQ(reader().targetVerse, 16);
  ASSERT_FALSE(reader().rows.empty());
  // Rows count from zero, so index 15 is the row of verse 16.
  EXPECT_TRUE(reader().rows[15].text.contains(QStringLiteral("only begotten Son")));
  // The history entry holds book and chapter without the verse: John 3:16 becomes 43:3. On an
  // empty list value(0) gives an empty string, so a missing entry fails the comparison instead of
  // reading out of range.
  EXPECT_EQ(controller->settings().textList("history").value(0), QStringLiteral("43:3"));
}

// The people kind finds the verses the facts module says name the person, in
// whatever language the Bible is: "Abraham" over the Greek New Testament, whose
// text no related-word list spells.
class FactsSearchTest : public test::BundledSuite<FactsSearchTest> {
 public:
  // The Greek text supplies the verses and the facts module the link from a person to them. As a
  // separate suite it leaves the two-Bible list that ControllerHostTest checks as it is.
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"grc-sblgnt", "facts-strongs"});
  }
};

TEST_F(FactsSearchTest, ThePeopleKindFindsAbrahamThroughTheFactsModule) {
  UiLanguage ui(UiLang::en);
  // This class does not override prepare(), so the test attaches the reader and opens the modules
  // itself, in the same order as ControllerHostTest does.
  attachReader(*controller);
  openCoreModule(*controller);
  openBibleVersion(*controller, QStringLiteral("grc-sblgnt"));
  reloadBookList(*controller);
  auto page = std::make_unique<SearchPage>(*controller, QString());
  page->resize(560, 780);
  page->show();
  QApplication::processEvents();
  const auto field = [&](SearchPage& p) { return test::searchField(p); };
  const auto type = [](SearchPage& p, const QString& text) { test::typeQuery(p, text); };
  const auto waitForResult = [](SearchPage& p) { return test::waitForSearchResult(p, 20000); };
  type(*page, QStringLiteral("Abraham"));
  // The button's object name ends in the numeric value of the search kind, so the name is built
  // from the enum instead of being written out.
  auto* people = page->findChild<QAbstractButton*>(QStringLiteral("kind-%1").arg(static_cast<int>(SearchKind::people)));
  ASSERT_NE(people, nullptr);
  people->click();
  QApplication::processEvents();
  // Return is sent after the kind is chosen, so the result waited for belongs to the people kind.
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  const auto& verses = page->session().verses();
  EXPECT_GE(verses.size(), 50u) << "Abraham is named in more than fifty verses of the New Testament";
  // Book 40 is Matthew. The query was typed in Latin letters while the verse spells the name in
  // Greek, so matching the letters of the query could not have found it. The name is compared
  // exactly, with its breathing and accent.
  const bool named = std::any_of(verses.begin(), verses.end(), [](const auto& v) {
    return v.book == 40 && v.chapter == 1 && v.verse == 1 && v.text.contains(QStringLiteral("Ἀβραάμ"));
  });
  EXPECT_TRUE(named) << "Matthew 1:1";
}

TEST_F(ControllerHostTest, KoreanReferenceShowsTheGoToRowAndEnterGoesThere) {
  UiLanguage ui(UiLang::ko);
  reloadBookList(*controller);
  auto page = makePage();
  type(*page, QStringLiteral("요 3:16"));
  // Typing alone has to bring up the row; Return is sent only afterwards. Visibility is asked
  // relative to the page, so it does not depend on the state of the window.
  ASSERT_TRUE(test::waitUntil([&] { return page->findChild<QWidget*>("search-goto")->isVisibleTo(page.get()); }));
  EXPECT_EQ(page->session().goToLabel(), QStringLiteral("요한복음 3:16로 가기"));
  test::grabScreenshot(*page, QStringLiteral("search-kjv-goto-ko"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  // Enter on a reference opens the passage and starts no search, so the session still counts as
  // not searched.
  EXPECT_FALSE(page->session().searched());
  EXPECT_EQ(controller->section, Section::bible);
  EXPECT_EQ(std::tuple(reader().book, reader().chapter), std::tuple(43, 3));
  EXPECT_EQ(reader().targetVerse, 16);
}

TEST_F(ControllerHostTest, KoreanUiResultsOverTheEnglishBible) {
  UiLanguage ui(UiLang::ko);
  reloadBookList(*controller);
  // The page is built anew in each round, after the theme is applied, so each screenshot shows a
  // page created under its own theme.
  for (auto brightness : {Brightness::light, Brightness::dark}) {
    applyTheme(buildAppTheme(brightness));
    auto page = makePage(QStringLiteral("faith hope"));
    ASSERT_TRUE(waitForResult(*page));
    EXPECT_FALSE(page->session().verses().empty());
    EXPECT_TRUE(test::resultSubtitle(*page, "search-hit-0").contains(QStringLiteral(">faith</b>")));
    test::grabScreenshot(
        *page, QStringLiteral("search-kjv-results-ko-%1").arg(brightness == Brightness::dark ? "dark" : "light"));
  }
  // The theme was applied outside the page and outlives it, so the light one is put back for the
  // tests that follow in this process.
  applyTheme(buildAppTheme(Brightness::light));
}

TEST_F(ControllerHostTest, OpeningAHitOfAnotherBibleMakesItTheReadersVersion) {
  UiLanguage ui(UiLang::en);
  auto page = makePage();
  // prepare() left the reader on en-kjv, so finding es-rv1909 there at the end means a real change
  // of version.
  page->session().chooseBible(QStringLiteral("es-rv1909"));
  type(*page, QStringLiteral("unigénito"));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  ASSERT_FALSE(page->session().verses().empty());
  // Copied before the tap, so that the final comparison does not depend on what opening the hit
  // does to the session's list.
  const VerseHit hit = page->session().verses().front();
  ASSERT_TRUE(test::tapResult(*page, "search-hit-0"));
  ASSERT_TRUE(reader().currentVersion);
  EXPECT_EQ(reader().currentVersion->id, QStringLiteral("es-rv1909"));
  // The new version must also reach the stored settings, not just the reader's state.
  EXPECT_EQ(controller->settings().text("bible"), QStringLiteral("es-rv1909"));
  EXPECT_EQ(std::tuple(reader().book, reader().chapter), std::tuple(hit.book, hit.chapter));
}

TEST_F(ControllerHostTest, AHitOfABibleRemovedMeanwhileKeepsTheReadersVersion) {
  auto host = controllerSearchHost(*controller);
  // No installed module has this id. The place still has to change, here to Psalm 23:1, while the
  // version stays the one prepare() opened.
  host->openInReader(QStringLiteral("gone"), 19, 23, 1);
  ASSERT_TRUE(reader().currentVersion);
  EXPECT_EQ(reader().currentVersion->id, QStringLiteral("en-kjv"));
  EXPECT_EQ(std::tuple(reader().book, reader().chapter), std::tuple(19, 23));
  EXPECT_EQ(reader().targetVerse, 1);
}

// The print button serves the result table on the loopback address and hands
// the browser that address; the page is fetched as the browser receives it and
// kept beside the screenshots. With TARVENE_PRINT_BROWSER naming a headless
// browser (Debian's chromium), the served page is also rendered to a PNG.
TEST_F(ControllerHostTest, PrintButtonServesTheResultToTheBrowser) {
  UiLanguage ui(UiLang::ko);
  reloadBookList(*controller);
  // The fake records the addresses the program asks to open, which is how the test learns where
  // the page is served. It has to be in place before the print button is clicked.
  const test::FakePlugins plugins = test::installFakePlugins();
  auto page = makePage();
  type(*page, QStringLiteral("\"only begotten\""));
  QTest::keyClick(field(*page), Qt::Key_Return);
  ASSERT_TRUE(waitForResult(*page));
  page->findChild<QToolButton*>("searchPrintButton")->click();
  ASSERT_TRUE(test::waitUntil([&] { return !plugins.urls->opened.isEmpty(); }));
  const QUrl address = test::printPageAddress(plugins.urls->opened.front());
  EXPECT_EQ(address.host(), QStringLiteral("127.0.0.1"));

  QNetworkReply* reply = http.get(QNetworkRequest(address));
  // Server and client share this process, so the wait has to keep the event loop running; a
  // blocking wait would hold up the answer as well.
  ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); }));
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  // With this policy a browser loads nothing for the page except what another directive of the
  // header expressly allows.
  EXPECT_TRUE(reply->rawHeader("Content-Security-Policy").contains("default-src 'none'"));
  const QByteArray html = reply->readAll();
  reply->deleteLater();
  // The verse title may be in English or in Korean; either one passes.
  EXPECT_TRUE(html.contains("John 3:16") || html.contains(QString::fromUtf8("요한복음 3:16").toUtf8()));
  EXPECT_TRUE(html.contains("only begotten"));
  const QString dir = test::buildDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  test::writeFile(dir + QStringLiteral("/print_search_result.html"), html);

  const QString browser = qEnvironmentVariable("TARVENE_PRINT_BROWSER");
  // Without a browser named, the test ends here as passed, with the HTML file already written.
  if (browser.isEmpty()) return;
  // Declared before the process, so it is destroyed after it: the profile folder is removed only
  // once the browser process object is gone.
  QTemporaryDir profile;
  QProcess chromium;
  chromium.start(browser,
                 {"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run", "--user-data-dir=" + profile.path(),
                  "--screenshot=" + dir + "/print_search_result.png", "--window-size=1100,1400", address.toString()});
  // The event loop keeps running meanwhile, so the print server answers the browser.
  ASSERT_TRUE(test::waitUntil([&] { return chromium.state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(chromium.exitCode(), 0) << chromium.readAllStandardError().toStdString();
  EXPECT_TRUE(QFile::exists(dir + "/print_search_result.png"));
}

}  // namespace
}  // namespace tarvene
