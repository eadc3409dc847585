// Shapes, tables and pictures inside the note body: their data read back, the
// two dialogs, the blocks' heights and widths, picture sources, and the edits a
// tap on a block makes.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "notes/note_document.h"
#include "notes/note_embeds.h"
#include "notes/note_images.h"
#include "notes/note_shapes.h"
#include "notes/note_store.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editing.h"
#include "notes/ui/note_editor_page.h"
#include "notes/ui/note_embed_dialogs.h"
#include "notes/ui/note_embed_views.h"
#include "notes_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace note_embed_views_test {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

// The fill with an off-centre disc gives a picture whose parts can be told apart in a screenshot.
// The disc scales with the size: at 320 × 180 its centre is (224, 72) and its radius 36.
QByteArray embedPng(int w, int h, QColor fill = QColor(0x4A90D9)) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  QPainter p(&image);
  p.setBrush(QColor(0xF5C542));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(w * 0.7, h * 0.4), h * 0.2, h * 0.2);
  p.end();
  QByteArray bytes;
  // The buffer writes straight into `bytes`, so the PNG is there once save returns. `bytes` is
  // declared first because it has to outlive the buffer that points at it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// An embed is an object with one key, its type, whose value is JSON encoded as text and not a
// nested object. Spacing and key order inside that text therefore count when a stored embed is
// compared.
ordered_json shapeInsert(const std::string& data) { return ordered_json{{"tarvene-shape", data}}; }
ordered_json tableInsert(const std::string& data) { return ordered_json{{"tarvene-table", data}}; }

// Numbers outside the range are pulled to its nearest end: width 5 reads as 1, height 1000 as 400.
// A value of the wrong type is not converted but takes the default, so height "200" reads as 100.
// Text is more lenient, since the number 5 reads as "5". Kinds match by exact case, which makes
// "Oval" a rectangle.
TEST(NoteShapeData, ReadsWithDefaultsAndLimits) {
  struct Case {
    const char* data;
    const char* kind;
    // Colours carry a full alpha byte on top, so they exceed a signed 32-bit integer: 0xFFC8102E
    // is 4291301422. Hence the 64-bit field.
    std::int64_t color;
    double width, height;
    const char* text;
  };
  const Case cases[] = {
      {R"({})", "rectangle", 4291301422, 0.8, 100, ""},
      {R"({"kind":"circle","color":123,"width":5,"height":"200"})", "rectangle", 4291301422, 1, 100, ""},
      {R"({"width":0.05,"height":1000})", "rectangle", 4291301422, 0.2, 400, ""},
      // A float is no colour even when its value is one of the palette's.
      {R"({"color":4279592384.0})", "rectangle", 4291301422, 0.8, 100, ""},
      {R"({"kind":"arrow","color":4279592384,"width":0.75,"height":40,"text":"길"})", "arrow", 4279592384, 0.75, 40,
       "길"},
      {R"({"kind":"Oval","color":4281545523,"height":100.5,"text":5})", "rectangle", 4281545523, 0.8, 100.5, "5"},
      {R"({"kind":"oval","color":-5,"width":null,"text":null})", "oval", 4291301422, 0.8, 100, ""},
      {R"({"kind":"line","width":"0.5","height":true})", "line", 4291301422, 0.8, 100, ""},
      {R"(not json)", "rectangle", 4291301422, 0.8, 100, ""},
      {R"([1,2])", "rectangle", 4291301422, 0.8, 100, ""},
  };
  for (const Case& c : cases) {
    // Text that is no JSON, or JSON that is no object, still has to give a map the readers below
    // can use. Each of them then falls back to its own default.
    const ordered_json map = embedDataMap(std::string(c.data));
    EXPECT_EQ(shapeKindOf(map), QString::fromLatin1(c.kind)) << c.data;
    EXPECT_EQ(shapeColorOf(map), c.color) << c.data;
    // The last three arguments are the default, the lower limit and the upper limit. The default
    // replaces a missing or non-numeric value, while the limits act on a number that was given.
    EXPECT_DOUBLE_EQ(clampedNumberOf(map, "width", 0.8, 0.2, 1), c.width) << c.data;
    EXPECT_DOUBLE_EQ(clampedNumberOf(map, "height", 100, 40, 400), c.height) << c.data;
    EXPECT_EQ(embedTextOf(map, "text"), QString::fromUtf8(c.text)) << c.data;
  }
}

// Each figure is painted on white and probed at two pixels, one its stroke must touch and one it
// must leave alone. Rectangle and line use the same two points the other way round, so painting
// one for the other fails both checks.
TEST(NoteShapePainter, DrawsTheFigureOfItsKind) {
  // Where a 2 px stroke lands for each kind on a 200 × 100 box.
  struct Case {
    const char* kind;
    QPoint inked;
    QPoint clear;
  };
  const Case cases[] = {
      {"rectangle", {100, 2}, {100, 78}}, {"oval", {100, 2}, {4, 4}},
      {"line", {100, 78}, {100, 2}},      {"arrow", {190, 72}, {100, 2}},  // on the head's upper stroke
      {"triangle", {100, 2}, {100, 78}},                                   // an unknown kind is the rectangle
  };
  for (const Case& c : cases) {
    // The image starts opaque white because an untouched pixel is compared as a whole value, alpha
    // included, and qRgb gives full alpha.
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    ShapePainter{QString::fromLatin1(c.kind), QColor(0xC8102E)}.paint(p, 200, 100);
    p.end();
    // The stroke's green is 16 against 255 for white, so green shows the ink clearly. The limit of
    // 200 also accepts a softened edge: a pixel one quarter covered has about 255 − 0.25 × 239 =
    // 195.
    EXPECT_LT(qGreen(image.pixel(c.inked)), 200) << c.kind;
    EXPECT_EQ(image.pixel(c.clear), qRgb(255, 255, 255)) << c.kind;
  }
  const ShapePainter a{QStringLiteral("oval"), QColor(0xC8102E)};
  // Both fields take part in the comparison. If one were left out, a change of that field alone
  // would not ask for a new drawing.
  EXPECT_FALSE(a.shouldRepaint(a));
  EXPECT_TRUE(a.shouldRepaint({QStringLiteral("line"), QColor(0xC8102E)}));
  EXPECT_TRUE(a.shouldRepaint({QStringLiteral("oval"), QColor(0x1565C0)}));
}

// A block is the wanted height plus 24, rounded up to whole lines, and the box gets the block less
// 12 above and 12 below. For height 100 and lines of 29: 124 needs 5 lines, the block is 145 and
// the box 121. The box is thus often taller than the stored height, because it takes up the
// rounding.
TEST(NoteEmbedBlocks, HeightsAreWholeNoteLines) {
  struct Case {
    const char* data;
    int lineHeight;
    double block;
    double boxHeight;
  };
  const Case shapes[] = {
      {R"({"height":100.0})", 29, 145, 121}, {R"({"height":40})", 29, 87, 63},   {R"({})", 29, 145, 121},
      {R"({"height":400})", 29, 435, 411},   {R"({"height":99})", 26, 130, 106},
  };
  for (const Case& c : shapes) {
    const ShapeBlockGeometry g = shapeBlockGeometry(std::string(c.data), 400, c.lineHeight);
    EXPECT_EQ(g.blockHeight, c.block) << c.data;
    EXPECT_EQ(g.box.height(), c.boxHeight) << c.data;
    EXPECT_EQ(g.box.top(), 12) << c.data;
  }
  // The width is a share of the space given and the box is centred in it: 0.5 of 400 is 200, which
  // leaves 100 on each side.
  const ShapeBlockGeometry half = shapeBlockGeometry(std::string(R"({"width":0.5})"), 400, 29);
  EXPECT_EQ(half.box, QRectF(100, 12, 200, 121));

  struct ImageCase {
    ordered_json attributes;
    double block;
  };
  // The height attribute is text, held between 60 and 600, and 16 is added before rounding up to
  // lines. So "1000" becomes 600 + 16 = 616, or 22 lines of 29. "NaN" and "Infinity" count as
  // unreadable and take the default of 280, not a limit.
  const ImageCase images[] = {
      {ordered_json::object(), 11 * 29},  // 280 + 16 → 296 → 11 lines
      {{{"height", "1000"}}, 22 * 29},    // 600
      {{{"height", "20"}}, 3 * 29},       // 60
      {{{"height", "abc"}}, 11 * 29},      {{{"height", "NaN"}}, 11 * 29},
      {{{"height", "Infinity"}}, 11 * 29}, {{{"height", "320.0"}}, 12 * 29},
  };
  for (const ImageCase& c : images) EXPECT_EQ(imageBlockHeight(c.attributes, 29), c.block) << c.attributes.dump();
}

// The table fills the width it is given unless its columns need more. Five columns need 5 × 110 =
// 550 and overrun 400, while two need 220 and are stretched to 400. Text wraps 16 px inside its
// column, which gives 110 − 16 = 94.
TEST(NoteEmbedBlocks, TablesAreAtLeast110PxPerColumnAndMeasureEveryCell) {
  QFont font;
  // A size in pixels keeps the expected row heights independent of the screen's resolution.
  font.setPixelSize(17);
  const std::vector<QStringList> five{{"a", "b", "c", "d", "e"}, {"", "", "", "", ""}};
  const TableBlockGeometry wide = tableBlockGeometry(five, 400, font, 29);
  EXPECT_EQ(wide.width, 550);
  EXPECT_EQ(wide.wrapWidth, 94);
  const TableBlockGeometry narrow = tableBlockGeometry({{"a", "b"}, {"c", "d"}}, 400, font, 29);
  EXPECT_EQ(narrow.width, 400);
  // Empty cells still measure one line: 1.4 × 17 + 18 per row, 2 for the frame.
  const TableBlockGeometry empty = tableBlockGeometry(parseTableCells(ordered_json()), 400, font, 29);
  // Missing table data reads as three rows, like a new table. The size is asserted first because
  // the loop below would pass on an empty list without checking a thing.
  ASSERT_EQ(empty.rowHeights.size(), 3u);
  for (double h : empty.rowHeights) EXPECT_DOUBLE_EQ(h, 1.4 * 17 + 18);
  // With rows of 41.8 the content is 2 + 125.4 = 127.4. The block adds 24 and rounds 151.4 up to 6
  // lines of 29, which is 174.
  EXPECT_DOUBLE_EQ(empty.contentHeight, 2 + 3 * (1.4 * 17 + 18));
  EXPECT_EQ(empty.blockHeight, std::ceil((empty.contentHeight + 24) / 29) * 29);
  // A long cell wraps and makes its row taller; line breaks count as lines.
  const TableBlockGeometry tall =
      tableBlockGeometry({{"h", "h"}, {QString(60, QLatin1Char('x')), QStringLiteral("1\n2\n3")}}, 400, font, 29);
  // Three lines alone take 71.4, and with the 18 of a row 89.4. The check asks for more than 88.4,
  // so a pixel of difference in text measuring does not fail it.
  EXPECT_GT(tall.rowHeights[1], 3 * 1.4 * 17 + 17);
  EXPECT_EQ(static_cast<int>(tall.blockHeight) % 29, 0);
}

TEST(NoteImageSources, ShowableSourcesAndTheirBytes) {
  const QByteArray png = embedPng(4, 4);
  const QString prefix = QStringLiteral("data:image/png;base64,");
  const QString encoded = prefix + QString::fromLatin1(png.toBase64());
  // The "=" signs are stripped first, since characters after them would make the Base64 invalid.
  // The length counts the whole source with its prefix of 22 characters. It must be no less than
  // the prefix and the completed picture text together, or the number of characters to add turns
  // negative.
  auto padded = [&](qsizetype length) {
    // Valid Base64 of exactly `length` characters, padded with "A" groups.
    QString text = prefix + QString::fromLatin1(png.toBase64().replace('=', ""));
    while ((text.size() - prefix.size()) % 4) text += QLatin1Char('A');
    text += QString(length - text.size(), QLatin1Char('A'));
    return text;
  };
  const QString atLimit = padded(524288);
  // A single character more crosses the limit, so the pair of sources pins the exact boundary for
  // both the quick check and the decoding.
  const QString overLimit = atLimit + QLatin1Char('A');
  ASSERT_EQ(atLimit.size(), 524288);
  EXPECT_TRUE(isShowableImageSource(atLimit));
  EXPECT_FALSE(isShowableImageSource(overLimit));
  // A data address carries its own bytes, which is why these calls can do without a database. An
  // address that names a stored picture cannot, as the cases below show.
  EXPECT_TRUE(imageBytesOfSource(nullptr, atLimit).has_value());
  EXPECT_FALSE(imageBytesOfSource(nullptr, overLimit).has_value());
  struct Case {
    QString source;
    bool bytes;
  };
  const Case cases[] = {
      {encoded, true},
      {QStringLiteral("data:image/png,") + QString::fromLatin1(png.toBase64()), false},  // no ";base64"
      {QStringLiteral("data:image/png;base64,@@@not base64@@@"), false},
      {QStringLiteral("data:image/png;base64"), false},  // no comma
      {QStringLiteral("https://example.org/a.png"), false},
      {QStringLiteral("file:///etc/passwd"), false},
      {QStringLiteral("tarvene-img:00ff"), false},  // no database
      {QString(), false},
  };
  // Every refused source has to come back as an empty optional and not as an error. The failure
  // message is cut to 40 characters to keep a long picture out of the log.
  for (const Case& c : cases)
    EXPECT_EQ(imageBytesOfSource(nullptr, c.source).has_value(), c.bytes) << c.source.left(40).toStdString();
  // The decoded bytes have to equal the original PNG exactly, so nothing is re-encoded on the way.
  EXPECT_EQ(*imageBytesOfSource(nullptr, encoded), png);
}

// An embed takes one position however much it holds. "ab" fills 0 and 1, so the table stands at 2.
// A replacement returns the position after the embed, 3, and a removal returns the place it left,
// 2.
TEST(NoteEmbedBlocks, ATapResultReplacesOrRemovesExactlyOnePosition) {
  auto doc = noteDocumentFromOps(ordered_json::array(
      {{{"insert", "ab"}}, {{"insert", tableInsert(R"({"cells":[["x"]]})")}}, {{"insert", "cd\n"}}}));
  const int length = noteDocumentLength(*doc);
  EXPECT_EQ(applyBlockEmbedResult(*doc, 2, ordered_json::parse(R"({"cells":[["p","q"]]})")), 3);
  EXPECT_EQ(noteDocumentLength(*doc), length);
  // The index 1 here counts runs and not positions: "ab" is run 0, the table run 1 and "cd" with
  // its line break run 2.
  EXPECT_EQ(noteOpsFromDocument(*doc)[1]["insert"], tableInsert(R"({"cells":[["p","q"]]})"));
  EXPECT_FALSE(applyBlockEmbedResult(*doc, 0, ordered_json::parse(R"({"remove":true})")))
      << "position 0 holds text, not an embed";
  EXPECT_EQ(applyBlockEmbedResult(*doc, 2, ordered_json::parse(R"({"remove":true})")), 2);
  EXPECT_EQ(noteDocumentLength(*doc), length - 1);
  // Once the embed is gone the text on both sides joins into one run. That the "a" is still there
  // also shows that the refused call at position 0 changed nothing.
  EXPECT_EQ(noteOpsFromDocument(*doc), ordered_json::array({{{"insert", "abcd\n"}}}));
}

// Inserting and editing return a task that is not ready until its dialog has been answered. The
// tests therefore start the task, fetch the dialog, click one of its buttons and then finish the
// task, in this order.
class NoteEmbedEditorTest : public test::NotesTest {
 protected:
  // The note is taken by value and moved into the page, so a test keeps its own copy and can look
  // the row up by uid later. Running the events lets the shown page lay itself out before it is
  // used.
  std::unique_ptr<NoteEditorPage> open(Note note, QSize size = {900, 700}) {
    auto page = std::make_unique<NoteEditorPage>(*controller, std::move(note));
    page->resize(size);
    page->show();
    QApplication::processEvents();
    return page;
  }
  template <typename Dialog>
  Dialog* dialogOf(NoteEditorPage& page) {
    Dialog* dialog = nullptr;
    // The dialog may open some time after the call, so it is polled for, and the assignment inside
    // the condition is intended. It is searched from the window, which also finds a dialog that is
    // no child of the page. On a timeout the result is null, so callers must assert it.
    test::waitUntil([&] { return (dialog = page.window()->findChild<Dialog*>()) != nullptr; });
    return dialog;
  }
  template <typename Task>
  void finish(Task& task) {
    // A failed assertion leaves this helper but not the test that called it. The events run
    // afterwards let queued work settle before the test looks at the document.
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    QApplication::processEvents();
  }
  void click(QWidget* dialog, const char* key) {
    auto* button = dialog->findChild<QWidget*>(QString::fromLatin1(key));
    ASSERT_TRUE(button) << key;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QTextDocument& doc(NoteEditorPage& page) { return *page.body()->document(); }
};

// Applying an untouched dialog must store these texts to the character, including the key order
// and the ".0" of the height.
TEST_F(NoteEmbedEditorTest, UntouchedInsertsStoreTheExactDefaultTexts) {
  struct Case {
    const char* type;
    const char* apply;
    const char* stored;
  };
  const Case cases[] = {
      {"tarvene-shape", "note-shape-apply",
       R"({"kind":"rectangle","color":4291301422,"width":0.8,"height":100.0,"text":""})"},
      {"tarvene-table", "note-table-apply", R"({"cells":[["",""],["",""],["",""]]})"},
  };
  for (const Case& c : cases) {
    Note note = initNote();
    note.body = QStringLiteral("ab");
    auto page = open(note);
    QTextCursor cursor = page->body()->textCursor();
    // Position 1 lies between "a" and "b", so the embed splits the text. That gives the three runs
    // expected below: "a", the embed, and "b" with its line break.
    cursor.setPosition(1);
    page->body()->setTextCursor(cursor);
    auto inserting = page->insertTableOrShape(c.type);
    // The two dialogs are unrelated pointer types to the conditional operator, so one side is cast
    // to QDialog to give both a common type.
    QDialog* dialog = std::string(c.type) == kShapeEmbed ? static_cast<QDialog*>(dialogOf<ShapeEditorDialog>(*page))
                                                         : dialogOf<TableEditorDialog>(*page);
    ASSERT_TRUE(dialog) << c.type;
    // The name of the delete button is made from the apply button's: "note-shape-apply" becomes
    // "note-shape-delete".
    EXPECT_FALSE(dialog->findChild<QWidget*>(QString::fromLatin1(c.apply).replace("apply", "delete")))
        << "a new embed offers no delete";
    click(dialog, c.apply);
    finish(inserting);
    const NoteOps ops = noteOpsFromDocument(doc(*page));
    ASSERT_EQ(ops.size(), 3u) << ops.dump();
    EXPECT_EQ(ops[1]["insert"][c.type], c.stored);
    EXPECT_EQ(page->body()->textCursor().position(), 2) << "the cursor stands after the embed";
    EXPECT_TRUE(page->isDirty());
    // Moving the test clock on by 800 ms lets the page's delayed save run without a real wait, and
    // the stored row can then be read.
    clock->advance(800ms);
    EXPECT_NE(db().findNoteByUid(note.uid)->rich->indexOf(QString::fromLatin1(c.type)), -1);
  }
}

TEST_F(NoteEmbedEditorTest, CancellingAnInsertChangesNothing) {
  auto page = open(initNote());
  auto inserting = page->insertTableOrShape(kShapeEmbed);
  auto* dialog = dialogOf<ShapeEditorDialog>(*page);
  ASSERT_TRUE(dialog);
  click(dialog, "note-shape-cancel");
  finish(inserting);
  // An empty note has length 1, its closing line break. The length and the clean state together
  // show that no placeholder was left behind.
  EXPECT_EQ(noteDocumentLength(doc(*page)), 1);
  EXPECT_FALSE(page->isDirty());
}

TEST_F(NoteEmbedEditorTest, TheShapeDialogShowsReadValuesAndWritesSliderSteps) {
  // The dialog receives the embed's value as it is stored, a JSON string holding encoded data, and
  // not a parsed object.
  ShapeEditorDialog clamped(ordered_json(R"({"kind":"circle","color":123,"width":5,"height":"200"})"));
  EXPECT_EQ(clamped.kind(), "rectangle");
  EXPECT_EQ(clamped.kindBox()->currentText(), localize("사각형"));
  EXPECT_EQ(clamped.color(), 4291301422);
  // Both captions read 100 for different reasons: width 5 is cut to 1 and shown as a percentage,
  // while the height given as text is dropped for the default.
  EXPECT_EQ(clamped.widthCaption()->text(), localize("너비 {0}%", {QStringLiteral("100")}));
  EXPECT_EQ(clamped.heightCaption()->text(), localize("높이 {0}", {QStringLiteral("100")}));
  EXPECT_TRUE(clamped.findChild<QWidget*>("note-shape-delete")) << "an existing shape, even a broken one, can go";

  // A value between the steps stays as it is until the slider moves.
  ShapeEditorDialog between(ordered_json(R"({"width":0.75})"));
  EXPECT_EQ(between.width(), 0.75);
  EXPECT_EQ(between.currentData()["width"].get<double>(), 0.75);
  between.widthSlider()->setValue(1);
  // Slider step 1 means 0.2 + 0.1, which is 0.30000000000000004 in doubles. The sum is stored
  // unrounded, so the test compares the written text and not a near value.
  EXPECT_EQ(compactJson(between.currentData()["width"]), "0.30000000000000004");
  between.heightSlider()->setValue(18);
  // Step 18 is 40 + 18 × 20 = 400, the upper limit. The value stays a double and is therefore
  // written with ".0".
  EXPECT_EQ(compactJson(between.currentData()["height"]), "400.0");

  ShapeEditorDialog typed(std::nullopt);
  typed.show();
  typed.textField()->setFocus();
  QTest::keyClicks(typed.textField(), QString(201, QLatin1Char('x')));
  EXPECT_EQ(typed.textField()->text().size(), 200);
  typed.kindBox()->setCurrentIndex(2);
  // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the signal is
  // emitted by hand to take the path of a real choice.
  Q_EMIT typed.kindBox()->activated(2);
  QTest::mouseClick(typed.findChild<QWidget*>(QStringLiteral("note-shape-color-4285143962")), Qt::LeftButton);
  const ordered_json data = typed.currentData();
  EXPECT_EQ(data["kind"], "arrow");
  EXPECT_EQ(data["color"], 4285143962);
  // This size counts bytes, which equals characters here because the typed text is plain ASCII.
  EXPECT_EQ(data["text"].get<std::string>().size(), 200u);
}

// The rows are uneven on purpose: the widest sets three columns and the short one is filled with
// empty cells. Placeholders count row and column from 1, so cell(0, 0) shows "1:1".
TEST_F(NoteEmbedEditorTest, TheTableDialogKeepsHiddenCellsUntilApplied) {
  TableEditorDialog dialog(ordered_json(R"({"cells":[["a","b","c"],["d"]]})"));
  EXPECT_EQ(dialog.rowCount(), 2);
  EXPECT_EQ(dialog.columnCount(), 3);
  EXPECT_EQ(dialog.cell(1, 0)->toPlainText(), "d");
  EXPECT_EQ(dialog.cell(1, 2)->toPlainText(), "");
  EXPECT_EQ(dialog.cell(0, 0)->placeholderText(), "1:1");
  dialog.setRowCount(5);
  dialog.cell(4, 1)->setPlainText(QStringLiteral("다섯째 줄"));
  // Shrinking hides rows without dropping their text. The data written at this size leaves the
  // fifth row out, and growing back to five brings its text back.
  dialog.setRowCount(2);
  EXPECT_EQ(dialog.currentData(), ordered_json::parse(R"({"cells":[["a","b","c"],["d","",""]]})"));
  dialog.setRowCount(5);
  EXPECT_EQ(dialog.currentData()["cells"][4][1], "다섯째 줄");
  // Input beyond 2000 characters is refused.
  dialog.cell(0, 0)->setPlainText(QString(2000, QLatin1Char('y')));
  // Setting the text puts the cursor at the start, so it is moved to where typing would go on. At
  // exactly 2000 characters the text still stands, and the next insertion has to leave it
  // unchanged.
  dialog.cell(0, 0)->moveCursor(QTextCursor::End);
  dialog.cell(0, 0)->insertPlainText(QStringLiteral("zz"));
  EXPECT_EQ(dialog.cell(0, 0)->toPlainText(), QString(2000, QLatin1Char('y')));
}

TEST_F(NoteEmbedEditorTest, TappingABlockEditsOrRemovesItInPlace) {
  Note note = initNote();
  auto page = open(note);
  insertTextAtCursor(doc(*page), {}, QStringLiteral("ab"));
  // The empty range {1, 1} lies between "a" and "b", so the shape takes position 1 and "b" moves
  // to 2.
  insertEmbedAtCursor(doc(*page), {1, 1}, shapeInsert(R"({"kind":"oval"})"));
  const int length = noteDocumentLength(doc(*page));
  {
    auto editing = page->editBlockEmbed(1);
    auto* dialog = dialogOf<ShapeEditorDialog>(*page);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->kind(), "oval");
    // Step 3 is 40 + 3 × 20 = 100. The stored data had no height at all, so the 100.0 read back
    // below can come only from the dialog's answer.
    dialog->heightSlider()->setValue(3);
    click(dialog, "note-shape-apply");
    finish(editing);
  }
  EXPECT_EQ(noteDocumentLength(doc(*page)), length);
  EXPECT_EQ(page->body()->textCursor().position(), 2);
  EXPECT_EQ(embedDataMap(noteEmbedAt(doc(*page), 1)->insert["tarvene-shape"])["height"], 100.0);
  {
    auto editing = page->editBlockEmbed(1);
    auto* dialog = dialogOf<ShapeEditorDialog>(*page);
    ASSERT_TRUE(dialog);
    click(dialog, "note-shape-delete");
    finish(editing);
  }
  EXPECT_EQ(noteDocumentLength(doc(*page)), length - 1);
  // After the edit the cursor stood at 2, behind the embed. After the removal it stands at 1,
  // where the embed was, between the two letters.
  EXPECT_EQ(page->body()->textCursor().position(), 1);
  EXPECT_EQ(notePlainText(doc(*page)), "ab");
}

TEST_F(NoteEmbedEditorTest, CopyingASelectionGivesTheBlocksText) {
  auto page = open(initNote());
  QTextDocument& d = doc(*page);
  insertTextAtCursor(d, {}, QStringLiteral("ab\n"));
  // An empty range {} adds at the end of the note, so these calls build the content in reading
  // order. The expected clipboard text depends on that.
  insertEmbedAtCursor(d, {}, tableInsert(R"({"cells":[["x","y"],["1","2"]]})"));
  insertTextAtCursor(d, {}, QStringLiteral("\n"));
  insertEmbedAtCursor(d, {}, shapeInsert(R"({"text":"in shape"})"));
  insertImageEmbed(d, {}, QStringLiteral("data:image/png;base64,AAAA"));
  insertTextAtCursor(d, {}, QStringLiteral("cd"));
  QTextCursor all(&d);
  all.setPosition(1);
  // The selection leaves out the first and last letters. The note is 10 long, with "d" at 8 and
  // the final break at 9, so selecting from 1 to 8 copies "b" through "c".
  all.setPosition(noteDocumentLength(d) - 2, QTextCursor::KeepAnchor);
  page->body()->setTextCursor(all);
  page->body()->copy();
  // A table is copied with tabs between cells and line breaks between rows, and a shape as its
  // text. A picture has no text and stays the object replacement character U+FFFC.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b\nx\ty\n1\t2\nin shape\uFFFCc"));
}

TEST_F(NoteEmbedEditorTest, BlocksInTheLaidOutEditor) {
  Note note = initNote();
  auto page = open(note, {460, 700});
  NoteBodyEdit* body = page->body();
  // Line height and width are fixed to the values of the geometry tests, so the same sums hold in
  // a real layout: height 100 gives a block of 145.
  body->setEmbedLineHeight(29);
  body->setFixedWidth(400);
  QApplication::processEvents();
  insertEmbedAtCursor(doc(*page), {}, shapeInsert(R"({"height":100})"));
  insertTextAtCursor(doc(*page), {}, QStringLiteral("\n"));
  insertEmbedAtCursor(doc(*page), {}, tableInsert(R"({"cells":[["1","2","3","4","5"],["a","b","c","d","e"]]})"));
  QApplication::processEvents();
  auto* layout = doc(*page).documentLayout();
  const QTextBlock shapeBlock = doc(*page).findBlock(0);
  EXPECT_NEAR(layout->blockBoundingRect(shapeBlock).height(), 145, 1);
  // Five columns need 550 px, and the scroll range has to cover what the viewport cannot show. The
  // second check is needed because this one would also hold with no scrolling if the viewport were
  // wide enough.
  EXPECT_GE(body->horizontalScrollBar()->maximum(), 550 - body->viewport()->width())
      << "a five-column table is wider than the editor and scrolls sideways";
  EXPECT_GT(body->horizontalScrollBar()->maximum(), 0);
}

TEST_F(NoteEmbedEditorTest, EditorWithEveryEmbedScreenshots) {
  for (auto lang : {UiLang::ko, UiLang::en})
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      // Language and theme apply to the whole application, so they are set before the page is
      // built and put back after the loops for the tests that follow.
      setUiLang(lang);
      applyTheme(buildAppTheme(brightness));
      Note note = initNote();
      note.title = localize("도형 편집");
      auto page = open(note, {900, 1300});
      QTextDocument& d = doc(*page);
      insertTextAtCursor(d, {}, QStringLiteral("요 3:16\n"));
      insertEmbedAtCursor(
          d, {}, shapeInsert(R"({"kind":"oval","color":4279592384,"width":0.6,"height":80,"text":"하나님의 사랑"})"));
      insertTextAtCursor(d, {}, QStringLiteral("\n"));
      insertEmbedAtCursor(d, {}, shapeInsert(R"({"kind":"arrow","color":4281236786,"height":40})"));
      insertTextAtCursor(d, {}, QStringLiteral("\n"));
      insertEmbedAtCursor(
          d, {},
          tableInsert(
              R"({"cells":[["구절","뜻"],["요 3:16","하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 그를 믿는 자마다 멸망하지 않고 영생을 얻게 하려 하심이라"]]})"));
      insertTextAtCursor(d, {}, QStringLiteral("\n"));
      // The picture is stored under the note's uid first, because the embed carries the address
      // this call returns.
      const QString stored = addNoteImage(db(), note.uid, embedPng(320, 180));
      insertImageEmbed(d, {}, stored);
      insertTextAtCursor(d, {}, QStringLiteral("\n"));
      insertImageEmbed(d, {}, QStringLiteral("tarvene-img:0000"));
      QApplication::processEvents();
      EXPECT_FALSE(page->body()->embedViews()->imageOf(stored).isNull());
      EXPECT_TRUE(page->body()->embedViews()->imageOf(QStringLiteral("tarvene-img:0000")).isNull())
          << "an id without a row shows the missing-picture box";
      // Language and brightness are part of the name, so the four rounds do not overwrite each
      // other's picture.
      const QString name =
          QStringLiteral("note-embeds-%1_%2").arg(uiLangCode(lang), brightness == Brightness::dark ? "dark" : "light");
      EXPECT_FALSE(test::grabScreenshot(*page, name).isEmpty());
    }
  setUiLang(UiLang::ko);
  applyTheme(buildAppTheme(Brightness::light));
}

TEST_F(NoteEmbedEditorTest, DialogScreenshots) {
  for (auto lang : {UiLang::ko, UiLang::en})
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      setUiLang(lang);
      applyTheme(buildAppTheme(brightness));
      const QString suffix =
          QStringLiteral("%1_%2").arg(uiLangCode(lang), brightness == Brightness::dark ? "dark" : "light");
      // Both dialogs are built anew in each round, after the switch, so their texts and colours
      // come from the current language and theme.
      ShapeEditorDialog shape(
          ordered_json(R"({"kind":"oval","color":4279592384,"width":0.6,"height":120,"text":"사랑"})"));
      shape.show();
      EXPECT_FALSE(test::grabScreenshot(shape, QStringLiteral("note-shape-dialog-") + suffix).isEmpty());
      TableEditorDialog table(
          ordered_json(R"({"cells":[["구절","뜻","메모"],["요 3:16","사랑","여러 줄\n둘째 줄"]]})"));
      table.show();
      EXPECT_FALSE(test::grabScreenshot(table, QStringLiteral("note-table-dialog-") + suffix).isEmpty());
    }
  setUiLang(UiLang::ko);
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace note_embed_views_test
}  // namespace tarvene
