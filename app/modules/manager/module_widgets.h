#pragma once
// Small blocks of the module screens: a row whose title may carry a badge and
// whose subtitle is rich text, an icon button, a progress ring, the banners.
#include <QFrame>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace tarvene {

// Escapes text for a rich-text label and colours it.
QString richSpan(const QString& text, const QColor& color, int weight = 400);

class ModuleRow : public QFrame {
  Q_OBJECT
 public:
  ModuleRow(const QString& key, QWidget* leading, const QString& title, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return title_; }
  QLabel* subtitleLabel() const { return subtitle_; }
  void setTitleStyle(const QColor& color, int weight);
  void setBadge(QWidget* badge);
  void setRichSubtitle(const QString& html);
  void setTrailing(QWidget* widget);
  // Makes the whole row a control: a click, Enter or Space runs `action`.
  void setOnActivate(std::function<void()> action);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> activate_;
  QHBoxLayout* titleRow_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
};

QToolButton* moduleIconButton(const QString& name, const QIcon& icon, const QString& tooltip,
                              std::function<void()> action, bool enabled);

// The job view's progress ring under the key "progress-ring": the fraction, or turning without one.
QWidget* progressRing(std::optional<double> value, int side = 28, double stroke = 3);

struct BannerButton {
  QString name;
  QString label;
  std::function<void()> action;
  bool enabled = true;
};
// A warning banner with its text and text buttons at the end.
QWidget* moduleBanner(const QString& name, const QString& text, const std::vector<BannerButton>& buttons);

// "내 파일" on a small rounded plate, and a language pack's code on a teal square.
QWidget* myFileBadge();
QWidget* packLanguageBadge(const QString& language);

// A centred, wrapped text with space around it.
QWidget* moduleNote(const QString& name, const QString& text, int space);

}  // namespace tarvene
