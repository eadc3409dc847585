#include "study/ui/commentary_entry_tile.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/l10n/localize.h"
#include "core/ui/theme.h"

namespace tarvene {

// Body text laid out at the widget's width with a line height of 1.55, at most
// maxLines lines (0: all), the last shown line elided when text was left out.
// The lines are kept for each width asked for: the pane's layout asks for the
// height of every tile at several widths whenever any control in it changes
// (a mark turned over beside the commentary), and shaping a long entry again
// each time was most of what such a change cost.
class ClampedText : public QWidget {
 public:
  ClampedText(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  void setMaxLines(int lines) {
    if (lines == maxLines_) return;
    maxLines_ = lines;
    laid_.clear();
    updateGeometry();
    update();
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return static_cast<int>(lines(width).size()) * step() + 2; }
  QSize sizeHint() const override { return {360, heightForWidth(360)}; }
  const QStringList& lines(int width) const {
    if (width <= 0) width = 360;
    auto it = laid_.find(width);
    if (it == laid_.end()) {
      if (laid_.size() >= 8) laid_.clear();  // a window dragged wider asks at every width on the way
      it = laid_.insert(width, layLines(width));
    }
    return *it;
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange) laid_.clear();
    QWidget::changeEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QFontMetricsF fm(font());
    int y = 0;
    for (const QString& line : lines(width())) {
      p.drawText(QPointF(0, y + (step() - fm.height()) / 2 + fm.ascent()), line);
      y += step();
    }
  }

 private:
  QStringList layLines(int width) const {
    QStringList out;
    const QFontMetricsF fm(font());
    const QStringList paragraphs = text_.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
      QTextLayout layout(paragraphs[p], font());
      layout.beginLayout();
      while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        QString piece = paragraphs[p].mid(line.textStart(), line.textLength());
        if (maxLines_ > 0 && out.size() == maxLines_ - 1) {
          // The last line allowed: what follows it is cut with an ellipsis.
          // Twice the line's own text and more overflows the width as the
          // whole rest does, so only that much is measured for the cut.
          const bool more = line.textStart() + line.textLength() < paragraphs[p].size() || p + 1 < paragraphs.size();
          QString rest = paragraphs[p].mid(line.textStart(), 2 * line.textLength() + 16).trimmed();
          if (more) rest += QStringLiteral(" …");
          out << fm.elidedText(more ? rest : piece.trimmed(), Qt::ElideRight, width);
          layout.endLayout();
          return out;
        }
        out << piece.trimmed();
      }
      layout.endLayout();
    }
    return out;
  }
  int step() const { return qRound(QFontMetricsF(font()).height() * 1.55 / 1.2); }
  QString text_;
  int maxLines_ = 0;
  mutable QHash<int, QStringList> laid_;  // by width
};

CommentaryEntryTile::CommentaryEntryTile(CommentaryEntry entry, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)) {
  setObjectName(QStringLiteral("commentary-entry-tile"));
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(4);
  heading_ = new QLabel(headingText(), this);
  heading_->setObjectName(QStringLiteral("commentary-entry-heading"));
  setTextRole(heading_, TextRole::labelLarge);
  heading_->setWordWrap(true);
  column->addWidget(heading_);
  body_ = new ClampedText(entry_.body, this);
  body_->setObjectName(QStringLiteral("commentary-entry-body"));
  body_->setFont(currentTheme().text.bodyMedium.font());
  column->addWidget(body_);
  more_ = new QLabel(localize("더 읽기"), this);
  more_->setObjectName(QStringLiteral("commentary-entry-more"));
  QFont small = more_->font();
  small.setPixelSize(12);
  more_->setFont(small);
  more_->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.primary.name()));
  column->addWidget(more_);
  setExpanded(false);
}

QString CommentaryEntryTile::headingText() const {
  QString text = commentaryVerseLabel(entry_);
  if (!entry_.subject.isEmpty()) text += QStringLiteral(" · ") + entry_.subject;
  return text;
}

void CommentaryEntryTile::setExpanded(bool expanded) {
  expanded_ = expanded;
  body_->setMaxLines(expanded ? 0 : kCollapsedLines);
  more_->setVisible(!expanded);
  updateGeometry();
}

QStringList CommentaryEntryTile::shownLines() const { return body_->lines(body_->width()); }

void CommentaryEntryTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    setExpanded(!expanded_);
    Q_EMIT toggled(expanded_);
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tarvene
