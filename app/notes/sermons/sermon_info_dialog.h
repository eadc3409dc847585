#pragma once
// The dialog that edits a sermon's information: kind, title, preacher, date,
// category, passage, source and memo. It stores nothing; the caller stores the
// sermon it closes with.
#include <QCoroTask>
#include <QDate>
#include <QDialog>
#include <array>
#include <optional>

#include "notes/sermons/sermon_store.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tarvene {

class Chip;

class SermonInfoDialog : public QDialog {
  Q_OBJECT
 public:
  SermonInfoDialog(const Sermon& sermon, bool isNew, QWidget* parent = nullptr);
  // Set when "저장" closed the dialog.
  const std::optional<Sermon>& result() const { return result_; }
  // Validates every field; on success closes with the edited sermon.
  bool save();
  void setExternal(bool external);

 private:
  QString fieldText(int index) const;
  QCoro::Task<> pickDate();

  Sermon input_;
  bool external_ = false;
  std::array<QLineEdit*, 6> lines_{};
  QPlainTextEdit* memo_ = nullptr;
  std::array<QLabel*, 7> errors_{};
  Chip* externalChip_ = nullptr;
  Chip* ownChip_ = nullptr;
  std::optional<Sermon> result_;
};

// Opens the dialog over `context`; completes with the edited sermon, none when cancelled.
QCoro::Task<std::optional<Sermon>> showSermonInfoDialog(QWidget* context, Sermon sermon, bool isNew = false);

// The date the picker opens on: the field's text (untrimmed) when it is a date
// of the years 1000 to 9999, else today.
QDate sermonPickerStartDate(const QString& text, const QDate& today);

}  // namespace tarvene
