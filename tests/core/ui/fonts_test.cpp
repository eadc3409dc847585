/*
 * Checks how Bible text gets its font, from a language code to a family that Qt can draw. The code
 * gives a font group, the bibleFonts setting may name a module for that group, and the module
 * counts only once its family is recorded on the controller; otherwise a built-in family, or none,
 * applies. Modules are small SQLite files written by writeFontModule, read by readFontModule and
 * handed to Qt by registerFontFaces, while loadFontModules runs that path for a list of them. Qt's
 * font database is shared by the whole process, so a failed registration must leave it as it was.
 */
#include <QFontDatabase>
#include <QRawFont>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/db/sqlite.h"
#include "core/ui/fonts.h"
#include "support/test_support.h"
#include "ui_test_support.h"

using namespace tarvene;

TEST(BibleFonts, GroupsAndBuiltInFamiliesByLanguage) {
  struct Case {
    const char* code;
    std::optional<FontGroup> group;
    // Empty where a group has no built-in family, as for Korean, Japanese and Latin.
    std::optional<QString> family;
  };
  const QString cjk = kBuiltinChineseFamily, hebrew = kBuiltinHebrewFamily, greek = kBuiltinGreekFamily;
  // The part before "-" decides, in any letter case: "zh-Hans" and "ZH" both give zh. "zh_TW" is
  // therefore looked up whole and is unknown.
  const Case cases[] = {
      {"ko", FontGroup::ko, std::nullopt},
      {"zh-Hans", FontGroup::zh, cjk},
      {"ZH", FontGroup::zh, cjk},
      {"ja", FontGroup::ja, std::nullopt},
      {"he", FontGroup::he, hebrew},
      {"hbo", FontGroup::he, hebrew},
      {"arc", FontGroup::he, hebrew},
      {"grc", FontGroup::grc, greek},
      {"el", FontGroup::grc, greek},
      {"fr-CA", FontGroup::latin, std::nullopt},
      {"ms", FontGroup::latin, std::nullopt},
      {"xx", std::nullopt, std::nullopt},
      {"zh_TW", std::nullopt, std::nullopt},  // "_" is no separator here
  };
  for (const auto& c : cases) {
    // Group and family are checked apart because "ko" has a group but no family, while "xx" has
    // neither.
    EXPECT_EQ(fontGroupOf(c.code), c.group) << c.code;
    EXPECT_EQ(defaultFontFamily(c.code), c.family) << c.code;
  }
  // The built-in families are installed.
  for (const QString& f : {cjk, hebrew, greek}) EXPECT_TRUE(QFontDatabase::families().contains(f)) << f.toStdString();
}

class BibleFontChoiceTest : public test::UiTest {};

TEST_F(BibleFontChoiceTest, ChosenModuleWinsOnlyWhileItsFontIsLoaded) {
  // The setting is a JSON object from group name to module id. Here it names modules for Latin and
  // Chinese and leaves Hebrew without a choice.
  settings().setString("bibleFonts", R"({"latin":"font-serif","zh":"font-kai"})");
  // Recording a family by hand plays the part of a finished load. "font-kai" gets no such entry,
  // so it stays chosen but not loaded.
  controller->fontFamilies["font-serif"] = QStringLiteral("My Serif");
  EXPECT_EQ(bibleFontFamily(*controller, "en"), QStringLiteral("My Serif"));
  EXPECT_EQ(bibleFontFamily(*controller, "fr-CA"), QStringLiteral("My Serif"));
  // Chosen but not loaded (still loading, failed or not installed): the built-in family.
  EXPECT_EQ(bibleFontFamily(*controller, "zh"), QString(kBuiltinChineseFamily));
  EXPECT_EQ(bibleFontFamily(*controller, "he"), QString(kBuiltinHebrewFamily));
  // Reports the stored choice whether or not the module is loaded; only bibleFontFamily looks at
  // the controller.
  EXPECT_EQ(chosenFontModule(settings(), FontGroup::zh), QStringLiteral("font-kai"));
  EXPECT_EQ(chosenFontModule(settings(), FontGroup::he), std::nullopt);

  // Broken JSON, an array, a value that is not a string, and a bare string: each must read as no
  // choices at all rather than throw.
  for (const char* bad : {"{not json", "[1,2]", R"({"latin": 5})", "\"text\""}) {
    settings().setString("bibleFonts", bad);
    EXPECT_TRUE(bibleFontChoices(settings()).empty()) << bad;
    // "font-serif" is still on the controller, so an empty result shows that a loaded module is
    // not used unless the setting names it.
    EXPECT_EQ(bibleFontFamily(*controller, "en"), std::nullopt) << bad;
    EXPECT_EQ(bibleFontFamily(*controller, "grc"), QString(kBuiltinGreekFamily)) << bad;
  }
}

namespace {

QByteArray fontFile(const char* name) {
  // Reads the system's Noto fonts, so the tests that use real faces need these files installed at
  // this path.
  return test::readFile(QStringLiteral("/usr/share/fonts/truetype/noto/") + QLatin1String(name));
}

// A font module: module_info with the given keys, one files row per face.
QString writeFontModule(const QString& path, std::optional<QString> family, std::optional<QString> scale,
                        const QList<std::pair<int, QByteArray>>& faces, bool textData = false) {
  auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
  db.exec("CREATE TABLE files (weight INTEGER, data BLOB)");
  auto info = db.prepare("INSERT INTO module_info VALUES (?, ?)");
  // The comma keeps both calls under the if. The reset matters because SQLite refuses new bindings
  // on a statement that has been stepped and not reset, and the scale row uses the same statement.
  if (family) info.bindAll(QStringLiteral("family"), *family).run(), info.reset();
  if (scale) info.bindAll(QStringLiteral("scale"), *scale).run();
  auto file = db.prepare("INSERT INTO files VALUES (?, ?)");
  for (const auto& [weight, data] : faces) {
    file.bind(1, weight);
    // SQLite stores the type of the bound value, and a BLOB column converts nothing, so this row
    // really holds text where a reader expects bytes.
    if (textData)
      file.bind(2, QString::fromLatin1("not a blob"));
    else
      file.bind(2, data);
    file.run();
    // Readies the statement for the next face; without it the second bind would fail.
    file.reset();
  }
  return path;
}

}  // namespace

TEST(FontModules, ScaleFamilyAndFaces) {
  QTemporaryDir dir;
  const QByteArray face = fontFile("NotoSansNabataean-Regular.ttf");
  // Stops here when the font file could not be read, since the cases below would otherwise fail
  // for a misleading reason.
  ASSERT_FALSE(face.isEmpty());
  struct Case {
    std::optional<QString> scale;
    double expected;
  };
  // A missing, null or non-numeric scale falls back to 1.0 instead of making the module
  // unreadable.
  const Case cases[] = {
      {QStringLiteral("1.15"), 1.15}, {std::nullopt, 1.0}, {QString(), 1.0}, {QStringLiteral("big"), 1.0}};
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own file, m0 to m3, because CREATE TABLE would fail in a database that
    // already has the tables.
    const QString path = writeFontModule(dir.filePath(QStringLiteral("m%1.sqlite").arg(n++)),
                                         QStringLiteral("Test Face"), c.scale, {{400, face}});
    EXPECT_DOUBLE_EQ(readFontModule(path).scale, c.expected) << c.scale.value_or("(none)").toStdString();
  }
  // Unlike the scale, the family is required: a module without it is an error even when its face
  // is good.
  EXPECT_THROW(readFontModule(writeFontModule(dir.filePath("nofamily.sqlite"), std::nullopt, {}, {{400, face}})),
               LocalizedError);
  EXPECT_THROW(
      readFontModule(writeFontModule(dir.filePath("text.sqlite"), QStringLiteral("F"), {}, {{400, face}}, true)),
      LocalizedError);
  EXPECT_THROW(readFontModule(dir.filePath("missing.sqlite")), LocalizedError);
  // The file exists but is no SQLite database, so the database's own error has to reach the caller
  // as a LocalizedError too.
  test::writeFile(dir.filePath("junk.sqlite"), "not a database at all, not at all");
  EXPECT_THROW(readFontModule(dir.filePath("junk.sqlite")), LocalizedError);

  // Faces come in ascending weight; an empty files table still gives the family.
  const QByteArray bold = fontFile("NotoSansOriya-Bold.ttf");
  // Rows go in as 700, 400, 500 and must come back as 400, 500, 700, so the reader cannot rely on
  // insertion order.
  const auto three =
      readFontModule(writeFontModule(dir.filePath("three.sqlite"), QStringLiteral("Three"), {},
                                     {{700, bold}, {400, face}, {500, fontFile("NotoSansElbasan-Regular.ttf")}}));
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(three.faces.size(), 3);
  EXPECT_EQ(three.faces[0], face);
  EXPECT_EQ(three.faces[2], bold);
  const auto empty = readFontModule(writeFontModule(dir.filePath("empty.sqlite"), QStringLiteral("Empty"), {}, {}));
  EXPECT_EQ(empty.family, "Empty");
  EXPECT_TRUE(empty.faces.isEmpty());
}

TEST(FontModules, RejectedFaceRegistersNothing) {
  FontModuleData data;
  data.family = QStringLiteral("Broken Family");
  // The good face comes first on purpose: it can be registered before the second one fails, and
  // then has to be taken out again.
  data.faces = {fontFile("NotoSansWancho-Regular.ttf"), QByteArray("garbage")};
  const int before = QFontDatabase::families().size();
  EXPECT_THROW(registerFontFaces(data), LocalizedError);
  EXPECT_EQ(QFontDatabase::families().size(), before);
  // No substitution may remain either, or the module's name would still lead to a font after the
  // failure.
  EXPECT_TRUE(QFont::substitutes(data.family).isEmpty());
}

// The UI typeface at a weight, as the toolkit resolves it: its family and cut.
std::string resolvedTypeface(QFont::Weight weight) {
  QFont font(QStringLiteral("Pretendard"));
  font.setPixelSize(15);
  font.setWeight(weight);
  // QFont::family() only repeats the requested name. QRawFont gives the font actually picked, so a
  // silent fallback shows up as another family or cut.
  const QRawFont raw = QRawFont::fromFont(font);
  return (raw.familyName() + QLatin1Char('/') + raw.styleName()).toStdString();
}

TEST(BundledTypeface, EachUsedCutResolvesAlsoAfterAModuleFaceIsRejected) {
  if (registerBundledFonts() == 0) GTEST_SKIP() << "the UI typeface is not in this build";
  // The cut's own name can differ from Qt's: DemiBold resolves to "SemiBold".
  const std::vector<std::pair<QFont::Weight, std::string>> cuts{{QFont::Normal, "Pretendard/Regular"},
                                                                {QFont::Medium, "Pretendard/Medium"},
                                                                {QFont::DemiBold, "Pretendard/SemiBold"},
                                                                {QFont::Bold, "Pretendard/Bold"}};
  // Taken before the rejection, so that a failure in the second round can be blamed on the
  // removal.
  for (const auto& [weight, cut] : cuts) EXPECT_EQ(resolvedTypeface(weight), cut);
  // A rejected module face takes the faces before it out again; the toolkit's
  // removal drops every application font from fontconfig, and the typeface's
  // folder is added back (else the UI falls back to another family).
  FontModuleData data;
  data.family = QStringLiteral("Half Broken");
  data.faces = {fontFile("NotoSansWancho-Regular.ttf"), QByteArray("garbage")};
  EXPECT_THROW(registerFontFaces(data), LocalizedError);
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Pretendard")));
  // The family being listed is not enough: one missing cut would leave the name in place and draw
  // that weight with another cut.
  for (const auto& [weight, cut] : cuts) EXPECT_EQ(resolvedTypeface(weight), cut);
}

class FontModuleLoadTest : public test::UiTest {};

TEST_F(FontModuleLoadTest, LoadsEachInstalledModuleOnceAndSkipsFailures) {
  QTemporaryDir dir;
  const QString good = writeFontModule(dir.filePath("good.sqlite"), QStringLiteral("Tarvene Test Serif"),
                                       QStringLiteral("1.2"), {{400, fontFile("NotoSansTaiViet-Regular.ttf")}});
  // Has no family row, which readFontModule rejects.
  const QString bad = writeFontModule(dir.filePath("bad.sqlite"), std::nullopt, {}, {});
  // The failing module comes first, so the good one loads only if the run goes on after an error.
  const QList<FontModuleRef> installed{{QStringLiteral("font-bad"), bad}, {QStringLiteral("font-good"), good}};
  QSignalSpy spy(controller.get(), &AppController::changed);
  test::await(loadFontModules(*controller, installed));
  // One notification for the whole run, not one per module.
  EXPECT_EQ(spy.count(), 1);
  // count() is used because operator[] would insert the entry it is looking for.
  EXPECT_EQ(controller->fontFamilies.count("font-bad"), 0u);
  ASSERT_EQ(controller->fontFamilies.count("font-good"), 1u);
  EXPECT_EQ(controller->fontFamilies["font-good"], "Tarvene Test Serif");
  EXPECT_DOUBLE_EQ(controller->fontScales["font-good"], 1.2);
  // Text styles can name the module's family.
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Tarvene Test Serif"))).family(), QStringLiteral("Noto Sans Tai Viet"));

  // Joins the two halves: the family recorded by the load is now what the lookup returns for a
  // Latin language.
  settings().setString("bibleFonts", R"({"latin":"font-good"})");
  EXPECT_EQ(bibleFontFamily(*controller, "en"), QStringLiteral("Tarvene Test Serif"));

  // A second run leaves a loaded module alone and still notifies.
  controller->fontFamilies["font-good"] = QStringLiteral("kept");
  // "kept" is a marker: loading the module again would overwrite it with "Tarvene Test Serif".
  test::await(loadFontModules(*controller, installed));
  EXPECT_EQ(controller->fontFamilies["font-good"], "kept");
  EXPECT_EQ(spy.count(), 2);
}

namespace tarvene {

// A lesson's inline Greek and Hebrew read in their Bible fonts: each run with
// its accents and breathings in one span, the rest as written, nothing read as markup.
TEST(OriginalScriptFonts, SetsEachGreekAndHebrewRunInItsFamily) {
  // The Korean particle directly after a Greek letter must fall outside the span. Angle brackets
  // are escaped and a newline becomes <br>, as the result is shown as rich text.
  const struct {
    QString plain, html;
  } cases[] = {
      {QString::fromUtf8("거친 숨표 ἁ와 부드러운 숨표 ἀ"),
       QString::fromUtf8("거친 숨표 <span style=\"font-family:'Greek'\">ἁ</span>와 부드러운 숨표 "
                         "<span style=\"font-family:'Greek'\">ἀ</span>")},
      // A combining mark after a base letter stays in the letter's run.
      {QString::fromUtf8("λο\u0301γος <b>"), QString::fromUtf8("<span style=\"font-family:'Greek'\">λο\u0301γος</span> &lt;b&gt;")},
      {QString::fromUtf8("בְּרֵאשִׁית = in the beginning"),
       QString::fromUtf8("<span style=\"font-family:'Hebrew'\">בְּרֵאשִׁית</span> = in the beginning")},
      {QStringLiteral("two\nlines"), QStringLiteral("two<br>lines")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain.toStdString());
    EXPECT_EQ(withOriginalScriptFonts(c.plain, QStringLiteral("Greek"), QStringLiteral("Hebrew")), c.html);
  }
  // Without a family the script stays in the label's font.
  EXPECT_EQ(withOriginalScriptFonts(QString::fromUtf8("ἀ"), {}, {}), QString::fromUtf8("ἀ"));
}

}  // namespace tarvene
