// The readers of the original-language sources on small fixtures: what each
// keeps of the markup, and the text forms the modules are matched and split by.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "module_library/dictionary_writer.h"
#include "module_library/korean_transliteration.h"
#include "module_library/original_bible_writers.h"
#include "module_library/source_text.h"
#include "module_library/strongs_lexicon_writer.h"
#include "support/test_support.h"

namespace {

using namespace tarvene::library;

QString fixture(QTemporaryDir& dir, const char* name, const char* xml) {
  const QString path = dir.path() + QLatin1Char('/') + QString::fromLatin1(name);
  tarvene::test::writeFile(path, QByteArray(xml));
  return path;
}

TEST(OriginalSources, LooseFormIgnoresMarksAndCaseButKeepsFinalSigma) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("\u03AC"), QStringLiteral("α")},   // ά, Greek and Coptic
      {QStringLiteral("\u1F71"), QStringLiteral("α")},   // ά, Greek Extended
      {QStringLiteral("α\u0301"), QStringLiteral("α")},  // combining acute
      {QStringLiteral("ἀρχῇ"), QStringLiteral("αρχη")},
      {QStringLiteral("Ἰησοῦς"), QStringLiteral("ιησους")},  // ς stays ς
      {QStringLiteral("ΛΌΓΟΣ"), QStringLiteral("λογοσ")},    // a capital sigma is σ
      {QStringLiteral("  ἐν   ἀρχῇ  "), QStringLiteral("εν αρχη")},
      {QStringLiteral("אֱלֹהִ֑ים"), QStringLiteral("אלהים")},
      {QStringLiteral("מָֽה־רַבּ֣וּ"), QStringLiteral("מה־רבו")},   // maqaf stays
      {QStringLiteral("\u00E9"), QStringLiteral("\u00E9")}};  // precomposed Latin é is left alone
  for (const auto& [in, out] : cases) EXPECT_EQ(looseOriginalText(in), out) << in.toStdString();
}

TEST(OriginalSources, DividedHebrewVerseSplitsAtItsMainPause) {
  const QString atnach = QStringLiteral("ב\u0591");
  const QString olehWeyored = QStringLiteral("ג\u05AB\u05A5");
  EXPECT_EQ(hebrewVerseSplit({"א", atnach, "ד", "ה"}, false), 2u);
  // In the poetic books 'oleh we-yored comes before the atnach and divides first.
  EXPECT_EQ(hebrewVerseSplit({"א", olehWeyored, atnach, "ה"}, true), 2u);
  EXPECT_EQ(hebrewVerseSplit({"א", olehWeyored, atnach, "ה"}, false), 3u);
  // No pause mark (or only on the last word): the middle.
  EXPECT_EQ(hebrewVerseSplit({"א", "ב", "ג", atnach}, false), 2u);
  EXPECT_EQ(hebrewVerseSplit({}, false), 0u);
}

TEST(OriginalSources, StrongsDictionariesGiveOneIdFormAndPlainDefinitions) {
  QTemporaryDir dir;
  const QString greek = fixture(dir, "greek.xml", R"X(<?xml version="1.0" encoding="utf-8"?>
<strongsdictionary><entries>
<entry strongs="00026"> <strongs>26</strongs> <greek BETA="A)GA/PH" unicode="ἀγάπη" translit="agápē"/>
 <pronunciation strongs="ag-ah'-pay"/>
 <strongs_derivation>from <strongsref language="GREEK" strongs="25"/>;</strongs_derivation><strongs_def> love, i.e.
 affection</strongs_def><kjv_def>:--(feast of) charity, love.</kjv_def><see language="GREEK" strongs="25"/>
</entry><entry strongs="03739"> <strongs>3739</strongs> <greek BETA="O(/S" unicode="ὅς" translit="hós"/>
 <greek BETA="H(/" unicode="ἥ" translit="hḗ"/> <strongs_def>who</strongs_def>
</entry></entries></strongsdictionary>)X");
  const auto g = readStrongsGreek(greek);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].id, "G26");
  EXPECT_EQ(g[0].number, 26);
  EXPECT_EQ(g[0].lemma, QStringLiteral("ἀγάπη"));
  EXPECT_EQ(g[0].translit, QStringLiteral("agápē"));
  EXPECT_EQ(g[0].pron, QStringLiteral("ag-ah'-pay"));
  EXPECT_EQ(g[0].defEn, QStringLiteral("from G25;\nlove, i.e. affection\nKJV: (feast of) charity, love."));
  // The first of several forms is the headword; every form is kept.
  EXPECT_EQ(g[1].lemma, QStringLiteral("ὅς"));
  EXPECT_EQ(g[1].forms, (QStringList{QStringLiteral("ὅς"), QStringLiteral("ἥ")}));
  EXPECT_EQ(g[0].forms, QStringList{QStringLiteral("ἀγάπη")});
  EXPECT_EQ(g[1].defEn, QStringLiteral("who"));

  const QString hebrew = fixture(dir, "hebrew.xml", R"X(<?xml version="1.0" encoding="utf-8"?>
<lexicon xmlns="http://openscriptures.github.com/morphhb/namespace">
 <entry id="H430"><w pos="n-m" pron="el-o-heem'" xlit="ʼĕlôhîym" xml:lang="heb">אֱלֹהִים</w>
  <source>plural of <w src="H433">433</w>;</source>
  <meaning><def>gods</def> in the ordinary sense</meaning>
  <usage>angels, God (gods).</usage></entry>
 <entry id="H0431"><w xlit="ʼălûw">אֲלוּ</w><usage>behold.</usage></entry>
</lexicon>)X");
  const auto h = readStrongsHebrew(hebrew);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].id, "H430");
  EXPECT_EQ(h[0].lemma, QStringLiteral("אֱלֹהִים"));
  EXPECT_EQ(h[0].defEn, QStringLiteral("plural of H433;\ngods in the ordinary sense\nKJV: angels, God (gods)."));
  EXPECT_EQ(h[1].id, "H431");
  EXPECT_EQ(h[1].defEn, QStringLiteral("KJV: behold."));

  const QString broken = fixture(dir, "broken.xml", "<lexicon><entry id=\"H1\"><w>x</entry>");
  EXPECT_THROW(readStrongsHebrew(broken), std::runtime_error);
  EXPECT_THROW(readStrongsGreek(dir.path() + "/missing.xml"), std::runtime_error);
}

// The tagged text's lemmas against the dictionary's headwords and forms.
TEST(OriginalSources, GreekLemmasFindTheirStrongsNumberWithoutAGuess) {
  const auto entry = [](int number, QStringList forms) {
    StrongsEntry e;
    e.id = "G" + std::to_string(number);
    e.number = number;
    e.lemma = forms.front();
    e.forms = forms;
    return e;
  };
  const std::vector<StrongsEntry> entries{
      entry(26, {"ἀγάπη"}),
      entry(5100, {"τὶς"}),
      entry(5101, {"τίς"}),
      entry(3779, {"οὕτω", "οὕτως"}),
      entry(5399, {"φοβέω"}),
      entry(3475, {"Μωσεύς", "Μωσῆς", "Μωϋσῆς"}),
      entry(942, {"βάτος"}),
      entry(943, {"βάτος"}),
      entry(1492, {"εἴδω"}),
      entry(2476, {"ἵστημι"}),
      // A further form of one entry that is another's headword: the headword wins.
      entry(3588, {"ὁ", "ἡ"}),
      entry(2228, {"ἤ"}),
      entry(3739, {"ὅς", "ἥ"}),
  };
  const GreekStrongsByLemma lemmas(entries, {{QStringLiteral("οἶδα"), QStringLiteral("εἴδω")}});
  struct Case {
    const char* lemma;
    const char* strong;  // "": none
  };
  for (const Case& c : {
           Case{"ἀγάπη", "G26"},
           Case{"τις", "G5100"},  // the enclitic, which the dictionary marks with a grave
           Case{"τίς", "G5101"},
           Case{"οὕτω(ς)", "G3779"},
           Case{"οὕτως", "G3779"},
           Case{"φοβέομαι", "G5399"},
           Case{"Μωϋσῆς", "G3475"},
           Case{"οἶδα", "G1492"},
           Case{"ἵσταμαι", "G2476"},
           Case{"ἥ", "G3739"},
           Case{"βάτος", ""},  // a bramble or a measure: two entries
           Case{"λόγος", ""},
       }) {
    SCOPED_TRACE(c.lemma);
    EXPECT_EQ(lemmas.find(QString::fromUtf8(c.lemma)), c.strong);
  }
}

TEST(OriginalSources, DictionaryEntriesKeepTheirSensesOnLinesOfTheirOwn) {
  QTemporaryDir dir;
  tarvene::library::ModuleDescription d;
  const QString bdb = fixture(dir, "bdb.xml", R"X(<?xml version="1.0" encoding="UTF-8"?>
<lexicon xmlns="http://openscriptures.github.com/morphhb/namespace"><part id="a"><section id="a.ca">
 <entry id="a.ca.ab"><w>אָ֫וֶן</w> 85 <pos>n.m</pos>. <def>trouble</def>
  <sense n="1"><def>trouble</def>, <def>sorrow</def></sense>
  <sense n="2"><def>idolatry</def> <sense n="a">in Hosea</sense></sense>
  <status p="19">base</status></entry>
 <page p="20"/>
 <entry id="a.cb.ab" mod="I"><w>אוֹן</w> <def>vigour</def><status p="20">done</status></entry>
</section></part></lexicon>)X");
  const auto b = readBrownDriverBriggs(bdb, d);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].headword, QStringLiteral("אָ֫וֶן"));
  EXPECT_EQ(b[0].body, QStringLiteral("אָ֫וֶן 85 n.m. trouble\n1) trouble, sorrow\n2) idolatry\na) in Hosea"));
  EXPECT_EQ(b[1].headword, QStringLiteral("אוֹן"));
  EXPECT_EQ(b[1].body, QStringLiteral("I. אוֹן vigour"));

  const QString abbott = fixture(dir, "abbott.xml", R"X(<?xml version="1.0" encoding="UTF-8"?>
<TEI xmlns="http://www.crosswire.org/2013/TEIOSIS/namespace"><teiHeader><fileDesc>
 <titleStmt><title>A MANUAL GREEK LEXICON OF THE NEW TESTAMENT</title><author>G. ABBOTT-SMITH</author></titleStmt>
 <publicationStmt><date>1922</date></publicationStmt></fileDesc></teiHeader>
<text><body>
<entry lemma="ἀγάπη" strong="G26"><note type="occurrencesNT">116</note>
 <form>† <orth>ἀγάπη</orth>, -ης, ἡ</form>
 <sense><gloss>love</gloss>, In NT,<sense n="1.">Of men's love:<sense n="(a)">to one another</sense></sense>
 <pb n="4"/><sense n="2.">Of divine love, esp. of the precepts,
 decrees and promises</sense></sense></entry>
<entry><form><form type="lemma"><foreign xml:lang="grc">ἄγω</foreign></form>, fut. ἄξω</form></entry>
</body></text></TEI>)X");
  const auto a = readAbbottSmith(abbott, d);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].headword, QStringLiteral("ἀγάπη"));
  EXPECT_EQ(a[0].body,
            QStringLiteral("† ἀγάπη, -ης, ἡ love, In NT,\n1) Of men's love:\n(a) to one another\n2) Of divine love, esp. "
                           "of the precepts, decrees and promises"));
  // A verb's principal parts: the word comes from its lemma form.
  EXPECT_EQ(a[1].headword, QStringLiteral("ἄγω"));
  EXPECT_EQ(a[1].body, QStringLiteral("ἄγω, fut. ἄξω"));
  EXPECT_EQ(d.attribution.substr(0, 50), "A MANUAL GREEK LEXICON OF THE NEW TESTAMENT, G. AB");
}

// Lines the source breaks inside a sentence are one; a numbered sense, and
// a line after a full stop or colon, begin lines of their own.
TEST(OriginalSources, DictionaryLinesBrokenInsideASentenceAreJoined) {
  const std::pair<const char*, const char*> cases[] = {
      {"λόγος, -ου, ὁ (< λέγω),\n[in LXX chiefly for\nדָּבָר, also for", "λόγος, -ου, ὁ (< λέγω), [in LXX chiefly for\nדָּבָר, also for"},
      {"esp. of the precepts,\ndecrees and promises", "esp. of the precepts, decrees and promises"},
      {"1) reason,\n(a) of the mind\n(b) a cause", "1) reason,\n(a) of the mind\n(b) a cause"},
      {"II. Of the thought.\nthen more", "II. Of the thought.\nthen more"},
      {"a word:\nmore", "a word:\nmore"},
      {"come to pass\na)\nof events", "come to pass\na) of events"},
      {"Ἀλεξανδρεύς, -έως, ὁ\nan Alexandrian: Ac 6:9.†\nκ", "Ἀλεξανδρεύς, -έως, ὁ an Alexandrian: Ac 6:9.†\nκ"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(tarvene::library::joinBrokenLines(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// The Hangul spelling of the lemmas, as Korean Bible study writes them.
TEST(KoreanTransliteration, SpellsHebrewAndGreekLemmasInHangul) {
  const std::pair<const char*, const char*> hebrew[] = {
      {"אֱלֹהִים", "엘로힘"},   // a hataf under א, the l closing the syllable before it, a final ם
      {"אָהַב", "아하브"},      // a final consonant stands with ㅡ
      {"בָּרָא", "바라"},       // a silent final א
      {"שָׁמַיִם", "샤마임"},   // sh with its vowel, a consonantal yod
      {"שָׁלוֹם", "샬롬"},      // holem written with vav
      {"יִשְׂרָאֵל", "이스라엘"},  // sin, a silent shva
      {"מֶלֶךְ", "멜레크"},     // final kaf with shva
      {"אֶרֶץ", "에레츠"},
      {"דָּבָר", "다바르"},
      {"רוּחַ", "루아흐"},      // shureq, a furtive patah
      {"תּוֹרָה", "토라"},      // a silent final ה
      {"אֲדֹנָי", "아도나이"},  // a final yod after a
      {"בְּרֵאשִׁית", "베레쉬트"},  // a sounded shva under the first letter, a yod after i
  };
  for (const auto& [lemma, hangul] : hebrew)
    EXPECT_EQ(koreanTransliterationOfHebrew(QString::fromUtf8(lemma)), QString::fromUtf8(hangul)) << lemma;
  const std::pair<const char*, const char*> greek[] = {
      {"ἀγάπη", "아가페"},          {"ἀγαπάω", "아가파오"},      {"λόγος", "로고스"},
      {"θεός", "테오스"},           {"Χριστός", "크리스토스"},   {"πνεῦμα", "프뉴마"},       // ευ
      {"κύριος", "퀴리오스"},       {"εὐαγγέλιον", "유앙겔리온"},  // γγ
      {"ἐκκλησία", "에클레시아"},   // a doubled letter once, l after a consonant
      {"Ἰησοῦς", "이에수스"},       {"ἁμαρτία", "하마르티아"},   // a rough breathing
      {"σάρξ", "사르크스"},         {"ψυχή", "프쉬케"},          {"Παῦλος", "파울로스"},
      {"υἱός", "휘오스"},           {"Ἰωάννης", "이오안네스"},  // νν twice
      {"σπλάγχνον", "스플랑크논"},  {"εἰρήνη", "에이레네"},      {"Μωϋσῆς", "모위세스"},     // a diaeresis
  };
  for (const auto& [lemma, hangul] : greek)
    EXPECT_EQ(koreanTransliterationOfGreek(QString::fromUtf8(lemma)), QString::fromUtf8(hangul)) << lemma;
}

// The Korean meanings are source data: a missing table stops the build, and
// so does a line that is not a number, a tab and a meaning.
TEST(StrongsKoreanMeanings, ReadsTheTablesAndRefusesMissingOrMalformedOnes) {
  for (const QString& table : {hebrewKoreanMeaningsTable(), greekKoreanMeaningsTable()}) {
    const auto meanings = readStrongsKoreanMeanings(table);
    EXPECT_GT(meanings.size(), 500u) << table.toStdString();
  }
  EXPECT_FALSE(readStrongsKoreanMeanings(hebrewKoreanMeaningsTable()).at("H430").isEmpty());
  EXPECT_FALSE(readStrongsKoreanMeanings(greekKoreanMeaningsTable()).at("G26").isEmpty());
  QTemporaryDir dir;
  const QString path = dir.path() + "/ko.tsv";
  EXPECT_THROW(readStrongsKoreanMeanings(path), std::runtime_error);
  for (const char* bad : {"H430\n", "H430\t \n", "H0430\t하나님\n", "430\t하나님\n", "H430\t하나님\tmore\n",
                          "H430\t하나님\nH430\t신\n"}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("# written for this program\n") + bad);
    f.close();
    EXPECT_THROW(readStrongsKoreanMeanings(path), std::runtime_error) << bad;
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("# written for this program\nH430\t하나님, 신들\r\nG26\t사랑\n");
  f.close();
  const auto read = readStrongsKoreanMeanings(path);
  EXPECT_EQ(read.size(), 2u);
  EXPECT_EQ(read.at("H430"), QString::fromUtf8("하나님, 신들"));
}

}  // namespace
