#pragma once
// How an English Bible tagged with Strong's numbers renders one number: its
// renderings grouped by a normal form ("God", "god" and "the God" are one;
// "god's" and "god’s" too), the share of each and the verses of a group.
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "search/search_types.h"

namespace tarvene {

class AppController;
class BibleVersion;

struct RenderingGroup {
  QString key;
  int count = 0;
  QStringList words;  // the lower-cased tagged words merged here, in first-seen order
  bool operator==(const RenderingGroup&) const = default;
};

inline constexpr int kMaxRenderingVerses = 100;

// The installed English Bible with Strong's tags ("en-kjv" first, then the
// other "en-" Bibles in registry order), opened once and kept until a module
// job changes files; null when none qualifies.
std::shared_ptr<BibleVersion> englishStrongTaggedBible(AppController& controller);

// (lower-cased word, count), most frequent first.
std::vector<std::pair<QString, int>> strongRenderings(BibleVersion& bible, const QString& strongId);
std::vector<RenderingGroup> groupRenderings(const std::vector<std::pair<QString, int>>& renderings);
QString renderingKey(const QString& word);
// The verses where the number is rendered by one of the words, in the verses
// table's order; at most 100.
std::vector<VerseHit> renderingVerses(BibleVersion& bible, const QString& strongId, const QStringList& words);
// A group's share of all renderings: "<1" below one percent, else rounded.
QString renderingShare(int count, int total);

}  // namespace tarvene
