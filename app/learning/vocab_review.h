#pragma once
// The spaced review of the vocabulary book: a word answered "known" climbs one
// box and comes back after that box's interval; an unknown word drops to box
// 0 and stays due. This is the book's only review schedule.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "userdb/learning_records.h"

namespace tarvene {

class UserDatabase;

inline constexpr int kHighestReviewBox = 6;

// Days until a word in the box is due again: 1, 3, 7, 14, 30, 60 for boxes 1..6
// (0 for box 0 and below, a box above 6 counts as 6).
int reviewIntervalDays(int box);

// A copy with the new box, due and updated time; uid, texts, place and created stay.
VocabEntry reviewVocabEntry(const VocabEntry& entry, bool known, const QDateTime& now);

// The entries due at or before now, of one language when given, earliest due
// first and, at the same due time, in the order they were stored.
std::vector<VocabEntry> listDueVocab(UserDatabase& database, const std::optional<QString>& language,
                                     const QDateTime& now);
// The same of entries already read, newest first as the database lists them.
std::vector<VocabEntry> dueVocab(std::vector<VocabEntry> listed, const QDateTime& now);

}  // namespace tarvene
