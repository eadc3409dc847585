/*
 * Lets the user pick a Bible chapter in two steps, first from a list of books and then from a grid
 * of chapters tinted by their vocabulary quiz score. One widget serves both steps: selectedBook_
 * decides which is shown, and changing it rebuilds the body. A tapped chapter is stored in chosen_
 * and announced with picked. pickChapter() puts the widget into a bottom sheet, closes the sheet
 * on that signal and returns the stored choice to the awaiting caller.
 */
#include "plans/ui/chapter_picker_sheet.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <memory>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/color_scheme.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "learning/vocab_book.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"

namespace tarvene {

namespace {

// The tints for scored chapters are this colour at two opacities, see chapterScoreColor().
const QColor kScoreGreen(0x34, 0xC7, 0x59);

// A widget that runs its tap on a click or on Enter or Space: the row over the
// grid (back to the books) and each chapter cell.
class TapRow : public QWidget {
 public:
  // Key presses go to the focused widget, so without a focus policy Enter and Space would never
  // arrive.
  TapRow(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  // A release outside the row does nothing, so a press can be cancelled by dragging away. The tap
  // comes last because it may rebuild the sheet and schedule this very row for deletion.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) guarded(tap_)();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      guarded(tap_)();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::function<void()> tap_;
};

// One square chapter cell: the number and, with a score, the score under it.
class ChapterCell : public TapRow {
 public:
  ChapterCell(int chapter, std::optional<int> score, std::function<void()> tap, QWidget* parent)
      : TapRow(std::move(tap), parent), chapter_(chapter), score_(score) {
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(44, 44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::number(chapter));
    if (score) setAccessibleDescription(QString::number(*score));
  }
  bool hasHeightForWidth() const override { return true; }
  // Height equals width, so cells stay square as the grid's columns grow with the sheet.
  int heightForWidth(int w) const override { return w; }
  QSize sizeHint() const override { return QSize(56, 56); }
  std::optional<int> score() const { return score_; }

 protected:
  // Without a score the number sits in the middle. With one the cell is split at 58 percent of its
  // height: at 56 pixels the number stands at the bottom of the upper 32 and the score at the top
  // of the 23 below.
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(t.scheme.primary, 2) : Qt::NoPen);
    p.setBrush(chapterScoreColor(score_));
    // Drawn one pixel inside the edge, so the focus outline, 2 wide, is not clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    p.setPen(t.ink());
    p.setFont(makeTextStyle(16, 600).font());
    if (!score_) {
      p.drawText(rect(), Qt::AlignCenter, QString::number(chapter_));
      return;
    }
    const int h = height();
    p.drawText(QRect(0, 0, width(), h * 58 / 100), Qt::AlignHCenter | Qt::AlignBottom, QString::number(chapter_));
    p.setFont(makeTextStyle(11, 500).font());
    p.setPen(t.secondaryInk());
    p.drawText(QRect(0, h * 58 / 100, width(), h * 42 / 100), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(*score_));
  }

 private:
  int chapter_;
  std::optional<int> score_;
};


}  // namespace

// A chapter without a score looks like a plain panel. A score of 79 gets the pale tint and 80 the
// stronger one; a score of 0 is still a score and is tinted.
QColor chapterScoreColor(std::optional<int> score) {
  if (!score) return panelSurfaceColor(currentTheme());
  return withOpacity(kScoreGreen, *score < 80 ? 0.14 : 0.28);
}

ChapterPickerSheet::ChapterPickerSheet(AppController& controller, QString vocabModuleId, std::optional<int> book,
                                       QWidget* parent)
    : QWidget(parent), controller_(controller), moduleId_(std::move(vocabModuleId)), selectedBook_(book) {
  setObjectName(QStringLiteral("chapter-picker"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

// None leads back to the book list. chosen_ is left alone, as choosing a book is not yet a choice
// of chapter.
void ChapterPickerSheet::setSelectedBook(std::optional<int> book) {
  selectedBook_ = book;
  rebuild();
}

// Replaces the body with the book list or the chapter grid, depending on selectedBook_.
void ChapterPickerSheet::rebuild() {
  // Deleted later and not at once: this often runs inside a click handler of a widget in the old
  // body, which must survive until that handler returns.
  if (body_) body_->deleteLater();
  body_ = new QWidget(this);
  column_->addWidget(body_);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const AppTheme& t = currentTheme();
  // A book id that the book list does not know gives no info either, so the sheet falls back to
  // the list of books.
  const auto info = selectedBook_ ? bookInfo(controller_, *selectedBook_) : std::nullopt;
  if (!info) {
    auto* list = new QListWidget(body_);
    list->setObjectName(QStringLiteral("chapter-picker-books"));
    list->setFrameShape(QFrame::NoFrame);
    for (const BookInfo& b : controller_.state<ReaderState>().books) {
      auto* item = new QListWidgetItem(b.name + QLatin1Char('\n') + localize("{0}장", {QString::number(b.chapters)}));
      // The item's text is for display, so the id travels with the item for the click handler
      // below.
      item->setData(Qt::UserRole, b.id);
      list->addItem(item);
    }
    connect(list, &QListWidget::itemClicked, this,
            guarded([this](QListWidgetItem* item) { setSelectedBook(item->data(Qt::UserRole).toInt()); }));
    column->addWidget(list, 1);
    return;
  }
  auto* back = new TapRow([this] { setSelectedBook(std::nullopt); }, body_);
  back->setObjectName(QStringLiteral("chapter-picker-back"));
  back->setCursor(Qt::PointingHandCursor);
  auto* backRow = new QHBoxLayout(back);
  backRow->setContentsMargins(12, 8, 12, 8);
  auto* chevron = new QLabel(back);
  chevron->setPixmap(iconPixmap(IconKind::chevronLeft, t.ink(), 22));
  backRow->addWidget(chevron);
  auto* names = new QVBoxLayout;
  names->setSpacing(0);
  auto* name = new QLabel(info->name, back);
  name->setObjectName(QStringLiteral("chapter-picker-book"));
  QFont bold = makeTextStyle(16, 700).font();
  name->setFont(bold);
  names->addWidget(name);
  auto* other = new QLabel(localize("다른 책 고르기"), back);
  other->setObjectName(QStringLiteral("chapter-picker-other"));
  setTextRole(other, TextRole::bodySmall);
  other->setProperty("inkRole", QStringLiteral("secondary"));
  names->addWidget(other);
  backRow->addLayout(names, 1);
  column->addWidget(back);

  auto* scroll = new QScrollArea(body_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);
  // The taps run long after this method has returned, so they capture a copy of the id and not the
  // local info.
  const int bookId = info->id;
  for (int c = 1; c <= info->chapters; ++c) {
    // Scores are read while the grid is built; a newer one shows after the next rebuild().
    auto* cell = new ChapterCell(c, vocabQuizBestScore(controller_, moduleId_, bookId, c),
                                 [this, bookId, c] {
                                   // Stored before the signal goes out, since pickChapter() closes
                                   // the sheet on picked and reads chosen_ as it closes.
                                   chosen_ = std::pair{bookId, c};
                                   Q_EMIT picked(bookId, c);
                                 },
                                 grid);
    cell->setObjectName(QStringLiteral("chapter-picker-") + QString::number(c));
    // Six to a row, counted from zero: chapter 8 lands in row 1, column 1.
    layout->addWidget(cell, (c - 1) / 6, (c - 1) % 6);
  }
  // Equal stretch for all six columns, including empty ones, so a book of 3 chapters gets cells as
  // wide as a longer book's.
  for (int col = 0; col < 6; ++col) layout->setColumnStretch(col, 1);
  // rowCount() is the first unused row; its stretch takes the spare height and keeps the cells at
  // the top.
  layout->setRowStretch(layout->rowCount(), 1);
  scroll->setWidget(grid);
  column->addWidget(scroll, 1);
}

// Opens the sheet and suspends until it closes. The result is book and chapter, or none when the
// sheet was closed without a tap on a chapter.
QCoro::Task<std::optional<std::pair<int, int>>> pickChapter(QWidget* context, AppController& controller,
                                                           QString vocabModuleId, std::optional<int> book) {
  auto* picker = new ChapterPickerSheet(controller, std::move(vocabModuleId), book);
  BottomSheetOptions options;
  options.draggable = true;
  options.initialHeightFraction = 0.75;
  options.maxHeightFraction = 0.75;
  QPointer<BottomSheet> sheet = BottomSheet::open(context, picker, options);
  // The flag given to dismiss() does not carry the answer: the closed handler below ignores it and
  // asks the picker.
  QObject::connect(picker, &ChapterPickerSheet::picked, sheet, guarded([sheet] {
                     if (sheet) sheet->dismiss(true);
                   }));
  // The picker goes with the sheet: its choice is read as the sheet closes.
  auto chosen = std::make_shared<std::optional<std::pair<int, int>>>();
  QObject::connect(sheet, &BottomSheet::closed, picker, [picker, chosen](bool) { *chosen = picker->chosen(); });
  auto closing = BottomSheet::waitClosed(sheet);
  co_await std::move(closing);
  co_return *chosen;
}

}  // namespace tarvene
