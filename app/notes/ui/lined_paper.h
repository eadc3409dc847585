#pragma once
// The rules of a lined paper drawn exactly under the text lines of the note
// body: 3 px under every real baseline (wrapped lines and headings included),
// none in lines that hold a picture, shape or table, and a band of the paper's
// colour that hides the page's evenly spaced rules behind the body.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <vector>

class QTextDocument;
class QTextEdit;

namespace tarvene {

// The rule positions in document coordinates, ascending; two closer than 1 px
// are one rule, at the position found first. Only lines laid out count.
std::vector<double> linedPaperRules(const QTextDocument& document);
// The same for the blocks that reach into top..bottom only (a paint's stretch):
// the blocks above it are skipped by halving, not walked.
std::vector<double> linedPaperRules(const QTextDocument& document, double top, double bottom);

// The height of the document's text without laying the rest of a long note out:
// the toolkit lays a long document out only as far as it has been shown, and the
// height beyond is estimated from the share of the text laid out so far (exact
// once the last block is laid out).
double laidOutTextHeight(const QTextDocument& document);
// Lays the document out down to y (document coordinates), not beyond.
void layOutDownTo(const QTextDocument& document, double y);

// Lies under the body editor (a sibling below it) and spans the body's box with
// the gutter (the page's left padding) to its left and 20 px to its right.
class LinedPaper : public QWidget {
  Q_OBJECT
 public:
  explicit LinedPaper(QWidget* parent = nullptr);
  void setPaper(const QColor& line, const QColor& background, double gutter, bool marginLine);
  void setBody(QTextEdit* body);

  const QColor& lineColor() const { return line_; }
  const QColor& background() const { return background_; }
  double gutter() const { return gutter_; }
  bool marginLine() const { return marginLine_; }
  // The rules as drawn, in this widget's coordinates: all of those laid out, or
  // those of the blocks reaching into top..bottom.
  std::vector<double> ruleYs() const;
  std::vector<double> ruleYs(double top, double bottom) const;
  // Where the body's text ends, in this box's coordinates: the band and its rules stop there.
  double textBottom() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor line_, background_;
  double gutter_ = 24;
  bool marginLine_ = false;
  QPointer<QTextEdit> body_;
};

}  // namespace tarvene
