/*
 * Builds the collection of sticky notes from the user database as one disposable body widget under
 * a lasting column layout. Changes from the controller, sticky notifications and the filter chips
 * all ask for a deferred rebuild, which reads the list again and makes the header, chips and tiles
 * anew. No widget is updated in place, so filter_ is what carries the chosen colour from one body
 * to the next. A tile leads either to its verse, closing the page, or to the editor.
 */
#include "reader/ui/stickies_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/ui/sticky_card.h"
#include "reader/ui/sticky_editor.h"
#include "reader/views/verse_link_text.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// A sticky's card with its caption row: the verse, then the pencil.
QWidget* stickyTile(AppController& controller, const Sticky& sticky, const QString& caption,
                    std::function<void()> onOpen, std::function<void()> onEdit, QWidget* parent) {
  auto* tile = new QWidget(parent);
  tile->setObjectName(QStringLiteral("sticky-tile"));
  tile->setFixedWidth(260);
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  // The card gets an empty caption because the verse is named in the row below it, and at most 8
  // lines of text so that long notes stay compact.
  auto* card = new StickyCard(sticky, {}, guarded(std::move(onOpen)), 8, tile);
  // References in the text open the verse preview rather than the verse.
  card->setReferenceLinks(
      findVerseRefsInText(controller, sticky.text), currentTheme().scheme.primary,
      guarded([card, &controller](const VerseRef& ref) { showVerseRangePreview(card, controller, ref); }));
  // The card keeps its own size hint within the tile, whose width is fixed; left alignment stops
  // the layout from centring or stretching it.
  column->addWidget(card, 0, Qt::AlignLeft);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(6, 0, 0, 0);
  auto* ref = new QLabel(caption, tile);
  setTextRole(ref, TextRole::labelMedium);
  ref->setProperty("inkRole", QStringLiteral("secondary"));
  row->addWidget(ref, 1);
  auto* edit = new QToolButton(tile);
  edit->setObjectName(QStringLiteral("sticky-edit"));
  edit->setIcon(readerIcon(ReaderIcon::pencil, currentTheme().secondaryInk(), 16));
  edit->setIconSize(QSize(16, 16));
  edit->setToolTip(localize("고치기"));
  edit->setAutoRaise(true);
  // With the tile as context object, the connection ends when the tile is deleted in a rebuild.
  QObject::connect(edit, &QToolButton::clicked, tile, guarded(std::move(onEdit)));
  row->addWidget(edit);
  column->addLayout(row);
  return tile;
}

}  // namespace

// column_ has to exist before the first rebuildNow, which adds the body to it. That first build
// runs directly, so the page has its content as soon as it is constructed.
StickiesPage::StickiesPage(AppController& controller, Placement placement, QWidget* parent)
    : QWidget(parent), controller_(controller), placement_(placement) {
  setObjectName(QStringLiteral("stickies-page"));
  setAutoFillBackground(true);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  connect(&controller, &AppController::changed, this, guarded([this] { scheduleRebuild(); }));
  connect(&notices(controller), &Notices::annotationsChanged, this, guarded([this](const AnnotationChange& change) {
    // Changes that touch only other kinds of annotation leave the cards as they are.
    if (change.has(AnnotationKind::sticky)) scheduleRebuild();
  }));
  rebuildNow();
}

// The new filter is stored at once, but shown() still returns the old list until the rebuild has
// run.
void StickiesPage::setFilter(std::optional<StickyColor> filter) {
  filter_ = filter;
  scheduleRebuild();
}

void StickiesPage::scheduleRebuild() { rebuild_.schedule(); }

void StickiesPage::rebuildNow() {
  // A direct call also covers a rebuild that is still pending, so that one is dropped rather than
  // building the same body twice.
  rebuild_.cancel();
  // Deletion waits for the event loop, so a chip or tile whose signal is still being handled is
  // not destroyed under its own handler.
  if (body_) body_->deleteLater();
  body_ = new QWidget(this);
  column_->addWidget(body_);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Without a user database the list is empty and the page shows the notice for no stickies. An
  // empty filter_ asks for all colours.
  shown_ = controller_.userDatabase ? controller_.userDatabase->listStickies(filter_) : std::vector<Sticky>{};

  PageHeader header = makePageHeader(body_, localize("포스트잇 모아 보기"), QStringLiteral("stickies-title"),
                                      [this] { closePage(this); });
  // As a section's own page there is nowhere to go back to.
  header.back->setVisible(placement_ == Placement::pushed);
  if (placement_ == Placement::section) header.row->setContentsMargins(16, 16, 16, 0);
  column->addWidget(header.bar);

  auto* chipsArea = new QScrollArea(body_);
  chipsArea->setFrameShape(QFrame::NoFrame);
  chipsArea->setWidgetResizable(true);
  chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* chips = new QWidget(chipsArea);
  auto* chipRow = new QHBoxLayout(chips);
  chipRow->setContentsMargins(16, 4, 16, 4);
  chipRow->setSpacing(6);
  auto* all = new Chip(localize("전체"), true, chips);
  all->setObjectName(QStringLiteral("sticky-filter-all"));
  all->setChecked(!filter_);
  connect(all, &QAbstractButton::clicked, this, guarded([this] { setFilter(std::nullopt); }));
  chipRow->addWidget(all);
  for (StickyColor color : kStickyColors) {
    // The dot uses the light paper colour in a dark theme too, as the second argument is the dark
    // flag.
    auto* chip = new DotChip(stickyColorLabel(color), stickyPaperColor(color, false), chips);
    chip->setObjectName(QStringLiteral("sticky-filter-") + stickyColorName(color));
    // An empty filter equals no colour, so exactly one chip is checked: this one for its colour,
    // or the first one for none.
    chip->setChecked(filter_ == color);
    connect(chip, &QAbstractButton::clicked, this, guarded([this, color] { setFilter(color); }));
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  chipsArea->setWidget(chips);
  // Taken after the chips are in the row, since the hint depends on them; the fixed height leaves
  // the remaining space to the cards.
  chipsArea->setFixedHeight(chips->sizeHint().height() + 4);
  column->addWidget(chipsArea);

  // Also reached when the chosen colour has no stickies. The header and chips are already in
  // place, so another filter can still be picked.
  if (shown_.empty()) {
    auto* empty =
        new QLabel(localize("붙인 포스트잇이 없습니다.\n읽기 화면에서 절을 누르고 \"포스트잇\"을 고르세요."), body_);
    empty->setObjectName(QStringLiteral("stickies-empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    setTextRole(empty, TextRole::bodyMedium);
    empty->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(empty, 1);
    return;
  }
  auto* scroll = new QScrollArea(body_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* cards = new QWidget(scroll);
  auto* flow = new FlowLayout(cards, 12, 12);
  flow->setContentsMargins(16, 8, 16, 16);
  for (const Sticky& sticky : shown_) {
    const QString caption = verseRefLabel(controller_, sticky.book, sticky.chapter, sticky.verse);
    // Both callbacks hold a copy of the sticky, because the loop variable refers into shown_,
    // which the next rebuild replaces.
    auto* card = stickyTile(
        controller_, sticky, caption,
        [this, sticky] {
          goToChapter(controller_, sticky.book, sticky.chapter, sticky.verse);
          closePage(this);
        },
        [this, sticky] { openStickyEditor(this, controller_, sticky, std::nullopt, std::nullopt, sticky.verse); },
        cards);
    flow->addWidget(card);
  }
  scroll->setWidget(cards);
  column->addWidget(scroll, 1);
}

}  // namespace tarvene
