#pragma once
// "창세기 1:1 원어": one verse word by word in the original language. The verse
// in Hebrew, Aramaic or Greek, the same verse in the version the reader shows,
// then a row per word with its lexical form, transliteration, Strong's number,
// decoded morphology and a short meaning.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/routes.h"
#include "original_ui/verse_words.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarvene {

class AppController;

class VerseWordSheet : public QWidget {
  Q_OBJECT
 public:
  // `focusWord` (a position from 0) is scrolled to and marked, as from a word button.
  VerseWordSheet(std::shared_ptr<AppController> controller, int book, int chapter, int verse,
                 std::optional<int> focusWord = std::nullopt, QWidget* parent = nullptr);
  ~VerseWordSheet() override;

  QString title() const;
  const VerseWords& words() const { return words_; }
  void rebuildNow();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void controllerChanged();
  void applyPadding();
  QWidget* wordRow(const VerseWordRow& row, int index, QWidget* parent);

  std::shared_ptr<AppController> controller_;
  int book_, chapter_, verse_;
  std::optional<int> focusWord_;
  VerseWords words_;
  std::optional<QString> builtLexicon_;  // the lexicon the rows were read with
  QLabel* title_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> body_;
  QVBoxLayout* bodyColumn_ = nullptr;
  QPointer<QWidget> focused_;
};

// The route of the sheet and what it takes: the verse, and the word to show first.
inline constexpr const char* kWordSheetRoute = "original/word-sheet";
RouteArgs wordSheetArgs(int book, int chapter, int verse, std::optional<int> word = std::nullopt);
// The sheet the route makes; null for arguments that name no verse.
QWidget* makeVerseWordSheetPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

// The study pane's original words: one button per word (its form and meaning);
// a button opens the word sheet at that word.
QWidget* makeVerseWordButtons(std::shared_ptr<AppController> controller, int book, int chapter, int verse);

}  // namespace tarvene
