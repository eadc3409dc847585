/*
 * Moves the reader between chapters and keeps the list of recent places. The next and previous
 * steps work out a target and hand it to goToChapter, which updates the shared ReaderState, loads
 * the chapter, stores the focused verse and the history, and only then notifies. The history is a
 * list of "book:chapter" strings in the settings, written newest first and parsed again when it is
 * read.
 */
#include "reader/data/navigation.h"

#include <QStringList>

#include "core/app_controller.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "reader/data/bible_version.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"

namespace tarvene {

namespace {

const QString kHistory = QStringLiteral("history");
constexpr qsizetype kHistoryLength = 30;

// "43:3" as (43, 3); none unless exactly two decimal numbers.
std::optional<std::pair<int, int>> parsePlace(const QString& entry) {
  const QStringList parts = entry.split(QLatin1Char(':'));
  if (parts.size() != 2) return std::nullopt;
  bool okBook = false;
  bool okChapter = false;
  const int book = parts[0].toInt(&okBook);
  const int chapter = parts[1].toInt(&okChapter);
  if (!okBook || !okChapter) return std::nullopt;
  return std::pair{book, chapter};
}

int chaptersOfCurrentBook(AppController& controller) {
  const auto info = currentBookInfo(controller);
  return info ? info->chapters : 1;
}

}  // namespace

void goToChapter(AppController& controller, int book, int chapter, std::optional<int> verse) {
  auto& state = controller.state<ReaderState>();
  // Must be worked out before the state is overwritten below, since it decides whether the
  // selection survives.
  const bool placeChanges = book != state.book || chapter != state.chapter;
  state.book = book;
  state.chapter = chapter;
  state.targetVerse = verse;
  controller.section = Section::bible;
  // Selected verses belong to the chapter being left, so a new place clears them and takes over
  // the given verse, even when that is none. Reopening the same place without a verse leaves
  // selection and flash as they were.
  if (placeChanges) {
    state.selectedVerses.clear();
    state.flashVerse = verse;
  } else if (verse) {
    state.flashVerse = verse;
  }
  loadChapter(controller);
  storeFocusedVerse(controller);
  // loadChapter may have clamped the chapter, so the history takes the place from the state and
  // not from the arguments.
  recordReadingHistory(controller, state.book, state.chapter);
  Q_EMIT notices(controller).positionChanged();
  controller.notifyListeners();
}

void storeFocusedVerse(AppController& controller) {
  // 0 is "none": the chapter opens at its top.
  controller.settings().setInt(QStringLiteral("verse"), controller.state<ReaderState>().flashVerse.value_or(0));
}

void recordReadingHistory(AppController& controller, int book, int chapter) {
  const QString entry = QString::number(book) + QLatin1Char(':') + QString::number(chapter);
  QStringList old = controller.settings().textList(kHistory);
  // Reading on chapter by chapter keeps one entry for the stretch. A front
  // entry that is not two numbers (edited from outside) is never merged.
  if (!old.isEmpty()) {
    // With "43:3" in front, opening 43:4 replaces it, and so does going back to 43:2. Opening 43:5
    // is a jump of two and keeps "43:3" as an entry of its own.
    if (const auto front = parsePlace(old.first());
        front && front->first == book && std::abs(front->second - chapter) == 1) {
      old.removeFirst();
    }
  }
  // The new place goes first and its older duplicates are dropped, so a revisited chapter moves to
  // the front instead of appearing twice.
  QStringList next{entry};
  for (const QString& item : old) {
    if (item != entry) next << item;
  }
  controller.settings().setStringList(kHistory, next.mid(0, kHistoryLength));
}

void goToNextChapter(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  // Past the last chapter of a book the reader goes to chapter 1 of the next. Book numbers are
  // taken to run from 1 to the size of the book list; at the last chapter of the last book nothing
  // happens.
  if (state.chapter < chaptersOfCurrentBook(controller)) {
    goToChapter(controller, state.book, state.chapter + 1);
  } else if (state.book < static_cast<int>(state.books.size())) {
    goToChapter(controller, state.book + 1, 1);
  }
}

bool hasNextChapter(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  return state.book < static_cast<int>(state.books.size()) || state.chapter < chaptersOfCurrentBook(controller);
}

std::optional<std::pair<int, int>> nextChapterOfVersion(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  if (!state.currentVersion || !state.currentVersion->isOpen()) return std::nullopt;
  BibleVersion& version = *state.currentVersion;
  // A version may hold a few books, or a few chapters of one: the gaps are
  // stepped over by the verse counts, never by moving the reader through them.
  for (auto it = state.versionBooks.lower_bound(state.book); it != state.versionBooks.end(); ++it) {
    const int book = *it;
    const auto info = bookInfo(controller, book);
    const int chapters = info ? info->chapters : 1;
    // Only the current book starts after the open chapter: from chapter 3 the search begins at 4
    // there, and at 1 in every later book.
    for (int chapter = book == state.book ? state.chapter + 1 : 1; chapter <= chapters; ++chapter)
      if (version.readVerseCount(book, chapter) > 0) return std::pair{book, chapter};
  }
  return std::nullopt;
}

void goToPreviousChapter(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  if (state.chapter >= 2) {
    goToChapter(controller, state.book, state.chapter - 1);
  } else if (state.book > 1) {
    const auto previous = bookInfo(controller, state.book - 1);
    goToChapter(controller, state.book - 1, previous ? previous->chapters : 1);
  }
}

std::vector<std::pair<int, int>> recentPlaces(AppController& controller) {
  std::vector<std::pair<int, int>> places;
  for (const QString& entry : controller.settings().textList(kHistory)) {
    if (const auto place = parsePlace(entry)) places.push_back(*place);
  }
  return places;
}

}  // namespace tarvene
