#pragma once
// One chapter item as the vocabulary screens show it: the example verse with
// its term in bold, the word card of the chapter vocabulary page (term,
// pronunciation, level, meaning, example, listen and add), and the listen
// action they share.
#include <QHash>
#include <QLabel>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/ui/grouped_section.h"
#include "learning/vocab_module.h"

class QSpacerItem;
class QToolButton;

namespace tarvene {

class AppController;

// The theme's font for English, else the Bible font of the item's language.
std::optional<QString> itemFontFamily(const AppController& controller, const ChapterVocabItem& item);

// The example as rich text: the label (in the accent colour and the body
// font), two blanks, then the sentence with its term in bold accent.
QString exampleSentenceHtml(const ChapterVocabItem& item, const QString& label, const QColor& accent,
                            const std::optional<QString>& fontFamily);

// A plain wrapping label that measures its text once: wherever the text fits
// on one line it answers that line's height without laying it out again, and
// it remembers each narrower width it was asked for (a page's layout asks its
// labels many times while it settles; each ask would shape the text anew). A
// label set not to wrap measures its one line once.
class VocabWrapLabel : public QLabel {
 public:
  explicit VocabWrapLabel(const QString& text, QWidget* parent = nullptr);
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void measure() const;
  mutable QString measuredText_;
  mutable bool measuredWrap_ = true;
  mutable int oneLineWidth_ = -1;
  mutable int oneLineHeight_ = 0;
  mutable QHash<int, int> heights_;
};

// The example view; compact: the small body style, at most six lines. Its
// text() is the rich text of exampleSentenceHtml; it lays the sentence out and
// paints it itself, since a page holds dozens and the layout asks each for its
// height at several widths: the sentence is shaped once per font, a height is
// the greedy fill of the line-break opportunities' measured widths, and the
// painted layout (the only one made per width) corrects a height it disagrees
// with.
class ExampleSentence : public QLabel {
 public:
  ExampleSentence(const ChapterVocabItem& item, const QString& label, bool compact, std::optional<QString> fontFamily,
                  QWidget* parent = nullptr);
  ~ExampleSentence() override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The lines the sentence takes at a text width.
  int lineCountForWidth(int width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Measure;
  const Measure& measure() const;
  int linePitch() const;
  int heightOfLines(int lines) const;

  bool compact_;
  bool rtl_;
  QColor ink_;
  QString plain_;
  QList<QTextLayout::FormatRange> formats_;
  mutable std::unique_ptr<Measure> measure_;
};

// Closes the dialog or bottom sheet that presentPanel showed the panel in.
void closePresentedPanel(QWidget* panel);

// Speaks the term in its speech language; a failure (no voice yet) is shown
// as a message over the context, never swallowed.
void speakVocabItem(QWidget* context, AppController& controller, const ChapterVocabItem& item);
// A small speaker button "듣기" that speaks the item.
QToolButton* makeVocabListenButton(AppController& controller, const ChapterVocabItem& item, QWidget* parent);

// A row of the chapter's grouped list itself (first and last round the
// group's corners), so a page of cards needs no wrapper around each.
class VocabWordCard : public GroupedRow {
  Q_OBJECT
 public:
  // inVocabulary: whether the book holds the term, when the caller knows; else the card asks.
  // isFirst, isLast: its place in the group (a card alone is both).
  // deferred: the card stands empty at about its height until build() (a
  // long page fills the cards as they come into view).
  VocabWordCard(AppController& controller, ChapterVocabItem item, int book, int chapter, std::function<void()> onTap,
                std::function<void()> onAdded, std::optional<bool> inVocabulary = std::nullopt, bool isFirst = true,
                bool isLast = true, QWidget* parent = nullptr, bool deferred = false);

  const ChapterVocabItem& item() const { return item_; }
  // The card's contents, made now if they were deferred.
  void build();
  bool built() const { return listen_ != nullptr; }
  QToolButton* listenButton() {
    build();
    return listen_;
  }
  QToolButton* addButton() {
    build();
    return add_;
  }
  // The add button as the vocabulary book has it now: a disabled check when
  // the term is in the book, else the plus.
  void refreshAddButton();
  // The same, for a caller that asked the book for every card at once.
  void showAddButton(bool inVocabulary);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  AppController& controller_;
  ChapterVocabItem item_;
  int book_, chapter_;
  std::function<void()> onTap_, onAdded_;
  std::optional<bool> inVocabulary_;  // until built: what the caller knew
  QToolButton* listen_ = nullptr;
  QToolButton* add_ = nullptr;
  QSpacerItem* placeholder_ = nullptr;  // the deferred card's height
};

}  // namespace tarvene
