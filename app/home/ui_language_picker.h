#pragma once
// The control that switches the UI language (ko, en, zh), shown by the welcome
// page and the settings page. Choosing a segment runs setUiLanguage.
#include <QWidget>

namespace tarvene {

class AppController;
class SegmentedPicker;

class UiLanguagePicker : public QWidget {
  Q_OBJECT
 public:
  explicit UiLanguagePicker(AppController& controller, QWidget* parent = nullptr);
  SegmentedPicker* picker() const { return picker_; }

 private:
  AppController& controller_;
  SegmentedPicker* picker_ = nullptr;
};

}  // namespace tarvene
