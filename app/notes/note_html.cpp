/*
 * Converts a note's ops into HTML and wraps the result in a page with its own styles and content
 * policy. buildNoteHtmlPage writes the head, title and dates, takes the body from noteBodyToHtml
 * and adds the stickies. noteBodyToHtml feeds runs and pictures into a BodyWriter, which holds the
 * current line until a line break brings that line's attributes; tables and shapes bypass the
 * line. Note text is escaped as it is written, and colours, font names and sizes pass the
 * css...OrNull checks before they reach a style.
 */
#include "notes/note_html.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <cmath>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/print_service.h"
#include "notes/note_document.h"
#include "notes/note_embeds.h"
#include "notes/note_images.h"
#include "notes/note_links.h"
#include "notes/note_look.h"
#include "notes/note_shapes.h"
#include "notes/note_store.h"
#include "notes/paper_style.h"

namespace tarvene {

using nlohmann::ordered_json;

namespace {

QString htmlText(const std::string& text) { return QString::fromStdString(text); }

// Whole-string patterns: a bare "$" would also match before a final line break,
// and "#fff\n" must not pass as a colour.
QRegularExpression wholeString(const char* pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)));
}
bool isCssColor(const QString& text) {
  // The pattern is static so that it is compiled once, not for every run of a long note.
  static const QRegularExpression re = wholeString("#[0-9a-fA-F]{3,8}");
  return re.match(text).hasMatch();
}
// Letters and digits of any script, blank, underscore, hyphen, full stop.
bool isCssName(const QString& text) {
  static const QRegularExpression re = wholeString("[\\p{L}\\p{N} _\\-.]+");
  return re.match(text).hasMatch();
}
// ASCII digits only: a size is written into CSS as it is.
bool isCssSize(const QString& text) {
  static const QRegularExpression re = wholeString("[0-9]{1,3}(\\.[0-9]{1,2})?");
  return re.match(text).hasMatch();
}

// Only a JSON true counts; the text "true" or the number 1 does not switch a style on.
bool htmlIsTrue(const ordered_json& attributes, const char* key) {
  const auto it = attributes.find(key);
  return it != attributes.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::string> htmlTextOf(const ordered_json& attributes, const char* key) {
  const auto it = attributes.find(key);
  if (it == attributes.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::int64_t> integerOf(const ordered_json& attributes, const char* key) {
  const auto it = attributes.find(key);
  if (it == attributes.end() || !it->is_number_integer()) return std::nullopt;
  // An unsigned value above the signed range is capped before the cast, which would otherwise make
  // it negative. A huge indent thus stays huge and ends at the top of its range in flush.
  if (it->is_number_unsigned())
    return static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT64_MAX));
  return it->get<std::int64_t>();
}

// The shortest text that reads back as the same double, whole numbers with ".0".
QString doubleText(double value) { return htmlText(ordered_json(value).dump()); }

QString cssHex(QColor color) { return color.name(QColor::HexRgb).toLower(); }

// Builds the run from the inside out: escaped text, then character tags, then the link, then the
// style span. A bold, linked "a<b" becomes an anchor around a b element around "a&lt;b". The
// attributes must be a JSON object, since value() throws on other types.
QString inlineRun(const QString& piece, const ordered_json& a) {
  // Escaping comes first, so that the tags added below stay markup.
  QString r = escapeHtmlText(piece);
  QStringList styles;
  // A missing attribute is read as null, which the check refuses like any other value that is not
  // text.
  if (const auto c = cssColorOrNull(a.value("color", ordered_json()))) styles << QStringLiteral("color:") + *c;
  if (const auto c = cssColorOrNull(a.value("background", ordered_json())))
    styles << QStringLiteral("background:") + *c;
  if (const auto f = cssNameOrNull(a.value("font", ordered_json())))
    styles << QStringLiteral("font-family:\"") + *f + QLatin1Char('"');
  if (const auto s = cssSizeOrNull(a.value("size", ordered_json())))
    styles << QStringLiteral("font-size:") + *s + QStringLiteral("px");
  auto wrap = [&r](const char* tag) {
    r = QStringLiteral("<%1>").arg(QLatin1String(tag)) + r + QStringLiteral("</%1>").arg(QLatin1String(tag));
  };
  if (htmlIsTrue(a, "bold")) wrap("b");
  if (htmlIsTrue(a, "italic")) wrap("i");
  if (htmlIsTrue(a, "underline")) wrap("u");
  if (htmlIsTrue(a, "strike")) wrap("s");
  if (const auto script = htmlTextOf(a, "script")) {
    if (*script == "sub")
      wrap("sub");
    else if (*script == "super")
      wrap("sup");
  }
  if (const auto link = htmlTextOf(a, "link")) {
    // Only web and mail addresses become links. An address with another scheme, with none, or one
    // that QUrl cannot read leaves the run as plain styled text.
    const QUrl url(htmlText(*link));
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto"))
      r = QStringLiteral("<a href=\"") + escapeNoteAttribute(htmlText(*link)) + QStringLiteral("\">") + r +
          QStringLiteral("</a>");
  }
  // The joined styles are escaped because a font family stands in double quotes, which would
  // otherwise end the style attribute.
  if (!styles.isEmpty())
    r = QStringLiteral("<span style=\"") + escapeNoteAttribute(styles.join(QLatin1Char(';'))) + QStringLiteral("\">") +
        r + QStringLiteral("</span>");
  return r;
}

// The converter's state across operations: the current line and the open list.
class BodyWriter {
 public:
  void append(const QString& html) { line_ += html; }
  bool lineEmpty() const { return line_.isEmpty(); }

  // Ends the current line with the attributes of its line break. The buffer is emptied first, so
  // each way out leaves the writer ready for the next line.
  void flush(const ordered_json& a) {
    const QString content = line_;
    line_.clear();
    if (const auto it = a.find("list"); it != a.end()) {
      // A list value that is no text or is unknown counts as a bullet. Checked and unchecked items
      // are bullets too, so they share one list with plain bullets and differ only by the mark in
      // front.
      const std::string list = it->is_string() ? it->get<std::string>() : std::string();
      const QString type = list == "ordered" ? QStringLiteral("ordered") : QStringLiteral("bullet");
      // A list stays open over neighbouring lines of the same type. Going from ordered to bullet
      // closes the ol element before the ul opens.
      if (type != openList_) {
        closeList();
        out_ += type == QLatin1String("ordered") ? QStringLiteral("<ol>") : QStringLiteral("<ul>");
        openList_ = type;
      }
      const QString prefix = list == "checked"     ? QStringLiteral("☑ ")
                             : list == "unchecked" ? QStringLiteral("☐ ")
                                                   : QString();
      out_ += QStringLiteral("<li>") + prefix + content + QStringLiteral("</li>");
      return;
    }
    // A line outside a list ends the open one, so ordered items after it start a new list that
    // counts from 1 again.
    closeList();
    QStringList styles;
    // The value goes into CSS as it is, so only these four words are let through; with another one
    // the line has no alignment style.
    if (const auto align = htmlTextOf(a, "align");
        align && (*align == "left" || *align == "center" || *align == "right" || *align == "justify"))
      styles << QStringLiteral("text-align:") + htmlText(*align);
    // Each step is 24 pixels and the level is held to 0 to 8: level 3 gives 72px, level 20 gives
    // 192px and a negative one 0px.
    if (const auto indent = integerOf(a, "indent"))
      styles << QStringLiteral("margin-left:%1px").arg(std::clamp<std::int64_t>(*indent, 0, 8) * 24);
    const QString s =
        styles.isEmpty() ? QString() : QStringLiteral(" style=\"") + styles.join(QLatin1Char(';')) + QLatin1Char('"');
    // Levels move down by one because h1 is the page's title: level 1 becomes h2 and level 5
    // becomes h6. Level 6 would need an h7, which HTML does not have, so it goes on to the quote
    // and paragraph cases.
    if (const auto header = integerOf(a, "header"); header && *header >= 1 && *header <= 5) {
      const QString tag = QStringLiteral("h%1").arg(*header + 1);
      out_ += QLatin1Char('<') + tag + s + QLatin1Char('>') + content + QStringLiteral("</") + tag + QLatin1Char('>');
    } else if (htmlIsTrue(a, "blockquote")) {
      out_ += QStringLiteral("<blockquote>") + content + QStringLiteral("</blockquote>");
    } else {
      // The blank gives an empty line some content, so that it still takes up a line on the page.
      out_ += QStringLiteral("<p") + s + QLatin1Char('>') + (content.isEmpty() ? QStringLiteral("&nbsp;") : content) +
              QStringLiteral("</p>");
    }
  }

  void closeList() {
    // With no list open this does nothing, so callers need not check first.
    if (openList_.isEmpty()) return;
    out_ += openList_ == QLatin1String("ordered") ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
    openList_.clear();
  }

  // Writes straight to the output, past the line buffer. The caller must flush an unfinished line
  // and close the list before, or the block would land ahead of that line or inside the list.
  void block(const QString& html) { out_ += html; }
  QString finish() {
    // Text after the last line break has no line attributes and becomes a plain paragraph. A note
    // that ends in a line break has an empty buffer here and gets no extra paragraph.
    if (!line_.isEmpty()) flush(ordered_json::object());
    closeList();
    return out_;
  }

 private:
  QString line_;
  QString openList_;
  QString out_;
};

// Gives the img element for a picture, or an empty string when it cannot be shown, which leaves
// the line around it unchanged.
QString imageHtml(UserDatabase* userDb, const QString& source, const ordered_json& attributes) {
  QString address;
  if (source.startsWith(kNoteImageScheme)) {
    // A stored picture is written into the page as base64, so the page needs no file beside it.
    // Without a database or without the bytes the picture is left out.
    const auto bytes = userDb ? loadNoteImage(*userDb, source) : std::nullopt;
    if (!bytes) return {};
    address = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes->toBase64());
  } else if (source.startsWith(QLatin1String("data:image/")) && source.size() <= kMaxDataImageSourceLength) {
    address = source;
  } else {
    // Web addresses end up here as well; the page's policy allows images from data addresses only.
    return {};
  }
  QString html = QStringLiteral("<img src=\"") + escapeNoteAttribute(address) + QStringLiteral("\" alt=\"\"");
  // The stored height is written as a maximum, so a picture smaller than that is not stretched.
  if (const auto h = cssSizeOrNull(attributes.value("height", ordered_json())))
    html += QStringLiteral(" style=\"max-height:") + *h + QStringLiteral("px\"");
  return html + QLatin1Char('>');
}

}  // namespace

QString escapeNoteAttribute(const QString& text) {
  // The quote is replaced after the basic escaping; the other way round, the ampersand of "&quot;"
  // would be escaped once more.
  return escapeHtmlText(text).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

std::optional<QString> cssSizeOrNull(const ordered_json& value) {
  if (value.is_number()) {
    const double v = value.get<double>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(v > 0 && v < 2000)) return std::nullopt;
    // Integers keep their digits and floats their fraction: 17 gives "17" and 17.5 gives "17.5".
    return value.is_number_integer() ? htmlText(value.dump()) : doubleText(v);
  }
  if (value.is_string()) {
    const QString text = htmlText(value.get<std::string>());
    if (isCssSize(text)) return text;
  }
  return std::nullopt;
}

std::optional<QString> cssNameOrNull(const QString& value) {
  if (isCssName(value)) return value;
  return std::nullopt;
}

std::optional<QString> cssNameOrNull(const ordered_json& value) {
  if (!value.is_string()) return std::nullopt;
  return cssNameOrNull(htmlText(value.get<std::string>()));
}

std::optional<QString> cssColorOrNull(const ordered_json& value) {
  if (!value.is_string()) return std::nullopt;
  const QString text = htmlText(value.get<std::string>());
  if (isCssColor(text)) return text;
  return std::nullopt;
}

QString embedToHtml(const std::string& type, const ordered_json& value) {
  if (type == kTableEmbed) {
    QString html = QStringLiteral("<table class=\"note-table\"><tbody>");
    const std::vector<QStringList> rows = parseTableCells(value);
    for (size_t r = 0; r < rows.size(); ++r) {
      html += QStringLiteral("<tr>");
      // The first row becomes header cells. parseTableCells gives at least one row, so the table
      // is never without them.
      const QLatin1String tag = r == 0 ? QLatin1String("th") : QLatin1String("td");
      for (const QString& cell : rows[r])
        html += QStringLiteral("<%1>").arg(tag) + escapeHtmlText(cell) + QStringLiteral("</%1>").arg(tag);
      html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</tbody></table>");
  }
  if (type == kShapeEmbed) {
    const ordered_json data = embedDataMap(value);
    const QString kind = shapeKindOf(data);
    // The mask keeps the low 24 bits, dropping any above the colour, and the padding keeps leading
    // zeros: 0xFF00AB12 becomes "#00ab12".
    const QString c = QStringLiteral("#%1")
                          .arg(static_cast<quint32>(shapeColorOf(data)) & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                          .toLower();
    // Halves away from zero, like the dialog's captions.
    const long width =
        std::lround(clampedNumberOf(data, "width", kShapeDefaultWidth, kShapeMinWidth, kShapeMaxWidth) * 100);
    // The height is a pixel count, while the width above is a share turned into a percentage: 0.5
    // becomes 50%.
    const long height =
        std::lround(clampedNumberOf(data, "height", kShapeDefaultHeight, kShapeMinHeight, kShapeMaxHeight));
    // Lines and arrows draw just a bottom border; an arrow also gets its head as a character after
    // the text.
    const bool flat = kind == QLatin1String("line") || kind == QLatin1String("arrow");
    // The shape's text is joined on after arg() has run, so a "%1" typed by the user is not taken
    // for a placeholder. The colour fills %3 twice, for the text and for the border.
    return QStringLiteral("<div class=\"note-shape\" style=\"width:%1%;min-height:%2px;color:%3;%4:2px solid %3;%5\">")
               .arg(width)
               .arg(height)
               .arg(c, flat ? QStringLiteral("border-bottom") : QStringLiteral("border"),
                    kind == QLatin1String("oval") ? QStringLiteral("border-radius:50%;") : QString()) +
           escapeHtmlText(embedTextOf(data, "text")) +
           (kind == QLatin1String("arrow") ? QStringLiteral(" →") : QString()) + QStringLiteral("</div>");
  }
  return {};
}

QString noteBodyToHtml(UserDatabase* userDb, const Note& note) {
  NoteOps ops;
  if (note.rich) {
    if (auto decoded = decodeNoteOps(*note.rich)) ops = std::move(*decoded);
  }
  // Without a rich body, or when it does not decode to an array, the plain body stands in as a
  // single insert. The added line break closes its last line, so "a\nb" gives two paragraphs by
  // the same path as rich text.
  if (!ops.is_array()) ops = ordered_json::array({{{"insert", (note.body + QLatin1Char('\n')).toStdString()}}});
  BodyWriter writer;
  for (const ordered_json& op : ops) {
    if (!op.is_object()) continue;
    const auto insert = op.find("insert");
    if (insert == op.end()) continue;
    // Anything but an object is replaced by an empty one, since the helpers look keys up with
    // calls that need an object.
    const ordered_json attributes =
        op.contains("attributes") && op["attributes"].is_object() ? op["attributes"] : ordered_json::object();
    if (insert->is_object()) {
      const char* blockType = insert->contains(kTableEmbed)   ? kTableEmbed
                              : insert->contains(kShapeEmbed) ? kShapeEmbed
                                                              : nullptr;
      if (blockType) {
        // A table or shape cannot stand inside a paragraph, so a line begun before it is written
        // out first. It gets no attributes, because its line break has not been reached yet.
        if (!writer.lineEmpty()) writer.flush(ordered_json::object());
        writer.closeList();
        writer.block(embedToHtml(blockType, (*insert)[blockType]));
        continue;
      }
      const auto image = insert->find("image");
      if (image == insert->end() || !image->is_string()) continue;
      // A picture stays in the current line, between the text before and after it.
      writer.append(imageHtml(userDb, htmlText(image->get<std::string>()), attributes));
      continue;
    }
    if (!insert->is_string()) continue;
    // Splitting "a\nb\n" gives "a", "b" and an empty piece: two lines are flushed and nothing is
    // left over.
    const QStringList pieces = htmlText(insert->get<std::string>()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      if (!pieces[i].isEmpty()) writer.append(inlineRun(pieces[i], attributes));
      // The line takes its attributes from the op that holds its line break. "Title" followed by a
      // line break with header 1 gives one h2, though the text's own op knows nothing of the
      // heading.
      if (i + 1 < pieces.size()) writer.flush(attributes);
    }
  }
  return writer.finish();
}

std::optional<QString> noteFontFamily(const AppController& controller, const std::optional<QString>& fontId) {
  if (!fontId) return std::nullopt;
  if (fontId->startsWith(QLatin1String("module:"))) {
    // Both prefixes are seven characters long, which is what mid(7) cuts off. A font module that
    // is not loaded gives none, and the page uses its fallbacks.
    const auto it = controller.fontFamilies.find(fontId->mid(7));
    if (it == controller.fontFamilies.end()) return std::nullopt;
    return it->second;
  }
  if (fontId->startsWith(QLatin1String("system:"))) return fontId->mid(7);
  return std::nullopt;
}

// Inline styles must be allowed by the policy, because lines, runs, shapes and stickies carry
// style attributes. Scripts fall under default-src 'none' unless a nonce is given, and the same
// nonce must then stand in the policy and on the script element.
QString buildNoteHtmlPage(AppController& controller, const Note& note, const std::optional<QString>& nonce) {
  const PaperStyle& style = paperStyleOf(note.look.paper);
  const QString title = escapeHtmlText(noteDisplayTitle(note));
  QString html = QStringLiteral("<!doctype html><html lang=\"") + uiLangCode(uiLang()) +
                 QStringLiteral(
                     "\"><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
                     "content=\"default-src 'none'; img-src data:; style-src 'unsafe-inline'");
  if (nonce) html += QStringLiteral("; script-src 'nonce-") + *nonce + QLatin1Char('\'');
  html += QStringLiteral("\"><title>") + title + QStringLiteral("</title>");
  html += QStringLiteral("<style>body{max-width:820px;margin:32px auto;padding:24px 32px;background:") +
          cssHex(style.background) + QStringLiteral(";color:") + cssHex(style.text) + QStringLiteral(";font-family:");
  // A system family is whatever text the font id holds, so it is checked before it goes into the
  // style sheet. If it fails, the list simply starts with the fixed fallbacks.
  if (const auto family = noteFontFamily(controller, note.look.font))
    if (const auto safe = cssNameOrNull(*family)) html += QLatin1Char('"') + *safe + QStringLiteral("\",");
  // The pre-wrap rules keep repeated blanks and tabs of the note, which HTML would otherwise fold
  // into one. The print rules hide the button and drop the paper colours for black on white.
  html += QStringLiteral("\"Malgun Gothic\",sans-serif;font-size:") + doubleText(note.look.size) +
          QStringLiteral("px;line-height:") + doubleText(note.look.lineSpacing) +
          QStringLiteral("}img{max-width:100%}blockquote{border-left:4px solid ") + cssHex(style.line) +
          QStringLiteral(
              ";margin:0;padding-left:12px;font-style:italic}p{margin:0;min-height:1em;white-space:pre-wrap;"
              "overflow-wrap:anywhere}li{white-space:pre-wrap}.note-table{border-collapse:collapse;width:100%;margin:"
              "12px 0;table-layout:fixed}.note-table td,.note-table th{border:1px solid #888;padding:8px;white-space:"
              "pre-wrap;overflow-wrap:anywhere}.note-table th{background:#f1f1f1;color:#111}.note-shape{margin:12px "
              "auto;display:flex;align-items:center;justify-content:center;white-space:pre-wrap;break-inside:avoid}.d{"
              "font-size:12px;opacity:.6}.controls{margin-bottom:20px}button{padding:10px 18px;cursor:pointer}@page{"
              "size:A4;margin:16mm}@media print{.controls{display:none}body{margin:0;padding:0;max-width:none;"
              "background:white;color:black}thead{display:table-header-group}tr,img{break-inside:avoid}}</style></"
              "head><body>");
  if (nonce)
    html += QStringLiteral("<div class=\"controls\"><button id=\"print\">") +
            escapeHtmlText(localize("인쇄 / PDF 저장")) + QStringLiteral("</button></div>");
  // The display title was escaped above, so it goes in as it is; the note's own title is escaped
  // here.
  html +=
      QStringLiteral("<h1>") + (note.title.isEmpty() ? title : escapeHtmlText(note.title)) + QStringLiteral("</h1>");
  html += localize("<p class=\"d\">만든 날 {0} · 고친 날 {1}</p>",
                   {formatNoteDateTime(note.created), formatNoteDateTime(note.updated)});
  html += noteBodyToHtml(controller.userDatabase.get(), note);
  // Stickies follow the body in their stored order, as coloured paragraphs rather than at a place
  // on the page.
  for (const NoteSticky& sticky : note.look.stickies)
    html += QStringLiteral("<p style=\"background:") + stickyFill(sticky.color).name() +
            QStringLiteral(";padding:10px;width:200px\">") + escapeHtmlText(sticky.text) + QStringLiteral("</p>");
  // The script stands at the end of the body because it looks up the button at once, and the
  // button must exist by then.
  if (nonce)
    html += QStringLiteral("<script nonce=\"") + *nonce +
            QStringLiteral("\">document.getElementById(\"print\").onclick=()=>window.print();</script>");
  return html + QStringLiteral("</body></html>");
}

QString safeFileName(const QString& title) {
  QString name = title;
  // Each refused character becomes one blank and blanks are not merged: "a/b: c" becomes "a b  c",
  // with two blanks before the c.
  for (QChar& c : name)
    if (QStringLiteral("\\/:*?\"<>|\n\r\t").contains(c)) c = QLatin1Char(' ');
  name = name.trimmed();
  if (name.isEmpty()) name = localizeIn("note-file", "노트");
  // Cutting by graphemes keeps an emoji or an accented letter at the limit from being split in
  // half.
  return firstGraphemes(name, 40);
}

}  // namespace tarvene
