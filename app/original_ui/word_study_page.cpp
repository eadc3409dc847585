/*
 * Builds the page of one Strong's number and keeps it in step with the installed modules.
 * rebuildNow makes the whole body from scratch: it looks the number up in the lexicon, counts it
 * in the Bible that wordStudyBible picks, then adds the entry, the occurrences row and, for a
 * count above zero, the translation graph, the book chart and the frequent forms. Unfolding the
 * verses and a change of modules both end in rebuildNow, so what must outlast a rebuild, such as
 * occurrencesExpanded_, lives in a member. Rebuilds asked for by signals and clicks wait for a
 * zero timer, because they replace widgets an event may still be running in.
 */
#include "original_ui/word_study_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <exception>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "original/morphology.h"
#include "original/original_modules.h"
#include "original_ui/grammar_search_page.h"
#include "original_ui/hit_list_view.h"
#include "original_ui/lexicon_missing_card.h"
#include "original_ui/original_text_style.h"
#include "original_ui/study_page_parts.h"
#include "original_ui/translation_graph_section.h"
#include "original_ui/word_study_data.h"
#include "reader/data/bible_version.h"
#include "reader/data/book_list.h"

namespace tarvene {

namespace {

// One row per book: its short name, a bar as long as its share of the largest count, the count.
class BookChart : public QWidget {
 public:
  // The height is fixed once, from the number of rows and the font at this moment; no rows give a
  // height of 0. The bars are painted, not widgets, so the same names and counts also go into the
  // accessible description for screen readers, in the form "Gen 12, Exod 5".
  BookChart(std::vector<std::pair<QString, int>> rows, QWidget* parent) : QWidget(parent), rows_(std::move(rows)) {
    setObjectName(QStringLiteral("word-study-book-chart"));
    for (const auto& [name, count] : rows_) largest_ = std::max(largest_, count);
    setFixedHeight(int(rows_.size()) * rowHeight());
    QStringList spoken;
    for (const auto& [name, count] : rows_) spoken << name + QLatin1Char(' ') + QString::number(count);
    setAccessibleDescription(spoken.join(QStringLiteral(", ")));
  }
  // At least 14 pixels, so the 12-pixel bar keeps a pixel above and below it even with a tiny
  // font.
  int rowHeight() const { return std::max(fontMetrics().height(), 12) + 2; }
  const std::vector<std::pair<QString, int>>& rows() const { return rows_; }
  // The bar's width for a count at the chart's width.
  int barWidth(int count) const {
    // The name column takes 44 pixels and the count column 36; 40 more are held back so that the
    // longest bar stops short of the count. At a width of 400 the middle is 320, so with a largest
    // count of 10 a count of 10 gives 282 and a count of 5 gives 142. On a chart narrower than 120
    // pixels the result can drop below zero, which paintEvent raises to 2.
    const int middle = width() - 44 - 36;
    return int((middle - 40) * double(count) / double(std::max(1, largest_))) + 2;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bar = t.scheme.primary;
    bar.setAlphaF(0.7);
    // The constructor fixed the widget's height with this same value, so the last row ends at the
    // lower edge only while the font stays as it was.
    const int h = rowHeight();
    for (size_t i = 0; i < rows_.size(); ++i) {
      const int y = int(i) * h;
      const auto& [name, count] = rows_[i];
      p.setPen(t.ink());
      p.drawText(QRect(0, y, 44, h), Qt::AlignVCenter | Qt::AlignLeft,
                 fontMetrics().elidedText(name, Qt::ElideRight, 42));
      p.setPen(Qt::NoPen);
      p.setBrush(bar);
      p.drawRoundedRect(QRect(44, y + (h - 12) / 2, std::max(2, barWidth(count)), 12), 3, 3);
      p.setPen(t.secondaryInk());
      p.drawText(QRect(width() - 36, y, 36, h), Qt::AlignVCenter | Qt::AlignRight, QString::number(count));
    }
  }

 private:
  std::vector<std::pair<QString, int>> rows_;
  int largest_ = 1;
};

// Qt::PlainText keeps QLabel from reading markup in a module's text as rich text. The name becomes
// the widget's object name.
QLabel* plainLabel(const QString& text, const char* name, TextRole role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

// A book the list does not know, or one with an empty abbreviation, goes by its number, so a chart
// row is not left without a name.
QString bookName(AppController& controller, int book) {
  const auto info = bookInfo(controller, book);
  return info && !info->abbreviation.isEmpty() ? info->abbreviation : QString::number(book);
}

}  // namespace

WordStudyPage::WordStudyPage(std::shared_ptr<AppController> controller, QString strongId, QWidget* parent)
    : StudyPage("word-study-page", "word-study-title", parent),
      controller_(std::move(controller)),
      strongId_(std::move(strongId)) {
  connect(controller_.get(), &AppController::changed, this, guarded([this] { controllerChanged(); }));
  rebuildNow();
}

WordStudyPage::~WordStudyPage() = default;

QString WordStudyPage::title() const { return title_->text(); }

// Lexicons first, then Bibles, each as "id@version" and joined with commas, so installing,
// removing or updating one of them changes the string. Without a module manager it is empty.
QString WordStudyPage::modulesSignature() const {
  if (!controller_->moduleManager) return {};
  QStringList ids;
  for (const char* kind : {"lexicon", "bible"})
    for (const InstalledModule& m : controller_->moduleManager->installedModulesOfKind(QString::fromLatin1(kind)))
      ids << m.id + QLatin1Char('@') + m.version;
  return ids.join(QLatin1Char(','));
}

// The signal also comes for changes that have nothing to do with modules, hence the comparison
// with builtWith_. During a module job nothing happens; the rebuild then depends on a later signal
// that arrives with moduleBusy off.
void WordStudyPage::controllerChanged() {
  // Read again only once modules changed (a lexicon or Bible got installed from the cards).
  if (controller_->state<ModuleJobState>().moduleBusy || modulesSignature() == builtWith_) return;
  QPointer<WordStudyPage> self(this);
  QTimer::singleShot(0, this, guarded([self] {
                       if (self) self->rebuildNow();
                     }));
}

// Works on the total of the last rebuild: with no occurrences there is nothing to unfold, and the
// flag stays as it is.
void WordStudyPage::toggleOccurrences() {
  if (total_ == 0) return;
  occurrencesExpanded_ = !occurrencesExpanded_;
  rebuildNow();
}

void WordStudyPage::rebuildNow() {
  AppController& controller = *controller_;
  // Taken before anything is read, so that controllerChanged compares later signatures with the
  // modules this body was built from.
  builtWith_ = modulesSignature();
  const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;

  std::optional<StrongEntry> entry;
  bool lexiconInstalled = false;
  std::optional<QString> lexiconError;
  // A failure to open the lexicon or to read the entry ends up as a note in the body instead of
  // leaving the function, so the Bible's part of the page is still built.
  try {
    if (const auto lexicon = openLexiconModule(controller)) {
      lexiconInstalled = true;
      entry = strongEntryById(*lexicon, strongId_);
    }
  } catch (...) {
    lexiconInstalled = true;
    lexiconError = localize("원어 사전을 열지 못했습니다: {0}", {errorText(std::current_exception())});
  }
  const bool hebrew = strongId_.startsWith(QLatin1Char('H'));
  const std::shared_ptr<BibleVersion> bible = wordStudyBible(controller, strongId_);
  total_ = bible ? countStrongOccurrences(*bible, strongId_) : 0;

  // The Korean transliteration in the Korean program, the Latin one in the others.
  QString title = strongId_;
  // translitKo decides whether the title gets a transliteration at all; which one is shown is left
  // to displayTranslit.
  if (entry && entry->translitKo && !entry->translitKo->trimmed().isEmpty())
    title += QLatin1Char(' ') + displayTranslit(*entry);
  title_->setText(title);

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("word-study-body"));
  body_ = new QVBoxLayout(body);
  body_->setSpacing(0);
  // The order of the cases matters: entry is empty after an error too, so the error has to be
  // asked for before the card for a missing lexicon and the row for a missing number.
  if (lexiconError) {
    body_->addWidget(studyNote(*lexiconError, "word-study-lexicon-error", body));
  } else if (!entry && !lexiconInstalled) {
    body_->addWidget(lexiconMissingCard(body, controller_));
  } else if (!entry) {
    // A lexicon is there; it just lacks this number.
    auto* missing = new ListRow(std::nullopt, localize("원어 사전에 {0} 항목이 없습니다", {strongId_}), {}, body);
    missing->setObjectName(QStringLiteral("word-study-not-in-lexicon"));
    missing->setSurface(ListRow::Surface::card);
    auto* icon = new QLabel(missing);
    icon->setPixmap(readerIcon(ReaderIcon::info, currentTheme().scheme.primary).pixmap(24, 24));
    missing->setLeading(icon);
    body_->addWidget(missing);
  } else {
    const bool rtl = entry->id.startsWith(QLatin1Char('H'));
    auto* lemma = new QLabel(entry->lemma, body);
    lemma->setObjectName(QStringLiteral("word-study-lemma"));
    lemma->setTextFormat(Qt::PlainText);
    lemma->setFont(originalTextStyle(&controller, strongLanguage(strongId_), 34).font(lemma->font()));
    lemma->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    lemma->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lemma->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body_->addWidget(lemma);
    // The language's name reads as written in every interface language.
    QString line = QString::fromUtf8(rtl ? "히브리어" : "헬라어") + QLatin1Char(' ') + entry->id;
    if (const QString translit = displayTranslit(*entry); !translit.isEmpty()) line += QStringLiteral(" · ") + translit;
    body_->addWidget(plainLabel(line, "word-study-line", TextRole::titleSmall, body));
    if (entry->defKo && !entry->defKo->trimmed().isEmpty()) {
      body_->addSpacing(12);
      // simplified() folds line breaks and runs of spaces into single spaces, while the English
      // definition below is only trimmed and keeps its own line breaks.
      auto* ko = plainLabel(entry->defKo->simplified(), "word-study-definition", TextRole::bodyMedium, body);
      ko->setTextInteractionFlags(Qt::TextSelectableByMouse);
      body_->addWidget(ko);
    }
    if (entry->defEn && !entry->defEn->trimmed().isEmpty()) {
      auto* toggle = new QToolButton(body);
      toggle->setObjectName(QStringLiteral("word-study-english-toggle"));
      toggle->setText(localize("영어 정의 (Strong)"));
      toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      toggle->setArrowType(Qt::RightArrow);
      toggle->setCheckable(true);
      toggle->setAutoRaise(true);
      auto* english = plainLabel(entry->defEn->trimmed(), "word-study-english", TextRole::bodyMedium, body);
      english->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // The definition starts folded after each rebuild, since its state lives only in the toggle
      // button and not in a member of the page.
      english->setVisible(false);
      connect(toggle, &QToolButton::toggled, english, guarded([toggle, english](bool open) {
                english->setVisible(open);
                toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
              }));
      body_->addSpacing(8);
      body_->addWidget(toggle, 0, Qt::AlignLeft);
      body_->addWidget(english);
    }
  }

  // Without a Bible for this number the page ends after the lexicon's part; total_ is 0 then, so
  // toggleOccurrences does nothing either.
  if (bible) {
    body_->addSpacing(8);
    auto* occurrences =
        new ListRow(std::nullopt, localize("이 낱말이 나오는 곳 {0}번", {QString::number(total_)}), {}, body);
    occurrences->setObjectName(QStringLiteral("word-study-occurrences"));
    occurrences->setSurface(ListRow::Surface::card);
    auto* icon = new QLabel(occurrences);
    icon->setPixmap(symbolPixmap(symbolOf(NoteIcon::ordered), currentTheme().scheme.primary, 22));
    occurrences->setLeading(icon);
    auto* chevron = new QLabel(occurrences);
    // Down while folded, up while open.
    QPixmap down = iconPixmap(IconKind::chevronDown, currentTheme().secondaryInk(), 20);
    chevron->setPixmap(occurrencesExpanded_ ? down.transformed(QTransform().rotate(180)) : down);
    occurrences->setTrailing(chevron);
    occurrences->setProperty("expanded", occurrencesExpanded_);
    occurrences->setEnabled(total_ > 0);
    // The body is made again: not under the row's own click.
    connect(occurrences, &ListRow::clicked, this,
            guarded([this] { QTimer::singleShot(0, this, guarded([this] { toggleOccurrences(); })); }));
    body_->addWidget(occurrences);
    // Cleared first, so that a folded page does not keep pointing at the list of the body before.
    occurrences_ = nullptr;
    if (occurrencesExpanded_) {
      // The verses are queried only while the row is unfolded; a folded page needs no more than
      // the count.
      const std::vector<VerseHit> verses = strongOccurrenceVerses(*bible, strongId_);
      auto* list = new HitListView(body);
      list->setObjectName(QStringLiteral("word-study-verses"));
      list->setRows(verseHitRows(controller, verses, false));
      // The handler keeps its own copy of the verses, because the local vector is gone by the time
      // of a click. The row's index is used on that copy directly, so the rows must stay one for
      // each verse and in the same order.
      connect(list, &HitListView::rowActivated, list, guarded([this, verses](int index) {
                const VerseHit& hit = verses[size_t(index)];
                showVerseInReader(this, *controller_, hit.book, hit.chapter, hit.verse);
              }));
      body_->addWidget(list);
      occurrences_ = list;
      if (int(verses.size()) == kMaxOccurrenceVerses)
        body_->addWidget(studyNote(localize("처음 300절만 보입니다."), "word-study-verses-note", body));
    }
    if (total_ > 0) {
      body_->addSpacing(8);
      body_->addWidget(new TranslationGraphSection(controller_, strongId_, body));
      body_->addSpacing(8);
      // The map is sorted by book number, which gives the chart its order from top to bottom; its
      // size is the number of books in the header.
      const std::map<int, int> byBook = strongCountsByBook(*bible, strongId_);
      auto* header = new QHBoxLayout;
      header->addWidget(plainLabel(localize("책마다 나오는 횟수 ({0}권)", {QString::number(byBook.size())}),
                                   "word-study-books-header", TextRole::titleSmall, body),
                        1);
      // The button appears only if the grammar search route is registered for this controller, so
      // a click has a page to open.
      if (routeTable().has(QString::fromLatin1(kGrammarSearchRoute), controller)) {
        auto* grammar = new QPushButton(localize("문법으로 찾기"), body);
        grammar->setObjectName(QStringLiteral("word-study-grammar"));
        grammar->setIcon(themedIcon(IconKind::search, currentTheme().scheme.primary));
        setButtonStyle(grammar, "text");
        connect(grammar, &QPushButton::clicked, this, guarded([this] {
                  routeTable().open(this, QString::fromLatin1(kGrammarSearchRoute), controller_, {strongId_, {}});
                }));
        header->addWidget(grammar);
      }
      body_->addLayout(header);
      std::vector<std::pair<QString, int>> rows;
      for (const auto& [book, count] : byBook) rows.emplace_back(bookName(controller, book), count);
      body_->addWidget(new BookChart(std::move(rows), body));
      body_->addSpacing(12);
      body_->addWidget(plainLabel(localize("자주 쓰인 형태"), "word-study-forms-header", TextRole::titleSmall, body));
      const QString language = hebrew ? QStringLiteral("hbo") : QStringLiteral("grc");
      for (const StrongForm& form : frequentStrongForms(*bible, strongId_)) {
        auto* row = new ListRow(std::nullopt, form.morph ? morphologyLabel(*form.morph) : QString(), {}, body);
        row->setObjectName(QStringLiteral("word-study-form"));
        auto* surface = new QLabel(form.surface, row);
        surface->setObjectName(QStringLiteral("word-study-form-surface"));
        surface->setTextFormat(Qt::PlainText);
        // One width for all forms lets the labels beside them start at the same place.
        surface->setFixedWidth(110);
        surface->setFont(originalTextStyle(&controller, language, 18).font(surface->font()));
        surface->setLayoutDirection(hebrew ? Qt::RightToLeft : Qt::LeftToRight);
        // In a right-to-left widget Qt swaps left and right unless AlignAbsolute is set; without
        // it the Hebrew AlignRight would come out at the left edge.
        surface->setAlignment(Qt::AlignVCenter | (hebrew ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        row->setLeading(surface);
        row->setTrailing(plainLabel(localize("{0}번", {QString::number(form.count)}), "word-study-form-count",
                                    TextRole::bodySmall, row));
        body_->addWidget(row);
      }
    }
  }
  body_->addStretch(1);
  setBody(body, body_);
  // The new body has not been laid out yet, and a scroll bar clamps a value to its present range,
  // so the old position is set again one turn of the event loop later. The QPointer covers a page
  // closed in between.
  if (scrolled > 0) {
    QPointer<QScrollArea> scroll(scroll_);
    QTimer::singleShot(0, this, guarded([scroll, scrolled] {
                         if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
                       }));
  }
}

// A missing controller or a blank number gives no page. The page is made without a parent, so its
// ownership is up to the caller.
QWidget* makeWordStudyPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  const QString id = args.text.trimmed();
  if (!controller || id.isEmpty()) return nullptr;
  return new WordStudyPage(controller, id);
}

}  // namespace tarvene
