/*
 * Shows one Bible chapter's words, idioms and quiz from an installed vocabulary module, and lets
 * the user collect or print words. openModule, showChapter and the reopening hook all end in
 * reload, which reads items_ and then rebuilds header and body from the shared state: the open
 * module, book_, chapter_, tab_ and levels_. The body is thrown away and made anew on each
 * rebuild, so several actions started inside it wait for the next event loop turn. Word cards
 * after the first four start unfilled, and buildCardsInView fills them as scrolling or resizing
 * brings them into view.
 */
#include "learning_ui/chapter_vocab_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/content_button.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icons.h"
#include "core/ui/menu_indicator.h"
#include "core/ui/page_stack.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "learning/vocab_book.h"
#include "learning/vocab_item_text.h"
#include "learning/word_helper_language.h"
#include "learning_ui/extracted_words_dialog.h"
#include "learning_ui/vocab_quiz_view.h"
#include "learning_ui/learning_page_parts.h"
#include "learning_ui/vocab_word_card.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/page_functions.h"
#include "plans/ui/chapter_picker_sheet.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

// Runs `changed` after every resize of the widget it watches.
class ResizeWatch : public QObject {
 public:
  ResizeWatch(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}
  // Returning false passes the event on, so the watched widget still handles its own resize.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) guarded(changed_)();
    return false;
  }

 private:
  std::function<void()> changed_;
};

}  // namespace

namespace {

const QMargins kVocabPadding(16, 4, 16, 24);
const QColor kScoreGreen(0x34, 0xC7, 0x59);
constexpr int kMaxOccurrenceChips = 30;

}  // namespace

ChapterVocabPage::ChapterVocabPage(std::shared_ptr<AppController> controller, std::optional<int> book,
                                   std::optional<int> chapter, int tab, std::optional<QString> moduleId,
                                   std::optional<QString> language, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), open_(*controller_) {
  setObjectName(QStringLiteral("chapter-vocab-page"));
  setAutoFillBackground(true);
  AppController& c = *controller_;
  const auto& reader = c.state<ReaderState>();
  book_ = book.value_or(reader.book);
  chapter_ = chapter.value_or(reader.chapter);
  // A tab number from outside is forced into the three tabs: -1 becomes 0 (words) and 7 becomes 2
  // (the quiz).
  tab_ = static_cast<Tab>(std::clamp(tab, 0, 2));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QColor ink = currentTheme().ink();
  // It keeps its chapter, tab, filter and quiz through a change of UI language.
  setProperty(kRetranslatesItself, true);
  PageHeader pageHeader =
      makePageHeader(this, localize("성경 단어장"), QStringLiteral("chapter-vocab-title"), [this] { closePage(this); });
  title_ = pageHeader.title;
  QHBoxLayout* bar = pageHeader.row;
  extract_ = learningBarButton(themedIcon(IconKind::print, ink), localize("단어 추출·인쇄"), "chapter-vocab-extract", this);
  connect(extract_, &QToolButton::clicked, this, guarded([this] { openExtraction(); }));
  bar->addWidget(extract_);
  switch_ =
      learningBarButton(homeIcon(HomeIcon::swapArrows, false, ink), localize("단어장 바꾸기"), "chapter-vocab-switch", this);
  switch_->setPopupMode(QToolButton::InstantPopup);
  switch_->setStyleSheet(noMenuIndicatorStyle());
  bar->addWidget(switch_);
  dictionary_ = learningBarButton(homeIcon(HomeIcon::abc, false, ink), localize("사전"), "chapter-vocab-dictionary", this);
  connect(dictionary_, &QToolButton::clicked, this,
          guarded([this] { routeTable().open(this, QStringLiteral("dictionary/screen"), controller_); }));
  bar->addWidget(dictionary_);
  column->addWidget(pageHeader.bar);

  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("chapter-vocab-header"));
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(16, 4, 16, 4);
  auto* steps = new QHBoxLayout;
  steps->setSpacing(4);
  previous_ = learningBarButton(readerIcon(ReaderIcon::chevronLeft, ink), localize("앞 장"), "chapter-vocab-previous", header_);
  // The step is worked out at the click from the present chapter and book list, so the connection
  // stays right after each showChapter. Where there is no earlier chapter the click does nothing.
  connect(previous_, &QToolButton::clicked, this, guarded([this] {
            if (auto step = previousVocabChapter(controller_->state<ReaderState>().books, book_, chapter_))
              showChapter(step->book, step->chapter);
          }));
  steps->addStretch(1);
  steps->addWidget(previous_);
  // Sized by its line of book, chapter and score, measured when shown.
  chapterButton_ = new ContentButton(header_);
  chapterButton_->setObjectName(QStringLiteral("chapter-vocab-chapter"));
  setButtonStyle(chapterButton_, "text");
  auto* chapterLine = new QHBoxLayout(chapterButton_);
  chapterLine->setContentsMargins(12, 0, 12, 0);
  chapterLine->setSpacing(0);
  chapterText_ = vocabPageText({}, "chapter-vocab-chapter-text", TextRole::titleMedium, chapterButton_);
  chapterText_->setWordWrap(false);
  QFont semi = chapterText_->font();
  semi.setWeight(QFont::DemiBold);
  chapterText_->setFont(semi);
  // The two labels lie on top of the button; letting the mouse through them makes a click on the
  // text reach the button.
  chapterText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  scoreText_ = vocabPageText({}, "chapter-vocab-best", TextRole::titleSmall, chapterButton_);
  scoreText_->setWordWrap(false);
  scoreText_->setStyleSheet(QStringLiteral("color: %1;").arg(kScoreGreen.name()));
  scoreText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  chapterLine->addWidget(chapterText_);
  chapterLine->addWidget(scoreText_);
  connect(chapterButton_, &QPushButton::clicked, this, guarded([this] {
            VocabModule* module = open_.module();
            if (!module) return;
            QPointer<ChapterVocabPage> self(this);
            // The lambda captures nothing and takes all it needs as parameters, because these are
            // copied into the coroutine's frame, while a closure's captures would be gone once
            // this handler returns and the task is still waiting.
            auto pick = [](QPointer<ChapterVocabPage> page, AppController* c, QString id, int book) -> QCoro::Task<> {
              auto task = pickChapter(page, *c, id, book);
              const auto chosen = co_await std::move(task);
              // The page may have been closed while the picker was open, so the guarded pointer is
              // tested again after the wait; a picker left without a choice changes nothing.
              if (page && chosen) page->showChapter(chosen->first, chosen->second);
            };
            spawn(pick(self, controller_.get(), module->id(), book_));
          }));
  steps->addWidget(chapterButton_);
  next_ = learningBarButton(readerIcon(ReaderIcon::chevronRight, ink), localize("다음 장"), "chapter-vocab-next", header_);
  connect(next_, &QToolButton::clicked, this, guarded([this] {
            if (auto step = nextVocabChapter(controller_->state<ReaderState>().books, book_, chapter_))
              showChapter(step->book, step->chapter);
          }));
  steps->addWidget(next_);
  steps->addStretch(1);
  headerColumn->addLayout(steps);
  // The picker starts without options. rebuildHeader fills them in, since their counts and the
  // idioms tab depend on the module and the chapter.
  tabs_ = new SegmentedPicker({}, QVariant(static_cast<int>(tab_)), header_);
  tabs_->setObjectName(QStringLiteral("chapter-vocab-tabs"));
  connect(tabs_, &SegmentedPicker::changed, this,
          guarded([this](const QVariant& value) { setTab(static_cast<Tab>(value.toInt())); }));
  headerColumn->addWidget(tabs_);
  column->addWidget(header_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("chapter-vocab-scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll_, 1);
  // Scrolling is one of two triggers for filling cards; the other is the resize watcher that
  // rebuildBody puts on each new body.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, guarded([this] { buildCardsInView(); }));

  open_.onReopened = [this] { reload(); };
  VocabStore& store = vocabStore(c);
  connect(&store, &VocabStore::vocabChanged, this, guarded([this] { refreshCollectButton(); }));
  // A new score touches only the header, and only if it belongs to the module, book and chapter on
  // show. The body is left alone, so a quiz that has just reported its score stays on screen.
  connect(&store, &VocabStore::quizScoreChanged, this, guarded([this](const QString& id, int b, int ch) {
    if (open_.module() && id == open_.module()->id() && b == book_ && ch == chapter_) rebuildHeader();
  }));

  // Both branches reach reload, which does the first build of header and body; without a module it
  // shows the prompt to get one. This comes last because the rebuilds use the widgets made above.
  if (const auto id = chooseVocabModuleId(c, moduleId, language)) {
    openModule(*id);
  } else {
    reload();
  }
}

// The flag folds a burst of language events into one rebuild. It is cleared before retranslate
// runs, so a language change that arrives later schedules a new one.
void ChapterVocabPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange || retranslatePending_) return;
  // Every widget below gets the event too: one retranslation on the next turn.
  retranslatePending_ = true;
  QTimer::singleShot(0, this, guarded([this] {
                       retranslatePending_ = false;
                       retranslate();
                     }));
}

void ChapterVocabPage::retranslate() {
  const auto tip = [](QToolButton* button, const char* text) {
    button->setToolTip(localize(text));
    button->setAccessibleName(localize(text));
  };
  tip(extract_, "단어 추출·인쇄");
  tip(switch_, "단어장 바꾸기");
  tip(dictionary_, "사전");
  tip(previous_, "앞 장");
  tip(next_, "다음 장");
  rebuildHeader();
  // A running quiz is asked to rebuild itself, because rebuildBody would delete the view and make
  // a new one.
  if (quiz_)
    quiz_->rebuild();
  else
    rebuildBody();
}

// A failure to open is kept as text and not thrown further. reload clears that text only when a
// module is open, so with none open it reaches the body and takes the place of the usual prompt.
void ChapterVocabPage::openModule(const QString& moduleId) {
  openError_.reset();
  try {
    open_.open(moduleId);
  } catch (const LocalizedError& error) {
    openError_ = error.text();
  }
  // The idioms tab is offered only for languages with word help, so a switch to a module without
  // it falls back to the words. This must come before reload, which builds the body from tab_.
  if (tab_ == Tab::idioms && !hasWordHelp()) tab_ = Tab::words;
  reload();
}

void ChapterVocabPage::showChapter(int book, int chapter) {
  book_ = book;
  chapter_ = chapter;
  reload();
}

// Reads the chapter's items again and redraws everything. The list is emptied first, so a failed
// read leaves no words of the former chapter under the new heading; the error text is then shown
// above an empty list.
void ChapterVocabPage::reload() {
  items_.clear();
  if (VocabModule* module = open_.module()) {
    openError_.reset();
    try {
      items_ = vocabChapterItems(*module, book_, chapter_);
    } catch (const LocalizedError& error) {
      openError_ = error.text();
    } catch (const std::exception& error) {  // a file of another shape: SQLite names what is missing
      openError_ = VocabModuleError::badFile(QString::fromUtf8(error.what())).text();
    }
  }
  // Counts the loads. rebuildBody stamps the number on the quiz view as its "generation" property,
  // which tells a quiz made from fresh items from an earlier one.
  ++itemsGeneration_;
  rebuildHeader();
  rebuildBody();
}

// Decides whether the idioms tab exists, for both the header's options and openModule's fallback.
// The cast lets a const method ask open_ for its module; nothing of the page is changed by it.
bool ChapterVocabPage::hasWordHelp() const {
  auto* self = const_cast<ChapterVocabPage*>(this);
  VocabModule* module = self->open_.module();
  return module && wordHelperLanguage(module->language()).has_value();
}

QString ChapterVocabPage::moduleTitleForLine() const {
  auto* self = const_cast<ChapterVocabPage*>(this);
  VocabModule* module = self->open_.module();
  if (!module) return {};
  return vocabModuleTitle(*module, contentLanguageCode(*controller_)).value_or(module->id());
}

// Brings the title, buttons, chapter line, score and tab counts in line with the present state. It
// can run at any time: without a module it hides what needs one and returns before the lines that
// read from it.
void ChapterVocabPage::rebuildHeader() {
  AppController& c = *controller_;
  VocabModule* module = open_.module();
  title_->setText(module ? vocabPageTitle(c, *module) : localize("성경 단어장"));
  extract_->setVisible(module != nullptr);
  header_->setVisible(module != nullptr);
  // Showing and enabling are separate questions: the button appears for an English module when the
  // route is registered, but can be pressed only when a dictionary is installed and the route is
  // available now.
  dictionary_->setVisible(module && module->language() == QLatin1String("en") &&
                          routeTable().registered(QStringLiteral("dictionary/screen")));
  dictionary_->setEnabled(c.moduleManager &&
                          !c.moduleManager->installedModulesOfKind(QStringLiteral("dictionary")).empty() &&
                          routeTable().has(QStringLiteral("dictionary/screen"), c));
  const auto installed = installedVocabModules(c);
  switch_->setVisible(module && installed.size() >= 2);
  if (installed.size() >= 2) {
    auto* menu = new QMenu(switch_);
    menu->setObjectName(QStringLiteral("chapter-vocab-switch-menu"));
    const ModuleCatalogue* catalogue =
        c.moduleManager && c.moduleManager->catalogue() ? &*c.moduleManager->catalogue() : nullptr;
    for (const InstalledModule& m : installed) {
      const CatalogueEntry* entry = catalogue ? catalogueEntryById(*catalogue, m.id) : nullptr;
      QAction* action = menu->addAction(entry ? localizedCatalogueTitle(*entry, titleLanguageOf(c)) : m.id);
      action->setCheckable(true);
      action->setChecked(module && open_.moduleId() == m.id);
      action->setData(m.id);
      // Opening a module replaces this very menu, so it waits for the next turn, when the action
      // has finished its signal. The id is captured by value because the list of installed modules
      // is local.
      connect(action, &QAction::triggered, this,
              guarded([this, id = m.id] { QTimer::singleShot(0, this, guarded([this, id] { openModule(id); })); }));
    }
    // The old menu is deleted later, not at once, since a rebuild may come while it is still in
    // use.
    if (QMenu* old = switch_->menu()) old->deleteLater();
    switch_->setMenu(menu);
  }
  if (!module) return;
  header_->setContentsMargins(centeredSheetPadding(this, QMargins(0, 0, 0, 0)));
  chapterText_->setText(localize("{0} {1}장", {vocabBookName(c, book_), QString::number(chapter_)}));
  const auto best = vocabQuizBestScore(c, module->id(), book_, chapter_);
  scoreText_->setVisible(best.has_value());
  // The two leading spaces are the gap between chapter and score, as the line's layout has no
  // spacing of its own.
  scoreText_->setText(best ? QStringLiteral("  ") + localize("최고 {0}점", {QString::number(*best)}) : QString());
  chapterButton_->updateGeometry();
  const auto& books = c.state<ReaderState>().books;
  previous_->setEnabled(book_ > 1 || chapter_ > 1);
  const auto info = bookInfo(c, book_);
  // Follows the same rule as nextVocabChapter, so the arrow is not live at the end. With 66 books,
  // book 66 at chapter 21 of 22 still passes the second test, and chapter 22 fails both. A book
  // without information counts one chapter.
  next_->setEnabled(book_ < static_cast<int>(books.size()) || chapter_ < (info ? info->chapters : 1));
  QList<SegmentedPicker::Option> options;
  options.append({0, localize("단어 {0}", {QString::number(shownWords().size())})});
  if (hasWordHelp())
    options.append({1, module->language().startsWith(QLatin1String("zh"))
                           ? localize("성어 {0}", {QString::number(shownVocabIdioms(items_).size())})
                           : localize("숙어 {0}", {QString::number(shownVocabIdioms(items_).size())})});
  options.append({2, localize("문제")});
  // Setting options and selection could emit the picker's change signal and lead back into setTab;
  // the blocker holds signals until the method ends.
  const QSignalBlocker block(tabs_);
  tabs_->setOptions(options);
  tabs_->setSelected(static_cast<int>(tab_));
}

// Lists what the collect button would add: the idioms on their tab, otherwise the words that pass
// the level filter. The flags come back in the order of the list, so both are walked by one index.
std::vector<ChapterVocabItem> ChapterVocabPage::notYetCollected() const {
  const auto list = tab_ == Tab::idioms ? shownVocabIdioms(items_) : shownWords();
  const std::vector<bool> stored = areInVocabulary(*controller_, list);
  std::vector<ChapterVocabItem> out;
  for (size_t i = 0; i < list.size(); ++i)
    if (!stored[i]) out.push_back(list[i]);
  return out;
}

// Only the body depends on the tab, so the header stays as it is. Choosing the present tab again
// returns early, which keeps a running quiz from being rebuilt.
void ChapterVocabPage::setTab(Tab tab) {
  if (tab == tab_) return;
  tab_ = tab;
  rebuildBody();
}

// A level switched back on goes to the end, so the order of choosing is kept: {1, 2, 3} without 1
// is {2, 3}, and with 1 again {2, 3, 1}. The header is rebuilt as well because its word count
// follows the filter.
void ChapterVocabPage::toggleLevel(int level) {
  const auto it = std::find(levels_.begin(), levels_.end(), level);
  if (it != levels_.end())
    levels_.erase(it);
  else
    levels_.push_back(level);
  rebuildHeader();
  rebuildBody();
}

// Adds the missing items of the present tab and returns how many addItemsToVocabulary reports as
// added. When nothing is missing it returns 0 without a message.
int ChapterVocabPage::collectAll() {
  const auto missing = notYetCollected();
  if (missing.empty()) return 0;
  const int added = addItemsToVocabulary(*controller_, missing, book_, chapter_);
  appMessenger().show(
      localize("{0}개를 내 단어장에 넣었습니다. \"언어 학습\"의 낱말 카드로 복습하세요.", {QString::number(added)}));
  refreshCollectButton();
  return added;
}

void ChapterVocabPage::refreshCollectButton() {
  // The button exists only on the words and idioms tabs. rebuildBody clears the pointer first, so
  // a vocabulary change during the quiz or without a module ends here.
  if (!collectAll_) return;
  const auto missing = notYetCollected();
  collectAll_->setVisible(!missing.empty());
  collectAll_->setText(localize("모두 내 단어장에 ({0})", {QString::number(missing.size())}));
}

// The dialog gets the words that pass the level filter whichever tab is open; idioms are not part
// of the extraction. The levels go along in their order of choosing, for the description of the
// printed table.
void ChapterVocabPage::openExtraction() {
  VocabModule* module = open_.module();
  if (!module) return;
  ExtractionContext context{moduleTitleForLine(), module->attribution(), book_, chapter_, levels_};
  showExtractedWordsDialog(this, *controller_, shownWords(), std::move(context));
}

// Replaces the scroll area's whole content according to module and tab. The pointers into the old
// body are dropped before the new one is filled, so no later call reaches a widget that is about
// to go.
void ChapterVocabPage::rebuildBody() {
  AppController& c = *controller_;
  if (quiz_) {
    quiz_->deleteLater();
    quiz_ = nullptr;
  }
  collectAll_ = nullptr;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("chapter-vocab-body"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(centeredSheetPadding(this, kVocabPadding));
  column->setSpacing(8);
  // In the scroll area before it fills: the cards are laid out once, when the
  // page next settles at its width, not first at whatever size it has now.
  QWidget* old = scroll_->takeWidget();
  // The old body was taken out first because setWidget deletes the widget it replaces at once. It
  // must live a little longer: the quiz's next-chapter callback, for one, runs this method from
  // inside the old body.
  scroll_->setWidget(body);
  body_ = body;
  cards_.clear();
  // The watcher is a child of the body and goes with it. It is needed because a card's place is
  // known only after the body has its real size, and each later change of size may bring more
  // cards into view.
  body->installEventFilter(new ResizeWatch(body, [this] { buildCardsInView(); }));
  if (old) old->deleteLater();
  VocabModule* module = open_.module();

  if (!module) {
    column->addStretch(1);
    auto* icon = new QLabel(body);
    icon->setPixmap(homeIconPixmap(HomeIcon::abc, false, currentTheme().secondaryInk(), 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* text = vocabPageText(openError_.value_or(localize("선택한 언어의 장별 단어장을 자료 관리에서 받아 주세요.")),
                           "chapter-vocab-missing", TextRole::bodyLarge, body);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* get = new QPushButton(localize("자료 받기"), body);
    get->setObjectName(QStringLiteral("chapter-vocab-get-modules"));
    setButtonStyle(get, "filled");
    connect(get, &QPushButton::clicked, this, guarded([this] { openModuleManagerPage(this, controller_); }));
    column->addWidget(get, 0, Qt::AlignHCenter);
    column->addStretch(2);
  } else if (tab_ == Tab::quiz) {
    // The quiz asks for the module at each use: a module job may close it meanwhile.
    quiz_ = new VocabQuizView(
        c, [this] { return open_.module(); }, module->id(), book_, chapter_, items_,
        [this] {
          if (auto step = nextVocabChapter(controller_->state<ReaderState>().books, book_, chapter_))
            showChapter(step->book, step->chapter);
        },
        body);
    quiz_->setProperty("generation", itemsGeneration_);
    column->addWidget(quiz_);
  } else {
    const bool words = tab_ == Tab::words;
    if (words) {
      auto* filter = new QHBoxLayout;
      filter->setSpacing(8);
      filter->addWidget(vocabPageText(localize("난이도"), "chapter-vocab-level-label", TextRole::labelLarge, body));
      for (int level = 1; level <= 3; ++level) {
        auto* chip = new Chip(QString(level, QChar(0x2605)), true, body);
        chip->setObjectName(QStringLiteral("chapter-vocab-level-%1").arg(level));
        chip->setCheckable(true);
        chip->setChecked(std::find(levels_.begin(), levels_.end(), level) != levels_.end());
        // toggleLevel rebuilds the body that holds this chip, so it waits for the next turn, after
        // the chip has finished handling its click.
        connect(chip, &Chip::clicked, this, guarded([this, level] {
                  QTimer::singleShot(0, this, guarded([this, level] { toggleLevel(level); }));
                }));
        filter->addWidget(chip);
      }
      filter->addStretch(1);
      auto* extract = new QPushButton(localize("단어 추출·인쇄"), body);
      extract->setObjectName(QStringLiteral("chapter-vocab-extract-button"));
      setButtonStyle(extract, "text");
      connect(extract, &QPushButton::clicked, this, guarded([this] { openExtraction(); }));
      filter->addWidget(extract);
      column->addLayout(filter);
    }
    const auto list = words ? shownWords() : shownVocabIdioms(items_);
    // An error from reading the chapter stands above the list. The items are empty in that case,
    // so the line for an empty list follows it.
    if (openError_) column->addWidget(vocabPageText(*openError_, "chapter-vocab-error", TextRole::bodyMedium, body));
    if (list.empty()) {
      column->addWidget(
          vocabPageText(localize("이 장에는 고른 낱말이 없습니다."), "chapter-vocab-empty", TextRole::bodyMedium, body));
    } else {
      auto* panel = new QWidget(body);
      auto* cards = new QVBoxLayout(panel);
      cards->setContentsMargins(0, 0, 0, 0);
      cards->setSpacing(0);
      // Asked once for the whole list and handed to the cards by index, so the cards need not each
      // look themselves up while the page is built.
      const std::vector<bool> stored = areInVocabulary(c, list);
      // The first and last cards are told their place in the panel. With 10 items, cards 0 to 3
      // are filled at once and 4 to 9 wait until buildCardsInView reaches them.
      for (size_t i = 0; i < list.size(); ++i) {
        const ChapterVocabItem& item = list[i];
        // Made inside the panel: a finished card moved into it would have its
        // fonts and palettes resolved over again.
        // Filled as they come into view (buildCardsInView); the first few at
        // once, so a page not yet shown has its top cards.
        auto* card = new VocabWordCard(
            c, item, book_, chapter_,
            [this, item] { QTimer::singleShot(0, this, guarded([this, item] { openWordSheet(item); })); },
            [this] { refreshCollectButton(); }, stored[i], i == 0, i + 1 == list.size(), panel, i >= 4);
        cards->addWidget(card);
        cards_.emplace_back(card);
      }
      column->addWidget(panel);
    }
    auto* footer = new QHBoxLayout;
    auto* credit =
        vocabPageText(module->attribution().value_or(QString()), "chapter-vocab-attribution", TextRole::labelSmall, body);
    credit->setProperty("inkRole", QStringLiteral("secondary"));
    footer->addWidget(credit, 1);
    collectAll_ = new QPushButton(body);
    collectAll_->setObjectName(QStringLiteral("chapter-vocab-collect-all"));
    setButtonStyle(collectAll_, "text");
    connect(collectAll_, &QPushButton::clicked, this, guarded([this] { collectAll(); }));
    footer->addWidget(collectAll_, 0, Qt::AlignTop);
    column->addLayout(footer);
    column->addStretch(1);
    refreshCollectButton();
  }
  // The scroll area measured the body while it was empty, and the rows added
  // since show themselves only on a later turn; once they have, it fits the body
  // to them again (else the body keeps the viewport's height and squeezes the
  // cards to a few pixels).
  QCoreApplication::postEvent(scroll_, new QEvent(QEvent::LayoutRequest));
}

void ChapterVocabPage::buildCardsInView() {
  // Cards are filled from the top down, so a filled last card means that none is left. This makes
  // the many calls from scrolling and resizing cheap once the list is complete, and covers lists
  // of up to four cards.
  if (!body_ || cards_.empty() || cards_.back().isNull() || cards_.back()->built()) return;
  // The lower edge of the visible part in the body's coordinates. Scrolled to 300 in a viewport
  // 600 high it is 900: a card starting at 900 is still filled, and one at 901 ends the pass.
  const int bottom = scroll_->verticalScrollBar()->value() + std::max(scroll_->viewport()->height(), 1);
  QLayout* panel = cards_.back()->parentWidget() ? cards_.back()->parentWidget()->layout() : nullptr;
  // Filling cards changes their heights and moves those below, so passes repeat until one fills
  // nothing. Each repeated pass has filled at least one card, which guarantees an end.
  for (;;) {
    // The cards where their panel's layout puts them now (it may not have run
    // since the panel got its size).
    if (panel) panel->activate();
    bool built = false;
    for (const QPointer<VocabWordCard>& card : cards_) {
      if (!card || card->built()) continue;
      if (card->mapTo(body_, QPoint(0, 0)).y() > bottom) break;
      card->build();
      built = true;
    }
    if (!built) return;
    // The cards below move as those filled take their own heights.
    body_->layout()->activate();
  }
}

// Builds the detail panel for one item: term, facts, meaning, example and ways onward. The item is
// only borrowed for this call, so the button handlers copy the parts they need later.
void ChapterVocabPage::openWordSheet(const ChapterVocabItem& item) {
  VocabModule* module = open_.module();
  if (!module) return;
  AppController& c = *controller_;
  std::vector<VocabOccurrence> occurrences;
  // The other chapters are an extra: if they cannot be read, the list stays empty and the panel
  // opens without that section.
  try {
    occurrences = vocabChapterOccurrences(*module, item.kind, item.item);
  } catch (const LocalizedError&) {
  }
  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("vocab-word-sheet"));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(8);
  const auto font = itemFontFamily(c, item);
  auto* top = new QHBoxLayout;
  auto* term = vocabPageText(item.term, "vocab-sheet-term", TextRole::headlineSmall, sheet);
  QFont tf = term->font();
  tf.setBold(true);
  if (font) tf.setFamily(*font);
  term->setFont(tf);
  top->addWidget(term, 1);
  top->addWidget(makeVocabListenButton(c, item, sheet));
  column->addLayout(top);
  QStringList facts;
  if (const auto ipa = itemPronunciationText(item)) facts << *ipa;
  if (item.trad) facts << localize("번체 {0}", {*item.trad});
  if (item.kindLabel) facts << *item.kindLabel;
  if (item.level) facts << localize(*item.level);
  if (!facts.isEmpty()) {
    auto* line = vocabPageText(facts.join(QStringLiteral("  ")), "vocab-sheet-facts", TextRole::bodySmall, sheet);
    line->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(line);
  }
  column->addWidget(vocabPageText(item.ko, "vocab-sheet-meaning", TextRole::bodyLarge, sheet));
  if (item.en) {
    auto* en = vocabPageText(*item.en, "vocab-sheet-gloss", TextRole::bodyMedium, sheet);
    en->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(en);
  }
  const QString reference = vocabBookName(c, book_) + QLatin1Char(' ') + QString::number(chapter_) + QLatin1Char(':') +
                            QString::number(item.verse);
  column->addWidget(new ExampleSentence(item, reference, false, font, sheet));

  auto* buttons = new QHBoxLayout;
  const bool dictionary = item.language == QLatin1String("en") && c.moduleManager &&
                          !c.moduleManager->installedModulesOfKind(QStringLiteral("dictionary")).empty() &&
                          routeTable().has(QStringLiteral("dictionary/screen"), c);
  if (dictionary) {
    auto* look = new QPushButton(localize("사전에서 보기"), sheet);
    look->setObjectName(QStringLiteral("vocab-sheet-dictionary"));
    setButtonStyle(look, "outlined");
    // A word is looked up as it stands, an idiom by its first word only: "take care of" asks the
    // dictionary for "take".
    const QString query = item.kind == QLatin1String("w") ? item.term : item.term.section(QLatin1Char(' '), 0, 0);
    connect(look, &QPushButton::clicked, this, guarded([this, sheet, query] {
              closePresentedPanel(sheet);
              routeTable().open(this, QStringLiteral("dictionary/screen"), controller_, {query, {}});
            }));
    buttons->addWidget(look);
  }
  auto* verse = new QPushButton(localize("성경에서 이 절"), sheet);
  verse->setObjectName(QStringLiteral("vocab-sheet-verse"));
  setButtonStyle(verse, "outlined");
  connect(verse, &QPushButton::clicked, this, guarded([this, sheet, v = item.verse] {
            // Book and chapter are copied before anything closes. closeToFirstPage comes last
            // because it may take this page away, and the jump still needs the page's controller.
            const int b = book_, ch = chapter_;
            closePresentedPanel(sheet);
            goToChapter(*controller_, b, ch, v);
            closeToFirstPage(this);
          }));
  buttons->addWidget(verse);
  buttons->addStretch(1);
  column->addLayout(buttons);

  // One occurrence is taken to be the present chapter, so the section needs at least two and the
  // heading counts one less: five occurrences give "4".
  if (occurrences.size() >= 2) {
    column->addWidget(vocabPageText(localize("이 낱말을 고른 다른 장 ({0})", {QString::number(occurrences.size() - 1)}),
                                "vocab-sheet-others", TextRole::titleSmall, sheet));
    auto* chipsHost = new QWidget(sheet);
    auto* chips = new FlowLayout(chipsHost, 6, 6);
    chips->setContentsMargins(0, 0, 0, 0);
    int shown = 0;
    for (const VocabOccurrence& o : occurrences) {
      // The present chapter is skipped before counting, so it uses up none of the 30 places. With
      // 40 occurrences including this one, the heading says 39 and 30 chips are made.
      if (o.book == book_ && o.chapter == chapter_) continue;
      if (shown++ >= kMaxOccurrenceChips) break;
      const auto info = bookInfo(c, o.book);
      const QString label = (info && !info->abbreviation.isEmpty() ? info->abbreviation : QString::number(o.book)) +
                            QLatin1Char(' ') + QString::number(o.chapter);
      auto* chip = new Chip(label, false, chipsHost);
      chip->setObjectName(QStringLiteral("vocab-sheet-chapter"));
      connect(chip, &Chip::clicked, this, guarded([this, sheet, o] {
                closePresentedPanel(sheet);
                // The chapter changes on the next turn, after the panel that holds this chip has
                // been told to close; the occurrence is copied, as the list ends with the method.
                QTimer::singleShot(0, this, guarded([this, o] { showChapter(o.book, o.chapter); }));
              }));
      chips->addWidget(chip);
    }
    column->addWidget(chipsHost);
  }
  column->addStretch(1);
  PresentOptions options;
  options.dialogName = QStringLiteral("vocab-word-sheet-dialog");
  options.dialogWidth = 560;
  // Four fifths of the window's height, at most 560: a window 600 high gives 480, while one 900
  // high would give 720 and is held to 560.
  options.dialogHeight = std::min(560, window()->height() * 8 / 10);
  options.sheetHeightFraction = 0.8;
  presentPanel(this, sheet, options);
}

// Turns route arguments into a page: the text is the module id, and the tab comes from "tab", else
// "start", else 0. Absent values stay unset, so the constructor takes book and chapter from the
// reader. The page is returned without a parent, for the caller to place.
QWidget* makeChapterVocabPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  if (!controller) return nullptr;
  const auto optionalInt = [&args](const char* key) -> std::optional<int> {
    const QVariant v = args.values.value(QString::fromLatin1(key));
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
  };
  const int tab = optionalInt("tab").value_or(optionalInt("start").value_or(0));
  std::optional<QString> moduleId;
  if (!args.text.isEmpty()) moduleId = args.text;
  std::optional<QString> language;
  if (const QString l = args.values.value(QStringLiteral("language")).toString(); !l.isEmpty()) language = l;
  return new ChapterVocabPage(controller, optionalInt("book"), optionalInt("chapter"), tab, moduleId, language);
}

}  // namespace tarvene

namespace tarvene {

// Works out again the side margins that rebuildHeader and rebuildBody set for the width they ran
// at, so the centred column follows the window while the cards or a running quiz stay as they are.
void ChapterVocabPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (header_) header_->setContentsMargins(centeredSheetPadding(this, QMargins(0, 0, 0, 0)));
  if (QLayout* body = scroll_ && scroll_->widget() ? scroll_->widget()->layout() : nullptr)
    body->setContentsMargins(centeredSheetPadding(this, kVocabPadding));
}

}  // namespace tarvene
