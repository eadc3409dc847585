#pragma once
// The word card of the reader: a word the user tapped or selected, shown in the
// one hover card. The look-up content (meaning, reading, actions) grows here
// with the word-help data; until then the card names the word and its language.
#include <QPoint>
#include <QRect>
#include <QString>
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

// Shows the card for `word` ("en" or "zh") beside `area` of `anchor` (its
// coordinates; the whole anchor when empty).
void attachWordHover(QWidget* anchor, AppController& controller, const QString& word, const QString& language,
                     QRect area, const WordHoverPlace& place = {});
// Cancels the card's timers and removes it at once.
void hideHoverCard();

}  // namespace tarvene
