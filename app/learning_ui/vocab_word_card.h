#pragma once
// One chapter item as the vocabulary screens show it: the example verse with
// its term in bold, the word card of the chapter vocabulary page (term,
// pronunciation, level, meaning, example, listen and add), and the listen
// action they share.
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "learning/vocab_module.h"

class QToolButton;

namespace tarvene {

class AppController;

// The theme's font for English, else the Bible font of the item's language.
std::optional<QString> itemFontFamily(const AppController& controller, const ChapterVocabItem& item);

// The example as rich text: the label (in the accent colour and the body
// font), two blanks, then the sentence with its term in bold accent.
QString exampleSentenceHtml(const ChapterVocabItem& item, const QString& label, const QColor& accent,
                            const std::optional<QString>& fontFamily);

// The example view; compact: the small body style, at most six lines.
class ExampleSentence : public QLabel {
 public:
  ExampleSentence(const ChapterVocabItem& item, const QString& label, bool compact, std::optional<QString> fontFamily,
                  QWidget* parent = nullptr);
  int heightForWidth(int width) const override;

 private:
  bool compact_;
};

// Closes the dialog or bottom sheet that presentPanel showed the panel in.
void closePresentedPanel(QWidget* panel);

// Speaks the term in its speech language; a failure (no voice yet) is shown
// as a message over the context, never swallowed.
void speakVocabItem(QWidget* context, AppController& controller, const ChapterVocabItem& item);
// A small speaker button "듣기" that speaks the item.
QToolButton* makeVocabListenButton(AppController& controller, const ChapterVocabItem& item, QWidget* parent);

class VocabWordCard : public QWidget {
  Q_OBJECT
 public:
  VocabWordCard(AppController& controller, ChapterVocabItem item, int book, int chapter, std::function<void()> onTap,
                std::function<void()> onAdded, QWidget* parent = nullptr);

  const ChapterVocabItem& item() const { return item_; }
  QToolButton* listenButton() const { return listen_; }
  QToolButton* addButton() const { return add_; }
  // The add button as the vocabulary book has it now: a disabled check when
  // the term is in the book, else the plus.
  void refreshAddButton();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  AppController& controller_;
  ChapterVocabItem item_;
  int book_, chapter_;
  std::function<void()> onTap_, onAdded_;
  QToolButton* listen_ = nullptr;
  QToolButton* add_ = nullptr;
};

}  // namespace tarvene
