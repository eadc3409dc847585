/*
 * Shows one prayer as a form, with a separate text for each of six languages, and stores, deletes,
 * prints or fills it from a text file. Typed text lives in the widgets, while the chosen group,
 * the marks and the language live in members; formPrayer joins the two into a record. Edits pass
 * through markPrayerDirty, and storeForm is the one way into the database, shared by the save
 * buttons, the question on leaving, the closing window and the destructor. Two flags steer
 * leaving: dirty_ says there is something to store, and leavingAllowed_ says the matter is settled
 * and nothing more may be written.
 */
#include "notes/prayer_editor_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/print_service.h"
#include "core/ui/theme.h"
#include "notes/prayer_forms.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// The index here is also the index into groupChips_, and the strings are the values kept in
// group_.
const QString kGroups[3] = {QStringLiteral("situation"), QStringLiteral("season"), QStringLiteral("other")};

QIcon printerIcon(const QColor& c) { return themedIcon(IconKind::print, c); }
QIcon trashIcon(const QColor& c) { return themedIcon(IconKind::trash, c); }
QIcon clipIcon(const QColor& c) { return themedIcon(IconKind::attach, c); }
QIcon saveIcon(const QColor& c) { return themedIcon(IconKind::save, c); }

QString saveFailedText() { return localize("기도문을 저장하지 못했습니다. 다시 시도해 주세요."); }

// Grows with its text: at least `minLines` high, no upper limit (the page scrolls).
class GrowingTextEdit : public QPlainTextEdit {
 public:
  // A maxLines of 0 means no cap. The fixed height policy makes the layout follow sizeHint, and
  // updateGeometry makes it ask again after each change of the text.
  GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr)
      : QPlainTextEdit(parent), minLines_(minLines), maxLines_(maxLines) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, guarded([this] { updateGeometry(); }));
  }
  QSize sizeHint() const override {
    const int line = fontMetrics().lineSpacing();
    int lines = int(document()->size().height());  // lines for a plain-text layout
    lines = std::max(lines, minLines_);
    if (maxLines_ > 0) lines = std::min(lines, maxLines_);
    // With a line spacing of 20, a frame of 1 and limits of 2 and 5 lines, an empty text is 2 × 20
    // + 2 + 12 = 54 high, and one of eight lines stops at 5 × 20 + 2 + 12 = 114 and scrolls.
    return {QPlainTextEdit::sizeHint().width(), lines * line + 2 * frameWidth() + 12};
  }
  // The minimum equals the wanted size, so a layout short of room cannot squeeze the field below
  // its text.
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  int minLines_, maxLines_;
};

}  // namespace

// Without a prayer the page starts a new one, and stored_ stays false until the first successful
// save. The members must be set before build runs, since build reads answered_ and the refresh
// methods read the others.
PrayerEditorPage::PrayerEditorPage(AppController& controller, std::optional<Prayer> prayer, QWidget* parent)
    : QWidget(parent), controller_(controller), controllerAlive_(&controller) {
  setObjectName(QStringLiteral("prayer-editor"));
  setAutoFillBackground(true);
  if (prayer) {
    uid_ = prayer->uid;
    created_ = prayer->created;
    stored_ = true;
    group_ = prayer->group;
    favorite_ = prayer->favorite;
    answered_ = prayer->answered;
    language_ = initialPrayerLanguage(*prayer);
  } else {
    // The uid and creation time are fixed when the page opens, so repeated saves from this page
    // carry the same ones.
    uid_ = newRecordUid();
    created_ = prayerNow();
    group_ = QStringLiteral("situation");
    language_ = QStringLiteral("ko");
  }
  build(prayer);
}

void PrayerEditorPage::build(const std::optional<Prayer>& prayer) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // Top bar.
  PageHeader header = makePageHeader(this, QString(), QStringLiteral("prayer-page-title"),
                                      [this] { spawn(leavePrayerEditor()); });
  header.back->setObjectName(QStringLiteral("prayer-back"));
  barTitle_ = header.title;
  QHBoxLayout* bar = header.row;
  auto* print = new QToolButton(this);
  print->setObjectName(QStringLiteral("print-prayer"));
  const QColor ink = currentTheme().ink();
  print->setIcon(printerIcon(ink));
  print->setIconSize(QSize(22, 22));
  print->setAutoRaise(true);
  connect(print, &QToolButton::clicked, this, guarded([this] { printPrayer(); }));
  bar->addWidget(print);
  delete_ = new QToolButton(this);
  delete_->setObjectName(QStringLiteral("delete-prayer"));
  delete_->setIcon(trashIcon(ink));
  delete_->setIconSize(QSize(22, 22));
  delete_->setAutoRaise(true);
  connect(delete_, &QToolButton::clicked, this, guarded([this] { spawn(confirmDeletePrayer()); }));
  bar->addWidget(delete_);
  auto* save = new QPushButton(this);
  save->setObjectName(QStringLiteral("save-prayer"));
  setButtonStyle(save, "text");
  connect(save, &QPushButton::clicked, this, guarded([this] { savePrayerForm(); }));
  bar->addWidget(save);
  outer->addWidget(header.bar);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll, 1);
  auto* holder = new QWidget;
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(16, 8, 16, 24);
  auto* columnWidget = new QWidget(holder);
  // Past 900 pixels the column stops growing and the stretches at both sides share the rest, which
  // keeps it centred.
  columnWidget->setMaximumWidth(900);
  centre->addStretch(0);
  centre->addWidget(columnWidget, 1);
  centre->addStretch(0);
  scroll->setWidget(holder);
  auto* column = new QVBoxLayout(columnWidget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  // The page's own words, here and again in a new UI language; what is typed stays.
  std::vector<std::function<void()>> words;
  // The closure keeps the bare pointer for as long as the page can change its language, so the
  // text must be a string literal.
  auto fieldLabel = [&](const char* text) {
    auto* label = new QLabel(columnWidget);
    setTextRole(label, TextRole::labelLarge);
    column->addWidget(label);
    words.push_back([label, text] { label->setText(localize(text)); });
  };

  fieldLabel("제목");
  title_ = new QLineEdit(columnWidget);
  title_->setObjectName(QStringLiteral("prayer-title"));
  title_->setMaxLength(200);
  column->addWidget(title_);

  auto* groupRow = new QWidget(columnWidget);
  auto* groupFlow = new FlowLayout(groupRow);
  groupFlow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    groupChips_[i] = new Chip(prayerGroupLabel(kGroups[i]), true, groupRow);
    groupChips_[i]->setObjectName(QStringLiteral("prayer-group-") + kGroups[i]);
    // A click on the chip already chosen would leave it unchecked; setGroup ends in refreshChrome,
    // which checks the chip of group_ again.
    connect(groupChips_[i], &QAbstractButton::clicked, this, guarded([this, i] { setGroup(kGroups[i]); }));
    groupFlow->addWidget(groupChips_[i]);
  }
  favoriteChip_ = new Chip(QString(), true, groupRow);
  favoriteChip_->setObjectName(QStringLiteral("prayer-favorite"));
  // The signal is clicked rather than toggled because setChecked does not emit it: refreshChrome
  // can set the chip without marking the form as changed.
  connect(favoriteChip_, &QAbstractButton::clicked, this, guarded([this](bool on) {
            favorite_ = on;
            markPrayerDirty();
          }));
  groupFlow->addWidget(favoriteChip_);
  column->addWidget(groupRow);

  fieldLabel("세부 분류");
  category_ = new QLineEdit(columnWidget);
  category_->setObjectName(QStringLiteral("prayer-category"));
  category_->setMaxLength(80);
  column->addWidget(category_);
  suggestions_ = new QWidget(columnWidget);
  auto* suggestionFlow = new FlowLayout(suggestions_);
  suggestionFlow->setContentsMargins(0, 0, 0, 0);
  column->addWidget(suggestions_);

  auto* answered = new QCheckBox(columnWidget);
  answered->setObjectName(QStringLiteral("prayer-answered"));
  column->addWidget(answered);

  fieldLabel("응답 메모");
  answerNote_ = new GrowingTextEdit(2, 5, columnWidget);
  answerNote_->setObjectName(QStringLiteral("prayer-answer-note"));
  column->addWidget(answerNote_);

  auto* heading = new QLabel(columnWidget);
  setTextRole(heading, TextRole::titleMedium);
  column->addSpacing(6);
  column->addWidget(heading);
  auto* hint = new QLabel(columnWidget);
  hint->setWordWrap(true);
  setTextRole(hint, TextRole::bodySmall);
  column->addWidget(hint);

  auto* languageRow = new QWidget(columnWidget);
  auto* languageFlow = new FlowLayout(languageRow);
  languageFlow->setContentsMargins(0, 0, 0, 0);
  // The order of this list matters: entries 0 to 2 become chips, 3 to 5 go into the drop-down, and
  // the same index picks the editor in texts_. It must hold at least six entries.
  const auto& languages = prayerLanguages();
  for (int i = 0; i < 3; ++i) {
    languageChips_[i] = new Chip(languages[i].label, true, languageRow);
    languageChips_[i]->setObjectName(QStringLiteral("prayer-lang-") + languages[i].code);
    const QString code = languages[i].code;
    connect(languageChips_[i], &QAbstractButton::clicked, this, guarded([this, code] { setCurrentLanguage(code); }));
    languageFlow->addWidget(languageChips_[i]);
  }
  otherLanguages_ = new QComboBox(languageRow);
  otherLanguages_->setObjectName(QStringLiteral("prayer-language-dropdown"));
  otherLanguages_->setFixedWidth(220);
  for (int i = 3; i < 6; ++i) otherLanguages_->addItem(languages[i].label, languages[i].code);
  // activated is emitted for the user's choice and not for setCurrentIndex, so setCurrentLanguage
  // can move the drop-down without being called again.
  connect(otherLanguages_, &QComboBox::activated, this,
          guarded([this](int index) { setCurrentLanguage(otherLanguages_->itemData(index).toString()); }));
  languageFlow->addWidget(otherLanguages_);
  auto* import = new QPushButton(clipIcon(currentTheme().scheme.primary), QString(), languageRow);
  import->setObjectName(QStringLiteral("prayer-import-text"));
  setButtonStyle(import, "outlined");
  connect(import, &QPushButton::clicked, this, guarded([this] { importPrayerText(); }));
  languageFlow->addWidget(import);
  column->addWidget(languageRow);

  textLabel_ = new QLabel(columnWidget);
  setTextRole(textLabel_, TextRole::labelLarge);
  column->addWidget(textLabel_);
  textStack_ = new QStackedWidget(columnWidget);
  // Each language has its own editor for the page's whole life. Switching changes which one is
  // shown, and a save reads all six.
  for (int i = 0; i < 6; ++i) {
    texts_[i] = new GrowingTextEdit(12, 0, textStack_);
    texts_[i]->setObjectName(QStringLiteral("prayer-body-") + languages[i].code);
    textStack_->addWidget(texts_[i]);
  }
  // The stack takes the height of the language shown, not of the longest one.
  connect(textStack_, &QStackedWidget::currentChanged, this, guarded([this](int index) {
            // A stacked layout counts a page with an Ignored height as zero high. With a text of
            // 40 lines hidden and one of 12 shown, the stack therefore asks for 12 lines.
            for (int i = 0; i < textStack_->count(); ++i)
              textStack_->widget(i)->setSizePolicy(QSizePolicy::Expanding,
                                                   i == index ? QSizePolicy::Fixed : QSizePolicy::Ignored);
            textStack_->adjustSize();
          }));
  column->addWidget(textStack_);

  statusLine_ = new QLabel(columnWidget);
  statusLine_->setObjectName(QStringLiteral("prayer-save-status"));
  statusLine_->setWordWrap(true);
  setTextRole(statusLine_, TextRole::bodySmall);
  column->addWidget(statusLine_);
  auto* saveButton = new QPushButton(saveIcon(currentTheme().scheme.onPrimary), QString(), columnWidget);
  saveButton->setObjectName(QStringLiteral("save-prayer-form"));
  setButtonStyle(saveButton, "filled");
  connect(saveButton, &QPushButton::clicked, this, guarded([this] { savePrayerForm(); }));
  column->addWidget(saveButton, 0, Qt::AlignLeft);
  column->addStretch(1);

  // The stored values go in before anything listens, so opening marks nothing.
  if (prayer) {
    title_->setText(prayer->title);
    category_->setText(prayer->category);
    answerNote_->setPlainText(prayer->answerNote);
    for (int i = 0; i < 6; ++i) texts_[i]->setPlainText(prayerText(*prayer, languages[i].code));
  }
  answered->setChecked(answered_);
  connect(answered, &QCheckBox::toggled, this, guarded([this](bool on) {
            answered_ = on;
            markPrayerDirty();
          }));
  // Moving the cursor or selecting marks the form as well, so dirty_ can be set while the text is
  // still the stored one.
  for (QLineEdit* field : {title_, category_}) {
    connect(field, &QLineEdit::textChanged, this, guarded([this] { markPrayerDirty(); }));
    connect(field, &QLineEdit::cursorPositionChanged, this, guarded([this] { markPrayerDirty(); }));
    connect(field, &QLineEdit::selectionChanged, this, guarded([this] { markPrayerDirty(); }));
  }
  std::vector<QPlainTextEdit*> areas{answerNote_};
  areas.insert(areas.end(), texts_.begin(), texts_.end());
  for (QPlainTextEdit* area : areas) {
    connect(area, &QPlainTextEdit::textChanged, this, guarded([this] { markPrayerDirty(); }));
    connect(area, &QPlainTextEdit::cursorPositionChanged, this, guarded([this] { markPrayerDirty(); }));
    connect(area, &QPlainTextEdit::selectionChanged, this, guarded([this] { markPrayerDirty(); }));
  }
  // These closures hold plain pointers to the page's own widgets, so they must not outlive the
  // page.
  words.push_back([=, this] {
    print->setToolTip(localize("인쇄 / PDF 저장"));
    delete_->setToolTip(localize("삭제"));
    save->setText(localize("저장"));
    favoriteChip_->setText(localize("즐겨찾기"));
    category_->setPlaceholderText(localize("분류를 직접 입력하거나 아래에서 선택하세요."));
    answered->setText(localize("응답받음"));
    heading->setText(localize("언어별 원고"));
    hint->setText(localize("각 언어의 원고는 따로 작성하며, 언어를 바꿔도 입력 내용이 유지됩니다."));
    otherLanguages_->setPlaceholderText(localize("다른 언어"));
    import->setText(localize("텍스트 파일 가져오기"));
    saveButton->setText(localize("기도문 저장"));
    for (int i = 0; i < 3; ++i) groupChips_[i]->setText(prayerGroupLabel(kGroups[i]));
  });
  // The text label, the suggestions and the status line mix translated words with the page's
  // state, so they are rebuilt by their own methods after the fixed words. None of these calls
  // marks the form as changed.
  onLanguageChange(this, [this, words = std::move(words)] {
    for (const auto& set : words) set();
    setCurrentLanguage(language_);
    refreshSuggestions();
    refreshChrome();
  });
}

// An unknown code falls back to the first language's editor, so callers need no null check.
QPlainTextEdit* PrayerEditorPage::languageField(const QString& code) const {
  const auto& languages = prayerLanguages();
  for (int i = 0; i < 6; ++i)
    if (languages[i].code == code) return texts_[i];
  return texts_[0];
}

// Changes the view and the target of a file import, not the prayer, so the form is not marked. The
// language at index 4 unchecks all three chips and selects entry 1 of the drop-down; a chip's
// language is not found there, and the drop-down goes back to its placeholder.
void PrayerEditorPage::setCurrentLanguage(const QString& code) {
  language_ = code;
  QPlainTextEdit* field = languageField(code);
  textStack_->setCurrentWidget(field);
  textLabel_->setText(prayerLanguageLabel(code) + QStringLiteral(" · ") +
                      localizeIn(QStringLiteral("prayer-text"), QStringLiteral("기도문")));
  const auto& languages = prayerLanguages();
  for (int i = 0; i < 3; ++i) languageChips_[i]->setChecked(languages[i].code == code);
  const int other = otherLanguages_->findData(code);
  otherLanguages_->setCurrentIndex(other);  // -1 shows nothing
}

// group_ must change first, because both refreshes read it. The category already typed is left as
// it is.
void PrayerEditorPage::setGroup(const QString& group) {
  group_ = group;
  refreshSuggestions();
  markPrayerDirty();
  refreshChrome();
}

void PrayerEditorPage::refreshSuggestions() {
  // The cast relies on build having given suggestions_ a FlowLayout.
  auto* flow = static_cast<FlowLayout*>(suggestions_->layout());
  // takeAt hands over the layout item but does not delete its widget, so both are released here.
  // The chip itself goes when control is back in the event loop; hiding and unparenting it takes
  // it out of the row at once.
  while (QLayoutItem* item = flow->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  for (const QString& label : prayerCategorySuggestions(group_)) {
    auto* chip = new Chip(label, false, suggestions_);
    chip->setObjectName(QStringLiteral("prayer-suggestion"));
    // Setting the text emits textChanged, which marks the form, so picking a suggestion needs no
    // call of its own.
    connect(chip, &QAbstractButton::clicked, this, guarded([this, label] { category_->setText(label); }));
    flow->addWidget(chip);
  }
  suggestions_->setVisible(flow->count() > 0);
}

// Dropping the status lets a message such as the one after a save give way to the notice of
// unsaved changes at the next edit.
void PrayerEditorPage::markPrayerDirty() {
  dirty_ = true;
  status_.reset();
  refreshChrome();
}

// A message from the last action wins over the general line, which depends on dirty_ alone.
QString PrayerEditorPage::statusText() const {
  if (status_) return *status_;
  return dirty_ ? localize("저장하지 않은 변경 사항이 있습니다.") : localize("세 언어의 원고를 한 번에 저장합니다.");
}

// Brings the widgets in line with the members and can be called at any time. The delete button
// appears after the first successful save, when there is a stored prayer to delete.
void PrayerEditorPage::refreshChrome() {
  barTitle_->setText(stored_ ? localize("기도문 편집") : localize("새 기도문"));
  delete_->setVisible(stored_);
  for (int i = 0; i < 3; ++i) groupChips_[i]->setChecked(group_ == kGroups[i]);
  favoriteChip_->setChecked(favorite_);
  statusLine_->setText(statusText());
}

// Takes the form as it stands, untrimmed and unchecked, and leaves the time of change to
// storeForm; printing uses the same record.
Prayer PrayerEditorPage::formPrayer() const {
  Prayer p;
  p.uid = uid_;
  p.created = created_;
  p.title = title_->text();
  p.group = group_;
  p.category = category_->text();
  const auto& languages = prayerLanguages();
  for (int i = 0; i < 6; ++i) prayerTextRef(p, languages[i].code) = texts_[i]->toPlainText();
  p.favorite = favorite_;
  p.answered = answered_;
  p.answerNote = answerNote_->toPlainText();
  return p;
}

// Returns nothing on success and otherwise the message to show. A title of spaces is refused,
// while a title with text in just one of the six languages is enough. Title and category are
// trimmed in the record, not in the fields, so the user's cursor stays put; the texts keep their
// spaces.
std::optional<QString> PrayerEditorPage::storeForm() {
  Prayer p = formPrayer();
  const auto& languages = prayerLanguages();
  const bool anyText = std::any_of(languages.begin(), languages.end(),
                                   [&](const PrayerLanguage& l) { return !prayerText(p, l.code).trimmed().isEmpty(); });
  if (p.title.trimmed().isEmpty() || !anyText) return localize("제목과 한 언어 이상의 기도문을 입력해 주세요.");
  try {
    p.title = p.title.trimmed();
    p.category = p.category.trimmed();
    p.updated = prayerNow();
    savePrayer(controller_, p);
  } catch (const std::exception& e) {
    qWarning().noquote() << "saving prayer" << uid_ << "failed:" << e.what();
    return saveFailedText();
  }
  // Reached when savePrayer has not thrown. After a failure dirty_ stays set, so leaving still
  // asks and the destructor tries again.
  dirty_ = false;
  stored_ = true;
  return std::nullopt;
}

// The result tells leavePrayerEditor whether it may close the page; on false the reason is already
// on the status line.
bool PrayerEditorPage::savePrayerForm() {
  if (const auto failure = storeForm()) {
    status_ = *failure;
    refreshChrome();
    return false;
  }
  status_ = localize("저장했습니다.");
  refreshChrome();
  return true;
}

// May run twice, at the window's closing and again in the destructor: a first success clears
// dirty_ and makes the second call do nothing. leavingAllowed_ keeps out text the user chose to
// discard, and controllerAlive_ is checked before storeForm uses the controller.
void PrayerEditorPage::storeOnLeaving() {
  if (!dirty_ || leavingAllowed_ || !controllerAlive_) return;
  // Nothing to show it on any more: a form the store refuses stays unsaved, quietly.
  if (const auto failure = storeForm())
    qWarning().noquote() << "prayer" << uid_ << "not stored on leaving:" << *failure;
}

// The fields can still be read here, because Qt deletes child widgets later, in the base class's
// destructor.
PrayerEditorPage::~PrayerEditorPage() {
  // Taken off the stack from elsewhere, or the window went: what was typed is
  // stored as the page goes, as the note editor does.
  storeOnLeaving();
}

// The enclosing window is looked up at each showing, since the page may have been placed in
// another one; the filter then moves along, so a former window no longer triggers a store.
void PrayerEditorPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* top = window();
  if (top != this && top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
  }
}

// The event is passed on in any case, so a form that cannot be stored does not keep the window
// open.
bool PrayerEditorPage::eventFilter(QObject* watched, QEvent* event) {
  // Closing the window stores the form before the program pauses and syncs.
  if (watched == watchedWindow_ && event->type() == QEvent::Close) runGuarded([this] { storeOnLeaving(); });
  return QWidget::eventFilter(watched, event);
}

// The flag is set before the page goes, so the destructor stores nothing and a second Escape does
// not ask again. The pop waits for the event loop because callers are still running inside the
// page's own code; if the page is deleted first, the timer's call is dropped.
void PrayerEditorPage::closeAfterFrame() {
  leavingAllowed_ = true;
  QTimer::singleShot(0, this, guarded([this] { popPage(this); }));
}

// The page may be destroyed while the dialog waits for an answer, so after co_await everything
// goes through the guarded pointer self.
QCoro::Task<> PrayerEditorPage::leavePrayerEditor() {
  QPointer<PrayerEditorPage> self(this);
  if (!dirty_ || leavingAllowed_) {
    closeAfterFrame();
    co_return;
  }
  QPointer<QDialog> dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("prayer-leave-dialog"));
  dialog->setWindowTitle(localize("변경한 기도문을 저장할까요?"));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(localize("변경한 기도문을 저장할까요?"), dialog);
  setTextRole(title, TextRole::titleMedium);
  column->addWidget(title);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const std::pair<const char*, const char*> choices[] = {{"prayer-leave-cancel", "계속 작성"},
                                                         {"prayer-leave-discard", "저장하지 않고 나가기"},
                                                         {"prayer-leave-save", "저장"}};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(localize(choices[i].second), dialog);
    button->setObjectName(QLatin1String(choices[i].first));
    setButtonStyle(button, i == 2 ? "filled" : "text");
    QDialog* d = dialog.data();
    // The results start at 1 because Qt reports a dialog dismissed with Escape as 0.
    connect(button, &QPushButton::clicked, d, guarded([d, i] { d->done(i + 1); }));
    buttons->addWidget(button);
  }
  column->addLayout(buttons);
  // open returns at once, and the coroutine is suspended at co_await until the dialog finishes, so
  // the event loop keeps running meanwhile.
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await finished;
  // The dialog belongs to the window and may already be gone with it. It is deleted later because
  // its finished signal may still be on the stack.
  if (dialog) dialog->deleteLater();
  // 1 keep writing, 2 leave without saving, 3 save; 0 dismissed.
  if (!self || !self->isVisible() || result == 0 || result == 1) co_return;
  // A save that fails keeps the page open with the reason shown. Result 2 skips the save, and
  // closeAfterFrame then stops the destructor from storing the text after all.
  if (result == 3 && !self->savePrayerForm()) co_return;
  self->closeAfterFrame();
}

QCoro::Task<> PrayerEditorPage::confirmDeletePrayer() {
  QPointer<PrayerEditorPage> self(this);
  QPointer<QDialog> dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("prayer-delete-dialog"));
  dialog->setWindowTitle(localize("기도문을 삭제할까요?"));
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(localize("기도문을 삭제할까요?"), dialog);
  setTextRole(title, TextRole::titleMedium);
  column->addWidget(title);
  column->addWidget(new QLabel(localize("세 언어의 원고가 함께 삭제됩니다."), dialog));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"), dialog);
  cancel->setObjectName(QStringLiteral("prayer-delete-cancel"));
  setButtonStyle(cancel, "text");
  auto* remove = new QPushButton(localize("삭제"), dialog);
  remove->setObjectName(QStringLiteral("prayer-delete-confirm"));
  setButtonStyle(remove, "filled");
  QDialog* d = dialog.data();
  connect(cancel, &QPushButton::clicked, d, guarded([d] { d->done(0); }));
  connect(remove, &QPushButton::clicked, d, guarded([d] { d->done(1); }));
  buttons->addWidget(cancel);
  buttons->addWidget(remove);
  column->addLayout(buttons);
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await finished;
  if (dialog) dialog->deleteLater();
  // Cancel and a dismissed dialog both give 0; nothing but the confirm button gives 1.
  if (!self || !self->isVisible() || result != 1) co_return;
  try {
    deletePrayer(controller_, uid_);
  } catch (const std::exception& e) {
    qWarning().noquote() << "deleting prayer" << uid_ << "failed:" << e.what();
    status_ = saveFailedText();
    refreshChrome();
    co_return;
  }
  // Leaving this way also sets leavingAllowed_. Without it the destructor would store a changed
  // form and bring the deleted prayer back.
  closeAfterFrame();
}

void PrayerEditorPage::importPrayerText() {
  const auto& dialogs = platform::plugins().fileDialogs;
  if (!dialogs) return;
  QPointer<PrayerEditorPage> self(this);
  // The page may go away while the file dialog is open, hence the check of self before any member
  // is used again.
  const QString path = dialogs->openFile(
      localize("텍스트 파일 가져오기"),
      {platform::FileFilter{QStringLiteral("Text"), {QStringLiteral("*.txt"), QStringLiteral("*.md")}}});
  if (path.isEmpty() || !self) return;
  try {
    // The file is read before the field is touched, so a failed read leaves the text as it was. A
    // successful one replaces the whole text of the current language and marks the form through
    // textChanged.
    const QString text = readPrayerTextFile(path);
    QPlainTextEdit* field = languageField(language_);
    field->setPlainText(text);
    field->moveCursor(QTextCursor::End);
  } catch (const std::exception& e) {
    status_ = localize("파일을 읽지 못했습니다: {0}", {QString::fromStdString(e.what())});
    refreshChrome();
  }
}

// Prints what the form holds now, including changes not yet saved.
void PrayerEditorPage::printPrayer() { spawn(printTable(this, prayerPrintTable(formPrayer()))); }

// Keys arrive here when the focused field has not used them. Both shortcuts return without calling
// the base class, which ends their handling at this page.
void PrayerEditorPage::keyPressEvent(QKeyEvent* event) {
  // Escape is the desktop's back action: refused while dirty, it asks instead.
  if (event->key() == Qt::Key_Escape) {
    spawn(leavePrayerEditor());
    return;
  }
  if (event->matches(QKeySequence::Save)) {
    savePrayerForm();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tarvene
