/*
 * Runs the lexicon page: a search field above a list of hits, or a notice card when no lexicon is
 * installed. Each change of the text calls runSearch, which fills results_ or error_, and then
 * showResults, which copies them into the widgets. rebuildNow lays the page out for the installed
 * lexicon and repeats the search, after a language change or when the lexicon itself has changed.
 * The field lives through rebuilds, while the list and the error line are made anew and may be
 * null.
 */
#include "original_ui/original_lexicon_page.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "original/morphology.h"
#include "original_ui/hit_list_view.h"
#include "original_ui/lexicon_missing_card.h"
#include "original_ui/lexicon_search.h"
#include "original_ui/original_text_style.h"
#include "original_ui/study_page_parts.h"
#include "original_ui/word_study_page.h"

namespace tarvene {

namespace {

// Names the first installed lexicon as id@version, so a new version of the same module also counts
// as a change. No value means there is none, or no module manager.
std::optional<QString> installedLexicon(AppController& controller) {
  if (!controller.moduleManager) return std::nullopt;
  const auto lexicons = controller.moduleManager->installedModulesOfKind(QStringLiteral("lexicon"));
  if (lexicons.empty()) return std::nullopt;
  return lexicons.front().id + QLatin1Char('@') + lexicons.front().version;
}

}  // namespace

OriginalLexiconPage::OriginalLexiconPage(std::shared_ptr<AppController> controller, QString initialQuery,
                                         QWidget* parent)
    : StudyPage("original-lexicon-page", "original-lexicon-title", parent), controller_(std::move(controller)) {
  setProperty(kRetranslatesItself, true);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("original-lexicon-field"));
  field_->setClearButtonEnabled(true);
  field_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk()), QLineEdit::LeadingPosition);
  // Set before textChanged is connected, so the initial text starts no search here; rebuildNow
  // runs it once the list exists.
  field_->setText(initialQuery);
  // Every change of the text searches again.
  connect(field_, &QLineEdit::textChanged, this, guarded([this] {
            runSearch();
            showResults();
          }));
  connect(controller_.get(), &AppController::changed, this, guarded([this] {
            // Other changes of the controller cost no rebuild, and while a module job runs the
            // page waits for a later signal.
            if (controller_->state<ModuleJobState>().moduleBusy || installedLexicon(*controller_) == builtWith_) return;
            QPointer<OriginalLexiconPage> self(this);
            // Put off to the event loop, so the widgets are not replaced while the signal is still
            // being delivered.
            QTimer::singleShot(0, this, guarded([self] {
                                 if (self) self->rebuildNow();
                               }));
          }));
  onLanguageChange(this, [this] { rebuildNow(); });
  QPointer<QLineEdit> field = field_;
  // Focus waits for the event loop too. With no lexicon the field is hidden and is left alone.
  QTimer::singleShot(0, this, guarded([field] {
                       if (field && field->isVisible()) field->setFocus();
                     }));
}

OriginalLexiconPage::~OriginalLexiconPage() = default;

QLineEdit* OriginalLexiconPage::searchField() const { return field_.data(); }
HitListView* OriginalLexiconPage::resultList() const { return list_.data(); }

void OriginalLexiconPage::runSearch() {
  // Cleared first, so a failed search shows an empty list with the error and not the previous
  // hits. If no lexicon opens, the list is empty without an error.
  results_.clear();
  error_.reset();
  try {
    if (const auto lexicon = openLexiconModule(*controller_)) results_ = searchLexicon(*lexicon, field_->text());
  } catch (...) {
    error_ = localize("원어 사전을 읽지 못했습니다: {0}", {errorText(std::current_exception())});
  }
}

void OriginalLexiconPage::showResults() {
  if (errorLine_) {
    errorLine_->setVisible(error_.has_value());
    errorLine_->setText(error_.value_or(QString()));
  }
  // There is no list before the first build or while the missing card shows.
  if (!list_) return;
  std::vector<HitRow> rows;
  rows.reserve(results_.size());
  for (const StrongEntry& entry : results_) {
    HitRow row;
    row.leading = entry.lemma;
    // The font follows the entry's own language, as one result list can mix Hebrew and Greek.
    row.leadingFont = originalTextStyle(controller_.get(), strongLanguage(entry.id), 20).font(font());
    row.leadingWidth = 96;
    row.rightToLeftLeading = entry.id.startsWith(QLatin1Char('H'));
    row.title = entry.id;
    // The Korean transliteration, else the Latin one the lexicon has.
    const QString translit = displayTranslit(entry);
    if (entry.translitKo || !translit.isEmpty()) row.title += QStringLiteral(" · ") + translit;
    row.subtitle = shortGloss(entry);
    rows.push_back(std::move(row));
  }
  list_->setRows(std::move(rows));
}

void OriginalLexiconPage::rebuildNow() {
  title_->setText(localize("원어 사전"));
  // Recorded with each build, so the handler of changed compares against what the page now shows.
  builtWith_ = installedLexicon(*controller_);
  // Read before the field is moved and hidden, which takes its focus away; the last line of this
  // method gives it back.
  const bool fieldFocused = field_->hasFocus();
  field_->setParent(this);  // kept across rebuilds, with what was typed
  field_->hide();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("original-lexicon-body"));
  body_ = new QVBoxLayout(body);
  body_->setSpacing(8);
  // These may still point into the old body. Cleared here, they stay null in the branch without a
  // lexicon, and showResults then leaves them alone.
  list_ = nullptr;
  errorLine_ = nullptr;
  if (!builtWith_) {
    body_->addWidget(lexiconMissingCard(body, controller_));
  } else {
    field_->setPlaceholderText(localize("번호(H430, G25)·원어·음역·뜻"));
    field_->setAccessibleName(field_->placeholderText());
    body_->addWidget(field_);
    field_->show();
    errorLine_ = studyNote(QString(), "original-lexicon-error", body);
    body_->addWidget(errorLine_);
    auto* list = new HitListView(body);
    list->setObjectName(QStringLiteral("original-lexicon-results"));
    connect(
        list, &HitListView::rowActivated, list, guarded([this](int index) {
          // showResults adds one row per entry in the same order, so a row's index is also its
          // place in results_.
          if (index < 0 || index >= int(results_.size())) return;
          routeTable().open(this, QString::fromLatin1(kWordStudyRoute), controller_, {results_[size_t(index)].id, {}});
        }));
    body_->addWidget(list);
    // Must come before showResults, which does nothing while list_ is null.
    list_ = list;
    runSearch();
    showResults();
  }
  body_->addStretch(1);
  setBody(body, body_);
  if (fieldFocused && field_->isVisible()) field_->setFocus();
}

QWidget* makeOriginalLexiconPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  // The constructor uses the controller without a check, so a null one is turned away here.
  if (!controller) return nullptr;
  return new OriginalLexiconPage(controller, args.text);
}

}  // namespace tarvene
