/*
 * Shows chapter summaries in two forms: a single tile for one chapter, and a sheet with a book's
 * summaries as rows that lead to their chapters. The sheet loads the whole book in build(), makes
 * the first rows at once and leaves the rest to PaintSlices. Those later rows are fetched from
 * summaries_ by index, so the list must not change after build(). A std::exception while reading
 * goes no further than this code: the tile logs it and the sheet shows it as a message.
 */
#include "study/ui/chapter_summaries.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/paint_slices.h"
#include "core/ui/show_child.h"
#include "core/ui/shown_scroll_area.h"
#include "core/ui/theme.h"
#include "modules/ui/page_functions.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "study/ui/study_page_bar.h"
#include "study/ui/study_tap_row.h"

namespace tarvene {

ChapterSummaryTile::ChapterSummaryTile(const ChapterSummary& summary, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chapter-summary-tile"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* title = new QLabel(summary.title, this);
  title->setObjectName(QStringLiteral("chapter-summary-title"));
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  setTextRole(title, TextRole::titleSmall);
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  column->addWidget(title);
  auto* body = new QLabel(this);
  body->setObjectName(QStringLiteral("chapter-summary-body"));
  // Rich text is used only to get the line height, so the summary itself has to be escaped before
  // it goes in.
  body->setTextFormat(Qt::RichText);
  body->setWordWrap(true);
  setTextRole(body, TextRole::bodyMedium);
  // Escaping comes before the line breaks are replaced, or the inserted tags would be escaped as
  // well: "a<b", a newline and "c" become "a&lt;b<br>c".
  body->setText(QStringLiteral("<div style=\"line-height: 160%\">%1</div>")
                    .arg(summary.body.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
  column->addWidget(body);
}

// Returns a tile without a parent, so the caller has to place or delete it. The result is null
// when there is no summary module, when the chapter has no summary, or when reading throws.
QWidget* chapterSummaryTileFor(AppController& controller, int book, int chapter) {
  try {
    const auto module = openSummaryModule(controller);
    if (!module) return nullptr;
    const auto summary = summaryForChapter(*module, book, chapter);
    return summary ? new ChapterSummaryTile(*summary) : nullptr;
  } catch (const std::exception&) {
    debugLog(QStringLiteral("장 요약을 읽지 못함: ") + errorText(std::current_exception()));
    return nullptr;
  }
}

ChapterSummarySheet::ChapterSummarySheet(std::shared_ptr<AppController> controller, int book, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), book_(book) {
  setObjectName(QStringLiteral("chapter-summary-sheet"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  setPalette(palette);
  // Comes last because it reads controller_ and book_ and uses the palette's page as the parent of
  // its widgets.
  build();
}

// The chapter is set first because that needs controller_ and book_; popping the stack may close
// this very page, so nothing of it is used afterwards.
void ChapterSummarySheet::openChapter(int chapter) {
  goToChapter(*controller_, book_, chapter);
  popToFirstPage(this);
}

void ChapterSummarySheet::build() {
  const auto& theme = currentTheme();
  const auto& reader = controller_->state<ReaderState>();
  QString bookName;
  for (const BookInfo& info : reader.books)
    if (info.id == book_) bookName = info.name;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const StudyPageBar bar = makeStudyPageBar(this, localize("{0} 장 요약", {bookName}), "chapter-summary-sheet-title");
  column->addWidget(bar.bar);

  // Kept apart from an empty list: an exception sets the failure text, while a missing module and
  // a book without summaries both just leave summaries_ empty and share the second message.
  std::optional<QString> failure;
  try {
    if (const auto module = openSummaryModule(*controller_)) summaries_ = summariesForBook(*module, book_);
  } catch (const std::exception&) {
    failure = localize("장 요약을 열지 못했습니다: {0}", {errorText(std::current_exception())});
  }
  if (failure || summaries_.empty()) {
    // With a stretch of 1 above and 2 below, the message sits a third of the way down the free
    // height: 300 spare pixels are split into 100 and 200.
    column->addStretch(1);
    column->addWidget(failure ? makeStudyPageMessage(*failure, "chapter-summary-error", this)
                              : makeStudyPageMessage(localize("장 요약 자료가 없습니다. 자료 관리에서 받을 수 있습니다."),
                                            "chapter-summary-none", this));
    column->addStretch(2);
    return;
  }
  auto* scroll = new ShownScrollArea(this);
  scroll->setObjectName(QStringLiteral("chapter-summary-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(centeredSheetPadding(this, QMargins(16, 8, 16, 24)));
  rows->setSpacing(0);
  // Set while the list is empty: the scroll area measures its widget here, and
  // a hundred and fifty wrapped summaries measured at no width took a second.
  // The rows are measured once, at the width the page is shown at.
  scroll->setWidget(list);
  // Must be in place before the first addRow, which inserts in front of the last item. It also
  // keeps a short list at the top.
  rows->addStretch(1);
  column->addWidget(scroll, 1);
  // The rows of about a first view are made now; the rest (Psalms has 150)
  // come in below them once the page has painted, each made and measured once.
  constexpr size_t kFirstRows = 8;
  // Called again after build() has returned, so it captures copies: the open book and chapter are
  // those at the time the sheet was built, even for rows made later.
  const auto addRow = [this, list, rows, currentBook = reader.book == book_, shownChapter = reader.chapter,
                       ink = theme.scheme.primary.name()](size_t i) {
    const ChapterSummary& s = summaries_[i];
    const int at = rows->count() - 1;  // before the stretch
    if (i > 0) {
      auto* divider = new QFrame(list);
      divider->setFrameShape(QFrame::HLine);
      divider->setProperty("role", QStringLiteral("divider"));
      divider->setFixedHeight(1);
      rows->insertWidget(at, divider);
    }
    const int chapter = s.chapter;
    auto* row = new StudyTapRow([this, chapter] { openChapter(chapter); }, list);
    row->setObjectName(QStringLiteral("chapter-summary-row-%1").arg(chapter));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(0);
    auto* number = new QLabel(QString::number(chapter), row);
    number->setObjectName(QStringLiteral("chapter-summary-number"));
    number->setFixedWidth(40);
    number->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextRole(number, TextRole::titleMedium);
    QFont font = number->font();
    font.setWeight(currentBook && shownChapter == chapter ? QFont::ExtraBold : QFont::DemiBold);
    number->setFont(font);
    number->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
    line->addWidget(number, 0, Qt::AlignTop);
    line->addWidget(new ChapterSummaryTile(s, row), 1);
    // The divider, if there is one, has just taken the place at, so the row goes one after it. For
    // i = 2 the layout held row, divider, row and stretch: at is 3, the divider goes to 3 and the
    // row to 4.
    rows->insertWidget(at + (i > 0 ? 1 : 0), row);
    showChild(row);
    if (i > 0) showChild(rows->itemAt(at)->widget());
  };
  size_t made = 0;
  // Five summaries are all made here and need no slices; of 150, indexes 0 to 7 are made here and
  // 8 to 149 later.
  for (; made < std::min(kFirstRows, summaries_.size()); ++made) addRow(made);
  if (made < summaries_.size())
    new PaintSlices(
        this,
        [addRow, made, count = summaries_.size()]() mutable {
          // The counter lives on in the lambda between calls. With 150 summaries, the call that
          // makes index 149 raises it to 150 and returns false, as no row is left.
          addRow(made++);
          return made < count;
        },
        [scroll] {
          // The list grows to hold the new rows before it is laid out again:
          // laid out first at its old height, every row shown would be
          // squeezed for a frame.
          QEvent grown(QEvent::LayoutRequest);
          // sendEvent delivers the event before it returns, where a posted one would wait for the
          // event loop; this is also why the event can live on the stack.
          QCoreApplication::sendEvent(scroll, &grown);
        });
}

}  // namespace tarvene
