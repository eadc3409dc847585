/*
 * Parallel panes can each stand at a chapter of their own, and the places live in the shared
 * ReaderState. Reading goes through currentPanePositions, which pads a short stored list with the
 * reader's own place. Writing goes through setPanePosition, which stores the new list before it
 * sends the signal and wakes the listeners. Stepping by chapters reads with the first and writes
 * with the second.
 */
#include "reader/ui/pane_positions.h"

#include <algorithm>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"

namespace tarvene {

bool isParallelLinked(AppController& controller) {
  return controller.settings().flag(QStringLiteral("parallelLinked"), true);
}

std::vector<PanePosition> currentPanePositions(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  std::vector<PanePosition> positions;
  positions.reserve(state.parallels.size());
  for (size_t i = 0; i < state.parallels.size(); ++i) {
    // With three parallels and one stored place, slots 1 and 2 report the reader's current book
    // and chapter.
    positions.push_back(i < state.panePositions.size() ? state.panePositions[i]
                                                       : PanePosition{state.book, state.chapter});
  }
  return positions;
}

QString paneLabel(AppController& controller, int book, int chapter) {
  const auto info = bookInfo(controller, book);
  const QString name = info && !info->abbreviation.isEmpty() ? info->abbreviation : QString::number(book);
  return localize("{0} {1}장", {name, QString::number(chapter)});
}

void setPanePosition(AppController& controller, int slot, int book, int chapter) {
  auto& state = controller.state<ReaderState>();
  if (slot < 0 || slot >= static_cast<int>(state.parallels.size())) return;
  auto positions = currentPanePositions(controller);
  int limited = std::max(1, chapter);
  // The inner max keeps std::clamp's bounds in order when a book reports no chapters. A book
  // without info gets only the lower bound.
  if (const auto info = bookInfo(controller, book)) limited = std::clamp(chapter, 1, std::max(1, info->chapters));
  positions[static_cast<size_t>(slot)] = {book, limited};
  // The padded list is stored whole, so slots that still followed the reader's place are pinned to
  // it from here on.
  state.panePositions = std::move(positions);
  Q_EMIT notices(controller).positionChanged();
  controller.notifyListeners();
}

void movePaneChapter(AppController& controller, int slot, int step) {
  const auto positions = currentPanePositions(controller);
  if (slot < 0 || slot >= static_cast<int>(positions.size())) return;
  const auto [book, chapter] = positions[static_cast<size_t>(slot)];
  const auto& books = controller.state<ReaderState>().books;
  const auto it = std::find_if(books.begin(), books.end(), [book = book](const BookInfo& b) { return b.id == book; });
  if (it == books.end()) return;
  const int next = chapter + step;
  // From chapter 50 of a 50-chapter book, +1 gives 51 and falls through to the next book's chapter
  // 1; from chapter 1, -1 gives 0 and leads to the previous book's last chapter.
  if (next >= 1 && next <= it->chapters) {
    setPanePosition(controller, slot, book, next);
  } else if (step > 0 && std::next(it) != books.end()) {
    setPanePosition(controller, slot, std::next(it)->id, 1);
  } else if (step < 0 && it != books.begin()) {
    const BookInfo& before = *std::prev(it);
    setPanePosition(controller, slot, before.id, before.chapters);
  }
}

std::vector<VerseRow> paneRows(AppController& controller, int slot) {
  auto& state = controller.state<ReaderState>();
  if (slot < 0 || slot >= static_cast<int>(state.parallels.size())) return {};
  const auto [book, chapter] = currentPanePositions(controller)[static_cast<size_t>(slot)];
  BibleVersion& version = *state.parallels[static_cast<size_t>(slot)];
  const auto standIn = findBibleWithBook(controller, version, book);
  return (standIn ? *standIn : version).readChapterVerses(book, chapter);
}

}  // namespace tarvene
