/*
 * Sets one verse as a stack or row of text blocks, its own text first and the parallel versions
 * after it, with markers in a side column and sticky notes below. The constructor copies the rows
 * it needs, and the blocks are built when a layout, a paint or a text query first asks for them.
 * Laying out for a width gives blocks, markers and notes their rectangles in paragraph
 * coordinates; painting and the point queries read these, so the layout has to come first. New
 * marks or notes refresh the look and keep the text blocks. When the text itself changes, a new
 * paragraph can take matching blocks, with their finished lines, out of the old one.
 */
#include "reader/ui/verse_paragraph.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "core/ui/theme.h"
#include "learning/word_helper_language.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/ui/marker_icons.h"

namespace tarvene {

namespace {

constexpr qreal kPadLeft = 12;
constexpr qreal kPadRight = 6;
constexpr qreal kPadTop = 6;
constexpr qreal kPadBottom = 6;
constexpr qreal kSideGap = 6;
constexpr qreal kStickyGapAbove = 8;
constexpr qreal kStickyGapBelow = 4;
constexpr qreal kStickySpacing = 10;
constexpr qreal kStickyWidth = 200;
constexpr qreal kStackGap = 4;
// Slot heights in the side column. The painter centres a 14 px star in the 16 px slot and an 18 px
// icon in the 22 px slot, so neighbours stay 1 or 2 px clear of the slot edges.
constexpr qreal kStarSlot = 16;
constexpr qreal kIconSlot = 22;
const QColor kUnderline{0xC0, 0x39, 0x2B};
// The blank after a verse number or a badge: about 6 px at the label size.
const QString kNumberGap = QStringLiteral("\u2002");

// Measuring and painting a badge must both use this font, or the label would no longer fit its
// box.
QFont badgeFont() {
  QFont f = currentTheme().text.labelSmall.font();
  f.setWeight(QFont::DemiBold);
  return f;
}

}  // namespace

// One laid-out text, the verse's own or one parallel. A plain block uses layout, text and the
// offsets below; a ruby block uses rubyText and leaves those empty. Blocks are held by pointer, so
// one can move to another paragraph with its lines intact.
struct VerseParagraph::Block {
  // How the text is set (version, styles, flags, badge) and the row it sets:
  // a later build with the same takes the block over with its laid-out lines.
  QString setting;
  VerseRow row;
  bool parallel = false;
  bool ruby = false;
  bool rtl = false;
  QString language;
  std::optional<QString> helpLanguage;  // set when the words answer a tap
  QString versionId;
  // The block's hover targets include its words when this is set.
  bool originalWords = false;           // its words show their card
  QString text;                         // the whole laid-out text
  QString sentence;                     // the verse text alone
  // Offset of the sentence within text. Word runs and original tokens count from the sentence, so
  // hit tests add this before asking the layout. For verse 12 the prefix is two digits and one
  // blank, so it is 3.
  int textStart = 0;
  // Includes the blank after the number; zero on parallels.
  int numberLength = 0;
  // Counts the label and its two thin spaces but not the blank after them; zero when there is no
  // inline badge.
  int badgeLength = 0;
  QString badge;  // ruby lines draw their badge beside the readings
  BibleTextStyle style;
  QColor color;
  QTextLayout layout;
  std::unique_ptr<RubyVerseText> rubyText;
  std::vector<SentenceRun> runs;
  // In paragraph coordinates: layoutText sets the size, and the paragraph's layout then moves it
  // into place.
  QRectF rect;
  // The width the lines were last broken for; -1 makes the first layout go through.
  qreal laidWidth = -1;
  // Distance from one line's top to the next, also used by hit tests as the height of a line's
  // strip.
  qreal lineBox = 0;

  // The 8 is the padding the painted badge box adds to its label and the 6 is the gap after the
  // box. Layout, painting and hit tests all shift ruby text by this amount and have to agree on
  // it.
  qreal rubyIndent() const { return badge.isEmpty() ? 0 : QFontMetricsF(badgeFont()).horizontalAdvance(badge) + 8 + 6; }

  void layoutText(qreal width) {
    // Within half a pixel the old lines and size stand. This makes a layout after a marker change
    // cheap, and lets a block taken over from an earlier paragraph skip line breaking when its
    // width is unchanged.
    if (std::abs(width - laidWidth) < 0.5) return;
    laidWidth = width;
    if (ruby) {
      rubyText->layout(std::max<qreal>(40, width - rubyIndent()));
      rect.setSize({width, rubyText->height()});
      return;
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Without AlignAbsolute Qt mirrors left and right in right-to-left text, and AlignRight would
    // put the lines at the left.
    option.setAlignment(rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute));
    layout.setTextOption(option);
    const QFontMetricsF fm(style.font);
    // The line height setting can widen the line but not squeeze it below the font's own height.
    lineBox = std::max(fm.height(), style.size * style.lineHeight);
    // Centres the font's ascent and descent in the line box. With a box of 32, ascent 15 and
    // descent 5, the baseline lies at (32 - 20) / 2 + 15 = 27.
    const qreal baseline = (lineBox - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    qreal y = 0;
    layout.beginLayout();
    // Each line needs its width before the next is created, since the width decides where the next
    // one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      // Subtracting the line's own ascent puts every baseline on the same grid, even where the
      // number or badge font gives the first line a different ascent.
      line.setPosition(QPointF(0, y + baseline - line.ascent()));
      y += lineBox;
    }
    layout.endLayout();
    rect.setSize({width, y});
  }
};

// A previous paragraph is used only during construction. Blocks taken from it leave null slots
// behind, so it must not be laid out again afterwards.
VerseParagraph::VerseParagraph(const ParagraphBuild& build, VerseParagraphInput input, VerseParagraph* previous)
    : build_(build), input_(std::move(input)) {
  // The build's row maps belong to the reader state and are replaced on the
  // next chapter load: keep this verse's rows and forget the maps. The text
  // blocks are made when first needed: a chapter change makes every verse's
  // paragraph, but lays out and paints only the first screen's.
  for (ParagraphVersion& p : build_.parallels) {
    std::optional<VerseRow> row;
    if (p.rows) {
      const auto it = p.rows->find(input_.row.verse);
      if (it != p.rows->end()) row = it->second;
    }
    // One entry for each parallel, empty when that version lacks the verse, so index i here
    // matches index i in the build's parallels.
    parallelRows_.push_back(std::move(row));
    p.rows = nullptr;
  }
  // Blocks of the verse's earlier paragraph that set the same text the same
  // way (a parallel added or taken away) are taken over now, before it goes.
  if (previous && !previous->blocks_.empty() && previous->sharesARow(*this)) buildBlocks(&previous->blocks_);
  refreshLook();
}

VerseParagraph::~VerseParagraph() = default;

// Expects an input whose row equals the current one, as sameText checks: the blocks are not
// rebuilt, so a different text would not show.
void VerseParagraph::setInput(VerseParagraphInput input, bool showStickies) {
  input_ = std::move(input);
  build_.showStickies = showStickies;
  refreshLook();
  // The new markers are placed in the side column and may make the verse
  // taller; the text keeps its lines (they are laid out for this width).
  if (width_ >= 0) layout(width_);
}

// Tells whether the existing blocks can serve the new build unchanged. Marks, notes, selection and
// showStickies are left out because setInput can change those without touching the text.
bool VerseParagraph::sameText(const ParagraphBuild& build, const VerseParagraphInput& input) const {
  auto sameVersion = [](const ParagraphVersion& a, const ParagraphVersion& b) {
    return a.id == b.id && a.rtl == b.rtl && a.style.font == b.style.font && a.style.lineHeight == b.style.lineHeight &&
           a.style.color == b.style.color && a.rubyOn == b.rubyOn && a.wordTap == b.wordTap &&
           a.chineseHelp == b.chineseHelp;
  };
  // The equal count checked here is what lets the loop below index both parallel lists with the
  // same i.
  if (!(input.row == input_.row) || build.columns != build_.columns ||
      build.parallels.size() != build_.parallels.size())
    return false;
  if (!sameVersion(build.current, build_.current) || build.numberStyle.font != build_.numberStyle.font ||
      build.numberStyle.color != build_.numberStyle.color)
    return false;
  for (size_t i = 0; i < build.parallels.size(); ++i) {
    if (!sameVersion(build.parallels[i], build_.parallels[i])) return false;
    std::optional<VerseRow> row;
    if (const auto* rows = build.parallels[i].rows) {
      const auto it = rows->find(input.row.verse);
      if (it != rows->end()) row = it->second;
    }
    // Two missing rows compare equal; a row missing on one side alone means the text has changed.
    if (row != parallelRows_[i]) return false;
  }
  return true;
}

// Counts the characters of the rows themselves, without numbers or badges, and so needs no blocks
// to be built.
int VerseParagraph::textLength() const {
  qsizetype chars = input_.row.text.size();
  for (const auto& row : parallelRows_)
    if (row) chars += row->text.size();
  return static_cast<int>(chars);
}

// A quick test on rows alone, wherever they stand, that decides whether building blocks early is
// worthwhile. A match does not promise a takeover: buildBlocks also compares the setting.
bool VerseParagraph::sharesARow(const VerseParagraph& other) const {
  // Another chapter's verse shares none: its paragraph is made lazily.
  auto held = [this](const VerseRow& row) {
    if (row == input_.row) return true;
    return std::any_of(parallelRows_.begin(), parallelRows_.end(), [&row](const auto& r) { return r && *r == row; });
  };
  if (held(other.input_.row)) return true;
  return std::any_of(other.parallelRows_.begin(), other.parallelRows_.end(),
                     [&held](const auto& r) { return r && held(*r); });
}

// A finished build holds at least the verse's own block, so an empty list can only mean that
// nothing has been built yet.
void VerseParagraph::ensureBlocks() const {
  if (blocks_.empty()) buildBlocks();
}

// Fills the list with the verse's own block at index 0 and parallel i at index i + 1. Selections
// and the block accessors use these indexes. Blocks matching in setting and row are moved out of
// earlier instead of being made again.
void VerseParagraph::buildBlocks(std::vector<std::unique_ptr<Block>>* earlier) const {
  const ParagraphBuild& build = build_;
  const ColorScheme& scheme = currentTheme().scheme;
  auto makeBlock = [&](const ParagraphVersion& v, const VerseRow& row, bool parallel) {
    // Word tapping wins over ruby: its runs are found through the plain text layout, which a ruby
    // block does not fill.
    const bool useRuby = v.rubyOn && row.ruby && !row.ruby->empty() && !v.wordTap;
    // Parallel lines stand back in the secondary ink; ruby keeps its own colour.
    const QColor color = parallel && !useRuby ? scheme.onSurfaceVariant : v.style.color;
    // Only stacked parallels carry a language badge; in columns they go without.
    const bool badge = parallel && !build.columns;
    // The key under which a block may be taken over. The flags are packed into one number: a
    // parallel, right-to-left version with word tap gives 1 + 2 + 8 = 11. Anything new that
    // changes how a block is set belongs in here, or a stale block would be reused.
    const QStringList parts{v.id,
                            QString::number(int(parallel) | int(v.rtl) << 1 | int(v.rubyOn) << 2 | int(v.wordTap) << 3 |
                                            int(v.originalWords) << 4 | int(bool(v.chineseHelp)) << 5),
                            v.style.font.key(),
                            QString::number(v.style.lineHeight),
                            v.style.color.name(QColor::HexArgb),
                            color.name(QColor::HexArgb),
                            badge ? languageBadgeLabel(v.language) : QString(),
                            parallel ? QString() : build.numberStyle.font.key(),
                            parallel ? QString() : build.numberStyle.color.name(QColor::HexArgb)};
    const QString setting = parts.join(QLatin1Char('|'));
    if (earlier) {
      for (auto& held : *earlier)
        if (held && held->setting == setting && held->row == row) return std::move(held);
    }
    auto block = std::make_unique<Block>();
    block->setting = setting;
    block->row = row;
    block->parallel = parallel;
    block->rtl = v.rtl;
    block->versionId = v.id;
    block->originalWords = v.originalWords;
    block->language = v.language;
    block->style = v.style;
    block->sentence = row.text;
    block->color = color;
    if (useRuby) {
      block->ruby = true;
      if (badge) block->badge = languageBadgeLabel(v.language);
      // The ruby text receives the verse number as its own argument, so no prefix is put into text
      // here; a parallel passes none.
      block->rubyText = std::make_unique<RubyVerseText>(
          *row.ruby, v.rubyKind.value_or(RubyKind::pinyin), v.style.font,
          parallel ? std::nullopt : std::optional<QString>(QString::number(row.verse)), build.numberStyle.font,
          v.chineseHelp.get());
      return block;
    }
    QString text;
    QList<QTextLayout::FormatRange> formats;
    if (!parallel) {
      text = QString::number(row.verse) + kNumberGap;
      block->numberLength = static_cast<int>(text.size());
      QTextLayout::FormatRange number;
      number.start = 0;
      number.length = block->numberLength;
      number.format.setFont(build.numberStyle.font);
      number.format.setForeground(build.numberStyle.color);
      formats << number;
    } else if (badge) {
      // Thin spaces pad the label inside its rounded box.
      text = QStringLiteral("\u2009") + languageBadgeLabel(v.language) + QStringLiteral("\u2009") + kNumberGap;
      // Leaving out the final blank ends the painted box right after the label: a two-letter label
      // makes 5 characters in all and a badgeLength of 4.
      block->badgeLength = static_cast<int>(text.size()) - static_cast<int>(kNumberGap.size());
      QTextLayout::FormatRange range;
      range.start = 0;
      range.length = static_cast<int>(text.size());
      range.format.setFont(badgeFont());
      range.format.setForeground(scheme.onSecondaryContainer);
      formats << range;
    }
    block->textStart = static_cast<int>(text.size());
    text += row.text;
    block->text = text;
    if (v.wordTap) {
      // With no helper language for this version the runs stay empty, and wordAt finds nothing in
      // the block.
      block->helpLanguage = wordHelperLanguage(v.language);
      if (block->helpLanguage) block->runs = tappableSentenceRuns(row.text, *block->helpLanguage, v.chineseHelp.get());
    }
    // Keeps the shaped glyphs after the layout: painting and hit tests would shape the text again.
    block->layout.setCacheEnabled(true);
    block->layout.setFont(v.style.font);
    block->layout.setText(text);
    block->layout.setFormats(formats);
    return block;
  };
  blocks_.push_back(makeBlock(build.current, input_.row, false));
  for (size_t i = 0; i < build.parallels.size(); ++i) {
    if (!parallelRows_[i]) {
      blocks_.push_back(nullptr);  // keeps the columns aligned
      continue;
    }
    blocks_.push_back(makeBlock(build.parallels[i], *parallelRows_[i], true));
  }
}

// Derives colours and markers from the current input and theme. Marker slots get their height and
// y here but keep x at 0 until layout moves them to the side column, so a layout has to follow.
void VerseParagraph::refreshLook() {
  const ColorScheme& scheme = currentTheme().scheme;
  const auto highlight = input_.mark ? input_.mark->highlight : std::nullopt;
  look_ = paragraphLook(input_.selected, highlight, input_.flash, input_.focused, scheme);
  markers_ = paragraphMarkers(input_.mark, input_.noted, input_.stickies, build_.showStickies, input_.selected, scheme);
  markerRects_.clear();
  // Slots stack without gaps from y = 10: a star takes 10 to 26, and an icon after it 26 to 48.
  qreal y = kPadTop + 4;
  for (const Marker& m : markers_) {
    const qreal slot = m.kind == MarkerKind::star ? kStarSlot : kIconSlot;
    markerRects_.emplace_back(0, y, VerseParagraph::kSideColumn, slot);
    y += slot;
  }
}

// Returns the left edge and the width left for text once the paddings, side column and gap are
// taken off, with a floor of 60 px for very narrow views.
std::pair<qreal, qreal> VerseParagraph::textArea(qreal width) {
  return {kPadLeft, std::max<qreal>(60, width - kPadLeft - kPadRight - kSideColumn - kSideGap)};
}

// Sizes and places the blocks, then the markers, then the stickies, because the notes start below
// the text and the total height depends on all three.
void VerseParagraph::layout(qreal width) {
  ensureBlocks();
  width_ = width;
  const auto [textLeft, textWidth] = textArea(width);
  qreal bottom = kPadTop;
  // The first block is always present; only parallels can be null.
  Block* current = blocks_.front().get();
  const int parallels = static_cast<int>(blocks_.size()) - 1;
  // If no parallel has this verse, the column setting is passed over and the text gets the full
  // width.
  const bool anyParallel =
      std::any_of(std::next(blocks_.begin()), blocks_.end(), [](const auto& b) { return b != nullptr; });
  if (build_.columns && anyParallel) {
    // The gaps come off first and the rest is shared equally: one parallel means one gap and two
    // halves.
    const qreal colW = (textWidth - parallels * kColumnGap) / (parallels + 1);
    for (int i = 0; i <= parallels; ++i) {
      Block* b = blocks_[static_cast<size_t>(i)].get();
      // The column of a missing parallel stays blank, so later versions keep their place from
      // verse to verse.
      if (!b) continue;
      b->layoutText(colW);
      b->rect.moveTopLeft({textLeft + i * (colW + kColumnGap), kPadTop});
      bottom = std::max(bottom, b->rect.bottom());
    }
  } else {
    current->layoutText(textWidth);
    current->rect.moveTopLeft({textLeft, kPadTop});
    bottom = current->rect.bottom();
    for (int i = 1; i <= parallels; ++i) {
      Block* b = blocks_[static_cast<size_t>(i)].get();
      // In a stack a missing parallel takes no room, as bottom is left as it was.
      if (!b) continue;
      b->layoutText(textWidth - kStackIndent);
      b->rect.moveTopLeft({textLeft + kStackIndent, bottom + kStackGap});
      bottom = b->rect.bottom();
    }
  }
  textBottom_ = bottom;
  const qreal sideLeft = width - kPadRight - kSideColumn;
  for (QRectF& r : markerRects_) r.moveLeft(sideLeft);
  // A tall pile of markers beside a short verse can set the height instead of the text.
  qreal contentBottom = std::max(bottom, markerRects_.empty() ? bottom : markerRects_.back().bottom());

  stickyRects_.clear();
  if (build_.showStickies && !input_.stickies.empty()) {
    // In a narrow view the card shrinks to the text width instead of reaching into the side
    // column.
    const qreal cardW = std::min(kStickyWidth, textWidth);
    const QFontMetricsF fm(stickyFont());
    qreal x = textLeft;
    qreal y = bottom + kStickyGapAbove;
    qreal rowH = 0;
    for (const Sticky& s : input_.stickies) {
      const QRectF textRect = fm.boundingRect(QRectF(0, 0, cardW - 2 * kStickyPad, fm.lineSpacing() * kStickyMaxLines),
                                              Qt::TextWordWrap, s.text);
      const qreal h = std::min(textRect.height(), fm.lineSpacing() * kStickyMaxLines) + 2 * kStickyPad;
      // The first test keeps a card at the start of a row from wrapping again. With 420 px of text
      // width, cards start at 0 and 210 and the second ends at 410; a third would start at 420 and
      // goes to the next row.
      if (x > textLeft && x + cardW > textLeft + textWidth) {
        x = textLeft;
        // rowH is the tallest card of the finished row, so the next row clears them all.
        y += rowH + kStickySpacing;
        rowH = 0;
      }
      // One rectangle per sticky in input order, which stickyAt and paint rely on. Short notes
      // still get a card 40 px high.
      stickyRects_.emplace_back(x, y, cardW, std::max<qreal>(h, 40));
      rowH = std::max(rowH, stickyRects_.back().height());
      x += cardW + kStickySpacing;
    }
    contentBottom = std::max(contentBottom, y + rowH + kStickyGapBelow);
  }
  height_ = contentBottom + kPadBottom;
}

// Draws at origin, the paragraph's top left corner. The selection maps a block index to a
// half-open character range in that block's whole text, prefix included.
void VerseParagraph::paint(QPainter& painter, QPointF origin,
                           const std::map<int, std::pair<int, int>>& selection) const {
  ensureBlocks();
  const AppTheme& theme = currentTheme();
  const ColorScheme& scheme = theme.scheme;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(origin, QSizeF(width_, height_));
  if (look_.fill.alpha() > 0) {
    painter.setPen(look_.border ? QPen(scheme.primary, 1.5) : QPen(Qt::NoPen));
    painter.setBrush(look_.fill);
    // Half the 1.5 px pen is taken off each side, so the border's stroke stays within the
    // paragraph's box.
    painter.drawRoundedRect(look_.border ? box.adjusted(0.75, 0.75, -0.75, -0.75) : box, kRadius, kRadius);
  }
  const bool underline = input_.mark && input_.mark->underline;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const Block* b = blocks_[i].get();
    if (!b) continue;
    const QPointF at = origin + b->rect.topLeft();
    if (b->ruby) {
      if (!b->badge.isEmpty()) {
        const QFontMetricsF fm(badgeFont());
        const QRectF badge(at + QPointF(0, 10), QSizeF(fm.horizontalAdvance(b->badge) + 8, fm.height() + 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawRoundedRect(badge, 5, 5);
        painter.setFont(badgeFont());
        painter.setPen(scheme.onSecondaryContainer);
        painter.drawText(badge, Qt::AlignCenter, b->badge);
      }
      b->rubyText->draw(painter, at + QPointF(b->rubyIndent(), 0), b->color, scheme.onSurfaceVariant,
                        theme.secondaryInk());
      continue;
    }
    if (b->badgeLength > 0 && b->layout.lineCount() > 0) {
      const QTextLine line = b->layout.lineAt(0);
      // In a right-to-left line x falls as the position rises, hence the min and abs when the box
      // is formed.
      const qreal x1 = line.cursorToX(0);
      const qreal x2 = line.cursorToX(b->badgeLength);
      const QFontMetricsF fm(badgeFont());
      // Half an x-height above the baseline is the optical middle of the text, and the badge box
      // is centred there. The box is drawn before the layout so that the label lands on top of it.
      const qreal mid = line.y() + line.ascent() - QFontMetricsF(b->style.font).xHeight() / 2;
      const QRectF badge(at + QPointF(std::min(x1, x2) - 2, mid - fm.height() / 2 - 1),
                         QSizeF(std::abs(x2 - x1) + 4, fm.height() + 2));
      painter.setPen(Qt::NoPen);
      painter.setBrush(scheme.secondaryContainer);
      painter.drawRoundedRect(badge, 5, 5);
    }
    QList<QTextLayout::FormatRange> selections;
    if (const auto sel = selection.find(static_cast<int>(i));
        sel != selection.end() && sel->second.second > sel->second.first) {
      QTextLayout::FormatRange r;
      r.start = sel->second.first;
      r.length = sel->second.second - sel->second.first;
      r.format.setBackground(withOpacity(scheme.primary, 0.28));
      selections << r;
    }
    painter.setPen(b->color);
    b->layout.draw(&painter, at, selections);
    if (underline) {
      painter.setPen(QPen(kUnderline, 1.6));
      for (int l = 0; l < b->layout.lineCount(); ++l) {
        const QTextLine line = b->layout.lineAt(l);
        const qreal y = at.y() + line.y() + line.ascent() + 3;
        // Right-to-left lines end at the right edge, so the underline starts where the ink does:
        // 80 px in for a 220 px line in a 300 px block.
        const qreal left = b->rtl ? b->rect.width() - line.naturalTextWidth() : 0;
        painter.drawLine(QPointF(at.x() + left, y), QPointF(at.x() + left + line.naturalTextWidth(), y));
      }
    }
  }
  for (size_t i = 0; i < markers_.size(); ++i) {
    const QRectF slot = markerRects_[i].translated(origin);
    const qreal size = markers_[i].kind == MarkerKind::star ? 14 : 18;
    paintMarkerIcon(painter, markers_[i].kind, QRectF(slot.center() - QPointF(size / 2, size / 2), QSizeF(size, size)),
                    markers_[i].color);
  }
  for (size_t i = 0; i < stickyRects_.size(); ++i) {
    const Sticky& s = input_.stickies[i];
    const QRectF r = stickyRects_[i].translated(origin);
    paintStickyNote(painter, r, s, theme.isDark());
  }
  painter.restore();
}

// Finds the tappable word under a point given in paragraph coordinates. The first block containing
// the point settles the answer; a miss inside it ends the search. The hit's rectangle is in
// paragraph coordinates too.
std::optional<ParagraphWordHit> VerseParagraph::wordAt(QPointF point) const {
  ensureBlocks();
  for (const auto& holder : blocks_) {
    const Block* b = holder.get();
    if (!b || !b->rect.contains(point)) continue;
    const QPointF local = point - b->rect.topLeft();
    if (b->ruby) {
      const RubyVerseText::Word* w = b->rubyText->wordAt(local - QPointF(b->rubyIndent(), 0));
      if (!w || !w->interactive) return std::nullopt;
      return ParagraphWordHit{w->text, QStringLiteral("zh"),
                              w->rect.translated(b->rect.topLeft() + QPointF(b->rubyIndent(), 0)), b->sentence};
    }
    if (!b->helpLanguage) return std::nullopt;
    for (int l = 0; l < b->layout.lineCount(); ++l) {
      const QTextLine line = b->layout.lineAt(l);
      if (local.y() < line.y() || local.y() >= line.y() + b->lineBox) continue;
      for (const SentenceRun& run : b->runs) {
        if (!run.word) continue;
        const int from = b->textStart + run.start;
        const int to = from + run.length;
        // A word broken over two lines is tested piece by piece. For a word at 25 to 34 and a line
        // holding 10 to 30, this line tests 25 to 30 and the next one 30 to 34. The hit carries
        // the whole word but the rectangle of the piece touched.
        if (to <= line.textStart() || from >= line.textStart() + line.textLength()) continue;
        const qreal x1 = line.cursorToX(std::max(from, line.textStart()));
        const qreal x2 = line.cursorToX(std::min(to, line.textStart() + line.textLength()));
        // The right edge is excluded, so a point on the border of two words belongs to one of
        // them.
        if (local.x() >= std::min(x1, x2) && local.x() < std::max(x1, x2)) {
          const QRectF r(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
          return ParagraphWordHit{b->sentence.mid(run.start, run.length), *b->helpLanguage,
                                  r.translated(b->rect.topLeft()), b->sentence};
        }
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// The words of an original-language text as the pointer meets them: runs
// between blanks and the maqaf that binds two Hebrew words.
std::vector<std::pair<int, int>> originalTokens(const QString& text) {
  std::vector<std::pair<int, int>> tokens;
  int start = -1;
  // Runs one step past the end so that a word reaching the end of the text is closed too; the size
  // test comes first and keeps text[i] from being read there.
  for (int i = 0; i <= text.size(); ++i) {
    const bool apart = i == text.size() || text[i].isSpace() || text[i] == QChar(0x05BE);
    if (apart && start >= 0) {
      tokens.emplace_back(start, i - start);
      start = -1;
    } else if (!apart && start < 0) {
      start = i;
    }
  }
  return tokens;
}

}  // namespace

// Finds the verse number or, in an original-language block, the word under the point. The word's
// start is counted within the sentence, without the number or badge before it.
std::optional<ParagraphHoverTarget> VerseParagraph::hoverTargetAt(QPointF point) const {
  ensureBlocks();
  using Kind = ParagraphHoverTarget::Kind;
  for (const auto& holder : blocks_) {
    const Block* b = holder.get();
    if (!b || !b->rect.contains(point)) continue;
    const QPointF local = point - b->rect.topLeft();
    if (b->ruby) {
      const QRectF number = b->rubyText->verseNumberRect().translated(b->rubyIndent(), 0);
      if (!b->parallel && number.contains(local))
        return ParagraphHoverTarget{Kind::verseNumber, {}, 0, number.translated(b->rect.topLeft()), {}, {}};
      return std::nullopt;
    }
    for (int l = 0; l < b->layout.lineCount(); ++l) {
      const QTextLine line = b->layout.lineAt(l);
      if (local.y() < line.y() || local.y() >= line.y() + b->lineBox) continue;
      // Takes offsets into the whole text and gives the rectangle of the part on this line, or
      // nothing when the range lies on other lines or the point is outside it.
      auto span = [&](int from, int to) -> std::optional<QRectF> {
        if (to <= line.textStart() || from >= line.textStart() + line.textLength()) return std::nullopt;
        const qreal x1 = line.cursorToX(std::max(from, line.textStart()));
        const qreal x2 = line.cursorToX(std::min(to, line.textStart() + line.textLength()));
        if (local.x() < std::min(x1, x2) || local.x() >= std::max(x1, x2)) return std::nullopt;
        return QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()).translated(b->rect.topLeft());
      };
      // The number without the blank after it, where its glyphs stand (at the
      // right in a right-to-left line, where cursor positions say little).
      if (b->numberLength > 0 && l == 0) {
        QRectF ink;
        for (const QGlyphRun& run :
             b->layout.glyphRuns(0, b->numberLength - static_cast<int>(kNumberGap.size())))
          ink |= run.boundingRect();
        // Two pixels on each side and the full line box make the small number easier to hit.
        const QRectF number(ink.left() - 2, line.y(), ink.width() + 4, b->lineBox);
        if (!ink.isEmpty() && number.contains(local))
          return ParagraphHoverTarget{Kind::verseNumber, {}, 0, number.translated(b->rect.topLeft()), {}, {}};
      }
      if (!b->originalWords) return std::nullopt;
      for (const auto& [start, length] : originalTokens(b->sentence))
        if (const auto r = span(b->textStart + start, b->textStart + start + length))
          return ParagraphHoverTarget{Kind::originalWord, b->versionId, start, *r, {}, {}};
      return std::nullopt;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// While stickies are hidden, layout leaves no rectangles, so nothing is found.
std::optional<Sticky> VerseParagraph::stickyAt(QPointF point) const {
  for (size_t i = 0; i < stickyRects_.size(); ++i)
    if (stickyRects_[i].contains(point)) return input_.stickies[i];
  return std::nullopt;
}

// The whole slot answers, not just the icon drawn in it.
std::optional<QString> VerseParagraph::tooltipAt(QPointF point) const {
  for (size_t i = 0; i < markerRects_.size(); ++i)
    if (markerRects_[i].contains(point) && !markers_[i].tooltip.isEmpty()) return markers_[i].tooltip;
  return std::nullopt;
}

// Turns a point into a block index and a position: characters of the laid-out text, or units in a
// ruby block. Without clamp a point outside the blocks gives nothing; with clamp it always lands
// in a block, as the first one exists.
std::optional<ParagraphTextPos> VerseParagraph::textPositionAt(QPointF point, bool clamp) const {
  ensureBlocks();
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const Block* b = blocks_[i].get();
    if (!b) continue;
    // A small margin around the text lets a selection start just beside the letters.
    const QRectF area = b->rect.adjusted(-4, -2, 4, 2);
    if (!clamp && !area.contains(point)) continue;
    if (clamp && point.y() > b->rect.bottom() && i + 1 < blocks_.size()) {
      // Below this block: a later block may be nearer.
      bool later = false;
      // With this block ending at 50 and the next starting at 54, a point at 51 stays here, while
      // one at 52 moves on because 54 <= 52 + 2.
      for (size_t j = i + 1; j < blocks_.size(); ++j)
        if (blocks_[j] && blocks_[j]->rect.top() <= point.y() + 2) later = true;
      if (later) continue;
    }
    const QPointF local = point - b->rect.topLeft();
    if (b->ruby) {
      const auto& units = b->rubyText->units();
      // Counts the units before the point: those on rows above it, and those on its row whose
      // centre it has passed. Past the centre of unit 6 but not of unit 7 the position is 7,
      // between the two.
      int pos = 0;
      for (size_t u = 0; u < units.size(); ++u) {
        const QRectF r = units[u].rect.translated(b->rubyIndent(), 0);
        if (local.y() >= r.bottom())
          pos = static_cast<int>(u) + 1;
        else if (local.y() >= r.top() && local.x() >= r.center().x())
          pos = static_cast<int>(u) + 1;
      }
      return ParagraphTextPos{static_cast<int>(i), pos};
    }
    if (b->layout.lineCount() == 0) return ParagraphTextPos{static_cast<int>(i), 0};
    // Starts from the last line, which serves points below its strip.
    int lineIndex = b->layout.lineCount() - 1;
    for (int l = 0; l < b->layout.lineCount(); ++l) {
      const QTextLine line = b->layout.lineAt(l);
      if (local.y() < line.y() + b->lineBox) {
        lineIndex = l;
        break;
      }
    }
    // Above the text means its start and below it its end, whatever the x.
    if (local.y() < 0) return ParagraphTextPos{static_cast<int>(i), 0};
    if (local.y() > b->rect.height()) return ParagraphTextPos{static_cast<int>(i), blockLength(static_cast<int>(i))};
    return ParagraphTextPos{static_cast<int>(i), b->layout.lineAt(lineIndex).xToCursor(local.x())};
  }
  return std::nullopt;
}

// The end position in the units textPositionAt uses, and 0 for a parallel without this verse. An
// index out of range throws, as in the other block accessors.
int VerseParagraph::blockLength(int block) const {
  ensureBlocks();
  const Block* b = blocks_.at(static_cast<size_t>(block)).get();
  if (!b) return 0;
  return b->ruby ? static_cast<int>(b->rubyText->units().size()) : static_cast<int>(b->text.size());
}

// The range is half-open. Plain text includes the number or badge if the range covers it; ruby
// blocks give the base text of their units.
QString VerseParagraph::blockText(int block, int from, int to) const {
  ensureBlocks();
  const Block* b = blocks_.at(static_cast<size_t>(block)).get();
  if (!b || to <= from) return {};
  if (!b->ruby) return b->text.mid(from, to - from);
  QString out;
  const auto& units = b->rubyText->units();
  for (int u = std::max(0, from); u < std::min<int>(to, static_cast<int>(units.size())); ++u)
    out += units[static_cast<size_t>(u)].base;
  return out;
}

VerseParagraph::BlockInfo VerseParagraph::blockInfo(int block) const {
  ensureBlocks();
  const Block* b = blocks_.at(static_cast<size_t>(block)).get();
  if (!b) return {};
  return {b->rect,     b->rtl,
          b->ruby,     input_.mark && input_.mark->underline,
          b->language, b->ruby ? b->rubyText->plainText() : b->text};
}

QRectF VerseParagraph::markerRect(int index) const { return markerRects_.at(static_cast<size_t>(index)); }
QRectF VerseParagraph::stickyRect(int index) const { return stickyRects_.at(static_cast<size_t>(index)); }

// Null for ruby blocks and missing parallels. The paragraph keeps ownership, so the pointer must
// not outlive it or a takeover of its blocks.
const QTextLayout* VerseParagraph::textLayout(int block) const {
  ensureBlocks();
  const Block* b = blocks_.at(static_cast<size_t>(block)).get();
  return b && !b->ruby ? &b->layout : nullptr;
}

const RubyVerseText* VerseParagraph::rubyText(int block) const {
  ensureBlocks();
  const Block* b = blocks_.at(static_cast<size_t>(block)).get();
  return b && b->ruby ? b->rubyText.get() : nullptr;
}

// Takes ownership of the paragraphs and files them by verse number, ready for reuseOrMakeParagraph
// to draw from.
ParagraphsByVerse paragraphsByVerse(std::vector<std::unique_ptr<VerseParagraph>> paragraphs) {
  ParagraphsByVerse out;
  for (auto& p : paragraphs) {
    const int verse = p->verse();
    out.emplace(verse, std::move(p));
  }
  return out;
}

// Keeps the old paragraph when its text is the same and otherwise makes a new one, offering it the
// old one's blocks. A reused entry stays in the map with a null pointer, so each verse must be
// asked for only once per map.
std::unique_ptr<VerseParagraph> reuseOrMakeParagraph(ParagraphsByVerse& old, const ParagraphBuild& build,
                                                     VerseParagraphInput input) {
  const auto it = old.find(input.row.verse);
  if (it != old.end() && it->second->sameText(build, input)) {
    it->second->setInput(std::move(input), build.showStickies);
    return std::move(it->second);
  }
  return std::make_unique<VerseParagraph>(build, std::move(input), it != old.end() ? it->second.get() : nullptr);
}

}  // namespace tarvene
