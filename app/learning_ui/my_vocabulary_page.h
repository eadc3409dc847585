#pragma once
// "내 단어장·복습": the words the user collected, as a list to print and prune
// and as flash cards reviewed on the book's spaced schedule, and the two
// English drills (blanks in the reader's chapter, the frequent words of its
// book). The list and the cards read the user database anew whenever the
// vocabulary book announces a change; the drills read the English Bible the
// page finds when it opens (and a Korean one for translations), which it keeps
// open until it closes.
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/routes.h"
#include "core/ui/print_service.h"
#include "userdb/learning_records.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace tarvene {

class AppController;
class BibleVersion;
class BlankDrill;
class Chip;
class FrequentWordsTab;

// The place of an entry for display: the book's abbreviation in the reader's
// book list (the book number when the list lacks it), chapter and verse;
// empty for an entry met nowhere.
QString vocabReferenceText(AppController& controller, const VocabEntry& entry);
// The printed list: word, reading (empty when none), meaning and place, in list order.
PrintTable collectedWordsTable(AppController& controller, const std::vector<VocabEntry>& entries);

// "모두", "영어", "중국어", "헬라어", "히브리어": one language of the book, or all.
class LanguageFilterChips : public QWidget {
  Q_OBJECT
 public:
  explicit LanguageFilterChips(std::optional<QString> selected, QWidget* parent = nullptr);
  const std::optional<QString>& selected() const { return selected_; }
  void choose(const std::optional<QString>& language);

 Q_SIGNALS:
  void changed();

 private:
  void refresh();
  std::optional<QString> selected_;
  std::vector<std::pair<std::optional<QString>, Chip*>> chips_;
};

class VocabularyListTab : public QWidget {
  Q_OBJECT
 public:
  VocabularyListTab(std::shared_ptr<AppController> controller, std::optional<QString> language,
                    QWidget* parent = nullptr);
  const std::vector<VocabEntry>& entries() const { return entries_; }
  LanguageFilterChips* filter() const { return chips_; }
  // "모은 단어 인쇄": the listed entries as a table through the print service.
  void printListed();
  void rebuild();

 private:
  std::shared_ptr<AppController> controller_;
  LanguageFilterChips* chips_ = nullptr;
  QPushButton* print_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QPointer<QWidget> body_;
  std::vector<VocabEntry> entries_;
};

class FlashCardReview : public QWidget {
  Q_OBJECT
 public:
  FlashCardReview(std::shared_ptr<AppController> controller, std::optional<QString> language,
                  QWidget* parent = nullptr);
  // The card shown, none when nothing is due.
  const std::optional<VocabEntry>& card() const { return card_; }
  bool revealed() const { return revealed_; }
  int reviewed() const { return reviewed_; }
  LanguageFilterChips* filter() const { return chips_; }
  void reveal();
  // "알아요" (known) or "몰라요 (다시)": stores the reviewed card and shows the next.
  void answer(bool known);
  void speak();
  void rebuild();

 private:
  std::shared_ptr<AppController> controller_;
  LanguageFilterChips* chips_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  QPointer<QWidget> body_;
  std::optional<VocabEntry> card_;
  bool revealed_ = false;
  int reviewed_ = 0;
};

class MyVocabularyPage : public QWidget {
  Q_OBJECT
 public:
  enum class Tab { list = 0, cards = 1, blanks = 2, frequent = 3 };
  // `random` makes the blank drill's choices (a seeded one in tests).
  MyVocabularyPage(std::shared_ptr<AppController> controller, int tab, std::optional<QString> language,
                   QWidget* parent = nullptr, QRandomGenerator random = QRandomGenerator::securelySeeded());
  ~MyVocabularyPage() override;
  Tab tab() const;
  void setTab(Tab tab);
  VocabularyListTab* list() const { return list_; }
  FlashCardReview* cards() const { return cards_; }
  // The drills, null while their tab shows the placeholder.
  BlankDrill* blankDrill() const;
  FrequentWordsTab* frequentWords() const;
  const std::shared_ptr<BibleVersion>& englishBible() const { return english_; }
  const std::shared_ptr<BibleVersion>& koreanBible() const { return korean_; }

 private:
  void findBibles();
  void onModuleChanged(const QString& id);
  void updateBibleVocabAction();
  // The drills when an English Bible and the English word help are there, else the placeholder.
  void refreshEnglishTabs();
  std::shared_ptr<AppController> controller_;
  QRandomGenerator random_;
  QPushButton* bibleVocab_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  VocabularyListTab* list_ = nullptr;
  FlashCardReview* cards_ = nullptr;
  QWidget* blanks_ = nullptr;
  QWidget* frequent_ = nullptr;
  std::optional<bool> englishTools_;  // what the two English tabs show now
  std::vector<std::shared_ptr<BibleVersion>> opened_;
  std::shared_ptr<BibleVersion> english_, korean_;
  int moduleListener_ = 0;
};

// The route's screen: text the language filter (empty for all); value "tab" (0…3).
QWidget* makeMyVocabularyPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
