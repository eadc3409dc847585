/*
 * Draws the grammar search page from its state: a change of testament, a choice, a word error or
 * an arriving result sets members and then calls rebuildNow(), which replaces the whole body. A
 * search copies what it needs into a query, runs it on a worker and comes back through
 * runSearch(). The generation counter ties the two together: it rises with each search started and
 * each changed choice, and an outcome with an older number is dropped. The word field is carried
 * over from body to body, and each testament keeps its own selection.
 */
#include "original_ui/grammar_search_page.h"

#include <QComboBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/theme.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_jobs.h"
#include "original_ui/hit_list_view.h"
#include "original_ui/original_text_style.h"
#include "original_ui/study_page_parts.h"
#include "original_ui/verse_words.h"
#include "reader/data/bible_version.h"
#include "reader/data/original_text_bible.h"

namespace tarvene {

namespace {

// The first book of each range that search() covers, 40 to 66 or 1 to 39, picks the Bible. The
// result can be null, and callers have to test it.
std::shared_ptr<BibleVersion> testamentBible(AppController& controller, bool greek) {
  return originalTextBibleForBook(controller, greek ? 40 : 1);
}

}  // namespace

GrammarSearchPage::GrammarSearchPage(std::shared_ptr<AppController> controller, std::optional<QString> initialStrong,
                                     QWidget* parent)
    : StudyPage("grammar-search-page", "grammar-search-title", parent), controller_(std::move(controller)) {
  setProperty(kRetranslatesItself, true);
  wordField_ = new QLineEdit(this);
  wordField_->setObjectName(QStringLiteral("grammar-word-field"));
  wordField_->setClearButtonEnabled(true);
  connect(wordField_, &QLineEdit::returnPressed, this, guarded([this] { search(); }));
  // The Hebrew part of speech has no "any" entry, so it needs a value from the start. Without one
  // the combo box would show its first option while the pattern named no part of speech.
  hebrewSelection_[QStringLiteral("pos")] = QStringLiteral("V");
  if (initialStrong && !initialStrong->trimmed().isEmpty()) {
    const QString number = initialStrong->trimmed();
    greek_ = !number.startsWith(QLatin1Char('H'));
    wordField_->setText(number);
    // A noun's number starts among the nouns: a search for verbs only would find none of its words.
    if (!greek_) {
      if (const auto bible = testamentBible(*controller_, false))
        hebrewSelection_[QStringLiteral("pos")] = startingHebrewPartOfSpeech(*bible, number);
    }
    QPointer<GrammarSearchPage> self(this);
    // Leaves the first search to the event loop, so it runs after the constructor has finished.
    QTimer::singleShot(0, this, guarded([self] {
                         if (self) self->search();
                       }));
  }
  connect(controller_.get(), &AppController::changed, this, guarded([this] {
            // A Bible installed from the card: the form replaces it.
            if (controller_->state<ModuleJobState>().moduleBusy) return;
            // Compares with what the last rebuild recorded, so the page is rebuilt only when the
            // Bible appears or goes, not at every change of the controller.
            const bool has = testamentBible(*controller_, greek_) != nullptr;
            if (has != property("hasBible").toBool()) rebuildNow();
          }));
  onLanguageChange(this, [this] { rebuildNow(); });
}

GrammarSearchPage::~GrammarSearchPage() = default;

QLineEdit* GrammarSearchPage::wordField() const { return wordField_.data(); }

// Picking the testament already shown keeps its results. On a real switch the typed word stays,
// but its error goes, as it was judged by the other testament's rules.
void GrammarSearchPage::setGreek(bool greek) {
  if (greek == greek_) return;
  greek_ = greek;
  forgetSearch();
  error_.reset();
  rebuildNow();
}

// An empty code is the "any" entry and removes the key, so the pattern leaves that field open. A
// word error stays, since it concerns the field and not the selectors.
void GrammarSearchPage::choose(const QString& key, const QString& code) {
  GrammarSelection& selection = greek_ ? greekSelection_ : hebrewSelection_;
  if (code.isEmpty())
    selection.erase(key);
  else
    selection[key] = code;
  forgetSearch();
  rebuildNow();
}

// A new choice drops the results and any search still running for the old one.
void GrammarSearchPage::forgetSearch() {
  // The worker is not stopped; the new number makes runSearch() drop its outcome. A search started
  // as 4 finds 5 here and is ignored.
  ++generation_;
  searching_ = false;
  queryError_.clear();
  result_.reset();
}

// Does nothing without a Bible. A word that does not fit ends here with its error, before the
// generation changes, so a search already running can still deliver.
void GrammarSearchPage::search() {
  const auto bible = testamentBible(*controller_, greek_);
  if (!bible) return;
  const GrammarWord word = parseGrammarWord(wordField_->text(), greek_);
  if (word.error) {
    error_ = word.error;
    rebuildNow();
    return;
  }
  error_.reset();
  queryError_.clear();
  GrammarQuery query;
  // The worker gets the path and opens its own connection, so it touches neither the page nor the
  // connection the reader uses.
  query.biblePath = bible->database.path();
  query.firstBook = greek_ ? 40 : 1;
  query.lastBook = greek_ ? 66 : 39;
  query.pattern = greek_ ? greekGrammarPattern(greekSelection_) : hebrewGrammarPattern(hebrewSelection_);
  query.strong = word.strong;
  query.lemma = word.lemma;
  // A search of every word of a testament takes its time: it runs on a worker,
  // and only the latest one asked for is shown.
  const int generation = ++generation_;
  searching_ = true;
  rebuildNow();
  spawn(runSearch(QPointer<GrammarSearchPage>(this), generation, std::move(query)));
}

// Works through the guarded pointer, since the page may be closed while the query runs. The
// arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> GrammarSearchPage::runSearch(QPointer<GrammarSearchPage> self, int generation, GrammarQuery query) {
  auto worker = QtConcurrent::run(runGrammarQuery, query);
  GrammarOutcome outcome = co_await std::move(worker);
  // The pointer has to be tested first: after the wait the page may be gone. An outdated search
  // also leaves searching_ alone, which by then belongs to a newer one.
  if (!self || generation != self->generation_) co_return;
  self->searching_ = false;
  if (outcome.result)
    self->result_ = std::move(outcome.result);
  else
    self->queryError_ = outcome.error;
  self->rebuildNow();
}

QWidget* GrammarSearchPage::selectorsRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("grammar-selectors"));
  auto* flow = new FlowLayout(row, 8, 12);
  flow->setContentsMargins(0, 0, 0, 0);
  const GrammarSelection& selection = this->selection();
  const auto selectors = greek_ ? greekGrammarSelectors(selection) : hebrewGrammarSelectors(selection);
  for (const GrammarSelector& selector : selectors) {
    auto* box = new QWidget(row);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = new QLabel(grammarSelectorLabel(selector), box);
    setTextRole(label, TextRole::labelMedium);
    label->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(label);
    auto* combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("grammar-selector-") + selector.key);
    combo->setFixedWidth(150);
    combo->setAccessibleName(label->text());
    if (selector.allowsAny) combo->addItem(localize("아무것이나"), QString());
    // The options read as the grammar tables write them, in every interface language.
    for (const auto& [code, korean] : *selector.options) combo->addItem(korean, code);
    const auto chosen = selection.find(selector.key);
    // With no choice the empty string finds the "any" entry. A code not in the list gives -1,
    // which becomes the first entry.
    const int index = combo->findData(chosen == selection.end() ? QString() : chosen->second);
    combo->setCurrentIndex(std::max(0, index));
    const QString key = selector.key;
    // activated comes only from the user, so setting the index above does not start a choice.
    // choose() replaces the body this combo box sits in, so it waits until the signal is done; the
    // code is read beforehand and captured by value.
    connect(combo, &QComboBox::activated, this, guarded([this, combo, key](int i) {
              const QString code = combo->itemData(i).toString();
              QTimer::singleShot(0, this, guarded([this, key, code] { choose(key, code); }));
            }));
    column->addWidget(combo);
    flow->addWidget(box);
  }
  return row;
}

// Builds a new body from the members alone, so they must be set before the call.
void GrammarSearchPage::rebuildNow() {
  AppController& controller = *controller_;
  title_->setText(localize("원어 문법 검색"));
  // Read before the field is moved and hidden, which takes the focus from it; the end of the
  // method gives it back if the field is shown again.
  const bool fieldFocused = wordField_ && wordField_->hasFocus();
  // The field may sit in the old body, and Qt destroys children with their parent, so it is taken
  // out before setBody() brings in the new one.
  if (wordField_) wordField_->setParent(this);  // kept across rebuilds, with what was typed
  // Only the branch with a Bible shows it again; beside the card for a missing Bible it stays
  // hidden.
  wordField_->hide();

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("grammar-search-body"));
  body_ = new QVBoxLayout(body);
  body_->setSpacing(0);
  // The switch waits for the event loop for the same reason as a selector's choice: setGreek()
  // replaces the body that holds the picker.
  auto* testament = makeSegmentedPicker<bool>(
      {{true, localize("신약 헬라어")}, {false, localize("구약 히브리어")}}, greek_,
      [this](const bool& greek) { QTimer::singleShot(0, this, guarded([this, greek] { setGreek(greek); })); }, body);
  testament->setObjectName(QStringLiteral("grammar-testament"));
  body_->addWidget(testament);
  body_->addSpacing(12);

  const auto bible = testamentBible(controller, greek_);
  // The handler of the controller's changes compares against this value.
  setProperty("hasBible", bible != nullptr);
  // The old list goes with the old body; the pointer is set again only if a result is drawn below.
  hits_ = nullptr;
  if (!bible) {
    const QString name = greek_ ? localize("헬라어 신약(SBLGNT)") : localize("히브리어 구약(OSHB)");
    auto* card = new ListRow(std::nullopt, localize("{0}을 받으면 찾을 수 있습니다", {name}), {}, body);
    card->setObjectName(QStringLiteral("grammar-bible-missing"));
    card->setSurface(ListRow::Surface::card);
    auto* icon = new QLabel(card);
    icon->setPixmap(readerIcon(ReaderIcon::info, currentTheme().scheme.primary).pixmap(24, 24));
    card->setLeading(icon);
    card->setChevron(true);
    connect(card, &ListRow::clicked, card, guarded([this] { openModuleManagerPage(this, controller_); }));
    body_->addWidget(card);
  } else {
    body_->addWidget(selectorsRow(body));
    body_->addSpacing(12);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    wordField_->setPlaceholderText(greek_ ? localize("낱말 (원형 ἀγαπάω 또는 번호 G25, 비워도 됨)")
                                          : localize("낱말 번호 (H430, 비워도 됨)"));
    wordField_->setAccessibleName(wordField_->placeholderText());
    fieldRow->addWidget(wordField_, 1);
    wordField_->show();
    auto* find = new QPushButton(localize("찾기"), body);
    find->setObjectName(QStringLiteral("grammar-search-button"));
    find->setIcon(themedIcon(IconKind::search, currentTheme().scheme.onPrimary));
    setButtonStyle(find, "filled");
    connect(find, &QPushButton::clicked, this, guarded([this] { search(); }));
    fieldRow->addWidget(find);
    body_->addLayout(fieldRow);
    if (error_) {
      auto* error = studyNote(grammarWordErrorText(*error_), "grammar-error", body);
      error->setProperty("inkRole", QStringLiteral("error"));
      error->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
      body_->addWidget(error);
    }
    if (searching_) {
      body_->addSpacing(16);
      body_->addWidget(studyNote(localize("찾는 중…"), "grammar-searching", body));
    } else if (!queryError_.isEmpty()) {
      auto* error = studyNote(localize("문법 검색을 하지 못했습니다: {0}", {queryError_}), "grammar-query-error", body);
      error->setProperty("inkRole", QStringLiteral("error"));
      error->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
      body_->addWidget(error);
    }
    // search() leaves the previous result in place, so searching_ keeps it off the page while the
    // new one runs.
    if (result_ && !searching_) {
      body_->addSpacing(16);
      QString summary;
      if (result_->wordCount == 0) {
        summary = localize("맞는 낱말이 없습니다.");
      } else {
        // A full list may have been cut, so the count of verses gets its suffix; wordCount covers
        // all matching words either way.
        const bool capped = int(result_->hits.size()) == kMaxGrammarHits;
        summary = localize("낱말 {0}개 · 절 {1}{2}",
                           {QString::number(result_->wordCount), QString::number(result_->hits.size()),
                            capped ? localize("+ (처음 500절)") : QString()});
      }
      auto* line = new QLabel(summary, body);
      line->setObjectName(QStringLiteral("grammar-summary"));
      setTextRole(line, TextRole::titleSmall);
      body_->addWidget(line);
      const QFont forms = originalTextStyle(&controller, originalBibleLanguage(bible->language), 18).font(font());
      std::vector<HitRow> rows;
      rows.reserve(result_->hits.size());
      // One row for each hit in the same order, so that a row's index is also the index of its
      // hit.
      for (const GrammarHit& hit : result_->hits) {
        HitRow row;
        row.title = verseRowTitle(controller, hit.book, hit.chapter, hit.verse);
        row.accent = hit.forms;
        row.accentFont = forms;
        row.subtitle = currentVersionText(controller, hit.book, hit.chapter, hit.verse, hit.text);
        rows.push_back(std::move(row));
      }
      auto* list = new HitListView(body);
      list->setObjectName(QStringLiteral("grammar-hits"));
      list->setRows(std::move(rows));
      connect(list, &HitListView::rowActivated, list, guarded([this](int index) {
                // Looks the hit up in the current result, which may have been dropped or replaced
                // since the list was filled.
                if (!result_ || index >= int(result_->hits.size())) return;
                // A copy, so that it stays valid if opening the reader changes the result.
                const GrammarHit hit = result_->hits[size_t(index)];
                showVerseInReader(this, *controller_, hit.book, hit.chapter, hit.verse);
              }));
      body_->addWidget(list);
      hits_ = list;
    }
  }
  body_->addStretch(1);
  setBody(body, body_);
  if (fieldFocused && wordField_->isVisible()) wordField_->setFocus();
}

// Blank text counts as no number: the page then opens without starting a search.
QWidget* makeGrammarSearchPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  if (!controller) return nullptr;
  std::optional<QString> number;
  if (!args.text.trimmed().isEmpty()) number = args.text.trimmed();
  return new GrammarSearchPage(controller, number);
}

}  // namespace tarvene
