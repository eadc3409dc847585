#pragma once
// The marks the bookmarks page lists: every verse mark of the user database in
// reading order, narrowed by kind and, for highlights, by colour.
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "userdb/annotation_records.h"

namespace tarvene {

class UserDatabase;

enum class BookmarkFilter { all, stars, bookmarks, notes, highlights, underlines };
inline constexpr std::array kBookmarkFilters{BookmarkFilter::all,        BookmarkFilter::stars,
                                             BookmarkFilter::bookmarks,  BookmarkFilter::notes,
                                             BookmarkFilter::highlights, BookmarkFilter::underlines};
// The chip's Korean source label.
const char* bookmarkFilterLabelSource(BookmarkFilter filter);
// Stable names for the chips' object names ("all", "stars", …).
QString bookmarkFilterName(BookmarkFilter filter);

// Every mark, or only bookmarked / only memo marks, by book, chapter and verse.
std::vector<VerseMark> listVerseMarks(UserDatabase& userDb, bool bookmarksOnly = false, bool memosOnly = false);
// Whether one filter lists the mark, and the order it lists marks in.
bool markListedBy(const VerseMark& mark, BookmarkFilter filter, std::optional<HighlightColor> colorFilter);
bool marksListedBefore(const VerseMark& a, const VerseMark& b, BookmarkFilter filter);
// The marks one filter lists; under `stars` most stars first (reading order among equals).
std::vector<VerseMark> filteredMarks(UserDatabase& userDb, BookmarkFilter filter,
                                     std::optional<HighlightColor> colorFilter);

}  // namespace tarvene
