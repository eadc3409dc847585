/*
 * Shows the current chapter as a scrolling list of verse paragraphs and turns taps, hovers, text
 * selections and swipes on it into reader actions. ReaderState goes in through rebuildNow(), which
 * makes or reuses one paragraph per row and hands them to view_; input comes back as signals
 * carrying a paragraph index. verses_ is filled in step with the paragraphs, so that index also
 * finds the verse number and the row. App and theme changes queue a rebuild, while annotation
 * changes patch the touched paragraphs in place. A list that is not active skips both and catches
 * up in setActive(). The reading place is saved under storageKey_ before a different chapter or
 * set of versions replaces the old one.
 */
#include "reader/ui/verse_list.h"

#include "original/chinese_word_help.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/routes.h"
#include "core/ui/hover_card.h"
#include "core/ui/theme.h"
#include "modules/module_manager.h"
#include "original/original_links.h"
#include "original/word_hover.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "notes/note_links.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "reader/ui/verse_selection.h"
#include "reader/ui/version_titles_header.h"
#include "speech/speech_controller.h"

namespace tarvene {

namespace {

// Collects what a paragraph needs to know to draw one version. The current version and the
// parallels both go through here, so a setting read here applies to both.
ParagraphVersion paragraphVersion(AppController& controller, const BibleVersion& version) {
  ParagraphVersion v;
  v.id = version.id;
  v.language = version.language;
  v.rtl = version.direction == QLatin1String("rtl");
  v.style = bibleTextStyle(controller, version);
  v.rubyKind = version.rubyKind;
  v.rubyOn = version.rubyKind.has_value() && showRubySetting(controller);
  // Ruby wins over word taps: with ruby shown, wordTap stays false even if the setting is on. The
  // Chinese help below is fetched when either of the two needs it and left unset otherwise.
  v.wordTap = wordTapOn(controller, version) && !v.rubyOn;
  v.originalWords = hasOriginalWordCards(version);
  if (v.rubyOn || v.wordTap) v.chineseHelp = chineseWordHelpForText(controller, version.language);
  return v;
}

// Where each verse list stood, by storage key, for the whole run: a list made
// again (the reader left for another section and came back, or a new language)
// opens each chapter where the reader left it.
struct VerseListPlaces {
  struct Place {
    // A verse number rather than a paragraph index, so the place is looked up afresh in whatever
    // rows the chapter has when it is opened again.
    int verse = 0;
    qreal offset = 0;  // how far the view was scrolled past the verse's top
  };
  // Keyed by the string rebuildNow() builds from versions, book and chapter, so the same chapter
  // with other parallels beside it has a place of its own.
  std::map<QString, Place> byKey;
};

}  // namespace

// Builds the fixed parts, connects the view's signals and ends with a first rebuildNow(). The
// connections use the paragraph index the view reports, which has a meaning through verses_ as
// filled by the latest rebuild.
VerseList::VerseList(AppController& controller, bool showParallels, QWidget* parent, TextActions actions)
    : QWidget(parent),
      controller_(controller),
      actions_(textActionsOrNone(std::move(actions))),
      showParallels_(showParallels) {
  setObjectName(QStringLiteral("verse-list"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  headerStrip_ = new QWidget(this);
  headerStrip_->setObjectName(QStringLiteral("verse-list-header"));
  headerStrip_->setAutoFillBackground(true);
  auto* stripLayout = new QVBoxLayout(headerStrip_);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  divider_ = new QWidget(this);
  divider_->setFixedHeight(1);
  divider_->setAutoFillBackground(true);
  emptyNotice_ = new QLabel(localize("이 역본에는 이 책이 없습니다."), this);
  emptyNotice_->setObjectName(QStringLiteral("verse-list-empty"));
  emptyNotice_->setAlignment(Qt::AlignCenter);
  emptyNotice_->setWordWrap(true);
  setTextRole(emptyNotice_, TextRole::bodyLarge);
  view_ = new VerseListView(this);
  column->addWidget(headerStrip_);
  column->addWidget(divider_);
  // The notice and the view both stretch, and rebuildNow() shows one and hides the other, so
  // whichever is shown takes all the height below the header.
  column->addWidget(emptyNotice_, 1);
  column->addWidget(view_, 1);
  headerStrip_->hide();
  divider_->hide();
  emptyNotice_->hide();

  connect(view_, &VerseListView::tapped, this, guarded([this](int index, QPoint) { onTapped(index); }));
  connect(view_, &VerseListView::doubleTapped, this, &VerseList::onDoubleTapped);
  connect(view_, &VerseListView::secondaryTapped, this, &VerseList::onSecondaryTapped);
  connect(view_, &VerseListView::selectionChanged, this, &VerseList::onSelectionChanged);
  connect(view_, &VerseListView::mouseReleased, this, &VerseList::onMouseReleased);
  connect(view_, &VerseListView::swiped, this, &VerseList::onSwiped);
  connect(view_, &VerseListView::wordTapped, this, guarded([this](int index, const ParagraphWordHit& hit) {
            const auto& state = controller_.state<ReaderState>();
            // While verses are being chosen a tap anywhere in a verse adds or removes it.
            if (!state.selectedVerses.empty()) {
              onTapped(index);
              return;
            }
            // The hit is relative to its paragraph. Adding the paragraph's corner gives a place in
            // the scrolled content, and taking off the scroll value gives one in the viewport: a
            // word 10 down in a paragraph at 900, scrolled by 850, lands at 60. toAlignedRect()
            // rounds outwards, so the area still covers the whole word.
            const QRect area = hit.rect.translated(view_->paragraphRect(index).topLeft())
                                   .translated(0, -view_->verticalScrollBar()->value())
                                   .toAlignedRect();
            attachWordHover(view_->viewport(), controller_, hit.word, hit.language, area,
                            {state.book, state.chapter, verses_.at(static_cast<size_t>(index)), hit.sentence});
          }));
  // The pointer resting on a verse number or an original word shows its card;
  // a tap on one pins it.
  connect(view_, &VerseListView::hoverTargetChanged, this,
          guarded([this](int index, const std::optional<ParagraphHoverTarget>& target, QPoint pos) {
            auto& host = HoverCardHost::instance();
            // Help words take their own path because their card comes from the word lookup and not
            // from a route, so hoverCardBuilder() is not asked about them.
            if (target && target->kind == ParagraphHoverTarget::Kind::helpWord) {
              if (host.isPinned()) return;  // a pinned card stays until a tap beside it
              const auto& state = controller_.state<ReaderState>();
              scheduleWordHover(view_->viewport(), controller_, target->word, target->language, pos,
                                {state.book, state.chapter, verses_.at(static_cast<size_t>(index)), {}});
              return;
            }
            // No target and a target whose card route is absent both give a null builder, and
            // either one hides the card that is up.
            auto build = target ? hoverCardBuilder(index, *target) : nullptr;
            if (build)
              host.scheduleShow(view_->viewport(), pos, std::move(build));
            else
              host.scheduleHide();
          }));
  connect(view_, &VerseListView::hoverTargetTapped, this,
          guarded([this](int index, const ParagraphHoverTarget& target, QPoint pos) {
            if (auto build = hoverCardBuilder(index, target))
              HoverCardHost::instance().show(view_->viewport(), pos, std::move(build), true);
          }));
  connect(view_, &VerseListView::stickyTapped, this, guarded([this](int, const Sticky& sticky) {
            Q_EMIT stickyTapped(sticky);
            if (actions_->stickyEditor) actions_->stickyEditor(this, controller_, sticky, false);
          }));
  connect(&controller_, &AppController::changed, this, &VerseList::scheduleRebuild);
  // Marks, stickies and note links come by this narrower signal, so changing one verse does not
  // need the whole chapter built again.
  connect(&notices(controller_), &Notices::annotationsChanged, this,
          guarded([this](const AnnotationChange& change) { updateAnnotations(change); }));
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, &VerseList::scheduleRebuild);
  rebuildNow();
}

// The card is shown by a host shared across the program, not by a child of this list, so it has to
// be taken down when the list it points at goes.
VerseList::~VerseList() { hideHoverCard(); }

// Used where the rebuild can wait. A rebuildNow() that comes first cancels the queued one, since
// it reads the same state.
void VerseList::scheduleRebuild() { rebuild_.schedule(); }

// Patches the touched paragraphs without a rebuild. The change says which kinds and verses are
// affected, but the new values are read from ReaderState, so the state must be updated before the
// notice is sent.
void VerseList::updateAnnotations(const AnnotationChange& change) {
  // A hidden list takes everything when it is activated; a rebuild on its way takes this too.
  if (!active_ || rebuild_.pending() || storageKey_.isEmpty()) return;
  // The kinds are bits, and these three are the ones a paragraph draws. A change that has none of
  // them set is dropped by the test below.
  constexpr unsigned shown = static_cast<unsigned>(AnnotationKind::mark) |
                             static_cast<unsigned>(AnnotationKind::sticky) |
                             static_cast<unsigned>(AnnotationKind::noteLink);
  const auto& state = controller_.state<ReaderState>();
  if (!(change.kinds & shown) || !change.inChapter(state.book, state.chapter)) return;
  const bool showStickies = showStickiesSetting(controller_);
  const auto& paragraphs = view_->paragraphs();
  for (size_t i = 0; i < verses_.size() && i < paragraphs.size(); ++i) {
    const int verse = verses_[i];
    if (!change.touches(verse)) continue;
    // Starts from a copy of the present input so that the flash, focus and selection tints
    // survive; just the annotation fields are replaced.
    VerseParagraphInput input = paragraphs[i]->input();
    // Cleared before the lookup because a removed mark has no entry in state.marks: without the
    // reset the old one would stay on the verse. The stickies are cleared for the same reason.
    input.mark.reset();
    if (const auto m = state.marks.find(verse); m != state.marks.end()) input.mark = m->second;
    input.noted = state.noteVerses.contains(verse);
    input.stickies.clear();
    if (const auto s = state.stickies.find(verse); s != state.stickies.end()) input.stickies = s->second;
    paragraphs[i]->setInput(std::move(input), showStickies);
    view_->paragraphChanged(static_cast<int>(i));
  }
}

bool VerseList::studyPaneShown() const {
  // The same width the reader page lays itself out by: its page area beside the rail.
  return studyPaneShownAt(readerWidth(this), showGuideSetting(controller_));
}

// Asks for the notice's own hidden flag, not isVisible(), so the answer holds even while the list
// itself is off screen.
bool VerseList::showsEmptyNotice() const { return !emptyNotice_->isHidden(); }

// Changes that arrive while the list is inactive are dropped, so turning it on has to rebuild from
// the current state. Turning it off leaves the paragraphs as they are.
void VerseList::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_) rebuildNow();
}

// Brings the whole list in line with ReaderState, the settings and the theme. The order matters:
// the old place is saved first, then the old paragraphs are taken for reuse, the new ones are set,
// and the scroll position is chosen last.
void VerseList::rebuildNow() {
  rebuild_.cancel();
  if (!active_) return;
  auto& state = controller_.state<ReaderState>();
  const AppTheme& theme = currentTheme();
  QPalette strip = headerStrip_->palette();
  strip.setColor(QPalette::Window, theme.scheme.surface);
  headerStrip_->setPalette(strip);
  QPalette line = divider_->palette();
  line.setColor(QPalette::Window, theme.scheme.outlineVariant);
  divider_->setPalette(line);

  if (state.rows.empty() || !state.currentVersion) {
    // The target stays set for when the text is there.
    emptyNotice_->show();
    view_->hide();
    headerStrip_->hide();
    divider_->hide();
    view_->setParagraphs({}, 820);
    // With verses_ empty the range checks in the tap handlers and in hoverCardBuilder() turn down
    // any index, and savePlace() finds no verse, so the place stored for the chapter is not
    // overwritten.
    verses_.clear();
    return;
  }
  emptyNotice_->hide();
  view_->show();

  std::optional<int> scrollTarget;
  if (state.targetVerse) {
    scrollTarget = state.targetVerse;
    flashVerse_ = state.targetVerse;
    // Taken once: if it stayed set, every later rebuild would jump back to this verse. The local
    // scrollTarget carries it through the rest of this build.
    state.targetVerse.reset();  // taken without a notification
    const QPointer<VerseList> self(this);
    // The tint lasts two seconds, then a queued rebuild draws the verse without it. The timer
    // belongs to the clock and not to this widget, hence the QPointer check.
    flashTimer_ = Clock::instance().singleShot(std::chrono::seconds(2), [self] {
      if (!self) return;
      self->flashVerse_.reset();
      self->scheduleRebuild();
    });
  }

  ParagraphBuild build;
  build.current = paragraphVersion(controller_, *state.currentVersion);
  QStringList parallelIdsShown;
  if (showParallels_) {
    for (size_t i = 0; i < state.parallels.size(); ++i) {
      if (!state.parallels[i]) continue;
      ParagraphVersion p = paragraphVersion(controller_, *state.parallels[i]);
      // Indexed by i, the place in state.parallels, and not by the place in build.parallels,
      // because empty slots are skipped. With an empty first slot the second version comes first
      // in the build and must still get parallelRows[1]. The pointer is borrowed from ReaderState
      // and is null when no rows exist for the slot.
      p.rows = i < state.parallelRows.size() ? &state.parallelRows[i] : nullptr;
      build.parallels.push_back(p);
      parallelIdsShown << state.parallels[i]->id;
    }
  }
  // Counts the parallels really shown, after empty slots are dropped; the layout, the content
  // width and the header all go by this number.
  inlineParallels_ = static_cast<int>(build.parallels.size());
  columns_ = useColumnsLayout(inlineParallels_, width());
  build.columns = columns_;
  build.numberStyle = verseNumberStyle(build.current.style);
  build.showStickies = showStickiesSetting(controller_);

  // Version "a" with parallels "b" and "c" at book 43, chapter 3 gives "a-b+c-43-3"; with no
  // parallels it is "a--43-3". Two builds with the same key are treated as the same page, which
  // keeps its scroll position.
  const QString key = state.currentVersion->id + QLatin1Char('-') + parallelIdsShown.join(QLatin1Char('+')) +
                      QLatin1Char('-') + QString::number(state.book) + QLatin1Char('-') +
                      QString::number(state.chapter);
  const bool keyChanged = key != storageKey_;
  // Must come before the paragraphs are taken, verses_ is cleared and storageKey_ is set:
  // savePlace() reads all three, and they still describe the page being left.
  if (keyChanged) savePlace();

  const bool paneShown = studyPaneShown();
  builtPaneShown_ = paneShown;
  // The verse being read aloud is tinted like the target.
  const auto reading = speechController(controller_).current;
  // Picks the verse tinted beside the study pane, the first row if none is set. This is the
  // state's flashVerse; the short tint after a jump uses the member flashVerse_.
  const int focusVerse = state.flashVerse.value_or(state.rows.front().verse);
  // The same chapter built again (marks, a theme) keeps a jump on its verse.
  const std::optional<int> held = keyChanged ? std::nullopt : view_->heldParagraph();
  // Moves the paragraphs out of the view, keyed by verse, so that the loop can reuse them. The
  // held paragraph was read above, while the view still had them.
  ParagraphsByVerse old = paragraphsByVerse(view_->takeParagraphs());
  std::vector<std::unique_ptr<VerseParagraph>> paragraphs;
  paragraphs.reserve(state.rows.size());
  verses_.clear();
  // Each row adds one paragraph and one entry to verses_, in row order. The handlers count on
  // this, using one index for the paragraph, the verse number and state.rows.
  for (const VerseRow& row : state.rows) {
    VerseParagraphInput input;
    input.row = row;
    if (const auto m = state.marks.find(row.verse); m != state.marks.end()) input.mark = m->second;
    // Two causes share one tint: the jump target of the last two seconds, and the verse being read
    // aloud, which must match in book and chapter as well as in number.
    input.flash = flashVerse_ == row.verse || (reading && reading->book == state.book &&
                                               reading->chapter == state.chapter && reading->verse == row.verse);
    input.focused = paneShown && row.verse == focusVerse;
    input.selected = state.selectedVerses.contains(row.verse);
    input.noted = state.noteVerses.contains(row.verse);
    if (const auto s = state.stickies.find(row.verse); s != state.stickies.end()) input.stickies = s->second;
    paragraphs.push_back(reuseOrMakeParagraph(old, build, std::move(input)));
    verses_.push_back(row.verse);
  }
  view_->setDoubleTapEnabled(doubleTapSelectsVerse(controller_));
  view_->setHoverTargetsEnabled(routeTable().has(QString::fromLatin1(kVerseCardRoute), controller_));
  view_->setParagraphs(std::move(paragraphs), verseListMaxContentWidth(inlineParallels_, columns_), held);
  {
    // Freeing the old chapter's paragraphs waits until the new one is painted.
    std::vector<std::unique_ptr<VerseParagraph>> unused;
    unused.reserve(old.size());
    for (auto& [verse, paragraph] : old) unused.push_back(std::move(paragraph));
    view_->retire(std::move(unused));
  }
  storageKey_ = key;
  // A saved place is used just for a page newly opened. The same page built again keeps its scroll
  // position, and a target verse overrides the place through the scroll queued at the end.
  if (keyChanged && !scrollTarget) {
    const auto& places = controller_.state<VerseListPlaces>().byKey;
    const auto saved = places.find(key);
    // Both no saved place and a saved verse that these rows lack give -1, and the page then opens
    // at its top.
    const int index = saved == places.end() ? -1 : paragraphIndexForVerse(saved->second.verse);
    if (index >= 0)
      view_->holdParagraphAt(index, saved->second.offset);
    else
      view_->verticalScrollBar()->setValue(0);
  }

  QStringList versionIds{state.currentVersion->id};
  versionIds << parallelIdsShown;
  // An empty list tells rebuildHeader() to hide the strip: a version shown alone needs no titles.
  rebuildHeader(columns_, inlineParallels_ > 0 ? versionIds : QStringList());

  if (scrollTarget) {
    const QPointer<VerseList> self(this);
    const int verse = *scrollTarget;
    // Waits for the event loop so that the scroll runs after this rebuild has returned. If the
    // view is still not laid out by then, scrollToVerse() tries again by itself.
    QTimer::singleShot(0, this, [self, verse] {
      if (self) self->scrollToVerse(verse, 0);
    });
  }
}

// Keeps the header widget while its key is unchanged and just repaints it; otherwise the old one
// is deleted and a new one made.
void VerseList::rebuildHeader(bool columns, const QStringList& versionIds) {
  if (versionIds.isEmpty()) {
    headerStrip_->hide();
    divider_->hide();
    // Forgetting the key makes the next call with versions build a new header instead of reusing
    // the one that was hidden.
    headerKey_.clear();
    return;
  }
  // The titles say when a version lacks the book shown: a new book is a new header.
  const QString key = (columns ? QStringLiteral("c:") : QStringLiteral("s:")) + versionIds.join(QLatin1Char(',')) +
                      QLatin1Char('@') + QString::number(controller_.state<ReaderState>().book);
  headerStrip_->show();
  divider_->show();
  if (key == headerKey_ && header_) {
    header_->update();
    return;
  }
  headerKey_ = key;
  delete header_;
  const auto& hooks = *actions_;
  // A header supplied through the hooks replaces the built-in one. Both are children of the strip,
  // which therefore owns them.
  header_ = hooks.versionHeader ? hooks.versionHeader(controller_, columns, headerStrip_)
                                : new VersionTitlesHeader(controller_, view_, columns, headerStrip_);
  headerStrip_->layout()->addWidget(header_);
}

// Null when the chapter has no such verse. The view keeps ownership, and the next rebuild may
// retire the paragraph, so the pointer should not be stored.
const VerseParagraph* VerseList::paragraphForVerse(int verse) const {
  const int index = paragraphIndexForVerse(verse);
  return index < 0 ? nullptr : view_->paragraphs()[static_cast<size_t>(index)].get();
}

// Returns -1 for a verse that is not shown. It searches the list instead of taking verse - 1, so
// rows need not start at 1 or run without gaps.
int VerseList::paragraphIndexForVerse(int verse) const {
  const auto it = std::find(verses_.begin(), verses_.end(), verse);
  return it == verses_.end() ? -1 : static_cast<int>(std::distance(verses_.begin(), it));
}

// Scrolls at once if the view is visible and laid out; otherwise it remembers the verse and tries
// again. Starting from attempt 0 there are five retries 16 ms apart, about 80 ms in all, after
// which the verse stays pending until the next show or resize.
void VerseList::scrollToVerse(int verse, int attempt) {
  const int index = paragraphIndexForVerse(verse);
  if (index < 0) return;
  if (view_->isLaidOut() && view_->isVisible()) {
    pendingScrollVerse_.reset();
    view_->ensureParagraphVisible(index);
    return;
  }
  // A hidden list (another section or a pushed page in front) lays out again
  // when it shows, at its real size: scroll then, or the verse lands elsewhere.
  pendingScrollVerse_ = verse;
  if (attempt >= 5) return;
  const QPointer<VerseList> self(this);
  QTimer::singleShot(16, this, [self, verse, attempt] {
    // The comparison drops an outdated retry: the pending verse is empty once a scroll has
    // succeeded, and different once a newer jump has replaced this one.
    if (self && self->pendingScrollVerse_ == verse) self->scrollToVerse(verse, attempt + 1);
  });
}

void VerseList::scrollToPendingVerse() {
  if (!pendingScrollVerse_) return;
  const QPointer<VerseList> self(this);
  QTimer::singleShot(0, this, [self] {
    // Passing 5 makes this a single try with no timed retries. If the view is still not ready the
    // verse stays pending for the next show or resize. The zero timer lets the current event
    // finish first.
    if (self && self->pendingScrollVerse_) self->scrollToVerse(*self->pendingScrollVerse_, 5);
  });
}

void VerseList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scrollToPendingVerse();
  // Columns follow the list's width; the focus tint follows the study pane beside it.
  if ((inlineParallels_ > 0 && useColumnsLayout(inlineParallels_, width()) != columns_) ||
      studyPaneShown() != builtPaneShown_)
    rebuildNow();
}

// Saves under storageKey_, the page last built, and not under the reader's present book and
// chapter, which may already have moved on when rebuildNow() calls this.
void VerseList::savePlace() {
  if (!active_ || storageKey_.isEmpty()) return;
  const auto top = view_->topParagraph();
  if (!top || top->first < 0 || top->first >= static_cast<int>(verses_.size())) return;
  // If the top paragraph is verse 16 and the view is scrolled 12 past its top, {16, 12} is stored,
  // and holdParagraphAt() gets the same offset back when the page is opened again.
  controller_.state<VerseListPlaces>().byKey[storageKey_] = {verses_[static_cast<size_t>(top->first)], top->second};
}

// Both cases add to QWidget's own handling, so the event is still passed on. A scroll that could
// not be done while the list was hidden is taken up again on Show.
bool VerseList::event(QEvent* event) {
  if (event->type() == QEvent::Hide) {
    hideHoverCard();
    // The list is about to go (another section) or lies under a pushed page.
    savePlace();
  }
  if (event->type() == QEvent::Show) scrollToPendingVerse();
  return QWidget::event(event);
}

// Returns a function that makes the card, so no widget is built until the card is really shown.
// Null means there is no card: the index is out of range or the route is not available.
std::function<QWidget*()> VerseList::hoverCardBuilder(int index, const ParagraphHoverTarget& target) {
  if (index < 0 || index >= static_cast<int>(verses_.size())) return nullptr;
  const auto& state = controller_.state<ReaderState>();
  const bool word = target.kind == ParagraphHoverTarget::Kind::originalWord;
  const QString route = QString::fromLatin1(word ? kWordCardRoute : kVerseCardRoute);
  if (!routeTable().has(route, controller_)) return nullptr;
  QVariantMap values{{QStringLiteral("book"), state.book},
                     {QStringLiteral("chapter"), state.chapter},
                     {QStringLiteral("verse"), verses_[static_cast<size_t>(index)]}};
  if (word) {
    values.insert(QStringLiteral("version"), target.versionId);
    values.insert(QStringLiteral("position"), target.position);
  }
  AppController* controller = &controller_;
  // Captures copies and the controller's address but not this list, so a delayed card still shows
  // the verse that was pointed at, even if the list has been rebuilt since. The controller has to
  // outlive the function.
  return [controller, route, values] { return routeTable().make(route, *controller, RouteArgs{{}, values}); };
}

// The signal goes out before the action is chosen, so listeners hear of the tap whichever way it
// is handled.
void VerseList::onTapped(int index) {
  if (index < 0 || index >= static_cast<int>(verses_.size())) return;
  const int verse = verses_[static_cast<size_t>(index)];
  Q_EMIT verseTapped(verse);
  auto& state = controller_.state<ReaderState>();
  switch (verseTapAction(!state.selectedVerses.empty(), studyPaneShown())) {
    case VerseTapAction::toggleSelection: toggleVerseSelection(controller_, verse); break;
    case VerseTapAction::focusVerse: setFocusedVerse(controller_, verse); break;
    // The index fits state.rows because the last rebuild made one paragraph per row. at() throws
    // if the rows have since become fewer, where [] would read past the end.
    case VerseTapAction::openActionSheet: openActionSheet(state.rows.at(static_cast<size_t>(index))); break;
  }
}

void VerseList::openActionSheet(const VerseRow& row) {
  Q_EMIT verseActionSheetRequested(row);
  if (actions_->verseActionSheet) actions_->verseActionSheet(this, controller_, row);
}

void VerseList::onDoubleTapped(int index) {
  if (index < 0 || index >= static_cast<int>(verses_.size())) return;
  // Asked again because the view learned the setting at the last rebuild, and it may have changed
  // since then.
  if (!doubleTapSelectsVerse(controller_)) return;
  const int verse = verses_[static_cast<size_t>(index)];
  Q_EMIT verseDoubleTapped(verse);
  toggleVerseSelection(controller_, verse);
}

// Selected text comes first: its menu opens before the index is checked, so it also appears for a
// click that is not on a verse. With nothing selected the click is about the verse under it.
void VerseList::onSecondaryTapped(int index, QPoint globalPos) {
  auto& state = controller_.state<ReaderState>();
  if (!selectedText_.isEmpty()) {
    QMenu* menu = makeSelectionMenu(this);
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return;
  }
  if (index < 0 || index >= static_cast<int>(verses_.size())) return;
  if (!secondaryTapOpensActionSheet(!state.selectedVerses.empty(), !selectedText_.isEmpty())) return;
  Q_EMIT verseContextMenuRequested(verses_[static_cast<size_t>(index)], globalPos);
  openActionSheet(state.rows.at(static_cast<size_t>(index)));
}

// Works on a copy of the selected text, so the actions use what was selected when the menu was
// made even if the selection changes meanwhile. With nothing selected the menu ends after copy and
// select all.
QMenu* VerseList::makeSelectionMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("selection-menu"));
  const QString text = selectedText_;
  QAction* copy = menu->addAction(localize("복사"));
  copy->setObjectName(QStringLiteral("selection-copy"));
  connect(copy, &QAction::triggered, this, guarded([text] { QApplication::clipboard()->setText(text); }));
  QAction* all = menu->addAction(localize("모두 선택"));
  all->setObjectName(QStringLiteral("selection-select-all"));
  connect(all, &QAction::triggered, view_, &VerseListView::selectAll);
  if (text.isEmpty()) return menu;
  const auto& state = controller_.state<ReaderState>();
  const auto info = currentBookInfo(controller_);
  const bool lexicon = controller_.moduleManager &&
                       !controller_.moduleManager->installedModulesOfKind(QStringLiteral("lexicon")).empty();
  const auto items = selectionMenuItems(text, lexicon, info ? info->abbreviation : QString(), state.chapter);
  menu->addSeparator();
  for (const SelectionMenuItem& item : items) {
    if (!selectionActionOffered(item)) continue;
    QAction* action = menu->addAction(item.label);
    // The name carries the enum's number, so reordering SelectionAction renames these actions for
    // whatever finds them by object name.
    action->setObjectName(QStringLiteral("selection-action-%1").arg(static_cast<int>(item.action)));
    connect(action, &QAction::triggered, this, guarded([this, item] { runSelectionAction(item); }));
  }
  return menu;
}

// Keeps an entry out of the menu when the page, voice, word help or note hook it relies on is not
// there, so runSelectionAction() need not check again.
bool VerseList::selectionActionOffered(const SelectionMenuItem& item) {
  switch (item.action) {
    case SelectionAction::wordPopup: return hasWordHelp(controller_, item.language);
    // Reading a text aloud needs a voice; the lexicon page is not part of this build.
    case SelectionAction::listenEnglish: return hasReadingVoice(controller_);
    case SelectionAction::dictionary: return hasRoute(controller_, QStringLiteral("dictionary/screen"));
    case SelectionAction::lexicon: return hasRoute(controller_, QStringLiteral("original/lexicon"));
    case SelectionAction::searchBible: return hasRoute(controller_, QStringLiteral("search/page"));
    case SelectionAction::insertIntoNote: return bool(noteLinks().appendToChosenNote);
  }
  return false;
}

void VerseList::runSelectionAction(const SelectionMenuItem& item) {
  Q_EMIT selectionActionRequested(item);
  const auto& state = controller_.state<ReaderState>();
  switch (item.action) {
    case SelectionAction::wordPopup:
      // Selected text may span verses, so the verse and the sentence are left empty here, while a
      // tapped word passes both.
      attachWordHover(view_->viewport(), controller_, item.text, item.language, QRect(),
                      {state.book, state.chapter, {}, {}});
      break;
    case SelectionAction::searchBible:
      openRoute(this, controller_, QStringLiteral("search/page"), {item.text, {}});
      break;
    case SelectionAction::insertIntoNote: appendPassageToNote(this, controller_, item.text); break;
    case SelectionAction::lexicon:
      openRoute(this, controller_, QStringLiteral("original/lexicon"), {item.text, {}});
      break;
    case SelectionAction::dictionary:
      openRoute(this, controller_, QStringLiteral("dictionary/screen"), {item.text, {}});
      break;
    case SelectionAction::listenEnglish:  // offered only once a voice can read it
      break;
  }
}

void VerseList::onSelectionChanged(const QString& text) {
  const bool wasEmpty = selectedText_.isEmpty();
  selectedText_ = text;
  // Forgetting the last looked-up text once the selection is gone lets the same word, selected
  // again, bring up its card again.
  if (text.isEmpty()) lastHoverText_.clear();
  Q_EMIT textSelectionChanged(text);
  // The paragraphs' right button depends only on whether something is selected.
  if (wasEmpty != text.isEmpty()) scheduleRebuild();
}

// Looks up a word selected with the mouse. The selection is read when the timer fires, 150 ms
// after the release, so a change that arrives in between is taken into account.
void VerseList::onMouseReleased(QPoint globalPos) {
  const QPointer<VerseList> self(this);
  hoverTimer_ = Clock::instance().singleShot(std::chrono::milliseconds(150), [self, globalPos] {
    if (!self) return;
    const auto word = singleLookupWord(self->selectedText_);
    if (!word || self->selectedText_ == self->lastHoverText_) return;
    if (!hasWordHelp(self->controller_, word->second)) return;  // a card with nothing but the word
    // Remembered only after both checks have passed, so a second release on an unchanged selection
    // does not open the card again.
    self->lastHoverText_ = self->selectedText_;
    const auto& state = self->controller_.state<ReaderState>();
    QWidget* anchor = self->view_->viewport();
    attachWordHover(anchor, self->controller_, word->first, word->second,
                    QRect(anchor->mapFromGlobal(globalPos), QSize(1, 1)), {state.book, state.chapter, {}, {}});
  });
}

// The start of the Bible is book 1, chapter 1 together: at book 2, chapter 1 the flag is false, so
// a swipe back is not stopped there.
void VerseList::onSwiped(double velocityX) {
  const auto& state = controller_.state<ReaderState>();
  switch (swipeAction(velocityX, true, state.book <= 1 && state.chapter <= 1, hasNextChapter(controller_))) {
    case SwipeAction::previousChapter: goToPreviousChapter(controller_); break;
    case SwipeAction::nextChapter: goToNextChapter(controller_); break;
    case SwipeAction::none: break;
  }
}

}  // namespace tarvene
