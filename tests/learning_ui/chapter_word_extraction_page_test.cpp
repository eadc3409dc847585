// The word extraction on the bundled Bibles and word helps with a bank of the
// test's own: English lemmas and Chinese words through the real word helps,
// the page's loading, retry, version picker, re-extraction on a new chapter,
// collecting with its snack bar and sync, and the Bible choices that leave an
// unreadable file out and are read again only after a module change.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/routes.h"
#include "core/sync_links.h"
#include "core/ui/chip.h"
#include "core/ui/snackbar.h"
#include "learning_ui/chapter_word_extraction_page.h"
#include "original/chinese_word_help.h"
#include "original/english_word_help.h"
#include "reader/data/bible_choices.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/test_support.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

// Everything but the word is derived or fixed: "born" reads "/born/" and means "born 뜻". The
// subtitle check further down relies on that meaning, and the equal frequency leaves difficulty as
// the main difference between entries.
QJsonArray extractionPageWords(const QStringList& words, int difficulty) {
  QJsonArray list;
  for (const QString& w : words)
    list.append(QJsonObject{{"word", w},
                            {"reading", "/" + w + "/"},
                            {"meaning", w + QString::fromUtf8(" 뜻")},
                            {"difficulty", difficulty},
                            {"frequency", 100}});
  return list;
}

// John 3 in the KJV: "born" (verses 3–8), "spirit", "world" (16, 17, 19), "believe" …
QByteArray extractionPageBank() {
  // Two English difficulties, 1 and 3, let a test switch off level 3 and lose just "light",
  // "darkness", "water" and "wind". The Chinese entries are in simplified characters, so a
  // traditional verse has to be converted to reach them.
  QJsonArray en = extractionPageWords({"born", "spirit", "world", "believe", "go", "condemn"}, 1);
  for (const QJsonValue& w : extractionPageWords({"light", "darkness", "water", "wind"}, 3)) en.append(w);
  const QJsonObject bank{
      {"version", 1},
      {"en", QJsonObject{{"words", en}, {"sentences", QJsonArray{}}}},
      {"zh", QJsonObject{{"words", extractionPageWords({QString::fromUtf8("世人"), QString::fromUtf8("爱")}, 2)},
                         {"sentences", QJsonArray{}}}}};
  return QJsonDocument(bank).toJson();
}

// Runs the page on real modules, with only the word bank replaced. The Spanish Bible is installed
// without a Spanish word help, which gives the tests a version that can be read but not extracted
// from.
class ChapterWordsPage : public test::BundledSuite<ChapterWordsPage> {
 public:
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"core", "en-kjv", "en-web", "es-rv1909", "wordhelp-en", "wordhelp-zh"});
  }

 protected:
  // Leaves the reader at book 43, chapter 3 of the KJV, which the page picks up as the selection
  // key "en-kjv:43:3". The user database lives in memory, so collected words are counted from an
  // empty vocabulary.
  void prepare() override {
    setUiLang(UiLang::ko);
    attachReader(*controller);
    openCoreModule(*controller);
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    goToChapter(*controller, 43, 3);
    controller->userDatabase =
        UserDatabase::init(db::Database::openMemory(), [] { return QDateTime::currentDateTime(); });
    test::writeFile(bank.filePath("daily_bank.json"), extractionPageBank());
  }
  // The UI language and the sync links are global. Without this reset the English text or the sync
  // lambdas of one test would carry over into the next.
  void TearDown() override {
    setUiLang(UiLang::ko);
    syncLinks() = {};
  }
  // An empty folder argument means the fixture's own bank. The page is returned before its bank is
  // necessarily loaded, so callers wait for bankLoaded() or loadError() first. The messenger is
  // attached to this page so that its snack bars have somewhere to show, and a message left from
  // before is cleared.
  std::unique_ptr<ChapterWordExtractionPage> page(const QString& folder = {}) {
    auto p = std::make_unique<ChapterWordExtractionPage>(controller, folder.isEmpty() ? bank.path() : folder);
    p->resize(720, 900);
    p->show();
    appMessenger().attach(p.get());
    appMessenger().hideCurrent();
    return p;
  }
  // Reads the selection rather than the widgets, so the result follows the level filter.
  QStringList shownWords(const ChapterWordExtractionPage& p) {
    QStringList words;
    for (const auto& s : p.selection().shown()) words << s.word.word;
    return words;
  }

  QTemporaryDir bank;
};

// Calls the extraction directly, without a page, to compare the same verse with and without a word
// help.
TEST_F(ChapterWordsPage, TheWordHelpsBringInflectedAndTraditionalFormsToTheBank) {
  const WordBankIndex index = loadWordBankIndex(bank.path());
  auto english = openEnglishWordHelp(*controller);
  ASSERT_TRUE(english);
  const std::vector<VerseRow> rows{{1, QStringLiteral("He went and believed; they were born again."), std::nullopt}};
  QStringList counted;
  // The result is not in verse order: the text has went, believed, born, and the list is believe,
  // born, go.
  for (const auto& s : extractChapterWords(index, rows, "en", nullptr, english)) counted << s.word.word;
  // went → go and believed → believe through their dictionary forms; born as written.
  EXPECT_EQ(counted, (QStringList{"believe", "born", "go"}));
  counted.clear();
  // No suffix rule leads from "went" to "go", so that word is lost, while "believed" still reduces
  // to "believe".
  for (const auto& s : extractChapterWords(index, rows, "en", nullptr, nullptr)) counted << s.word.word;
  EXPECT_EQ(counted, (QStringList{"believe", "born"})) << "without the word help: as written and by the suffixes only";

  auto chinese = openChineseWordHelp(*controller);
  ASSERT_TRUE(chinese);
  // The verse writes 愛 before 世人, but the expected list has 世人 first. 神 is not in the bank and
  // yields nothing.
  const std::vector<VerseRow> zh{{16, QString::fromUtf8("神愛世人"), std::nullopt}};
  QStringList words;
  for (const auto& s : extractChapterWords(index, zh, "zh-Hant", chinese, nullptr)) words << s.word.word;
  EXPECT_EQ(words, (QStringList{QString::fromUtf8("世人"), QString::fromUtf8("爱")}))
      << "愛 is counted as its simplified form";
}

TEST_F(ChapterWordsPage, JohnThreeIsExtractedTickedCollectedOnceAndSynced) {
  // Sync is reported as enabled and its action does nothing, so collecting can start the debounce
  // timer without any real sync running.
  syncLinks().syncEnabled = [](AppController&) { return true; };
  syncLinks().syncNow = [](AppController&) {};
  auto p = page();
  // The bank is loaded after the page shows. The wait covers the loading, and settling then lets
  // the list widgets be built before they are looked up.
  ASSERT_TRUE(test::waitUntil([&] { return p->bankLoaded(); }));
  test::settle();
  const QStringList words = shownWords(*p);
  ASSERT_FALSE(words.isEmpty());
  for (const char* w : {"born", "spirit", "world", "believe", "condemn", "light", "darkness", "water", "wind"})
    EXPECT_TRUE(words.contains(QLatin1String(w))) << w;
  EXPECT_EQ(p->selection().chosen().size(), static_cast<size_t>(words.size())) << "every word ticked";
  EXPECT_EQ(p->findChildren<QWidget*>("extract-word").size(), words.size());
  EXPECT_EQ(p->findChild<QLabel*>("extract-count")->text(), QString::fromUtf8("추출한 단어 %1개").arg(words.size()));
  EXPECT_EQ(p->findChild<QPushButton*>("extract-chapter")->text(), QString::fromUtf8("요한복음 3장"));
  // "born" first stands in John 3:3 and then in every verse to 8.
  int bornCount = 0;
  // The expected count comes from the verses the reader has loaded, not from a fixed number. The
  // word boundaries keep longer words that contain "born" out of it.
  for (const VerseRow& row : controller->state<ReaderState>().rows)
    bornCount += static_cast<int>(row.text.count(QRegularExpression(QStringLiteral("\\bborn\\b"))));
  ASSERT_GT(bornCount, 5);
  bool bornShown = false;
  for (QLabel* subtitle : p->findChildren<QLabel*>("extract-word-subtitle"))
    if (subtitle->text().startsWith(QString::fromUtf8("born 뜻"))) {
      // Without this flag the loop would pass silently if no subtitle began with "born 뜻".
      bornShown = true;
      EXPECT_EQ(subtitle->text(), QString::fromUtf8("born 뜻\n3:3 · %1번 등장").arg(bornCount));
    }
  EXPECT_TRUE(bornShown);
  // Only English Bibles are offered: the Spanish one has no word help.
  auto* source = p->findChild<QComboBox*>("extract-source-en-kjv");
  ASSERT_TRUE(source);
  // Two of the three installed Bibles: en-kjv and en-web.
  EXPECT_EQ(source->count(), 2);
  EXPECT_EQ(source->itemData(source->currentIndex()).toString(), "en-kjv");
  test::grabScreenshot(*p, QStringLiteral("chapter-words-john-3-ko"));

  // The hard words off: they leave the list and the collection, and stay ticked.
  QTest::mouseClick(p->findChild<Chip*>("extract-level-3"), Qt::LeftButton);
  test::settle();
  EXPECT_FALSE(shownWords(*p).contains("light"));
  // chosen() counts words that are both ticked and shown, so this number already leaves out the
  // level 3 words. It is then compared with the rows in the user database.
  const size_t easy = p->selection().chosen().size();
  QPushButton* collect = p->findChild<QPushButton*>("extract-collect");
  ASSERT_TRUE(collect->isEnabled());
  QTest::mouseClick(collect, Qt::LeftButton);
  ASSERT_TRUE(appMessenger().current());
  EXPECT_EQ(appMessenger().current()->text(), QString::fromUtf8("내 단어장에 모았습니다."));
  EXPECT_EQ(controller->userDatabase->listVocab(QStringLiteral("en")).size(), easy);
  EXPECT_FALSE(vocabStore(*controller).find("en", "light")) << "filtered out: not collected";
  // The stored place is the first occurrence, John 3:3, together with the text of that verse,
  // although the word comes again in later verses.
  const auto born = vocabStore(*controller).find("en", "born");
  ASSERT_TRUE(born);
  EXPECT_EQ(born->verse, 3);
  EXPECT_EQ(born->chapter, 3);
  EXPECT_TRUE(born->sentence->contains("born again"));
  ASSERT_TRUE(controller->syncDebounceTimer && controller->syncDebounceTimer->isActive()) << "collecting syncs";
  appMessenger().hideCurrent();
  // The return value is the number of words newly added, so a repeat gives 0 and the vocabulary
  // keeps its size.
  EXPECT_EQ(p->collectExtractedWords(), 0) << "twice adds nothing";
  ASSERT_TRUE(appMessenger().current());
  EXPECT_EQ(appMessenger().current()->text(), QString::fromUtf8("내 단어장에 모았습니다.")) << "and still says so";
  EXPECT_EQ(controller->userDatabase->listVocab(QStringLiteral("en")).size(), easy);

  // With nothing ticked there is nothing to collect or print, so both buttons are disabled.
  QTest::mouseClick(p->findChild<QPushButton*>("extract-select-none"), Qt::LeftButton);
  EXPECT_FALSE(collect->isEnabled());
  EXPECT_FALSE(p->findChild<QToolButton*>("chapter-words-print")->isEnabled());
}

TEST_F(ChapterWordsPage, ANewChapterOrVersionIsExtractedAgainWithEverythingTicked) {
  auto p = page();
  ASSERT_TRUE(test::waitUntil([&] { return p->bankLoaded(); }));
  test::settle();
  // Unticks everything first, so that a full set of ticks after the move can only come from a new
  // extraction.
  p->clearSelection();
  // The key is version, book and chapter joined by colons. The tests wait for it to change, as
  // that shows which chapter the current words belong to.
  EXPECT_EQ(p->selection().key(), "en-kjv:43:3");
  QTest::mouseClick(p->findChild<QToolButton*>("extract-next"), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return p->selection().key() == QLatin1String("en-kjv:43:4"); }));
  EXPECT_EQ(controller->state<ReaderState>().chapter, 4) << "the reader moves too";
  // Equal sizes mean that every shown word is ticked again after the clearing above.
  EXPECT_EQ(p->selection().chosen().size(), p->selection().shown().size());
  EXPECT_TRUE(p->findChild<QToolButton*>("extract-previous")->isEnabled());

  auto* source = p->findChild<QComboBox*>("extract-source-en-kjv");
  const int web = source->findData(QStringLiteral("en-web"));
  ASSERT_GE(web, 0);
  source->setCurrentIndex(web);
  // QComboBox sends activated only for a choice made by the user, so setting the index in code has
  // to be followed by the signal.
  Q_EMIT source->activated(web);
  ASSERT_TRUE(test::waitUntil([&] { return p->selection().key() == QLatin1String("en-web:43:4"); }));
  EXPECT_EQ(controller->state<ReaderState>().currentVersion->id, "en-web");
  // The picker's object name ends in the id of the current version, so it must be looked up again
  // under the new name after a change.
  EXPECT_TRUE(p->findChild<QComboBox*>("extract-source-en-web"));

  // A Spanish version has no word help: nothing to extract.
  openBibleVersion(*controller, QStringLiteral("es-rv1909"));
  // The version was opened on the controller and not through the page's picker, so this notice is
  // what tells the page to look again.
  Q_EMIT notices(*controller).versionsChanged();
  ASSERT_TRUE(test::waitUntil([&] { return p->selection().key() == QLatin1String("es-rv1909:43:4"); }));
  test::settle();
  EXPECT_TRUE(p->selection().extracted().empty());
  EXPECT_TRUE(p->findChild<QLabel*>("extract-empty"));
  // The picker lists only Bibles that can be extracted from. The Spanish one is not among them, so
  // no entry is selected.
  EXPECT_EQ(p->findChild<QComboBox*>("extract-source-es-rv1909")->currentIndex(), -1);
}

// The first load fails because the folder holds no daily_bank.json. The file is written before the
// click, so the retry succeeds only if it reads the folder anew; it must also clear the earlier
// error.
TEST_F(ChapterWordsPage, ABankThatCannotBeReadOffersARetryThatReadsItAgain) {
  QTemporaryDir empty;
  auto p = page(empty.path());
  ASSERT_TRUE(test::waitUntil([&] { return p->loadError().has_value(); }));
  test::settle();
  QPushButton* retry = p->findChild<QPushButton*>("extract-retry");
  ASSERT_TRUE(retry);
  test::writeFile(empty.filePath("daily_bank.json"), extractionPageBank());
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return p->bankLoaded(); }));
  test::settle();
  EXPECT_FALSE(p->loadError());
  EXPECT_FALSE(p->selection().shown().empty());
}

TEST_F(ChapterWordsPage, ThePageSpeaksEnglishToo) {
  auto p = page();
  ASSERT_TRUE(test::waitUntil([&] { return p->bankLoaded(); }));
  // As the language picker announces it: a language change to the window and all below it.
  setUiLang(UiLang::en);
  // sendEvent delivers the event before it returns; settling afterwards handles whatever the page
  // has put off.
  QEvent changed(QEvent::LanguageChange);
  QCoreApplication::sendEvent(p.get(), &changed);
  test::settle();
  EXPECT_EQ(p->findChild<QLabel*>("chapter-words-title")->text(), "Extract chapter words");
  EXPECT_EQ(p->findChild<QPushButton*>("extract-collect")->text(), "Collect into My vocabulary");
  EXPECT_EQ(p->selection().chosen().size(), p->selection().shown().size()) << "the ticks stay";
  test::grabScreenshot(*p, QStringLiteral("chapter-words-john-3-en"));
}

// An installed Bible whose file is not a Bible module is left out; the list
// is read once and again only after the registry announces a module change.
TEST_F(ChapterWordsPage, BibleChoicesSkipAnUnreadableFileAndWaitForAModuleChange) {
  // Asks for the choices anew on each call, so differences between two calls show when the list
  // was really read again.
  const auto ids = [&] {
    QStringList out;
    for (const BibleChoice& c : installedBibleChoices(*controller)) out << c.id;
    return out;
  };
  ASSERT_EQ(ids(), (QStringList{"en-kjv", "en-web", "es-rv1909"}));
  // Titles follow the UI language at every call.
  const InstalledModule* kjv = controller->moduleManager->installedRecord(QStringLiteral("en-kjv"));
  // Opens the module directly to get the expected titles, so the check does not depend on the
  // wording in the file.
  const auto version = BibleVersion::open(controller->moduleManager->moduleFilePath(*kjv));
  EXPECT_EQ(installedBibleChoices(*controller).front().title, version->titleIn("ko"));
  // No module change is announced here: the title switches language although the list itself is
  // not read again.
  setUiLang(UiLang::en);
  EXPECT_EQ(installedBibleChoices(*controller).front().title, version->titleIn("en"));
  setUiLang(UiLang::ko);
  const InstalledModule* web = controller->moduleManager->installedRecord(QStringLiteral("en-web"));
  ASSERT_TRUE(web);
  const QString path = controller->moduleManager->moduleFilePath(*web);
  // The original bytes are kept so that the same module can be made readable again at the end.
  const QByteArray kept = test::readFile(path);
  // Overwrites the file without telling the registry, so the list already read still names en-web.
  test::writeFile(path, "not a database at all");
  EXPECT_EQ(ids(), (QStringList{"en-kjv", "en-web", "es-rv1909"})) << "kept until the registry says a module changed";
  // The announcement makes the next call read the files again. en-web is still installed but can
  // no longer be opened, so it alone drops out.
  controller->notifyModuleChanged(QStringLiteral("en-web"));
  EXPECT_EQ(ids(), (QStringList{"en-kjv", "es-rv1909"})) << "the unreadable file is left out";
  test::writeFile(path, kept);
  // Restoring the bytes is not enough by itself; the list needs this second announcement to bring
  // en-web back.
  controller->notifyModuleChanged(QStringLiteral("en-web"));
  EXPECT_EQ(ids(), (QStringList{"en-kjv", "en-web", "es-rv1909"}));
}

}  // namespace
}  // namespace tarvene
