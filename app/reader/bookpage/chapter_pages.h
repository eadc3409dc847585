#pragma once
// The laid-out chapters the book-page view shows: the layout cache, the
// current chapter and its neighbours across books, read from the reader state
// and the user database.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "reader/bookpage/page_layout.h"
#include "reader/data/core_module.h"

namespace tarvene {

class AppController;

// What a layout depends on. The theme's brightness is not part of it; the font
// family and line height are, so a new Bible font lays the chapter out again.
struct PageLayoutKey {
  QString versionId;
  int book = 0, chapter = 0;
  int width = 0, height = 0;  // of the text area, rounded
  double fs = 0;
  int rowCount = 0;
  QString families;  // joined
  double lineHeight = 0;
  bool operator<(const PageLayoutKey& o) const {
    return std::tie(versionId, book, chapter, width, height, fs, rowCount, families, lineHeight) <
           std::tie(o.versionId, o.book, o.chapter, o.width, o.height, o.fs, o.rowCount, o.families, o.lineHeight);
  }
};

PageLayoutKey pageLayoutKey(const QString& versionId, int book, int chapter, int rowCount, const PageGeometry& geometry,
                            const PageTextStyles& styles);

// Finished layouts of one book-page view; emptied whole once it holds more than 12.
class PageLayoutCache {
 public:
  static constexpr int kLimit = 12;
  const std::vector<BookPage>* find(const PageLayoutKey& key) const;
  const std::vector<BookPage>& store(const PageLayoutKey& key, std::vector<BookPage> pages);
  int size() const { return static_cast<int>(layouts_.size()); }
  // How many chapters were paginated through the cache.
  int paginations() const { return paginations_; }
  void countPagination() { ++paginations_; }

 private:
  std::map<PageLayoutKey, std::vector<BookPage>> layouts_;
  int paginations_ = 0;
};

std::vector<BookPage> cachedChapterPages(PageLayoutCache& cache, const QString& versionId, const QString& bookName,
                                         int book, int chapter, const std::vector<VerseRow>& rows,
                                         const PageGeometry& geometry, const PageTextStyles& styles);

// The book's name from the book list, or the empty text.
QString bookNameOf(AppController& controller, int book);

// The styles for the reader's current version (its language's Bible font)
// and the stored text scale.
PageTextStyles bookPageTextStyles(AppController& controller, const PageGeometry& geometry, bool dark);

enum class ChapterStep { previous, next };
// The chapter before or after, in book-list order; none at either end or for
// a book missing from the list.
std::optional<std::pair<int, int>> neighbourChapter(const std::vector<BookInfo>& books, int book, int chapter,
                                                    ChapterStep direction);

ChapterPages currentChapterPages(AppController& controller, PageLayoutCache& cache, const PageGeometry& geometry,
                                 const PageTextStyles& styles);
std::optional<ChapterPages> neighbourChapterPages(AppController& controller, PageLayoutCache& cache,
                                                  ChapterStep direction, const PageGeometry& geometry,
                                                  const PageTextStyles& styles);

}  // namespace tarvene
