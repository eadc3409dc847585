#pragma once
// A word-wrapped label that remembers its height for each width it was asked
// about. A plain label lays its whole text out again for every such question,
// and a box layout asks twice in each pass (the height and the minimum height
// for a width), so the same text at the same width was shaped over and over
// while a screen was measured. What the height depends on is kept beside the
// heights; when any of it changes they are measured anew.
#include <QHash>
#include <QLabel>

namespace tarvene {

class WrapLabel : public QLabel {
 public:
  explicit WrapLabel(const QString& text = {}, QWidget* parent = nullptr);
  int heightForWidth(int width) const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct Measured {
    QString text;
    QFont font;
    QMargins margins;
    Qt::Alignment alignment;
    Qt::TextFormat format = Qt::AutoText;
    int indent = -1;
    int margin = 0;
    bool wordWrap = true;
    bool operator==(const Measured&) const = default;
  };
  Measured current() const;

  mutable Measured measured_;
  mutable QHash<int, int> heights_;
};

}  // namespace tarvene
