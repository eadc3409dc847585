/*
 * Cuts a sentence into consecutive runs, marking the ones that are words. English goes by a
 * pattern, Chinese by the word help's pieces or, without it, by single characters, and other
 * languages give one plain run. Offsets and lengths count UTF-16 units, so they index the QString
 * directly.
 */
#include "original/tappable_sentence.h"

#include <QRegularExpression>

#include "original/chinese_word_help.h"
#include "original/ruby_verse_text.h"

namespace tarvene {

namespace {

void addGap(std::vector<SentenceRun>& runs, int from, int to) {
  if (to > from) runs.push_back({from, to - from, false});
}

}  // namespace

std::vector<SentenceRun> tappableSentenceRuns(const QString& text, const QString& language,
                                              const ChineseWordHelp* help) {
  std::vector<SentenceRun> runs;
  if (language == QLatin1String("en")) {
    // "Hi, Bob" gives (0, 2) as a word, (2, 2) as a gap and (4, 3) as a word. An apostrophe needs
    // letters on both sides, so a trailing one falls into the gap.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+(?:['\u2019][A-Za-z]+)*"));
    int at = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      addGap(runs, at, static_cast<int>(m.capturedStart()));
      runs.push_back({static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), true});
      at = static_cast<int>(m.capturedEnd());
    }
    addGap(runs, at, static_cast<int>(text.size()));
    return runs;
  }
  if (language == QLatin1String("zh") && help) {
    int at = 0;
    for (const QString& piece : help->segment(text)) {
      runs.push_back({at, static_cast<int>(piece.size()), containsCjk(piece)});
      at += static_cast<int>(piece.size());
    }
    return runs;
  }
  if (language == QLatin1String("zh")) {
    for (int i = 0; i < text.size();) {
      // A surrogate pair is read as one character and advances i by 2, so no run splits it.
      const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                             ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                             : text.at(i).unicode();
      const int len = c > 0xFFFF ? 2 : 1;
      const bool isWord = isCjkCharacter(c);
      // Neighbouring non-word characters extend one run; each Han character starts its own.
      if (!isWord && !runs.empty() && !runs.back().word) {
        runs.back().length += len;
      } else {
        runs.push_back({i, len, isWord});
      }
      i += len;
    }
    return runs;
  }
  addGap(runs, 0, static_cast<int>(text.size()));
  return runs;
}

}  // namespace tarvene
