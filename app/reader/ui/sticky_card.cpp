/*
 * Lays out, paints and hit-tests a tilted paper note. layoutText is the shared base: it wraps the
 * text, applies the line limit and gives the card size, and the size hint, painting and reference
 * lookup each run it afresh, so they agree on the lines without a cache. References are kept as
 * offsets into the whole text, and every shown line carries its own start offset to translate
 * between the two. A click must be pressed and released on the tilted shape; it then opens the
 * reference under it or counts as a tap on the card.
 */
#include "reader/ui/sticky_card.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "core/error_hooks.h"
#include "core/ui/theme.h"
#include "reader/annotations/annotation_colors.h"

namespace tarvene {

namespace {

constexpr double kPadX = 12;
constexpr double kStickyPadTop = 8;
constexpr double kStickyPadBottom = 12;
constexpr double kCaptionGap = 4;
// On a card 300 px wide the largest tilt moves the side edges by about 150 × 0.021 = 3.2 px up or
// down, and the lowest shadow lies 2.4 px under the paper.
constexpr double kOuter = 8;  // room for the tilt and the shadow
constexpr double kLineHeight = 1.45;

QPainterPath cardShape(const QRectF& r) {
  // 2 px corners but the bottom right, which is 14 px.
  const double s = 2, l = 14;
  QPainterPath path;
  path.moveTo(r.left() + s, r.top());
  path.lineTo(r.right() - s, r.top());
  path.quadTo(r.right(), r.top(), r.right(), r.top() + s);
  path.lineTo(r.right(), r.bottom() - l);
  path.quadTo(r.right(), r.bottom(), r.right() - l, r.bottom());
  path.lineTo(r.left() + s, r.bottom());
  path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - s);
  path.lineTo(r.left(), r.top() + s);
  path.quadTo(r.left(), r.top(), r.left() + s, r.top());
  path.closeSubpath();
  return path;
}

// Scales the three colour channels and keeps the alpha: an amount of 0.08 leaves 92 % of each.
QColor mixTowardsBlack(const QColor& c, double amount) {
  return QColor::fromRgbF(c.redF() * (1 - amount), c.greenF() * (1 - amount), c.blueF() * (1 - amount), c.alphaF());
}

QFont bodyFont() { return currentTheme().text.bodyMedium.font(); }
QFont captionFont() { return currentTheme().text.labelMedium.font(); }

}  // namespace

quint32 stableTextHash(const QString& text) {
  quint32 h = 2166136261u;
  for (const char byte : text.toUtf8()) {
    // char may be signed; without the cast a byte above 0x7F would be sign-extended and change the
    // upper bits of the hash on some platforms.
    h ^= static_cast<unsigned char>(byte);
    // The unsigned product wraps modulo 2^32, which the hash relies on.
    h *= 16777619u;
  }
  return h;
}

double stickyTiltAngle(const QString& uid) {
  // The remainder is 0 to 4, so there are five tilts from -0.021 to 0.021 rad, about 1.2° either
  // way; a remainder of 2 leaves the card upright.
  const int m = static_cast<int>(stableTextHash(uid) % 5u);
  return (m - 2) * 0.0105;
}

QColor stickyCardColor(StickyColor color, bool dark) { return stickyPaperColor(color, dark); }

QColor stickyTextColor(bool dark) { return dark ? QColor::fromRgbF(1, 1, 1, 0.92) : QColor(0, 0, 0, 0xDD); }

QColor stickyCaptionColor(bool dark) {
  QColor c = stickyTextColor(dark);
  // Replaces the alpha of the text colour instead of multiplying it, so captions have the same
  // opacity in both themes.
  c.setAlphaF(0.7);
  return c;
}

// A limit of zero or less counts as no limit. The tilt is computed from sticky_, since the
// parameter has been moved from by then; sticky_ must therefore stay declared before tilt_.
StickyCard::StickyCard(Sticky sticky, QString caption, std::function<void()> onTap, std::optional<int> lineLimit,
                       QWidget* parent)
    : QWidget(parent),
      sticky_(std::move(sticky)),
      caption_(std::move(caption)),
      onTap_(std::move(onTap)),
      lineLimit_(lineLimit && *lineLimit > 0 ? lineLimit : std::nullopt),
      tilt_(stickyTiltAngle(sticky_.uid)) {
  setObjectName(QStringLiteral("sticky-") + sticky_.uid);
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (onTap_) setCursor(Qt::PointingHandCursor);
  setToolTip({});
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, guarded([this] {
    // The theme supplies the fonts, and these decide the wrapping and the card size, so a repaint
    // alone would not be enough.
    updateGeometry();
    update();
  }));
}

// Keeps lines and starts the same length, which painting and referenceAt depend on when they index
// both with one line number.
StickyCard::Layout StickyCard::layoutText() const {
  Layout out;
  const QFont font = bodyFont();
  const QFontMetricsF fm(font);
  // pixelSize is -1 for a font set in points, so the metrics stand in. paintEvent and referenceAt
  // repeat this formula; all three must change together or clicks miss the drawn lines.
  const double lineStep = font.pixelSize() > 0 ? font.pixelSize() * kLineHeight : fm.height() * kLineHeight;
  const QStringList paragraphs = sticky_.text.split(QLatin1Char('\n'));
  double natural = 0;
  for (const QString& p : paragraphs) natural = std::max(natural, fm.horizontalAdvance(p));
  if (!caption_.isEmpty()) natural = std::max(natural, QFontMetricsF(captionFont()).horizontalAdvance(caption_));
  // A longest paragraph of 200 px gives a card of 200 + 24 = 224 px; one of 400 px is held to 300,
  // leaving 276 px to wrap in.
  const double cardWidth = std::clamp(std::ceil(natural) + 2 * kPadX, double(kMinWidth), double(kMaxWidth));
  const double textWidth = cardWidth - 2 * kPadX;

  // Every wrapped line with the offset where it starts in the whole text.
  struct Line {
    QString text;
    int start;
  };
  std::vector<Line> lines;
  int offset = 0;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString& p : paragraphs) {
    if (p.isEmpty()) {
      // A blank line in the note keeps its place as an empty line.
      lines.push_back({QString(), offset});
    } else {
      QTextLayout layout(p, font);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // The width decides where the line breaks, so it has to be set before the start and length
        // are read.
        l.setLineWidth(textWidth);
        const QString raw = p.mid(l.textStart(), l.textLength());
        int lead = 0;
        while (lead < raw.size() && raw[lead].isSpace()) ++lead;
        // The start skips the trimmed leading spaces, so shown character k is always start + k in
        // the note: "  abc" found at offset 10 is stored as "abc" with start 12.
        lines.push_back({raw.trimmed(), offset + l.textStart() + lead});
      }
      layout.endLayout();
    }
    // The extra 1 is the newline removed by the split: in "ab\ncd" the second paragraph starts at
    // 3.
    offset += p.size() + 1;
  }
  // Splitting an empty text still yields one empty paragraph, which should not count as a shown
  // line.
  if (sticky_.text.isEmpty()) lines.clear();

  if (lineLimit_ && static_cast<int>(lines.size()) > *lineLimit_) {
    const int last = *lineLimit_ - 1;
    for (int i = 0; i <= last; ++i) out.starts.push_back(lines[i].start);
    for (int i = 0; i < last; ++i) out.lines << lines[i].text;
    // The cut line keeps its own words and always ends in the ellipsis.
    const QString ellipsis = QStringLiteral("…");
    QString cut = lines[last].text + ellipsis;
    if (fm.horizontalAdvance(cut) > textWidth) cut = fm.elidedText(lines[last].text, Qt::ElideRight, textWidth);
    if (!cut.endsWith(ellipsis))
      cut = fm.elidedText(lines[last].text + QStringLiteral("  "), Qt::ElideRight,
                          textWidth - fm.horizontalAdvance(ellipsis)) +
            ellipsis;
    out.lines << cut;
    out.elided = true;
  } else {
    for (const Line& l : lines) {
      out.lines << l.text;
      out.starts.push_back(l.start);
    }
  }
  if (!caption_.isEmpty()) out.captionHeight = QFontMetricsF(captionFont()).height() + kCaptionGap;
  const double textHeight = out.lines.size() * lineStep;
  // A note without text still gets the height of one line. Three lines of a 14 px font without a
  // caption take 7 + 8 + 3 × 20.3 + 12 = 87.9 px.
  out.card = QSizeF(
      cardWidth, kStripHeight + kStickyPadTop + out.captionHeight + std::max(textHeight, lineStep) + kStickyPadBottom);
  return out;
}

QStringList StickyCard::shownLines() const { return layoutText().lines; }
bool StickyCard::elided() const { return layoutText().elided; }

QSize StickyCard::sizeHint() const {
  const QSizeF card = layoutText().card;
  return QSize(static_cast<int>(std::ceil(card.width() + 2 * kOuter)),
               static_cast<int>(std::ceil(card.height() + 2 * kOuter)));
}

// The card is centred, so a widget larger than the size hint gets equal margins on opposite sides.
QRectF StickyCard::cardRect() const {
  const QSizeF card = layoutText().card;
  return QRectF(QPointF((width() - card.width()) / 2.0, (height() - card.height()) / 2.0), card);
}

QTransform StickyCard::tiltTransform(const QRectF& r) const {
  QTransform t;
  // Each QTransform call applies before the earlier ones, so a point is moved to the origin first,
  // then turned, then moved back: the card turns about its centre.
  t.translate(r.center().x(), r.center().y());
  t.rotateRadians(tilt_);
  t.translate(-r.center().x(), -r.center().y());
  return t;
}

bool StickyCard::hitsCard(const QPointF& point) const {
  const QRectF r = cardRect();
  // Tests the outline rather than the rectangle, so the margin around the card and the cut of the
  // large corner do not react.
  return tiltTransform(r).map(cardShape(r)).contains(point);
}

// The offsets in refs must refer to this sticky's full text. Links change only colours, not the
// size, so a repaint is enough.
void StickyCard::setReferenceLinks(std::vector<FoundVerseRef> refs, const QColor& linkColor,
                                   std::function<void(const VerseRef&)> open) {
  refs_ = std::move(refs);
  linkColor_ = linkColor;
  openRef_ = std::move(open);
  update();
}

std::optional<VerseRef> StickyCard::referenceAt(const QPointF& point) const {
  if (refs_.empty()) return std::nullopt;
  const Layout lay = layoutText();
  const QRectF r(QPointF((width() - lay.card.width()) / 2.0, (height() - lay.card.height()) / 2.0), lay.card);
  bool invertible = false;
  // The point is turned back by the tilt, after which lines and characters can be found on an
  // upright card.
  const QPointF at = tiltTransform(r).inverted(&invertible).map(point);
  if (!invertible) return std::nullopt;
  const QFont font = bodyFont();
  const QFontMetricsF fm(font);
  const double lineStep = font.pixelSize() > 0 ? font.pixelSize() * kLineHeight : fm.height() * kLineHeight;
  const double top = r.top() + kStripHeight + kStickyPadTop + lay.captionHeight;
  // With a line step of 20.3 px, a point 45 px below the top of the text gives floor(2.2) = 2, the
  // third line.
  const int index = static_cast<int>(std::floor((at.y() - top) / lineStep));
  if (at.y() < top || index < 0 || index >= static_cast<int>(lay.lines.size())) return std::nullopt;
  const QString& line = lay.lines[index];
  const double dx = at.x() - (r.left() + kPadX);
  if (dx < 0) return std::nullopt;
  // Counts the characters that end at or before the point: with 7 px each and dx = 16, k becomes
  // 2, the third character. Reaching the end of the line means the blank space after the text,
  // where there is no link.
  int k = 0;
  while (k < line.size() && fm.horizontalAdvance(line.left(k + 1)) <= dx) ++k;
  if (k >= line.size()) return std::nullopt;
  // A line starting at 12 with k = 2 gives offset 14, which lies in a reference from 10 to 15; the
  // end offset itself is outside.
  const int offset = lay.starts[static_cast<size_t>(index)] + k;
  for (const FoundVerseRef& found : refs_)
    if (offset >= found.start && offset < found.end) return found.ref;
  return std::nullopt;
}

void StickyCard::paintEvent(QPaintEvent*) {
  const bool dark = currentTheme().isDark();
  const Layout lay = layoutText();
  const QRectF r(QPointF((width() - lay.card.width()) / 2.0, (height() - lay.card.height()) / 2.0), lay.card);
  const QColor paper = stickyCardColor(sticky_.color, dark);

  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.translate(r.center());
  // The painter turns by degrees while the tilt is in radians; the three steps match
  // tiltTransform, so the drawn card and the clickable one coincide.
  p.rotate(tilt_ * 180.0 / M_PI);
  p.translate(-r.center());

  const QPainterPath shape = cardShape(r);
  // Elevation 2: a soft shadow (black at 0x8A, spread thin) under the paper.
  p.setPen(Qt::NoPen);
  // Painted from the lowest and faintest to the nearest and darkest: offsets 2.4, 1.7 and 1 px
  // with alpha 7, 11 and 23.
  for (int i = 3; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, 0x8A / (6 * i)));
    p.drawPath(shape.translated(0, i * 0.7 + 0.3));
  }
  // Set only after the shadow, which reaches beyond the paper; from here on the clip gives the
  // plain rectangles the card's corners.
  p.setClipPath(shape);
  p.fillRect(r, pressed_ ? mixTowardsBlack(paper, 0.05) : paper);
  p.fillRect(QRectF(r.left(), r.top(), r.width(), kStripHeight), mixTowardsBlack(paper, 0.08));

  double y = r.top() + kStripHeight + kStickyPadTop;
  const double x = r.left() + kPadX;
  const double textWidth = r.width() - 2 * kPadX;
  if (!caption_.isEmpty()) {
    const QFont cf = captionFont();
    p.setFont(cf);
    p.setPen(stickyCaptionColor(dark));
    const QFontMetricsF cfm(cf);
    p.drawText(QRectF(x, y, textWidth, cfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               cfm.elidedText(caption_, Qt::ElideRight, textWidth));
    y += lay.captionHeight;
  }
  const QFont font = bodyFont();
  const QFontMetricsF fm(font);
  const double lineStep = font.pixelSize() > 0 ? font.pixelSize() * kLineHeight : fm.height() * kLineHeight;
  p.setFont(font);
  p.setPen(stickyTextColor(dark));
  for (size_t i = 0; i < static_cast<size_t>(lay.lines.size()); ++i) {
    const QString& line = lay.lines[static_cast<qsizetype>(i)];
    if (refs_.empty()) {
      p.drawText(QRectF(x, y, textWidth, lineStep), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += lineStep;
      continue;
    }
    // Runs of plain text and references, each in its own colour.
    const int start = lay.starts[i];
    double cx = x;
    int pos = 0;
    // Draws one stretch of the line and moves cx past it, so the next stretch joins on; an empty
    // stretch does nothing.
    const auto run = [&](int from, int to, bool link) {
      if (to <= from) return;
      const QString part = line.mid(from, to - from);
      p.setPen(link ? linkColor_ : stickyTextColor(dark));
      p.drawText(QRectF(cx, y, std::max(0.0, x + textWidth - cx), lineStep), Qt::AlignLeft | Qt::AlignVCenter, part);
      cx += fm.horizontalAdvance(part);
    };
    for (const FoundVerseRef& found : refs_) {
      // Clamping splits a wrapped reference over its lines. For one from 25 to 35, a line of 10
      // characters starting at 20 colours 5 to 10, and the next line, starting at 31, colours 0 to
      // 4.
      const int from = std::clamp(found.start - start, 0, static_cast<int>(line.size()));
      const int to = std::clamp(found.end - start, 0, static_cast<int>(line.size()));
      // Leaves out references not on this line and those starting before the end of the last one
      // drawn, so no text is drawn twice. The references need to be in ascending order to be
      // coloured.
      if (to <= from || from < pos) continue;
      run(pos, from, false);
      run(from, to, true);
      pos = to;
    }
    run(pos, static_cast<int>(line.size()), false);
    y += lineStep;
  }
}

void StickyCard::mousePressEvent(QMouseEvent* event) {
  // Other buttons and presses beside the paper are passed on to the parent widget.
  if (event->button() == Qt::LeftButton && hitsCard(event->position())) {
    pressed_ = true;
    update();
    event->accept();
    return;
  }
  event->ignore();
}

void StickyCard::mouseReleaseEvent(QMouseEvent* event) {
  // The flag is read before it is cleared; the card returns to its unpressed colour even when the
  // release happens elsewhere, which cancels the tap.
  const bool was = pressed_;
  pressed_ = false;
  update();
  if (was && event->button() == Qt::LeftButton && hitsCard(event->position())) {
    if (openRef_) {
      // A hit on a reference returns early, so neither onTap_ nor tapped follows; other places on
      // the card fall through to both.
      if (auto ref = referenceAt(event->position())) {
        openRef_(*ref);
        event->accept();
        return;
      }
    }
    if (onTap_) onTap_();
    Q_EMIT tapped();
    event->accept();
    return;
  }
  event->ignore();
}

}  // namespace tarvene
