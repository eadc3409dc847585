#pragma once
// Verse text with its readings (pinyin or furigana), as the Bible modules store
// it and both the reader and the original-language screens lay it out.
#include <QHash>
#include <QString>

namespace tarvene {

enum class RubyKind { pinyin, furigana };

// A piece of verse text and its reading (pinyin or furigana); empty when none.
struct RubySegment {
  QString base;
  QString reading;
  bool operator==(const RubySegment&) const = default;
};

inline size_t qHash(const RubySegment& segment, size_t seed = 0) noexcept {
  return qHashMulti(seed, segment.base, segment.reading);
}

// "base(reading)", or the base alone when it has no reading.
inline QString rubySegmentText(const RubySegment& segment) {
  if (segment.reading.isEmpty()) return segment.base;
  return segment.base + QLatin1Char('(') + segment.reading + QLatin1Char(')');
}

}  // namespace tarvene
