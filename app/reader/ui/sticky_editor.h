#pragma once
// Sticky notes: the editor dialog that creates, changes and peels off one
// sticky, the remembered colour of new ones ("stickyColor"), and the page that
// collects every sticky by colour.
#include <QDialog>
#include <QPointer>
#include <optional>

#include "userdb/annotation_records.h"

class QPlainTextEdit;
class QPushButton;
class QHBoxLayout;

namespace tarvene {

class AppController;

class StickyEditor : public QDialog {
  Q_OBJECT
 public:
  StickyEditor(AppController& controller, Sticky sticky, bool isNew, QWidget* parent = nullptr);

  StickyColor chosenColor() const { return color_; }
  void chooseColor(StickyColor color);
  QPlainTextEdit* textField() const { return text_; }
  // "붙이기"/"저장": stores the colour choice and the sticky, then closes.
  void save();
  // "떼기": removes the sticky, then closes.
  void peel();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildSwatches();
  AppController& controller_;
  Sticky sticky_;
  bool isNew_;
  StickyColor color_;
  QHBoxLayout* swatches_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
};

// Opens the editor as a modal dialog: on an existing sticky, or on a new one for
// (book, chapter, verse), each defaulting to the reader's current place.
StickyEditor* openStickyEditor(QWidget* context, AppController& controller, const std::optional<Sticky>& existing,
                               std::optional<int> book, std::optional<int> chapter, int verse);

}  // namespace tarvene
