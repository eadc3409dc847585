/*
 * Builds two views of one verse's original words from the same loadVerseWordSheet data: a
 * scrolling page with a row per word, and a box of buttons for the study pane. The page reads its
 * data and replaces its whole scroll body in rebuildNow, first from the constructor, later when
 * controllerChanged finds that the lexicon or the language differs from what was built. That built
 * state lives in builtLexicon_ and in the title's text and uiLang property, so a rebuild has to
 * set all three. The button box is built once and does not follow later changes.
 */
#include "original_ui/verse_word_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/page_functions.h"
#include "original/study_section.h"
#include "original_ui/lexicon_missing_card.h"
#include "original_ui/original_text_style.h"
#include "original_ui/study_page_parts.h"
#include "original_ui/word_study_page.h"
#include "reader/data/book_list.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/reader_host.h"

namespace tarvene {

namespace {

// Left, top, right, bottom; applyPadding passes it to centeredSheetPadding with the width at hand.
const QMargins kBasePadding(16, 8, 16, 24);

// Plain text, so markup inside a module's title or an error message shows as written. `name`
// becomes the object name and is read as Latin-1.
QLabel* smallText(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, TextRole::bodySmall);
  label->setProperty("inkRole", QStringLiteral("secondary"));
  return label;
}

void addGap(QVBoxLayout* column, int height) { column->addSpacing(height); }

// Only the front of the list counts: a second lexicon listed behind the first leaves the result,
// and so the page, as it was.
std::optional<QString> installedLexiconId(AppController& controller) {
  if (!controller.moduleManager) return std::nullopt;
  const auto lexicons = controller.moduleManager->installedModulesOfKind(QStringLiteral("lexicon"));
  if (lexicons.empty()) return std::nullopt;
  return lexicons.front().id;
}

}  // namespace

VerseWordSheet::VerseWordSheet(std::shared_ptr<AppController> controller, int book, int chapter, int verse,
                               std::optional<int> focusWord, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      book_(book),
      chapter_(chapter),
      verse_(verse),
      focusWord_(focusWord) {
  // makeStudyPageFrame has to come before rebuildNow, which writes to title_ and fills scroll_.
  // focusWord_ is not checked against the verse: an index without a row marks nothing and scrolls
  // nowhere.
  setObjectName(QStringLiteral("verse-word-sheet"));
  const StudyPageFrame frame = makeStudyPageFrame(this, "word-sheet-title");
  title_ = frame.title;
  scroll_ = frame.scroll;
  scroll_->setObjectName(QStringLiteral("word-sheet-scroll"));
  connect(controller_.get(), &AppController::changed, this, guarded([this] { controllerChanged(); }));
  rebuildNow();
}

VerseWordSheet::~VerseWordSheet() = default;

QString VerseWordSheet::title() const { return title_->text(); }

// Runs at every change the controller signals, so it compares before it rebuilds. During a module
// job it compares nothing; builtLexicon_ keeps the old id, and the first signal after the job
// still sees the difference.
void VerseWordSheet::controllerChanged() {
  if (controller_->state<ModuleJobState>().moduleBusy) return;
  // A lexicon got installed or removed (the card led to the module manager), or
  // the language changed (the book names follow it).
  const bool sameLanguage =
      title_->property("uiLang").toInt() == int(uiLang()) &&
      title_->text() == localize("{0} 원어", {verseRefLabel(*controller_, book_, chapter_, verse_)});
  if (installedLexiconId(*controller_) == builtLexicon_ && sameLanguage) return;
  // Put off to the event loop because the rebuild deletes the whole body, and the signal may have
  // started in one of its widgets, such as the lexicon card, whose code would still be running.
  QPointer<VerseWordSheet> self(this);
  QTimer::singleShot(0, this, guarded([self] {
                       if (self) self->rebuildNow();
                     }));
}

// Reads the verse afresh and builds a complete new body before the old one goes. focusWord_ is
// kept, so a rebuild scrolls to that word again.
void VerseWordSheet::rebuildNow() {
  AppController& controller = *controller_;
  words_ = loadVerseWordSheet(controller, book_, chapter_, verse_);
  builtLexicon_ = installedLexiconId(controller);
  title_->setText(localize("{0} 원어", {verseRefLabel(controller, book_, chapter_, verse_)}));
  // Kept beside the text because two languages could give the same title while the labels below
  // differ; controllerChanged wants both to match.
  title_->setProperty("uiLang", int(uiLang()));

  // Without a parent until scroll_->setWidget takes ownership below. bodyColumn_ already points
  // into this new body from the next lines on.
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("word-sheet-body"));
  bodyColumn_ = new QVBoxLayout(body);
  bodyColumn_->setSpacing(0);
  if (words_.originalText) {
    auto* text = new QLabel(body);
    text->setObjectName(QStringLiteral("word-sheet-original"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const OriginalTextStyle style = originalTextStyle(&controller, words_.language, 24 * readerTextScale(controller));
    const QString direction = words_.rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
    const QString align = words_.rightToLeft ? QStringLiteral("right") : QStringLiteral("left");
    // One arg call with four strings fills the places in a single pass, so a percent sign and
    // digit within the verse is not taken for a placeholder, as it could be with chained calls.
    // The verse is escaped because the label reads rich text.
    text->setText(QStringLiteral("<div dir=\"%1\" align=\"%2\" style=\"%3\">%4</div>")
                      .arg(direction, align, style.css(), words_.originalText->toHtmlEscaped()));
    // Absolute: a right-to-left verse stands at the right whatever the interface's direction.
    text->setAlignment((words_.rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop);
    text->setProperty("direction", direction);
    bodyColumn_->addWidget(text);
  }
  if (words_.hasBible) {
    addGap(bodyColumn_, 4);
    bodyColumn_->addWidget(smallText(words_.bibleTitle, "word-sheet-bible", body));
  }
  // An empty string still makes a label: that is how a verse absent from the reader's version, or
  // a failed lookup, arrives here. No value means there is no other open version to show.
  if (words_.currentVersionText) {
    addGap(bodyColumn_, 8);
    auto* current = new QLabel(*words_.currentVersionText, body);
    current->setObjectName(QStringLiteral("word-sheet-current"));
    current->setTextFormat(Qt::PlainText);
    current->setWordWrap(true);
    setTextRole(current, TextRole::bodyMedium);
    bodyColumn_->addWidget(current);
  }
  addGap(bodyColumn_, 12);
  // A lexicon that is there but fails to open counts as installed, so its error line shows below
  // instead of this card. Once one is installed, controllerChanged rebuilds the page without the
  // card.
  if (!words_.lexiconInstalled) {
    bodyColumn_->addWidget(lexiconMissingCard(body, controller_));
    addGap(bodyColumn_, 8);
  }
  if (words_.lexiconError) bodyColumn_->addWidget(smallText(*words_.lexiconError, "word-sheet-lexicon-error", body));
  if (words_.wordsError) bodyColumn_->addWidget(smallText(*words_.wordsError, "word-sheet-words-error", body));
  // Forgets the row of the body being replaced; it is set again only if focusWord_ matches a row
  // of this pass.
  focused_ = nullptr;
  for (size_t i = 0; i < words_.rows.size(); ++i) {
    QWidget* row = wordRow(words_.rows[i], int(i), body);
    bodyColumn_->addWidget(row);
    bodyColumn_->addSpacing(6);
    if (focusWord_ && *focusWord_ == int(i)) focused_ = row;
  }
  // Also reached when there is no original Bible for the book, as the rows are then empty without
  // an error. A failed query has its own line above and must not read as missing data.
  if (words_.rows.empty() && !words_.wordsError) {
    auto* none = new QLabel(localize("이 절의 낱말 자료가 없습니다."), body);
    none->setObjectName(QStringLiteral("word-sheet-empty"));
    none->setWordWrap(true);
    none->setContentsMargins(16, 16, 16, 16);
    setTextRole(none, TextRole::bodyMedium);
    bodyColumn_->addWidget(none);
  }
  bodyColumn_->addStretch(1);
  scroll_->setWidget(body);  // deletes the body it replaces
  body_ = body;
  // The new layout has default margins, and a rebuild need not bring a resize event, so they are
  // set here.
  applyPadding();
  // The new body has not been laid out yet and its rows have no final positions; the scroll waits
  // for the event loop. The QPointer covers another rebuild deleting the row before then. 24 is
  // the margin kept above and below it.
  if (focused_) {
    QPointer<QWidget> row = focused_;
    QTimer::singleShot(0, this, guarded([this, row] {
                         if (row) scroll_->ensureWidgetVisible(row, 0, 24);
                       }));
  }
}

// `index` is the row's place in words_.rows; it is compared with focusWord_ and kept as wordIndex.
// The subtitle takes morphology, then gloss, each on its own line, and an empty one leaves no
// blank line.
QWidget* VerseWordSheet::wordRow(const VerseWordRow& row, int index, QWidget* parent) {
  QStringList lines;
  if (!row.morphology.isEmpty()) lines << row.morphology;
  if (!row.gloss.isEmpty()) lines << row.gloss;
  auto* tile = new ListRow(std::nullopt, row.title, lines.join(QLatin1Char('\n')), parent);
  tile->setObjectName(QStringLiteral("word-row"));
  tile->setProperty("wordIndex", index);
  tile->setSurface(ListRow::Surface::card);
  auto* surface = new QLabel(row.word.surface, tile);
  surface->setObjectName(QStringLiteral("word-surface"));
  surface->setTextFormat(Qt::PlainText);
  surface->setAlignment(Qt::AlignCenter);
  surface->setFont(originalTextStyle(controller_.get(), row.language, 22).font(surface->font()));
  // Surfaces up to 72 wide take the same room, so the titles beside them start at one edge.
  surface->setMinimumWidth(72);
  surface->setMaximumWidth(120);
  surface->setProperty("language", row.language);
  tile->setLeading(surface);
  // Without a lemma the plain title given to ListRow stays: the number alone, or the label for a
  // word without one. With a lemma, a detail of "bara · H1254" gives the lemma, " · " and that
  // detail, only the lemma in the original script's font.
  if (QLabel* title = tile->titleLabel(); title && !row.lemma.isEmpty()) {
    // The lemma in its own script, then the transliteration and the number.
    title->setTextFormat(Qt::RichText);
    // The line reads left to right (form, transliteration, number) though it opens in Hebrew.
    QString html = QStringLiteral("<div dir=\"ltr\" align=\"left\"><span style=\"%1\">%2</span>")
                       .arg(originalTextStyle(controller_.get(), row.language, 17).css(), row.lemma.toHtmlEscaped());
    if (!row.detail.isEmpty()) html += QStringLiteral(" · ") + row.detail.toHtmlEscaped();
    title->setText(html + QStringLiteral("</div>"));
  }
  // The morphology and gloss wrap in full: a cap in lines cut the last one at narrow widths.
  if (QLabel* subtitle = tile->subtitleLabel()) subtitle->setWordWrap(true);
  // A word with a number opens its word study.
  if (row.word.strong && routeTable().has(QString::fromLatin1(kWordStudyRoute), *controller_)) {
    // Copied because `row` lies in words_.rows, which rebuildNow overwrites while the old tiles
    // still exist.
    const QString strong = *row.word.strong;
    connect(tile, &ListRow::clicked, tile, guarded([this, strong] {
              routeTable().open(this, QString::fromLatin1(kWordStudyRoute), controller_, {strong, {}});
            }));
  }
  // The selector names the tile, so the border does not pass on to the labels inside it.
  if (focusWord_ && *focusWord_ == index) {
    tile->setStyleSheet(QStringLiteral("#word-row { border: 2px solid %1; border-radius: 12px; }")
                            .arg(currentTheme().scheme.primary.name()));
  }
  return tile;
}

// A resize can come before the first body exists, hence the null check. A viewport not yet laid
// out may have no width, and the sheet's own width stands in.
void VerseWordSheet::applyPadding() {
  if (!bodyColumn_) return;
  const int available = scroll_->viewport()->width() > 0 ? scroll_->viewport()->width() : width();
  bodyColumn_->setContentsMargins(centeredSheetPadding(this, kBasePadding, double(available)));
}

void VerseWordSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyPadding();
}

// The constructor worked out the padding before the page had its place in a window, so it is done
// again with the width at showing.
void VerseWordSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyPadding();
}

// The keys must match those makeVerseWordSheetPage reads. Without a word the key is left out, not
// set to 0, since 0 means the first word.
RouteArgs wordSheetArgs(int book, int chapter, int verse, std::optional<int> word) {
  RouteArgs args;
  args.values.insert(QStringLiteral("book"), book);
  args.values.insert(QStringLiteral("chapter"), chapter);
  args.values.insert(QStringLiteral("verse"), verse);
  if (word) args.values.insert(QStringLiteral("word"), *word);
  return args;
}

QWidget* makeVerseWordSheetPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  const int book = args.values.value(QStringLiteral("book")).toInt();
  const int chapter = args.values.value(QStringLiteral("chapter")).toInt();
  const int verse = args.values.value(QStringLiteral("verse")).toInt();
  // A missing or non-numeric value turns into 0 through toInt, so it is refused here too.
  if (!controller || book < 1 || chapter < 1 || verse < 1) return nullptr;
  std::optional<int> word;
  if (args.values.contains(QStringLiteral("word"))) word = args.values.value(QStringLiteral("word")).toInt();
  return new VerseWordSheet(controller, book, chapter, verse, word);
}

// Needs a non-null controller. The box comes back without a parent, for the caller to place. Each
// button's handler holds a share of the controller.
QWidget* makeVerseWordButtons(std::shared_ptr<AppController> controller, int book, int chapter, int verse) {
  const VerseWords words = loadVerseWordSheet(*controller, book, chapter, verse);
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("study-word-buttons"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  if (words.wordsError) column->addWidget(makeStudyMessage(*words.wordsError, box));
  if (words.lexiconError) column->addWidget(makeStudyMessage(*words.lexiconError, box));
  // Returns before the lexicon card: with no words to explain, that card is left out.
  if (words.rows.empty()) {
    if (!words.wordsError) column->addWidget(makeStudyMessage(localize("이 절의 낱말 자료가 없습니다."), box));
    return box;
  }
  auto* flowHost = new QWidget(box);
  // Set from the verse's language, not the interface's, so a Hebrew verse is to start at the right
  // in a left-to-right interface too.
  flowHost->setLayoutDirection(words.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  auto* flow = new FlowLayout(flowHost, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < words.rows.size(); ++i) {
    const VerseWordRow& row = words.rows[i];
    auto* button = new QPushButton(row.word.surface, flowHost);
    button->setObjectName(QStringLiteral("study-word-button"));
    button->setProperty("wordIndex", int(i));
    setButtonStyle(button, "outlined");
    button->setFont(originalTextStyle(controller.get(), row.language, 20).font(button->font()));
    QStringList tip{row.title};
    if (!row.morphology.isEmpty()) tip << row.morphology;
    if (!row.gloss.isEmpty()) tip << row.gloss;
    button->setToolTip(tip.join(QLatin1Char('\n')));
    // A surface "X" with title "T" and gloss "G" reads "X T, G", while the tooltip puts T and G on
    // separate lines.
    button->setAccessibleName(row.word.surface + QLatin1Char(' ') + tip.join(QStringLiteral(", ")));
    // A word with a number opens its word study; one without, the sheet at that word.
    const std::optional<QString> strong = row.word.strong;
    // Captures by value, as `words` ends with this function. The sheet is also the fallback when
    // the word study does not open; if the route makes no sheet, the click does nothing.
    QObject::connect(button, &QPushButton::clicked, button,
                     guarded([button, controller, book, chapter, verse, strong, index = int(i)] {
                       if (strong && routeTable().open(button, QString::fromLatin1(kWordStudyRoute), controller,
                                                       {*strong, {}}))
                         return;
                       const RouteArgs args = wordSheetArgs(book, chapter, verse, index);
                       if (QWidget* sheet = routeTable().make(QString::fromLatin1(kWordSheetRoute), controller, args))
                         openPage(button, sheet);
                     }));
    flow->addWidget(button);
  }
  column->addWidget(flowHost);
  if (!words.lexiconInstalled) column->addWidget(lexiconMissingCard(box, controller));
  return box;
}

}  // namespace tarvene
