#include "notes/ui/lined_paper.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "notes/note_editor_styles.h"
#include "notes/paper_style.h"

namespace tarvene {

namespace {

bool laidOut(const QTextBlock& block) { return block.layout() && block.layout()->lineCount() > 0; }

// The last block laid out, by halving: the layout runs from the top, so the
// blocks laid out are the first ones. Invalid when none is.
QTextBlock lastLaidOutBlock(const QTextDocument& document) {
  if (!laidOut(document.firstBlock())) return {};
  int low = 0, high = document.blockCount() - 1;
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    if (laidOut(document.findBlockByNumber(middle)))
      low = middle;
    else
      high = middle - 1;
  }
  return document.findBlockByNumber(low);
}

// The first block laid out whose box reaches below y, by halving over the
// blocks laid out; invalid when none does.
QTextBlock firstLaidOutBlockBelow(const QTextDocument& document, double y) {
  const QTextBlock last = lastLaidOutBlock(document);
  if (!last.isValid()) return {};
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  if (layout->blockBoundingRect(last).bottom() < y) return {};
  int low = 0, high = last.blockNumber();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (layout->blockBoundingRect(document.findBlockByNumber(middle)).bottom() < y)
      low = middle + 1;
    else
      high = middle;
  }
  return document.findBlockByNumber(low);
}

void collectLinedRules(const QTextDocument& document, QTextBlock block, double bottom, std::vector<double>& rules) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  for (; block.isValid() && laidOut(block); block = block.next()) {
    const double top = layout->blockBoundingRect(block).top();
    if (top > bottom) break;
    if (isUnruledBlock(block)) continue;
    const QTextLayout* lines = block.layout();
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      const double y = top + line.y() + line.ascent() + 3;
      // The list stays sorted: a rule closer than 1 px to one found before is
      // that one. Lines come down the page, so the search ends at the list's end.
      const auto after = std::upper_bound(rules.begin(), rules.end(), y - 1.0);
      if (after != rules.end() && *after < y + 1.0) continue;
      rules.insert(std::upper_bound(after, rules.end(), y), y);
    }
  }
}

}  // namespace

std::vector<double> linedPaperRules(const QTextDocument& document) {
  std::vector<double> rules;
  collectLinedRules(document, document.firstBlock(), std::numeric_limits<double>::infinity(), rules);
  return rules;
}

std::vector<double> linedPaperRules(const QTextDocument& document, double top, double bottom) {
  std::vector<double> rules;
  collectLinedRules(document, firstLaidOutBlockBelow(document, top), bottom, rules);
  return rules;
}

void layOutDownTo(const QTextDocument& document, double y) {
  // A hit test lays the document out as far as the point it looks at.
  document.documentLayout()->hitTest(QPointF(0, y), Qt::FuzzyHit);
}

double laidOutTextHeight(const QTextDocument& document) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const QTextBlock last = document.lastBlock();
  if (!last.isValid() || laidOut(last)) return layout->documentSize().height();
  if (!laidOut(document.firstBlock())) layOutDownTo(document, 0);
  const QTextBlock frontier = lastLaidOutBlock(document);
  if (!frontier.isValid()) return document.documentMargin() * 2;
  const double bottom = layout->blockBoundingRect(frontier).bottom();
  const double share = double(frontier.position() + frontier.length()) / std::max(1, document.characterCount());
  return bottom / std::clamp(share, 1e-6, 1.0) + document.documentMargin();
}

LinedPaper::LinedPaper(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("note-lined-paper"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LinedPaper::setPaper(const QColor& line, const QColor& background, double gutter, bool marginLine) {
  line_ = line;
  background_ = background;
  gutter_ = gutter;
  marginLine_ = marginLine;
  update();  // the same rules in new colours: no new layout
}

void LinedPaper::setBody(QTextEdit* body) {
  body_ = body;
  update();
}

std::vector<double> LinedPaper::ruleYs() const {
  if (!body_) return {};
  const double offset = body_->mapTo(parentWidget(), QPoint(0, 0)).y() - y();
  std::vector<double> ys = linedPaperRules(*body_->document());
  for (double& y : ys) y += offset;
  return ys;
}

std::vector<double> LinedPaper::ruleYs(double top, double bottom) const {
  if (!body_) return {};
  const double offset = body_->mapTo(parentWidget(), QPoint(0, 0)).y() - y();
  std::vector<double> ys = linedPaperRules(*body_->document(), top - offset, bottom - offset);
  for (double& y : ys) y += offset;
  return ys;
}

double LinedPaper::textBottom() const {
  if (!body_) return height();
  const double offset = body_->mapTo(parentWidget(), QPoint(0, 0)).y() - y();
  return std::min<double>(height(), offset + laidOutTextHeight(*body_->document()));
}

void LinedPaper::paintEvent(QPaintEvent* event) {
  // The rules follow the lines laid out: the stretch shown is laid out first
  // (the body, above this box, paints after it).
  if (body_) {
    const int bodyTop = body_->mapTo(parentWidget(), QPoint(0, 0)).y() - y();
    layOutDownTo(*body_->document(), event->rect().bottom() - bodyTop);
  }
  QPainter p(this);
  // The band covers the body's text only: below it the page's evenly spaced rules go on, so an
  // empty or short note still shows a ruled page rather than a blank stretch.
  // Only the rules of the painted stretch, and the one just above it whose pen reaches in.
  const QRect area = event->rect();
  const std::vector<double> rules = ruleYs(area.top() - 1, area.bottom() + 1);
  // The page's rule under the last text line lies a few pixels below this box's own: cover it too.
  double bottom = textBottom();
  if (!rules.empty()) bottom = std::min<double>(height(), std::max(bottom, rules.back() + 5));
  p.fillRect(QRectF(0, 0, width(), bottom), background_);
  p.setPen(QPen(line_, 1.0));
  for (double y : rules)
    if (y < bottom) p.drawLine(QPointF(0, y), QPointF(width(), y));
  if (marginLine_) {
    p.setPen(QPen(kMarginLineColor, 1.5));
    p.drawLine(QPointF(gutter_ - 12, 0), QPointF(gutter_ - 12, height()));
  }
}

}  // namespace tarvene
