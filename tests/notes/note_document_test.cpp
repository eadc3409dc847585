// The rich body as a document: stored operations in, the same operations out,
// and the editing operations the editor builds on.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "notes/note_document.h"
#include "notes/note_embeds.h"

namespace tarvene {
namespace {

using nlohmann::ordered_json;

ordered_json ops(const char* text) { return ordered_json::parse(text); }
std::string roundTrip(const ordered_json& in) { return noteOpsFromDocument(*noteDocumentFromOps(in)).dump(); }

TEST(NoteDocumentTest, EveryAttributeEmbedAndUnknownKeyRoundTripsUnchanged) {
  const char* corpus[] = {
      R"([{"insert":"\n"}])",
      R"([{"insert":"plain text\nsecond line\n"}])",
      // Every inline attribute, alone and together, values of several JSON types.
      R"([{"insert":"b","attributes":{"bold":true}},{"insert":"i","attributes":{"italic":true}},)"
      R"({"insert":"u","attributes":{"underline":true}},{"insert":"s","attributes":{"strike":true}},)"
      R"({"insert":"sub","attributes":{"script":"sub"}},{"insert":"sup","attributes":{"script":"super"}},)"
      R"({"insert":"c","attributes":{"color":"#c8102e"}},{"insert":"bg","attributes":{"background":"#FFF4A3"}},)"
      R"({"insert":"f","attributes":{"font":"Noto Serif CJK KR"}},{"insert":"17","attributes":{"size":"17"}},)"
      R"({"insert":"18.5","attributes":{"size":18.5}},{"insert":"link","attributes":{"link":"https://example.org/a?b=c"}},)"
      R"({"insert":"all","attributes":{"size":"20","color":"#123","bold":true,"italic":true,"underline":true,"strike":true}},)"
      R"({"insert":"\n"}])",
      // Every line attribute, on consecutive lines of the same kind too.
      R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"Sub"},{"insert":"\n","attributes":{"header":3}},)"
      R"({"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"two"},{"insert":"\n","attributes":{"list":"ordered"}},)"
      R"({"insert":"dot"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},)"
      R"({"insert":"todo"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":"deep"},{"insert":"\n","attributes":{"indent":2,"list":"bullet"}},)"
      R"({"insert":"centre"},{"insert":"\n","attributes":{"align":"center"}},{"insert":"right"},{"insert":"\n","attributes":{"align":"right"}},)"
      R"({"insert":"just"},{"insert":"\n","attributes":{"align":"justify"}},{"insert":"quote"},{"insert":"\n","attributes":{"blockquote":true}},)"
      R"({"insert":"in"},{"insert":"\n","attributes":{"indent":1}},{"insert":"\n\n"},{"insert":"\n","attributes":{"header":2}}])",
      // The three embeds of ours, an image with its height, a data image, two equal pictures side by side.
      R"([{"insert":"see "},{"insert":{"image":"tarvene-img:0123456789abcdef"},"attributes":{"height":"300.0"}},)"
      R"({"insert":{"image":"tarvene-img:0123456789abcdef"}},{"insert":{"image":"tarvene-img:0123456789abcdef"}},)"
      R"({"insert":"\n"},{"insert":{"tarvene-table":"{\"cells\":[[\"a\",\"b\"],[\"c\",\"d\"]]}"}},{"insert":"\n"},)"
      R"({"insert":{"tarvene-shape":"{\"kind\":\"oval\",\"color\":4281236786,\"width\":0.30000000000000004,\"height\":100.0,\"text\":\"말씀\"}"}},)"
      R"({"insert":"\n"},{"insert":{"image":"data:image/png;base64,iVBORw0KGgo="}},{"insert":"\n","attributes":{"align":"center"}}])",
      // Unknown attributes and embeds travel unchanged, in their order, with their types.
      R"([{"insert":"x","attributes":{"mention":{"id":7,"name":"p"},"bold":true}},{"insert":"y","attributes":{"code":true}},)"
      R"({"insert":{"video":"https://v"}},{"insert":{"formula":"e=mc^2"},"attributes":{"w":1.5}},)"
      R"({"insert":"\n","attributes":{"code-block":true,"direction":"rtl"}},{"insert":"한국어와 中文, emoji 🙏🏽\n"}])",
      // Bold that runs over a line break carries the same attributes on the break.
      R"([{"insert":"a\nb\n","attributes":{"bold":true}}])",
  };
  for (const char* text : corpus) {
    SCOPED_TRACE(text);
    const ordered_json in = ops(text);
    EXPECT_EQ(roundTrip(in), in.dump());
    // Through the stored text too.
    const auto document = noteDocumentFromOps(*decodeNoteOps(encodeNoteOps(in)));
    EXPECT_EQ(noteRichText(*document), QString::fromStdString(in.dump()));
  }
}

// The editor's kept walk gives what a whole walk gives after every kind of
// edit: typing, lines split and joined, a selection removed across lines, a
// run made bold, a line made a list and its list's style changed, embeds,
// pasted rich text, undo and redo, the whole content replaced.
TEST(NoteDocumentTest, TheKeptWalkEqualsAWholeWalkAfterEveryEdit) {
  auto document = noteDocumentFromOps(ops(
      R"([{"insert":"first line with "},{"insert":"bold","attributes":{"bold":true}},{"insert":"\n"},)"
      R"({"insert":"second"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"third"},{"insert":"\n","attributes":{"list":"bullet"}},)"
      R"({"insert":{"image":"tarvene-img:0123456789abcdef"}},{"insert":"after the picture\nlast\n"}])"));
  document->setUndoRedoEnabled(true);
  NoteRunCache cache(*document);
  const auto at = [&](int position) {
    QTextCursor c(document.get());
    c.setPosition(std::clamp(position, 0, document->characterCount() - 1));
    return c;
  };
  const auto select = [&](int from, int to) {
    QTextCursor c = at(from);
    c.setPosition(std::clamp(to, 0, document->characterCount() - 1), QTextCursor::KeepAnchor);
    return c;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"first walk", [] {}},
      {"typing", [&] { at(5).insertText(QStringLiteral("x")); }},
      {"typing again", [&] { at(6).insertText(QStringLiteral("yz")); }},
      {"a line split", [&] { at(10).insertBlock(); }},
      {"a line end removed", [&] { select(9, 11).removeSelectedText(); }},
      {"a selection across lines", [&] { select(20, 40).removeSelectedText(); }},
      {"bold", [&] {
         QTextCursor c = select(2, 8);
         setInlineAttribute(c, "bold", true);
       }},
      {"a list", [&] {
         QTextCursor c = at(2);
         setLineAttribute(c, "list", "bullet");
       }},
      {"the list's style", [&] {
         QTextCursor c = at(2);
         if (QTextList* list = c.block().textList()) {
           QTextListFormat f = list->format();
           f.setStyle(QTextListFormat::ListDecimal);
           list->setFormat(f);
         }
       }},
      {"a picture", [&] { insertImageEmbed(*document, {3, 3}, QStringLiteral("tarvene-img:fedcba9876543210")); }},
      {"text beside the picture", [&] { at(4).insertText(QStringLiteral("w")); }},
      {"pasted rich text", [&] { at(1).insertHtml(QStringLiteral("<b>pasted</b><ol><li>item</li></ol>")); }},
      {"undo", [&] { document->undo(); }},
      {"undo again", [&] { document->undo(); }},
      {"redo", [&] { document->redo(); }},
      {"everything replaced", [&] {
         setNoteDocumentOps(*document, ops(R"([{"insert":"new\n"},{"insert":"x","attributes":{"italic":true}},{"insert":"\n"}])"));
       }},
      {"typing in the new content", [&] { at(1).insertText(QStringLiteral("q")); }},
  };
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    edit();
    const NoteRuns kept = cache.runs();
    EXPECT_EQ(kept, noteRunsFromDocument(*document));
    EXPECT_EQ(noteOpsFromRuns(kept), noteOpsFromDocument(*document));
    EXPECT_EQ(cache.runs(), kept);  // a second walk without an edit reads the same
  }
}

TEST(NoteDocumentTest, LengthCountsTheFinalLineBreakAndEachEmbedAsOne) {
  const auto document = noteDocumentFromOps(
      ops(R"([{"insert":"ab"},{"insert":{"image":"tarvene-img:00"}},{"insert":"\n"},{"insert":{"tarvene-table":"{}"}},)"
          R"({"insert":{"tarvene-shape":"{}"}},{"insert":"\n"}])"));
  EXPECT_EQ(noteDocumentLength(*document), 7);  // a b [img] \n [table] [shape] \n
  EXPECT_EQ(noteDocumentLength(*noteDocumentFromOps(ops(R"([{"insert":"\n"}])"))), 1);
  EXPECT_EQ(document->toPlainText(), QStringLiteral("ab\uFFFC\n\uFFFC\uFFFC"));
  const auto embed = noteEmbedAt(*document, 2);
  ASSERT_TRUE(embed);
  EXPECT_EQ(embed->type, "image");
  EXPECT_EQ(embed->insert.dump(), R"({"image":"tarvene-img:00"})");
  EXPECT_EQ(noteEmbedAt(*document, 4)->type, "tarvene-table");
  EXPECT_FALSE(noteEmbedAt(*document, 0));
}

TEST(NoteDocumentTest, RejectsListsThatAreNotDocuments) {
  for (const char* text :
       {R"([])", R"({"insert":"\n"})", R"([{"insert":"no break"}])", R"([5,{"insert":"\n"}])",
        R"([{"retain":3},{"insert":"\n"}])", R"([{"insert":7},{"insert":"\n"}])", R"([{"insert":{}},{"insert":"\n"}])",
        R"([{"insert":"\n","attributes":[1]}])", R"([{"insert":"a\n"},{"insert":{"image":"x"}}])"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(noteDocumentFromOps(ops(text)), NoteDocumentError);
  }
  // A failed load leaves the document as it was.
  auto document = noteDocumentFromOps(ops(R"([{"insert":"keep\n"}])"));
  EXPECT_THROW(setNoteDocumentOps(*document, ops(R"([{"insert":"x"}])")), NoteDocumentError);
  EXPECT_EQ(noteRichText(*document), R"([{"insert":"keep\n"}])");
}

TEST(NoteDocumentTest, EditorStartsFromTheRichBodyOrElseThePlainBody) {
  Note n = initNote();
  n.body = QStringLiteral("abc\n");
  n.rich = QStringLiteral("not json");
  EXPECT_EQ(noteRichText(*documentFromNote(n)), R"([{"insert":"abc\n"}])");  // one trailing break removed
  n.rich = QStringLiteral(R"([{"insert":"x","attributes":{"bold":true}},{"insert":"\n"}])");
  EXPECT_EQ(noteRichText(*documentFromNote(n)), *n.rich);
  n.rich.reset();
  n.body.clear();
  EXPECT_EQ(noteDocumentLength(*documentFromNote(n)), 1);
}

// Thousands of list lines open at once: bullets and check boxes go into lists of
// a few dozen lines (they look the same), numbered lines stay one list and count
// on, and the stored form is the same either way.
TEST(NoteDocumentTest, LongListsOpenInPiecesOnlyWhereNumbersDoNotCount) {
  for (const char* kind : {"bullet", "unchecked", "ordered"}) {
    SCOPED_TRACE(kind);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < 3000; ++i) {
      list.push_back({{"insert", "item " + std::to_string(i)}});
      list.push_back({{"insert", "\n"}, {"attributes", {{"list", kind}}}});
    }
    auto document = noteDocumentFromOps(list);
    ASSERT_EQ(document->blockCount(), 3000);
    std::set<const QTextList*> lists;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      ASSERT_NE(block.textList(), nullptr) << block.blockNumber();
      lists.insert(block.textList());
    }
    if (std::string(kind) == "ordered") {
      EXPECT_EQ(lists.size(), 1u);
      EXPECT_EQ(document->lastBlock().textList()->itemNumber(document->lastBlock()), 2999);
    } else {
      EXPECT_GT(lists.size(), 1u);
      for (const QTextList* l : lists) EXPECT_LE(l->count(), 64);
    }
    EXPECT_EQ(noteOpsFromDocument(*document), list);
  }
}

TEST(NoteDocumentTest, TypingAndNewLinesInheritAttributesAndFormattingKeepsUnknownKeys) {
  auto document = noteDocumentFromOps(
      ops(R"([{"insert":"ab","attributes":{"bold":true,"x-mark":1}},{"insert":"\n","attributes":{"list":"bullet"}}])"));
  QTextCursor cursor(document.get());
  cursor.setPosition(2);
  cursor.insertText(QStringLiteral("c"));  // typed at the end of the bold run
  cursor.insertBlock();                    // Enter in a list line
  cursor.insertText(QStringLiteral("d"));
  EXPECT_EQ(noteRichText(*document), R"([{"insert":"abc","attributes":{"bold":true,"x-mark":1}},)"
                                     R"({"insert":"\n","attributes":{"list":"bullet"}},)"
                                     R"({"insert":"d","attributes":{"bold":true,"x-mark":1}},)"
                                     R"({"insert":"\n","attributes":{"list":"bullet"}}])");
  EXPECT_TRUE(document->begin().textList());
  EXPECT_EQ(document->begin().textList(), document->begin().next().textList());  // one list for both lines

  // Un-bold "bc" only: the unknown key stays, the visible weight follows.
  cursor.setPosition(1);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  setInlineAttribute(cursor, "bold", nullptr);
  setInlineAttribute(cursor, "color", "#2e7d32");
  QTextCursor at(document.get());
  at.setPosition(2);
  EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(at.charFormat().foreground().color(), QColor("#2e7d32"));
  EXPECT_EQ(inlineAttributesAt(*document, 2).dump(), R"({"x-mark":1,"color":"#2e7d32"})");

  // The second line becomes a heading and leaves the list.
  QTextCursor second(document->begin().next());
  setLineAttribute(second, "list", nullptr);
  setLineAttribute(second, "header", 2);
  EXPECT_FALSE(document->begin().next().textList());
  EXPECT_EQ(document->begin().next().blockFormat().headingLevel(), 2);
  EXPECT_EQ(noteRichText(*document), R"([{"insert":"a","attributes":{"bold":true,"x-mark":1}},)"
                                     R"({"insert":"bc","attributes":{"x-mark":1,"color":"#2e7d32"}},)"
                                     R"({"insert":"\n","attributes":{"list":"bullet"}},)"
                                     R"({"insert":"d","attributes":{"bold":true,"x-mark":1}},)"
                                     R"({"insert":"\n","attributes":{"header":2}}])");
}

TEST(NoteDocumentTest, PastedRichTextIsReadFromItsFormatting) {
  QTextDocument document;
  QTextCursor(&document).insertHtml(QStringLiteral(
      "<h2>Head</h2><p align=center><b>bold</b> <a href='https://x.org'>link</a></p><ol><li>one</li></ol>"));
  EXPECT_EQ(
      noteRichText(document),
      R"([{"insert":"Head","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":2}},)"
      R"({"insert":"bold","attributes":{"bold":true}},{"insert":" "},{"insert":"link","attributes":{"link":"https://x.org"}},)"
      R"({"insert":"\n","attributes":{"align":"center"}},{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}}])");
}

TEST(NoteDocumentTest, InsertionRulesAtTheCursor) {
  auto fresh = [] { return noteDocumentFromOps(ops(R"([{"insert":"one two\n"}])")); };
  {
    auto document = fresh();  // no selection: before the final line break
    EXPECT_EQ(insertTextAtCursor(*document, {}, QStringLiteral("!")), 8);
    EXPECT_EQ(document->toPlainText(), "one two!");
  }
  {
    auto document = fresh();  // a selection (either direction) is replaced
    EXPECT_EQ(insertTextAtCursor(*document, {7, 4}, QStringLiteral("three")), 9);
    EXPECT_EQ(document->toPlainText(), "one three");
  }
  {
    auto document = fresh();  // an end past the document stops before the final break
    EXPECT_EQ(insertTextAtCursor(*document, {4, 99}, QStringLiteral("x")), 5);
    EXPECT_EQ(document->toPlainText(), "one x");
  }
  {
    auto document = fresh();  // a picture without a selection goes to the end, cursor after it
    EXPECT_EQ(insertImageEmbed(*document, {}, QStringLiteral("tarvene-img:ab")), 8);
    EXPECT_EQ(noteRichText(*document),
              R"([{"insert":"one two"},{"insert":{"image":"tarvene-img:ab"}},{"insert":"\n"}])");
  }
  {
    auto document = fresh();  // a table goes to the selection's extent and keeps the selected word
    const int after = insertEmbedAtCursor(*document, {0, 3}, {{"tarvene-table", R"({"cells":[["",""]]})"}});
    EXPECT_EQ(after, 4);
    EXPECT_EQ(document->toPlainText(), QStringLiteral("one\uFFFC two"));
  }
  {
    auto document = fresh();  // the image height lives on the embed only
    insertImageEmbed(*document, {0, 0}, QStringLiteral("tarvene-img:ab"));
    EXPECT_TRUE(setNoteEmbedAttributes(*document, 0, {{"height", "300.0"}}));
    EXPECT_EQ(noteRichText(*document),
              R"([{"insert":{"image":"tarvene-img:ab"},"attributes":{"height":"300.0"}},{"insert":"one two\n"}])");
    EXPECT_FALSE(setNoteEmbedAttributes(*document, 3, {{"height", "1.0"}}));
  }
}

TEST(NoteEmbedsTest, PlainTextOfNotesAndEmbeds) {
  EXPECT_EQ(embedPlainText("tarvene-table", R"({"cells":[["a","b"],["c","d"]]})"), "a\tb\nc\td");
  const auto document = noteDocumentFromOps(
      ops(R"([{"insert":{"tarvene-table":"{\"cells\":[[\"a\",\"b\"],[\"c\",\"d\"]]}"}},{"insert":"\n"}])"));
  EXPECT_EQ(notePlainText(*document), "a\tb\nc\td");
  EXPECT_EQ(notePlainText(ops(R"([{"insert":"x "},{"insert":{"tarvene-shape":"{\"text\":\"말씀\"}"}},)"
                              R"({"insert":{"image":"tarvene-img:00"}},{"insert":{"tarvene-shape":"not json"}},)"
                              R"({"insert":" \n\t\n"}])")),
            "x 말씀");
  EXPECT_EQ(embedPlainText("tarvene-shape", R"({"kind":"oval"})"), "");
  EXPECT_EQ(embedPlainText("image", "x"), "");
}

TEST(NoteEmbedsTest, TableCellsAreReadWithTheirLimits) {
  using Rows = std::vector<QStringList>;
  const Rows empty3x2(3, QStringList{"", ""});
  EXPECT_EQ(parseTableCells(R"({"cells":[["a","b","c"],["d"]]})"), (Rows{{"a", "b", "c"}, {"d", "", ""}}));
  EXPECT_EQ(parseTableCells(R"({"cells":["x",["a","b","c"]]})"), (Rows{{"", ""}, {"a", "b"}}));
  EXPECT_EQ(parseTableCells(R"({"cells":[[5,null,true]]})"), (Rows{{"5", "null", "true"}}));
  EXPECT_EQ(parseTableCells(R"({"cells":[[]]})"), (Rows{{""}}));
  for (const char* data : {R"({"cells":[]})", R"({"cells":"a,b"})", "not json", "{}"})
    EXPECT_EQ(parseTableCells(data), empty3x2) << data;
  EXPECT_EQ(parseTableCells(nullptr), empty3x2);

  ordered_json big = {{"cells", ordered_json::array()}};
  for (int r = 0; r < 15; ++r) big["cells"].push_back(std::vector<std::string>(10, "c"));
  big["cells"][0][0] = std::string(2500, 'x');
  const Rows rows = parseTableCells(big.dump());
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0].size(), 8);
  EXPECT_EQ(rows[0][0].size(), 2000);
  // Cut by user-perceived characters: a letter with its combining mark counts once.
  ordered_json marks = {{"cells", {{std::string(2001, 'e').insert(0, "e\xCC\x81")}}}};
  EXPECT_EQ(parseTableCells(marks)[0][0].size(), 2001);
}

}  // namespace
}  // namespace tarvene
