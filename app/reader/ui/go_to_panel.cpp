/*
 * Lets the user jump to a passage, either by typing an address or book name or by stepping from
 * testament to book, chapter and verse. GoToPanelModel holds the typed text and the choices and
 * derives from them which step is due; GoToPanel draws that step. A handler changes the model and
 * then schedules a rebuild, which clears the body and fills it again, while the address field
 * stays outside and keeps its cursor. A final pick goes through pickTarget, which opens the
 * passage and then closes the dialog or sheet around the panel.
 */
#include "reader/ui/go_to_panel.h"

#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/fit_text.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/theme.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/block_rebuild.h"

namespace tarvene {

namespace {

// Compared with BookInfo::testament. Where the model sets its testament from a book, a value other
// than "NT" counts as the Old Testament.
const QString kOT = QStringLiteral("OT");
const QString kNT = QStringLiteral("NT");

// Drops the spaces and the case, so that "1 sa" becomes "1sa" and is found in "1 Samuel", squashed
// to "1samuel".
QString squashed(const QString& text) {
  QString out;
  for (const QChar ch : text)
    if (!ch.isSpace()) out += ch;
  return out.toLower();
}

// Buttons in equal cells at most `maxCell` wide, of width-to-height `ratio`.
class CellGrid : public QWidget {
 public:
  // The height-for-width flag makes a layout ask heightForWidth for the real width; without it the
  // rows would get the height guessed in sizeHint for a width of 400.
  CellGrid(int maxCell, double ratio, QWidget* parent) : QWidget(parent), maxCell_(maxCell), ratio_(ratio) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  // The grid becomes the button's parent and so its owner. The order of the calls is the reading
  // order of the cells.
  void add(QPushButton* button) {
    button->setParent(this);
    buttons_.push_back(button);
  }
  bool hasHeightForWidth() const override { return true; }
  // Rounds the row count up and puts gaps only between rows. With 66 buttons at width 400, cells
  // at most 128 wide and ratio 2.4, there are 4 columns of 95 by 40, so 17 rows and 17 * 40 + 16 *
  // 6 = 776.
  int heightForWidth(int width) const override {
    const Cells c = cells(width);
    const int rows = buttons_.empty() ? 0 : static_cast<int>((buttons_.size() + c.columns - 1) / c.columns);
    return rows == 0 ? 0 : rows * c.height + (rows - 1) * kGap;
  }
  QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

 protected:
  // Uses the same cells() as heightForWidth, so the rows placed here fill the height asked for
  // there. In that 400 wide grid the button at index 5 goes to row 1, column 1, at x 101 and y 46.
  void resizeEvent(QResizeEvent*) override {
    const Cells c = cells(width());
    for (size_t i = 0; i < buttons_.size(); ++i) {
      const int row = static_cast<int>(i) / c.columns, col = static_cast<int>(i) % c.columns;
      QPushButton* b = buttons_[i];
      b->setGeometry(col * (c.width + kGap), row * (c.height + kGap), c.width, c.height);
      fitLabel(b, c.width - 2 * kCellPadding);
    }
  }

 private:
  static constexpr int kGap = 6;
  // Cells are narrow: a little padding leaves the room to the name.
  static constexpr int kCellPadding = 6;
  // A long name ("1 Thessalonians", "帖撒罗尼迦前书") shrinks a little before it is
  // elided; the size goes into the button's own style sheet, which the theme's
  // font size would otherwise override.
  static void fitLabel(QPushButton* b, int room) {
    // The full name comes from the property, because text() may hold a shortened form from an
    // earlier, narrower layout.
    const QString full = b->property("fullText").toString();
    if (full.isEmpty()) return;
    // The font is remembered once, after polishing has applied the theme's style. Each later fit
    // starts from it; starting from the button's present font would take the shrunken size as the
    // base, and the name could not grow back in a wider window.
    if (!b->property("baseFont").isValid()) {
      b->ensurePolished();
      b->setProperty("baseFont", b->font());
    }
    const FittedText fit = fitTextInWidth(full, b->property("baseFont").value<QFont>(), room);
    // A font set in points reports a pixel size of -1; QFontInfo then gives the pixels it resolves
    // to.
    const int pixels = fit.font.pixelSize() > 0 ? fit.font.pixelSize() : QFontInfo(fit.font).pixelSize();
    // Setting a style sheet replaces the former one, so the button's own colours from "cellStyle"
    // are joined on each time.
    const QString sheet =
        QStringLiteral("QPushButton { padding: 0px %1px; font-size: %2px; } ").arg(kCellPadding).arg(pixels) +
        b->property("cellStyle").toString();
    // Setting a style sheet makes Qt style the button anew, so an unchanged one is not set again
    // while the window is being resized.
    if (b->styleSheet() != sheet) b->setStyleSheet(sheet);
    b->setText(fit.text);
  }
  struct Cells {
    int columns, width, height;
  };
  Cells cells(int width) const {
    // Rounding up keeps the cells within maxCell_. Width 400 with cells of 128 gives 406 / 134,
    // just over 3, so 4 columns: (400 - 18) / 4 is 95 px each. Three columns would have needed
    // cells of 129. The few pixels lost in the division stay free on the right. The lower bounds
    // of 1 prevent a division by zero and empty cells at very small widths.
    const int columns = std::max(1, static_cast<int>(std::ceil(double(width + kGap) / (maxCell_ + kGap))));
    const int w = std::max(1, (width - (columns - 1) * kGap) / columns);
    return {columns, w, std::max(1, static_cast<int>(std::lround(w / ratio_)))};
  }
  int maxCell_;
  double ratio_;
  // Plain pointers to child widgets, which Qt deletes with the grid; the index decides the cell.
  std::vector<QPushButton*> buttons_;
};

// `filled` marks the current book, chapter or verse. The full text is also kept as a property for
// CellGrid, which may shorten the visible one.
QPushButton* gridButton(const QString& name, const QString& text, bool filled, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setProperty("fullText", text);
  b->setProperty("filled", filled);
  setButtonStyle(b, filled ? "filled" : "outlined");
  // Qt holds a widget's geometry to its minimum size, so a larger minimum from elsewhere could
  // push a button past its narrow cell.
  b->setMinimumSize(1, 1);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// A step that is not tappable is disabled and never calls onTap, so a caller may pass an empty
// function for it.
QWidget* pathLink(const QString& name, const QString& text, bool tappable, std::function<void()> onTap,
                  QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  setButtonStyle(b, "text");
  b->setEnabled(tappable);
  b->setFlat(true);
  if (tappable) QObject::connect(b, &QPushButton::clicked, b, guarded([onTap] { onTap(); }));
  return b;
}

}  // namespace

// A book matches when its name contains the query, its abbreviation equals it, or its OSIS code
// starts with it. Matches keep the order of `books` and are not ranked.
std::vector<BookInfo> matchBooks(const std::vector<BookInfo>& books, const QString& text) {
  const QString q = squashed(text);
  std::vector<BookInfo> out;
  // Needed because an empty query is contained in each name and would return the whole list.
  if (q.isEmpty()) return out;
  for (const BookInfo& book : books) {
    const QString name = squashed(book.name);
    if (name.startsWith(q) || name.contains(q) || squashed(book.abbreviation) == q || book.osis.toLower().startsWith(q))
      out.push_back(book);
  }
  return out;
}

// The initial or current book only decides which testament is shown first. It is not taken as
// chosen, so the panel opens on the book grid; with no book known it opens on the Old Testament.
GoToPanelModel::GoToPanelModel(AppController& controller, std::optional<int> initialBook) : controller_(controller) {
  std::optional<BookInfo> first = initialBook ? bookInfo(controller, *initialBook) : currentBookInfo(controller);
  testament = first && first->testament == kNT ? kNT : kOT;
}

// Besides parsing, this asks that the book be known to bookInfo; goLabel relies on that when it
// reads the book's name without a check.
std::optional<VerseRef> GoToPanelModel::typedReference() const {
  const QString text = trimmedAddress();
  if (text.isEmpty()) return std::nullopt;
  auto ref = parseVerseRef(controller_, text);
  if (!ref || !bookInfo(controller_, ref->book)) return std::nullopt;
  return ref;
}

std::optional<QString> GoToPanelModel::goLabel() const {
  const auto ref = typedReference();
  if (!ref) return std::nullopt;
  // Follows directly after the chapter number: John 3:16 gives ":16" and so "3:16", while a
  // chapter alone reads "3장" in Korean, "3" in English and "3章" in Chinese.
  QString suffix;
  if (ref->verse) {
    suffix = QLatin1Char(':') + QString::number(*ref->verse);
  } else {
    switch (uiLang()) {
      case UiLang::ko: suffix = QStringLiteral("장"); break;
      case UiLang::en: break;
      case UiLang::zh: suffix = QStringLiteral("章"); break;
    }
  }
  return localize("{0} {1}{2}로 가기", {bookInfo(controller_, ref->book)->name, QString::number(ref->chapter), suffix});
}

// Typed text takes precedence over the choices but does not erase them, so emptying the field
// returns to the step the user was on. Spaces alone do not count as text.
GoToPanelModel::Body GoToPanelModel::body() const {
  if (!trimmedAddress().isEmpty()) return Body::matches;
  if (!chosenBook) return Body::books;
  return chosenChapter ? Body::verses : Body::chapters;
}

// Filled only for the two steps that show books. While matching, both testaments are searched;
// otherwise the list is held to the selected one.
std::vector<BookInfo> GoToPanelModel::gridBooks() const {
  const auto& books = controller_.state<ReaderState>().books;
  if (body() == Body::matches) return matchBooks(books, trimmedAddress());
  std::vector<BookInfo> out;
  if (body() != Body::books) return out;
  for (const BookInfo& b : books)
    if (b.testament == testament) out.push_back(b);
  return out;
}

// An address such as "John 3:16" matches no book name as a whole, yet it has its own button, so
// the message waits until there is neither a reference nor a match.
bool GoToPanelModel::showsNoBookFound() const {
  return body() == Body::matches && !typedReference() && gridBooks().empty();
}

// Counts the books of the whole list, including those bookEnabled turns off for the current
// version.
int GoToPanelModel::testamentBookCount(const QString& which) const {
  const auto& books = controller_.state<ReaderState>().books;
  return static_cast<int>(
      std::count_if(books.begin(), books.end(), [&](const BookInfo& b) { return b.testament == which; }));
}

bool GoToPanelModel::isCurrentBook(const BookInfo& book) const {
  return book.id == controller_.state<ReaderState>().book;
}

// The book being read stays open to choice even when the version's set of books does not hold it.
bool GoToPanelModel::bookEnabled(const BookInfo& book) const {
  return isCurrentBook(book) || controller_.state<ReaderState>().versionBooks.contains(book.id);
}

std::optional<int> GoToPanelModel::highlightedChapter() const {
  const auto& state = controller_.state<ReaderState>();
  if (chosenBook && chosenBook->id == state.book) return state.chapter;
  return std::nullopt;
}

// Needs both the same book and the same chapter as the reader, since a verse number alone would
// mark the wrong place. The result is still empty when the reader has no flashed verse.
std::optional<int> GoToPanelModel::highlightedVerse() const {
  const auto& state = controller_.state<ReaderState>();
  if (chosenBook && chosenChapter && chosenBook->id == state.book && *chosenChapter == state.chapter)
    return state.flashVerse;
  return std::nullopt;
}

// Gives 0 when the version, the book or the chapter is missing, and holds a negative count to 0,
// so the verse grid is simply empty. The count is read from the version at each rebuild of the
// verse step.
int GoToPanelModel::verseCount() const {
  const auto& version = controller_.state<ReaderState>().currentVersion;
  if (!version || !chosenBook || !chosenChapter) return 0;
  try {
    return std::max(0, version->readVerseCount(chosenBook->id, *chosenChapter));
  } catch (const std::exception&) {
    return 0;  // an unreadable version offers no verses; the chapter still opens
  }
}

// Clearing the address is what moves body() from the matches on to the chapters. The testament
// follows the book, because a match may come from the one not selected, and an earlier chapter
// must not carry over to another book.
void GoToPanelModel::chooseBook(const BookInfo& book) {
  chosenBook = book;
  chosenChapter.reset();
  testament = book.testament == kNT ? kNT : kOT;
  address.clear();
}

void GoToPanelModel::chooseChapter(int chapter) { chosenChapter = chapter; }

// The chapter goes too, as the path in rebuild shows a chosen chapter without asking whether a
// book is chosen.
void GoToPanelModel::backToBooks() {
  chosenBook.reset();
  chosenChapter.reset();
}

void GoToPanelModel::backToChapters() { chosenChapter.reset(); }

// A full reference is returned for the caller to open. Otherwise a name that leaves exactly one
// book present in the current version chooses that book, and the empty result tells the caller to
// redraw. With no such book, or with several, the model stays as it is.
std::optional<VerseRef> GoToPanelModel::submitTypedAddress() {
  if (auto ref = parseVerseRef(controller_, address.trimmed())) return ref;
  std::vector<BookInfo> present;
  for (const BookInfo& b : matchBooks(controller_.state<ReaderState>().books, address.trimmed()))
    if (controller_.state<ReaderState>().versionBooks.contains(b.id)) present.push_back(b);
  if (present.size() == 1) chooseBook(present.front());
  return std::nullopt;
}

GoToPanel::GoToPanel(AppController& controller, GoToPick onPick, std::optional<int> initialBook, QWidget* parent)
    : QWidget(parent), controller_(controller), onPick_(std::move(onPick)), model_(controller, initialBook) {
  setObjectName(QStringLiteral("go-to-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);

  const AppTheme& theme = currentTheme();
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("goto-address"));
  field_->setPlaceholderText(localize("책 이름이나 주소 (예: 요 3:16, 시편 23, 롬)"));
  field_->addAction(themedIcon(IconKind::search, theme.secondaryInk(), 18), QLineEdit::LeadingPosition);
  field_->setMinimumHeight(44);
  auto* clear = field_->addAction(themedIcon(IconKind::close, theme.secondaryInk(), 18), QLineEdit::TrailingPosition);
  clear->setObjectName(QStringLiteral("goto-clear"));
  clear->setToolTip(localize("지우기"));
  clear->setVisible(false);
  connect(clear, &QAction::triggered, field_, &QLineEdit::clear);
  // The field's text reaches the model here, also when the clear action or setText changed it.
  connect(field_, &QLineEdit::textChanged, this, guarded([this, clear](const QString& text) {
            model_.address = text;
            clear->setVisible(!text.isEmpty());
            scheduleRebuild();
          }));
  connect(field_, &QLineEdit::returnPressed, this, guarded([this] {
            // The pick closes the surrounding dialog or sheet, so nothing is redrawn after it.
            if (auto ref = model_.submitTypedAddress()) return pickTarget(ref->book, ref->chapter, ref->verse);
            // When Enter chose a book, the model's address is empty while the field still holds
            // the name. Left there, the old text would stand above the chapter grid.
            if (field_->text() != model_.address) field_->setText(model_.address);
            scheduleRebuild();
          }));
  column->addWidget(field_);

  auto* scroll = new QScrollArea(this);
  // The body takes the width of the view, from which the grids work out their columns; only the
  // height scrolls.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_ = new QWidget(scroll);
  body_->setObjectName(QStringLiteral("goto-body"));
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(8);
  scroll->setWidget(body_);
  column->addWidget(scroll, 1);
  rebuild();
}

// Done on showing and not in the constructor, where the panel is not yet inside its dialog or
// sheet and window() would be the panel itself. In a window narrower than 700 the field has to be
// tapped before typing.
void GoToPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window()->width() >= 700) field_->setFocus(Qt::OtherFocusReason);
}

// Taps come from buttons that the rebuild itself removes, so the work waits until their handlers
// have returned.
void GoToPanel::scheduleRebuild() { rebuild_.schedule(); }

// Draws the state of the model from scratch: the go button when the text is a reference, the path
// unless books are being matched, then the current step. A waiting rebuild is dropped first, since
// this one already shows the latest state.
void GoToPanel::rebuild() {
  rebuild_.cancel();
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  clearRebuiltLayout(column);
  const AppTheme& theme = currentTheme();
  const auto& state = controller_.state<ReaderState>();

  if (const auto label = model_.goLabel()) {
    // A label exists only for a valid reference, and the model has not changed since, so the value
    // is there. The button keeps its own copy and opens what its label says.
    const VerseRef ref = *model_.typedReference();
    auto* go = new QPushButton(*label, body_);
    go->setObjectName(QStringLiteral("goto-go"));
    setButtonStyle(go, "filled");
    connect(go, &QPushButton::clicked, this, guarded([this, ref] { pickTarget(ref.book, ref.chapter, ref.verse); }));
    column->addWidget(go);
  }

  const auto body = model_.body();
  if (body != GoToPanelModel::Body::matches) {
    auto* path = new QWidget(body_);
    path->setObjectName(QStringLiteral("goto-path"));
    auto* row = new QHBoxLayout(path);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const QString testamentName = model_.testament == kOT ? localize("구약") : localize("신약");
    // Each part of the path can be tapped only when a later step has been reached, so the last
    // part shown is plain text: the testament needs a chosen book, the book a chosen chapter.
    row->addWidget(pathLink(
        QStringLiteral("goto-path-testament"), testamentName, model_.chosenBook.has_value(),
        [this] {
          model_.backToBooks();
          scheduleRebuild();
        },
        path));
    auto chevron = [&] {
      auto* c = new QLabel(path);
      c->setPixmap(iconPixmap(IconKind::chevronRight, theme.secondaryInk(), 16));
      row->addWidget(c);
    };
    if (model_.chosenBook) {
      chevron();
      row->addWidget(pathLink(
          QStringLiteral("goto-path-book"), model_.chosenBook->name, model_.chosenChapter.has_value(),
          [this] {
            model_.backToChapters();
            scheduleRebuild();
          },
          path));
    }
    if (model_.chosenChapter) {
      chevron();
      row->addWidget(pathLink(QStringLiteral("goto-path-chapter"),
                              localize("{0}장", {QString::number(*model_.chosenChapter)}), false, {}, path));
    }
    row->addStretch();
    column->addWidget(path);
  }

  auto bookGrid = [&](const std::vector<BookInfo>& books) {
    auto* grid = new CellGrid(128, 2.4, body_);
    grid->setObjectName(QStringLiteral("goto-books"));
    for (const BookInfo& book : books) {
      const bool current = model_.isCurrentBook(book);
      auto* b = gridButton(QStringLiteral("book-%1").arg(book.id), book.name, current, grid);
      b->setToolTip(localize("{0} ({1}장)", {book.name, QString::number(book.chapters)}));
      b->setEnabled(model_.bookEnabled(book));
      // Only the colours are set here; CellGrid adds them to the sheet it writes when it fits the
      // label. The current book is left out so that its filled look stays.
      if (!current && book.testament == kNT)
        b->setProperty(
            "cellStyle",
            QStringLiteral(
                "QPushButton { color: %1; border-color: %1; } QPushButton:disabled { color: %2; border-color: %2; }")
                .arg(theme.scheme.tertiary.name(), theme.scheme.outlineVariant.name()));
      // The lambda holds its own copy of the book, as the list the grid is built from is gone when
      // the tap comes.
      connect(b, &QPushButton::clicked, this, guarded([this, book] {
                model_.chooseBook(book);
                const QSignalBlocker block(field_);
                field_->clear();
                scheduleRebuild();
              }));
      grid->add(b);
    }
    column->addWidget(grid);
  };
  // `prefix` names both the grid and its buttons, such as goto-chapters with chapter-3. An empty
  // `highlighted` equals no number, so no button is filled, and a count of 0 leaves an empty grid.
  auto numberGrid = [&](const QString& prefix, int count, std::optional<int> highlighted,
                        std::function<void(int)> onTap) {
    auto* grid = new CellGrid(60, 1.0, body_);
    grid->setObjectName(QStringLiteral("goto-") + prefix + QStringLiteral("s"));
    for (int n = 1; n <= count; ++n) {
      auto* b = gridButton(prefix + QLatin1Char('-') + QString::number(n), QString::number(n), highlighted == n, grid);
      connect(b, &QPushButton::clicked, this, guarded([onTap, n] { onTap(n); }));
      grid->add(b);
    }
    column->addWidget(grid);
  };

  switch (body) {
    case GoToPanelModel::Body::matches: {
      if (model_.showsNoBookFound()) {
        auto* none = new QLabel(localize("찾은 책이 없습니다."), body_);
        none->setObjectName(QStringLiteral("goto-no-book"));
        none->setAlignment(Qt::AlignCenter);
        setTextRole(none, TextRole::bodyMedium);
        none->setContentsMargins(0, 24, 0, 24);
        column->addWidget(none);
      } else {
        // Also reached when the text is a reference that matches no book name; the grid is then
        // empty below the go button.
        bookGrid(model_.gridBooks());
      }
      break;
    }
    case GoToPanelModel::Body::books: {
      QList<QPair<QString, QString>> segments{
          {kOT, localize("구약 {0}권", {QString::number(model_.testamentBookCount(kOT))})},
          {kNT, localize("신약 {0}권", {QString::number(model_.testamentBookCount(kNT))})}};
      auto* picker = makeSegmentedPicker<QString>(
          segments, model_.testament,
          [this](const QString& t) {
            // No book is chosen at this step, so changing the testament leaves nothing else to
            // reset.
            model_.testament = t;
            scheduleRebuild();
          },
          body_);
      picker->setObjectName(QStringLiteral("goto-testament"));
      column->addWidget(picker);
      bookGrid(model_.gridBooks());
      break;
    }
    case GoToPanelModel::Body::chapters: {
      auto* title = new QLabel(localize("장을 고르세요"), body_);
      setTextRole(title, TextRole::titleSmall);
      column->addWidget(title);
      numberGrid(QStringLiteral("chapter"), model_.chosenBook->chapters, model_.highlightedChapter(), [this](int n) {
        model_.chooseChapter(n);
        scheduleRebuild();
      });
      break;
    }
    case GoToPanelModel::Body::verses: {
      auto* header = new QWidget(body_);
      auto* row = new QHBoxLayout(header);
      row->setContentsMargins(0, 0, 0, 0);
      auto* title = new QLabel(localize("절을 고르세요"), header);
      setTextRole(title, TextRole::titleSmall);
      row->addWidget(title, 1);
      // Copied out, so the handlers below open the chapter they were drawn for without reading the
      // model again.
      const int book = model_.chosenBook->id, chapter = *model_.chosenChapter;
      auto* start = new QPushButton(localize("{0}장 처음부터", {QString::number(chapter)}), header);
      start->setObjectName(QStringLiteral("goto-chapter-start"));
      setButtonStyle(start, "text");
      // No verse means the chapter as a whole; this way stays open when the verse count is 0.
      connect(start, &QPushButton::clicked, this,
              guarded([this, book, chapter] { pickTarget(book, chapter, std::nullopt); }));
      row->addWidget(start);
      column->addWidget(header);
      numberGrid(QStringLiteral("verse"), model_.verseCount(), model_.highlightedVerse(),
                 [this, book, chapter](int n) { pickTarget(book, chapter, n); });
      break;
    }
  }
  (void)state;
  column->addStretch();
}

// A callback given at construction replaces the normal navigation rather than adding to it. The
// picked signal goes out in both cases, and before the host is closed.
void GoToPanel::pickTarget(int book, int chapter, std::optional<int> verse) {
  if (onPick_)
    onPick_(book, chapter, verse);
  else
    goToChapter(controller_, book, chapter, verse);
  Q_EMIT picked(book, chapter, verse);
  closeHost();
}

// Climbs from the panel to the nearest dialog or bottom sheet and closes only that one, so an
// outer dialog stays open. A panel embedded in neither asks its owner through closeRequested.
void GoToPanel::closeHost() {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->accept();
      return;
    }
    if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
      sheet->dismiss(true);
      return;
    }
  }
  Q_EMIT closeRequested();
}

// The panel is created without a parent and handed to presentPanel with the options. With an empty
// onPick it navigates the reader itself.
QWidget* openGoToPanel(QWidget* context, AppController& controller, GoToPick onPick, std::optional<int> initialBook) {
  auto* panel = new GoToPanel(controller, std::move(onPick), initialBook);
  PresentOptions options;
  options.dialogName = QStringLiteral("go-to-dialog");
  return presentPanel(context, panel, options);
}

}  // namespace tarvene
