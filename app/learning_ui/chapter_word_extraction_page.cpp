/*
 * Builds a page that finds the learning bank's words in the chapter the reader is on and lets the
 * user filter, tick, print or collect them. The constructor lays out the fixed frame, then
 * startLoad() takes the word bank from a process-wide cache or reads it on a worker thread.
 * refresh() extracts when version, book or chapter differ from the last extraction and hands the
 * words to selection_, which holds the ticks, levels and print option. The rebuild methods create
 * widgets from selection_ and the reader state, and updateCounts() copies the selection back into
 * existing widgets, so user actions change selection_ first.
 */
#include "learning_ui/chapter_word_extraction_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <map>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "dictionaries/wordhelp/word_popup.h"
#include "learning/word_helper_language.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/learning_page_parts.h"
#include "modules/module_catalogue.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "modules/ui/page_functions.h"
#include "original/chinese_word_help.h"
#include "original/concise_lexicon.h"
#include "original/english_word_help.h"
#include "reader/data/bible_choices.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/go_to_panel.h"
#include "reader/ui/version_switching.h"

namespace tarvene {

namespace {

// The bank is read once per process and folder; a failed read is not kept, so "다시 시도" reads again.
std::map<QString, std::shared_ptr<const WordBankIndex>>& extractionBankCache() {
  // The map has no lock. It is touched by startLoad() and by loadExtractionBank() outside the
  // worker function, so readExtractionBank() must not use it from its pool thread.
  static std::map<QString, std::shared_ptr<const WordBankIndex>> cache;
  return cache;
}

// Result of one read: either index is set, or index is null and message and args say why. The text
// is localized later, on the page, not in the worker.
struct ExtractionBankRead {
  std::shared_ptr<const WordBankIndex> index;
  QString message;  // Korean source text of the failure
  QStringList args;
};

// Runs on a pool thread, so it touches no widget and turns exceptions into data. A LocalizedError
// keeps its own text and arguments; another std::exception puts its what() text into the {0} of a
// general message.
ExtractionBankRead readExtractionBank(const QString& folder) {
  ExtractionBankRead read;
  try {
    read.index = std::make_shared<const WordBankIndex>(loadWordBankIndex(folder));
  } catch (const LocalizedError& error) {
    read.message = error.message();
    read.args = error.args();
  } catch (const std::exception& error) {
    read.message = QStringLiteral("학습 자료를 읽지 못했습니다: {0}");
    read.args = QStringList{QString::fromUtf8(error.what())};
  }
  return read;
}

// Coroutine that waits for the worker without blocking the event loop. The folder is taken by
// value because the coroutine outlives the call that started it, and the page is a QPointer
// because it may be closed during the read.
QCoro::Task<> loadExtractionBank(QPointer<ChapterWordExtractionPage> page, QString folder,
                                 std::function<void(ExtractionBankRead)> done) {
  auto worker = QtConcurrent::run(readExtractionBank, folder);
  ExtractionBankRead read = co_await std::move(worker);
  // The cache is filled before the page is checked: a bank whose page was closed during the read
  // still serves the next page on the same folder.
  if (read.index) extractionBankCache()[folder] = read.index;
  if (page) done(std::move(read));
}

QLabel* extractionLabel(const QString& text, const char* name, TextRole role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  // Bank words, meanings and module texts are shown literally; with automatic detection a QLabel
  // could take some of them for rich text.
  label->setTextFormat(Qt::PlainText);
  setTextRole(label, role);
  return label;
}

// The language of a vocab module, from its catalogue entry: none without a
// loaded catalogue or an entry.
std::optional<QString> extractionVocabLanguage(AppController& controller, const QString& id) {
  if (!controller.moduleManager || !controller.moduleManager->catalogue()) return std::nullopt;
  const CatalogueEntry* entry = catalogueEntryById(*controller.moduleManager->catalogue(), id);
  if (!entry || entry->language.isEmpty()) return std::nullopt;
  // Keeps the part before the first hyphen, so "zh-Hant" gives "zh" and a plain "en" stays "en".
  // That makes it comparable with the result of wordHelpLanguage().
  return entry->language.section(QLatin1Char('-'), 0, 0);
}

}  // namespace

// An empty bankFolder falls back to the learning assets folder; the chosen folder is also the
// cache key. title_, print_, controls_ and scroll_ must exist before the first rebuild, which uses
// them without a null check.
ChapterWordExtractionPage::ChapterWordExtractionPage(std::shared_ptr<AppController> controller, QString bankFolder,
                                                     QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      bankFolder_(bankFolder.isEmpty() ? learningAssetsFolder() : std::move(bankFolder)),
      update_(this, [this] { refresh(); }) {
  setObjectName(QStringLiteral("chapter-words-page"));
  setAutoFillBackground(true);
  // The ticks, levels and print option stay through a change of UI language.
  setProperty(kRetranslatesItself, true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QColor ink = currentTheme().ink();
  PageHeader header =
      makePageHeader(this, localize("장별 단어 추출"), QStringLiteral("chapter-words-title"), [this] { closePage(this); });
  title_ = header.title;
  QHBoxLayout* bar = header.row;
  print_ = learningBarButton(themedIcon(IconKind::print, ink), localize("인쇄"), "chapter-words-print", this);
  connect(print_, &QToolButton::clicked, this, guarded([this] { printExtractedWords(); }));
  bar->addWidget(print_);
  column->addWidget(header.bar);
  controls_ = new QWidget(this);
  controls_->setObjectName(QStringLiteral("chapter-words-controls"));
  column->addWidget(controls_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("chapter-words-scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll_, 1);

  // The chapter, the version and the registry decide what is extracted.
  Notices& n = notices(*controller_);
  // All three signals lead through update_ to refresh(). That compares the extraction key, so a
  // signal that leaves version, book and chapter alone renews the controls but does not extract
  // again.
  const auto later = guarded([this] { update_.schedule(); });
  connect(&n, &Notices::positionChanged, this, later);
  connect(&n, &Notices::versionsChanged, this, later);
  connect(controller_.get(), &AppController::changed, this, later);
  // The page is built once before the load begins, so it can show the loading text. startLoad()
  // must come last: with a cached bank it calls refresh() at once, which needs the finished
  // widgets.
  rebuildControls();
  rebuildList();
  startLoad();
}

std::optional<QString> ChapterWordExtractionPage::wordHelpLanguage() const {
  const auto& version = controller_->state<ReaderState>().currentVersion;
  return version ? wordHelperLanguage(version->language) : std::nullopt;
}

// Three ways out: a cached bank is used at once, a load already running is left to finish, and
// otherwise a worker read starts and its callback completes the job.
void ChapterWordExtractionPage::startLoad() {
  if (const auto it = extractionBankCache().find(bankFolder_); it != extractionBankCache().end()) {
    index_ = it->second;
    loadError_.reset();
    refresh();
    return;
  }
  if (loading_) return;
  loading_ = true;
  // The old error is cleared before the list is rebuilt, because rebuildList() shows the loading
  // text only while both index_ and loadError_ are empty. With the error kept, the retry button
  // would stay during the new read.
  loadError_.reset();
  rebuildList();
  QPointer<ChapterWordExtractionPage> self(this);
  spawn(loadExtractionBank(self, bankFolder_, [self](ExtractionBankRead read) {
    if (!self) return;
    self->loading_ = false;
    if (read.index) {
      self->index_ = std::move(read.index);
      self->loadError_.reset();
    } else {
      // The message is localized once, here, and stored as finished text.
      self->loadError_ = localize(read.message, read.args);
      debugLog(QStringLiteral("장별 단어 추출: ") + *self->loadError_);
    }
    self->refresh();
    // refresh() rebuilds the list only after an extraction. A failed read extracts nothing, so
    // this call is what replaces the loading text with the retry button.
    self->rebuildList();
  }));
}

void ChapterWordExtractionPage::retryLoad() { startLoad(); }

// Does nothing to the words until both the bank and a current version are there, yet still
// rebuilds the controls, so the page can be refreshed at any stage of loading.
void ChapterWordExtractionPage::refresh() {
  AppController& c = *controller_;
  const ReaderState& reader = c.state<ReaderState>();
  bool extracted = false;
  if (index_ && reader.currentVersion) {
    // The key stands for version, book and chapter together. An unchanged key leaves the words and
    // ticks in selection_ untouched.
    const QString key = ChapterWordSelection::extractionKey(reader.currentVersion->id, reader.book, reader.chapter);
    if (key != selection_.key()) {
      // Stays empty when the version's language has no word help or the extraction throws. The
      // empty result is still handed over with its key, and the list then shows its "no words"
      // text.
      std::vector<VocabWordStat> words;
      if (const auto language = wordHelperLanguage(reader.currentVersion->language)) {
        // At most one of the two helpers is opened, by language; the other stays null. If opening
        // throws, both are null and the extraction still runs.
        std::shared_ptr<ChineseWordHelp> chinese;
        std::shared_ptr<EnglishWordHelp> english;
        try {
          if (*language == QLatin1String("zh"))
            chinese = openChineseWordHelp(c);
          else
            english = openEnglishWordHelp(c);
        } catch (const std::exception& error) {
          // Without the word help the words are matched as written.
          debugLog(QStringLiteral("장별 단어 추출: 낱말 도우미를 열지 못함: ") + QString::fromUtf8(error.what()));
        }
        try {
          words = extractChapterWords(*index_, reader.rows, reader.currentVersion->language, chinese, english);
        } catch (const std::exception& error) {
          debugLog(QStringLiteral("장별 단어 추출: ") + QString::fromUtf8(error.what()));
        }
      }
      selection_.setExtracted(key, std::move(words));
      extracted = true;
    }
  }
  rebuildControls();
  // The rows are replaced only when the words are new. After other changes they stay, and
  // updateCounts() brings their ticks in line.
  if (extracted) rebuildList();
  updateCounts();
}

QString ChapterWordExtractionPage::chapterText() const {
  // With chapter 3 the Korean source text becomes the book name followed by "3장". Without book
  // info the name part is empty.
  const auto info = currentBookInfo(*controller_);
  return localize("{0} {1}장",
                  {info ? info->name : QString(), QString::number(controller_->state<ReaderState>().chapter)});
}

// Throws away the content of controls_ and builds it anew from the reader state and selection_. No
// choice may live only in these widgets, since each refresh() replaces them.
void ChapterWordExtractionPage::rebuildControls() {
  AppController& c = *controller_;
  const ReaderState& reader = c.state<ReaderState>();
  title_->setText(localize("장별 단어 추출"));
  print_->setToolTip(localize("인쇄"));
  print_->setAccessibleName(localize("인쇄"));
  // Qt does not let a widget take a second layout, so the old one goes first. Deleting its items
  // frees the layout parts but not the widgets, which the next loop handles.
  if (QLayout* old = controls_->layout()) {
    while (QLayoutItem* item = old->takeAt(0)) delete item;
    delete old;
  }
  // Removed with deleteLater(), because a rebuild can run while one of these widgets is still
  // handling its own signal. Direct children are enough: nested widgets go with their hosts.
  for (QObject* child : controls_->children())
    if (child->isWidgetType()) child->deleteLater();
  // These pointers refer to chips now due for deletion. They must be dropped before updateCounts()
  // walks the list at the end of this method.
  levelChips_.clear();
  const QColor ink = currentTheme().ink();
  auto* column = new QVBoxLayout(controls_);
  column->setContentsMargins(centeredSheetPadding(this, QMargins(16, 8, 16, 8)));
  column->setSpacing(8);

  auto* sourceRow = new QHBoxLayout;
  const QString sourceLabel = localizeIn(QStringLiteral("version"), QStringLiteral("성경 선택"));
  sourceRow->addWidget(extractionLabel(sourceLabel, "extract-source-label", TextRole::labelLarge, controls_));
  source_ = new QComboBox(controls_);
  source_->setObjectName(QStringLiteral("extract-source-") +
                         (reader.currentVersion ? reader.currentVersion->id : QString()));
  source_->setAccessibleName(sourceLabel);
  for (const BibleChoice& choice : installedBibleChoices(c))
    if (wordHelperLanguage(choice.language)) source_->addItem(choice.title, choice.id);
  // findData() gives -1 when the current version is not among the entries, as with a language that
  // has no word help; the box then shows no choice.
  source_->setCurrentIndex(reader.currentVersion ? source_->findData(reader.currentVersion->id) : -1);
  // activated comes from a user's choice, not from setCurrentIndex(), so filling the box switches
  // nothing. It also comes when the same entry is picked again, hence the comparison with the
  // current version.
  connect(source_, &QComboBox::activated, this, guarded([this](int index) {
            const QString id = source_->itemData(index).toString();
            const auto& current = controller_->state<ReaderState>().currentVersion;
            if (id.isEmpty() || (current && current->id == id)) return;
            // After this slot: switching rebuilds these controls, the picker among them.
            QTimer::singleShot(0, this, guarded([this, id] { switchToVersion(*controller_, id); }));
          }));
  sourceRow->addWidget(source_, 1);
  column->addLayout(sourceRow);

  auto* steps = new QHBoxLayout;
  steps->setSpacing(4);
  steps->addStretch(1);
  previous_ =
      learningBarButton(readerIcon(ReaderIcon::chevronLeft, ink), localize("앞 장"), "extract-previous", controls_);
  // Off only at the very first chapter: book 1 chapter 2 and book 2 chapter 1 both allow a step
  // back, book 1 chapter 1 does not.
  previous_->setEnabled(reader.book > 1 || reader.chapter > 1);
  connect(previous_, &QToolButton::clicked, this, guarded([this] { goToPreviousChapter(*controller_); }));
  steps->addWidget(previous_);
  // A button takes a single & in its text for a shortcut mark, so the chapter text goes through
  // literalAmpersands() first.
  chapter_ = new QPushButton(literalAmpersands(chapterText()), controls_);
  chapter_->setObjectName(QStringLiteral("extract-chapter"));
  setButtonStyle(chapter_, "text");
  connect(chapter_, &QPushButton::clicked, this, guarded([this] { openGoToPanel(this, *controller_); }));
  steps->addWidget(chapter_);
  next_ =
      learningBarButton(readerIcon(ReaderIcon::chevronRight, ink), localize("다음 장"), "extract-next", controls_);
  next_->setEnabled(hasNextChapter(c));
  connect(next_, &QToolButton::clicked, this, guarded([this] { goToNextChapter(*controller_); }));
  steps->addWidget(next_);
  steps->addStretch(1);
  column->addLayout(steps);

  auto* filterHost = new QWidget(controls_);
  auto* filter = new FlowLayout(filterHost, 8, 6);
  filter->setContentsMargins(0, 0, 0, 0);
  auto* levelLabel = extractionLabel(localize("난이도"), "extract-level-label", TextRole::labelLarge, filterHost);
  filter->addWidget(levelLabel);
  for (int level = 1; level <= 3; ++level) {
    // QString(n, c) repeats the character n times: level 2 is labelled with two stars.
    auto* chip = new Chip(QString(level, QChar(0x2605)), true, filterHost);
    chip->setObjectName(QStringLiteral("extract-level-%1").arg(level));
    chip->setCheckable(true);
    chip->setChecked(selection_.levelShown(level));
    connect(chip, &Chip::clicked, this, guarded([this, level] { toggleLevel(level); }));
    filter->addWidget(chip);
    // The position in the vector carries the level: index 0 is level 1, index 2 is level 3.
    // updateCounts() relies on this order.
    levelChips_.push_back(chip);
  }
  printMeaning_ = new Chip(localize("뜻·발음 함께 인쇄"), true, filterHost);
  printMeaning_->setObjectName(QStringLiteral("extract-print-meaning"));
  printMeaning_->setCheckable(true);
  printMeaning_->setChecked(selection_.printMeaning());
  connect(printMeaning_, &Chip::clicked, this, guarded([this](bool on) { setPrintMeaning(on); }));
  filter->addWidget(printMeaning_);
  // The flow puts its items at the top of a line: the label takes a chip's height to sit beside them.
  levelLabel->setMinimumHeight(printMeaning_->sizeHint().height());
  levelLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
  column->addWidget(filterHost);
  auto* note = extractionLabel(localize("난이도는 성경 속 사용 빈도로 추정합니다."), "extract-note",
                               TextRole::bodySmall, controls_);
  note->setProperty("inkRole", QStringLiteral("secondary"));
  note->setWordWrap(true);
  column->addWidget(note);

  auto* actionsHost = new QWidget(controls_);
  auto* actions = new FlowLayout(actionsHost, 8, 6);
  actions->setContentsMargins(0, 0, 0, 0);
  count_ = extractionLabel({}, "extract-count", TextRole::titleSmall, actionsHost);
  actions->addWidget(count_);
  auto* all = new QPushButton(localize("전체 선택"), actionsHost);
  all->setObjectName(QStringLiteral("extract-select-all"));
  setButtonStyle(all, "text");
  connect(all, &QPushButton::clicked, this, guarded([this] { selectAll(); }));
  actions->addWidget(all);
  auto* none = new QPushButton(localize("선택 해제"), actionsHost);
  none->setObjectName(QStringLiteral("extract-select-none"));
  setButtonStyle(none, "text");
  connect(none, &QPushButton::clicked, this, guarded([this] { clearSelection(); }));
  actions->addWidget(none);
  collect_ = new QPushButton(localize("내 단어장에 모으기"), actionsHost);
  collect_->setObjectName(QStringLiteral("extract-collect"));
  setButtonStyle(collect_, "filled");
  connect(collect_, &QPushButton::clicked, this, guarded([this] { collectExtractedWords(); }));
  actions->addWidget(collect_);
  count_->setMinimumHeight(collect_->sizeHint().height());
  count_->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
  // The chapter vocabulary of the same language, while one is installed and the route is there.
  if (const auto language = wordHelpLanguage();
      language && c.moduleManager && routeTable().has(QString::fromLatin1(kChapterVocabularyRoute), c)) {
    // One vocab module of the right language is enough. A module without a known language yields
    // an empty optional, which equals no language and so does not count.
    bool hasVocab = false;
    for (const InstalledModule& m : c.moduleManager->installedModulesOfKind(QStringLiteral("vocab")))
      hasVocab |= extractionVocabLanguage(c, m.id) == *language;
    if (hasVocab) {
      auto* vocab = new QPushButton(localize("이 장 단어장"), actionsHost);
      vocab->setObjectName(QStringLiteral("extract-chapter-vocab"));
      setButtonStyle(vocab, "text");
      // The language is copied into the slot, as the local optional is gone by the time of a
      // click.
      connect(vocab, &QPushButton::clicked, this, guarded([this, l = *language] {
                routeTable().open(this, QString::fromLatin1(kChapterVocabularyRoute), controller_,
                                  {{}, {{QStringLiteral("language"), l}, {QStringLiteral("tab"), 0}}});
              }));
      actions->addWidget(vocab);
    }
  }
  column->addWidget(actionsHost);
  // The new label, buttons and chips have to be brought in line with selection_, for example the
  // count text, which was created empty.
  updateCounts();
}

// Shows one of four things: the loading text, the retry button, the "no words" text, or one row
// for each shown word. A fresh body widget is built each time.
void ChapterWordExtractionPage::rebuildList() {
  // The boxes belong to the body replaced below, so the list is emptied first; a pointer left in
  // it would dangle once the old body is deleted.
  rowBoxes_.clear();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("chapter-words-body"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(centeredSheetPadding(this, QMargins(16, 0, 16, 24)));
  column->setSpacing(0);
  // setWidget() would delete the current body at once. Taking it out and using deleteLater()
  // matters for the retry button, whose click leads through startLoad() back here while the button
  // is still emitting.
  QWidget* old = scroll_->takeWidget();
  scroll_->setWidget(body);
  if (old) old->deleteLater();
  // Stretches of 1 above and 2 below put the widget in the upper part: with 300 pixels to spare,
  // 100 lie above it and 200 below.
  const auto centred = [&](QWidget* w) {
    column->addStretch(1);
    column->addWidget(w, 0, Qt::AlignHCenter);
    column->addStretch(2);
  };
  if (!index_ && !loadError_) {
    centred(extractionLabel(localize("학습 자료 준비 중…"), "extract-loading", TextRole::bodyLarge, body));
    return;
  }
  if (!index_) {
    auto* retry = new QPushButton(localize("다시 시도"), body);
    retry->setObjectName(QStringLiteral("extract-retry"));
    setButtonStyle(retry, "filled");
    connect(retry, &QPushButton::clicked, this, guarded([this] { retryLoad(); }));
    centred(retry);
    return;
  }
  // The words that pass the level filter. It is empty when the chapter gave no words as well as
  // when the chosen levels hide them.
  const std::vector<VocabWordStat> shown = selection_.shown();
  if (shown.empty()) {
    centred(extractionLabel(localize("이 장에는 고른 낱말이 없습니다."), "extract-empty", TextRole::bodyLarge, body));
    return;
  }
  const QString speechLanguage = controller_->state<ReaderState>().currentVersion
                                     ? controller_->state<ReaderState>().currentVersion->language
                                     : QString();
  const int chapter = controller_->state<ReaderState>().chapter;
  const QColor ink = currentTheme().ink();
  for (const VocabWordStat& stat : shown) {
    auto* row = new QWidget(body);
    row->setObjectName(QStringLiteral("extract-word"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    auto* box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("extract-word-check"));
    box->setAccessibleName(stat.word.word);
    box->setChecked(selection_.isSelected(stat.word.word));
    const QString word = stat.word.word;
    // toggleWord() flips the tick, so it may run only when the box and selection_ differ. Without
    // the comparison, a box set to the state already stored would undo it.
    connect(box, &QCheckBox::toggled, this, guarded([this, word](bool on) {
              if (on != selection_.isSelected(word)) toggleWord(word);
            }));
    line->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QStringList head{stat.word.word};
    if (!stat.word.reading.isEmpty()) head << stat.word.reading;
    // Difficulty 3 gives three stars; zero or a negative value gives an empty string.
    head << QString(stat.difficulty > 0 ? stat.difficulty : 0, QChar(0x2605));
    auto* title = extractionLabel(head.join(QStringLiteral("  ")), "extract-word-title", TextRole::bodyLarge, row);
    texts->addWidget(title);
    // For chapter 3, first verse 16 and count 2, the second line reads "3:16 · 2번 등장" in the
    // Korean source text.
    auto* subtitle = extractionLabel(stat.word.meaning + QLatin1Char('\n') + QString::number(chapter) +
                                         QLatin1Char(':') + QString::number(stat.verse) + QStringLiteral(" · ") +
                                         localize("{0}번 등장", {QString::number(stat.count)}),
                                     "extract-word-subtitle", TextRole::bodySmall, row);
    subtitle->setWordWrap(true);
    subtitle->setProperty("inkRole", QStringLiteral("secondary"));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* listen =
        learningBarButton(homeIcon(HomeIcon::speaker, false, ink), localize("듣기"), "extract-word-listen", row);
    connect(listen, &QToolButton::clicked, this, guarded([this, word, speechLanguage] {
              spawn(speakWordWithFeedback(QPointer<QWidget>(this), *controller_, word, speechLanguage));
            }));
    line->addWidget(listen, 0, Qt::AlignVCenter);
    // A tap on the row ticks it, as on its box.
    row->installEventFilter(this);
    column->addWidget(row);
    // Ties each word to its box for updateCounts() and eventFilter(). Rows hidden by the level
    // filter have no entry.
    rowBoxes_.emplace_back(word, box);
  }
  column->addStretch(1);
}

// Copies selection_ into the widgets without creating any, so the rows and the scroll position
// stay. Printing and collecting are enabled only while something is chosen.
void ChapterWordExtractionPage::updateCounts() {
  const auto chosen = selection_.chosen();
  if (count_) count_->setText(localize("추출한 단어 {0}개", {QString::number(selection_.shown().size())}));
  if (collect_) collect_->setEnabled(!chosen.empty());
  print_->setEnabled(!chosen.empty());
  for (const auto& [word, box] : rowBoxes_) {
    // Setting a box from selection_ is no user action; with its signals blocked, the toggled slot
    // does not call back into toggleWord() and this loop.
    const QSignalBlocker block(box);
    box->setChecked(selection_.isSelected(word));
  }
  // Index 0 maps to level 1, matching the order in which rebuildControls() added the chips.
  for (size_t i = 0; i < levelChips_.size(); ++i)
    levelChips_[i]->setChecked(selection_.levelShown(static_cast<int>(i) + 1));
  if (printMeaning_) printMeaning_->setChecked(selection_.printMeaning());
}

// A level changes which words have rows, so the list is rebuilt. The methods below change only
// ticks or the print option and leave the rows in place.
void ChapterWordExtractionPage::toggleLevel(int level) {
  selection_.toggleLevel(level);
  rebuildList();
  updateCounts();
}

void ChapterWordExtractionPage::toggleWord(const QString& word) {
  selection_.toggleWord(word);
  updateCounts();
}

void ChapterWordExtractionPage::selectAll() {
  selection_.selectAllShown();
  updateCounts();
}

void ChapterWordExtractionPage::clearSelection() {
  selection_.clearSelection();
  updateCounts();
}

void ChapterWordExtractionPage::setPrintMeaning(bool on) {
  selection_.setPrintMeaning(on);
  updateCounts();
}

// Returns 0 and shows no message when the version has no word-help language or nothing is chosen.
// Otherwise it returns the number reported by collectChapterWords().
int ChapterWordExtractionPage::collectExtractedWords() {
  const auto language = wordHelpLanguage();
  const auto chosen = selection_.chosen();
  if (!language || chosen.empty()) return 0;
  AppController& c = *controller_;
  const ReaderState& reader = c.state<ReaderState>();
  const int added = collectChapterWords(c, chosen, *language, reader.book, reader.chapter, c.clock().now());
  appMessenger().show(localize("내 단어장에 모았습니다."));
  return added;
}

PrintTable ChapterWordExtractionPage::printedTable() const {
  const auto& version = controller_->state<ReaderState>().currentVersion;
  return chapterWordsTable(selection_, chapterText(), version ? moduleTitle(*controller_, version->id) : QString());
}

// The button is disabled while nothing is chosen, but this method can also be called directly, so
// it checks again.
void ChapterWordExtractionPage::printExtractedWords() {
  if (selection_.chosen().empty()) return;
  spawn(printTable(this, printedTable()));
}

bool ChapterWordExtractionPage::eventFilter(QObject* watched, QEvent* event) {
  // A plain label ignores mouse events and passes them up, so a click on the row's text arrives
  // here with the row as watched. The box and the listen button handle their own clicks.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (const auto& [word, box] : rowBoxes_)
      if (box->parent() == watched) {
        // This runs toggleWord() and updateCounts() inside the loop over rowBoxes_. That holds
        // only because neither rebuilds the list; a rebuild here would clear the vector being
        // walked.
        box->toggle();
        return true;
      }
  }
  return QWidget::eventFilter(watched, event);
}

void ChapterWordExtractionPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  // Every widget below gets the event too: one rebuild on the next turn, keeping the ticks.
  QTimer::singleShot(0, this, guarded([this] {
                       // Both rebuilds read their words, ticks and levels from selection_, so a
                       // language change renews the texts without another extraction.
                       rebuildControls();
                       rebuildList();
                       updateCounts();
                     }));
}

bool chapterWordExtractionAvailable(const AppController& controller) {
  // The cast is needed because state<>() is called on a non-const controller; the state is only
  // read here.
  return const_cast<AppController&>(controller).state<ReaderState>().currentVersion != nullptr;
}

// Returns nullptr without a controller or a current version, so the caller must expect that. The
// page is created without a parent, which leaves its ownership to the caller.
QWidget* makeChapterWordExtractionPage(const std::shared_ptr<AppController>& controller, const RouteArgs&) {
  if (!controller || !chapterWordExtractionAvailable(*controller)) return nullptr;
  return new ChapterWordExtractionPage(controller);
}

}  // namespace tarvene

namespace tarvene {

// Adjusts only the margins, so resizing rebuilds no widgets. The base margins must match those in
// rebuildControls() and rebuildList(), or the content would shift at the first resize after a
// rebuild.
void ChapterWordExtractionPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (QLayout* controls = controls_ ? controls_->layout() : nullptr)
    controls->setContentsMargins(centeredSheetPadding(this, QMargins(16, 8, 16, 8)));
  if (QLayout* list = scroll_ && scroll_->widget() ? scroll_->widget()->layout() : nullptr)
    list->setContentsMargins(centeredSheetPadding(this, QMargins(16, 0, 16, 24)));
}

}  // namespace tarvene
