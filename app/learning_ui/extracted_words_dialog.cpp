/*
 * Shows the words extracted from a chapter as a list of ticked rows, from which the reader
 * collects the picked ones into the vocabulary book or prints them. words_, picked_ and boxes_ run
 * in parallel: one index means the same word in all three. The check boxes drive the state: a
 * toggle writes picked_ and calls refresh(), which updates the title and the two action buttons.
 * Collecting and printing both read the picks through pickedWords() at the moment of the click.
 */
#include "learning_ui/extracted_words_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "learning/vocab_book.h"
#include "learning_ui/vocab_word_card.h"
#include "reader/data/book_list.h"

namespace tarvene {

// picked_ takes its size from the member words_, as the parameter of that name has already been
// moved from. This needs words_ to be declared before picked_ in the class, since members are
// initialised in declaration order.
ExtractedWordsDialog::ExtractedWordsDialog(AppController& controller, std::vector<ChapterVocabItem> words,
                                           ExtractionContext context, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      words_(std::move(words)),
      context_(std::move(context)),
      picked_(words_.size(), true) {
  setObjectName(QStringLiteral("vocab-extraction"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(8);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("vocab-extraction-title"));
  setTextRole(title_, TextRole::titleLarge);
  column->addWidget(title_);
  auto* where =
      new QLabel(localize("{0} {1}장", {vocabBookName(controller_, context_.book), QString::number(context_.chapter)}) +
                     QStringLiteral(" · ") + context_.moduleTitle,
                 this);
  where->setObjectName(QStringLiteral("vocab-extraction-where"));
  where->setTextFormat(Qt::PlainText);
  setTextRole(where, TextRole::bodyMedium);
  where->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(where);
  meaning_ = new QCheckBox(localize("뜻·발음 함께 인쇄"), this);
  meaning_->setObjectName(QStringLiteral("vocab-extraction-meaning"));
  setSwitchLook(meaning_);
  meaning_->setChecked(true);
  // Connected after the initial tick, so the handler runs only for later changes.
  connect(meaning_, &QCheckBox::toggled, this, guarded([this](bool on) { printMeaning_ = on; }));
  column->addWidget(meaning_);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the list follow the width of the viewport, so that long meanings wrap; with the
  // horizontal bar off, anything wider would be out of reach.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  for (size_t i = 0; i < words_.size(); ++i) {
    const ChapterVocabItem& word = words_[i];
    auto* row = new QWidget(list);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("vocab-extraction-word"));
    box->setChecked(true);
    const QString stars = levelStars(word.level);
    // The box has no text of its own and shares its object name with the other rows, so the term
    // is what tells a screen reader which word it ticks.
    box->setAccessibleName(word.term);
    line->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // The stars and the gap before them are added only when the level has stars, so other terms
    // carry no trailing spaces.
    auto* term = new QLabel(stars.isEmpty() ? word.term : word.term + QStringLiteral("  ") + stars, row);
    term->setObjectName(QStringLiteral("vocab-extraction-term"));
    term->setTextFormat(Qt::PlainText);
    setTextRole(term, TextRole::bodyLarge);
    texts->addWidget(term);
    auto* ko = new QLabel(word.ko, row);
    ko->setTextFormat(Qt::PlainText);
    ko->setWordWrap(true);
    setTextRole(ko, TextRole::bodySmall);
    ko->setProperty("inkRole", QStringLiteral("secondary"));
    texts->addWidget(ko);
    line->addLayout(texts, 1);
    // The index is captured by value, because each row's handler outlives the loop. The connection
    // has to follow setChecked(true) above: a toggle calls refresh(), which uses collect_ and
    // print_, and these are created only further down.
    connect(box, &QCheckBox::toggled, this, guarded([this, i](bool on) {
              picked_[i] = on;
              refresh();
            }));
    boxes_.push_back(box);
    rows->addWidget(row);
  }
  // Takes up the spare height, so a short list stays at the top and its rows are not spread apart.
  rows->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* close = new QPushButton(localize("닫기"), this);
  close->setObjectName(QStringLiteral("vocab-extraction-close"));
  setButtonStyle(close, "text");
  connect(close, &QPushButton::clicked, this, guarded([this] { closePresentedPanel(this); }));
  actions->addWidget(close);
  collect_ = new QPushButton(localize("내 단어장에 모으기"), this);
  collect_->setObjectName(QStringLiteral("vocab-extraction-collect"));
  setButtonStyle(collect_, "outlined");
  // The picks are collected and the signal sent with the number collect() returned before the
  // panel is closed. The message is the same whatever that number is.
  connect(collect_, &QPushButton::clicked, this, guarded([this] {
            const int added = collect();
            Q_EMIT collected(added);
            appMessenger().show(localize("내 단어장에 모았습니다."));
            closePresentedPanel(this);
          }));
  actions->addWidget(collect_);
  print_ = new QPushButton(localize("인쇄"), this);
  print_->setObjectName(QStringLiteral("vocab-extraction-print"));
  print_->setIcon(themedIcon(IconKind::print, currentTheme().scheme.onPrimary));
  setButtonStyle(print_, "filled");
  // The table is built at the click, so it follows the current ticks and the meaning switch.
  // Unlike collecting, printing does not close the panel here.
  connect(print_, &QPushButton::clicked, this, guarded([this] { spawn(printTable(this, printedTable())); }));
  actions->addWidget(print_);
  column->addLayout(actions);
  // The first call, possible only now that the title and both buttons exist; it also disables the
  // buttons when the dialog was given no words.
  refresh();
}

// Goes through the check box so that its toggled signal updates picked_ and the title; writing
// picked_ directly would leave the screen behind. Setting the state a box already has emits
// nothing, and an index out of range is ignored.
void ExtractedWordsDialog::setPicked(int index, bool picked) {
  if (index < 0 || index >= static_cast<int>(boxes_.size())) return;
  boxes_[static_cast<size_t>(index)]->setChecked(picked);
}

// Keeps the order of words_, so the printed table and the collected words follow the list on
// screen.
std::vector<ChapterVocabItem> ExtractedWordsDialog::pickedWords() const {
  std::vector<ChapterVocabItem> out;
  for (size_t i = 0; i < words_.size(); ++i)
    if (picked_[i]) out.push_back(words_[i]);
  return out;
}

// Changes the switch and lets its signal set printMeaning_, so the two stay in step.
void ExtractedWordsDialog::setPrintMeaning(bool on) { meaning_->setChecked(on); }

PrintTable ExtractedWordsDialog::printedTable() const {
  return extractedWordsTable(context_.moduleTitle, vocabBookName(controller_, context_.book), context_.chapter,
                             context_.levels, pickedWords(), printMeaning_, context_.attribution);
}

int ExtractedWordsDialog::collect() {
  return addItemsToVocabulary(controller_, pickedWords(), context_.book, context_.chapter);
}

void ExtractedWordsDialog::refresh() {
  // Counted afresh from picked_ on each call, so there is no running total to keep right: with 12
  // words and 3 unticked the title says 9. At zero there is nothing to collect or print, and both
  // buttons go off.
  const auto count = static_cast<int>(std::count(picked_.begin(), picked_.end(), true));
  title_->setText(localize("추출한 단어 {0}개", {QString::number(count)}));
  collect_->setEnabled(count > 0);
  print_->setEnabled(count > 0);
}

void showExtractedWordsDialog(QWidget* context, AppController& controller, std::vector<ChapterVocabItem> words,
                              ExtractionContext extraction) {
  auto* dialog = new ExtractedWordsDialog(controller, std::move(words), std::move(extraction));
  PresentOptions options;
  options.dialogName = QStringLiteral("vocab-extraction-dialog");
  options.dialogWidth = 620;
  // Six tenths of the window's height but at least 360: a window 1000 high gives 600, while one
  // 500 high would give 300 and gets 360. Multiplying before dividing keeps the integer result
  // from dropping to zero.
  options.dialogHeight = std::max(360, context->window()->height() * 6 / 10);
  options.sheetHeightFraction = 0.6;
  presentPanel(context, dialog, options);
}

}  // namespace tarvene
