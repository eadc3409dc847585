#include "notes/ui/note_page_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <cmath>

#include "core/error_hooks.h"
#include "core/ui/theme.h"
#include "notes/ui/lined_paper.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_sticky_view.h"

namespace tarvene {

namespace {

QColor pageWithAlpha(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

QString css(const QColor& colour) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alphaF(), 0, 'f', 3);
}

QString quotedFamily(const NoteBodyStyle& style) {
  QString family = style.families.value(0, uiFontFamily());
  family.remove(QLatin1Char('"'));
  return QLatin1Char('"') + family + QLatin1Char('"');
}

// The page itself: the paper's ruling behind the content.
class NotePageSheet : public QWidget {
 public:
  NotePageSheet(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("note-page-sheet")); }
  PaperPainter painter;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The sheet is as tall as the whole note: only the stretch being painted is drawn.
    QPainter p(this);
    painter.paint(p, width(), height(), event->rect());
  }
};

}  // namespace

NotePageView::NotePageView(QLineEdit* title, QLabel* dateLine, QTextEdit* body, QWidget* parent)
    : QScrollArea(parent), title_(title), dateLine_(dateLine), body_(body), paper_(&paperStyleOf(NotePaper::lined)) {
  setObjectName(QStringLiteral("note-page-view"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setObjectName(QStringLiteral("note-page-area-fill"));
  viewport()->setAutoFillBackground(true);
  sheet_ = new NotePageSheet(this);
  lined_ = new LinedPaper(sheet_);
  lined_->setBody(body_);
  lined_->hide();
  title_->setParent(sheet_);
  dateLine_->setParent(sheet_);
  dateLine_->setObjectName(QStringLiteral("note-dates"));
  dateLine_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  body_->setParent(sheet_);
  body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->setFrameShape(QFrame::NoFrame);
  body_->viewport()->setAutoFillBackground(false);
  body_->viewport()->installEventFilter(this);
  setWidget(sheet_);
  // The paper shows through the page: the scroll area would fill it with the window's colour.
  sheet_->setAutoFillBackground(false);
  connect(body_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, guarded([this] {
            if (!laying_) relayout();
          }));
  connect(body_, &QTextEdit::cursorPositionChanged, this, guarded([this] { keepCursorVisible(); }));
  connect(title_, &QLineEdit::returnPressed, this, guarded([this] { body_->setFocus(Qt::TabFocusReason); }));
}

int NotePageView::pageWidth() const { return notePageWidth(viewport()->width()); }

int NotePageView::leftPadding() const { return notePageLeftPadding(*paper_); }

double NotePageView::scrollOffset() const { return verticalScrollBar()->value(); }

std::vector<NoteStickyView*> NotePageView::stickyViews() const { return stickies_; }

void NotePageView::applyLook(const NoteBodyStyle& style, const PaperStyle& paper) {
  style_ = style;
  paper_ = &paper;
  const NotePageMetrics& m = style_.metrics;
  // The whole area below the toolbars is the paper's colour; the selector keeps it off the children.
  setStyleSheet(QStringLiteral("#note-page-view, #note-page-area-fill { background: %1; border: none; }")
                    .arg(paper.background.name()));

  auto* sheet = static_cast<NotePageSheet*>(sheet_);
  sheet->painter = PaperPainter{&paper, double(m.lineHeight), pageFirstRuleOffset(m), marginLineX(paper), false};

  const int titleSize = std::max(1, static_cast<int>(std::lround(m.fontSize * 1.35)));
  title_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; margin: 0;"
                                       " border-radius: 0; color: %1; font-family: %2; font-size: %3px;"
                                       " font-weight: 700; }")
                            .arg(css(paper.text), quotedFamily(style_))
                            .arg(titleSize));
  QPalette titlePalette = title_->palette();
  titlePalette.setColor(QPalette::PlaceholderText, pageWithAlpha(paper.text, 0.40));
  title_->setPalette(titlePalette);
  title_->setTextMargins(0, 0, 0, 0);

  dateLine_->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: %1; font-size: 12px; }")
                               .arg(css(pageWithAlpha(paper.text, 0.60))));

  const int bodySize = std::max(1, static_cast<int>(std::lround(m.fontSize)));
  body_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; margin: 0;"
                                      " border-radius: 0; color: %1; font-family: %2; font-size: %3px; }")
                           .arg(css(paper.text), quotedFamily(style_))
                           .arg(bodySize));
  QPalette bodyPalette = body_->palette();
  bodyPalette.setColor(QPalette::PlaceholderText, pageWithAlpha(paper.text, 0.35));
  body_->setPalette(bodyPalette);
  body_->document()->setDefaultFont(noteBodyFont(style_));

  lined_->setPaper(paper.line, paper.background, leftPadding(), paper.marginLine);
  lined_->setVisible(paper.pattern == PaperPattern::lines);
  relayout();
  sheet_->update();
}

void NotePageView::relayout() {
  if (laying_) return;
  laying_ = true;
  const NotePageMetrics& m = style_.metrics;
  const int L = m.lineHeight;
  const int w = pageWidth();
  const int left = leftPadding();
  const int inner = std::max(0, w - left - kNotePageRightPadding);

  const int titleHeight =
      std::max(title_->sizeHint().height(), static_cast<int>(std::ceil(1.2 * std::lround(m.fontSize * 1.35))));
  title_->setGeometry(left, 2 * L - titleHeight, inner, titleHeight);
  // One line: a longer date line is set smaller until it fits.
  QFont dateFont = dateLine_->font();
  dateFont.setPixelSize(12);
  const int natural = QFontMetrics(dateFont).horizontalAdvance(dateLine_->text());
  if (natural > inner && inner > 0) dateFont.setPixelSize(std::max(6, static_cast<int>(12.0 * inner / natural)));
  dateLine_->setFont(dateFont);
  dateLine_->setGeometry(left, 2 * L, inner, L);

  // The toolkit's fixed line height puts baselines a little off where the grid
  // wants them: the body moves by the whole pixels, the document margin takes
  // the fraction.
  const double shift = bodyShift(m);
  const int whole = static_cast<int>(std::floor(shift));
  QTextDocument* document = body_->document();
  if (document->documentMargin() != shift - whole) document->setDocumentMargin(shift - whole);
  const int bodyTop = 3 * L + whole;
  body_->setGeometry(left, bodyTop, inner, body_->height());
  if (auto* edit = qobject_cast<NoteBodyEdit*>(body_)) edit->fitViewportToBox();
  // From the box, not its viewport: a hidden body's viewport follows its box only at the show.
  // Set only when it changes: each setting starts the document's layout over.
  if (const int textWidth = body_->contentsRect().width(); document->textWidth() != textWidth)
    document->setTextWidth(textWidth);
  // A long note is laid out as far as it is shown; the page's height beyond is an
  // estimate, made good as the layout goes on (each step announces a new size).
  const int docHeight = static_cast<int>(std::ceil(laidOutTextHeight(*document)));
  const int visible = viewport()->height();
  int bodyHeight = std::max(docHeight + L, visible - bodyTop - kNotePageBottomPadding);
  body_->setGeometry(left, bodyTop, inner, bodyHeight);
  if (auto* edit = qobject_cast<NoteBodyEdit*>(body_)) edit->fitViewportToBox();
  // The editor estimates the height of the text not laid out yet in its own way
  // (again at each resize); where its estimate runs past the box, the box takes
  // it, so the body never has anything to scroll by itself.
  for (int i = 0; i < 3 && body_->verticalScrollBar()->maximum() > 0; ++i) {
    bodyHeight = body_->viewport()->height() + body_->verticalScrollBar()->maximum();
    body_->setGeometry(left, bodyTop, inner, bodyHeight);
    if (auto* edit = qobject_cast<NoteBodyEdit*>(body_)) edit->fitViewportToBox();
  }
  body_->verticalScrollBar()->setValue(0);
  lined_->setGeometry(0, 3 * L, w, bodyTop + bodyHeight - 3 * L);
  lined_->lower();

  int height = std::max(visible, bodyTop + bodyHeight + kNotePageBottomPadding);
  for (NoteStickyView* view : stickies_) height = std::max(height, view->y() + view->height() + 20);
  sheet_->resize(w, height);
  placeStickies();
  laying_ = false;
}

void NotePageView::setStickies(const std::vector<NoteSticky>& stickies) {
  // Views are kept by id: the one under a drag must outlive the drag.
  std::map<QString, NoteStickyView*> old;
  for (NoteStickyView* view : stickies_) old.emplace(view->sticky().id, view);
  std::vector<NoteStickyView*> views;
  for (const NoteSticky& sticky : stickies) {
    NoteStickyView* view = nullptr;
    if (const auto it = old.find(sticky.id); it != old.end()) {
      view = it->second;
      old.erase(it);
      if (!(view->sticky() == sticky)) view->setSticky(sticky);
    } else {
      view = new NoteStickyView(sticky, sheet_);
      connect(view, &NoteStickyView::tapped, this, guarded([this](const QString& id) { Q_EMIT stickyTapped(id); }));
      connect(view, &NoteStickyView::dragged, this,
              guarded([this](const QString& id, double dx, double dy) { Q_EMIT stickyDragged(id, dx, dy); }));
      connect(view, &NoteStickyView::dragEnded, this,
              guarded([this](const QString& id) { Q_EMIT stickyDragEnded(id); }));
      view->show();
    }
    views.push_back(view);
  }
  for (auto& [id, view] : old) view->deleteLater();
  for (auto& [id, view] : old) view->hide();
  stickies_ = std::move(views);
  // Later ones lie on top.
  for (NoteStickyView* view : stickies_) view->raise();
  placeStickies();
}

void NotePageView::placeStickies() {
  const double w = pageWidth();
  for (NoteStickyView* view : stickies_) view->placeBox(QPointF(stickyLeft(view->sticky().x, w), view->sticky().y));
}

void NotePageView::keepCursorVisible() {
  const QRect cursor = body_->cursorRect();
  const QPoint at = body_->viewport()->mapTo(sheet_, cursor.center());
  ensureVisible(at.x(), at.y(), 20, cursor.height() + style_.metrics.lineHeight / 2);
}

void NotePageView::paintQuoteBorders(QPainter& p, const QRect& area) {
  QTextDocument* document = body_->document();
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  const QColor colour = pageWithAlpha(paper_->line, 0.90);
  // Only the blocks in the painted stretch: laid out down to its bottom, and no further.
  layOutDownTo(*document, area.bottom());
  const int first = layout->hitTest(QPointF(0, area.top()), Qt::FuzzyHit);
  for (QTextBlock block = document->findBlock(std::max(0, first)); block.isValid(); block = block.next()) {
    if (!block.layout() || block.layout()->lineCount() == 0) break;
    if (!isQuoteBlock(block)) continue;
    const QRectF r = layout->blockBoundingRect(block);
    if (r.top() > area.bottom()) break;
    const double x = r.left() + block.blockFormat().leftMargin() - 12;
    const double height = std::max<double>(r.height(), style_.metrics.lineHeight * block.layout()->lineCount());
    p.fillRect(QRectF(x, r.top(), 4, height), colour);
  }
}

void NotePageView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

bool NotePageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_->viewport() && event->type() == QEvent::Paint) {
    // Under the text: the quotes' left borders.
    QPainter p(body_->viewport());
    const QRect area = static_cast<QPaintEvent*>(event)->rect();
    runGuarded([&] { paintQuoteBorders(p, area); });
  }
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace tarvene
