#pragma once
// One option of a multiple-choice quiz: green with a check when it is the
// correct answer, red with a cross when it is the wrong one the user picked,
// the panel colour before the answer.
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QVariantAnimation>
#include <functional>
#include <optional>

namespace tarvene {

class AnswerOptionTile : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kPadX = 16, kPadY = 14, kIcon = 22, kRadius = 12;
  AnswerOptionTile(QString text, std::optional<QString> fontFamily, std::optional<bool> verdict,
                   std::function<void()> onTap, QWidget* parent = nullptr);

  void setVerdict(std::optional<bool> verdict);
  std::optional<bool> verdict() const { return verdict_; }
  bool reacts() const { return static_cast<bool>(onTap_); }
  // The fill for a verdict in the current theme.
  static QColor fillFor(std::optional<bool> verdict);

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Enter and Return choose the focused option, as Space does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int textWidth(int width) const;
  QString text_;
  std::optional<bool> verdict_;
  std::function<void()> onTap_;
  QVariantAnimation fill_;
};

}  // namespace tarvene
