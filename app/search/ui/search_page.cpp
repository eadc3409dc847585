/*
 * Draws the search screen and turns its controls into calls on a SearchSession, which holds the
 * query, scope, kind, Bible and results. Control goes round in a loop: a widget calls the session,
 * the session raises changed, scheduleRebuild asks for a later run, and rebuild reads the session
 * state back into the widgets. The header is built once and afterwards only updated, while the
 * suggestion chips and the body are made anew, except that a body already listing the current
 * results stays. The session has to exist before the header is built, and the header before the
 * first rebuild.
 */
#include "search/ui/search_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "search/related_terms.h"
#include "search/ui/search_result_list.h"
#include "search/ui/search_start_panel.h"
#include "search/ui/search_widgets.h"

namespace tarvene {

namespace {

QIcon printerIcon(const QColor& color) { return themedIcon(IconKind::print, color); }

}  // namespace

// The controller is only turned into a host here; the other constructor does the building, so both
// ways of making the page share one path.
SearchPage::SearchPage(AppController& controller, const QString& initialQuery, QWidget* parent)
    : SearchPage(controllerSearchHost(controller), initialQuery, parent) {}

SearchPage::SearchPage(std::shared_ptr<SearchHost> host, const QString& initialQuery, QWidget* parent)
    : QWidget(parent), host_(std::move(host)) {
  setObjectName(QStringLiteral("search-page"));
  // A child of the page, so Qt deletes it together with the page.
  session_ = new SearchSession(host_, this);
  // After session_ is made, since the header connects signals straight to it, and before the lines
  // below that use field_ and the other widgets.
  buildHeader();
  connect(session_, &SearchSession::changed, this, &SearchPage::scheduleRebuild);
  connect(session_, &SearchSession::finished, this, &SearchPage::closeRequested);
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, guarded([this] {
    // Without this, rebuild would find the results generation it already lists and keep the old
    // body.
    listedResults_.reset();  // the rows are drawn anew in the theme's colours
    scheduleRebuild();
  }));
  // The session decides which query it starts with, so the field is filled from session_->query()
  // and not from initialQuery.
  session_->start(initialQuery);
  if (!session_->query().isEmpty()) {
    const QSignalBlocker block(field_);
    field_->setText(session_->query());
  }
  // Runs at once, so that the page has a body before it is first shown; it also cancels a run that
  // start may have scheduled.
  rebuild();
}

SearchPage::~SearchPage() = default;

void SearchPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Built hidden, the page could not take the focus then: the field takes it each
  // time the screen comes up, though not when the window comes back from the task bar.
  if (!event->spontaneous()) field_->setFocus(Qt::OtherFocusReason);
}

// Acts as if the user had typed the text: field and session must change together, so the session
// is told by hand. The suggestion chips and the start panel come through here.
void SearchPage::setQueryText(const QString& text) {
  field_->setText(text);  // textEdited is not raised by setText
  session_->onQueryChanged(text);
}

// Builds the lasting widgets from top to bottom and leaves bodyHost_ empty for rebuild. What
// depends on the session (visibility, checked buttons, picker entries, the labels of the book
// button and the go-to row) is set by rebuild, not here.
void SearchPage::buildHeader() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16, 12, 16, 0);
  outer->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("search-field"));
  field_->setPlaceholderText(localize("낱말 또는 구절 (요 3:16)"));
  field_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  field_->setMinimumHeight(40);
  clear_ = new QToolButton(field_);
  clear_->setObjectName(QStringLiteral("search-clear"));
  clear_->setToolTip(localize("지우기"));
  clear_->setIcon(themedIcon(IconKind::close, currentTheme().secondaryInk(), 16));
  clear_->setAutoRaise(true);
  // A child takes over the text cursor of the line edit unless it sets its own.
  clear_->setCursor(Qt::ArrowCursor);
  // A layout inside the line edit keeps the button at its right end at whatever width the field
  // gets.
  auto* fieldLayout = new QHBoxLayout(field_);
  fieldLayout->setContentsMargins(0, 0, 6, 0);
  fieldLayout->addStretch();
  fieldLayout->addWidget(clear_);
  connect(clear_, &QToolButton::clicked, this, guarded([this] {
            // clear does not raise textEdited, so the next line has to pass the empty query on.
            field_->clear();
            session_->onQueryChanged(QString());
          }));
  // textEdited, not textChanged: only the user's typing comes this way, so setText in setQueryText
  // does not report the same text twice.
  connect(field_, &QLineEdit::textEdited, session_, &SearchSession::onQueryChanged);
  connect(field_, &QLineEdit::returnPressed, session_, &SearchSession::submitSearch);
  header->addWidget(field_, 1);

  print_ = new QToolButton;
  print_->setObjectName(QStringLiteral("searchPrintButton"));
  print_->setToolTip(localize("검색 결과 인쇄"));
  print_->setIconSize(QSize(22, 22));
  print_->setAutoRaise(true);
  connect(print_, &QToolButton::clicked, this, guarded([this] {
            // Asked again at the click, because the button's enabled state dates from the last
            // rebuild and the session may have changed since.
            if (session_->canPrint()) host_->printTable(this, session_->printRequest());
          }));
  header->addWidget(print_);
  submit_ = new QPushButton(localize("찾기"));
  submit_->setObjectName(QStringLiteral("search-submit"));
  setButtonStyle(submit_, "filled");
  connect(submit_, &QPushButton::clicked, session_, &SearchSession::submitSearch);
  header->addWidget(submit_);
  outer->addLayout(header);

  // Scope.
  auto* scopeRow = new QHBoxLayout;
  scopeRow->setSpacing(0);
  scopeGroup_ = new QButtonGroup(this);
  scopeGroup_->setExclusive(true);
  // Indexed by the enum value, so the order must follow SearchScope, and a further scope needs a
  // name here.
  const char* scopeKeys[] = {"scope-all", "scope-ot", "scope-nt", "scope-book"};
  for (const SearchScope scope : kSearchScopes) {
    auto* button = new SegmentButton(searchScopeLabel(scope));
    button->setObjectName(QString::fromLatin1(scopeKeys[static_cast<int>(scope)]));
    // The enum value serves as the button id: the click handler casts it back, and rebuild uses it
    // to find the button to check. The kind chips work the same way.
    scopeGroup_->addButton(button, static_cast<int>(scope));
    scopeRow->addWidget(button, 1);
  }
  // idClicked also comes for a button that is already checked, so clicking the book scope again
  // reopens the picker.
  connect(scopeGroup_, &QButtonGroup::idClicked, this, guarded([this](int id) {
            const auto scope = static_cast<SearchScope>(id);
            if (scope == SearchScope::book) {
              pickSearchBook();
              scheduleRebuild();  // the picker decides; until then the old scope stays shown
              return;
            }
            session_->setScope(scope);
          }));
  outer->addLayout(scopeRow);

  // Language and Bible.
  choicesRow_ = new QWidget;
  auto* choices = new QHBoxLayout(choicesRow_);
  choices->setContentsMargins(0, 0, 0, 0);
  auto* languageColumn = new QVBoxLayout;
  auto* languageLabel = new QLabel(localize("검색 언어"));
  setTextRole(languageLabel, TextRole::labelSmall);
  languageBox_ = new QComboBox;
  languageBox_->setObjectName(QStringLiteral("search-language"));
  languageColumn->addWidget(languageLabel);
  languageColumn->addWidget(languageBox_);
  auto* bibleColumn = new QVBoxLayout;
  auto* bibleLabel = new QLabel(localize("검색할 성경"));
  setTextRole(bibleLabel, TextRole::labelSmall);
  bibleBox_ = new QComboBox;
  bibleBox_->setObjectName(QStringLiteral("search-bible"));
  // The width follows the minimum length set below instead of the longest title, so a long Bible
  // title does not widen the page.
  bibleBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  bibleBox_->setMinimumContentsLength(8);
  bibleColumn->addWidget(bibleLabel);
  bibleColumn->addWidget(bibleBox_);
  choices->addLayout(languageColumn, 2);
  choices->addLayout(bibleColumn, 3);
  // activated is raised by the user's choice only, so filling the boxes in rebuildChoices never
  // calls back into the session.
  connect(languageBox_, &QComboBox::activated, this,
          guarded([this](int index) { session_->chooseLanguage(languageBox_->itemData(index).toString()); }));
  connect(bibleBox_, &QComboBox::activated, this,
          guarded([this](int index) { session_->chooseBible(bibleBox_->itemData(index).toString()); }));
  outer->addWidget(choicesRow_);

  bookButton_ = new QPushButton;
  bookButton_->setObjectName(QStringLiteral("search-book"));
  bookButton_->setIcon(themedIcon(IconKind::book, currentTheme().scheme.primary, 18));
  setButtonStyle(bookButton_, "outlined");
  connect(bookButton_, &QPushButton::clicked, this, &SearchPage::pickSearchBook);
  outer->addWidget(bookButton_, 0, Qt::AlignLeft);

  // Kinds.
  auto* kinds = new QWidget;
  auto* kindRow = new QHBoxLayout(kinds);
  kindRow->setContentsMargins(0, 0, 0, 0);
  kindRow->setSpacing(6);
  kindGroup_ = new QButtonGroup(this);
  for (const SearchKind kind : kSearchKinds) {
    auto* chip = new ChipButton(searchKindLabel(kind));
    chip->setObjectName(QStringLiteral("kind-%1").arg(static_cast<int>(kind)));
    kindGroup_->addButton(chip, static_cast<int>(kind));
    kindRow->addWidget(chip);
  }
  kindRow->addStretch();
  // The row scrolls sideways rather than squeezing the chips below their labels.
  kinds->setMinimumWidth(kinds->sizeHint().width());
  // Clicking the selected chip again re-runs a shown search.
  connect(kindGroup_, &QButtonGroup::idClicked, this,
          guarded([this](int id) { session_->setKind(static_cast<SearchKind>(id)); }));
  outer->addWidget(sideways(kinds, 50));

  suggestions_ = new QScrollArea;
  suggestions_->setObjectName(QStringLiteral("search-suggestions"));
  suggestions_->setFixedHeight(42);
  suggestions_->setFrameShape(QFrame::NoFrame);
  suggestions_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  suggestions_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  suggestions_->setWidgetResizable(true);
  outer->addWidget(suggestions_);

  info_ = new QLabel;
  info_->setObjectName(QStringLiteral("search-info"));
  info_->setWordWrap(true);
  setTextRole(info_, TextRole::bodySmall);
  outer->addWidget(info_);

  goToRow_ = new QWidget;
  auto* goToLayout = new QVBoxLayout(goToRow_);
  goToLayout->setContentsMargins(0, 0, 0, 0);
  auto* goTo = new ClickableRow;
  goTo->setObjectName(QStringLiteral("search-goto"));
  // The row starts without text; the returned label is kept for rebuild to write the found
  // reference into.
  goToLabel_ = goTo->setContent(IconKind::book, QString(), QString(), true);
  connect(goTo, &ClickableRow::clicked, this, guarded([this] {
            // The reference is read at the click, not captured, since the session may have dropped
            // or changed it after the row was drawn.
            if (const auto& ref = session_->reference()) session_->goToFoundVerse(ref->book, ref->chapter, ref->verse);
          }));
  goToLayout->addWidget(goTo);
  outer->addWidget(goToRow_);

  // Holds one widget at a time, body_, and takes all the height the header leaves.
  bodyHost_ = new QVBoxLayout;
  bodyHost_->setContentsMargins(0, 0, 0, 0);
  outer->addLayout(bodyHost_, 1);
}

// Deferred because rebuild deletes the body and the suggestion row, and the request may come from
// a click on a widget inside one of them.
void SearchPage::scheduleRebuild() { rebuild_.schedule(); }

// Fills the language box with each language once and the Bible box with the Bibles of the open
// version's language only. choicesShown_ is the key of what the boxes hold now.
void SearchPage::rebuildChoices() {
  const SearchSession& s = *session_;
  choicesRow_->setVisible(s.version() != nullptr);
  if (!s.version()) {
    // With the key empty, the next version fills the boxes again even if it is the one shown
    // before.
    choicesShown_.clear();
    return;
  }
  // Typing rebuilds the page on every key; the pickers change only with the Bible.
  QString shown = s.version()->id;
  // With version b open and Bibles a "First" and b "Second", the key is "b", then "a First" and "b
  // Second" on lines of their own. Opening a changes its first line, so the boxes refill.
  for (const BibleLabel& b : s.bibles()) shown += QLatin1Char('\n') + b.id + QLatin1Char(' ') + b.title;
  if (shown == choicesShown_) return;
  choicesShown_ = shown;
  const QSignalBlocker b1(languageBox_);
  const QSignalBlocker b2(bibleBox_);
  languageBox_->clear();
  bibleBox_->clear();
  QStringList languages;
  for (const BibleLabel& b : s.bibles()) {
    if (!languages.contains(b.language)) languages << b.language;
  }
  for (const QString& lang : languages) languageBox_->addItem(host_->languageName(lang), lang);
  // The box was filled in the order of this list, so a list index is also a box index. A language
  // that is not found gives -1, which leaves the box with nothing selected.
  languageBox_->setCurrentIndex(languages.indexOf(s.version()->language));
  for (const BibleLabel& b : s.bibles()) {
    if (b.language == s.version()->language) bibleBox_->addItem(b.title, b.id);
  }
  bibleBox_->setCurrentIndex(bibleBox_->findData(s.version()->id));
}

void SearchPage::rebuild() {
  // This run reads the current state, so one still pending would only repeat it.
  rebuild_.cancel();
  const SearchSession& s = *session_;
  const AppTheme& theme = currentTheme();
  clear_->setVisible(!field_->text().isEmpty());
  const QColor printInk = s.canPrint() ? theme.ink() : theme.secondaryInk();
  // Rebuild runs on every key typed, so the icon is made again only when its ink differs, be it
  // through canPrint or through the theme.
  if (printInk != printInk_) {
    printInk_ = printInk;
    print_->setIcon(printerIcon(printInk));
  }
  print_->setEnabled(s.canPrint());
  // setChecked does not raise idClicked, so showing the session's scope does not set it again; the
  // same goes for the kind chip below.
  if (auto* button = scopeGroup_->button(static_cast<int>(s.scope()))) button->setChecked(true);
  rebuildChoices();
  bookButton_->setVisible(s.scope() == SearchScope::book && s.scopeBook());
  if (s.scopeBook()) bookButton_->setText(s.bookNameOf(*s.scopeBook()));
  if (auto* chip = kindGroup_->button(static_cast<int>(s.kind()))) chip->setChecked(true);

  // For kinds other than words, the suggestions show until a search has run and the info line
  // takes over after it; the two never show together.
  const bool showSuggestions = s.kind() != SearchKind::words && !s.searched();
  suggestions_->setVisible(showSuggestions);
  if (showSuggestions) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    const auto entries = matchRelatedTerms(field_->text(), s.kind());
    // With 30 matches, the first 24 get a chip and the last six are left out.
    for (size_t i = 0; i < entries.size() && i < 24; ++i) {
      const QString label = relatedTermsLabel(*entries[i]);
      auto* chip = new ChipButton(label);
      // A suggestion is an action, not a choice, so it must not stay marked after the click.
      chip->setCheckable(false);
      chip->setObjectName(QStringLiteral("suggestion-%1").arg(i));
      connect(chip, &QAbstractButton::clicked, this, guarded([this, label] {
                // First the text, then the search: submitSearch takes no text and works on what
                // the session holds.
                setQueryText(label);
                session_->submitSearch();
              }));
      layout->addWidget(chip);
    }
    layout->addStretch();
    // setWidget deletes the row it replaces, so the chips of earlier rebuilds do not pile up.
    suggestions_->setWidget(row);
  }

  const bool showInfo = s.kind() != SearchKind::words && s.searched();
  info_->setVisible(showInfo);
  if (showInfo) {
    info_->setText(s.labels().isEmpty() ? localize("연관어·주제 색인으로 찾습니다.")
                                        : localize("연결된 주제: {0}", {s.labels().join(QStringLiteral(" · "))}));
  }

  goToRow_->setVisible(s.reference().has_value());
  if (s.reference()) goToLabel_->setText(s.goToLabel());

  // The very condition under which buildBody reaches buildResultList; the two must change
  // together.
  const bool listsResults = !s.error() && s.searched() && !s.verses().empty();
  // The header is up to date by now, so a list of the same generation can stay, with its scroll
  // position. With 5 listed and 5 current the run ends here; with 6 current a new list is built.
  if (listsResults && body_ && listedResults_ == s.resultsGeneration()) return;
  // Stays empty for a message or the start panel, so that coming back to the same results builds
  // their list again.
  listedResults_.reset();
  if (listsResults) listedResults_ = s.resultsGeneration();
  QWidget* next = buildBody();
  if (body_) {
    // Rebuilds run from the event loop (scheduleRebuild), never from inside
    // an event of the body, so it can go at once; moving it out of the page
    // first would re-style every widget in it.
    bodyHost_->removeWidget(body_);
    delete body_;
  }
  // Messages and the result list are made without a parent; adding them to the layout makes the
  // page their owner.
  body_ = next;
  bodyHost_->addWidget(body_);
  // The rows are measured once the list sits in the page, at its real width.
  if (auto* results = body_->findChild<SearchResultView*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A view gets its rows once, here. New results come with a new view and model, not as an
    // update of this one.
    results->showResults(new SearchResultModel(
        s.verses(), s.highlighter(),
        [session = QPointer<SearchSession>(session_)](int book) {
          // When the page is destroyed, the session, an earlier child, goes before the view. The
          // model may then still hold this callback, which falls back to the book number.
          return session ? session->bookAbbreviationOf(book) : QString::number(book);
        },
        results));
  }
}

QWidget* SearchPage::buildMessage(const QString& icon, const QString& text) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("search-message"));
  auto* layout = new QVBoxLayout(box);
  layout->addStretch();
  auto* mark = new QLabel(icon);
  mark->setAlignment(Qt::AlignCenter);
  QFont font = mark->font();
  font.setPointSize(33);  // 44 px
  font.setBold(true);
  mark->setFont(font);
  // The colour is fixed at this point, yet follows a theme change, because each rebuild makes a
  // message anew.
  mark->setStyleSheet(QStringLiteral("color:%1").arg(currentTheme().secondaryInk().name()));
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("search-message-text"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  layout->addWidget(mark);
  layout->addWidget(label);
  layout->addStretch(2);
  return box;
}

// The first test that holds wins. An error hides even results already found, and the dots of a
// running search appear only while searched() is false, so otherwise a running search leaves the
// list or the not-found text in place. The caller takes the widget over.
QWidget* SearchPage::buildBody() {
  const SearchSession& s = *session_;
  if (s.error()) return buildMessage(QStringLiteral("!"), *s.error());
  if (s.running() && !s.searched()) return buildMessage(QStringLiteral("…"), QString());
  if (s.searched() && s.verses().empty()) return buildMessage(QStringLiteral("⌕"), localize("찾은 구절이 없습니다."));
  if (s.searched()) return buildResultList();
  // Made in the page: moved there afterwards, every row would be styled twice.
  return new SearchStartPanel(*session_, [this](const QString& text) { setQueryText(text); }, this);
}

// The view is returned without rows. Rebuild looks for it among the direct children of the box, so
// wrapping it in a further widget would leave the list empty.
QWidget* SearchPage::buildResultList() {
  const SearchSession& s = *session_;
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->setSpacing(0);
  auto* count = new QLabel(s.countLine());
  count->setObjectName(QStringLiteral("search-count"));
  setTextRole(count, TextRole::labelMedium);
  layout->addWidget(count);
  layout->addSpacing(6);  // the first row's text clear of the count line as the list scrolls
  auto* view = new SearchResultView;
  // With session_ as the receiver, the connection ends with it, so the captured pointer is not
  // used after the session is gone.
  connect(view, &SearchResultView::verseOpened, session_,
          guarded([session = session_](int book, int chapter, int verse) {
            session->goToFoundVerse(book, chapter, verse);
          }));
  layout->addWidget(view, 1);
  return box;
}

// Returns while the dialog is still open; the choice arrives later through itemClicked. Closing
// the dialog without a choice leaves the session's scope and book as they were.
void SearchPage::pickSearchBook() {
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("search-book-picker"));
  dialog->setWindowTitle(localize("성경 선택"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(dialog);
  auto* title = new QLabel(localize("성경 선택"));
  setTextRole(title, TextRole::titleMedium);
  auto* filter = new QLineEdit;
  filter->setObjectName(QStringLiteral("search-book-filter"));
  filter->setPlaceholderText(localize("성경 이름으로 찾기"));
  filter->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("search-book-list"));
  // 65 % of the window height but at least 200: a window of 800 gives 520, one of 300 gives 195
  // and so 200.
  const int height = window() ? static_cast<int>(window()->height() * 0.65) : 400;
  list->setFixedSize(480, std::max(200, height));
  const std::vector<SearchBook> books = host_->books();
  // Lists the books whose name, abbreviation or OSIS code contains the text, whatever its case; an
  // empty text lists them all. The books are captured by value because the filter calls this long
  // after pickSearchBook has returned.
  const auto fill = [list, books, this](const QString& text) {
    list->clear();
    const QString f = text.trimmed().toLower();
    for (const SearchBook& b : books) {
      if (!f.isEmpty() && !b.name.toLower().contains(f) && !b.abbreviation.toLower().contains(f) &&
          !b.osis.toLower().contains(f)) {
        continue;
      }
      // The number goes in first, then name and testament together, so a percent sign in a name is
      // not taken for a placeholder. The New Testament begins with book 40: 39 is marked 구약, 40 is
      // marked 신약.
      auto* item = new QListWidgetItem(
          QStringLiteral("%1   %2   · %3").arg(b.id).arg(b.name, b.id > 39 ? localize("신약") : localize("구약")));
      // The click handler reads the book from here, so the wording of the row can change freely.
      item->setData(Qt::UserRole, b.id);
      list->addItem(item);
      // Only after addItem, since an item outside a list cannot be selected.
      if (session_->scope() == SearchScope::book && session_->scopeBook() == b.id) item->setSelected(true);
    }
  };
  // textChanged comes only with the first edit, so the full list has to be filled by hand.
  fill(QString());
  connect(filter, &QLineEdit::textChanged, list, fill);
  auto* buttons = new QDialogButtonBox;
  auto* close = buttons->addButton(localize("닫기"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("search-book-close"));
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QPointer<SearchPage> self(this);
  connect(list, &QListWidget::itemClicked, dialog, guarded([dialog, self](QListWidgetItem* item) {
            // Read before accept, because the item belongs to the dialog's list.
            const int book = item->data(Qt::UserRole).toInt();
            // WA_DeleteOnClose deletes the dialog later, from the event loop, so this handler can
            // still finish.
            dialog->accept();
            if (self) self->session_->setScopeBook(book);
          }));
  layout->addWidget(title);
  layout->addWidget(filter);
  layout->addWidget(list);
  layout->addWidget(buttons);
  // Unlike exec, open does not wait, so the rebuild scheduled by the scope buttons runs while the
  // picker is up.
  dialog->open();
}

}  // namespace tarvene
