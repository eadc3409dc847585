#pragma once
// A square badge of side s with corners of 0.24 s, holding a white icon at 0.62 s.
#include <QColor>
#include <QIcon>
#include <QWidget>
#include <optional>

#include "core/ui/icons.h"

namespace tarvene {

class IconBadge : public QWidget {
 public:
  IconBadge(IconKind icon, const QColor& background, int side = 30, QWidget* parent = nullptr);
  IconBadge(const QIcon& icon, const QColor& background, int side = 30, QWidget* parent = nullptr);
  double cornerRadius() const { return 0.24 * width(); }
  int iconSize() const { return static_cast<int>(0.62 * width()); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<IconKind> kind_;
  QIcon icon_;
  QColor background_;
};

}  // namespace tarvene
