#pragma once
// The chapter vocabulary page: the words and idioms a vocab module lists for
// one chapter, as word cards filtered by difficulty, with their detail sheet,
// the chapter's quiz, the word extraction and print, the switch between
// installed vocab modules and the steps to the chapters before and after.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/routes.h"
#include "learning/open_vocab_module.h"
#include "learning_ui/chapter_vocab_model.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class VocabWordCard;

class AppController;
class SegmentedPicker;
class VocabQuizView;

inline constexpr char kChapterVocabularyRoute[] = "learning/chapter-vocabulary";

class ChapterVocabPage : public QWidget {
  Q_OBJECT
 public:
  enum class Tab { words = 0, idioms = 1, quiz = 2 };

  // Book and chapter default to the reader's; the module is the given one,
  // else the one chosen for the language, else the setting "vocab".
  ChapterVocabPage(std::shared_ptr<AppController> controller, std::optional<int> book, std::optional<int> chapter,
                   int tab, std::optional<QString> moduleId, std::optional<QString> language,
                   QWidget* parent = nullptr);

  VocabModule* module() { return open_.module(); }
  int book() const { return book_; }
  int chapter() const { return chapter_; }
  Tab tab() const { return tab_; }
  const std::vector<ChapterVocabItem>& items() const { return items_; }
  const StarLevels& selectedLevels() const { return levels_; }
  std::vector<ChapterVocabItem> shownWords() const { return shownVocabWords(items_, levels_); }
  // Words or idioms of the open tab that the vocabulary book does not hold yet.
  std::vector<ChapterVocabItem> notYetCollected() const;

  void openModule(const QString& moduleId);
  void showChapter(int book, int chapter);
  void setTab(Tab tab);
  void toggleLevel(int level);
  // "모두 내 단어장에": returns how many went in.
  int collectAll();
  void openExtraction();
  void openWordSheet(const ChapterVocabItem& item);
  VocabQuizView* quiz() const { return quiz_; }

 protected:
  // A new UI language: the texts again, keeping the chapter, tab, filter and quiz.
  void changeEvent(QEvent* event) override;
  // The centring margins follow the page's width (they were measured when the page was built).
  void resizeEvent(QResizeEvent* event) override;

 private:
  void retranslate();
  void reload();
  void rebuildHeader();
  void rebuildBody();
  void refreshCollectButton();
  // Fills the word cards from the top down to the bottom of the view (a
  // scroll fills the cards it brings in before they are painted).
  void buildCardsInView();
  bool hasWordHelp() const;
  QString moduleTitleForLine() const;

  std::shared_ptr<AppController> controller_;
  OpenVocabModule open_;
  std::optional<QString> openError_;
  int book_ = 1;
  int chapter_ = 1;
  Tab tab_ = Tab::words;
  std::vector<ChapterVocabItem> items_;
  int itemsGeneration_ = 0;
  bool retranslatePending_ = false;
  StarLevels levels_{1, 2, 3};

  QLabel* title_ = nullptr;
  QToolButton* extract_ = nullptr;
  QToolButton* switch_ = nullptr;
  QToolButton* dictionary_ = nullptr;
  QWidget* header_ = nullptr;
  QToolButton* previous_ = nullptr;
  QPushButton* chapterButton_ = nullptr;
  QLabel* chapterText_ = nullptr;
  QLabel* scoreText_ = nullptr;
  QToolButton* next_ = nullptr;
  SegmentedPicker* tabs_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> body_;
  std::vector<QPointer<VocabWordCard>> cards_;  // the body's word cards, in order
  QPushButton* collectAll_ = nullptr;
  VocabQuizView* quiz_ = nullptr;
};

// The route's screen: text the module id; values "book", "chapter", "tab" (or
// "start") and "language".
QWidget* makeChapterVocabPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
