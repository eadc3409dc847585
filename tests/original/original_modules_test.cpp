// The lexicon and cross-reference modules: the short gloss of an entry (the
// bundled lexicon's "derivation; meaning / KJV: renderings" included), the
// cached handles and which installed module they choose, their release by the
// module jobs, and files that cannot be opened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"
#include "original/original_modules.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Only the id and the two definitions are filled in, so a gloss can come from nowhere else.
// Passing {} leaves a definition absent, which is a different input from a blank string; the tests
// below use both.
StrongEntry entry(std::optional<QString> defKo, std::optional<QString> defEn) {
  StrongEntry e;
  e.id = QStringLiteral("H1");
  e.defKo = std::move(defKo);
  e.defEn = std::move(defEn);
  return e;
}

TEST(ShortGloss, TakesTheKoreanDefinitionThenTheNumberedSense) {
  // Each of these syllables is a single QChar, so the 80 here is the gloss's length limit exactly.
  const QString eighty(80, QChar(0xAC00));
  // The raw text is 2 + 40 + 2 + 39 = 83 characters. Trimming the ends and turning the inner break
  // into one space leaves 40 + 1 + 39 = 80, which just fits. If the length were cut before the
  // blanks were tidied, the end would be lost and an ellipsis added.
  EXPECT_EQ(shortGloss(entry(QStringLiteral("  ") + eighty.left(40) + QStringLiteral("\n\t") + eighty.left(39), {})),
            eighty.left(40) + QLatin1Char(' ') + eighty.left(39));
  EXPECT_EQ(shortGloss(entry(eighty, {})), eighty);
  // The 81st character differs from the rest, so it would be noticed if it were kept. The ellipsis
  // comes on top of the 80, making the result 81 characters long.
  EXPECT_EQ(shortGloss(entry(eighty + QChar(0xAC01), {})), eighty + QString::fromUtf8("…"));
  // A Korean definition of blanks counts as none. In the English one the unnumbered heading is
  // passed over, the line starting with "1)" wins, and its trailing blank is trimmed.
  EXPECT_EQ(shortGloss(entry(QStringLiteral("   "), QStringLiteral("Heading\n1) to create \n2) to make"))),
            QStringLiteral("to create"));
  EXPECT_EQ(shortGloss(entry({}, {})), QString());
}

TEST(ShortGloss, FallsBackToTheMeaningAfterTheDerivationThenTheFirstRendering) {
  // A comma does not end a meaning but does end a rendering: "× thus, so" loses its mark and stops
  // at "thus". A meaning stops at the next semicolon or at the end of a sentence, as before "Also
  // others", while the stops inside "i.e." are passed over.
  const std::vector<std::pair<const char*, const char*>> cases = {
      // The bundled lexicon's form: derivation; meaning; more … then the renderings.
      {"plural of H433; gods in the ordinary sense; but specifically used of the supreme God\nKJV: angels, God (gods)",
       "gods in the ordinary sense"},
      {"from the same as H7218; the first, in place, time, order or rank (specifically, a firstfruit)\nKJV: beginning",
       "the first, in place, time, order or rank (specifically, a firstfruit)"},
      // No derivation: the line is the meaning; "i.e." and parentheses do not end it.
      {"properly, the inner bark of the papyrus plant, i.e. (by implication) a sheet\nKJV: book.",
       "properly, the inner bark of the papyrus plant, i.e. (by implication) a sheet"},
      {"of Hebrew origin (H3091); Jesus (i.e. Jehoshua), the name of our Lord. Also others\nKJV: Jesus.",
       "Jesus (i.e. Jehoshua), the name of our Lord"},
      // Only where it comes from: the first rendering instead, without Strong's marks.
      {"(Aramaic) corresponding to H3541\nKJV: × thus, so", "thus"},
      {"for H615\nKJV: prisoner.", "prisoner"},
      {"KJV: [as such unrepresented in English].", "[as such unrepresented in English]"},
      // A line beginning with a blank before "1)" is no numbered sense.
      {" 1) not a sense; but this\nKJV: x", "1) not a sense"},
  };
  // The Korean definition is absent in each row, so the interface language cannot affect the
  // result. The definition is streamed so that a failure names its row.
  for (const auto& [defEn, gloss] : cases)
    EXPECT_EQ(shortGloss(entry({}, QString::fromUtf8(defEn))), QString::fromUtf8(gloss)) << defEn;
  // The limit applies to the meaning alone. "from H1; " is 9 characters, so cutting the whole line
  // at 80 first would leave only 71 of the letters.
  const QString longMeaning = QStringLiteral("from H1; ") + QString(100, QLatin1Char('a'));
  EXPECT_EQ(shortGloss(entry({}, longMeaning)), QString(80, QLatin1Char('a')) + QString::fromUtf8("…"));
}

TEST(ShortGloss, TheKoreanMeaningLeadsOnlyInTheKoreanProgram) {
  // The line break right after the semicolon must not hide the meaning: the derivation ends on one
  // line and the gloss starts on the next.
  const StrongEntry both = entry(QStringLiteral("하나님, 신들"), QStringLiteral("plural of H433;\ngods in the ordinary sense"));
  const StrongEntry koreanOnly = entry(QStringLiteral("하나님"), QStringLiteral("plural of H433"));
  {
    // The braces limit the Korean setting to this one check, so that the loop below starts outside
    // it.
    test::ScopedUiLang ko(UiLang::ko);
    EXPECT_EQ(shortGloss(both), QStringLiteral("하나님, 신들"));
  }
  // Chinese is treated like English here: Strong's English meaning comes before the Korean one.
  for (const UiLang lang : {UiLang::en, UiLang::zh}) {
    test::ScopedUiLang other(lang);
    EXPECT_EQ(shortGloss(both), QStringLiteral("gods in the ordinary sense"));
    // Where Strong's says only where the word comes from, the Korean meaning stands in.
    EXPECT_EQ(shortGloss(koreanOnly), QStringLiteral("하나님"));
  }
}

TEST(ShortGloss, ShowsTheLatinTransliterationWhereThereIsNoKoreanOne) {
  StrongEntry e;
  e.translit = QStringLiteral("ʼĕlôhîym");
  EXPECT_EQ(displayTranslit(e), QStringLiteral("ʼĕlôhîym"));
  // A blank Korean transliteration counts as missing, just as a blank Korean definition does for
  // the gloss.
  e.translitKo = QStringLiteral(" ");
  EXPECT_EQ(displayTranslit(e), QStringLiteral("ʼĕlôhîym"));
  e.translitKo = QStringLiteral("엘로힘");
  {
    test::ScopedUiLang ko(UiLang::ko);
    EXPECT_EQ(displayTranslit(e), QStringLiteral("엘로힘"));
  }
  // English stays in force to the end of the test, so the last check shows the fallback in the
  // other direction: with the Latin form gone, the Korean one is shown even in English.
  test::ScopedUiLang en(UiLang::en);
  EXPECT_EQ(displayTranslit(e), QStringLiteral("ʼĕlôhîym"));
  e.translit.reset();
  EXPECT_EQ(displayTranslit(e), QStringLiteral("엘로힘"));
}

// A controller over a modules folder of its own, with lexicon and
// cross-reference files written here and recorded as installed.
class OriginalModules : public ::testing::Test {
 protected:
  // The controller shares this very manager, so a module recorded through the fixture is at once
  // visible to the functions under test. The settings live in memory, which keeps the choice of
  // module made in one test out of the next.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    manager = std::make_shared<ModuleManager>(QUrl(QStringLiteral("http://127.0.0.1:9/")), &http, modulesDir());
    manager->loadInstalledModulesNow();
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    controller->moduleManager = manager;
  }
  QString modulesDir() const { return dir.path() + QStringLiteral("/modules"); }

  // Makes the file, records it as installed and hands back the open database so that the caller
  // can add its own tables. Recording it before those tables exist works because a module is
  // opened only when a test asks for it. Without the id row the file stands for a damaged module.
  db::Database create(const QString& kind, const QString& id, bool withId = true) {
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(modulesDir() + QLatin1Char('/') + kind);
    // The path is relative to the modules folder, such as "lexicon/lexicon-a.sqlite", and the
    // installed record takes it in this form.
    const QString file = kind + QLatin1Char('/') + id + QStringLiteral(".sqlite");
    // A file left from an earlier call with the same id would make CREATE TABLE fail.
    QFile::remove(modulesDir() + QLatin1Char('/') + file);
    db::Database db = db::Database::open(modulesDir() + QLatin1Char('/') + file, db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
    if (withId) db.prepare("INSERT INTO module_info VALUES ('id', ?)").bind(1, id).run();
    InstalledModule record;
    record.id = id;
    record.version = QStringLiteral("1");
    record.type = kind;
    record.file = file;
    manager->putInstalled(record);
    return db;
  }
  void lexicon(const QString& id, const QString& lemma) {
    db::Database db = create(QStringLiteral("lexicon"), id);
    db.exec(
        "CREATE TABLE strongs (id TEXT PRIMARY KEY, lang TEXT, number INTEGER, lemma TEXT, translit TEXT, "
        "translit_ko TEXT, def_ko TEXT, def_en TEXT)");
    // The lemma is what tells two test lexicons apart. With def_ko NULL, the gloss has to come
    // from the English definition: "plural of H433; gods" gives "gods".
    db.prepare("INSERT INTO strongs VALUES ('H430', 'hbo', 430, ?, 'ʼĕlôhîym', NULL, NULL, 'plural of H433; gods')")
        .bind(1, lemma)
        .run();
    db.exec("INSERT INTO strongs VALUES ('H1', 'hbo', 1, NULL, NULL, NULL, NULL, NULL)");
  }
  // The rows go in with sort orders 2, 1 and 3, so a reader that relied on insertion order would
  // be caught. NULL end columns mean a single verse, and the target book shows which module
  // answered.
  void crossReferences(const QString& id, int targetBook) {
    db::Database db = create(QStringLiteral("crossref"), id);
    db.exec(
        "CREATE TABLE cross_references (book INTEGER, chapter INTEGER, verse INTEGER, to_book INTEGER, "
        "to_chapter INTEGER, to_verse INTEGER, to_chapter_end INTEGER, to_verse_end INTEGER, sort_order INTEGER)");
    auto insert = db.prepare("INSERT INTO cross_references VALUES (40, 1, 23, ?, ?, ?, ?, ?, ?)");
    insert.bindAll(targetBook, 7, 14, db::Null{}, db::Null{}, 2).run();
    // SQLite refuses new bindings on a statement that has run until it is reset.
    insert.reset();
    insert.bindAll(targetBook, 8, 8, 8, 10, 1).run();
    insert.reset();
    insert.bindAll(targetBook, 9, 6, db::Null{}, db::Null{}, 3).run();
  }

  // Members are destroyed in reverse order: the controller and the manager go before the network
  // object the manager points to, and the folder goes last, after whatever held its files open.
  QTemporaryDir dir;
  QNetworkAccessManager http;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller;
};

TEST_F(OriginalModules, LooksEntriesUpInTheFirstInstalledLexicon) {
  EXPECT_EQ(openLexiconModule(*controller), nullptr);
  lexicon(QStringLiteral("lexicon-a"), QStringLiteral("אֱלֹהִים"));
  lexicon(QStringLiteral("lexicon-b"), QStringLiteral("other"));
  auto module = openLexiconModule(*controller);
  ASSERT_TRUE(module);
  EXPECT_EQ(module->id(), QStringLiteral("lexicon-a"));
  // Compares the pointers, not the contents: a second call must return the same handle.
  EXPECT_EQ(openLexiconModule(*controller), module) << "kept open between uses";
  const auto found = strongEntryById(*module, QStringLiteral("H430"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->lemma, QStringLiteral("אֱלֹהִים"));
  EXPECT_EQ(found->translit, QStringLiteral("ʼĕlôhîym"));
  EXPECT_EQ(shortGloss(*found), QStringLiteral("gods"));
  const auto bare = strongEntryById(*module, QStringLiteral("H1"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->lemma, QString()) << "a null lemma is empty, not missing";
  EXPECT_FALSE(strongEntryById(*module, QStringLiteral("h430"))) << "the number is used as given";
  EXPECT_FALSE(strongEntryById(*module, QStringLiteral("H9999")));

  // A module job closes it with every cached handle; the next use opens what is installed then.
  controller->state<ModuleHandleRegistry>().closeCachedHandles();
  // The handle held here is still a valid object, but its database has been closed underneath it.
  // Code that keeps a module across a module job must therefore ask for it again.
  EXPECT_FALSE(module->database().isOpen());
  manager->removeInstalledModule(QStringLiteral("lexicon-a"));
  auto next = openLexiconModule(*controller);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->id(), QStringLiteral("lexicon-b"));
  manager->removeInstalledModule(QStringLiteral("lexicon-b"));
  EXPECT_EQ(openLexiconModule(*controller), nullptr);
  EXPECT_FALSE(next->database().isOpen()) << "the cached lexicon closes once none is installed";
}

TEST_F(OriginalModules, ChoosesTheCrossReferencesTheSettingNames) {
  EXPECT_EQ(openCrossReferenceModule(*controller), nullptr);
  crossReferences(QStringLiteral("crossref-a"), 23);
  crossReferences(QStringLiteral("crossref-b"), 24);
  // Names the module recorded second, so taking the first installed one would fail the next
  // checks.
  controller->settings().setString(QStringLiteral("crossref"), QStringLiteral("crossref-b"));
  auto module = openCrossReferenceModule(*controller);
  ASSERT_TRUE(module);
  EXPECT_EQ(module->id(), QStringLiteral("crossref-b"));
  EXPECT_EQ(countCrossReferences(*module, 40, 1, 23), 3);
  EXPECT_EQ(countCrossReferences(*module, 40, 1, 24), 0);
  // The last argument limits the result to two of the three rows. Sorting has to come before the
  // limit: orders 1 and 2 are 8:8–10 and 7:14, and 9:6 is dropped.
  const auto targets = crossReferencesForVerse(*module, 40, 1, 23, 2);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], (CrossReference{24, 8, 8, 8, 10})) << "in display order";
  EXPECT_EQ(targets[1], (CrossReference{24, 7, 14, 7, 14})) << "a single verse ends where it starts";

  // The setting still names crossref-b. A choice that is no longer installed falls back to one
  // that is, and the handle of the former choice is closed.
  manager->removeInstalledModule(QStringLiteral("crossref-b"));
  auto first = openCrossReferenceModule(*controller);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id(), QStringLiteral("crossref-a"));
  EXPECT_FALSE(module->database().isOpen());
  EXPECT_TRUE(controller->state<ModuleHandleRegistry>().cachedNames().contains(QStringLiteral("cross references")));
}

TEST_F(OriginalModules, AFileThatCannotBeOpenedFailsWithItsReasonAndIsTriedAgain) {
  // This file has neither an id row nor a strongs table. Opening it must throw, because a null
  // result already means that no lexicon is installed.
  create(QStringLiteral("lexicon"), QStringLiteral("lexicon-broken"), false);
  EXPECT_THROW(openLexiconModule(*controller), LocalizedError);
  // Still not cached: the next call tries again and fails the same way.
  EXPECT_THROW(openLexiconModule(*controller), LocalizedError);
  QFile garbage(modulesDir() + QStringLiteral("/crossref/crossref-x.sqlite"));
  // QFile above only holds the path; the folder has to exist before the file is opened for
  // writing.
  QDir().mkpath(modulesDir() + QStringLiteral("/crossref"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a database at all, just text that is long enough to be read as a header....");
  // Closing writes out the buffered text, so that SQLite finds it on disk.
  garbage.close();
  InstalledModule record;
  record.id = QStringLiteral("crossref-x");
  record.type = QStringLiteral("crossref");
  record.version = QStringLiteral("1");
  record.file = QStringLiteral("crossref/crossref-x.sqlite");
  manager->putInstalled(record);
  // Written out instead of using EXPECT_THROW because the message is checked too. Only its
  // presence is tested, which holds in whichever language it is shown.
  try {
    openCrossReferenceModule(*controller);
    FAIL() << "a file that is no database opens";
  } catch (const LocalizedError& e) {
    EXPECT_FALSE(e.text().isEmpty());
  }
}

TEST(VerseWords, ABibleWithoutWordDataAsksNothing) {
  db::Database none;  // not even open: no query may run
  // The false says that the Bible has no word data, and it must be checked before the database is
  // touched.
  EXPECT_TRUE(loadVerseWords(none, false, 1, 1, 1).empty());
}

}  // namespace
}  // namespace tarvene
