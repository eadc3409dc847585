#pragma once
// The vocabulary page's English drills: "빈칸 채우기", a verse of the reader's
// chapter with one word to find among up to four, and "자주 나오는 낱말", the
// sixty most frequent words of the reader's book. Both read an English Bible
// the page found for them and the English word help; without either the page
// shows the placeholder below instead.
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "learning_ui/english_drills.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;
class BibleVersion;
class EnglishWordHelp;

// Says what the drills need: the English word help, and an English Bible
// when none was found.
class EnglishToolsPlaceholder : public QWidget {
 public:
  // With an English Bible only the word help is missing: `controller` given, its download button shows.
  EnglishToolsPlaceholder(bool englishBibleFound, AppController* controller, QWidget* parent = nullptr);
  QString text() const;

 private:
  QLabel* label_ = nullptr;
};

class BlankDrill : public QWidget {
  Q_OBJECT
 public:
  // `random` makes every choice and shuffle of the tab (a seeded one in tests).
  BlankDrill(std::shared_ptr<AppController> controller, std::shared_ptr<BibleVersion> english,
             std::shared_ptr<BibleVersion> korean, QRandomGenerator random, QWidget* parent = nullptr);
  const BlankDrillRun& run() const { return run_; }
  // The next question from the reader's chapter (none when it has no word to ask).
  void makeBlankQuestion();
  void choose(const QString& option);
  void rebuild();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::shared_ptr<AppController> controller_;
  std::shared_ptr<BibleVersion> english_, korean_;
  QRandomGenerator random_;
  BlankDrillRun run_;
  bool started_ = false;
  QVBoxLayout* content_ = nullptr;
  QPointer<QWidget> body_;
};

class FrequentWordsTab : public QWidget {
  Q_OBJECT
 public:
  FrequentWordsTab(std::shared_ptr<AppController> controller, std::shared_ptr<BibleVersion> english,
                   QWidget* parent = nullptr);
  const std::vector<FrequentWord>& words() const { return words_; }
  std::optional<int> countedBook() const { return countedBook_; }
  // Puts the lemma into the vocabulary book with its pronunciation and meaning.
  void addWord(const QString& lemma);
  // Counts first when the reader's book changed since the last count.
  void rebuild();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildWhenShown();
  void countInSlices(int book);
  QWidget* makeWordRow(const FrequentWord& word, EnglishWordHelp* help, QWidget* body);
  void refreshInBook();
  void showAddState(QToolButton* add, const QString& lemma) const;
  void updateAddButtons();

  std::shared_ptr<AppController> controller_;
  std::shared_ptr<BibleVersion> english_;
  bool shown_ = false;
  bool stale_ = false;     // a change came while out of sight
  bool counting_ = false;  // a count runs a chapter a turn after the header's first paint
  std::vector<FrequentWord> words_;
  std::optional<int> countedBook_;
  QVBoxLayout* content_ = nullptr;
  QPointer<QWidget> body_;
  std::set<QString> inBook_;  // the shown words already in the vocabulary book
  std::vector<std::pair<QString, QPointer<QToolButton>>> addButtons_;
};

}  // namespace tarvene
