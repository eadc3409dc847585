/*
 * Converts a note between its stored JSON list of insert operations and a QTextDocument, and edits
 * the document's attributes. Each run and line keeps its attributes as compact JSON in a custom
 * format property, beside the visible formatting derived from it. Reading back prefers that text,
 * so keys this code does not display survive a round trip. A line's attributes belong to the line
 * break that ends it. Loading checks all operations, then builds blocks; saving walks the blocks
 * into runs and merges those into operations, and NoteRunCache spares the walk for unchanged
 * blocks.
 */
#include "notes/note_document.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextObject>
#include <algorithm>

#include "core/json_depth.h"

namespace tarvene {

using nlohmann::ordered_json;

namespace {

constexpr QChar kObject = QChar::ObjectReplacementCharacter;
// A list's own key (its "list" value and indent), so neighbouring lines of one kind share one QTextList.
constexpr int kListKey = QTextFormat::UserProperty + 0x4e20;

std::string documentUtf8(const QString& text) { return text.toStdString(); }
QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Invalid UTF-8 is replaced instead of making dump throw. ordered_json keeps the order of the
// keys, so attributes that were not changed give the same text again.
QString dumpCompact(const ordered_json& value) {
  return qtext(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// Empty, malformed or non-object text all give an empty object, so callers can look up keys
// without a check of their own.
ordered_json parseObject(const QString& text) {
  if (text.isEmpty()) return ordered_json::object();
  try {
    auto value = parseJsonWithin<ordered_json>(documentUtf8(text));
    if (value.is_object()) return value;
  } catch (const ordered_json::exception&) {
  }
  return ordered_json::object();
}

// Only a JSON true counts; 1 or "true" does not.
bool isTrue(const ordered_json& attrs, const char* key) {
  const auto it = attrs.find(key);
  return it != attrs.end() && it->is_boolean() && it->get<bool>();
}

std::optional<QString> textOf(const ordered_json& attrs, const char* key) {
  const auto it = attrs.find(key);
  if (it == attrs.end() || !it->is_string()) return std::nullopt;
  return qtext(it->get<std::string>());
}

// Takes a number or a numeric string, so 18 and "18" both give 18.0.
std::optional<double> numberOf(const ordered_json& attrs, const char* key) {
  const auto it = attrs.find(key);
  if (it == attrs.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    bool ok = false;
    const double v = qtext(it->get<std::string>()).toDouble(&ok);
    if (ok) return v;
  }
  return std::nullopt;
}

// The visible formatting of a run's attributes.
QTextCharFormat charFormatFor(const ordered_json& attrs, const QString& attrsText) {
  QTextCharFormat f;
  if (attrsText.isEmpty()) return f;
  // The whole text is kept, including keys that have no visible effect here. attrs must be the
  // parsed form of this same text, or display and saved note would differ.
  f.setProperty(notedoc::InlineAttributes, attrsText);
  if (isTrue(attrs, "bold")) f.setFontWeight(QFont::Bold);
  if (isTrue(attrs, "italic")) f.setFontItalic(true);
  if (isTrue(attrs, "underline")) f.setFontUnderline(true);
  if (isTrue(attrs, "strike")) f.setFontStrikeOut(true);
  if (const auto script = textOf(attrs, "script")) {
    if (*script == QLatin1String("sub")) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (*script == QLatin1String("super")) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  }
  if (const auto color = textOf(attrs, "color"); color && QColor::isValidColorName(*color))
    f.setForeground(QColor::fromString(*color));
  if (const auto color = textOf(attrs, "background"); color && QColor::isValidColorName(*color))
    f.setBackground(QColor::fromString(*color));
  if (const auto font = textOf(attrs, "font"); font && !font->isEmpty()) f.setFontFamilies(QStringList{*font});
  // Rounded to whole pixels and at least 1: 12.6 gives 13 and 0.3 gives 1. Sizes outside the range
  // are not displayed but stay in the stored text.
  if (const auto size = numberOf(attrs, "size"); size && *size > 0 && *size < 2000)
    f.setProperty(QTextFormat::FontPixelSize, std::max(1, qRound(*size)));
  if (const auto link = textOf(attrs, "link"); link && !link->isEmpty()) {
    f.setAnchor(true);
    f.setAnchorHref(*link);
    // Display only: "underline" is not added to the stored attributes.
    f.setFontUnderline(true);
  }
  return f;
}

QTextBlockFormat blockFormatFor(const ordered_json& attrs, const QString& attrsText) {
  QTextBlockFormat f;
  if (attrsText.isEmpty()) return f;
  f.setProperty(notedoc::LineAttributes, attrsText);
  if (const auto align = textOf(attrs, "align")) {
    if (*align == QLatin1String("center"))
      f.setAlignment(Qt::AlignHCenter);
    else if (*align == QLatin1String("right"))
      f.setAlignment(Qt::AlignRight);
    else if (*align == QLatin1String("justify"))
      f.setAlignment(Qt::AlignJustify);
    else if (*align == QLatin1String("left"))
      f.setAlignment(Qt::AlignLeft);
  }
  // Only the display is limited: an indent of 12 shows as 8 and stays 12 in the stored text.
  if (const auto it = attrs.find("indent"); it != attrs.end() && it->is_number_integer())
    f.setIndent(std::clamp(it->get<int>(), 0, 8));
  if (const auto it = attrs.find("header"); it != attrs.end() && it->is_number_integer()) {
    const int level = it->get<int>();
    if (level >= 1 && level <= 6) f.setHeadingLevel(level);
  }
  if (isTrue(attrs, "blockquote")) f.setLeftMargin(18);
  if (const auto list = textOf(attrs, "list")) {
    if (*list == QLatin1String("checked")) f.setMarker(QTextBlockFormat::MarkerType::Checked);
    if (*list == QLatin1String("unchecked")) f.setMarker(QTextBlockFormat::MarkerType::Unchecked);
  }
  return f;
}

// Puts a line's attributes on a block and its list membership in step with them.
void applyLineAttributes(const QTextBlock& block, const ordered_json& attrs, const QString& attrsText) {
  QTextCursor cursor(block);
  // The block leaves its old list first, because setBlockFormat on a cursor keeps list membership.
  // The new format then replaces the old one whole, so nothing of the former attributes remains,
  // and the new list is joined last.
  if (QTextList* list = block.textList()) list->remove(block);
  cursor.setBlockFormat(blockFormatFor(attrs, attrsText));
  const auto list = textOf(attrs, "list");
  if (!list) return;
  const auto indentIt = attrs.find("indent");
  const int indent =
      indentIt != attrs.end() && indentIt->is_number_integer() ? std::clamp(indentIt->get<int>(), 0, 8) : 0;
  // For example "bullet/0" or "ordered/2". Only the list of the line directly above is considered,
  // so a plain line in between starts a new list.
  const QString key = *list + QLatin1Char('/') + QString::number(indent);
  // Each line joining a list makes the toolkit revisit every line of that list,
  // so a note of thousands of bullet lines would take seconds to open: bullets
  // and check boxes look the same in lists of a few dozen lines each. Numbered
  // lines stay one list, or their numbers would start again.
  constexpr int kUnnumberedListLines = 64;
  const QTextBlock previous = block.previous();
  if (previous.isValid())
    if (QTextList* before = previous.textList();
        before && before->format().property(kListKey).toString() == key &&
        (*list == QLatin1String("ordered") || before->count() < kUnnumberedListLines)) {
      before->add(block);
      return;
    }
  QTextListFormat format;
  format.setStyle(*list == QLatin1String("ordered") ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
  format.setIndent(indent + 1);
  format.setProperty(kListKey, key);
  cursor.createList(format);
}

// The attributes of text that came without ours (pasted rich text), read from its formatting.
ordered_json attributesFromCharFormat(const QTextCharFormat& f) {
  ordered_json a = ordered_json::object();
  if (f.fontWeight() >= QFont::Bold) a["bold"] = true;
  if (f.fontItalic()) a["italic"] = true;
  // Links are underlined by charFormatFor itself, so an underline on an anchor says nothing about
  // the text's own attributes.
  if (f.fontUnderline() && !f.isAnchor()) a["underline"] = true;
  if (f.fontStrikeOut()) a["strike"] = true;
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) a["script"] = "sub";
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) a["script"] = "super";
  // A link's colour is the source's link style, not the writer's colour.
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush && !f.isAnchor())
    a["color"] = documentUtf8(f.foreground().color().name());
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
    a["background"] = documentUtf8(f.background().color().name());
  if (f.hasProperty(QTextFormat::FontFamilies)) {
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) a["font"] = documentUtf8(families.first());
  }
  // Written as text, "18", a form that numberOf reads back.
  if (f.hasProperty(QTextFormat::FontPixelSize))
    a["size"] = documentUtf8(QString::number(f.intProperty(QTextFormat::FontPixelSize)));
  if (f.isAnchor() && !f.anchorHref().isEmpty()) a["link"] = documentUtf8(f.anchorHref());
  return a;
}

ordered_json attributesFromBlock(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  ordered_json a = ordered_json::object();
  if (const int h = f.headingLevel(); h >= 1 && h <= 6) a["header"] = h;
  if (f.hasProperty(QTextFormat::BlockAlignment)) {
    const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
      a["align"] = "center";
    else if (align & Qt::AlignRight)
      a["align"] = "right";
    else if (align & Qt::AlignJustify)
      a["align"] = "justify";
  }
  // A check box marker decides before the list style does. The indent is read only from blocks
  // outside a list.
  if (const QTextList* list = block.textList()) {
    const auto style = list->format().style();
    const bool ordered = style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
                         style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
                         style == QTextListFormat::ListUpperRoman;
    if (f.marker() == QTextBlockFormat::MarkerType::Checked)
      a["list"] = "checked";
    else if (f.marker() == QTextBlockFormat::MarkerType::Unchecked)
      a["list"] = "unchecked";
    else
      a["list"] = ordered ? "ordered" : "bullet";
  } else if (f.indent() > 0) {
    a["indent"] = f.indent();
  }
  return a;
}

// The stored text wins whenever it is present; the visible formatting is read only without it.
// Code that changes the look of such a run must therefore change the property too, as
// setInlineAttribute does, or the change is not saved.
QString inlineAttributesText(const QTextCharFormat& f) {
  if (f.hasProperty(notedoc::InlineAttributes)) return f.stringProperty(notedoc::InlineAttributes);
  const ordered_json derived = attributesFromCharFormat(f);
  return derived.empty() ? QString() : dumpCompact(derived);
}

QString lineAttributesText(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  if (f.hasProperty(notedoc::LineAttributes)) return f.stringProperty(notedoc::LineAttributes);
  const ordered_json derived = attributesFromBlock(block);
  return derived.empty() ? QString() : dumpCompact(derived);
}

// Checks every operation before the document is touched.
void checkOps(const NoteOps& ops) {
  // setNoteDocumentOps calls this before it clears the document, so a rejected list leaves the old
  // content in place.
  if (!ops.is_array()) throw NoteDocumentError("note document is not a list");
  if (ops.empty()) throw NoteDocumentError("note document is empty");
  for (const auto& op : ops) {
    if (!op.is_object()) throw NoteDocumentError("operation is not an object");
    const auto insert = op.find("insert");
    if (insert == op.end()) throw NoteDocumentError("operation has no insert");
    if (insert->is_object()) {
      if (insert->empty()) throw NoteDocumentError("empty embed");
    } else if (!insert->is_string()) {
      throw NoteDocumentError("insert is neither text nor embed");
    }
    const auto attrs = op.find("attributes");
    if (attrs != op.end() && !attrs->is_null() && !attrs->is_object())
      throw NoteDocumentError("attributes are not an object");
  }
  // The loader applies line attributes when it meets a line break, so text without a final one
  // would leave a last line unfinished.
  const auto& last = ops.back()["insert"];
  if (!last.is_string() || last.get<std::string>().empty() || last.get<std::string>().back() != '\n')
    throw NoteDocumentError("note document does not end with a line break");
}

// Missing, null and empty attributes all give an empty text, so they share one cached format in
// setNoteDocumentOps.
QString attributesTextOf(const ordered_json& op) {
  const auto attrs = op.find("attributes");
  if (attrs == op.end() || !attrs->is_object() || attrs->empty()) return {};
  return dumpCompact(*attrs);
}

}  // namespace

// Tests only that the text is a JSON list; the operations themselves are checked when they are
// loaded.
std::optional<NoteOps> decodeNoteOps(const QString& rich) {
  try {
    auto ops = parseJsonWithin<ordered_json>(documentUtf8(rich));
    if (ops.is_array()) return ops;
  } catch (const ordered_json::exception&) {
  }
  return std::nullopt;
}

QString encodeNoteOps(const NoteOps& ops) { return dumpCompact(ops); }

QTextCharFormat noteRunFormat(const QString& attributesText) {
  return charFormatFor(parseObject(attributesText), attributesText);
}

QString noteRunAttributesText(const QTextCharFormat& format) { return inlineAttributesText(format); }

// An embed is one object replacement character that carries its content in this format. The type
// is the first key of the insert: {"image": "a.png"} has the type "image".
QTextCharFormat noteEmbedFormat(const ordered_json& insert, const ordered_json& attributes) {
  QTextCharFormat f;
  f.setObjectType(notedoc::EmbedObject);
  f.setProperty(notedoc::EmbedInsert, dumpCompact(insert));
  f.setProperty(notedoc::EmbedType, insert.is_object() && !insert.empty() ? qtext(insert.begin().key()) : QString());
  if (attributes.is_object() && !attributes.empty()) f.setProperty(notedoc::InlineAttributes, dumpCompact(attributes));
  return f;
}

void setNoteDocumentOps(QTextDocument& document, const NoteOps& ops) {
  checkOps(ops);
  // Loading must not become an undo step; the former setting comes back at the end.
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  document.clear();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  // Formats are shared by many runs of a long note: build each once.
  QHash<QString, QTextCharFormat> charFormats;
  // A new document already has one block and the last line break must not add another, so a block
  // is begun only when something follows. "a\nb\n" gives two blocks: the first break sets the
  // flag, "b" begins the second block, and the final break only sets the flag again.
  bool needBlock = false;  // a line ended and the next one has not begun
  auto beginContent = [&] {
    if (needBlock) {
      cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
      needBlock = false;
    }
  };
  for (const auto& op : ops) {
    const auto& insert = op["insert"];
    const QString attrsText = attributesTextOf(op);
    if (insert.is_object()) {
      beginContent();
      cursor.insertText(QString(kObject), noteEmbedFormat(insert, parseObject(attrsText)));
      continue;
    }
    const QString text = qtext(insert.get<std::string>());
    auto format = charFormats.find(attrsText);
    if (format == charFormats.end())
      format = charFormats.insert(attrsText, charFormatFor(parseObject(attrsText), attrsText));
    const ordered_json lineAttrs =
        attrsText.isEmpty() || !text.contains(QLatin1Char('\n')) ? ordered_json::object() : parseObject(attrsText);
    qsizetype from = 0;
    // After a final line break from equals the size; no further break is found and the loop ends.
    while (from <= text.size()) {
      const qsizetype nl = text.indexOf(QLatin1Char('\n'), from);
      const qsizetype to = nl < 0 ? text.size() : nl;
      if (to > from) {
        beginContent();
        cursor.insertText(text.mid(from, to - from), *format);
      }
      if (nl < 0) break;
      // A line break directly after another stands for an empty line, which has no text to begin
      // its block.
      if (needBlock) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
      applyLineAttributes(cursor.block(), lineAttrs, attrsText);
      cursor.movePosition(QTextCursor::EndOfBlock);
      needBlock = true;
      from = nl + 1;
    }
  }
  cursor.endEditBlock();
  document.setUndoRedoEnabled(undo);
}

std::unique_ptr<QTextDocument> noteDocumentFromOps(const NoteOps& ops) {
  auto document = std::make_unique<QTextDocument>();
  setNoteDocumentOps(*document, ops);
  return document;
}

namespace {

// The runs of one block, its line end excluded (line attributes are read at
// every walk: a list's style can change without touching the block's text).
void appendBlockRuns(const QTextBlock& block, NoteRuns& out) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    const QTextCharFormat f = fragment.charFormat();
    QString run = fragment.text();
    const bool isEmbed =
        f.objectType() == notedoc::EmbedObject || (f.isImageFormat() && !f.toImageFormat().name().isEmpty());
    if (isEmbed) {
      // Equal embeds next to each other share one fragment.
      const QString attrs = inlineAttributesText(f);
      NoteRun embed;
      embed.embed = true;
      // Only stored attributes count for the embed itself, while text beside it in the same
      // fragment may have them derived from its look.
      embed.attributes = f.stringProperty(notedoc::InlineAttributes);
      // A picture that came with pasted rich text has an image format only.
      embed.embedInsert = f.objectType() == notedoc::EmbedObject
                              ? f.stringProperty(notedoc::EmbedInsert)
                              : dumpCompact(ordered_json{{"image", documentUtf8(f.toImageFormat().name())}});
      qsizetype start = 0;
      // Splits the fragment at each object character: object, "ab", object gives an embed, the run
      // "ab" and a second embed.
      for (qsizetype i = 0; i < run.size(); ++i) {
        if (run.at(i) != kObject) continue;
        if (i > start) out.push_back({run.mid(start, i - start), attrs, {}, false});
        out.push_back(embed);
        start = i + 1;
      }
      if (start < run.size()) out.push_back({run.mid(start), attrs, {}, false});
      continue;
    }
    // A soft line break typed into a line becomes a line of its own.
    run.replace(QChar::LineSeparator, QLatin1Char('\n'));
    run.remove(kObject);  // an object character without an embed format holds nothing
    if (!run.isEmpty()) out.push_back({std::move(run), inlineAttributesText(f), {}, false});
  }
}

const QString& lineEnd() {
  static const QString nl = QStringLiteral("\n");
  return nl;
}

// A block's runs as of its last walk; dropped when an edit touches the block.
// Its length then is kept too: a block whose length changed is walked again
// whatever the document said.
struct WalkedBlock : QTextBlockUserData {
  NoteRuns runs;
  int length = 0;
};

}  // namespace

// Each block gives its runs and then a "\n" run with the line's attributes, the last block
// included. Even an empty document thus yields one line break, as checkOps requires.
NoteRuns noteRunsFromDocument(const QTextDocument& document) {
  NoteRuns runs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    appendBlockRuns(block, runs);
    runs.push_back({lineEnd(), lineAttributesText(block), {}, false});
  }
  return runs;
}

// Neighbouring text runs with the same attributes text become one operation: bold "a", bold "b"
// and a plain "\n" give "ab" with bold, then "\n". The texts are compared, not their meaning, so a
// different key order keeps runs apart.
NoteOps noteOpsFromRuns(const NoteRuns& runs) {
  NoteOps ops = ordered_json::array();
  QHash<QString, ordered_json> parsed;
  QString pending, pendingAttrs;
  auto flush = [&] {
    if (pending.isEmpty()) return;
    ordered_json op = ordered_json::object();
    op["insert"] = documentUtf8(pending);
    if (!pendingAttrs.isEmpty()) {
      auto it = parsed.find(pendingAttrs);
      if (it == parsed.end()) it = parsed.insert(pendingAttrs, parseObject(pendingAttrs));
      if (!it->empty()) op["attributes"] = *it;
    }
    ops.push_back(std::move(op));
    pending.clear();
  };
  for (const NoteRun& run : runs) {
    if (run.embed) {
      // Text gathered so far must go out before the embed to keep the order.
      flush();
      ordered_json op = ordered_json::object();
      op["insert"] = parseObject(run.embedInsert);
      // An embed whose content cannot be read is dropped, because checkOps would refuse the whole
      // note over an empty one.
      if (op["insert"].empty()) continue;
      const ordered_json attrs = parseObject(run.attributes);
      if (!attrs.empty()) op["attributes"] = attrs;
      ops.push_back(std::move(op));
      continue;
    }
    if (run.text.isEmpty()) continue;
    if (!pending.isEmpty() && run.attributes != pendingAttrs) flush();
    pendingAttrs = run.attributes;
    pending += run.text;
  }
  flush();
  return ops;
}

NoteOps noteOpsFromDocument(const QTextDocument& document) { return noteOpsFromRuns(noteRunsFromDocument(document)); }

NoteRunCache::NoteRunCache(QTextDocument& document) : QObject(&document), document_(document) {
  // Every edit of text or format (typing, pasting, undo, a format applied, a
  // block's format or list changed) says where; the blocks it touched are
  // walked again. A block split or joined is a new block without a walk. The
  // document says so only once it has a layout (an editor gives it one).
  (void)document.documentLayout();
  connect(&document, &QTextDocument::contentsChange, this, [this](int from, int, int added) {
    QTextBlock block = document_.findBlock(from);
    // Past the end of the document this is an invalid block, and the loop then runs through to the
    // last block.
    const QTextBlock last = document_.findBlock(from + added);
    for (; block.isValid(); block = block.next()) {
      block.setUserData(nullptr);
      if (block == last) break;
    }
  });
}

namespace {

// The document owns the stored walk: setUserData deletes the one before, so the reference holds
// only until the block's data is next replaced. The cast relies on these blocks carrying no other
// kind of user data.
WalkedBlock& walkedBlock(QTextBlock& block) {
  auto* walked = static_cast<WalkedBlock*>(block.userData());
  if (!walked || walked->length != block.length()) {
    walked = new WalkedBlock;
    appendBlockRuns(block, walked->runs);
    walked->length = block.length();
    block.setUserData(walked);
  }
  return *walked;
}

}  // namespace

// Walks the next few blocks so that a later runs() finds them done; true means more remain. With
// 250 blocks and 100 per call from block 0, the calls return true, true and false. Blocks edited
// behind this position are left to runs().
bool NoteRunCache::walkAhead(int blocks) {
  QTextBlock block = document_.findBlockByNumber(ahead_);
  for (int n = 0; block.isValid() && n < blocks; block = block.next(), ++n) walkedBlock(block);
  ahead_ = block.isValid() ? block.blockNumber() : document_.blockCount();
  return block.isValid();
}

// Gives the same runs as noteRunsFromDocument. Line attributes are read afresh because the walk
// does not store them.
NoteRuns NoteRunCache::runs() {
  NoteRuns runs;
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    const WalkedBlock& walked = walkedBlock(block);
    runs.insert(runs.end(), walked.runs.begin(), walked.runs.end());
    runs.push_back({lineEnd(), lineAttributesText(block), {}, false});
  }
  return runs;
}

QString noteRichText(const QTextDocument& document) { return encodeNoteOps(noteOpsFromDocument(document)); }

// Falls back to the plain body when the rich text is absent, cannot be decoded or is rejected by
// checkOps.
std::unique_ptr<QTextDocument> documentFromNote(const Note& note) {
  if (note.rich) {
    if (const auto ops = decodeNoteOps(*note.rich)) {
      try {
        return noteDocumentFromOps(*ops);
      } catch (const NoteDocumentError&) {
      }
    }
  }
  auto document = std::make_unique<QTextDocument>();
  QString body = note.body;
  // The document's last block already stands for the final line break; keeping it would show an
  // extra empty line.
  if (body.endsWith(QLatin1Char('\n'))) body.chop(1);
  if (!body.isEmpty()) {
    document->setUndoRedoEnabled(false);
    QTextCursor(document.get()).insertText(body, QTextCharFormat());
    document->setUndoRedoEnabled(true);
  }
  return document;
}

// Counts the final paragraph separator, so an empty document has length 1, matching its single
// "\n" operation.
int noteDocumentLength(const QTextDocument& document) { return document.characterCount(); }

// Qt reports the format of the character before the position, or of the one after it at the start
// of a non-empty block. The const_cast is there because a cursor needs a mutable document; nothing
// is changed.
ordered_json inlineAttributesAt(const QTextDocument& document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(std::clamp(position, 0, document.characterCount() - 1));
  return parseObject(inlineAttributesText(cursor.charFormat()));
}

ordered_json lineAttributesOf(const QTextBlock& block) { return parseObject(lineAttributesText(block)); }

namespace {

// A null value removes the key.
ordered_json withAttribute(ordered_json attrs, const std::string& key, const ordered_json& value) {
  if (value.is_null())
    attrs.erase(key);
  else
    attrs[key] = value;
  return attrs;
}

}  // namespace

// Without a selection only the cursor's own format changes, which applies to text it inserts next.
// With one, each run keeps its other attributes: making an italic run bold stores both.
void setInlineAttribute(QTextCursor& cursor, const std::string& key, const ordered_json& value) {
  if (!cursor.hasSelection()) {
    const ordered_json attrs = withAttribute(parseObject(inlineAttributesText(cursor.charFormat())), key, value);
    cursor.setCharFormat(charFormatFor(attrs, attrs.empty() ? QString() : dumpCompact(attrs)));
    return;
  }
  QTextDocument* document = cursor.document();
  const int start = cursor.selectionStart(), end = cursor.selectionEnd();
  // Collect the runs first: changing formats must not disturb the walk.
  struct Run {
    int from, to;
    QString attrs;
  };
  std::vector<Run> runs;
  for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      // Cuts the fragment to the selection: 3 to 8 over a fragment from 0 to 5 gives 3 to 5.
      const int from = std::max(start, fragment.position());
      const int to = std::min(end, fragment.position() + fragment.length());
      // Giving an embed a text format would lose its content, so embeds are left alone.
      if (from >= to || fragment.charFormat().isImageFormat() ||
          fragment.charFormat().objectType() == notedoc::EmbedObject)
        continue;
      runs.push_back({from, to, inlineAttributesText(fragment.charFormat())});
    }
  }
  QTextCursor edit(document);
  edit.beginEditBlock();
  for (const Run& run : runs) {
    const ordered_json attrs = withAttribute(parseObject(run.attrs), key, value);
    edit.setPosition(run.from);
    edit.setPosition(run.to, QTextCursor::KeepAnchor);
    // Replaces the format instead of merging, or the look of a removed attribute would remain.
    edit.setCharFormat(charFormatFor(attrs, attrs.empty() ? QString() : dumpCompact(attrs)));
  }
  edit.endEditBlock();
}

// Covers every line from the start of the selection to its end, including one where the selection
// ends at its very beginning; without a selection, the current line. The edit block makes it a
// single undo step.
void setLineAttribute(QTextCursor& cursor, const std::string& key, const ordered_json& value) {
  QTextDocument* document = cursor.document();
  const QTextBlock first = document->findBlock(cursor.selectionStart());
  const QTextBlock last = document->findBlock(cursor.selectionEnd());
  QTextCursor edit(document);
  edit.beginEditBlock();
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    const ordered_json attrs = withAttribute(lineAttributesOf(block), key, value);
    applyLineAttributes(block, attrs, attrs.empty() ? QString() : dumpCompact(attrs));
    if (block == last) break;
  }
  edit.endEditBlock();
}

std::optional<NoteEmbed> noteEmbedAt(const QTextDocument& document, int position) {
  if (position < 0 || position >= document.characterCount() - 1) return std::nullopt;
  if (document.characterAt(position) != kObject) return std::nullopt;
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  // charFormat() describes the character before the cursor, so the cursor goes behind the object.
  cursor.setPosition(position + 1);
  const QTextCharFormat f = cursor.charFormat();
  // A pasted picture with only an image format is not found here, although saving does write it as
  // an embed.
  if (f.objectType() != notedoc::EmbedObject) return std::nullopt;
  return NoteEmbed{documentUtf8(f.stringProperty(notedoc::EmbedType)),
                   parseObject(f.stringProperty(notedoc::EmbedInsert)),
                   parseObject(f.stringProperty(notedoc::InlineAttributes))};
}

// Replaces all of the embed's attributes rather than merging, so callers pass the full set. False
// when there is no embed at the position.
bool setNoteEmbedAttributes(QTextDocument& document, int position, const ordered_json& attributes) {
  const auto embed = noteEmbedAt(document, position);
  if (!embed) return false;
  QTextCursor cursor(&document);
  cursor.setPosition(position);
  cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
  cursor.setCharFormat(noteEmbedFormat(embed->insert, attributes));
  return true;
}

// Replaces the selection, in whichever direction it was made: base 8 and extent 3 give position 3
// and length 5. An invalid selection inserts at the end, and positions beyond the document are
// clamped.
int insertTextAtCursor(QTextDocument& document, NoteSelection selection, const QString& text) {
  const int last = document.characterCount() - 1;
  int position = last, length = 0;
  if (selection.valid()) {
    position = std::clamp(std::min(selection.base, selection.extent), 0, last);
    length = std::clamp(std::max(selection.base, selection.extent), position, last) - position;
  }
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  cursor.setPosition(position);
  cursor.setPosition(position + length, QTextCursor::KeepAnchor);
  cursor.insertText(text, QTextCharFormat());
  // Lines the text starts are plain lines: a passage put after a heading or a
  // list item does not become one.
  const QTextBlock first = document.findBlock(position);
  const QTextBlock end = cursor.block();
  // The line the text was put into keeps its attributes; those after it, up to the one where the
  // insertion ends, are reset.
  if (first != end)
    for (QTextBlock block = first.next(); block.isValid(); block = block.next()) {
      applyLineAttributes(block, ordered_json::object(), QString());
      if (block == end) break;
    }
  cursor.endEditBlock();
  return position + static_cast<int>(text.size());
}

// Inserts at the selection's extent without replacing the selected text, or at the end when the
// selection is invalid. The result is the position right behind the object.
int insertEmbedAtCursor(QTextDocument& document, NoteSelection selection, const ordered_json& insert,
                        const ordered_json& attributes) {
  const int last = document.characterCount() - 1;
  const int index = selection.valid() ? std::clamp(selection.extent, 0, last) : last;
  QTextCursor cursor(&document);
  cursor.setPosition(index);
  cursor.insertText(QString(kObject), noteEmbedFormat(insert, attributes));
  return index + 1;
}

int insertImageEmbed(QTextDocument& document, NoteSelection selection, const QString& source) {
  return insertEmbedAtCursor(document, selection, ordered_json{{"image", documentUtf8(source)}});
}

}  // namespace tarvene
