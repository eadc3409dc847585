#pragma once
// The two questions before an import of the user's own files: the name and
// text language of a Bible file, and the confirmation of the right to use it.
#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "modules/actions/module_actions.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvene {

struct BibleTextLanguage {
  QString code;
  QString label;
};
// The text languages offered, in menu order; only the last label is localised.
std::vector<BibleTextLanguage> bibleTextLanguages();

class ImportBibleDialog : public QDialog {
  Q_OBJECT
 public:
  ImportBibleDialog(const QString& initialName, const QString& initialLanguage, QWidget* parent = nullptr);
  // Set once "가져오기" closed the dialog.
  std::optional<BibleImportAnswer> answer() const { return answer_; }
  QLineEdit* nameField() const { return name_; }
  QComboBox* languageField() const { return language_; }
  QCheckBox* agreeBox() const { return agree_; }
  QPushButton* importButton() const { return import_; }

 private:
  QLineEdit* name_ = nullptr;
  QComboBox* language_ = nullptr;
  QCheckBox* agree_ = nullptr;
  QPushButton* import_ = nullptr;
  std::optional<BibleImportAnswer> answer_;
};

class ModuleImportConsentDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ModuleImportConsentDialog(const QString& title, QWidget* parent = nullptr);
  QCheckBox* agreeBox() const { return agree_; }
  QPushButton* importButton() const { return import_; }

 private:
  QCheckBox* agree_ = nullptr;
  QPushButton* import_ = nullptr;
};

// "자료 서버 주소": one field holding the address; "저장" closes it with the
// trimmed text. The text is interpreted by setModuleServer, not here.
class ServerAddressDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ServerAddressDialog(const QString& initialText, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QPushButton* saveButton() const { return save_; }
  QString text() const;

 private:
  QLineEdit* field_ = nullptr;
  QPushButton* save_ = nullptr;
};

// Open the dialogs over `parent` and complete with their answers.
QCoro::Task<std::optional<BibleImportAnswer>> askImportBible(QWidget* parent, QString initialName, QString language);
QCoro::Task<bool> askModuleImportConsent(QWidget* parent, QString title);
// The saved text, or none when cancelled.
QCoro::Task<std::optional<QString>> askServerAddress(QWidget* parent, QString current);

}  // namespace tarvene
