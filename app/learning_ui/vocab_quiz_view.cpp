/*
 * Runs a quiz in a single widget whose body is thrown away and made anew after a step. Taps end in
 * answer, next, restart or addWrongToVocabulary; these change the QuizRun in run_ or the
 * vocabulary book and then call rebuild, which asks run_ what to show: a note when there are no
 * questions, the current question, or the score. The body keeps no quiz state of its own, so a
 * rebuild loses nothing. The controls put their work off with a zero timer, because a rebuild
 * removes the control that was tapped.
 */
#include "learning_ui/vocab_quiz_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/answer_option_tile.h"
#include "core/ui/flow_layout.h"
#include "core/ui/fonts.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "learning/learning_random.h"
#include "learning/vocab_book.h"
#include "learning/vocab_item_text.h"
#include "learning_ui/vocab_word_card.h"

namespace tarvene {

namespace {

// Marks the tally of right answers and a high score; the check in VocabWordCard::showAddButton
// uses the same RGB values, so change both to keep them alike.
const QColor kQuizGreen(0x34, 0xC7, 0x59);

// Plain text format makes a term or meaning that contains "<" show as written instead of being
// read as markup. Wrapping is on by default; callers with a short text in a row turn it off again.
QLabel* quizLabel(const QString& text, const char* name, TextRole role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

}  // namespace

// The controller is kept by reference and must outlive the view. The module is kept as a function,
// asked again for each new set of questions, so it may start or stop returning one during the
// view's life.
VocabQuizView::VocabQuizView(AppController& controller, std::function<VocabModule*()> module, QString moduleId,
                             int book, int chapter, std::vector<ChapterVocabItem> items,
                             std::function<void()> onNextChapter, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      module_(std::move(module)),
      moduleId_(std::move(moduleId)),
      book_(book),
      chapter_(chapter),
      items_(std::move(items)),
      onNextChapter_(std::move(onNextChapter)),
      random_(freshLearningRandom(controller)) {
  setObjectName(QStringLiteral("vocab-quiz"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The run has to exist before the first rebuild, which dereferences run_ without a test.
  run_ = std::make_unique<QuizRun>(newQuestions());
  rebuild();
}

// An unset function or a null module gives an empty list, which rebuild shows as the note that
// there is nothing to ask.
std::vector<QuizQuestion> VocabQuizView::newQuestions() {
  VocabModule* module = module_ ? module_() : nullptr;
  if (!module) return {};
  return buildQuizQuestions(*module, items_, random_);
}

// A refused answer leaves the body as it is, with its focus.
void VocabQuizView::answer(int option) {
  if (run_->answer(option)) rebuild();
}

// A percentage coming back from the run is handed on to be saved before the score is drawn;
// without one the step just shows what the run holds now.
void VocabQuizView::next() {
  // Two quick clicks can queue two calls. The second finds the new question with no option
  // selected and returns here, so no question is skipped.
  if (run_->finished() || !run_->selected()) return;
  if (const auto percent = run_->next()) saveQuizBestScore(controller_, moduleId_, book_, chapter_, *percent);
  rebuild();
}

// The old run is destroyed here, along with the questions and wrong answers it held. The queued
// callbacks capture the view and an index, not references into the run, so they survive the
// change.
void VocabQuizView::restart() {
  run_ = std::make_unique<QuizRun>(newQuestions());
  rebuild();
}

// Asks the vocabulary book anew on each call, so the number on the button is the one that held
// when the score was built.
int VocabQuizView::wrongMissingFromVocabulary() const {
  int missing = 0;
  for (const ChapterVocabItem& item : run_->wrong())
    if (!isInVocabulary(controller_, item)) ++missing;
  return missing;
}

// With five wrong answers of which two are in the book, three entries are added and 3 is returned.
// The rebuild then counts the missing ones again, which takes the button away once none is left.
int VocabQuizView::addWrongToVocabulary() {
  int added = 0;
  for (const ChapterVocabItem& item : run_->wrong()) {
    if (isInVocabulary(controller_, item)) continue;
    addToVocabulary(controller_, vocabEntryFromItem(item, book_, chapter_));
    ++added;
  }
  rebuild();
  return added;
}

// Replaces the whole body instead of updating it. The builders parent their widgets to body_, so
// the new body must be in place before they run.
void VocabQuizView::rebuild() {
  // The keys stay in the quiz as its body is made anew: on the next step's
  // control, not on whatever follows in the window's focus chain.
  QWidget* focus = QApplication::focusWidget();
  // Read before the old body is hidden, since hiding it moves the focus elsewhere. On the call
  // from the constructor there is no body yet and this is false.
  const bool hadFocus = body_ && focus && body_->isAncestorOf(focus);
  if (body_) {
    body_->hide();
    body_->setParent(nullptr);  // gone from the view at once, deleted once its tap has returned
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("vocab-quiz-body"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 8, 0, 16);
  column->setSpacing(8);
  // Tested first, so a run without questions does not reach the score and its percentage.
  if (run_->questions().empty()) {
    auto* none = quizLabel(localize("이 장에는 낼 문제가 없습니다."), "vocab-quiz-none", TextRole::bodyMedium, body_);
    none->setAlignment(Qt::AlignCenter);
    column->addSpacing(40);
    column->addWidget(none);
  } else if (const QuizQuestion* question = run_->current()) {
    buildQuestion(column, *question);
  } else {
    buildScore(column);
  }
  column->addStretch(1);
  static_cast<QVBoxLayout*>(layout())->addWidget(body_);
  if (hadFocus) {
    body_->show();  // a hidden widget takes no focus, and the layout would show it only later
    // After an answer the button to go on takes the focus; on an open question it is the first
    // tile that still reacts.
    QWidget* take = body_->findChild<QPushButton*>(QStringLiteral("vocab-quiz-next"));
    if (!take)
      for (auto* tile : body_->findChildren<AnswerOptionTile*>())
        if (tile->reacts()) {
          take = tile;
          break;
        }
    // The score and the empty note have neither control, so the view itself holds the focus.
    // ClickFocus does not add it to the Tab chain.
    if (!take) {
      setFocusPolicy(Qt::ClickFocus);
      take = this;
    }
    // The Tab reason marks this as a keyboard move, which lets a style draw its focus ring.
    take->setFocus(Qt::TabFocusReason);
  }
}

// Draws one question in either of two states. Unanswered, the tiles carry a tap; answered, they
// carry verdicts instead, and the meaning, the example and the button to go on follow below.
void VocabQuizView::buildQuestion(QVBoxLayout* column, const QuizQuestion& question) {
  const AppTheme& theme = currentTheme();
  const int count = static_cast<int>(run_->questions().size());
  const ChapterVocabItem& item = question.item;
  const auto termFont = itemFontFamily(controller_, item);

  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  top->addWidget(quizLabel(QStringLiteral("%1 / %2").arg(run_->index() + 1).arg(count), "vocab-quiz-position",
                           TextRole::labelLarge, body_));
  auto* bar = new QProgressBar(body_);
  bar->setObjectName(QStringLiteral("vocab-quiz-progress"));
  bar->setRange(0, count);
  // The index counts from zero: the first of ten questions reads "1 / 10" with a tenth of the bar
  // filled, and the last one fills it before it is answered.
  bar->setValue(run_->index() + 1);
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: %1; }"
                                    "QProgressBar::chunk { border-radius: 3px; background: %2; }")
                         .arg(cssRgba(fillOverlayColor(theme)), theme.scheme.primary.name()));
  top->addWidget(bar, 1);
  auto* right = quizLabel(localize("맞힘 {0}", {QString::number(run_->correct())}), "vocab-quiz-correct",
                          TextRole::labelLarge, body_);
  right->setStyleSheet(QStringLiteral("color: %1;").arg(kQuizGreen.name()));
  // Kept on one line, as the bar beside it takes the spare width.
  right->setWordWrap(false);
  top->addWidget(right);
  column->addLayout(top);

  auto* instruction = quizLabel(question.isBlank ? localize("빈칸에 알맞은 말은?") : localize("알맞은 뜻은?"),
                                "vocab-quiz-instruction", TextRole::bodyMedium, body_);
  instruction->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(instruction);

  auto* card = new QFrame(body_);
  card->setObjectName(QStringLiteral("vocab-quiz-card"));
  // The selector names the card's object name, so the background and corners do not spread to the
  // labels inside.
  card->setStyleSheet(QStringLiteral("#vocab-quiz-card { background: %1; border-radius: 12px; }")
                          .arg(cssRgba(panelSurfaceColor(theme))));
  auto* cardRow = new QHBoxLayout(card);
  cardRow->setContentsMargins(16, 16, 16, 16);
  auto* prompt = quizLabel(question.prompt, "vocab-quiz-prompt",
                           question.isBlank ? TextRole::bodyLarge : TextRole::headlineSmall, card);
  QFont promptFont = prompt->font();
  if (termFont) promptFont.setFamily(*termFont);
  if (!question.isBlank) promptFont.setWeight(QFont::Bold);
  prompt->setFont(promptFont);
  if (isRightToLeftItem(item)) {
    prompt->setLayoutDirection(Qt::RightToLeft);
    prompt->setAlignment(Qt::AlignRight);
  }
  cardRow->addWidget(prompt, 1);
  // The button speaks the item's term, which would give away the word a blank question asks for.
  if (!question.isBlank) cardRow->addWidget(makeVocabListenButton(controller_, item, card), 0, Qt::AlignTop);
  column->addWidget(card);
  if (question.isBlank) {
    auto* hint = quizLabel(localize("힌트: {0}", {item.ko}), "vocab-quiz-hint", TextRole::bodySmall, body_);
    hint->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(hint);
  }

  const auto& selected = run_->selected();
  // The options of a blank question are words in the item's language and need its font; the
  // meanings offered otherwise stay in the interface font, as do English words.
  std::optional<QString> optionFont;
  if (question.isBlank && item.language != QLatin1String("en"))
    optionFont = bibleFontFamily(controller_, item.language);
  for (int i = 0; i < question.options.size(); ++i) {
    // With option 2 correct and option 0 chosen, tile 2 gets true, tile 0 false and the rest no
    // verdict. A right choice marks that one tile alone.
    std::optional<bool> verdict;
    if (selected) {
      if (i == question.correctIndex)
        verdict = true;
      else if (i == *selected)
        verdict = false;
    }
    std::function<void()> tap;
    // An answered question passes an empty tap. Otherwise the answer waits for the event loop,
    // because it deletes the tile whose event is still being handled; with the view as context,
    // the call is dropped if the view goes first.
    if (!selected) tap = [this, i] { QTimer::singleShot(0, this, guarded([this, i] { answer(i); })); };
    auto* tile = new AnswerOptionTile(question.options[i], optionFont, verdict, tap, body_);
    tile->setObjectName(QStringLiteral("vocab-quiz-option"));
    tile->setProperty("optionIndex", i);
    column->addWidget(tile);
  }

  if (selected) {
    column->addSpacing(4);
    auto* meaning =
        quizLabel(item.term + QStringLiteral(" — ") + item.ko, "vocab-quiz-meaning", TextRole::titleSmall, body_);
    if (termFont) {
      QFont f = meaning->font();
      f.setFamily(*termFont);
      meaning->setFont(f);
    }
    column->addWidget(meaning);
    column->addWidget(new ExampleSentence(item, QString::number(item.verse), false, termFont, body_));
    // Of ten questions the one at index 9 is the last, and its button offers the score.
    const bool last = run_->index() + 1 >= count;
    auto* next = new QPushButton(last ? localize("점수 보기") : localize("다음 문제"), body_);
    next->setObjectName(QStringLiteral("vocab-quiz-next"));
    next->setAutoDefault(true);  // Enter goes on, as on the option before
    setButtonStyle(next, "filled");
    // Inside this function a bare next would mean the button, hence this->next().
    connect(next, &QPushButton::clicked, this,
            guarded([this] { QTimer::singleShot(0, this, guarded([this] { this->next(); })); }));
    column->addWidget(next, 0, Qt::AlignLeft);
  }
}

// Reached when the run has questions but no current one.
void VocabQuizView::buildScore(QVBoxLayout* column) {
  const AppTheme& theme = currentTheme();
  const int count = static_cast<int>(run_->questions().size());
  const int percent = run_->percent();
  auto* score =
      quizLabel(localize("{0}점", {QString::number(percent)}), "vocab-quiz-score", TextRole::displaySmall, body_);
  score->setAlignment(Qt::AlignCenter);
  QFont f = score->font();
  f.setBold(true);
  score->setFont(f);
  // 80 is already green; 79 still has the primary colour.
  score->setStyleSheet(
      QStringLiteral("color: %1;").arg(percent >= 80 ? kQuizGreen.name() : theme.scheme.primary.name()));
  column->addSpacing(16);
  column->addWidget(score);
  auto* summary =
      quizLabel(localize("{0}문제 중 {1}개 맞힘", {QString::number(count), QString::number(run_->correct())}),
                "vocab-quiz-summary", TextRole::bodyMedium, body_);
  summary->setAlignment(Qt::AlignCenter);
  column->addWidget(summary);

  if (!run_->wrong().empty()) {
    QList<QWidget*> rows;
    for (const ChapterVocabItem& item : run_->wrong()) {
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("vocab-quiz-wrong-row"));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(16, 6, 16, 6);
      auto* term = quizLabel(item.term, "vocab-quiz-wrong-term", TextRole::bodyMedium, row);
      // The term keeps its full width on one line, and the meaning wraps in what is left.
      term->setWordWrap(false);
      if (const auto family = itemFontFamily(controller_, item)) {
        QFont tf = term->font();
        tf.setFamily(*family);
        term->setFont(tf);
      }
      line->addWidget(term);
      auto* ko = quizLabel(item.ko, "vocab-quiz-wrong-meaning", TextRole::bodyMedium, row);
      ko->setProperty("inkRole", QStringLiteral("secondary"));
      line->addWidget(ko, 1);
      rows << row;
    }
    column->addWidget(new GroupedSection(localize("틀린 것"), rows, 16, {}, QMargins(0, 8, 0, 8), body_));
  }

  auto* buttonsHost = new QWidget(body_);
  auto* buttons = new FlowLayout(buttonsHost, 10, 10);
  buttons->setContentsMargins(0, 0, 0, 0);
  if (const int missing = wrongMissingFromVocabulary(); missing > 0) {
    auto* add = new QPushButton(localize("틀린 것 내 단어장에 ({0})", {QString::number(missing)}), buttonsHost);
    add->setObjectName(QStringLiteral("vocab-quiz-add-wrong"));
    add->setIcon(homeIcon(HomeIcon::plus, false, theme.scheme.primary, 18));
    setButtonStyle(add, "outlined");
    connect(add, &QPushButton::clicked, this,
            guarded([this] { QTimer::singleShot(0, this, guarded([this] { addWrongToVocabulary(); })); }));
    buttons->addWidget(add);
  }
  auto* again = new QPushButton(localize("다시 풀기"), buttonsHost);
  again->setObjectName(QStringLiteral("vocab-quiz-restart"));
  setButtonStyle(again, "outlined");
  connect(again, &QPushButton::clicked, this,
          guarded([this] { QTimer::singleShot(0, this, guarded([this] { restart(); })); }));
  buttons->addWidget(again);
  auto* nextChapter = new QPushButton(localize("다음 장"), buttonsHost);
  nextChapter->setObjectName(QStringLiteral("vocab-quiz-next-chapter"));
  setButtonStyle(nextChapter, "filled");
  // Does nothing without a callback. The lambda holds its own copy, so the callable does not
  // depend on the member should the call lead to the view's destruction.
  connect(nextChapter, &QPushButton::clicked, this, guarded([this] {
            if (onNextChapter_) QTimer::singleShot(0, this, guarded([cb = onNextChapter_] { cb(); }));
          }));
  buttons->addWidget(nextChapter);
  column->addWidget(buttonsHost, 0, Qt::AlignHCenter);
}

}  // namespace tarvene
