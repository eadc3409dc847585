/*
 * Shows the words a learner has collected, as a filterable list and as spaced review cards, beside
 * two English practice tabs. The list and the cards read their entries from the user database
 * through a language filter, and build their whole body anew after a filter change, a vocabulary
 * notice or a controller change. Their buttons therefore write to the vocabulary store and leave
 * the redrawing to its notice. The two practice tabs need an English Bible and the English word
 * help; without them placeholders take the same places in the stack. The page finds the Bibles
 * before it builds its tabs, and closes those in opened_ when their module changes or the page
 * goes.
 */
#include "learning_ui/my_vocabulary_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/print_service.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "dictionaries/wordhelp/word_popup.h"
#include "learning/vocab_item_text.h"
#include "learning/vocab_review.h"
#include "learning/word_helper_language.h"
#include "modules/module_manager.h"
#include "learning_ui/bible_for_language.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/english_drill_tabs.h"
#include "learning_ui/learning_page_parts.h"
#include "learning_ui/vocab_word_card.h"
#include "original/english_word_help.h"
#include "reader/data/bible_version.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

// A list row the user can tap (entries of a language with word help open their popup).
class VocabTapRow : public QWidget {
 public:
  using QWidget::QWidget;
  // Empty for rows without a popup, so it is tested before each call.
  std::function<void()> onTap;

 protected:
  // A tap counts only when the pointer is still over the row at release, so dragging out of the
  // row cancels it. The remove button handles its own click, which does not open the popup.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QWidget::mouseReleaseEvent(event);
    if (onTap && rect().contains(event->position().toPoint())) onTap();
  }
};

}  // namespace

// Gives an empty text for an entry without a book, which callers use to leave the reference out. A
// missing chapter or verse is written as 0.
QString vocabReferenceText(AppController& controller, const VocabEntry& entry) {
  if (!entry.book) return {};
  // The number stands in when the reader's list lacks the book: book 43, chapter 3, verse 16 then
  // reads "43 3:16" instead of starting with an abbreviation.
  QString label = QString::number(*entry.book);
  for (const BookInfo& b : controller.state<ReaderState>().books)
    if (b.id == *entry.book) {
      label = b.abbreviation;
      break;
    }
  return QStringLiteral("%1 %2:%3").arg(label).arg(entry.chapter.value_or(0)).arg(entry.verse.value_or(0));
}

// A selection of nullopt means no language filter. A starting language that matches none of the
// choices stays the selection but leaves all the chips unchecked.
LanguageFilterChips::LanguageFilterChips(std::optional<QString> selected, QWidget* parent)
    : QWidget(parent), selected_(std::move(selected)) {
  setObjectName(QStringLiteral("vocab-language-chips"));
  auto* flow = new FlowLayout(this, 8, 8);
  const std::pair<const char*, const char*> kChoices[] = {
      {"모두", ""}, {"영어", "en"}, {"중국어", "zh"}, {"헬라어", "grc"}, {"히브리어", "hbo"}};
  for (const auto& [label, code] : kChoices) {
    // Stays nullopt for the unfiltered choice, so refresh() can compare it directly with
    // selected_.
    std::optional<QString> value;
    if (*code) value = QString::fromLatin1(code);
    auto* chip = new Chip(localize(label), true, this);
    chip->setObjectName(QStringLiteral("vocab-language-") + (value ? *value : QStringLiteral("all")));
    // The value is captured by copy because the click comes long after this loop's variable is
    // gone.
    connect(chip, &QAbstractButton::clicked, this, guarded([this, value] { choose(value); }));
    flow->addWidget(chip);
    chips_.emplace_back(value, chip);
  }
  refresh();
}

// The selection is stored before the signal goes out, because the listening tabs read it back
// while they rebuild. Choosing the same language again also emits, which costs one more rebuild.
void LanguageFilterChips::choose(const std::optional<QString>& language) {
  selected_ = language;
  refresh();
  Q_EMIT changed();
}

// Sets all the chips, not just the one pressed. A click toggles a checkable button by itself, so
// this also puts the mark back when the chosen chip is pressed again.
void LanguageFilterChips::refresh() {
  for (auto& [value, chip] : chips_) chip->setChecked(value == selected_);
}

// The chips, the print button and the scroll column must exist before the first rebuild(), which
// uses all three.
VocabularyListTab::VocabularyListTab(std::shared_ptr<AppController> controller, std::optional<QString> language,
                                     QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  chips_ = new LanguageFilterChips(std::move(language), this);
  connect(chips_, &LanguageFilterChips::changed, this, guarded([this] { rebuild(); }));
  column->addWidget(chips_);
  auto* printLine = new QHBoxLayout;
  printLine->addStretch(1);
  print_ = new QPushButton(themedIcon(IconKind::print, currentTheme().scheme.primary), localize("모은 단어 인쇄"), this);
  print_->setObjectName(QStringLiteral("vocab-list-print"));
  setButtonStyle(print_, "text");
  connect(print_, &QPushButton::clicked, this, guarded([this] { printListed(); }));
  printLine->addWidget(print_);
  column->addLayout(printLine);
  rows_ = vocabScrollColumn(this, column, "vocab-list-scroll", 0);
  connect(&vocabStore(*controller_), &VocabStore::vocabChanged, this, guarded([this] { rebuild(); }));
  connect(controller_.get(), &AppController::changed, this, guarded([this] { rebuild(); }));
  rebuild();
}

// Reads the entries again and replaces the whole body instead of patching rows, so the list
// follows any change in the data, language or theme. entries_ keeps exactly what is listed, for
// printing. Without a user database the list is simply empty.
void VocabularyListTab::rebuild() {
  entries_ = controller_->userDatabase ? controller_->userDatabase->listVocab(chips_->selected())
                                       : std::vector<VocabEntry>{};
  print_->setEnabled(!entries_.empty());
  // The old body is handed in and a new one comes back; everything below is parented to the new
  // one, so nothing from an earlier build is reused.
  body_ = vocabFreshBody(body_, rows_);
  body_->setObjectName(QStringLiteral("vocab-list-body"));
  auto* list = new QVBoxLayout(body_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  if (entries_.empty()) {
    auto* empty = vocabPageText(localize("단어장이 비었습니다.\n성경 화면에서 \"낱말 찾기\"를 켜고 낱말을 누른 뒤 "
                                       "\"단어장에 넣기\"를 고르세요."),
                              "vocab-list-empty", TextRole::bodyMedium, body_);
    empty->setAlignment(Qt::AlignCenter);
    list->addStretch(1);
    list->addWidget(empty);
    list->addStretch(1);
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    const VocabEntry& e = entries_[i];
    if (i > 0) {
      auto* line = new QFrame(body_);
      line->setFrameShape(QFrame::HLine);
      line->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.outlineVariant.name()));
      list->addWidget(line);
    }
    auto* row = new VocabTapRow(body_);
    row->setObjectName(QStringLiteral("vocab-list-row"));
    // Greek and Hebrew entries skip this block, so their rows keep the normal cursor and ignore
    // taps. A stored "zh" is looked up as "zh-Hans".
    if (e.lang == QLatin1String("en") || e.lang == QLatin1String("zh")) {
      row->setCursor(Qt::PointingHandCursor);
      WordCardRequest request;
      request.word = e.word;
      request.language = e.lang == QLatin1String("zh") ? QStringLiteral("zh-Hans") : QStringLiteral("en");
      // An entry without a book or chapter asks with 0, while a missing verse or sentence is
      // passed on as missing.
      request.book = e.book.value_or(0);
      request.chapter = e.chapter.value_or(0);
      request.verse = e.verse;
      request.sentence = e.sentence;
      // The handler holds its own copy of the request, since e refers into entries_, which the
      // next rebuild replaces. The plain pointer is good as long as this tab, whose controller_
      // shares ownership.
      AppController* controller = controller_.get();
      row->onTap = guarded([this, controller, request] { spawn(showWordPopup(this, *controller, request)); });
    }
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QString title = e.word;
    if (e.reading && !e.reading->isEmpty()) title += QStringLiteral("  ") + *e.reading;
    texts->addWidget(vocabPageText(title, "vocab-list-word", TextRole::titleMedium, row));
    QStringList sub;
    if (!e.meaning.isEmpty()) sub << e.meaning;
    if (const QString where = vocabReferenceText(*controller_, e); !where.isEmpty()) sub << where;
    if (!sub.isEmpty()) {
      auto* subtitle = vocabPageText(sub.join(QLatin1Char('\n')), "vocab-list-detail", TextRole::bodySmall, row);
      // Caps the detail at three lines plus two pixels, so a long meaning can't stretch the row:
      // with a line spacing of 16 the limit is 3 * 16 + 2 = 50 pixels. The reference comes last
      // and is the first to be cut off.
      subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 3 + 2);
      texts->addWidget(subtitle);
    }
    line->addLayout(texts, 1);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("vocab-list-remove"));
    remove->setAutoRaise(true);
    remove->setIcon(themedIcon(IconKind::trash, currentTheme().secondaryInk()));
    remove->setToolTip(localize("단어장에서 빼기"));
    // Copied for the same reason as the request above: e does not outlive the next rebuild.
    const QString uid = e.uid;
    // The removal travels with the next sync run; no sync is started for it.
    connect(remove, &QToolButton::clicked, this, guarded([this, uid] { vocabStore(*controller_).remove(uid); }));
    line->addWidget(remove, 0, Qt::AlignVCenter);
    list->addWidget(row);
  }
  // Keeps a short list at the top. The empty notice already has its own stretches, which centre
  // it.
  if (!entries_.empty()) list->addStretch(1);
  rows_->addWidget(body_);
}

// Each row fills its cells in the order of the headers. A missing reading or reference leaves an
// empty cell, so the later columns stay in line.
PrintTable collectedWordsTable(AppController& controller, const std::vector<VocabEntry>& entries) {
  PrintTable table;
  table.title = localize("내 단어장·복습");
  table.description = localize("모은 단어 {0}개", {QString::number(entries.size())});
  table.headers = {localize("단어"), localize("발음"), localize("뜻"), localize("성경")};
  for (const VocabEntry& e : entries)
    table.rows.push_back({e.word, e.reading.value_or(QString()), e.meaning, vocabReferenceText(controller, e)});
  return table;
}

// Prints the entries of the last rebuild, so the paper matches the filtered list on screen.
void VocabularyListTab::printListed() { spawn(printTable(this, collectedWordsTable(*controller_, entries_))); }

// Wired like the list tab: chips and scroll column first, then the three sources of a rebuild,
// then the first card.
FlashCardReview::FlashCardReview(std::shared_ptr<AppController> controller, std::optional<QString> language,
                                 QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  chips_ = new LanguageFilterChips(std::move(language), this);
  // A new filter keeps the count of answers and whether the meaning shows.
  connect(chips_, &LanguageFilterChips::changed, this, guarded([this] { rebuild(); }));
  column->addWidget(chips_);
  content_ = vocabScrollColumn(this, column, "flash-card-scroll", 8);
  connect(&vocabStore(*controller_), &VocabStore::vocabChanged, this, guarded([this] { rebuild(); }));
  connect(controller_.get(), &AppController::changed, this, guarded([this] { rebuild(); }));
  rebuild();
}

// The flag lives outside the body, so a rebuild for another reason keeps the meaning open;
// answer() closes it again.
void FlashCardReview::reveal() {
  revealed_ = true;
  rebuild();
}

// The flag and the count change before the store is updated, because its notice may run rebuild()
// at once and that reads both. The result is a separate copy, since the same rebuild also
// reassigns card_. Without a card the call does nothing.
void FlashCardReview::answer(bool known) {
  if (!card_) return;
  const VocabEntry next = reviewVocabEntry(*card_, known, controller_->clock().now());
  revealed_ = false;
  ++reviewed_;
  // The answer travels with the next sync run; the store's notice shows the next card.
  vocabStore(*controller_).update(next);
}

// The speech may still be running after this returns, so it gets a QPointer, which turns null if
// the tab is destroyed meanwhile.
void FlashCardReview::speak() {
  if (!card_) return;
  // A failure (no voice, an engine error) is shown in a snack bar, never thrown into the toolkit.
  spawn(speakWordWithFeedback(QPointer<QWidget>(this), *controller_, card_->word, vocabSpeechLanguage(card_->lang)));
}

// Picks the card and draws it in one pass: "all" counts the words under the filter, "due" holds
// those to review now. With no database both stay empty and the invitation to add words appears.
void FlashCardReview::rebuild() {
  const std::optional<QString>& filter = chips_->selected();
  std::vector<VocabEntry> due;
  size_t all = 0;
  if (UserDatabase* db = controller_->userDatabase.get()) {
    std::vector<VocabEntry> listed = db->listVocab(filter);
    // Counted before the list is moved into dueVocab(), after which its size can't be relied on.
    all = listed.size();
    due = dueVocab(std::move(listed), controller_->clock().now());
  }
  // A copy of the first due entry, because the list it comes from ends with this call while
  // answer() and speak() need the card later.
  card_ = due.empty() ? std::nullopt : std::optional<VocabEntry>(due.front());
  body_ = vocabFreshBody(body_, content_);
  body_->setObjectName(QStringLiteral("flash-card-body"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  if (!card_) {
    QString text;
    // Tells "nothing due" from "no words": five listed words with none due give the finished text,
    // while a filter without words gives the invitation.
    if (all > 0) {
      // After two answers this is "(2장) ", put into the finished text; before the first answer it
      // is empty, so no zero is shown.
      const QString done =
          reviewed_ > 0 ? localize("({0}장) ", {QString::number(reviewed_)}) : QString();
      text = localize("오늘 복습할 카드를 다 했습니다. {0}\n아는 낱말은 1·3·7·14·30·60일 뒤에 다시 나옵니다.", {done});
    } else {
      text = localize("단어장에 낱말을 넣으면 카드로 복습할 수 있습니다.");
    }
    auto* label = vocabPageText(text, "flash-card-empty", TextRole::bodyLarge, body_);
    label->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(label);
    column->addStretch(1);
    content_->addWidget(body_);
    return;
  }
  const VocabEntry& e = *card_;
  // The card on screen is included: three due out of ten words reads "남은 카드 3 · 단어장 10".
  column->addWidget(vocabPageText(localize("남은 카드 {0} · 단어장 {1}", {QString::number(due.size()), QString::number(all)}),
                                "flash-card-count", TextRole::bodySmall, body_));
  auto* card = new QFrame(body_);
  card->setObjectName(QStringLiteral("flash-card"));
  // The selector names this one frame, so the background and round corners don't spread to the
  // labels or to the separator, which is a QFrame too.
  card->setStyleSheet(QStringLiteral("QFrame#flash-card { background: %1; border-radius: 16px; }")
                          .arg(cardSurfaceColor(currentTheme()).name()));
  auto* inside = new QVBoxLayout(card);
  inside->setContentsMargins(20, 24, 20, 24);
  inside->setSpacing(8);
  auto* word = vocabPageText(e.word, "flash-card-word", TextRole::headlineMedium, card);
  word->setAlignment(Qt::AlignCenter);
  inside->addWidget(word);
  if (e.reading && !e.reading->isEmpty()) {
    // Brackets are added for English only; other readings are shown as stored.
    const QString reading = e.lang == QLatin1String("en") ? QStringLiteral("[%1]").arg(*e.reading) : *e.reading;
    auto* label = vocabPageText(reading, "flash-card-reading", TextRole::bodyMedium, card);
    label->setAlignment(Qt::AlignCenter);
    inside->addWidget(label);
  }
  auto* listen = new QToolButton(card);
  listen->setObjectName(QStringLiteral("flash-card-listen"));
  listen->setAutoRaise(true);
  listen->setIcon(homeIcon(HomeIcon::speaker, false, currentTheme().scheme.primary, 20));
  listen->setIconSize(QSize(22, 22));
  listen->setToolTip(localize("듣기"));
  connect(listen, &QToolButton::clicked, this, guarded([this] { speak(); }));
  inside->addWidget(listen, 0, Qt::AlignHCenter);
  if (revealed_) {
    auto* line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    inside->addWidget(line);
    auto* meaning = vocabPageText(e.meaning, "flash-card-meaning", TextRole::titleMedium, card);
    meaning->setAlignment(Qt::AlignCenter);
    inside->addWidget(meaning);
    if (e.sentence && !e.sentence->isEmpty()) {
      // Both values go into a single arg() call, so a "%2" inside the sentence is not taken for a
      // placeholder.
      auto* sentence = vocabPageText(QStringLiteral("%1  (%2)").arg(*e.sentence, vocabReferenceText(*controller_, e)),
                                   "flash-card-sentence", TextRole::bodySmall, card);
      sentence->setAlignment(Qt::AlignCenter);
      sentence->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().secondaryInk().name()));
      inside->addWidget(sentence);
    }
  }
  column->addWidget(card);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  // The two answer buttons exist only once the meaning is open; before that the single button
  // leads to reveal().
  if (revealed_) {
    auto* unknown = new QPushButton(localize("몰라요 (다시)"), body_);
    unknown->setObjectName(QStringLiteral("flash-card-unknown"));
    setButtonStyle(unknown, "outlined");
    connect(unknown, &QPushButton::clicked, this, guarded([this] { answer(false); }));
    auto* known = new QPushButton(localize("알아요"), body_);
    known->setObjectName(QStringLiteral("flash-card-known"));
    setButtonStyle(known, "filled");
    connect(known, &QPushButton::clicked, this, guarded([this] { answer(true); }));
    buttons->addWidget(unknown, 1);
    buttons->addWidget(known, 1);
  } else {
    auto* show = new QPushButton(localize("뜻 보기"), body_);
    show->setObjectName(QStringLiteral("flash-card-reveal"));
    setButtonStyle(show, "filled");
    connect(show, &QPushButton::clicked, this, guarded([this] { reveal(); }));
    buttons->addWidget(show, 1);
  }
  column->addLayout(buttons);
  column->addStretch(1);
  content_->addWidget(body_);
}

// The order matters: the Bibles are found before the English tabs that need them, the list and
// cards take stack places 0 and 1 before the drills are inserted at 2 and 3, and the starting tab
// is chosen when all four pages exist.
MyVocabularyPage::MyVocabularyPage(std::shared_ptr<AppController> controller, int tab, std::optional<QString> language,
                                   QWidget* parent, QRandomGenerator random)
    : QWidget(parent), controller_(std::move(controller)), random_(random) {
  setObjectName(QStringLiteral("my-vocabulary-page"));
  findBibles();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  PageHeader header =
      makePageHeader(this, localize("내 단어장·복습"), QStringLiteral("my-vocabulary-title"), [this] { closePage(this); });
  QHBoxLayout* bar = header.row;
  // "성경 단어장": the chapter vocabulary on its own defaults, while a vocabulary module is installed.
  bibleVocab_ = new QPushButton(homeIcon(HomeIcon::abc, false, currentTheme().scheme.primary), localize("성경 단어장"), this);
  bibleVocab_->setObjectName(QStringLiteral("my-vocabulary-bible-vocab"));
  setButtonStyle(bibleVocab_, "text");
  connect(bibleVocab_, &QPushButton::clicked, this, guarded([this] {
            routeTable().open(this, QString::fromLatin1(kChapterVocabularyRoute), controller_,
                              {{}, {{QStringLiteral("tab"), 0}}});
          }));
  bar->addWidget(bibleVocab_);
  updateBibleVocabAction();
  column->addWidget(header.bar);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("my-vocabulary-tabs"));
  tabs_->setUsesScrollButtons(true);
  tabs_->setExpanding(false);
  tabs_->addTab(localize("단어장"));
  tabs_->addTab(localize("낱말 카드"));
  tabs_->addTab(localize("빈칸 채우기"));
  tabs_->addTab(localize("자주 나오는 낱말"));
  column->addWidget(tabs_, 0, Qt::AlignLeft);
  stack_ = new QStackedWidget(this);
  list_ = new VocabularyListTab(controller_, language, stack_);
  cards_ = new FlashCardReview(controller_, language, stack_);
  stack_->addWidget(list_);
  stack_->addWidget(cards_);
  refreshEnglishTabs();
  column->addWidget(stack_, 1);
  // Tab and stack indexes are the same numbers, so the signal can drive the stack directly.
  connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
  // The word help installed or removed, a restore: the drills or their placeholder.
  connect(controller_.get(), &AppController::changed, this, guarded([this] { refreshEnglishTabs(); }));
  // The controller is shared and may outlive the page, so the listener holds a QPointer and does
  // nothing once the page is gone.
  QPointer<MyVocabularyPage> self(this);
  moduleListener_ = controller_->addModuleListener([self](const QString& id) {
    if (self) self->onModuleChanged(id);
  });
  // A tab number from outside is forced into range: 7 opens the last tab and -1 the first.
  setTab(static_cast<Tab>(std::clamp(tab, 0, 3)));
}

// The listener goes first, so no module notice reaches a page that is closing its Bibles.
MyVocabularyPage::~MyVocabularyPage() {
  controller_->removeModuleListener(moduleListener_);
  for (const auto& version : opened_) version->close();
}

// Both searches share opened_, the list of versions this page has to close. A failure is logged
// and not passed on: whichever Bible was not found stays null, and the page still opens.
void MyVocabularyPage::findBibles() {
  try {
    english_ = findBibleForLanguage(
        *controller_, [](const QString& lang) { return wordHelperLanguage(lang) == QStringLiteral("en"); }, opened_);
    // Matches by prefix without regard to case, so both "ko" and "KO-KR" are accepted.
    korean_ = findBibleForLanguage(
        *controller_, [](const QString& lang) { return lang.toLower().startsWith(QLatin1String("ko")); }, opened_);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("단어장 화면의 성경을 찾지 못했습니다: ") + QString::fromUtf8(error.what()));
  }
}

// The manager is tested first because the last condition dereferences it. The button needs the
// route to be available as well as at least one installed vocabulary module.
void MyVocabularyPage::updateBibleVocabAction() {
  const AppController& c = *controller_;
  bibleVocab_->setVisible(c.moduleManager && routeTable().has(QString::fromLatin1(kChapterVocabularyRoute), c) &&
                          !c.moduleManager->installedModulesOfKind(QStringLiteral("vocab")).empty());
}

// Lets go of the Bibles that belong to the named module, then checks the tabs again. For an id
// that matches none of them, only the button and the English tabs are re-examined.
void MyVocabularyPage::onModuleChanged(const QString& id) {
  updateBibleVocabAction();
  // Keeps the versions alive after they leave opened_, so they can still be compared with english_
  // and korean_ and then closed.
  std::vector<std::shared_ptr<BibleVersion>> gone;
  std::erase_if(opened_, [&](const std::shared_ptr<BibleVersion>& v) {
    if (v->id != id) return false;
    gone.push_back(v);
    return true;
  });
  // Compares the objects, not their ids, so a version borrowed from the reader and not in opened_
  // is left alone here; refreshEnglishTabs() finds out whether it is still open.
  const auto among = [&gone](const std::shared_ptr<BibleVersion>& v) {
    return v && std::find(gone.begin(), gone.end(), v) != gone.end();
  };
  // The hub looks for no replacement: the drills say what they need until it opens again.
  if (among(english_)) english_.reset();
  if (among(korean_)) korean_.reset();
  for (const auto& v : gone) v->close();
  refreshEnglishTabs();
}

// Decides whether the drills can run and swaps the last two pages only when that answer changes.
void MyVocabularyPage::refreshEnglishTabs() {
  bool help = false;
  try {
    // The word help is opened only if there is an English Bible. If opening throws, help stays
    // false and the placeholders are used.
    help = english_ && openEnglishWordHelp(*controller_) != nullptr;
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("영어 낱말 도우미를 열지 못했습니다: ") + QString::fromUtf8(error.what()));
  }
  // A borrowed reader version the reader has since closed counts as gone.
  if (help && !english_->isOpen()) help = false;
  // Controller changes arrive for many reasons; returning here keeps a drill in progress from
  // being thrown away by each of them.
  if (englishTools_ == help) return;
  englishTools_ = help;
  // Remembered because taking out the visible page makes the stack show another one; the index is
  // set again at the end.
  const int current = stack_->currentIndex();
  for (QWidget* old : {blanks_, frequent_})
    if (old) {
      // Taken out at once so the places are free, but deleted later, so a handler of the old page
      // that is still running can finish.
      stack_->removeWidget(old);
      old->deleteLater();
    }
  if (help) {
    blanks_ = new BlankDrill(controller_, english_, korean_, random_, stack_);
    frequent_ = new FrequentWordsTab(controller_, english_, stack_);
  } else {
    // The flag tells the placeholder whether an English Bible was found, so it can say what is
    // needed.
    blanks_ = new EnglishToolsPlaceholder(english_ != nullptr, controller_.get(), stack_);
    frequent_ = new EnglishToolsPlaceholder(english_ != nullptr, controller_.get(), stack_);
  }
  // Place 2 is filled before place 3, matching the order of the tabs; a swap would show the wrong
  // page under each label.
  stack_->insertWidget(2, blanks_);
  stack_->insertWidget(3, frequent_);
  if (current >= 0) stack_->setCurrentIndex(current);
}

// Null while a placeholder holds the place, so callers must test the result; frequentWords() works
// the same way.
BlankDrill* MyVocabularyPage::blankDrill() const { return dynamic_cast<BlankDrill*>(blanks_); }
FrequentWordsTab* MyVocabularyPage::frequentWords() const { return dynamic_cast<FrequentWordsTab*>(frequent_); }

MyVocabularyPage::Tab MyVocabularyPage::tab() const { return static_cast<Tab>(tabs_->currentIndex()); }

// The stack is set as well, because the tab bar sends no signal when the index is already current.
void MyVocabularyPage::setTab(Tab tab) {
  tabs_->setCurrentIndex(static_cast<int>(tab));
  stack_->setCurrentIndex(static_cast<int>(tab));
}

// Without a controller no page is made. Empty route text means no language filter, and a missing
// "tab" value converts to 0, the word list. The page has no parent yet, so the caller takes it
// over.
QWidget* makeMyVocabularyPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  if (!controller) return nullptr;
  std::optional<QString> language;
  if (!args.text.isEmpty()) language = args.text;
  return new MyVocabularyPage(controller, args.values.value(QStringLiteral("tab")).toInt(), language);
}

}  // namespace tarvene
