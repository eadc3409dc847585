#pragma once
// Pure operations that make and copy annotation records; they touch neither
// the user database nor the reader state.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "userdb/annotation_records.h"

namespace tarvene {

// The fields a change gives; an absent one keeps the old value. A blank note
// removes the memo; clearHighlight wins over a given highlight.
struct VerseMarkChange {
  std::optional<bool> bookmark;
  std::optional<HighlightColor> highlight;
  bool clearHighlight = false;
  std::optional<bool> underline;
  std::optional<QString> note;
  std::optional<int> stars;
};

// Same place, the change applied, stars clamped to 0–3, updated = now.
VerseMark copyVerseMarkWith(const VerseMark& mark, const VerseMarkChange& change = {});
// Same identity, place and created; text and colour replaced when given; updated = now.
Sticky copyStickyWith(const Sticky& sticky, std::optional<QString> text = std::nullopt,
                      std::optional<StickyColor> color = std::nullopt);
// A new stroke: a fresh uid and created = now unless given.
InkStroke initInkStroke(int book, int chapter, int verse, quint32 color, double width, std::vector<InkPoint> points,
                        bool marker = false, std::optional<QString> uid = std::nullopt,
                        std::optional<QDateTime> created = std::nullopt);

}  // namespace tarvene
