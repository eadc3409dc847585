#pragma once
// The dialogs that make, change and remove a note's shapes and tables. They
// change nothing themselves: each closes with the data map, {"remove": true},
// or nothing, and the editor writes the result.
#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QWidget;
class QGridLayout;

namespace tarvene {

// "도형 편집": kind, text, width, height and colour of one shape.
class ShapeEditorDialog : public QDialog {
  Q_OBJECT
 public:
  // `initial` none for a new shape (then "지우기" is not offered).
  explicit ShapeEditorDialog(std::optional<nlohmann::ordered_json> initial, QWidget* parent = nullptr);

  const std::optional<nlohmann::ordered_json>& result() const { return result_; }
  // The current state as "적용" would hand it over.
  nlohmann::ordered_json currentData() const;
  QString kind() const { return kind_; }
  std::int64_t color() const { return color_; }
  double width() const { return width_; }
  double shapeHeight() const { return height_; }
  QComboBox* kindBox() const { return kindBox_; }
  QLineEdit* textField() const { return text_; }
  QSlider* widthSlider() const { return widthSlider_; }
  QSlider* heightSlider() const { return heightSlider_; }
  QLabel* widthCaption() const { return widthCaption_; }
  QLabel* heightCaption() const { return heightCaption_; }

 private:
  void refreshCaptions();
  QString kind_;
  std::int64_t color_;
  double width_;
  double height_;
  std::optional<nlohmann::ordered_json> result_;
  QComboBox* kindBox_ = nullptr;
  QLineEdit* text_ = nullptr;
  QSlider* widthSlider_ = nullptr;
  QSlider* heightSlider_ = nullptr;
  QLabel* widthCaption_ = nullptr;
  QLabel* heightCaption_ = nullptr;
  std::vector<QPushButton*> colorChips_;
};

// "표 편집": up to 12 rows of up to 8 plain-text cells, the first row the header.
class TableEditorDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxRows = 12, kMaxColumns = 8, kCellLimit = 2000;
  explicit TableEditorDialog(std::optional<nlohmann::ordered_json> initial, QWidget* parent = nullptr);

  const std::optional<nlohmann::ordered_json>& result() const { return result_; }
  nlohmann::ordered_json currentData() const;
  int rowCount() const { return rows_; }
  int columnCount() const { return columns_; }
  void setRowCount(int rows);
  void setColumnCount(int columns);
  // Every cell's field exists from the start; lowering a count only hides fields.
  QPlainTextEdit* cell(int row, int column) const { return cells_[row][column]; }
  QComboBox* rowBox() const { return rowBox_; }
  QComboBox* columnBox() const { return columnBox_; }

 private:
  void layoutGrid();
  int rows_ = 3;
  int columns_ = 2;
  std::optional<nlohmann::ordered_json> result_;
  QComboBox* rowBox_ = nullptr;
  QComboBox* columnBox_ = nullptr;
  QGridLayout* grid_ = nullptr;
  std::array<std::array<QPlainTextEdit*, kMaxColumns>, kMaxRows> cells_{};
};

// Show the dialog modally over the editor and hand back its result.
QCoro::Task<std::optional<nlohmann::ordered_json>> openShapeEditor(QWidget* context,
                                                                   std::optional<nlohmann::ordered_json> initial);
QCoro::Task<std::optional<nlohmann::ordered_json>> openTableEditor(QWidget* context,
                                                                   std::optional<nlohmann::ordered_json> initial);

}  // namespace tarvene
