/*
 * Draws topics of a topical index and lets the user go from them to the Bible text. A verse's
 * topic chips or a see link open a topic page, whose view reads the topic's lines and builds one
 * widget for each; a reference tapped there opens a popup with its verses, and from there the
 * reader can be moved to the place. Index and verse reads run while the widgets are being built,
 * and their exceptions become error labels or a bare reference label. The widgets keep the app
 * controller by reference or pointer, so it has to outlive them.
 */
#include "search/ui/topic_views.h"

#include <QDialog>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <map>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/color_scheme.h"
#include "core/ui/flow_layout.h"
#include "core/ui/hover_card.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "home/topic_screen_links.h"
#include "reader/data/bible_version.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "search/ui/search_widgets.h"

namespace tarvene {

namespace {

// From this reader width on, showRefPreview uses a dialog; below it, a bottom sheet.
constexpr int kDialogWidth = 700;
// Upper limit for the text column in TopicView, so that lines stay readable in a wide window.
constexpr int kContentWidth = 820;

// Localized errors carry their own display text, so they are tried first; for other exceptions the
// what() bytes are read as UTF-8.
QString errorText(const std::exception& e) {
  if (const auto* localized = dynamic_cast<const LocalizedError*>(&e)) return localized->text();
  return QString::fromUtf8(e.what());
}

// An error of the index in place of the view that failed.
QLabel* errorLabel(const QString& text, QWidget* parent = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("topic-error"));
  label->setWordWrap(true);
  setTextRole(label, TextRole::bodySmall);
  label->setStyleSheet(QStringLiteral("color:%1;").arg(currentTheme().scheme.error.name()));
  return label;
}

// Plain text format keeps characters such as < or & in index text from being taken as markup.
QLabel* textLabel(const QString& text, TextRole role, QWidget* parent = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

// The colour is read from the theme once, when the label is made, so a label that already exists
// keeps its old colour after a theme change.
QLabel* mutedLabel(const QString& text, TextRole role, QWidget* parent = nullptr) {
  auto* label = textLabel(text, role, parent);
  label->setStyleSheet(QStringLiteral("color:%1;").arg(currentTheme().secondaryInk().name()));
  return label;
}

// Searches the reader state's book list and returns null for an unknown id. The result points into
// that list, so callers read what they need at once and do not store it.
const BookInfo* bookOf(AppController& app, int book) {
  for (const BookInfo& b : app.state<ReaderState>().books)
    if (b.id == book) return &b;
  return nullptr;
}

// Verse 0 stands for a reference without a starting verse, which refVerses reads from verse 1, so
// it counts as more than one. 3:16 ending at 3:16 gives false; 3:16 ending at 3:18 gives true.
bool coversMoreThanOneVerse(const TopicRef& ref) {
  return ref.endChapter != ref.chapter || ref.endVerse != ref.verse || ref.verse == 0;
}

// The result can be null and the call can throw, so callers test the pointer before use and make
// the call inside a try block.
std::shared_ptr<TopicalIndex> currentIndex(AppController& app) { return openTopicalIndex(app); }

QPixmap arrowPixmap(const QColor& color, int size) { return iconPixmap(IconKind::arrowForward, color, size); }

QPixmap cloudDownloadPixmap(const QColor& color, int size) { return iconPixmap(IconKind::cloudDownload, color, size); }

// A chip of a topic: tag icon and name; used by the see links and the verse topics.
class TopicChip : public QPushButton {
 public:
  TopicChip(const QPixmap& icon, const QString& text, QWidget* parent = nullptr) : QPushButton(parent) {
    QString label = text;
    // A button takes a single & as the mark of a shortcut key, so it is doubled to show as itself.
    // The replacement works on a copy because text is const.
    setText(label.replace(QLatin1Char('&'), QStringLiteral("&&")));
    setIcon(QIcon(icon));
    setIconSize(QSize(16, 16));
    setCursor(Qt::PointingHandCursor);
    // Keeps the Enter key from triggering the chip when it sits inside a dialog.
    setAutoDefault(false);
    const AppTheme& t = currentTheme();
    // The hover fill is written with its alpha (HexArgb), because the plain name() form would drop
    // the transparency.
    setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:8px;background:transparent;color:%2;"
                                 "padding:4px 10px;}QPushButton:hover{background:%3;}")
                      .arg(t.scheme.outlineVariant.name(), t.ink().name(), fillColor(t).name(QColor::HexArgb)));
  }
};

// Text cut to a number of lines with an ellipsis at the end of the last.
class LineLimitedText : public QWidget {
 public:
  LineLimitedText(QString richPrefix, QString prefixPlain, QString text, int maxLines, QWidget* parent = nullptr)
      : QWidget(parent), prefix_(std::move(prefixPlain)), text_(std::move(text)), maxLines_(maxLines) {
    Q_UNUSED(richPrefix);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setTextRole(this, TextRole::bodyMedium);
  }
  QString plainText() const { return prefix_ + text_; }
  bool hasHeightForWidth() const override { return true; }
  // Measuring and painting share layoutLines, so the height asked of the layout matches what
  // paintEvent draws at the same width.
  int heightForWidth(int width) const override { return layoutLines(width, nullptr); }
  // 320 is a nominal width for the hint; the real height comes from heightForWidth once the layout
  // knows the width.
  QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }
  QSize minimumSizeHint() const override { return QSize(80, fontMetrics().height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    layoutLines(width(), &p);
  }

 private:
  // Lays the text out in up to maxLines lines; paints when given a painter.
  int layoutLines(int width, QPainter* p) const {
    // Prefix and text are laid out as one string, so the text continues on the prefix's line and
    // wraps under it.
    const QString all = prefix_ + text_;
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    QTextLayout layout(all, font());
    QTextCharFormat accent;
    accent.setFont(bold);
    accent.setForeground(currentTheme().scheme.primary);
    // The accent format covers the prefix alone: it starts at 0 and runs for the prefix's length.
    QTextLayout::FormatRange range{0, static_cast<int>(prefix_.size()), accent};
    layout.setFormats({range});
    QTextOption option;
    // Breaks between words where possible and inside a word when that word alone is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A floor for the width, so that a call with 0 or a tiny width before the first real layout
    // does not break the text into a column of single letters.
    const int w = std::max(width, 40);
    const QFontMetricsF fm(font());
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    int cutAt = -1;
    while (true) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(w);
      line.setPosition(QPointF(0, y));
      y += line.height();
      ++lines;
      // Stops at the last allowed line if text remains beyond it and remembers where that line
      // starts. With three lines of 30 characters each and 100 characters in all, the third covers
      // 60 to 90, so cutAt becomes 60. With 85 characters the third line ends the text, cutAt
      // stays -1 and nothing is elided.
      if (lines == maxLines_ && line.textStart() + line.textLength() < all.size()) {
        cutAt = line.textStart();
        break;
      }
    }
    layout.endLayout();
    if (p) {
      p->setPen(currentTheme().ink());
      if (cutAt < 0) {
        layout.draw(p, QPointF(0, 0));
      } else {
        // Every line but the last as laid out, the last elided.
        for (int i = 0; i < layout.lineCount() - 1; ++i) layout.lineAt(i).draw(p, QPointF(0, 0));
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        // Takes the text from the start of the last line to the very end, not just that line's
        // share: the part that does not fit is what makes elidedText add the ellipsis.
        const QString rest = all.mid(cutAt);
        p->setFont(font());
        // drawText wants the baseline while the line's y is its top edge, hence the added ascent.
        p->drawText(QPointF(0, last.y() + fm.ascent()), fm.elidedText(rest, Qt::ElideRight, w));
      }
    }
    // Rounded up, since cutting off the fraction could clip the bottom of the last line.
    return static_cast<int>(std::ceil(y));
  }

  QString prefix_, text_;
  int maxLines_;
};

// A reference with its verse text in at most three lines, which runs the given function when
// tapped.
class ClickableLine : public LineLimitedText {
 public:
  ClickableLine(QString prefix, QString text, std::function<void()> onTap, QWidget* parent = nullptr)
      : LineLimitedText({}, std::move(prefix), std::move(text), 3, parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the widget, so a press can be cancelled by dragging off the
    // line. An empty function is tolerated.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// The preview's height at the width the popup gives it (wrapped text).
int previewHeight(QWidget& preview, int width) {
  // The size hint of wrapped text is made for a width of Qt's own choosing, so the height for the
  // real width is preferred where the widget can give it.
  return preview.hasHeightForWidth() ? preview.heightForWidth(width) : preview.sizeHint().height();
}

// Hands back the box and, through the out parameter, its layout. The box owns the layout, so
// deleting the box ends both.
QWidget* flowOf(QWidget* parent, int spacing, FlowLayout** layout) {
  auto* box = new QWidget(parent);
  *layout = new FlowLayout(box, spacing, spacing);
  (*layout)->setContentsMargins(0, 0, 0, 0);
  return box;
}

}  // namespace

// Falls back to the book's number when the book is unknown or has no abbreviation, so a label is
// never left without a book: an unlisted book 43 reads "43".
QString topicBookAbbreviation(AppController& app, int book) {
  const BookInfo* info = bookOf(app, book);
  return info && !info->abbreviation.isEmpty() ? info->abbreviation : QString::number(book);
}

QString topicBookName(AppController& app, int book) {
  const BookInfo* info = bookOf(app, book);
  return info && !info->name.isEmpty() ? info->name : QString::number(book);
}

QString topicRefLabel(AppController& app, const TopicRef& ref) {
  return topicBookAbbreviation(app, ref.book) + QLatin1Char(' ') + refRangeLabel(ref);
}

// Collects verses in reading order, stopping at max. Without an open version or with max 0 or less
// the result is empty. An exception from the lookup passes through to the callers, which catch it.
std::vector<RefVerse> refVerses(AppController& app, const TopicRef& ref, int max) {
  std::vector<RefVerse> out;
  const auto& version = app.state<ReaderState>().currentVersion;
  if (!version || max <= 0) return out;
  // An end chapter below the start, such as 0, is treated as a reference within the starting
  // chapter.
  const int lastChapter = std::max(ref.endChapter, ref.chapter);
  for (int c = ref.chapter; c <= lastChapter && static_cast<int>(out.size()) < max; ++c) {
    // Only the first chapter starts at the reference's verse; later ones start at 1. For 1:30 to
    // 2:3, with 31 verses in chapter 1, the loop takes 1:30 and 1:31, finds no verse 32, then goes
    // on with 2:1 to 2:3.
    const int first = (c == ref.chapter && ref.verse > 0) ? ref.verse : 1;
    // Where no end verse applies, 999 is just a bound past the chapter's end; the failed lookup
    // below is what stops the loop.
    const int last = (c == lastChapter && ref.endVerse > 0) ? ref.endVerse : 999;
    for (int v = first; v <= last && static_cast<int>(out.size()) < max; ++v) {
      const auto text = version->lookupVerseText(ref.book, c, v);
      if (!text) break;  // the chapter ends here; the next one is tried
      out.push_back({c, v, *text});
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// RefPreview

RefPreview::RefPreview(AppController& app, const TopicRef& ref, int max, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ref-preview"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* title =
      textLabel(topicBookName(app, ref.book) + QLatin1Char(' ') + refRangeLabel(ref), TextRole::titleSmall, this);
  title->setObjectName(QStringLiteral("ref-preview-title"));
  column->addWidget(title);
  std::vector<RefVerse> verses;
  try {
    // Asks for one verse more than will be shown, to learn whether the passage goes on. With max 4
    // and a passage of six verses, five come back, four are shown and the ellipsis follows.
    verses = refVerses(app, ref, max + 1);
  } catch (const std::exception& e) {
    column->addWidget(errorLabel(errorText(e), this));
    // body_ is not created on this path, which is why plainText tests it before use.
    return;
  }
  body_ = new QLabel(this);
  body_->setObjectName(QStringLiteral("ref-preview-text"));
  body_->setWordWrap(true);
  body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (verses.empty()) {
    // The format doubles as a mark for plainText, which returns plain text as it is and converts
    // rich text from HTML.
    body_->setTextFormat(Qt::PlainText);
    body_->setText(localize("본문이 없습니다."));
    setTextRole(body_, TextRole::bodySmall);
  } else {
    setTextRole(body_, TextRole::bodyMedium);
    body_->setTextFormat(Qt::RichText);
    const QString accent = currentTheme().scheme.primary.name();
    // Within one chapter the verse number is enough ("16"); across chapters the chapter is put in
    // front ("3:16"), since verse numbers would repeat.
    const bool oneChapter = ref.endChapter == ref.chapter;
    QString html;
    for (size_t i = 0; i < verses.size() && static_cast<int>(i) < max; ++i) {
      const RefVerse& v = verses[i];
      const QString label = oneChapter ? QString::number(v.verse) : QStringLiteral("%1:%2").arg(v.chapter).arg(v.verse);
      // Verse text is escaped because the label renders HTML. Passing all three values to a single
      // arg() call fills the places in one pass, so a "%1" inside a verse is not replaced by a
      // later value.
      html += QStringLiteral("<span style=\"font-weight:600;font-size:12px;color:%1\">%2</span> %3 ")
                  .arg(accent, label.toHtmlEscaped(), v.text.toHtmlEscaped());
      // Counts the verses actually put into the text, without the extra one fetched to detect a
      // longer passage.
      ++shown_;
    }
    if (static_cast<int>(verses.size()) > max) html += QStringLiteral("…");
    body_->setText(html);
  }
  column->addWidget(body_);
  // Takes up spare height, so a short passage stays at the top instead of spreading out.
  column->addStretch(1);
}

QString RefPreview::plainText() const {
  if (!body_) return {};
  if (body_->textFormat() == Qt::PlainText) return body_->text();
  return QTextDocumentFragment::fromHtml(body_->text()).toPlainText();
}

// ---------------------------------------------------------------------------
// The preview popup and the way back to the reader

void goToRefInBible(QWidget* context, AppController& app, const TopicRef& ref) {
  // The pages are popped through the window under the popup, which outlives them.
  QPointer<QWidget> anchor = context ? context->window() : nullptr;
  // Climbs from the context to the nearest dialog or bottom sheet around it. If there is none, the
  // context's own window stays the anchor and nothing is closed.
  for (QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      // The anchor moves to the window beneath before the popup is closed, because the popup may
      // not live on after that. As a QPointer it turns null should that window be destroyed in the
      // meantime.
      anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
      dialog->done(QDialog::Accepted);
      break;
    }
    if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
      anchor = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
      sheet->dismiss(true);
      break;
    }
  }
  // A reference with verse 0 opens the chapter without naming a verse. This runs after the popup
  // is closed and before the pages above the reader are popped.
  goToChapter(app, ref.book, ref.chapter, ref.verse > 0 ? std::optional<int>(ref.verse) : std::nullopt);
  popToFirstPage(anchor.data());
}

QWidget* showRefPreview(QWidget* context, AppController& app, const TopicRef& ref) {
  // A hover preview of the same reference may still be up or about to appear; it would otherwise
  // compete with the popup.
  HoverCardHost::instance().hideNow();
  AppController* appPtr = &app;
  const AppTheme& theme = currentTheme();
  if (readerWidth(context) >= kDialogWidth) {
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("ref-preview-dialog"));
    // open() below returns at once, so the dialog cannot live on the stack; this attribute frees
    // it when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(topicBookName(app, ref.book) + QLatin1Char(' ') + refRangeLabel(ref));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 12);
    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* preview = new RefPreview(app, ref, 40);
    // The scroll area takes ownership of the preview, which was created without a parent.
    scroll->setWidget(preview);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
    scroll->setFixedWidth(520);
    // The dialog fits short passages and scrolls long ones: text 200 high asks for 208, text 600
    // high is held to 420. The width used for measuring equals the fixed width set above.
    scroll->setMinimumHeight(std::min(420, previewHeight(*preview, 520) + 8));
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(localize("닫기"), dialog);
    close->setObjectName(QStringLiteral("ref-preview-close"));
    setButtonStyle(close, "text");
    close->setAutoDefault(false);
    auto* open =
        new QPushButton(readerIcon(ReaderIcon::book, theme.scheme.primary, 18), localize("성경에서 보기"), dialog);
    open->setObjectName(QStringLiteral("ref-preview-open"));
    setButtonStyle(open, "text");
    open->setAutoDefault(false);
    buttons->addWidget(close);
    buttons->addWidget(open);
    column->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dialog is both the connection's context and the starting point from which goToRefInBible
    // finds the popup to close. The reference is captured by value, as the caller's may be gone by
    // the time of the click.
    QObject::connect(open, &QPushButton::clicked, dialog,
                     guarded([dialog, appPtr, ref] { goToRefInBible(dialog, *appPtr, ref); }));
    // Window-modal but not blocking: control returns to the caller while the dialog is still
    // showing.
    dialog->open();
    return dialog;
  }
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ref-preview-sheet"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 8, 20, 16);
  auto* scroll = new QScrollArea(content);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* preview = new RefPreview(app, ref, 40);
  scroll->setWidget(preview);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
  const int windowHeight = context ? context->window()->height() : 600;
  // The width the text will get, taken before the sheet exists: the window's width up to 640, less
  // the 20 on each side set as margins above. A window 400 wide gives 360.
  const int sheetWidth = std::min(640, context ? context->window()->width() : 640) - 40;
  // The sheet grows with the text up to a share of the window. In a window 800 high the limit is
  // 600 - 90 = 510, so text 300 high asks for 308 and text 900 high for 510. The 0.75 here has to
  // agree with maxHeightFraction below.
  scroll->setMinimumHeight(
      std::min(static_cast<int>(windowHeight * 0.75) - 90, previewHeight(*preview, sheetWidth) + 8));
  column->addWidget(scroll, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* open =
      new QPushButton(readerIcon(ReaderIcon::book, theme.scheme.primary, 18), localize("성경에서 보기"), content);
  open->setObjectName(QStringLiteral("ref-preview-open"));
  setButtonStyle(open, "text");
  open->setAutoDefault(false);
  row->addWidget(open);
  column->addLayout(row);
  BottomSheetOptions options;
  options.maxHeightFraction = 0.75;
  BottomSheet* sheet = BottomSheet::open(context, content, options);
  // content lies inside the sheet, so goToRefInBible can climb from it to the sheet and dismiss
  // it.
  QObject::connect(open, &QPushButton::clicked, content,
                   guarded([content, appPtr, ref] { goToRefInBible(content, *appPtr, ref); }));
  return sheet;
}

// ---------------------------------------------------------------------------
// TopicRefChip

TopicRefChip::TopicRefChip(AppController& app, const TopicRef& ref, const QString& label, bool highlighted,
                           QWidget* parent)
    : QAbstractButton(parent), app_(app), ref_(ref), highlighted_(highlighted) {
  setObjectName(QStringLiteral("topic-ref-chip"));
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setTextRole(this, TextRole::labelMedium);
  connect(this, &QAbstractButton::clicked, this, guarded([this] {
            HoverCardHost::instance().hideNow();
            showRefPreview(this, app_, ref_);
          }));
}

QSize TopicRefChip::sizeHint() const {
  const QFontMetrics fm(font());
  // Since the label is drawn centred, the additions leave 8 at each side and 4 above and below:
  // text 50 wide gives a chip 66 wide.
  return QSize(fm.horizontalAdvance(text()) + 16, fm.height() + 8);
}

void TopicRefChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const AppTheme& t = currentTheme();
  const QColor fill = highlighted_ ? t.scheme.primary : t.scheme.surfaceContainerHighest;
  const QColor ink = highlighted_ ? t.scheme.onPrimary : t.scheme.primary;
  p.setPen(Qt::NoPen);
  // A highlighted chip keeps its primary fill under the mouse, because its ink is onPrimary and is
  // meant for that fill.
  p.setBrush(underMouse() && !highlighted_ ? t.scheme.secondaryContainer : fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  p.setPen(ink);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}

void TopicRefChip::enterEvent(QEnterEvent* event) {
  // The card's factory gets the app pointer and a copy of the reference rather than the chip, so
  // building the preview does not read members of a chip that a rebuild may have removed.
  AppController* app = &app_;
  const TopicRef ref = ref_;
  const QPoint at = event->position().toPoint();
  HoverCardHost::instance().requestShow(
      this,
      [app, ref] {
        // The hover card is a short look: at most four verses, against 40 in the popup opened by a
        // click.
        auto* preview = new RefPreview(*app, ref, 4);
        preview->setMaximumWidth(360);
        return preview;
      },
      QRect(at, QSize(1, 1)));
  // paintEvent reads underMouse(), so the chip has to be repainted when the mouse enters and again
  // when it leaves.
  update();
  QAbstractButton::enterEvent(event);
}

void TopicRefChip::leaveEvent(QEvent* event) {
  HoverCardHost::instance().requestHide();
  update();
  QAbstractButton::leaveEvent(event);
}

// ---------------------------------------------------------------------------
// TopicLineView

TopicLineView::TopicLineView(AppController& app, TopicLine line, std::optional<ContextVerse> context, QWidget* parent)
    : QFrame(parent), app_(app), line_(std::move(line)), context_(context) {
  setObjectName(QStringLiteral("topic-line"));
  // One reference containing the context verse is enough to tint the whole line; without a context
  // nothing is highlighted.
  if (context_) {
    for (const TopicRef& r : line_.refs)
      if (refContainsVerse(r, context_->book, context_->chapter, context_->verse)) highlighted_ = true;
  }
  auto* outer = new QVBoxLayout(this);
  // Sub-lines are indented by 20 for each level, so depth 2 starts at 40; a negative depth counts
  // as 0.
  outer->setContentsMargins(std::max(0, line_.depth) * 20, 6, 0, 0);
  outer->setSpacing(0);
  auto* block = new QFrame(this);
  block->setObjectName(QStringLiteral("topic-line-block"));
  const AppTheme& t = currentTheme();
  const QString background =
      highlighted_ ? withOpacity(t.scheme.primaryContainer, 0.5).name(QColor::HexArgb) : QStringLiteral("transparent");
  // The selector names the block's object, so that the border and background do not spread to the
  // labels and buttons inside it.
  block->setStyleSheet(QStringLiteral("QFrame#topic-line-block{border:none;border-left:3px solid %1;background:%2;}")
                           .arg(t.scheme.outlineVariant.name(), background));
  outer->addWidget(block);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(12, 6, 6, 6);
  column->setSpacing(0);
  content_ = new QWidget(block);
  column->addWidget(content_);
  rebuild();
}

void TopicLineView::setExpanded(bool expanded) {
  // Setting the present state again costs nothing and leaves the existing child widgets in place.
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  rebuild();
}

void TopicLineView::rebuild() {
  QWidget* parent = content_->parentWidget();
  auto* fresh = new QWidget(parent);
  // replaceWidget puts the new widget into the old one's place and returns the old layout item,
  // which the caller must delete. That frees the item, not the widget.
  delete parent->layout()->replaceWidget(content_, fresh);
  // Deletion is deferred because rebuild() can be running inside the click of the expand button,
  // which is itself a child of the old content.
  content_->deleteLater();
  content_ = fresh;
  auto* column = new QVBoxLayout(fresh);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  if (line_.error) {
    column->addWidget(errorLabel(*line_.error, fresh));
    // A line with an error shows the message alone; its texts, see links and references are left
    // out.
    return;
  }
  const AppTheme& t = currentTheme();
  // The Korean heading in the Korean interface only, the English one under it.
  const bool hasKo = uiLang() == UiLang::ko && line_.textKo && !line_.textKo->isEmpty();
  const QString english = topicEnglishText(line_.text);
  const QString main = hasKo ? *line_.textKo : english;
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  if (!main.isEmpty()) {
    auto* label = textLabel(main, TextRole::bodyMedium, fresh);
    label->setObjectName(QStringLiteral("topic-line-text"));
    texts->addWidget(label);
  }
  // The English text goes underneath only when a Korean heading is shown and differs from it, so
  // the same words do not appear twice.
  if (hasKo && *line_.textKo != line_.text && !line_.text.isEmpty()) {
    auto* second = mutedLabel(english, TextRole::bodySmall, fresh);
    second->setObjectName(QStringLiteral("topic-line-second"));
    texts->addWidget(second);
  }
  head->addLayout(texts, 1);
  // Without references there is nothing to unfold, so the button is left out.
  if (!line_.refs.empty()) {
    auto* toggle = new QToolButton(fresh);
    toggle->setObjectName(QStringLiteral("topic-line-expand"));
    toggle->setAutoRaise(true);
    QPixmap chevron = iconPixmap(IconKind::chevronDown, t.secondaryInk(), 18);
    if (expanded_) chevron = chevron.transformed(QTransform().rotate(180));
    toggle->setIcon(QIcon(chevron));
    toggle->setToolTip(expanded_ ? localize("말씀 접기") : localize("말씀 펼치기"));
    // The click ends in rebuild(), which creates a new button with the turned chevron and the
    // other tooltip.
    connect(toggle, &QToolButton::clicked, this, guarded([this] { setExpanded(!expanded_); }));
    head->addWidget(toggle, 0, Qt::AlignTop);
  }
  column->addLayout(head);

  if (!line_.see.empty()) {
    FlowLayout* flow = nullptr;
    QWidget* box = flowOf(fresh, 6, &flow);
    box->setObjectName(QStringLiteral("topic-line-see"));
    try {
      if (auto index = currentIndex(app_)) {
        for (int id : line_.see) {
          const auto topic = topicById(*index, id);
          // An id that the index does not hold is passed over; the remaining links still appear.
          if (!topic) continue;
          auto* chip = new TopicChip(arrowPixmap(t.scheme.primary, 16), topicDisplayName(*topic), box);
          chip->setObjectName(QStringLiteral("topic-see-chip"));
          connect(chip, &QPushButton::clicked, this, guarded([this, id] { openTopicPage(this, app_, id); }));
          flow->addWidget(chip);
        }
      }
    } catch (const std::exception& e) {
      // The message is placed among the chips made so far, which also keeps the box from counting
      // as empty below.
      flow->addWidget(errorLabel(errorText(e), box));
    }
    // The box joins the column only when it has content, since an empty one would still add
    // spacing. It is in no layout yet, so it can be deleted directly.
    if (flow->count() > 0)
      column->addWidget(box);
    else
      delete box;
  }

  if (line_.refs.empty()) return;
  // Folded, the references are compact chips; unfolded, each becomes a row with the text of its
  // first verse.
  if (!expanded_) {
    FlowLayout* flow = nullptr;
    QWidget* box = flowOf(fresh, 4, &flow);
    box->setObjectName(QStringLiteral("topic-line-chips"));
    for (const TopicRef& r : line_.refs) {
      // Decided for each reference separately, so in a tinted line just the chips that contain the
      // context verse stand out.
      const bool on = context_ && refContainsVerse(r, context_->book, context_->chapter, context_->verse);
      flow->addWidget(new TopicRefChip(app_, r, topicRefLabel(app_, r), on, box));
    }
    column->addWidget(box);
    return;
  }
  for (const TopicRef& r : line_.refs) {
    QString text;
    try {
      const auto first = refVerses(app_, r, 1);
      if (!first.empty()) text = first.front().text;
    } catch (const std::exception&) {
      // A verse that cannot be read shows the label alone, as a missing one.
    }
    // Marks that the row shows only the beginning: a reference to 3:16-18 gives the text of verse
    // 16 followed by the ellipsis.
    if (coversMoreThanOneVerse(r)) text += QStringLiteral(" …");
    // The loop's reference is captured as a copy, as the row is tapped long after the loop has
    // ended.
    auto* row = new ClickableLine(topicRefLabel(app_, r) + QStringLiteral("  "), text,
                                  guarded([this, r] { showRefPreview(this, app_, r); }), fresh);
    row->setObjectName(QStringLiteral("topic-ref-row"));
    // The painted text stops after three lines, so the tooltip carries it whole.
    row->setToolTip(row->plainText());
    column->addWidget(row);
  }
}

// ---------------------------------------------------------------------------
// TopicView

TopicView::TopicView(AppController& app, int topicId, std::optional<ContextVerse> context, bool showTitle,
                     QWidget* parent)
    : QScrollArea(parent), topicId_(topicId) {
  setObjectName(QStringLiteral("topic-view"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* outer = new QWidget;
  outer->setObjectName(QStringLiteral("topic-view-content"));
  auto* centre = new QHBoxLayout(outer);
  centre->setContentsMargins(16, 12, 16, 24);
  auto* content = new QWidget(outer);
  // In a view wider than the limit the column stops growing, and the layout centres it.
  content->setMaximumWidth(kContentWidth);
  centre->addWidget(content, 1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  setWidget(outer);

  std::optional<Topic> topic;
  std::vector<TopicLine> lines;
  try {
    auto index = currentIndex(app);
    // With no index or no such topic the view stays empty. TopicPage checks both beforehand and
    // shows a notice instead of building the view.
    if (!index) return;
    topic = topicById(*index, topicId);
    if (!topic) return;
    lines = topicLines(*index, topicId);
  } catch (const std::exception& e) {
    column->addWidget(errorLabel(errorText(e), content));
    column->addStretch(1);
    return;
  }
  if (showTitle) {
    auto* title = textLabel(topicDisplayName(*topic), TextRole::headlineSmall, content);
    title->setObjectName(QStringLiteral("topic-title"));
    column->addWidget(title);
  }
  QStringList info;
  // The original name is added only when there is one; the reference count follows in either case,
  // joined by a dot.
  if (const auto english = topicOriginalName(*topic)) info << *english;
  info << localize("성경 주소 {0}곳", {QString::number(topic->size)});
  auto* infoLine = mutedLabel(info.join(QStringLiteral(" · ")), TextRole::bodySmall, content);
  infoLine->setObjectName(QStringLiteral("topic-info"));
  column->addWidget(infoLine);

  // Holds pointers into lines, which must therefore not change until the loops below are done.
  // Each TopicLineView receives its own copy.
  std::vector<const TopicLine*> matching;
  if (context) {
    for (const TopicLine& l : lines) {
      for (const TopicRef& r : l.refs) {
        if (refContainsVerse(r, context->book, context->chapter, context->verse)) {
          matching.push_back(&l);
          // One hit is enough; going on would list the same line again for a second matching
          // reference.
          break;
        }
      }
    }
  }
  // The lines holding the context verse are repeated at the top for quick access. With a single
  // line in the topic this block would only duplicate the list, so it needs at least two.
  if (!matching.empty() && lines.size() >= 2) {
    auto* heading = textLabel(
        localize("{0} {1}:{2}이 든 소주제", {topicBookAbbreviation(app, context->book),
                                             QString::number(context->chapter), QString::number(context->verse)}),
        TextRole::titleSmall, content);
    heading->setObjectName(QStringLiteral("topic-context-heading"));
    column->addSpacing(8);
    column->addWidget(heading);
    auto* block = new QWidget(content);
    block->setObjectName(QStringLiteral("topic-context-lines"));
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(0);
    for (const TopicLine* l : matching) blockColumn->addWidget(new TopicLineView(app, *l, context, block));
    column->addWidget(block);
    column->addSpacing(16);
    auto* all = textLabel(localize("모든 소주제 {0}", {QString::number(lines.size())}), TextRole::titleSmall, content);
    all->setObjectName(QStringLiteral("topic-all-heading"));
    column->addWidget(all);
  }
  auto* list = new QWidget(content);
  list->setObjectName(QStringLiteral("topic-lines"));
  auto* listColumn = new QVBoxLayout(list);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);
  // The full list keeps the matching lines in their places too, and passes the context on so that
  // they are tinted there as well.
  for (const TopicLine& l : lines) listColumn->addWidget(new TopicLineView(app, l, context, list));
  column->addWidget(list);
  column->addSpacing(16);
  auto* credit =
      mutedLabel(localize("출처: Orville J. Nave, Nave's Topical Bible (1896)"), TextRole::labelSmall, content);
  credit->setObjectName(QStringLiteral("topic-credit"));
  column->addWidget(credit);
  column->addStretch(1);
}

// ---------------------------------------------------------------------------
// TopicPage

QWidget* topicAppBar(QWidget* page, const QString& title) {
  return makePageHeader(page, title, QStringLiteral("page-title"), [page] { closePage(page); }).bar;
}

TopicPage::TopicPage(AppController& app, int topicId, std::optional<ContextVerse> context, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("topic-page"));
  // A plain child widget does not paint its background, so without this the page below would show
  // through.
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  std::optional<Topic> topic;
  QString error;
  try {
    // This lookup decides the title and which of three bodies is built; TopicView then reads the
    // topic again for itself.
    if (auto index = currentIndex(app)) topic = topicById(*index, topicId);
  } catch (const std::exception& e) {
    error = errorText(e);
  }
  title_ = topic ? topicDisplayName(*topic) : localize("주제");
  column->addWidget(topicAppBar(this, title_));
  // The error is tested first, because topic is empty after an exception too and would otherwise
  // lead to the download notice.
  if (!error.isEmpty()) {
    auto* box = new QWidget(this);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->addWidget(errorLabel(error, box));
    inner->addStretch(1);
    column->addWidget(box, 1);
  } else if (!topic) {
    column->addWidget(new TopicalIndexMissingNotice(app, this), 1);
  } else {
    // The view's own title is turned off, as the bar above already shows the name.
    column->addWidget(new TopicView(app, topicId, context, false, this), 1);
  }
}

QWidget* openTopicPage(QWidget* context, AppController& app, int topicId, std::optional<ContextVerse> contextVerse) {
  HoverCardHost::instance().hideNow();
  // The page is passed as a function that builds it, so the id and the context verse are captured
  // by value and remain valid after this call returns.
  return openPage(context, retranslatedPage([&app, topicId, contextVerse]() -> QWidget* {
                    return new TopicPage(app, topicId, contextVerse);
                  }));
}

// ---------------------------------------------------------------------------
// VerseTopicList

VerseTopicList::VerseTopicList(AppController& app, int book, int chapter, int verse, int maxTopics, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("verse-topic-list"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  std::vector<VerseTopicHit> hits;
  try {
    if (auto index = currentIndex(app)) hits = topicsOfVerse(*index, book, chapter, verse);
  } catch (const std::exception& e) {
    column->addWidget(errorLabel(errorText(e), this));
    return;
  }
  // One chip per topic, its best-ranked line giving the tooltip, in order of first appearance.
  std::vector<const VerseTopicHit*> topics;
  // topics points into hits, which is not changed after this. Hits for topics 5, 9, 5 leave 5 and
  // 9, with the first hit of 5 supplying its tooltip.
  for (const VerseTopicHit& hit : hits) {
    const bool seen =
        std::any_of(topics.begin(), topics.end(), [&](const VerseTopicHit* h) { return h->topic.id == hit.topic.id; });
    if (!seen) topics.push_back(&hit);
  }
  if (topics.empty()) {
    auto* none = mutedLabel(localize("이 절이 든 주제가 없습니다."), TextRole::bodySmall, this);
    none->setObjectName(QStringLiteral("verse-topics-none"));
    column->addWidget(none);
    return;
  }
  FlowLayout* flow = nullptr;
  QWidget* box = flowOf(this, 6, &flow);
  const QPixmap tag = iconPixmap(IconKind::tag, currentTheme().scheme.primary, 16);
  // Topics beyond maxTopics are dropped without a sign in the list.
  for (size_t i = 0; i < topics.size() && static_cast<int>(i) < maxTopics; ++i) {
    const VerseTopicHit& hit = *topics[i];
    auto* chip = new TopicChip(tag, topicDisplayName(hit.topic), box);
    chip->setObjectName(QStringLiteral("verse-topic-chip"));
    const bool hasKo = uiLang() == UiLang::ko && hit.line.textKo && !hit.line.textKo->isEmpty();
    // The tooltip follows the interface language: the line's Korean heading in the Korean
    // interface if there is one, otherwise its English text.
    chip->setToolTip(hasKo ? *hit.line.textKo : topicEnglishText(hit.line.text));
    const int id = hit.topic.id;
    AppController* appPtr = &app;
    // Only plain values are captured: hits and topics are locals of the constructor and no longer
    // exist when a chip is clicked.
    connect(chip, &QPushButton::clicked, this, guarded([this, appPtr, id, book, chapter, verse] {
              // The verse sheet that holds the list closes first, as its other actions do.
              QWidget* anchor = this;
              for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
                if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
                  // The page must not be opened from a sheet that is closing, so the anchor
                  // becomes the sheet's parent before the sheet is dismissed. Outside a sheet the
                  // list itself remains the anchor.
                  anchor = sheet->parentWidget() ? sheet->parentWidget() : this;
                  sheet->dismiss(true);
                  break;
                }
              }
              // The verse travels along as the context, so the topic page can list and highlight
              // the lines that contain it.
              openTopicPage(anchor, *appPtr, id, ContextVerse{book, chapter, verse});
            }));
    flow->addWidget(chip);
  }
  column->addWidget(box);
}

// ---------------------------------------------------------------------------
// TopicalIndexMissingNotice

TopicalIndexMissingNotice::TopicalIndexMissingNotice(AppController& app, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("topical-index-missing"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addStretch(1);
  auto* block = new GroupedBlock(QString(), this);
  block->setMaximumWidth(520);
  auto* row = new ClickableRow;
  row->setObjectName(QStringLiteral("topical-index-download"));
  // The subtitle is taken as HTML, so its text is escaped first. No icon is passed here because a
  // larger setup of its own follows below.
  row->setContent(std::nullopt, localize("\"Nave's Topical Bible\" 자료를 받으면 볼 수 있습니다"),
                  localize("자료 관리 → 주제 성구 사전 (무료)").toHtmlEscaped(), true);
  // The download icon in front of the texts.
  if (auto* layout = qobject_cast<QHBoxLayout*>(row->layout())) {
    auto* icon = new QLabel(row);
    // Inserted at index 0, the icon stands before whatever the row's layout already holds.
    icon->setPixmap(cloudDownloadPixmap(currentTheme().scheme.primary, 22));
    layout->insertWidget(0, icon, 0, Qt::AlignVCenter);
  }
  AppController* appPtr = &app;
  connect(row, &ClickableRow::clicked, this, guarded([this, appPtr] {
            // The link is looked up at the moment of the click, so it may be set after the notice
            // is built; while it is empty, the click does nothing.
            if (const auto& open = topicScreenLinks().openModuleManager) open(this, *appPtr);
          }));
  block->addRow(row);
  outer->addWidget(block, 0, Qt::AlignHCenter);
  // Twice the stretch used above the block, so it sits a third of the way down the free height: of
  // 300 spare, 100 lie above it and 200 below.
  outer->addStretch(2);
}

}  // namespace tarvene
