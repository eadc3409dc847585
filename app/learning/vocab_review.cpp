#include "learning/vocab_review.h"

#include <algorithm>
#include <array>

#include "userdb/user_database.h"

namespace tarvene {

int reviewIntervalDays(int box) {
  static constexpr std::array<int, kHighestReviewBox + 1> kDays{0, 1, 3, 7, 14, 30, 60};
  return kDays[static_cast<size_t>(std::clamp(box, 0, kHighestReviewBox))];
}

VocabEntry reviewVocabEntry(const VocabEntry& entry, bool known, const QDateTime& now) {
  VocabEntry next = entry;
  if (known) {
    next.box = std::clamp(entry.box + 1, 1, kHighestReviewBox);
    // A day is 24 hours, whatever the clock change of the night.
    next.due = now.addSecs(qint64(reviewIntervalDays(next.box)) * 24 * 60 * 60);
  } else {
    next.box = 0;
    next.due = now;
  }
  next.updated = now;
  return next;
}

std::vector<VocabEntry> listDueVocab(UserDatabase& database, const std::optional<QString>& language,
                                     const QDateTime& now) {
  return dueVocab(database.listVocab(language), now);
}

std::vector<VocabEntry> dueVocab(std::vector<VocabEntry> all, const QDateTime& now) {
  // The list comes newest first; reversed it is in stored order, which the
  // stable sort keeps among cards due at the same time.
  std::reverse(all.begin(), all.end());
  std::vector<VocabEntry> due;
  for (VocabEntry& e : all)
    if (!e.due.isValid() || e.due <= now) due.push_back(std::move(e));
  std::stable_sort(due.begin(), due.end(), [](const VocabEntry& a, const VocabEntry& b) { return a.due < b.due; });
  return due;
}

}  // namespace tarvene
