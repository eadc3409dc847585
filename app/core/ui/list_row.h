#pragma once
// One list row in the theme's look: a leading icon, a title and an optional
// subtitle, an optional trailing widget or chevron. Clickable when it has
// listeners; rows inside a GroupedSection leave the surface to the section.
#include <QFrame>
#include <optional>

#include "core/ui/icons.h"

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace tarvene {

class ListRow : public QFrame {
  Q_OBJECT
 public:
  enum class Surface { none, panel, card };
  ListRow(std::optional<IconKind> icon, const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

  void setChevron(bool on);
  void setSurface(Surface surface);
  void setLeading(QWidget* widget);  // replaces the icon (an IconBadge, for example)
  void setTrailing(QWidget* widget);
  // Puts a widget of the caller's in the subtitle's place (a sample in its font, say).
  void setSecondLine(QWidget* widget);
  QLabel* titleLabel() const { return title_; }
  QLabel* subtitleLabel() const { return subtitle_; }

 Q_SIGNALS:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refreshIcons();
  std::optional<IconKind> icon_;
  QHBoxLayout* row_ = nullptr;
  QVBoxLayout* texts_ = nullptr;
  QLabel* iconLabel_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* chevron_ = nullptr;
  QWidget* trailing_ = nullptr;
  Surface surface_ = Surface::none;
  bool hovered_ = false, pressed_ = false;
};

}  // namespace tarvene
