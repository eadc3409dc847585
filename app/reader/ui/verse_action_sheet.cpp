/*
 * Builds the sheet that opens for one verse: its marks, highlighter colours, action tiles and the
 * sections linked to it. showVerseActionSheet creates the content, puts it in a bottom sheet and
 * ties the sheet's closing to saving the memo. mark_ holds the current marks: each change is
 * merged into it, saved, and followed by a rebuild of the body from it. The memo field stands
 * outside that body and is written once, when the sheet closes. Actions that lead elsewhere copy
 * what they need, close the sheet and then run.
 */
#include "reader/ui/verse_action_sheet.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/flow_layout.h"
#include "core/ui/list_row.h"
#include "core/ui/palette.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/ui/verse_action_button.h"
#include "notes/note_links.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/data/book_list.h"
#include "reader/data/copy_text.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/ui/reader_layout.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/star_picker.h"
#include "reader/ui/sticky_editor.h"
#include "reader/ui/verse_paragraph_model.h"
#include "reader/ui/verse_selection.h"
#include "search/search_links.h"
#include "speech/speech_controller.h"
#include "study/study_links.h"
#include "userdb/user_database.h"

namespace tarvene {

// Shortens the range as far as it can: "3:16" for a single verse, "3:16-18" within a chapter,
// "3:36-4:2" across chapters, each after the book's abbreviation. A book missing from the map is
// shown by its number.
QString crossReferenceLabel(const CrossReference& t, const std::map<int, QString>& abbreviations) {
  const auto it = abbreviations.find(t.book);
  QString label = it != abbreviations.end() ? it->second : QString::number(t.book);
  label += QStringLiteral(" %1:%2").arg(t.chapter).arg(t.verse);
  // A missing end counts as the start, so a reference without one, or one that ends on its own
  // first verse, gets no dash.
  const int endChapter = t.chapterEnd.value_or(t.chapter);
  const int endVerse = t.verseEnd.value_or(t.verse);
  if (endChapter == t.chapter && endVerse != t.verse) label += QStringLiteral("-%1").arg(endVerse);
  if (endChapter != t.chapter) label += QStringLiteral("-%1:%2").arg(endChapter).arg(endVerse);
  return label;
}

QString moreCrossReferencesLabel(int total) {
  // "50+" is fixed text and is not built from kCrossReferencesAll, so the two have to be changed
  // together.
  const QString count = total <= kCrossReferencesAll ? QString::number(total) : QStringLiteral("50+");
  return localize("관주 더 보기 ({0})", {count});
}

QString verseCopyText(const QString& text, const QString& label) {
  return text + QStringLiteral(" (") + label + QStringLiteral(")");
}

// The order of this list is the order of the tiles; the first four are offered for every verse,
// the rest depend on what is available.
std::vector<VerseAction> verseActions(AppController& controller, int book, int chapter, bool wideLayout) {
  const auto& state = controller.state<ReaderState>();
  // The study guide and listening tiles act on the chapter the reader shows: runAction() hands
  // them a verse without book or chapter. They are therefore left out when the sheet's passage is
  // not the current one.
  const bool current = state.book == book && state.chapter == chapter;
  std::vector<VerseAction> actions{VerseAction::copy,   VerseAction::share, VerseAction::select,
                                   VerseAction::sticky};
  // A tile shows only while the screen it opens exists.
  if (noteLinks().appendToChosenNote) actions.push_back(VerseAction::note);
  if (hasRoute(controller, QStringLiteral("reader/version-compare"))) actions.push_back(VerseAction::compare);
  const auto& original = originalLinks().hasOriginalTextBible;
  // The link is tested before it is called, as it may not be set.
  if (original && original(controller, book) && hasRoute(controller, QStringLiteral("original/word-sheet")))
    actions.push_back(VerseAction::original);
  if (current && !wideLayout && hasRoute(controller, QStringLiteral("study/pane")))
    actions.push_back(VerseAction::studyGuide);
  if (current && hasReadingVoice(controller)) actions.push_back(VerseAction::listenHere);
  return actions;
}

// The label also goes into the tile's object name in buildBody(), so a changed text changes that
// name as well.
QString verseActionLabel(VerseAction action) {
  // Without a default case, compilers that check enum switches can point out an action added
  // later; the return below covers values outside the enum.
  switch (action) {
    case VerseAction::copy: return localize("복사");
    case VerseAction::share: return localize("공유");
    case VerseAction::select: return localize("여러 절");
    case VerseAction::sticky: return localize("포스트잇");
    case VerseAction::note: return localize("노트에 넣기");
    case VerseAction::compare: return localize("역본 비교");
    case VerseAction::original: return localize("원어");
    case VerseAction::studyGuide: return localize("본문 안내");
    case VerseAction::listenHere: return localize("여기서 듣기");
  }
  return {};
}

namespace {

ReaderIcon verseActionIcon(VerseAction action) {
  switch (action) {
    case VerseAction::copy: return ReaderIcon::copy;
    case VerseAction::share: return ReaderIcon::share;
    case VerseAction::select: return ReaderIcon::checkBox;
    case VerseAction::sticky: return ReaderIcon::stickyNote;
    case VerseAction::note: return ReaderIcon::noteAdd;
    case VerseAction::compare: return ReaderIcon::compare;
    case VerseAction::original: return ReaderIcon::globe;
    case VerseAction::studyGuide: return ReaderIcon::compass;
    case VerseAction::listenHere: return ReaderIcon::headphones;
  }
  return ReaderIcon::check;
}

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor sheetWithAlpha(QColor c, double alpha) {
  c.setAlphaF(alpha);
  return c;
}

// A toggle chip with a leading icon: outlined at rest, tinted while on.
class MarkChip : public QAbstractButton {
 public:
  MarkChip(const QString& label, ReaderIcon off, ReaderIcon on, bool checked, QWidget* parent)
      : QAbstractButton(parent), off_(off), on_(on) {
    setText(label);
    setCheckable(true);
    // Set before anything is connected to the chip, so showing a stored mark does not fire toggled
    // and save it again.
    setChecked(checked);
    setCursor(Qt::PointingHandCursor);
    setFont(currentTheme().text.labelLarge.font());
  }
  // Adds to the text an 18 px icon, an 8 px gap and 28 px of padding, 12 on the left and 16 on the
  // right: a 40 px label makes a 94 px chip. The offsets in paintEvent() must stay in step with
  // these numbers.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 18 + 8 + 28, 34}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(isChecked() ? Qt::NoPen : QPen(t.scheme.outlineVariant, 1));
    p.setBrush(isChecked() ? t.scheme.secondaryContainer : Qt::transparent);
    p.drawRoundedRect(r, 8, 8);
    const QColor ink = isChecked() ? t.scheme.onSecondaryContainer : t.ink();
    p.drawPixmap(QPointF(12, (height() - 18) / 2.0), readerIconPixmap(isChecked() ? on_ : off_, ink, 18));
    p.setPen(ink);
    // The text starts after the left padding, the icon and the gap, at 38 px.
    p.drawText(rect().adjusted(12 + 18 + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  ReaderIcon off_, on_;
};

// A round colour swatch with a check mark while it is the chosen colour.
class Swatch : public QAbstractButton {
 public:
  Swatch(const QColor& color, int radius, bool chosen, QWidget* parent)
      : QAbstractButton(parent), color_(color), chosen_(chosen) {
    // The size follows from the radius: 16 gives a 32 px square, in which the 18 px check sits 7
    // px from each edge.
    setFixedSize(radius * 2, radius * 2);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(sheetWithAlpha(Qt::black, 0.12), 1));
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (chosen_) {
      const int s = 18;
      p.drawPixmap(QPointF((width() - s) / 2.0, (height() - s) / 2.0),
                   readerIconPixmap(ReaderIcon::check, QColor(0x1D1D1F), s));
    }
  }

 private:
  QColor color_;
  bool chosen_;
};

// A scroll area as tall as its content (the sheet caps it at the window's height).
class SheetScroll : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // Wrapped labels and flow rows get taller as they get narrower, so the height is asked for at
  // the width the sheet is expected to have, at most 640 px. Without a widget the base class
  // answers.
  QSize sizeHint() const override {
    QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint();
    const int width = std::min(640, window() ? window()->width() : 640);
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return {width, h + 2};
  }
};

QLabel* heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextRole(label, TextRole::titleSmall);
  label->setProperty("inkRole", QStringLiteral("secondary"));
  return label;
}

}  // namespace

VerseActionSheet::VerseActionSheet(AppController& controller, const VerseRow& row, QWidget* context, QWidget* parent)
    : QWidget(parent), controller_(controller), row_(row), context_(context) {
  setObjectName(QStringLiteral("verse-action-sheet"));
  const auto& state = controller.state<ReaderState>();
  // Book and chapter are taken once, at opening, so the sheet keeps to its verse even if the
  // reader moves to another chapter meanwhile.
  book_ = state.book;
  chapter_ = state.chapter;
  mark_ = verseMarkOrEmpty(controller, row.verse);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new SheetScroll(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(scroll);
  inner->setObjectName(QStringLiteral("verse-action-content"));
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(20, 4, 20, 20);
  column->setSpacing(12);
  // body_ and its column hold everything rebuild() throws away and builds again; whatever has to
  // outlast a mark change belongs in the outer column instead.
  body_ = new QWidget(inner);
  bodyColumn_ = new QVBoxLayout(body_);
  bodyColumn_->setContentsMargins(0, 0, 0, 0);
  bodyColumn_->setSpacing(12);
  column->addWidget(body_);

  // The memo row lives outside the rebuilt part, so typing survives mark changes.
  auto* memoRow = new QHBoxLayout;
  memoRow->setSpacing(8);
  auto* memoColumn = new QVBoxLayout;
  memoColumn->setSpacing(4);
  memoColumn->addWidget(heading(localize("메모"), inner));
  memo_ = new QPlainTextEdit(inner);
  memo_->setObjectName(QStringLiteral("memo-field"));
  memo_->setPlainText(mark_.note.value_or(QString()));
  const int line = memo_->fontMetrics().lineSpacing();
  // Grows from two to six lines: with a line spacing of 20 px, from 56 to 136 px.
  memo_->setMinimumHeight(line * 2 + 16);
  memo_->setMaximumHeight(line * 6 + 16);
  memo_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; padding: 4px; }")
                           .arg(currentTheme().scheme.outline.name()));
  memoColumn->addWidget(memo_);
  memoRow->addLayout(memoColumn, 1);
  auto* save = new QPushButton(localize("메모 저장"), inner);
  save->setObjectName(QStringLiteral("memo-save"));
  setButtonStyle(save, "filled");
  // The button just closes the sheet, since closing is what saves the memo.
  connect(save, &QPushButton::clicked, this, guarded([this] { close(); }));
  memoRow->addWidget(save, 0, Qt::AlignBottom);
  column->addLayout(memoRow);
  // Set after the inner layout exists, because QScrollArea may not show a widget whose layout is
  // added later. The scroll area owns the widget from here on.
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  buildBody();
}

VerseActionSheet::~VerseActionSheet() = default;

// Runs its work at most once. close() calls it directly and the sheet's closed signal calls it
// again; closed_ turns the second call into a no-op.
void VerseActionSheet::saveMemoIfChanged() {
  if (closed_) return;
  closed_ = true;
  const QString text = memo_->toPlainText();
  // Compared without outer white space, so adding a blank line at the end is not a change. When
  // there is a real change, the text is stored as typed.
  if (text.trimmed() == mark_.note.value_or(QString()).trimmed()) return;
  // The change carries the note alone, so the bookmark, stars and other marks in mark_ are kept.
  VerseMarkChange change;
  change.note = text;
  mark_ = copyVerseMarkWith(mark_, change);
  saveVerseMark(controller_, mark_);
}

// Merges one change into mark_ and saves the whole mark. mark_ has to be updated first, since the
// next change builds on it and the rebuilt body is drawn from it. Unsaved memo text is not
// included; it waits for the sheet to close.
void VerseActionSheet::changeMark(const VerseMarkChange& change) {
  mark_ = copyVerseMarkWith(mark_, change);
  saveVerseMark(controller_, mark_);
  rebuild();
}

// With this sheet as the timer's context, a rebuild still waiting is dropped if the sheet is
// destroyed. Two changes in quick succession queue two rebuilds, and the second simply replaces
// the body made by the first.
void VerseActionSheet::rebuild() {
  // Later than the click that asked for it: the clicked button goes with the old body.
  QTimer::singleShot(0, this, guarded([this] {
                       while (QLayoutItem* item = bodyColumn_->takeAt(0)) {
                         // The column holds widgets and no nested layouts, so deleting each widget
                         // and its item empties it. Direct deletion works here because the click
                         // handler has already returned.
                         delete item->widget();
                         delete item;
                       }
                       buildBody();
                     }));
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer would skip this
// function. The memo is saved before the dismissal, while the text field surely still exists.
void VerseActionSheet::close() {
  saveMemoIfChanged();
  // sheet_ is unset until showVerseActionSheet() passes it in; before that there is nothing to
  // dismiss.
  if (sheet_) sheet_->dismiss(true);
}

QWidget* VerseActionSheet::section(const QString& text, QWidget* action) {
  auto* head = new QWidget(body_);
  auto* row = new QHBoxLayout(head);
  row->setContentsMargins(0, 8, 0, 0);
  row->addWidget(heading(text, head), 1);
  // Adding the button to this row moves it from body_ to the heading widget, so both are deleted
  // together on a rebuild.
  if (action) row->addWidget(action);
  bodyColumn_->addWidget(head);
  return head;
}

// Fills the empty body from mark_ and the linked modules, top to bottom. It adds without clearing,
// so on a later call the column must have been emptied first, as rebuild() does.
void VerseActionSheet::buildBody() {
  const auto& theme = currentTheme();
  const QString label = verseRefLabel(controller_, book_, chapter_, row_.verse);
  auto* title = new QLabel(label, body_);
  title->setObjectName(QStringLiteral("verse-sheet-title"));
  setTextRole(title, TextRole::titleLarge);
  bodyColumn_->addWidget(title);
  auto* text = new QLabel(body_);
  text->setObjectName(QStringLiteral("verse-sheet-text"));
  // Plain text keeps a verse containing characters such as "<" from being read as markup.
  text->setTextFormat(Qt::PlainText);
  text->setText(row_.text);
  setTextRole(text, TextRole::bodyLarge);
  text->setWordWrap(true);
  const int line = text->fontMetrics().lineSpacing();
  text->setMaximumHeight(line * 4 + 2);  // four lines; the rest is cut
  bodyColumn_->addWidget(text);

  // Bookmark, underline, stars.
  auto* marks = new QWidget(body_);
  auto* marksFlow = new FlowLayout(marks, 8, 8);
  marksFlow->setContentsMargins(0, 0, 0, 0);
  auto* bookmark =
      new MarkChip(localize("책갈피"), ReaderIcon::bookmark, ReaderIcon::bookmarkFilled, mark_.bookmark, marks);
  bookmark->setObjectName(QStringLiteral("mark-bookmark"));
  // Connected to toggled, which carries the new state, so the handler sets the mark to that value
  // instead of flipping mark_ itself.
  connect(bookmark, &QAbstractButton::toggled, this, guarded([this](bool on) {
            VerseMarkChange c;
            c.bookmark = on;
            changeMark(c);
          }));
  marksFlow->addWidget(bookmark);
  auto* underline =
      new MarkChip(localize("밑줄"), ReaderIcon::underline, ReaderIcon::underline, mark_.underline, marks);
  underline->setObjectName(QStringLiteral("mark-underline"));
  connect(underline, &QAbstractButton::toggled, this, guarded([this](bool on) {
            VerseMarkChange c;
            c.underline = on;
            changeMark(c);
          }));
  marksFlow->addWidget(underline);
  marksFlow->addWidget(new StarPicker(
      mark_.stars,
      [this](int stars) {
        VerseMarkChange c;
        c.stars = stars;
        changeMark(c);
      },
      marks));
  bodyColumn_->addWidget(marks);

  // Highlighter swatches.
  auto* colors = new QWidget(body_);
  auto* colorRow = new QHBoxLayout(colors);
  colorRow->setContentsMargins(0, 0, 0, 0);
  colorRow->setSpacing(10);
  auto* highlighter = new QLabel(localize("형광펜"), colors);
  setTextRole(highlighter, TextRole::labelLarge);
  colorRow->addWidget(highlighter);
  for (HighlightColor color : kHighlightColors) {
    // Fixed for the life of this swatch and captured by its click handler; it stays correct
    // because every change of colour goes through changeMark(), which rebuilds the row.
    const bool chosen = mark_.highlight == color;
    auto* swatch = new Swatch(highlightColorValue(color), 16, chosen, colors);
    swatch->setObjectName(QStringLiteral("highlight-") + highlightColorName(color));
    swatch->setToolTip(localize("형광펜 {0}", {highlightColorLabel(color)}));
    connect(swatch, &QAbstractButton::clicked, this, guarded([this, color, chosen] {
              VerseMarkChange c;
              // A click on the chosen colour removes it. Removal needs its own flag, because a
              // change with no highlight set, as the bookmark chip sends, leaves the colour as it
              // is.
              if (chosen)
                c.clearHighlight = true;
              else
                c.highlight = color;
              changeMark(c);
            }));
    colorRow->addWidget(swatch);
  }
  colorRow->addStretch(1);
  bodyColumn_->addWidget(colors);

  // The action row.
  auto* tiles = new QWidget(body_);
  auto* tileFlow = new FlowLayout(tiles, 4, 8);
  tileFlow->setContentsMargins(0, 4, 0, 4);
  // If the widget the sheet was opened for is gone, the layout counts as narrow, so the study
  // guide tile can still appear.
  const bool wide = context_ && readerWidth(context_.data()) >= kReaderWideWidth;
  for (VerseAction action : verseActions(controller_, book_, chapter_, wide)) {
    const QString label = verseActionLabel(action);
    auto* tile = new VerseActionButton(QIcon(readerIconPixmap(verseActionIcon(action), Qt::black, 24)), label,
                                       guarded([this, action] { runAction(action); }), tiles);
    tile->setObjectName(QStringLiteral("action-") + label);
    tileFlow->addWidget(tile);
  }
  bodyColumn_->addWidget(tiles);

  addLinkedSections();
  Q_UNUSED(theme);
}

// Works in two steps: copy and share finish in the first switch and leave the sheet open, the
// others close it and then run in the second. Everything the second step needs is copied to locals
// up front, because members may not be read after close().
void VerseActionSheet::runAction(VerseAction action) {
  const int verse = row_.verse;
  const QString label = verseRefLabel(controller_, book_, chapter_, verse);
  QWidget* context = context_ ? context_.data() : nullptr;
  AppController& controller = controller_;
  const int book = book_, chapter = chapter_;
  switch (action) {
    case VerseAction::copy: {
      QGuiApplication::clipboard()->setText(verseCopyText(row_.text, label));
      // The message comes one event loop turn later, when the sheet may already be gone or hidden.
      // The guarded pointer covers the first case and the visibility test the second; either way
      // no message is shown.
      QPointer<VerseActionSheet> self(this);
      QTimer::singleShot(0, this, guarded([self, label] {
                           if (self && self->isVisible()) appMessenger().show(localize("{0} 복사했습니다", {label}));
                         }));
      return;
    }
    case VerseAction::share: shareText(verseCopyText(row_.text, label)); return;
    default: break;
  }
  // Every other action leaves the sheet first; `this` is gone afterwards.
  close();
  switch (action) {
    case VerseAction::select: toggleVerseSelection(controller, verse); break;
    // Passing no existing sticky makes the editor start a new one, even if the verse already has
    // one.
    case VerseAction::sticky: openStickyEditor(context, controller, std::nullopt, book, chapter, verse); break;
    case VerseAction::note:
      appendPassageToNote(context, controller, formatVersesForCopy(controller, book, chapter, {verse}));
      break;
    case VerseAction::compare: {
      QVariantMap values = verseValues(book, chapter, verse);
      // The single verse is also passed as a list of one, under its own key.
      values.insert(QStringLiteral("verses"), QVariantList{verse});
      openRoute(context, controller, QStringLiteral("reader/version-compare"), {{}, values});
      break;
    }
    case VerseAction::original:
      openRoute(context, controller, QStringLiteral("original/word-sheet"), {{}, verseValues(book, chapter, verse)});
      break;
    case VerseAction::studyGuide:
      // Set before the pane opens, since the route gets no verse of its own.
      setFocusedVerse(controller, verse);
      openRoute(context, controller, QStringLiteral("study/pane"));
      break;
    case VerseAction::listenHere: toggleListening(controller, verse); break;
    // Both returned in the first switch; they are listed so that this one still names every
    // action.
    case VerseAction::copy:
    case VerseAction::share: break;
  }
}

// Adds the sections that other modules supply, each depending on its links or data being there:
// people and places, topics, notes, then cross references.
void VerseActionSheet::addLinkedSections() {
  const int verse = row_.verse;
  // People and places: the heading only with the panel under it, the map
  // button only with the map it opens.
  const auto& study = studyLinks();
  if (study.hasFactsModule && study.versePeoplePanel && study.hasFactsModule(controller_)) {
    // Stays null without the map route, and section() then makes a heading with no button.
    QPushButton* map = nullptr;
    if (hasRoute(controller_, QStringLiteral("atlas/chapter-map"))) {
      map = new QPushButton(localize("이 장 지도"), body_);
      map->setObjectName(QStringLiteral("chapter-map"));
      map->setIcon(readerIcon(ReaderIcon::map, currentTheme().scheme.primary, 18));
      setButtonStyle(map, "text");
      connect(map, &QPushButton::clicked, this, guarded([this] {
                // Context and controller are copied before close(), because the captured sheet may
                // not be used after it.
                QWidget* context = context_.data();
                AppController& controller = controller_;
                close();
                openRoute(context, controller, QStringLiteral("atlas/chapter-map"));
              }));
    }
    section(localize("인물·지명"), map);
    if (QWidget* panel = study.versePeoplePanel(controller_, book_, chapter_, verse)) {
      bodyColumn_->addWidget(panel);
      // A chip opens its person's or place's page (its own handler runs first); the sheet steps aside for it.
      for (auto* chip : panel->findChildren<QPushButton*>())
        connect(chip, &QPushButton::clicked, this, guarded([this] { close(); }));
    }
  }
  // Topics.
  const auto& search = searchLinks();
  if (search.hasTopicalIndex && search.hasTopicalIndex(controller_)) {
    section(localize("주제"));
    if (search.verseTopicChips)
      if (QWidget* chips = search.verseTopicChips(controller_, book_, chapter_, verse, 10))
        bodyColumn_->addWidget(chips);
  }
  // Notes that contain the verse.
  if (controller_.userDatabase) {
    // Looked up again on every rebuild, so the list follows notes changed in the meantime.
    const auto notes = notesForVerse(*controller_.userDatabase, book_, chapter_, verse);
    if (!notes.empty()) {
      // The heading counts all the notes found, although at most kNotesShown rows follow.
      section(localize("이 절이 든 노트 {0}", {QString::number(notes.size())}));
      for (size_t i = 0; i < notes.size() && i < static_cast<size_t>(kNotesShown); ++i) {
        auto* row = new ListRow(IconKind::note, noteDisplayTitle(notes[i]), {}, body_);
        row->setObjectName(QStringLiteral("verse-note-row"));
        // The note is copied into the handler, because the vector is gone by the time a row is
        // clicked.
        connect(row, &ListRow::clicked, this, guarded([this, note = notes[i]] {
                  QWidget* context = context_.data();
                  AppController& controller = controller_;
                  close();
                  openRoute(context, controller, QStringLiteral("notes/editor"), {note.uid, {}});
                }));
        bodyColumn_->addWidget(row);
      }
    }
  }
  // Cross references.
  const auto& original = originalLinks();
  // Declared outside the try block because the rows are built after it, once the lookups have
  // succeeded.
  int total = 0;
  std::vector<CrossReference> targets;
  // A short list is loaded at first; the "more" button raises the limit for the next build.
  const int limit = showAllCrossReferences_ ? kCrossReferencesAll : kCrossReferencesShown;
  try {
    // A missing link or an empty answer counts as zero, which leaves the section out.
    total = original.countCrossReferences
                ? original.countCrossReferences(controller_, book_, chapter_, verse).value_or(0)
                : 0;
    if (total > 0 && original.crossReferencesForVerse)
      targets = original.crossReferencesForVerse(controller_, book_, chapter_, verse, limit);
  } catch (const std::exception&) {
    // A cross-reference file that cannot be read becomes one line; the sheet stays.
    auto* failure = new QLabel(errorText(std::current_exception()), body_);
    failure->setObjectName(QStringLiteral("cross-references-error"));
    failure->setWordWrap(true);
    setTextRole(failure, TextRole::bodySmall);
    bodyColumn_->addWidget(failure);
    // The count may have succeeded before the list failed; clearing it keeps a heading without
    // rows from appearing under the error line.
    total = 0;
  }
  if (total > 0 && original.crossReferencesForVerse) {
    std::map<int, QString> abbreviations;
    // Collected once for all rows, as crossReferenceLabel() looks books up by id.
    for (const auto& info : controller_.state<ReaderState>().books) abbreviations[info.id] = info.abbreviation;
    section(localize("관주 {0}", {QString::number(total)}));
    const auto& version = controller_.state<ReaderState>().currentVersion;
    for (const auto& target : targets) {
      // Without a current version, or when it lacks the verse, the row shows the reference with no
      // text.
      const QString subtitle =
          version ? version->lookupVerseText(target.book, target.chapter, target.verse).value_or(QString()) : QString();
      auto* row = new ListRow(std::nullopt, crossReferenceLabel(target, abbreviations), subtitle, body_);
      row->setObjectName(QStringLiteral("cross-reference-row"));
      // The label can be null, so it is tested first. The text is cut after two lines: a line
      // spacing of 20 px gives 42 px.
      if (row->subtitleLabel()) {
        row->subtitleLabel()->setWordWrap(true);
        row->subtitleLabel()->setMaximumHeight(row->subtitleLabel()->fontMetrics().lineSpacing() * 2 + 2);
      }
      // The target is captured by value, as the loop's vector does not outlive this function.
      connect(row, &ListRow::clicked, this, guarded([this, target] {
                AppController& controller = controller_;
                close();
                goToChapter(controller, target.book, target.chapter, target.verse);
              }));
      bodyColumn_->addWidget(row);
    }
    // With 30 references and 5 loaded, the button offers all 30. After a click it does not return,
    // even if the higher limit still leaves some out.
    if (!showAllCrossReferences_ && total > static_cast<int>(targets.size())) {
      auto* more = new QPushButton(moreCrossReferencesLabel(total), body_);
      more->setObjectName(QStringLiteral("cross-references-more"));
      setButtonStyle(more, "text");
      connect(more, &QPushButton::clicked, this, guarded([this] {
                // Kept in the sheet and not in the body, so the long list stays open when a later
                // mark change rebuilds everything.
                showAllCrossReferences_ = true;
                rebuild();
              }));
      bodyColumn_->addWidget(more, 0, Qt::AlignLeft);
    }
  }
}

// The content has to exist before the sheet that shows it, so the two are linked in a second step.
// The returned sheet is already open.
BottomSheet* showVerseActionSheet(QWidget* context, AppController& controller, const VerseRow& row) {
  auto* content = new VerseActionSheet(controller, row, context);
  // As tall as its content (the scroll area's size hint), up to the window's
  // height less the sheet's top margin; the rest scrolls. No minimum height:
  // one taken from the window at opening would overflow a window made smaller.
  BottomSheetOptions options;
  options.maxHeightFraction = 1.0;
  options.draggable = true;
  BottomSheet* sheet = BottomSheet::open(context, content, options);
  // From here on close() can dismiss the sheet. The connection below uses the content as its
  // context, so it ends when the content is destroyed.
  content->setSheet(sheet);
  // Dismissed by the scrim, Escape or a drag: the typed memo is kept.
  QObject::connect(sheet, &BottomSheet::closed, content, guarded([content] { content->saveMemoIfChanged(); }));
  return sheet;
}

}  // namespace tarvene
