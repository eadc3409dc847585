#pragma once
// The word popup: what the program knows of one English or Chinese word of a
// Bible text. The compact form is the content of the pinned word card (it
// builds itself again when the controller notifies, so an installed module or
// a word added elsewhere shows at once); the full form opens as a dialog on a
// wide page area and as a bottom sheet on a narrow one, with the listen
// button, the vocabulary chip, the dictionary button and outside dictionaries.
#include <QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "original/original_links.h"
#include "userdb/learning_records.h"

class QVBoxLayout;

namespace tarvene {

class AppController;

// Adds the popup's word to the vocabulary book, then shows that it is there
// ("단어장에 있음", disabled). A failed add shows its error and stays enabled.
class VocabularyChip : public QPushButton {
  Q_OBJECT
 public:
  VocabularyChip(AppController& controller, bool inVocab, std::function<VocabEntry()> makeEntry,
                 QWidget* parent = nullptr);
  bool added() const { return added_; }

 private:
  void restyle();
  void add();
  AppController& controller_;
  std::function<VocabEntry()> makeEntry_;
  bool added_ = false;
};

// Offers the missing "wordhelp-<language>" with its download size and
// installs it as a module job (the job dialog shows its progress and failures).
class WordHelpDownloadButton : public QWidget {
  Q_OBJECT
 public:
  WordHelpDownloadButton(AppController& controller, QString language, QWidget* parent = nullptr);
  // A download of this language runs (also one started from a card built before this one).
  bool busy() const;
  // " (3.3 MB)" from the loaded catalogue's entry; empty without one.
  static QString sizeText(AppController& controller, const QString& language);
  QCoro::Task<> download();

 private:
  void rebuild();
  AppController& controller_;
  QString language_;
};

class WordPopupView : public QWidget {
  Q_OBJECT
 public:
  WordPopupView(AppController& controller, WordCardRequest request, bool full, QWidget* parent = nullptr);
  void rebuild();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refitCard();
  void buildContent(QVBoxLayout* column);
  AppController& controller_;
  WordCardRequest request_;
  bool full_;
  QWidget* body_ = nullptr;
};

// Opens the full popup; completes when it closes.
QCoro::Task<> showWordPopup(QWidget* context, AppController& controller, WordCardRequest request);
// Speaks the word; a failure shows its message in a snack bar (never thrown).
QCoro::Task<> speakWordWithFeedback(QPointer<QWidget> context, AppController& controller, QString word,
                                    QString language);

}  // namespace tarvene
