#pragma once
// One verse of the reader's list: the verse number and text of the current
// version, the same verse of the inline parallels, the verse's stickies, the
// marker column and the rounded background. A painted item rather than a tree
// of widgets: the list lays out and paints only what it needs, and a chapter
// with three parallels switches without building hundreds of widgets.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "original/ruby_verse_text.h"
#include "original/tappable_sentence.h"
#include "reader/data/bible_version.h"
#include "reader/ui/verse_paragraph_model.h"
#include "userdb/annotation_records.h"

class QPainter;

namespace tarvene {

class ChineseWordHelp;

// How one shown version is set; computed once per list build.
struct ParagraphVersion {
  QString id;
  QString language;
  bool rtl = false;
  BibleTextStyle style;
  std::optional<RubyKind> rubyKind;
  bool rubyOn = false;                            // it has a ruby kind and readings are shown
  bool wordTap = false;                           // English or Chinese words answer a tap
  bool originalWords = false;                     // a version with word data: its words have a card
  // Chinese text: the word help that groups its characters into words (none: a word per character).
  std::shared_ptr<ChineseWordHelp> chineseHelp;
  const std::map<int, VerseRow>* rows = nullptr;  // parallels: the chapter by verse
};

// What every paragraph of one list build shares.
struct ParagraphBuild {
  ParagraphVersion current;
  std::vector<ParagraphVersion> parallels;  // inline, in slot order
  BibleTextStyle numberStyle;
  bool columns = false;
  bool showStickies = true;
};

struct VerseParagraphInput {
  VerseRow row;
  std::optional<VerseMark> mark;
  bool flash = false;
  bool focused = false;
  bool selected = false;  // in the verse selection
  bool noted = false;
  std::vector<Sticky> stickies;
};

// A place in a paragraph's text: which text block and where in it.
struct ParagraphTextPos {
  int block = 0;
  int pos = 0;
  auto operator<=>(const ParagraphTextPos&) const = default;
};

struct ParagraphWordHit {
  QString word;
  QString language;  // the word-help language, "en" or "zh"
  QRectF rect;       // in the paragraph's coordinates
  QString sentence;
};

// What the pointer rests on: the verse number before the current version's
// text, or a word of a version with original-language words.
struct ParagraphHoverTarget {
  // helpWord: an English or Chinese word with word help (its card comes sooner, without actions).
  enum class Kind { verseNumber, originalWord, helpWord };
  Kind kind = Kind::verseNumber;
  QString versionId;  // a word's version
  int position = 0;   // a word's first character in the verse text
  QRectF rect;        // in the paragraph's coordinates
  QString word, language;  // a help word and its word-help language
  bool operator==(const ParagraphHoverTarget&) const = default;
};

class VerseParagraph {
 public:
  // Geometry every paragraph shares.
  static constexpr qreal kRadius = 10;
  static constexpr qreal kGapBelow = 4;
  static constexpr qreal kSideColumn = 24;
  static constexpr qreal kColumnGap = 24;
  static constexpr qreal kStackIndent = 16;

  // The left edge and width of the text part of a paragraph this wide (the
  // column header lines its titles up with it).
  static std::pair<qreal, qreal> textArea(qreal width);

  // `previous`, the verse's paragraph of an earlier build, gives up the text
  // blocks this one sets the same way.
  VerseParagraph(const ParagraphBuild& build, VerseParagraphInput input, VerseParagraph* previous = nullptr);
  ~VerseParagraph();
  VerseParagraph(const VerseParagraph&) = delete;
  VerseParagraph& operator=(const VerseParagraph&) = delete;

  // The states that change without touching the text (selection, marks,
  // flash): the text keeps its lines, the side column is placed anew.
  void setInput(VerseParagraphInput input, bool showStickies);
  // True when `other` sets the same text the same way, so its layout can be reused.
  bool sameText(const ParagraphBuild& build, const VerseParagraphInput& input) const;

  void layout(qreal width);
  qreal width() const { return width_; }
  qreal height() const { return height_; }
  void paint(QPainter& painter, QPointF origin, const std::map<int, std::pair<int, int>>& selection = {}) const;

  const VerseParagraphInput& input() const { return input_; }
  int verse() const { return input_.row.verse; }
  const ParagraphLook& look() const { return look_; }
  const std::vector<Marker>& markers() const { return markers_; }

  // Hit tests, in the paragraph's coordinates.
  std::optional<ParagraphWordHit> wordAt(QPointF point) const;
  std::optional<ParagraphHoverTarget> hoverTargetAt(QPointF point) const;
  std::optional<Sticky> stickyAt(QPointF point) const;
  std::optional<QString> tooltipAt(QPointF point) const;
  std::optional<ParagraphTextPos> textPositionAt(QPointF point, bool clamp) const;
  // The current version's block, then one per inline parallel (empty where the parallel lacks the verse).
  int blockCount() const { return 1 + static_cast<int>(build_.parallels.size()); }
  int blockLength(int block) const;
  // Characters of the verse in every shown version, without making the blocks (for height estimates).
  int textLength() const;
  QString blockText(int block, int from, int to) const;

  // What the tests and the list read back.
  struct BlockInfo {
    QRectF rect;
    bool rtl = false;
    bool ruby = false;
    bool underlined = false;
    QString language;
    QString text;
  };
  BlockInfo blockInfo(int block) const;
  QRectF markerRect(int index) const;
  QRectF stickyRect(int index) const;
  // The current version's laid-out text, for right-to-left checks.
  const QTextLayout* textLayout(int block) const;
  const RubyVerseText* rubyText(int block) const;

 private:
  struct Block;
  void ensureBlocks() const;
  // Whether the two paragraphs have a version's row of the verse in common.
  bool sharesARow(const VerseParagraph& other) const;
  void buildBlocks(std::vector<std::unique_ptr<Block>>* earlier = nullptr) const;
  void refreshLook();
  ParagraphBuild build_;
  VerseParagraphInput input_;
  ParagraphLook look_;
  std::vector<Marker> markers_;
  mutable std::vector<std::unique_ptr<Block>> blocks_;  // made on first use
  std::vector<std::optional<VerseRow>> parallelRows_;
  std::vector<QRectF> markerRects_;
  std::vector<QRectF> stickyRects_;
  qreal width_ = -1;
  qreal height_ = 0;
  qreal textBottom_ = 0;
};

// Paragraphs of an earlier build by verse; a rebuild takes back those that set
// the same text the same way and makes the others afresh.
using ParagraphsByVerse = std::map<int, std::unique_ptr<VerseParagraph>>;
ParagraphsByVerse paragraphsByVerse(std::vector<std::unique_ptr<VerseParagraph>> paragraphs);
std::unique_ptr<VerseParagraph> reuseOrMakeParagraph(ParagraphsByVerse& old, const ParagraphBuild& build,
                                                     VerseParagraphInput input);

}  // namespace tarvene
