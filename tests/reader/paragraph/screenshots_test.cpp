/*
 * Draws verse lists and whole reader areas into screenshots meant to be looked at, with a few
 * checks that the layout is the intended one. Each test loads Bibles, sets language and theme,
 * opens a chapter, then builds a widget and grabs it. The first tests use small fixture Bibles,
 * the last one the bundled modules. Theme and interface language hold for the whole application,
 * so they are set before the widgets are built and put back afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QUrl>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "core/ui/theme.h"
#include "modules/module_catalogue.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "panes_fixture.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/separate_panes.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Screens to look at, light and dark, in Korean and English.
class ParagraphScreenshots : public test::PanesTest {
 protected:
  // The marked verses test ends in the dark theme, so the light one is put back for whatever runs
  // next.
  ~ParagraphScreenshots() override { applyTheme(buildAppTheme(Brightness::light)); }

  // Gives each of the five fixture verses something to show: 1 a highlight and two stars, 2 an
  // underline and a memo, 3 two stickies, 4 a bookmark and three stars, 5 a place in a note. It
  // writes straight into the state and notifies nobody, so call it after the chapter is open and
  // before the list is built.
  void markUp() {
    VerseMark highlighted;
    highlighted.book = 1;
    highlighted.chapter = 1;
    highlighted.verse = 1;
    highlighted.highlight = HighlightColor::yellow;
    highlighted.stars = 2;
    state().marks[1] = highlighted;
    // Copying keeps book and chapter, but it also brings the highlight and the stars along, so
    // they are cleared here. The bookmark below is copied from this mark in turn and must drop the
    // underline and the memo.
    VerseMark memo = highlighted;
    memo.verse = 2;
    memo.highlight.reset();
    memo.stars = 0;
    memo.underline = true;
    memo.note = localize("노트에 든 절");
    state().marks[2] = memo;
    VerseMark bookmark = memo;
    bookmark.verse = 4;
    bookmark.underline = false;
    bookmark.note.reset();
    bookmark.bookmark = true;
    bookmark.stars = 3;
    state().marks[4] = bookmark;
    state().stickies[3] = {initSticky(1, 1, 3, StickyColor::pink, QString::fromUtf8("빛과 어둠 — 첫째 날")),
                           initSticky(1, 1, 3, StickyColor::blue, QStringLiteral("Day one: light"))};
    state().noteVerses = {5};
  }
};

// Numbers the given texts from verse 1 in chapter 1 of book 1. The empty last field means a verse
// without a reading over its text; the Chinese and Japanese fixtures below fill it.
test::BibleFixture genesis(const QString& id, const QString& language, const std::vector<const char*>& verses) {
  test::BibleFixture f;
  f.id = id;
  f.titles = {{"en", id.toUpper()}, {"ko", id}};
  f.info["language"] = language;
  int v = 1;
  for (const char* text : verses) f.verses.push_back({1, 1, v++, QString::fromUtf8(text), std::nullopt});
  return f;
}

const std::vector<const char*> kKorean{
    "태초에 하나님이 천지를 창조하시니라",
    "땅이 혼돈하고 공허하며 흑암이 깊음 위에 있고 하나님의 신은 수면에 운행하시니라",
    "하나님이 가라사대 빛이 있으라 하시매 빛이 있었고",
    "그 빛이 하나님의 보시기에 좋았더라 하나님이 빛과 어두움을 나누사",
    "빛을 낮이라 칭하시고 어두움을 밤이라 칭하시니라 저녁이 되며 아침이 되니 이는 첫째 날이니라"};
// Five verses, like the Korean list, so that the marks fall on the same places. Verses 2 and 5 are
// split into two literals that the compiler joins; a comma between the halves would add a verse
// and shift those after it.
const std::vector<const char*> kEnglish{
    "In the beginning God created the heaven and the earth.",
    "And the earth was without form, and void; and darkness was upon the face of the deep. And the Spirit of God "
    "moved upon the face of the waters.",
    "And God said, Let there be light: and there was light.",
    "And God saw the light, that it was good: and God divided the light from the darkness.",
    "And God called the light Day, and the darkness he called Night. And the evening and the morning were the "
    "first day."};

// Takes four pictures, each language in each theme. The list is made anew in every round, so
// nothing in it dates from the theme or language before.
TEST_F(ParagraphScreenshots, MarkedVersesLightDarkKoreanEnglish) {
  addBible(genesis("ko-t", "ko", kKorean), "ko");
  addBible(genesis("en-t", "en", kEnglish), "en");
  for (const bool dark : {false, true}) {
    for (const UiLang lang : {UiLang::ko, UiLang::en}) {
      setUiLang(lang);
      applyTheme(buildAppTheme(dark ? Brightness::dark : Brightness::light));
      open(lang == UiLang::ko ? "ko-t" : "en-t");
      markUp();
      // Verse 5 has no highlight, which would win over the flash, so its flash background can be
      // seen.
      state().flashVerse = 5;
      VerseList list(controller);
      show(list, 720, 760);
      // Theme and language are both in the name, as in reader_paragraph_marks_ko_dark, so no round
      // overwrites the picture of another.
      const QString name =
          QStringLiteral("reader_paragraph_marks_%1_%2").arg(lang == UiLang::ko ? "ko" : "en", dark ? "dark" : "light");
      EXPECT_FALSE(test::grabScreenshot(list, name).isEmpty());
    }
  }
  setUiLang(UiLang::ko);
}

TEST_F(ParagraphScreenshots, PinyinFuriganaAndHebrew) {
  test::BibleFixture chinese;
  chinese.id = "zh-t";
  chinese.info["language"] = "zh-Hans";
  chinese.pinyinTable = true;
  // The pinyin has one entry for each character, parted by spaces, with "_" standing for
  // punctuation. The nine characters of verse 1 thus need nine entries; a missing one would put
  // the later syllables over the wrong characters.
  chinese.verses = {
      {1, 1, 1, QString::fromUtf8("起初，神创造天地。"), QString::fromUtf8("qǐ chū _ shén chuàng zào tiān dì _")},
      {1, 1, 2, QString::fromUtf8("地是空虚混沌，渊面黑暗；神的灵运行在水面上。"),
       QString::fromUtf8("dì shì kōng xū hùn dùn _ yuān miàn hēi àn _ shén de líng yùn xíng zài shuǐ miàn shàng _")},
  };
  addBible(chinese, "zh-Hans");
  test::BibleFixture japanese;
  japanese.id = "ja-t";
  japanese.info["language"] = "ja";
  japanese.info["ruby"] = "furigana";
  japanese.rubyTable = true;
  // The ruby is a JSON array in reading order: a pair holds the written form and its reading, a
  // plain string is text without one. The written parts joined together give the verse text
  // exactly.
  japanese.verses = {
      {1, 1, 1, QString::fromUtf8("初めに神は天と地を創造された。"),
       QString::fromUtf8(
           R"([["初","はじ"],"めに",["神","かみ"],"は",["天","てん"],"と",["地","ち"],"を",["創造","そうぞう"],"された。"])")},
      {1, 1, 2, QString::fromUtf8("地は茫漠として何もなかった。"),
       QString::fromUtf8(R"([["地","ち"],"は",["茫漠","ぼうばく"],"として",["何","なに"],"もなかった。"])")},
  };
  addBible(japanese, "ja");
  test::BibleFixture hebrew = genesis("hbo-t", "hbo",
                                      {"בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ׃",
                                       "וְהָאָרֶץ הָיְתָה תֹהוּ וָבֹהוּ וְחֹשֶׁךְ עַל־פְּנֵי תְהוֹם וְרוּחַ "
                                       "אֱלֹהִים מְרַחֶפֶת עַל־פְּנֵי הַמָּיִם׃"});
  // The direction is stated in the module's info, next to the language.
  hebrew.info["direction"] = "rtl";
  addBible(hebrew, "hbo");
  addBible(genesis("en-t", "en", kEnglish), "en");

  // Every script is paired with the English text, so the picture also shows how the two stand
  // together. The width of 560 is under the 660 that the column rule asks for with one parallel.
  for (const char* id : {"zh-t", "ja-t", "hbo-t"}) {
    open(QString::fromLatin1(id), {"en-t"});
    VerseList list(controller);
    show(list, 560, 520);
    // Pinyin is the one reading checked in code; the furigana and the Hebrew are judged from the
    // pictures.
    if (QString::fromLatin1(id) == "zh-t") {
      ASSERT_NE(list.paragraphForVerse(1)->rubyText(0), nullptr) << "pinyin stands over the text";
    }
    EXPECT_FALSE(
        test::grabScreenshot(list, QStringLiteral("reader_paragraph_%1").arg(QString::fromLatin1(id))).isEmpty());
  }
}

// The bundled King James Version with the World English Bible as a parallel.
TEST(BundledPaneScreenshots, KjvWithWebInColumnsAndStacked) {
  // The directory and the network manager are declared before the controller that is built on
  // them, so they are destroyed after it.
  QTemporaryDir dir;
  QNetworkAccessManager http;
  auto controller = test::bundledController(http, dir.path());
  if (!controller) TARVENE_SKIP_WITHOUT_DATA("the bundled module library was not built");
  setUiLang(UiLang::en);
  // No fixture prepares this controller, so the reader is attached here, before its state is used.
  attachReader(*controller);
  ASSERT_TRUE(test::installBundled(*controller, {"en-kjv", "en-web"}));
  openBibleVersion(*controller, QStringLiteral("en-kjv"));
  setParallelVersions(*controller, {QStringLiteral("en-web")});
  goToChapter(*controller, 43, 1);
  auto& state = controller->state<ReaderState>();
  ASSERT_EQ(state.parallels.size(), 1u);
  VerseMark mark;
  mark.book = 43;
  mark.chapter = 1;
  mark.verse = 1;
  mark.highlight = HighlightColor::green;
  // Marks are keyed by verse number alone, so this one belongs to the chapter opened above.
  state.marks[1] = mark;

  for (const bool dark : {false, true}) {
    applyTheme(buildAppTheme(dark ? Brightness::dark : Brightness::light));
    ReaderTextArea wide(*controller);
    wide.resize(1180, 760);
    ASSERT_TRUE(wide.currentList()->inlineParallelCount() == 1);
    test::grabScreenshot(wide, QStringLiteral("reader_panes_kjv_web_columns_%1").arg(dark ? "dark" : "light"));
    // The layout is asked for after the grab, because the area is never shown and has just been
    // resized.
    EXPECT_TRUE(wide.currentList()->usesColumns());
    ReaderTextArea narrow(*controller);
    narrow.resize(460, 820);
    test::grabScreenshot(narrow, QStringLiteral("reader_panes_kjv_web_stacked_%1").arg(dark ? "dark" : "light"));
    EXPECT_FALSE(narrow.currentList()->usesColumns());
  }
  // Unlinking the parallels gives each version a pane of its own instead of a place inside the
  // verse list.
  controller->settings().setBool(QStringLiteral("parallelLinked"), false);
  controller->notifyListeners();
  // The loop ended in the dark theme; the separate panes are drawn in the light one, which then
  // stays set.
  applyTheme(buildAppTheme(Brightness::light));
  ReaderTextArea separate(*controller);
  separate.resize(1180, 760);
  ASSERT_TRUE(separate.isSeparate());
  test::grabScreenshot(separate, QStringLiteral("reader_panes_kjv_web_separate"));
  setUiLang(UiLang::ko);
}

}  // namespace
}  // namespace tarvene
