/*
 * Shows the current version and each parallel in panes of their own, side by side or stacked. A
 * controller notification schedules a rebuild, which matches the number of panes to the chosen
 * parallels, refreshes each header, refills the parallel panes and then lays everything out.
 * Headers only report clicks; the container turns them into navigation of the whole reader for the
 * first pane, or of a single slot for a parallel. Pane indexes run from -1, the current version,
 * and from 0 up they are slots in the reader state's parallels, so a pane belongs to a slot and
 * not to a version.
 */
#include "reader/ui/separate_panes.h"

#include "original/chinese_word_help.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/pane_positions.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "reader/ui/version_titles_header.h"

namespace tarvene {

namespace {

QToolButton* compactButton(QWidget* parent, IconKind icon, const QString& tooltip) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setIcon(themedIcon(icon, currentTheme().scheme.onSurfaceVariant, 18));
  b->setIconSize(QSize(18, 18));
  b->setToolTip(tooltip);
  b->setFixedSize(30, 30);
  return b;
}

// The pane's version as a badge and title while no chip is registered.
class PlainPaneChip : public QLabel {
 public:
  PlainPaneChip(AppController& controller, const BibleVersion* version, QWidget* parent) : QLabel(parent) {
    // Without a version the label stays blank but still fills the chip's place in the header.
    if (!version) return;
    setText(languageBadgeLabel(version->language) + QStringLiteral("  ") +
            versionDisplayTitle(controller, version->id, version->titles));
    setTextRole(this, TextRole::labelLarge);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, currentTheme().scheme.primary);
    setPalette(p);
  }
};

}  // namespace

PaneHeader::PaneHeader(AppController& controller, int paneIndex, QWidget* parent, TextActions actions)
    : QWidget(parent), controller_(controller), actions_(textActionsOrNone(std::move(actions))), paneIndex_(paneIndex) {
  setObjectName(QStringLiteral("pane-header-%1").arg(paneIndex));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 4, 2);
  row->setSpacing(2);
  label_ = new QToolButton(this);
  label_->setObjectName(QStringLiteral("pane-ref-%1").arg(paneIndex));
  label_->setAutoRaise(true);
  setTextRole(label_, TextRole::labelLarge);
  previous_ = compactButton(this, IconKind::chevronLeft, localize("이전 장"));
  next_ = compactButton(this, IconKind::chevronRight, localize("다음 장"));
  row->addStretch(1);  // the chip goes in front of it
  row->addWidget(label_);
  row->addWidget(previous_);
  row->addWidget(next_);
  const auto& hooks = *actions_;
  // Index -1 is the current version's header. It alone gets the add button and, when a hook
  // supplies one, the link toggle, which is why setPlace tests add_ before using it.
  if (paneIndex < 0) {
    if (hooks.linkToggle) row->addWidget(hooks.linkToggle(controller_, this));
    add_ = compactButton(this, IconKind::plus, localize("역본 더하기"));
    add_->setObjectName(QStringLiteral("pane-add-version"));
    row->addWidget(add_);
    connect(add_, &QToolButton::clicked, this, guarded([this] {
              if (actions_->parallelSettings) actions_->parallelSettings(this, controller_);
            }));
  }
  connect(label_, &QToolButton::clicked, this, &PaneHeader::labelClicked);
  connect(previous_, &QToolButton::clicked, this, &PaneHeader::previousClicked);
  connect(next_, &QToolButton::clicked, this, &PaneHeader::nextClicked);
}

void PaneHeader::setPlace(const BibleVersion* version, const QString& label, bool canGoBack, bool canGoOn,
                          bool canAdd) {
  const QString id = version ? version->id : QString();
  // The chip is made again only when there is none yet or the version id differs, so moving to
  // another chapter changes just the label and the buttons. A null version counts as an empty id.
  if (!chip_ || id != chipVersion_) {
    delete chip_;
    const auto& hooks = *actions_;
    chip_ = hooks.paneVersionChip ? hooks.paneVersionChip(controller_, paneIndex_, this)
                                  : new PlainPaneChip(controller_, version, this);
    chip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = static_cast<QHBoxLayout*>(layout());
    delete row->takeAt(0);  // the stretch or the chip before
    row->insertWidget(0, chip_, 1);
    chipVersion_ = id;
  }
  label_->setText(label);
  previous_->setEnabled(canGoBack);
  next_->setEnabled(canGoOn);
  if (add_) add_->setVisible(canAdd);
}

// The theme is read at each paint, so the background takes a new colour scheme at the next
// repaint.
void PaneHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), currentTheme().scheme.surfaceContainerLow);
}

// The text and the notice share one column and rebuildNow shows one of them at a time. The pane
// does not listen to the controller itself: SeparatePanes rebuilds it after updating its header.
ParallelPane::ParallelPane(AppController& controller, int slot, QWidget* parent)
    : QWidget(parent), controller_(controller), slot_(slot) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  view_ = new VerseListView(this);
  view_->setGesturesEnabled(false);
  auto* notice = new QLabel(localize("이 역본에는 이 책이 없습니다."), this);
  notice->setAlignment(Qt::AlignCenter);
  notice->setWordWrap(true);
  setTextRole(notice, TextRole::bodyLarge);
  emptyNotice_ = notice;
  column->addWidget(view_, 1);
  column->addWidget(notice, 1);
  notice->hide();
}

// isHidden() reflects the explicit hide() and show() calls, so the answer is right even while the
// window itself is not on screen; isVisible() would be false then.
bool ParallelPane::showsEmptyNotice() const { return !emptyNotice_->isHidden(); }

void ParallelPane::rebuildNow() {
  auto& state = controller_.state<ReaderState>();
  // The parallels may have shrunk since this pane was made; without this check the slot would
  // index past the end.
  if (slot_ >= static_cast<int>(state.parallels.size())) return;
  const BibleVersion& version = *state.parallels[static_cast<size_t>(slot_)];
  const auto [book, chapter] = currentPanePositions(controller_)[static_cast<size_t>(slot_)];
  // Names what the pane shows: slot 1 with version "abc" at book 43, chapter 3 gives
  // "pane-1-abc-(43, 3)". It is compared with the last identity below to decide about scrolling.
  const QString identity = QStringLiteral("pane-%1-%2-(%3, %4)").arg(slot_).arg(version.id).arg(book).arg(chapter);
  const std::vector<VerseRow> rows = paneRows(controller_, slot_);
  setObjectName(identity);
  // No rows means there is nothing to show at this place: the old paragraphs are cleared, the
  // notice takes over, and the identity is still recorded so that the next build compares with
  // this place.
  if (rows.empty()) {
    view_->setParagraphs({}, 820);
    view_->hide();
    emptyNotice_->show();
    identity_ = identity;
    return;
  }
  emptyNotice_->hide();
  view_->show();
  ParagraphBuild build;
  build.current.id = version.id;
  build.current.language = version.language;
  build.current.rtl = version.direction == QLatin1String("rtl");
  build.current.style = bibleTextStyle(controller_, version);
  build.current.wordTap = wordTapOn(controller_, version);  // no ruby in a separate pane
  if (build.current.wordTap) build.current.chineseHelp = chineseWordHelpForText(controller_, version.language);
  build.numberStyle = verseNumberStyle(build.current.style);
  build.showStickies = false;
  // The last build's paragraphs are taken out of the view and offered by verse for reuse, so a
  // rebuild need not make every verse again.
  ParagraphsByVerse old = paragraphsByVerse(view_->takeParagraphs());
  std::vector<std::unique_ptr<VerseParagraph>> paragraphs;
  for (const VerseRow& row : rows) {
    VerseParagraphInput input;
    input.row = row;
    // Only the input's copy of the row loses its ruby.
    input.row.ruby.reset();
    paragraphs.push_back(reuseOrMakeParagraph(old, build, std::move(input)));
  }
  view_->setParagraphs(std::move(paragraphs), 820);
  // Back to the top only when the slot, version, book or chapter changed. A rebuild for another
  // reason, such as a text style change, does not reset the reader's place.
  if (identity != identity_) view_->verticalScrollBar()->setValue(0);
  identity_ = identity;
}

SeparatePanes::SeparatePanes(AppController& controller, QWidget* parent, TextActions actions)
    : QWidget(parent), controller_(controller), actions_(textActionsOrNone(std::move(actions))) {
  setObjectName(QStringLiteral("separate-panes"));
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  connect(&controller_, &AppController::changed, this, &SeparatePanes::scheduleRebuild);
  rebuildNow();
}

void SeparatePanes::scheduleRebuild() { rebuild_.schedule(); }

ParallelPane* SeparatePanes::parallelPane(int slot) const {
  // Element 0 holds the current version, so slot 0 is element 1. The bounds test makes an unknown
  // slot give null; header() shifts the same way but also accepts -1.
  const size_t i = static_cast<size_t>(slot + 1);
  return slot >= 0 && i < panes_.size() ? panes_[i].parallel : nullptr;
}

PaneHeader* SeparatePanes::header(int paneIndex) const {
  const size_t i = static_cast<size_t>(paneIndex + 1);
  return paneIndex >= -1 && i < panes_.size() ? panes_[i].header : nullptr;
}

void SeparatePanes::rebuildNow() {
  rebuild_.cancel();
  auto& state = controller_.state<ReaderState>();
  // Two parallels want three panes, with indexes -1, 0 and 1. The count is at least one, so the
  // first pane, and currentList_ inside it, is never deleted by the loop below.
  const size_t wanted = 1 + state.parallels.size();
  while (panes_.size() > wanted) {
    // The header and the text are children of the box and go with it. Panes leave from the end:
    // when the first of two parallels is removed, slot 1 goes and slot 0 is refilled with the
    // remaining version.
    delete panes_.back().box;
    panes_.pop_back();
  }
  while (panes_.size() < wanted) {
    const int index = static_cast<int>(panes_.size()) - 1;
    Pane pane;
    pane.box = new QWidget(this);
    auto* column = new QVBoxLayout(pane.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pane.header = new PaneHeader(controller_, index, pane.box, actions_);
    column->addWidget(pane.header);
    if (index < 0) {
      currentList_ = new VerseList(controller_, false, pane.box, actions_);
      column->addWidget(currentList_, 1);
      // The empty pick callback makes the panel navigate the reader itself; a parallel's header
      // passes one that moves only its own slot.
      connect(pane.header, &PaneHeader::labelClicked, this, guarded([this] {
                if (actions_->goToPanel) actions_->goToPanel(this, controller_, std::nullopt, {});
              }));
      connect(pane.header, &PaneHeader::previousClicked, this, guarded([this] { goToPreviousChapter(controller_); }));
      connect(pane.header, &PaneHeader::nextClicked, this, guarded([this] { goToNextChapter(controller_); }));
    } else {
      pane.parallel = new ParallelPane(controller_, index, pane.box);
      column->addWidget(pane.parallel, 1);
      connect(pane.header, &PaneHeader::labelClicked, this, guarded([this, index] {
                // Positions are read at the click, not when the pane was made, because they move
                // with each chapter change and the slot may be gone by then.
                const auto positions = currentPanePositions(controller_);
                if (index >= static_cast<int>(positions.size()) || !actions_->goToPanel) return;
                actions_->goToPanel(
                    this, controller_, positions[static_cast<size_t>(index)].first,
                    [this, index](int book, int chapter) { setPanePosition(controller_, index, book, chapter); });
              }));
      connect(pane.header, &PaneHeader::previousClicked, this,
              guarded([this, index] { movePaneChapter(controller_, index, -1); }));
      connect(pane.header, &PaneHeader::nextClicked, this,
              guarded([this, index] { movePaneChapter(controller_, index, +1); }));
    }
    panes_.push_back(pane);
  }
  const auto positions = currentPanePositions(controller_);
  // With two parallels the add button shows; with three it is hidden.
  const bool canAdd = state.parallels.size() < 3;
  // Going back is off only at book 1, chapter 1: book 2, chapter 1 can still go back. The
  // parallels' headers keep both buttons enabled.
  panes_[0].header->setPlace(state.currentVersion.get(), paneLabel(controller_, state.book, state.chapter),
                             state.book > 1 || state.chapter > 1, hasNextChapter(controller_), canAdd);
  for (size_t i = 1; i < panes_.size(); ++i) {
    const auto [book, chapter] = positions[i - 1];
    panes_[i].header->setPlace(state.parallels[i - 1].get(), paneLabel(controller_, book, chapter), true, true, false);
    panes_[i].parallel->rebuildNow();
  }
  arrange();
}

void SeparatePanes::arrange() {
  const bool side = panesSideBySide(static_cast<int>(panes_.size()), width());
  // A settled layout holds the panes with a divider between neighbours, so three panes make 5
  // items. A deleted box takes its item out and a new one is not in yet, so either change breaks
  // the count and forces a new layout, as does a change of direction.
  const bool same = side == sideBySide_ && layout_->count() == static_cast<int>(panes_.size() * 2 - 1);
  sideBySide_ = side;
  if (same) return;
  while (layout_->count() > 0) delete layout_->takeAt(0);
  // Emptying the layout frees only its items, not the widgets. The boxes are added again below,
  // but the dividers are made anew because their fixed side depends on the direction.
  for (QWidget* d : dividers_) delete d;
  dividers_.clear();
  layout_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  for (size_t i = 0; i < panes_.size(); ++i) {
    if (i > 0) {
      auto* divider = new QWidget(this);
      divider->setAutoFillBackground(true);
      QPalette p = divider->palette();
      p.setColor(QPalette::Window, currentTheme().scheme.outlineVariant);
      divider->setPalette(p);
      if (side)
        divider->setFixedWidth(1);
      else
        divider->setFixedHeight(1);
      dividers_.push_back(divider);
      layout_->addWidget(divider);
    }
    // Equal stretch shares the room evenly among the panes; the dividers keep their single pixel.
    layout_->addWidget(panes_[i].box, 1);
  }
}

void SeparatePanes::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width can switch between side by side and stacked; otherwise arrange() returns early, so
  // calling it on each resize is cheap.
  arrange();
}

}  // namespace tarvene
