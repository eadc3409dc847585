#pragma once
// The word card of the reader: a word the user tapped or selected, shown at
// once in the one hover card, pinned (it stays until a tap beside it). Its
// content is the compact word popup (OriginalLinks::wordCard).
#include <QPoint>
#include <QRect>
#include <QString>
#include <chrono>
#include <optional>

class QWidget;

namespace tarvene {

class AppController;

struct WordHoverPlace {
  int book = 0;
  int chapter = 0;
  std::optional<int> verse;
  std::optional<QString> sentence;
};

// Shows the card for `word` ("en" or "zh") at the lower left of `area` of
// `anchor` (its coordinates; the anchor's middle when empty), pinned.
void attachWordHover(QWidget* anchor, AppController& controller, const QString& word, const QString& language,
                     QRect area, const WordHoverPlace& place = {});
// The pointer rests on a word: its card without actions (a hint to tap) after
// the short delay of words.
void scheduleWordHover(QWidget* anchor, AppController& controller, const QString& word, const QString& language,
                       QPoint pointer, const WordHoverPlace& place = {});
inline constexpr std::chrono::milliseconds kWordHoverDelay{200};
// Cancels the card's timers and removes it at once.
void hideHoverCard();

}  // namespace tarvene
