/*
 * Shows slides as large centred text on black, one at a time, and steps through them by key or
 * tap. PresentationDeck holds the slides and the current index and decides what a key or tap
 * means; PresentationView passes input to it, compares the index before and after, and emits
 * slideChanged if it moved. Painting measures the wrapped text anew each time and shrinks it to
 * the window when it is too tall. The first show switches to full screen, and the destructor gives
 * an embedding window its old state back. An empty deck gets a separate page with a back button
 * and no key or tap handling.
 */
#include "reader/ui/presentation_view.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

constexpr QRgb kHeadingColour = 0xE9C46A;
constexpr double kSideMarginFactor = 0.06;
constexpr double kBlockWidthFactor = 0.88;
constexpr double kVerticalMargin = 48;
constexpr double kHeadingGap = 24;
constexpr double kBodyLineHeight = 1.5;

QFont slideFont(const std::optional<QString>& family, int size, int weight) {
  QFont font;
  // A missing or empty family falls back to the theme's fonts. Sizes are in pixels here, which
  // wrapCentred relies on when it reads pixelSize.
  if (family && !family->isEmpty())
    font.setFamilies({*family});
  else
    font.setFamilies(themeFontFamilies());
  font.setPixelSize(size);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QFont uiFont(int size) {
  QFont font;
  font.setFamilies(themeFontFamilies());
  font.setPixelSize(size);
  return font;
}

// Centred wrapped lines of a text at a width, with their baselines' offsets.
struct Lines {
  QStringList texts;
  double lineStep = 0;
  double height() const { return texts.size() * lineStep; }
};

// Breaks the text into lines and leaves the centring to the painter, which draws each one in a box
// of the full width.
Lines wrapCentred(const QString& text, const QFont& font, double width, double lineHeight) {
  Lines out;
  const QFontMetricsF fm(font);
  // A 56-pixel body font at 1.5 steps by 84 pixels, or by the font's own height if that is
  // greater, so lines don't overlap.
  out.lineStep = std::max(fm.height(), font.pixelSize() * lineHeight);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    if (paragraph.isEmpty()) {
      // A blank line in the text stays as an empty entry and keeps its height; a QTextLayout isn't
      // needed for it.
      out.texts << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width has to be set before the line's start and length are read, as it decides where
      // the line breaks.
      line.setLineWidth(width);
      // Trimming drops the space left at a break, which would otherwise count in the centring and
      // shift the line.
      out.texts << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  return out;
}

}  // namespace

std::vector<Slide> slidesFromVerses(const QString& title, const QString& versionTitle,
                                    const std::vector<VerseRow>& rows) {
  std::vector<Slide> slides;
  slides.reserve(rows.size());
  for (const VerseRow& row : rows) {
    Slide slide;
    slide.text = row.text;
    slide.caption = localize("{0} {1}절 · {2}", {title, QString::number(row.verse), versionTitle});
    slides.push_back(slide);
  }
  return slides;
}

// Ready-made slides win over the verse rows, even when their list is empty.
PresentationDeck::PresentationDeck(const PresentationInput& input)
    : PresentationDeck(
          input.slides ? *input.slides : slidesFromVerses(input.title, input.versionTitle, input.verseRows),
          input.startIndex) {}

PresentationDeck::PresentationDeck(std::vector<Slide> slides, int startIndex) : slides_(std::move(slides)) {
  // The empty case is split off because the upper bound would be -1, below the lower one. It reads
  // slides_, as the parameter has already been moved from.
  current_ = slides_.empty() ? 0 : std::clamp(startIndex, 0, static_cast<int>(slides_.size()) - 1);
}

QString PresentationDeck::counterText() const {
  // The index counts from 0 and the display from 1: the first of twelve slides reads "1 / 12".
  return QStringLiteral("%1 / %2").arg(current_ + 1).arg(slides_.size());
}

void PresentationDeck::stepSlide(int delta) {
  if (slides_.empty()) return;
  // Stops at both ends instead of wrapping round, so a step past the last slide leaves the index
  // as it is.
  current_ = std::clamp(current_ + delta, 0, static_cast<int>(slides_.size()) - 1);
}

PresentationDeck::KeyResult PresentationDeck::handleKey(int key, bool autoRepeat) {
  // Holding a key down moves one slide, not many. The test comes before the switch, so a repeated
  // Escape is ignored as well.
  if (autoRepeat) return KeyResult::ignored;
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_PageDown: stepSlide(+1); return KeyResult::handled;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp: stepSlide(-1); return KeyResult::handled;
    case Qt::Key_Escape: return KeyResult::close;
    default: return KeyResult::ignored;
  }
}

// The left third goes back and the rest goes on: at a width of 900, x = 299 steps back and x = 300
// steps forward.
void PresentationDeck::handleTapRelease(double x, double width) { stepSlide(x < width / 3.0 ? -1 : +1); }

PresentationMetrics presentationMetrics(double windowWidth) {
  PresentationMetrics m;
  // A window exactly 900 wide still gets the small sizes.
  m.wide = windowWidth > 900;
  m.headingSize = m.wide ? 36 : 24;
  m.bodySize = m.wide ? 56 : 34;
  return m;
}

// The measured slide, shared by painting and blockScale. Width and height are those before
// scaling; the scale is applied by the painter.
struct PresentationView::BlockLayout {
  std::optional<Lines> heading;
  Lines body;
  QFont headingFont, bodyFont;
  double width = 0;
  double height = 0;
  double scale = 1;
  QRectF area;  // the space inside the margins
};

PresentationView::PresentationView(const PresentationInput& input, QWidget* parent)
    : QWidget(parent), deck_(input), fontFamily_(input.fontFamily) {
  setObjectName(QStringLiteral("presentation-view"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);

  if (deck_.isEmpty()) {
    // Nothing to step through: a black page with a back button and the notice.
    emptyPage_ = new QWidget(this);
    auto* column = new QVBoxLayout(emptyPage_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto* back = new QToolButton(emptyPage_);
    back->setObjectName(QStringLiteral("presentation-back"));
    back->setAutoRaise(true);
    back->setIcon(themedIcon(IconKind::chevronLeft, Qt::white, 24));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(localize("뒤로"));
    connect(back, &QToolButton::clicked, this, &PresentationView::requestClose);
    bar->addWidget(back);
    bar->addStretch();
    column->addLayout(bar);
    auto* notice = new QLabel(localize("보일 내용이 없습니다."), emptyPage_);
    notice->setObjectName(QStringLiteral("presentation-empty"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setFont(uiFont(24));
    notice->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); background: transparent;"));
    column->addWidget(notice, 1);
    // Leaves close_ null, just as the normal page leaves emptyPage_ null, so resizeEvent tests
    // both before use.
    return;
  }

  setFocusPolicy(Qt::StrongFocus);
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("presentation-close"));
  close_->setAutoRaise(true);
  close_->setIcon(themedIcon(IconKind::close, QColor(0xFF, 0xFF, 0xFF, 0x8A), 24));
  close_->setIconSize(QSize(24, 24));
  close_->setToolTip(localize("나가기 (Esc)"));
  // Without focus the button can't take the keys: Space has to step the slides, not press this
  // button.
  close_->setFocusPolicy(Qt::NoFocus);
  connect(close_, &QToolButton::clicked, this, &PresentationView::requestClose);
}

PresentationView::~PresentationView() {
  // Back to the window state from before the view, whatever way it was left.
  if (immersed_ && host_) host_->setWindowState(savedState_);
}

void PresentationView::enterImmersive() {
  // Runs once per view. A second show would otherwise save the full-screen state as the one to
  // return to.
  if (immersed_) return;
  immersed_ = true;
  QWidget* w = window();
  if (w == this) {
    setWindowState(windowState() | Qt::WindowFullScreen);
    return;
  }
  host_ = w;
  savedState_ = w->windowState();
  w->setWindowState(savedState_ | Qt::WindowFullScreen);
}

void PresentationView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  enterImmersive();
  // Key presses reach the view only while it has the focus, so it takes it on each show.
  if (!deck_.isEmpty()) setFocus(Qt::OtherFocusReason);
}

void PresentationView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (emptyPage_) emptyPage_->setGeometry(rect());
  // A 40-pixel square, 8 pixels from the top and right edges: at a width of 1000 it starts at x =
  // 952.
  if (close_) close_->setGeometry(width() - 8 - 40, 8, 40, 40);
}

void PresentationView::stepSlide(int delta) {
  const int before = deck_.current();
  deck_.stepSlide(delta);
  if (deck_.current() != before) Q_EMIT slideChanged(deck_.current());
  update();
}

// Whoever listens to closeRequested decides how the view goes. With no listener, a window closes
// itself, and an embedded view is deleted later, not at once, because this runs inside its own
// button or key handler.
void PresentationView::requestClose() {
  if (isSignalConnected(QMetaMethod::fromSignal(&PresentationView::closeRequested))) {
    Q_EMIT closeRequested();
  } else if (isWindow()) {
    close();
  } else {
    deleteLater();
  }
}

PresentationView::BlockLayout PresentationView::layoutBlock() const {
  BlockLayout b;
  const double w = width();
  const PresentationMetrics m = presentationMetrics(w);
  b.width = kBlockWidthFactor * w;
  const double side = kSideMarginFactor * w;
  // A window of 1000 by 600 leaves an area of 880 by 504; the max calls keep a tiny window from
  // giving negative sizes.
  b.area = QRectF(side, kVerticalMargin, std::max(0.0, w - 2 * side), std::max(0.0, height() - 2 * kVerticalMargin));
  const Slide* slide = deck_.currentSlide();
  if (!slide) return b;
  b.headingFont = slideFont(fontFamily_, m.headingSize, 600);
  b.bodyFont = slideFont(fontFamily_, m.bodySize, 500);
  if (slide->heading) {
    // The heading is wrapped at the same width as the body, and the gap below it is counted in the
    // height, just as paintEvent adds it when drawing.
    b.heading = wrapCentred(*slide->heading, b.headingFont, b.width, 1.3);
    b.height += b.heading->height() + kHeadingGap;
  }
  b.body = wrapCentred(slide->text, b.bodyFont, b.width, kBodyLineHeight);
  b.height += b.body.height();
  // Shrunk as a whole to the space, never grown.
  if (b.height > b.area.height() && b.height > 0) b.scale = b.area.height() / b.height;
  // The factors add up to the full width (0.88 + 2 × 0.06 = 1), so the block normally just fits.
  // This test matters once one of them is changed without the other.
  if (b.width * b.scale > b.area.width() && b.width > 0) b.scale = std::min(b.scale, b.area.width() / b.width);
  return b;
}

double PresentationView::blockScale() const { return layoutBlock().scale; }

void PresentationView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  const Slide* slide = deck_.currentSlide();
  if (!slide) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  const BlockLayout b = layoutBlock();
  p.save();
  // The origin moves to the centre of the area before scaling, so the block shrinks evenly towards
  // the middle and starts at minus half its height and width.
  p.translate(b.area.center());
  p.scale(b.scale, b.scale);
  double y = -b.height / 2.0;
  const double x = -b.width / 2.0;
  if (b.heading) {
    p.setFont(b.headingFont);
    p.setPen(QColor(kHeadingColour));
    for (const QString& line : b.heading->texts) {
      p.drawText(QRectF(x, y, b.width, b.heading->lineStep), Qt::AlignCenter, line);
      y += b.heading->lineStep;
    }
    y += kHeadingGap;
  }
  p.setFont(b.bodyFont);
  p.setPen(Qt::white);
  for (const QString& line : b.body.texts) {
    p.drawText(QRectF(x, y, b.width, b.body.lineStep), Qt::AlignCenter, line);
    y += b.body.lineStep;
  }
  // Ends the shift and the scale, so the bottom row is placed in plain window coordinates and
  // keeps its size however far the text shrank.
  p.restore();

  // Bottom row: the caption (at most half of the free width) and the counter.
  const QFont counterFont = uiFont(16);
  const QFont captionFont = uiFont(20);
  const QString counter = deck_.counterText();
  const double rowWidth = width() - 48.0;
  const double counterWidth = QFontMetricsF(counterFont).horizontalAdvance(counter);
  // At a width of 1000 the row is 952; with a counter 52 wide the caption gets (952 - 52) / 2 =
  // 450, and longer text ends in an ellipsis.
  const double captionMax = std::max(0.0, (rowWidth - counterWidth) / 2.0);
  const double rowBottom = height() - 16.0;
  p.setFont(captionFont);
  p.setPen(QColor(0xFF, 0xFF, 0xFF, 0xB3));
  const QFontMetricsF cfm(captionFont);
  p.drawText(QRectF(24, rowBottom - cfm.height(), captionMax, cfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             cfm.elidedText(slide->caption, Qt::ElideRight, captionMax));
  p.setFont(counterFont);
  p.setPen(QColor(0xFF, 0xFF, 0xFF, 0x62));
  // The extra pixel leaves room for rounding of the measured width. Both boxes take the caption
  // font's height, so the two texts share a middle line.
  p.drawText(QRectF(width() - 24 - counterWidth - 1, rowBottom - cfm.height(), counterWidth + 1, cfm.height()),
             Qt::AlignRight | Qt::AlignVCenter, counter);
}

void PresentationView::keyPressEvent(QKeyEvent* event) {
  if (deck_.isEmpty()) return QWidget::keyPressEvent(event);
  // The deck is changed directly here and not through stepSlide, so this method has to compare the
  // index and emit the signal itself.
  const int before = deck_.current();
  switch (deck_.handleKey(event->key(), event->isAutoRepeat())) {
    // Keys without a meaning here go to the base class, which lets a parent widget have them.
    case PresentationDeck::KeyResult::ignored: QWidget::keyPressEvent(event); return;
    case PresentationDeck::KeyResult::handled:
      event->accept();
      if (deck_.current() != before) Q_EMIT slideChanged(deck_.current());
      update();
      return;
    case PresentationDeck::KeyResult::close:
      event->accept();
      requestClose();
      return;
  }
}

void PresentationView::mousePressEvent(QMouseEvent* event) {
  if (deck_.isEmpty()) return QWidget::mousePressEvent(event);
  // An ignored press would be passed on to the parent widget; the step itself waits for the
  // release.
  event->accept();
}

void PresentationView::mouseReleaseEvent(QMouseEvent* event) {
  if (deck_.isEmpty() || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const int before = deck_.current();
  deck_.handleTapRelease(event->position().x(), width());
  if (deck_.current() != before) Q_EMIT slideChanged(deck_.current());
  update();
  event->accept();
}

PresentationView* openPresentationView(QWidget* context, const PresentationInput& input) {
  QWidget* opener = context ? context->window() : nullptr;
  auto* view = new PresentationView(input, opener);
  // Despite its parent, the view becomes a window of its own, so enterImmersive leaves the
  // opener's state alone. The flag is set before showing, since changing it hides a visible
  // widget.
  view->setWindowFlag(Qt::Window, true);
  // Closing deletes the view, so callers mustn't use the returned pointer after that.
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setWindowTitle(input.title);
  // Where nothing applies the full-screen state (an X server without a window
  // manager), the window keeps its normal geometry: make that the whole screen too.
  if (QScreen* screen = opener ? opener->screen() : QGuiApplication::primaryScreen()) {
    view->setGeometry(screen->geometry());
  }
  view->showFullScreen();
  view->activateWindow();
  return view;
}

}  // namespace tarvene
