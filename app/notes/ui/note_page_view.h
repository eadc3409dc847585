#pragma once
// The sheet of paper in the note editor: the page of the note's paper, width
// and line grid, holding the title field, the date line and the body editor
// (which does not scroll by itself: the page scrolls as one piece), with the
// note's stickies lying on it.
#include <QPointer>
#include <QScrollArea>
#include <map>
#include <vector>

#include "notes/note_editor_styles.h"
#include "notes/note_page_grid.h"
#include "notes/paper_style.h"
#include "userdb/note_records.h"

class QLabel;
class QLineEdit;
class QTextEdit;

namespace tarvene {

class LinedPaper;
class NoteStickyView;

class NotePageView : public QScrollArea {
  Q_OBJECT
 public:
  NotePageView(QLineEdit* title, QLabel* dateLine, QTextEdit* body, QWidget* parent = nullptr);

  // Paper, font, size and grid of the page; stickies are set on their own.
  void applyLook(const NoteBodyStyle& style, const PaperStyle& paper);
  void setStickies(const std::vector<NoteSticky>& stickies);

  QWidget* sheet() const { return sheet_; }
  const NotePageMetrics& metrics() const { return style_.metrics; }
  const PaperStyle& paper() const { return *paper_; }
  int pageWidth() const;
  int leftPadding() const;
  double scrollOffset() const;
  LinedPaper* linedPaper() const { return lined_; }
  std::vector<NoteStickyView*> stickyViews() const;
  // The page's geometry now (after a pending relayout).
  void relayout();

 Q_SIGNALS:
  void stickyTapped(const QString& id);
  void stickyDragged(const QString& id, double dx, double dy);
  void stickyDragEnded(const QString& id);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeStickies();
  void keepCursorVisible();
  void paintQuoteBorders(QPainter& painter, const QRect& area);

  QWidget* sheet_;
  QLineEdit* title_;
  QLabel* dateLine_;
  QTextEdit* body_;
  LinedPaper* lined_ = nullptr;
  NoteBodyStyle style_;
  const PaperStyle* paper_;
  std::vector<NoteStickyView*> stickies_;
  bool laying_ = false;
};

}  // namespace tarvene
