#pragma once
// A plain English or Chinese sentence cut into the runs that answer a tap:
// English words (an apostrophe inside a word keeps it whole) and, for Chinese,
// one character per word until the word list is installed, then its words. Digits, blanks and
// punctuation are runs that are not words.
#include <QString>
#include <vector>

namespace tarvene {

struct SentenceRun {
  int start = 0;  // UTF-16 offset in the sentence
  int length = 0;
  bool word = false;
  bool operator==(const SentenceRun&) const = default;
};

class ChineseWordHelp;

// `language` is a word-help language ("en" or "zh"); any other gives one run
// that is not a word. Chinese text is cut into the words of `help` when given
// (a piece holding a Han character is a word), else a word per character.
std::vector<SentenceRun> tappableSentenceRuns(const QString& text, const QString& language,
                                              const ChineseWordHelp* help = nullptr);

}  // namespace tarvene
