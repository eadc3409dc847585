#pragma once
// The full page on which a prayer is written or edited: title, group,
// favourite, subcategory, answer state and note, and a text of its own for each
// of the six languages. Leaving with unsaved changes asks first; closing the
// window or a removal from elsewhere stores them.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

#include "notes/prayer_store.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QPushButton;

namespace tarvene {

class AppController;
class Chip;

class PrayerEditorPage : public QWidget {
  Q_OBJECT
 public:
  PrayerEditorPage(AppController& controller, std::optional<Prayer> prayer, QWidget* parent = nullptr);
  ~PrayerEditorPage() override;

  // The form as it stands on screen (texts as typed, `updated` unset).
  Prayer formPrayer() const;
  QString currentLanguage() const { return language_; }
  void setCurrentLanguage(const QString& code);
  bool isDirty() const { return dirty_; }
  bool isStored() const { return stored_; }
  QString statusText() const;
  QPlainTextEdit* languageField(const QString& code) const;

  bool savePrayerForm();
  // Closes the page or asks; completes when it has decided.
  QCoro::Task<> leavePrayerEditor();
  QCoro::Task<> confirmDeletePrayer();
  void importPrayerText();
  void printPrayer();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Checks and stores the form; the reason shown when it was not stored.
  std::optional<QString> storeForm();
  // A dirty form the user did not choose to drop is stored when the page or its window goes.
  void storeOnLeaving();
  void build(const std::optional<Prayer>& prayer);
  void markPrayerDirty();
  void setGroup(const QString& group);
  void refreshChrome();
  void refreshSuggestions();
  void closeAfterFrame();

  AppController& controller_;
  QPointer<AppController> controllerAlive_;
  QPointer<QWidget> watchedWindow_;
  QString uid_;
  PrayerTime created_ = 0;
  bool stored_ = false;
  QString group_;
  bool favorite_ = false;
  bool answered_ = false;
  QString language_;
  bool dirty_ = false;
  bool leavingAllowed_ = false;
  std::optional<QString> status_;

  QLabel* barTitle_ = nullptr;
  QToolButton* delete_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* category_ = nullptr;
  QPlainTextEdit* answerNote_ = nullptr;
  std::array<QPlainTextEdit*, 6> texts_{};
  QStackedWidget* textStack_ = nullptr;
  QLabel* textLabel_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QWidget* suggestions_ = nullptr;
  std::array<Chip*, 3> groupChips_{};
  Chip* favoriteChip_ = nullptr;
  std::array<Chip*, 3> languageChips_{};
  QComboBox* otherLanguages_ = nullptr;
};

}  // namespace tarvene
