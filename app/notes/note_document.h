#pragma once
// A note's rich body as a QTextDocument and back.
//
// The stored form is a list of operations: {"insert": text or embed object,
// "attributes": {...}}, the whole ending with a line break. Attributes on a line
// break are the line's (header, list, align, indent, blockquote); attributes on
// text are the run's (bold, italic, underline, strike, script, color,
// background, font, size, link); an embed (picture, table, shape) is one object
// character whose insert object and attributes travel with it.
//
// Every character keeps the exact attribute object it came with (unknown keys,
// key order and value types included) as a property of its format, and the
// visible formatting is derived from it. So the document can be edited with the
// ordinary cursor operations (typing inherits the run's attributes, a new line
// the line's) and gives back exactly the operations it was built from.
// Formatting changes go through setInlineAttribute and setLineAttribute, which
// keep both in step. Text that arrives without those properties (pasted HTML)
// is read back from its visible formatting.
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "userdb/note_records.h"

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace tarvene {

using NoteOps = nlohmann::ordered_json;

// A list of operations the document cannot take: not a list, empty, an element
// that is not an operation, or a last operation that does not end the line.
class NoteDocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace notedoc {
// Format properties of the document layer.
enum Property : int {
  InlineAttributes = QTextFormat::UserProperty + 0x4e10,  // compact JSON object of a run or an embed
  LineAttributes,                                         // compact JSON object of a block
  EmbedInsert,                                            // compact JSON of an embed's insert object
  EmbedType,                                              // the insert object's key: "image", "tarvene-table", …
};
// The object type of every embed character; the editor registers its painter for it.
constexpr int EmbedObject = QTextFormat::UserObject + 0x4e1;
}  // namespace notedoc

// The decoded operation list of a rich body, or none when it is not JSON or not a list.
std::optional<NoteOps> decodeNoteOps(const QString& rich);
// Compact JSON, the stored form.
QString encodeNoteOps(const NoteOps& ops);

// A document holding the operations; throws NoteDocumentError.
std::unique_ptr<QTextDocument> noteDocumentFromOps(const NoteOps& ops);
// Replaces the content of `document` (no undo step); throws NoteDocumentError
// and leaves the document as it was then.
void setNoteDocumentOps(QTextDocument& document, const NoteOps& ops);
// The operations of a document: adjacent runs with the same attributes joined,
// attributes left out where there are none.
NoteOps noteOpsFromDocument(const QTextDocument& document);

// A document's walk before it becomes operations: its text runs, line ends and
// embeds in order, each with its attribute text. Building it is all that needs
// the document (which only its own thread may read); turning it into
// operations may follow on any thread.
struct NoteRun {
  QString text;          // a run's text or a line's "\n"; empty for an embed
  QString attributes;    // compact JSON of the run's, line's or embed's attributes
  QString embedInsert;   // an embed's insert object as compact JSON
  bool embed = false;
  bool operator==(const NoteRun&) const = default;
};
using NoteRuns = std::vector<NoteRun>;
NoteRuns noteRunsFromDocument(const QTextDocument& document);
NoteOps noteOpsFromRuns(const NoteRuns& runs);

// The walk of one editor's document kept between saves: a save walks again
// only the lines changed since the last one (the document says which), the
// rest comes from the last walk. runs() equals noteRunsFromDocument at every
// moment. Must outlive no document; lives on the document's thread.
class NoteRunCache : public QObject {
 public:
  explicit NoteRunCache(QTextDocument& document);
  NoteRuns runs();
  // Walks up to `blocks` lines not walked yet, from where the last call
  // stopped; false once every line has been walked. Lets an editor walk a long
  // note in slices while it is idle, so its first save finds the walk made.
  bool walkAhead(int blocks);

 private:
  QTextDocument& document_;
  int ahead_ = 0;  // the block number walkAhead goes on from
};
QString noteRichText(const QTextDocument& document);

// The editor's starting document: the rich body when it decodes into a
// document, else the plain body with one trailing line break removed.
std::unique_ptr<QTextDocument> documentFromNote(const Note& note);

// The length the editor's positions run over: every character, one per embed,
// and the final line break.
int noteDocumentLength(const QTextDocument& document);

// The attributes in force at a position (those of the character before it, as
// typing would take them) and those of a line.
nlohmann::ordered_json inlineAttributesAt(const QTextDocument& document, int position);
nlohmann::ordered_json lineAttributesOf(const QTextBlock& block);

// Sets one attribute over the cursor's selection, or for what is typed next at a
// collapsed cursor; a null value removes it. Embeds in the range keep theirs.
void setInlineAttribute(QTextCursor& cursor, const std::string& key, const nlohmann::ordered_json& value);
// Sets one line attribute on every line the cursor's selection touches; null removes it.
void setLineAttribute(QTextCursor& cursor, const std::string& key, const nlohmann::ordered_json& value);

// The visible format of a run with these attributes (compact JSON; the text is
// kept as the run's property), and the attributes text a run's format carries
// (its property, else read from its visible formatting).
QTextCharFormat noteRunFormat(const QString& attributesText);
QString noteRunAttributesText(const QTextCharFormat& format);

// The character format of one embed, for inserting it with a cursor.
QTextCharFormat noteEmbedFormat(const nlohmann::ordered_json& insert,
                                const nlohmann::ordered_json& attributes = nlohmann::ordered_json::object());
// The insert object and attributes of the embed at a position, or none.
struct NoteEmbed {
  std::string type;
  nlohmann::ordered_json insert;
  nlohmann::ordered_json attributes;
};
std::optional<NoteEmbed> noteEmbedAt(const QTextDocument& document, int position);
// Replaces the attributes of the embed at a position (an image's "height"); false when none is there.
bool setNoteEmbedAttributes(QTextDocument& document, int position, const nlohmann::ordered_json& attributes);

// An editor selection as the insertion rules see it: either end below 0 means
// there is none.
struct NoteSelection {
  int base = -1;
  int extent = -1;
  bool valid() const { return base >= 0 && extent >= 0; }
};

// Replaces the selection (clamped into the document) with `text` as plain text,
// or without a selection inserts it before the final line break; the lines its
// line breaks start are plain lines. Returns the cursor position after it.
int insertTextAtCursor(QTextDocument& document, NoteSelection selection, const QString& text);
// Inserts one embed at the selection's extent (nothing replaced), or without a
// selection before the final line break; returns the position right after it.
int insertEmbedAtCursor(QTextDocument& document, NoteSelection selection, const nlohmann::ordered_json& insert,
                        const nlohmann::ordered_json& attributes = nlohmann::ordered_json::object());
// An image embed with this source.
int insertImageEmbed(QTextDocument& document, NoteSelection selection, const QString& source);

}  // namespace tarvene
