/*
 * Builds three dialogs and, for each, a coroutine that opens it, suspends until it ends and
 * returns the user's answer. The dialogs delete themselves on closing, so their contents must be
 * copied out while they still exist: a handler on accepted writes into a shared optional that the
 * coroutine reads after the wait. Cancelling, or the dialog being destroyed, leaves that optional
 * empty. The consent dialog carries no data, so its result code is enough. Both import dialogs
 * share the agreement box and the button row, which keeps importing disabled until the box is
 * ticked.
 */
#include "modules/ui/import_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "modules/ui/dialog_wait.h"

namespace tarvene {

namespace {

// The key becomes the object name, which keeps the boxes of the two dialogs distinguishable. The
// box starts unticked, matching the disabled import button.
QCheckBox* agreementBox(const QString& key, QWidget* parent) {
  auto* box = new QCheckBox(localize("이 파일을 쓸 권리가 있으며 개인적으로만 사용합니다"), parent);
  box->setObjectName(key);
  return box;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextRole(label, TextRole::labelMedium);
  return label;
}

// "취소" and "가져오기"; the second waits for the agreement.
QHBoxLayout* importButtons(QDialog* dialog, QCheckBox* agree, QPushButton*& importButton) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"), dialog);
  cancel->setObjectName(QStringLiteral("import-cancel"));
  setButtonStyle(cancel, "text");
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(cancel);
  // Sets the caller's pointer through the reference parameter; both constructors connect to this
  // button after the call returns.
  importButton = new QPushButton(localize("가져오기"), dialog);
  importButton->setObjectName(QStringLiteral("import-confirm"));
  setButtonStyle(importButton, "filled");
  // toggled fires only on a change, so the initial state must be set by hand to match the unticked
  // box.
  importButton->setEnabled(false);
  // The handler outlives this call, so it holds a copy of the pointer instead of depending on the
  // reference parameter.
  QPushButton* button = importButton;
  QObject::connect(agree, &QCheckBox::toggled, button, guarded([button](bool on) { button->setEnabled(on); }));
  row->addWidget(importButton);
  return row;
}

}  // namespace

std::vector<BibleTextLanguage> bibleTextLanguages() {
  // The codes become the combo box's item data and are what the answer returns. "en" has to stay
  // in the list: the dialog falls back to it, and without it an unknown language would leave
  // nothing selected.
  return {
      {"ko", "한국어"},
      {"en", "English"},
      {"zh", "中文"},
      {"ja", "日本語"},
      {"de", "Deutsch"},
      {"fr", "Français"},
      {"es", "Español"},
      {"pt", "Português"},
      {"ru", "Русский"},
      {"vi", "Tiếng Việt"},
      {"id", "Bahasa Indonesia"},
      {"th", "ไทย"},
      {"ar", "العربية"},
      {"he", "עברית"},
      {"el", "Ελληνικά"},
      {"la", "Latina"},
      {"mul", localize("그 밖의 말")},
  };
}

ImportBibleDialog::ImportBibleDialog(const QString& initialName, const QString& initialLanguage, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("import-bible-dialog"));
  setWindowTitle(localize("내 성경 가져오기"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* heading = new QLabel(localize("내 성경 가져오기"), this);
  setTextRole(heading, TextRole::titleLarge);
  column->addWidget(heading);

  auto* nameColumn = new QVBoxLayout;
  nameColumn->setSpacing(4);
  nameColumn->addWidget(fieldLabel(localize("이름"), this));
  name_ = new QLineEdit(initialName, this);
  name_->setObjectName(QStringLiteral("import-name"));
  nameColumn->addWidget(name_);
  column->addLayout(nameColumn);

  auto* languageColumn = new QVBoxLayout;
  languageColumn->setSpacing(4);
  languageColumn->addWidget(fieldLabel(localize("본문 언어"), this));
  language_ = new QComboBox(this);
  language_->setObjectName(QStringLiteral("import-language"));
  int chosen = -1;
  for (const auto& language : bibleTextLanguages()) {
    // The count before adding is the index the item is about to get: "ko" gives 0 and "ja" gives
    // 3. An unlisted code such as "sv" leaves -1, which selects English at index 1.
    if (language.code == initialLanguage) chosen = language_->count();
    language_->addItem(language.label, language.code);
  }
  // A language outside the menu shows English.
  language_->setCurrentIndex(chosen >= 0 ? chosen : language_->findData(QStringLiteral("en")));
  // The theme draws no arrow on drop-down fields: a chevron says it opens.
  auto* arrowRow = new QHBoxLayout(language_);
  arrowRow->setContentsMargins(0, 0, 12, 0);
  arrowRow->addStretch(1);
  auto* arrow = new QLabel(language_);
  // The label lies on top of the combo box; letting the mouse through means a click on the chevron
  // still opens the menu.
  arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  arrow->setPixmap(iconPixmap(IconKind::chevronDown, currentTheme().secondaryInk(), 16));
  arrowRow->addWidget(arrow);
  languageColumn->addWidget(language_);
  column->addLayout(languageColumn);

  // Must exist before importButtons() runs, which connects to its toggled signal and in turn fills
  // import_ for the connection below.
  agree_ = agreementBox(QStringLiteral("import-agree"), this);
  column->addWidget(agree_);
  column->addSpacing(4);
  column->addLayout(importButtons(this, agree_, import_));
  connect(import_, &QPushButton::clicked, this, guarded([this] {
            // Stored before accept(), because accept() emits accepted and askImportBible() reads
            // the answer in that handler. The language is the item's code, not its label. The name
            // is trimmed but not checked, so it can be empty.
            answer_ = BibleImportAnswer{name_->text().trimmed(), language_->currentData().toString()};
            accept();
          }));
  setMinimumWidth(400);
}

ModuleImportConsentDialog::ModuleImportConsentDialog(const QString& title, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("module-import-consent"));
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* heading = new QLabel(title, this);
  // The title comes from the caller and can be long, so it wraps instead of widening the dialog.
  heading->setWordWrap(true);
  setTextRole(heading, TextRole::titleLarge);
  column->addWidget(heading);
  agree_ = agreementBox(QStringLiteral("module-import-agree"), this);
  column->addWidget(agree_);
  column->addSpacing(4);
  column->addLayout(importButtons(this, agree_, import_));
  // There is nothing to store here, so the click accepts directly; the button can only be clicked
  // while the box is ticked.
  connect(import_, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(380);
}

// The texts are taken by value, so the coroutine keeps its own copies instead of references that
// could dangle once it suspends.
QCoro::Task<std::optional<BibleImportAnswer>> askImportBible(QWidget* parent, QString initialName, QString language) {
  QPointer<ImportBibleDialog> dialog = new ImportBibleDialog(initialName, language, parent);
  // The dialog frees itself after closing, so nothing past the wait may touch it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The answer is taken before the dialog goes away.
  auto answer = std::make_shared<std::optional<BibleImportAnswer>>();
  ImportBibleDialog* raw = dialog.data();
  // The handler and the coroutine share ownership of the answer, so it outlives whichever of them
  // goes first. With the dialog as context object, the connection ends with the dialog and raw
  // cannot dangle.
  QObject::connect(raw, &QDialog::accepted, raw, guarded([answer, raw] { *answer = raw->answer(); }));
  // open() returns at once and leaves the event loop running; the waiting happens in
  // waitDialogEnd().
  dialog->open();
  auto ending = waitDialogEnd(dialog.data());
  co_await std::move(ending);
  // Still empty unless the import button was used, so none means cancelled or destroyed.
  co_return *answer;
}

QCoro::Task<bool> askModuleImportConsent(QWidget* parent, QString title) {
  QPointer<ModuleImportConsentDialog> dialog = new ModuleImportConsentDialog(title, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  auto ending = waitDialogEnd(dialog.data());
  const int result = co_await std::move(ending);
  // A dialog destroyed without finishing is reported as rejected, so it counts as no consent.
  co_return result == QDialog::Accepted;
}

ServerAddressDialog::ServerAddressDialog(const QString& initialText, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("server-address-dialog"));
  setWindowTitle(localize("자료 서버 주소"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* heading = new QLabel(localize("자료 서버 주소"), this);
  setTextRole(heading, TextRole::titleLarge);
  column->addWidget(heading);
  field_ = new QLineEdit(initialText, this);
  field_->setObjectName(QStringLiteral("server-address-field"));
  column->addWidget(field_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"), this);
  cancel->setObjectName(QStringLiteral("server-address-cancel"));
  setButtonStyle(cancel, "text");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  save_ = new QPushButton(localize("저장"), this);
  save_->setObjectName(QStringLiteral("server-address-save"));
  setButtonStyle(save_, "filled");
  // Enter in the field saves the address.
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  setMinimumWidth(420);
}

// Reads the live field, so it needs the dialog to exist. The result may be empty, for nothing here
// demands an address.
QString ServerAddressDialog::text() const { return field_->text().trimmed(); }

QCoro::Task<std::optional<QString>> askServerAddress(QWidget* parent, QString current) {
  QPointer<ServerAddressDialog> dialog = new ServerAddressDialog(current, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The text is taken before the dialog goes away.
  auto answer = std::make_shared<std::optional<QString>>();
  ServerAddressDialog* raw = dialog.data();
  QObject::connect(raw, &QDialog::accepted, raw, guarded([answer, raw] { *answer = raw->text(); }));
  dialog->open();
  auto ending = waitDialogEnd(dialog.data());
  co_await std::move(ending);
  // Saving an empty field returns an empty string, which differs from none: the caller can tell a
  // cleared address from a cancelled dialog.
  co_return *answer;
}

}  // namespace tarvene
