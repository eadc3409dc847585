/*
 * Shows vocabulary words as cards and does as little text measuring as it can, since a page holds
 * dozens of them. VocabWrapLabel remembers its sizes, and ExampleSentence counts lines from word
 * widths kept in a cache shared by all sentences; its paint lays the text out for real and asks
 * for a new geometry when the count was off. VocabWordCard joins these with the listen and add
 * buttons, either at once or on a later build(), and until then a spacer holds its place. The add
 * button follows the vocabulary store through vocabChanged. The caches have no locks, so use them
 * on the GUI thread.
 */
#include "learning_ui/vocab_word_card.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QHash>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QtMath>
#include <QPointer>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/flow_layout.h"
#include "core/ui/fonts.h"
#include "core/ui/icons.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "learning/vocab_book.h"
#include "learning/vocab_item_text.h"
#include "learning_ui/chapter_vocab_model.h"
#include "speech/speak_text.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

QString htmlText(const QString& text) { return text.toHtmlEscaped(); }

// Text and language are taken by value because the coroutine goes on after its caller has
// returned. The controller is a plain pointer and has to outlive the speech.
QCoro::Task<> speakAndReport(QPointer<QWidget> context, AppController* controller, QString text, QString language) {
  try {
    auto task = speakText(*controller, std::move(text), std::move(language));
    co_await std::move(task);
  } catch (const SpeechError& error) {
    // The pointer is null once the widget is gone, and then the error is dropped: there is no
    // longer a place where the user asked for it. Exceptions of other types pass on to the caller
    // of the task.
    if (context) appMessenger().show(error.text());
  }
}

}  // namespace

// An empty result means the label keeps the font it has.
std::optional<QString> itemFontFamily(const AppController& controller, const ChapterVocabItem& item) {
  if (item.language == QLatin1String("en")) return std::nullopt;
  return bibleFontFamily(controller, item.language);
}

// The label stays in the interface font and the accent colour, while the sentence alone is wrapped
// in the given font.
QString exampleSentenceHtml(const ChapterVocabItem& item, const QString& label, const QColor& accent,
                            const std::optional<QString>& fontFamily) {
  QString html;
  if (!label.isEmpty())
    html += QStringLiteral("<span style=\"color:%1; font-family:'%2'\">%3&nbsp;&nbsp;</span>")
                .arg(accent.name(), uiFontFamily(), htmlText(label));
  QString sentence;
  // The range is half open and counts characters of the raw text, so the text is cut first and
  // each piece escaped afterwards. In "a < b c" the "c" is at 6; in the escaped "a &lt; b c"
  // position 6 is the blank before "b".
  if (const auto range = itemHighlightRange(item)) {
    const auto [s, e] = *range;
    sentence = htmlText(item.text.left(s)) +
               QStringLiteral("<span style=\"font-weight:700; color:%1\">%2</span>")
                   .arg(accent.name(), htmlText(item.text.mid(s, e - s))) +
               htmlText(item.text.mid(e));
  } else {
    sentence = htmlText(item.text);
  }
  if (fontFamily) sentence = QStringLiteral("<span style=\"font-family:'%1'\">%2</span>").arg(*fontFamily, sentence);
  return html + sentence;
}

namespace {

// Where the sentence may break: the width up to the opportunity without the
// blanks before it, the width with them, and whether the break is a forced one.
struct ExampleBreakSegment {
  double width = 0;
  double advance = 0;
  bool forced = false;
};

// A non-breaking space counts as a space for Qt, but no line ends at it, so its width stays part
// of the segment.
bool isExampleTrailingBlank(QChar c) { return c.isSpace() && c != QChar::Nbsp; }

// Lays the sentence out at `width` with `pitch` between baselines' lines (the
// 150 % line height, the extra split above and below); the lines it took.
int layOutExample(QTextLayout& layout, double width, int pitch) {
  layout.beginLayout();
  int lines = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, lines * pitch + (pitch - line.height()) / 2));
    ++lines;
  }
  layout.endLayout();
  // An empty text still takes the height of one line.
  return std::max(lines, 1);
}

QString exampleAccessibleText(const ChapterVocabItem& item, const QString& label) {
  return label.isEmpty() ? item.text : label + QLatin1Char(' ') + item.text;
}

}  // namespace

// Wrapping is the default; the term, the pronunciation and the level chip turn it off afterwards,
// and measure() notices the change at the next size query.
VocabWrapLabel::VocabWrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

// Text and wrapping are compared here because their setters are not virtual and cannot clear the
// cache; a negative width marks a changed font or style. Margins and alignment are not compared,
// so set them before the first size query.
void VocabWrapLabel::measure() const {
  if (oneLineWidth_ >= 0 && measuredText_ == text() && measuredWrap_ == wordWrap()) return;
  heights_.clear();
  measuredText_ = text();
  measuredWrap_ = wordWrap();
  const QMargins m = contentsMargins();
  if (!measuredWrap_) {
    // One line whatever the width: its size is the text's, measured once (a
    // label's own hints measure it three times, at no width, any and none).
    const QSize text = fontMetrics()
                           .boundingRect(QRect(0, 0, 2000, 2000),
                                         int(alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter)), measuredText_)
                           .size();
    oneLineWidth_ = text.width() + m.left() + m.right() + 2 * margin();
    oneLineHeight_ = text.height() + m.top() + m.bottom() + 2 * margin();
    return;
  }
  // Rounded up with one pixel to spare, so that the text does not wrap at exactly this width: an
  // advance of 80.3 gives 82 before the margins.
  oneLineWidth_ = qCeil(QFontMetricsF(font()).horizontalAdvance(measuredText_)) + 1 + m.left() + m.right() +
                  2 * margin();
  // Calls the base class by name: the override would answer with oneLineHeight_, which is being
  // worked out here.
  oneLineHeight_ = QLabel::heightForWidth(oneLineWidth_);
}

// Goes from cheap to dear: a width that holds the text on one line needs no layout, a width seen
// before comes from heights_, and just a new narrower one is laid out by QLabel.
int VocabWrapLabel::heightForWidth(int width) const {
  measure();
  if (!wordWrap()) return oneLineHeight_;
  if (width >= oneLineWidth_) return oneLineHeight_;
  if (const auto it = heights_.constFind(width); it != heights_.constEnd()) return *it;
  return heights_[width] = QLabel::heightForWidth(width);
}

QSize VocabWrapLabel::sizeHint() const {
  measure();
  if (!wordWrap()) return {oneLineWidth_, oneLineHeight_};
  // With a one-line width of 900 and an average character of 7 the label asks for 560, and for the
  // height the wrapped text has there.
  const int width = std::min(oneLineWidth_, fontMetrics().averageCharWidth() * 80);
  return {width, heightForWidth(width)};
}

QSize VocabWrapLabel::minimumSizeHint() const {
  measure();
  if (!wordWrap()) return {oneLineWidth_, oneLineHeight_};
  // A few characters wide: the text wraps between words and Korean syllables.
  return {std::min(oneLineWidth_, fontMetrics().height() * 3), oneLineHeight_};
}

// The cache is marked stale before the base class handles the event, so a size query made from
// there already measures with the new font.
void VocabWrapLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) oneLineWidth_ = -1;
  QLabel::changeEvent(event);
}

// What was measured for one font. It is replaced as a whole when the font changes, so widths and
// line counts of different fonts do not mix.
struct ExampleSentence::Measure {
  QFont font;
  QTextLayout layout;
  std::vector<ExampleBreakSegment> segments;  // left to right; empty for a right-to-left sentence
  double naturalWidth = 0;
  double widestSegment = 0;
  // Holds counts from real layouts; the estimate of lineCountForWidth is not stored here, so that
  // paintEvent can still correct it.
  std::map<int, int> exact;  // lines at a width as a real layout found them
  // The layout has room for the lines of one width at a time; -1 means that it has none for
  // painting yet.
  int laidOutWidth = -1;     // the width `layout` holds its lines for
};

// Prepares the sentence twice: as markup for text(), and as plain_ with formats_ for measuring and
// painting. A change to one has to be made in the other, or the copied text and the painted one
// drift apart.
ExampleSentence::ExampleSentence(const ChapterVocabItem& item, const QString& label, bool compact,
                                 std::optional<QString> fontFamily, QWidget* parent)
    : QLabel(parent), compact_(compact), rtl_(isRightToLeftItem(item)) {
  setObjectName(QStringLiteral("vocab-example"));
  setWordWrap(true);
  setTextRole(this, compact ? TextRole::bodySmall : TextRole::bodyMedium);
  const AppTheme& theme = currentTheme();
  ink_ = theme.ink();
  ink_.setAlphaF(0.72);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, ink_);
  setPalette(p);
  setLayoutDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
  setAlignment((rtl_ ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  setProperty("direction", rtl_ ? QStringLiteral("rtl") : QStringLiteral("ltr"));
  // The rich text stays what the label says (copied, printed, read by tests);
  // the label itself never parses it, it paints the same runs from `formats_`.
  setTextFormat(Qt::PlainText);
  // Named before the text is set (its plain sentence, not the markup): one accessibility event, not two.
  setAccessibleName(exampleAccessibleText(item, label));
  setText(QStringLiteral("<div style=\"line-height:150%\"%1>%2</div>")
              .arg(rtl_ ? QStringLiteral(" dir=\"rtl\"") : QString(),
                   exampleSentenceHtml(item, label, theme.scheme.primary, fontFamily)));
  const QColor accent = theme.scheme.primary;
  if (!label.isEmpty()) {
    // Two non-breaking spaces, as in the markup, keep the label on the line of the first word. A
    // label "12" gives a lead of four characters, so the sentence starts at 4.
    const QString lead = label + QChar(QChar::Nbsp) + QChar(QChar::Nbsp);
    QTextCharFormat format;
    format.setForeground(accent);
    format.setFontFamilies({uiFontFamily()});
    formats_.append({0, static_cast<int>(lead.size()), format});
    plain_ = lead;
  }
  const int sentenceStart = static_cast<int>(plain_.size());
  plain_ += item.text;
  if (fontFamily) {
    QTextCharFormat format;
    format.setFontFamilies({*fontFamily});
    formats_.append({sentenceStart, static_cast<int>(item.text.size()), format});
  }
  if (const auto range = itemHighlightRange(item)) {
    const auto [s, e] = *range;
    // Ranges in formats_ count from the start of plain_, so the highlight moves by the lead: with
    // the sentence at 4, characters 5 to 9 become start 9 and length 4.
    QTextCharFormat format;
    format.setFontWeight(700);
    format.setForeground(accent);
    // The family is named again because measure() builds each run from the label's font and lets
    // the later range win; without it the bold word would be measured in the wrong font.
    if (fontFamily) format.setFontFamilies({*fontFamily});
    formats_.append({sentenceStart + static_cast<int>(s), static_cast<int>(e - s), format});
  }
  setToolTip(compact ? item.text : QString());
  // Room for six lines at one and a half times the line spacing, and 4 px more: a spacing of 16
  // gives 144 + 4 = 148. heightOfLines reads this limit back through maximumHeight().
  if (compact) setMaximumHeight(fontMetrics().lineSpacing() * 6 * 3 / 2 + 4);
}

// Defined here because Measure is complete here, which its owner needs in order to delete it.
ExampleSentence::~ExampleSentence() = default;

namespace {

// The advance of a run of text in a font, remembered: the words of the
// examples repeat (within a chapter and across chapters), and measuring one
// shapes it.
class ExampleAdvances {
 public:
  // The font's key is passed in, so that it is not made again for each word. The tables are kept
  // per font, as the same word differs in width between a regular and a bold run.
  double of(const QFont& font, const QString& fontKey, const QString& text) {
    QHash<QString, double>& table = byFont_[fontKey];
    if (const auto it = table.constFind(text); it != table.constEnd()) return *it;
    // Past the limit everything is dropped at once instead of tracking which runs are old. The
    // clear also destroys the table that the reference above names, so the entry goes in through
    // byFont_ again, and the count restarts at 1 for it.
    if (++size_ > kMostRuns) {
      byFont_.clear();
      size_ = 1;
      return byFont_[fontKey][text] = QFontMetricsF(font).horizontalAdvance(text);
    }
    return table[text] = QFontMetricsF(font).horizontalAdvance(text);
  }

 private:
  static constexpr int kMostRuns = 50000;
  QHash<QString, QHash<QString, double>> byFont_;
  int size_ = 0;
};

// One cache for all the sentences, made on first use and kept until the program ends.
ExampleAdvances& exampleAdvances() {
  static ExampleAdvances advances;
  return advances;
}

// The level as a tinted pill, painted here rather than by a style sheet (one
// per card would be parsed and polished for each of a page's dozens of cards).
class CardLevelChip : public VocabWrapLabel {
 public:
  // The text keeps the full colour, while the copy in fill_ is thinned to 14 % for the pill behind
  // it. Without wrapping, the chip takes the one-line path of measure(), which adds the margins
  // set here.
  CardLevelChip(const QString& text, const QColor& color, QWidget* parent) : VocabWrapLabel(text, parent), fill_(color) {
    setWordWrap(false);
    fill_.setAlphaF(0.14);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    setContentsMargins(6, 1, 6, 1);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // The inner scope ends this painter before QLabel opens its own, as a widget can have just
      // one active painter at a time.
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(fill_);
      p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    QLabel::paintEvent(event);
  }

 private:
  QColor fill_;
};

}  // namespace

// Prepares the text layout and, for left-to-right text, cuts the sentence at its possible line
// breaks and measures the pieces, so that a line count at some width needs no layout. The
// reference it returns holds until the font or the layout direction changes.
const ExampleSentence::Measure& ExampleSentence::measure() const {
  if (measure_ && measure_->font == font()) return *measure_;
  auto m = std::make_unique<Measure>();
  m->font = font();
  m->layout.setText(plain_);
  m->layout.setFont(m->font);
  m->layout.setFormats(formats_);
  QTextOption option((rtl_ ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  option.setWrapMode(QTextOption::WordWrap);
  option.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
  m->layout.setTextOption(option);
  m->layout.setCacheEnabled(true);
  if (rtl_) {
    // Bidirectional runs do not fill left to right: real layouts answer, one per width.
    m->layout.beginLayout();
    QTextLine line = m->layout.createLine();
    // A width no sentence reaches puts the text on one line, whose natural width is then the
    // unwrapped width of the sentence.
    if (line.isValid()) line.setLineWidth(1e7);
    m->layout.endLayout();
    if (line.isValid()) m->naturalWidth = m->widestSegment = line.naturalTextWidth();
    measure_ = std::move(m);
    return *measure_;
  }
  // The font of each character: the label's, then each format's over it.
  struct Run {
    QFont font;
    QString key;
  };
  // Run 0 is the label's own font, and runAt names the run of each character. Ranges are applied
  // in the order of formats_ and the later one overwrites, so the highlight wins over the
  // sentence's font.
  std::vector<Run> runs{{m->font, m->font.key()}};
  std::vector<int> runAt(plain_.size(), 0);
  for (const QTextLayout::FormatRange& range : formats_) {
    QFont f = m->font;
    if (range.format.hasProperty(QTextFormat::FontFamilies)) f.setFamilies(range.format.fontFamilies().toStringList());
    if (range.format.hasProperty(QTextFormat::FontWeight)) f.setWeight(QFont::Weight(range.format.fontWeight()));
    runs.push_back({f, f.key()});
    for (int i = range.start; i < range.start + range.length && i < plain_.size(); ++i)
      runAt[i] = static_cast<int>(runs.size() - 1);
  }
  // Cuts the stretch where the font changes and adds up the cached widths. Kerning across such a
  // cut or between segments is not in the sum, one reason why paintEvent checks the count.
  const auto advance = [&](qsizetype from, qsizetype to) {
    double x = 0;
    for (qsizetype i = from; i < to;) {
      qsizetype j = i + 1;
      while (j < to && runAt[j] == runAt[i]) ++j;
      const Run& run = runs[runAt[i]];
      x += exampleAdvances().of(run.font, run.key, plain_.mid(i, j - i));
      i = j;
    }
    return x;
  };
  // The finder starts at 0 and gives -1 past the end, which ends the loop. An empty text has no
  // segments and counts as one line.
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, plain_);
  qsizetype start = 0;
  double lineWidth = 0;
  for (qsizetype at = breaks.toNextBoundary(); at > 0; at = breaks.toNextBoundary()) {
    qsizetype contentEnd = at;
    while (contentEnd > start && isExampleTrailingBlank(plain_.at(contentEnd - 1))) --contentEnd;
    ExampleBreakSegment segment;
    segment.width = advance(start, contentEnd);
    // For a word 40 wide with a blank of 5 after it the width is 40 and the advance 45: the blank
    // matters when something follows on the line, not when the line ends there.
    segment.advance = segment.width + advance(contentEnd, at);
    // The end of the text does not count as a forced break, or lineCountForWidth would add an
    // empty line after the sentence.
    segment.forced = at < plain_.size() && (breaks.boundaryReasons() & QTextBoundaryFinder::MandatoryBreak);
    m->widestSegment = std::max(m->widestSegment, segment.width);
    m->naturalWidth = std::max(m->naturalWidth, lineWidth + segment.width);
    lineWidth = segment.forced ? 0 : lineWidth + segment.advance;
    m->segments.push_back(segment);
    start = at;
  }
  measure_ = std::move(m);
  return *measure_;
}

// Prefers a count from a real layout at this width; failing that, right-to-left text is laid out
// now and other text is estimated from its segments.
int ExampleSentence::lineCountForWidth(int width) const {
  const Measure& m = measure();
  if (const auto it = m.exact.find(width); it != m.exact.end()) return it->second;
  if (rtl_) {
    // Bidirectional runs do not fill left to right: the real layout answers.
    auto& self = const_cast<Measure&>(m);
    // This replaces the lines the layout held for another width, so laidOutWidth is set with it; a
    // paint at the same width can then use them as they are.
    const int lines = layOutExample(self.layout, width, linePitch());
    self.laidOutWidth = width;
    self.exact.emplace(width, lines);
    return lines;
  }
  // The greedy fill the layout does: a segment that overflows a line that
  // already holds one starts the next; blanks at a line's end take no room.
  int lines = 1;
  double x = 0;
  bool lineEmpty = true;
  // With room for 100 and three pieces of width 40 and advance 45, the second fits (45 + 40 = 85)
  // and the third does not (90 + 40 = 130), which gives two lines. A piece wider than the line
  // stays on it if it is the first there, so no empty line is counted.
  for (const ExampleBreakSegment& segment : m.segments) {
    if (!lineEmpty && x + segment.width > width) {
      ++lines;
      x = 0;
    }
    x += segment.advance;
    lineEmpty = false;
    if (segment.forced) {
      ++lines;
      x = 0;
      lineEmpty = true;
    }
  }
  return lines;
}

// Follows the label's font, not the fonts in formats_, so lines keep one distance whatever script
// they hold. A height of 17 gives 25.5, rounded up to 26.
int ExampleSentence::linePitch() const { return qCeil(QFontMetricsF(font()).height() * 1.5); }

// In a compact card the height stops at the limit set in the constructor; lines beyond it are cut
// off by the clip in paintEvent.
int ExampleSentence::heightOfLines(int lines) const {
  const QMargins margins = contentsMargins();
  const int h = lines * linePitch() + margins.top() + margins.bottom();
  return compact_ ? std::min(h, maximumHeight()) : h;
}

// The margins come off first, and at least 1 px is kept so that a very narrow label still gives a
// usable width.
int ExampleSentence::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return heightOfLines(lineCountForWidth(std::max(1, width - margins.left() - margins.right())));
}

QSize ExampleSentence::sizeHint() const {
  // As a wrapping label: as wide as the sentence, up to eighty average characters.
  const QMargins margins = contentsMargins();
  const int text = std::min(qCeil(measure().naturalWidth), fontMetrics().averageCharWidth() * 80);
  const int width = std::max(text, 1) + margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

QSize ExampleSentence::minimumSizeHint() const {
  // Its widest unbreakable run, one line high.
  const QMargins margins = contentsMargins();
  return {qCeil(measure().widestSegment) + margins.left() + margins.right(), heightOfLines(1)};
}

// Does not call the base class: text() holds markup under a plain text format, and QLabel would
// draw the tags.
void ExampleSentence::paintEvent(QPaintEvent*) {
  const Measure& m = measure();
  auto& self = const_cast<Measure&>(m);
  const QRect area = contentsRect();
  const int width = std::max(1, area.width());
  if (m.laidOutWidth != width) {
    // Asked before the real count is stored, since afterwards it would return that very count and
    // a miss would go unnoticed. Once stored, the promise and the layout agree at this width, so
    // updateGeometry does not repeat itself.
    const int promised = lineCountForWidth(width);
    const int lines = layOutExample(self.layout, width, linePitch());
    self.laidOutWidth = width;
    self.exact[width] = lines;
    // The estimate missed (a kerning pair across a break, a run in another
    // font): the layout asks again and gets the real count.
    if (lines != promised) updateGeometry();
  }
  QPainter painter(this);
  painter.setPen(ink_);
  painter.setClipRect(area);
  m.layout.draw(&painter, area.topLeft());
}

// Dropping the measurements also drops the exact line counts, which belong to the old font.
void ExampleSentence::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
    measure_.reset();
    updateGeometry();
  }
}

// Starts at the panel's parent and closes the nearest dialog or sheet around it, leaving outer
// ones open. A panel that sits in neither stays as it is.
void closePresentedPanel(QWidget* panel) {
  for (QWidget* w = panel->parentWidget(); w; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->accept();
      return;
    }
    if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
      sheet->dismiss(true);
      return;
    }
  }
}

// Returns at once while the speech runs on. The term is copied into the task, so the item may go
// away; the widget is held weakly and decides whether an error is still shown.
void speakVocabItem(QWidget* context, AppController& controller, const ChapterVocabItem& item) {
  spawn(speakAndReport(QPointer<QWidget>(context), &controller, item.term, vocabSpeechLanguage(item.language)));
}

QToolButton* makeVocabListenButton(AppController& controller, const ChapterVocabItem& item, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("vocab-listen"));
  button->setAutoRaise(true);
  button->setIcon(homeIcon(HomeIcon::speaker, false, currentTheme().scheme.primary, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(localize("듣기"));
  button->setAccessibleName(localize("듣기"));
  // The item is captured by value because the caller's reference may be gone at the click, while
  // the controller is captured by reference and must outlive the button. The button is also the
  // context for errors: if it is deleted during the speech, a failure stays silent.
  QObject::connect(button, &QToolButton::clicked, button,
                   guarded([button, &controller, item] { speakVocabItem(button, controller, item); }));
  return button;
}

// A deferred card gets just a spacer of about its height, so a long page can be laid out before
// its cards are built. Passing inVocabulary saves a query of the store for this card.
VocabWordCard::VocabWordCard(AppController& controller, ChapterVocabItem item, int book, int chapter,
                             std::function<void()> onTap, std::function<void()> onAdded,
                             std::optional<bool> inVocabulary, bool isFirst, bool isLast, QWidget* parent,
                             bool deferred)
    : GroupedRow(isFirst, isLast, nullptr, 16, parent),
      controller_(controller),
      item_(std::move(item)),
      book_(book),
      chapter_(chapter),
      onTap_(std::move(onTap)),
      onAdded_(std::move(onAdded)),
      inVocabulary_(inVocabulary) {
  setObjectName(QStringLiteral("vocab-word-card"));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(item_.term + QStringLiteral(", ") + item_.ko);
  // Another screen, or "모두 내 단어장에", may put the word into the book.
  connect(&vocabStore(controller_), &VocabStore::vocabChanged, this,
          guarded([this](const QString& language, const QStringList& words) {
            // Changes in another language or to other words are ignored, so adding many words at
            // once does not make the remaining cards ask the store.
            if (language != item_.language || !words.contains(item_.term)) return;
            if (built())
              refreshAddButton();
            else
              inVocabulary_.reset();  // asked again when built
          }));
  if (!deferred) {
    build();
    return;
  }
  // About a card's height: a term line, a meaning line and three of the example.
  const auto lineOf = [](TextRole role) { return QFontMetrics(currentTheme().text.get(role).font()).lineSpacing(); };
  // Repeats the measures of build(): 10 px above and below, gaps of 2 and 4. With line spacings of
  // 20, 18 and 15 it comes to 20 + 20 + 2 + 18 + 4 + 45 = 109. Keep the two in step, or the page
  // shifts when cards are built.
  const int estimate =
      20 + lineOf(TextRole::titleMedium) + 2 + lineOf(TextRole::bodyMedium) + 4 + 3 * lineOf(TextRole::bodySmall);
  placeholder_ = new QSpacerItem(0, estimate, QSizePolicy::Minimum, QSizePolicy::Fixed);
  layout()->addItem(placeholder_);
}

// May be called again without harm: a built card returns at once.
void VocabWordCard::build() {
  if (built()) return;
  if (placeholder_) {
    // Taking an item out of a layout does not delete it, hence the delete. It goes before the real
    // row comes in, so the two heights do not add up.
    layout()->removeItem(placeholder_);
    delete placeholder_;
    placeholder_ = nullptr;
  }
  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, 10, 6, 10);
  row->setSpacing(8);
  static_cast<QBoxLayout*>(layout())->addLayout(row);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);

  // Term, pronunciation and level wrap as one line of their own.
  auto* head = new FlowLayout(nullptr, 8, 4);
  head->setContentsMargins(0, 0, 0, 0);
  auto* term = new VocabWrapLabel(item_.term, this);
  // An unwrapped term is one piece for the flow layout, which moves it to a new line whole.
  term->setWordWrap(false);
  term->setObjectName(QStringLiteral("vocab-term"));
  term->setTextFormat(Qt::PlainText);
  setTextRole(term, TextRole::titleMedium);
  // Read after setTextRole, so that bold and the family are laid over the role's font instead of
  // being replaced by it.
  QFont termFont = term->font();
  termFont.setBold(true);
  if (const auto family = itemFontFamily(controller_, item_)) termFont.setFamily(*family);
  term->setFont(termFont);
  head->addWidget(term);
  if (const auto ipa = itemPronunciationText(item_)) {
    auto* pron = new VocabWrapLabel(*ipa, this);
    pron->setWordWrap(false);
    pron->setObjectName(QStringLiteral("vocab-ipa"));
    pron->setTextFormat(Qt::PlainText);
    setTextRole(pron, TextRole::bodySmall);
    pron->setProperty("inkRole", QStringLiteral("secondary"));
    head->addWidget(pron);
  }
  if (item_.level) {
    auto* chip = new CardLevelChip(localize(*item_.level), vocabLevelColor(*item_.level), this);
    chip->setObjectName(QStringLiteral("vocab-level"));
    chip->setTextFormat(Qt::PlainText);
    setTextRole(chip, TextRole::labelSmall);
    head->addWidget(chip);
  }
  column->addLayout(head);
  column->addSpacing(2);
  auto* meaning = new VocabWrapLabel(item_.ko, this);
  meaning->setObjectName(QStringLiteral("vocab-meaning"));
  setTextRole(meaning, TextRole::bodyMedium);
  column->addWidget(meaning);
  column->addSpacing(4);
  // The compact form limits the height of the example, so a long verse does not stretch the card.
  column->addWidget(
      new ExampleSentence(item_, QString::number(item_.verse), true, itemFontFamily(controller_, item_), this));
  row->addLayout(column, 1);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(0);
  listen_ = makeVocabListenButton(controller_, item_, this);
  buttons->addWidget(listen_);
  add_ = new QToolButton(this);
  add_->setObjectName(QStringLiteral("vocab-add"));
  add_->setAutoRaise(true);
  add_->setIconSize(QSize(20, 20));
  // The book is asked again at the click, so a word that came in meanwhile is not added twice.
  // onAdded_ comes last, when the button already shows the new state and the card has nothing left
  // to do.
  connect(add_, &QToolButton::clicked, this, guarded([this] {
            if (isInVocabulary(controller_, item_)) return;
            addToVocabulary(controller_, vocabEntryFromItem(item_, book_, chapter_));
            refreshAddButton();
            if (onAdded_) onAdded_();
          }));
  buttons->addWidget(add_);
  buttons->addStretch(1);
  row->addLayout(buttons);
  // The answer given at construction is used if it still stands; a change of the word in the store
  // before build() has cleared it, and then the store is asked.
  if (inVocabulary_)
    showAddButton(*inVocabulary_);
  else
    refreshAddButton();
  // Made after the card was shown: its new children show with it.
  if (isVisible())
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
}

// Before build() there is no button to update, so the remembered answer is forgotten and build()
// asks the store itself.
void VocabWordCard::refreshAddButton() {
  if (!built()) {
    inVocabulary_.reset();
    return;
  }
  showAddButton(isInVocabulary(controller_, item_));
}

// Takes the state as told, without asking the store. On a card not yet built it is kept for
// build().
void VocabWordCard::showAddButton(bool stored) {
  if (!built()) {
    inVocabulary_ = stored;
    return;
  }
  const AppTheme& theme = currentTheme();
  // A word already in the book leaves a button that cannot be clicked.
  add_->setEnabled(!stored);
  add_->setProperty("inVocabulary", stored);
  if (stored) {
    // Disabled, yet green: the check says the word is in the book.
    QIcon check;
    const QPixmap green = iconPixmap(IconKind::checkCircle, QColor(0x34, 0xC7, 0x59), 20);
    check.addPixmap(green, QIcon::Normal);
    check.addPixmap(green, QIcon::Disabled);
    add_->setIcon(check);
  } else {
    add_->setIcon(homeIcon(HomeIcon::plus, false, theme.scheme.primary, 20));
  }
  const QString tip = stored ? localize("단어장에 있음") : localize("단어장에 넣기");
  add_->setToolTip(tip);
  add_->setAccessibleName(tip);
}

// The 16 px on either side match the margin given to GroupedRow: on a card 400 wide, releases from
// x = 16 to 383 count. onTap_ has to leave the card alive, since the base class still gets the
// event after it.
void VocabWordCard::mouseReleaseEvent(QMouseEvent* event) {
  // The card's surface, not the margins the group keeps beside it.
  const QRect surface = rect().adjusted(16, 0, -16, 0);
  if (event->button() == Qt::LeftButton && surface.contains(event->position().toPoint()) && onTap_) onTap_();
  GroupedRow::mouseReleaseEvent(event);
}

}  // namespace tarvene
