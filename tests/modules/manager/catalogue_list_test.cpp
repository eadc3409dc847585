// Row states, sections and packs of the catalogue list, driven as plain values.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "core/l10n/localize.h"
#include "modules/manager/catalogue_list.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Without a title the id in capitals stands in for it, which is why the pack rows below expect
// "EN-KJV + ES-RV1909". Every entry has the same size, so a total in a subtitle tells how many
// modules were added up: one gives 1.5 MB, two would give 3.0 MB.
CatalogueEntry entry(const QString& id, const QString& type, const QString& language,
                     const QString& version = "2024.01.01", bool distributable = true, const QString& enTitle = {}) {
  CatalogueEntry e;
  e.id = id;
  e.type = type;
  e.language = language;
  e.version = version;
  e.distributable = distributable;
  e.gzSize = 1572864;  // 1.5 MB
  e.title.set("en", enTitle.isEmpty() ? id.toUpper() : enTitle);
  return e;
}

// The version is what row states compare with the catalogue entry. personal marks a copy the user
// imported, which the list shows in a different form.
InstalledModule record(const QString& id, const QString& type, const QString& version, bool personal = false) {
  InstalledModule r;
  r.id = id;
  r.type = type;
  r.version = version;
  r.file = id + ".sqlite";
  r.personal = personal;
  return r;
}

class CatalogueListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setUiLang(UiLang::ko);
  }
  // The language is a global setting and some tests switch it to English, so it is put back for
  // whichever test runs next.
  void TearDown() override { setUiLang(UiLang::ko); }
  // Declared before manager, because members are built in this order and manager takes its path.
  // It is also destroyed after manager, so the folder outlasts its user.
  QTemporaryDir dir;
  // The address leads nowhere and there is no network object. Tests put catalogues and records in
  // by hand, so nothing has to be fetched.
  ModuleManager manager{QUrl("file:///nowhere/"), nullptr, dir.path()};
};

// The label is looked up on each call, so a change of language shows at once. A kind without a
// label comes back as its own id instead of an empty text.
TEST_F(CatalogueListTest, KindLabelsFollowTheLanguageAndUnknownKindsShowThemselves) {
  EXPECT_EQ(moduleKindLabel("bible"), QString::fromUtf8("성경 역본"));
  EXPECT_EQ(moduleKindLabel("mystery"), "mystery");
  setUiLang(UiLang::en);
  EXPECT_EQ(moduleKindLabel("core"), "Core");
}

// Each case pairs a catalogue entry, an optional installed record and a page state with the whole
// row expected from them. The install state follows from the record and its version, while the
// page state only changes the control at the end of the row and whether it can be used.
TEST_F(CatalogueListTest, RowStatesFollowRecordStatusAndPageState) {
  struct Case {
    const char* name;
    CatalogueEntry entry;
    std::optional<InstalledModule> installed;
    RowContext context;
    RowTrailing trailing;
    bool enabled;
    Availability install;
    Availability rights;
    const char* stateLine;
  };
  // The page states the cases share: nothing going on, all catalogue actions locked, a single
  // module being worked on, and an item of a running job. The last two name en-kjv, so they affect
  // only the row with that id.
  RowContext idle;
  RowContext locked;
  locked.catalogueActionsLocked = true;
  RowContext busyKjv;
  busyKjv.busyId = "en-kjv";
  busyKjv.progress = 0.25;
  RowContext jobOnKjv;
  jobOnKjv.jobItemId = "en-kjv";
  jobOnKjv.jobItemProgress = 0.5;
  const auto kjv = entry("en-kjv", "bible", "en", "2024.02.01");
  const auto paid = entry("ko-paid", "bible", "ko", "2024.01.01", false);
  // Locking disables a button but leaves its kind and the state line as they were. The core module
  // gets a check mark instead of a delete button, so it cannot be removed from its row. A module
  // that may not be distributed keeps its padlock in every page state tried here.
  const std::vector<Case> cases = {
      {"not installed", kjv, std::nullopt, idle, RowTrailing::downloadButton, true, Availability::notInstalled,
       Availability::free, "미설치"},
      {"not installed, locked", kjv, std::nullopt, locked, RowTrailing::downloadButton, false,
       Availability::notInstalled, Availability::free, "미설치"},
      {"installed", kjv, record("en-kjv", "bible", "2024.02.01"), idle, RowTrailing::deleteButton, true,
       Availability::installed, Availability::free, "설치 완료 · 정상 사용 가능"},
      {"older installed", kjv, record("en-kjv", "bible", "2023.01.01"), idle, RowTrailing::updateButton, true,
       Availability::update, Availability::free, "업데이트 필요"},
      {"update, locked", kjv, record("en-kjv", "bible", "2023.01.01"), locked, RowTrailing::updateButton, false,
       Availability::update, Availability::free, "업데이트 필요"},
      {"core installed", entry("core", "core", "mul"), record("core", "core", "2024.01.01"), idle,
       RowTrailing::checkMark, false, Availability::installed, Availability::free, "설치 완료 · 정상 사용 가능"},
      {"busy on this row", kjv, std::nullopt, busyKjv, RowTrailing::progress, true, Availability::notInstalled,
       Availability::free, "미설치"},
      {"job item on this row", kjv, std::nullopt, jobOnKjv, RowTrailing::itemProgress, true, Availability::notInstalled,
       Availability::free, "미설치"},
      {"not distributable, not installed", paid, std::nullopt, busyKjv, RowTrailing::padlock, false,
       Availability::copyright, Availability::copyright, "유료/저작권 자료 · 미설치"},
      {"not distributable, busy id anyway", paid, std::nullopt,
       [] {
         // Here the busy id is the row's own, unlike in the case before, and the padlock must
         // still win over the progress display.
         RowContext c;
         c.busyId = "ko-paid";
         return c;
       }(),
       RowTrailing::padlock, false, Availability::copyright, Availability::copyright, "유료/저작권 자료 · 미설치"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder and manager for each case, so that a record installed by one case cannot change
    // the state of the next.
    QTemporaryDir d;
    ModuleManager m(QUrl("file:///nowhere/"), nullptr, d.path());
    if (c.installed) m.putInstalled(*c.installed);
    const auto row = catalogueRowState(m, c.entry, c.context);
    EXPECT_EQ(row.key, "catalogue-" + c.entry.id);
    EXPECT_FALSE(row.personal);
    EXPECT_EQ(row.trailing, c.trailing);
    EXPECT_EQ(row.actionEnabled, c.enabled);
    EXPECT_EQ(row.install, c.install);
    EXPECT_EQ(row.rights, c.rights);
    EXPECT_EQ(row.stateLine, QString::fromUtf8(c.stateLine));
  }
}

// While a module is busy without a known share, the progress stays empty, which is not the same as
// 0. The value comes from progress for a single module and from jobItemProgress for an item of a
// job.
TEST_F(CatalogueListTest, ProgressTrailingsCarryTheirValues) {
  const auto kjv = entry("en-kjv", "bible", "en");
  RowContext busy;
  busy.busyId = "en-kjv";
  EXPECT_EQ(catalogueRowState(manager, kjv, busy).progress, std::nullopt);  // turns without a value
  busy.progress = 0.4;
  EXPECT_EQ(catalogueRowState(manager, kjv, busy).progress, 0.4);
  RowContext job;
  job.jobItemId = "en-kjv";
  job.jobItemProgress = 0.7;
  EXPECT_EQ(catalogueRowState(manager, kjv, job).progress, 0.7);
}

// First the row as the catalogue gives it, with the reason it cannot be downloaded, then the same
// row once the user has imported the module. The fourth part of the version is left out of the
// facts line.
TEST_F(CatalogueListTest, NotDistributableRowSaysWhyAndImportedCopyShowsThePersonalForm) {
  const auto paid = entry("ko-paid", "bible", "ko", "2024.05.01.3", false);
  auto row = catalogueRowState(manager, paid, {});
  EXPECT_EQ(row.factsLine, QString::fromUtf8("ko · 1.5 MB · 2024.05.01\n배포 권리 확인 필요"));
  EXPECT_EQ(row.rightsLine, QString::fromUtf8("저작권 허락 필요"));
  EXPECT_EQ(row.tooltip, QString::fromUtf8("저작권"));

  // The imported copy turns the padlock into a delete button, even though the entry itself is
  // still not distributable. Its version "1" is older than the catalogue's, yet no update is
  // offered.
  manager.putInstalled(record("ko-paid", "bible", "1", true));
  row = catalogueRowState(manager, paid, {});
  EXPECT_TRUE(row.personal);
  EXPECT_EQ(row.personalNote, QString::fromUtf8("가져온 파일을 쓰는 중 — 서버에서 업데이트하지 않습니다"));
  EXPECT_EQ(row.trailing, RowTrailing::deleteButton);
  EXPECT_TRUE(row.actionEnabled);
  RowContext busy;
  // Deleting is blocked while any module work runs, and also while a different row is the busy
  // one, as the next check shows.
  busy.moduleBusy = true;
  EXPECT_FALSE(catalogueRowState(manager, paid, busy).actionEnabled);
  busy = {};
  busy.busyId = "other";
  EXPECT_FALSE(catalogueRowState(manager, paid, busy).actionEnabled);
}

// A fourth part is cut off only if it is a number: "2024.05.01.3" becomes "2024.05.01", but
// "2024.05.01.x" stays whole. Blanks and line ends around the version are trimmed, and a version
// of three parts is left alone.
TEST_F(CatalogueListTest, VersionDateLabels) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"2024.05.01.3", "2024.05.01"},   {" 2024.5.1.12 ", "2024.5.1"},
      {"2024.05.01", "2024.05.01"},     {"1.2.3", "1.2.3"},
      {"2024.05.01.3\n", "2024.05.01"}, {"2024.05.01.x", "2024.05.01.x"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(versionDateLabel(in), out) << in.toStdString();
}

TEST_F(CatalogueListTest, AvailabilityColoursByBrightness) {
  const QColor error("#B3261E"), outline("#79747E");
  EXPECT_EQ(availabilityColor(Availability::installed, false, error, outline), QColor("#147A3D"));
  EXPECT_EQ(availabilityColor(Availability::free, true, error, outline), QColor("#6EE7A0"));
  EXPECT_EQ(availabilityColor(Availability::update, false, error, outline), QColor("#9A6700"));
  EXPECT_EQ(availabilityColor(Availability::update, true, error, outline), QColor("#FFD166"));
  EXPECT_EQ(availabilityColor(Availability::copyright, true, error, outline), error);
  EXPECT_EQ(availabilityColor(Availability::notInstalled, false, error, outline), outline);
}

// An empty query or one of blanks matches every Bible. "en-kjv en" matches although no single
// field contains it, so a query may reach from the id into the language. Titles count in all their
// languages, not just the one on display.
TEST_F(CatalogueListTest, BibleQueryMatchesIdLanguageNameAndTitlesInAnyCase) {
  const LanguageNamer names = [](const QString& code) { return code == "en" ? QStringLiteral("English") : code; };
  TitleMap titles;
  titles.set("en", "King James Version");
  titles.set("ko", QString::fromUtf8("킹 제임스 역본"));
  struct Case {
    const char* query;
    bool match;
  };
  const std::vector<Case> cases = {{"", true},        {"   ", true},     {"KJV", true},       {" kjv ", true},
                                   {"english", true}, {"james", true},   {"킹 제임스", true}, {"en-kjv en", true},
                                   {"web", false},    {"spanish", false}};
  for (const auto& c : cases)
    EXPECT_EQ(matchesBibleQuery(QString::fromUtf8(c.query), "en-kjv", "en", titles, names), c.match) << c.query;
}

// The order is mixed on purpose: Spanish comes before English among the modules but after it among
// the packs, so a test can tell which order was used. "hbo" and "he-IL" both belong under "he",
// "xx" has no pack, and the Spanish pack names a module, es-missing, that is not in the catalogue.
ModuleCatalogue sampleCatalogue() {
  ModuleCatalogue catalogue;
  catalogue.modules = {
      entry("core", "core", "mul"),         entry("es-rv1909", "bible", "es"), entry("en-kjv", "bible", "en"),
      entry("mine", "user-import", "en"),   entry("hbo-oshb", "bible", "hbo"), entry("en-web", "bible", "en"),
      entry("he-modern", "bible", "he-IL"), entry("mhc", "commentary", "en"),  entry("xx-odd", "bible", "xx")};
  catalogue.languagePacks = {
      {"en", TitleMap{{"en", "English"}, {"ko", QString::fromUtf8("영어")}}, {"en-kjv", "en-web"}},
      {"he", TitleMap{{"en", "Hebrew"}}, {"hbo-oshb", "he-modern"}},
      {"es", TitleMap{{"en", "Spanish"}}, {"es-rv1909", "es-missing"}}};
  return catalogue;
}

QStringList ids(const CatalogueSection& section) {
  QStringList out;
  for (const auto& e : section.entries) out << e.id;
  return out;
}

// The six sections are core, four Bible languages and commentary. The English header uses the
// pack's Korean name; the Hebrew pack has none in Korean, so its English name is shown. User
// imports get no section at all.
TEST_F(CatalogueListTest, SectionsGroupByKindThenBibleLanguageInPackOrder) {
  const auto sections = catalogueSections(sampleCatalogue(), QString(), "ko");
  // Stops here on a wrong count, because the lines below index up to sections[5].
  ASSERT_EQ(sections.size(), 6u);
  EXPECT_EQ(sections[0].header, QString::fromUtf8("기본"));
  EXPECT_EQ(sections[1].languageGroup, "en");
  EXPECT_EQ(sections[1].header, QString::fromUtf8("성경 역본 · 영어"));
  EXPECT_EQ(ids(sections[1]), QStringList({"en-kjv", "en-web"}));
  EXPECT_EQ(sections[2].languageGroup, "he");  // "hbo" joins "he"
  EXPECT_EQ(sections[2].header, QString::fromUtf8("성경 역본 · Hebrew"));
  EXPECT_EQ(ids(sections[2]), QStringList({"hbo-oshb", "he-modern"}));
  EXPECT_EQ(sections[3].languageGroup, "es");
  EXPECT_EQ(sections[4].header, QString::fromUtf8("성경 역본 · xx"));  // no pack: after every pack, by its code
  EXPECT_EQ(sections[5].kind, "commentary");
  for (const auto& s : sections) EXPECT_NE(s.kind, "user-import");
}

// A query also removes the sections of other kinds, so core and commentary are gone and a single
// section with one entry is left. The language passed in chooses the pack's name, "English".
TEST_F(CatalogueListTest, QueryKeepsOnlyMatchingBibles) {
  const auto sections = catalogueSections(sampleCatalogue(), "KJV", "en");
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].header, QString::fromUtf8("성경 역본 · English"));  // the kind label follows the UI language
  EXPECT_EQ(ids(sections[0]), QStringList({"en-kjv"}));
}

// Spanish leads because es-rv1909 is the first Bible in the module list. "hbo" and "he-IL" still
// fall together under "he", so that grouping does not depend on the packs.
TEST_F(CatalogueListTest, WithoutLanguagePacksBibleGroupsKeepFirstEntryOrder) {
  auto catalogue = sampleCatalogue();
  catalogue.languagePacks.clear();
  QStringList groups;
  for (const auto& s : catalogueSections(catalogue, QString(), "en"))
    if (s.kind == "bible") groups << s.languageGroup;
  EXPECT_EQ(groups, QStringList({"es", "en", "he", "xx"}));
}

// The page's namer: a few names as the speech subsystem gives them.
QString catalogueListLanguageName(const QString& code) {
  if (code == "en") return QString::fromUtf8("영어");
  if (code == "mul") return QString::fromUtf8("여러 언어");
  return code;
}

TEST_F(CatalogueListTest, WithANamerLanguagesShowTheirNamesAndSmallSizesTheirKilobytes) {
  // The packs are cleared so that the names in the headers can only come from the namer.
  auto catalogue = sampleCatalogue();
  catalogue.languagePacks.clear();
  QStringList headers;
  for (const auto& s : catalogueSections(catalogue, QString(), "ko", catalogueListLanguageName))
    if (s.kind == "bible") headers << s.header;
  EXPECT_TRUE(headers.contains(QString::fromUtf8("성경 역본 · 영어"))) << headers.join(" | ").toStdString();
  EXPECT_TRUE(headers.contains(QString::fromUtf8("성경 역본 · xx")));  // a code without a name stays itself

  RowContext named;
  named.languageName = catalogueListLanguageName;
  // Sizes are counted in units of 1024: 11294101 bytes are 10.77 MB and show as 10.8, and 7858
  // bytes are 7.67 KB and show as 8. A size of 0 stays in megabytes.
  const struct {
    const char* language;
    qint64 gzSize;
    const char* facts;
  } cases[] = {
      {"en", 11294101, "영어 · 10.8 MB · 2024.01.01"},
      {"mul", 7858, "여러 언어 · 8 KB · 2024.01.01"},  // the core data, not "0.0 MB"
      {"mul", 0, "여러 언어 · 0.0 MB · 2024.01.01"},   // a size the catalogue does not give
      {"xx", 1572864, "xx · 1.5 MB · 2024.01.01"},
  };
  for (const auto& c : cases) {
    auto e = entry("some", "bible", c.language);
    e.gzSize = c.gzSize;
    EXPECT_EQ(catalogueRowState(manager, e, named).factsLine, QString::fromUtf8(c.facts)) << c.language;
  }
}

// Setting a catalogue is not enough to replace the built-in packs: the sample lists no bilingual
// ones, so all 18 remain. As soon as it lists one, that one stands alone and is not added to the
// 18.
TEST_F(CatalogueListTest, BilingualPacksBuiltInUntilTheCatalogueListsSome) {
  const auto builtIn = bilingualPacks(manager);
  ASSERT_EQ(builtIn.size(), 18u);
  EXPECT_EQ(builtIn.front().id, "ko-en");
  EXPECT_EQ(builtIn.back().modules, QStringList({"ko-krv", "hbo-oshb", "grc-sblgnt"}));
  manager.setCatalogue(sampleCatalogue());
  EXPECT_EQ(bilingualPacks(manager).size(), 18u);
  auto catalogue = sampleCatalogue();
  catalogue.bilingualPacks = {{"en-es", TitleMap{{"en", "English–Spanish"}}, {"en-kjv", "es-rv1909"}}};
  manager.setCatalogue(catalogue);
  ASSERT_EQ(bilingualPacks(manager).size(), 1u);
  EXPECT_EQ(bilingualPacks(manager)[0].id, "en-es");
}

// A bilingual pack tries the language asked for, then English, then Korean, and at last its id.
// That is why "de" gives the English name and a pack with only a Japanese name gives "p". A
// language pack goes from English straight to its id.
TEST_F(CatalogueListTest, PackNamesFallBack) {
  const auto packs = builtInBilingualPacks();
  const auto koJa = std::find_if(packs.begin(), packs.end(), [](const auto& p) { return p.id == "ko-ja"; });
  ASSERT_NE(koJa, packs.end());
  EXPECT_EQ(localizedName(*koJa, "en"), QString::fromUtf8("Korean–Japanese"));
  EXPECT_EQ(localizedName(*koJa, "de"), QString::fromUtf8("Korean–Japanese"));
  EXPECT_EQ(localizedName(BilingualPack{"p", TitleMap{{"ko", "한"}}, {}}, "zh"), QString::fromUtf8("한"));
  EXPECT_EQ(localizedName(BilingualPack{"p", TitleMap{{"ja", "日"}}, {}}, "zh"), "p");
  EXPECT_EQ(languagePackName(LanguagePack{"es", TitleMap{{"ko", "스페인어"}}, {}}, "zh"), "es");  // no "ko" step
  EXPECT_EQ(languagePackName(LanguagePack{"es", TitleMap{{"en", "Spanish"}}, {}}, "zh"), "Spanish");
}

// The second pack needs ko-krv, which the sample catalogue does not contain, so only the first is
// listed. A language pack stays with what is available: es-missing is left out and the Spanish row
// counts one version.
TEST_F(CatalogueListTest, PackRowsLeaveOutUnlistedBiblesAndCountWhatIsListed) {
  auto catalogue = sampleCatalogue();
  catalogue.bilingualPacks = {{"en-es", TitleMap{{"en", "English–Spanish"}}, {"en-kjv", "es-rv1909"}},
                              {"en-ko", TitleMap{{"en", "English–Korean"}}, {"en-kjv", "ko-krv"}}};
  manager.setCatalogue(catalogue);
  manager.putInstalled(record("en-kjv", "bible", "2024.01.01"));
  const auto listed = listedBilingualPacks(manager);
  ASSERT_EQ(listed.size(), 1u);
  RowContext context;
  const auto pack = bilingualPackRowState(manager, listed[0], context);
  EXPECT_EQ(pack.missing, QStringList({"es-rv1909"}));
  // The names cover the whole pack but the size only what is still to be downloaded. en-kjv is
  // installed, so 1.5 MB is left instead of 3.0 MB.
  EXPECT_EQ(pack.subtitle, QString::fromUtf8("EN-KJV + ES-RV1909 · 1.5 MB"));
  EXPECT_EQ(pack.buttonText, QString::fromUtf8("받기"));

  const auto spanish = languagePackRowState(manager, catalogue.languagePacks[2], context);
  EXPECT_EQ(spanish.title, QString::fromUtf8("Spanish 성경팩"));
  EXPECT_EQ(spanish.subtitle, QString::fromUtf8("역본 1개 · 받음 0개\nES-RV1909 · 1.5 MB"));
  const auto english = languagePackRowState(manager, catalogue.languagePacks[0], context);
  EXPECT_EQ(english.missing, QStringList({"en-web"}));
  EXPECT_EQ(english.buttonText, QString::fromUtf8("모두 받기"));

  // With both English Bibles installed the language pack loses its button, while a bilingual pack
  // keeps one with a different text, since its Bibles can still be opened together.
  manager.putInstalled(record("en-web", "bible", "2024.01.01"));
  EXPECT_TRUE(languagePackRowState(manager, catalogue.languagePacks[0], context).buttonText.isEmpty());
  EXPECT_EQ(bilingualPackRowState(manager, {"x", {}, {"en-kjv", "en-web"}}, context).buttonText,
            QString::fromUtf8("펼치기"));
  // The lock disables the button of a pack row just as it does in module rows.
  context.catalogueActionsLocked = true;
  EXPECT_FALSE(bilingualPackRowState(manager, listed[0], context).buttonEnabled);
}

// The record for ko-krv has the type commentary, so that Bible still counts as missing in spite of
// its matching id. The result keeps the order of the pack.
TEST_F(CatalogueListTest, MissingPackBiblesCountsOnlyInstalledBibles) {
  manager.putInstalled(record("en-kjv", "bible", "1"));
  manager.putInstalled(record("ko-krv", "commentary", "1"));
  const BilingualPack pack{"p", {}, {"ko-krv", "en-kjv", "zh-cuv-s"}};
  EXPECT_EQ(missingPackBibles(manager, pack), QStringList({"ko-krv", "zh-cuv-s"}));
}

// Chinese names sit in Chinese lines of the module manager: their brackets
// and commas are full-width, as in the translation tables.
TEST(CatalogueListNames, ChinesePackNamesUseFullWidthPunctuation) {
  for (const auto& pack : builtInBilingualPacks())
    for (const auto& [lang, name] : pack.name.entries()) {
      // Besides the names filed under "zh", any name without a Hangul syllable (U+AC00 to U+D7A3)
      // is checked, whatever its language code. "Korean–Japanese" is therefore held to the rule as
      // well, and only names with Hangul are passed over.
      const bool chinese = lang == "zh" || std::none_of(name.begin(), name.end(), [](QChar c) {
                             return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
                           });
      if (!chinese) continue;
      // The check passes on a negative result, so 0 already counts as a hit, at the very start of
      // the name.
      EXPECT_LT(test::halfWidthPunctuationInChinese(name), 0) << pack.id.toStdString() << ": " << name.toStdString();
    }
}

}  // namespace
}  // namespace tarvene
