/*
 * Builds changed copies of marks and stickies, and new ink strokes. Each function fills a record
 * of its own and returns it, so the one passed in stays as it was and the caller has to save the
 * result.
 */
#include "reader/annotations/annotation_records_ops.h"

#include <algorithm>

#include "userdb/record_time.h"

namespace tarvene {

VerseMark copyVerseMarkWith(const VerseMark& mark, const VerseMarkChange& change) {
  VerseMark next = mark;
  if (change.bookmark) next.bookmark = *change.bookmark;
  if (change.clearHighlight) {
    next.highlight.reset();
  } else if (change.highlight) {
    next.highlight = change.highlight;
  }
  if (change.underline) next.underline = *change.underline;
  // Only a blank note is dropped; any other keeps its outer spaces, as the trimmed text is just
  // tested.
  if (change.note) next.note = change.note->trimmed().isEmpty() ? std::nullopt : change.note;
  // Without a new value the old stars are clamped too: 5 becomes 3, -1 becomes 0.
  next.stars = std::clamp(change.stars.value_or(mark.stars), 0, 3);
  next.updated = recordNow();
  return next;
}

Sticky copyStickyWith(const Sticky& sticky, std::optional<QString> text, std::optional<StickyColor> color) {
  Sticky next = sticky;
  // Blank text is copied as given, unlike a blank note above.
  if (text) next.text = *text;
  if (color) next.color = *color;
  next.updated = recordNow();
  return next;
}

InkStroke initInkStroke(int book, int chapter, int verse, quint32 color, double width, std::vector<InkPoint> points,
                        bool marker, std::optional<QString> uid, std::optional<QDateTime> created) {
  InkStroke stroke;
  stroke.uid = uid.value_or(newRecordUid());
  stroke.book = book;
  stroke.chapter = chapter;
  stroke.verse = verse;
  stroke.color = color;
  stroke.width = width;
  stroke.marker = marker;
  stroke.points = std::move(points);
  stroke.created = created.value_or(recordNow());
  return stroke;
}

}  // namespace tarvene
