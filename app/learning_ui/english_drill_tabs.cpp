#include "learning_ui/english_drill_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <set>

#include <sqlite3.h>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/paint_slices.h"
#include "core/ui/show_child.h"
#include "core/ui/list_row.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "dictionaries/wordhelp/word_popup.h"
#include "learning/vocab_book.h"
#include "learning_ui/vocab_word_card.h"
#include "original/dictionary_module.h"
#include "learning_ui/learning_page_parts.h"
#include "original/english_word_help.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

QVBoxLayout* drillScrollColumn(QWidget* tab, const char* name) {
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(16, 8, 16, 8);
  return vocabScrollColumn(tab, column, name, 8);
}

QString drillBookName(AppController& controller, int book) {
  for (const BookInfo& b : controller.state<ReaderState>().books)
    if (b.id == book) return b.name;
  return {};
}

// The Bible's title beside the book name, in the same language as the book list; its id without one.
QString drillBibleTitle(AppController& controller, const BibleVersion& bible) {
  for (const QString& lang : {contentLanguageCode(controller), QStringLiteral("ko")})
    if (auto it = bible.titles.find(lang); it != bible.titles.end() && !it->second.isEmpty()) return it->second;
  return bible.id;
}

// The English word help, or null: a module that cannot be opened counts as missing (and is logged).
std::shared_ptr<EnglishWordHelp> drillWordHelp(AppController& controller) {
  try {
    return openEnglishWordHelp(controller);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("영어 낱말 도우미를 열지 못했습니다: ") + QString::fromUtf8(error.what()));
    return nullptr;
  }
}

// One read transaction over a module's connection while a drill reads many
// rows: SQLite then takes its file lock once, not once per statement (which
// cost more than the lookups themselves). Nothing is opened when a
// transaction is already under way.
class DrillReadBatch {
 public:
  explicit DrillReadBatch(db::Database& db) : db_(db) {
    if (db_.isOpen() && sqlite3_get_autocommit(db_.handle())) {
      db_.exec("BEGIN");
      open_ = true;
    }
  }
  ~DrillReadBatch() {
    if (!open_) return;
    try {
      db_.exec("COMMIT");
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("읽기 트랜잭션을 닫지 못했습니다: ") + QString::fromUtf8(error.what()));
    }
  }
  DrillReadBatch(const DrillReadBatch&) = delete;
  DrillReadBatch& operator=(const DrillReadBatch&) = delete;

 private:
  db::Database& db_;
  bool open_ = false;
};

// What the user reads when the English Bible or the word help cannot be read.
QString drillReadFailure(const std::exception& error) {
  if (const auto* localized = dynamic_cast<const LocalizedError*>(&error)) return localized->text();
  return localize("영어 성경을 읽지 못했습니다: {0}", {QString::fromUtf8(error.what())});
}

// An option of the question; after the answer the right one shows in light green.
class BlankOptionChip : public Chip {
 public:
  BlankOptionChip(const QString& text, bool right, QWidget* parent) : Chip(text, true, parent), right_(right) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!right_) {
      Chip::paintEvent(event);
      return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const bool dark = currentTheme().isDark();
    p.setBrush(dark ? QColor(0x2E, 0x5E, 0x34) : QColor(0xC8, 0xE6, 0xC9));
    const QRectF r = QRectF(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(makeTextStyle(14, 600).font());
    p.setPen(dark ? QColor(0xE8, 0xF5, 0xE9) : QColor(0x1B, 0x5E, 0x20));
    p.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  bool right_;
};

}  // namespace

EnglishToolsPlaceholder::EnglishToolsPlaceholder(bool englishBibleFound, AppController* controller, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("english-tools-placeholder"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  label_ =
      vocabPageText(englishBibleFound ? localize("자료에서 \"영어 낱말 도우미\"를 받으면 쓸 수 있습니다.")
                                  : localize("영어 성경(KJV·WEB 등)과 \"영어 낱말 도우미\"를 받으면 쓸 수 있습니다."),
                "english-tools-placeholder-text", TextRole::bodyLarge, this);
  label_->setAlignment(Qt::AlignCenter);
  column->addStretch(1);
  column->addWidget(label_);
  // "낱말 도우미 받기": the drills take its place once it is installed.
  if (englishBibleFound && controller)
    column->addWidget(new WordHelpDownloadButton(*controller, QStringLiteral("en"), this), 0, Qt::AlignHCenter);
  column->addStretch(1);
}

QString EnglishToolsPlaceholder::text() const { return label_->text(); }

// ---- "빈칸 채우기" -------------------------------------------------------------

BlankDrill::BlankDrill(std::shared_ptr<AppController> controller, std::shared_ptr<BibleVersion> english,
                       std::shared_ptr<BibleVersion> korean, QRandomGenerator random, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      english_(std::move(english)),
      korean_(std::move(korean)),
      random_(random) {
  setObjectName(QStringLiteral("blank-drill"));
  content_ = drillScrollColumn(this, "blank-drill-scroll");
  // The UI language or a restore: the same question, drawn again.
  connect(controller_.get(), &AppController::changed, this, guarded([this] {
            if (started_) rebuild();
          }));
}

void BlankDrill::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first question once the tab is on screen, not while the page opens on another tab.
  if (!started_) {
    started_ = true;
    makeBlankQuestion();
  }
}

void BlankDrill::makeBlankQuestion() {
  started_ = true;
  const ReaderState& reader = controller_->state<ReaderState>();
  std::optional<BlankQuestion> question;
  try {
    std::vector<VerseRow> rows;
    if (english_ && english_->isOpen()) rows = english_->readChapterVerses(reader.book, reader.chapter);
    std::shared_ptr<EnglishWordHelp> help = drillWordHelp(*controller_);
    const KnowsEnglishWord knows = [&help](const QString& w) {
      return help && !wordInfoIsEmpty(lookupEnglishWord(*help, w));
    };
    if (!rows.empty() && help) {
      const DrillReadBatch batch(help->database());
      question = tarvene::makeBlankQuestion(rows, knows, random_);
    }
  } catch (const std::exception& error) {
    // A module that cannot be read: its message, and the tab's "no question" text.
    appMessenger().show(drillReadFailure(error));
  }
  run_.setQuestion(std::move(question));
  rebuild();
}

void BlankDrill::choose(const QString& option) {
  if (run_.choose(option)) rebuild();
}

void BlankDrill::rebuild() {
  body_ = vocabFreshBody(body_, content_);
  body_->setObjectName(QStringLiteral("blank-drill-body"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  const std::optional<BlankQuestion>& q = run_.question();
  if (!q) {
    auto* empty = vocabPageText(localize("이 장에는 낼 문제가 없습니다. 성경 화면에서 다른 장으로 가 보세요."),
                            "blank-drill-empty", TextRole::bodyLarge, body_);
    empty->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(empty);
    column->addStretch(1);
    content_->addWidget(body_);
    return;
  }
  AppController& c = *controller_;
  const ReaderState& reader = c.state<ReaderState>();
  const int book = reader.book, chapter = reader.chapter;
  const bool answered = run_.chosen().has_value();
  const AppTheme& theme = currentTheme();

  column->addWidget(vocabPageText(localize("{0} {1}:{2} · {3}   맞힘 {4} / {5}",
                                       {drillBookName(c, book), QString::number(chapter), QString::number(q->row.verse),
                                        english_ ? drillBibleTitle(c, *english_) : QString(),
                                        QString::number(run_.correct()), QString::number(run_.answered())}),
                              "blank-drill-score", TextRole::bodySmall, body_));

  QString html = QStringLiteral("<p style=\"line-height:170%\">");
  for (size_t i = 0; i < q->tokens.size(); ++i) {
    const QString text = q->tokens[i].text.toHtmlEscaped();
    if (static_cast<int>(i) != q->tokenIndex) {
      html += text;
    } else if (!answered) {
      html += QStringLiteral("<b style=\"color:%1\">&nbsp;______&nbsp;</b>").arg(theme.scheme.primary.name());
    } else {
      const QColor green = theme.isDark() ? QColor(0x81, 0xC7, 0x84) : QColor(0x1B, 0x5E, 0x20);
      html += QStringLiteral("<b style=\"color:%1\">&nbsp;%2&nbsp;</b>").arg(green.name(), text);
    }
  }
  html += QStringLiteral("</p>");
  auto* verse = new QLabel(html, body_);
  verse->setObjectName(QStringLiteral("blank-drill-verse"));
  verse->setTextFormat(Qt::RichText);
  verse->setWordWrap(true);
  setTextRole(verse, TextRole::bodyLarge);
  column->addWidget(verse);

  if (korean_ && korean_->isOpen()) {
    if (std::optional<QString> ko = korean_->lookupVerseText(book, chapter, q->row.verse)) {
      auto* translation = vocabPageText(*ko, "blank-drill-translation", TextRole::bodySmall, body_);
      translation->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryInk().name()));
      column->addWidget(translation);
    }
  }

  auto* options = new QWidget(body_);
  options->setObjectName(QStringLiteral("blank-drill-options"));
  auto* flow = new FlowLayout(options, 8, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  const QString answer = q->answer();
  for (const QString& option : q->options) {
    auto* chip = new BlankOptionChip(option, answered && option == answer, options);
    chip->setObjectName(QStringLiteral("blank-drill-option"));
    chip->setChecked(answered && run_.chosen() == option);
    chip->setEnabled(!answered);
    connect(chip, &QAbstractButton::clicked, this, guarded([this, option] { choose(option); }));
    flow->addWidget(chip);
  }
  column->addWidget(options);

  if (answered) {
    WordCardRequest request;
    request.word = q->blankedWord();
    request.language = QStringLiteral("en");
    request.book = book;
    request.chapter = chapter;
    request.verse = q->row.verse;
    request.sentence = q->row.text;
    auto* panel = new WordPopupView(c, request, true, body_);
    panel->setObjectName(QStringLiteral("blank-drill-word"));
    column->addWidget(panel);
    auto* buttons = new QWidget(body_);
    auto* line = new FlowLayout(buttons, 8, 8);
    line->setContentsMargins(0, 0, 0, 0);
    auto* next = new QPushButton(localize("다음 문제"), buttons);
    next->setObjectName(QStringLiteral("blank-drill-next"));
    setButtonStyle(next, "filled");
    connect(next, &QPushButton::clicked, this, guarded([this] { makeBlankQuestion(); }));
    line->addWidget(next);
    auto* card = new QPushButton(localize("낱말 카드"), buttons);
    card->setObjectName(QStringLiteral("blank-drill-card"));
    setButtonStyle(card, "outlined");
    AppController* controller = controller_.get();
    connect(card, &QPushButton::clicked, this,
            guarded([this, controller, request] { spawn(showWordPopup(this, *controller, request)); }));
    line->addWidget(card);
    column->addWidget(buttons);
  }
  column->addStretch(1);
  content_->addWidget(body_);
}

// ---- "자주 나오는 낱말" ------------------------------------------------------------

FrequentWordsTab::FrequentWordsTab(std::shared_ptr<AppController> controller, std::shared_ptr<BibleVersion> english,
                                   QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), english_(std::move(english)) {
  setObjectName(QStringLiteral("frequent-words"));
  content_ = drillScrollColumn(this, "frequent-words-scroll");
  // A word put in the book (here or anywhere) turns its button into the check mark.
  connect(&vocabStore(*controller_), &VocabStore::vocabChanged, this, guarded([this](const QString& language) {
    if (language != QLatin1String("en")) return;
    // On screen the rows stay where they are and only their buttons change.
    if (isVisible() && !stale_ && body_)
      updateAddButtons();
    else
      rebuildWhenShown();
  }));
  connect(&notices(*controller_), &Notices::positionChanged, this, guarded([this] {
    if (countedBook_ != controller_->state<ReaderState>().book) rebuildWhenShown();
  }));
  connect(controller_.get(), &AppController::changed, this, guarded([this] { rebuildWhenShown(); }));
}

void FrequentWordsTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_ || stale_) {
    shown_ = true;
    stale_ = false;
    rebuild();
  }
}

void FrequentWordsTab::rebuildWhenShown() {
  // Out of sight (another tab, another section) the list waits for its next
  // show: rebuilt at every change of the program, it held each one up.
  if (isVisible())
    rebuild();
  else
    stale_ = true;
}

void FrequentWordsTab::countInSlices(int book) {
  AppController& c = *controller_;
  int chapters = 0;
  for (const BookInfo& b : c.state<ReaderState>().books)
    if (b.id == book) {
      chapters = b.chapters;
      break;
    }
  std::shared_ptr<EnglishWordHelp> help = drillWordHelp(c);
  std::shared_ptr<BibleVersion> bible = english_;
  words_.clear();
  if (!help || !bible || !bible->isOpen()) {
    countedBook_ = book;
    return;
  }
  counting_ = true;
  auto count = std::make_shared<FrequentWordCount>([help](const QString& w) -> std::optional<QString> {
    const EnglishWordInfo& info = help->lookup(w);
    if (wordInfoIsEmpty(info)) return std::nullopt;
    return headLemma(info);
  });
  // A chapter a turn, between frames: a long book's count never holds a click up.
  auto chapter = std::make_shared<int>(0);
  new PaintSlices(this, [this, book, chapters, help, bible, count, chapter] {
    try {
      if (*chapter < chapters) {
        ++*chapter;
        const DrillReadBatch bibleBatch(bible->database);
        const DrillReadBatch helpBatch(help->database());
        count->addChapter(bible->readChapterVerses(book, *chapter));
        return true;
      }
      words_ = count->result();
    } catch (const std::exception& error) {
      // A module that cannot be read: its message over the header alone, not counted again for this book.
      words_.clear();
      appMessenger().show(drillReadFailure(error));
    }
    countedBook_ = book;
    counting_ = false;
    rebuild();
    return false;
  });
}

void FrequentWordsTab::addWord(const QString& lemma) {
  AppController& c = *controller_;
  std::optional<QString> reading;
  QString meaning;
  if (std::shared_ptr<EnglishWordHelp> help = drillWordHelp(c)) {
    const EnglishWordInfo info = lookupEnglishWord(*help, lemma);
    reading = info.ipa;
    meaning = frequentWordMeaning(info, lookupEnglishKoreanDictionary(c, lemma));
  }
  if (meaning.isEmpty()) meaning = localize("(뜻 없음)");
  VocabOptions options;
  options.due = c.clock().now();
  options.created = options.due;
  options.updated = options.due;
  addToVocabulary(c, initVocabEntry(QStringLiteral("en"), lemma, reading, meaning, options));
}

void FrequentWordsTab::rebuild() {
  // The book is counted when the tab is first on screen, not while the page opens on another tab.
  if (!shown_) return;
  AppController& c = *controller_;
  const int book = c.state<ReaderState>().book;
  // Counted once per book (a book without countable words, or one that failed to read, is not read again).
  // The count reads every chapter of the book: the header is painted first,
  // and the words come in under it once it is on screen.
  if (countedBook_ != book && !counting_) countInSlices(book);
  body_ = vocabFreshBody(body_, content_);
  body_->setObjectName(QStringLiteral("frequent-words-body"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(vocabPageText(localize("{0}에 자주 나오는 낱말 ({1})",
                                       {drillBookName(c, book), english_ ? drillBibleTitle(c, *english_) : QString()}),
                              "frequent-words-header", TextRole::labelMedium, body_));
  column->addSpacing(8);
  column->addStretch(1);
  addButtons_.clear();
  refreshInBook();
  content_->addWidget(body_);
  showChild(body_);  // the words that come in after the first paint show at once
  if (words_.empty()) return;
  // Sixty rows, each with its meanings looked up, are more than a frame: they
  // come in under the header a few at a time once it has painted.
  std::shared_ptr<EnglishWordHelp> help = drillWordHelp(c);
  auto next = std::make_shared<size_t>(0);
  QWidget* body = body_;
  new PaintSlices(body, [this, body, column, help, next, words = words_] {
    if (body != body_) return false;  // drawn again since
    QWidget* row = makeWordRow(words[*next], help.get(), body);
    // Before the closing stretch.
    column->insertWidget(column->count() - 1, row);
    row->show();
    return ++*next < words.size();
  });
}

void FrequentWordsTab::refreshInBook() {
  QStringList lemmas;
  for (const FrequentWord& w : words_) lemmas << w.lemma;
  inBook_ = lemmas.isEmpty() ? std::set<QString>{} : vocabStore(*controller_).containedWords(QStringLiteral("en"), lemmas);
}

void FrequentWordsTab::showAddState(QToolButton* add, const QString& lemma) const {
  const AppTheme& theme = currentTheme();
  const bool have = inBook_.count(lemma) > 0;
  add->setIcon(themedIcon(have ? IconKind::check : IconKind::bookmark, have ? theme.secondaryInk() : theme.scheme.primary));
  add->setToolTip(have ? localize("단어장에 있음") : localize("단어장에 넣기"));
  add->setEnabled(!have);
}

void FrequentWordsTab::updateAddButtons() {
  refreshInBook();
  for (auto& [lemma, add] : addButtons_)
    if (add) showAddState(add, lemma);
}

QWidget* FrequentWordsTab::makeWordRow(const FrequentWord& w, EnglishWordHelp* help, QWidget* body) {
  AppController& c = *controller_;
  EnglishWordInfo info;
  if (help) info = lookupEnglishWord(*help, w.lemma);
  const QString meaning = frequentWordMeaning(info, lookupEnglishKoreanDictionary(c, w.lemma));
  QString title = w.lemma;
  if (info.ipa && !info.ipa->isEmpty()) title += QStringLiteral("  [%1]").arg(*info.ipa);
  auto* row = new ListRow(std::nullopt, title, meaning, body);
  row->setObjectName(QStringLiteral("frequent-word-row"));
  row->setProperty("lemma", w.lemma);
  if (QLabel* sub = row->subtitleLabel()) sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
  const AppTheme& theme = currentTheme();
  auto* badge = new QLabel(QString::number(w.count), row);
  badge->setObjectName(QStringLiteral("frequent-word-count"));
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(32, 32);
  badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 16px; font-size: 12px; }")
                           .arg(theme.scheme.secondaryContainer.name(), theme.scheme.onSecondaryContainer.name()));
  row->setLeading(badge);
  auto* add = new QToolButton(row);
  add->setObjectName(QStringLiteral("frequent-word-add"));
  add->setAutoRaise(true);
  showAddState(add, w.lemma);
  const QString lemma = w.lemma;
  addButtons_.emplace_back(lemma, add);
  connect(add, &QToolButton::clicked, this, guarded([this, lemma] { addWord(lemma); }));
  row->setTrailing(add);
  AppController* controller = controller_.get();
  connect(row, &ListRow::clicked, this, guarded([this, controller, lemma] {
            WordCardRequest request;
            request.word = lemma;
            request.language = QStringLiteral("en");
            spawn(showWordPopup(this, *controller, request));
          }));
  return row;
}

}  // namespace tarvene
