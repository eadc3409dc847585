/*
 * Measures and paints the pictures, shapes and tables that sit in a note's text as single object
 * characters. The text layout first asks intrinsicSize how much room a block takes and later has
 * drawObject paint it. Both rebuild the embed from the JSON strings kept in the character's format
 * and run the same geometry functions, so they must be given the same width, font and line height
 * to agree. Decoded pictures are shared between paints through a cache keyed by source. After an
 * edit, applyBlockEmbedResult removes or swaps the character itself.
 */
#include "notes/ui/note_embed_views.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/l10n/localize.h"
#include "notes/note_embeds.h"
#include "notes/note_images.h"
#include "notes/note_shapes.h"
#include "notes/ui/note_editing.h"

namespace tarvene {

using nlohmann::ordered_json;

namespace {

constexpr double kBlockSpace = 12;  // above and below a shape or table
constexpr double kImageSpace = 8;   // above and below a picture
constexpr double kCellPadding = 8;  // inside every table cell
constexpr double kMinColumnWidth = 110;
constexpr double kTextLineFactor = 1.4;
constexpr double kMissingBoxHeight = 80;
const QColor kEmbedInk(0, 0, 0, 0xDD);
const QColor kTableBorder(0x9E, 0x9E, 0x9E);
const QColor kTableHeader(0xF1, 0xF1, 0xF1);

// QFont reports a pixel size of -1 when it was set in points, so points are converted at 96 dpi:
// 12 pt becomes 16 px.
double pixelSizeOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return font.pointSizeF() * 96.0 / 72.0;
}

// A cell's or a shape's text laid out at `width`; empty text measures as one blank.
struct LaidText {
  std::unique_ptr<QTextLayout> layout;
  double lineHeight = 0;
  int lines = 0;
};
LaidText layText(QString text, const QFont& font, double width, Qt::Alignment align, int maxLines = 0) {
  if (text.isEmpty()) text = QStringLiteral(" ");
  // QTextLayout handles a single paragraph, so typed line breaks have to become line separators to
  // force a new line.
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  LaidText laid;
  laid.layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option(align);
  // A long word without blanks is broken anywhere instead of running out of its cell or figure.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  laid.layout->setTextOption(option);
  laid.lineHeight = kTextLineFactor * pixelSizeOf(font);
  laid.layout->beginLayout();
  while (true) {
    QTextLine line = laid.layout->createLine();
    if (!line.isValid()) break;
    // Callers subtract padding from the width, which can leave nothing or less; one pixel is the
    // least a line gets.
    line.setLineWidth(std::max(1.0, width));
    // Each line centred in its 1.4 × size slot.
    line.setPosition(QPointF(0, laid.lines * laid.lineHeight + (laid.lineHeight - line.height()) / 2));
    ++laid.lines;
    if (maxLines > 0 && laid.lines == maxLines) break;
  }
  laid.layout->endLayout();
  return laid;
}

// The payload sits in the insert under the embed's own type name. A missing key or a non-object
// insert gives a JSON null.
ordered_json embedValueOf(const NoteEmbed& embed) {
  if (!embed.insert.is_object()) return {};
  const auto it = embed.insert.find(embed.type);
  return it == embed.insert.end() ? ordered_json() : *it;
}

NoteEmbed embedOfFormat(const QTextFormat& format) {
  NoteEmbed embed;
  embed.type = format.property(notedoc::EmbedType).toString().toStdString();
  // Parsing runs with exceptions off, so broken text comes back as a discarded value. That is
  // turned into an empty object below, and later lookups just find nothing instead of throwing
  // inside Qt's layout or paint calls.
  embed.insert = ordered_json::parse(format.property(notedoc::EmbedInsert).toString().toStdString(), nullptr, false);
  embed.attributes =
      ordered_json::parse(format.property(notedoc::InlineAttributes).toString().toStdString(), nullptr, false);
  if (embed.attributes.is_discarded()) embed.attributes = ordered_json::object();
  if (embed.insert.is_discarded()) embed.insert = ordered_json::object();
  return embed;
}

QString imageSourceOf(const NoteEmbed& embed) {
  const ordered_json value = embedValueOf(embed);
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QFont embedFont(const QTextDocument& document) { return document.defaultFont(); }

// The page's ink: dark on the light papers, light on the blackboard and a dark theme.
QColor inkOf(const QTextDocument& document) {
  // Only a document whose direct parent is a widget takes that widget's text colour; with any
  // other parent, or none, the fixed dark ink is used.
  if (const auto* editor = qobject_cast<const QWidget*>(document.parent()))
    return editor->palette().color(QPalette::Text);
  return kEmbedInk;
}

void drawMissingImageBox(QPainter& p, const QRectF& box, QColor ink) {
  QColor tint = ink;
  tint.setAlpha(31);
  p.fillRect(box, tint);
  p.setPen(ink);
  p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, localize("그림을 찾을 수 없습니다"));
}

}  // namespace

// A text width that is not set is negative, and the page width stands in for it. With a width of
// 600 and a margin of 4 the result is 600 - 8 - 4 = 588; it never drops below 80.
double embedAvailableWidth(const QTextDocument& document) {
  const qreal width = document.textWidth() > 0 ? document.textWidth() : document.pageSize().width();
  // What a line offers after the document's margins, and a little for the cursor.
  return std::max<qreal>(80, width - 2 * document.documentMargin() - 4);
}

// Rounds up to whole lines: 100 px of content with 24 px of space at line height 29 is 124 / 29 =
// 4.28, so 5 lines. The lower bound of 1 prevents a division by zero.
int embedBlockLines(double content, double space, int lineHeight) {
  return static_cast<int>(std::ceil((content + space) / std::max(1, lineHeight)));
}

ShapeBlockGeometry shapeBlockGeometry(const ordered_json& data, double availableWidth, int lineHeight) {
  const ordered_json map = embedDataMap(data);
  const double height = clampedNumberOf(map, "height", kShapeDefaultHeight, kShapeMinHeight, kShapeMaxHeight);
  const double width = clampedNumberOf(map, "width", kShapeDefaultWidth, kShapeMinWidth, kShapeMaxWidth);
  ShapeBlockGeometry g;
  g.blockHeight = embedBlockLines(height, 2 * kBlockSpace, lineHeight) * lineHeight;
  // The slack from rounding goes into the figure, not the margins. A height of 100 at line height
  // 29 gives a 145 px block, and the box grows to 145 - 24 = 121.
  const double boxHeight = std::max(height, g.blockHeight - 2 * kBlockSpace);
  // The stored width is a share of the line: 0.5 of 600 gives a box 300 wide, centred at x = 150.
  const double boxWidth = width * availableWidth;
  g.box = QRectF((availableWidth - boxWidth) / 2, kBlockSpace, boxWidth, boxHeight);
  return g;
}

TableBlockGeometry tableBlockGeometry(const std::vector<QStringList>& rows, double availableWidth, const QFont& font,
                                      int lineHeight) {
  TableBlockGeometry g;
  const int columns = rows.empty() ? 1 : std::max<int>(1, static_cast<int>(rows.front().size()));
  // The first row sets the column count. Six columns on a 600 px line need 660 px, so the table
  // becomes wider than the line, and each cell wraps at 110 - 16 = 94.
  g.width = std::max(availableWidth, kMinColumnWidth * columns);
  g.wrapWidth = g.width / columns - 2 * kCellPadding;
  QFont bold = font;
  bold.setWeight(QFont::Bold);
  // One pixel above and one below the rows, matching the extra pixel at which drawObject starts
  // the first row.
  g.contentHeight = 2;
  for (size_t r = 0; r < rows.size(); ++r) {
    double tallest = 0;
    for (const QString& cell : rows[r]) {
      // The first row is measured in bold because it is drawn in bold, and wider letters may wrap
      // into more lines.
      const LaidText laid = layText(cell, r == 0 ? bold : font, g.wrapWidth, Qt::AlignLeft);
      tallest = std::max(tallest, laid.lines * laid.lineHeight + 2 * kCellPadding + 2);
    }
    g.rowHeights.push_back(tallest);
    g.contentHeight += tallest;
  }
  g.blockHeight = embedBlockLines(g.contentHeight, 2 * kBlockSpace, lineHeight) * lineHeight;
  return g;
}

// Only the height attribute counts, so the layout can reserve the room without decoding the
// picture.
double imageBlockHeight(const ordered_json& attributes, int lineHeight) {
  return embedBlockLines(imageHeightOf(attributes), 2 * kImageSpace, lineHeight) * lineHeight;
}

// Only a shape or table at the offset is touched; anything else returns none. After a removal the
// cursor belongs where the embed stood, after a replacement just behind the new character.
std::optional<int> applyBlockEmbedResult(QTextDocument& document, int offset, const ordered_json& result) {
  const auto embed = noteEmbedAt(document, offset);
  if (!embed || (embed->type != kShapeEmbed && embed->type != kTableEmbed)) return std::nullopt;
  QTextCursor cursor(&document);
  cursor.setPosition(offset);
  cursor.setPosition(offset + 1, QTextCursor::KeepAnchor);
  const auto remove = result.find("remove");
  // Only a boolean true removes the embed. A "remove" of false or of another type falls through,
  // and the whole map is stored as data.
  if (remove != result.end() && remove->is_boolean() && remove->get<bool>()) {
    cursor.removeSelectedText();
    return offset;
  }
  ordered_json insert = ordered_json::object();
  insert[embed->type] = compactJson(result);
  // The edit block makes removal and insertion a single undo step. The old attributes are carried
  // over to the new character.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), noteEmbedFormat(insert, embed->attributes));
  cursor.endEditBlock();
  return offset + 1;
}

QString blockEmbedHint(const std::string& type) {
  return type == "image" ? localize("그림 크기 조절") : localize("눌러서 편집");
}

NoteEmbedViews::NoteEmbedViews(UserDatabase* userDb, QObject* parent) : QObject(parent), userDb_(userDb) {}

QImage NoteEmbedViews::imageOf(const QString& source) {
  // A source names bytes that never change (a new picture gets a new row), so
  // one decode per source is enough.
  if (const auto it = images_.constFind(source); it != images_.constEnd()) return *it;
  QImage image;
  if (const auto bytes = imageBytesOfSource(userDb_, source)) image.loadFromData(*bytes);
  // A failed load is stored as a null image as well, so repeated paints do not go back to the
  // database for it.
  images_.insert(source, image);
  return image;
}

// Widths and heights here must match what drawObject recomputes. A picture claims the full line
// however narrow it is, while a table may claim more than the line.
QSizeF NoteEmbedViews::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
  const NoteEmbed embed = embedOfFormat(format);
  const double width = embedAvailableWidth(*doc);
  if (embed.type == "image") return {width, imageBlockHeight(embed.attributes, lineHeight_)};
  if (embed.type == kShapeEmbed)
    return {width, shapeBlockGeometry(embedValueOf(embed), width, lineHeight_).blockHeight};
  if (embed.type == kTableEmbed) {
    const TableBlockGeometry g =
        tableBlockGeometry(parseTableCells(embedValueOf(embed)), width, embedFont(*doc), lineHeight_);
    return {g.width, g.blockHeight};
  }
  // An embed of another kind holds its place as one empty line.
  return {1, static_cast<double>(lineHeight_)};
}

void NoteEmbedViews::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                                const QTextFormat& format) {
  const NoteEmbed embed = embedOfFormat(format);
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // From here on the origin is the block's top left corner, until the final restore.
  p.translate(rect.topLeft());
  const double width = embedAvailableWidth(*doc);
  if (embed.type == "image") {
    const QImage image = imageOf(imageSourceOf(embed));
    const QRectF space(0, kImageSpace, rect.width(), rect.height() - 2 * kImageSpace);
    if (image.isNull()) {
      drawMissingImageBox(p, QRectF(0, kImageSpace, rect.width(), kMissingBoxHeight), inkOf(*doc));
    } else {
      // Scaled down to fit, never enlarged.
      const double scale = std::min({1.0, space.width() / image.width(), space.height() / image.height()});
      // A 1200 × 900 picture in a 600 × 264 space is scaled by 264 / 900 to 352 × 264 and starts
      // at x = 124.
      const QSizeF size(image.width() * scale, image.height() * scale);
      p.drawImage(QRectF(QPointF((space.width() - size.width()) / 2, space.top()), size), image);
    }
  } else if (embed.type == kShapeEmbed) {
    const ordered_json map = embedDataMap(embedValueOf(embed));
    const ShapeBlockGeometry g = shapeBlockGeometry(map, width, lineHeight_);
    const QColor color = QColor::fromRgba(static_cast<QRgb>(shapeColorOf(map)));
    p.save();
    p.translate(g.box.topLeft());
    ShapePainter{shapeKindOf(map), color}.paint(p, g.box.width(), g.box.height());
    const QString text = embedTextOf(map, "text");
    if (!text.isEmpty()) {
      QFont font = embedFont(*doc);
      font.setPixelSize(17);
      const double textWidth = g.box.width() - 48;
      LaidText laid = layText(text, font, textWidth, Qt::AlignHCenter, 8);
      // The text was cut when the last line laid out ends before the text does.
      const bool cut =
          laid.layout->lineCount() > 0 && laid.layout->lineAt(laid.layout->lineCount() - 1).textStart() +
                                                  laid.layout->lineAt(laid.layout->lineCount() - 1).textLength() <
                                              laid.layout->text().size();
      const double textHeight = laid.lines * laid.lineHeight;
      const QPointF at(24, (g.box.height() - textHeight) / 2);
      p.setPen(color);
      if (!cut) {
        laid.layout->draw(&p, at);
      } else {
        // The eighth line ends with an ellipsis.
        for (int i = 0; i + 1 < laid.layout->lineCount(); ++i) laid.layout->lineAt(i).draw(&p, at);
        const QTextLine last = laid.layout->lineAt(laid.layout->lineCount() - 1);
        // Everything from the last line's start is taken, not just that line's words, so
        // elidedText sees the whole remainder. Separators become blanks because it is drawn as one
        // line.
        const QString rest = laid.layout->text().mid(last.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
        const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, textWidth);
        p.setFont(font);
        p.drawText(QRectF(at.x(), at.y() + last.y(), textWidth, laid.lineHeight), Qt::AlignCenter, elided);
      }
    }
    p.restore();
  } else if (embed.type == kTableEmbed) {
    const std::vector<QStringList> rows = parseTableCells(embedValueOf(embed));
    const QFont font = embedFont(*doc);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    const TableBlockGeometry g = tableBlockGeometry(rows, width, font, lineHeight_);
    const int columns = rows.empty() ? 1 : static_cast<int>(rows.front().size());
    const double columnWidth = g.width / columns;
    double y = kBlockSpace + 1;
    // Without antialiasing the one-pixel borders stay crisp.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (size_t r = 0; r < rows.size(); ++r) {
      const double rowHeight = g.rowHeights[r];
      p.fillRect(QRectF(0, y, g.width, rowHeight), r == 0 ? kTableHeader : QColor(Qt::white));
      // The cells have their own light fill, so their text keeps the dark ink even where the
      // page's ink is light.
      p.setPen(kEmbedInk);
      for (int c = 0; c < columns; ++c) {
        // A row shorter than the first gets blank cells, since value() returns an empty string
        // past the end.
        const LaidText laid = layText(rows[r].value(c), r == 0 ? bold : font, g.wrapWidth, Qt::AlignLeft);
        laid.layout->draw(&p, QPointF(c * columnWidth + kCellPadding, y + kCellPadding + 1));
      }
      y += rowHeight;
    }
    // Borders on all sides and between all cells.
    p.setPen(QPen(kTableBorder, 1));
    const double top = kBlockSpace + 1;
    p.drawRect(QRectF(0.5, top, g.width - 1, y - top));
    double lineY = top;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
      lineY += g.rowHeights[r];
      p.drawLine(QPointF(0, lineY), QPointF(g.width, lineY));
    }
    for (int c = 1; c < columns; ++c) p.drawLine(QPointF(c * columnWidth, top), QPointF(c * columnWidth, y));
  }
  // Painted last, as a faint veil over the finished block. The initial hovered position of -1
  // matches no character.
  if (posInDocument == hovered_) p.fillRect(QRectF(QPointF(0, 0), rect.size()), QColor(0, 0, 0, 14));
  p.restore();
}

}  // namespace tarvene
