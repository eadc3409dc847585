#pragma once
// The note's embeds as blocks inside the body editor: pictures, shapes and
// tables. Every block is a whole number of note lines high, so the text after
// it stays on the paper's line grid. The geometry is plain functions that tests
// check without a window; NoteEmbedViews draws it for the editor's layout.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QTextObjectInterface>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "notes/note_document.h"

namespace tarvene {

class UserDatabase;

// Lines of height `lineHeight` that hold `content` plus `space` (both margins together).
int embedBlockLines(double content, double space, int lineHeight);

// A shape: its content height is its clamped "height"; 12 px free above and below.
struct ShapeBlockGeometry {
  double blockHeight = 0;
  QRectF box;  // the figure's box inside the block
};
ShapeBlockGeometry shapeBlockGeometry(const nlohmann::ordered_json& data, double availableWidth, int lineHeight);

// A table: at least the line's width, 110 px per column when that is wider;
// rows as tall as their tallest wrapped cell.
struct TableBlockGeometry {
  double width = 0;
  double blockHeight = 0;
  double contentHeight = 0;
  double wrapWidth = 0;  // the width a cell's text wraps at
  std::vector<double> rowHeights;
};
// The cells' text style: `font` at line height 1.4, the first row bold.
TableBlockGeometry tableBlockGeometry(const std::vector<QStringList>& rows, double availableWidth, const QFont& font,
                                      int lineHeight);

// A picture: its height attribute (280 without one, 60..600) plus 8 px above and below.
double imageBlockHeight(const nlohmann::ordered_json& attributes, int lineHeight);

// What a tap on a shape or table block changes: {"remove": true} deletes the
// embed, any other map replaces its data in place. The cursor position after,
// or none when nothing is there to change.
std::optional<int> applyBlockEmbedResult(QTextDocument& document, int offset, const nlohmann::ordered_json& result);

// The hints shown over a block.
QString blockEmbedHint(const std::string& type);

// The painter of the three block kinds, registered on the body's layout.
class NoteEmbedViews : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  NoteEmbedViews(UserDatabase* userDb, QObject* parent);
  // The page's line height L in whole pixels; blocks are multiples of it.
  void setLineHeight(int lineHeight) { lineHeight_ = std::max(1, lineHeight); }
  int lineHeight() const { return lineHeight_; }
  // The block under the pointer is drawn with a highlight.
  void setHoveredPosition(int position) { hovered_ = position; }

  QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                  const QTextFormat& format) override;

  // The decoded picture of a source, or a null image (not showable, missing, undecodable).
  QImage imageOf(const QString& source);

 private:
  UserDatabase* userDb_;
  int lineHeight_ = 29;
  int hovered_ = -1;
  QHash<QString, QImage> images_;
};

// The width a block may use on the editor's line.
double embedAvailableWidth(const QTextDocument& document);

}  // namespace tarvene
