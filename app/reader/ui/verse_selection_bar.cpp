/*
 * Builds the bar of actions for the selected verses and gathers what the presentation view needs.
 * Each button's action reads the selection from ReaderState when clicked, so nothing but the
 * title's count is fixed at construction. Copying, sharing and inserting into a note are delegated
 * to the verse selection functions, while comparing and presenting are put together here.
 */
#include "reader/ui/verse_selection_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/fonts.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "reader/ui/presentation_view.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/verse_selection.h"

namespace tarvene {

std::vector<VerseRow> presentationRows(AppController& controller) {
  const auto& state = controller.state<ReaderState>();
  // Without a selection the whole chapter is presented. Otherwise the rows keep the chapter's
  // order, and a selected verse that has no row in the current version is left out, so the result
  // can be empty.
  if (state.selectedVerses.empty()) return state.rows;
  std::vector<VerseRow> rows;
  for (const auto& row : state.rows)
    if (state.selectedVerses.count(row.verse)) rows.push_back(row);
  return rows;
}

QString presentationTitle(AppController& controller) {
  const auto info = currentBookInfo(controller);
  return localize("{0} {1}장",
                  {info ? info->name : QString(), QString::number(controller.state<ReaderState>().chapter)});
}

std::vector<int> selectedVersesInOrder(AppController& controller) {
  const auto& selected = controller.state<ReaderState>().selectedVerses;
  return {selected.begin(), selected.end()};
}

void startPresentation(AppController& controller, QWidget* context) {
  auto rows = presentationRows(controller);
  // Stops before the view is opened, as there would be no verse to show.
  if (rows.empty()) {
    appMessenger().show(localize("이 역본에는 이 장이 없어 발표할 절이 없습니다."));
    return;
  }
  const auto& state = controller.state<ReaderState>();
  PresentationInput input;
  input.title = presentationTitle(controller);
  if (state.currentVersion) input.versionTitle = state.currentVersion->titleIn(contentLanguageCode(controller));
  // The rows are moved, not copied, so the local list must not be used after this line.
  input.verseRows = std::move(rows);
  if (state.currentVersion) input.fontFamily = bibleFontFamily(controller, state.currentVersion->language);
  openPresentationView(context, input);
}

VerseSelectionBar::VerseSelectionBar(AppController& controller, QWidget* context, QWidget* parent)
    : QWidget(parent), controller_(controller), context_(context) {
  setObjectName(QStringLiteral("verse-selection-bar"));
  setFixedHeight(56);
  const auto& theme = currentTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(2);
  // Makes one icon button. The bar is both parent and receiver, so Qt deletes the button and drops
  // the connection together with it.
  auto button = [&](const char* name, ReaderIcon icon, const QString& tip, std::function<void()> action) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(readerIcon(icon, theme.ink()));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFixedSize(40, 40);
    connect(b, &QToolButton::clicked, this, guarded(std::move(action)));
    return b;
  };
  row->addWidget(button("selection-close", ReaderIcon::close, localize("고르기 끝내기"),
                        [this] { clearVerseSelection(controller_); }));
  // Counted once, here: the label keeps this number until something sets it again.
  const int count = static_cast<int>(controller.state<ReaderState>().selectedVerses.size());
  title_ = new QLabel(localize("{0}절 고름", {QString::number(count)}), this);
  title_->setObjectName(QStringLiteral("selection-title"));
  setTextRole(title_, TextRole::titleLarge);
  // The stretch factor of 1 gives the title the spare width, which keeps close at the leading edge
  // and pushes the other actions to the far end.
  row->addWidget(title_, 1);
  // The copy is a coroutine, so the click handler only starts it. It gets context_ as the widget
  // whose visibility decides whether the message appears.
  row->addWidget(button("selection-copy", ReaderIcon::copy, localize("복사"),
                        [this] { spawn(copyVerseSelection(context_, controller_)); }));
  row->addWidget(
      button("selection-share", ReaderIcon::share, localize("공유"), [this] { shareVerseSelection(controller_); }));
  row->addWidget(button("selection-note", ReaderIcon::noteAdd, localize("노트에 넣기"),
                        [this] { insertVerseSelectionIntoNote(context_, controller_); }));
  // The route's arguments are variants, so the verse numbers are repacked into a QVariantList, in
  // ascending order. The selection itself is left as it is.
  row->addWidget(button("selection-compare", ReaderIcon::compare, localize("역본 비교"), [this] {
    const auto& state = controller_.state<ReaderState>();
    QVariantList verses;
    for (int verse : selectedVersesInOrder(controller_)) verses << verse;
    openRoute(context_, controller_, QStringLiteral("reader/version-compare"),
              {{},
               {{QStringLiteral("book"), state.book},
                {QStringLiteral("chapter"), state.chapter},
                {QStringLiteral("verses"), verses}}});
  }));
  row->addWidget(button("selection-present", ReaderIcon::present, localize("발표 화면"),
                        [this] { startPresentation(controller_, context_); }));
}

}  // namespace tarvene
