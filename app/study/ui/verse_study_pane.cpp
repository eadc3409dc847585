/*
 * Shows one verse of the open chapter with its text, a line of mark controls and a column of study
 * sections. studyPaneVerse picks the verse, build makes the page, and addSections appends the
 * sections that have something to offer. Changes are answered by their size: a changed mark
 * updates the buttons in place, changed records refill only their own slot, and a changed shapeKey
 * or module schedules a rebuild of the whole content. While such a rebuild is pending the smaller
 * updates are skipped, since it reads the same data anyway.
 */
#include "study/ui/verse_study_pane.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/ui/flow_layout.h"
#include "core/ui/list_row.h"
#include "core/ui/shown_scroll_area.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "modules/manager/module_page_model.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "notes/note_links.h"
#include "original/original_links.h"
#include "original/study_section.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/annotations/annotation_records_ops.h"
#include "reader/data/book_list.h"
#include "reader/data/copy_text.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/ui/reader_layout.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/star_picker.h"
#include "reader/ui/sticky_card.h"
#include "reader/ui/sticky_editor.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/verse_paragraph_model.h"
#include "reader/ui/verse_selection.h"
#include "search/topical_index.h"
#include "search/ui/verse_topic_chips.h"
#include "study/study_links.h"
#include "study/ui/commentary_entry_tile.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// A filled circle of radius 12 in a highlighter colour, with a check mark on
// the verse's current colour.
class HighlightSwatch : public QAbstractButton {
 public:
  HighlightSwatch(const QColor& color, bool chosen, QWidget* parent)
      : QAbstractButton(parent), color_(color), chosen_(chosen) {
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
  }
  bool chosen() const { return chosen_; }
  // Repaints only on a real change, because updateMarkControls calls this for the whole row of
  // swatches after a mark change.
  void setChosen(bool chosen) {
    if (chosen == chosen_) return;
    chosen_ = chosen;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    // The circle is centred in the fixed 28-pixel square, 2 + 24 + 2, and so is the 16-pixel check
    // mark, 6 + 16 + 6. A change of one size needs the matching offset.
    p.drawEllipse(QRectF(2, 2, 24, 24));
    // QColor ignores the alpha part of a plain RGB number, so the mark is drawn opaque although no
    // alpha is given.
    if (chosen_) p.drawPixmap(QPointF(6, 6), readerIconPixmap(ReaderIcon::check, QColor(0x1D1D1F), 16));
  }

 private:
  QColor color_;
  bool chosen_;
};

QToolButton* iconButton(QWidget* parent, const char* name, ReaderIcon icon, const QString& tooltip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(readerIcon(icon, currentTheme().ink(), 22));
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  b->setAutoRaise(true);
  return b;
}

// The parent may be null, as it is for the buttons that the section methods hand to a
// StudySection.
QPushButton* textAction(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  setButtonStyle(b, "text");
  return b;
}

QIcon sectionIcon(ReaderIcon icon) { return readerIcon(icon, currentTheme().scheme.primary, 18); }

}  // namespace

// The focused verse counts only if the chapter has a row for it. With rows 1 to 31, a focus on 7
// gives 7, while a focus on 40 or none at all gives the first row's verse. No rows give nullopt,
// which build and shapeKey treat as no verse.
std::optional<int> studyPaneVerse(const std::vector<VerseRow>& rows, std::optional<int> focusedVerse) {
  if (rows.empty()) return std::nullopt;
  if (focusedVerse)
    for (const VerseRow& row : rows)
      if (row.verse == *focusedVerse) return *focusedVerse;
  return rows.front().verse;
}

VerseStudyPane::VerseStudyPane(AppController& controller, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), controller_(controller), onClose_(std::move(onClose)), commentary_(controller) {
  setObjectName(QStringLiteral("study-pane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The changed signal says nothing about what changed, so the key decides whether this pane is
  // concerned.
  connect(&controller, &AppController::changed, this, guarded([this] {
    if (shapeKey() != builtKey_) scheduleRebuild();
  }));
  connect(&notices(controller), &Notices::annotationsChanged, this,
          guarded([this](const AnnotationChange& change) { onAnnotations(change); }));
  connect(&notices(controller), &Notices::noteChanged, this, guarded([this] {
    if (!rebuild_.pending()) fillRecords();
  }));
  // A sync merge or a backup import may have changed any mark, sticky or note.
  connect(&notices(controller), &Notices::userDataRestored, this, guarded([this] {
    if (rebuild_.pending()) return;
    updateMarkControls();
    fillRecords();
  }));
  // A module file replaced under the same id and version (a reinstall) is news too.
  moduleListener_ = controller.addModuleListener([this](const QString&) { scheduleRebuild(); });
  // Built directly and not scheduled, so the pane has its content and a builtKey_ to compare with
  // as soon as it exists.
  rebuildNow();
}

// The listener's lambda holds this pane, and unlike the signal connections above it is not dropped
// by Qt when the pane goes, so it has to be removed by hand.
VerseStudyPane::~VerseStudyPane() { controller_.removeModuleListener(moduleListener_); }

void VerseStudyPane::scheduleRebuild() { rebuild_.schedule(); }

// Ignores changes outside the shown chapter and verse. The memo is part of the mark, so its text
// is compared with shownMemo_: a new highlight colour updates the buttons alone, while an edited
// memo also refills the records.
void VerseStudyPane::onAnnotations(const AnnotationChange& change) {
  const auto& state = controller_.state<ReaderState>();
  if (rebuild_.pending() || !shownVerse_ || !change.inChapter(state.book, state.chapter) ||
      !change.touches(*shownVerse_))
    return;
  if (change.has(AnnotationKind::mark)) updateMarkControls();
  const VerseMark mark = verseMarkOrEmpty(controller_, *shownVerse_);
  if (change.has(AnnotationKind::sticky) || change.has(AnnotationKind::noteLink) || mark.note != shownMemo_)
    fillRecords();
}

// Brings the controls made by controls() in line with the stored mark without replacing them, so
// keyboard focus and scroll position stay. The setChecked calls do not emit clicked, so they do
// not run the handlers that write to the store.
void VerseStudyPane::updateMarkControls() {
  if (!shownVerse_) return;
  const VerseMark mark = verseMarkOrEmpty(controller_, *shownVerse_);
  // A clicked checkable button has turned itself over already: its icon and text follow here.
  if (bookmark_) {
    const QString tip = mark.bookmark ? localize("책갈피 빼기") : localize("책갈피");
    bookmark_->setIcon(
        readerIcon(mark.bookmark ? ReaderIcon::bookmarkFilled : ReaderIcon::bookmark, currentTheme().ink(), 22));
    bookmark_->setToolTip(tip);
    bookmark_->setAccessibleName(tip);
    bookmark_->setChecked(mark.bookmark);
  }
  if (underline_) {
    const QString tip = mark.underline ? localize("밑줄 지우기") : localize("밑줄");
    underline_->setToolTip(tip);
    underline_->setAccessibleName(tip);
    underline_->setChecked(mark.underline);
  }
  // controls() adds the swatches in the order of kHighlightColors, so the index alone links a
  // swatch to its colour. The cast relies on that list holding nothing but HighlightSwatch
  // objects.
  for (size_t i = 0; i < swatches_.size() && i < kHighlightColors.size(); ++i)
    if (swatches_[i])
      static_cast<HighlightSwatch*>(swatches_[i].data())->setChosen(mark.highlight == kHighlightColors[i]);
  if (stars_ && stars_->stars() != mark.stars) stars_->setStars(mark.stars);  // each set repaints three stars
}

// Joins what the page was built from into one text; for book 43, chapter 3, verse 16 it begins
// "43|3|16|". The focused verse enters through studyPaneVerse, so a focus that leads to the same
// verse changes nothing. A new input read by build belongs here too, unless it has a notice of its
// own.
QString VerseStudyPane::shapeKey() const {
  const auto& state = controller_.state<ReaderState>();
  const auto& theme = currentTheme();
  QStringList key{QString::number(state.book),
                  QString::number(state.chapter),
                  QString::number(studyPaneVerse(state.rows, state.flashVerse).value_or(-1)),
                  state.currentVersion ? state.currentVersion->id : QString(),
                  QString::number(state.rows.size()),
                  QString::number(static_cast<int>(uiLang())),
                  QString::number(theme.ink().rgba()),
                  QString::number(theme.scheme.primary.rgba())};
  // The version stands next to the id, so a module updated under the same id gives a new key.
  if (controller_.moduleManager)
    for (const InstalledModule& m : controller_.moduleManager->installed()) key << m.id + QLatin1Char('@') + m.version;
  return key.join(QLatin1Char('|'));
}

void VerseStudyPane::rebuildNow() {
  // A direct call makes a queued rebuild pointless, so it is dropped and the page is not built
  // twice.
  rebuild_.cancel();
  builtKey_ = shapeKey();
  // The scroll position and the verse number have to be read before the old content is deleted and
  // build() changes shownVerse_.
  const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
  const std::optional<int> before = shownVerse_;
  // Rebuilds run from the event loop or a test, never inside a child's slot.
  delete content_.data();
  // build() returns before making a scroll area when there is no verse, and the check further down
  // relies on finding null then.
  scroll_ = nullptr;
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  build();
  // The position is kept only when the verse number is the same, as after a theme change or when
  // more cross references are shown; another number starts at the top.
  if (scroll_ && before == shownVerse_) {
    QScrollBar* bar = scroll_->verticalScrollBar();
    // A scroll bar clamps its value to its range, and the new area has no proper range until it is
    // laid out, so the value is set on the next turn of the event loop. With scroll_ as the
    // timer's context the call is dropped if the area has gone by then.
    QTimer::singleShot(0, scroll_, [bar, scrolled] { bar->setValue(scrolled); });
  }
}

QWidget* VerseStudyPane::header(QWidget* parent) {
  const auto& theme = currentTheme();
  auto* head = new QWidget(parent);
  auto* row = new QHBoxLayout(head);
  row->setContentsMargins(16, 8, 8, 8);
  row->setSpacing(8);
  auto* compass = new QLabel(head);
  compass->setPixmap(readerIconPixmap(ReaderIcon::compass, theme.scheme.primary, 20));
  row->addWidget(compass);
  auto* title = new QLabel(localize("본문 안내"), head);
  title->setObjectName(QStringLiteral("study-pane-heading"));
  setTextRole(title, TextRole::titleMedium);
  row->addWidget(title, 1);
  auto* close = iconButton(head, "study-pane-close", ReaderIcon::close, localize("본문 안내 닫기"));
  connect(close, &QToolButton::clicked, this, guarded([this] {
            // A callback given to the constructor replaces the default, which turns the guide
            // setting off through the controller.
            if (onClose_) {
              onClose_();
              return;
            }
            setShowGuide(controller_, false);
          }));
  row->addWidget(close);
  return head;
}

// Fills an empty content_ and sets shownVerse_, which updateMarkControls, onAnnotations and
// fillRecords depend on. rebuildNow has to have made content_ before this runs.
void VerseStudyPane::build() {
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto& state = controller_.state<ReaderState>();
  const std::optional<int> verse = studyPaneVerse(state.rows, state.flashVerse);
  if (!verse) {
    // An empty box: no chapter, no header.
    shownVerse_.reset();
    return;
  }
  // What the user opened belongs to one verse. expandedTiles_ holds positions in that verse's list
  // of notes, which would open unrelated tiles for another verse. A rebuild for the same verse
  // number keeps both.
  if (verse != shownVerse_) {
    crossRefsExpanded_ = false;
    expandedTiles_.clear();
    shownVerse_ = verse;
  }
  // The loop is sure to find a row, because studyPaneVerse returns only verses taken from these
  // rows. That is why row is used below without a null check.
  const VerseRow* row = nullptr;
  for (const VerseRow& r : state.rows)
    if (r.verse == *verse) {
      row = &r;
      break;
    }
  column->addWidget(header(content_));
  auto* divider = new QFrame(content_);
  divider->setFrameShape(QFrame::HLine);
  divider->setProperty("role", QStringLiteral("divider"));
  divider->setFixedHeight(1);
  column->addWidget(divider);

  scroll_ = new ShownScrollArea(content_);
  scroll_->setObjectName(QStringLiteral("study-pane-scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(scroll_);
  inner->setObjectName(QStringLiteral("study-pane-content"));
  auto* body = new QVBoxLayout(inner);
  body->setContentsMargins(16, 12, 16, 20);
  body->setSpacing(10);
  // Filled inside the area, which measures only once shown.
  scroll_->setWidget(inner);

  const QString label = verseRefLabel(controller_, state.book, state.chapter, *verse);
  auto* title = new QLabel(label, inner);
  title->setObjectName(QStringLiteral("study-pane-title"));
  setTextRole(title, TextRole::titleLarge);
  QFont semibold = title->font();
  semibold.setWeight(QFont::DemiBold);
  title->setFont(semibold);
  body->addWidget(title);
  auto* text = new QLabel(inner);
  text->setObjectName(QStringLiteral("study-pane-text"));
  setTextRole(text, TextRole::bodyLarge);
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The label is rich text only for the sake of the line height, so the verse has to be escaped; a
  // "<" in it would otherwise be read as the start of a tag.
  text->setText(QStringLiteral("<div style=\"line-height: 160%\">%1</div>").arg(row->text.toHtmlEscaped()));
  body->addWidget(text);
  body->addWidget(controls(inner, *verse, label, row->text));
  addSections(inner, *verse);
  body->addStretch(1);
  column->addWidget(scroll_, 1);
}

QWidget* VerseStudyPane::controls(QWidget* parent, int verse, const QString& label, const QString& text) {
  const VerseMark mark = verseMarkOrEmpty(controller_, verse);
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("study-pane-controls"));
  auto* flow = new FlowLayout(row, 4, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  // Each change is stored at once; the store's notice brings the line up to date.
  auto current = [this, verse] { return verseMarkOrEmpty(controller_, verse); };
  // Works from the mark as stored at the moment of the click, not from the copy taken when the
  // page was built. A change sets a single field, so a new star count keeps a bookmark or colour
  // that was set in the meantime.
  auto change = [this, current](VerseMarkChange c) { saveVerseMark(controller_, copyVerseMarkWith(current(), c)); };

  auto* bookmark = iconButton(row, "study-bookmark", mark.bookmark ? ReaderIcon::bookmarkFilled : ReaderIcon::bookmark,
                              mark.bookmark ? localize("책갈피 빼기") : localize("책갈피"));
  bookmark->setCheckable(true);
  bookmark->setChecked(mark.bookmark);
  // Flips the stored value and not the button's checked state, which the click has already turned
  // over by the time this runs.
  connect(bookmark, &QToolButton::clicked, this, guarded([change, current] {
            VerseMarkChange c;
            c.bookmark = !current().bookmark;
            change(c);
          }));
  flow->addWidget(bookmark);
  bookmark_ = bookmark;
  auto* underline = iconButton(row, "study-underline", ReaderIcon::underline,
                               mark.underline ? localize("밑줄 지우기") : localize("밑줄"));
  underline->setCheckable(true);
  underline->setChecked(mark.underline);
  connect(underline, &QToolButton::clicked, this, guarded([change, current] {
            VerseMarkChange c;
            c.underline = !current().underline;
            change(c);
          }));
  flow->addWidget(underline);
  underline_ = underline;
  // The old swatches went with the previous content, so the list starts again from empty to keep
  // its indices equal to those of kHighlightColors.
  swatches_.clear();
  for (HighlightColor color : kHighlightColors) {
    const bool chosen = mark.highlight == color;
    auto* swatch = new HighlightSwatch(highlightColorValue(color), chosen, row);
    swatch->setObjectName(QStringLiteral("study-highlight-") + highlightColorName(color));
    swatch->setToolTip(localize("형광펜 {0}", {highlightColorLabel(color)}));
    swatches_.emplace_back(swatch);
    connect(swatch, &QAbstractButton::clicked, this, guarded([change, color, swatch] {
              VerseMarkChange c;
              // Clicking the colour that is already chosen takes the highlight off, and another
              // colour replaces it. chosen() stays right between rebuilds because
              // updateMarkControls sets it after a change.
              if (swatch->chosen())
                c.clearHighlight = true;
              else
                c.highlight = color;
              change(c);
            }));
    flow->addWidget(swatch);
  }
  stars_ = new StarPicker(
      mark.stars,
      [change](int stars) {
        VerseMarkChange c;
        c.stars = stars;
        change(c);
      },
      row);
  flow->addWidget(stars_);

  const auto& state = controller_.state<ReaderState>();
  // Copied for the handlers below, so a sticky or note goes to the chapter this page was built for
  // even if the reader has moved on before the rebuild.
  const int book = state.book, chapter = state.chapter;
  auto* sticky = iconButton(row, "study-sticky", ReaderIcon::stickyNote, localize("포스트잇 붙이기"));
  connect(sticky, &QToolButton::clicked, this, guarded([this, book, chapter, verse] {
            openStickyEditor(this, controller_, std::nullopt, book, chapter, verse);
          }));
  flow->addWidget(sticky);
  auto* note = iconButton(row, "study-note", ReaderIcon::noteAdd, localize("노트에 넣기"));
  connect(note, &QToolButton::clicked, this, guarded([this, book, chapter, verse] {
            appendPassageToNote(this, controller_, formatVersesForCopy(controller_, book, chapter, {verse}));
          }));
  flow->addWidget(note);
  auto* copy = iconButton(row, "study-copy", ReaderIcon::copy, localize("절 복사"));
  connect(copy, &QToolButton::clicked, this, guarded([this, label, text] {
            QGuiApplication::clipboard()->setText(verseCopyText(text, label));
            // The write is done once the event loop turns; the pane may be gone by then.
            QPointer<VerseStudyPane> self(this);
            QTimer::singleShot(0, this, guarded([self, label] {
                                 if (self && self->isVisible())
                                   appMessenger().show(localize("{0} 복사했습니다", {label}));
                               }));
          }));
  flow->addWidget(copy);
  auto* menu = iconButton(row, "study-verse-menu", ReaderIcon::moreDots, localize("절 메뉴 (메모·여러 절 고르기)"));
  connect(menu, &QToolButton::clicked, this, guarded([this, verse] {
            // Looks the row up again at the click, because the rows may have been replaced since
            // the page was built. If the verse is no longer there, the click does nothing.
            for (const VerseRow& r : controller_.state<ReaderState>().rows)
              if (r.verse == verse) {
                showVerseActionSheet(this, controller_, r);
                return;
              }
          }));
  flow->addWidget(menu);
  return row;
}

void VerseStudyPane::addSections(QWidget* parent, int verse) {
  // Relies on the caller having given the parent a QVBoxLayout, as build() does. The chapter must
  // also have at least one row, because the first row's verse is read further down without a
  // check.
  auto* body = static_cast<QVBoxLayout*>(parent->layout());
  const auto& state = controller_.state<ReaderState>();
  const int book = state.book, chapter = state.chapter;
  // These links are optional hooks: one that is not set leaves out its section or part, so they
  // are tested before they are called.
  const auto& study = studyLinks();

  // 1. The chapter's summary, once a summary module has one.
  if (study.chapterSummaryTile)
    if (QWidget* tile = study.chapterSummaryTile(controller_, book, chapter)) {
      QPushButton* whole = nullptr;
      if (hasRoute(controller_, QStringLiteral("study/chapter-summaries"))) {
        whole = textAction(nullptr, "study-summary-book", localize("책 전체"));
        connect(whole, &QPushButton::clicked, this, guarded([this, book] {
                  openRoute(this, controller_, QStringLiteral("study/chapter-summaries"),
                            {{}, {{QStringLiteral("book"), book}}});
                }));
      }
      auto* section = new StudySection(localize("이 장 요약"), sectionIcon(ReaderIcon::document), whole, parent);
      section->setObjectName(QStringLiteral("study-summary"));
      section->addContent(tile);
      body->addWidget(section);
    }

  // 2. The user's memo, stickies and linked notes, in a slot of their own
  // that a change of them fills again.
  records_ = new QWidget(parent);
  // fillRecords adds to this layout, so it has to be in place before the call below, as does
  // shownVerse_, which build() sets earlier.
  auto* slot = new QVBoxLayout(records_);
  slot->setContentsMargins(0, 0, 0, 0);
  slot->setSpacing(0);
  body->addWidget(records_);
  fillRecords();

  // 3. Commentary, always.
  body->addWidget(commentarySection(parent, verse, state.rows.front().verse));

  // 4. People and places, once a facts module is installed and the panel
  // that shows them is part of the build.
  if (study.hasFactsModule && study.versePeoplePanel && study.hasFactsModule(controller_)) {
    QPushButton* map = nullptr;
    if (hasRoute(controller_, QStringLiteral("atlas/chapter-map"))) {
      map = textAction(nullptr, "study-chapter-map", localize("이 장 지도"));
      connect(map, &QPushButton::clicked, this,
              guarded([this] { openRoute(this, controller_, QStringLiteral("atlas/chapter-map")); }));
    }
    auto* section = new StudySection(localize("인물·지명"), sectionIcon(ReaderIcon::map), map, parent);
    section->setObjectName(QStringLiteral("study-people"));
    // A null panel is accepted; the section then stands with its heading alone.
    if (QWidget* panel = study.versePeoplePanel(controller_, book, chapter, verse)) section->addContent(panel);
    body->addWidget(section);
  }

  // 5. Topics of the topical index.
  bool hasIndex = false;
  try {
    hasIndex = openTopicalIndex(controller_) != nullptr;
  } catch (const std::exception&) {
    hasIndex = false;  // an index that cannot be opened is left out, like a missing one
  }
  if (hasIndex) {
    auto* section = new StudySection(localize("주제"), sectionIcon(ReaderIcon::search), nullptr, parent);
    section->setObjectName(QStringLiteral("study-topics"));
    section->addContent(new VerseTopicChips(controller_, book, chapter, verse, kTopics));
    body->addWidget(section);
  }

  // 6. Cross references, always.
  body->addWidget(crossReferenceSection(parent, verse));

  // 7. Original words, while an original-language Bible holds the book.
  const auto& original = originalLinks();
  if (original.hasOriginalTextBible && original.hasOriginalTextBible(controller_, book)) {
    QPushButton* details = nullptr;
    if (hasRoute(controller_, QStringLiteral("original/word-sheet"))) {
      details = textAction(nullptr, "study-words-details", localize("자세히"));
      connect(details, &QPushButton::clicked, this, guarded([this, book, chapter, verse] {
                openRoute(this, controller_, QStringLiteral("original/word-sheet"),
                          {{}, verseValues(book, chapter, verse)});
              }));
    }
    auto* section = new StudySection(localize("원어"), sectionIcon(ReaderIcon::globe), details, parent);
    section->setObjectName(QStringLiteral("study-original"));
    if (original.verseWordButtons)
      if (QWidget* words = original.verseWordButtons(controller_, book, chapter, verse)) section->addContent(words);
    body->addWidget(section);
  }
}

// Runs both while the page is built and later on its own when a note, sticky or memo changes. It
// empties the slot and fills it again, leaving the rest of the page and its scroll area in place.
void VerseStudyPane::fillRecords() {
  if (!records_ || !shownVerse_) return;
  // Only direct children are collected, because deleting a section deletes everything inside it. A
  // recursive list would go on to hold pointers to widgets that are already gone.
  for (QWidget* old : records_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete old;
  const auto& state = controller_.state<ReaderState>();
  const int book = state.book, chapter = state.chapter, verse = *shownVerse_;
  const auto& theme = currentTheme();
  const VerseMark mark = verseMarkOrEmpty(controller_, verse);
  // A memo of nothing but spaces counts as none, so it does not bring up the section by itself.
  const bool hasMemo = mark.note && !mark.note->trimmed().isEmpty();
  std::vector<Sticky> stickies;
  if (const auto it = state.stickies.find(verse); it != state.stickies.end()) stickies = it->second;
  std::vector<Note> notes;
  // Without a user database there are simply no linked notes; the memo and the stickies can still
  // show.
  if (controller_.userDatabase) notes = notesForVerse(*controller_.userDatabase, book, chapter, verse);
  if (hasMemo || !stickies.empty() || !notes.empty()) {
    auto* section = new StudySection(localize("내 기록"), sectionIcon(ReaderIcon::pencil), nullptr, records_);
    section->setObjectName(QStringLiteral("study-records"));
    if (hasMemo) {
      auto* memo = new QLabel(section);
      memo->setObjectName(QStringLiteral("study-memo"));
      memo->setTextFormat(Qt::PlainText);
      memo->setText(QStringLiteral("✎ ") + *mark.note);
      memo->setWordWrap(true);
      memo->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name()));
      section->addContent(memo);
    }
    if (!stickies.empty()) {
      auto* wrap = new QWidget(section);
      auto* flow = new FlowLayout(wrap, 8, 8);
      flow->setContentsMargins(0, 0, 0, 0);
      for (const Sticky& s : stickies) {
        // The sticky is captured by value, since the list it comes from is a local that ends with
        // this method.
        auto* card = new StickyCard(
            s, {}, guarded([this, s] { openStickyEditor(this, controller_, s, std::nullopt, std::nullopt, s.verse); }),
            6, wrap);
        flow->addWidget(card);
      }
      section->addContent(wrap);
    }
    for (const Note& note : notes) {
      auto* row = new ListRow(IconKind::note, noteDisplayTitle(note), {}, section);
      row->setObjectName(QStringLiteral("study-note-row"));
      // A long title must not widen the pane, so wrapping and the minimum width are switched off
      // and the text is shortened. The width comes from the pane's constant because the label has
      // not been laid out yet and has no useful width of its own.
      if (row->titleLabel()) {
        row->titleLabel()->setWordWrap(false);
        row->titleLabel()->setMinimumWidth(0);
        row->titleLabel()->setText(row->titleLabel()->fontMetrics().elidedText(noteDisplayTitle(note), Qt::ElideRight,
                                                                               kReaderStudyPaneWidth - 96));
      }
      // Only the note's uid is kept, so the editor is opened by key and not with the copy of the
      // note made here.
      connect(row, &ListRow::clicked, this,
              guarded([this, uid = note.uid] { openRoute(this, controller_, QStringLiteral("notes/editor"), {uid, {}}); }));
      section->addContent(row);
    }
    records_->layout()->addWidget(section);
  }

  // Stored exactly as it came, not trimmed, because onAnnotations compares it with the raw note of
  // the mark.
  shownMemo_ = mark.note;
  // A hidden widget takes no room in a box layout, so an empty slot does not add another 10-pixel
  // gap between its neighbours.
  records_->setVisible(hasMemo || !stickies.empty() || !notes.empty());
}

// Returns a section in all cases, with a message in place of notes when no commentary is
// installed, the file cannot be read, or the verse has none. firstVerse is the verse of the
// chapter's first row, and it is passed on to the matching of notes to the verse.
QWidget* VerseStudyPane::commentarySection(QWidget* parent, int verse, int firstVerse) {
  const bool installed = !installedModulesOfKind(controller_, QStringLiteral("commentary")).empty();
  QPushButton* whole = nullptr;
  if (installed && hasRoute(controller_, QStringLiteral("commentary/pane"))) {
    whole = textAction(nullptr, "study-commentary-chapter", localize("장 전체"));
    // The chapter's notes, opened at this verse's.
    connect(whole, &QPushButton::clicked, this, guarded([this, verse] {
              openRoute(this, controller_, QStringLiteral("commentary/pane"),
                        {QString(), {{QStringLiteral("verse"), verse}}});
            }));
  }
  auto* section = new StudySection(localize("주석"), sectionIcon(ReaderIcon::commentary), whole, parent);
  section->setObjectName(QStringLiteral("study-commentary"));
  if (!installed) {
    commentary_.entriesForChapter();  // lets go of a handle left from a removed module
    section->addContent(makeStudyMessage(localize("받은 주석이 없습니다. 자료 관리에서 받을 수 있습니다.")));
    if (controller_.moduleManager) {
      const auto missing = uninstalledRightsRequired(*controller_.moduleManager, QStringLiteral("commentary"));
      if (!missing.empty()) {
        // Only the first missing module is named; the sentence covers the others with its wording.
        const auto& first = missing.front();
        const QString title = localizedModuleTitle(first.id, first.title, titleLanguageOf(controller_));
        section->addContent(makeStudyMessage(
            localize("{0} 등 일부 자료는 저작권 문제로 들어 있지 않습니다 — 자료 관리 › 파일 가져오기", {title})));
      }
    }
    return section;
  }
  std::vector<CommentaryEntry> chapter;
  try {
    chapter = commentary_.entriesForChapter();
  } catch (const std::exception&) {
    // A commentary file that cannot be read spoils only this section.
    section->addContent(makeStudyMessage(errorText(std::current_exception())));
    return section;
  }
  const auto matching = commentaryEntriesOfVerse(chapter, verse, firstVerse, kCommentaryTiles);
  if (matching.empty()) section->addContent(makeStudyMessage(localize("이 절의 주석이 없습니다.")));
  for (size_t i = 0; i < matching.size(); ++i) {
    auto* tile = new CommentaryEntryTile(matching[i]);
    // Restored before the signal is connected, so this call does not write back into
    // expandedTiles_. The index is a usable key because build() clears the set when the verse
    // number changes.
    tile->setExpanded(expandedTiles_.count(i) > 0);
    connect(tile, &CommentaryEntryTile::toggled, this, [this, i](bool open) {
      if (open)
        expandedTiles_.insert(i);
      else
        expandedTiles_.erase(i);
    });
    section->addContent(tile);
  }
  if (CommentaryModule* module = commentary_.openCommentary()) {
    // The title in the UI language, else the Korean one, else the module's id.
    auto titled = [&](const QString& code) {
      const auto it = module->titles().find(code);
      return it != module->titles().end() ? it->second : QString();
    };
    // A module with neither of the two titles is captioned by its id, so the caption is not left
    // blank.
    QString title = titled(uiLangCode(uiLang()));
    if (title.isEmpty()) title = titled(QStringLiteral("ko"));
    auto* caption = new QLabel(title.isEmpty() ? module->id() : title);
    caption->setObjectName(QStringLiteral("study-commentary-caption"));
    setTextRole(caption, TextRole::labelSmall);
    caption->setProperty("inkRole", QStringLiteral("secondary"));
    section->addContent(caption);
  }
  return section;
}

// Tells three cases apart: no count means there is no cross-reference data, a count with no
// targets means the verse has none, and otherwise the targets become rows. A failure in either
// call replaces them all with its message.
QWidget* VerseStudyPane::crossReferenceSection(QWidget* parent, int verse) {
  const auto& state = controller_.state<ReaderState>();
  const int book = state.book, chapter = state.chapter;
  const auto& original = originalLinks();
  std::optional<int> counted;
  std::vector<CrossReference> targets;
  std::optional<QString> failure;
  const int limit = crossRefsExpanded_ ? kCrossReferencesAll : kCrossReferencesShown;
  try {
    if (original.countCrossReferences) counted = original.countCrossReferences(controller_, book, chapter, verse);
    // The targets are asked for only once there is a count, so missing data costs a single call.
    if (counted && original.crossReferencesForVerse)
      targets = original.crossReferencesForVerse(controller_, book, chapter, verse, limit);
  } catch (const std::exception&) {
    // A cross-reference file that cannot be read spoils only this section.
    failure = errorText(std::current_exception());
  }
  // The count may have succeeded before the targets failed, so it is set to zero on a failure to
  // keep a number out of the heading above an error message.
  const int count = failure ? 0 : counted.value_or(0);
  // The number carries its own leading space: 12 gives "관주 12", and 0 gives a plain "관주" with
  // nothing trailing.
  const QString suffix = count ? QStringLiteral(" ") + QString::number(count) : QString();
  auto* section = new StudySection(localize("관주{0}", {suffix}), sectionIcon(ReaderIcon::repeat), nullptr, parent);
  section->setObjectName(QStringLiteral("study-crossrefs"));
  if (failure) {
    section->addContent(makeStudyMessage(*failure));
    return section;
  }
  if (!counted) {
    section->addContent(makeStudyMessage(localize("받은 관주가 없습니다.")));
    return section;
  }
  if (targets.empty()) {
    section->addContent(makeStudyMessage(localize("이 절의 관주가 없습니다.")));
    return section;
  }
  std::map<int, QString> abbreviations;
  for (const auto& info : state.books) abbreviations[info.id] = info.abbreviation;
  const auto& version = state.currentVersion;
  for (const CrossReference& target : targets) {
    // The text comes from the Bible the reader has open. Without one, or when it lacks the verse,
    // the row keeps its reference and has an empty subtitle.
    const QString subtitle =
        version ? version->lookupVerseText(target.book, target.chapter, target.verse).value_or(QString()) : QString();
    auto* row = new ListRow(std::nullopt, crossReferenceLabel(target, abbreviations), subtitle, section);
    row->setObjectName(QStringLiteral("study-crossref-row"));
    if (row->titleLabel())
      row->titleLabel()->setStyleSheet(
          QStringLiteral("color: %1; font-weight: 600;").arg(currentTheme().scheme.primary.name()));
    if (row->subtitleLabel()) {
      row->subtitleLabel()->setWordWrap(true);
      // Caps the verse text at about two lines: with a line spacing of 18 pixels the label may be
      // 38 high, and longer text is cut there.
      row->subtitleLabel()->setMaximumHeight(row->subtitleLabel()->fontMetrics().lineSpacing() * 2 + 2);
    }
    // The target is captured by value because the list of targets is gone when the click comes.
    connect(row, &ListRow::clicked, this,
            guarded([this, target] { goToChapter(controller_, target.book, target.chapter, target.verse); }));
    section->addContent(row);
  }
  // Compares the rows received with the total counted: 8 rows of 30 bring up the button, while 8
  // of 8 do not.
  if (!crossRefsExpanded_ && static_cast<int>(targets.size()) < count) {
    auto* more = textAction(section, "study-crossrefs-more", localize("관주 더 보기"));
    connect(more, &QPushButton::clicked, this, guarded([this] {
              crossRefsExpanded_ = true;
              // Scheduled and not run at once, because rebuildNow deletes the content that holds
              // this very button while its click is still being handled. The flag is not part of
              // shapeKey, so nothing else would start the rebuild.
              scheduleRebuild();
            }));
    section->addContent(more);
  }
  return section;
}

}  // namespace tarvene
