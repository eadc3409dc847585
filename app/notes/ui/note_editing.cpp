/*
 * Turns foreign content into note content: clipboard data, typed search text and dialog choices
 * end as edits of a QTextDocument. pasteIntoDocument tries the offered formats in turn. HTML and
 * Markdown are first measured without being parsed by the toolkit; what fits is loaded into a
 * SandboxDocument and copied over piece by piece with reduced formatting, what doesn't fit goes in
 * as bounded plain text. Pictures pass through the caller's image hook, which returns the source
 * to embed. The rest replaces text throughout the document, reads, writes and applies image
 * heights, and builds the two dialogs that ask for these values.
 */
#include "notes/ui/note_editing.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "core/l10n/localize.h"
#include "core/ui/theme.h"

namespace tarvene {

using nlohmann::ordered_json;

namespace {

std::string editorUtf8(const QString& text) { return text.toStdString(); }

// Where pasted rich text is parsed and read: it refuses every resource, so
// an <img> naming a local file or a web address loads nothing.
class SandboxDocument : public QTextDocument {
 protected:
  // Returns a null image instead of calling the base class, whose version would try to read the
  // named file.
  QVariant loadResource(int, const QUrl&) override { return QVariant(QImage()); }
};

// The bytes of a "data:image/…;base64," source, or none.
std::optional<QByteArray> dataImageBytes(const QString& source) {
  if (!source.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)) return std::nullopt;
  const qsizetype comma = source.indexOf(QLatin1Char(','));
  if (comma < 0 || !source.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) return std::nullopt;
  // One bad character rejects the whole source instead of being skipped, so a damaged picture is
  // never passed on in part.
  const auto decoded =
      QByteArray::fromBase64Encoding(source.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  return decoded.decoded;
}

// The formatting a note keeps from pasted text; fonts and sizes of the source
// are left behind, links only with a safe address.
QTextCharFormat reducedCharFormat(const QTextCharFormat& f) {
  // Starts from an empty format and copies over what is wanted, so a property not named here is
  // dropped by default.
  QTextCharFormat clean;
  // Weights are reduced to two: a weight of 600 falls below QFont::Bold (700) and becomes normal,
  // 900 becomes 700.
  if (f.fontWeight() >= QFont::Bold) clean.setFontWeight(QFont::Bold);
  if (f.fontItalic()) clean.setFontItalic(true);
  // A link's underline and text colour are its usual look, not a choice of the writer, so neither
  // is taken over as formatting, even when the link itself is dropped below.
  if (f.fontUnderline() && !f.isAnchor()) clean.setFontUnderline(true);
  if (f.fontStrikeOut()) clean.setFontStrikeOut(true);
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript ||
      f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
    clean.setVerticalAlignment(f.verticalAlignment());
  // The round trip through name() gives "#rrggbb", which drops the alpha channel: a half
  // transparent red comes out as plain #ff0000. Brushes without a style carry no colour and are
  // skipped.
  if (!f.isAnchor() && f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    clean.setForeground(QColor(f.foreground().color().name()));
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
    clean.setBackground(QColor(f.background().color().name()));
  if (f.isAnchor()) {
    const QUrl url(f.anchorHref());
    // A refused address loses just the link; the text it stood on is still pasted.
    if (isPasteableLink(url)) {
      clean.setAnchor(true);
      clean.setAnchorHref(url.toString());
    }
  }
  return clean;
}

// The line attributes a note keeps from a pasted block.
ordered_json reducedLineAttributes(const QTextBlock& block) {
  ordered_json a = ordered_json::object();
  const QTextBlockFormat f = block.blockFormat();
  // Level 0 means an ordinary paragraph, so no "header" key is written for it.
  if (const int h = f.headingLevel(); h >= 1 && h <= 6) a["header"] = h;
  const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
  // Left alignment writes no key, since it is what a line without "align" has.
  if (f.hasProperty(QTextFormat::BlockAlignment)) {
    if (align & Qt::AlignHCenter)
      a["align"] = "center";
    else if (align & Qt::AlignRight)
      a["align"] = "right";
    else if (align & Qt::AlignJustify)
      a["align"] = "justify";
  }
  // A check box marker wins over the list's own style, since a checklist item is also a member of
  // a bullet list. Styles other than disc, circle and square, such as letters or Roman numerals,
  // all become "ordered".
  if (const QTextList* list = block.textList()) {
    const auto style = list->format().style();
    if (f.marker() == QTextBlockFormat::MarkerType::Checked)
      a["list"] = "checked";
    else if (f.marker() == QTextBlockFormat::MarkerType::Unchecked)
      a["list"] = "unchecked";
    else
      a["list"] = (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                   style == QTextListFormat::ListSquare)
                      ? "bullet"
                      : "ordered";
  }
  // Quote depth is flattened: a block three quotes deep gets the same single flag as one quote.
  if (f.property(QTextFormat::BlockQuoteLevel).toInt() > 0) a["blockquote"] = true;
  return a;
}

// Copies the sandbox's text into the note at the selection with reduced
// formatting; false when it held nothing a note keeps.
bool insertReduced(QTextDocument& document, NoteSelection selection, const QTextDocument& source,
                   const NoteImageHook& imageHook, int* cursorAfter) {
  // Holds either text with its format or a picture source; a non-empty image decides which one it
  // is.
  struct Piece {
    QString text;
    QTextCharFormat format;
    QString image;  // a data:image source
  };
  struct Line {
    ordered_json attributes;
    std::vector<Piece> pieces;
  };
  // The source is read completely into lines before the note is touched, so a false return leaves
  // both note and selection as they were and the caller can try another format.
  std::vector<Line> lines;
  bool anything = false;
  // Walks the blocks in document order. Table cells are blocks too, so a pasted table comes out as
  // one line for each block in its cells.
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
    Line line{reducedLineAttributes(block), {}};
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      if (f.isImageFormat()) {
        const QString name = f.toImageFormat().name();
        if (dataImageBytes(name)) {
          // Equal pictures side by side share one fragment, with one character for each picture,
          // so a fragment of length 3 must give three pieces.
          for (int i = 0; i < fragment.length(); ++i) line.pieces.push_back({{}, {}, name});
          anything = true;
        }
        continue;
      }
      // Object characters are removed because in a note that character stands for an embed, and
      // here there is none behind it. A line separator, which is what <br> becomes, turns into
      // '\n', and insertText starts a new block at it.
      QString text = fragment.text();
      text.remove(QChar::ObjectReplacementCharacter);
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      text.replace(QChar::Nbsp, QLatin1Char(' '));
      if (text.isEmpty()) continue;
      // Blank text is kept as a piece but doesn't count as content: a source of nothing but spaces
      // still makes the function return false.
      if (!text.trimmed().isEmpty()) anything = true;
      line.pieces.push_back({text, reducedCharFormat(f), {}});
    }
    lines.push_back(std::move(line));
  }
  if (!anything) return false;
  // A trailing empty line of the source is the end of its last paragraph, not a new one.
  while (lines.size() > 1 && lines.back().pieces.empty()) lines.pop_back();

  // characterCount includes the final paragraph separator, so the last place a cursor can stand is
  // one less; in an empty document that is 0. The selection may run backwards or reach past the
  // end, hence min, max and clamp.
  const int last = document.characterCount() - 1;
  const int start = std::clamp(std::min(selection.base, selection.extent), 0, last);
  const int end = std::clamp(std::max(selection.base, selection.extent), start, last);
  QTextCursor cursor(&document);
  // One edit block around removal and insertion makes the whole paste a single undo step.
  cursor.beginEditBlock();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first pasted line continues the note line where the selection began, so that line keeps
    // its own attributes and the pasted ones are left out. Later lines start from empty formats,
    // otherwise they would inherit the heading or list of the line above. Note text behind the
    // selection ends up on the last pasted line.
    if (i > 0) {
      cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
      for (const auto& [key, value] : lines[i].attributes.items()) setLineAttribute(cursor, key, value);
    }
    for (const Piece& piece : lines[i].pieces) {
      if (!piece.image.isEmpty()) {
        // The source passed dataImageBytes during the reading pass, so it can be dereferenced
        // here. Without a hook, or when the hook returns an empty source, this picture is left out
        // and the paste goes on.
        const QString src = imageHook ? imageHook(*dataImageBytes(piece.image)) : QString();
        if (src.isEmpty()) continue;
        const int at = cursor.position();
        const int after = insertImageEmbed(document, {at, at}, src);
        // The embed is inserted through the document, not through this cursor, so the cursor is
        // placed behind it explicitly to keep the following pieces in order.
        cursor.setPosition(after);
        continue;
      }
      cursor.insertText(piece.text, piece.format);
    }
  }
  cursor.endEditBlock();
  if (cursorAfter) *cursorAfter = cursor.position();
  return true;
}

}  // namespace

// Replaces the case-sensitive matches of find and returns how many were found. An empty search
// text would match at every position, so it returns 0 at once.
int replaceAllInDocument(QTextDocument& document, const QString& find, const QString& replacement) {
  if (find.isEmpty()) return 0;
  // The raw text has one character per position: an embed is its object
  // character and lines end with the paragraph separator, which a one-line
  // search text cannot contain.
  const QString text = document.toRawText();
  // Matches are collected from a snapshot before any edit, so a replacement that contains the
  // search text isn't searched again. The search resumes behind each match, so matches don't
  // overlap: "aa" is found once in "aaa".
  std::vector<qsizetype> found;
  for (qsizetype at = text.indexOf(find, 0, Qt::CaseSensitive); at >= 0;
       at = text.indexOf(find, at + find.size(), Qt::CaseSensitive))
    found.push_back(at);
  const int length = document.characterCount();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  // Works from the last match to the first, because a replacement of another length shifts the
  // positions behind it. With "ab" replaced by "x" in "abab", the matches are 0 and 2; changing 2
  // first gives "abx", and 0 still points at the right place.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    const int start = static_cast<int>(*it);
    const int end = start + static_cast<int>(find.size());
    if (end >= length) continue;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
  }
  cursor.endEditBlock();
  return static_cast<int>(found.size());
}

// Asks for the two texts and changes no document itself; the roles given to the buttons decide
// whether the dialog ends accepted or rejected.
FindReplaceDialog::FindReplaceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("find-replace-dialog"));
  setWindowTitle(localize("찾아 바꾸기"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(localize("찾아 바꾸기"), this);
  setTextRole(title, TextRole::titleMedium);
  column->addWidget(title);
  auto* form = new QFormLayout;
  find_ = new QLineEdit(this);
  find_->setObjectName(QStringLiteral("find-replace-find"));
  replace_ = new QLineEdit(this);
  replace_->setObjectName(QStringLiteral("find-replace-replace"));
  form->addRow(localize("찾을 글"), find_);
  form->addRow(localize("바꿀 글"), replace_);
  column->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  auto* cancel = buttons->addButton(localize("취소"), QDialogButtonBox::RejectRole);
  auto* apply = buttons->addButton(localize("모두 바꾸기"), QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("find-replace-cancel"));
  apply->setObjectName(QStringLiteral("find-replace-apply"));
  setButtonStyle(apply, "filled");
  apply->setAutoDefault(false);
  cancel->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  setMinimumWidth(340);
}

// Reads the height from a note's attributes, as a number or as numeric text such as "200.0".
// Missing, unreadable or non-finite values give the default; others are clamped, so the result
// always lies between the minimum and the maximum.
double imageHeightOf(const ordered_json& attributes) {
  double height = kDefaultImageHeight;
  if (attributes.is_object()) {
    const auto it = attributes.find("height");
    if (it != attributes.end()) {
      if (it->is_number()) {
        height = it->get<double>();
      } else if (it->is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(it->get<std::string>()).toDouble(&ok);
        if (ok) height = v;
      }
    }
  }
  if (!std::isfinite(height)) return kDefaultImageHeight;
  return std::clamp(height, kMinImageHeight, kMaxImageHeight);
}

// Writes the height so that it always reads as a decimal number: 200 becomes "200.0", 187.5 stays
// as it is, and text with an exponent gets no suffix.
QString imageHeightText(double height) {
  QString text = QString::number(height, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QLatin1String(".0");
  return text;
}

// Lets the user pick a height or delete the picture. height_ follows the slider, and result_ is
// written when a button accepts; cancelling leaves result_ alone.
ImageSizeDialog::ImageSizeDialog(double initialHeight, QWidget* parent) : QDialog(parent), height_(initialHeight) {
  setObjectName(QStringLiteral("image-size-dialog"));
  setWindowTitle(localize("그림 크기 조절"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(localize("그림 크기 조절"), this);
  setTextRole(title, TextRole::titleMedium);
  column->addWidget(title);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("image-size-caption"));
  column->addWidget(caption_);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("image-size-slider"));
  // 27 steps of 20 between 60 and 600.
  slider_->setRange(0, 27);
  slider_->setPageStep(1);
  slider_->setFixedWidth(350);
  // The slider shows the nearest step while height_ keeps the exact start value: 150 gives (150 -
  // 60) / 20 = 4.5, rounded to step 5, which stands for 160. This runs before the signal is
  // connected, so opening the dialog and applying at once returns 150, not 160.
  slider_->setValue(static_cast<int>(
      std::lround((std::clamp(initialHeight, kMinImageHeight, kMaxImageHeight) - kMinImageHeight) / 20.0)));
  connect(slider_, &QSlider::valueChanged, this, [this](int step) { setHeight(kMinImageHeight + 20.0 * step); });
  column->addWidget(slider_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* remove = new QPushButton(localizeIn("note-delete", "지우기"), this);
  auto* cancel = new QPushButton(localize("취소"), this);
  auto* apply = new QPushButton(localize("적용"), this);
  remove->setObjectName(QStringLiteral("image-size-delete"));
  cancel->setObjectName(QStringLiteral("image-size-cancel"));
  apply->setObjectName(QStringLiteral("image-size-apply"));
  setButtonStyle(apply, "filled");
  for (auto* b : {remove, cancel, apply}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  // 0 is the mark for deleting, which applyImageSize understands. The slider can't produce it,
  // since its step 0 already means the minimum height.
  connect(remove, &QPushButton::clicked, this, [this] {
    result_ = 0;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this, [this] {
    result_ = height_;
    accept();
  });
  column->addLayout(row);
  setHeight(initialHeight);
}

// Keeps the exact value and rounds only the caption, so 187.5 is shown as 188 but applied as
// 187.5.
void ImageSizeDialog::setHeight(double height) {
  height_ = height;
  caption_->setText(localize("높이 {0}", {QString::number(std::lround(height))}));
}

// Applies the size dialog's result to the picture at this position and returns a text position:
// the picture's own after a deletion, the one behind it after a resize. Returns none, with nothing
// changed, when no picture stands there, for example because the text moved in the meantime.
std::optional<int> applyImageSize(QTextDocument& document, int position, double result) {
  const auto embed = noteEmbedAt(document, position);
  if (!embed || embed->type != "image") return std::nullopt;
  if (result == 0) {
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    // An embed takes up one character, so selecting one position removes exactly the picture.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return position;
  }
  // Changes a copy of the existing attributes, so the picture's other attributes survive. The
  // height is stored as text, the form imageHeightOf reads back.
  ordered_json attributes = embed->attributes.is_object() ? embed->attributes : ordered_json::object();
  attributes["height"] = editorUtf8(imageHeightText(result));
  setNoteEmbedAttributes(document, position, attributes);
  return position + 1;
}

// Accepts by list, so "file:", "javascript:" and schemes unknown here are refused, as are relative
// addresses, which have no base to resolve against once they are in a note.
bool isPasteableLink(const QUrl& url) {
  if (!url.isValid() || url.isRelative()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

namespace {

// The colon keeps prefixed names such as "o:p" in one piece.
bool isTagNameChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == ':';
}

bool isAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Compares exactly, so names must already be lower case; readTag delivers them that way.
bool oneOf(QStringView name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == QLatin1String(n)) return true;
  return false;
}

// These have no content and no end tag. If they were put on the stack nothing would take them off
// again, and a long run of <img> would look like deep nesting.
bool isVoidElement(QStringView name) {
  return oneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                      "track", "wbr", "basefont", "frame", "keygen"});
}

// Elements whose content is raw text up to their own end tag.
bool isRawTextElement(QStringView name) { return oneOf(name, {"script", "style", "textarea", "title", "xmp"}); }

// Serves two purposes: in NestingScan such an element ends an open <p>, in plainTextOfHtml it
// starts a new line. "br" and "hr" matter just for the second, since void elements never reach the
// scan's stack.
bool isBlockElement(QStringView name) {
  return oneOf(name, {"address", "article", "aside",    "blockquote", "center",  "dd",      "details", "dir",  "div",
                      "dl",      "dt",      "fieldset", "figcaption", "figure",  "footer",  "form",    "h1",   "h2",
                      "h3",      "h4",      "h5",       "h6",         "header",  "hr",      "li",      "main", "menu",
                      "nav",     "ol",      "p",        "pre",        "section", "table",   "tbody",   "td",   "tfoot",
                      "th",      "thead",   "tr",       "ul",         "br",      "caption", "option"});
}

// A tag at `at` (just after '<'): its lower-case name, whether it closes, and
// where the text after its '>' starts. Quoted attribute values may hold '>'.
struct HtmlTag {
  QString name;
  bool closing = false;
  bool selfClosing = false;
  // Where reading goes on: behind the '>', or the end of the source when the tag is never closed.
  qsizetype next = 0;
};

std::optional<HtmlTag> readTag(QStringView html, qsizetype at) {
  const qsizetype n = html.size();
  HtmlTag tag;
  qsizetype i = at;
  if (i < n && html[i] == QLatin1Char('/')) {
    tag.closing = true;
    ++i;
  }
  // Without a letter here the '<' is ordinary text, as in "a < b", and the caller treats it so.
  if (i >= n || !isAsciiLetter(html[i])) return std::nullopt;
  const qsizetype nameStart = i;
  while (i < n && isTagNameChar(html[i])) ++i;
  // Long names are cut to 16 characters. Start and end tags are cut alike, so they still match
  // each other, and a huge name costs no memory on the stack.
  tag.name = html.mid(nameStart, std::min<qsizetype>(i - nameStart, 16)).toString().toLower();
  QChar quote;
  QChar previous;
  // Tracks the open quote, so the '>' in title="a>b" doesn't end the tag. previous is the last
  // non-space character outside quotes, which makes "<x />" self-closing but not <a href="x/">,
  // where it is the quote mark.
  for (; i < n; ++i) {
    const QChar c = html[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
    } else if (c == QLatin1Char('>')) {
      tag.selfClosing = previous == QLatin1Char('/');
      tag.next = i + 1;
      return tag;
    }
    if (!c.isSpace()) previous = c;
  }
  tag.next = n;
  return tag;
}

// Past the end of a comment or declaration starting at `at` ('<' of "<!" or "<?").
qsizetype skipDeclaration(QStringView html, qsizetype at) {
  // A comment ends at "-->" and may hold '>' before it; other declarations end at the first '>'.
  // One that is never closed takes up the rest of the source.
  if (html.mid(at, 4) == QLatin1String("<!--")) {
    const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
    return end < 0 ? html.size() : end + 3;
  }
  const qsizetype end = html.indexOf(QLatin1Char('>'), at);
  return end < 0 ? html.size() : end + 1;
}

// Past the end tag of a raw-text element whose content starts at `at`.
qsizetype skipRawText(QStringView html, qsizetype at, const QString& name) {
  // Tags inside the content are not read as tags, so a "<div>" in a script string counts neither
  // as nesting nor as text. Without an end tag the rest of the source is skipped.
  const QString end = QLatin1String("</") + name;
  const qsizetype found = html.indexOf(end, at, Qt::CaseInsensitive);
  if (found < 0) return html.size();
  const qsizetype close = html.indexOf(QLatin1Char('>'), found);
  return close < 0 ? html.size() : close + 1;
}

// The open elements while the source is read, closed the way HTML closes them
// without end tags (a new <li> ends the previous one, a block ends a <p>). The
// searches look at most kMaxPasteNesting entries deep, so the scan stays linear.
class NestingScan {
 public:
  // False once the nesting is beyond the bounds.
  bool open(const QString& name) {
    if (name == QLatin1String("li")) {
      closeUpTo(name, {"ul", "ol", "menu", "dir"});
    } else if (name == QLatin1String("dt") || name == QLatin1String("dd")) {
      // A <dt> or <dd> ends whichever of the two is open, so both names are tried.
      if (!closeUpTo(QStringLiteral("dt"), {"dl"})) closeUpTo(QStringLiteral("dd"), {"dl"});
    } else if (name == QLatin1String("tr")) {
      closeUpTo(name, {"table", "tbody", "thead", "tfoot"});
    } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
      // Cells outside a row, and options outside a list, pile up in the toolkit's reader: they count.
      if (!closeUpTo(QStringLiteral("td"), {"tr", "table"}, true))
        closeUpTo(QStringLiteral("th"), {"tr", "table"}, true);
    } else if (name == QLatin1String("option")) {
      closeUpTo(name, {"select", "datalist"}, true);
    }
    // Looks just at the innermost element: a <p> with an open <b> inside is not closed and still
    // counts.
    if (!stack_.empty() && stack_.back() == QLatin1String("p") && isBlockElement(name)) pop();
    stack_.push_back(name);
    if (isList(name)) ++lists_;
    return stack_.size() <= std::size_t(kMaxPasteNesting) && lists_ <= kMaxPasteListNesting;
  }
  // Also drops everything opened inside the element, so "<div><b></div>" leaves nothing open. An
  // end tag without a matching start is ignored.
  void close(const QString& name) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i] != name) continue;
      while (stack_.size() > i) pop();
      return;
    }
  }

 private:
  // Covers more than lists: definition lists and quotes count against the same limit.
  static bool isList(const QString& name) {
    return name == QLatin1String("ul") || name == QLatin1String("ol") || name == QLatin1String("dl") ||
           name == QLatin1String("blockquote") || name == QLatin1String("menu") || name == QLatin1String("dir");
  }
  // Closes the innermost `name` when no `scope` element stands above it (and,
  // with `scoped`, only when one stands below it).
  bool closeUpTo(const QString& name, std::initializer_list<const char*> scope, bool scoped = false) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i] == name) {
        if (scoped) {
          bool inScope = false;
          // Looks for the enclosing element below the match. In "<tr><td>a<td>b" the first cell
          // sits in a row and is closed; in a bare "<td>a<td>b" it stays open, and the depth grows
          // with each cell.
          for (std::size_t j = i; j-- > 0 && !inScope;) inScope = oneOf(stack_[j], scope);
          if (!inScope) return false;
        }
        while (stack_.size() > i) pop();
        return true;
      }
      if (oneOf(stack_[i], scope)) return false;
    }
    return false;
  }
  // The one place where entries leave the stack, so lists_ stays equal to the number of list
  // elements on it.
  void pop() {
    if (isList(stack_.back())) --lists_;
    stack_.pop_back();
  }
  std::vector<QString> stack_;
  int lists_ = 0;
};

// Scans the tags without building a document and stops at the first breach. Each pass moves i
// forward, so broken markup can't hold it up.
bool htmlNestingFits(QStringView html) {
  NestingScan scan;
  int elements = 0;
  const qsizetype n = html.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
    if (lt < 0 || lt + 1 >= n) break;
    const QChar next = html[lt + 1];
    if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
      i = skipDeclaration(html, lt);
      continue;
    }
    const auto tag = readTag(html, lt + 1);
    if (!tag) {
      // Not a tag, so the search continues just behind this '<'.
      i = lt + 1;
      continue;
    }
    i = tag->next;
    if (tag->closing) {
      scan.close(tag->name);
      continue;
    }
    if (isVoidElement(tag->name) || tag->selfClosing) continue;
    if (isRawTextElement(tag->name)) {
      i = skipRawText(html, i, tag->name);
      continue;
    }
    // Two separate limits: open() bounds how deep elements nest, while elements counts all that
    // were opened, including closed ones, so a flat row of very many <b></b> is refused too.
    if (!scan.open(tag->name) || ++elements > kMaxPasteElements) return false;
  }
  return true;
}

// The character an entity at `at` ('&') stands for and its length, or none.
std::optional<std::pair<char32_t, qsizetype>> readEntity(QStringView html, qsizetype at) {
  // Only a short look ahead: text with many '&' and no ';' stays linear.
  const qsizetype found = html.mid(at, 12).indexOf(QLatin1Char(';'));
  if (found < 0) return std::nullopt;
  const qsizetype semi = at + found;
  const QStringView body = html.mid(at + 1, semi - at - 1);
  const qsizetype length = semi - at + 1;
  static const std::pair<const char*, char32_t> named[] = {{"amp", U'&'},  {"lt", U'<'},    {"gt", U'>'},
                                                           {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U' '}};
  for (const auto& [name, ch] : named)
    if (body == QLatin1String(name)) return std::pair{ch, length};
  if (body.size() >= 2 && body[0] == QLatin1Char('#')) {
    bool ok = false;
    const bool hex = body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X');
    // "&#65;" has the body "#65", gives code 65 ('A') and length 5; "&#x41;" gives the same
    // character with length 6. Zero, surrogate codes and values above 0x10FFFF are not characters
    // and give none, and the caller then copies the '&' as ordinary text.
    const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
      return std::pair{char32_t(code), length};
  }
  return std::nullopt;
}

// Cuts plain text to the bound without splitting a surrogate pair.
QString boundedPlainText(QString text, bool* shortened) {
  if (text.size() <= kMaxPlainPasteChars) return text;
  qsizetype cut = kMaxPlainPasteChars;
  // When the last kept unit is the first half of a pair, its second half lies behind the cut, so
  // the first goes too and the text ends one unit below the bound.
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  text.truncate(cut);
  // Set when text was cut and otherwise not written, so the caller has to start it at false.
  if (shortened) *shortened = true;
  return text;
}

bool insertPlainPaste(QTextDocument& document, NoteSelection selection, const QString& text, int* cursorAfter,
                      bool* shortened) {
  // Empty text is reported as not pasted before the selection is touched, so it never deletes what
  // was selected.
  if (text.isEmpty()) return false;
  const int after = insertTextAtCursor(document, selection, boundedPlainText(text, shortened));
  if (cursorAfter) *cursorAfter = after;
  return true;
}

}  // namespace

// Length is tested first, so an oversized source is refused without being scanned.
bool htmlFitsRichPaste(QStringView html) { return html.size() <= kMaxRichPasteChars && htmlNestingFits(html); }

// Estimates the parser's work from the marks in the text: leading containers per line, inline
// marks per paragraph and in total. An empty line ends the paragraph and resets its count; the
// total runs on.
bool markdownFitsRichPaste(QStringView markdown) {
  if (markdown.size() > kMaxRichPasteChars) return false;
  int total = 0, paragraph = 0;
  qsizetype lineStart = 0;
  const qsizetype n = markdown.size();
  // Uses <= so that a last line without a line feed is handled; lineStart then becomes n + 1 and
  // the loop ends.
  while (lineStart <= n) {
    qsizetype lineEnd = markdown.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0) lineEnd = n;
    const QStringView line = markdown.mid(lineStart, lineEnd - lineStart);
    if (line.trimmed().isEmpty()) paragraph = 0;
    // The line's leading containers: quote marks, list markers and indentation.
    int columns = 0, containers = 0;
    qsizetype i = 0;
    for (; i < line.size(); ++i) {
      const QChar c = line[i];
      if (c == QLatin1Char(' ')) {
        ++columns;
      } else if (c == QLatin1Char('\t')) {
        // Two columns of indentation count as one level, and a tab as four columns. "  - > x" has
        // 2 containers and 4 columns, so 2 + 4 / 2 = 4 levels. A '*' without a space behind it, as
        // in "**bold**", ends the prefix and is counted as an inline mark below.
        columns += 4;
      } else if (c == QLatin1Char('>') || ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('*')) &&
                                           i + 1 < line.size() && line[i + 1] == QLatin1Char(' '))) {
        ++containers;
      } else {
        break;
      }
    }
    if (containers + columns / 2 > kMaxPasteListNesting) return false;
    for (; i < line.size(); ++i) {
      switch (line[i].unicode()) {
        case '*':
        case '_':
        case '~':
        case '`':
        case '[':
        case ']':
        case '<':
          if (++paragraph > kMaxMarkdownMarksPerParagraph || ++total > kMaxMarkdownMarks) return false;
          break;
        default: break;
      }
    }
    lineStart = lineEnd + 1;
  }
  // HTML written into Markdown goes to the HTML reader.
  return !markdown.contains(QLatin1Char('<')) || htmlNestingFits(markdown);
}

// Produces readable text without the toolkit's HTML reader, for sources that are too large or too
// deep for it. Runs of white space shrink to one space and block tags become line breaks: "<p>a
// b</p><p>c</p>" gives "a b\nc". It stops soon after the limit, however long the source is.
QString plainTextOfHtml(QStringView html, qsizetype limit) {
  QString out;
  bool pendingSpace = false;
  // Does nothing at the start or after a line break, so nested and adjacent block tags give one
  // break instead of several empty lines.
  auto lineBreak = [&] {
    pendingSpace = false;
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) out += QLatin1Char('\n');
  };
  const qsizetype n = html.size();
  qsizetype i = 0;
  while (i < n && out.size() <= limit) {
    const QChar c = html[i];
    if (c == QLatin1Char('<') && i + 1 < n) {
      const QChar next = html[i + 1];
      if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
        i = skipDeclaration(html, i);
        continue;
      }
      if (const auto tag = readTag(html, i + 1)) {
        i = tag->next;
        if (!tag->closing && isRawTextElement(tag->name) && !tag->selfClosing) {
          i = skipRawText(html, i, tag->name);
          continue;
        }
        if (isBlockElement(tag->name)) lineBreak();
        continue;
      }
    }
    if (c.isSpace()) {
      // The space is written when the next character arrives, so white space before a block tag or
      // at the end leaves no trace.
      pendingSpace = !out.isEmpty() && !out.endsWith(QLatin1Char('\n'));
      ++i;
      continue;
    }
    if (pendingSpace) out += QLatin1Char(' ');
    pendingSpace = false;
    if (c == QLatin1Char('&')) {
      if (const auto entity = readEntity(html, i)) {
        out += QString::fromUcs4(&entity->first, 1);
        i += entity->second;
        continue;
      }
    }
    out += c;
    ++i;
  }
  while (out.endsWith(QLatin1Char('\n'))) out.chop(1);
  // One unit more than the limit is kept on purpose: a caller that then cuts to the same limit can
  // still see that the text was too long and report it.
  if (out.size() > limit + 1) out.truncate(limit + 1);
  return out;
}

// Tries HTML, Markdown, picture and plain text in this order and returns true at the first that
// gives something. A format that fits but holds nothing usable falls through: HTML with just an
// <img> at a web address is passed over, and picture data offered beside it is used.
bool pasteIntoDocument(QTextDocument& document, NoteSelection selection, const QMimeData& mime,
                       const NoteImageHook& imageHook, int* cursorAfter, bool* shortened) {
  // Reports an invalid selection as handled, though nothing is inserted, so the caller tries
  // nothing else.
  if (!selection.valid()) return true;
  const QString offeredText = mime.hasText() ? mime.text() : QString();
  if (mime.hasHtml()) {
    const QString html = mime.html();
    if (htmlFitsRichPaste(html)) {
      SandboxDocument sandbox;
      sandbox.setHtml(html);
      // HTML beyond the bounds never reaches setHtml. The clipboard's own plain text then takes
      // its place, and text drawn from the tags is used if there is none.
      if (insertReduced(document, selection, sandbox, imageHook, cursorAfter)) return true;
    } else if (insertPlainPaste(document, selection, offeredText.isEmpty() ? plainTextOfHtml(html) : offeredText,
                                cursorAfter, shortened)) {
      return true;
    }
  }
  if (mime.hasFormat(QStringLiteral("text/markdown"))) {
    const QString markdown = QString::fromUtf8(mime.data(QStringLiteral("text/markdown")));
    if (markdownFitsRichPaste(markdown)) {
      SandboxDocument sandbox;
      sandbox.setMarkdown(markdown);
      // Markdown is readable as it stands, so when it is too heavy its source text serves as the
      // fallback.
      if (insertReduced(document, selection, sandbox, imageHook, cursorAfter)) return true;
    } else if (insertPlainPaste(document, selection, offeredText.isEmpty() ? markdown : offeredText, cursorAfter,
                                shortened)) {
      return true;
    }
  }
  // Bare picture data needs the hook to store it, so without one this format is skipped. The image
  // is encoded to PNG in memory, giving the hook encoded bytes here as it gets from a data:
  // source.
  if (mime.hasImage() && imageHook) {
    const QImage image = qvariant_cast<QImage>(mime.imageData());
    if (!image.isNull()) {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      const QString src = imageHook(png);
      const int after = insertImageEmbed(document, selection, src);
      if (cursorAfter) *cursorAfter = after;
      return true;
    }
  }
  return insertPlainPaste(document, selection, offeredText, cursorAfter, shortened);
}

QStringList imageFilePatterns() {
  return {QStringLiteral("*.png"), QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"),
          QStringLiteral("*.gif"), QStringLiteral("*.webp"), QStringLiteral("*.bmp")};
}

// A title of nothing but spaces counts as none, so the text doesn't begin with empty lines;
// otherwise an empty line separates title and body.
QString noteAsText(const QString& title, const QString& plainBody) {
  if (title.trimmed().isEmpty()) return plainBody;
  return title + QLatin1String("\n\n") + plainBody;
}

}  // namespace tarvene
