/*
 * Shows one Bible chapter with a tick box for each verse and hands the chosen text to a callback
 * or the clipboard. The constructor builds a lasting header and copies the starting book and
 * chapter from the reader state. openVersion(), setBook() and setChapter() change the shared
 * position, drop the ticks and call rebuild(), which reads the verses into rows_ and replaces
 * everything below the header. Ticking a verse changes only ticked_ and the button label, and
 * passageText() composes its result from these same members.
 */
#include "notes/ui/bible_side_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/fonts.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "modules/module_manager.h"
#include "notes/verses_into_notes.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"

namespace tarvene {

BibleSidePanel::BibleSidePanel(AppController& controller, std::function<void(const QString&)> insert,
                               std::function<void()> close, QWidget* parent)
    : QWidget(parent), controller_(controller), insert_(std::move(insert)), close_(std::move(close)) {
  setObjectName(QStringLiteral("note-bible-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 8, 8);
  column->setSpacing(6);
  auto* head = new QHBoxLayout;
  auto* title = new QLabel(localize("성경 보며 쓰기"), this);
  setTextRole(title, TextRole::titleSmall);
  head->addWidget(title, 1);
  auto* closeButton = new QToolButton(this);
  closeButton->setObjectName(QStringLiteral("note-bible-close"));
  closeButton->setIcon(themedIcon(IconKind::close, currentTheme().secondaryInk(), 18));
  closeButton->setToolTip(localize("닫기"));
  closeButton->setAutoRaise(true);
  // The callback may be empty, and calling an empty std::function throws, hence the test.
  connect(closeButton, &QToolButton::clicked, this, guarded([this] {
            if (close_) close_();
          }));
  head->addWidget(closeButton);
  column->addLayout(head);
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(body_, 1);

  // Book and chapter are copied once, so later moves in the reader do not reach the panel.
  const ReaderState& reader = controller_.state<ReaderState>();
  book_ = reader.book;
  chapter_ = reader.chapter;
  choices_ = installedBibleLabels(controller_);
  if (!choices_.empty()) {
    // The first installed Bible is the fallback; the reader's version replaces it only if its id
    // is among the choices.
    QString id = choices_.front().id;
    const QString current = reader.currentVersion ? reader.currentVersion->id : QString();
    for (const BibleLabel& label : choices_)
      if (label.id == current) id = current;
    openVersion(id);
  } else {
    // Without an installed Bible no version is opened, so the hint has to be built from here.
    rebuild();
  }
}

BibleSidePanel::~BibleSidePanel() {
  // version() hands out shared pointers, so dropping version_ need not destroy the object; the
  // explicit close() does not depend on that.
  if (version_) version_->close();
}

void BibleSidePanel::openVersion(const QString& id) {
  if (version_) version_->close();
  // version_ stays null until a module has opened, so an unknown id or a failed open never leaves
  // the closed version in use.
  version_.reset();
  ticked_.clear();
  if (controller_.moduleManager) {
    if (const InstalledModule* record = controller_.moduleManager->installedRecord(id)) {
      try {
        version_ = openBibleModule(controller_.moduleManager->moduleFilePath(*record));
      } catch (const std::exception&) {
        version_.reset();  // an unreadable file shows an empty chapter
      }
    }
  }
  rebuild();
}

void BibleSidePanel::setBook(int book) {
  book_ = book;
  // The old chapter number may not exist in the new book, so each book starts at 1.
  chapter_ = 1;
  ticked_.clear();
  rebuild();
}

void BibleSidePanel::setChapter(int chapter) {
  chapter_ = chapter;
  // Ticks are bare verse numbers and would mark other verses in the new chapter. They go before
  // rebuild(), which makes all boxes unticked.
  ticked_.clear();
  rebuild();
}

void BibleSidePanel::setTicked(int verse, bool ticked) {
  if (ticked)
    ticked_.insert(verse);
  else
    ticked_.erase(verse);
  // Only the label is renewed, so the list keeps its scroll position and its boxes. With verses 3
  // and 5 ticked the label counts 2; unticking both brings back the whole-chapter wording.
  if (auto* button = findChild<QPushButton*>(QStringLiteral("note-bible-insert")))
    button->setText(ticked_.empty() ? localize("장 전체 넣기")
                                    : localize("선택한 {0}절 넣기", {QString::number(ticked_.size())}));
}

QString BibleSidePanel::passageText() const {
  // The book's number stands in for its name when bookInfo() finds none, just as the version's id
  // stands in for an empty title below.
  QString bookName = QString::number(book_);
  if (const auto info = bookInfo(controller_, book_)) bookName = info->name;
  QString title;
  if (version_) {
    title = version_->titleIn(contentLanguageCode(controller_));
    if (title.isEmpty()) title = version_->id;
  }
  return sidePanelPassageText(bookName, chapter_, rows_, ticked_, title);
}

void BibleSidePanel::rebuild() {
  // Deletion waits for the event loop, because a widget inside the old content may still be
  // handling a signal.
  if (content_) content_->deleteLater();
  content_ = new QWidget(this);
  body_->addWidget(content_, 1);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  if (!version_) {
    // Verses read earlier must not remain for passageText() once no version is open.
    rows_.clear();
    auto* hint = new QLabel(localize("먼저 자료에서 성경을 설치해 주세요."), content_);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(1);
    return;
  }
  // The rows are kept as a member so that inserting and copying use the same verses the list
  // shows.
  rows_ = version_->readChapterVerses(book_, chapter_);

  auto* versions = new QComboBox(content_);
  versions->setObjectName(QStringLiteral("note-bible-version"));
  versions->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  versions->setMinimumContentsLength(8);
  for (const BibleLabel& label : choices_) versions->addItem(label.title, label.id);
  // findData() gives -1 for an id not in the list; the maximum turns that into the first entry.
  versions->setCurrentIndex(std::max(0, versions->findData(version_->id)));
  // activated fires for the user's choice only, so setting the index above starts no further
  // rebuild. The id is read at once and openVersion() is queued, which lets the box finish its own
  // signal before rebuild() discards it.
  connect(versions, &QComboBox::activated, this, guarded([this, versions](int index) {
            const QString id = versions->itemData(index).toString();
            QMetaObject::invokeMethod(this, guarded([this, id] { openVersion(id); }), Qt::QueuedConnection);
          }));
  column->addWidget(versions);

  auto* row = new QHBoxLayout;
  auto* books = new QComboBox(content_);
  books->setObjectName(QStringLiteral("note-bible-book"));
  // A book missing from the reader's list, or listed with no chapters, still offers chapter 1.
  int chapters = 1;
  for (const BookInfo& info : controller_.state<ReaderState>().books) {
    books->addItem(info.name, info.id);
    if (info.id == book_) chapters = std::max(1, info.chapters);
  }
  books->setCurrentIndex(std::max(0, books->findData(book_)));
  connect(books, &QComboBox::activated, this, guarded([this, books](int index) {
            const int book = books->itemData(index).toInt();
            QMetaObject::invokeMethod(this, guarded([this, book] { setBook(book); }), Qt::QueuedConnection);
          }));
  auto* chapterBox = new QComboBox(content_);
  chapterBox->setObjectName(QStringLiteral("note-bible-chapter"));
  for (int c = 1; c <= chapters; ++c) chapterBox->addItem(localize("{0}장", {QString::number(c)}), c);
  chapterBox->setCurrentIndex(std::max(0, chapterBox->findData(chapter_)));
  connect(chapterBox, &QComboBox::activated, this, guarded([this, chapterBox](int index) {
            const int chapter = chapterBox->itemData(index).toInt();
            QMetaObject::invokeMethod(this, guarded([this, chapter] { setChapter(chapter); }), Qt::QueuedConnection);
          }));
  row->addWidget(books, 2);
  row->addWidget(chapterBox, 1);
  column->addLayout(row);

  auto* hint = new QLabel(localize("절을 선택해 넣거나, 선택 없이 장 전체를 넣으세요."), content_);
  hint->setWordWrap(true);
  setTextRole(hint, TextRole::bodySmall);
  column->addWidget(hint);

  auto* actions = new QHBoxLayout;
  // The whole-chapter label is right at this point because ticked_ is empty whenever rebuild()
  // runs.
  auto* insertButton = new QPushButton(themedIcon(IconKind::plus, currentTheme().scheme.onPrimary, 18),
                                       localize("장 전체 넣기"), content_);
  insertButton->setObjectName(QStringLiteral("note-bible-insert"));
  setButtonStyle(insertButton, "filled");
  auto* copyButton = new QToolButton(content_);
  copyButton->setObjectName(QStringLiteral("note-bible-copy"));
  copyButton->setText(localize("복사"));
  copyButton->setToolTip(localize("복사"));
  insertButton->setEnabled(!rows_.empty());
  copyButton->setEnabled(!rows_.empty());
  connect(insertButton, &QPushButton::clicked, this, guarded([this] {
            if (insert_) insert_(passageText());
          }));
  connect(copyButton, &QToolButton::clicked, this,
          guarded([this] { QApplication::clipboard()->setText(passageText()); }));
  actions->addWidget(insertButton);
  actions->addWidget(copyButton);
  actions->addStretch(1);
  column->addLayout(actions);

  auto* scroll = new QScrollArea(content_);
  // The name carries version, book and chapter, so book 1, chapter 3 ends in "-1-3".
  scroll->setObjectName(QStringLiteral("note-bible-%1-%2-%3").arg(version_->id).arg(book_).arg(chapter_));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  // Boxes the theme draws in both brightnesses: the outline at rest, the primary colour when ticked.
  const AppTheme& theme = currentTheme();
  list->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %1; "
                                     "border-radius: 3px; background: transparent; }"
                                     "QCheckBox::indicator:checked { background: %2; border-color: %2; }")
                          .arg(theme.scheme.outline.name(), theme.scheme.primary.name()));
  auto* lines = new QVBoxLayout(list);
  lines->setContentsMargins(0, 0, 4, 0);
  lines->setSpacing(4);
  QFont bibleFont = font();
  // Only the family is replaced; the size and weight of the panel's font stay.
  if (const auto family = bibleFontFamily(controller_, version_->language)) bibleFont.setFamily(*family);
  for (const VerseRow& verse : rows_) {
    auto* line = new QHBoxLayout;
    auto* tick = new QCheckBox(list);
    tick->setObjectName(QStringLiteral("note-bible-verse-%1").arg(verse.verse));
    // The number is copied for the lambda, since verse refers to an element of rows_ that the next
    // rebuild() replaces.
    const int number = verse.verse;
    connect(tick, &QCheckBox::toggled, this, guarded([this, number](bool on) { setTicked(number, on); }));
    auto* text = new QLabel(list);
    // Characters that look like markup are shown as they are.
    text->setTextFormat(Qt::PlainText);
    // The verse text is filled in last, so a percent sign followed by a digit inside it is not
    // taken for a placeholder.
    text->setText(QStringLiteral("%1. %2").arg(verse.verse).arg(verse.text));
    text->setWordWrap(true);
    text->setFont(bibleFont);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Top alignment keeps the box beside the first line of a verse that wraps.
    line->addWidget(tick, 0, Qt::AlignTop);
    line->addWidget(text, 1);
    lines->addLayout(line);
  }
  // The stretch takes the spare height, so the verses of a short chapter stay together at the top.
  lines->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
}

}  // namespace tarvene
