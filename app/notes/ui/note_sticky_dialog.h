#pragma once
// "포스트잇": the dialog in which a sticky's text and colour are edited or in
// which it is peeled off. It changes nothing itself; the editor writes its result.
#include <QDialog>
#include <optional>
#include <vector>

#include "notes/note_look.h"

class QAbstractButton;
class QPlainTextEdit;

namespace tarvene {

class NoteStickyDialog : public QDialog {
  Q_OBJECT
 public:
  explicit NoteStickyDialog(const NoteSticky& sticky, QWidget* parent = nullptr);
  // None unless closed by "떼기" or "붙이기".
  const std::optional<StickyDialogResult>& result() const { return result_; }
  StickyColor currentColor() const { return color_; }
  QPlainTextEdit* textField() const { return text_; }

 private:
  void chooseColor(StickyColor color);
  void finishWith(bool peelOff);
  void fitTextField();

  StickyColor color_;
  QPlainTextEdit* text_ = nullptr;
  std::vector<std::pair<StickyColor, QAbstractButton*>> swatches_;
  std::optional<StickyDialogResult> result_;
};

}  // namespace tarvene
