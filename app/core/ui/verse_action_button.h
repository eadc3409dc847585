#pragma once
// A tile of the verse action sheet, 76 px wide: the icon in a 48 × 48 rounded
// square over a one-line label the owner has already localised.
#include <QAbstractButton>
#include <QIcon>
#include <QString>
#include <functional>

namespace tarvene {

class VerseActionButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 76, kSquare = 48, kIconSize = 23;
  VerseActionButton(QIcon icon, QString label, std::function<void()> onTap, QWidget* parent = nullptr);

  // The label as drawn: one line, a little smaller when long, elided only
  // when even that does not fit the tile.
  QString shownLabel() const;
  QFont labelFont() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon glyph_;
};

}  // namespace tarvene
