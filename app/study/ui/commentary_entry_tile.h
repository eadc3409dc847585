#pragma once
// One commentary entry in the study pane: "3절 · subject", the body cut to six
// lines (the last one with an ellipsis) and "더 읽기" until a tap shows it whole.
#include <QWidget>

#include "study/commentary_module.h"

class QLabel;

namespace tarvene {

class ClampedText;

class CommentaryEntryTile : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCollapsedLines = 6;
  explicit CommentaryEntryTile(CommentaryEntry entry, QWidget* parent = nullptr);

  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  QString headingText() const;
  // The body lines drawn at the tile's width (the last one elided while collapsed).
  QStringList shownLines() const;

 Q_SIGNALS:
  // A tap opened or closed the tile.
  void toggled(bool expanded);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CommentaryEntry entry_;
  bool expanded_ = false;
  QLabel* heading_ = nullptr;
  ClampedText* body_ = nullptr;
  QLabel* more_ = nullptr;
};

}  // namespace tarvene
