#pragma once
// The plain text in which verses leave the reader: a compact header with the
// version, then one line per verse.
#include <QString>
#include <vector>

namespace tarvene {

class AppController;

// "A 1:1-3,5 (Title)\n1 text\n2 text…"; empty when no verses are given.
QString formatVersesForCopy(AppController& controller, int book, int chapter, const std::vector<int>& verses);
// "1-3,5,7-8" for the distinct verse numbers in ascending order.
QString verseRuns(std::vector<int> verses);
// Puts "<text> (<label>)" on the clipboard and returns the confirmation the
// caller shows for 4 seconds.
QString copyDailyVerse(const QString& text, const QString& label);

}  // namespace tarvene
