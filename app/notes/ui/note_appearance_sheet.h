#pragma once
// The note's look, changed in place: paper, text size, line spacing and font
// (the default font, free font modules of the catalogue, downloaded on request,
// and the fonts on this computer). Every change goes out at once; there is no
// apply or cancel.
#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "modules/module_catalogue.h"
#include "userdb/note_records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;

namespace tarvene {

class AppController;

class NoteAppearanceSheet : public QWidget {
  Q_OBJECT
 public:
  using OnChange = std::function<void(const NoteLook&)>;
  // The module job that installs a catalogue entry; the module subsystem's by default.
  using Install = std::function<QCoro::Task<>(AppController&, CatalogueEntry)>;

  NoteAppearanceSheet(AppController& controller, NoteLook look, QStringList pcFonts, OnChange onChange,
                      QWidget* parent = nullptr);

  // The edited note's look now; the sheet rebuilds with it.
  void setLook(const NoteLook& look);
  void rebuild();
  QCoro::Task<> downloadNoteFont(CatalogueEntry entry);
  void setInstaller(Install install) { install_ = std::move(install); }
  void setOnChange(OnChange onChange) { onChange_ = std::move(onChange); }

  const NoteLook& look() const { return look_; }
  const std::optional<QString>& downloadingFontId() const { return downloadingFontId_; }
  const QString& fontSearchText() const { return fontSearchText_; }
  QLineEdit* fontSearchField() const { return search_; }
  QSlider* sizeSlider() const { return size_; }
  QComboBox* lineSpacingBox() const { return spacing_; }

 private:
  class FocusKeeper;
  void send(const NoteLook& look);
  void rebuildPapers();
  void rebuildFonts();
  void rebuildPcFonts();
  QWidget* fontChoiceRow(const std::optional<QString>& fontId, const QString& label,
                         const std::optional<QString>& family, const std::optional<QString>& second, QWidget* parent);

  QPointer<AppController> controller_;
  NoteLook look_;
  QStringList pcFonts_;
  OnChange onChange_;
  Install install_;
  std::optional<QString> downloadingFontId_;
  QString fontSearchText_;
  bool rebuildQueued_ = false;

  QWidget* papers_ = nullptr;
  QSlider* size_ = nullptr;
  QLabel* sizeValue_ = nullptr;
  QComboBox* spacing_ = nullptr;
  QWidget* fonts_ = nullptr;
  QLabel* pcCaption_ = nullptr;
  QLineEdit* search_ = nullptr;
  QWidget* pcList_ = nullptr;
};

}  // namespace tarvene
