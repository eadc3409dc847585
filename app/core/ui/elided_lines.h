#pragma once
// A preview in at most a few whole lines: the text wraps at the width it gets,
// and what does not fit ends the last line in an ellipsis, so no line is ever
// cut through the middle. An optional lead (a date) comes first in a colour of
// its own. The text is shown as typed, never read as markup.
#include <QColor>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <memory>

namespace tarvene {

class ElidedLines : public QWidget {
  Q_OBJECT
 public:
  ElidedLines(QString text, int maxLines, QWidget* parent = nullptr);
  void setLead(const QString& lead, const QColor& color);
  void setText(const QString& text);
  const QString& text() const { return text_; }

  // What the lines show at the widget's width, lead included; for tests and
  // the accessible name.
  QString shownText() const;
  int shownLineCount() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The text as laid out at one width, kept for painting: the lines of the
  // whole text, and when it does not fit, its last shown line elided on its own.
  struct Laid {
    QString text;
    int lines = 0;
    std::shared_ptr<QTextLayout> layout;    // the whole text's lines
    std::shared_ptr<QTextLayout> lastLine;  // the elided last line, else none
    int height = 0;                         // of the lines shown
  };
  const Laid& layOut(int width) const;
  Laid breakLines(int width) const;
  void forgetLayouts();
  QString full() const;

  // The last two widths laid out: a layout pass asks the height for one width
  // several times, and the size hint for another.
  struct LaidAt {
    int width = -1;
    Laid laid;
  };
  mutable LaidAt laidAt_[2];
  mutable int nextLaid_ = 0;

  QString text_, lead_;
  QColor leadColor_;
  int maxLines_;
};

}  // namespace tarvene
