/*
 * Turns a word on the page into a hover card, either at once and pinned or after a delay as a
 * hint. Both routes pack the word and its place into a request, wrap it in a builder and hand that
 * to the one shared card host.
 */
#include "original/word_hover.h"

#include <QLabel>
#include <QWidget>

#include "core/ui/hover_card.h"
#include "original/original_links.h"

namespace tarvene {

namespace {

HoverCardHost::Builder wordCardBuilder(AppController& controller, WordCardRequest request) {
  // The builder can run after this call has returned, so it holds its own copy of the request and
  // a pointer to the controller, which must outlive it.
  AppController* c = &controller;
  return [c, request]() -> QWidget* {
    // Looked up when the card is built; with no maker set, the bare word is shown.
    const auto& make = originalLinks().wordCard;
    if (make) return make(*c, request);
    return new QLabel(request.word);
  };
}

WordCardRequest wordCardRequest(const QString& word, const QString& language, const WordHoverPlace& place,
                                bool actions) {
  return {word, language, place.book, place.chapter, place.verse, place.sentence, actions};
}

}  // namespace

void attachWordHover(QWidget* anchor, AppController& controller, const QString& word, const QString& language,
                     QRect area, const WordHoverPlace& place) {
  if (!anchor) return;
  const QPoint pointer = area.isEmpty() ? anchor->rect().center() : area.bottomLeft();
  HoverCardHost::instance().show(anchor, pointer, wordCardBuilder(controller, wordCardRequest(word, language, place, true)),
                                 true);
}

void scheduleWordHover(QWidget* anchor, AppController& controller, const QString& word, const QString& language,
                       QPoint pointer, const WordHoverPlace& place) {
  if (!anchor) return;
  HoverCardHost::instance().scheduleShow(
      anchor, pointer, wordCardBuilder(controller, wordCardRequest(word, language, place, false)), kWordHoverDelay);
}

void hideHoverCard() { HoverCardHost::instance().hideNow(); }

}  // namespace tarvene
