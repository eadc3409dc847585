/*
 * Shows one passage in the installed Bibles, a page of versions at a time, with a search field, a
 * pager, a copy button and a chooser for hidden versions. Search and pager change their field and
 * call rebuildNow directly, while the controller's change signal goes through scheduleRebuild.
 * rebuildNow works out the candidates, reads the rows through cache_ and replaces everything below
 * the header, pager and skipped line. It leaves its findings in candidates_ and rows_, from which
 * the chooser and the copy button work. The passage stays fixed for the life of the page, which is
 * what lets the cache be reused.
 */
#include "reader/views/version_compare_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/fonts.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/ui/version_switching.h"

namespace tarvene {

namespace {

// Keeps lines readable in a wide window; the space left over goes to both sides of the list.
constexpr int kRowsMaxWidth = 820;

// The button has no text, so the tip doubles as the name read out by assistive tools. The icon
// takes its colour from the theme in force at the time of the call.
QToolButton* iconButton(QWidget* parent, const QString& name, ReaderIcon icon, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(readerIcon(icon, currentTheme().ink()));
  b->setIconSize(QSize(22, 22));
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  b->setFixedSize(40, 40);
  return b;
}

// A row's verse text. QLabel measures wrapped rich text at several widths to
// find its size hint, which for 25 rows costs more than reading the files; this
// one lays its text out once per width asked and keeps QLabel's painting and
// selection.
class VerseTextLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Keeps a second copy of the text in measure_ for measuring. It takes over the label's font as
  // it is now, so setFont has to come before this call, or the heights would belong to the old
  // font. The document margin is set to 0 because QTextDocument adds one of its own by default. A
  // measured width of -1 marks the stored height as out of date.
  void setRichText(const QString& html) {
    setText(html);
    measure_.setDefaultFont(font());
    measure_.setDocumentMargin(0);
    measure_.setHtml(html);
    measuredWidth_ = -1;
  }
  bool hasHeightForWidth() const override { return true; }
  // Remembers only the last width, so asking for the same width again costs no layout. Margins
  // come off the width before the layout and are added back to the height. The width is kept at 1
  // or more because QTextDocument takes a negative one to mean no wrapping, and the height is
  // rounded up so that the last line is not cut.
  int heightForWidth(int width) const override {
    if (width != measuredWidth_) {
      const QMargins m = contentsMargins();
      measure_.setTextWidth(std::max(1, width - m.left() - m.right()));
      measuredWidth_ = width;
      measuredHeight_ = static_cast<int>(std::ceil(measure_.size().height())) + m.top() + m.bottom();
    }
    return measuredHeight_;
  }
  // Measures at one fixed width instead of trying several as QLabel does.
  QSize sizeHint() const override { return QSize(kHintWidth, heightForWidth(kHintWidth)); }
  // The low minimum lets a row become narrow; its real height comes from heightForWidth.
  QSize minimumSizeHint() const override { return QSize(80, 0); }

 private:
  static constexpr int kHintWidth = 600;
  mutable QTextDocument measure_;
  mutable int measuredWidth_ = -1;
  mutable int measuredHeight_ = 0;
};

// Palettes, not style sheets: 25 rows of style sheets cost more than reading them.
void setInk(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  // Starts from the widget's present palette so that the other colour roles are kept.
  QPalette pal = widget->palette();
  pal.setColor(role, color);
  widget->setPalette(pal);
}

// Anything but "rtl" counts as left to right, so an empty or unknown direction still gives a valid
// attribute. The verse text is escaped, since it is placed inside markup.
QString rowHtml(const CompareRow& row, bool numbered, const QColor& accent) {
  QString html = QStringLiteral("<p dir=\"%1\" style=\"line-height:160%\">")
                     .arg(row.direction == QStringLiteral("rtl") ? QStringLiteral("rtl") : QStringLiteral("ltr"));
  for (const auto& [verse, text] : row.entries) {
    if (numbered)
      html += QStringLiteral("<span style=\"color:%1; font-size:small; font-weight:500\">%2</span> ")
                  .arg(accent.name())
                  .arg(verse);
    html += text.toHtmlEscaped() + QLatin1Char(' ');
  }
  return html + QStringLiteral("</p>");
}

}  // namespace

VersionComparePage::VersionComparePage(AppController& controller, int book, int chapter, std::vector<int> verses,
                                       QWidget* parent)
    : QWidget(parent), controller_(controller), book_(book), chapter_(chapter), verses_(std::move(verses)) {
  setObjectName(QStringLiteral("version-compare-page"));
  setAutoFillBackground(true);
  // Keeps verses_ from ever being empty: readInVersion takes its first element without checking,
  // and the title needs a verse to name.
  if (verses_.empty()) verses_.push_back(1);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(4);

  // The title is left empty here; rebuildNow fills it in, as it does the pager and the skipped
  // line.
  PageHeader header = makePageHeader(this, QString(), QStringLiteral("compare-title"), [this] { closePage(this); });
  title_ = header.title;
  QHBoxLayout* bar = header.row;
  copy_ = iconButton(this, QStringLiteral("compare-copy"), ReaderIcon::copy, localize("현재 페이지 복사"));
  connect(copy_, &QToolButton::clicked, this, guarded([this] { copyVersesInVersions(); }));
  bar->addWidget(copy_);
  auto* choose =
      iconButton(this, QStringLiteral("compare-choose"), ReaderIcon::checkBox, localize("비교할 역본 고르기"));
  connect(choose, &QToolButton::clicked, this, guarded([this] { chooseCompareVersions(); }));
  bar->addWidget(choose);
  column_->addWidget(header.bar);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("compare-search"));
  search_->setPlaceholderText(localize("역본·언어 검색"));
  search_->addAction(readerIcon(ReaderIcon::search, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, guarded([this](const QString& text) { setSearchText(text); }));
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 0, 16, 0);
  searchRow->addWidget(search_);
  column_->addLayout(searchRow);

  auto* pagerRow = new QHBoxLayout;
  pagerRow->addStretch(1);
  previous_ = iconButton(this, QStringLiteral("compare-previous"), ReaderIcon::chevronLeft, localize("이전 페이지"));
  connect(previous_, &QToolButton::clicked, this, guarded([this] { setPageIndex(pageIndex_ - 1); }));
  pagerRow->addWidget(previous_);
  pager_ = new QLabel(this);
  pager_->setObjectName(QStringLiteral("compare-pager"));
  setTextRole(pager_, TextRole::labelLarge);
  pagerRow->addWidget(pager_);
  next_ = iconButton(this, QStringLiteral("compare-next"), ReaderIcon::chevronRight, localize("다음 페이지"));
  connect(next_, &QToolButton::clicked, this, guarded([this] { setPageIndex(pageIndex_ + 1); }));
  pagerRow->addWidget(next_);
  pagerRow->addStretch(1);
  column_->addLayout(pagerRow);

  skipped_ = new QLabel(this);
  skipped_->setObjectName(QStringLiteral("compare-skipped"));
  skipped_->setWordWrap(true);
  skipped_->setAlignment(Qt::AlignCenter);
  setTextRole(skipped_, TextRole::bodySmall);
  skipped_->setProperty("inkRole", QStringLiteral("error"));
  column_->addWidget(skipped_);

  connect(&controller, &AppController::changed, this, [this] { scheduleRebuild(); });
  // Has to come last, because it writes to the title, pager, buttons and skipped label created
  // above.
  rebuildNow();
}

// Reached both by typing and from code. Called from code with a new text, setText fires
// textChanged, which enters here again, stores the text and rebuilds; back in the outer call the
// texts are equal and it returns, so there is one rebuild and not two. The page goes back to the
// first, because the old page number belonged to another list.
void VersionComparePage::setSearchText(const QString& text) {
  if (search_->text() != text) search_->setText(text);  // comes back through textChanged
  if (searchText_ == text) return;
  searchText_ = text;
  pageIndex_ = 0;
  rebuildNow();
}

// Only the lower end is checked here. The upper one depends on the number of candidates, which
// rebuildNow works out afresh.
void VersionComparePage::setPageIndex(int index) {
  pageIndex_ = std::max(0, index);
  rebuildNow();
}

void VersionComparePage::scheduleRebuild() { rebuild_.schedule(); }

void VersionComparePage::rebuildNow() {
  // This run already covers whatever a scheduled one would have done.
  rebuild_.cancel();
  const auto& theme = currentTheme();
  const QString label = compareRefLabel(controller_, book_, chapter_, verses_);
  title_->setText(localize("{0} 역본 비교", {label}));
  candidates_ = compareCandidateIds(controller_, searchText_);
  const int pages = comparePageCount(static_cast<int>(candidates_.size()));
  // The list may have shrunk since the page was chosen: index 2 with 30 candidates left, so 2
  // pages, becomes 1. There is always at least one page, so the index cannot fall below 0.
  if (pageIndex_ >= pages) pageIndex_ = pages - 1;
  // Hidden versions are dropped after the page has been cut, so they still count in the pager and
  // a page can show fewer than 25 rows, or none.
  const CompareResult result = compareVerses(controller_, book_, chapter_, verses_,
                                             comparePageVersionIds(candidates_, pageIndex_), false, &cache_);
  rows_ = result.rows;
  pager_->setText(comparePagerText(pageIndex_, pages, static_cast<int>(candidates_.size())));
  previous_->setEnabled(pageIndex_ > 0);
  next_->setEnabled(pageIndex_ + 1 < pages);
  copy_->setEnabled(!rows_.empty());
  skipped_->setVisible(!result.skipped.isEmpty());
  skipped_->setText(localize("읽을 수 없는 역본을 건너뛰었습니다: {0}", {result.skipped.join(QStringLiteral(", "))}));

  // deleteLater keeps the old body until control is back in the event loop, so a handler of one of
  // its widgets that is still running can finish. Both branches below set body_ anew.
  if (body_) body_->deleteLater();
  if (rows_.empty()) {
    auto* empty = new QLabel(localize("이 절이 든 역본이 없습니다."), this);
    empty->setObjectName(QStringLiteral("compare-empty"));
    empty->setAlignment(Qt::AlignCenter);
    setTextRole(empty, TextRole::bodyMedium);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryInk().name()));
    body_ = empty;
    column_->addWidget(empty, 1);
    return;
  }
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("compare-rows"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget(scroll);
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(16, 0, 16, 16);
  auto* list = new QWidget(holder);
  list->setMaximumWidth(kRowsMaxWidth);
  auto* rowsColumn = new QVBoxLayout(list);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(0);
  const auto& state = controller_.state<ReaderState>();
  // Empty without a current version; then no row is marked as current and every row gets a button
  // to read in it.
  const QString currentId = state.currentVersion ? state.currentVersion->id : QString();
  // Goes by the verses asked for, not by those a row has, so that a version lacking some of them
  // still shows which ones it gives.
  const bool numbered = verses_.size() > 1;
  const double scale = readerTextScale(controller_);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const CompareRow& row = rows_[i];
    if (i > 0) {
      auto* line = new QFrame(list);
      line->setObjectName(QStringLiteral("compare-divider"));
      line->setProperty("frameRole", QStringLiteral("divider"));
      line->setFixedHeight(1);
      rowsColumn->addWidget(line);
    }
    auto* item = new QWidget(list);
    item->setObjectName(QStringLiteral("compare-row-") + row.id);
    auto* itemRow = new QHBoxLayout(item);
    itemRow->setContentsMargins(4, 10, 0, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(row.title, item);
    title->setObjectName(QStringLiteral("compare-row-title"));
    setTextRole(title, TextRole::titleSmall);
    if (row.id == currentId)
      title->setProperty("inkRole", QStringLiteral("primary"));
    else
      title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryInk().name()));
    texts->addWidget(title);
    auto* text = new VerseTextLabel(item);
    text->setObjectName(QStringLiteral("compare-row-text"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const bool rtl = row.direction == QStringLiteral("rtl");
    // Leading alignment follows the layout direction, so right-to-left text starts at the right
    // edge.
    text->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QFont font = text->font();
    if (auto family = bibleFontFamily(controller_, row.language)) font.setFamily(*family);
    // 17 pixels times the reader's scale and the one for the language, rounded to the nearest: 17
    // * 1.5 = 25.5 gives 26. Small scales stop at 8 pixels.
    font.setPixelSize(std::max(8, static_cast<int>(17 * scale * bibleFontScale(controller_, row.language) + 0.5)));
    text->setFont(font);
    setInk(text, QPalette::WindowText, theme.ink());
    // Comes after setFont because the label measures with the font it has at this moment.
    text->setRichText(rowHtml(row, numbered, theme.scheme.primary));
    texts->addWidget(text);
    itemRow->addLayout(texts, 1);
    if (row.id != currentId) {
      auto* read =
          iconButton(item, QStringLiteral("compare-read-") + row.id, ReaderIcon::book, localize("이 역본으로 읽기"));
      // A copy, since `row` points into rows_, which the next rebuild replaces while the button
      // may still exist.
      const QString id = row.id;
      connect(read, &QToolButton::clicked, this, guarded([this, id] { readInVersion(id); }));
      itemRow->addWidget(read, 0, Qt::AlignTop);
    }
    rowsColumn->addWidget(item);
  }
  rowsColumn->addStretch(1);
  centre->addStretch(1);
  // The weight of 100 against 1 on each side gives the list nearly all the width until it meets
  // its maximum. With 1200 pixels to share it stops at 820 and the sides get about 190 each.
  centre->addWidget(list, 100);
  centre->addStretch(1);
  scroll->setWidget(holder);
  body_ = scroll;
  column_->addWidget(scroll, 1);
}

// Offers the versions of the present page that have the passage, hidden ones included, since
// otherwise a hidden version could not be ticked again. It shares the page's cache, so mostly the
// hidden ones are left to read.
QDialog* VersionComparePage::chooseCompareVersions() {
  const CompareResult all = compareVerses(controller_, book_, chapter_, verses_,
                                          comparePageVersionIds(candidates_, pageIndex_), true, &cache_);
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("compare-chooser"));
  dialog->setWindowTitle(localize("비교할 역본"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  auto* heading = new QLabel(localize("비교할 역본"), dialog);
  setTextRole(heading, TextRole::titleLarge);
  column->addWidget(heading);
  // Shared by the handlers below, which run after this function has returned. It starts from the
  // complete hidden set, so versions on other pages stay hidden when it is saved.
  auto working = std::make_shared<std::set<QString>>(compareHiddenVersions(controller_));
  auto* scroll = new QScrollArea(dialog);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setFixedWidth(360);
  auto* lines = new QWidget(scroll);
  auto* linesColumn = new QVBoxLayout(lines);
  for (const CompareRow& row : all.rows) {
    auto* box = new QCheckBox(row.title, lines);
    box->setObjectName(QStringLiteral("compare-choose-") + row.id);
    box->setChecked(!working->contains(row.id));
    const QString id = row.id;
    // A ticked box means shown while the set holds what is hidden, hence erase on tick and insert
    // on untick. Nothing is stored until OK is clicked; closing the dialog otherwise drops the
    // changes.
    connect(box, &QCheckBox::toggled, dialog, [working, id](bool on) {
      if (on)
        working->erase(id);
      else
        working->insert(id);
    });
    linesColumn->addWidget(box);
  }
  linesColumn->addStretch(1);
  scroll->setWidget(lines);
  column->addWidget(scroll, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(localize("확인"), dialog);
  ok->setObjectName(QStringLiteral("compare-choose-ok"));
  setButtonStyle(ok, "filled");
  connect(ok, &QPushButton::clicked, dialog, guarded([this, dialog, working] {
            // Saving also notifies the controller's listeners, so no rebuild is asked for here.
            saveCompareHidden(controller_, *working);
            dialog->accept();
          }));
  buttons->addWidget(ok);
  column->addLayout(buttons);
  // open() returns at once and the dialog deletes itself when closed, so a caller must not hold on
  // to the returned pointer beyond that.
  dialog->open();
  return dialog;
}

// Copies the rows of the present page only, as the last rebuild left them. The message is shown
// only while the page is visible; the clipboard is filled either way.
void VersionComparePage::copyVersesInVersions() {
  const auto rows = rows_;
  QApplication::clipboard()->setText(
      compareCopyText(compareRefLabel(controller_, book_, chapter_, verses_), rows, static_cast<int>(verses_.size())));
  if (isVisible())
    appMessenger().show(localize("역본 {0}개를 복사했습니다", {QString::number(rows.size())}), std::chrono::seconds(4));
}

void VersionComparePage::readInVersion(const QString& id) {
  // Everything needed is copied out first, because switching the version or moving the reader may
  // close this page. After that no member is touched, and `self` turns null if the page is gone.
  // The version is switched before the move, so the chapter is opened in the new one.
  const int book = book_, chapter = chapter_, verse = verses_.front();
  AppController& controller = controller_;
  QPointer<QWidget> self(this);
  switchToVersion(controller, id);
  goToChapter(controller, book, chapter, verse);
  closeToFirstPage(self);
}

QWidget* openVersionComparison(QWidget* context, AppController& controller) {
  const auto& state = controller.state<ReaderState>();
  // Compares a single verse: the one the reader is flashing, or the first of the chapter if there
  // is none.
  const int verse = state.flashVerse.value_or(1);
  return openPage(context, new VersionComparePage(controller, state.book, state.chapter, {verse}));
}

}  // namespace tarvene
