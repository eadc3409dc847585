/*
 * Keeps a column of note cards in step with the rows of model_. Search text and tag go into the
 * model, and its signals come back to resetCards, insertCards, removeCards and replaceCards; note
 * notices take the same way round. While there are rows, item i of list_ is the card of row i for
 * the first built_ rows, and a stretch follows them; the handlers must keep that match. makeCard
 * picks a kept, refilled or new card, from two pools that are filled only while resetCards runs.
 * Both opening a card and starting a note lead to the note editor.
 */
#include "notes/ui/notes_page.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/ui/chip.h"
#include "core/ui/elided_lines.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/show_child.h"
#include "core/ui/theme.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes/notes_list.h"
#include "notes/ui/new_note_dialog.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// Out of the page at once; deleted after the event in hand, whose sender it may be.
void retire(QWidget* w) {
  // Once it has no parent, nothing else would delete the widget, so deleteLater has to follow.
  w->hide();
  w->setParent(nullptr);
  w->deleteLater();
}

// Deleting a layout item leaves its widget alive, so the two are disposed of separately. Stretches
// have no widget.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) retire(w);
    delete item;
  }
}

// A card that can change its note: the constructor builds the fixed parts and showNote fills in
// whatever depends on the note, so a new card and a refilled one come out the same. Anything added
// that varies by note belongs in showNote.
class NoteCard : public QFrame {
 public:
  NoteCard(const NoteSummary& note, std::function<void()> open, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("note-card"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the cards; Enter or Space opens the one in focus.
    setFocusPolicy(Qt::StrongFocus);
    // The surface comes from the list's one style sheet (cardStyle), not one sheet per card.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(4);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("note-card-title"));
    title_->setTextFormat(Qt::PlainText);
    setTextRole(title_, TextRole::titleMedium);
    column_->addWidget(title_);
    // Two whole lines at most at whatever width the card has, the date first.
    preview_ = new ElidedLines(QString(), 2, this);
    preview_->setObjectName(QStringLiteral("note-card-preview"));
    setTextRole(preview_, TextRole::bodyMedium);
    column_->addWidget(preview_);
    showNote(note, std::move(open));
  }
  // The card made over for another note: a search that shows other notes
  // refills the cards it has instead of making and styling new ones.
  void showNote(const NoteSummary& note, std::function<void()> open) {
    shown_ = note;
    open_ = std::move(open);
    const AppTheme& theme = currentTheme();
    const QString shownTitle = noteDisplayTitle(note);
    // A title wider than 760 px ends in an ellipsis; the tooltip keeps all of it.
    title_->setText(title_->fontMetrics().elidedText(shownTitle, Qt::ElideRight, 760));
    title_->setToolTip(shownTitle);
    QString preview = notePreview(note);
    if (preview.isEmpty()) preview = localize("추가 텍스트 없음");
    preview_->setText(preview);
    preview_->setLead(formatNoteDateTime(note.updated), theme.scheme.primary);
    if (note.links <= 0) {
      // No row at all: a hidden one would still be found as the card's links.
      delete links_;
      // linksText_ is a child of the row and went with it. It is used only after links_ was found
      // or made again, so links_ alone tells whether the row exists.
      links_ = nullptr;
      return;
    }
    // The row is built once and later refills change only its text. Its icon keeps the colour it
    // was made with, which is one reason a theme change needs new cards.
    if (!links_) {
      links_ = new QWidget(this);
      auto* row = new QHBoxLayout(links_);
      row->setContentsMargins(0, 0, 0, 0);
      auto* icon = new QLabel(links_);
      icon->setPixmap(iconPixmap(IconKind::bookmark, theme.secondaryInk(), 14));
      linksText_ = new QLabel(links_);
      linksText_->setObjectName(QStringLiteral("note-card-links"));
      setTextRole(linksText_, TextRole::bodySmall);
      row->addWidget(icon);
      row->addWidget(linksText_);
      row->addStretch();
      column_->addWidget(links_);
    }
    linksText_->setText(localize("이어진 구절 {0}곳", {QString::number(note.links)}));
  }
  const QString& uid() const { return shown_.uid; }
  // Whether the card shows `note` as it is now (its title, start, date and links).
  bool shows(const NoteSummary& note) const {
    // makeCard keeps a card unaltered when this holds, so a summary field newly shown on the card
    // must be compared here too, or the card would go stale.
    return note.uid == shown_.uid && note.title == shown_.title && note.bodyStart == shown_.bodyStart &&
           note.updated == shown_.updated && note.links == shown_.links;
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QFrame::mouseReleaseEvent(event);
    // A press that is let go outside the card opens nothing.
    if (rect().contains(event->position().toPoint())) guarded(open_)();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      guarded(open_)();
      return;
    }
    QFrame::keyPressEvent(event);
  }

 private:
  // Its uid is also the key under which resetCards sets the card aside.
  NoteSummary shown_;  // what the card shows
  std::function<void()> open_;
  QVBoxLayout* column_ = nullptr;
  QLabel* title_ = nullptr;
  ElidedLines* preview_ = nullptr;
  QWidget* links_ = nullptr;  // only while the note has linked verses
  QLabel* linksText_ = nullptr;
};

// The colour is written into the sheet as text, so the sheet must be set again when the theme
// changes.
QString cardStyle() {
  return QStringLiteral("#note-card{background:%1;border-radius:12px;}").arg(cardSurfaceColor(currentTheme()).name());
}

}  // namespace

NotesPage::NotesPage(AppController& controller, bool withBack, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("notes-page"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Pushed over another page, the list heads with the page header: back, title, the new-note action.
  PageHeader header;
  // Stays empty without `withBack`; its bar, row and title are used only in the branches that made
  // it.
  if (withBack) {
    header = makePageHeader(this, QString(), QStringLiteral("notes-title"));
    outer->addWidget(header.bar);
  }

  // Content at most 820 wide, centred.
  auto* centre = new QHBoxLayout;
  auto* content = new QWidget(this);
  content->setMaximumWidth(820);
  // The content has stretch 1 and the spacers 0, so it grows first, up to its maximum, and the
  // spacers share what is left: about 90 px a side on a page 1000 px wide.
  centre->addStretch();
  centre->addWidget(content, 1);
  centre->addStretch();
  outer->addLayout(centre, 1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(12);

  auto* newNote = newNote_ = new QPushButton(themedIcon(IconKind::plus, currentTheme().scheme.onPrimary, 18), QString(),
                                              withBack ? header.bar : content);
  newNote->setObjectName(QStringLiteral("new-note"));
  setButtonStyle(newNote, "filled");
  connect(newNote, &QPushButton::clicked, this, guarded([this] { spawn(createNewNote()); }));
  if (withBack) {
    title_ = header.title;
    header.row->addWidget(newNote);
  } else {
    auto* heading = new QHBoxLayout;
    title_ = new QLabel(content);
    title_->setObjectName(QStringLiteral("notes-title"));
    setTextRole(title_, TextRole::headlineSmall);
    heading->addWidget(title_);
    heading->addStretch();
    heading->addWidget(newNote);
    column->addLayout(heading);
  }

  auto* searchRow = new QHBoxLayout;
  search_ = new QLineEdit(content);
  search_->setObjectName(QStringLiteral("notes-search"));
  search_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  clear_ = new QToolButton(content);
  clear_->setObjectName(QStringLiteral("notes-search-clear"));
  clear_->setIcon(themedIcon(IconKind::close, currentTheme().secondaryInk(), 18));
  clear_->setAutoRaise(true);
  // Emptying the field sets off textChanged below, which lifts the text filter and hides this
  // button.
  connect(clear_, &QToolButton::clicked, this, guarded([this] { search_->clear(); }));
  connect(search_, &QLineEdit::textChanged, this, guarded([this] {
            clear_->setVisible(!search_->text().isEmpty());
            model_.setFilter(search_->text(), model_.selectedTag());
          }));
  searchRow->addWidget(search_, 1);
  searchRow->addWidget(clear_);
  column->addLayout(searchRow);

  auto* tagScroll = new QScrollArea(content);
  tagScroll->setObjectName(QStringLiteral("notes-tags"));
  tagScroll->setFrameShape(QFrame::NoFrame);
  tagScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tagScroll->setWidgetResizable(true);
  tagScroll->setFixedHeight(44);
  tagRow_ = new QWidget;
  auto* tagLayout = new QHBoxLayout(tagRow_);
  tagLayout->setContentsMargins(0, 0, 0, 0);
  tagScroll->setWidget(tagRow_);
  column->addWidget(tagScroll);

  auto* scroll = new QScrollArea(content);
  scroll_ = scroll;
  scroll->setObjectName(QStringLiteral("notes-list"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* listHost = new QWidget;
  listHost->setStyleSheet(cardStyle());
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 12);
  list_->setSpacing(8);
  scroll->setWidget(listHost);
  column->addWidget(scroll, 1);
  // More cards while the end of those made comes within 400 px of the view.
  const auto nearEnd = [this] {
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // At maximum 0, when the cards do not fill the view, the test is 0 >= -400 and more are made.
    // New cards lengthen the range, which calls this again through rangeChanged, until the end
    // lies over 400 px away or the rows run out.
    if (!clearing_ && built_ < size_t(model_.rowCount()) && bar->value() >= bar->maximum() - 400) appendCards();
  };
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, guarded(nearEnd));
  connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, guarded(nearEnd));

  auto* bottom = new QFrame(this);
  bottom->setObjectName(QStringLiteral("notes-bottom-bar"));
  bottom->setStyleSheet(
      QStringLiteral("#notes-bottom-bar{border-top:1px solid %1;}").arg(currentTheme().scheme.outlineVariant.name()));
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(24, 6, 24, 6);
  count_ = new QLabel(bottom);
  count_->setObjectName(QStringLiteral("notes-count"));
  setTextRole(count_, TextRole::bodyMedium);
  auto* newNote2 = newNoteBottom_ = new QPushButton(bottom);
  newNote2->setObjectName(QStringLiteral("new-note-bottom"));
  setButtonStyle(newNote2, "text");
  connect(newNote2, &QPushButton::clicked, this, guarded([this] { spawn(createNewNote()); }));
  bottomRow->addWidget(count_);
  bottomRow->addStretch();
  bottomRow->addWidget(newNote2);
  outer->addWidget(bottom);

  // A note saved elsewhere changes its one card under the reader's eyes: the
  // list keeps its place and the card in focus. A new search or tag starts at the top.
  connect(&model_, &QAbstractItemModel::modelReset, this, guarded([this] { resetCards(false, true); }));
  connect(&model_, &QAbstractItemModel::rowsInserted, this,
          guarded([this](const QModelIndex&, int first, int last) { insertCards(first, last); }));
  connect(&model_, &QAbstractItemModel::rowsRemoved, this,
          guarded([this](const QModelIndex&, int first, int last) { removeCards(first, last); }));
  connect(&model_, &QAbstractItemModel::dataChanged, this,
          guarded([this](const QModelIndex& from, const QModelIndex& to) { replaceCards(from.row(), to.row()); }));
  connect(&model_, &NotesListModel::tagsChanged, this, guarded([this] { rebuildChips(); }));
  connect(&notices(controller_), &Notices::noteChanged, this,
          guarded([this](const QString& uid) { model_.noteChanged(uid); }));
  connect(&notices(controller_), &Notices::userDataRestored, this, guarded([this] { rebuild(); }));
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, guarded([this] {
            scroll_->widget()->setStyleSheet(cardStyle());
            rebuildChips();
            // Without `reuse`, since date colour and link icon were fixed under the old theme and
            // even an unchanged note needs a new card.
            resetCards(true);
          }));
  retranslate();
  // Comes last: it only loads the model, and the connections above are what turn that into cards
  // and chips.
  rebuild();
}

// The page's fixed texts, set here both at the start and on a change of language. The count and
// the cards' texts are renewed by resetCards.
void NotesPage::retranslate() {
  title_->setText(localize("노트"));
  newNote_->setText(localize("새 노트"));
  newNoteBottom_->setText(localize("새 노트"));
  search_->setPlaceholderText(localize("노트에서 찾기"));
  clear_->setToolTip(localize("지우기"));
}

void NotesPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  retranslate();
  resetCards(true);
}

// The chips are checked from the model after the filter is set, so a click that has already
// toggled a chip and a call from elsewhere end in the same state. With no tag selected the
// comparison fails for each chip and all are unchecked.
void NotesPage::selectTag(const std::optional<QString>& tag) {
  model_.setFilter(search_->text(), tag);
  for (auto* chip : tagRow_->findChildren<QAbstractButton*>(QStringLiteral("tag-chip")))
    chip->setChecked(model_.selectedTag() == chip->property("tag").toString());
}

void NotesPage::rebuild() {
  // The model keeps the search and the tag the page set.
  clear_->setVisible(!search_->text().isEmpty());
  model_.reload(controller_.userDatabase.get());
}

void NotesPage::rebuildChips() {
  clearLayout(tagRow_->layout());
  const auto& tags = model_.tags();
  // Two parents up, past the viewport, is the scroll area itself; hiding it gives its 44 px to the
  // list when there are no tags.
  tagRow_->parentWidget()->parentWidget()->setVisible(!tags.empty());
  for (const auto& [tag, count] : tags) {
    auto* chip = new Chip(QStringLiteral("#%1 %2").arg(tag).arg(count), true, tagRow_);
    chip->setObjectName(QStringLiteral("tag-chip"));
    chip->setProperty("tag", tag);
    chip->setChecked(model_.selectedTag() == tag);
    // The click comes after this loop, so the handler keeps its own copy of the tag.
    const QString name = tag;
    connect(chip, &QAbstractButton::clicked, this, guarded([this, name] {
              // A click on the tag already selected lifts the tag filter.
              selectTag(model_.selectedTag() == name ? std::nullopt : std::optional<QString>(name));
            }));
    tagRow_->layout()->addWidget(chip);
  }
  // clearLayout took the old stretch as well. The cast is needed because QLayout itself has no
  // addStretch.
  static_cast<QHBoxLayout*>(tagRow_->layout())->addStretch();
}

void NotesPage::updateCount() {
  // Counts the model's rows, not the cards made so far.
  count_->setText(localize("노트 {0}개", {QString::number(model_.rowCount())}));
}

// Empties the list and builds it again from the first row. With `reuse`, the old cards are first
// set aside by uid, then sorted into those whose note is coming back and those free to be
// refilled; whatever makeCard has not taken by the end is retired, so both pools are empty again
// on return.
void NotesPage::resetCards(bool keepPlace, bool reuse) {
  // Read before the list is emptied, which shrinks the scroll range and resets built_.
  const int scrolled = keepPlace ? scroll_->verticalScrollBar()->value() : 0;
  const size_t wasBuilt = keepPlace ? built_ : 0;
  clearing_ = true;
  if (reuse) {
    // Taking an item out of the layout leaves its widget a child of the list, so makeCard's caller
    // can put the same card back.
    while (QLayoutItem* item = list_->takeAt(0)) {
      if (auto* card = dynamic_cast<NoteCard*>(item->widget()))
        spareCards_.emplace(card->uid(), card);
      else if (QWidget* w = item->widget())
        retire(w);
      delete item;
    }
  } else {
    clearLayout(list_);
  }
  clearing_ = false;
  built_ = 0;
  empty_ = nullptr;
  updateCount();
  if (reuse) {
    // Cards of notes that the first rows no longer show are refilled for the
    // rows that need new ones; the card in focus is left to go.
    std::unordered_set<QString> coming;
    // With no cards to keep this is max(0, 12) + 24 = 36 rows, the first batch and the one after
    // it; a model of 5 rows gives 5.
    const int rows = std::min(model_.rowCount(), int(std::max(wasBuilt, size_t(12)) + 24));
    for (int row = 0; row < rows; ++row) coming.insert(model_.summaryAt(row).uid);
    QWidget* focused = QApplication::focusWidget();
    for (auto it = spareCards_.begin(); it != spareCards_.end();) {
      QWidget* card = it->second;
      // Refilling the card in focus would silently hand the focus to a different note.
      if (coming.contains(it->first) || (focused && (focused == card || card->isAncestorOf(focused)))) {
        ++it;
        continue;
      }
      freeCards_.push_back(card);
      it = spareCards_.erase(it);
    }
  }
  if (model_.rowCount() == 0) {
    showEmpty();
  } else {
    // The stretch goes in first and the cards are inserted before it, so a few cards stay at the
    // top instead of spreading out.
    list_->addStretch();
    // The first call makes 12 cards and later ones 24, so to get back 40 cards built_ goes 12, 36,
    // 60, given that many rows.
    appendCards();
    while (built_ < std::min(wasBuilt, size_t(model_.rowCount()))) appendCards();
  }
  // Cards of notes no longer in the first rows go.
  for (auto& [uid, card] : spareCards_) retire(card);
  spareCards_.clear();
  for (QWidget* card : freeCards_) retire(card);
  freeCards_.clear();
  if (keepPlace) {
    // The scroll range follows the new cards only once their layout has run.
    list_->activate();
    QCoreApplication::sendPostedEvents(scroll_->widget(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(scroll_, QEvent::LayoutRequest);
    scroll_->widget()->resize(scroll_->viewport()->width(),
                              std::max(scroll_->viewport()->height(), list_->sizeHint().height()));
    // setValue clamps to the current range, so without the forced layout above a place of 3000
    // could land short.
    scroll_->verticalScrollBar()->setValue(scrolled);
  } else {
    scroll_->verticalScrollBar()->setValue(0);
  }
}

void NotesPage::showEmpty() {
  // While empty_ is set the list holds the message and no cards; insertCards looks at it to know
  // that the list must be rebuilt.
  auto* empty = empty_ = new QWidget;
  auto* column = new QVBoxLayout(empty);
  column->setContentsMargins(0, 48, 0, 0);
  auto* icon = new QLabel(empty);
  icon->setPixmap(iconPixmap(IconKind::note, currentTheme().secondaryInk(), 48));
  icon->setAlignment(Qt::AlignHCenter);
  // An empty result under a search or tag says nothing matched; without either, the text explains
  // how to begin.
  const bool filtering = !search_->text().isEmpty() || model_.selectedTag();
  auto* text =
      new QLabel(filtering ? localize("찾는 말이 든 노트가 없습니다.")
                           : localize("노트가 없습니다.\n설교 준비·묵상·공부한 것을 적어 두세요.\n본문에 \"요 "
                                      "3:16\"처럼 쓰면 그 절과 이어지고, \"#설교\"처럼 쓰면 태그로 모아 봅니다."),
                 empty);
  text->setObjectName(QStringLiteral("notes-empty"));
  text->setAlignment(Qt::AlignHCenter);
  text->setWordWrap(true);
  setTextRole(text, TextRole::bodyMedium);
  column->addWidget(icon);
  column->addWidget(text);
  list_->addWidget(empty);
  list_->addStretch();
  if (scroll_->isVisible()) empty->show();
}

// Tries the note's own card first, if it still shows the note as it is; a changed one is retired.
// Next comes a free card, refilled, and last a new one. Outside resetCards both pools are empty,
// so inserted and replaced rows get new cards.
QWidget* NotesPage::makeCard(int row) {
  const NoteSummary& note = model_.summaryAt(row);
  if (auto kept = spareCards_.find(note.uid); kept != spareCards_.end()) {
    QWidget* card = kept->second;
    spareCards_.erase(kept);
    if (static_cast<NoteCard*>(card)->shows(note)) return card;
    retire(card);
  }
  // The callback holds the uid and not the row, since rows shift when notes come and go above.
  const QString uid = note.uid;
  if (!freeCards_.empty()) {
    auto* card = static_cast<NoteCard*>(freeCards_.back());
    freeCards_.pop_back();
    card->showNote(note, [this, uid] { openNote(uid); });
    return card;
  }
  // No parent yet: inserting the card into the list's layout gives it one.
  auto* card = new NoteCard(note, [this, uid] { openNote(uid); }, nullptr);
  return card;
}

// Leaves built_ alone; the callers bring it up to date.
void NotesPage::placeCard(int at, QWidget* card) {
  list_->insertWidget(at, card);
  // Shown now, not at the next turn of the event loop: the list's height and
  // the place it is kept at count it at once.
  if (scroll_->isVisible()) card->show();
}

void NotesPage::appendCards() {
  // A screenful first, then more as the list scrolls.
  const size_t batch = built_ == 0 ? 12 : 24;
  // With 30 rows the first batch ends at 12, and the second at 30 rather than 36.
  const size_t end = std::min(size_t(model_.rowCount()), built_ + batch);
  for (size_t i = built_; i < end; ++i) placeCard(int(i), makeCard(int(i)));
  built_ = end;
}

// Gives cards to inserted rows that touch the part already built. With 12 cards, a row inserted at
// 12 directly follows the last one and gets a card; one at 13 would leave a gap and has to wait.
void NotesPage::insertCards(int first, int last) {
  if (empty_) {
    // The message stands where the cards would go, so the list is rebuilt, and resetCards renews
    // the count too.
    resetCards(true);
    return;
  }
  updateCount();
  // Rows past the cards made so far get theirs as the list scrolls.
  if (size_t(first) > built_) return;
  for (int row = first; row <= last; ++row) {
    QWidget* card = makeCard(row);
    placeCard(row, card);
    // A note saved while its card had the focus moved: the focus goes with it.
    if (!refocus_.isEmpty() && model_.summaryAt(row).uid == refocus_) card->setFocus(Qt::OtherFocusReason);
  }
  refocus_.clear();
  // The cards below moved down in the layout by as many places as their rows did in the model, so
  // only the number needs raising.
  built_ += size_t(last - first + 1);
}

// Works from the last row up, so that taking one card does not shift the places of those still to
// go. The last note's removal goes to resetCards, which puts up the message.
void NotesPage::removeCards(int first, int last) {
  updateCount();
  if (model_.rowCount() == 0) {
    resetCards();
    return;
  }
  clearing_ = true;
  for (int row = last; row >= first; --row) {
    // Rows not yet built have no card. With 12 cards and rows 10 to 13 removed, 13 and 12 are
    // passed over, 11 and 10 are taken and built_ ends at 10.
    if (size_t(row) >= built_) continue;
    if (QLayoutItem* item = list_->takeAt(row)) {
      if (auto* card = dynamic_cast<NoteCard*>(item->widget())) {
        QWidget* focused = QApplication::focusWidget();
        // Must be asked before retire, because hiding the card moves the focus away. insertCards
        // gives the focus back if the note returns in another row.
        if (focused && (focused == card || card->isAncestorOf(focused))) refocus_ = card->uid();
      }
      if (QWidget* w = item->widget()) retire(w);
      delete item;
    }
    --built_;
  }
  clearing_ = false;
}

// Swaps in a fresh card for each changed row that has one. Rows past built_ need nothing, as they
// read the model when their card is made.
void NotesPage::replaceCards(int first, int last) {
  for (int row = first; row <= last && size_t(row) < built_; ++row)
    replaceInLayout(list_, list_->itemAt(row)->widget(), makeCard(row));
}

void NotesPage::openNote(const QString& uid) {
  // The card holds only the start of the note: the editor gets all of it.
  if (!controller_.userDatabase) return;
  // If the uid is no longer found, nothing opens.
  if (std::optional<Note> note = controller_.userDatabase->findNoteByUid(uid))
    spawn(openNoteEditor(this, controller_, std::move(*note)));
}

QCoro::Task<> NotesPage::createNewNote() {
  // The page may be destroyed while the dialog is open, and `this` would then dangle; the guard is
  // checked after the wait, before any member is touched.
  QPointer<NotesPage> self(this);
  auto dialog = showNewNoteDialog(this);
  std::optional<Note> note = co_await std::move(dialog);
  // Stops without saving if the dialog gave no note, or if the page has gone or been hidden in the
  // meantime.
  if (!note || !self || !self->isVisible()) co_return;
  std::optional<Note> stored = saveNoteWithRefs(controller_, *note);
  // When the save gives nothing back, the editor still opens, with the note as the dialog returned
  // it.
  auto editor = openNoteEditor(this, controller_, stored ? *stored : *note);
  co_await std::move(editor);
}

}  // namespace tarvene
