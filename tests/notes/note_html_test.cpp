// A note as HTML (the export page and the print page), as a text file, and the
// editor's export and print commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include "core/l10n/localize.h"
#include "core/ui/print_service.h"
#include "notes/note_document.h"
#include "notes/note_html.h"
#include "notes/note_images.h"
#include "notes/note_store.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editor_page.h"
#include "notes_fixture.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace note_html_test {

using nlohmann::ordered_json;
using test::noteTime;

// The operations go in as raw text, so a test can also pass broken JSON. The fixed times keep the
// printed dates stable: noteTime(3, 8, 30) shows as 2026.03.03 08:30.
Note richNote(const char* ops) {
  Note note = initNote();
  note.rich = QString::fromUtf8(ops);
  note.created = noteTime(3, 8, 30);
  note.updated = noteTime(4, 21, 5);
  return note;
}

// Without a database a picture named by an id cannot be found, so only pictures whose data stands
// in the address can appear in this output.
QString bodyOf(const char* ops) { return noteBodyToHtml(nullptr, richNote(ops)); }

// The attributes of a line sit on its line break and not on its text, so a line's tag is known
// only when the break is reached. Neighbouring items of the same list share one element and a
// change of list type closes it. Checked and unchecked items share one bullet list, told apart by
// their mark.
TEST(NoteHtmlBody, LinesListsHeadersAndIndents) {
  struct Case {
    const char* ops;
    const char* html;
  };
  // Headers move down one level, so 1 becomes h2 and 5 becomes h6, while 6 is out of range and
  // gives a plain paragraph. An empty header stays empty, but an empty paragraph gets a
  // non-breaking space to keep its height. Values of another type are ignored, such as the indent
  // "2" or the header 1.0. An indent of 12 gives 192 px and −1 gives 0 px.
  const Case cases[] = {
      {R"([{"insert":"한 줄\n"}])", "<p>한 줄</p>"},
      {R"([{"insert":"a\n\nb\n"}])", "<p>a</p><p>&nbsp;</p><p>b</p>"},
      {R"([{"insert":"1"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"2"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"p\n"}])",
       "<ol><li>1</li><li>2</li></ol><ul><li>b</li></ul><p>p</p>"},
      {R"([{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked","align":"center"}}])",
       "<ul><li>☑ done</li><li>☐ todo</li></ul>"},
      {R"([{"insert":"H"},{"insert":"\n","attributes":{"header":1}},{"insert":"h"},{"insert":"\n","attributes":{"header":5}},{"insert":"x"},{"insert":"\n","attributes":{"header":6}},{"insert":"\n","attributes":{"header":2}}])",
       "<h2>H</h2><h6>h</h6><p>x</p><h3></h3>"},
      {R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":12}},{"insert":"b"},{"insert":"\n","attributes":{"indent":-1,"align":"right"}},{"insert":"c"},{"insert":"\n","attributes":{"indent":"2","align":"middle"}}])",
       R"(<p style="margin-left:192px">a</p><p style="text-align:right;margin-left:0px">b</p><p>c</p>)"},
      {R"([{"insert":"q"},{"insert":"\n","attributes":{"blockquote":true,"indent":1}},{"insert":"t"},{"insert":"\n","attributes":{"header":1.0}}])",
       "<blockquote>q</blockquote><p>t</p>"},
      // The last line without its break is still written.
      {R"([{"insert":"a\nb"}])", "<p>a</p><p>b</p>"},
      // A rich body that is not a list: the plain body, one paragraph per line.
      {R"({"insert":"x"})", "<p>plain</p><p>two</p>"},
      {R"(not json)", "<p>plain</p><p>two</p>"},
  };
  for (const Case& c : cases) {
    Note note = richNote(c.ops);
    // The plain body differs from the rich text in every case, so the output shows which of the
    // two was used.
    note.body = QStringLiteral("plain\ntwo");
    EXPECT_EQ(noteBodyToHtml(nullptr, note), QString::fromUtf8(c.html)) << c.ops;
  }
}

// A refused value costs only its own attribute: the text stays, and so do the other attributes of
// the run. The tags nest in a fixed order, with b inside i inside the span, and u inside s inside
// sub. Flags need a real true, so "yes" makes nothing bold.
TEST(NoteHtmlBody, InlineRunsPassOnlyGuardedValues) {
  struct Case {
    const char* ops;
    const char* html;
  };
  // Links pass with http, https or mailto in either case, and any other loses its address but
  // keeps its words. Sizes keep the form they were written in, so 17.0 stays "17.0px". Quotes are
  // escaped inside attribute values, where they would end the value, but not in running text.
  const Case cases[] = {
      {R"([{"insert":"w","attributes":{"bold":true,"italic":true,"color":"#c8102e"}},{"insert":"\n"}])",
       R"(<p><span style="color:#c8102e"><i><b>w</b></i></span></p>)"},
      {R"([{"insert":"w","attributes":{"bold":true,"italic":true,"color":"red"}},{"insert":"\n"}])",
       "<p><i><b>w</b></i></p>"},
      // Whole-string guards: a line break after a valid value does not pass.
      {R"([{"insert":"w","attributes":{"color":"#fff\n","background":"#fff;x:y","size":"18\n"}},{"insert":"\n"}])",
       "<p>w</p>"},
      {R"([{"insert":"w","attributes":{"underline":true,"strike":true,"script":"sub"}},{"insert":"\n"}])",
       "<p><sub><s><u>w</u></s></sub></p>"},
      {R"([{"insert":"w","attributes":{"script":"super","bold":"yes"}},{"insert":"\n"}])", "<p><sup>w</sup></p>"},
      {R"([{"insert":"a","attributes":{"link":"https://example.org/?a=1&b=\"2\""}},{"insert":"\n"}])",
       R"(<p><a href="https://example.org/?a=1&amp;b=&quot;2&quot;">a</a></p>)"},
      {R"([{"insert":"a","attributes":{"link":"HTTPS://EXAMPLE.ORG"}},{"insert":"b","attributes":{"link":"mailto:a@b.c"}},{"insert":"\n"}])",
       R"(<p><a href="HTTPS://EXAMPLE.ORG">a</a><a href="mailto:a@b.c">b</a></p>)"},
      {R"x([{"insert":"a","attributes":{"link":"javascript:alert(1)"}},{"insert":"b","attributes":{"link":"file:///etc/passwd"}},{"insert":"c","attributes":{"link":"example.org"}},{"insert":"\n"}])x",
       "<p>abc</p>"},
      {R"([{"insert":"s","attributes":{"size":18}},{"insert":"t","attributes":{"size":"18.5"}},{"insert":"u","attributes":{"size":17.0}},{"insert":"\n"}])",
       R"(<p><span style="font-size:18px">s</span><span style="font-size:18.5px">t</span><span style="font-size:17.0px">u</span></p>)"},
      {R"([{"insert":"s","attributes":{"size":2000}},{"insert":"t","attributes":{"size":0}},{"insert":"u","attributes":{"size":"large"}},{"insert":"v","attributes":{"size":"1000"}},{"insert":"\n"}])",
       "<p>stuv</p>"},
      {R"([{"insert":"f","attributes":{"font":"Noto Serif KR","background":"#FFF176","color":"#123"}},{"insert":"g","attributes":{"font":"x\";}body{"}},{"insert":"\n"}])",
       R"(<p><span style="color:#123;background:#FFF176;font-family:&quot;Noto Serif KR&quot;">f</span>g</p>)"},
      {R"([{"insert":"1 < 2 & 3 > \"0\"\n"}])", R"(<p>1 &lt; 2 &amp; 3 &gt; "0"</p>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(bodyOf(c.ops), QString::fromUtf8(c.html)) << c.ops;
}

// Tables and shapes are blocks, so an open paragraph or list is closed before them, while a
// picture stays inside its paragraph. The line break after a block then stands alone and gives an
// empty paragraph.
TEST(NoteHtmlBody, TablesShapesAndPictures) {
  struct Case {
    const char* ops;
    const char* html;
  };
  // A shape's width becomes a whole percentage and its height whole pixels, with halves going up:
  // 0.305 is 30.5 and gives 31%, and 40.5 gives 41px. The colour is the number without its top
  // byte, so 4279592384, or 0xFF1565C0, is written #1565c0. The first table row becomes header
  // cells. An arrow has a bottom border and an arrow sign after its text.
  const Case cases[] = {
      {R"([{"insert":{"tarvene-table":"{\"cells\":[[\"<h>\",\"b\"],[\"1&2\",\"\"]]}"}},{"insert":"\n"}])",
       R"(<table class="note-table"><tbody><tr><th>&lt;h&gt;</th><th>b</th></tr><tr><td>1&amp;2</td><td></td></tr></tbody></table><p>&nbsp;</p>)"},
      {R"([{"insert":{"tarvene-shape":"{}"}},{"insert":"\n"}])",
       R"(<div class="note-shape" style="width:80%;min-height:100px;color:#c8102e;border:2px solid #c8102e;"></div><p>&nbsp;</p>)"},
      {R"([{"insert":"a"},{"insert":{"tarvene-shape":"{\"kind\":\"arrow\",\"color\":4279592384,\"width\":0.305,\"height\":40.5,\"text\":\"<go>\"}"}},{"insert":"\n"}])",
       R"(<p>a</p><div class="note-shape" style="width:31%;min-height:41px;color:#1565c0;border-bottom:2px solid #1565c0;">&lt;go&gt; →</div><p>&nbsp;</p>)"},
      {R"([{"insert":"1"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"tarvene-shape":"{\"kind\":\"oval\",\"color\":4281545523}"}},{"insert":"\n"}])",
       R"(<ul><li>1</li></ul><div class="note-shape" style="width:80%;min-height:100px;color:#333333;border:2px solid #333333;border-radius:50%;"></div><p>&nbsp;</p>)"},
      {R"([{"insert":"x"},{"insert":{"image":"data:image/png;base64,AAAA"},"attributes":{"height":"280.0"}},{"insert":"\n"}])",
       R"(<p>x<img src="data:image/png;base64,AAAA" alt="" style="max-height:280.0px"></p>)"},
      {R"([{"insert":{"image":"https://example.org/a.png"}},{"insert":{"image":5}},{"insert":{"image":"tarvene-img:00"}},{"insert":{"video":"v"}},{"insert":"\n"}])",
       "<p>&nbsp;</p>"},
      {R"([{"insert":{"image":"data:image/png;base64,\" onerror=\"x"}},{"insert":"\n"}])",
       R"(<p><img src="data:image/png;base64,&quot; onerror=&quot;x" alt=""></p>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(bodyOf(c.ops), QString::fromUtf8(c.html)) << c.ops;

  // The data-address limit: 524,288 characters are written, one more is left out.
  const QString head = QStringLiteral("data:image/png;base64,");
  // The two lengths lie on either side of the limit, so the test fails if the boundary moves by
  // one in either direction.
  for (qsizetype length : {qsizetype{524288}, qsizetype{524289}}) {
    ordered_json ops = ordered_json::array();
    // The limit counts the whole address, so the 22 characters of the head are taken off the
    // filling: 524,288 − 22 = 524,266 letters. The nested braces make an object within an object.
    ops.push_back({{"insert", {{"image", (head + QString(length - head.size(), QLatin1Char('A'))).toStdString()}}}});
    ops.push_back({{"insert", "\n"}});
    // The dumped string is a temporary that lives until the end of this statement, long enough for
    // the call that reads its characters.
    const QString html = bodyOf(ops.dump().c_str());
    EXPECT_EQ(html.contains(QStringLiteral("<img")), length == 524288) << length;
  }
}

// Every value goes through all three guards, because a value fit for one place may be unfit for
// another: "18" is a size and also a name, but no colour. A trailing line break must fail, which a
// pattern ending in "$" could let through.
TEST(NoteHtmlGuards, WholeStringPatterns) {
  struct Case {
    ordered_json value;
    std::optional<QString> size, color, name;
  };
  // Numbers and text follow different limits for a size. As a number 1999.99 passes and 2000 does
  // not, while as text four digits such as "1234" already fail, and so do three decimals. Colours
  // pass with 3 or 8 hex digits and fail with 2 or 9. Names may hold letters of any script,
  // digits, blanks, dots, underscores and hyphens, but no semicolon.
  const Case cases[] = {
      {18, QStringLiteral("18"), std::nullopt, std::nullopt},
      {18.5, QStringLiteral("18.5"), std::nullopt, std::nullopt},
      {17.0, QStringLiteral("17.0"), std::nullopt, std::nullopt},
      {1999.99, QStringLiteral("1999.99"), std::nullopt, std::nullopt},
      {2000, std::nullopt, std::nullopt, std::nullopt},
      {0, std::nullopt, std::nullopt, std::nullopt},
      {-3, std::nullopt, std::nullopt, std::nullopt},
      {"18", QStringLiteral("18"), std::nullopt, QStringLiteral("18")},
      {"18\n", std::nullopt, std::nullopt, std::nullopt},
      {"18.555", std::nullopt, std::nullopt, QStringLiteral("18.555")},
      {"1234", std::nullopt, std::nullopt, QStringLiteral("1234")},
      {"١٨", std::nullopt, std::nullopt, QStringLiteral("١٨")},  // digits of another script are no CSS size
      {"#fff", std::nullopt, QStringLiteral("#fff"), std::nullopt},
      {"#fff\n", std::nullopt, std::nullopt, std::nullopt},
      {"#ff", std::nullopt, std::nullopt, std::nullopt},
      {"#123456789", std::nullopt, std::nullopt, std::nullopt},
      {"#12345678", std::nullopt, QStringLiteral("#12345678"), std::nullopt},
      {"Noto Sans CJK KR", std::nullopt, std::nullopt, QStringLiteral("Noto Sans CJK KR")},
      {"나눔명조_2.0-Bold", std::nullopt, std::nullopt, QStringLiteral("나눔명조_2.0-Bold")},
      {"Serif\n", std::nullopt, std::nullopt, std::nullopt},
      {"a;b", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {true, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // An empty optional in the table means that the guard must refuse the value, and comparing
    // optionals checks this as strictly as an accepted text.
    EXPECT_EQ(cssSizeOrNull(c.value), c.size) << c.value.dump();
    EXPECT_EQ(cssColorOrNull(c.value), c.color) << c.value.dump();
    EXPECT_EQ(cssNameOrNull(c.value), c.name) << c.value.dump();
  }
}

// Each forbidden character turns into one blank and runs of blanks are not merged, so ": " leaves
// two. Blanks at both ends go before the cut to 40. If nothing is left, the fallback name follows
// the current language, which is why the language is fixed here.
TEST(NoteHtmlGuards, SafeFileNames) {
  const test::ScopedUiLang korean(UiLang::ko);
  struct Case {
    QString title;
    QString name;
  };
  // The limit counts characters as a reader sees them. 39 letters and an "e" with its accent are
  // 40, though they take 41 UTF-16 units, and the family emoji alone takes 8. Cutting by units
  // would split such a character.
  const Case cases[] = {
      {QStringLiteral("로마서 8장: 성령/생명"), QStringLiteral("로마서 8장  성령 생명")},
      {QStringLiteral(" a\\b*c?d\"e<f>g|h\ni\rj\tk "), QStringLiteral("a b c d e f g h i j k")},
      {QStringLiteral("???"), QStringLiteral("노트")},
      {QStringLiteral("   "), QStringLiteral("노트")},
      {QString(50, QLatin1Char('x')), QString(40, QLatin1Char('x'))},
      // A letter with its combining mark and a family emoji each count as one.
      {QString(39, QLatin1Char('e')) + QStringLiteral("e\u0301") + QStringLiteral("z"),
       QString(39, QLatin1Char('e')) + QStringLiteral("e\u0301")},
      {QString(39, QLatin1Char('f')) + QStringLiteral("👨‍👩‍👧") + QStringLiteral("z"),
       QString(39, QLatin1Char('f')) + QStringLiteral("👨‍👩‍👧")},
      // Cut to 40 with no trimming after: the blank at the end stays.
      {QString(39, QLatin1Char('g')) + QStringLiteral(" tail"), QString(39, QLatin1Char('g')) + QLatin1Char(' ')},
  };
  for (const Case& c : cases) EXPECT_EQ(safeFileName(c.title), c.name) << c.title.toStdString();
  // This second guard lies on top of the Korean one. They are undone in reverse order at the end
  // of the test, which brings back the language set before it.
  const test::ScopedUiLang english(UiLang::en);
  EXPECT_EQ(safeFileName(QStringLiteral("?")), QStringLiteral("Note"));
}

// A note with every kind of line, run and embed, its pictures stored.
class NoteHtmlPageTest : public test::NotesTest {
 protected:
  // Builds the note shared by the page tests. The caller chooses the picture's bytes, since the
  // golden files need fixed ones and the browser export a real picture. The sticky notes have
  // fixed ids and positions, and their text and the title hold "<", ">" or "&" so that escaping is
  // exercised outside the body too.
  Note everything(const QByteArray& pictureBytes) {
    Note note = richNote("[]");
    note.title = QStringLiteral("<설교> & 묵상");
    note.look.stickies = {initNoteSticky(StickyColor::yellow, 24, QStringLiteral("s1"), QStringLiteral("기도 <제목>")),
                          initNoteSticky(StickyColor::blue, 120, QStringLiteral("s2"), QStringLiteral("감사"))};
    // The picture has to be in the database before the page is built, because the note holds only
    // the address returned here and the bytes are looked up through it.
    const QString picture = addNoteImage(db(), note.uid, pictureBytes);
    // The delimiter x is needed because the text holds a closing parenthesis followed by a quote,
    // in the script link, which would end a plain raw string there.
    ordered_json ops = ordered_json::parse(R"x([
      {"insert":"하나님의 사랑"},{"insert":"\n","attributes":{"header":1}},
      {"insert":"요한복음 3:16 말씀은 "},{"insert":"복음의 핵심","attributes":{"bold":true,"color":"#c8102e"}},
      {"insert":"입니다. "},{"insert":"기울임","attributes":{"italic":true,"size":"18.5"}},{"insert":", "},
      {"insert":"링크","attributes":{"link":"https://example.org/?q=1&r=2"}},{"insert":", "},
      {"insert":"막힌 링크","attributes":{"link":"javascript:alert(1)"}},{"insert":", "},
      {"insert":"글꼴","attributes":{"font":"Noto Serif KR","background":"#fff176"}},{"insert":", "},
      {"insert":"안 되는 색","attributes":{"color":"#fff\n","size":"18\n"}},{"insert":" < & > \"따옴표\"\n"},
      {"insert":"첫째"},{"insert":"\n","attributes":{"list":"ordered"}},
      {"insert":"둘째"},{"insert":"\n","attributes":{"list":"ordered"}},
      {"insert":"점"},{"insert":"\n","attributes":{"list":"bullet"}},
      {"insert":"했음"},{"insert":"\n","attributes":{"list":"checked"}},
      {"insert":"할 일"},{"insert":"\n","attributes":{"list":"unchecked"}},
      {"insert":"들여 쓴 줄"},{"insert":"\n","attributes":{"indent":2}},
      {"insert":"가운데"},{"insert":"\n","attributes":{"align":"center"}},
      {"insert":"인용한 말씀"},{"insert":"\n","attributes":{"blockquote":true}},
      {"insert":"\n"},
      {"insert":{"tarvene-table":"{\"cells\":[[\"구절\",\"뜻\"],[\"요 3:16\",\"하나님이 세상을 이처럼 사랑하사\"],[\"롬 5:8\",\"우리가 아직 죄인 되었을 때\"]]}"}},{"insert":"\n"},
      {"insert":{"tarvene-shape":"{\"kind\":\"rectangle\",\"color\":4291301422,\"width\":0.8,\"height\":100.0,\"text\":\"사랑\"}"}},{"insert":"\n"},
      {"insert":{"tarvene-shape":"{\"kind\":\"oval\",\"color\":4279592384,\"width\":0.5,\"height\":80,\"text\":\"믿음\"}"}},{"insert":"\n"},
      {"insert":{"tarvene-shape":"{\"kind\":\"arrow\",\"color\":4281236786,\"width\":0.6,\"height\":40,\"text\":\"소망\"}"}},{"insert":"\n"},
      {"insert":{"tarvene-shape":"{\"kind\":\"line\",\"color\":4285143962,\"width\":1,\"height\":40}"}},{"insert":"\n"}
    ])x");
    // These runs are added in code because the picture's address is known only at run time. The
    // height is text, the form in which the attribute is read.
    ops.push_back({{"insert", {{"image", picture.toStdString()}}}, {"attributes", {{"height", "160.0"}}}});
    ops.push_back({{"insert", "\n"}});
    // No row exists for this id, so the page has to cope with a missing picture in the middle of a
    // line that goes on with text.
    ops.push_back({{"insert", {{"image", "tarvene-img:0000"}}}});
    ops.push_back({{"insert", "끝\n"}});
    note.rich = encodeNoteOps(ops);
    return note;
  }
  QString golden(const QString& name) { return test::sourceDir() + QStringLiteral("/tests/notes/golden/") + name; }
  // Compares with the golden file; TARVENE_UPDATE_GOLDEN=1 writes it instead.
  void expectGolden(const QString& html, const QString& name) {
    const QString path = golden(name);
    // In update mode the file is written before the comparison, so the check then compares the new
    // text with itself and passes. A change in the page shows up as a change of the golden file
    // instead.
    if (qEnvironmentVariableIntValue("TARVENE_UPDATE_GOLDEN") == 1) test::writeFile(path, html.toUtf8());
    EXPECT_EQ(html, QString::fromUtf8(test::readFile(path))) << name.toStdString();
  }
};

// Both pages come from the same note, and the nonce is what separates them: without one it is the
// export page, with one the print page. Language, nonce and picture bytes are fixed, since each of
// them ends up in the compared text.
TEST_F(NoteHtmlPageTest, ExportAndPrintPagesMatchTheirGoldenFiles) {
  const test::ScopedUiLang korean(UiLang::ko);
  const Note note = everything("picture bytes, never examined");
  expectGolden(buildNoteHtmlPage(*controller, note, std::nullopt), QStringLiteral("note-export.html"));
  expectGolden(buildNoteHtmlPage(*controller, note, QStringLiteral("N0nce-_x")), QStringLiteral("note-print.html"));
}

TEST_F(NoteHtmlPageTest, ThePageTakesItsLookAndLanguage) {
  // The note has no title, and its body and rich text hold the same lines, so the title taken from
  // the first line reads the same from either.
  Note note = richNote(R"([{"insert":"첫 줄\n둘째 줄\n"}])");
  note.body = QStringLiteral("첫 줄\n둘째 줄");
  {
    const test::ScopedUiLang korean(UiLang::ko);
    const QString page = buildNoteHtmlPage(*controller, note, std::nullopt);
    // The whole style rule is matched in one piece, so the default paper, ink, font, size and
    // spacing are checked together with their order and number format.
    EXPECT_TRUE(page.contains(
        QStringLiteral("background:#fffefa;color:#1f2430;font-family:\"Malgun Gothic\",sans-serif;font-size:17.0px;"
                       "line-height:1.7}")));
    EXPECT_TRUE(page.contains(QStringLiteral("blockquote{border-left:4px solid #b9cde5;")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>첫 줄</title>")) &&
                page.contains(QStringLiteral("<h1>첫 줄</h1>")))
        << "an empty title shows the first body line";
    // The exported page must be free of all that belongs to printing: the script, its policy and
    // the bar with the button.
    EXPECT_FALSE(page.contains(QStringLiteral("<script")) || page.contains(QStringLiteral("script-src")) ||
                 page.contains(QStringLiteral("controls\">")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("<p class=\"d\">만든 날 2026.03.03 08:30 · 고친 날 2026.03.04 21:05</p>")));
  }
  // With title, body and rich text all empty there is no first line to borrow, and the page has to
  // show its own words for an untitled note.
  note.body.clear();
  note.rich.reset();
  note.look.paper = NotePaper::blackboard;
  note.look.size = 20;
  note.look.lineSpacing = 1.5;
  // The "system:" mark is cut off and the family goes in front of the standard fonts, which stay
  // as a fallback for a reader without it.
  note.look.font = QStringLiteral("system:Noto Serif CJK KR");
  {
    const test::ScopedUiLang english(UiLang::en);
    const QString page = buildNoteHtmlPage(*controller, note, QStringLiteral("abc"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!doctype html><html lang=\"en\">")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("background:#23392e;color:#f1f3ec;font-family:\"Noto Serif CJK KR\",\"Malgun "
                                     "Gothic\",sans-serif;font-size:20.0px;line-height:1.5}")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Untitled note</h1>")));
    // The expected label is looked up while English is active, so it follows the translation and
    // is not spelled out here.
    EXPECT_TRUE(page.contains(QStringLiteral("<button id=\"print\">") + localize("인쇄 / PDF 저장") +
                              QStringLiteral("</button>")));
    // Without this check the one above would pass even with no English entry, if both sides showed
    // the Korean key.
    EXPECT_NE(localize("인쇄 / PDF 저장"), QStringLiteral("인쇄 / PDF 저장"));
    EXPECT_TRUE(page.contains(QStringLiteral("<p class=\"d\">Created ")));
    // The count works because "abc" occurs nowhere else on this page. A third hit would mean the
    // nonce had leaked into another place, and a single one that policy and script no longer
    // match.
    EXPECT_EQ(page.count(QStringLiteral("abc")), 2) << "the nonce is in the policy and on the one script";
  }
  // A family that could close the style rule is left out.
  note.look.font = QStringLiteral("system:x\";}body{color:red");
  // The quote and brace make the name fail its guard. The family is dropped as a whole and not
  // cleaned up, so only the standard fonts remain.
  EXPECT_TRUE(buildNoteHtmlPage(*controller, note, std::nullopt)
                  .contains(QStringLiteral("font-family:\"Malgun Gothic\",sans-serif;")));
}

// Runs the editor's commands from end to end. The fake plugins answer the file dialogs and record
// the addresses opened, so no real dialog or browser is needed.
class NoteExportCommandTest : public NoteHtmlPageTest {
 protected:
  void SetUp() override {
    // The base sets up the store and controller that open() uses, so it comes first.
    NoteHtmlPageTest::SetUp();
    plugins = test::installFakePlugins();
  }
  void TearDown() override {
    // Printing leaves a server running. It is stopped before the base takes its part down, so it
    // cannot go on serving into the next test.
    stopPrintServer();
    NoteHtmlPageTest::TearDown();
  }
  std::unique_ptr<NoteEditorPage> open(Note note) {
    auto page = std::make_unique<NoteEditorPage>(*controller, std::move(note));
    page->resize(900, 700);
    page->show();
    QApplication::processEvents();
    return page;
  }
  test::FakePlugins plugins;
  // The folder is removed with the fixture, so exported files do not pile up and each test starts
  // with an empty one.
  QTemporaryDir dir;
};

TEST_F(NoteExportCommandTest, FilesAreStoredFirstAndWrittenAsUtf8WithoutBom) {
  const test::ScopedUiLang korean(UiLang::ko);
  Note note = initNote();
  note.title = QStringLiteral("로마서 8:28 / 묵상");
  note.body = QStringLiteral("모든 것이 합력하여 선을 이루느니라");
  auto page = open(note);
  // The new title exists only in the field at this point. The file names, the stored row and the
  // text file below all have to show its "✓", which proves that the export takes the current text.
  page->titleField()->setText(QStringLiteral("로마서 8:28 / 묵상 ✓"));
  const QString txt = dir.filePath(QStringLiteral("a.txt")), html = dir.filePath(QStringLiteral("b.html"));
  // A file is already there under this name. The exact comparison below fails if the export adds
  // to it or leaves some of it behind.
  test::writeFile(txt, "an older file, replaced whole");
  // The answers are used in order, one for each save dialog. The third export near the end of the
  // test finds none left, which counts as cancelling.
  plugins.fileDialogs->saveAnswers = {txt, html};
  page->handleNoteMenu(QStringLiteral("txt"));
  page->handleNoteMenu(QStringLiteral("html"));
  // The suggestions go through the file name rules: the colon becomes one blank, and " / " becomes
  // three.
  EXPECT_EQ(plugins.fileDialogs->suggestedNames,
            (QStringList{QStringLiteral("로마서 8 28   묵상 ✓.txt"), QStringLiteral("로마서 8 28   묵상 ✓.html")}));
  EXPECT_EQ(db().findNoteByUid(note.uid)->title, QStringLiteral("로마서 8:28 / 묵상 ✓")) << "stored before the export";
  const QByteArray text = test::readFile(txt);
  // The text file holds the title, an empty line and the body, with no line break at the end. The
  // exact comparison also rules out a byte-order mark.
  EXPECT_EQ(text, QStringLiteral("로마서 8:28 / 묵상 ✓\n\n모든 것이 합력하여 선을 이루느니라").toUtf8());
  const QByteArray page_ = test::readFile(html);
  EXPECT_TRUE(page_.startsWith("<!doctype html>")) << "no byte-order mark";
  EXPECT_FALSE(page_.contains("<script"));
  EXPECT_EQ(page->lastMessage(), localize("저장했습니다: {0}", {html}));

  // A cancelled dialog writes nothing and says nothing.
  page->handleNoteMenu(QStringLiteral("txt"));
  // The message is still the one from the HTML export, so the cancelled command did not set a new
  // one.
  EXPECT_EQ(page->lastMessage(), localize("저장했습니다: {0}", {html}));
}

TEST_F(NoteExportCommandTest, PrintingServesThePageWithTheNonceOfTheServer) {
  Note note = initNote();
  note.body = QStringLiteral("인쇄할 노트");
  auto page = open(note);
  // The text goes in at the cursor, which stands at the start of the body, so it ends up in front
  // of the stored words. It is not saved yet, and the served page must still contain it.
  page->body()->insertPlainText(QStringLiteral("방금 쓴 글 "));
  test::await(page->printNote());
  // Asserted and not just expected, because the first entry is read below and an empty list has
  // none.
  ASSERT_EQ(plugins.urls->opened.size(), 1);
  EXPECT_FALSE(page->isDirty()) << "stored before the page is built";
  QNetworkAccessManager network;
  QNetworkReply* reply = network.get(QNetworkRequest(test::printPageAddress(plugins.urls->opened.front())));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The loop ends when the reply is finished or after 5 seconds, so a server that does not answer
  // cannot hang the test. The assertion after it tells the two endings apart.
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(reply->isFinished());
  const QByteArray csp = reply->rawHeader("Content-Security-Policy");
  const QString body = QString::fromUtf8(reply->readAll());
  delete reply;
  const qsizetype at = csp.indexOf("'nonce-");
  ASSERT_GE(at, 0);
  // The mark "'nonce-" is 7 characters long, so the value starts at `at + 7` and runs to the next
  // quote. For 'nonce-abc' at 0 the quote is found at 10, and 10 − 0 − 7 leaves 3 characters.
  const QString nonce = QString::fromLatin1(csp.mid(at + 7, csp.indexOf('\'', at + 7) - at - 7));
  EXPECT_EQ(nonce.size(), 32);
  // The page has to repeat the nonce of the response header in its own policy and on its script.
  // With different values a browser would refuse to run the script, and the print button would do
  // nothing.
  EXPECT_EQ(body.count(nonce), 2);
  EXPECT_TRUE(body.contains(QStringLiteral("<p>방금 쓴 글 인쇄할 노트</p>")));
}

TEST_F(NoteExportCommandTest, EveryEmbedExportedForTheBrowser) {
  // The export of a note with every embed and a real picture, for a look in a browser.
  QImage image(480, 270, QImage::Format_RGB32);
  image.fill(QColor(0x6FA8DC));
  QByteArray png;
  {
    // The inner scope closes the buffer before `png` is read, so all of the picture has been
    // written by then.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  const QString html = buildNoteHtmlPage(*controller, everything(png), std::nullopt);
  const QString path = test::buildDir() + QStringLiteral("/screenshots/note-export-every-embed.html");
  test::writeFile(path, html.toUtf8());
  // The picture must be in the page as its own bytes in Base64 and not as the stored address,
  // which a browser could not resolve. That lets the exported file stand alone.
  EXPECT_TRUE(html.contains(QStringLiteral("src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64())));
}

}  // namespace note_html_test
}  // namespace tarvene
