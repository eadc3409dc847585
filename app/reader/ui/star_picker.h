#pragma once
// The importance control of a verse mark: "중요도" and three stars. It keeps no
// state: it shows the number it was given and reports the chosen one; the
// caller stores the mark and gives it the new number.
#include <QString>
#include <QWidget>
#include <functional>

class QToolButton;

namespace tarvene {

// Stars are filled up to the importance and drawn in this amber.
inline constexpr QRgb kStarAmber = 0xE0A800;

// Pressing star d (1–3) of an importance: the same star clears it, any other sets it.
int starPickerChoice(int stars, int d);
// "별 지우기" on the star that clears, else "별 {0}개".
QString starPickerTooltip(int stars, int d);

class StarPicker : public QWidget {
  Q_OBJECT
 public:
  StarPicker(int stars, std::function<void(int)> onChanged, QWidget* parent = nullptr);

  int stars() const { return stars_; }
  // Shows another importance (the caller's rebuild after a store).
  void setStars(int stars);
  // Star d, 1 to 3 (object name "star-<d>").
  QToolButton* starButton(int d) const;

 Q_SIGNALS:
  void changed(int stars);

 private:
  void refresh();
  int stars_;
  std::function<void(int)> onChanged_;
  QToolButton* buttons_[3] = {};
};

}  // namespace tarvene
