/*
 * Turns plan readings and topics into short texts, taking the book's name or abbreviation from the
 * book list and falling back to its number.
 */
#include "plans/plan_labels.h"

#include "core/l10n/localize.h"
#include "reader/data/book_list.h"

namespace tarvene {

QString planReadingLabel(AppController& controller, const PlanReading& reading) {
  const auto info = bookInfo(controller, reading.book);
  const QString name = info ? info->name : QString::number(reading.book);
  // An end before the start, which a reading in object form may have, also takes the range form:
  // chapters 5 to 3 show as 5~3.
  if (reading.chapterFrom == reading.chapterTo)
    return localize("{0} {1}장", {name, QString::number(reading.chapterFrom)});
  return localize("{0} {1}~{2}장", {name, QString::number(reading.chapterFrom), QString::number(reading.chapterTo)});
}

QString planReadingChipLabel(AppController& controller, const PlanReading& reading) {
  const auto info = bookInfo(controller, reading.book);
  QString label = (info ? info->abbreviation : QString::number(reading.book)) + QLatin1Char(' ') +
                  QString::number(reading.chapterFrom);
  // For a book 40 that is not in the list, chapters 5 to 7 give "40 5-7" and chapter 5 alone gives
  // "40 5".
  if (reading.chapterTo != reading.chapterFrom) label += QLatin1Char('-') + QString::number(reading.chapterTo);
  return label;
}

QString planTopicSubtitle(AppController& controller, const PlanTopic& topic) {
  const auto info = bookInfo(controller, topic.book);
  return (info ? info->abbreviation : QString::number(topic.book)) + QLatin1Char(' ') + QString::number(topic.chapter) +
         QLatin1Char(':') + QString::number(topic.verse);
}

}  // namespace tarvene
