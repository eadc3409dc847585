/*
 * Works out pane layout, swipe results and selection menus from the arguments alone, without
 * touching a widget or the reader's state. The layout functions are plain pixel arithmetic. For a
 * selection, selectionMenuItems normalizes the text first and then asks singleLookupWord whether
 * it is one word, which decides between a word popup and a listening entry.
 */
#include "reader/ui/text_pane_rules.h"

#include <QRegularExpression>

#include "core/l10n/localize.h"
#include "original/ruby_verse_text.h"

namespace tarvene {

// One parallel needs 2 * 300 + 60 = 660 px, two need 960; with none the answer is false at any
// width.
bool useColumnsLayout(int inlineParallels, int width) {
  return inlineParallels >= 1 && width >= (inlineParallels + 1) * 300 + 60;
}

int verseListMaxContentWidth(int inlineParallels, bool columns) { return columns ? (inlineParallels + 1) * 700 : 820; }

std::pair<int, int> centeredInsets(int width, int maxContent, int baseLeft, int baseRight) {
  // For 1001 px, content of 820 and base insets of 20, the excess is 141: the left gets 20 + 70
  // and the right 20 + 71, so the odd pixel is not lost.
  const int excess = width - (maxContent + baseLeft + baseRight);
  if (excess <= 0) return {baseLeft, baseRight};
  return {baseLeft + excess / 2, baseRight + (excess - excess / 2)};
}

bool panesSideBySide(int panes, int width) { return width >= panes * 340; }

SwipeAction swipeAction(double velocityX, bool touch, bool atFirstChapter, bool hasNextChapter) {
  if (!touch) return SwipeAction::none;
  // Exactly 400 in either direction is still no swipe.
  if (velocityX > 400) return atFirstChapter ? SwipeAction::none : SwipeAction::previousChapter;
  if (velocityX < -400) return hasNextChapter ? SwipeAction::nextChapter : SwipeAction::none;
  return SwipeAction::none;
}

std::optional<std::pair<QString, QString>> singleLookupWord(const QString& text) {
  QString rest = text.trimmed();
  // Han characters beyond the basic plane take two UTF-16 units, and neither half is a letter by
  // itself, so surrogates count as letters here to keep them from being trimmed off.
  auto isLetterAt = [&](qsizetype i) { return rest.at(i).isLetter() || rest.at(i).isSurrogate(); };
  qsizetype from = 0;
  while (from < rest.size() && !isLetterAt(from)) ++from;
  qsizetype to = rest.size();
  while (to > from && !isLetterAt(to - 1)) --to;
  rest = rest.mid(from, to - from);
  if (rest.isEmpty()) return std::nullopt;
  // Allows one inner apostrophe, straight or curly: "don't," is trimmed to "don't" and matches,
  // while "well-known" does not.
  static const QRegularExpression english(
      QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z]+(?:['\u2019][A-Za-z]+)?")));
  if (english.match(rest).hasMatch()) return std::pair{rest, QStringLiteral("en")};
  // Counted in code points, so a surrogate pair is one character towards the limit of six.
  const auto codes = rest.toUcs4();
  if (codes.size() >= 1 && codes.size() <= 6 &&
      std::all_of(codes.begin(), codes.end(), [](char32_t c) { return isCjkCharacter(c); }))
    return std::pair{rest, QStringLiteral("zh")};
  return std::nullopt;
}

QString normalizedSelection(const QString& text) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

std::vector<SelectionMenuItem> selectionMenuItems(const QString& selectedText, bool lexiconInstalled,
                                                  const QString& bookAbbreviation, int chapter) {
  std::vector<SelectionMenuItem> items;
  const QString normal = normalizedSelection(selectedText);
  if (normal.isEmpty()) return items;
  // Lookups get at most 60 UTF-16 units; listening and the note entry keep the full selection.
  const QString shortText = normal.size() > 60 ? normal.left(60) : normal;
  const auto word = singleLookupWord(normal);
  if (word) {
    items.push_back({SelectionAction::wordPopup, localize("뜻·발음"), word->first, word->second});
  } else {
    static const QRegularExpression twoLatin(QStringLiteral("[A-Za-z]{2}"));
    static const QRegularExpression hangulOrHan(
        QStringLiteral("[가-힣\\x{4E00}-\\x{9FFF}\\x{3400}-\\x{4DBF}\\x{F900}-\\x{FAFF}]"));
    // Needs two adjacent Latin letters and no Hangul or Han: "In the beginning" qualifies, "a 1"
    // does not.
    if (normal.size() <= 400 && normal.contains(twoLatin) && !normal.contains(hangulOrHan))
      items.push_back({SelectionAction::listenEnglish, localize("영어로 듣기"), normal, QStringLiteral("en")});
  }
  items.push_back({SelectionAction::searchBible, localize("성경에서 찾기"), shortText, {}});
  items.push_back({SelectionAction::dictionary, localize("사전"), shortText, {}});
  if (lexiconInstalled) items.push_back({SelectionAction::lexicon, localize("원어 사전"), shortText, {}});
  items.push_back({SelectionAction::insertIntoNote,
                   localize("노트에 넣기"),
                   localize("{0} ({1} {2}장)", {normal, bookAbbreviation, QString::number(chapter)}),
                   {}});
  return items;
}

}  // namespace tarvene
