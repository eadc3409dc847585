/*
 * Narrows and orders the user's verse marks for a chosen filter. The database delivers the marks,
 * and filteredMarks builds a whole list from them, while markListedBy and marksListedBefore answer
 * the same questions for single marks. The two ways must agree, so a change to a filter's
 * condition or order has to be made in both.
 */
#include "reader/views/bookmark_marks.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "userdb/user_database.h"

namespace tarvene {

const char* bookmarkFilterLabelSource(BookmarkFilter filter) {
  switch (filter) {
    case BookmarkFilter::all: return "전체";
    case BookmarkFilter::stars: return "★ 중요";
    case BookmarkFilter::bookmarks: return "책갈피";
    case BookmarkFilter::notes: return "메모";
    case BookmarkFilter::highlights: return "형광펜";
    case BookmarkFilter::underlines: return "밑줄";
  }
  return "";
}

QString bookmarkFilterName(BookmarkFilter filter) {
  switch (filter) {
    case BookmarkFilter::all: return QStringLiteral("all");
    case BookmarkFilter::stars: return QStringLiteral("stars");
    case BookmarkFilter::bookmarks: return QStringLiteral("bookmarks");
    case BookmarkFilter::notes: return QStringLiteral("notes");
    case BookmarkFilter::highlights: return QStringLiteral("highlights");
    case BookmarkFilter::underlines: return QStringLiteral("underlines");
  }
  return {};
}

std::vector<VerseMark> listVerseMarks(UserDatabase& userDb, bool bookmarksOnly, bool memosOnly) {
  return userDb.listVerseMarks(bookmarksOnly, memosOnly);
}

// The colour matters for highlights only, and no colour means any colour. A note counts as soon as
// it is present, even if its text is empty.
bool markListedBy(const VerseMark& m, BookmarkFilter filter, std::optional<HighlightColor> colorFilter) {
  switch (filter) {
    case BookmarkFilter::all: return true;
    case BookmarkFilter::stars: return m.stars > 0;
    case BookmarkFilter::bookmarks: return m.bookmark;
    case BookmarkFilter::notes: return m.note.has_value();
    case BookmarkFilter::highlights: return m.highlight && (!colorFilter || *m.highlight == *colorFilter);
    case BookmarkFilter::underlines: return m.underline;
  }
  return false;
}

// Under stars, a mark with 3 stars comes before one with 1 wherever they stand; equal counts, and
// all other filters, go by book, chapter and verse.
bool marksListedBefore(const VerseMark& a, const VerseMark& b, BookmarkFilter filter) {
  const auto place = [](const VerseMark& m) { return std::tuple(m.book, m.chapter, m.verse); };
  if (filter == BookmarkFilter::stars && a.stars != b.stars) return a.stars > b.stars;
  return place(a) < place(b);
}

std::vector<VerseMark> filteredMarks(UserDatabase& userDb, BookmarkFilter filter,
                                     std::optional<HighlightColor> colorFilter) {
  // The predicate names the marks to keep, so it is negated for erase_if.
  const auto keep = [](std::vector<VerseMark> marks, auto pred) {
    std::erase_if(marks, [&](const VerseMark& m) { return !pred(m); });
    return marks;
  };
  switch (filter) {
    case BookmarkFilter::all: return listVerseMarks(userDb);
    case BookmarkFilter::stars: {
      auto marks = keep(listVerseMarks(userDb), [](const VerseMark& m) { return m.stars > 0; });
      // Relies on the list arriving in reading order: the stable sort leaves marks with equal
      // stars as they were, which matches marksListedBefore.
      std::stable_sort(marks.begin(), marks.end(),
                       [](const VerseMark& a, const VerseMark& b) { return a.stars > b.stars; });
      return marks;
    }
    // Bookmarks and notes are narrowed by the database query itself; the other kinds are picked
    // from the full list here.
    case BookmarkFilter::bookmarks: return listVerseMarks(userDb, true, false);
    case BookmarkFilter::notes: return listVerseMarks(userDb, false, true);
    case BookmarkFilter::highlights:
      return keep(listVerseMarks(userDb),
                  [&](const VerseMark& m) { return m.highlight && (!colorFilter || *m.highlight == *colorFilter); });
    case BookmarkFilter::underlines:
      return keep(listVerseMarks(userDb), [](const VerseMark& m) { return m.underline; });
  }
  return {};
}

}  // namespace tarvene
