#pragma once
// "장별 단어 추출": the learning bank's words in the reader's chapter, ranked,
// with their reading, meaning, level, first verse and count; filtered by
// level, ticked, printed or collected into the vocabulary book. The page works
// on the reader's current version and chapter and moves them too (the
// version picker, the chapter steps and the go-to panel).
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/deferred_update.h"
#include "core/routes.h"
#include "learning_ui/chapter_word_extraction.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;
class Chip;

inline constexpr char kChapterWordsRoute[] = "learning/chapter-words";

class ChapterWordExtractionPage : public QWidget {
  Q_OBJECT
 public:
  // `bankFolder`: where the bank files are (the learning assets beside the program by default).
  explicit ChapterWordExtractionPage(std::shared_ptr<AppController> controller, QString bankFolder = {},
                                     QWidget* parent = nullptr);

  bool bankLoaded() const { return index_ != nullptr; }
  const std::optional<QString>& loadError() const { return loadError_; }
  const ChapterWordSelection& selection() const { return selection_; }
  // The word-help language of the current version ("en", "zh"), none for another.
  std::optional<QString> wordHelpLanguage() const;

  // What the controls do, for the tests as for the clicks.
  void retryLoad();
  void toggleLevel(int level);
  void toggleWord(const QString& word);
  void selectAll();
  void clearSelection();
  void setPrintMeaning(bool on);
  // "내 단어장에 모으기": returns how many words went in.
  int collectExtractedWords();
  void printExtractedWords();
  PrintTable printedTable() const;

 protected:
  void changeEvent(QEvent* event) override;
  // The centring margins follow the page's width (they were measured when the page was built).
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startLoad();
  // Extracts again when the (version, book, chapter) changed; then updates.
  void refresh();
  void rebuildControls();
  void rebuildList();
  void updateCounts();
  QString chapterText() const;

  std::shared_ptr<AppController> controller_;
  QString bankFolder_;
  std::shared_ptr<const WordBankIndex> index_;
  std::optional<QString> loadError_;
  bool loading_ = false;
  ChapterWordSelection selection_;

  QLabel* title_ = nullptr;
  QToolButton* print_ = nullptr;
  QWidget* controls_ = nullptr;
  QComboBox* source_ = nullptr;
  QToolButton* previous_ = nullptr;
  QPushButton* chapter_ = nullptr;
  QToolButton* next_ = nullptr;
  std::vector<Chip*> levelChips_;
  Chip* printMeaning_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* collect_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::vector<std::pair<QString, QCheckBox*>> rowBoxes_;
  DeferredUpdate update_;
};

// The route's screen; available while the reader has a current version.
QWidget* makeChapterWordExtractionPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);
bool chapterWordExtractionAvailable(const AppController& controller);

}  // namespace tarvene
