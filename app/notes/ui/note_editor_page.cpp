/*
 * Runs the page on which one note is typed, styled, stored, exported and deleted. A change in the
 * title or body goes into the journal, marks the page dirty and arms a timer; the timer hands a
 * snapshot to a worker, while explicit saves, exports and the destructor store on the spot. note_
 * holds the last adopted note with the look changes made since, the widgets hold the newer text,
 * and noteFromEditor joins the two. The constructor replays journal entries left over from an
 * earlier run before it connects the change signals. Work that waits for a dialog runs in
 * coroutines, which look for the page through a QPointer before they touch it again.
 */
#include "notes/ui/note_editor_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <set>
#include <map>
#include <tuple>

#include "core/app_controller.h"
#include "core/bounded_file.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/chip.h"
#include "core/ui/fonts.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/print_service.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "notes/insert_reference_dialog.h"
#include "notes/note_document.h"
#include "notes/note_editor_styles.h"
#include "notes/note_embeds.h"
#include "notes/note_html.h"
#include "notes/note_images.h"
#include "notes/note_links.h"
#include "notes/note_look.h"
#include "notes/note_page_grid.h"
#include "notes/note_shapes.h"
#include "notes/note_slides.h"
#include "notes/note_store.h"
#include "notes/ui/bible_side_panel.h"
#include "notes/ui/note_appearance_sheet.h"
#include "notes/ui/note_body_edit.h"
#include "notes/ui/note_editing.h"
#include "notes/ui/note_embed_dialogs.h"
#include "notes/ui/note_embed_views.h"
#include "notes/ui/note_page_view.h"
#include "notes/ui/note_sticky_dialog.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/presentation_view.h"
#include "reader/ui/reader_host.h"
#include "userdb/user_database.h"

namespace tarvene {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

// A change restarts this wait, but markNoteDirty cuts it to what is left until the deadline. With
// steady typing from 0 ms, the change at 600 ms arms 800 ms, the one at 900 ms arms min(800, 600)
// = 600 ms, and the store starts at 1500 ms.
constexpr auto kSaveDelay = 800ms;
// Steady typing never pauses for 800 ms: unsaved typing is stored at the latest
// this long after its first change. With the store's own time on top, a crash
// loses at most 2 s.
constexpr auto kLongestSaveWait = 1500ms;
// After a failed store the editor tries again, slower than the typing pause.
constexpr auto kRetryDelay = 5000ms;
// The journal is synced this long after its first unsynced change: a kill while
// a long note is being stored loses no more.
constexpr auto kJournalDelay = 300ms;

QFrame* divider(QWidget* parent, bool vertical) {
  auto* line = new QFrame(parent);
  line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
  line->setFixedSize(vertical ? QSize(1, QWIDGETSIZE_MAX) : QSize(QWIDGETSIZE_MAX, 1));
  // setFixedSize has also set the minimum height to QWIDGETSIZE_MAX; back at 0, the vertical line
  // can shrink to the height its row or page area gives it instead of forcing them to grow.
  if (vertical) line->setMinimumHeight(0);
  // The colour is written into the style sheet once, so the line shows the theme that was current
  // when it was made.
  line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(currentTheme().scheme.outlineVariant.name()));
  return line;
}

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& tip, const QString& key = {}) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(tip);
  b->setAutoRaise(true);
  // Tab can reach the button, but a click leaves the focus in the body, so the selection the
  // button is about to format stays active there.
  b->setFocusPolicy(Qt::TabFocus);
  if (!key.isEmpty()) b->setObjectName(key);
  return b;
}

// An icon button of the bars: the symbol in the theme's ink, the tooltip also its accessible name.
QToolButton* toolButton(QWidget* parent, NoteIcon icon, const QString& tip, const QString& key = {}) {
  // The text version does the common setup with an empty text; an empty key there leaves the
  // object name unset.
  auto* b = toolButton(parent, QString(), tip, key);
  b->setIcon(symbolIcon(symbolOf(icon), currentTheme().ink()));
  b->setIconSize(QSize(20, 20));
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setAccessibleName(tip);
  return b;
}

// A row of controls one toolbar high that scrolls sideways when the page is narrow.
struct ToolStrip {
  QScrollArea* scroll;
  QWidget* strip;
  QHBoxLayout* row;
};
// The caller fills the row and then hands the strip to the scroll area with setWidget itself.
// Until that call the area shows nothing, and the strip is merely its child.
ToolStrip toolStrip(QWidget* parent, int spacing) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  // Resizable lets the strip grow to the width of the page, which gives the stretch at the end of
  // each row its room; below the strip's minimum width the area scrolls instead.
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedHeight(44);
  // A click on a control of the strip leaves the keys where they were (the body):
  // the strip itself never takes them.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* strip = new QWidget(scroll);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(spacing);
  return {scroll, strip, row};
}

// An icon button at the end of the strip whose click runs `action` (guarded, for as long as `owner` lives).
template <typename Action>
QToolButton* addStripButton(QObject* owner, const ToolStrip& strip, NoteIcon icon, const char* tip, const char* key,
                            Action action) {
  auto* b = toolButton(strip.strip, icon, localize(tip), QString::fromLatin1(key));
  QObject::connect(b, &QToolButton::clicked, owner, guarded(action));
  strip.row->addWidget(b);
  return b;
}

// The export replaces the chosen file whole or not at all; a failure reaches the
// program's error handling and no success is shown.
void writeFileReplacing(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes to a temporary file and commit renames that over the target. When opening,
  // writing or committing fails, or fewer bytes are written than given, the exception leaves this
  // function and the old file stays as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// Text colours and highlights offered by the toolbar.
const std::vector<std::pair<const char*, QRgb>>& colourChoices() {
  // The values have no alpha byte. QColor built from a QRgb ignores alpha and is opaque, so
  // 0xD32F2F fills the swatch as full red.
  static const std::vector<std::pair<const char*, QRgb>> colours{
      {"빨강", 0xD32F2F}, {"주황", 0xF57C00}, {"초록", 0x388E3C}, {"파랑", 0x1976D2},
      {"보라", 0x7B1FA2}, {"회색", 0x616161}, {"노랑", 0xFFF176}};
  return colours;
}

}  // namespace

// The order of the steps matters. title_ must exist before replayJournal writes to it, the
// document is styled and replayed before the editor takes it, and the signals that mark the note
// dirty are connected after all that, so loading a note does not count as typing.
NoteEditorPage::NoteEditorPage(AppController& controller, Note note, QWidget* parent)
    : QWidget(parent), controller_(&controller), note_(std::move(note)) {
  setObjectName(QStringLiteral("note-editor"));
  // It holds the user's typing: its texts follow a language change in place.
  setProperty(kRetranslatesItself, true);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildAppBar(column);
  buildActionRow(column);
  buildFormatRow(column);
  column->addWidget(divider(this, false));

  // The area holds the page view and, when open, the Bible panel. Its event filter passes size
  // changes to layoutPageArea, which picks the direction of pageLayout_; a plain QBoxLayout is
  // used because that direction can change later.
  pageArea_ = new QWidget(this);
  pageArea_->setObjectName(QStringLiteral("note-page-area"));
  pageArea_->installEventFilter(this);
  pageLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, pageArea_);
  pageLayout_->setContentsMargins(0, 0, 0, 0);
  pageLayout_->setSpacing(0);
  title_ = new QLineEdit(note_.title);
  title_->setObjectName(QStringLiteral("note-title"));
  title_->setFrame(false);
  dateLine_ = new QLabel;
  body_ = new NoteBodyEdit(controller.userDatabase.get());
  // The note's styles go on before the document has a layout: restyling every
  // line of a long note under the editor's layout lays it out again and again
  // (minutes for a megabyte); applyPageLook below has nothing left to restyle.
  std::unique_ptr<QTextDocument> document = documentFromNote(note_);
  // With the history off, neither the styling nor the journal's replay becomes an undo step, so
  // the first undo after opening cannot strip the styles or take the recovered text away.
  document->setUndoRedoEnabled(false);
  applyNoteEditorStyles(*document, makeBodyStyle(), false);
  // Likewise the journal's replay: under the editor's layout each change would
  // lay the note out up to it.
  const bool replayed = replayJournal(*document);
  document->setUndoRedoEnabled(true);
  // release() gives the pointer up here; from now on the code reaches the document through
  // body_->document().
  body_->setNoteDocument(document.release());
  // Built on the document the editor now shows, after the replay. saveInBackground takes the
  // body's runs from this cache, and walkAheadSoon fills it in small slices so that the first save
  // does not have to walk a long note at once.
  runCache_ = new NoteRunCache(*body_->document());
  walkAheadSoon();
  if (controller.userDatabase) body_->setImageHook(noteImageHook(*controller.userDatabase, note_.uid));
  // Embed blocks are whole note lines high: size × line spacing, rounded.
  body_->setEmbedLineHeight(static_cast<int>(std::lround(note_.look.size * note_.look.lineSpacing)));
  QTextCursor start(body_->document());
  start.setPosition(0);
  body_->setTextCursor(start);
  pageView_ = new NotePageView(title_, dateLine_, body_, pageArea_);
  page_ = pageView_;
  // Passing false leaves the lines alone but still sets bodyStyle_, which the queued restyle in
  // restyleBody dereferences; it has to be there before the first edit.
  applyPageLook(false);
  pageView_->setStickies(note_.look.stickies);
  connect(pageView_, &NotePageView::stickyTapped, this,
          guarded([this](const QString& id) { spawn(editNoteSticky(id)); }));
  // Moving a sticky changes note_ and the view while the drag goes on; the store waits for
  // stickyDragEnded, so a drag does not write to the database at each step.
  connect(pageView_, &NotePageView::stickyDragged, this,
          guarded([this](const QString& id, double dx, double dy) { moveNoteSticky(id, dx, dy); }));
  connect(pageView_, &NotePageView::stickyDragEnded, this, guarded([this] { endStickyDrag(); }));
  // Focusing the page (the frame does on push) puts the cursor in the body.
  setFocusProxy(body_);
  pageLayout_->addWidget(page_, 1);
  column->addWidget(pageArea_, 1);

  chipStrip_ = new QScrollArea(this);
  chipStrip_->setObjectName(QStringLiteral("note-ref-strip"));
  chipStrip_->setWidgetResizable(true);
  chipStrip_->setFrameShape(QFrame::NoFrame);
  chipStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipStrip_->setFixedHeight(46);
  column->addWidget(chipStrip_);

  connect(body_, &NoteBodyEdit::inlineFormatKey, this,
          guarded([this](const QString& attribute) { toggleInline(attribute.toLatin1().constData(), true); }));
  connect(body_, &NoteBodyEdit::pasteShortened, this,
          guarded([this] { showMessage(localize("붙여 넣은 글이 너무 길어 앞부분만 넣었습니다.")); }));
  connect(body_, &NoteBodyEdit::imageClicked, this, guarded([this](int position) { spawn(editImageEmbed(position)); }));
  connect(body_, &NoteBodyEdit::blockEmbedClicked, this,
          guarded([this](int position) { spawn(editBlockEmbed(position)); }));
  // The journal before the change listener: it starts only on a change to the note as stored.
  connect(title_, &QLineEdit::textChanged, this, guarded([this](const QString& text) {
            NoteJournalChange change;
            change.title = text;
            journalChange(change);
          }));
  // Every change of the title field's value (its cursor included) and every
  // change of the body document; moving the body's cursor is none.
  connect(title_, &QLineEdit::textChanged, this, guarded([this] { markNoteDirty(); }));
  connect(title_, &QLineEdit::cursorPositionChanged, this, guarded([this] { markNoteDirty(); }));
  connect(title_, &QLineEdit::selectionChanged, this, guarded([this] { markNoteDirty(); }));
  // Reports where the change begins, how many characters went and how many came. The signal
  // arrives after the change, so the new text can be read from the document, while of the removed
  // text only the length is known.
  connect(body_->document(), &QTextDocument::contentsChange, this,
          guarded([this](int from, int removed, int added) {
            // The restyle changes formats only; the typed text is what the journal keeps.
            if (!restyling_ && journalOn()) {
              // characterCount includes the closing paragraph mark, so the greatest valid cursor
              // position is one less. For the body "abc" the count is 4 and last is 3; a reported
              // end beyond that is pulled back to 3.
              const int last = std::max(0, body_->document()->characterCount() - 1);
              journalChange({from, removed,
                             noteDocumentText(*body_->document(), std::clamp(from, 0, last),
                                              std::clamp(from + added, 0, last)),
                             std::nullopt});
            }
            // The restyle's own format changes also arrive here. They can mark the note dirty, but
            // restyleBody returns at once while restyling_ is set, so a restyle does not queue
            // another one.
            markNoteDirty();
            restyleBody(from, added);
          }));

  // The widget-with-children context lets the key work while the focus is in the body, the title
  // or a bar of this page, and keeps it from acting when the focus is outside the page.
  auto* save =
      new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(save, &QShortcut::activated, this, guarded([this] { quickSave(); }));
  auto* print =
      new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(print, &QShortcut::activated, this, guarded([this] { spawn(printNote()); }));
  setHints();
  // The replayed note is stored as any edit is.
  if (replayed) markNoteDirty();
  // Reads barTitle_, bibleToggle_, dateLine_ and pageView_, so it can run only after the bars and
  // the page view have been built.
  rebuildBars();
  // The note as stored keeps its plain text beside its rich body: opened as it
  // was stored, the chips read that, not the whole document walked again.
  rebuildChips(replayed || !note_.rich ? notePlainText(*body_->document()) : note_.body);
}

// Asking also opens the journal. A note without an id gets none, and the first call after a store
// has brought an id creates it at the path built from the note's uid.
bool NoteEditorPage::journalOn() {
  // A note gets its journal once it is stored: only a stored revision can be replayed over.
  if (!journal_.active() && note_.id && controller_ && controller_->userDatabase)
    journal_ = NoteJournal(NoteJournal::pathFor(*controller_->userDatabase, note_.uid));
  // After a delete the answer is no, so an edit that still arrives before the page closes is not
  // written to the journal of a note that is gone.
  return journal_.active() && !discarded_;
}

// Applies the changes that were journaled over the stored revision to the document and the title,
// and tells the constructor whether there were any. It works on the bare document, before the
// editor has it, and needs title_ to exist.
bool NoteEditorPage::replayJournal(QTextDocument& document) {
  if (!journalOn()) return false;
  // The revision comes from the stored note's updated time. Pending changes are asked for by that
  // revision because their positions fit only the text they were made on.
  const QString revision = noteJournalRevision(note_.updated);
  const std::vector<NoteJournalChange> changes =
      NoteJournal::pending(NoteJournal::pathFor(*controller_->userDatabase, note_.uid), revision);
  QString title = title_->text();
  const std::vector<NoteJournalChange> replayed = replayNoteJournal(document, changes, title);
  title_->setText(title);
  // The replayed changes go back into the restarted journal: they are still not in the database,
  // and a second crash before the first store would otherwise lose them.
  journal_.restart(revision, replayed);
  return !replayed.empty();
}

// Records one change of the title or body and makes sure a flush is coming. Nothing is recorded
// when the note has no journal yet or has been deleted.
void NoteEditorPage::journalChange(const NoteJournalChange& change) {
  if (!journalOn()) return;
  // A journal starts where the body is the stored note (or at a store's
  // snapshot): earlier changes not in it would shift where the later land.
  if (!journal_.marked()) {
    // With no mark and unsaved edits on the page, this change is left out: its position counts
    // characters that are missing from the stored note, so a replay would put it in the wrong
    // place. The next background save sets a mark and recording starts there.
    if (dirty_ || saving_) return;
    journal_.mark(noteJournalRevision(note_.updated));
  }
  journal_.add(change);
  // A running timer is left alone. Changes at 0, 100 and 250 ms are all flushed at 300 ms;
  // restarting the timer with each key would put the flush off for as long as the typing lasts.
  if (journalTimer_) return;
  QPointer<NoteEditorPage> self(this);
  journalTimer_ = Clock::instance().singleShot(kJournalDelay, [self] {
    if (!self) return;
    // Clearing the timer lets the next change arm a new one; left set, it would make journalChange
    // return early from then on and nothing more would be flushed by time.
    self->journalTimer_.reset();
    self->journal_.flush();
  });
}

void NoteEditorPage::setHints() {
  title_->setPlaceholderText(localize("제목"));
  body_->setPlaceholderText(
      localize("내용 — \"요 3:16\"처럼 구절 주소를 쓰면 아래에 바로 가기가, \"#설교\"처럼 쓰면 태그가 생깁니다."));
}

void NoteEditorPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void NoteEditorPage::retranslate() {
  // The three bars hold only the program's words: made again in place. The old
  // ones go later, as the language event may still be on its way to them.
  auto* column = static_cast<QBoxLayout*>(layout());
  // Asked before the bars are hidden, because hiding a widget that has the focus moves the focus
  // away. The indexes 0 to 2 are the app bar, the action row and the format row, in the order the
  // constructor adds them; a widget added above them would shift the count here and in the loops
  // below.
  const bool barHadFocus = [column] {
    const QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < 3; ++i)
      if (QWidget* bar = column->itemAt(i)->widget(); bar && focus && bar->isAncestorOf(focus)) return true;
    return false;
  }();
  for (int i = 0; i < 3; ++i) {
    // takeAt removes the layout's entry and leaves the widget alive, so the entry is deleted by
    // hand and the widget separately, through deleteLater. After each removal the next bar is at
    // index 0.
    QLayoutItem* item = column->takeAt(0);
    if (QWidget* bar = item->widget()) {
      bar->hide();
      bar->deleteLater();
    }
    delete item;
  }
  // The builders append at the end of the layout they get, which in the page's own column would be
  // below the note. This layout on the stack collects the three bars, and they are then moved to
  // positions 0, 1 and 2 of the column.
  QVBoxLayout fresh;
  buildAppBar(&fresh);
  buildActionRow(&fresh);
  buildFormatRow(&fresh);
  for (int i = 0; fresh.count() > 0; ++i) {
    QLayoutItem* item = fresh.takeAt(0);
    column->insertItem(i, item);
    // A child created after its parent was shown starts hidden, so the new bars need an explicit
    // show.
    if (QWidget* bar = item->widget()) bar->show();
  }
  setHints();
  // The open side panel is made again too; the note it writes into stays.
  if (panel_) {
    // Closing deletes the panel and opening builds another, since setBiblePanelOpen(true) keeps a
    // panel that is already there.
    setBiblePanelOpen(false);
    setBiblePanelOpen(true);
  }
  // The full rebuild drops the chips too, because the label in front of them is localized text.
  rebuild();
  if (barHadFocus) body_->setFocus();
}

// Stores typed text that no save has picked up. A save that is already running on the worker is
// not waited for; its coroutine finds the page gone and stops.
NoteEditorPage::~NoteEditorPage() {
  // The timer goes first, so that no background save can start while the page is being taken down.
  saveTimer_.reset();
  // The fields go after this body has run: nothing they say then may reach the page.
  title_->disconnect(this);
  body_->document()->disconnect(this);
  body_->disconnect(this);
  // What was typed since the last store is stored as the page goes; a failure
  // is reported and shown, never fatal.
  if (dirty_ && !discarded_ && controller_) {
    const Note pending = noteFromEditor();
    AppController* controller = controller_.data();
    try {
      // Runs on this thread and finishes before the destructor goes on. The journal is cleared
      // only after it returned, so until then there is a second copy of the typing.
      saveNoteAndPruneImages(*controller, pending);
      journal_.clear();
    } catch (...) {
      // The journal keeps what the failed store did not.
      journal_.flush();
      reportUncaughtError(std::current_exception());
      appMessenger().show(localize("노트를 저장하지 못했습니다"));
    }
  }
}

// Appends the top bar to the given layout. The constructor passes the page's column and
// retranslate a temporary layout, so the builder must not assume where the bar ends up; it also
// points barTitle_ at the new label.
void NoteEditorPage::buildAppBar(QBoxLayout* column) {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("note-app-bar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 6, 8, 6);
  auto* back = toolButton(bar, NoteIcon::back, localize("뒤로"), QStringLiteral("page-back"));
  connect(back, &QToolButton::clicked, this, guarded([this] { closePage(this); }));
  row->addWidget(back);
  barTitle_ = new QLabel(bar);
  barTitle_->setObjectName(QStringLiteral("note-app-bar-title"));
  setTextRole(barTitle_, TextRole::titleMedium);
  row->addWidget(barTitle_, 1);
  auto* save = toolButton(bar, localize("저장"), localize("저장 (Ctrl+S)"), QStringLiteral("note-save"));
  connect(save, &QToolButton::clicked, this, guarded([this] { saveWithTime(); }));
  row->addWidget(save);
  auto* look = toolButton(bar, NoteIcon::look, localize("노트 모양 (종이·글꼴)"), QStringLiteral("note-look"));
  connect(look, &QToolButton::clicked, this, guarded([this] { spawn(openAppearanceSheet()); }));
  row->addWidget(look);
  auto* print = toolButton(bar, NoteIcon::print, localize("인쇄 / PDF 저장"), QStringLiteral("note-print"));
  connect(print, &QToolButton::clicked, this, guarded([this] { spawn(printNote()); }));
  row->addWidget(print);
  auto* more = toolButton(bar, QStringLiteral("⋮"), localize("더 보기"), QStringLiteral("note-more"));
  more->setIcon(themedIcon(IconKind::menu, currentTheme().ink(), 20));
  auto* menu = new QMenu(more);
  menu->setObjectName(QStringLiteral("note-menu"));
  // The value is both the end of the action's object name and the key that handleNoteMenu
  // compares, so a new entry needs a branch there; without one the click does nothing.
  auto entry = [this, menu](const char* value, const char* label) {
    QAction* action = menu->addAction(localize(label));
    action->setObjectName(QStringLiteral("note-menu-") + QLatin1String(value));
    const QString v = QString::fromLatin1(value);
    connect(action, &QAction::triggered, this, guarded([this, v] { handleNoteMenu(v); }));
  };
  entry("image", "그림 넣기");
  entry("paste", "그림·글 붙여넣기");
  entry("passage", "구절 넣기");
  menu->addSeparator();
  if (platform::plugins().fileDialogs) {
    entry("txt", "파일로 저장 (글 .txt)");
    entry("html", "파일로 저장 (꾸밈·그림 .html)");
    // The tip goes to the action added last, so this line has to follow the html entry directly. A
    // QMenu does not show the tips of its actions until setToolTipsVisible turns them on.
    menu->actions().last()->setToolTip(localize("브라우저에서 열고 인쇄"));
    menu->setToolTipsVisible(true);
  }
  entry("copy", "노트 복사");
  if (platform::plugins().share) entry("share", "노트 공유");
  menu->addSeparator();
  entry("slides", "슬라이드로 발표");
  entry("manuscript", "구절 채운 원고 복사");
  menu->addSeparator();
  entry("delete", "노트 지우기");
  more->setMenu(menu);
  more->setPopupMode(QToolButton::InstantPopup);
  row->addWidget(more);
  column->addWidget(bar);
}

// Appends the row of insert actions. Buttons that wait for a dialog start a coroutine through
// spawn; the date and the sticky are added by plain calls.
void NoteEditorPage::buildActionRow(QBoxLayout* column) {
  const ToolStrip tools = toolStrip(this, 2);
  auto* scroll = tools.scroll;
  auto* strip = tools.strip;
  auto* row = tools.row;
  bibleToggle_ =
      new QPushButton(themedIcon(IconKind::book, currentTheme().ink(), 18), localize("성경 보며 쓰기"), strip);
  bibleToggle_->setObjectName(QStringLiteral("note-bible-toggle"));
  bibleToggle_->setCheckable(true);
  // The click turns over biblePanelOpen_ and ignores the button's own checked state; rebuildBars
  // then sets the button from the field, so the two agree whichever way the panel was opened or
  // closed.
  connect(bibleToggle_, &QPushButton::clicked, this, guarded([this] { setBiblePanelOpen(!biblePanelOpen_); }));
  row->addWidget(bibleToggle_);
  auto add = [this, &tools](NoteIcon icon, const char* tip, const char* key, auto action) {
    addStripButton(this, tools, icon, tip, key, action);
  };
  add(NoteIcon::passage, "구절 넣기", "note-passage", [this] { spawn(insertPassageHere()); });
  add(NoteIcon::image, "그림 넣기", "note-image", [this] { spawn(insertImageFromFile()); });
  add(NoteIcon::paste, "그림·글 붙여넣기", "note-paste", [this] { spawn(pasteIntoNote()); });
  add(NoteIcon::sticky, "포스트잇 붙이기", "note-sticky", [this] { addNoteSticky(); });
  add(NoteIcon::shape, "도형 넣기", "note-shape", [this] { spawn(insertTableOrShape(kShapeEmbed)); });
  add(NoteIcon::table, "표 넣기", "note-table", [this] { spawn(insertTableOrShape(kTableEmbed)); });
  add(NoteIcon::date, "날짜 넣기", "note-date", [this] { insertNoteDate(); });
  add(NoteIcon::findReplace, "찾아 바꾸기", "note-find-replace", [this] { spawn(replaceAllInNote()); });
  row->addStretch(1);
  // The strip is handed over after its layout has been filled, so the scroll area takes its size
  // from the complete row.
  scroll->setWidget(strip);
  column->addWidget(scroll);
}

// Appends the formatting row. Its buttons, boxes and menus end in setInline, setLine or one of the
// toggles, which act on the body's current cursor; an empty JSON value is how they ask for an
// attribute to be removed.
void NoteEditorPage::buildFormatRow(QBoxLayout* column) {
  const ToolStrip tools = toolStrip(this, 1);
  auto* scroll = tools.scroll;
  auto* strip = tools.strip;
  auto* row = tools.row;
  strip->setObjectName(QStringLiteral("note-format-toolbar"));
  auto add = [this, &tools, strip](NoteIcon icon, const char* tip, const char* key, auto action) {
    return addStripButton(this, tools, icon, tip, key, [this, strip, action] {
      action();
      // A button reached with Tab hands the keys back to the body it formats.
      if (QWidget* focus = QApplication::focusWidget(); focus && strip->isAncestorOf(focus)) body_->setFocus();
    });
  };
  auto separator = [strip, row] { row->addWidget(divider(strip, true)); };
  add(NoteIcon::undo, "되돌리기", "note-format-undo", [this] { body_->undo(); });
  add(NoteIcon::redo, "다시 하기", "note-format-redo", [this] { body_->redo(); });

  auto* family = new QComboBox(strip);
  family->setObjectName(QStringLiteral("note-format-font"));
  family->setToolTip(localize("글꼴"));
  // "Clear" is a marker in the item's data and no family name; the handler below turns it into an
  // empty value, which removes the font attribute.
  family->addItem(localize("기본 글꼴"), QStringLiteral("Clear"));
  if (controller_) {
    // Font modules the program has loaded, by their titles, then the computer's families.
    std::set<QString> seen;
    if (controller_->moduleManager)
      for (const InstalledModule& record : controller_->moduleManager->installedModulesOfKind(QStringLiteral("font"))) {
        const auto it = controller_->fontFamilies.find(record.id);
        // Skips a font module whose family is not loaded and a family that is already listed.
        // Modules are read before the computer's fonts, so a family found in both appears once,
        // under the module's title.
        if (it == controller_->fontFamilies.end() || !seen.insert(it->second).second) continue;
        family->addItem(moduleTitle(*controller_, record.id), it->second);
      }
    for (const QString& name : installedFontFamilies(*controller_))
      if (seen.insert(name).second) family->addItem(name, name);
  }
  family->setMaximumWidth(150);
  family->setFocusPolicy(Qt::TabFocus);
  // activated fires when the user picks an item, even the one already shown, and not when code
  // changes the box, so choosing the same font for another selection works.
  connect(family, &QComboBox::activated, this, guarded([this, family](int index) {
            const QString value = family->itemData(index).toString();
            setInline("font", value == QLatin1String("Clear") ? ordered_json() : ordered_json(value.toStdString()));
            body_->setFocus();
          }));
  row->addWidget(family);
  auto* size = new QComboBox(strip);
  size->setObjectName(QStringLiteral("note-format-size"));
  size->setToolTip(localize("크기"));
  size->setFocusPolicy(Qt::TabFocus);
  // "0" marks the default size and removes the attribute. The other sizes are stored as strings:
  // choosing 14 writes "14", not the number 14.
  size->addItem(localize("기본"), QStringLiteral("0"));
  for (int s : {10, 12, 14, 16, 17, 18, 20, 22, 24, 28, 32, 36, 48})
    size->addItem(QString::number(s), QString::number(s));
  connect(size, &QComboBox::activated, this, guarded([this, size](int index) {
            const QString value = size->itemData(index).toString();
            setInline("size", value == QLatin1String("0") ? ordered_json() : ordered_json(value.toStdString()));
            body_->setFocus();
          }));
  row->addWidget(size);

  add(NoteIcon::bold, "굵게", "note-format-bold", [this] { toggleInline("bold", true); });
  add(NoteIcon::italic, "기울임", "note-format-italic", [this] { toggleInline("italic", true); });
  add(NoteIcon::underline, "밑줄", "note-format-underline", [this] { toggleInline("underline", true); });
  add(NoteIcon::strike, "취소선", "note-format-strike", [this] { toggleInline("strike", true); });
  add(NoteIcon::subscript, "아래 첨자", "note-format-sub", [this] { toggleInline("script", "sub"); });
  add(NoteIcon::superscript, "위 첨자", "note-format-super", [this] { toggleInline("script", "super"); });
  for (const auto& [key, tip, icon] : {std::tuple{"color", "글자 색", NoteIcon::textColor},
                                       std::tuple{"background", "배경 색", NoteIcon::background}}) {
    auto* b = toolButton(strip, icon, localize(tip), QStringLiteral("note-format-") + key);
    auto* menu = new QMenu(b);
    // The handlers run long after this loop has ended, so they keep their own copy of the
    // attribute's name, and further down of the colour's value.
    const std::string attribute = key;
    QAction* none = menu->addAction(localize("없음"));
    connect(none, &QAction::triggered, this,
            guarded([this, attribute] { setInline(attribute.c_str(), ordered_json()); }));
    for (const auto& [name, rgb] : colourChoices()) {
      QPixmap swatch(16, 16);
      swatch.fill(QColor(rgb));
      QAction* action = menu->addAction(QIcon(swatch), localize(name));
      // name() gives the stored form: 0xD32F2F becomes "#d32f2f".
      const std::string value = QColor(rgb).name().toStdString();
      connect(action, &QAction::triggered, this,
              guarded([this, attribute, value] { setInline(attribute.c_str(), value); }));
    }
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(b);
  }
  // Removes the inline attributes one key at a time. Line attributes such as align, header, list
  // and indent stay; a new inline attribute has to be added to this list, or the button will leave
  // it in the text.
  add(NoteIcon::clearFormat, "서식 지우기", "note-format-clear", [this] {
    for (const char* key :
         {"bold", "italic", "underline", "strike", "script", "color", "background", "font", "size", "link"})
      setInline(key, ordered_json());
  });
  separator();
  // Left is stored as the absence of the attribute, so a line set back to left is the same as one
  // that was never aligned.
  add(NoteIcon::alignLeft, "왼쪽 맞춤", "note-format-left", [this] { setLine("align", ordered_json()); });
  add(NoteIcon::alignCenter, "가운데 맞춤", "note-format-center", [this] { setLine("align", "center"); });
  add(NoteIcon::alignRight, "오른쪽 맞춤", "note-format-right", [this] { setLine("align", "right"); });
  add(NoteIcon::justify, "양쪽 맞춤", "note-format-justify", [this] { setLine("align", "justify"); });
  separator();
  {
    auto* b = toolButton(strip, NoteIcon::heading, localize("제목 모양"), QStringLiteral("note-format-heading"));
    auto* menu = new QMenu(b);
    // Body text is a line without a header attribute; the three heading levels are stored as the
    // integers 1 to 3.
    connect(menu->addAction(localizeIn("note-heading", "본문")), &QAction::triggered, this,
            guarded([this] { setLine("header", ordered_json()); }));
    for (int level = 1; level <= 3; ++level)
      connect(menu->addAction(localize("제목 {0}", {QString::number(level)})), &QAction::triggered, this,
              guarded([this, level] { setLine("header", level); }));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(b);
  }
  separator();
  // The three list buttons share the key "list", so a line has one kind at a time. Pressing bullet
  // on an ordered line changes it to bullet, and pressing bullet again removes the list.
  add(NoteIcon::ordered, "번호 목록", "note-format-ordered", [this] { toggleLine("list", "ordered"); });
  add(NoteIcon::bullet, "글머리 목록", "note-format-bullet", [this] { toggleLine("list", "bullet"); });
  add(NoteIcon::checklist, "체크 목록", "note-format-check", [this] { toggleLine("list", "unchecked"); });
  separator();
  add(NoteIcon::quote, "인용", "note-format-quote", [this] { toggleLine("blockquote", true); });
  add(NoteIcon::indent, "들여쓰기", "note-format-indent", [this] { stepIndent(+1); });
  add(NoteIcon::outdent, "내어쓰기", "note-format-outdent", [this] { stepIndent(-1); });
  separator();
  add(NoteIcon::link, "링크", "note-format-link", [this] { spawn(editLink()); });
  add(NoteIcon::search, "본문에서 찾기", "note-format-search", [this] { spawn(searchInBody()); });
  row->addStretch(1);
  scroll->setWidget(strip);
  column->addWidget(scroll);
}

// Decides from a single place whether the attribute goes on or off for the whole selection: if the
// value found there equals `on` it is removed, otherwise it is set. A different value is replaced,
// so superscript pressed on subscript text gives superscript.
void NoteEditorPage::toggleInline(const char* key, const ordered_json& on) {
  QTextCursor cursor = body_->textCursor();
  // For a selection from 4 to 9 the probe is 5, just past its first character, so that character
  // decides. Without a selection the cursor's own position is used.
  const int probe = cursor.hasSelection() ? cursor.selectionStart() + 1 : cursor.position();
  const ordered_json current = inlineAttributesAt(*body_->document(), probe);
  const auto it = current.find(key);
  setInline(key, it != current.end() && *it == on ? ordered_json() : on);
}

void NoteEditorPage::setInline(const char* key, const ordered_json& value) {
  QTextCursor cursor = body_->textCursor();
  setInlineAttribute(cursor, key, value);
  // textCursor() returns a copy, so the changed cursor has to be given back to the editor;
  // whatever the call above altered in the copy would otherwise be lost.
  body_->setTextCursor(cursor);
}

void NoteEditorPage::setLine(const char* key, const ordered_json& value) {
  QTextCursor cursor = body_->textCursor();
  setLineAttribute(cursor, key, value);
  body_->setTextCursor(cursor);
}

// The line that holds the cursor decides for the whole call. A list line with another value, say
// "bullet", first becomes "unchecked" when the checklist button is pressed, and a second press
// removes the list.
void NoteEditorPage::toggleLine(const char* key, const ordered_json& on) {
  const ordered_json current = lineAttributesOf(body_->textCursor().block());
  const auto it = current.find(key);
  setLine(key, it != current.end() && *it == on ? ordered_json() : on);
}

// Moves the indent of the cursor's line one step within 0 to 8. A missing or non-integer value
// counts as 0, so 0 - 1 stays 0 and 8 + 1 stays 8; a result of 0 removes the attribute instead of
// storing a zero.
void NoteEditorPage::stepIndent(int step) {
  const ordered_json current = lineAttributesOf(body_->textCursor().block());
  int indent = 0;
  if (const auto it = current.find("indent"); it != current.end() && it->is_number_integer()) indent = it->get<int>();
  indent = std::clamp(indent + step, 0, 8);
  setLine("indent", indent == 0 ? ordered_json() : ordered_json(indent));
}

QCoro::Task<> NoteEditorPage::editLink() {
  QPointer<NoteEditorPage> self(this);
  // The dialog is a child of the page and goes with it. Both pointers are tested after the wait,
  // because the page may have been closed while the dialog was open.
  QPointer<QInputDialog> dialog = new QInputDialog(this);
  dialog->setWindowTitle(localize("링크"));
  dialog->setLabelText(localize("주소"));
  dialog->open();
  // open() returns at once, and this coroutine resumes when finished is emitted. Nothing runs
  // between the two lines, so the signal cannot come before it is being listened for.
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await finished;
  if (!dialog || !self) co_return;
  const QString address = dialog->textValue().trimmed();
  dialog->deleteLater();
  if (result != QDialog::Accepted) co_return;
  const QUrl url(address);
  // An empty address removes the link. Other text must pass the same test as a pasted link, so an
  // address typed without its scheme is refused with the message.
  if (address.isEmpty())
    setInline("link", ordered_json());
  else if (isPasteableLink(url))
    setInline("link", url.toString().toStdString());
  else
    showMessage(localize("http, https 또는 mailto 주소만 넣을 수 있습니다"));
}

QCoro::Task<> NoteEditorPage::searchInBody() {
  QPointer<NoteEditorPage> self(this);
  QPointer<QInputDialog> dialog = new QInputDialog(this);
  dialog->setWindowTitle(localize("본문에서 찾기"));
  dialog->setLabelText(localize("찾을 글"));
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await finished;
  if (!dialog || !self) co_return;
  const QString text = dialog->textValue();
  dialog->deleteLater();
  if (result != QDialog::Accepted || text.isEmpty()) co_return;
  // Searches from the cursor to the end first, then once more from the start, so a match before
  // the cursor is found too. When both fail, the cursor is left at the start of the note.
  if (!body_->find(text)) {
    body_->moveCursor(QTextCursor::Start);
    if (!body_->find(text)) showMessage(localize("찾는 글이 없습니다"));
  }
}

// saving_ counts as well as dirty_: a background save clears dirty_ when it starts, and the title
// must go on saying so until the store has come back.
QString NoteEditorPage::appBarTitle() const {
  return dirty_ || saving_ ? localize("노트 (저장 중…)") : localizeIn("note-editor", "노트");
}

QString NoteEditorPage::dateLineText() const {
  QString text = localize("만든 날 {0}", {formatNoteDateTime(note_.created)});
  // A new note that has not been touched shows the creation time alone; the time of change appears
  // with the first edit or once the note has an id.
  if (note_.id || dirty_) text += localize(" · 고친 날 {0}", {formatNoteDateTime(note_.updated)});
  if (dirty_ || saving_) {
    text += localize(" · 저장 중…");
  } else if (lastSavedAt_) {
    const QString stamp = formatNoteDateTime(*lastSavedAt_);
    // Takes what follows the last space of the formatted stamp, which shortens "A B" to "B".
    text += localize(" · 저장함 {0}", {stamp.section(QLatin1Char(' '), -1)});
  }
  return text;
}

// Builds the short address on a chip. With the abbreviation "요", chapter 3, verse 16 and end 18 it
// gives "요 3:16-18"; an end of 16 or none gives "요 3:16". A book that is not in the reader's list
// shows as its number, and one without an abbreviation by its name.
QString NoteEditorPage::noteRefLabel(AppController& controller, int book, int chapter, int verse,
                                     std::optional<int> verseEnd) {
  QString name = QString::number(book);
  for (const BookInfo& info : controller.state<ReaderState>().books)
    if (info.id == book) name = info.abbreviation.isEmpty() ? info.name : info.abbreviation;
  QString label = QStringLiteral("%1 %2:%3").arg(name).arg(chapter).arg(verse);
  if (verseEnd && *verseEnd > verse) label += QStringLiteral("-%1").arg(*verseEnd);
  return label;
}

// Clearing chipsShown_ makes showChips build the whole strip again even when the verses are the
// same; without it, chips with old labels and tips would stay.
void NoteEditorPage::rebuild() {
  rebuildBars();
  chipsShown_ = false;
  rebuildChips();
}

// Brings the two status texts and the panel button in line with the page's state. The texts are
// set before relayout, so the page is laid out with them. No text of the note is scanned, which
// keeps this cheap enough for the first key of an edit.
void NoteEditorPage::rebuildBars() {
  barTitle_->setText(appBarTitle());
  dateLine_->setText(dateLineText());
  pageView_->relayout();
  bibleToggle_->setChecked(biblePanelOpen_);
  setButtonStyle(bibleToggle_, biblePanelOpen_ ? "filled" : "text");
}

void NoteEditorPage::rebuildWithLinks(const std::vector<NoteLink>& links) {
  rebuildBars();
  // The links the store found are the chips' verses: no second scan here.
  std::vector<VerseRef> refs;
  // Repeated links are dropped and the first occurrence keeps its place, so the chips follow the
  // order in which the store returned the links.
  std::set<std::tuple<int, int, int, int>> seen;
  for (const NoteLink& link : links)
    if (seen.insert({link.book, link.chapter, link.verse, link.verseEnd}).second)
      refs.emplace_back(link.book, link.chapter, link.verse, link.verseEnd);
  showChips(std::move(refs));
}

void NoteEditorPage::rebuildChips() {
  if (!controller_) return;
  rebuildChips(notePlainText(*body_->document()));
}

void NoteEditorPage::rebuildChips(const QString& bodyText) {
  if (!controller_) return;
  AppController& controller = *controller_;
  // The line break keeps the end of the title and the start of the body from being read together
  // as one address.
  const QString text = title_->text() + QLatin1Char('\n') + bodyText;
  std::vector<VerseRef> refs;
  std::set<std::tuple<int, int, int, int>> seen;
  for (const FoundVerseRef& found : findVerseRefsInText(controller, text)) {
    // A reference to a whole chapter names no verse; it gets no chip, and makeChip relies on that
    // when it reads the verse.
    if (!found.ref.verse) continue;
    const int verse = *found.ref.verse;
    // The end is normalized for the comparison: 3:16 without an end, 3:16-16 and 3:16-12 all give
    // the key (3, 16, 16) within one book, so they share a single chip.
    if (seen.insert({found.ref.book, found.ref.chapter, verse, std::max(verse, found.ref.verseEnd.value_or(verse))})
            .second)
      refs.push_back(found.ref);
  }
  showChips(std::move(refs));
}

void NoteEditorPage::showChips(std::vector<VerseRef> refs) {
  // Unchanged verses keep the strip as it is: typing in a long note rarely changes them.
  if (chipsShown_ && refs == shownRefs_) return;
  // Without a controller no chip can be made. The verses are still noted as shown, which is why
  // shownRefs_ can be longer than chips_ and the loop below checks both sizes.
  if (!controller_) {
    chipsShown_ = true;
    shownRefs_ = std::move(refs);
    return;
  }
  // A strip already shown keeps the chips of the verses still there and makes
  // only the new ones (a long note has thousands); a language change or a
  // first showing makes them all.
  std::map<std::tuple<int, int, int, std::optional<int>>, std::vector<QWidget*>> kept;
  if (chipsShown_ && chipRow_)
    for (size_t i = 0; i < shownRefs_.size() && i < chips_.size(); ++i) {
      const VerseRef& r = shownRefs_[i];
      kept[{r.book, r.chapter, r.verse.value_or(0), r.verseEnd}].push_back(chips_[i]);
    }
  chipsShown_ = true;
  // Replaced only now, because the loop above still needed the old list to pair the verses with
  // their chips.
  shownRefs_ = refs;
  chipStrip_->setVisible(!refs.empty());
  if (kept.empty()) {
    // setWidget below deletes the previous strip together with its chips, so the pointers to them
    // are dropped first.
    chips_.clear();
    chipRow_ = nullptr;
    auto* strip = new QWidget(chipStrip_);
    chipRow_ = new QHBoxLayout(strip);
    chipRow_->setContentsMargins(12, 6, 12, 6);
    chipRow_->setSpacing(6);
    chipRow_->addWidget(new QLabel(localize("구절 "), strip));
    chipStrip_->setWidget(strip);
  }
  // The row again in the new order: the label, the chips, the stretch.
  QWidget* strip = chipRow_->parentWidget();
  while (chipRow_->count() > 1) delete chipRow_->takeAt(1);
  std::vector<QWidget*> chips;
  chips.reserve(refs.size());
  for (const VerseRef& ref : refs) {
    // Looks for a chip left from the last showing. With A, B, C shown and B, D wanted, B is
    // reused, D is made, and A and C remain in the map. Asking for an unknown verse adds an empty
    // list, which the final loop passes over.
    auto& same = kept[{ref.book, ref.chapter, ref.verse.value_or(0), ref.verseEnd}];
    if (!same.empty()) {
      chips.push_back(same.front());
      same.erase(same.begin());
    } else {
      chips.push_back(makeChip(ref, strip));
    }
    chipRow_->addWidget(chips.back());
  }
  // The chips still in the map belong to verses that are no longer in the note. They are out of
  // the row, but as children of the strip they would stay alive, so they are deleted here.
  for (auto& [ref, left] : kept)
    for (QWidget* chip : left) delete chip;
  chipRow_->addStretch(1);
  chips_ = std::move(chips);
}

// Needs a controller and a reference with a verse; showChips and the two functions that collect
// the references see to both.
QWidget* NoteEditorPage::makeChip(const VerseRef& ref, QWidget* strip) {
  AppController& controller = *controller_;
  const auto& version = controller.state<ReaderState>().currentVersion;
  {
    auto* chip = new Chip(noteRefLabel(controller, ref.book, ref.chapter, *ref.verse, ref.verseEnd), false, strip);
    chip->setObjectName(QStringLiteral("note-ref-chip"));
    // The tip holds the text of the first verse, and only when a version is open and has that
    // verse. Without it the chip still works as a way into the reader.
    if (version && version->isOpen())
      if (const auto verseText = version->lookupVerseText(ref.book, ref.chapter, *ref.verse))
        chip->setToolTip(*verseText);
    // The click comes after this function has returned, so the handler keeps the numbers and not
    // the reference.
    const int book = ref.book, chapter = ref.chapter, verse = *ref.verse;
    connect(chip, &Chip::clicked, this, guarded([this, book, chapter, verse] {
              // The edits are stored before the reader is moved and this page is taken off the
              // stack.
              saveNoteNow();
              if (!controller_) return;
              goToChapter(*controller_, book, chapter, verse);
              // Back to the reader: every page above the first goes, after this click has returned.
              QPointer<QWidget> window = this->window();
              QMetaObject::invokeMethod(qApp, guarded([window] {
                                          if (window) popToFirstPage(window);
                                        }),
                                        Qt::QueuedConnection);
            }));
    return chip;
  }
}

void NoteEditorPage::markNoteDirty() {
  if (discarded_) return;
  // Only the first change after a save redraws the bars; later changes just move the timer.
  if (!dirty_) {
    // The bars say the note is being edited; the verse chips follow the save
    // (scanning a long note here would hold the first key).
    dirty_ = true;
    rebuildBars();
  }
  const QDateTime now = Clock::instance().now();
  // Set once for a stretch of unsaved edits and cleared when a save starts. If it were renewed
  // with each change, steady typing could put the store off without end.
  if (!saveDeadline_) saveDeadline_ = now.addMSecs(kLongestSaveWait.count());
  // A deadline that has already passed gives 0 and not a negative wait, so the save starts on the
  // next turn of the timer.
  const auto untilDeadline = std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(*saveDeadline_)));
  armSaveTimer(std::min<std::chrono::milliseconds>(kSaveDelay, untilDeadline));
}

void NoteEditorPage::walkAheadSoon() {
  // A slice of a few milliseconds per turn of the event loop, until the whole
  // note has been walked once.
  QPointer<NoteEditorPage> self(this);
  QTimer::singleShot(0, this, guarded([self] {
    if (self && self->runCache_ && self->runCache_->walkAhead(2000)) self->walkAheadSoon();
  }));
}

void NoteEditorPage::armSaveTimer(std::chrono::milliseconds delay) {
  // Dropping the old timer first leaves one pending save at a time, due at the latest delay asked
  // for.
  saveTimer_.reset();
  QPointer<NoteEditorPage> self(this);
  saveTimer_ = Clock::instance().singleShot(delay, [self] {
    if (self) spawn(self->saveInBackground());
  });
}

// Stores the page's state without holding up the typing: it takes a snapshot on the UI thread,
// waits for the worker, and then adopts the result if no newer store has overtaken it.
QCoro::Task<> NoteEditorPage::saveInBackground() {
  saveTimer_.reset();
  // One save at a time: typing while it runs is saved as soon as it lands.
  if (saving_) co_return;
  if (!dirty_ || discarded_ || !controller_) co_return;
  // Cleared before the snapshot is taken, so an edit made while the worker is busy sets it again
  // and is noticed at the end.
  dirty_ = false;
  saveDeadline_.reset();
  // Stores are numbered in the order they are asked for. If this one is 5 and Ctrl+S stores 6
  // meanwhile, landedRevision_ is 6 when 5 comes back; 5 > 6 fails, and the older note does not
  // replace the newer one on the page.
  const quint64 revision = ++revision_;
  // Only the document's walk runs here (it is not thread-safe), and only over
  // the lines changed since the last save; the operations, encoding, the link
  // scan and the write follow on a worker.
  Note edited = copyNoteWith(note_, {title_->text(), std::nullopt, std::nullopt, std::nullopt}, Clock::instance().now());
  // The changes after this point apply to the note this save stores.
  const QString journalMark = noteJournalRevision(edited.updated);
  if (journalOn()) journal_.mark(journalMark);
  // The body travels as runs beside the note, whose own body fields were left unset above; the
  // worker gets its text from these and does not touch the document.
  NoteRuns ops = runCache_->runs();
  QPointer<NoteEditorPage> self(this);
  QPointer<AppController> controller = controller_;
  saving_ = true;
  std::optional<NoteStoreResult> result;
  std::exception_ptr failure;
  // A failure is kept and dealt with below, after the check that the page still exists, because
  // saveFailed writes to the page's fields.
  try {
    auto saving = saveNoteOffThread(controller, std::move(edited), std::move(ops));
    result = co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  // The page went while the worker was storing, so no member may be touched from here on.
  if (!self) co_return;
  saving_ = false;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      saveFailed(error);
    }
    co_return;
  }
  // A store on the UI thread after this one was asked for has the newer note.
  if (revision > landedRevision_) {
    landedRevision_ = revision;
    adoptStored(result->stored);
    rebuildWithLinks(result->links);
  }
  // The journal learns that the snapshot marked above is now the stored revision, so that what was
  // typed since applies to it. No note comes back when a blank one was deleted; the journal is
  // then emptied, unless there is new typing.
  if (result->stored)
    journal_.landed(journalMark, noteJournalRevision(result->stored->updated));
  else if (!dirty_)
    journal_.clear();
  // A timer that fired during this save found saving_ set and did nothing, so the edits made
  // meanwhile are taken up here.
  if (dirty_) spawn(saveInBackground());
}

// Joins the page's parts into one note: the title and both forms of the body come from the
// widgets, the look and the rest from note_. It walks the whole document, which is why the
// background save uses the run cache instead.
Note NoteEditorPage::noteFromEditor() const {
  const NoteBodies bodies = noteBodiesOf(*body_->document());
  return copyNoteWith(note_, {title_->text(), bodies.body, bodies.rich, std::nullopt}, Clock::instance().now());
}

// Stores on the calling thread, so that on return note_ is what the database holds. True also
// means that there was nothing to store; false means that the store failed, the user has been told
// and a retry is armed.
bool NoteEditorPage::saveNoteNow() {
  saveTimer_.reset();
  if (!dirty_ || discarded_ || !controller_) return true;
  dirty_ = false;
  saveDeadline_.reset();
  const Note edited = noteFromEditor();
  // Both numbers go up together, so a background save that is still running counts as older when
  // it returns and its result is not adopted.
  landedRevision_ = ++revision_;
  std::optional<Note> stored;
  try {
    stored = saveNoteAndPruneImages(*controller_, edited);
  } catch (const std::exception& error) {
    // Leaves before the journal is cleared, so the typing that could not be stored stays there.
    saveFailed(error);
    return false;
  }
  adoptStored(stored);
  // Everything typed is stored.
  journal_.clear();
  journalTimer_.reset();
  return true;
}

void NoteEditorPage::saveFailed(const std::exception& error) {
  // The edit stays: the editor is dirty again and tries once more later.
  debugLog(QStringLiteral("note store failed: %1").arg(QString::fromUtf8(error.what())));
  dirty_ = true;
  showMessage(localize("노트를 저장하지 못했습니다. 잠시 후 다시 저장합니다."));
  // Typing meanwhile does not bring the retry forward.
  saveDeadline_ = Clock::instance().now().addMSecs(kRetryDelay.count());
  armSaveTimer(kRetryDelay);
}

void NoteEditorPage::adoptStored(const std::optional<Note>& stored) {
  if (stored) {
    note_ = *stored;
  } else {
    // The blank note was deleted: the editor goes on with a fresh one of the same uid.
    Note fresh = initNote();
    // The image hook was made with this uid in the constructor and the journal's path is built
    // from it; a new uid would part the pictures and the journal from the note that is typed next.
    fresh.uid = note_.uid;
    fresh.created = note_.created;
    fresh.look = note_.look;
    fresh.updated = Clock::instance().now();
    note_ = fresh;
  }
  lastSavedAt_ = Clock::instance().now();
}

// Stores nothing by itself. It sets dirty_ so that the saveNoteNow that follows does not return
// early on an unchanged note, and it leaves a deleted note alone.
void NoteEditorPage::forcedSave() {
  if (discarded_) return;
  dirty_ = true;
}

void NoteEditorPage::quickSave() {
  forcedSave();
  const bool ok = saveNoteNow();
  rebuild();
  // A failed store has already shown its own message in saveFailed, so the confirmation appears
  // only after a success.
  if (ok && !discarded_) showMessage(localize("저장했습니다"));
}

void NoteEditorPage::saveWithTime() {
  forcedSave();
  const bool ok = saveNoteNow();
  rebuild();
  if (ok && !discarded_ && lastSavedAt_)
    showMessage(localize("저장했습니다 ({0})", {formatNoteDateTime(*lastSavedAt_)}));
}

void NoteEditorPage::showMessage(const QString& text) {
  // The text is kept even when the page is hidden and nothing appears on the screen.
  lastMessage_ = text;
  if (isVisible()) appMessenger().show(text);
}

void NoteEditorPage::insertNoteDate() {
  const QTextCursor cursor = body_->textCursor();
  // Anchor and position together pass the whole selection, not just the cursor. The returned
  // position is where typing goes on.
  const int after = insertTextAtCursor(*body_->document(), {cursor.anchor(), cursor.position()},
                                       formatNoteDateTime(Clock::instance().now()));
  QTextCursor moved(body_->document());
  moved.setPosition(after);
  body_->setTextCursor(moved);
  body_->setFocus();
}

// Opens or closes the panel and may be called again in the same state: an open panel is then kept
// and just laid out anew. The divider is made and deleted together with the panel.
void NoteEditorPage::setBiblePanelOpen(bool open) {
  biblePanelOpen_ = open;
  if (open && !panel_ && controller_) {
    panelDivider_ = divider(pageArea_, true);
    // The panel holds callbacks into this page, so they go through a guarded pointer and do
    // nothing once the page has gone.
    QPointer<NoteEditorPage> self(this);
    panel_ = new BibleSidePanel(
        *controller_,
        [self](const QString& text) {
          if (!self) return;
          const QTextCursor cursor = self->body_->textCursor();
          const int after = insertTextAtCursor(*self->body_->document(), {cursor.anchor(), cursor.position()}, text);
          QTextCursor moved(self->body_->document());
          moved.setPosition(after);
          self->body_->setTextCursor(moved);
        },
        [self] {
          // The request comes from inside the panel, and closing deletes the panel. Queued, the
          // deletion happens after the panel's own handler has returned.
          if (self)
            QMetaObject::invokeMethod(self, guarded([self] {
                                        if (self) self->setBiblePanelOpen(false);
                                      }),
                                      Qt::QueuedConnection);
        },
        pageArea_);
    pageLayout_->addWidget(panelDivider_);
    pageLayout_->addWidget(panel_);
  } else if (!open && panel_) {
    // The panel's own version handle closes with it.
    delete panel_;
    panel_ = nullptr;
    delete panelDivider_;
    panelDivider_ = nullptr;
  }
  layoutPageArea();
  rebuild();
}

void NoteEditorPage::layoutPageArea() {
  if (!panel_) return;
  // A wide area puts the panel beside the note, a narrow one below it. The width is checked on
  // each resize, so the panel moves while the window is being dragged.
  const bool beside = pageArea_->width() >= kSidePanelBesideWidth;
  pageLayout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  if (beside) {
    // Equal minimum and maximum widths fix the panel's width, while the open height limits undo
    // the fixed height left over from the stacked arrangement; the other branch does the reverse.
    panel_->setMinimumSize(kSidePanelWidth, 0);
    panel_->setMaximumSize(kSidePanelWidth, QWIDGETSIZE_MAX);
    panelDivider_->setFrameShape(QFrame::VLine);
    panelDivider_->setMinimumSize(1, 0);
    panelDivider_->setMaximumSize(1, QWIDGETSIZE_MAX);
  } else {
    // Just under half of the area, within 100 to 360: a height of 600 gives 282, 1000 gives 470
    // and is cut to 360, and 200 gives 94 and is raised to 100.
    const int height = std::clamp(static_cast<int>(0.47 * pageArea_->height()), 100, 360);
    panel_->setMinimumSize(0, height);
    panel_->setMaximumSize(QWIDGETSIZE_MAX, height);
    panelDivider_->setFrameShape(QFrame::HLine);
    panelDivider_->setMinimumSize(0, 1);
    panelDivider_->setMaximumSize(QWIDGETSIZE_MAX, 1);
  }
}

void NoteEditorPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The body takes the focus first: a title field focused by the page's
  // arrival would select its text and count as a change.
  if (!shown_) body_->setFocus(Qt::OtherFocusReason);
  // Only the first showing moves the focus; when the page is shown again later, the focus stays
  // where the user left it.
  shown_ = true;
}

bool NoteEditorPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pageArea_ && event->type() == QEvent::Resize) runGuarded([this] { layoutPageArea(); });
  // The resize is only observed: the event goes on to the base class, so the area still gets it.
  return QWidget::eventFilter(watched, event);
}

// Runs the action behind a menu entry by the value buildAppBar gave it. For the two export entries
// that value is also the file's extension and its name filter.
void NoteEditorPage::handleNoteMenu(const QString& value) {
  if (value == QLatin1String("image"))
    spawn(insertImageFromFile());
  else if (value == QLatin1String("paste"))
    spawn(pasteIntoNote());
  else if (value == QLatin1String("passage"))
    spawn(insertPassageHere());
  else if (value == QLatin1String("txt") || value == QLatin1String("html"))
    exportNoteToFile(value);
  else if (value == QLatin1String("slides"))
    presentSlides();
  else if (value == QLatin1String("manuscript"))
    copyManuscript();
  else if (value == QLatin1String("copy"))
    copyNote();
  else if (value == QLatin1String("share"))
    shareNote();
  else if (value == QLatin1String("delete"))
    spawn(confirmDeleteNote());
}

void NoteEditorPage::copyNote() {
  // Copies what is in the editor now, including edits that have not been stored yet.
  QApplication::clipboard()->setText(noteAsText(title_->text(), notePlainText(*body_->document())));
  showMessage(localize("노트를 복사했습니다"));
}

void NoteEditorPage::shareNote() {
  const QString text = noteAsText(title_->text(), notePlainText(*body_->document()));
  // The share sheet refuses an empty text: an empty note has nothing to share.
  if (text.trimmed().isEmpty()) return;
  if (const auto& share = platform::plugins().share) share->shareText(text, title_->text());
}

QCoro::Task<> NoteEditorPage::insertPassageHere() {
  if (!controller_) co_return;
  QPointer<NoteEditorPage> self(this);
  const QTextCursor cursor = body_->textCursor();
  auto inserting = insertPassage(this, *controller_, body_->document(), {cursor.anchor(), cursor.position()});
  const std::optional<int> after = co_await inserting;
  if (!self || !after) co_return;
  QTextCursor moved(body_->document());
  // The document may have changed before the coroutine goes on, so the returned position is kept
  // within the valid range; setPosition with a position outside it would not move the cursor.
  moved.setPosition(std::clamp(*after, 0, body_->document()->characterCount() - 1));
  body_->setTextCursor(moved);
}

QCoro::Task<> NoteEditorPage::replaceAllInNote() {
  QPointer<NoteEditorPage> self(this);
  // The dialog belongs to the window and not to the page, so it can outlive the page. That is why
  // it is read and released first and the page is tested after that.
  QPointer<FindReplaceDialog> dialog = new FindReplaceDialog(window());
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await finished;
  if (!dialog) co_return;
  const QString find = dialog->findField()->text();
  const QString replacement = dialog->replaceField()->text();
  dialog->deleteLater();
  // An empty search text is refused here. Neither text is trimmed, so spaces can be searched for
  // and replaced.
  if (result != QDialog::Accepted || find.isEmpty() || !self) co_return;
  const int count = replaceAllInDocument(*body_->document(), find, replacement);
  showMessage(localize("{0}개 바꾸었습니다", {QString::number(count)}));
}

QCoro::Task<> NoteEditorPage::pasteIntoNote() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  // An empty clipboard and one whose content the body cannot use end in the same message.
  const bool pasted = mime && body_->pasteContent(*mime);
  if (!pasted) showMessage(localize("붙여넣을 그림이나 글이 없습니다"));
  co_return;
}

QCoro::Task<> NoteEditorPage::insertImageFromFile() {
  const auto& dialogs = platform::plugins().fileDialogs;
  if (!dialogs || !controller_ || !controller_->userDatabase) co_return;
  const QString path = dialogs->openFile(localize("그림 넣기"), {{localize("그림"), imageFilePatterns()}});
  if (path.isEmpty()) co_return;
  // At most the limit is read, and only from a regular file: a FIFO would block
  // the window and a symlink to a device would never end.
  const BoundedRead read = readBoundedFile(path, kMaxImageFileBytes);
  // Tested before the general failure, as a picture that is too large gets a message with the
  // limit.
  if (read.outcome == BoundedRead::Outcome::tooLarge) {
    showMessage(localize("그림이 너무 큽니다 (15MB까지)"));
    co_return;
  }
  if (!read.ok()) {
    showMessage(localize("그림 파일을 읽지 못했습니다"));
    co_return;
  }
  const QByteArray& bytes = read.bytes;
  // The bytes go into the database under the note's uid first, and the body receives just the
  // source that comes back. If storing throws, no embed is left pointing at a missing picture.
  const QString source = addNoteImage(*controller_->userDatabase, note_.uid, bytes);
  const QTextCursor cursor = body_->textCursor();
  const int after = insertImageEmbed(*body_->document(), {cursor.anchor(), cursor.position()}, source);
  QTextCursor moved(body_->document());
  moved.setPosition(after);
  body_->setTextCursor(moved);
}

QCoro::Task<> NoteEditorPage::editImageEmbed(int position) {
  const auto embed = noteEmbedAt(*body_->document(), position);
  // The click gave only a position, so the embed there is checked again; anything but an image is
  // left alone.
  if (!embed || embed->type != "image") co_return;
  QPointer<NoteEditorPage> self(this);
  QPointer<ImageSizeDialog> dialog = new ImageSizeDialog(imageHeightOf(embed->attributes), window());
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  co_await finished;
  if (!dialog) co_return;
  // This is the dialog's own result(), an optional height that hides QDialog's integer code. A
  // value of 0 is still a result and passes the test below, which is how removing the picture
  // differs from cancelling.
  const std::optional<double> result = dialog->result();
  dialog->deleteLater();
  if (!result || !self) co_return;
  if (const auto at = applyImageSize(*body_->document(), position, *result)) {
    QTextCursor moved(body_->document());
    moved.setPosition(*at);
    body_->setTextCursor(moved);
  }
}

void NoteEditorPage::exportNoteToFile(const QString& format) {
  const auto& dialogs = platform::plugins().fileDialogs;
  if (!dialogs || !controller_) return;
  // The file holds what is stored: the note is stored first (a blank one is deleted).
  forcedSave();
  // When the store fails no file is written; saveFailed has already told the user.
  if (!saveNoteNow()) return;
  rebuild();
  const bool html = format == QLatin1String("html");
  const QString name = safeFileName(noteDisplayTitle(note_)) + QLatin1Char('.') + format;
  // The HTML page is built from note_, which the save above has just brought up to date, and the
  // text comes from the editor. Both are taken before the file dialog opens, so they do not depend
  // on what happens while it is open.
  const QString content = html ? buildNoteHtmlPage(*controller_, note_, std::nullopt)
                               : noteAsText(title_->text(), notePlainText(*body_->document()));
  const QByteArray bytes = content.toUtf8();  // no byte-order mark
  const platform::FileFilter filter{html ? localize("웹 문서") : localize("글"), {QStringLiteral("*.") + format}};
  const QString path =
      dialogs->saveFile(localize(html ? "파일로 저장 (꾸밈·그림 .html)" : "파일로 저장 (글 .txt)"), name, {filter});
  if (path.isEmpty()) return;
  writeFileReplacing(path, bytes);
  showMessage(localize("저장했습니다: {0}", {path}));
}

QCoro::Task<> NoteEditorPage::printNote() {
  forcedSave();
  saveNoteNow();
  rebuild();
  if (!controller_) co_return;
  QPointer<AppController> controller = controller_;
  // The builder may run after the page has gone, so it owns a copy of the note and watches the
  // controller through a QPointer instead of holding on to the page.
  const Note note = note_;
  auto opening = openPrintPage(this, [controller, note](const QString& nonce) {
    if (!controller) throw std::runtime_error("the program is closing");
    return buildNoteHtmlPage(*controller, note, nonce);
  });
  co_await std::move(opening);
}

void NoteEditorPage::presentSlides() {
  saveNoteNow();
  if (!controller_) return;
  std::vector<Slide> slides = buildNoteSlides(*controller_, title_->text(), notePlainText(*body_->document()));
  // A note that gives no slides opens no presentation.
  if (slides.empty()) return;
  PresentationInput input;
  input.slides = std::move(slides);
  const auto& version = controller_->state<ReaderState>().currentVersion;
  // The font follows the language of the open Bible version; with none open, the input keeps its
  // default.
  if (version && version->isOpen()) input.fontFamily = bibleFontFamily(*controller_, version->language);
  openPresentationView(this, input);
}

void NoteEditorPage::copyManuscript() {
  if (!controller_) return;
  QApplication::clipboard()->setText(buildManuscript(*controller_, title_->text(), notePlainText(*body_->document())));
  showMessage(localize("구절 본문을 채운 원고를 복사했습니다"));
}

// The type is taken by value because it is read again after the editor dialog closes, when the
// caller's argument may be gone. The empty optional asks the editor for a new table or shape.
QCoro::Task<> NoteEditorPage::insertTableOrShape(std::string type) {
  QPointer<NoteEditorPage> self(this);
  std::optional<ordered_json> none;
  auto editing = type == kShapeEmbed ? openShapeEditor(this, none) : openTableEditor(this, none);
  const std::optional<ordered_json> result = co_await std::move(editing);
  if (!result || !self) co_return;
  // Read after the wait, so the embed goes where the cursor is when the editor closes.
  const QTextCursor cursor = body_->textCursor();
  // An embed is inserted as an object with one key: its type, with the editor's result in compact
  // form as the value.
  ordered_json insert = ordered_json::object();
  insert[type] = compactJson(*result);
  const int after = insertEmbedAtCursor(*body_->document(), {cursor.anchor(), cursor.position()}, insert);
  QTextCursor moved(body_->document());
  moved.setPosition(after);
  body_->setTextCursor(moved);
}

QCoro::Task<> NoteEditorPage::editBlockEmbed(int position) {
  const auto embed = noteEmbedAt(*body_->document(), position);
  if (!embed || (embed->type != kShapeEmbed && embed->type != kTableEmbed)) co_return;
  QPointer<NoteEditorPage> self(this);
  const auto value = embed->insert.find(embed->type);
  // An embed whose insert lacks the value under its type is opened from an empty one, so a damaged
  // embed can still be edited.
  std::optional<ordered_json> data = embedDataMap(value == embed->insert.end() ? ordered_json() : *value);
  auto editing = embed->type == kShapeEmbed ? openShapeEditor(this, data) : openTableEditor(this, data);
  const std::optional<ordered_json> result = co_await std::move(editing);
  if (!result || !self) co_return;
  if (const auto at = applyBlockEmbedResult(*body_->document(), position, *result)) {
    QTextCursor moved(body_->document());
    moved.setPosition(*at);
    body_->setTextCursor(moved);
  }
}

// Asks, and on agreement deletes the note and closes the page. The deletion needs only the
// controller and the copied note, so it goes ahead even if the page has gone in the meantime.
QCoro::Task<> NoteEditorPage::confirmDeleteNote() {
  QPointer<NoteEditorPage> self(this);
  QPointer<AppController> controller = controller_;
  QPointer<QDialog> dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("note-delete-dialog"));
  dialog->setWindowTitle(localize("이 노트를 지울까요?"));
  auto* column = new QVBoxLayout(dialog);
  auto* heading = new QLabel(localize("이 노트를 지울까요?"), dialog);
  setTextRole(heading, TextRole::titleMedium);
  column->addWidget(heading);
  auto* shownTitle = new QLabel(dialog);
  // The title is the user's text; as plain text, a title with markup in it is shown as typed and
  // not rendered.
  shownTitle->setTextFormat(Qt::PlainText);
  shownTitle->setText(noteDisplayTitle(note_));
  column->addWidget(shownTitle);
  auto* buttons = new QDialogButtonBox(dialog);
  auto* cancel = buttons->addButton(localize("취소"), QDialogButtonBox::RejectRole);
  auto* confirm = buttons->addButton(localizeIn("note-delete", "지우기"), QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("note-delete-cancel"));
  confirm->setObjectName(QStringLiteral("note-delete-confirm"));
  setButtonStyle(confirm, "filled");
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  column->addWidget(buttons);
  const Note target = note_;
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  const int result = co_await finished;
  if (dialog) dialog->deleteLater();
  if (result != QDialog::Accepted || !controller) co_return;
  if (self) {
    // Set before the note is deleted: the save paths, the journal and the destructor all test this
    // flag, and without it closing the page could store the deleted note again.
    self->discarded_ = true;
    self->saveTimer_.reset();
    self->journalTimer_.reset();
    self->journal_.clear();
  }
  deleteNote(*controller, target.uid);
  if (self) closePage(self);
}

NoteAppearanceSheet* NoteEditorPage::appearanceSheet() const { return appearance_.data(); }

// Derives the style from the note's look: the font gives a family and a scale, these with size and
// line spacing give the page metrics, and the paper adds its own part. The constructor styles the
// document with this before applyPageLook calls it again, so both calls must give the same style
// for the same look.
NoteBodyStyle NoteEditorPage::makeBodyStyle() const {
  const NoteLook& look = note_.look;
  ResolvedNoteFont font;
  if (controller_) font = resolveNoteFont(*controller_, look.font);
  const NotePageMetrics metrics =
      notePageMetrics(look.size, look.lineSpacing, font.scale, fontLineMetrics(font.family));
  return noteBodyStyle(font.family, metrics, paperStyleOf(look.paper));
}

void NoteEditorPage::applyPageLook(bool restyle) {
  const PaperStyle& paper = paperStyleOf(note_.look.paper);
  // The new style is in place before anything uses it; restyles queued by later edits read it too.
  bodyStyle_ = std::make_unique<NoteBodyStyle>(makeBodyStyle());
  pageView_->applyLook(*bodyStyle_, paper);
  if (!restyle) return;
  // A new grid restyles every line; it is no step of the undo history, which
  // it would leave pointing at formats of the old grid.
  QTextDocument* document = body_->document();
  // The restyle makes the document report changes. The flag tells the listener that they are not
  // typing, so they are neither journaled nor queued for another restyle.
  restyling_ = true;
  document->setUndoRedoEnabled(false);
  applyNoteEditorStyles(*document, *bodyStyle_, false);
  document->setUndoRedoEnabled(true);
  restyling_ = false;
  pageView_->relayout();
}

void NoteEditorPage::restyleBody(int from, int added) {
  // Typing inherits the styles; a pasted run, a new heading or a cleared
  // format gets them back right after the edit, as part of it. Only the lines
  // the edits touched: the two cursors follow the edits made before the
  // restyle runs.
  if (restyling_) return;
  QTextDocument* document = body_->document();
  const int last = std::max(0, document->characterCount() - 1);
  const int start = std::clamp(from, 0, last), end = std::clamp(from + added, 0, last);
  if (restyleQueued_) {
    // Edits made before the timer fires are merged into one stretch: a first edit over 10 to 12
    // and a second over 40 to 41 leave the cursors at 10 and 41, and everything between them is
    // restyled once.
    if (start < restyleStart_.position()) restyleStart_.setPosition(start);
    if (end > restyleEnd_.position()) restyleEnd_.setPosition(end);
    return;
  }
  restyleQueued_ = true;
  restyleStart_ = QTextCursor(document);
  restyleStart_.setPosition(start);
  // Text typed at the start of the stretch belongs to it.
  restyleStart_.setKeepPositionOnInsert(true);
  // This cursor keeps the default behaviour and moves behind text inserted at its position, so
  // what is typed at the end of the stretch is included as well.
  restyleEnd_ = QTextCursor(document);
  restyleEnd_.setPosition(end);
  QPointer<NoteEditorPage> self(this);
  // The change signal is still being delivered at this point, so the document is not edited again
  // from inside it; a timer of 0 runs the restyle on the next turn of the event loop.
  QTimer::singleShot(0, this, guarded([self] {
                       if (!self) return;
                       self->restyleQueued_ = false;
                       self->restyling_ = true;
                       applyNoteEditorStyles(*self->body_->document(), *self->bodyStyle_, true,
                                             self->restyleStart_.position(), self->restyleEnd_.position());
                       self->restyling_ = false;
                       // Empty cursors are no longer tied to the document, which would otherwise
                       // go on updating them with each edit.
                       self->restyleStart_ = QTextCursor();
                       self->restyleEnd_ = QTextCursor();
                     }));
}

// Puts a changed look on the page and stores it at once, together with typing that was still
// waiting. dirty_ is set directly because a look change causes no change signal that must be
// waited for.
void NoteEditorPage::applyNoteLook(const NoteLook& look) {
  if (discarded_) return;
  note_ = copyNoteWith(note_, NoteChanges{std::nullopt, std::nullopt, std::nullopt, look}, Clock::instance().now());
  applyPageLook();
  pageView_->setStickies(note_.look.stickies);
  dirty_ = true;
  saveNoteNow();
  rebuild();
}

void NoteEditorPage::addNoteSticky() {
  const NoteSticky sticky = newNoteSticky(note_.look, pageView_->scrollOffset());
  std::vector<NoteSticky> list = note_.look.stickies;
  list.push_back(sticky);
  // The sticky is added and stored before its dialog opens, since editNoteSticky looks it up by
  // id. If the dialog gives no result, the sticky stays as it was added.
  applyNoteLook(copyNoteLook(note_.look, {.stickies = list}));
  spawn(editNoteSticky(sticky.id));
}

QCoro::Task<> NoteEditorPage::editNoteSticky(QString id) {
  const auto& stickies = note_.look.stickies;
  const auto it = std::find_if(stickies.begin(), stickies.end(), [&](const NoteSticky& s) { return s.id == id; });
  if (it == stickies.end()) co_return;
  QPointer<NoteEditorPage> self(this);
  // The sticky is read before the wait only. note_ may be replaced while the dialog is open, so
  // afterwards the list is taken afresh and searched by id.
  QPointer<NoteStickyDialog> dialog = new NoteStickyDialog(*it, window());
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  co_await finished;
  if (!dialog) co_return;
  const std::optional<StickyDialogResult> result = dialog->result();
  dialog->deleteLater();
  // A result after the editor has gone, or for a sticky gone meanwhile, is dropped.
  if (!result || !self) co_return;
  const auto list = stickiesWithResult(note_.look.stickies, id, *result);
  if (!list) co_return;
  applyNoteLook(copyNoteLook(note_.look, {.stickies = *list}));
}

// Called repeatedly during a drag. It updates note_ and the view and leaves dirty_ alone;
// endStickyDrag stores the final place.
void NoteEditorPage::moveNoteSticky(const QString& id, double dx, double dy) {
  const auto list = movedStickies(note_.look.stickies, id, dx, dy, pageView_->pageWidth());
  if (!list) return;
  NoteChanges changes;
  changes.look = copyNoteLook(note_.look, {.stickies = *list});
  note_ = copyNoteWith(note_, changes, Clock::instance().now());
  pageView_->setStickies(note_.look.stickies);
}

void NoteEditorPage::endStickyDrag() {
  if (discarded_) return;
  dirty_ = true;
  saveNoteNow();
  rebuild();
}

QCoro::Task<> NoteEditorPage::openAppearanceSheet() {
  // An open sheet blocks a second one, so two sheets cannot overwrite each other's look.
  if (!controller_ || appearance_) co_return;
  QPointer<NoteEditorPage> self(this);
  // Created without a change handler, because the handler needs a guarded pointer to this very
  // sheet; setOnChange adds it below.
  auto* sheet = new NoteAppearanceSheet(*controller_, note_.look, installedFontFamilies(*controller_), {});
  appearance_ = sheet;
  QPointer<NoteAppearanceSheet> guard(sheet);
  sheet->setMinimumHeight(static_cast<int>(window()->height() * 0.75));
  // Each change is stored at once; the sheet then shows the look as stored.
  auto onChange = [self, guard](const NoteLook& look) {
    if (!self) return;
    self->applyNoteLook(look);
    if (guard) guard->setLook(self->note_.look);
  };
  QPointer<BottomSheet> panel = BottomSheet::open(this, sheet, BottomSheetOptions{true, true, 0.95, 720, 0.75, 0.25});
  sheet->setOnChange(onChange);
  co_await BottomSheet::waitClosed(panel);
}

}  // namespace tarvene
