/*
 * Combines verse rows, laid-out pages and annotations into self-contained ChapterPages values, for
 * the chapter on show and for the one before or after it. Both routes end in cachedChapterPages,
 * which builds a key, asks the PageLayoutCache and paginates only on a miss. They differ in their
 * source: the current chapter copies what ReaderState holds, while a neighbour is read through the
 * current version and the user database. Geometry and styles should belong to the same pass, since
 * the key takes its size from one and its font values from the other.
 */
#include "reader/bookpage/chapter_pages.h"

#include <algorithm>
#include <cmath>

#include "core/app_controller.h"
#include "core/ui/fonts.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "userdb/user_database.h"

namespace tarvene {

// The row count keeps a layout made from an empty chapter apart from one made once its verses are
// there. Sizes are rounded to whole pixels, so a text area 415.8 wide is keyed as 416.
PageLayoutKey pageLayoutKey(const QString& versionId, int book, int chapter, int rowCount, const PageGeometry& geometry,
                            const PageTextStyles& styles) {
  PageLayoutKey key;
  key.versionId = versionId;
  key.book = book;
  key.chapter = chapter;
  key.width = static_cast<int>(std::lround(geometry.textRect.width()));
  key.height = static_cast<int>(std::lround(geometry.textRect.height()));
  key.fs = styles.fs();
  key.rowCount = rowCount;
  key.families = styles.base.families.join(QLatin1Char(','));
  key.lineHeight = styles.base.lineHeight;
  return key;
}

// The pointer leads into the map and stays good only until a later store() empties it or replaces
// that entry.
const std::vector<BookPage>* PageLayoutCache::find(const PageLayoutKey& key) const {
  const auto it = layouts_.find(key);
  return it == layouts_.end() ? nullptr : &it->second;
}

const std::vector<BookPage>& PageLayoutCache::store(const PageLayoutKey& key, std::vector<BookPage> pages) {
  // The size is checked before the insert, so 13 layouts can be held: the 13th store finds 12 and
  // keeps them, the 14th finds 13, clears the map and leaves just the new one. Clearing ends every
  // reference handed out earlier.
  if (static_cast<int>(layouts_.size()) > kLimit) layouts_.clear();
  return layouts_[key] = std::move(pages);
}

std::vector<BookPage> cachedChapterPages(PageLayoutCache& cache, const QString& versionId, const QString& bookName,
                                         int book, int chapter, const std::vector<VerseRow>& rows,
                                         const PageGeometry& geometry, const PageTextStyles& styles) {
  const PageLayoutKey key = pageLayoutKey(versionId, book, chapter, static_cast<int>(rows.size()), geometry, styles);
  // Returned as a copy, so the caller's pages outlive a later clearing of the cache.
  if (const auto* hit = cache.find(key)) return *hit;
  cache.countPagination();
  return cache.store(key, paginateChapter(rows, geometry.textRect.size(), styles, chapterHeading(bookName, chapter)));
}

QString bookNameOf(AppController& controller, int book) {
  for (const BookInfo& info : controller.state<ReaderState>().books)
    if (info.id == book) return info.name;
  return {};
}

PageTextStyles bookPageTextStyles(AppController& controller, const PageGeometry& geometry, bool dark) {
  const auto& version = controller.state<ReaderState>().currentVersion;
  // Without a version the language is empty, and a missing font choice becomes an empty family,
  // which leaves pageTextStyles with its fallback fonts.
  const QString language = version ? version->language : QString();
  return pageTextStyles(geometry, readerTextScale(controller), dark,
                        bibleFontFamily(controller, language).value_or(QString()));
}

// Steps by position in the list, not by adding to the id. With book 1 of 50 chapters listed before
// book 2, next from (1, 50) gives (2, 1) and previous from (2, 1) gives (1, 50).
std::optional<std::pair<int, int>> neighbourChapter(const std::vector<BookInfo>& books, int book, int chapter,
                                                    ChapterStep direction) {
  const auto it = std::find_if(books.begin(), books.end(), [&](const BookInfo& b) { return b.id == book; });
  if (it == books.end()) return std::nullopt;
  if (direction == ChapterStep::next) {
    if (chapter < it->chapters) return std::pair{book, chapter + 1};
    if (std::next(it) != books.end()) return std::pair{std::next(it)->id, 1};
    return std::nullopt;
  }
  if (chapter >= 2) return std::pair{book, chapter - 1};
  if (it != books.begin()) return std::pair{std::prev(it)->id, std::prev(it)->chapters};
  return std::nullopt;
}

namespace {

QString currentVersionId(AppController& controller) {
  const auto& version = controller.state<ReaderState>().currentVersion;
  return version ? version->id : QString();
}

// emplace keeps the first row when a verse number occurs twice; pagination still receives the full
// list.
std::map<int, VerseRow> rowsByVerse(const std::vector<VerseRow>& rows) {
  std::map<int, VerseRow> byVerse;
  for (const VerseRow& row : rows) byVerse.emplace(row.verse, row);
  return byVerse;
}

}  // namespace

ChapterPages currentChapterPages(AppController& controller, PageLayoutCache& cache, const PageGeometry& geometry,
                                 const PageTextStyles& styles) {
  const ReaderState& state = controller.state<ReaderState>();
  ChapterPages chapter;
  chapter.book = state.book;
  chapter.chapter = state.chapter;
  chapter.rowsByVerse = rowsByVerse(state.rows);
  chapter.marks = state.marks;
  chapter.stickies = state.stickies;
  chapter.ink = state.inkStrokes;
  chapter.pages = cachedChapterPages(cache, currentVersionId(controller), bookNameOf(controller, state.book),
                                     state.book, state.chapter, state.rows, geometry, styles);
  return chapter;
}

std::optional<ChapterPages> neighbourChapterPages(AppController& controller, PageLayoutCache& cache,
                                                  ChapterStep direction, const PageGeometry& geometry,
                                                  const PageTextStyles& styles) {
  ReaderState& state = controller.state<ReaderState>();
  const auto next = neighbourChapter(state.books, state.book, state.chapter, direction);
  if (!next) return std::nullopt;
  ChapterPages chapter;
  chapter.book = next->first;
  chapter.chapter = next->second;
  std::vector<VerseRow> rows;
  // The rows are read even when the layout is cached, because the key needs their count and
  // rowsByVerse their text. With no version they stay empty, and pagination still gives one page.
  if (state.currentVersion) rows = state.currentVersion->readChapterVerses(chapter.book, chapter.chapter);
  chapter.rowsByVerse = rowsByVerse(rows);
  // With no user database the chapter is shown without marks, stickies or ink.
  if (controller.userDatabase) {
    UserDatabase& db = *controller.userDatabase;
    chapter.marks = db.marksForChapter(chapter.book, chapter.chapter);
    chapter.stickies = db.stickiesForChapter(chapter.book, chapter.chapter);
    chapter.ink = db.inkForChapter(chapter.book, chapter.chapter);
  }
  chapter.pages = cachedChapterPages(cache, currentVersionId(controller), bookNameOf(controller, chapter.book),
                                     chapter.book, chapter.chapter, rows, geometry, styles);
  return chapter;
}

}  // namespace tarvene
