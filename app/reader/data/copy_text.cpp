/*
 * Builds the text that copying verses produces, and puts the daily verse on the clipboard. For
 * chosen verses it writes a heading with the book's abbreviation, chapter, verse runs and version
 * title, then one numbered line per verse read from the current version. That text is returned to
 * the caller, whereas the daily verse goes to the clipboard at once and a message to show is
 * returned.
 */
#include "reader/data/copy_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"

namespace tarvene {

QString verseRuns(std::vector<int> verses) {
  std::sort(verses.begin(), verses.end());
  verses.erase(std::unique(verses.begin(), verses.end()), verses.end());
  QStringList runs;
  // Each pass stretches j to the end of a consecutive run, then continues after it: 5, 1, 2, 3, 2
  // is sorted and deduplicated to 1, 2, 3, 5 and gives "1-3,5".
  for (size_t i = 0; i < verses.size();) {
    size_t j = i;
    while (j + 1 < verses.size() && verses[j + 1] == verses[j] + 1) ++j;
    runs << (j == i ? QString::number(verses[i])
                    : QString::number(verses[i]) + QLatin1Char('-') + QString::number(verses[j]));
    i = j + 1;
  }
  return runs.join(QLatin1Char(','));
}

QString formatVersesForCopy(AppController& controller, int book, int chapter, const std::vector<int>& verses) {
  std::vector<int> sorted = verses;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.empty()) return {};

  auto& state = controller.state<ReaderState>();
  const auto info = bookInfo(controller, book);
  const QString label = info ? info->abbreviation : QString::number(book);
  const QString title =
      state.currentVersion ? state.currentVersion->titleIn(contentLanguageCode(controller)) : QString();

  QStringList lines;
  if (state.currentVersion) {
    for (const int verse : sorted) {
      // A verse the version lacks adds no line, though its number stays in the heading.
      if (const auto text = state.currentVersion->lookupVerseText(book, chapter, verse)) {
        lines << QString::number(verse) + QLatin1Char(' ') + *text;
      }
    }
  }
  return label + QLatin1Char(' ') + QString::number(chapter) + QLatin1Char(':') + verseRuns(sorted) +
         QStringLiteral(" (") + title + QStringLiteral(")\n") + lines.join(QLatin1Char('\n'));
}

QString copyDailyVerse(const QString& text, const QString& label) {
  QGuiApplication::clipboard()->setText(text + QStringLiteral(" (") + label + QLatin1Char(')'));
  return localize("{0} 복사했습니다", {label});
}

}  // namespace tarvene
