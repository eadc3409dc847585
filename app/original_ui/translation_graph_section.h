#pragma once
// "번역 그래프": how the English Bible with Strong's tags renders one number, a
// bar per rendering with its count and share, the verses of a chosen rendering.
#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace tarvene {

class AppController;

class TranslationGraphSection : public QWidget {
  Q_OBJECT
 public:
  TranslationGraphSection(std::shared_ptr<AppController> controller, QString strongId, QWidget* parent = nullptr);
  void rebuild();
  void select(const QString& key);  // as a tap on the rendering's row
  void showAll();

 private:
  std::shared_ptr<AppController> controller_;
  QString strongId_;
  std::optional<QString> selected_;
  bool showAll_ = false;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace tarvene
